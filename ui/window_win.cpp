// Builds the main window from the control table, paints the labels' colour pairs, and runs
// the window modally with dialog keyboard handling.
#include "ui/window_win.h"

#include <commctrl.h>

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ui/canvas_win.h"
#include "ui/compose_win.h"
#include "ui/controls.h"
#include "ui/dpi_win.h"
#include "ui/renditions.h"
#include "ui/tooltip_win.h"

namespace kerno {

// The portable table's style numbers are the platform's.
static_assert(STYLE_POPUP == WS_POPUP && STYLE_CHILD == WS_CHILD && STYLE_VISIBLE == WS_VISIBLE);
static_assert(STYLE_DISABLED == WS_DISABLED && STYLE_CAPTION == WS_CAPTION && STYLE_VSCROLL == WS_VSCROLL);
static_assert(STYLE_SYSMENU == WS_SYSMENU && STYLE_THICKFRAME == WS_THICKFRAME);
static_assert(STYLE_MINIMIZEBOX == WS_MINIMIZEBOX && STYLE_MAXIMIZEBOX == WS_MAXIMIZEBOX);
static_assert(STYLE_TABSTOP == WS_TABSTOP && STYLE_DS_MODALFRAME == DS_MODALFRAME);
static_assert(STYLE_SS_LEFT == SS_LEFT && STYLE_SS_CENTER == SS_CENTER && STYLE_SS_OWNERDRAW == SS_OWNERDRAW);
static_assert(STYLE_SS_NOTIFY == SS_NOTIFY && STYLE_SS_SUNKEN == SS_SUNKEN && STYLE_SS_PATHELLIPSIS == SS_PATHELLIPSIS);
static_assert(STYLE_BS_PUSHBUTTON == BS_PUSHBUTTON && STYLE_BS_AUTOCHECKBOX == BS_AUTOCHECKBOX);
static_assert(STYLE_BS_GROUPBOX == BS_GROUPBOX && STYLE_BS_BITMAP == BS_BITMAP);
static_assert(STYLE_LBS_NOTIFY == LBS_NOTIFY && STYLE_LBS_EXTENDEDSEL == LBS_EXTENDEDSEL);
static_assert(EXSTYLE_CLIENTEDGE == WS_EX_CLIENTEDGE && EXSTYLE_STATICEDGE == WS_EX_STATICEDGE);

namespace {

struct LabelColours {
    int id;
    std::uint32_t text;
    std::uint32_t back;
};

// A main window's resources and the resolution it is laid out for, made with the window and
// released with it; the window holds a pointer to them in its user data (GWLP_USERDATA,
// cleared at WM_NCDESTROY).
struct WindowState {
    DLGPROC handler = nullptr;
    LPARAM init_param = 0;                            // the handler's WM_INITDIALOG lParam
    std::span<const std::string> permission_names;  // read while the controls are made
    bool* adopted = nullptr;                        // set once the window holds the state
    int dpi = BASE_DPI;                             // the resolution the window is laid out for
    bool first_paint = true;                        // no paint has been made yet
    HFONT default_font = nullptr;
    HFONT bold_font = nullptr;
    std::string button_picture;        // the folder button's picture (its resource name)
    HBITMAP button_bitmap = nullptr;   // the one the button shows: its rendition for dpi
    HICON big_icon = nullptr;
    HICON small_icon = nullptr;
    HWND tooltip = nullptr;  // made when first asked for; owned by the window, so destroyed with it
    HACCEL keys = nullptr;   // window_keys as an accelerator table
    std::vector<LabelColours> colours;
    std::vector<std::pair<COLORREF, HBRUSH>> brushes;
};

INT_PTR CALLBACK main_window_proc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);

// The state of a window that create_main_window made; nullptr for any other window. Every
// message of the window looks it up, some 300 times before the first paint: its user data
// is read in the process, where a window property is a request to the window server under
// Wine. Only a dialog whose procedure is ours holds its state there.
WindowState* state_of(HWND window) {
    if (!window || GetWindowLongPtrA(window, DWLP_DLGPROC) != reinterpret_cast<LONG_PTR>(&main_window_proc))
        return nullptr;
    return reinterpret_cast<WindowState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

HINSTANCE instance() { return GetModuleHandleA(nullptr); }

// "MS Sans Serif" at 8 points: height -(points x dots per inch / 72), rounded.
HFONT make_font(int weight, int dpi) {
    return CreateFontA(-MulDiv(DEFAULT_FONT_POINTS, dpi, 72), 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       std::string(DEFAULT_FONT_FACE).c_str());
}

HBRUSH brush_for(WindowState& state, COLORREF colour) {
    for (const auto& [c, brush] : state.brushes)
        if (c == colour) return brush;
    HBRUSH brush = CreateSolidBrush(colour);
    state.brushes.emplace_back(colour, brush);
    return brush;
}

LabelColours* find_colours(WindowState& state, int id) {
    for (LabelColours& c : state.colours)
        if (c.id == id) return &c;
    return nullptr;
}

// A 640 x 400 client area at 96 DPI (scaled at any other) whatever the frame: with its
// top left corner at the suggested one (a new monitor's), or centred on the work area of
// the window's monitor. One move for the usual frame; a second one should the frame differ
// from the computed one, by what the client area lacks.
void place_window(HWND window, int dpi, const RECT* suggested) {
    const int client_width = scale_to_dpi(CLIENT_WIDTH, dpi), client_height = scale_to_dpi(CLIENT_HEIGHT, dpi);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
    const DWORD ex_style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE));
    RECT frame{0, 0, client_width, client_height};
    adjust_window_rect_for_dpi(frame, style, ex_style, dpi);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const RECT work = suggested ? RECT{} : work_area_of(window);
    const auto move = [&] {
        const int x = suggested ? suggested->left : work.left + (work.right - work.left - width) / 2;
        const int y = suggested ? suggested->top : work.top + (work.bottom - work.top - height) / 2;
        SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    move();
    RECT client{};
    GetClientRect(window, &client);
    if (client.right == client_width && client.bottom == client_height) return;
    width += client_width - client.right;
    height += client_height - client.bottom;
    move();
}

// The folder button's bitmap for the window's resolution: the picture's rendition for it at
// the picture's size scaled to dpi, its greys made the current 3D colours (the earlier
// bitmap deleted once the button has the new).
void show_button_bitmap(WindowState& state, HWND button) {
    const Picture* picture = find_picture(state.button_picture);
    if (!picture || !button) return;
    HBITMAP bitmap = load_picture(picture->name, state.dpi, scale_to_dpi(picture->width, state.dpi),
                                  scale_to_dpi(picture->height, state.dpi), LR_LOADMAP3DCOLORS | LR_CREATEDIBSECTION);
    if (!bitmap) return;
    HBITMAP earlier = state.button_bitmap;
    state.button_bitmap = bitmap;
    SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    if (earlier) DeleteObject(earlier);
}

// The window's icons at the sizes the system asks for at the window's resolution, each
// loaded from the icon group at that size (the earlier ones destroyed once replaced).
void show_window_icons(WindowState& state, HWND window) {
    for (const bool big : {true, false}) {
        const int size = system_metric_for_dpi(big ? SM_CXICON : SM_CXSMICON, state.dpi);
        HICON icon = static_cast<HICON>(LoadImageA(instance(), "AICO", IMAGE_ICON, size, size, 0));
        if (!icon) continue;
        SendMessageA(window, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        HICON& held = big ? state.big_icon : state.small_icon;
        if (held) DestroyIcon(held);
        held = icon;
    }
}

HWND create_control(WindowState& state, HWND window, const ControlSpec& c) {
    const PixelRect r = scale_rect(c.x, c.y, c.w, c.h, state.dpi);
    if (c.kind == ControlKind::preview_canvas) {
        HWND canvas = add_canvas(window, c.id, r.x, r.y, r.w, r.h);
        if (canvas && !c.caption.empty()) SetWindowTextA(canvas, c.caption.c_str());
        return canvas;
    }
    const std::string class_name(c.class_name);
    HWND control = CreateWindowExA(c.ex_style, class_name.c_str(), c.caption.c_str(), WS_CHILD | WS_VISIBLE | c.style,
                                   r.x, r.y, r.w, r.h, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)),
                                   instance(), nullptr);
    if (!control) return nullptr;
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(c.bold ? state.bold_font : state.default_font), FALSE);
    // A list box trims its height to whole items of the font it has when it is sized: at
    // creation the system font's. At 96 DPI it keeps that height, as it always had; at any
    // other resolution it is sized again for items of its own font, so as to end where the
    // control below it begins.
    if (c.kind == ControlKind::list_box && state.dpi != BASE_DPI)
        if (const ControlRow* row = find_fixed_control(c.id))
            SetWindowPos(control, nullptr, 0, 0, r.w, list_box_height(*row, state.dpi),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (c.kind == ControlKind::image_button) {
        // The caption names the picture.
        state.button_picture = c.caption;
        show_button_bitmap(state, control);
    }
    return control;
}

