// The input box on QPlainTextEdit. Inside, a line break is one character; outside it is carriage
// return + line feed and counts as two, as scripts have always seen it. A change is reported only when
// the text differs from the one the last report saw.
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "platform/qt_controls.h"
#include "platform/qt_form.h"

namespace rova::platform {

namespace {

// Script text to document text: CR LF and lone CR become one line break.
QString document_text(std::string_view bytes) {
    QString text = decoded_text(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    return text;
}

// Document text to script text: every line break as CR LF.
std::string script_text(QString text, bool legacy) {
    text.replace(QChar::ParagraphSeparator, QChar('\n'));
    text.replace(QChar::LineSeparator, QChar('\n'));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return encoded_text(text, legacy);
}

// A document position as scripts count it.
int script_position(const QString& text, int position) {
    position = std::clamp(position, 0, static_cast<int>(text.size()));
    const auto breaks = std::count(text.cbegin(), text.cbegin() + position, QChar('\n'));
    return position + static_cast<int>(breaks);
}

// A script position in the document; one inside a CR LF pair stands before the break.
int document_position(const QString& text, int position) {
    int counted = 0;
    int at = 0;
    while (at < text.size()) {
        const int width = text[at] == QChar('\n') ? 2 : 1;
        if (counted + width > position) break;
        counted += width;
        ++at;
    }
    return at;
}

class QtInputBox final : public QtControl<QPlainTextEdit, InputBox> {
  public:
    QtInputBox(QWidget& parent, InputBoxEvents& events) : QtControl(parent), m_events(&events) {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::ClickFocus); // no tab stop
        setTabChangesFocus(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QFont font("MS Sans Serif");
        font.setPixelSize(11);
        setFont(font);
        QObject::connect(this, &QPlainTextEdit::textChanged, this, [this] { text_changed(); });
        hide();
    }

    ~QtInputBox() override {
        m_events = nullptr;
        blockSignals(true);
    }

    void detach_events() override { m_events = nullptr; }

    void set_text(std::string_view text) override {
        m_legacy = is_legacy_text(text);
        const QString wanted = document_text(text);
        if (wanted == toPlainText()) return; // the same text: nothing changes, nothing is reported
        setPlainText(wanted);
    }
    std::string text() const override { return script_text(toPlainText(), m_legacy); }

    void set_selection(int start, int length) override {
        const QString text = toPlainText();
        const int from = document_position(text, std::max(start, 0));
        const int to = document_position(text, std::max(start, 0) + std::max(length, 0));
        QTextCursor cursor(document());
        cursor.setPosition(from);
        cursor.setPosition(std::max(to, from), QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }
    int selection_start() const override {
        return script_position(toPlainText(), textCursor().selectionStart());
    }
    int selection_length() const override {
        const QString text = toPlainText();
        const QTextCursor cursor = textCursor();
        return script_position(text, cursor.selectionEnd()) - script_position(text, cursor.selectionStart());
    }
    std::string selected_text() const override { return script_text(textCursor().selectedText(), m_legacy); }
    void replace_selection(std::string_view text) override {
        if (is_legacy_text(text)) m_legacy = true;
        textCursor().insertText(document_text(text));
    }
    void cut() override { QPlainTextEdit::cut(); }
    void copy() override { QPlainTextEdit::copy(); }
    void paste() override { QPlainTextEdit::paste(); }
    bool can_undo() const override { return document()->isUndoAvailable(); }
    void undo() override { QPlainTextEdit::undo(); }

    void set_word_wrap(bool on) override {
        setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    }
    void set_want_returns(bool on) override { m_want_returns = on; }
    void set_want_tabs(bool on) override { setTabChangesFocus(!on); }
    void set_hide_selection(bool on) override {
        QPalette colours = palette();
        colours.setColor(QPalette::Inactive, QPalette::Highlight,
                         on ? colours.color(QPalette::Inactive, QPalette::Base)
                            : colours.color(QPalette::Active, QPalette::Highlight));
        colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         on ? colours.color(QPalette::Inactive, QPalette::Text)
                            : colours.color(QPalette::Active, QPalette::HighlightedText));
        setPalette(colours);
    }
    void set_tab_stops(int dialog_units) override {
        // A horizontal dialog unit is a quarter of the font's average character width.
        const qreal unit = QFontMetricsF(font()).averageCharWidth() / 4.0;
        setTabStopDistance(std::max(dialog_units, 1) * unit);
    }
    void set_scroll_bars(ScrollBars bars) override {
        setVerticalScrollBarPolicy(bars == ScrollBars::None ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
        setHorizontalScrollBarPolicy(bars == ScrollBars::Both ? Qt::ScrollBarAlwaysOn
                                                              : Qt::ScrollBarAlwaysOff);
    }
    void take_focus() override {
        setEnabled(true);
        show();
        setFocus(Qt::OtherFocusReason);
    }
    bool has_focus() const override { return hasFocus(); }
    Point caret() const override {
        const QPoint at = viewport()->mapTo(parentWidget(), cursorRect().topLeft());
        return {at.x(), at.y()};
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int key = qt_virtual_key(*event);
        if (key == 0x1B && !event->isAutoRepeat()) m_escape_held = true;
        const bool is_return = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        QPointer<QtInputBox> alive(this);
        if (m_events) {
            m_events->key_down(key, m_escape_held);
            const QByteArray typed = event->text().toLocal8Bit();
            if (!typed.isEmpty() && m_events) m_events->key_press(typed[0]);
        }
        // The window's own key handlers have seen it; Return without want-returns stops there.
        if (!alive || (is_return && !m_want_returns)) {
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
        event->accept(); // never on to the window, which would report the key twice
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        const int key = qt_virtual_key(*event);
        if (!event->isAutoRepeat()) {
            if (key == 0x1B) m_escape_held = false;
            if (m_events) m_events->key_up(key);
        }
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        QPlainTextEdit::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && m_events) m_events->clicked();
    }
    void focusInEvent(QFocusEvent* event) override {
        QPlainTextEdit::focusInEvent(event);
        if (m_events) m_events->focus_in();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QPlainTextEdit::focusOutEvent(event);
        if (m_events) m_events->focus_out();
    }

  private:
    void text_changed() {
        QString now = toPlainText();
        if (now == m_last_reported) return;
        m_last_reported = std::move(now);
        if (m_events) m_events->changed();
    }

    InputBoxEvents* m_events; // none once detached
    QString m_last_reported;
    bool m_legacy = false; // the text came as Windows-1252 and goes back that way
    bool m_want_returns = true;
    bool m_escape_held = false;
};

} // namespace

InputBox* make_qt_input_box(QWidget& parent, InputBoxEvents& events) {
    return new QtInputBox(parent, events);
}

} // namespace rova::platform
