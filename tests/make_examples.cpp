// Writes the example projects into a folder: make_examples OUTPUT_FOLDER.
#include <cstdio>
#include <string>

#include "tests/unit/fixture.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_examples OUTPUT_FOLDER\n");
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
