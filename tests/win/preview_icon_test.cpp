// The icon preview and the raw picture resources: an icon file drawn at 71 x 71, the
// built-in icon otherwise, the built-in splash picture decoded from memory, and no file
// written by any drawing.
#include <gtest/gtest.h>

#include "ui/control_ids.h"
#include "ui/canvas_win.h"
#include "preview/image_win.h"
#include "preview/previews_win.h"
#include "tests/unit/fixture.h"
#include "tests/win/preview_support.h"

using namespace kerno;
using namespace kerno::test;

namespace {

constexpr COLORREF ICON = RGB(20, 180, 90);

class IconPreview : public ::testing::Test {
protected:
    PreviewWindow w;
    HWND icon = w.control(IDC_ICON_PREVIEW);
    COLORREF face = GetSysColor(COLOR_BTNFACE);

    // Differences between the canvas and the ICO72 bitmap at its own size at (0, 0).
    int differences_from_builtin_icon() {
        HBITMAP b = static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), "ICO72", IMAGE_BITMAP, 0, 0, 0));
        EXPECT_NE(b, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, b);
        int n = 0;
        const Surface s = read_surface(icon);
        for (int y = 0; y < s.size.cy; ++y)
            for (int x = 0; x < s.size.cx; ++x) n += GetPixel(dc, x, y) != s.at(x, y);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(b);
        return n;
    }
};

}  // namespace

TEST_F(IconPreview, IconFileIsDrawnAt71By71) {
    // The 76 x 76 control has a 70 x 70 surface (each edge takes 3 pixels), so the 71 x 71
    // picture fills it and is cut at the right and bottom. A patterned 71 x 71 picture is
    // drawn unscaled, pixel for pixel; a solid 48 x 48 one is enlarged to cover it all.
    const std::string folder = scratch_folder("icon");
    auto pattern = [](int x, int y) { return RGB(x * 3, y * 3, (x + y) % 2 ? 255 : 0); };
    write_bmp(folder + "\\pattern.bmp", 71, 71, pattern);
    write_solid_bmp(folder + "\\solid.bmp", 48, 48, ICON);
    const SIZE size = read_surface(icon).size;
    ASSERT_LE(size.cx, 71);
    ASSERT_LE(size.cy, 71);

    Project p = fixture::minimal_project();
    set_text(p, Field::icon_file, folder + "\\pattern.bmp");
    show_icon(w.window, w.tooltip, p);
    Surface s = read_surface(icon);
    int different = 0;
    for (int y = 0; y < s.size.cy; ++y)
        for (int x = 0; x < s.size.cx; ++x) different += s.at(x, y) != pattern(x, y);
    EXPECT_EQ(different, 0);
    EXPECT_EQ(tooltip_text(w.tooltip, icon), folder + "\\pattern.bmp");

    set_text(p, Field::icon_file, folder + "\\solid.bmp");
    show_icon(w.window, w.tooltip, p);
    s = read_surface(icon);
    // GDI+ may blend the outermost row and column when it enlarges.
    EXPECT_EQ(count_near(s, {1, 1, size.cx, size.cy}, ICON), (size.cx - 1) * (size.cy - 1));
    EXPECT_EQ(tooltip_text(w.tooltip, icon), folder + "\\solid.bmp");
}

TEST_F(IconPreview, MissingOrEmptyIconGivesTheBuiltInIcon) {
    const std::string folder = scratch_folder("icon-missing");
    const std::string text_file = folder + "\\icon.png";
    fixture::write_file(text_file, "not an image");
    for (const std::string& file : {std::string(), folder + "\\nothing.png", text_file, folder}) {
        SCOPED_TRACE(file);
        Project p = fixture::minimal_project();
        set_text(p, Field::icon_file, file);
        show_icon(w.window, w.tooltip, p);
        EXPECT_EQ(differences_from_builtin_icon(), 0);
    }
    // No icon file was drawn, so no tooltip was set.
    EXPECT_EQ(tooltip_text(w.tooltip, icon), "");
}

TEST_F(IconPreview, FailedIconKeepsTheEarlierTooltip) {
    const std::string good = scratch_folder("icon-keep") + "\\good.bmp";
    write_solid_bmp(good, 8, 8, ICON);
    Project p = fixture::minimal_project();
    set_text(p, Field::icon_file, good);
    show_icon(w.window, w.tooltip, p);
    set_text(p, Field::icon_file, "C:\\nowhere\\icon.png");
    show_icon(w.window, w.tooltip, p);
    EXPECT_EQ(differences_from_builtin_icon(), 0);
    EXPECT_EQ(tooltip_text(w.tooltip, icon), good);
}

TEST(ImageFromResource, DecodesThePictureFromMemory) {
    for (int i = 0; i < 2; ++i) {
        GpImage* image = image_from_resource("POW");
        ASSERT_NE(image, nullptr);
        UINT width = 0, height = 0;
        Gdiplus::DllExports::GdipGetImageWidth(image, &width);
        Gdiplus::DllExports::GdipGetImageHeight(image, &height);
        EXPECT_EQ(width, 112u);
        EXPECT_EQ(height, 112u);
        Gdiplus::DllExports::GdipDisposeImage(image);
    }
    // A name without a raw resource: no image.
    EXPECT_EQ(image_from_resource("NO_SUCH_PICTURE"), nullptr);
}

TEST(Previews, DrawingWritesNoFile) {
    // Every way the previews draw: the built-in icon and splash picture (the project's files
    // are missing), a drawn icon file, the progress box, the console turned by half a turn
    // (orientation 3, reverse landscape). An earlier version wrote the built-in picture and
    // the turned console to files in TEMP before loading them.
    PreviewWindow w;
    const std::string folder = scratch_folder("no-files");
    const std::string icon = folder + "\\icon.bmp";
    write_solid_bmp(icon, 8, 8, ICON);
    Project p = fixture::full_project();
    set_int(p, Field::advanced, 1);
    set_int(p, Field::splash_display, 1);
    set_int(p, Field::progress_display, 1);
    set_int(p, Field::screen_orientation, 3);
    set_text(p, Field::splash_image, folder + "\\no-such-picture.jpg");
    set_text(p, Field::icon_file, folder + "\\no-such-icon.png");

    const FileRecord before = record_files();
    show_icon(w.window, w.tooltip, p);
    draw_splash_preview(w.window, w.tooltip, p);
    draw_console_preview(w.window, w.tooltip, p);
    set_text(p, Field::icon_file, icon);
    show_icon(w.window, w.tooltip, p);
    GpImage* image = image_from_resource("POW");
    EXPECT_NE(image, nullptr);
    Gdiplus::DllExports::GdipDisposeImage(image);
    pump_messages();
    for (const std::string& file : files_written_since(before)) ADD_FAILURE() << "written while drawing: " << file;
}
