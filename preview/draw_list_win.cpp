// The executor of the previews' drawing lists: each operation as canvas calls, and the text
// measurer over a canvas.
#include "preview/draw_list_win.h"

namespace kerno {

void CanvasMeasurer::use(const Font& font) {
    if (font_ == font) return;
    canvas_font(canvas_, font.face.c_str(), font.points);
    font_ = font;
}

TextSize CanvasMeasurer::text_size(const Font& font, const std::string& text) {
    use(font);
    const SIZE size = kerno::text_size(canvas_, text);
    return {size.cx, size.cy};
}

int CanvasMeasurer::line_height(const Font& font) {
    use(font);
    return char_size(canvas_).cy;
}

namespace {

// One operation on the canvas; font is the font made last on it while drawing this list.
struct Executor {
    Canvas& c;
    GpImage* picture;
    std::optional<Font> font;

    void operator()(const draw::Clear& op) {
        set_colors(c, op.ink, op.paper);
        clear(c);
    }
    void operator()(const draw::Box& op) {
        box(c, op.rect.x, op.rect.y, op.rect.x + op.rect.width, op.rect.y + op.rect.height, op.outline, op.fill);
    }
    void operator()(const draw::Bitmap& op) {
        // render takes both corners inclusive.
        render(c, op.resource.c_str(), op.rect.x, op.rect.y, op.rect.x + op.rect.width - 1,
               op.rect.y + op.rect.height - 1);
    }
    void operator()(const draw::Picture& op) {
        draw_image(c, picture, static_cast<float>(op.rect.x), static_cast<float>(op.rect.y),
                   static_cast<float>(op.rect.width), static_cast<float>(op.rect.height));
    }
    void operator()(const draw::Text& op) {
        if (font != op.font) {
            canvas_font(c, op.font.face.c_str(), op.font.points);
            font = op.font;
        }
        set_colors(c, op.ink, op.paper);
        set_pos(c, op.x, op.y);
        print(c, op.text);
    }
    void operator()(const draw::Line& op) { line(c, op.x1, op.y1, op.x2, op.y2, op.colour); }
    void operator()(const draw::HalfTurn&) { turn_surface_half(c); }
};

}  // namespace

void draw_list(Canvas& canvas, const DrawList& list, GpImage* picture) {
    Executor run{canvas, picture, std::nullopt};
    for (const DrawOp& op : list) std::visit(run, op);
}

}  // namespace kerno
