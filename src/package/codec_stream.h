// The codec as a stream: bytes come from a source in pieces and go to a sink in pieces, so a stream of
// any length is compressed or expanded in a few hundred KiB of memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "base/result.h"

namespace rova::codec {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // The next piece of input; empty at the end. The piece stays valid until the next call.
    virtual std::span<const std::uint8_t> next_piece() = 0;
    // True when input stopped because of a read error rather than its end.
    virtual bool failed() const { return false; }
};

class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // False when the bytes could not be written.
    virtual bool write(std::span<const std::uint8_t> bytes) = 0;
};

// What went wrong with a stream, in Error::code, for callers that word the problem themselves.
enum StreamProblem : int {
    kStreamDamaged = 1,    // wrong marker, or the bits end before the stated length
    kStreamUnreadable = 2, // the source failed, or gave fewer bytes than announced
    kStreamUnwritable = 3, // the sink refused bytes
    kStreamTooLong = 4,    // the source holds more than a header can state (4 GiB - 1)
};

// The size of the pieces the file forms read.
inline constexpr std::size_t kFilePieceSize = 1 << 16;

// Reads an open file from where it stands, in pieces, at most `limit` bytes.
class FileSource final : public ByteSource {
  public:
    FileSource(std::FILE* file, std::uint64_t limit) : m_file(file), m_left(limit) {}
    std::span<const std::uint8_t> next_piece() override;
    bool failed() const override { return std::ferror(m_file) != 0; }
    std::uint64_t left() const { return m_left; }

  private:
    std::FILE* m_file;
    std::uint64_t m_left;
    std::uint8_t m_buffer[kFilePieceSize];
};

// Appends to an open file and counts what it wrote.
class FileSink final : public ByteSink {
  public:
    explicit FileSink(std::FILE* file) : m_file(file) {}
    bool write(std::span<const std::uint8_t> bytes) override;
    std::uint64_t written() const { return m_written; }

  private:
    std::FILE* m_file;
    std::uint64_t m_written = 0;
};

// Compresses exactly `length` bytes of the source into a complete stream (a bare header when `length`
// is 0). A source that fails or ends early is an error, and what reached the sink is then no stream.
Status compress_stream(ByteSource& source, std::uint32_t length, ByteSink& sink);

// Compresses the source to its end, whatever its length turns out to be, for a sink that can go back:
// the header states a length of 0, and the caller writes the returned length into bytes 1 to 4 (most
// significant first). The bytes after the header are those of compress_stream.
Result<std::uint32_t> compress_stream_to_end(ByteSource& source, ByteSink& sink);

// Expands a complete stream from the source into the sink. The stated length is not trusted: output
// grows only as the source's bits decode, and never past that length. A stream stating a length of 0
// is an error here (the package reader treats it as an empty file before it gets this far).
Status expand_stream(ByteSource& source, ByteSink& sink);

} // namespace rova::codec
