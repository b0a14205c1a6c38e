// The editor module: editors on QScintilla's QsciScintillaBase with the component's own defaults. It is
// the only code that links the component; the platform layer loads it when the first editor is made.
#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/editor/editor_messages.h"
#include "platform/editor_control.h"

namespace rova::platform {

namespace {

using editor::MessageShape;
using editor::Param;
using editor::Result;

// No message may make the engine hold more than this for one parameter.
constexpr long kLargestBuffer = 256L * 1024 * 1024;
// Documents the module keeps numbers for; it holds a reference on each, so a number never names a
// document that was freed.
constexpr std::size_t kMostDocuments = 4096;

constexpr int kBackTab = 2328;
constexpr int kTab = 2327;
constexpr int kLineScroll = 2168;

// Numbers for the component's documents. Each known document carries one reference of the module's
// own, and the references a script took (creating or adding one) are counted: a script can only
// release what it holds.
class Documents {
  public:
    Documents() = default;
    Documents(const Documents&) = delete;
    Documents& operator=(const Documents&) = delete;
    // The module's own references go with it; editors that still show a document hold theirs.
    ~Documents() {
        if (m_entries.empty() || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
        QsciScintillaBase releaser;
        for (const Entry& entry : m_entries)
            releaser.SendScintilla(2377, 0UL, entry.address);
    }

    // 0 when the table is full.
    std::int32_t number_for(long address, QsciScintillaBase& via, int script_references) {
        if (address == 0) return 0;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].address == address) {
                m_entries[i].script_references += script_references;
                return static_cast<std::int32_t>(i + 1);
            }
        }
        if (m_entries.size() >= kMostDocuments) {
            if (script_references > 0) via.SendScintilla(2377, 0UL, address);
            return 0;
        }
        via.SendScintilla(2376, 0UL, address); // the module's own reference
        m_entries.push_back({address, script_references});
        return static_cast<std::int32_t>(m_entries.size());
    }
    long address_of(std::int32_t number) const {
        if (number < 1 || static_cast<std::size_t>(number) > m_entries.size()) return 0;
        return m_entries[static_cast<std::size_t>(number) - 1].address;
    }
    int& script_references(std::int32_t number) {
        return m_entries[static_cast<std::size_t>(number) - 1].script_references;
    }

  private:
    struct Entry {
        long address;
        int script_references;
    };
    std::vector<Entry> m_entries;
};

// The navigation keys go to the component as its own movement messages, never to the focus chain.
class NavigationKeys final : public QObject {
  public:
    explicit NavigationKeys(QsciScintillaBase* widget) : m_widget(widget) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || m_widget.isNull())
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
        const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
        unsigned int message = 0;
        long lines = 0;
        switch (key->key()) {
        case Qt::Key_Tab:
            message = shift ? kBackTab : kTab;
            break;
        case Qt::Key_Backtab:
            message = kBackTab;
            break;
        case Qt::Key_Left:
            message = shift && ctrl ? 2309 : shift ? 2305 : ctrl ? 2308 : 2304;
            break;
        case Qt::Key_Right:
            message = shift && ctrl ? 2311 : shift ? 2307 : ctrl ? 2310 : 2306;
            break;
        case Qt::Key_Down:
            message = shift ? 2301 : ctrl ? kLineScroll : 2300;
            lines = 1;
            break;
        case Qt::Key_Up:
            message = shift ? 2303 : ctrl ? kLineScroll : 2302;
            lines = -1;
            break;
        default:
            return QObject::eventFilter(watched, event);
        }
        m_widget->SendScintilla(message, 0UL, message == kLineScroll ? lines : 0L);
        return true;
    }

  private:
    QPointer<QsciScintillaBase> m_widget;
};

// One parameter as it goes to the component: a number, or the address of a private copy.
struct Outgoing {
    long value = 0;
    std::string copy;
    bool is_copy = false;
    // A picture the component takes as an object of the toolkit's, made from the script's bytes.
    std::optional<QPixmap> pixmap;
    std::optional<QImage> image;
    long address() {
        if (pixmap) return static_cast<long>(reinterpret_cast<std::intptr_t>(&*pixmap));
        if (image) return static_cast<long>(reinterpret_cast<std::intptr_t>(&*image));
        return is_copy ? static_cast<long>(reinterpret_cast<std::intptr_t>(copy.data())) : value;
    }
};

