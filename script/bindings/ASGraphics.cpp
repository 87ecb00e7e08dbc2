// "Vk::Graphics": drawing from scripts, on the surface a skin is drawing or
// on bitmaps that scripts make or load.

#include "core/files/ContentReads.h"
#include "core/geometry/C2DSize.h"
#include "graphics/bitmaps/CBitmap.h"
#include "graphics/bitmaps/GdiUtilities.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/images/SVGImages.h"
#include "graphics/surface/CairoWin32Binding.h"
#include "graphics/surface/IDrawSurface.h"
#include "graphics/surface/PathCost.h"
#include "script/bindings/ScriptLibraries.h"
#include "script/bindings/ScriptMemory.h"
#include "script/engine/ASCallingConvention.h"
#include "script/engine/CASEngine.h"
#include "script/engine/ScriptAccess.h"

#include <angelscript.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace Velk::AngelScriptEngine {

using namespace AngelScript;
namespace G = Velk::Graphics;

namespace {

// Bitmaps beyond what cairo can draw are refused rather than allocated.
constexpr int kMaxBitmapSide = 32767;

const char* const kStaleContext = "Drawing context used after its drawing ended";
// What a script thread is refused: the skin's own drawing.
const char* const kSkinSurface = "Vk::Graphics::GetCurrentContext()";

struct CXYCoordinates
{
    double x;
    double y;
};

struct CRectangle
{
    CXYCoordinates origin;
    CXYCoordinates size;
};

using PixelShare = std::shared_ptr<Velk::System::CContentPixelAccount>;

// A counted holder of one bitmap. Contexts built on it share its pixels, and
// with them the share of the skin's pixel budget they take.
class CBitmapHolder
{
public:
    explicit CBitmapHolder(G::ISharedBitmap* bitmap, PixelShare pixels = nullptr)
        : m_bitmap(bitmap)
        , m_pixels(std::move(pixels))
    {
    }
    void AddRef() { ++m_refCount; }
    void Release()
    {
        if (--m_refCount == 0)
            delete this;
    }
    G::ISharedBitmap& Bitmap() const { return *m_bitmap; }
    const PixelShare& Pixels() const { return m_pixels; }

private:
    std::atomic<int> m_refCount {1};
    std::unique_ptr<G::ISharedBitmap> m_bitmap;
    PixelShare m_pixels;
};

// The pixels a script's bitmap takes, in a share of the skin window's budget
// (see CASEngine::GetPixelAccount) given back with the bitmap. While a
// picture loads it is the thread's read context: the script's own rule
// placed the file, only the pixels are counted here.
class CScriptPixels : public Velk::System::IContentReadContext
{
public:
    // shown: the picture as the script named it.
    CScriptPixels(CASEngine* engine, std::string shown)
        : m_engine(engine)
        , m_shown(std::move(shown))
        , m_account(engine ? engine->GetPixelAccount() : nullptr)
        , m_share(m_account ? std::make_shared<Velk::System::CContentPixelAccount>(m_account) : nullptr)
    {
    }

    // Counts a bitmap a script makes; false (told once) past the budget.
    bool Charge(uint64_t width, uint64_t height)
    {
        const bool charged = ChargeDecodedPixels(m_shown, width, height, true);
        Tell();
        return charged;
    }
    // Logs the refusal a load met, once the load is over: a load that let
    // the engine go may outlive the wrapper, so the line goes to the
    // wrapper the engine has then, if any.
    void Tell(asIScriptEngine* engine = nullptr)
    {
        if (m_refusal.empty())
            return;
        CASEngine* wrapper = engine ? CASEngine::FromEngine(engine) : m_engine;
        if (wrapper)
            wrapper->LogMessage(1, m_refusal.c_str());
        m_refusal.clear();
    }
    // The share for the bitmap made (null when nothing is counted).
    PixelShare TakeShare() { return std::move(m_share); }

