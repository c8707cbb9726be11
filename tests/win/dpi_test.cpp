// The window at any resolution: the 96-DPI window scaled by dpi/96 (client area, every
// control, fonts, the folder bitmap, the pictures' renditions, the icons), no caption that fits at 96 DPI clipped, the previews
// drawn at scale, a move to a monitor of another resolution, dialogs on the work area. The
// ScaledWindow tests run at the prefix's resolution (96 in the ordinary run) and again in a
// child process of this program at 120, 144 and 192 DPI (LogPixels set in the registry).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "preview/preview_layout.h"
#include "project/text_win.h"
#include "project/value_lists.h"
#include "tests/unit/fixture.h"
#include "tests/win/preview_support.h"
#include "tests/win/win_support.h"
#include "ui/canvas_win.h"
#include "ui/controls.h"
#include "ui/dpi_win.h"
#include "ui/renditions.h"
#include "ui/window_win.h"
#include "view/session.h"
#include "view/view_win.h"

namespace kerno {
namespace {

using test::canvas_pixel;
using test::read_bitmap;
using test::read_surface;
using test::Surface;
using test::window_text;

RECT rect_in_parent(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

SIZE canvas_size(HWND control) {
    BITMAP bm{};
    GetObjectA(canvas_bitmap(control), sizeof bm, &bm);
    return {bm.bmWidth, bm.bmHeight};
}

// The client area, every control's rectangle, the fonts and the folder bitmap of the
// window are those of 96 DPI scaled to dpi.
void expect_laid_out_at(HWND window, int dpi) {
    SCOPED_TRACE("laid out at " + std::to_string(dpi) + " DPI");
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, scale_to_dpi(CLIENT_WIDTH, dpi));
    EXPECT_EQ(client.bottom, scale_to_dpi(CLIENT_HEIGHT, dpi));
    EXPECT_EQ(window_dpi(window), dpi);
    int controls = 0;
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(c);
        const std::optional<PixelRect> at_96 = control_rect(id);
        if (!at_96) continue;
        ++controls;
        SCOPED_TRACE("control " + std::to_string(id));
        const PixelRect want = scale_rect(at_96->x, at_96->y, at_96->w, at_96->h, dpi);
        const RECT r = rect_in_parent(c);
        // The console canvas takes the shape of the shown project's orientation.
        if (id == IDC_CONSOLE_PREVIEW) continue;
        EXPECT_EQ(r.left, want.x);
        EXPECT_EQ(r.top, want.y);
        EXPECT_EQ(r.right - r.left, want.w);
        if (id == IDC_RESOURCES) {
            // Trimmed to whole items of its font within a height that ends where the control
            // below begins (at 96 DPI, as made, the system font's items happen to end there).
            const int item = static_cast<int>(SendMessageA(c, LB_GETITEMHEIGHT, 0, 0));
            const int given = list_box_height(*find_fixed_control(id), dpi);
            EXPECT_LE(r.bottom - r.top, given);
            EXPECT_GT(r.bottom - r.top, given - item);
        } else {
            EXPECT_EQ(r.bottom - r.top, want.h);
        }
        if (HFONT font = reinterpret_cast<HFONT>(SendMessageA(c, WM_GETFONT, 0, 0)); font) {
            LOGFONTA lf{};
            GetObjectA(font, sizeof lf, &lf);
            EXPECT_EQ(lf.lfHeight, test::known_char_height(DEFAULT_FONT_POINTS, dpi));
        }
    }
    EXPECT_EQ(controls, static_cast<int>(CONTROL_COUNT));
    BITMAP folder{};
    GetObjectA(reinterpret_cast<HBITMAP>(SendDlgItemMessageA(window, IDC_OPEN_PROJECT, BM_GETIMAGE, IMAGE_BITMAP, 0)),
               sizeof folder, &folder);
    EXPECT_EQ(folder.bmWidth, scale_to_dpi(60, dpi));
    EXPECT_EQ(folder.bmHeight, scale_to_dpi(60, dpi));
    // The icons at the sizes the system asks for at this resolution.
    for (const auto& [which, metric] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, which, 0)), &info)) << which;
        BITMAP colour{};
        GetObjectA(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, system_metric_for_dpi(metric, dpi)) << "icon " << which;
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    // The canvases' surfaces fill their client areas.
    for (int id : {IDC_ICON_PREVIEW, IDC_SPLASH_PREVIEW, IDC_CONSOLE_PREVIEW}) {
        RECT inner{};
        GetClientRect(GetDlgItem(window, id), &inner);
        const SIZE surface = canvas_size(GetDlgItem(window, id));
        EXPECT_EQ(surface.cx, inner.right) << id;
        EXPECT_EQ(surface.cy, inner.bottom) << id;
    }
}