class QsciEditor final : public EditorControl {
  public:
    QsciEditor(QsciScintillaBase* widget, EditorEvents& events, Documents& documents)
        : m_widget(widget), m_receiver(std::make_unique<QObject>()), m_documents(documents) {
        m_keys = new NavigationKeys(widget);
        m_keys->setParent(m_receiver.get());
        widget->installEventFilter(m_keys);
        connect_notifications(events);
    }

    bool alive() const override { return !m_widget.isNull(); }

    void place(const Rect& area) override {
        if (m_widget.isNull()) return;
        m_widget->setGeometry(area.left, area.top, std::max(area.width, 0), std::max(area.height, 0));
        m_widget->update();
    }

    Rect area() const override {
        if (m_widget.isNull()) return {};
        const QRect r = m_widget->geometry();
        return {r.x(), r.y(), r.width(), r.height()};
    }

    void take_focus() override {
        if (!m_widget.isNull()) m_widget->setFocus(Qt::OtherFocusReason);
    }

    bool has_focus() const override { return !m_widget.isNull() && m_widget->hasFocus(); }

    // The component throws for some numbers (a negative size); such a message gives 0 or no text.
    std::int32_t send(std::int64_t message, const EditorParameter& first,
                      const EditorParameter& second) override {
        try {
            return send_checked(message, first, second);
        } catch (...) {
            return 0;
        }
    }

    std::string read_text(std::int64_t message, std::int32_t first, std::int32_t length) override {
        try {
            return read_checked(message, first, length);
        } catch (...) {
            return {};
        }
    }

  private:
    std::int32_t send_checked(std::int64_t message, const EditorParameter& first,
                              const EditorParameter& second) {
        if (m_widget.isNull()) return 0;
        const std::optional<MessageShape> shape = editor::message_shape(message);
        if (!shape || shape->result == Result::Address) return 0;
        Outgoing w, l;
        if (!prepare_first(shape->first, first, w)) return 0;
        if (shape->second == Param::Document)
            return send_document(static_cast<unsigned int>(message), second);
        if (!prepare_second(static_cast<unsigned int>(message), *shape, second, w, l)) return 0;
        return finish(static_cast<unsigned int>(message), *shape, w, l);
    }

    std::string read_checked(std::int64_t message, std::int32_t first, std::int32_t length) {
        if (m_widget.isNull() || length < 1) return {};
        const std::optional<MessageShape> shape = editor::message_shape(message);
        if (!shape || shape->result != Result::Number || shape->first != Param::Number) return {};
        Outgoing w, l;
        w.value = first;
        const auto id = static_cast<unsigned int>(message);
        const EditorParameter buffer{true, 0, std::string_view()};
        switch (shape->second) {
        case Param::Number:
            break; // nothing is written
        case Param::Text:
        case Param::CountedText:
        case Param::OutText:
        case Param::QueriedOutText: {
            if (!prepare_second(id, *shape, buffer, w, l, static_cast<std::size_t>(length) + 1)) return {};
            break;
        }
        default:
            return {};
        }
        if (!safe_now(id, w)) return {};
        const long written =
            m_widget->SendScintilla(id, static_cast<unsigned long>(w.address()), l.address());
        if (!l.is_copy || written <= 0) return {};
        const std::size_t count = static_cast<std::size_t>(std::min<long>(written, length));
        const std::string_view text(l.copy.data(), count);
        return std::string(text.substr(0, text.find('\0')));
    }

    template <typename... Args>
    void report(void (QsciScintillaBase::*signal)(Args...), int code, EditorEvents& events) {
        QObject::connect(m_widget.data(), signal, m_receiver.get(),
                         [&events, code](Args...) { events.editor_notified(code, 0); });
    }
    template <typename... Args>
    void report_character(void (QsciScintillaBase::*signal)(Args...), int code, EditorEvents& events,
                          int (*character)(Args...)) {
        QObject::connect(m_widget.data(), signal, m_receiver.get(), [&events, code, character](Args... args) {
            events.editor_notified(code, character(args...));
        });
    }

