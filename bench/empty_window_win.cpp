// The yardstick of the window program's first paint: an empty window of the same size, made
// by the same toolchain and linked the same way, that paints only its background. With the
// argument "hidden" it makes its window without showing it and waits: a Wine process that
// keeps Wine's desktop running between the timed starts.
#include <windows.h>

namespace {

LRESULT CALLBACK empty_window_proc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, msg, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int) {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = empty_window_proc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = "KernoEmptyWindow";
    RegisterClassA(&window_class);
    RECT frame{0, 0, 640, 400};
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    AdjustWindowRect(&frame, style, FALSE);
    HWND window = CreateWindowExA(0, window_class.lpszClassName, "Empty window", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance,
                                  nullptr);
    if (lstrcmpA(command_line, "hidden") != 0) {
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
    }
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
