#include "graphics/images/SVGImages.h"

#include "core/system/HeldLocks.h"
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/bitmaps/GdiUtilities.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/surface/IDrawSurface.h"
#include "graphics/surface/Rounding.h"
#include "graphics/svg/SVGParser.h"
#include "graphics/svg/SVGRenderer.h"

#include <cairo.h>

#include "core/files/ConfinedFiles.h"
#include "core/files/ContentReads.h"
#include "platform/win32/ImageLimits.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Velk::Graphics {

namespace {

bool HasGradients(const SVG::CParsedImage& image)
{
    const auto gradient = [](const SVG::CPaint& paint) {
        return paint.type == SVG::EPaintType::LinearGradient || paint.type == SVG::EPaintType::RadialGradient;
    };
    return std::any_of(image.shapes.begin(), image.shapes.end(),
                       [&](const SVG::CShape& shape) { return gradient(shape.fill) || gradient(shape.stroke); });
}

// Keeps the shapes drawn (from the first) at the first cut of a picture.
void NoteFirstCut(std::atomic<size_t>& drawnWhenCut, size_t drawn)
{
    size_t none = SIZE_MAX;
    drawnWhenCut.compare_exchange_strong(none, drawn, std::memory_order_relaxed);
}

// The paint of a window running on this thread (CSVGPaintScope).
struct SPaint
{
    int depth = 0;
    double left = 0.0;
    // What drawing rasters further may still take in this paint (a slice:
    // the window's input goes between paints).
    double rasterLeft = 0.0;
    double slice = 0.0;
    // A window's paint: a raster shows only whole (plainly until then).
    bool plain = false;
    // A raster was left unfinished, and one was drawn further.
    bool unfinished = false;
    bool progressed = false;
    // Inside CSVGWholeDraws: vectors drawn whole, only counted.
    int whole = 0;
    // Rasters shown unfinished on this thread so far (CSVGWholeDraws asks).
    uint64_t unfinishedDraws = 0;
};
thread_local SPaint t_paint;

static_assert(kMostSVGPictureDrawCost == 3.0 * SVG::kMaxDrawCost);
static_assert(kSVGPaintSliceCost > 0.0 && kSVGPaintSliceCost <= SVG::kMaxDrawCost);

// What a raster may be drawn further by in this paint: its slice, or when
// no raster was drawn in the paint yet and the next shape alone costs
// more, the paint's whole budget (so that every picture progresses).
double RasterAllowance(const SVG::CParsedImage& image, double scale, size_t next, double windowLeft)
{
    const double paint = std::min(t_paint.left, windowLeft);
    const double slice = std::min(paint, t_paint.rasterLeft);
    if (t_paint.rasterLeft >= t_paint.slice && SVG::CountShapesWithin(image, scale, std::max(0.0, slice), next) == next)
        return paint;
    return slice;
}

// A picture's place while its raster is not drawn whole (not yet, or cut
// by the window's budget): plain, never half a picture.
void DrawPlaceholder(cairo_t* cr, double width, double height)
{
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0.0, 0.0, width, height);
    cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, kSVGPlaceholderAlpha);
    cairo_fill(cr);
    cairo_restore(cr);
}

using Velk::System::CContentPixelAccount;

// What drawing for the window may still take (in the units of the draw
// cost, a second's drawing being SVG::kMaxDrawCost); no bound for none.
double WindowDrawLeft(const CContentPixelAccount* account)
{
    return account ? account->GetDrawSecondsLeft() * SVG::kMaxDrawCost : std::numeric_limits<double>::infinity();
}

void SpendWindowDraw(CContentPixelAccount* account, double cost)
{
    if (account && cost > 0.0)
        account->SpendDrawSeconds(cost / SVG::kMaxDrawCost);
}

// The most a picture's raster takes over its paints: its own bound, and
// no more than its window may draw in all.
double PictureDrawBound(const CContentPixelAccount* account)
{
    return account ? std::min(kMostSVGPictureDrawCost, account->GetDrawLimit() * SVG::kMaxDrawCost)
                   : kMostSVGPictureDrawCost;
}

// Tells the window, once, that its pictures' drawing is spent.
void TellWindowDrawSpent(CContentPixelAccount& account, const std::string& name)
{
    account.TellOnce(CContentPixelAccount::kSvgFinishTopic,
                     (name.empty() ? std::string("an SVG picture") : name) +
                         ": drawing the window's SVG pictures would take too long; this one and those not drawn "
                         "yet stay as far as they are drawn.");
}

// "3 s", "2.5 s".
std::string FormatSeconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

// Bytes of the rasters kept for no window, all pictures together.
std::atomic<uint64_t> s_keptRasterBytes {0};