    // The component's notifications by their codes; the signal's receiver goes with this object, so a
    // dropped editor reports nothing more.
    void connect_notifications(EditorEvents& events) {
        using B = QsciScintillaBase;
        report(&B::SCN_STYLENEEDED, 2000, events);
        report_character<int>(
            &B::SCN_CHARADDED, 2001, events, +[](int ch) { return ch; });
        report(&B::SCN_SAVEPOINTREACHED, 2002, events);
        report(&B::SCN_SAVEPOINTLEFT, 2003, events);
        report(&B::SCN_MODIFYATTEMPTRO, 2004, events);
        report(&B::SCN_DOUBLECLICK, 2006, events);
        report(&B::SCN_UPDATEUI, 2007, events);
        report(&B::SCN_MODIFIED, 2008, events);
        report(&B::SCN_MACRORECORD, 2009, events);
        report(&B::SCN_MARGINCLICK, 2010, events);
        report(&B::SCN_NEEDSHOWN, 2011, events);
        report(&B::SCN_PAINTED, 2013, events);
        report_character<const char*, int, int, int>(
            qOverload<const char*, int, int, int>(&B::SCN_USERLISTSELECTION), 2014, events,
            +[](const char*, int, int ch, int) { return ch; });
        report(&B::SCN_URIDROPPED, 2015, events);
        report(&B::SCN_DWELLSTART, 2016, events);
        report(&B::SCN_DWELLEND, 2017, events);
        report(&B::SCN_ZOOM, 2018, events);
        report(&B::SCN_HOTSPOTCLICK, 2019, events);
        report(&B::SCN_HOTSPOTDOUBLECLICK, 2020, events);
        report(&B::SCN_CALLTIPCLICK, 2021, events);
        report_character<const char*, int, int, int>(
            qOverload<const char*, int, int, int>(&B::SCN_AUTOCSELECTION), 2022, events,
            +[](const char*, int, int ch, int) { return ch; });
        report(&B::SCN_INDICATORCLICK, 2023, events);
        report(&B::SCN_INDICATORRELEASE, 2024, events);
        report(&B::SCN_AUTOCCANCELLED, 2025, events);
        report(&B::SCN_AUTOCCHARDELETED, 2026, events);
        report(&B::SCN_HOTSPOTRELEASECLICK, 2027, events);
        report(&B::SCN_FOCUSIN, 2028, events);
        report(&B::SCN_FOCUSOUT, 2029, events);
        report_character<const char*, int, int, int>(
            &B::SCN_AUTOCCOMPLETED, 2030, events, +[](const char*, int, int ch, int) { return ch; });
        report(&B::SCN_MARGINRIGHTCLICK, 2031, events);
        report(&B::SCN_AUTOCSELECTIONCHANGE, 2032, events);
    }

    static bool text_copy(const EditorParameter& given, Outgoing& out, std::size_t size) {
        if (size > static_cast<std::size_t>(kLargestBuffer)) return false;
        out.copy.assign(std::max(size, given.text.size() + 1), '\0');
        if (!given.text.empty()) std::memcpy(out.copy.data(), given.text.data(), given.text.size());
        out.is_copy = true;
        return true;
    }

    // A zero number is the null address; any other number for an address is refused.
    static bool null_only(const EditorParameter& given, Outgoing& out) {
        if (given.number != 0) return false;
        out.value = 0;
        return true;
    }

    static bool empty_text(const EditorParameter& given, Outgoing& out) {
        return given.number == 0 && text_copy(EditorParameter{true, 0, std::string_view()}, out, 1);
    }

    static bool prepare_first(Param kind, const EditorParameter& given, Outgoing& out) {
        if (kind == Param::Number) {
            out.value = given.number;
            return true;
        }
        // Only plain texts come first (keys, names); the component does not take a null one there.
        if (kind != Param::Text || !given.is_text) return false;
        return text_copy(given, out, 0);
    }

