// Compression and expansion of whole streams, in memory and between files.
#include "package/codec.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

#include "package/codec_format.h"
#include "package/codec_io.h"
#include "package/codec_match.h"
#include "package/codec_tree.h"

namespace rova::codec {

namespace {

class SpanSource final : public ByteSource {
  public:
    explicit SpanSource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    std::span<const std::uint8_t> next_piece() override { return std::exchange(m_bytes, {}); }

  private:
    std::span<const std::uint8_t> m_bytes;
};

class VectorSink final : public ByteSink {
  public:
    explicit VectorSink(std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}
    bool write(std::span<const std::uint8_t> bytes) override {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return true;
    }

  private:
    std::vector<std::uint8_t>& m_bytes;
};

// Reads a file in pieces of 64 KiB, at most `limit` bytes.
class FileSource final : public ByteSource {
  public:
    FileSource(std::FILE* file, std::uint64_t limit) : m_file(file), m_left(limit) {}
    std::span<const std::uint8_t> next_piece() override {
        const std::size_t wanted =
            m_left < sizeof m_buffer ? static_cast<std::size_t>(m_left) : sizeof m_buffer;
        const std::size_t got = wanted == 0 ? 0 : std::fread(m_buffer, 1, wanted, m_file);
        m_left -= got;
        return {m_buffer, got};
    }
    bool failed() const override { return std::ferror(m_file) != 0; }
    std::uint64_t left() const { return m_left; }

  private:
    std::FILE* m_file;
    std::uint64_t m_left;
    std::uint8_t m_buffer[1 << 16];
};

class FileSink final : public ByteSink {
  public:
    explicit FileSink(std::FILE* file) : m_file(file) {}
    bool write(std::span<const std::uint8_t> bytes) override {
        return std::fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size();
    }

