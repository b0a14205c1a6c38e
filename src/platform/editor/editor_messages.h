// What the editing component does with the two parameters and the result of each message, for the
// parameters that are addresses. The component takes addresses and numbers through the same two
// integer slots; scripts give numbers and texts, so each address parameter is checked against this
// description before anything is sent.
#pragma once

#include <cstdint>
#include <optional>

namespace rova::platform::editor {

enum class Param : std::uint8_t {
    Number,         // a plain number
    Text,           // a zero-terminated text the component reads
    CountedText,    // a text the component reads as many bytes of as the other parameter says
    OutText,        // a buffer the component writes as many bytes into as the other parameter says
    QueriedOutText, // a buffer the component fills; a null address asks for the size it needs
    Pixmap,         // a picture: this port takes a QPixmap, made from a text in the XPM form
    RgbaPixels,     // a picture: this port takes a QImage, made from width x height x 4 bytes
    LineStyles,     // one byte for each byte of a line's margin or annotation text
    Structure,      // a record with addresses of its own: never from a script
    Address,        // an address inside the component: never from a script
    Document,       // a document of the component: only the numbers the module issued
};

enum class Result : std::uint8_t {
    Number,
    Address,  // such a message is never sent: an address is nothing a script can use
    Document, // handed out as a number the module issues
};

struct MessageShape {
    Param first = Param::Number;
    Param second = Param::Number;
    Result result = Result::Number;
    // LineStyles: the message that gives the length of the line's text.
    std::int32_t length_query = 0;
    // CountedText: a count of -1 means "up to the terminating zero".
    bool minus_one_counts_to_zero = false;
};

// Set width and height of the pictures RgbaPixels messages read.
inline constexpr std::int32_t kRgbaWidthMessage = 2624;
inline constexpr std::int32_t kRgbaHeightMessage = 2625;

// The message's shape; none for a number the installed component does not know.
std::optional<MessageShape> message_shape(std::int64_t message);

} // namespace rova::platform::editor
