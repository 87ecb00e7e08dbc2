#pragma once

// SVG images as vectors that draw themselves into any drawing surface, and
// their rasters.
#include "platform/win32/WinTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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
    // Rasters made so far (each size the picture was drawn at once).
    size_t GetRasterCount() const;

private:
    class CRasters;
    // Draws the picture from its raster at the context's scale and phase,
    // made on first need; false where a raster does not serve (too large;
    // rotated, skewed or another operator than over, unless its vectors
    // cost more than a redraw may).
    bool DrawRaster(void* cairoContext) const;
    // Draws the picture, when its vectors cost more than a redraw may, from
    // a raster at the transform's scale along each side, placed through
    // the transform; false where it does not.
    bool DrawPlacedRaster(void* cairoContext) const;
    // Draws the shapes within the draw budget.
    void DrawVectors(void* cairoContext) const;

    std::unique_ptr<SVG::CParsedImage> m_image;
    std::unique_ptr<CRasters> m_rasters;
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
// Every picture that several widgets show, or that is shown again, is drawn
// from rasters made once per scale: drawing its vectors may take up to the
// draw budget each time. Rasters are kept up to this many pixels each
// (1024 x 1024), a few per picture, and this many bytes for all pictures.
constexpr uint64_t kMaxKeptSVGRasterBytes = uint64_t(64) << 20;
// A picture drawn rotated, skewed or with another operator than over is
// drawn from a raster made once per scale (along each side, and placed
// through the transform) when drawing its vectors would cost more than this,
// about three hundredths of a second: each paint would cost it again. Below,
// it is drawn from its vectors, sharp at every angle.
constexpr double kMaxSVGRedrawCost = 1.0e5;
// Tells the load running, once per picture, when the draw budget leaves out
// part of it at the scale.
void ReportSVGDrawBudget(const char* path, const IConstSVGImage& image, double scale);
// Rasters made to answer questions about an SVG picture (is it transparent,
// where does it react) take the whole picture only up to this many pixels
// (1024 x 1024); beyond it they take the parts asked about.
constexpr uint64_t kMaxSVGRasterPixels = uint64_t(1) << 20;
// How many of the image's gradients cannot be drawn at the scale and take
// their last stop's colour (0 at once for an image without gradients).
size_t CountReplacedPaints(const IConstSVGImage& image, double scale);
// What the load is told of an image whose gradients had more stops than can
// show (SVG::CutGradientStops); empty when none had.
std::string DescribeCutGradients(const SVG::CParsedImage& image);
// New images (the caller's) or null; the load running is told of gradients
// cut to the stops that can show.
IConstSVGImage* LoadSVGFile(const char* path);
// currentColor (0xBBGGRR) is what "currentColor" takes.
IConstSVGImage* ParseSVGText(const char* text, uint32_t currentColor);
// Draws the shapes of a parsed image through the surface's cairo context;
// returns how many gradients were drawn in their last stop's colour.
size_t DrawSVGShapes(const SVG::CParsedImage& image, IDrawSurface& surface, SVG::CGradientChecks* checks = nullptr);

} // namespace Velk::Graphics
