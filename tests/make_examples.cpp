// Writes the example projects into a folder (make_examples OUTPUT_FOLDER), or one project
// with n resource entries for measurements (make_examples --many N FILE).
#include <cstdio>
#include <string>

#include "tests/unit/fixture.h"

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--many") {
        const auto n = static_cast<std::size_t>(std::stoull(argv[2]));
        kerno::fixture::write_file(argv[3], kerno::fixture::lum_bytes(kerno::fixture::many_resources_project(n)));
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_examples OUTPUT_FOLDER | make_examples --many N FILE\n");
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
