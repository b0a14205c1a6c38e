// Advice to the system about large blocks of memory.
#pragma once

#include <cstddef>

namespace rova {

// Asks for large pages for a block that is about to be filled for the first time: tens of megabytes
// then fault in a few dozen steps instead of thousands. Blocks under a few megabytes, and systems
// that do not take the advice, are left as they are; the memory works the same either way.
void advise_large_pages(void* data, std::size_t size);

} // namespace rova
