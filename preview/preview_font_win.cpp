// The one font that the splash and console previews share, replaced by each new one.
#include "preview/preview_font_win.h"

namespace kerno {

HFONT preview_font = nullptr;

HFONT new_preview_font(Canvas& canvas, const char* face, int points) {
    if (preview_font) font_end(preview_font);
    preview_font = font_new(face, points);
    set_font(canvas, preview_font);
    return preview_font;
}

}  // namespace kerno
