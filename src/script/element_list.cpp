// Array elements: views into kept texts, and the release of texts no element shows any more.
#include "script/element_list.h"

#include <algorithm>

namespace rova {

namespace {

// Shorter texts are copied element by element: keeping them whole saves nothing worth a kept block.
constexpr std::size_t kSmallestKeptText = 4096;

} // namespace

void ElementList::reserve(std::size_t count) {
    m_items.reserve(count);
}

// Only a shrink can leave kept texts unused, so only then are they checked.
void ElementList::resize(std::size_t count) {
    const bool shrinking = count < m_items.size();
    m_items.resize(count);
    if (shrinking) release_unshown_texts();
}

std::size_t ElementList::store_pieces(std::size_t first, std::string&& text, char separator) {
    // The piece count is the number of separators plus one. For example, "a,b,,c" with ',' fills
    // four elements from `first`, the third one empty, and the list grows when needed.
    const std::size_t pieces = static_cast<std::size_t>(std::count(text.begin(), text.end(), separator)) + 1;
    if (m_items.size() < first + pieces) {
        reserve(first + pieces);
        m_items.resize(first + pieces);
    }
    // A text of at least kSmallestKeptText bytes is moved into m_texts, and its nonempty pieces
    // become views into it. Shorter texts and empty pieces are copied into their elements.
    const bool keep = text.size() >= kSmallestKeptText;
    const std::string* kept = nullptr;
    if (keep) {
        m_texts.push_back(std::make_unique<const std::string>(std::move(text)));
        kept = m_texts.back().get();
    }
    // After the move only `kept` holds the characters, so the pieces are cut from it rather than
    // from `text`.
    const std::string_view whole = keep ? std::string_view(*kept) : std::string_view(text);
    std::size_t element = first;
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = whole.find(separator, from);
        const std::size_t stop = end == std::string_view::npos ? whole.size() : end;
        const std::string_view piece = whole.substr(from, stop - from);
        if (keep && !piece.empty())
            m_items[element++] = ElementText::view_of(piece);
        else
            m_items[element++].assign(piece);
        if (end == std::string_view::npos) break;
        from = end + 1;
    }
    // The texts of an earlier load may be shown no more.
    if (m_texts.size() > 1) release_unshown_texts();
    return pieces;
}

// Kept texts are sorted by start address, so each view's owner can be found by binary search.
void ElementList::release_unshown_texts() {
    if (m_texts.empty()) return;
    struct Shown {
        const char* begin;
        const char* end;
        std::size_t bytes;
        std::size_t text;
        bool keep;
    };
    std::vector<Shown> shown;
    shown.reserve(m_texts.size());
    for (std::size_t t = 0; t < m_texts.size(); ++t)
        shown.push_back({m_texts[t]->data(), m_texts[t]->data() + m_texts[t]->size(), 0, t, true});
    std::sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) { return a.begin < b.begin; });
    // The kept text a view points into: the last one that starts at or before it.
    auto owner_of = [&](const ElementText& item) -> Shown* {
        auto after = std::upper_bound(shown.begin(), shown.end(), item.data(),
                                      [](const char* p, const Shown& s) { return p < s.begin; });
        if (after == shown.begin()) return nullptr;
        Shown* candidate = &*(after - 1);
        return item.data() + item.size() <= candidate->end ? candidate : nullptr;
    };
    for (const ElementText& item : m_items) {
        if (!item.is_view()) continue;
        // Each view counts its length plus one separator byte toward its owner.
        if (Shown* owner = owner_of(item)) owner->bytes += item.size() + 1;
    }
    bool any_released = false;
    for (Shown& s : shown) {
        // A text is kept while its views cover at least half of it. For example, 10000 bytes with
        // 3000 shown bytes plus 300 separators gives 6600 < 10000, so that text is released.
        s.keep = s.bytes * 2 >= static_cast<std::size_t>(s.end - s.begin);
        any_released = any_released || !s.keep;
    }
    if (!any_released) return;
    // Views into released texts are turned into owned copies first, because dropping the texts
    // before this would leave those views pointing at freed memory.
    for (ElementText& item : m_items) {
        if (!item.is_view()) continue;
        const Shown* owner = owner_of(item);
        if (owner != nullptr && !owner->keep) item.assign(item.view());
    }
    // s.text is the index from before sorting, so it picks the matching unique_ptr. Texts not
    // moved over are freed when m_texts is replaced.
    std::vector<std::unique_ptr<const std::string>> still_shown;
    for (const Shown& s : shown) {
        if (s.keep) still_shown.push_back(std::move(m_texts[s.text]));
    }
    m_texts = std::move(still_shown);
}

} // namespace rova