struct SSurfaceRelease
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SSurfaceRelease>;

// What a kept raster holds of a budget, given back when it goes: a share of
// the window's pixel account, or bytes of the rasters kept for no window.
class CRasterHold
{
public:
    CRasterHold() = default;
    CRasterHold(CRasterHold&& other) noexcept
        : m_share(std::move(other.m_share))
        , m_bytes(std::exchange(other.m_bytes, 0))
    {
    }
    CRasterHold& operator=(CRasterHold&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_share = std::move(other.m_share);
            m_bytes = std::exchange(other.m_bytes, 0);
        }
        return *this;
    }
    ~CRasterHold() { Release(); }

    // The window account the pixels are held in; null for none.
    const std::shared_ptr<Velk::System::CContentPixelAccount>& GetAccount() const { return m_share; }

    // width x height pixels in a share of account, or, without one, their
    // bytes within what all pictures keep; false, nothing held, when refused.
    bool Take(const std::shared_ptr<Velk::System::CContentPixelAccount>& account, int width, int height)
    {
        Release();
        if (account) {
            auto share = std::make_shared<Velk::System::CContentPixelAccount>(account);
            if (!share->Charge(uint64_t(width), uint64_t(height)))
                return false;
            m_share = std::move(share);
            return true;
        }
        const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
        if (s_keptRasterBytes.fetch_add(bytes) + bytes > kMaxKeptSVGRasterBytes) {
            s_keptRasterBytes.fetch_sub(bytes);
            return false;
        }
        m_bytes = bytes;
        return true;
    }

private:
    void Release()
    {
        m_share.reset();
        if (m_bytes)
            s_keptRasterBytes.fetch_sub(std::exchange(m_bytes, 0));
    }

    std::shared_ptr<Velk::System::CContentPixelAccount> m_share;
    uint64_t m_bytes = 0;
};

} // namespace

// A raster and how far the picture is drawn into it: a dear picture is
// drawn over several paints, each its share of the draw budget, from
// the shape where the last stopped.
struct CNanoSVGImage::SRasterEntry
{
    SRasterKey key {};
    SurfacePtr surface;
    CRasterHold hold;
    // Where the picture lies in the raster.
    double x0 = 0.0, y0 = 0.0, kx = 1.0, ky = 1.0;
    // Device pixels per picture pixel, as the cost is counted, and whether
    // the picture costs more at it than a redraw may.
    double scale = 1.0;
    bool dear = false;
    // The shapes drawn so far, and the end of those it takes (the
    // picture's shapes within kMostSVGPictureDrawCost). Under lock.
    size_t next = 0;
    size_t end = 0;
    Velk::System::TMutex<Velk::System::ELockKind::Graphics> lock;
};

// The rasters of one picture by scale and phase, the most recent first.
class CNanoSVGImage::CRasters
{
public:
    using SEntry = SRasterEntry;

    std::shared_ptr<SEntry> Find(const SRasterKey& key)
    {
        std::lock_guard lock(m_lock);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if ((*it)->key == key) {
                std::rotate(m_entries.begin(), it, it + 1);
                return m_entries.front();
            }
        return nullptr;
    }

    // Room for a new raster: the oldest goes when as many as are kept are
    // there (its pixels given back first), then the new one's are taken.
    bool Reserve(const std::shared_ptr<Velk::System::CContentPixelAccount>& account, int width, int height,
                 CRasterHold& hold)
    {
        {
            std::lock_guard lock(m_lock);
            if (m_entries.size() >= kKept)
                m_entries.pop_back();
        }
        return hold.Take(account, width, height);
    }

    // Keeps the entry; the one another thread kept for the key meanwhile,
    // when there is one (this one's pixels given back as it goes).
    std::shared_ptr<SEntry> Keep(std::shared_ptr<SEntry> entry)
    {
        std::lock_guard lock(m_lock);
        for (const std::shared_ptr<SEntry>& kept : m_entries)
            if (kept->key == entry->key)
                return kept;
        if (m_entries.size() >= kKept)
            m_entries.pop_back();
        m_entries.insert(m_entries.begin(), entry);
        return entry;
    }

    size_t Count()
    {
        std::lock_guard lock(m_lock);
        return m_entries.size();
    }

    bool Finished()
    {
        // The entries are asked outside the list's lock: one being drawn
        // further holds its own for as long as the draw takes.
        std::vector<std::shared_ptr<SEntry>> entries;
        {
            std::lock_guard lock(m_lock);
            entries = m_entries;
        }
        return std::all_of(entries.begin(), entries.end(), [](const std::shared_ptr<SEntry>& entry) {
            const std::lock_guard drawing(entry->lock);
            return entry->next >= entry->end;
        });
    }

