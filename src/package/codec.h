// The package codec: LZSS over a 4096-byte window with adaptive Huffman codes (stream marker 0x1F).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "base/result.h"

namespace rova::codec {

// Compresses bytes into a complete stream (5-byte header and coded bits).
std::vector<std::uint8_t> compress(std::span<const std::uint8_t> input);

// Expands a complete stream. A wrong marker or a stream that ends before its stated length is an error.
Result<std::vector<std::uint8_t>> expand(std::span<const std::uint8_t> stream);

// The streaming forms these are built on are in codec_stream.h.

// File forms, read and written in pieces (for the disk domain): 1 on success, 0 on failure.
int compress_file(const std::filesystem::path& source, const std::filesystem::path& destination);
int expand_file(const std::filesystem::path& source, const std::filesystem::path& destination);

// The same file forms with the reason of a failure, for callers that show it (the `vop` tool). Their
// effects on the file system are those of compress_file and expand_file.
Status try_compress_file(const std::filesystem::path& source, const std::filesystem::path& destination);
Status try_expand_file(const std::filesystem::path& source, const std::filesystem::path& destination);

} // namespace rova::codec
