// Reads the binary project file: header, resource entries, revision byte, settings blocks.
#include "project/lum_reader.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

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

// A whole number with "," between groups of three digits: 544,434,472.
std::string grouped(std::uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// A file too short for the entries its header counts (one byte each at least): what the
// header claims, as what the file's first bytes say it is (a text file's letters read as a
// count).
bool too_short_for_entries(std::size_t size, std::uint64_t needed, std::uint64_t count, std::string* reason) {
    if (size >= needed) return false;
    if (reason)
        *reason = "not a Kerno APK project: the file claims " + grouped(count) +
                  (count == 1 ? " resource entry" : " resource entries") + " but holds " + grouped(size) +
                  (size == 1 ? " byte" : " bytes");
    return true;
}

// Where the resource entries start, and where the whole list ends as the length words say.
struct ResourceList {
    std::vector<std::uint64_t> starts;
    std::uint64_t named_end = 0;  // entries whose length word the file lacks count 2 bytes each
    ByteSpan cut;                 // the entry the file ends in, when it ends inside one
};

// Finds the length words of up to count resource entries, leaving in.pos behind the last.
// The file ending inside a length word (or inside the 32-bit length that follows 65535)
// ends the list: those bytes are consumed as by any fixed-size read, and that entry and
// every one behind it stay empty. An entry whose text is cut off holds the bytes there.
ResourceList find_resources(ByteReader& in, std::size_t count) {
    ResourceList list;
    std::vector<std::uint64_t>& starts = list.starts;
    // One entry takes two bytes at least, so the file bounds the list's size.
    starts.reserve(std::min(count, in.remaining() / 2));
    std::size_t looked_at = 0;  // entries whose length words were looked for
    std::uint64_t end = in.pos;
    while (looked_at < count) {
        const std::size_t start = in.pos;
        ++looked_at;
        if (in.remaining() < 2) {
            end = start + 2;
            list.cut = {start, in.remaining()};
            in.pos += 2;
            break;
        }
        std::uint32_t length = le16(in.data + in.pos);
        in.pos += 2;
        if (length == 65535) {
            if (in.remaining() < 4) {
                end = start + 6;
                list.cut = {start, 2 + in.remaining()};
                in.pos += 4;
                break;
            }
            length = in.u32();
        }
        starts.push_back(start);
        const std::size_t have = std::min<std::size_t>(length, in.remaining());
        end = in.pos + std::uint64_t{length};
        in.pos += have;
        if (have < length) {
            list.cut = {start, in.pos - start};
            break;
        }
    }
    list.named_end = end + 2 * std::uint64_t{count - looked_at};
    return list;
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

std::string truncation_message(std::uint64_t missing) {
    return "the file ends " + std::to_string(missing) + (missing == 1 ? " byte" : " bytes") + " before its settings end; the missing bytes read as zeros";
}

std::string lum_file_name(std::string_view path) {
    std::string name(path);
    if (!ends_with_nocase(path, ".lum")) name += ".lum";
    return name;
}

namespace {

// Sets what the file lacks against the whole layout it names (layout.missing) and the part
// it ends in (layout.cut), given its size, revision offset, resource list and revision byte.
// A revision byte that the file holds adds the settings of its revision (none for an unknown
// one); a file cut before it lacks at least the smallest settings of a known revision too.
void find_cut(FileLayout& layout, const ResourceList& list, std::uint8_t revision) {
    const std::uint64_t size = layout.size;
    std::uint64_t named_end = list.named_end + 1;
    const bool revision_held = list.cut.length == 0 && list.named_end == layout.revision_offset &&
                               layout.revision_offset < size;
    const std::size_t named_main = main_settings_bytes(revision_held ? revision : 1);
    if (named_main) named_end += named_main + CONSOLE_SETTINGS_SIZE;
    if (named_end <= size) return;
    layout.missing = named_end - size;
    if (list.cut.length) {
        layout.cut = list.cut;
    } else if (!revision_held) {
        layout.cut = {size, 0};  // cut just before an entry or the revision byte
    } else {
        const std::uint64_t main = layout.revision_offset + 1, console = main + named_main;
        const std::uint64_t from = size < console ? main : console;
        layout.cut = {from, size - from};
    }
}

// Parses the file's bytes; a record with resources keeps them (moved into its list).
bool parse_bytes(std::string&& bytes, Project& out, std::string* reason, FileLayout* layout) {
    reset_project(out);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    ByteReader in{data, size};
    std::uint64_t needed = 8;
    if (too_short(size, needed, reason)) return false;
    out.file_tag = in.u32();
    const auto count = static_cast<std::int32_t>(in.u32());
    ResourceList list;
    list.named_end = in.pos;
    if (count > 0) {
        needed += static_cast<std::uint64_t>(count);  // one byte per entry at least
        if (too_short_for_entries(size, needed, static_cast<std::uint64_t>(count), reason)) return false;
        list = find_resources(in, static_cast<std::size_t>(count));
    }
    std::vector<std::uint64_t>& resource_starts = list.starts;
    needed += 1;
    if (too_short(size, needed, reason)) return false;
    FileLayout found;
    found.size = size;
    found.revision_offset = in.pos;
    out.revision = in.u8();
    find_cut(found, list, out.revision);
    if (layout) *layout = found;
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

namespace {

// How long a file that looks cut must have been quiet to be taken as it is, and how many
// reads it gets to settle.
constexpr std::int64_t SETTLE_NS = 300'000'000;
constexpr int SETTLE_READS = 5;

// Whether the bytes are short of what their layout names (or of what the reader needs).
bool incomplete(const std::string& bytes) {
    Project scratch;
    FileLayout layout;
    return !parse_project(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), scratch, nullptr,
                          &layout) ||
           layout.missing > 0;
}

}  // namespace

bool read_settled_project(const std::string& file, std::string& bytes, std::string& reason) {
    std::int64_t age = 0;
    if (!read_file(file, bytes, reason, &age)) return false;
    for (int read = 1; read < SETTLE_READS && age < SETTLE_NS && incomplete(bytes); ++read) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(SETTLE_NS - age));
        std::string again;
        if (!read_file(file, again, reason, &age)) return false;
        if (again == bytes) break;  // quiet and the same: cut indeed
        bytes.swap(again);
    }
    return true;
}

LoadResult load_project(std::string_view path, Project& record) {
    const std::string opened = lum_file_name(path);
    std::string bytes, reason;
    if (!read_settled_project(opened, bytes, reason)) return load_refusal(opened, reason);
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
