// The main window and its 57 controls as data: one portable table that the Win32 code walks
// to create them and that the tests read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/control_ids.h"
#include "version.h"

namespace kerno {

// Style bits with the values of the Windows headers (window_win.cpp checks them against the
// platform's macros); named apart from those macros so both can be in scope.
inline constexpr std::uint32_t STYLE_POPUP = 0x80000000;
inline constexpr std::uint32_t STYLE_CHILD = 0x40000000;
inline constexpr std::uint32_t STYLE_VISIBLE = 0x10000000;
inline constexpr std::uint32_t STYLE_DISABLED = 0x08000000;
inline constexpr std::uint32_t STYLE_CAPTION = 0x00C00000;
inline constexpr std::uint32_t STYLE_VSCROLL = 0x00200000;
inline constexpr std::uint32_t STYLE_SYSMENU = 0x00080000;
inline constexpr std::uint32_t STYLE_THICKFRAME = 0x00040000;
inline constexpr std::uint32_t STYLE_MINIMIZEBOX = 0x00020000;
inline constexpr std::uint32_t STYLE_MAXIMIZEBOX = 0x00010000;
inline constexpr std::uint32_t STYLE_TABSTOP = 0x00010000;
inline constexpr std::uint32_t STYLE_DS_MODALFRAME = 0x00000080;
inline constexpr std::uint32_t STYLE_SS_LEFT = 0x00000000;
inline constexpr std::uint32_t STYLE_SS_CENTER = 0x00000001;
inline constexpr std::uint32_t STYLE_SS_OWNERDRAW = 0x0000000D;
inline constexpr std::uint32_t STYLE_SS_NOTIFY = 0x00000100;
inline constexpr std::uint32_t STYLE_SS_SUNKEN = 0x00001000;
inline constexpr std::uint32_t STYLE_SS_PATHELLIPSIS = 0x00008000;
inline constexpr std::uint32_t STYLE_BS_PUSHBUTTON = 0x00000000;
inline constexpr std::uint32_t STYLE_BS_AUTOCHECKBOX = 0x00000003;
inline constexpr std::uint32_t STYLE_BS_GROUPBOX = 0x00000007;
inline constexpr std::uint32_t STYLE_BS_BITMAP = 0x00000080;
inline constexpr std::uint32_t STYLE_LBS_NOTIFY = 0x00000001;
inline constexpr std::uint32_t STYLE_LBS_EXTENDEDSEL = 0x00000800;
inline constexpr std::uint32_t EXSTYLE_STATICEDGE = 0x00020000;
inline constexpr std::uint32_t EXSTYLE_CLIENTEDGE = 0x00000200;

// The product's name and version as the window shows them.
inline constexpr std::string_view PRODUCT_NAME = "Kerno APK Project Reader";
inline constexpr std::string_view APP_VERSION = "v" KERNO_VERSION;

// The main window: a fixed dialog frame around a 640 x 400 client area, titled with the
// product name and APP_VERSION.
std::string main_window_title();
inline constexpr std::uint32_t MAIN_WINDOW_STYLE =
    STYLE_POPUP | STYLE_CAPTION | STYLE_SYSMENU | STYLE_MINIMIZEBOX | STYLE_DS_MODALFRAME;
inline constexpr int CLIENT_WIDTH = 640;
inline constexpr int CLIENT_HEIGHT = 400;

// The window is laid out in pixels at 96 dots per inch (the table's numbers); at another
// resolution every coordinate and size is that of 96 DPI times dpi / 96.
inline constexpr int BASE_DPI = 96;

// v at dpi: MulDiv(v, dpi, 96), the nearest whole pixel, halves away from zero.
constexpr int scale_to_dpi(int v, int dpi) {
    const long long product = static_cast<long long>(v) * dpi;
    return static_cast<int>(product >= 0 ? (product + BASE_DPI / 2) / BASE_DPI
                                         : -((-product + BASE_DPI / 2) / BASE_DPI));
}
// A pixel length at dpi back in 96-DPI units: MulDiv(v, 96, dpi).
constexpr int unscale_from_dpi(int v, int dpi) {
    const long long product = static_cast<long long>(v) * BASE_DPI;
    return static_cast<int>(product >= 0 ? (product + dpi / 2) / dpi : -((-product + dpi / 2) / dpi));
}

// A rectangle in pixels: left, top, width, height.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};
// A rectangle of 96-DPI units at dpi. Its edges are scaled, not its size, so rectangles
// that do not overlap at 96 DPI overlap at no other resolution, and ones that touch still
// touch.
constexpr PixelRect scale_rect(int x, int y, int w, int h, int dpi) {
    const int left = scale_to_dpi(x, dpi), top = scale_to_dpi(y, dpi);
    return {left, top, scale_to_dpi(x + w, dpi) - left, scale_to_dpi(y + h, dpi) - top};
}

// The font every control gets, and the bold one of the rows marked ROW_BOLD.
inline constexpr std::string_view DEFAULT_FONT_FACE = "MS Sans Serif";
inline constexpr int DEFAULT_FONT_POINTS = 8;
inline constexpr int BOLD_FONT_WEIGHT = 700;

// Colours in the Windows COLORREF layout (red in the low byte); DEFAULT_COLOUR leaves the
// platform's colour.
constexpr std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | g << 8 | b << 16; }
inline constexpr std::uint32_t DEFAULT_COLOUR = 0xFFFFFFFF;
inline constexpr std::uint32_t COLOUR_RED = rgb(255, 0, 0);
inline constexpr std::uint32_t COLOUR_BLUE = rgb(0, 0, 255);
inline constexpr std::uint32_t COLOUR_OPEN_PATH = rgb(0, 100, 0);  // the path once a project is shown
inline constexpr std::uint32_t HEADER_BACKGROUND = rgb(237, 255, 240);
inline constexpr std::uint32_t LEFT_COLUMN_BACKGROUND = rgb(239, 255, 255);
inline constexpr std::uint32_t RIGHT_COLUMN_BACKGROUND = rgb(255, 244, 247);