// The window of a session whose dialogs the test answers.
class ScaledWindow : public ::testing::Test {
protected:
    void SetUp() override {
        dpi = test::screen_dpi();
        // In the child runs the parent names the resolution it set: make sure it took.
        if (const char* expected = std::getenv("KERNO_EXPECTED_DPI")) {
            ASSERT_EQ(dpi, std::atoi(expected));
        }
        session.permission_names = make_permission_names();
        session.dialogs.open_file = [](const OpenFileRequest&) { return std::optional<std::string>(); };
        session.dialogs.message = [this](const MessageRequest& m) {
            messages.push_back(m.text);
            return IDOK;
        };
        window = create_session_window(nullptr, session);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { DestroyWindow(window); }
    HWND item(int id) const { return GetDlgItem(window, id); }

    int dpi = 96;
    Session session;
    HWND window = nullptr;
    std::vector<std::string> messages;
};

TEST_F(ScaledWindow, IsThe96DpiWindowScaled) {
    expect_laid_out_at(window, dpi);
    // Centred on the work area, as at 96 DPI.
    RECT outer{};
    GetWindowRect(window, &outer);
    const RECT work = work_area_of(window);
    EXPECT_EQ(outer.left, work.left + (work.right - work.left - (outer.right - outer.left)) / 2);
    EXPECT_EQ(outer.top, work.top + (work.bottom - work.top - (outer.bottom - outer.top)) / 2);
}

TEST_F(ScaledWindow, MovedToAMonitorOfAnotherResolutionLaysItselfOutAgain) {
    const std::string folder = test::scratch_folder("dpi-move");
    const std::string path = folder + "\\full.lum";
    fixture::write_file(path, fixture::lum_bytes(fixture::full_project()));
    open_project_file(window, session, path);
    ASSERT_TRUE(messages.empty());
    // Another resolution, then one no monitor here has, then back: each at the suggested
    // top left corner.
    for (const int to : {dpi == 96 ? 144 : 96, 480, dpi}) {
        RECT suggested{40, 30, 40 + scale_to_dpi(660, to), 30 + scale_to_dpi(440, to)};
        SendMessageA(window, MESSAGE_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
        expect_laid_out_at(window, to);
        RECT outer{};
        GetWindowRect(window, &outer);
        EXPECT_EQ(outer.left, 40);
        EXPECT_EQ(outer.top, 30);
        // The previews are drawn again for it: the splash background fills the scaled surface.
        const SIZE splash = canvas_size(item(IDC_SPLASH_PREVIEW));
        EXPECT_EQ(canvas_pixel(item(IDC_SPLASH_PREVIEW), splash.cx - 1, scale_to_dpi(5, to)), RGB(0, 160, 255)) << to;
    }
    EXPECT_EQ(window_text(item(IDC_APP_NAME)), "Space Trader");
}

// Every control's real window rectangle, in the client area, by id.
std::vector<std::pair<int, RECT>> real_rects(HWND window) {
    std::vector<std::pair<int, RECT>> out;
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (control_rect(GetDlgCtrlID(c))) out.emplace_back(GetDlgCtrlID(c), rect_in_parent(c));
    return out;
}

// The pairs of controls (ids, smaller first) whose real rectangles share a pixel.
std::set<std::pair<int, int>> overlapping_pairs(const std::vector<std::pair<int, RECT>>& rects) {
    std::set<std::pair<int, int>> pairs;
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            RECT common{};
            if (IntersectRect(&common, &rects[i].second, &rects[j].second))
                pairs.emplace(std::min(rects[i].first, rects[j].first), std::max(rects[i].first, rects[j].first));
        }
    return pairs;
}

// What the controls make of their rectangles (a list box of its height, say) stays inside
// them: after the layout as made and after each move to another resolution, every control's
// real rectangle lies within its scaled table rectangle, and the controls that overlap are
// the ones that overlap at 96 DPI (the group box and its boxes).
TEST_F(ScaledWindow, RealRectanglesStayInTheScaledOnesAndOverlapAsAt96Dpi) {
    const auto check = [&](const std::string& layout) {
        SCOPED_TRACE(layout + " at " + std::to_string(window_dpi(window)) + " DPI");
        const std::vector<std::pair<int, RECT>> rects = real_rects(window);
        EXPECT_EQ(rects.size(), CONTROL_COUNT);
        for (const auto& [id, r] : rects) {
            const PixelRect t = *control_rect(id);
            const PixelRect want = scale_rect(t.x, t.y, t.w, t.h, window_dpi(window));
            EXPECT_TRUE(r.left >= want.x && r.top >= want.y && r.right <= want.x + want.w &&
                        r.bottom <= want.y + want.h)
                << "control " << id << ": " << r.left << "," << r.top << " to " << r.right << "," << r.bottom
                << ", its rectangle " << want.x << "," << want.y << " to " << want.x + want.w << ","
                << want.y + want.h;
        }
        return rects;
    };
    const std::vector<std::pair<int, RECT>> as_made = check("as made");
    std::optional<std::set<std::pair<int, int>>> at_96;
    for (const int to : {96, 120, 144, 192}) {
        RECT suggested{0, 0, scale_to_dpi(660, to), scale_to_dpi(440, to)};
        SendMessageA(window, MESSAGE_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
        const std::vector<std::pair<int, RECT>> rects = check("moved");
        if (to == 96) {
            // Moved to 96 DPI, the window is the one made there, but for the list, which then
            // trims itself to whole items of its own font rather than of the system font.
            if (dpi == 96) {
                for (std::size_t i = 0; i < rects.size() && i < as_made.size(); ++i) {
                    if (rects[i].first != IDC_RESOURCES) {
                        EXPECT_TRUE(EqualRect(&rects[i].second, &as_made[i].second)) << "control " << rects[i].first;
                    }
                }
            }
            at_96 = overlapping_pairs(rects);
            EXPECT_FALSE(at_96->empty());  // the permission boxes lie in their group box
        }
        EXPECT_EQ(overlapping_pairs(rects), *at_96) << to << " DPI";
        if (to == dpi) {
            EXPECT_EQ(overlapping_pairs(as_made), *at_96) << "as made";
        }
    }
}

// The pixels a caption needs beside its text: a button's edges, a check box's glyph and gap,
// a group box's corners, at 96 DPI.
int caption_margin(ControlKind kind) {
    switch (kind) {
    case ControlKind::push_button: return 8;
    case ControlKind::check_box: return 17;
    case ControlKind::group_box: return 16;
    default: return 0;
    }
}

struct Fit {
    bool fits;
    SIZE text;
};

// Whether text fits a control of width x height in font: wrapped for labels (no word wider
// than the control, no more lines than its height holds), on one line for the others.
Fit fits(HFONT font, const std::string& text, ControlKind kind, int width, int height, int dpi) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    const int room = width - scale_to_dpi(caption_margin(kind), dpi);
    RECT r{0, 0, room, 0};
    const bool wraps = kind == ControlKind::label || kind == ControlKind::centred_label;
    DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    DeleteDC(dc);
    return {r.right <= room && r.bottom <= height, {r.right, r.bottom}};
}

// The window's font as it is at 96 DPI.
HFONT font_at_96(bool bold) {
    return CreateFontA(*test::known_char_height(DEFAULT_FONT_POINTS, 96), 0, 0, 0, bold ? BOLD_FONT_WEIGHT : FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       std::string(DEFAULT_FONT_FACE).c_str());
}

TEST_F(ScaledWindow, NoCaptionThatFitsAt96DpiIsClipped) {
    HFONT normal_96 = font_at_96(false), bold_96 = font_at_96(true);
    int checked = 0;
    for (ControlSpec c : main_window_controls(session.permission_names)) {
        if (c.kind == ControlKind::preview_canvas || c.kind == ControlKind::image_button ||
            c.kind == ControlKind::list_box)
            continue;
        // The revision label's text once a project is shown.
        if (c.id == IDC_PROJECT_REVISION) c.caption = "Project format rev.3";
        if (c.caption.empty()) continue;
        SCOPED_TRACE("control " + std::to_string(c.id) + " \"" + c.caption + "\"");
        const Fit at_96 = fits(c.bold ? bold_96 : normal_96, c.caption, c.kind, c.w, c.h, 96);
        if (!at_96.fits) continue;  // clipped at 96 DPI already: as it always was
        ++checked;
        // The control's outer size, as the table gives it at 96 DPI.
        HWND control = item(c.id);
        const RECT r = rect_in_parent(control);
        const int width = r.right - r.left, height = r.bottom - r.top;
        const HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
        const Fit scaled = fits(font, c.caption, c.kind, width, height, dpi);
        EXPECT_TRUE(scaled.fits) << "text " << scaled.text.cx << " x " << scaled.text.cy << " in " << width << " x "
                                 << height << " (at 96 DPI: " << at_96.text.cx << " x "
                                 << at_96.text.cy << " in " << c.w << " x " << c.h << ")";
    }
    EXPECT_GT(checked, 40);
    DeleteObject(normal_96);
    DeleteObject(bold_96);
}

TEST_F(ScaledWindow, PreviewsAreDrawnAtScale) {
    const std::string folder = test::scratch_folder("dpi-previews");
    const std::string path = folder + "\\full.lum";
    const Project p = fixture::full_project();
    fixture::write_file(path, fixture::lum_bytes(p));
    open_project_file(window, session, path);
    ASSERT_TRUE(messages.empty());

    // Splash: the background colour at the top, the progress box [7, 105) x [69, 107) grey
    // at its scaled corners, the picture right below it.
    HWND splash = item(IDC_SPLASH_PREVIEW);
    const auto at = [&](int v) { return scale_to_dpi(v, dpi); };
    EXPECT_EQ(canvas_pixel(splash, at(50), at(5)), RGB(0, 160, 255));
    EXPECT_EQ(canvas_pixel(splash, at(100), at(104)), RGB(41, 41, 41));
    EXPECT_EQ(canvas_pixel(splash, at(7), at(107) - 1), RGB(41, 41, 41));
    EXPECT_EQ(canvas_pixel(splash, at(105) - 1, at(69)), RGB(41, 41, 41));
    EXPECT_NE(canvas_pixel(splash, at(100), at(107)), RGB(41, 41, 41));
    EXPECT_NE(canvas_pixel(splash, at(105), at(104)), RGB(41, 41, 41));

    // Console: three sample lines in the font made at this resolution, then the empty zone
    // from one pixel below them.
    const ConsoleShape shape = console_shape(get_int(p, Field::screen_orientation));
    ASSERT_FALSE(shape.half_turn);
    HWND console = item(IDC_CONSOLE_PREVIEW);
    const RECT r = rect_in_parent(console);
    const PixelRect table = *control_rect(IDC_CONSOLE_PREVIEW);
    const PixelRect want = scale_rect(table.x, table.y, shape.width, shape.height, dpi);
    EXPECT_EQ(r.left, want.x);
    EXPECT_EQ(r.right - r.left, want.w);
    EXPECT_EQ(r.bottom - r.top, want.h);
    // The project's console font is Sans Serif, Small: Arial of 6 points, made at this
    // resolution; the lines are as high as that font's.
    Canvas* canvas = canvas_for(window, IDC_CONSOLE_PREVIEW, Drawing::buffered);
    ASSERT_TRUE(canvas);
    LOGFONTA drawn{};
    GetObjectA(GetCurrentObject(get_dc(*canvas), OBJ_FONT), sizeof drawn, &drawn);
    EXPECT_STREQ(drawn.lfFaceName, "Arial");
    EXPECT_EQ(drawn.lfHeight, test::known_char_height(6, dpi));
    const int line = unscale_from_dpi(char_size(*canvas).cy, dpi);
    const int zone_top = scale_to_dpi(3 * line + 1, dpi);
    const int x = canvas_size(console).cx - 2;  // right of the sample text
    EXPECT_EQ(canvas_pixel(console, x, zone_top - 2), RGB(0, 0, 0)) << "zone from " << zone_top;
    EXPECT_EQ(canvas_pixel(console, x, zone_top), RGB(32, 32, 96)) << "zone from " << zone_top;
    EXPECT_EQ(canvas_pixel(console, x, canvas_size(console).cy - 1), RGB(32, 32, 96));
    // Icon: the built-in picture fills the scaled 72 x 72 square, not the 96-DPI one.
    HWND icon = item(IDC_ICON_PREVIEW);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    int drawn_rows = 0;
    for (int y = 0; y < canvas_size(icon).cy; ++y)
        if (canvas_pixel(icon, at(36), y) != face) ++drawn_rows;
    EXPECT_GE(drawn_rows, at(72) - 2);

    // The sample text in a font of the scaled size: as wide as at 96 DPI times dpi/96 (the
    // same window moved to a 96-DPI monitor draws it again at 96).
    const auto sample_width = [&] {
        const int first_line = scale_to_dpi(line, window_dpi(window));
        int rightmost = -1;
        for (int y = 0; y < first_line; ++y)
            for (int cx = 0; cx < canvas_size(console).cx; ++cx) {
                const COLORREF c = canvas_pixel(console, cx, y);
                if (GetGValue(c) > 128 && GetRValue(c) < 100) rightmost = std::max(rightmost, cx);
            }
        return rightmost + 1;
    };
    const int width = sample_width();
    RECT suggested{0, 0, 700, 500};
    SendMessageA(window, MESSAGE_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
    const int width_96 = sample_width();
    ASSERT_GT(width_96, 20);
    EXPECT_NEAR(width, width_96 * dpi / 96.0, std::max(3.0, width_96 * dpi / 96.0 * 0.15))
        << "the sample text is not drawn in a font of the scaled size";
}

// The program's rendition of a picture for dpi, as LoadImage gives it with flags.
HBITMAP load_rendition(const Picture& p, int dpi, UINT flags) {
    return static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr),
                                           rendition_name(p.name, rendition_percent(dpi)).c_str(), IMAGE_BITMAP, 0, 0,
                                           flags));
}
Surface rendition_pixels(const Picture& p, int dpi, UINT flags) {
    HBITMAP b = load_rendition(p, dpi, flags);
    Surface s = read_bitmap(b);
    DeleteObject(b);
    return s;
}

