// The project record: every setting of one APK project, as fixed-layout byte blocks
// read through one table of fields, with its defaults and the two resets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kerno {

inline constexpr std::size_t MAIN_SETTINGS_SIZE = 2760;
inline constexpr std::size_t CONSOLE_SETTINGS_SIZE = 569;
inline constexpr int PERMISSION_COUNT = 21;

// Raw byte images, exactly as the project file stores them.
struct MainSettings {
    std::array<unsigned char, MAIN_SETTINGS_SIZE> bytes{};
};
struct ConsoleSettings {
    std::array<unsigned char, CONSOLE_SETTINGS_SIZE> bytes{};
};
static_assert(sizeof(MainSettings) == MAIN_SETTINGS_SIZE);
static_assert(sizeof(ConsoleSettings) == CONSOLE_SETTINGS_SIZE);

// A run of bytes in a file: where it starts and how many bytes it has.
struct ByteSpan {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    friend bool operator==(const ByteSpan&, const ByteSpan&) = default;
};

// The resource entries, entry 1 at [0]. The texts stay in one buffer in the file's own
// layout (length word, text), and the list holds where each entry starts: a loaded record
// keeps the file's bytes here, so an entry costs one offset and no string of its own.
// Entries read as std::string_view, valid until the list changes.
class ResourceList {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;
        const_iterator() = default;
        const_iterator(const ResourceList* list, std::size_t i) : list_(list), i_(i) {}
        const std::string_view operator*() const { return (*list_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) { return {list_, i_++}; }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        const ResourceList* list_ = nullptr;
        std::size_t i_ = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;

    ResourceList() = default;
    ResourceList(std::initializer_list<std::string_view> entries);

    // Takes over a project file's bytes with where the length words of its first
    // starts.size() entries begin (each word whole within bytes); the other entries up to
    // count are empty. An entry's text is cut off by the end of bytes.
    void adopt(std::string bytes, std::vector<std::uint64_t> starts, std::size_t count);

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // A const view, so that "list[i] = text" does not compile (it would change nothing).
    const std::string_view operator[](std::size_t i) const;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count_}; }

    void push_back(std::string_view entry);
    void pop_back();  // size() > 0
    // Replaces entry i (i < size()); the list is written anew, so this is for edits, not loops.
    void set(std::size_t i, std::string_view entry);
    void reserve(std::size_t n) { starts_.reserve(n); }
    void clear();

    // Where entry i (length word and text) lies in the file whose bytes the list adopted:
    // nothing for an entry the file does not hold, or once the list has bytes of its own
    // (built or changed entry by entry). A text cut off by the file's end gives the bytes
    // there are.
    std::optional<ByteSpan> stored_span(std::size_t i) const;

    friend bool operator==(const ResourceList& a, const ResourceList& b);

private:
    // Rewrites a loaded file's entries into a buffer of their own, so entries can follow.
    void make_appendable();

    std::string bytes_;
    std::vector<std::uint64_t> starts_;  // where each stored entry's length word begins
    std::size_t count_ = 0;              // entries; those past starts_ are empty
    bool appendable_ = true;             // bytes_ ends with the last entry's whole text
};

struct Project {
    std::uint32_t file_tag = 0;
    ResourceList resources;
    std::uint8_t revision = 0;
    MainSettings main;
    ConsoleSettings console;
};

// Every field of the two blocks, in block order. The order of this enum is the order of
// field_table below.
enum class Field : int {
    app_name,
    app_folder,
    package_name,
    main_program,
    icon_file,
    certificate_file,
    reserved_text,
    certificate_password,
    progress_message,
    splash_image,
    version_name,
    version_code,
    progress_marker,
    splash_color,
    advanced,
    create_data_dir,
    create_databases_dir,
    start_at_boot,
    hardware_acceleration,
    splash_display,
    progress_display,
    permissions,
    encrypt_program,
    splash_time_ms,
    console_title,
    input_prompt,
    console_font_color,
    console_back_color,
    empty_zone_color,
    console_font_size,
    console_font_type,
    screen_orientation,
    lined_console,
};

enum class Block : unsigned char { main, console };
// text: a NUL-ended slot; integer: one 32-bit signed little-endian value (flags too);
// flag: an integer read as a flag; flag_array: the 21 permission flags.
enum class FieldKind : unsigned char { text, integer, flag, flag_array };

struct FieldInfo {
    Field field;
    std::string_view name;
    Block block;
    std::uint16_t offset;
    std::uint16_t size;
    FieldKind kind;
};

