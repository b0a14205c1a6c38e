// The elements of an array. An element owns its bytes, or is a view into a text the list keeps: a file
// loaded as lines stays one block, its lines pointing into it, until a line is written (then that
// element takes its own copy). A million lines cost one block and a million small records, not a
// million separate allocations.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_copy.h"

namespace rova {

class ElementText {
  public:
    ElementText() = default;
    explicit ElementText(std::string_view text) { assign(text); }
    // A copy always owns its bytes: it may outlive the list whose text a view points into.
    ElementText(const ElementText& other) { assign(other.view()); }
    ElementText(ElementText&& other) noexcept
        : m_data(other.m_data), m_size(other.m_size), m_capacity(other.m_capacity) {
        other.m_data = nullptr;
        other.m_size = 0;
        other.m_capacity = 0;
    }
    ElementText& operator=(const ElementText& other) {
        if (this != &other) assign(other.view());
        return *this;
    }
    ElementText& operator=(ElementText&& other) noexcept {
        if (this != &other) {
            release();
            m_data = other.m_data;
            m_size = other.m_size;
            m_capacity = other.m_capacity;
            other.m_data = nullptr;
            other.m_size = 0;
            other.m_capacity = 0;
        }
        return *this;
    }
    ~ElementText() { release(); }

    // An element that shows text kept elsewhere; the keeper must outlive it.
    static ElementText view_of(std::string_view text) {
        ElementText element;
        element.m_data = const_cast<char*>(text.data());
        element.m_size = text.size();
        return element;
    }

    // Copies text into bytes of its own, reusing its block when it is large enough. text may point
    // into this element.
    void assign(std::string_view text) {
        if (m_capacity != 0 && m_capacity >= text.size()) {
            // Values are mostly short and never overlap the block, except when read from it.
            if (text.data() >= m_data && text.data() < m_data + m_capacity)
                std::memmove(m_data, text.data(), text.size());
            else
                copy_bytes(m_data, text.data(), text.size());
            m_size = text.size();
            return;
        }
        if (text.empty()) {
            clear();
            return;
        }
        char* block = new char[text.size()];
        std::memcpy(block, text.data(), text.size());
        release();
        m_data = block;
        m_size = m_capacity = text.size();
    }
    // Room for at most `most` bytes of its own, to be written in place and then sized with set_written:
    // the old bytes are not kept.
    char* writable(std::size_t most) {
        if (m_capacity < most) {
            char* block = new char[most];
            release();
            m_data = block;
            m_capacity = most;
        }
        return m_data;
    }
    void set_written(std::size_t size) { m_size = size; }
    void clear() {
        m_size = 0;
        if (m_capacity == 0) m_data = nullptr;
    }

    bool empty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }
    const char* data() const { return m_data; }
    bool is_view() const { return m_capacity == 0 && m_data != nullptr; }
    std::string_view view() const { return {m_data, m_size}; }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }

    friend bool operator==(const ElementText& a, std::string_view b) { return a.view() == b; }

  private:
    void release() {
        if (m_capacity != 0) delete[] m_data;
        m_data = nullptr;
        m_capacity = 0;
    }

    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0; // 0: a view (or empty); otherwise the size of the block m_data owns
};

// A vector of elements plus the texts its views point into. Element 0 always exists.
class ElementList {
  public:
    using iterator = std::vector<ElementText>::iterator;
    using const_iterator = std::vector<ElementText>::const_iterator;

    ElementList() : m_items(1) {}
    // A copy owns all its bytes and keeps no texts.
    ElementList(const ElementList& other) : m_items(other.m_items) {}
    ElementList& operator=(const ElementList& other) {
        if (this != &other) {
            m_items = other.m_items;
            m_texts.clear();
        }
        return *this;
    }
    ElementList(ElementList&&) noexcept = default;
    ElementList& operator=(ElementList&&) noexcept = default;

    std::size_t size() const { return m_items.size(); }
    ElementText& operator[](std::size_t i) { return m_items[i]; }
    const ElementText& operator[](std::size_t i) const { return m_items[i]; }
    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

    void reserve(std::size_t count);
    void resize(std::size_t count);
    void emplace_back() { m_items.emplace_back(); }
    iterator erase(iterator at) { return m_items.erase(at); }
    iterator insert(iterator at, std::string_view value) { return m_items.insert(at, ElementText(value)); }

    // Stores the pieces of text cut at separator as elements first, first + 1 ... (first <= size()),
    // as views into the text, which the list keeps. Returns the number of pieces.
    std::size_t store_pieces(std::size_t first, std::string&& text, char separator);

    // How many texts the views point into (for the tests of their release).
    std::size_t kept_texts() const { return m_texts.size(); }

  private:
    // Drops the texts no element shows any longer; a text of which less than half is still shown
    // gives those elements their own copies and goes too.
    void release_unshown_texts();

    std::vector<ElementText> m_items;
    // Never changed once kept: views point into them.
    std::vector<std::unique_ptr<const std::string>> m_texts;
};

} // namespace rova