// Steps after the hidden window exists: fonts, controls in table order, icon, keys. The
// tooltip control waits for the first text (window_tooltip): a window without a project has
// none to show, and making one (a window with fonts of its own) would delay the first paint.
void build_controls(WindowState& state, HWND window) {
    state.dpi = platform_window_dpi(window);
    place_window(window, state.dpi, nullptr);
    state.default_font = make_font(FW_NORMAL, state.dpi);
    state.bold_font = make_font(BOLD_FONT_WEIGHT, state.dpi);
    // The dialog's own font is the default one, so WM_GETFONT hands it to later controls.
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(state.default_font), FALSE);

    for (const ControlSpec& c : main_window_controls(state.permission_names)) {
        HWND control = create_control(state, window, c);
        if (c.text_colour != DEFAULT_COLOUR || c.back_colour != DEFAULT_COLOUR)
            state.colours.push_back({c.id, c.text_colour, c.back_colour});
        if (control && c.disabled) EnableWindow(control, FALSE);
    }

    show_window_icons(state, window);

    std::vector<ACCEL> keys;
    for (const KeyRow& k : window_keys)
        keys.push_back({static_cast<BYTE>(FVIRTKEY | (k.control ? FCONTROL : 0)), k.virtual_key,
                        static_cast<WORD>(k.command)});
    state.keys = CreateAcceleratorTableA(keys.data(), static_cast<int>(keys.size()));
}