    // `buffer_size` is the size of the buffer a text parameter gets at least.
    bool prepare_second(unsigned int message, const MessageShape& shape, const EditorParameter& given,
                        Outgoing& w, Outgoing& l, std::size_t buffer_size = 0) {
        switch (shape.second) {
        case Param::Number:
            l.value = given.number;
            return true;
        // The component reads texts without a test for none: no text (0) goes as an empty one.
        case Param::Text:
            return given.is_text ? text_copy(given, l, buffer_size) : empty_text(given, l);
        case Param::CountedText: {
            if (!given.is_text) {
                if (!empty_text(given, l)) return false;
                w.value = 0;
                return true;
            }
            if (!text_copy(given, l, buffer_size)) return false;
            const long most =
                static_cast<long>(std::max(given.text.size(), buffer_size ? buffer_size - 1 : 0));
            if (!(shape.minus_one_counts_to_zero && w.value == -1)) w.value = std::clamp(w.value, 0L, most);
            return true;
        }
        case Param::OutText: {
            if (!given.is_text) return null_only(given, l);
            if (!text_copy(given, l, buffer_size)) return false;
            // The component writes as many bytes as the size says, and with a size below 1 without end.
            if (w.value < 1) return false;
            w.value = std::min(w.value, static_cast<long>(l.copy.size()));
            return true;
        }
        case Param::QueriedOutText: {
            if (!given.is_text) return null_only(given, l);
            const long needed = m_widget->SendScintilla(message, static_cast<unsigned long>(w.address()), 0L);
            if (needed < 0 || needed >= kLargestBuffer) return false;
            return text_copy(given, l, std::max(buffer_size, static_cast<std::size_t>(needed) + 1));
        }
        // This port takes pictures as toolkit objects: a pixmap from a text in the XPM form, an RGBA
        // image of the size set before from as many bytes (missing ones are transparent).
        case Param::Pixmap: {
            if (!given.is_text || given.text.size() > static_cast<std::size_t>(kLargestBuffer)) return false;
            QPixmap pixmap;
            const auto* bytes = reinterpret_cast<const uchar*>(given.text.data());
            if (!pixmap.loadFromData(bytes, static_cast<uint>(given.text.size()), "XPM")) return false;
            l.pixmap = std::move(pixmap);
            return true;
        }
        case Param::RgbaPixels: {
            if (!given.is_text || m_rgba_width < 1 || m_rgba_height < 1) return false;
            const long long bytes = static_cast<long long>(m_rgba_width) * m_rgba_height * 4;
            if (bytes > kLargestBuffer) return false;
            QImage image(m_rgba_width, m_rgba_height, QImage::Format_RGBA8888);
            if (image.isNull()) return false;
            image.fill(Qt::transparent);
            for (int row = 0; row < m_rgba_height; ++row) {
                const std::size_t from =
                    static_cast<std::size_t>(row) * static_cast<std::size_t>(m_rgba_width) * 4;
                if (from >= given.text.size()) break;
                const std::size_t count =
                    std::min(given.text.size() - from, static_cast<std::size_t>(m_rgba_width) * 4);
                std::memcpy(image.scanLine(row), given.text.data() + from, count);
            }
            l.image = std::move(image);
            return true;
        }
        case Param::LineStyles: {
            if (!given.is_text) return false;
            const long length = m_widget->SendScintilla(static_cast<unsigned int>(shape.length_query),
                                                        static_cast<unsigned long>(w.value), 0L);
            if (length < 0 || length >= kLargestBuffer) return false;
            return text_copy(given, l, static_cast<std::size_t>(length) + 1);
        }
        case Param::Address:
            return !given.is_text && null_only(given, l);
        case Param::Structure:
        case Param::Document:
            return false;
        }
        return false;
    }

