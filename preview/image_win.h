// GDI+ images on the preview canvases: drawing objects on a canvas's surface, image files,
// the program's raw picture resources and the half turn of a surface.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <string>

#include "ui/canvas_win.h"

namespace kerno {

using GpGraphics = Gdiplus::GpGraphics;
using GpImage = Gdiplus::GpImage;

// A GDI+ drawing object on the canvas's surface. The caller deletes it (GdipDeleteGraphics).
GpGraphics* canvas_graphics(Canvas& canvas);
// Loads an image file named by project text (ANSI, the system's code page); nullptr when
// it cannot be read as an image.
GpImage* load_image_file(const std::string& path);
// Decodes the program's RT_RCDATA resource name from memory (no file is written). nullptr
// when there is no such resource or it holds no image.
GpImage* image_from_resource(const char* name);
// Draws image scaled into the rectangle on the canvas.
void draw_image(Canvas& canvas, GpImage* image, float x, float y, float width, float height);
// Turns the canvas's whole surface by half a turn, in memory.
void turn_surface_half(Canvas& canvas);

}  // namespace kerno
