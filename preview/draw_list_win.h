// Carries a preview's drawing list out on a canvas, and measures text on the canvas for the
// layout that makes the list.
#pragma once

#include <optional>
#include <string>

#include "preview/image_win.h"
#include "preview/preview_ops.h"
#include "ui/canvas_win.h"

namespace kerno {

// Measures in the canvas's own device context, in fonts made on it as they are asked for
// (canvas_font: the canvas owns them, at its resolution), as the list will be drawn; the
// sizes are told in the list's 96-DPI units.
class CanvasMeasurer final : public TextMeasurer {
public:
    explicit CanvasMeasurer(Canvas& canvas) : canvas_(canvas) {}
    TextSize text_size(const Font& font, const std::string& text) override;
    int line_height(const Font& font) override;

private:
    void use(const Font& font);
    Canvas& canvas_;
    std::optional<Font> font_;  // the font made last on the canvas by this measurer
};

// Draws the list on the canvas, first to last, scaled to the canvas's resolution. picture is the splash picture that
// draw::Picture scales (nothing is drawn for it when null); the caller keeps it.
void draw_list(Canvas& canvas, const DrawList& list, GpImage* picture);

}  // namespace kerno
