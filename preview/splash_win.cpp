// The splash-screen preview: its drawing list (preview_ops) carried out on the splash canvas
// with the splash picture loaded, and the summary tooltip.
#include <string>

#include "preview/draw_list_win.h"
#include "preview/image_win.h"
#include "preview/preview_layout.h"
#include "preview/preview_ops.h"
#include "preview/previews_win.h"
#include "ui/canvas_win.h"
#include "ui/control_ids.h"
#include "ui/tooltip_win.h"

namespace kerno {
namespace {

// The picture splash_picture names: its file, else the built-in picture; nullptr when no
// picture is shown or not even the built-in one loads. The caller disposes of it.
GpImage* load_splash_picture(const Project& p) {
    const SplashPicture picture = splash_picture(p);
    if (!picture.shown) return nullptr;
    GpImage* image = load_image_file(picture.file);
    if (!image) image = image_from_resource(std::string(picture.builtin).c_str());
    return image;
}

PictureSize picture_size(GpImage* image) {
    if (!image) return {};
    UINT w = 0, h = 0;
    Gdiplus::DllExports::GdipGetImageWidth(image, &w);
    Gdiplus::DllExports::GdipGetImageHeight(image, &h);
    return {w, h};
}

}  // namespace

void draw_splash_preview(HWND dialog, HWND tooltip, const Project& p) {
    Canvas* canvas = canvas_for(dialog, IDC_SPLASH_PREVIEW, Drawing::direct);
    if (!canvas) return;
    Canvas& c = *canvas;
    GpImage* picture = load_splash_picture(p);
    CanvasMeasurer measurer(c);
    draw_list(c, splash_ops(p, measurer, picture_size(picture)), picture);
    if (picture) Gdiplus::DllExports::GdipDisposeImage(picture);
    redraw(c);
    set_control_tooltip(tooltip, GetDlgItem(dialog, IDC_SPLASH_PREVIEW), splash_summary(p));
}

}  // namespace kerno