    // The account of the window the picture is drawn for: the one of the
    // load or resource running on this thread, remembered; where none is
    // named (a capture, a cache filled apart from the picture's resource),
    // the window's it was last drawn for. Null for a picture no window drew.
    std::shared_ptr<Velk::System::CContentPixelAccount> WindowAccount()
    {
        std::shared_ptr<Velk::System::CContentPixelAccount> account = Velk::System::GetContentPixelAccount();
        std::lock_guard lock(m_lock);
        if (account)
            m_window = account;
        else
            account = m_window.lock();
        return account;
    }

private:
    static constexpr size_t kKept = 4;

    Velk::System::TMutex<Velk::System::ELockKind::Graphics> m_lock;
    std::vector<std::shared_ptr<SEntry>> m_entries;
    std::weak_ptr<Velk::System::CContentPixelAccount> m_window;
};

CNanoSVGImage::CNanoSVGImage(std::unique_ptr<SVG::CParsedImage> image)
    : m_image(std::move(image))
    , m_rasters(std::make_unique<CRasters>())
{
    if (m_image && HasGradients(*m_image))
        m_checks = std::make_unique<SVG::CGradientChecks>();
}

CNanoSVGImage::~CNanoSVGImage() = default;

size_t CNanoSVGImage::GetRasterCount() const
{
    return m_rasters->Count();
}

bool CNanoSVGImage::AreRastersFinished() const
{
    return m_rasters->Finished();
}

double CNanoSVGImage::GetWidth() const
{
    return m_image ? m_image->width : 0.0;
}

double CNanoSVGImage::GetHeight() const
{
    return m_image ? m_image->height : 0.0;
}

void CNanoSVGImage::Draw(IDrawSurface& surface) const
{
    if (!m_image)
        return;
    void* context = surface.GetInterface(kCairoContextInterfaceId);
    if (context && !DrawRaster(context))
        DrawVectors(context);
}

void CNanoSVGImage::DrawVectors(IDrawSurface& surface) const
{
    if (!m_image)
        return;
    if (void* context = surface.GetInterface(kCairoContextInterfaceId))
        DrawVectors(context);
}

void CNanoSVGImage::DrawVectors(void* context) const
{
    m_vectorDraws.fetch_add(1, std::memory_order_relaxed);
    const bool checking = m_checks && !m_checking.test_and_set(std::memory_order_acquire);
    size_t drawn = 0;
    SVG::SSharedDrawBudget paint;
    const bool whole = t_paint.whole > 0;
    paint.left = whole ? SVG::kMaxDrawCost : t_paint.left;
    const bool inPaint = t_paint.depth > 0;
    // What is kept (drawn whole) takes of what the window's pictures may
    // draw in all; a paint's own drawing does not.
    const std::shared_ptr<CContentPixelAccount> account = whole ? m_rasters->WindowAccount() : nullptr;
    const double windowLeft = WindowDrawLeft(account.get());
    const bool windowCuts = windowLeft < paint.left;
    paint.left = std::min(paint.left, windowLeft);
    const bool shared = inPaint || account;
    const size_t replaced = SVG::DrawShapes(static_cast<cairo_t*>(context), *m_image,
                                            checking ? m_checks.get() : nullptr, &drawn, shared ? &paint : nullptr);
    if (checking)
        m_checking.clear(std::memory_order_release);
    if (replaced > 0)
        m_replacedPaints.store(true, std::memory_order_relaxed);
    SpendWindowDraw(account.get(), paint.spent);
    size_t own = drawn;
    if (shared) {
        own = paint.withinOwn;
        if (drawn < own && windowCuts)
            TellWindowDrawSpent(*account, m_name);
    }
    if (inPaint) {
        t_paint.left -= paint.spent;
        if (drawn < own && !windowCuts)
            TellPaintBudget();
    }
    if (own < m_image->shapes.size())
        NoteFirstCut(m_drawnWhenCut, own);
}

