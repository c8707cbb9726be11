// Field access over the record's byte blocks, the defaults and the resets.
#include "project/project.h"

#include <algorithm>
#include <cstring>

#include "project/little_endian.h"

namespace kerno {
namespace {

// Picks the byte image of the field's block; every FieldInfo offset counts from the start of that
// block.
unsigned char* block_bytes(Project& p, Block b) { return b == Block::main ? p.main.bytes.data() : p.console.bytes.data(); }
const unsigned char* block_bytes(const Project& p, Block b) {
    return b == Block::main ? p.main.bytes.data() : p.console.bytes.data();
}

// The unsigned little-endian word is cast to signed, so the bytes FF FF FF FF read as -1.
std::int32_t read_le32(const unsigned char* s) { return static_cast<std::int32_t>(le32(s)); }
void write_le32(unsigned char* d, std::int32_t value) { put_le32(d, static_cast<std::uint32_t>(value)); }

}  // namespace

ResourceList::ResourceList(std::initializer_list<std::string_view> entries) {
    for (std::string_view e : entries) push_back(e);
}

// Clearing appendable_ marks the buffer as the file's own bytes: stored_span answers only in this
// state, and the first push_back copies the entries into a buffer of their own.
void ResourceList::adopt(std::string bytes, std::vector<std::uint64_t> starts, std::size_t count) {
    bytes_ = std::move(bytes);
    starts_ = std::move(starts);
    count_ = count;
    appendable_ = false;
}

// Indexes from count of starts_ up to count_ have no stored bytes and read empty. A length word of
// 65535 is followed by the real 32-bit length, so the text starts 6 bytes after the entry's start
// instead of 2. substr clamps a text that runs past the end of bytes_.
const std::string_view ResourceList::operator[](std::size_t i) const {
    if (i >= starts_.size()) return {};
    const auto* b = reinterpret_cast<const unsigned char*>(bytes_.data());
    std::size_t pos = static_cast<std::size_t>(starts_[i]);
    std::uint32_t length = le16(b + pos);
    pos += 2;
    if (length == 65535) {
        length = le32(b + pos);
        pos += 4;
    }
    return std::string_view(bytes_).substr(pos, static_cast<std::size_t>(length));
}

// The end comes from where the decoded text lies, so a cut-off text gives a shorter span: start
// 10, a 2-byte word and 5 text bytes give {10, 7}.
std::optional<ByteSpan> ResourceList::stored_span(std::size_t i) const {
    if (appendable_ || i >= starts_.size()) return std::nullopt;
    const std::size_t start = static_cast<std::size_t>(starts_[i]);
    const std::string_view text = (*this)[i];
    const std::size_t end = static_cast<std::size_t>(text.data() - bytes_.data()) + text.size();
    return ByteSpan{start, end - start};
}

// Sizes of 65535 and up are written as the marker FF FF followed by a 32-bit length. This keeps a
// 65535-byte text from being read as the marker itself.
void ResourceList::push_back(std::string_view entry) {
    if (!appendable_) make_appendable();
    starts_.push_back(bytes_.size());
    unsigned char word[6] = {0xFF, 0xFF};
    std::size_t n = 2;
    if (entry.size() >= 65535) {
        write_le32(word + 2, static_cast<std::int32_t>(entry.size()));
        n = 6;
    } else {
        word[0] = static_cast<unsigned char>(entry.size());
        word[1] = static_cast<unsigned char>(entry.size() >> 8);
    }
    bytes_.append(reinterpret_cast<const char*>(word), n);
    bytes_.append(entry);
    ++count_;
}

// count_ is decremented in the test, so an empty trailing entry with no start is dropped by that
// alone. Only an appendable buffer is trimmed, which keeps bytes_ ending with the last entry's
// text.
void ResourceList::pop_back() {
    if (count_-- > starts_.size()) return;  // an empty entry behind the stored ones
    if (appendable_) bytes_.resize(static_cast<std::size_t>(starts_.back()));
    starts_.pop_back();
}

// The copy is built before *this is replaced, so the old entries' views, and an entry that views
// this list, stay valid during the loop.
void ResourceList::set(std::size_t i, std::string_view entry) {
    ResourceList copy;
    copy.reserve(count_);
    for (std::size_t j = 0; j < count_; ++j) copy.push_back(j == i ? entry : (*this)[j]);
    *this = std::move(copy);
}

// Trailing empty entries are copied as real empty entries, so size() stays the same.
void ResourceList::make_appendable() {
    ResourceList copy;
    copy.reserve(count_);
    for (std::string_view e : *this) copy.push_back(e);
    *this = std::move(copy);
}

// A default list is empty and appendable.
void ResourceList::clear() { *this = ResourceList(); }

// Only the entry texts are compared, so a loaded list equals a built list that holds the same
// texts.
bool operator==(const ResourceList& a, const ResourceList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The NUL search is bounded by the slot size, so a slot with no NUL never reads past its field.
std::string get_text(const Project& p, Field f) {
    const FieldInfo& info = field_info(f);
    const auto* slot = reinterpret_cast<const char*>(block_bytes(p, info.block) + info.offset);
    const void* nul = std::memchr(slot, 0, info.size);
    const std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - slot) : info.size;
    return std::string(slot, n);
}

// At most size-1 bytes are copied so the NUL always fits. Bytes behind the NUL keep their old
// content.
void set_text(Project& p, Field f, std::string_view value) {
    const FieldInfo& info = field_info(f);
    unsigned char* slot = block_bytes(p, info.block) + info.offset;
    const std::size_t n = std::min<std::size_t>(value.size(), info.size - 1u);
    std::memcpy(slot, value.data(), n);
    slot[n] = 0;
}

std::int32_t get_int(const Project& p, Field f) {
    const FieldInfo& info = field_info(f);
    return read_le32(block_bytes(p, info.block) + info.offset);
}

void set_int(Project& p, Field f, std::int32_t value) {
    const FieldInfo& info = field_info(f);
    write_le32(block_bytes(p, info.block) + info.offset, value);
}

// i is not checked; flag i lies at permissions offset 2668 + 4*i, so i = 20 reads bytes 2748 to
// 2751.
std::int32_t get_permission(const Project& p, int i) {
    return read_le32(p.main.bytes.data() + field_info(Field::permissions).offset + 4 * i);
}

void set_permission(Project& p, int i, std::int32_t value) {
    write_le32(p.main.bytes.data() + field_info(Field::permissions).offset + 4 * i, value);
}

// Both blocks are zeroed first, so every field that gets no default below reads 0 or empty.
void reset_project(Project& p) {
    p.resources.clear();
    p.main.bytes.fill(0);
    p.console.bytes.fill(0);
    set_int(p, Field::splash_time_ms, 1500);
    set_text(p, Field::progress_message, "Standby for initial file loading.");
    set_text(p, Field::progress_marker, ".");
    reset_look_and_feel(p);
}

void reset_look_and_feel(Project& p) {
    set_int(p, Field::splash_display, 1);
    set_text(p, Field::splash_color, "FFFFFF");
    set_int(p, Field::screen_orientation, 1);
    set_text(p, Field::console_font_color, "0xff000000");
    set_text(p, Field::console_back_color, "0xffffffff");
    set_text(p, Field::empty_zone_color, "0xff006478");
    set_int(p, Field::console_font_type, 1);
    set_int(p, Field::console_font_size, 2);
    set_int(p, Field::lined_console, 1);
}

// With advanced at 0, the look and feel stored in the file is replaced by the defaults.
void apply_display_defaults(Project& p) {
    if (get_int(p, Field::advanced) == 0) reset_look_and_feel(p);
}

}  // namespace kerno
