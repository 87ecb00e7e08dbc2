#pragma once

// SVG images as vectors that draw themselves into any drawing surface, and
// their rasters.
#include "platform/win32/WinTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Velk::Graphics {

namespace SVG {
struct CParsedImage;
class CGradientChecks;
} // namespace SVG

class IDrawSurface;

class IConstSVGImage
{
public:
    // Pixels; 0 without a parsed image.
    virtual double GetWidth() const = 0;
    virtual double GetHeight() const = 0;
    // At the surface's current transform; nothing without a parsed image.
    virtual void Draw(IDrawSurface& surface) const = 0;
    virtual ~IConstSVGImage() = default;
};

// Owns one parsed image (parsed with the unit "px" at 96 dots per inch).
class CNanoSVGImage : public virtual IConstSVGImage
{
public:
    explicit CNanoSVGImage(std::unique_ptr<SVG::CParsedImage> image);
    ~CNanoSVGImage() override;
    CNanoSVGImage(const CNanoSVGImage&) = delete;
    CNanoSVGImage& operator=(const CNanoSVGImage&) = delete;

    double GetWidth() const override;
    double GetHeight() const override;
    void Draw(IDrawSurface& surface) const override;

    const SVG::CParsedImage* GetParsedImage() const { return m_image.get(); }
    // True once a draw had to give a gradient its last stop's colour.
    bool HasReplacedPaints() const { return m_replacedPaints.load(std::memory_order_relaxed); }

private:
    std::unique_ptr<SVG::CParsedImage> m_image;
    mutable std::atomic<bool> m_replacedPaints {false};
    // Whether its gradients draw at the transforms it was drawn at (none
    // without gradients); taken by one drawing thread at a time, the others
    // draw without.
    std::unique_ptr<SVG::CGradientChecks> m_checks;
    mutable std::atomic_flag m_checking = ATOMIC_FLAG_INIT;
};

// Rasters (32-bit top-down DIB sections, the caller's) of round(width x
// scale) by round(height x scale) pixels; null below one pixel or for a
// file that does not parse. has-alpha is true when some pixel is not opaque,
// and also when rasterising fails.
HBITMAP RasterizeSVGFile(const char* path, double scale, bool* hasAlpha = nullptr);
HBITMAP RasterizeSVGImage(const IConstSVGImage& image, double scale, bool* hasAlpha = nullptr);
// Counts the pixels of a raster of the image at scale against the budget of
// the load running (nothing outside a load); false when the raster would be
// larger than any picture may be or the load refuses it.
bool ChargeSVGRaster(const char* path, const IConstSVGImage& image, double scale);
// Rasters made to answer questions about an SVG picture (is it transparent,
// where does it react) take the whole picture only up to this many pixels
// (1024 x 1024); beyond it they take the parts asked about.
constexpr uint64_t kMaxSVGRasterPixels = uint64_t(1) << 20;
// How many of the image's gradients cannot be drawn at the scale and take
// their last stop's colour (0 at once for an image without gradients).
size_t CountReplacedPaints(const IConstSVGImage& image, double scale);
// New images (the caller's) or null.
IConstSVGImage* LoadSVGFile(const char* path);
// currentColor (0xBBGGRR) is what "currentColor" takes.
IConstSVGImage* ParseSVGText(const char* text, uint32_t currentColor);
// Draws the shapes of a parsed image through the surface's cairo context;
// returns how many gradients were drawn in their last stop's colour.
size_t DrawSVGShapes(const SVG::CParsedImage& image, IDrawSurface& surface, SVG::CGradientChecks* checks = nullptr);

} // namespace Velk::Graphics
