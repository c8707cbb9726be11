// The window's paint with its controls drawn in the same pass: each control paints into a
// bitmap through WM_PRINTCLIENT, as it would paint itself, and the whole client area reaches
// the screen in one copy. A control that paints itself takes a drawing context of its own
// (under Wine each new one costs a dozen requests to the window server, two per control:
// one for its frame, one for its client area), so one pass for all of them spares most of
// the requests of a first paint of some 60 controls.
#include "ui/compose_win.h"

#include <algorithm>
#include <vector>

#include "ui/canvas_win.h"

namespace kerno {
namespace {

// The frames this pass draws itself, as the system does for a control that leaves its frame
// to it: none, a static edge, a client edge, or both (the previews). A control with any
// other (a border, a scroll bar), one that draws its own (a themed list box), or one with
// controls of its own paints itself.
constexpr DWORD OWN_FRAME_STYLES = WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | WS_HSCROLL | WS_VSCROLL;
constexpr DWORD DRAWN_EDGES = WS_EX_CLIENTEDGE | WS_EX_STATICEDGE;
constexpr DWORD NO_FRAME_EX_STYLES = WS_EX_NOPARENTNOTIFY;

bool composable(HWND control, bool (*draws_own_frame)(int id)) {
    if (draws_own_frame(GetDlgCtrlID(control))) return false;
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(control, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrA(control, GWL_EXSTYLE));
    return (style & WS_VISIBLE) && !(style & OWN_FRAME_STYLES) && !(ex_style & ~(DRAWN_EDGES | NO_FRAME_EX_STYLES));
}

// A bitmap the size of the window's client area, selected into a memory drawing context.
struct Surface {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old_bitmap = nullptr;
};

Surface make_surface(HDC like, int width, int height) {
    Surface s;
    const BITMAPINFO info = top_down_dib(width, height);
    void* bits = nullptr;
    s.dc = CreateCompatibleDC(like);
    s.bitmap = CreateDIBSection(like, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (s.dc && s.bitmap) s.old_bitmap = SelectObject(s.dc, s.bitmap);
    return s;
}

void free_surface(Surface& s) {
    if (s.old_bitmap) SelectObject(s.dc, s.old_bitmap);
    if (s.bitmap) DeleteObject(s.bitmap);
    if (s.dc) DeleteDC(s.dc);
}

// The frame of a control (window rectangle `outer`, client area `inner`, both in the
// window's client coordinates) as the system draws it: the static edge outside, then the
// client edge, around the client area.
void draw_frame(HDC dc, DWORD ex_style, RECT outer, const RECT& inner) {
    const int saved = SaveDC(dc);
    ExcludeClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
    if (ex_style & WS_EX_STATICEDGE) DrawEdge(dc, &outer, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    if (ex_style & WS_EX_CLIENTEDGE) DrawEdge(dc, &outer, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    RestoreDC(dc, saved);
}

// Control painted over what `whole` holds: its frame, then its client area, erased and
// painted in `scratch` (whose origin is then the client area's, as in the control's own
// drawing context, and whose state is a fresh one) and copied into place. Rectangles come
// from the window's own records; `origin` is the window's client area on the screen.
void compose_control(HWND control, POINT origin, HDC whole, HDC scratch) {
    RECT outer{}, inner{};
    GetWindowRect(control, &outer);
    OffsetRect(&outer, -origin.x, -origin.y);
    // The edges are as wide on each side, so the client area is centred in the window.
    GetClientRect(control, &inner);
    OffsetRect(&inner, outer.left + (outer.right - outer.left - inner.right) / 2,
               outer.top + (outer.bottom - outer.top - inner.bottom) / 2);
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrA(control, GWL_EXSTYLE));
    if (ex_style & DRAWN_EDGES) draw_frame(whole, ex_style, outer, inner);
    const int width = inner.right - inner.left, height = inner.bottom - inner.top;
    if (width <= 0 || height <= 0) return;
    const int saved = SaveDC(scratch);
    BitBlt(scratch, 0, 0, width, height, whole, inner.left, inner.top, SRCCOPY);
    SendMessageA(control, WM_ERASEBKGND, reinterpret_cast<WPARAM>(scratch), 0);
    SendMessageA(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(scratch), PRF_CLIENT);
    RestoreDC(scratch, saved);
    BitBlt(whole, inner.left, inner.top, width, height, scratch, 0, 0, SRCCOPY);
}

// The window's children in z-order, top first, and those of them that have children.
struct Children {
    HWND parent;
    std::vector<HWND> list;
    std::vector<HWND> parents;
};

BOOL CALLBACK note_child(HWND child, LPARAM into) {
    auto* children = reinterpret_cast<Children*>(into);
    const HWND parent = GetParent(child);
    if (parent == children->parent)
        children->list.push_back(child);
    else if (std::find(children->parents.begin(), children->parents.end(), parent) == children->parents.end())
        children->parents.push_back(parent);
    return TRUE;
}

}  // namespace

bool paint_with_controls(HWND window, bool (*draws_own_frame)(int id)) {
    RECT client{}, update{};
    GetClientRect(window, &client);
    if (!GetUpdateRect(window, &update, FALSE) || !EqualRect(&update, &client)) return false;
    PAINTSTRUCT ps;
    HDC screen = BeginPaint(window, &ps);
    if (!screen) return false;
    Surface whole = make_surface(screen, client.right, client.bottom);
    Surface scratch = make_surface(screen, client.right, client.bottom);
    if (whole.old_bitmap && scratch.old_bitmap) {
        // The window's background as its own erasing draws it, then the controls from the
        // top of the z-order down, in the order the system paints them (the list of children
        // in one look: under Wine each step from one child to the next asks the window server).
        SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(whole.dc), 0);
        Children children{window, {}, {}};
        EnumChildWindows(window, note_child, reinterpret_cast<LPARAM>(&children));
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        std::vector<HWND> left;
        for (HWND c : children.list) {
            const bool has_children = std::find(children.parents.begin(), children.parents.end(), c) !=
                                      children.parents.end();
            if (!has_children && composable(c, draws_own_frame))
                compose_control(c, origin, whole.dc, scratch.dc);
            else
                left.push_back(c);
        }
        BitBlt(screen, 0, 0, client.right, client.bottom, whole.dc, 0, 0, SRCCOPY);
        // Nothing drawn here waits for a paint of its own; the controls left out paint
        // themselves once this paint is done, as they would have.
        RedrawWindow(window, nullptr, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_NOERASE | RDW_ALLCHILDREN);
        for (HWND c : left)
            if (IsWindowVisible(c))
                RedrawWindow(c, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    free_surface(scratch);
    free_surface(whole);
    EndPaint(window, &ps);
    return true;
}

}  // namespace kerno