inline constexpr std::array<FieldInfo, 33> field_table = {{
    {Field::app_name, "app_name", Block::main, 0, 260, FieldKind::text},
    {Field::app_folder, "app_folder", Block::main, 260, 260, FieldKind::text},
    {Field::package_name, "package_name", Block::main, 520, 260, FieldKind::text},
    {Field::main_program, "main_program", Block::main, 780, 260, FieldKind::text},
    {Field::icon_file, "icon_file", Block::main, 1040, 260, FieldKind::text},
    {Field::certificate_file, "certificate_file", Block::main, 1300, 260, FieldKind::text},
    {Field::reserved_text, "reserved_text", Block::main, 1560, 260, FieldKind::text},
    {Field::certificate_password, "certificate_password", Block::main, 1820, 260, FieldKind::text},
    {Field::progress_message, "progress_message", Block::main, 2080, 260, FieldKind::text},
    {Field::splash_image, "splash_image", Block::main, 2340, 260, FieldKind::text},
    {Field::version_name, "version_name", Block::main, 2600, 11, FieldKind::text},
    {Field::version_code, "version_code", Block::main, 2611, 11, FieldKind::text},
    {Field::progress_marker, "progress_marker", Block::main, 2622, 11, FieldKind::text},
    {Field::splash_color, "splash_color", Block::main, 2633, 7, FieldKind::text},
    {Field::advanced, "advanced", Block::main, 2640, 4, FieldKind::flag},
    {Field::create_data_dir, "create_data_dir", Block::main, 2644, 4, FieldKind::flag},
    {Field::create_databases_dir, "create_databases_dir", Block::main, 2648, 4, FieldKind::flag},
    {Field::start_at_boot, "start_at_boot", Block::main, 2652, 4, FieldKind::flag},
    {Field::hardware_acceleration, "hardware_acceleration", Block::main, 2656, 4, FieldKind::flag},
    {Field::splash_display, "splash_display", Block::main, 2660, 4, FieldKind::flag},
    {Field::progress_display, "progress_display", Block::main, 2664, 4, FieldKind::flag},
    {Field::permissions, "permissions", Block::main, 2668, 84, FieldKind::flag_array},
    {Field::encrypt_program, "encrypt_program", Block::main, 2752, 4, FieldKind::flag},
    {Field::splash_time_ms, "splash_time_ms", Block::main, 2756, 4, FieldKind::integer},
    {Field::console_title, "console_title", Block::console, 0, 260, FieldKind::text},
    {Field::input_prompt, "input_prompt", Block::console, 260, 260, FieldKind::text},
    {Field::console_font_color, "console_font_color", Block::console, 520, 11, FieldKind::text},
    {Field::console_back_color, "console_back_color", Block::console, 531, 11, FieldKind::text},
    {Field::empty_zone_color, "empty_zone_color", Block::console, 542, 11, FieldKind::text},
    {Field::console_font_size, "console_font_size", Block::console, 553, 4, FieldKind::integer},
    {Field::console_font_type, "console_font_type", Block::console, 557, 4, FieldKind::integer},
    {Field::screen_orientation, "screen_orientation", Block::console, 561, 4, FieldKind::integer},
    {Field::lined_console, "lined_console", Block::console, 565, 4, FieldKind::flag},
}};

// The table is complete, in enum order, gap-free, and fills each block exactly.
constexpr bool field_table_is_consistent() {
    std::size_t next_main = 0, next_console = 0;
    for (std::size_t i = 0; i < field_table.size(); ++i) {
        const FieldInfo& f = field_table[i];
        if (static_cast<std::size_t>(f.field) != i) return false;
        std::size_t& next = f.block == Block::main ? next_main : next_console;
        if (f.offset != next) return false;
        if (f.kind != FieldKind::text && f.size != (f.kind == FieldKind::flag_array ? 4 * PERMISSION_COUNT : 4))
            return false;
        next += f.size;
    }
    return next_main == MAIN_SETTINGS_SIZE && next_console == CONSOLE_SETTINGS_SIZE;
}
static_assert(field_table_is_consistent(), "field table does not tile the settings blocks");

constexpr const FieldInfo& field_info(Field f) { return field_table[static_cast<std::size_t>(f)]; }

// Text slots: the bytes before the first NUL, or all N bytes when the slot holds none.
std::string get_text(const Project& p, Field f);
// Keeps the first N-1 bytes of value, writes a NUL behind them, leaves the rest of the slot.
void set_text(Project& p, Field f, std::string_view value);
// Integers and flags (32-bit signed, little-endian).
std::int32_t get_int(const Project& p, Field f);
void set_int(Project& p, Field f, std::int32_t value);
// Permission flag i (0 to 20) of the permissions array.
std::int32_t get_permission(const Project& p, int i);
void set_permission(Project& p, int i, std::int32_t value);

// Puts the whole record (resources, both blocks) to its defaults; file_tag and revision stay.
void reset_project(Project& p);
// Puts the nine splash and console look-and-feel fields back to their defaults.
void reset_look_and_feel(Project& p);
// The record as the window shows and converts it: look and feel reset unless advanced.
void apply_display_defaults(Project& p);

// Resource entries: first character the SD-card flag, the rest the path; "/" last = folder.
inline bool resource_is_folder(std::string_view entry) { return !entry.empty() && entry.back() == '/'; }
inline bool resource_is_selected(std::string_view entry) { return !entry.empty() && entry.front() == '1'; }
inline std::string_view resource_path(std::string_view entry) { return entry.empty() ? entry : entry.substr(1); }

}  // namespace kerno
