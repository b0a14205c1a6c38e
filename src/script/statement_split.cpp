// The plain split, shared by the statements put together at run time and the lines decoded at load.
#include "script/statement_split.h"

#include <cstring>

#include "base/text.h"

namespace rova {

// Keyword words are cut off at the opener or once the field limit is reached; argument fields run
// to the end of the text.
void split_plain_statement(std::string_view text, std::string_view* keywords, std::string_view* arguments,
                           int& keywords_used, int& arguments_used, bool& well_formed) {
    const char* p = text.data();
    const char* const end = p + text.size();

    int field = 0;
    while (p < end && *p != marker::kOpen) {
        const char* stop = p;
        while (stop < end && *stop != marker::kOpen && *stop != marker::kSeparator)
            ++stop;
        std::size_t length = static_cast<std::size_t>(stop - p);
        // A longer word is kept only to its first bytes, but the scan still moves past all of it
        // to the stop.
        keywords[field] =
            std::string_view(p, length < limits::kKeywordFieldBytes ? length : limits::kKeywordFieldBytes);
        p = stop;
        if (p < end && *p == marker::kSeparator) {
            ++p;
            if (++field == limits::kKeywordFields) break;
        }
    }
    // The word after the last separator counts too, so "a", separator, "b", opener gives field 1
    // and two keywords used; at the limit none follows.
    keywords_used = field < limits::kKeywordFields ? field + 1 : field;
    // After a break at the field limit, the rest of the keyword bytes are skipped up to the
    // opener.
    while (p < end && *p != marker::kOpen)
        ++p;

    int filling = 0;
    bool received = false;
    if (p < end) {
        ++p;
        while (p < end) {
            const char* stop = static_cast<const char*>(std::memchr(p, marker::kSeparator, end - p));
            if (stop == nullptr) stop = end;
            arguments[filling] = std::string_view(p, static_cast<std::size_t>(stop - p));
            // Only a last field with bytes has a closer to give up; a separator at the end leaves
            // received false.
            received = stop > p;
            p = stop;
            if (p == end) break;
            ++p; // the separator closes this field
            if (++filling == limits::kArgumentFields) break;
            received = false;
        }
    }
    arguments_used = filling < limits::kArgumentFields ? filling + 1 : filling;
    // A split that stopped at the argument field limit, or whose last field is empty, is not well
    // formed.
    well_formed = filling != limits::kArgumentFields && received;
    if (well_formed) arguments[filling].remove_suffix(1);
}

} // namespace rova