    const std::vector<std::string>& GetReadableFolders() const override
    {
        static const std::vector<std::string> none;
        return none;
    }
    bool ChargeDecodedPixels(const std::string&, uint64_t width, uint64_t height, bool) override
    {
        if (!m_share || m_share->Charge(width, height))
            return true;
        // Once for the window: a script that asks again and again is not
        // told again and again.
        if (m_share->ClaimRefusalReport())
            m_refusal = m_share->DescribeRefusal(m_shown, width, height);
        return false;
    }
    void ReportPicture(const std::string&, const std::string&) override {}
    std::shared_ptr<Velk::System::IContentReadContext> Retain() override { return nullptr; }
    PixelShare GetPixelAccount() override { return m_share; }
    bool ConfinesReads() const override { return false; }

private:
    CASEngine* m_engine;
    const std::string m_shown;
    PixelShare m_account;
    PixelShare m_share;
    std::string m_refusal;
};

// A counted holder of a drawing surface: owned when built on a bitmap (with
// a share of the bitmap's pixels, so that it never draws into freed
// memory), or the skin's current surface, valid only while that surface is
// current.
class CDrawSurfaceWrapper
{
public:
    CDrawSurfaceWrapper(G::IDrawSurface* surface, G::ISharedBitmap* bitmap, PixelShare pixels)
        : m_bitmap(bitmap)
        , m_pixels(std::move(pixels))
        , m_surface(surface)
        , m_owned(true)
    {
    }
    explicit CDrawSurfaceWrapper(G::IDrawSurface* current)
        : m_surface(current)
        , m_owned(false)
    {
    }
    CDrawSurfaceWrapper(const CDrawSurfaceWrapper&) = delete;
    CDrawSurfaceWrapper& operator=(const CDrawSurfaceWrapper&) = delete;

    void AddRef() { ++m_refCount; }
    void Release()
    {
        if (--m_refCount == 0)
            delete this;
    }

    // The surface; null, with a script exception, when a current surface
    // is no longer current.
    G::IDrawSurface* Surface() const
    {
        // The skin's surface is drawn on the skin's thread.
        if (!m_owned && RefuseOnScriptThread(kSkinSurface))
            return nullptr;
        if (!m_owned && G::GetCurrentDrawSurface() != m_surface) {
            RaiseScriptException(kStaleContext);
            return nullptr;
        }
        return m_surface;
    }

private:
    ~CDrawSurfaceWrapper()
    {
        if (m_owned)
            delete m_surface;
    }

    std::atomic<int> m_refCount {1};
    std::unique_ptr<G::ISharedBitmap> m_bitmap;
    PixelShare m_pixels;
    G::IDrawSurface* m_surface;
    bool m_owned;
};

// A counted holder of a pattern; it keeps its context (and so its surface)
// alive, as patterns belong to the surface that made them.
class CDrawPatternWrapper
{
public:
    CDrawPatternWrapper(G::IDrawPattern* pattern, CDrawSurfaceWrapper& context)
        : m_pattern(pattern)
        , m_context(&context)
    {
        context.AddRef();
    }
    CDrawPatternWrapper(const CDrawPatternWrapper&) = delete;
    CDrawPatternWrapper& operator=(const CDrawPatternWrapper&) = delete;
    virtual ~CDrawPatternWrapper()
    {
        m_pattern.reset();
        m_context->Release();
    }

    void AddRef() { ++m_refCount; }
    void Release()
    {
        if (--m_refCount == 0)
            delete this;
    }