// The window moved to a monitor of another resolution: the window at the suggested place,
// every control at its table rectangle scaled, fonts, the folder bitmap and the icons made
// for the new resolution. The canvases get surfaces of their new size (the handler draws them again).
void change_dpi(WindowState& state, HWND window, int dpi, const RECT* suggested) {
    state.dpi = dpi;
    place_window(window, dpi, suggested);
    HFONT old_default = state.default_font, old_bold = state.bold_font;
    state.default_font = make_font(FW_NORMAL, dpi);
    state.bold_font = make_font(BOLD_FONT_WEIGHT, dpi);
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(state.default_font), FALSE);
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(c);
        const std::optional<PixelRect> place = control_rect(id);
        if (!place) continue;
        const ControlRow* row = find_fixed_control(id);  // none for a permission box
        SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(row && row->bold() ? state.bold_font : state.default_font),
                     FALSE);
        PixelRect r = scale_rect(place->x, place->y, place->w, place->h, dpi);
        // The font first: a list box trims its height to whole items of its font, within a
        // height that ends where the control below it begins.
        if (row && row->kind == ControlKind::list_box) r.h = list_box_height(*row, dpi);
        if (row && row->kind == ControlKind::preview_canvas)
            place_canvas(window, id, r.x, r.y, r.w, r.h);
        else
            SetWindowPos(c, nullptr, r.x, r.y, r.w, r.h, SWP_NOZORDER | SWP_NOACTIVATE);
        if (row && row->kind == ControlKind::image_button) show_button_bitmap(state, c);
    }
    DeleteObject(old_default);
    DeleteObject(old_bold);
    show_window_icons(state, window);
    if (state.tooltip) SendMessageA(state.tooltip, TTM_SETMAXTIPWIDTH, 0, scale_to_dpi(TOOLTIP_MAX_WIDTH, dpi));
    InvalidateRect(window, nullptr, TRUE);
}

