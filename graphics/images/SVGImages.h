#pragma once

// SVG images as vectors that draw themselves into any drawing surface, and
// their rasters.
#include "platform/win32/WinTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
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

    // Draws its shapes within the draw budget, from no raster (for a raster
    // of the caller's own).
    void DrawVectors(IDrawSurface& surface) const;
    // Draws its shapes into a bitmap copy of the caller's: whole when the
    // picture costs no more than a redraw may (or is drawn for no window),
    // else within what the window's pictures may still draw in all and,
    // in a paint, what the paint has left; the window is told once when a
    // copy is cut.
    void DrawCopy(IDrawSurface& surface) const;

    const SVG::CParsedImage* GetParsedImage() const { return m_image.get(); }
    // What log lines call it ("'path'", "svg 'id'"); set before it is drawn.
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& GetName() const { return m_name; }
    // True once a draw had to give a gradient its last stop's colour.
    bool HasReplacedPaints() const { return m_replacedPaints.load(std::memory_order_relaxed); }
    // The shapes the first draw that the budget cut short drew (from the
    // first), or that a raster drawn over several paints takes in all;
    // SIZE_MAX while every draw drew them all.
    size_t GetShapesDrawnWhenCut() const { return m_drawnWhenCut.load(std::memory_order_relaxed); }
    // Rasters kept now (each size and phase the picture was drawn at once).
    size_t GetRasterCount() const;
    // The rasters kept now are drawn as far as they go (none kept: true).
    bool AreRastersFinished() const;
    // Draws of its vectors so far, into rasters or not.
    size_t GetVectorDrawCount() const { return m_vectorDraws.load(std::memory_order_relaxed); }