  private:
    std::FILE* m_file;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Writes the bits of the symbol's path through the tree, the bit nearest the root first.
void send_symbol(BitWriter& writer, const CodeTree& tree, int symbol) {
    // Paths beyond 32 bits only come from long, strongly skewed inputs; they are kept in pieces.
    std::uint32_t pieces[kNodes / 32 + 1];
    int full_pieces = 0;
    std::uint32_t code = 0;
    int length = 0;
    int node = tree.leaf_of(symbol);
    while (node != kRoot) {
        code |= static_cast<std::uint32_t>(node & 1) << length;
        ++length;
        node = tree.parent(node);
        if (length == 32 && node != kRoot) {
            pieces[full_pieces++] = code;
            code = 0;
            length = 0;
        }
    }
    writer.write(code, length);
    while (full_pieces > 0)
        writer.write(pieces[--full_pieces], 32);
}

void send_distance(BitWriter& writer, int distance) {
    const PrefixCode prefix = kDistanceCodes[distance >> 6];
    writer.write((static_cast<std::uint32_t>(prefix.bits) << 6) | (distance & 0x3F), prefix.length + 6);
}

struct EncoderState {
    CodeTree tree;
    MatchFinder finder;
};

void write_header(OutputBuffer& out, std::uint32_t length) {
    out.reserve(kHeaderSize);
    out.put(kMarker);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.put(static_cast<std::uint8_t>(length >> shift));
}

// Writes the header and, for a non-empty input, the coded bits of every byte the source gives.
void encode(ByteSource& source, std::uint32_t length, OutputBuffer& out) {
    write_header(out, length);
    if (length == 0) return;

    auto state = std::make_unique<EncoderState>();
    CodeTree& tree = state->tree;
    MatchFinder& finder = state->finder;
    tree.start();
    finder.start();
    ByteReader input(source);
    BitWriter writer(out);

    // 1. Fill the look-ahead and enter the strings that end at the first coding position.
    int s = 0;
    int r = kFirstPosition;
    int ahead = 0;
    for (std::uint8_t byte; ahead < kLongestMatch && input.next(byte); ++ahead)
        finder.store(r + ahead, byte);
    for (int back = 1; back <= kLongestMatch; ++back)
        finder.insert(r - back);
    finder.insert(r);

    // 2. Send a literal or a match at r, then slide the window over the bytes just sent.
    while (ahead > 0) {
        int length_sent = finder.match_length() > ahead ? ahead : finder.match_length();
        if (length_sent <= kMatchThreshold) {
            length_sent = 1;
            const int symbol = finder.at(r);
            send_symbol(writer, tree, symbol);
            tree.update(symbol);
        } else {
            const int symbol = length_symbol(length_sent);
            send_symbol(writer, tree, symbol);
            tree.update(symbol);
            send_distance(writer, finder.match_distance());
        }
        int slid = 0;
        for (std::uint8_t byte; slid < length_sent && input.next(byte); ++slid) {
            finder.remove(s);
            finder.store(s, byte);
            s = (s + 1) & kWindowMask;
            r = (r + 1) & kWindowMask;
            finder.insert(r);
        }
        // Past the end of the input the look-ahead shrinks.
        for (; slid < length_sent; ++slid) {
            finder.remove(s);
            s = (s + 1) & kWindowMask;
            r = (r + 1) & kWindowMask;
            if (--ahead != 0) finder.insert(r);
        }
    }
    writer.finish();
}

std::uint32_t read_length(BitReader& reader) {
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length = (length << 8) | reader.bits(8);
    return length;
}

struct DecoderState {
    CodeTree tree;
    std::uint8_t window[kWindowSize];
};

// Expands a stream into `out`. Output never goes past the stated length, and a stream that runs out
// of bits before reaching it is an error (what it produced until then stays written).
Status decode(ByteSource& source, OutputBuffer& out) {
    BitReader reader(source);
    const std::uint32_t marker = reader.bits(8);
    const std::uint32_t length = read_length(reader);
    if (reader.overran() || marker != kMarker) return Error{"not a compressed stream (wrong marker)"};
    if (length == 0) return Error{"the stream states a length of 0"};

    auto state = std::make_unique<DecoderState>();
    CodeTree& tree = state->tree;
    std::uint8_t* window = state->window;
    tree.start();
    std::memset(window, kWindowFill, kFirstPosition);
    std::memset(window + kFirstPosition, 0, kWindowSize - kFirstPosition);

    int r = kFirstPosition;
    std::uint32_t left = length;
    while (left > 0) {
        int node = tree.child(kRoot);
        while (node < kNodes)
            node = tree.child(node + reader.bit());
        const int symbol = node - kNodes;
        tree.update(symbol);

        out.reserve(kLongestMatch);
        if (symbol < 256) {
            if (reader.overran()) break;
            out.put(static_cast<std::uint8_t>(symbol));
            window[r] = static_cast<std::uint8_t>(symbol);
            r = (r + 1) & kWindowMask;
            --left;
            continue;
        }
        const PrefixCode prefix = kDistanceDecoding[reader.peek8()];
        const std::uint32_t distance =
            (static_cast<std::uint32_t>(prefix.bits) << 6) | (reader.bits(prefix.length + 6) & 0x3F);
        if (reader.overran()) break;
        // A match may reach past the stated length in a damaged stream; only the stated length is kept.
        std::uint32_t count = static_cast<std::uint32_t>(symbol_length(symbol));
        if (count > left) count = left;
        int from = r - static_cast<int>(distance) - 1;
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint8_t byte = window[(from + static_cast<int>(k)) & kWindowMask];
            out.put(byte);
            window[r] = byte;
            r = (r + 1) & kWindowMask;
        }
        left -= count;
    }
    out.flush();
    if (reader.source_failed()) return Error{"the stream could not be read"};
    if (left > 0) return Error{"the stream ends before its stated length"};
    if (out.failed()) return Error{"the expanded data could not be written"};
    return ok();
}

} // namespace

std::vector<std::uint8_t> compress(std::span<const std::uint8_t> input) {
    std::vector<std::uint8_t> stream;
    if (input.size() > std::numeric_limits<std::uint32_t>::max())
        return stream; // the header cannot state the length
    stream.reserve(input.size() / 2 + 64);
    VectorSink sink(stream);
    SpanSource source(input);
    auto out = std::make_unique<OutputBuffer>(sink);
    encode(source, static_cast<std::uint32_t>(input.size()), *out);
    out->flush();
    return stream;
}

Result<std::vector<std::uint8_t>> expand(std::span<const std::uint8_t> stream) {
    std::vector<std::uint8_t> bytes;
    if (stream.size() > kHeaderSize) {
        // The stated length is not trusted: reserve no more than the bits present can produce. The
        // shortest coding is 10 bits for 15 bytes (a 1-bit match symbol, a 3-bit prefix, 6 plain bits).
        const std::uint64_t stated = (std::uint64_t{stream[1]} << 24) | (std::uint64_t{stream[2]} << 16) |
                                     (std::uint64_t{stream[3]} << 8) | stream[4];
        const std::uint64_t producible =
            (stream.size() - kHeaderSize) * 8 * kLongestMatch / 10 + kLongestMatch;
        bytes.reserve(static_cast<std::size_t>(std::min(stated, producible)));
    }
    VectorSink sink(bytes);
    SpanSource source(stream);
    auto out = std::make_unique<OutputBuffer>(sink);
    ROVA_TRY(decode(source, *out));
    return bytes;
}

Status try_compress_file(const std::filesystem::path& source, const std::filesystem::path& destination) {
    File in(std::fopen(source.c_str(), "rb"));
    if (!in) return Error{"cannot open the source"};
    if (std::fseek(in.get(), 0, SEEK_END) != 0) return Error{"cannot measure the source"};
    const long size = std::ftell(in.get());
    // A length the header cannot state, or a source that cannot be measured, is refused untouched.
    if (size < 0 || std::fseek(in.get(), 0, SEEK_SET) != 0) return Error{"cannot measure the source"};
    if (static_cast<unsigned long>(size) > std::numeric_limits<std::uint32_t>::max())
        return Error{"the source is 4 GiB or larger"};
    File out_file(std::fopen(destination.c_str(), "wb"));
    if (!out_file) return Error{"cannot create the destination"};

    const auto length = static_cast<std::uint32_t>(size);
    FileSource reader(in.get(), length);
    FileSink sink(out_file.get());
    auto out = std::make_unique<OutputBuffer>(sink);
    encode(reader, length, *out);
    out->flush();
    const bool closed = std::fclose(out_file.release()) == 0;
    if (length == 0) return Error{"the source is empty"};
    // The source must have given exactly the bytes its header announces.
    if (reader.failed() || reader.left() != 0) return Error{"the source could not be read to its end"};
    if (out->failed() || !closed) return Error{"the destination could not be written"};
    return ok();
}

Status try_expand_file(const std::filesystem::path& source, const std::filesystem::path& destination) {
    File in(std::fopen(source.c_str(), "rb"));
    if (!in) return Error{"cannot open the source"};
    File out_file(std::fopen(destination.c_str(), "wb"));
    if (!out_file) return Error{"cannot create the destination"};
    FileSource reader(in.get(), std::numeric_limits<std::uint64_t>::max());
    FileSink sink(out_file.get());
    auto out = std::make_unique<OutputBuffer>(sink);
    const Status status = decode(reader, *out);
    const bool closed = std::fclose(out_file.release()) == 0;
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