// The top left width x height pixels of a surface.
Surface top_left(const Surface& s, int width, int height) {
    Surface part;
    part.size = {width, height};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) part.pixels.push_back(s.at(x, y));
    return part;
}

// A picture drawn by the canvas operation at width x height on a canvas of the window's.
Surface drawn_picture(HWND window, const Picture& p, int width, int height) {
    constexpr int PICTURE_CANVAS = 4900;  // an id no control of the window has
    const int side = scale_to_dpi(160, window_dpi(window));
    HWND control = add_canvas(window, PICTURE_CANVAS, 0, 0, side, side);
    Canvas* canvas = canvas_for(window, PICTURE_CANVAS, Drawing::buffered);
    if (!canvas) return {};
    render(*canvas, std::string(p.name).c_str(), 0, 0, width - 1, height - 1);
    const Surface drawn = top_left(read_surface(control), width, height);
    DestroyWindow(control);
    return drawn;
}

TEST_F(ScaledWindow, PicturesAreTheirRenditionForTheResolution) {
    // At 96, 120, 144 and 192 DPI a picture at its size scaled is its rendition drawn for
    // that scale, pixel for pixel: no copy of another scale stretched or blurred.
    for (const Picture& p : PICTURES) {
        SCOPED_TRACE(std::string(p.name));
        const int width = scale_to_dpi(p.width, dpi), height = scale_to_dpi(p.height, dpi);
        const Surface want = rendition_pixels(p, dpi, 0);
        ASSERT_EQ(want.size.cx, width);
        ASSERT_EQ(want.size.cy, height);
        EXPECT_EQ(test::differences(drawn_picture(window, p, width, height), want), 0);
    }
    // The folder button shows its rendition, its greys made the 3D colours.
    const auto shown = reinterpret_cast<HBITMAP>(SendDlgItemMessageA(window, IDC_OPEN_PROJECT, BM_GETIMAGE, IMAGE_BITMAP, 0));
    EXPECT_EQ(test::differences(read_bitmap(shown), rendition_pixels(*find_picture("FOLDER"), dpi, LR_LOADMAP3DCOLORS)), 0);
}