    // The component stops the whole process (a failed assertion) for some numbers a script may well
    // give, or in some states: such a message is held to what the document allows, or not sent.
    bool safe_now(unsigned int message, Outgoing& w) {
        constexpr unsigned int kSetStyling = 2033, kSetStylingEx = 2073, kGetLength = 2006, kEndStyled = 2028;
        constexpr unsigned int kBeginUndo = 2078, kEndUndo = 2079, kAutoCompletionActive = 2102;
        constexpr unsigned int kAutoComplete = 2104, kAutoSelect = 2108, kScrollWidth = 2274,
                               kWrapCount = 2235;
        constexpr unsigned int kLineCount = 2154, kMainSelection = 2574, kSelections = 2570;
        switch (message) {
        case kSetStyling:
        case kSetStylingEx: {
            const long room = m_widget->SendScintilla(kGetLength) - m_widget->SendScintilla(kEndStyled);
            w.value = std::clamp(w.value, 0L, std::max(room, 0L));
            return true;
        }
        case kBeginUndo:
            ++m_undo_depth;
            return true;
        case kEndUndo:
            if (m_undo_depth < 1) return false;
            --m_undo_depth;
            return true;
        case kAutoComplete:
        case kAutoSelect:
            return m_widget->SendScintilla(kAutoCompletionActive) != 0;
        case kScrollWidth:
            w.value = std::max(w.value, 1L);
            return true;
        case kWrapCount:
            return w.value >= 0 && w.value < m_widget->SendScintilla(kLineCount);
        case 2100: // auto-completion list: the typed part before the caret
            return w.value >= 0 && w.value <= m_widget->SendScintilla(2008);
        case kMainSelection:
            return w.value >= 0 && w.value < m_widget->SendScintilla(kSelections);
        default:
            break;
        }
        // Line numbers, sizes and settings the component asserts are in range.
        struct Range {
            unsigned int message;
            long lowest;
            long highest;
        };
        constexpr long kAny = std::numeric_limits<long>::max();
        constexpr Range kFirstInRange[] = {
            {2092, 0, kAny}, {2277, 0, 1},    {2375, 0, kAny}, {2446, 0, kAny}, {2458, 0, 2},
            {2514, 0, kAny}, {2532, 0, kAny}, {2542, 0, kAny}, {2676, 0, kAny}, {2714, 0, kAny},
        };
        for (const Range& range : kFirstInRange)
            if (range.message == message) return w.value >= range.lowest && w.value <= range.highest;
        return true;
    }

    std::int32_t finish(unsigned int message, const MessageShape& shape, Outgoing& w, Outgoing& l) {
        if (!safe_now(message, w)) return 0;
        if (message == editor::kRgbaWidthMessage) m_rgba_width = static_cast<int>(w.value);
        if (message == editor::kRgbaHeightMessage) m_rgba_height = static_cast<int>(w.value);
        const long result =
            m_widget->SendScintilla(message, static_cast<unsigned long>(w.address()), l.address());
        if (shape.result == Result::Document) {
            // A created document's first reference is the script's.
            return m_documents.number_for(result, *m_widget, message == 2375 ? 1 : 0);
        }
        return static_cast<std::int32_t>(result);
    }

    std::int32_t send_document(unsigned int message, const EditorParameter& given) {
        if (given.is_text) return 0;
        const std::int32_t number = given.number;
        const long address = m_documents.address_of(number);
        constexpr unsigned int kSetDocument = 2358, kAddReference = 2376, kRelease = 2377;
        if (message == kSetDocument) {
            // No document (0) makes a new empty one.
            if (number != 0 && address == 0) return 0;
            return static_cast<std::int32_t>(m_widget->SendScintilla(kSetDocument, 0UL, address));
        }
        if (address == 0) return 0;
        if (message == kAddReference) {
            ++m_documents.script_references(number);
        } else if (message == kRelease) {
            if (m_documents.script_references(number) < 1) return 0;
            --m_documents.script_references(number);
        } else {
            return 0;
        }
        return static_cast<std::int32_t>(m_widget->SendScintilla(message, 0UL, address));
    }

    QPointer<QsciScintillaBase> m_widget;
    std::unique_ptr<QObject> m_receiver; // the notifications' and key filter's owner
    NavigationKeys* m_keys = nullptr;
    Documents& m_documents;
    int m_undo_depth = 0; // undo groups the script opened and has not closed
    int m_rgba_width = 0;
    int m_rgba_height = 0;
};

class QsciModule final : public EditorModule {
  public:
    std::unique_ptr<EditorControl> create(void* parent, const Rect& area, EditorEvents& events) override {
        auto* host = static_cast<QWidget*>(parent);
        if (host == nullptr) return nullptr;
        auto* widget = new QsciScintillaBase(host); // the window owns it
        widget->setGeometry(area.left, area.top, std::max(area.width, 0), std::max(area.height, 0));
        widget->show();
        return std::make_unique<QsciEditor>(widget, events, m_documents);
    }

  private:
    Documents m_documents;
};

} // namespace

} // namespace rova::platform

extern "C" __attribute__((visibility("default"))) rova::platform::EditorModule* rova_make_editor_module() {
    return new rova::platform::QsciModule;
}
