// The codec's byte reader, output buffer, bit writer and bit reader over sources and sinks.
// Bits are packed most significant first; the last byte is padded with zero bits.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "package/codec_stream.h"

namespace rova::codec {

// Reads input a byte at a time from the pieces of a source.
class ByteReader {
  public:
    explicit ByteReader(ByteSource& source) : m_source(source) {}

    bool next(std::uint8_t& byte) {
        if (m_position == m_piece.size()) {
            m_piece = m_source.next_piece();
            m_position = 0;
            if (m_piece.empty()) return false;
        }
        byte = m_piece[m_position++];
        return true;
    }

  private:
    ByteSource& m_source;
    std::span<const std::uint8_t> m_piece;
    std::size_t m_position = 0;
};

// Collects output in a fixed buffer and hands it to the sink whenever the buffer fills.
class OutputBuffer {
  public:
    static constexpr std::size_t kSize = 1 << 16;

    explicit OutputBuffer(ByteSink& sink) : m_sink(sink) {}

    // Room for at least `bytes` more bytes; flushes first when needed.
    void reserve(std::size_t bytes) {
        if (kSize - m_used < bytes) flush();
    }
    void put(std::uint8_t byte) { m_buffer[m_used++] = byte; }

    void flush() {
        if (m_used != 0 && !m_failed) m_failed = !m_sink.write({m_buffer, m_used});
        m_used = 0;
    }
    bool failed() const { return m_failed; }

  private:
    ByteSink& m_sink;
    std::uint8_t m_buffer[kSize];
    std::size_t m_used = 0;
    bool m_failed = false;
};

class BitWriter {
  public:
    explicit BitWriter(OutputBuffer& out) : m_out(out) {}

    // Writes the low `count` bits of `bits`, highest first; count is at most 32.
    void write(std::uint32_t bits, int count) {
        m_bits |= static_cast<std::uint64_t>(bits) << (64 - m_count - count);
        m_count += count;
        if (m_count >= 32) {
            m_out.reserve(4);
            for (int i = 0; i < 4; ++i) {
                m_out.put(static_cast<std::uint8_t>(m_bits >> 56));
                m_bits <<= 8;
            }
            m_count -= 32;
        }
    }

    // Writes the bits still held, the last byte padded with zero bits.
    void finish() {
        m_out.reserve(8);
        while (m_count > 0) {
            m_out.put(static_cast<std::uint8_t>(m_bits >> 56));
            m_bits <<= 8;
            m_count -= 8;
        }
        m_count = 0;
        m_bits = 0;
    }

  private:
    OutputBuffer& m_out;
    std::uint64_t m_bits = 0; // pending bits, left-aligned
    int m_count = 0;
};

// Reads bits from the pieces of a source. Past the end it supplies zero bits and remembers that it did,
// so the caller can tell a stream that ended too early.
class BitReader {
  public:
    explicit BitReader(ByteSource& source) : m_source(source) {}

    // Makes at least 57 bits available.
    void refill() {
        if (m_piece.size() - m_position >= 8) {
            // Whole bytes are loaded at once; the bits below m_count equal the bytes that come next,
            // so loading them again later changes nothing.
            std::uint64_t value;
            std::memcpy(&value, m_piece.data() + m_position, 8);
            value = __builtin_bswap64(value);
            m_bits |= value >> m_count;
            const int bytes = (63 - m_count) >> 3;
            m_position += static_cast<std::size_t>(bytes);
            m_count += bytes * 8;
            return;
        }
        refill_slowly();
    }

    int bit() {
        if (m_count == 0) refill();
        const int value = static_cast<int>(m_bits >> 63);
        m_bits <<= 1;
        --m_count;
        return value;
    }

    // Reads `count` bits (at most 32), highest first.
    std::uint32_t bits(int count) {
        if (m_count < count) refill();
        const auto value = static_cast<std::uint32_t>(m_bits >> (64 - count));
        m_bits <<= count;
        m_count -= count;
        return value;
    }

    std::uint32_t peek8() {
        if (m_count < 8) refill();
        return static_cast<std::uint32_t>(m_bits >> 56);
    }

    // True once a bit past the end of the input has been consumed.
    bool overran() const { return m_count < m_padding; }
    bool source_failed() const { return m_source.failed(); }

  private:
    void refill_slowly() {
        while (m_count <= 56) {
            if (m_position == m_piece.size() && !m_at_end) {
                m_piece = m_source.next_piece();
                m_position = 0;
                m_at_end = m_piece.empty();
            }
            if (m_at_end) {
                // Zero bits; the buffer below m_count is already zero here.
                m_padding += 64 - m_count;
                m_count = 64;
                return;
            }
            m_bits |= static_cast<std::uint64_t>(m_piece[m_position++]) << (56 - m_count);
            m_count += 8;
        }
    }

    ByteSource& m_source;
    std::span<const std::uint8_t> m_piece;
    std::size_t m_position = 0;
    std::uint64_t m_bits = 0; // unread bits, left-aligned
    int m_count = 0;
    int m_padding = 0; // zero bits at the low end of m_count that lie past the end of the input
    bool m_at_end = false;
};

} // namespace rova::codec