    G::IDrawPattern* Pattern() const { return m_context->Surface() ? m_pattern.get() : nullptr; }

private:
    std::atomic<int> m_refCount {1};
    std::unique_ptr<G::IDrawPattern> m_pattern;
    CDrawSurfaceWrapper* m_context;
};

class CGradientDrawPatternWrapper : public CDrawPatternWrapper
{
public:
    CGradientDrawPatternWrapper(G::IGradientDrawPattern* pattern, CDrawSurfaceWrapper& context)
        : CDrawPatternWrapper(pattern, context)
        , m_gradient(pattern)
    {
    }
    G::IGradientDrawPattern* Gradient() const { return Pattern() ? m_gradient : nullptr; }

private:
    G::IGradientDrawPattern* m_gradient;
};

// Bitmaps

template <class T>
void AddRefOf(T* object)
{
    object->AddRef();
}

template <class T>
void ReleaseOf(T* object)
{
    object->Release();
}

int BitmapWidth(CBitmapHolder* bitmap)
{
    return bitmap->Bitmap().GetSize().width;
}

int BitmapHeight(CBitmapHolder* bitmap)
{
    return bitmap->Bitmap().GetSize().height;
}

CDrawSurfaceWrapper* BuildContext(CBitmapHolder* bitmap)
{
    std::unique_ptr<G::ISharedBitmap> share(bitmap->Bitmap().Clone());
    G::IDrawSurface* surface = share ? share->CreateDrawSurface() : nullptr;
    if (!surface)
        return nullptr;
    return new CDrawSurfaceWrapper(surface, share.release(), bitmap->Pixels());
}

// The loaders of the image files, as LoadImageFile picks them by extension;
// the file is opened first where the script may read, and the loader reads
// that very file.
CBitmapHolder* LoadImage(const std::string& path)
{
    asIScriptContext* context = asGetActiveContext();
    if (path.empty() || !context)
        return nullptr;
    const int file = OpenReadableFile(context->GetEngine(), path);
    if (file < 0)
        return nullptr;
    const std::string openedPath = OpenedFilePath(file);
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    HBITMAP handle = nullptr;
    // The script's own rule placed the file: a load running around the
    // script does not confine the descriptor's path again. The pixels are
    // counted from the picture's header, as the path the script gave.
    CASEngine* wrapper = CASEngine::FromEngine(context->GetEngine());
    CScriptPixels pixels(wrapper, path);
    {
        // A decode touches nothing of the engine: a script thread lets the
        // engine go meanwhile, so that a dear picture does not hold the
        // skin's scripts.
        const std::shared_ptr<CScriptExecutionLock> lock =
            wrapper && IsScriptThread() ? wrapper->ShareExecutionLock() : nullptr;
        const CScriptExecutionLock::CRelease unlocked(lock.get());
        const Velk::System::CContentReadContextScope asOpened(&pixels);
        if (extension == ".png")
            handle = G::LoadPNGFile(openedPath.c_str());
        else if (extension == ".svg")
            handle = G::RasterizeSVGFile(openedPath.c_str(), 1.0);
        else
            handle = G::LoadBitmapFile(openedPath.c_str());
    }
    pixels.Tell(context->GetEngine());
    ::close(file);
    return handle ? new CBitmapHolder(new G::CSharedBitmap(handle), pixels.TakeShare()) : nullptr;
}

cairo_status_t AppendToText(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

bool SaveImage(const CBitmapHolder& bitmap, const std::string& path)
{
    if (!CheckWritablePath(path))
        return false;
    cairo_surface_t* surface = G::CreateCairoSourceSurfaceForBitmap(bitmap.Bitmap());
    if (!surface)
        return false;
    std::string png;
    const bool encoded = cairo_surface_write_to_png_stream(surface, &AppendToText, &png) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return encoded && WriteWholeFile(path, png.data(), png.size());
}

CBitmapHolder* CreateBitmap(int width, int height, int format)
{
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide
        || (format != 8 && format != 24 && format != 32))
        return nullptr;
    asIScriptContext* context = asGetActiveContext();
    CASEngine* wrapper = context ? CASEngine::FromEngine(context->GetEngine()) : nullptr;
    if (wrapper && uint64_t(width) * uint64_t(height) * 4 > wrapper->GetMaxObjectBytes()) {
        RaiseScriptException("Bitmap too large");
        return nullptr;
    }
    CScriptPixels pixels(wrapper, "CreateBitmap");
    if (!pixels.Charge(uint64_t(width), uint64_t(height)))
        return nullptr;
    // Its pixels are what the window's scripts keep too.
    std::shared_ptr<void> memory = KeepScriptMemory(size_t(width) * size_t(height) * 4);
    if (!memory)
        return nullptr;
    auto bitmap = std::make_unique<G::CDIBBitmap>(Velk::Core::C2DSize(width, height), format);
    if (!bitmap->GetNativeHandle())
        return nullptr;
    return new CBitmapHolder(bitmap.release(), HoldingScriptMemory(pixels.TakeShare(), std::move(memory)));
}

CDrawSurfaceWrapper* GetCurrentContext()
{
    if (RefuseOnScriptThread(kSkinSurface))
        return nullptr;
    G::IDrawSurface* current = G::GetCurrentDrawSurface();
    return current ? new CDrawSurfaceWrapper(current) : nullptr;
}

// Context

template <class T, T& (G::IDrawSurface::*View)()>
T* ContextView(CDrawSurfaceWrapper* context)
{
    G::IDrawSurface* surface = context->Surface();
    return surface ? &(surface->*View)() : nullptr;
}

template <void (G::IDrawSurface::*Operation)()>
void ContextDo(CDrawSurfaceWrapper* context)
{
    if (G::IDrawSurface* surface = context->Surface())
        (surface->*Operation)();
}

void PaintWithAlpha(double alpha, CDrawSurfaceWrapper* context)
{
    if (G::IDrawSurface* surface = context->Surface())
        surface->PaintWithAlpha(alpha);
}

// Texts drawn or turned into paths: a glyph each byte at most, far more
// than any line a surface shows.
constexpr size_t kMaxDrawnText = 64 * 1024;

bool RefuseLongText(const std::string& text)
{
    if (text.size() <= kMaxDrawnText)
        return false;
    RaiseScriptException(("The text is too long to draw: " + std::to_string(text.size()) + " bytes, at most " +
                          std::to_string(kMaxDrawnText))
                             .c_str());
    return true;
}

void WriteText(const std::string& text, CDrawSurfaceWrapper* context)
{
    if (RefuseLongText(text))
        return;
    if (G::IDrawSurface* surface = context->Surface()) {
        surface->WriteText(text.c_str());
        CountCallWork(text.size() * 256);
    }
}

// A fill or stroke is one call of cairo, which no budget stops once it
// began: its work is estimated from the path first (edges times the rows
// they span), and a path past the bound is refused. A bound is about half a
// second of drawing: fills and strokes of a thousand lines across the whole
// of a large bitmap pass.
constexpr double kMaxPathWork = 2.5e6;
// A unit of path work (a quarter microsecond) as the call work the line
// callback counts (a megabyte about a millisecond).
constexpr double kCallWorkPerPathWork = 256;

enum class EPathDraw
{
    Fill,
    Stroke,
    Clip,
};

template <EPathDraw Kind>
void DrawPath(CDrawSurfaceWrapper* context)
{
    G::IDrawSurface* surface = context->Surface();
    if (!surface)
        return;
    auto* cairo = static_cast<cairo_t*>(surface->GetInterface(G::kCairoContextInterfaceId));
    const double work = !cairo                      ? 0
                        : Kind == EPathDraw::Stroke ? G::EstimatePathStrokeWork(cairo)
                                                    : G::EstimatePathFillWork(cairo);
    if (work > kMaxPathWork) {
        const char* what = Kind == EPathDraw::Fill ? "fill" : Kind == EPathDraw::Stroke ? "stroke" : "clip";
        RaiseScriptException((std::string("The path is too complex to ") + what + ": about " +
                              std::to_string(int64_t(work)) + " units of drawing, at most " +
                              std::to_string(int64_t(kMaxPathWork)) + " (edges times the rows they cross)")
                                 .c_str());
        return;
    }
    switch (Kind) {
    case EPathDraw::Fill: surface->FillPath(); break;
    case EPathDraw::Stroke: surface->StrokePath(); break;
    case EPathDraw::Clip: surface->ClipWithPath(); break;
    }
    CountCallWork(size_t(work * kCallWorkPerPathWork));
}

// Views

void PathText(const std::string& text, G::IDrawPath* path)
{
    if (RefuseLongText(text))
        return;
    path->Text(text.c_str());
    CountCallWork(text.size() * 256);
}

void SelectBitmap(const CBitmapHolder& bitmap, double x, double y, int extend, int filter, G::IDrawPatternSelect* select)
{
    select->SetBitmap(&bitmap.Bitmap(), x, y, G::PatternExtend(extend), G::PatternFilter(filter));
}

// The factory view of a context is the context itself, so that the
// patterns it makes can hold the context.
CDrawSurfaceWrapper* ContextSelf(CDrawSurfaceWrapper* context)
{
    return context->Surface() ? context : nullptr;
}

CDrawPatternWrapper* WrapPattern(G::IDrawPattern* pattern, CDrawSurfaceWrapper& context)
{
    return pattern ? new CDrawPatternWrapper(pattern, context) : nullptr;
}

CDrawPatternWrapper* NewRGB(double r, double g, double b, CDrawSurfaceWrapper* context)
{
    G::IDrawSurface* surface = context->Surface();
    return surface ? WrapPattern(surface->GetPatterns().NewRGB(r, g, b), *context) : nullptr;
}

CDrawPatternWrapper* NewRGBA(double r, double g, double b, double a, CDrawSurfaceWrapper* context)
{
    G::IDrawSurface* surface = context->Surface();
    return surface ? WrapPattern(surface->GetPatterns().NewRGBA(r, g, b, a), *context) : nullptr;
}

CGradientDrawPatternWrapper* WrapGradient(G::IGradientDrawPattern* pattern, CDrawSurfaceWrapper& context)
{
    return pattern ? new CGradientDrawPatternWrapper(pattern, context) : nullptr;
}

CGradientDrawPatternWrapper* NewLinearGradient(double x0, double y0, double x1, double y1,
                                               CDrawSurfaceWrapper* context)
{
    G::IDrawSurface* surface = context->Surface();
    return surface ? WrapGradient(surface->GetPatterns().NewLinearGradient(x0, y0, x1, y1), *context) : nullptr;
}

CGradientDrawPatternWrapper* NewRadialGradient(double cx0, double cy0, double radius0, double cx1, double cy1,
                                               double radius1, CDrawSurfaceWrapper* context)
{
    G::IDrawSurface* surface = context->Surface();
    return surface ? WrapGradient(surface->GetPatterns().NewRadialGradient(cx0, cy0, radius0, cx1, cy1, radius1),
                                  *context)
                   : nullptr;
}

template <void (G::IDrawPattern::*Operation)()>
void PatternDo(CDrawPatternWrapper* wrapper)
{
    if (G::IDrawPattern* pattern = wrapper->Pattern())
        (pattern->*Operation)();
}

void PatternExtend(int extend, CDrawPatternWrapper* wrapper)
{
    if (G::IDrawPattern* pattern = wrapper->Pattern())
        pattern->SetExtend(G::PatternExtend(extend));
}

void PatternFilter(int filter, CDrawPatternWrapper* wrapper)
{
    if (G::IDrawPattern* pattern = wrapper->Pattern())
        pattern->SetFilter(G::PatternFilter(filter));
}

void AddStopRGB(double offset, double r, double g, double b, CGradientDrawPatternWrapper* wrapper)
{
    if (G::IGradientDrawPattern* gradient = wrapper->Gradient())
        gradient->AddColorStopRGB(offset, r, g, b);
}

void AddStopRGBA(double offset, double r, double g, double b, double a, CGradientDrawPatternWrapper* wrapper)
{
    if (G::IGradientDrawPattern* gradient = wrapper->Gradient())
        gradient->AddColorStopRGBA(offset, r, g, b, a);
}

// Fonts

void SelectFontFace(const std::string& family, int slant, int weight, G::IDrawFont* font)
{
    font->SelectFontFace(family.c_str(), G::FontSlant(slant), G::FontWeight(weight));
}

CXYCoordinates GetTextSize(const std::string& text, int mode, G::IDrawFont* font)
{
    if (RefuseLongText(text))
        return {};
    const G::DoubleSize size = font->GetTextSize(text.c_str(), G::TextExtentMode(mode));
    return {size.width, size.height};
}

CRectangle GetTextExtents(const std::string& text, int mode, G::IDrawFont* font)
{
    if (RefuseLongText(text))
        return {};
    const G::DoubleRectangle r = font->GetTextExtents(text.c_str(), G::TextExtentMode(mode));
    return {{r.x, r.y}, {r.width, r.height}};
}

void SetLineWidth(double width, G::IDrawSettings* settings)
{
    settings->SetLineWidth(width);
}

void SetBlendMode(int mode, G::IDrawSettings* settings)
{
    settings->SetOperator(G::DrawOperator(mode));
}

struct CEnum
{
    const char* type;
    std::initializer_list<std::pair<const char*, int>> values;
};

bool RegisterEnums(asIScriptEngine* e)
{
    const CEnum enums[] = {
        {"PatternExtend", {{"kExtendNone", 0}, {"kExtendRepeat", 1}, {"kExtendReflect", 2}, {"kExtendPad", 3}}},
        {"PatternFilter",
         {{"kFilterFast", 0}, {"kFilterGood", 1}, {"kFilterBest", 2}, {"kFilterNearest", 3}, {"kFilterBilinear", 4},
          {"kFilterGaussian", 5}}},
        {"FontSlant", {{"kFontSlantNormal", 0}, {"kFontSlantItalic", 1}}},
        {"FontWeight", {{"kFontWeightNormal", 0}, {"kFontWeightBold", 1}}},
        {"TextExtentMode", {{"kTextBoundaries", 0}, {"kTextAsTypographicLine", 1}}},
        {"EPixelFormat", {{"k8Bits", 8}, {"k24Bits", 24}, {"k32Bits", 32}}},
        {"BlendMode",
         {{"kDrawOpOver", 2}, {"kDrawOpXor", 11}, {"kDrawOpAdd", 12}, {"kDrawOpMultiply", 14},
          {"kDrawOpDifference", 23}}},
    };
    bool ok = true;
    for (const CEnum& item : enums) {
        ok &= e->RegisterEnum(item.type) >= 0;
        for (const auto& [name, value] : item.values)
            ok &= e->RegisterEnumValue(item.type, name, value) >= 0;
    }
    return ok;
}

// A reference type with counting behaviours.
template <class T>
bool RegisterCounted(asIScriptEngine* e, const char* type)
{
    bool ok = e->RegisterObjectType(type, 0, asOBJ_REF) >= 0;
    ok &= RegisterBehaviour(e, type, asBEHAVE_ADDREF, "void f()", ObjLast<&AddRefOf<T>>()) >= 0;
    ok &= RegisterBehaviour(e, type, asBEHAVE_RELEASE, "void f()", ObjLast<&ReleaseOf<T>>()) >= 0;
    return ok;
}

} // namespace

