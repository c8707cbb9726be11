// Writes project files byte by byte from records, as the packager lays them out.
#include "tests/unit/fixture.h"

#include <fstream>
#include <iterator>

namespace kerno::fixture {
namespace {

// Appends v as four bytes, lowest first, so 0x12345678 becomes 78 56 34 12.
void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
}

}  // namespace

void append_entry(std::string& out, std::string_view text) {
    // A text of 65535 bytes or more gets the escape FF FF followed by its full 32-bit length. A
    // 70000-byte text starts FF FF 70 11 01 00.
    if (text.size() >= 65535) {
        out += '\xFF';
        out += '\xFF';
        put32(out, static_cast<std::uint32_t>(text.size()));
    } else {
        // A shorter text gets a two-byte length, low byte first, so 300 bytes give 2C 01.
        out += static_cast<char>(text.size() & 0xFF);
        out += static_cast<char>(text.size() >> 8);
    }
    out += text;
}

// Lays out the tag, the entry count and each entry, then the revision byte. With no resources that
// comes to 4 + 4 + 1, so the settings start at byte 9.
std::string lum_bytes(const Project& p, std::uint8_t revision) {
    std::string out;
    put32(out, p.file_tag);
    put32(out, static_cast<std::uint32_t>(p.resources.size()));
    for (std::string_view e : p.resources) append_entry(out, e);
    out += static_cast<char>(revision);
    // Revisions 1 and 2 take 8 and 4 bytes less of the main block than revision 3. Any other
    // revision returns right after the revision byte, with neither block.
    const std::size_t main_size = revision == 1 ? MAIN_SETTINGS_SIZE - 8
                                : revision == 2 ? MAIN_SETTINGS_SIZE - 4
                                : revision == 3 ? MAIN_SETTINGS_SIZE
                                                : 0;
    if (main_size == 0) return out;
    // Only the first main_size bytes of the main block are copied, so a lower revision drops its
    // tail. The console block is copied whole.
    out.append(reinterpret_cast<const char*>(p.main.bytes.data()), main_size);
    out.append(reinterpret_cast<const char*>(p.console.bytes.data()), CONSOLE_SETTINGS_SIZE);
    return out;
}

// This is the record as reset_project leaves it, and the other builders start from it.
Project defaults() {
    Project p;
    reset_project(p);
    return p;
}

Project minimal_project() {
    Project p = defaults();
    p.file_tag = 0x4D554C4B;
    p.revision = 3;
    set_text(p, Field::app_name, "Hello");
    set_text(p, Field::app_folder, "hello");
    set_text(p, Field::package_name, "com.example.hello");
    set_text(p, Field::main_program, "lum-quill/source/hello.bas");
    set_text(p, Field::version_name, "1.0");
    set_text(p, Field::version_code, "1");
    return p;
}

Project full_project() {
    Project p = defaults();
    p.file_tag = 0x4D554C4B;
    p.revision = 3;
    set_text(p, Field::app_name, "Space Trader");
    set_text(p, Field::app_folder, "trader");
    set_text(p, Field::package_name, "com.example.trader");
    set_text(p, Field::main_program, "lum-quill/source/trader.bas");
    set_text(p, Field::icon_file, "C:\\work\\trader\\icon.png");
    set_text(p, Field::certificate_file, "C:\\work\\keys\\release.keystore");
    set_text(p, Field::certificate_password, "s3cret&<\"pw\"");
    set_text(p, Field::progress_message, "Loading the galaxy, please wait...");
    set_text(p, Field::splash_image, "C:\\work\\trader\\splash.jpeg");
    set_text(p, Field::version_name, "2.1.0");
    set_text(p, Field::version_code, "210");
    set_text(p, Field::progress_marker, "*");
    set_text(p, Field::splash_color, "00A0FF");
    set_int(p, Field::advanced, 1);
    set_int(p, Field::create_data_dir, 1);
    set_int(p, Field::create_databases_dir, 1);
    set_int(p, Field::start_at_boot, 1);
    set_int(p, Field::hardware_acceleration, 1);
    set_int(p, Field::splash_display, 1);
    set_int(p, Field::progress_display, 1);
    for (int i : {0, 1, 6, 7, 17, 19}) set_permission(p, i, 1);
    set_permission(p, 8, 2);  // not exactly 1: not listed in the build script
    set_int(p, Field::encrypt_program, 1);
    set_int(p, Field::splash_time_ms, 2500);
    set_text(p, Field::console_title, "H\xE4ndler console");  // cp1252 a-umlaut
    set_text(p, Field::input_prompt, "Your order?");
    set_text(p, Field::console_font_color, "0xff00ff00");
    set_text(p, Field::console_back_color, "0xff000000");
    set_text(p, Field::empty_zone_color, "0xff202060");
    set_int(p, Field::console_font_size, 1);
    set_int(p, Field::console_font_type, 2);
    set_int(p, Field::screen_orientation, 2);
    set_int(p, Field::lined_console, 0);
    p.resources = {
        "1lum-quill/data/ships.png",           // selected data file
        "0lum-quill/data/music/theme.mp3",     // data file, not copied to the SD card
        "1lum-quill/databases/prices.db",      // selected database
        "0lum-quill/data/save.DB",             // database by its upper-case extension
        "1lum-quill/data/maps/",               // selected folder: load item, no copy row
        "0lum-quill/source/",                  // folder, not selected
        "0lum-quill/source/market.bas",        // include file: encrypted
        "1lum-quill/trader/data/config.txt",   // already in the app folder
        "1lum-quill/extra/readme.txt",         // outside data/: "../"
    };
    return p;
}

// Every entry is 43 bytes: a selection digit, the 31-byte folder and prefix, seven digits from
// 1000000 + i, and ".png". An even i gets "1", so every second entry is selected.
Project many_resources_project(std::size_t n) {
    Project p = minimal_project();
    set_int(p, Field::advanced, 1);
    p.resources.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::string e = (i % 2 == 0) ? "1" : "0";
        e += "lum-quill/data/level-pack/item-" + std::to_string(1000000 + i) + ".png";
        p.resources.push_back(std::move(e));
    }
    return p;
}

// Truncates any earlier content. If the file cannot be opened, nothing is written and nothing is
// reported.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Gives an empty string when the file cannot be opened, so a missing file and an empty one read
// the same.
std::string read_file_or_empty(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace kerno::fixture
