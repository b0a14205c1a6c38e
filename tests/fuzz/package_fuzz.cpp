// Any bytes as a package file: reading and extracting must neither crash nor hang, every file it writes
// must land inside the scratch folder, and what it extracts must be the members' bytes. The checks are
// in package_fuzz_input.h, which the test of the kept finds shares.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "package_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem = rova::fuzzing::check_package_input({data, size});
    if (!problem.empty()) {
        std::fprintf(stderr, "package_fuzz: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