void release_resources(WindowState& state) {
    // The controls are gone by now (children are destroyed before their parent's WM_NCDESTROY).
    for (HGDIOBJ obj : {static_cast<HGDIOBJ>(state.default_font), static_cast<HGDIOBJ>(state.bold_font),
                        static_cast<HGDIOBJ>(state.button_bitmap)})
        if (obj) DeleteObject(obj);
    for (HICON icon : {state.big_icon, state.small_icon})
        if (icon) DestroyIcon(icon);
    for (const auto& [colour, brush] : state.brushes) DeleteObject(brush);
    if (state.keys) DestroyAcceleratorTable(state.keys);
}

// The list box draws its frame itself, in the look of the current theme.
bool draws_own_frame(int id) {
    const ControlRow* row = find_fixed_control(id);
    return row && row->kind == ControlKind::list_box;
}

INT_PTR CALLBACK main_window_proc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_INITDIALOG) {
        auto* state = reinterpret_cast<WindowState*>(lparam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
        *state->adopted = true;
        state->adopted = nullptr;
        build_controls(*state, window);
        state->permission_names = {};
        // The handler sees the initialisation with every control in place.
        return state->handler ? state->handler(window, msg, wparam, state->init_param) : FALSE;
    }
    // Nothing of ours arrives before WM_INITDIALOG (the template has no font and no items).
    WindowState* state = state_of(window);
    if (!state) return FALSE;
    switch (msg) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX: {
        const LabelColours* c = find_colours(*state, GetDlgCtrlID(reinterpret_cast<HWND>(lparam)));
        if (!c) break;
        HDC dc = reinterpret_cast<HDC>(wparam);
        if (c->text != DEFAULT_COLOUR) SetTextColor(dc, c->text);
        const COLORREF back = c->back != DEFAULT_COLOUR ? c->back
                              : msg == WM_CTLCOLORLISTBOX ? GetSysColor(COLOR_WINDOW)
                                                          : GetSysColor(COLOR_BTNFACE);
        SetBkColor(dc, back);
        return reinterpret_cast<INT_PTR>(brush_for(*state, back));
    }
    case MESSAGE_DPICHANGED:
        // Every coordinate and size again for the new resolution (both halves of wparam
        // carry it), at the rectangle the platform suggests; then the handler draws.
        change_dpi(*state, window, LOWORD(wparam), reinterpret_cast<const RECT*>(lparam));
        if (state->handler) state->handler(window, msg, wparam, lparam);
        return TRUE;
    case WM_PAINT:
        // The first paint draws every control with the window, in one pass; later ones leave
        // each control to repaint what it needs.
        if (!state->first_paint) break;
        state->first_paint = false;
        if (paint_with_controls(window, draws_own_frame)) return TRUE;
        break;
    case WM_CLOSE:
        // The close box, the system menu and Alt+F4 end the window; Escape does not (it
        // arrives as a command with id 2, which the handler ignores).
        DestroyWindow(window);
        return TRUE;
    case WM_NCDESTROY: {
        const DLGPROC handler = state->handler;
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        release_resources(*state);
        delete state;
        return handler ? handler(window, msg, wparam, lparam) : FALSE;
    }
    }
    return state->handler ? state->handler(window, msg, wparam, lparam) : FALSE;
}

