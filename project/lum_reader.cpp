// Reads the binary project file: header, resource entries, revision byte, settings blocks.
#include "project/lum_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "project/ascii.h"
#include "project/file_io.h"
#include "project/little_endian.h"

namespace kerno {
namespace {

// A cursor over the file's bytes. Fixed-size reads past the end yield zero bytes, as if
// the file were padded with zeros.
struct ByteReader {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos = 0;

    std::size_t remaining() const { return pos < size ? size - pos : 0; }

    void read_fixed(unsigned char* out, std::size_t n) {
        const std::size_t have = std::min(n, remaining());
        if (have) std::memcpy(out, data + pos, have);
        std::memset(out + have, 0, n - have);
        pos += n;
    }
    std::uint32_t u32() {
        unsigned char b[4];
        read_fixed(b, 4);
        return le32(b);
    }
    std::uint8_t u8() {
        unsigned char b;
        read_fixed(&b, 1);
        return b;
    }
};

bool too_short(std::size_t size, std::uint64_t needed, std::string* reason) {
    if (size >= needed) return false;
    if (reason)
        *reason = "not a Kerno APK project: the file holds " + std::to_string(size) + " bytes, at least " +
                  std::to_string(needed) + " are needed";
    return true;
}

// Finds the length words of up to count resource entries, leaving in.pos behind the last.
// The file ending inside a length word (or inside the 32-bit length that follows 65535)
// ends the list: those bytes are consumed as by any fixed-size read, and that entry and
// every one behind it stay empty. An entry whose text is cut off holds the bytes there.
std::vector<std::uint64_t> find_resources(ByteReader& in, std::size_t count) {
    std::vector<std::uint64_t> starts;
    // One entry takes two bytes at least, so the file bounds the list's size.
    starts.reserve(std::min(count, in.remaining() / 2));
    while (starts.size() < count) {
        const std::size_t start = in.pos;
        if (in.remaining() < 2) {
            in.pos += 2;
            break;
        }
        std::uint32_t length = le16(in.data + in.pos);
        in.pos += 2;
        if (length == 65535) {
            if (in.remaining() < 4) {
                in.pos += 4;
                break;
            }
            length = in.u32();
        }
        starts.push_back(start);
        const std::size_t have = std::min<std::size_t>(length, in.remaining());
        in.pos += have;
        if (have < length) break;
    }
    return starts;
}

}  // namespace

std::size_t main_settings_bytes(std::uint8_t revision) {
    switch (revision) {
        case 3: return MAIN_SETTINGS_SIZE;
        case 2: return MAIN_SETTINGS_SIZE - 4;  // no splash_time_ms
        case 1: return MAIN_SETTINGS_SIZE - 8;  // nor encrypt_program
        default: return 0;
    }
}

std::string lum_file_name(std::string_view path) {
    std::string name(path);
    if (!ends_with_nocase(path, ".lum")) name += ".lum";
    return name;
}

namespace {

// Parses the file's bytes; a record with resources keeps them (moved into its list).
bool parse_bytes(std::string&& bytes, Project& out, std::string* reason, FileLayout* layout) {
    reset_project(out);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    ByteReader in{data, size};
    std::uint64_t needed = 8;
    if (too_short(size, needed, reason)) return false;
    out.file_tag = in.u32();
    std::vector<std::uint64_t> resource_starts;
    const auto count = static_cast<std::int32_t>(in.u32());
    if (count > 0) {
        needed += static_cast<std::uint64_t>(count);  // one byte per entry at least
        if (too_short(size, needed, reason)) return false;
        resource_starts = find_resources(in, static_cast<std::size_t>(count));
    }
    needed += 1;
    if (too_short(size, needed, reason)) return false;
    if (layout) *layout = FileLayout{size, in.pos};
    out.revision = in.u8();
    // The list takes over the file's bytes once the settings blocks are read from them.
    const auto keep_resources = [&] {
        if (count <= 0) return true;
        std::string kept = resource_starts.empty() ? std::string() : std::move(bytes);
        out.resources.adopt(std::move(kept), std::move(resource_starts), static_cast<std::size_t>(count));
        return true;
    };

    const std::size_t main_bytes = main_settings_bytes(out.revision);
    if (main_bytes == 0) return keep_resources();  // an unknown revision holds nothing the reader uses
    needed += main_bytes + CONSOLE_SETTINGS_SIZE;
    if (too_short(size, needed, reason)) return false;
    in.read_fixed(out.main.bytes.data(), main_bytes);
    if (out.revision <= 2) set_int(out, Field::splash_time_ms, 1500);
    if (out.revision == 1) set_int(out, Field::encrypt_program, 0);
    in.read_fixed(out.console.bytes.data(), CONSOLE_SETTINGS_SIZE);
    return keep_resources();
}

}  // namespace

bool parse_project(const unsigned char* data, std::size_t size, Project& out, std::string* reason,
                   FileLayout* layout) {
    return parse_bytes(std::string(reinterpret_cast<const char*>(data), size), out, reason, layout);
}

namespace {

// The part of [offset, offset + length) that the file holds, if any.
std::optional<ByteSpan> in_file(const FileLayout& layout, std::uint64_t offset, std::uint64_t length) {
    if (offset >= layout.size) return std::nullopt;
    return ByteSpan{offset, std::min(length, layout.size - offset)};
}

}  // namespace

std::optional<ByteSpan> field_span(const Project& p, const FileLayout& layout, Field f) {
    const std::size_t main_bytes = main_settings_bytes(p.revision);
    const FieldInfo& info = field_info(f);
    if (main_bytes == 0 || (info.block == Block::main && info.offset + info.size > main_bytes)) return std::nullopt;
    const std::uint64_t block = layout.revision_offset + 1 + (info.block == Block::main ? 0 : main_bytes);
    return in_file(layout, block + info.offset, info.size);
}

std::optional<ByteSpan> revision_span(const FileLayout& layout) { return in_file(layout, layout.revision_offset, 1); }

LoadResult load_project(std::string_view path, Project& record) {
    const std::string opened = lum_file_name(path);
    std::string bytes, reason;
    if (!read_file(opened, bytes, reason)) return load_refusal(opened, reason);
    return load_project_bytes(std::move(bytes), opened, record);
}

LoadResult load_project_bytes(std::string bytes, std::string name, Project& record) {
    LoadResult result;
    result.opened_path = std::move(name);
    result.read = true;
    result.layout.size = bytes.size();
    Project fresh;
    if (!parse_bytes(std::move(bytes), fresh, &result.reason, &result.layout)) return result;
    record = std::move(fresh);
    result.ok = true;
    return result;
}

}  // namespace kerno