TEST_F(ScaledWindow, PixelArtAtASizeOfNoRenditionKeepsItsHardEdges) {
    // The splash timer's hourglass is drawn 11 x 15 at 96 DPI, scaled at others: the
    // rendition for the resolution stretched pixel for pixel, no colour but its own.
    const Picture& hourglass = *find_picture("TMR");
    const PixelRect r = scale_rect(36, 155, 11, 15, dpi);
    const Surface drawn = drawn_picture(window, hourglass, r.w, r.h);
    // The rendition for the resolution, scaled pixel for pixel, not another's nor a smooth copy.
    HBITMAP rendition_bitmap = load_rendition(hourglass, dpi, LR_CREATEDIBSECTION);
    HBITMAP stretched = pixel_scaled_bitmap(rendition_bitmap, r.w, r.h);
    EXPECT_EQ(test::differences(drawn, read_bitmap(stretched)), 0);
    const Surface rendition = read_bitmap(rendition_bitmap);
    DeleteObject(stretched);
    DeleteObject(rendition_bitmap);
    for (const COLORREF c : drawn.pixels)
        EXPECT_NE(std::find(rendition.pixels.begin(), rendition.pixels.end(), c), rendition.pixels.end())
            << test::describe(c) << " is a blend";
}

TEST_F(ScaledWindow, DialogsLieOnTheWorkArea) {
    // The window at the right edge of the screen: the file dialog, placed right of its
    // corner, and a message box, centred on it, would reach past it.
    session.dialogs.open_file = platform_open_file;
    session.dialogs.message = platform_message;
    const RECT work = work_area_of(window);
    RECT outer{};
    GetWindowRect(window, &outer);
    SetWindowPos(window, nullptr, work.right - 120, outer.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(window, SW_SHOW);
    for (const bool file_dialog : {true, false}) {
        SCOPED_TRACE(file_dialog ? "file dialog" : "message box");
        // Seen on screen, then closed.
        RECT d{};
        const bool seen = test::answer_owned_dialog(
            window,
            [&d](HWND dialog) {
                GetWindowRect(dialog, &d);
                PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                PostMessageA(dialog, WM_COMMAND, IDOK, 0);
            },
            [&] {
                if (file_dialog)
                    open_project(window, session);
                else
                    platform_message({window, "A message", "Kerno APK Project Reader", MB_OK});
            });
        ASSERT_TRUE(seen);
        const bool fits_across = d.right - d.left <= work.right - work.left;
        const bool fits_down = d.bottom - d.top <= work.bottom - work.top;
        EXPECT_GE(d.left, work.left);
        EXPECT_GE(d.top, work.top);
        if (fits_across) {
            EXPECT_LE(d.right, work.right) << d.left << " to " << d.right;
        }
        if (fits_down) {
            EXPECT_LE(d.bottom, work.bottom) << d.top << " to " << d.bottom;
        }
    }
}

TEST(ProgramResources, HoldEveryRenditionAndEveryIconSize) {
    // Every picture at every scale of the table, at its size at that scale.
    for (const Picture& p : PICTURES)
        for (const int percent : RENDITION_PERCENTS) {
            const std::string name = rendition_name(p.name, percent);
            HBITMAP b = static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), name.c_str(), IMAGE_BITMAP, 0, 0, 0));
            BITMAP info{};
            ASSERT_TRUE(b && GetObjectA(b, sizeof info, &info)) << name;
            EXPECT_EQ(info.bmWidth, scale_to_dpi(p.width, percent * BASE_DPI / 100)) << name;
            EXPECT_EQ(info.bmHeight, scale_to_dpi(p.height, percent * BASE_DPI / 100)) << name;
            DeleteObject(b);
        }
    // The window icon's group: one image of each size, 32 bits a pixel (with alpha).
    HRSRC found = FindResourceA(nullptr, "AICO", MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    ASSERT_NE(found, nullptr);
    const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
    ASSERT_NE(group, nullptr);
    const auto word = [&](std::size_t at) { return static_cast<int>(group[at] | group[at + 1] << 8); };
    const int count = word(4);
    std::vector<int> sizes;
    for (int i = 0; i < count; ++i) {
        const BYTE* entry = group + 6 + 14 * i;  // width, height, colours, reserved, planes, bits, bytes, id
        sizes.push_back(entry[0] ? entry[0] : 256);
        EXPECT_EQ(entry[1] ? entry[1] : 256, sizes.back());
        EXPECT_EQ(word(static_cast<std::size_t>(entry - group) + 6), 32) << sizes.back() << " pixels";
    }
    EXPECT_EQ(sizes, std::vector<int>(ICON_SIZES.begin(), ICON_SIZES.end()));
}

