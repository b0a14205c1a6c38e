// The address parameters of the component's messages. The installed development files hold no
// interface description (no Scintilla.iface, no Scintilla.h; only the message numbers in
// qsciscintillabase.h), so this table is written from the component's published interface
// description: every message whose parameter or result type there is string, stringresult, cells,
// textrange, findtext, formatrange or pointer is listed; all others take numbers only. Which message
// numbers exist at all is generated at build time from the installed qsciscintillabase.h
// (platform/editor/editor_known_messages.inc in the build tree), so a number the component does not know is never sent. The pictures
// follow the installed header's own notes: this port takes them as QPixmap and QImage objects.
#include "platform/editor/editor_messages.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace rova::platform::editor {

namespace {

constexpr std::int32_t kKnownMessages[] = {
#include "platform/editor/editor_known_messages.inc"
};

struct Entry {
    std::int32_t message;
    MessageShape shape;
};

using P = Param;
using R = Result;

constexpr MessageShape text2{P::Number, P::Text};
constexpr MessageShape counted2{P::Number, P::CountedText};
constexpr MessageShape queried2{P::Number, P::QueriedOutText};
constexpr MessageShape structure2{P::Number, P::Structure};
constexpr MessageShape address_result{P::Number, P::Number, R::Address};

// Sorted by message number.
constexpr Entry kAddressMessages[] = {
    {2001, counted2},                                        // add text
    {2002, counted2},                                        // add styled text (cells)
    {2003, text2},                                           // insert text
    {2015, structure2},                                      // get styled text
    {2027, {P::Number, P::OutText}},                         // get current line
    {2049, {P::Number, P::Pixmap}},                          // marker define pixmap
    {2056, text2},                                           // style set font
    {2073, counted2},                                        // set styling ex
    {2077, text2},                                           // set word chars
    {2100, text2},                                           // auto-completion show
    {2105, text2},                                           // auto-completion stops
    {2108, text2},                                           // auto-completion select
    {2112, text2},                                           // auto-completion fill-ups
    {2117, text2},                                           // user list show
    {2150, structure2},                                      // find text
    {2151, structure2},                                      // format range
    {2153, queried2},                                        // get line
    {2161, queried2},                                        // get selected text
    {2162, structure2},                                      // get text range
    {2170, text2},                                           // replace selection
    {2181, text2},                                           // set text
    {2182, {P::Number, P::OutText}},                         // get text
    {2184, address_result},                                  // direct function
    {2185, address_result},                                  // direct pointer
    {2194, {P::Number, P::CountedText, R::Number, 0, true}}, // replace target
    {2195, {P::Number, P::CountedText, R::Number, 0, true}}, // replace target (regular expression)
    {2197, counted2},                                        // search in target
    {2200, text2},                                           // call tip show
    {2276, text2},                                           // text width
    {2282, counted2},                                        // append text
    {2357, {P::Number, P::Number, R::Document}},             // get document
    {2358, {P::Number, P::Document}},                        // set document
    {2367, text2},                                           // search next
    {2368, text2},                                           // search previous
    {2375, {P::Number, P::Number, R::Document}},             // create document
    {2376, {P::Number, P::Document}},                        // add reference to document
    {2377, {P::Number, P::Document}},                        // release document
    {2405, {P::Number, P::Pixmap}},                          // register image
    {2420, counted2},                                        // copy text
    {2443, text2},                                           // set whitespace chars
    {2447, queried2},                                        // target as UTF-8
    {2449, {P::Text, P::QueriedOutText, R::Address}},        // encoded from UTF-8 (length set apart)
    {2486, queried2},                                        // style get font
    {2520, address_result},                                  // character pointer
    {2530, text2},                                           // margin set text
    {2531, queried2},                                        // margin get text
    {2534, {P::Number, P::LineStyles, R::Number, 2531}},     // margin set styles
    {2535, queried2},                                        // margin get styles
    {2540, text2},                                           // annotation set text
    {2541, queried2},                                        // annotation get text
    {2544, {P::Number, P::LineStyles, R::Number, 2541}},     // annotation set styles
    {2545, queried2},                                        // annotation get styles
    {2610, queried2},                                        // auto-completion current text
    {2616, queried2},                                        // get tag
    {2626, {P::Number, P::RgbaPixels}},                      // marker define RGBA image
    {2627, {P::Number, P::RgbaPixels}},                      // register RGBA image
    {2632, address_result},                                  // create loader
    {2643, address_result},                                  // range pointer
    {2646, queried2},                                        // get word chars
    {2647, queried2},                                        // get whitespace chars
    {2648, text2},                                           // set punctuation chars
    {2649, queried2},                                        // get punctuation chars
    {2665, {P::Text, P::Text}},                              // set representation
    {2666, {P::Text, P::QueriedOutText}},                    // get representation
    {2667, {P::Text, P::Number}},                            // clear representation
    {2672, counted2},                                        // change insertion
    {2687, queried2},                                        // get target text
    {2700, text2},                                           // toggle fold show text
    {2722, text2},                                           // set default fold display text
    {2723, queried2},                                        // get default fold display text
    {2740, text2},                                           // end-of-line annotation set text
    {2741, queried2},                                        // end-of-line annotation get text
    {2760, text2},                                           // set font locale
    {2761, queried2},                                        // get font locale
    {4004, {P::Text, P::Text}},                              // set property
    {4005, text2},                                           // set key words
    {4006, text2},                                           // set lexer language
    {4007, text2},                                           // load lexer library
    {4008, {P::Text, P::QueriedOutText}},                    // get property
    {4009, {P::Text, P::QueriedOutText}},                    // get property expanded
    {4010, {P::Text, P::Number}},                            // get property as a number
    {4012, queried2},                                        // get lexer language
    {4013, {P::Number, P::Address, R::Address}},             // private lexer call
    {4014, queried2},                                        // property names
    {4015, {P::Text, P::Number}},                            // property type
    {4016, {P::Text, P::QueriedOutText}},                    // describe property
    {4017, queried2},                                        // describe key word sets
    {4024, text2},                                           // set identifiers
    {4026, queried2},                                        // sub-style bases
    {4030, queried2},                                        // name of style
    {4031, queried2},                                        // tags of style
    {4032, queried2},                                        // description of style
    {4033, {P::Number, P::Address}},                         // set lexer object
};

constexpr bool sorted_by_number() {
    for (std::size_t i = 1; i < std::size(kAddressMessages); ++i)
        if (kAddressMessages[i - 1].message >= kAddressMessages[i].message) return false;
    for (std::size_t i = 1; i < std::size(kKnownMessages); ++i)
        if (kKnownMessages[i - 1] >= kKnownMessages[i]) return false;
    return true;
}
static_assert(sorted_by_number(), "both tables are searched by halves");

} // namespace

std::optional<MessageShape> message_shape(std::int64_t message) {
    if (!std::binary_search(std::begin(kKnownMessages), std::end(kKnownMessages), message))
        return std::nullopt;
    const auto* entry = std::lower_bound(std::begin(kAddressMessages), std::end(kAddressMessages), message,
                                         [](const Entry& e, std::int64_t m) { return e.message < m; });
    if (entry != std::end(kAddressMessages) && entry->message == message) return entry->shape;
    return MessageShape{};
}

} // namespace rova::platform::editor