enum class ControlKind : unsigned char {
    label,
    centred_label,
    value_label,
    push_button,
    image_button,
    check_box,
    group_box,
    list_box,
    preview_canvas,
};

// What a kind of control is on the platform: class, style bits beyond WS_CHILD | WS_VISIBLE
// (WS_TABSTOP included where the kind is a tab stop), extended style.
struct KindInfo {
    ControlKind kind;
    std::string_view class_name;
    std::uint32_t style;
    std::uint32_t ex_style;
};

inline constexpr std::array<KindInfo, 9> control_kinds = {{
    {ControlKind::label, "STATIC", STYLE_SS_LEFT, 0},
    {ControlKind::centred_label, "STATIC", STYLE_SS_CENTER, 0},
    {ControlKind::value_label, "STATIC", STYLE_SS_LEFT | STYLE_SS_NOTIFY | STYLE_SS_SUNKEN | STYLE_SS_PATHELLIPSIS, 0},
    {ControlKind::push_button, "BUTTON", STYLE_BS_PUSHBUTTON | STYLE_TABSTOP, 0},
    {ControlKind::image_button, "BUTTON", STYLE_BS_BITMAP | STYLE_TABSTOP, 0},
    {ControlKind::check_box, "BUTTON", STYLE_BS_AUTOCHECKBOX | STYLE_TABSTOP, 0},
    {ControlKind::group_box, "BUTTON", STYLE_BS_GROUPBOX, 0},
    {ControlKind::list_box, "LISTBOX", STYLE_VSCROLL | STYLE_TABSTOP | STYLE_LBS_NOTIFY | STYLE_LBS_EXTENDEDSEL,
     EXSTYLE_CLIENTEDGE},
    {ControlKind::preview_canvas, "STATIC", STYLE_SS_OWNERDRAW | STYLE_SS_NOTIFY, EXSTYLE_CLIENTEDGE | EXSTYLE_STATICEDGE},
}};

constexpr const KindInfo& kind_info(ControlKind k) { return control_kinds[static_cast<std::size_t>(k)]; }

// What a row may set beyond its kind and colours: made disabled, drawn in bold_font.
enum : std::uint8_t { ROW_DISABLED = 1, ROW_BOLD = 2 };

// One row of the control table. For an image button the caption names its bitmap resource.
struct ControlRow {
    int id;
    ControlKind kind;
    std::string_view caption;
    int x, y, w, h;
    std::uint32_t text_colour = DEFAULT_COLOUR;
    std::uint32_t back_colour = DEFAULT_COLOUR;
    std::uint8_t flags = 0;  // ROW_ values
    constexpr bool disabled() const { return (flags & ROW_DISABLED) != 0; }
    constexpr bool bold() const { return (flags & ROW_BOLD) != 0; }
};