bool RegisterGraphicsBinding(asIScriptEngine* e)
{
    const std::string saved = e->GetDefaultNamespace() ? e->GetDefaultNamespace() : "";
    bool ok = e->SetDefaultNamespace("Vk::Graphics") >= 0;
    ok &= RegisterEnums(e);

    const asDWORD plainData =
        asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS | asOBJ_APP_CLASS_ALLFLOATS | asOBJ_APP_CLASS_ALIGN8;
    ok &= e->RegisterObjectType("XYCoordinates", sizeof(CXYCoordinates), plainData) >= 0;
    ok &= e->RegisterObjectProperty("XYCoordinates", "double x", int(offsetof(CXYCoordinates, x))) >= 0;
    ok &= e->RegisterObjectProperty("XYCoordinates", "double y", int(offsetof(CXYCoordinates, y))) >= 0;
    ok &= e->RegisterObjectType("Rectangle", sizeof(CRectangle), plainData) >= 0;
    ok &= e->RegisterObjectProperty("Rectangle", "XYCoordinates origin", int(offsetof(CRectangle, origin))) >= 0;
    ok &= e->RegisterObjectProperty("Rectangle", "XYCoordinates size", int(offsetof(CRectangle, size))) >= 0;

    ok &= RegisterCounted<CBitmapHolder>(e, "Bitmap");
    ok &= RegisterMethod(e, "Bitmap", "int get_width()const", ObjLast<&BitmapWidth>()) >= 0;
    ok &= RegisterMethod(e, "Bitmap", "int get_height()const", ObjLast<&BitmapHeight>()) >= 0;
    ok &= RegisterGlobal(e, "Bitmap@ LoadImageFile(const string& filePath)", Function<&LoadImage>()) >= 0;
    ok &= RegisterGlobal(e, "bool SaveImageFile(const Bitmap& bmp,const string& filePath)", Function<&SaveImage>()) >= 0;
    ok &= RegisterGlobal(e, "Bitmap@  CreateBitmap(int width,int height,EPixelFormat format=Vk::Graphics::k32Bits)",
                         Function<&CreateBitmap>())
          >= 0;

    // The surface's views: no counting, and no handles either, so that no
    // script keeps one beyond the surface it belongs to.
    const asDWORD view = asOBJ_REF | asOBJ_NOHANDLE;
    ok &= e->RegisterObjectType("DrawSettings", 0, view) >= 0;
    ok &= RegisterMethod(e, "DrawSettings", "void set_lineWidth(double x)", ObjLast<&SetLineWidth>()) >= 0;
    ok &= RegisterMethod(e, "DrawSettings", "void set_blendMode(BlendMode x)", ObjLast<&SetBlendMode>()) >= 0;

    ok &= e->RegisterObjectType("DrawPath", 0, view) >= 0;
    using P = G::IDrawPath;
    ok &= RegisterMethod(e, "DrawPath", "void MoveTo(double x,double y)", Method<&P::MoveTo>()) >= 0;
    ok &= RegisterMethod(e, "DrawPath", "void RelMoveTo(double dx,double dy)", Method<&P::RelMoveTo>()) >= 0;
    ok &= RegisterMethod(e, "DrawPath", "void LineTo(double x,double y)", Method<&P::LineTo>()) >= 0;
    ok &= RegisterMethod(e, "DrawPath", "void CurveTo(double x1,double y1,double x2, double y2,double x3, double y3)",
                         Method<&P::CurveTo>())
          >= 0;
    ok &= RegisterMethod(e, "DrawPath", "void RelLineTo(double x,double y)", Method<&P::RelLineTo>()) >= 0;
    ok &= RegisterMethod(e, "DrawPath",
                         "void RelCurveTo(double x1,double y1,double x2, double y2,double x3, double y3)",
                         Method<&P::RelCurveTo>())
          >= 0;
    ok &= RegisterMethod(e, "DrawPath", "void Arc(double xc,double yc,double radius, double angle1,double angle2)",
                         Method<&P::Arc>())
          >= 0;
    ok &= RegisterMethod(e, "DrawPath",
                         "void ArcNegative(double xc,double yc,double radius, double angle1,double angle2)",
                         Method<&P::ArcNegative>())
          >= 0;
    ok &= RegisterMethod(e, "DrawPath", "void Rectangle(double x1,double y1,double w, double h)", Method<&P::Rectangle>())
          >= 0;
    ok &= RegisterMethod(e, "DrawPath", "void Text(const string&)", ObjLast<&PathText>()) >= 0;
    ok &= RegisterMethod(e, "DrawPath", "void NewSubPath()", Method<&P::NewSubPath>()) >= 0;
    ok &= RegisterMethod(e, "DrawPath", "void Close()", Method<&P::Close>()) >= 0;
    ok &= RegisterMethod(e, "DrawPath", "void Clear()", Method<&P::Clear>()) >= 0;

    ok &= e->RegisterObjectType("DrawTransform", 0, view) >= 0;
    using T = G::IDrawTransform;
    ok &= RegisterMethod(e, "DrawTransform", "void Translate(double x,double y)", Method<&T::Translate>()) >= 0;
    ok &= RegisterMethod(e, "DrawTransform", "void Scale(double sx,double sy)", Method<&T::Scale>()) >= 0;
    ok &= RegisterMethod(e, "DrawTransform", "void Rotate(double x)", Method<&T::Rotate>()) >= 0;

    ok &= RegisterCounted<CDrawPatternWrapper>(e, "DrawPattern");
    ok &= RegisterMethod(e, "DrawPattern", "void SelectAsSource()", ObjLast<&PatternDo<&G::IDrawPattern::SelectAsSource>>())
          >= 0;
    ok &= RegisterMethod(e, "DrawPattern", "void SelectAsMask()", ObjLast<&PatternDo<&G::IDrawPattern::SelectAsMask>>())
          >= 0;
    ok &= RegisterMethod(e, "DrawPattern", "void SetExtend(PatternExtend ext)", ObjLast<&PatternExtend>()) >= 0;
    ok &= RegisterMethod(e, "DrawPattern", "void SetFilter(PatternFilter filter)", ObjLast<&PatternFilter>()) >= 0;

    ok &= RegisterCounted<CGradientDrawPatternWrapper>(e, "GradientDrawPattern");
    ok &= RegisterMethod(e, "GradientDrawPattern", "void SelectAsSource()",
                         ObjLast<&PatternDo<&G::IDrawPattern::SelectAsSource>>())
          >= 0;
    ok &= RegisterMethod(e, "GradientDrawPattern", "void SelectAsMask()",
                         ObjLast<&PatternDo<&G::IDrawPattern::SelectAsMask>>())
          >= 0;
    ok &= RegisterMethod(e, "GradientDrawPattern", "void SetExtend(PatternExtend ext)", ObjLast<&PatternExtend>()) >= 0;
    ok &= RegisterMethod(e, "GradientDrawPattern", "void SetFilter(PatternFilter filter)", ObjLast<&PatternFilter>())
          >= 0;
    ok &= RegisterMethod(e, "GradientDrawPattern", "void AddColorStopRGB(double offset,double r,double g,double b)",
                         ObjLast<&AddStopRGB>())
          >= 0;
    ok &= RegisterMethod(e, "GradientDrawPattern",
                         "void AddColorStopRGBA(double offset,double r,double g,double b,double a)",
                         ObjLast<&AddStopRGBA>())
          >= 0;

    ok &= e->RegisterObjectType("DrawPatternSelect", 0, view) >= 0;
    using S = G::IDrawPatternSelect;
    ok &= RegisterMethod(e, "DrawPatternSelect", "void SetRGB(double r,double g,double b)", Method<&S::SetRGB>()) >= 0;
    ok &= RegisterMethod(e, "DrawPatternSelect", "void SetRGBA(double r,double g,double b,double a)", Method<&S::SetRGBA>())
          >= 0;
    ok &= RegisterMethod(e, "DrawPatternSelect",
                         "void SetBitmap(const Bitmap& bmp,double x=0, double y=0,PatternExtend "
                         "ext=Vk::Graphics::kExtendNone,PatternFilter filter=Vk::Graphics::kFilterBilinear)",
                         ObjLast<&SelectBitmap>())
          >= 0;

    // The factory's patterns keep the context that made them: the factory
    // methods are the context's, reached through "patterns".
    ok &= e->RegisterObjectType("DrawPatternFactory", 0, view) >= 0;
    ok &= RegisterMethod(e, "DrawPatternFactory", "DrawPattern@ NewRGB(double r,double g,double b)",
                         ObjLast<&NewRGB>())
          >= 0;
    ok &= RegisterMethod(e, "DrawPatternFactory", "DrawPattern@ NewRGBA(double r,double g,double b,double a)",
                         ObjLast<&NewRGBA>())
          >= 0;
    ok &= RegisterMethod(e, "DrawPatternFactory",
                         "GradientDrawPattern@ NewLinearGradient(double x0,double y0,double x1,double y1)",
                         ObjLast<&NewLinearGradient>())
          >= 0;
    ok &= RegisterMethod(e, "DrawPatternFactory",
                         "GradientDrawPattern@ NewRadialGradient(double cx0,double cy0,double radius1,double "
                         "cx1,double cy1,double radius2)",
                         ObjLast<&NewRadialGradient>())
          >= 0;

    ok &= e->RegisterObjectType("DrawFont", 0, view) >= 0;
    ok &= RegisterMethod(e, "DrawFont",
                         "void SelectFontFace(const string& family, FontSlant slant=Vk::Graphics::kFontSlantNormal, "
                         "FontWeight weight=Vk::Graphics::kFontWeightNormal)",
                         ObjLast<&SelectFontFace>())
          >= 0;
    ok &= RegisterMethod(e, "DrawFont", "void SetFontSize(double size)", Method<&G::IDrawFont::SetFontSize>()) >= 0;
    ok &= RegisterMethod(e, "DrawFont",
                         "XYCoordinates GetTextSize(const string& text,TextExtentMode "
                         "mode=Vk::Graphics::kTextAsTypographicLine)",
                         ObjLast<&GetTextSize>())
          >= 0;
    ok &= RegisterMethod(e, "DrawFont",
                         "Rectangle GetTextExtents(const string& text,TextExtentMode "
                         "mode=Vk::Graphics::kTextAsTypographicLine)",
                         ObjLast<&GetTextExtents>())
          >= 0;

    ok &= RegisterCounted<CDrawSurfaceWrapper>(e, "Context");
    ok &= RegisterMethod(e, "Context", "DrawSettings& get_settings()",
                         ObjLast<&ContextView<G::IDrawSettings, &G::IDrawSurface::GetSettings>>())
          >= 0;
    ok &= RegisterMethod(e, "Context", "DrawPath& get_path()",
                         ObjLast<&ContextView<G::IDrawPath, &G::IDrawSurface::GetPath>>())
          >= 0;
    ok &= RegisterMethod(e, "Context", "DrawPatternSelect& get_source()",
                         ObjLast<&ContextView<G::IDrawPatternSelect, &G::IDrawSurface::GetSource>>())
          >= 0;
    ok &= RegisterMethod(e, "Context", "DrawPatternSelect& get_mask()",
                         ObjLast<&ContextView<G::IDrawPatternSelect, &G::IDrawSurface::GetMask>>())
          >= 0;
    ok &= RegisterMethod(e, "Context", "DrawTransform& get_transform()",
                         ObjLast<&ContextView<G::IDrawTransform, &G::IDrawSurface::GetTransform>>())
          >= 0;
    ok &= RegisterMethod(e, "Context", "DrawFont& get_font()",
                         ObjLast<&ContextView<G::IDrawFont, &G::IDrawSurface::GetFont>>())
          >= 0;
    // The factory view stands for the context itself: the patterns it makes
    // hold the context.
    ok &= RegisterMethod(e, "Context", "DrawPatternFactory& get_patterns()", ObjLast<&ContextSelf>()) >= 0;
    ok &= RegisterMethod(e, "Context", "void Paint()", ObjLast<&ContextDo<&G::IDrawSurface::Paint>>()) >= 0;
    ok &= RegisterMethod(e, "Context", "void PaintWithAlpha(double alpha)", ObjLast<&PaintWithAlpha>()) >= 0;
    ok &= RegisterMethod(e, "Context", "void PaintWithMask()", ObjLast<&ContextDo<&G::IDrawSurface::PaintWithMask>>())
          >= 0;
    ok &= RegisterMethod(e, "Context", "void StrokePath()", ObjLast<&DrawPath<EPathDraw::Stroke>>()) >= 0;
    ok &= RegisterMethod(e, "Context", "void FillPath()", ObjLast<&DrawPath<EPathDraw::Fill>>()) >= 0;
    ok &= RegisterMethod(e, "Context", "void ClipWithPath()", ObjLast<&DrawPath<EPathDraw::Clip>>())
          >= 0;
    ok &= RegisterMethod(e, "Context", "void WriteText(const string&)", ObjLast<&WriteText>()) >= 0;
    ok &= RegisterMethod(e, "Context", "void SaveState()", ObjLast<&ContextDo<&G::IDrawSurface::SaveState>>()) >= 0;
    ok &= RegisterMethod(e, "Context", "void RestoreState()", ObjLast<&ContextDo<&G::IDrawSurface::RestoreState>>())
          >= 0;

    ok &= RegisterMethod(e, "Bitmap", "Context@ BuildContext()", ObjLast<&BuildContext>()) >= 0;
    ok &= RegisterGlobal(e, "Context@ GetCurrentContext()", Function<&GetCurrentContext>()) >= 0;
    ok &= e->SetDefaultNamespace(saved.c_str()) >= 0;
    return ok;
}

} // namespace Velk::AngelScriptEngine