void CNanoSVGImage::DrawCopy(IDrawSurface& surface) const
{
    auto* cr = m_image ? static_cast<cairo_t*>(surface.GetInterface(kCairoContextInterfaceId)) : nullptr;
    if (!cr)
        return;
    const std::shared_ptr<Velk::System::CContentPixelAccount> account = m_rasters->WindowAccount();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double dx = 1.0, dy = 1.0;
    cairo_surface_get_device_scale(cairo_get_group_target(cr), &dx, &dy);
    const double scale = std::sqrt(std::fabs((m.xx * m.yy - m.xy * m.yx) * dx * dy));
    if (!account || !(SVG::MeasureDrawCost(*m_image, scale) > kMaxSVGRedrawCost)) {
        const CSVGWholeDraws whole;
        DrawVectors(cr);
        return;
    }
    m_vectorDraws.fetch_add(1, std::memory_order_relaxed);
    SVG::SSharedDrawBudget copies;
    copies.left = std::min(SVG::kMaxDrawCost, WindowDrawLeft(account.get()));
    const bool windowCuts = copies.left < SVG::kMaxDrawCost;
    const bool inPaint = t_paint.depth > 0 && t_paint.whole == 0;
    if (inPaint)
        copies.left = std::min(copies.left, t_paint.left);
    const bool checking = m_checks && !m_checking.test_and_set(std::memory_order_acquire);
    size_t drawn = 0;
    const size_t replaced = SVG::DrawShapes(cr, *m_image, checking ? m_checks.get() : nullptr, &drawn, &copies);
    if (checking)
        m_checking.clear(std::memory_order_release);
    if (replaced > 0)
        m_replacedPaints.store(true, std::memory_order_relaxed);
    SpendWindowDraw(account.get(), copies.spent);
    if (inPaint)
        t_paint.left -= copies.spent;
    if (drawn < copies.withinOwn && windowCuts)
        TellWindowDrawSpent(*account, m_name);
    else if (drawn < copies.withinOwn)
        account->TellOnce(CContentPixelAccount::kSvgCopyTopic,
                          (m_name.empty() ? std::string("an SVG picture") : m_name) +
                              ": copying the window's SVG pictures in one paint would take too long; this copy "
                              "keeps only the shapes drawn in time.");
    if (drawn < m_image->shapes.size())
        NoteFirstCut(m_drawnWhenCut, drawn);
}

bool IsDearSVG(const IConstSVGImage& image, double scale)
{
    const auto* nano = dynamic_cast<const CNanoSVGImage*>(&image);
    const SVG::CParsedImage* parsed = nano ? nano->GetParsedImage() : nullptr;
    return parsed && SVG::MeasureDrawCost(*parsed, scale) > kMaxSVGRedrawCost;
}

void CNanoSVGImage::TellPaintBudget() const
{
    if (const std::shared_ptr<Velk::System::CContentPixelAccount> account = Velk::System::GetContentPixelAccount())
        account->TellOnce(Velk::System::CContentPixelAccount::kSvgPaintTopic,
                          (m_name.empty() ? std::string("an SVG picture") : m_name) +
                              ": drawing the window's SVG pictures in one paint would take too long; this one and "
                              "those drawn after it are left out of the paint, in part or whole, and finished in "
                              "the paints that follow (shown plainly until then, the window's input going first).");
}

CSVGPaintScope::CSVGPaintScope(bool windowPaint)
    : m_outer(t_paint.depth == 0)
{
    if (m_outer) {
        t_paint.left = SVG::kMaxDrawCost;
        t_paint.slice = windowPaint ? kSVGPaintSliceCost : SVG::kMaxDrawCost;
        t_paint.rasterLeft = t_paint.slice;
        t_paint.plain = windowPaint;
        t_paint.unfinished = false;
        t_paint.progressed = false;
    }
    ++t_paint.depth;
}

CSVGPaintScope::~CSVGPaintScope()
{
    if (--t_paint.depth == 0)
        t_paint.plain = false;
}

CSVGWholeDraws::CSVGWholeDraws()
    : m_unfinished(t_paint.unfinishedDraws)
{
    ++t_paint.whole;
}

CSVGWholeDraws::~CSVGWholeDraws()
{
    --t_paint.whole;
}

bool CSVGWholeDraws::LeftUnfinished() const
{
    return t_paint.unfinishedDraws != m_unfinished;
}

bool CSVGPaintScope::ShouldPaintAgain()
{
    // Each paint asked for draws a raster further or makes one; a picture
    // shown at more sizes than it keeps rasters for would make rasters in
    // every paint: the paints asked in a row are bounded too.
    constexpr int kMostInARow = 256;
    thread_local int inARow = 0;
    if (!m_outer)
        return false;
    if (!t_paint.unfinished || !t_paint.progressed) {
        inARow = 0;
        return false;
    }
    return ++inARow <= kMostInARow;
}

double CSVGPaintScope::GetBudgetLeft()
{
    return t_paint.depth > 0 ? t_paint.left : SVG::kMaxDrawCost;
}

