// `disk.file…`: whole files as texts and arrays, copies, moves, sizes and dates. Every write goes to a
// fresh file that replaces the target only once it is complete, so a failed write never costs the
// person the file they had.
#include <algorithm>
#include <charconv>
#include <memory>

#include "base/messages.h"
#include "domains/disk/disk_parts.h"
#include "package/codec_stream.h"
#include "platform/disk_files.h"
#include "platform/memory_advice.h"
#include "script/args.h"
#include "script/interpreter.h"

namespace rova::disk_words {

namespace {

TextResult file_copy(Engine&);
TextResult file_compress(Engine&);
TextResult file_expand(Engine&);
TextResult file_size(Engine&);
TextResult file_delete(Engine&);
TextResult file_move(Engine&);
TextResult file_exists(Engine&);
TextResult file_list(Engine&);
TextResult file_older(Engine&);
TextResult file_date_get(Engine&);
TextResult file_date_set(Engine&);
TextResult file_load(Engine&);
TextResult file_load_decode(Engine&);
TextResult file_load_array(Engine&);
TextResult file_load_array_append(Engine&);
TextResult file_save(Engine&);
TextResult file_save_encode(Engine&);
TextResult file_save_array(Engine&);
TextResult file_save_array_encode(Engine&);
TextResult file_merge(Engine&);

// `disk.file.<word>[.<word>[.<word>]]`
constexpr DiskWord kFileWords[] = {
    {"copy", "", "", file_copy},
    {"compress", "", "", file_compress},
    {"expand", "", "", file_expand},
    {"size", "", "", file_size},
    {"delete", "", "", file_delete},
    {"move", "", "", file_move},
    {"exists", "", "", file_exists},
    {"list", "", "", file_list},
    {"older", "", "", file_older},
    {"date", "get", "", file_date_get},
    {"date", "set", "", file_date_set},
    {"load", "", "", file_load},
    {"load", "decode", "", file_load_decode},
    {"load", "array", "", file_load_array},
    {"load", "array", "append", file_load_array_append},
    {"save", "", "", file_save},
    {"save", "encode", "", file_save_encode},
    {"save", "array", "", file_save_array},
    {"save", "array", "encode", file_save_array_encode},
    {"merge", "", "", file_merge},
};

constexpr std::size_t kReadPiece = 1 << 16;
constexpr std::size_t kWritePiece = 1 << 20;
constexpr std::uint64_t kSecondsPerDay = 86400;
constexpr char kDefaultSeparator = '\x01';

enum class ReadOutcome { Unopened, Read, Failed };

// Reads a file as a text: up to its first zero byte, which ends every text, and no further (a sparse
// file of gigabytes of zeros reads at once as empty).
ReadOutcome read_text(const std::string& path, std::string& out) {
    out.clear();
    disk::FileReader reader;
    if (!reader.open(path)) return ReadOutcome::Unopened;
    if (reader.size() < (std::uint64_t{1} << 30)) {
        out.reserve(static_cast<std::size_t>(reader.size()) + kReadPiece);
        advise_large_pages(out.data(), out.capacity());
    }
    for (;;) {
        const std::size_t used = out.size();
        out.resize(used + kReadPiece);
        const std::int64_t got =
            reader.read({reinterpret_cast<std::uint8_t*>(out.data() + used), kReadPiece});
        if (got < 0) {
            out.clear();
            return ReadOutcome::Failed;
        }
        out.resize(used + static_cast<std::size_t>(got));
        const std::size_t zero = out.find('\0', used);
        if (zero != std::string::npos) {
            out.resize(zero);
            return ReadOutcome::Read;
        }
        if (got == 0) return ReadOutcome::Read;
    }
}

// Reads argument 1's file as a text, reporting a read error.
bool read_argument_file(Engine& engine, std::string& out) {
    if (read_text(system_path(engine, engine.argument(1)), out) != ReadOutcome::Failed) return true;
    report_script_error(engine, msg::kCannotReadFile);
    return false;
}

void complement(std::string& bytes) {
    for (char& byte : bytes)
        byte = static_cast<char>(255 - static_cast<unsigned char>(byte));
}

char separator_argument(const Engine& engine, int n) {
    const std::string_view text = engine.argument(n);
    return text.empty() ? kDefaultSeparator : text[0];
}

// Writes argument 1's file whole. A file that cannot be made is left alone without a word; a write
// that fails on the way is reported, and the old file stays as it was.
void write_argument_file(Engine& engine, std::string_view bytes) {
    disk::ReplacingWriter writer;
    if (!writer.open(system_path(engine, engine.argument(1)))) return;
    if (!writer.write(bytes) || !writer.commit()) report_script_error(engine, msg::kCannotWriteFile);
}

// A plain decimal number read exactly; nullopt for anything else.
std::optional<std::int64_t> plain_decimal(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

TextResult file_copy(Engine& engine) {
    const auto existing = truth_arg(engine, 3) ? disk::Existing::Keep : disk::Existing::Replace;
    return truth(disk::copy_file(system_path(engine, engine.argument(1)),
                                 system_path(engine, engine.argument(2)), existing));
}

TextResult file_move(Engine& engine) {
    const auto existing = truth_arg(engine, 3) ? disk::Existing::Keep : disk::Existing::Replace;
    return truth(disk::move_file(system_path(engine, engine.argument(1)),
                                 system_path(engine, engine.argument(2)), existing));
}

// The codec between a file being read and a file being written.
class ReaderSource final : public codec::ByteSource {
  public:
    explicit ReaderSource(disk::FileReader& reader) : m_reader(reader) {}
    std::span<const std::uint8_t> next_piece() override {
        const std::int64_t got = m_reader.read(m_buffer);
        if (got < 0) m_failed = true;
        return {m_buffer, got > 0 ? static_cast<std::size_t>(got) : 0};
    }
    bool failed() const override { return m_failed; }

  private:
    disk::FileReader& m_reader;
    bool m_failed = false;
    std::uint8_t m_buffer[codec::kFilePieceSize];
};

class WriterSink final : public codec::ByteSink {
  public:
    explicit WriterSink(disk::ReplacingWriter& writer) : m_writer(writer) {}
    bool write(std::span<const std::uint8_t> bytes) override { return m_writer.write(bytes); }

  private:
    disk::ReplacingWriter& m_writer;
};

enum class CodecWay { Compress, Expand };

TextResult run_codec(Engine& engine, CodecWay way) {
    disk::FileReader reader;
    if (!reader.open(system_path(engine, engine.argument(1)))) return truth(false);
    // An empty source, or one longer than a stream can state, is refused before anything is written.
    if (way == CodecWay::Compress && (reader.size() == 0 || reader.size() > UINT32_MAX)) return truth(false);
    disk::ReplacingWriter writer;
    if (!writer.open(system_path(engine, engine.argument(2)))) return truth(false);
    auto source = std::make_unique<ReaderSource>(reader);
    WriterSink sink(writer);
    const Status status =
        way == CodecWay::Compress
            ? codec::compress_stream(*source, static_cast<std::uint32_t>(reader.size()), sink)
            : codec::expand_stream(*source, sink);
    return truth(status && writer.commit());
}

TextResult file_compress(Engine& engine) {
    return run_codec(engine, CodecWay::Compress);
}

TextResult file_expand(Engine& engine) {
    return run_codec(engine, CodecWay::Expand);
}

TextResult file_size(Engine& engine) {
    const std::string path = system_path(engine, engine.argument(1));
    if (!disk::file_readable(path)) return number_text(-1);
    return std::to_string(disk::path_facts(path).size); // the whole size: files pass 4 GiB
}

TextResult file_delete(Engine& engine) {
    return truth(disk::delete_file(system_path(engine, engine.argument(1))));
}

TextResult file_exists(Engine& engine) {
    return truth(disk::file_readable(system_path(engine, engine.argument(1))));
}

TextResult file_list(Engine& engine) {
    list_matching(engine, ListKind::Files);
    return std::nullopt;
}

TextResult file_older(Engine& engine) {
    const std::int64_t days = int_arg(engine, 2, 0) / 1000;
    (void)disk::set_modified(system_path(engine, engine.argument(1)),
                             disk::now_seconds() + days * static_cast<std::int64_t>(kSecondsPerDay));
    return std::nullopt;
}

TextResult file_date_get(Engine& engine) {
    const std::string path = system_path(engine, engine.argument(1));
    if (!disk::file_readable(path)) return number_text(-1);
    const std::optional<std::uint32_t> packed = disk::packed_local_date(disk::path_facts(path).modified);
    if (!packed) return number_text(-1);
    return number_text(static_cast<std::int32_t>(*packed)); // a 32-bit value, as scripts have always had it
}

TextResult file_date_set(Engine& engine) {
    const std::string path = system_path(engine, engine.argument(1));
    std::int64_t when = disk::now_seconds();
    if (!engine.argument(2).empty()) {
        // A plain number is taken exactly, as the signed or unsigned form of the 32 bits.
        std::optional<std::int64_t> value = plain_decimal(engine.argument(2));
        if (!value) value = int_arg(engine, 2, 0);
        if (*value < INT32_MIN || *value > static_cast<std::int64_t>(UINT32_MAX)) return std::nullopt;
        const std::optional<std::int64_t> seconds =
            disk::seconds_of_packed_date(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*value)));
        if (!seconds) return std::nullopt;
        when = *seconds;
    }
    (void)disk::set_modified(path, when);
    return std::nullopt;
}

TextResult file_load(Engine& engine) {
    std::string text;
    if (!read_argument_file(engine, text)) return std::nullopt;
    return text;
}

TextResult file_load_decode(Engine& engine) {
    std::string text;
    if (!read_argument_file(engine, text)) return std::nullopt;
    complement(text);
    const std::size_t zero = text.find('\0'); // a byte that decodes to zero ends the text
    if (zero != std::string::npos) text.resize(zero);
    return text;
}

enum class ArrayStart { First, AfterLast };

TextResult load_array(Engine& engine, ArrayStart start) {
    std::string text;
    if (!read_argument_file(engine, text)) return std::nullopt;
    const int array = engine.variables.find_or_create(engine.argument(2));
    const char separator = separator_argument(engine, 3);
    const std::int32_t first = start == ArrayStart::First ? 0 : engine.variables.at(array).last + 1;
    engine.variables.store_pieces(array, first, std::move(text), separator);
    return std::nullopt;
}

TextResult file_load_array(Engine& engine) {
    return load_array(engine, ArrayStart::First);
}

TextResult file_load_array_append(Engine& engine) {
    return load_array(engine, ArrayStart::AfterLast);
}

TextResult file_save(Engine& engine) {
    write_argument_file(engine, engine.argument(2));
    return std::nullopt;
}

TextResult file_save_encode(Engine& engine) {
    std::string bytes(engine.argument(2));
    complement(bytes);
    write_argument_file(engine, bytes);
    return std::nullopt;
}

enum class Encoding { Plain, Complemented };

// The elements joined by the separator, written a piece at a time: the whole text is never put
// together in memory.
TextResult save_array(Engine& engine, Encoding encoding) {
    disk::ReplacingWriter writer;
    if (!writer.open(system_path(engine, engine.argument(1)))) return std::nullopt;
    std::string piece;
    piece.reserve(kWritePiece);
    bool written = true;
    auto flush = [&] {
        if (encoding == Encoding::Complemented) complement(piece);
        written = written && writer.write(piece);
        piece.clear();
    };
    const int array = engine.variables.find(engine.argument(2));
    if (array >= 0) {
        const Variable& variable = engine.variables.at(array);
        const char separator = separator_argument(engine, 3);
        for (std::int32_t i = 0; i < variable.count() && written; ++i) {
            if (i > 0) piece += separator;
            const std::string_view element = variable.elements[static_cast<std::size_t>(i)];
            if (piece.size() + element.size() > kWritePiece) {
                flush();
                if (element.size() >= kWritePiece) {
                    // A large element goes out as it stands.
                    if (encoding == Encoding::Plain) {
                        written = written && writer.write(element);
                        continue;
                    }
                }
            }
            piece += element;
        }
    }
    flush();
    if (!written || !writer.commit()) report_script_error(engine, msg::kCannotWriteFile);
    return std::nullopt;
}

TextResult file_save_array(Engine& engine) {
    return save_array(engine, Encoding::Plain);
}

TextResult file_save_array_encode(Engine& engine) {
    return save_array(engine, Encoding::Complemented);
}

// The exact bytes of both files, one after the other. A file that cannot be opened adds nothing.
TextResult file_merge(Engine& engine) {
    disk::ReplacingWriter writer;
    if (!writer.open(system_path(engine, engine.argument(3)))) return std::nullopt;
    for (int n = 1; n <= 2; ++n) {
        disk::FileReader reader;
        if (!reader.open(system_path(engine, engine.argument(n)))) continue;
        if (!writer.write_from(reader)) {
            writer.abandon();
            report_script_error(engine, msg::kCannotMergeFile);
            return std::nullopt;
        }
    }
    if (!writer.commit()) report_script_error(engine, msg::kCannotMergeFile);
    return std::nullopt;
}

} // namespace

TextResult file_group(Engine& engine) {
    return run_disk_word(engine, kFileWords);
}

} // namespace rova::disk_words
