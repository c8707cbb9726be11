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

// Reads count resource entries. An entry whose length word is cut off by the end of the
// data stays empty, and so does every entry behind it; an entry whose text is cut off
// holds the bytes that are there.
void read_resources(ByteReader& in, std::size_t count, std::vector<std::string>& resources) {
    resources.reserve(count);
    while (resources.size() < count) {
        if (in.remaining() < 2) break;
        std::uint32_t length = le16(in.data + in.pos);
        in.pos += 2;
        if (length == 65535) {
            if (in.remaining() < 4) break;
            length = in.u32();
        }
        const std::size_t have = std::min<std::size_t>(length, in.remaining());
        resources.emplace_back(reinterpret_cast<const char*>(in.data + in.pos), have);
        in.pos += have;
        if (have < length) break;
    }
    resources.resize(count);
}

}  // namespace

std::string lum_file_name(std::string_view path) {
    std::string name(path);
    if (!ends_with_nocase(path, ".lum")) name += ".lum";
    return name;
}

bool parse_project(const unsigned char* data, std::size_t size, Project& out, std::string* reason) {
    reset_project(out);
    ByteReader in{data, size};
    std::uint64_t needed = 8;
    if (too_short(size, needed, reason)) return false;
    out.file_tag = in.u32();
    const auto count = static_cast<std::int32_t>(in.u32());
    if (count > 0) {
        needed += static_cast<std::uint64_t>(count);  // one byte per entry at least
        if (too_short(size, needed, reason)) return false;
        read_resources(in, static_cast<std::size_t>(count), out.resources);
    }
    needed += 1;
    if (too_short(size, needed, reason)) return false;
    out.revision = in.u8();

    std::size_t main_bytes = 0;
    switch (out.revision) {
        case 3: main_bytes = MAIN_SETTINGS_SIZE; break;
        case 2: main_bytes = MAIN_SETTINGS_SIZE - 4; break;
        case 1: main_bytes = MAIN_SETTINGS_SIZE - 8; break;
        default: return true;  // an unknown revision holds nothing the reader uses
    }
    needed += main_bytes + CONSOLE_SETTINGS_SIZE;
    if (too_short(size, needed, reason)) return false;
    in.read_fixed(out.main.bytes.data(), main_bytes);
    if (out.revision <= 2) set_int(out, Field::splash_time_ms, 1500);
    if (out.revision == 1) set_int(out, Field::encrypt_program, 0);
    in.read_fixed(out.console.bytes.data(), CONSOLE_SETTINGS_SIZE);
    return true;
}

LoadResult load_project(std::string_view path, Project& record) {
    LoadResult result;
    result.opened_path = lum_file_name(path);
    std::string bytes;
    if (!read_file(result.opened_path, bytes, result.reason)) return result;
    Project fresh;
    if (!parse_project(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), fresh, &result.reason))
        return result;
    record = std::move(fresh);
    result.ok = true;
    return result;
}

}  // namespace kerno