void CNanoSVGImage::TellRefusedRaster(int width, int height) const
{
    const std::shared_ptr<Velk::System::CContentPixelAccount> account = Velk::System::GetContentPixelAccount();
    if (!account)
        return;
    const std::string text = (m_name.empty() ? std::string("an SVG picture") : m_name) + ": its raster of " +
                             std::to_string(width) + " x " + std::to_string(height) +
                             " pixels is left out, more than " + std::to_string(account->GetLimit()) +
                             " pixels of pictures decoded for one skin; it is drawn from its vectors at each "
                             "paint, within the draw budget.";
    // The window tells its first refusal, once it has a log (the picture
    // may be drawn for several windows, one after the other).
    account->TellRefusal(text);
}

bool CNanoSVGImage::DrawFromRaster(const SRasterKey& key, int width, int height, double x0, double y0, double kx,
                                   double ky, bool onlyIfDear, const std::function<void(void*)>& show) const
{
    const double scale = std::sqrt(key.sx * key.sy);
    std::shared_ptr<SRasterEntry> entry = m_rasters->Find(key);
    if (!entry) {
        const double cost = SVG::MeasureDrawCost(*m_image, scale);
        const bool dear = cost > kMaxSVGRedrawCost;
        if (onlyIfDear && !dear)
            return false;
        const std::shared_ptr<CContentPixelAccount> account = m_rasters->WindowAccount();
        // Once what the window's pictures may draw is spent, a picture cheap
        // to draw is drawn from its vectors at each paint, and a dear one
        // without a raster yet stays out.
        if (account && !m_image->shapes.empty()) {
            const double windowLeft = WindowDrawLeft(account.get());
            if (!dear && cost > windowLeft)
                return false;
            if (dear && SVG::CountShapesWithin(*m_image, scale, windowLeft) == 0) {
                TellWindowDrawSpent(*account, m_name);
                if (t_paint.plain && t_paint.whole == 0)
                    show(nullptr);
                return true;
            }
        }
        // A paint with no room left for its first shape makes no raster: the
        // picture waits for the next.
        if (t_paint.depth > 0 &&
            SVG::CountShapesWithin(*m_image, scale,
                                   std::max(0.0, RasterAllowance(*m_image, scale, 0,
                                                                 WindowDrawLeft(account.get())))) == 0 &&
            SVG::CountShapesWithin(*m_image, scale, SVG::kMaxDrawCost) > 0) {
            ++t_paint.unfinishedDraws;
            t_paint.unfinished = true;
            TellPaintBudget();
            if (t_paint.plain && t_paint.whole == 0)
                show(nullptr);
            return true;
        }
        if (account ? !Velk::Platform::IsImageSizeAllowed(width, height)
                    : uint64_t(width) * uint64_t(height) > kMaxSVGRasterPixels)
            return false;
        // A mask or transparency read of a dear picture no paint has drawn
        // yet (one off the window, hidden or not shown yet) makes no raster
        // it may have: nothing is drawn or held for it until a paint shows
        // it, and what read it is made again.
        if (dear && t_paint.depth == 0 && t_paint.whole > 0) {
            CRasterHold room;
            if (room.Take(account, width, height)) {
                ++t_paint.unfinishedDraws;
                return true;
            }
        }
        auto made = std::make_shared<SRasterEntry>();
        if (!m_rasters->Reserve(account, width, height, made->hold)) {
            if (dear)
                TellRefusedRaster(width, height);
            return false;
        }
        made->surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        if (cairo_surface_status(made->surface.get()) != CAIRO_STATUS_SUCCESS)
            return false;
        made->key = key;
        made->x0 = x0, made->y0 = y0, made->kx = kx, made->ky = ky;
        made->scale = scale;
        made->dear = dear;
        made->end = SVG::CountShapesWithin(*m_image, scale, PictureDrawBound(account.get()));
        if (made->end < m_image->shapes.size())
            NoteFirstCut(m_drawnWhenCut, made->end);
        entry = m_rasters->Keep(std::move(made));
    }
    const std::lock_guard lock(entry->lock);
    if (entry->next < entry->end)
        DrawFurther(*entry);
    if (entry->next < entry->end) {
        ++t_paint.unfinishedDraws;
        if (t_paint.depth > 0)
            t_paint.unfinished = true;
    }
    // A paint shows a raster only whole; what is kept (a mask, a hit test)
    // reads it as far as it is drawn.
    const bool whole = entry->next >= entry->end && entry->end >= m_image->shapes.size();
    show(whole || !t_paint.plain || t_paint.whole > 0 ? entry->surface.get() : nullptr);
    return true;
}