// ---- the same tests at other resolutions --------------------------------------------

// HKCU\Control Panel\Desktop\LogPixels, the resolution Wine (and Windows before per-user
// scaling) gives a process that starts; set for the child's start, restored after it.
class LogPixels {
public:
    explicit LogPixels(DWORD dpi) {
        RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                        &key_, nullptr);
        DWORD size = sizeof earlier_;
        had_ = RegQueryValueExA(key_, "LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&earlier_), &size) ==
               ERROR_SUCCESS;
        RegSetValueExA(key_, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    }
    ~LogPixels() {
        if (had_)
            RegSetValueExA(key_, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&earlier_), sizeof earlier_);
        else
            RegDeleteValueA(key_, "LogPixels");
        RegCloseKey(key_);
    }
    LogPixels(const LogPixels&) = delete;
    LogPixels& operator=(const LogPixels&) = delete;

private:
    HKEY key_ = nullptr;
    DWORD earlier_ = 0;
    bool had_ = false;
};

// The value as it stands (nothing when there is none).
std::optional<DWORD> log_pixels() {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "LogPixels", RRF_RT_REG_DWORD, nullptr, &value,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// How many ScaledWindow tests this program holds: all of them pass in a child run.
int scaled_window_tests() {
    const ::testing::UnitTest& all = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < all.total_test_suite_count(); ++i)
        if (std::string(all.GetTestSuite(i)->name()) == "ScaledWindow") return all.GetTestSuite(i)->total_test_count();
    return 0;
}

