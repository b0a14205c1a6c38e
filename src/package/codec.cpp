// Compression and expansion of streams, from sources into sinks, and of whole streams in memory.
#include "package/codec.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "package/codec_format.h"
#include "package/codec_io.h"
#include "package/codec_match.h"
#include "package/codec_stream.h"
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

// Hands out at most `length` bytes of another source and counts them. It also ends the input as soon
// as the output has failed, so that a full disk does not keep the encoder or decoder busy.
class GuardedSource final : public ByteSource {
  public:
    GuardedSource(ByteSource& source, std::uint64_t length, const OutputBuffer& out)
        : m_source(source), m_left(length), m_out(out) {}
    std::span<const std::uint8_t> next_piece() override {
        if (m_left == 0 || m_out.failed()) return {};
        std::span<const std::uint8_t> piece = m_source.next_piece();
        if (piece.size() > m_left) piece = piece.first(static_cast<std::size_t>(m_left));
        m_left -= piece.size();
        return piece;
    }
    bool failed() const override { return m_source.failed(); }
    std::uint64_t left() const { return m_left; }

  private:
    ByteSource& m_source;
    std::uint64_t m_left;
    const OutputBuffer& m_out;
};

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

// Writes the coded bits of every byte the source gives (nothing for an empty source).
void encode(ByteSource& source, OutputBuffer& out) {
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
    if (reader.source_failed()) return Error{"the stream could not be read", kStreamUnreadable};
    if (reader.overran() || marker != kMarker)
        return Error{"not a compressed stream (wrong marker)", kStreamDamaged};
    if (length == 0) return Error{"the stream states a length of 0", kStreamDamaged};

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
    // The input ends early once the output has failed, so that comes first.
    if (out.failed()) return Error{"the expanded data could not be written", kStreamUnwritable};
    if (reader.source_failed()) return Error{"the stream could not be read", kStreamUnreadable};
    if (left > 0) return Error{"the stream ends before its stated length", kStreamDamaged};
    return ok();
}

} // namespace

Status compress_stream(ByteSource& source, std::uint32_t length, ByteSink& sink) {
    auto out = std::make_unique<OutputBuffer>(sink);
    GuardedSource input(source, length, *out);
    write_header(*out, length);
    if (length != 0) encode(input, *out);
    out->flush();
    if (out->failed()) return Error{"the stream could not be written", kStreamUnwritable};
    // The source must give exactly the bytes the header announces.
    if (input.failed() || input.left() != 0)
        return Error{"the source could not be read to its end", kStreamUnreadable};
    return ok();
}

Result<std::uint32_t> compress_stream_to_end(ByteSource& source, ByteSink& sink) {
    constexpr std::uint64_t kLongest = std::numeric_limits<std::uint32_t>::max();
    auto out = std::make_unique<OutputBuffer>(sink);
    // One byte more than a header can state is read, to tell a source that is too long.
    GuardedSource input(source, kLongest + 1, *out);
    write_header(*out, 0);
    encode(input, *out);
    out->flush();
    if (out->failed()) return Error{"the stream could not be written", kStreamUnwritable};
    if (input.failed()) return Error{"the source could not be read to its end", kStreamUnreadable};
    if (input.left() == 0) return Error{"the source is 4 GiB or larger", kStreamTooLong};
    return static_cast<std::uint32_t>(kLongest + 1 - input.left());
}

Status expand_stream(ByteSource& source, ByteSink& sink) {
    auto out = std::make_unique<OutputBuffer>(sink);
    GuardedSource input(source, std::numeric_limits<std::uint64_t>::max(), *out);
    return decode(input, *out);
}

std::vector<std::uint8_t> compress(std::span<const std::uint8_t> input) {
    std::vector<std::uint8_t> stream;
    if (input.size() > std::numeric_limits<std::uint32_t>::max())
        return stream; // the header cannot state the length
    stream.reserve(input.size() / 2 + 64);
    VectorSink sink(stream);
    SpanSource source(input);
    (void)compress_stream(source, static_cast<std::uint32_t>(input.size()), sink);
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
    ROVA_TRY(expand_stream(source, sink));
    return bytes;
}

} // namespace rova::codec