// The controls in creation order (= tab order), except the 21 permission boxes, which are
// created right after IDC_PERMISSIONS_FRAME (see permission_box).
inline constexpr std::array<ControlRow, 36> fixed_controls = {{
    {IDC_OPEN_PROJECT, ControlKind::image_button, "FOLDER", 10, 8, 64, 64},
    {IDC_PROJECT_PATH, ControlKind::value_label, "<no project open>", 78, 10, 152, 16, COLOUR_RED, HEADER_BACKGROUND},
    {IDC_PROJECT_REVISION, ControlKind::value_label, "Project format rev.", 78, 30, 152, 16, COLOUR_BLUE,
     HEADER_BACKGROUND},
    {IDC_CONVERT, ControlKind::push_button, "Convert to plexapk XML", 76, 52, 156, 20, DEFAULT_COLOUR, DEFAULT_COLOUR,
     ROW_DISABLED},
    {IDC_APP_NAME_CAPTION, ControlKind::label, "Name", 248, 8, 96, 16, DEFAULT_COLOUR, DEFAULT_COLOUR, ROW_BOLD},
    {IDC_APP_NAME, ControlKind::value_label, "", 344, 6, 208, 18, DEFAULT_COLOUR, LEFT_COLUMN_BACKGROUND, ROW_BOLD},
    {IDC_VERSION_NAME_CAPTION, ControlKind::label, "Version", 248, 27, 96, 16, DEFAULT_COLOUR, DEFAULT_COLOUR, ROW_BOLD},
    {IDC_VERSION_NAME, ControlKind::value_label, "", 344, 25, 208, 18, DEFAULT_COLOUR, LEFT_COLUMN_BACKGROUND,
     ROW_BOLD},
    {IDC_MAIN_PROGRAM_CAPTION, ControlKind::label, "Main .bas program", 248, 46, 96, 16},
    {IDC_MAIN_PROGRAM, ControlKind::value_label, "", 344, 44, 208, 18, DEFAULT_COLOUR, LEFT_COLUMN_BACKGROUND},
    {IDC_ICON_PREVIEW, ControlKind::preview_canvas, "ICON", 556, 6, 76, 76},
    {IDC_RESOURCES_CAPTION, ControlKind::centred_label, "Resources (selected = copy to SD) :", 8, 78, 184, 18},
    // The list trims its height to whole items: at 96 DPI, created with the system font's,
    // it ends at 274, where the Permissions group begins; at any other resolution it is sized
    // to end there too (list_box_height).
    {IDC_RESOURCES, ControlKind::list_box, "", 8, 94, 190, 186, DEFAULT_COLOUR, LEFT_COLUMN_BACKGROUND},
    {IDC_ADVANCED, ControlKind::check_box, "Advanced:", 311, 68, 104, 16, DEFAULT_COLOUR, DEFAULT_COLOUR, ROW_BOLD},
    {IDC_ENCRYPT_PROGRAM, ControlKind::check_box, "Encrypt bas", 424, 68, 104, 16},
    {IDC_APP_FOLDER_CAPTION, ControlKind::label, "App folder", 328, 88, 96, 16},
    {IDC_APP_FOLDER, ControlKind::value_label, "", 424, 88, 208, 18, DEFAULT_COLOUR, RIGHT_COLUMN_BACKGROUND},
    {IDC_PACKAGE_NAME_CAPTION, ControlKind::label, "Package name", 328, 107, 96, 16},
    {IDC_PACKAGE_NAME, ControlKind::value_label, "", 424, 107, 208, 18, COLOUR_BLUE, RIGHT_COLUMN_BACKGROUND,
     ROW_BOLD},
    {IDC_VERSION_CODE_CAPTION, ControlKind::label, "Version code", 328, 128, 96, 16},
    {IDC_VERSION_CODE, ControlKind::value_label, "", 424, 126, 208, 18, DEFAULT_COLOUR, RIGHT_COLUMN_BACKGROUND},
    {IDC_CONSOLE_TITLE_CAPTION, ControlKind::label, "Console title", 328, 147, 96, 16},
    {IDC_CONSOLE_TITLE, ControlKind::value_label, "", 424, 145, 208, 18, DEFAULT_COLOUR, RIGHT_COLUMN_BACKGROUND},
    {IDC_INPUT_PROMPT_CAPTION, ControlKind::label, "Input prompt", 328, 166, 96, 16},
    {IDC_INPUT_PROMPT, ControlKind::value_label, "", 424, 164, 208, 18, DEFAULT_COLOUR, RIGHT_COLUMN_BACKGROUND},
    {IDC_CERTIFICATE_CAPTION, ControlKind::label, "Certificate", 328, 185, 96, 16},
    {IDC_CERTIFICATE, ControlKind::value_label, "", 424, 183, 208, 18, DEFAULT_COLOUR, RIGHT_COLUMN_BACKGROUND},
    {IDC_HARDWARE_ACCELERATION, ControlKind::check_box, "Activate Hardware Acceleration", 328, 203, 304, 16},
    {IDC_CREATE_DATA_DIR, ControlKind::check_box, "Create \"sdcard/<app>/data\" at installation", 328, 221, 304, 16},
    {IDC_CREATE_DATABASES_DIR, ControlKind::check_box, "Create \"sdcard/<app>/databases\" at installation", 328, 239,
     304, 16},
    {IDC_START_AT_BOOT, ControlKind::check_box, "Auto-start your app at device startup", 328, 257, 304, 16},
    {IDC_SPLASH_CAPTION, ControlKind::centred_label, "Splash screen :", 217, 78, 90, 18},
    {IDC_SPLASH_PREVIEW, ControlKind::preview_canvas, "", 206, 94, 112, 176},
    {IDC_PERMISSIONS_FRAME, ControlKind::group_box, "Permissions", 6, 274, 380, 116},
    // The permission boxes go here.
    {IDC_CONSOLE_CAPTION, ControlKind::label, "Console look       and     feel  -->", 400, 304, 48, 56},
    {IDC_CONSOLE_PREVIEW, ControlKind::preview_canvas, "", 456, 280, 176, 112},
}};