void CNanoSVGImage::DrawFurther(SRasterEntry& entry) const
{
    const bool inPaint = t_paint.depth > 0;
    // Outside a paint, a picture's own budget at a time; a draw into what
    // is kept (a hit test's tile, a transparency read) takes the raster as
    // far as the paints drew it, but for a picture cheap to draw: many dear
    // pictures would cost their sum before the window shows.
    if (!inPaint && t_paint.whole > 0 && (entry.next > 0 || entry.dear))
        return;
    // All the window's pictures draw into their rasters within what the
    // window may draw in all, the first share of each as the rest, whatever
    // draws them (see CRasters::WindowAccount).
    std::shared_ptr<CContentPixelAccount> account = m_rasters->WindowAccount();
    if (!account)
        account = entry.hold.GetAccount();
    const double windowLeft = WindowDrawLeft(account.get());
    const double allowance = inPaint ? RasterAllowance(*m_image, entry.scale, entry.next, windowLeft)
                                     : std::min(SVG::kMaxDrawCost, windowLeft);
    double cost = 0.0;
    const size_t end =
        std::min(entry.end, SVG::CountShapesWithin(*m_image, entry.scale, std::max(0.0, allowance), entry.next, &cost));
    if (end == entry.next) {
        // What is left waits for a paint with room for the next shape,
        // unless none has: then the picture stays as far as it is drawn.
        if (account && SVG::CountShapesWithin(*m_image, entry.scale, windowLeft, entry.next) == entry.next) {
            entry.end = entry.next;
            TellWindowDrawSpent(*account, m_name);
        } else if (SVG::CountShapesWithin(*m_image, entry.scale, SVG::kMaxDrawCost, entry.next) == entry.next) {
            entry.end = entry.next;
        } else if (inPaint) {
            TellPaintBudget();
        }
        if (entry.end == entry.next && entry.end < m_image->shapes.size())
            NoteFirstCut(m_drawnWhenCut, entry.end);
        return;
    }
    cairo_t* cr = cairo_create(entry.surface.get());
    cairo_translate(cr, entry.x0, entry.y0);
    cairo_scale(cr, entry.kx, entry.ky);
    m_vectorDraws.fetch_add(1, std::memory_order_relaxed);
    const bool checking = m_checks && !m_checking.test_and_set(std::memory_order_acquire);
    const size_t replaced =
        SVG::DrawShapeRange(cr, *m_image, entry.next, end, checking ? m_checks.get() : nullptr);
    if (checking)
        m_checking.clear(std::memory_order_release);
    if (replaced > 0)
        m_replacedPaints.store(true, std::memory_order_relaxed);
    cairo_destroy(cr);
    cairo_surface_flush(entry.surface.get());
    entry.next = end;
    if (inPaint) {
        t_paint.left -= cost;
        t_paint.rasterLeft -= cost;
        t_paint.progressed = true;
    }
    SpendWindowDraw(account.get(), cost);
    if (end < entry.end && account &&
        SVG::CountShapesWithin(*m_image, entry.scale, std::max(0.0, windowLeft - cost), end) == end) {
        // The window's drawing is spent: no paint is asked for it.
        entry.end = end;
        TellWindowDrawSpent(*account, m_name);
    } else if (end < entry.end && inPaint) {
        TellPaintBudget();
    }
    if (end == entry.end && end < m_image->shapes.size())
        NoteFirstCut(m_drawnWhenCut, end);
}

bool CNanoSVGImage::DrawRaster(void* context) const
{
    auto* cr = static_cast<cairo_t*>(context);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double ox = 0.0, oy = 0.0, dx = 1.0, dy = 1.0;
    cairo_surface_t* target = cairo_get_group_target(cr);
    cairo_surface_get_device_offset(target, &ox, &oy);
    cairo_surface_get_device_scale(target, &dx, &dy);
    if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || m.xy != 0.0 || m.yx != 0.0 || !(m.xx > 0.0) ||
        !(m.yy > 0.0))
        return DrawPlacedRaster(cr);
    const double sx = m.xx * dx, sy = m.yy * dy;
    const double x0 = m.x0 * dx + ox, y0 = m.y0 * dy + oy;
    const double left = std::floor(x0), top = std::floor(y0);
    const SRasterKey key {sx, sy, x0 - left, y0 - top};
    const double width = std::ceil(key.fx + m_image->width * sx), height = std::ceil(key.fy + m_image->height * sy);
    if (!std::isfinite(left) || !std::isfinite(top) || !(dx > 0.0) || !(dy > 0.0) || !(width >= 1.0) ||
        !(height >= 1.0) || !(width <= double(Velk::Platform::kMaxImageSide)) ||
        !(height <= double(Velk::Platform::kMaxImageSide)))
        return false;
    // Larger than a raster every picture keeps: only when it is dear.
    const bool large = width * height > double(kMaxSVGRasterPixels);
    return DrawFromRaster(key, int(width), int(height), key.fx, key.fy, sx, sy, large, [&](void* surface) {
        // One raster pixel on each device pixel.
        cairo_save(cr);
        cairo_matrix_t place;
        cairo_matrix_init(&place, 1.0 / dx, 0.0, 0.0, 1.0 / dy, (left - ox) / dx, (top - oy) / dy);
        cairo_set_matrix(cr, &place);
        if (!surface) {
            DrawPlaceholder(cr, width, height);
            cairo_restore(cr);
            return;
        }
        cairo_set_source_surface(cr, static_cast<cairo_surface_t*>(surface), 0.0, 0.0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_restore(cr);
    });
}

