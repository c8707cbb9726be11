// The executor of the previews' drawing lists: each operation as canvas calls, and the text
// measurer over a canvas.
#include "preview/draw_list_win.h"

#include "ui/controls.h"

namespace kerno {

void CanvasMeasurer::use(const Font& font) {
    if (font_ == font) return;
    canvas_font(canvas_, font.face.c_str(), font.points);
    font_ = font;
}

// Measured in the font made at the canvas's resolution, told in the list's 96-DPI units.
TextSize CanvasMeasurer::text_size(const Font& font, const std::string& text) {
    use(font);
    const SIZE size = kerno::text_size(canvas_, text);
    const int dpi = canvas_dpi(canvas_);
    return {unscale_from_dpi(size.cx, dpi), unscale_from_dpi(size.cy, dpi)};
}

int CanvasMeasurer::line_height(const Font& font) {
    use(font);
    return unscale_from_dpi(char_size(canvas_).cy, canvas_dpi(canvas_));
}

namespace {

// One operation on the canvas at the canvas's resolution: every coordinate scaled from 96
// DPI (rectangles by their edges), fonts made at their points for that resolution; font is
// the font made last on it while drawing this list.
struct Executor {
    Canvas& c;
    GpImage* picture;
    int dpi;
    std::optional<Font> font;

    int at_dpi(int v) const { return scale_to_dpi(v, dpi); }
    PixelRect at_dpi(const Rect& r) const { return scale_rect(r.x, r.y, r.width, r.height, dpi); }

    void operator()(const draw::Clear& op) {
        set_colors(c, op.ink, op.paper);
        clear(c);
    }
    void operator()(const draw::Box& op) {
        const PixelRect r = at_dpi(op.rect);
        box(c, r.x, r.y, r.x + r.w, r.y + r.h, op.outline, op.fill);
    }
    void operator()(const draw::Bitmap& op) {
        // render takes both corners inclusive.
        const PixelRect r = at_dpi(op.rect);
        render(c, op.resource.c_str(), r.x, r.y, r.x + r.w - 1, r.y + r.h - 1);
    }
    void operator()(const draw::Picture& op) {
        const PixelRect r = at_dpi(op.rect);
        draw_image(c, picture, static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
                   static_cast<float>(r.h));
    }
    void operator()(const draw::Text& op) {
        if (font != op.font) {
            canvas_font(c, op.font.face.c_str(), op.font.points);
            font = op.font;
        }
        set_colors(c, op.ink, op.paper);
        set_pos(c, at_dpi(op.x), at_dpi(op.y));
        print(c, op.text);
    }
    void operator()(const draw::Line& op) {
        line(c, at_dpi(op.x1), at_dpi(op.y1), at_dpi(op.x2), at_dpi(op.y2), op.colour);
    }
    void operator()(const draw::HalfTurn&) { turn_surface_half(c); }
};

}  // namespace

void draw_list(Canvas& canvas, const DrawList& list, GpImage* picture) {
    Executor run{canvas, picture, canvas_dpi(canvas), std::nullopt};
    for (const DrawOp& op : list) std::visit(run, op);
}

}  // namespace kerno
