// Writes the example projects into a folder (make_examples OUTPUT_FOLDER), one project
// with n resource entries for measurements (make_examples --many N FILE), or projects at the
// edges of the format for checks of the JSON output (make_examples --generated FOLDER).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/unit/fixture.h"

namespace {

// Every text slot full (no NUL) of every byte value but NUL in turn, numbers at both ends of
// their range, odd resource entries; the same record at each revision and an unknown one,
// and cut short in two places.
void write_generated(const std::string& folder) {
    using namespace kerno;
    using namespace kerno::fixture;
    Project edge = defaults();
    edge.file_tag = 0xFFFFFFFF;
    int next = 1;
    for (const FieldInfo& f : field_table) {
        if (f.kind == FieldKind::text) {
            std::string text;
            for (std::size_t i = 0; i < f.size; ++i, next = next % 255 + 1) text += static_cast<char>(next);
            unsigned char* block = f.block == Block::main ? edge.main.bytes.data() : edge.console.bytes.data();
            std::copy(text.begin(), text.end(), block + f.offset);
        } else {
            set_int(edge, f.field, static_cast<int>(f.field) % 2 ? INT32_MIN : INT32_MAX);
        }
    }
    for (int i = 0; i < PERMISSION_COUNT; ++i) set_permission(edge, i, i % 2 ? INT32_MIN : INT32_MAX);
    edge.resources = {"", "1", "0/", "1lum-quill/data/\"quoted\"\t\x7F\x81\xFF.png", std::string(70000, 'r')};
    write_file(folder + "edge.lum", lum_bytes(edge));
    for (int revision : {1, 2, 9})
        write_file(folder + "edge-r" + std::to_string(revision) + ".lum", lum_bytes(edge, static_cast<std::uint8_t>(revision)));
    write_file(folder + "many.lum", lum_bytes(many_resources_project(100)));
    // Cut files: inside the console settings, and inside the long resource entry.
    const std::string whole = lum_bytes(edge);
    write_file(folder + "cut-settings.lum", whole.substr(0, whole.size() - 92));
    write_file(folder + "cut-entry.lum", whole.substr(0, whole.size() - 3329 - 1 - 69000));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--many") {
        const auto n = static_cast<std::size_t>(std::stoull(argv[2]));
        kerno::fixture::write_file(argv[3], kerno::fixture::lum_bytes(kerno::fixture::many_resources_project(n)));
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--generated") {
        write_generated(std::string(argv[2]) + "/");
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: make_examples OUTPUT_FOLDER | make_examples --many N FILE | make_examples --generated FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    using namespace kerno::fixture;
    write_file(folder + "minimal.lum", lum_bytes(minimal_project()));
    write_file(folder + "full.lum", lum_bytes(full_project()));
    kerno::Project old = minimal_project();
    kerno::set_text(old, kerno::Field::app_name, "Old Timer");
    old.resources = {"1lum-quill/data/tiles.png", "0lum-quill/source/lib.bas"};
    write_file(folder + "revision1.lum", lum_bytes(old, 1));
    return 0;
}