private:
    class CRasters;
    // Draws the picture from its raster at the context's scale and phase,
    // made on first need; false where a raster does not serve (rotated,
    // skewed or another operator than over, unless its vectors cost more
    // than a redraw may; too large, unless it costs that too; refused).
    bool DrawRaster(void* cairoContext) const;
    // Draws the picture, when its vectors cost more than a redraw may, from
    // a raster at the transform's scale along each side, placed through
    // the transform; false where it does not.
    bool DrawPlacedRaster(void* cairoContext) const;
    // Device pixels per picture pixel, and where the picture's origin lies
    // in the raster (-1, -1: a raster placed through the transform).
    struct SRasterKey
    {
        double sx, sy, fx, fy;
        bool operator==(const SRasterKey& o) const { return sx == o.sx && sy == o.sy && fx == o.fx && fy == o.fy; }
    };
    struct SRasterEntry;
    // Shows the picture through show (given the raster, a cairo surface)
    // from its raster of key, made on first need with width x height
    // pixels, the picture drawn at (x0, y0) scaled by kx, ky, and drawn
    // further when it is not finished; false, nothing shown, when its
    // vectors cost no more than a redraw may and onlyIfDear, when it is
    // refused (told once when the picture is dear) or when it cannot be made.
    bool DrawFromRaster(const SRasterKey& key, int width, int height, double x0, double y0, double kx, double ky,
                        bool onlyIfDear, const std::function<void(void*)>& show) const;
    // Draws the raster's picture further, within what the paint has left
    // (outside one, a picture's own budget).
    void DrawFurther(SRasterEntry& entry) const;
    // Tells the window (once for all it refuses) that a dear picture's
    // raster was refused.
    void TellRefusedRaster(int width, int height) const;
    // Tells the window (once) that its paint left out this picture and
    // those after it.
    void TellPaintBudget() const;
    // Draws the shapes within the draw budget.
    void DrawVectors(void* cairoContext) const;

    std::unique_ptr<SVG::CParsedImage> m_image;
    std::unique_ptr<CRasters> m_rasters;
    std::string m_name;
    mutable std::atomic<bool> m_replacedPaints {false};
    mutable std::atomic<size_t> m_drawnWhenCut {SIZE_MAX};
    mutable std::atomic<size_t> m_vectorDraws {0};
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
// draw budget each time. A few rasters are kept per picture. Drawn for a
// skin window (a content read context with a pixel account is the
// thread's: its resources put the one of their load in place while they
// draw), each raster is charged to the window's pixel account, given back
// when the raster goes; a raster the account refuses is not made, the
// picture is drawn from its vectors within the draw budget (told once when
// it is dear). Drawn for no window, rasters are kept up to
// kMaxSVGRasterPixels each and this many bytes for all pictures.
constexpr uint64_t kMaxKeptSVGRasterBytes = uint64_t(64) << 20;
// A picture drawn rotated, skewed or with another operator than over, or
// larger than kMaxSVGRasterPixels, is drawn from a raster made once per
// scale (along each side, and placed through the transform when turned)
// when drawing its vectors would cost more than this, about three
// hundredths of a second: each paint would cost it again. Below, it is
// drawn from its vectors, sharp at every angle.
constexpr double kMaxSVGRedrawCost = 1.0e5;
// A picture drawn from a raster is drawn into it over as many paints as it
// takes, up to this cost in all (about three seconds of drawing), and no
// more than its window's pictures may draw in all; its shapes past it are
// left out, as the load is told.
// A skin window's pictures share one account of drawing (its pixel
// account's draw limit): what their rasters take over the paints, the first
// share of each included, the bitmap copies of its dear pictures (a masked
// image, a script's bitmap) and what is drawn whole into what is kept (a
// mask, a cache). Past it rasters and copies stay as far as they are drawn,
// told once; a picture cheap to draw without a raster yet is drawn from its
// vectors at each paint, a dear one stays out. Hit tests and transparency
// read the pictures' rasters (CSharedSVGResource). A paint's own drawing of
// vectors is not counted: each paint has its budget.
constexpr double kMostSVGPictureDrawCost = 3.0 * 3.0e6;
// Each paint of a window draws rasters further by this much at most (about a tenth of
// a second; one shape more when the next alone costs more), then the
// window's input goes first, until the next paint: a click or a close is
// answered within a slice however many dear pictures are being drawn.
constexpr double kSVGPaintSliceCost = 3.0e5;
// A window's paint shows a raster only when it is drawn whole: until then,
// and for a picture its window's budget cut, the picture's place is filled
// plainly with grey at this opacity.
constexpr double kSVGPlaceholderAlpha = 0.25;
// True when drawing the picture at the scale costs more than a redraw may.
bool IsDearSVG(const IConstSVGImage& image, double scale);
// One paint of a window: the SVG pictures it draws share one draw budget
// (SVG::kMaxDrawCost, about a second), so that many dear pictures cannot
// hold the window's thread for their sum. A picture drawn from a raster
// takes what is left of the paint's slice (kSVGPaintSliceCost): its raster
// is drawn from the shape where the last paint stopped, as far as the
// slice reaches, and shows once it is whole (plainly until then); a
// picture drawn from its vectors is drawn in part. The first such
// picture is told once in the window's log, and a paint that drew a raster
// further and left one unfinished asks for another paint. Scopes nest: the
// outermost on the thread holds the budget. Draws outside any scope keep
// only each picture's own budget.
class CSVGPaintScope
{
public:
    // A window's paint (windowPaint) draws rasters further by a slice and
    // shows them only whole; any other (a capture, a print) by what the
    // budget leaves, as far as they are drawn.
    explicit CSVGPaintScope(bool windowPaint = false);
    ~CSVGPaintScope();
    CSVGPaintScope(const CSVGPaintScope&) = delete;
    CSVGPaintScope& operator=(const CSVGPaintScope&) = delete;

    // For the outermost scope, asked once at its end: a raster was left
    // unfinished, and this paint drew one further (no more than some
    // hundreds of paints in a row).
    bool ShouldPaintAgain();
    // The budget left in the thread's paint (the whole budget outside one).
    static double GetBudgetLeft();

private:
    bool m_outer;
};

// Draws into what is kept (a bitmap, a cache, a hit-test tile) are made
// whole from vectors while one lives on the thread: a paint's budget counts
// them but never cuts them. A picture drawn from its raster shows as far
// as the raster is drawn (drawn further within the paint's budget): what
// kept it is made again while it is unfinished.
class CSVGWholeDraws
{
public:
    CSVGWholeDraws();
    ~CSVGWholeDraws();
    CSVGWholeDraws(const CSVGWholeDraws&) = delete;
    CSVGWholeDraws& operator=(const CSVGWholeDraws&) = delete;

    // A raster was shown unfinished since it began.
    bool LeftUnfinished() const;

private:
    uint64_t m_unfinished;
};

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