bool CNanoSVGImage::DrawPlacedRaster(void* context) const
{
    auto* cr = static_cast<cairo_t*>(context);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double dx = 1.0, dy = 1.0;
    cairo_surface_get_device_scale(cairo_get_group_target(cr), &dx, &dy);
    // Device pixels per picture pixel along each of the picture's sides.
    const double sx = std::hypot(m.xx * dx, m.yx * dy), sy = std::hypot(m.xy * dx, m.yy * dy);
    if (!(sx > 0.0) || !(sy > 0.0) || !std::isfinite(sx) || !std::isfinite(sy) || !(dx > 0.0) || !(dy > 0.0))
        return false;
    const double width = std::ceil(m_image->width * sx), height = std::ceil(m_image->height * sy);
    if (!(width >= 1.0) || !(height >= 1.0) || !(width <= double(Velk::Platform::kMaxImageSide)) ||
        !(height <= double(Velk::Platform::kMaxImageSide)))
        return false;
    // A phase of -1: the raster is placed through the context's transform.
    const SRasterKey key {sx, sy, -1.0, -1.0};
    return DrawFromRaster(key, int(width), int(height), 0.0, 0.0, width / m_image->width, height / m_image->height,
                          true, [&](void* surface) {
                              // Within the picture's box only, as its shapes would be.
                              cairo_save(cr);
                              cairo_scale(cr, m_image->width / width, m_image->height / height);
                              if (!surface) {
                                  DrawPlaceholder(cr, width, height);
                                  cairo_restore(cr);
                                  return;
                              }
                              cairo_set_source_surface(cr, static_cast<cairo_surface_t*>(surface), 0.0, 0.0);
                              cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
                              cairo_new_path(cr);
                              cairo_rectangle(cr, 0.0, 0.0, width, height);
                              cairo_fill(cr);
                              cairo_restore(cr);
                          });
}

void ReportSVGDrawBudget(const char* path, const IConstSVGImage& image, double scale)
{
    const auto* nano = dynamic_cast<const CNanoSVGImage*>(&image);
    const SVG::CParsedImage* parsed = nano ? nano->GetParsedImage() : nullptr;
    if (!parsed || !Velk::System::GetContentReadContext())
        return;
    // Drawn from a raster over several paints, up to the picture's bound.
    const std::shared_ptr<CContentPixelAccount> account = Velk::System::GetContentPixelAccount();
    const size_t drawn = SVG::CountShapesWithin(*parsed, scale, PictureDrawBound(account.get()));
    if (drawn >= parsed->shapes.size())
        return;
    // For a window, once: its pictures share one budget, and a skin of many
    // such pictures would say the same of each.
    if (account && !account->ClaimTopic(CContentPixelAccount::kSvgBoundTopic))
        return;
    std::string text = "drawing it whole would take too long; only its first " + std::to_string(drawn) + " of " +
                       std::to_string(parsed->shapes.size()) + " shapes are drawn.";
    if (account && account->GetDrawLimit() < CContentPixelAccount::kNoDrawLimit)
        text += " The window's SVG pictures draw for " + FormatSeconds(account->GetDrawLimit()) +
                " in all, a picture past it shows plainly; others cut like this one are not named.";
    Velk::System::ReportContentPicture(path ? path : "", text);
}

size_t DrawSVGShapes(const SVG::CParsedImage& image, IDrawSurface& surface, SVG::CGradientChecks* checks)
{
    if (auto* context = static_cast<cairo_t*>(surface.GetInterface(kCairoContextInterfaceId)))
        return SVG::DrawShapes(context, image, checks);
    return 0;
}

