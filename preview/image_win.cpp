// GDI+ start-up and the images of the previews: files, raw picture resources, drawing on
// a canvas, and the in-memory half turn.
#include "preview/image_win.h"

#include <shlwapi.h>

#include <cstring>
#include <utility>
#include <vector>

#include "preview/previews_win.h"
#include "project/text_win.h"

namespace kerno {

using namespace Gdiplus::DllExports;

GdiplusScope::GdiplusScope() {
    Gdiplus::GdiplusStartupInput input;  // version 1, no callback, background thread, codecs
    started_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
}

GdiplusScope::~GdiplusScope() {
    if (started_) Gdiplus::GdiplusShutdown(token_);
}

GdiplusScope::GdiplusScope(GdiplusScope&& other) noexcept
    : token_(std::exchange(other.token_, 0)), started_(std::exchange(other.started_, false)) {}

GdiplusScope& GdiplusScope::operator=(GdiplusScope&& other) noexcept {
    if (this != &other) {
        if (started_) Gdiplus::GdiplusShutdown(token_);
        token_ = std::exchange(other.token_, 0);
        started_ = std::exchange(other.started_, false);
    }
    return *this;
}

GpGraphics* canvas_graphics(Canvas& canvas) {
    GpGraphics* graphics = nullptr;
    GdipCreateFromHDC(get_dc(canvas), &graphics);
    return graphics;
}

GpImage* load_image_file(const std::string& path) {
    if (path.empty()) return nullptr;
    GpImage* image = nullptr;
    if (GdipLoadImageFromFile(ansi_to_wide(path, CP_ACP).c_str(), &image) != Gdiplus::Ok) return nullptr;
    return image;
}

GpImage* image_from_resource(const char* name) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(10) /* RT_RCDATA */);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* bytes = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
    const DWORD size = found ? SizeofResource(module, found) : 0;
    if (!bytes || size == 0) return nullptr;
    // Decoded from a stream over a copy of the bytes: nothing is written to any folder. The
    // image holds its own reference to the stream for as long as it needs it.
    IStream* stream = SHCreateMemStream(bytes, size);
    if (!stream) return nullptr;
    GpImage* image = nullptr;
    if (GdipLoadImageFromStream(stream, &image) != Gdiplus::Ok) image = nullptr;
    stream->Release();
    return image;
}

void draw_image(Canvas& canvas, GpImage* image, float x, float y, float width, float height) {
    if (!image) return;
    GpGraphics* graphics = canvas_graphics(canvas);
    if (!graphics) return;
    GdipDrawImageRect(graphics, image, x, y, width, height);
    GdipDeleteGraphics(graphics);
    redraw_if_direct(canvas);
}

void turn_surface_half(Canvas& canvas) {
    HDC dc = get_dc(canvas);
    // A copy of the surface's pixels as a GDI+ bitmap, turned and drawn back over the
    // whole surface. This keeps the turn in memory: no file in the shared TEMP folder,
    // where a fixed name could replace a file that is not ours.
    GdiFlush();
    DIBSECTION dib;
    if (GetObjectA(GetCurrentObject(dc, OBJ_BITMAP), sizeof dib, &dib) != sizeof dib || !dib.dsBm.bmBits) return;
    const int width = dib.dsBm.bmWidth, height = dib.dsBm.bmHeight;
    const int stride = dib.dsBm.bmWidthBytes;
    std::vector<BYTE> pixels(static_cast<std::size_t>(stride) * height);
    std::memcpy(pixels.data(), dib.dsBm.bmBits, pixels.size());  // top-down rows
    Gdiplus::GpBitmap* bitmap = nullptr;
    // 32 bits without alpha: GDI leaves the fourth byte zero, which must not read as transparent.
    if (GdipCreateBitmapFromScan0(width, height, stride, PixelFormat32bppRGB, pixels.data(), &bitmap) != Gdiplus::Ok)
        return;
    GdipImageRotateFlip(bitmap, Gdiplus::Rotate180FlipNone);
    GpGraphics* graphics = canvas_graphics(canvas);
    if (graphics) {
        GdipDrawImageRect(graphics, bitmap, 0, 0, static_cast<float>(width), static_cast<float>(height));
        GdipDeleteGraphics(graphics);
    }
    GdipDisposeImage(bitmap);
    redraw_if_direct(canvas);
}

}  // namespace kerno
