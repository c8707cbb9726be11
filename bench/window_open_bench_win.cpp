// Times opening a project with many resources in the main window: the first open in a new
// window and the opens of the same file after it, at 10,000 and 100,000 entries.
// window_open_bench [REPEATS]  (default 3: the reopen time is the best of that many)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "preview/previews_win.h"
#include "project/value_lists.h"
#include "tests/unit/fixture.h"
#include "view/session.h"
#include "view/view_win.h"

using namespace kerno;

namespace {

double now_seconds() {
    LARGE_INTEGER frequency, count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return double(count.QuadPart) / double(frequency.QuadPart);
}

// Opens the file in the shown window and lets it paint; gives the seconds it took.
double timed_open(HWND window, Session& session, const std::string& path) {
    const double start = now_seconds();
    open_project_file(window, session, path);
    UpdateWindow(window);
    return now_seconds() - start;
}

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const GdiplusScope gdiplus;
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    std::printf("entries  first open s  reopen s (best of %d)\n", repeats);
    for (const std::size_t entries : {std::size_t{10000}, std::size_t{100000}}) {
        const std::string path = std::string(temp) + "kerno-window-open-bench.lum";
        fixture::write_file(path, fixture::lum_bytes(fixture::many_resources_project(entries)));
        Session session;
        session.permission_names = make_permission_names();
        session.dialogs.message = [](const MessageRequest& m) {
            std::fprintf(stderr, "window_open_bench: %s\n", m.text.c_str());
            return IDOK;
        };
        HWND window = create_session_window(nullptr, session);
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
        const double first = timed_open(window, session, path);
        double reopen = 1e9;
        for (int i = 0; i < repeats; ++i) reopen = std::min(reopen, timed_open(window, session, path));
        std::printf("%7zu  %12.3f  %8.3f\n", entries, first, reopen);
        DestroyWindow(window);
        DeleteFileA(path.c_str());
    }
    return 0;
}
