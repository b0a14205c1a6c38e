// The codec between files: the file source and sink, and the file forms the `vop` tool and the disk
// domain use. Files are read and written in pieces, so their size does not matter to memory.
#include <cstdio>
#include <limits>
#include <memory>

#include "package/codec.h"
#include "package/codec_stream.h"

namespace rova::codec {

namespace {

// Deleter for File, so every early return below closes whatever was opened; the destination is
// instead released and closed by hand so the result of fclose can be checked.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

// Reads at most one buffer and never past m_left, so a source stops at the length it was given; a
// short read gives a shorter piece, and with nothing left fread is not called and an empty piece
// ends the input.
std::span<const std::uint8_t> FileSource::next_piece() {
    const std::size_t wanted = m_left < sizeof m_buffer ? static_cast<std::size_t>(m_left) : sizeof m_buffer;
    const std::size_t got = wanted == 0 ? 0 : std::fread(m_buffer, 1, wanted, m_file);
    m_left -= got;
    return {m_buffer, got};
}

// A short write counts only the bytes actually put and returns false, which the codec's output
// buffer records as a failed output.
bool FileSink::write(std::span<const std::uint8_t> bytes) {
    const std::size_t put = std::fwrite(bytes.data(), 1, bytes.size(), m_file);
    m_written += put;
    return put == bytes.size();
}

// The source is measured and the size checked before the destination is opened, so these refusals
// leave no destination file behind.
Status try_compress_file(const std::filesystem::path& source, const std::filesystem::path& destination) {
    File in(std::fopen(source.c_str(), "rb"));
    if (!in) return Error{"cannot open the source"};
    if (std::fseek(in.get(), 0, SEEK_END) != 0) return Error{"cannot measure the source"};
    const long size = std::ftell(in.get());
    // A length the header cannot state, or a source that cannot be measured, is refused untouched.
    if (size < 0 || std::fseek(in.get(), 0, SEEK_SET) != 0) return Error{"cannot measure the source"};
    if (static_cast<unsigned long>(size) > std::numeric_limits<std::uint32_t>::max())
        return Error{"the source is 4 GiB or larger"};
    File out(std::fopen(destination.c_str(), "wb"));
    if (!out) return Error{"cannot create the destination"};

    const auto length = static_cast<std::uint32_t>(size);
    auto reader = std::make_unique<FileSource>(in.get(), length);
    FileSink sink(out.get());
    const Status status = compress_stream(*reader, length, sink);
    const bool closed = std::fclose(out.release()) == 0;
    // An empty source still leaves a destination holding the 5-byte header written above, but the
    // call reports an error.
    if (length == 0) return Error{"the source is empty"};
    if (status.is_error()) {
        // Only kStreamUnreadable is blamed on the source; any other codec error is reported
        // against the destination.
        if (status.error().code == kStreamUnreadable) return Error{"the source could not be read to its end"};
        return Error{"the destination could not be written"};
    }
    if (!closed) return Error{"the destination could not be written"};
    return ok();
}

// The destination is created before any byte is read, so a damaged stream leaves behind what was
// expanded until the error.
Status try_expand_file(const std::filesystem::path& source, const std::filesystem::path& destination) {
    File in(std::fopen(source.c_str(), "rb"));
    if (!in) return Error{"cannot open the source"};
    File out(std::fopen(destination.c_str(), "wb"));
    if (!out) return Error{"cannot create the destination"};
    auto reader = std::make_unique<FileSource>(in.get(), std::numeric_limits<std::uint64_t>::max());
    FileSink sink(out.get());
    const Status status = expand_stream(*reader, sink);
    const bool closed = std::fclose(out.release()) == 0;
    // A failed close turns only a success into an error; a codec error is returned unchanged.
    if (status && !closed) return Error{"the expanded data could not be written"};
    return status;
}

int compress_file(const std::filesystem::path& source, const std::filesystem::path& destination) {
    return try_compress_file(source, destination) ? 1 : 0;
}

int expand_file(const std::filesystem::path& source, const std::filesystem::path& destination) {
    return try_expand_file(source, destination) ? 1 : 0;
}

} // namespace rova::codec
