// Texts and cursors shared by the form's controls.
#include <QCursor>
#include <QFont>
#include <array>

#include "base/utf8.h"
#include "platform/qt_controls.h"

namespace rova::platform {

namespace {

// Windows-1252 0x80..0x9F; the five unassigned bytes keep their C1 code points.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The Windows-1252 byte of a character; none when the code page has no such character.
int windows_1252_byte(char16_t character) {
    // ASCII and 0xA0..0xFF have the same code points in Windows-1252 and Unicode, so U+00E9 gives
    // byte 0xE9.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return character;
    // Only 0x80..0x9F needs the table: a character found at index i is byte 0x80 + i, and a
    // character found nowhere gives -1.
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == character) return static_cast<int>(0x80 + i);
    return -1;
}

} // namespace

bool is_legacy_text(std::string_view bytes) {
    // Pure ASCII is valid UTF-8, so it never counts as legacy text.
    return !utf8::is_valid(bytes);
}

QString decoded_text(std::string_view bytes) {
    if (!is_legacy_text(bytes)) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Each byte becomes exactly one UTF-16 unit, so the string is sized to the byte count and
    // filled in place.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Bytes 0x80..0x9F are looked up in the table; every other byte is its own code point.
        text[static_cast<qsizetype>(i)] =
            QChar(byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : static_cast<char16_t>(byte));
    }
    return text;
}

std::string encoded_text(const QString& text, bool legacy) {
    if (legacy) {
        std::string bytes(static_cast<std::size_t>(text.size()), '\0');
        bool whole = true;
        // The loop stops at the first character with no byte, and then the whole text goes out as
        // UTF-8, never as a mix of the two.
        for (qsizetype i = 0; i < text.size() && whole; ++i) {
            const int byte = windows_1252_byte(text[i].unicode());
            whole = byte >= 0;
            bytes[static_cast<std::size_t>(i)] = static_cast<char>(byte);
        }
        if (whole) return bytes;
    }
    // Reached when legacy is false or some character has no Windows-1252 byte.
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

void set_palette_colour(QWidget& widget, QPalette::ColorRole role, std::int32_t colour) {
    // Only one role changes, on a copy of the widget's palette; the other roles keep their
    // colours.
    QPalette colours = widget.palette();
    colours.setColor(role, colour_of(colour));
    widget.setPalette(colours);
}

void set_font_points(QWidget& widget, int points) {
    QFont changed = widget.font();
    // A size of 0 or less keeps the current size.
    if (points > 0) changed.setPointSize(points);
    widget.setFont(changed);
}

void set_font_family(QWidget& widget, std::string_view name) {
    QFont changed = widget.font();
    changed.setFamily(decoded_text(name));
    widget.setFont(changed);
}

// An unknown number returns false before setCursor, leaving the cursor as it was; 0 gives the
// arrow.
bool apply_cursor_number(QWidget& widget, CursorNumber cursor) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (cursor) {
    case 0:
        shape = Qt::ArrowCursor;
        break;
    case -21:
        shape = Qt::PointingHandCursor;
        break;
    case -11:
        shape = Qt::WaitCursor;
        break;
    case -20:
        shape = Qt::WhatsThisCursor;
        break;
    case -1:
        shape = Qt::BlankCursor;
        break;
    case -13:
        shape = Qt::ForbiddenCursor;
        break;
    case -9:
        shape = Qt::SizeHorCursor;
        break;
    case -7:
        shape = Qt::SizeVerCursor;
        break;
    case -8:
        shape = Qt::SizeFDiagCursor;
        break;
    case -6:
        shape = Qt::SizeBDiagCursor;
        break;
    case -4:
        shape = Qt::IBeamCursor;
        break;
    default:
        return false;
    }
    widget.setCursor(QCursor(shape));
    return true;
}

} // namespace rova::platform