// Runs this test program's ScaledWindow tests in a child process; gives its exit status and
// output.
test::CliRun run_scaled_window_tests(int dpi) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The child inherits the environment: it knows it is the child and the resolution it runs at.
    SetEnvironmentVariableA("KERNO_EXPECTED_DPI", std::to_string(dpi).c_str());
    test::CliRun run = test::run_program(self, L"--gtest_filter=ScaledWindow.*");
    SetEnvironmentVariableA("KERNO_EXPECTED_DPI", nullptr);
    return run;
}

TEST(ScaledWindowAtLogPixels, OneTwentyOneFortyFourAndOneNinetyTwo) {
    if (std::getenv("KERNO_EXPECTED_DPI")) GTEST_SKIP() << "in a child run";
    const std::optional<DWORD> before = log_pixels();
    for (const int dpi : {120, 144, 192}) {
        SCOPED_TRACE(std::to_string(dpi) + " DPI");
        test::CliRun run;
        {
            const LogPixels set(static_cast<DWORD>(dpi));
            run = run_scaled_window_tests(dpi);
        }
        EXPECT_EQ(run.status, 0u) << run.out;
        EXPECT_NE(run.out.find("[  PASSED  ] " + std::to_string(scaled_window_tests()) + " tests"), std::string::npos)
            << run.out;
    }
    EXPECT_EQ(log_pixels(), before) << "the resolution was not set back";
}

}  // namespace
}  // namespace kerno
