// Random images run both ways, with the lines decoded at load and with every line split as text: the
// outputs and the error reports must be the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "decoded_lines_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string difference = rova::fuzzing::check_decoded_lines({data, size});
    if (!difference.empty()) {
        std::fputs(difference.c_str(), stderr);
        std::abort();
    }
    return 0;
}
