// Draws the splash and console previews of project files and saves each as a BMP:
// render_previews OUTPUT_FOLDER PROJECT.lum...  writes NAME-splash.bmp and NAME-console.bmp.
#include <windows.h>

#include <cstdio>
#include <string>

#include "preview/previews_win.h"
#include "project/lum_reader.h"
#include "ui/canvas_win.h"
#include "ui/control_ids.h"
#include "ui/controls.h"

using namespace kerno;

namespace {

// The project's file name without folder and extension.
std::string base_name(const std::string& path) {
    std::string name = path.substr(path.find_last_of("\\/") + 1);
    return name.substr(0, name.rfind('.'));
}

bool save(HWND window, int id, const std::string& path) {
    const Canvas* canvas = canvas_for(window, id, Drawing::buffered);
    return canvas && save_bmp(*canvas, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: render_previews OUTPUT_FOLDER PROJECT.lum...\n");
        return 2;
    }
    const GdiplusScope gdiplus;
    HWND window = CreateWindowExA(0, "STATIC", "previews", WS_POPUP, 0, 0, CLIENT_WIDTH, CLIENT_HEIGHT, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    // The canvases at the control table's rectangles (96 DPI), as the window has them.
    for (int id : {IDC_SPLASH_PREVIEW, IDC_CONSOLE_PREVIEW}) {
        const PixelRect r = *control_rect(id);
        add_canvas(window, id, r.x, r.y, r.w, r.h);
    }
    const std::string folder = argv[1];
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        Project p;
        const LoadResult loaded = load_project(argv[i], p);
        if (!loaded.ok) {
            std::fprintf(stderr, "render_previews: %s: %s\n", argv[i], loaded.reason.c_str());
            status = 1;
            continue;
        }
        apply_display_defaults(p);  // as the window shows it
        draw_splash_preview(window, nullptr, p);  // no tooltips: only the pictures are wanted
        draw_console_preview(window, nullptr, p);
        const std::string stem = folder + "\\" + base_name(argv[i]);
        if (!save(window, IDC_SPLASH_PREVIEW, stem + "-splash.bmp") ||
            !save(window, IDC_CONSOLE_PREVIEW, stem + "-console.bmp")) {
            std::fprintf(stderr, "render_previews: cannot write %s-*.bmp\n", stem.c_str());
            status = 1;
        }
    }
    DestroyWindow(window);
    return status;
}
