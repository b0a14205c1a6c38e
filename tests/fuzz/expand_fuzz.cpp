// Expands any bytes: must never crash, hang or give more than the stated length, and expanding or
// compressing in small pieces must give exactly what the whole-buffer forms give.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "package/codec.h"
#include "package/codec_stream.h"

namespace {

// Hands out bytes in pieces of a fixed size.
class PieceSource final : public rova::codec::ByteSource {
  public:
    PieceSource(std::span<const std::uint8_t> bytes, std::size_t piece) : m_bytes(bytes), m_piece(piece) {}
    std::span<const std::uint8_t> next_piece() override {
        const std::span<const std::uint8_t> piece = m_bytes.first(std::min(m_piece, m_bytes.size()));
        m_bytes = m_bytes.subspan(piece.size());
        return piece;
    }

  private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_piece;
};

class VectorSink final : public rova::codec::ByteSink {
  public:
    bool write(std::span<const std::uint8_t> bytes) override {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return true;
    }
    std::vector<std::uint8_t> m_bytes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> stream(data, size);
    const std::size_t piece = 1 + size % 13;
    auto expanded = rova::codec::expand(stream);

    PieceSource pieces(stream, piece);
    VectorSink streamed;
    const bool streamed_ok = !rova::codec::expand_stream(pieces, streamed).is_error();
    if (streamed_ok == expanded.is_error()) std::abort();
    if (expanded.is_error()) return 0;

    const std::uint32_t stated = (std::uint32_t{data[1]} << 24) | (std::uint32_t{data[2]} << 16) |
                                 (std::uint32_t{data[3]} << 8) | data[4];
    if (expanded.value().size() != stated || streamed.m_bytes != expanded.value()) std::abort();
    // What expands cleanly must also come back the same way through the encoder, whole or in pieces.
    const std::vector<std::uint8_t> again = rova::codec::compress(expanded.value());
    PieceSource plain(expanded.value(), piece);
    VectorSink compressed;
    if (rova::codec::compress_stream(plain, stated, compressed).is_error() || compressed.m_bytes != again)
        std::abort();
    auto back = rova::codec::expand(again);
    if (back.is_error() || back.value() != expanded.value()) std::abort();
    return 0;
}