// An in-memory dialog template without items: style, title, no menu, default class.
std::vector<WORD> window_template() {
    std::vector<WORD> t;
    const auto dword = [&](DWORD v) {
        t.push_back(LOWORD(v));
        t.push_back(HIWORD(v));
    };
    dword(MAIN_WINDOW_STYLE);
    dword(0);                          // extended style
    t.resize(t.size() + 5, 0);         // no items; position and size are set on creation
    t.resize(t.size() + 2, 0);         // no menu, the dialog class
    for (char ch : main_window_title()) t.push_back(static_cast<unsigned char>(ch));
    t.push_back(0);
    return t;
}

}  // namespace

HWND create_main_window(HWND parent, std::span<const std::string> permission_names, DLGPROC handler,
                        LPARAM init_param) {
    bool adopted = false;
    auto* state = new WindowState;
    state->handler = handler;
    state->init_param = init_param;
    state->permission_names = permission_names;
    state->adopted = &adopted;
    const std::vector<WORD> t = window_template();
    HWND window = CreateDialogIndirectParamA(instance(), reinterpret_cast<LPCDLGTEMPLATEA>(t.data()), parent,
                                             main_window_proc, reinterpret_cast<LPARAM>(state));
    if (!adopted) delete state;  // no window was made to hold it
    return window;
}

int run_main_window(HWND window, const std::function<void()>& when_shown) {
    if (!window) return 0;
    const HWND owner = GetWindow(window, GW_OWNER);
    if (owner) EnableWindow(owner, FALSE);
    SetForegroundWindow(window);
    // Under Wine a control's paint copies the window's pixels to the screen, unless the
    // thread looked at its queue within the last 50 ms: one look just before the window is
    // shown lets the whole first paint reach the screen at once, when the queue is next
    // found empty, instead of once for each of the controls.
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    // when_shown once the queue is found empty (the first paint is then on the screen), or
    // before any message but a paint is handled, should one come first.
    bool shown = false;
    const auto first_paint_done = [&] {
        if (!shown && when_shown) when_shown();
        shown = true;
    };
    while (IsWindow(window)) {
        if (!shown && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) first_paint_done();
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // leave WM_QUIT for an outer loop
            DestroyWindow(window);
            break;
        }
        if (got == -1) break;
        if (msg.message != WM_PAINT) first_paint_done();
        if (translate_window_message(window, msg)) continue;
        if (!IsDialogMessageA(window, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    if (owner) EnableWindow(owner, TRUE);
    return 0;
}

bool translate_window_message(HWND window, MSG& msg) {
    const WindowState* state = state_of(window);
    if (!state) return false;
    relay_mouse_message(state->tooltip, msg);
    // Keys of any control of the window; Enter, Escape and Tab are not in the table and go
    // on to the dialog keyboard handling.
    if (msg.hwnd != window && !IsChild(window, msg.hwnd)) return false;
    return state->keys && TranslateAcceleratorA(window, state->keys, &msg);
}

HWND window_tooltip(HWND window) {
    WindowState* state = state_of(window);
    if (!state) return nullptr;
    if (!state->tooltip) state->tooltip = create_tooltip(window);
    return state->tooltip;
}

int window_dpi(HWND window) {
    const HWND top = window ? GetAncestor(window, GA_ROOT) : nullptr;
    if (const WindowState* state = top ? state_of(top) : nullptr) return state->dpi;
    return platform_window_dpi(window);
}

void repaint_whole_window(HWND window) {
    if (window) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void set_label_colours(HWND window, int id, std::uint32_t text, std::uint32_t back) {
    WindowState* state = state_of(window);
    if (!state) return;
    if (LabelColours* c = find_colours(*state, id)) {
        c->text = text;
        c->back = back;
    } else {
        state->colours.push_back({id, text, back});
    }
    InvalidateRect(GetDlgItem(window, id), nullptr, TRUE);
}

}  // namespace kerno