HBITMAP RasterizeSVGImage(const IConstSVGImage& image, double scale, bool* hasAlpha)
{
    if (hasAlpha)
        *hasAlpha = true;
    const double width = image.GetWidth(), height = image.GetHeight();
    const int w = RoundHalfAway(width * scale), h = RoundHalfAway(height * scale);
    if (w < 1 || h < 1)
        return nullptr;
    HBITMAP bitmap = CreateTopDownDIBSection(Velk::Core::C2DSize(w, h), 32);
    if (!bitmap)
        return nullptr;
    CBitmapAdapter adapter(bitmap);
    if (IDrawSurface* surface = adapter.CreateDrawSurface()) {
        surface->GetTransform().Scale(w / width, h / height);
        // The bitmap is the raster: the picture keeps none of its own for it.
        if (const auto* nano = dynamic_cast<const CNanoSVGImage*>(&image)) {
            nano->DrawCopy(*surface);
        } else {
            const CSVGWholeDraws kept;
            image.Draw(*surface);
        }
        delete surface;
    }
    if (hasAlpha) {
        const auto* pixels = static_cast<const uint32_t*>(adapter.GetPixels());
        bool anyAlpha = !pixels;
        for (size_t i = 0; pixels && i < size_t(w) * size_t(h) && !anyAlpha; ++i)
            anyAlpha = (pixels[i] >> 24) != 0xFF;
        *hasAlpha = anyAlpha;
    }
    return adapter.ReleaseHandle();
}

HBITMAP RasterizeSVGFile(const char* path, double scale, bool* hasAlpha)
{
    std::unique_ptr<IConstSVGImage> image(LoadSVGFile(path));
    if (!image || !ChargeSVGRaster(path, *image, scale)) {
        if (hasAlpha)
            *hasAlpha = true;
        return nullptr;
    }
    return RasterizeSVGImage(*image, scale, hasAlpha);
}

bool ChargeSVGRaster(const char* path, const IConstSVGImage& image, double scale)
{
    return ChargeScaledPixels(path, image.GetWidth(), image.GetHeight(), scale);
}

size_t CountReplacedPaints(const IConstSVGImage& image, double scale)
{
    const auto* nano = dynamic_cast<const CNanoSVGImage*>(&image);
    const SVG::CParsedImage* parsed = nano ? nano->GetParsedImage() : nullptr;
    if (!parsed || !(image.GetWidth() > 0 && image.GetHeight() > 0))
        return 0;
    if (!HasGradients(*parsed))
        return 0;
    // Whether cairo can draw a gradient depends on the transform only: one
    // pixel of the picture drawn at the scale tells.
    const int w = RoundHalfAway(image.GetWidth() * scale), h = RoundHalfAway(image.GetHeight() * scale);
    if (w < 1 || h < 1)
        return 0;
    CDIBBitmap probe(Velk::Core::C2DSize(1, 1), 32);
    std::unique_ptr<IDrawSurface> surface(probe.CreateDrawSurface());
    if (!surface)
        return 0;
    surface->GetTransform().Scale(w / image.GetWidth(), h / image.GetHeight());
    return DrawSVGShapes(*parsed, *surface);
}

std::string DescribeCutGradients(const SVG::CParsedImage& image)
{
    if (image.cutGradients == 0)
        return std::string();
    const std::string most = std::to_string(SVG::kMostKeptGradientStops);
    if (image.cutGradients == 1)
        return "a gradient of " + std::to_string(image.mostStopsCut) +
               " stops is drawn with those that can show (at most " + most + ").";
    return std::to_string(image.cutGradients) + " gradients of up to " + std::to_string(image.mostStopsCut) +
           " stops are drawn with those that can show (at most " + most + " each).";
}

IConstSVGImage* LoadSVGFile(const char* path)
{
    std::string reason;
    auto parsed = SVG::ParseFile(path, "px", 96.0f, 0, &reason);
    if (parsed && parsed->cutGradients > 0)
        Velk::System::ReportContentPicture(path, DescribeCutGradients(*parsed));
    if (!parsed) {
        // A picture that is there but cannot be drawn (past a limit, not
        // well-formed) is named with why; a missing one is left out silently,
        // as a missing bitmap is.
        if (!reason.empty() && reason.rfind("cannot open", 0) != 0)
            Velk::System::ReportContentPicture(path, "the picture is left out: " + reason + ".");
        return nullptr;
    }
    auto* image = new CNanoSVGImage(std::move(parsed));
    image->SetName("'" + Velk::System::PrintablePath(path ? path : "") + "'");
    return image;
}

IConstSVGImage* ParseSVGText(const char* text, uint32_t currentColor)
{
    if (!text)
        return nullptr;
    auto parsed = SVG::Parse(std::string_view(text, std::strlen(text)), "px", 96.0f, currentColor);
    return parsed ? new CNanoSVGImage(std::move(parsed)) : nullptr;
}

} // namespace Velk::Graphics