// Permission boxes: three columns of seven, 13 pixels high, rows 14 pixels apart.
inline constexpr int PERMISSION_ROWS = 7;
struct PermissionColumn {
    int x, w;
};
inline constexpr std::array<PermissionColumn, 3> permission_columns = {{{12, 135}, {147, 105}, {254, 125}}};
inline constexpr int PERMISSION_TOP = 289;
inline constexpr int PERMISSION_PITCH = 14;
inline constexpr int PERMISSION_BOX_HEIGHT = 13;

// The window's keys: each gives the window the command of its id (a WM_COMMAND with
// notification 1, as any key does), Ctrl+O the folder button's. Virtual-key codes as in the
// Windows headers.
struct KeyRow {
    std::uint16_t virtual_key;
    bool control;
    int command;
};
inline constexpr std::array<KeyRow, 2> window_keys = {{
    {'O', true, IDC_OPEN_PROJECT},
    {0x74 /* VK_F5 */, false, IDM_REREAD_PROJECT},
}};

// A control as it is created: its row with the kind resolved and the caption made.
struct ControlSpec {
    int id;
    ControlKind kind;
    std::string_view class_name;
    std::uint32_t style;     // without WS_CHILD | WS_VISIBLE, and without WS_DISABLED
    std::uint32_t ex_style;
    std::string caption;
    int x, y, w, h;
    std::uint32_t text_colour;
    std::uint32_t back_colour;
    bool bold;
    bool disabled;
    bool tab_stop;
};

// Permission box i (0 to 20) with the caption that permission_caption gives for it.
ControlSpec permission_box(std::span<const std::string> permission_names, int i);
// The rectangle (96 DPI) of permission box i.
PixelRect permission_rect(int i);
// The rectangle (96 DPI) of the control id as the table gives it; nothing for an id that
// is no control of the window.
std::optional<PixelRect> control_rect(int id);

// The height a list box of the table is sized to at dpi, before it trims itself to whole
// items of its font: its scaled table rectangle, ending no lower than the top of the first
// control below that the table rectangle reaches into (the resource list, 6 pixels into the
// Permissions group, ends where the group begins). Its real rectangle then lies within the
// scaled table rectangle and overlaps no control that it leaves free at 96 DPI.
int list_box_height(const ControlRow& row, int dpi);

// All 57 controls in creation order; permission captions from the given names.
std::vector<ControlSpec> main_window_controls(std::span<const std::string> permission_names);

// The table row of a fixed control, or nullptr for a permission box or an unknown id.
const ControlRow* find_fixed_control(int id);

inline constexpr std::size_t CONTROL_COUNT = 57;

}  // namespace kerno
