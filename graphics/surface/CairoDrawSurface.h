#pragma once

#include "graphics/surface/IDrawSurface.h"

#include <cairo.h>

namespace Velk::Graphics {

// The current path of a cairo context.
class CairoPath : public virtual IDrawPath
{
public:
    // Takes a reference of its own on the context.
    explicit CairoPath(cairo_t* context);
    ~CairoPath() override;
    CairoPath(const CairoPath&) = delete;
    CairoPath& operator=(const CairoPath&) = delete;

    void MoveTo(double x, double y) override;
    void LineTo(double x, double y) override;
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
    void Arc(double xc, double yc, double radius, double angle1, double angle2) override;
    void ArcNegative(double xc, double yc, double radius, double angle1, double angle2) override;
    void Rectangle(double x, double y, double width, double height) override;
    void RelMoveTo(double dx, double dy) override;
    void RelLineTo(double dx, double dy) override;
    void RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) override;
    void Text(const char* text) override;
    void NewSubPath() override;
    void Close() override;
    void Clear() override;
    void GetExtents(double& x1, double& y1, double& x2, double& y2) override;

private:
    cairo_t* m_context;
};

// The drawing surface over one cairo context; its views are its bases and
// members, so reaching them allocates nothing.
class CairoDrawSurface : public virtual IDrawSurface,
                         public virtual IDrawSettings,
                         public virtual IDrawTransform,
                         public virtual IDrawClipping,
                         public virtual IDrawFont,
                         public virtual IDrawPatternFactory
{
public:
    // Takes references of its own; the creator keeps (and usually drops) its own.
    explicit CairoDrawSurface(cairo_t* context);
    ~CairoDrawSurface() override;
    CairoDrawSurface(const CairoDrawSurface&) = delete;
    CairoDrawSurface& operator=(const CairoDrawSurface&) = delete;

    // IDynamicObject: the cairo context, the DC of its target, a bitmap over
    // its target.
    void* GetInterface(const char* interfaceId) override;
    const void* GetConstInterface(const char* interfaceId) const override;

    // IDrawSurface
    IDrawSettings& GetSettings() override { return *this; }
    IDrawPath& GetPath() override { return m_path; }
    IDrawPatternSelect& GetSource() override { return m_sourceSelector; }
    IDrawPatternSelect& GetMask() override { return m_maskSelector; }
    IDrawTransform& GetTransform() override { return *this; }
    IDrawClipping& GetClipping() override { return *this; }
    IDrawFont& GetFont() override { return *this; }
    IDrawPatternFactory& GetPatterns() override { return *this; }
    void Paint() override;
    void PaintWithAlpha(double alpha) override;
    void PaintWithMask() override;
    void StrokePath() override;
    void FillPath() override;
    void ClipWithPath() override;
    void WriteText(const char* text) override;
    void SaveState() override;
    void RestoreState() override;
    void PushGroup() override;
    IDrawPattern* PopGroup() override;
    void ShowPage() override;
    void Flush() override;
    void MarkDirty() override;
    void GetDeviceScale(double& sx, double& sy) override;
    void SnapToPixels(double& x, double& y) override;

    // IDrawSettings
    void SetAntialias(DrawAntialias antialias) override;
    void SetOperator(DrawOperator op) override;
    void SetFillRule(FillRule rule) override;
    void SetTolerance(double tolerance) override;
    void SetLineWidth(double width) override;
    void SetLineCap(LineCap cap) override;
    void SetLineJoin(LineJoin join) override;
    void SetDash(const double* dashes, int count, double offset) override;

    // IDrawTransform
    void Translate(double dx, double dy) override;
    void Scale(double sx, double sy) override;
    void Rotate(double degrees) override;

    // IDrawClipping
    DoubleRectangle GetClipExtents() override;
    IRectanglesIterator* GetClipRectangles() override;
    bool IsInClip(double x, double y) override;

    // IDrawFont
    DoubleRectangle GetTextExtents(const char* text, TextExtentMode mode) override;
    DoubleSize GetTextSize(const char* text, TextExtentMode mode) override;
    void SelectFontFace(const char* family, FontSlant slant, FontWeight weight) override;
    void SetFontSize(double size) override;
    void SelectNativeFont(HFONT font) override;
    void SelectFont(const IFont* font) override;

    // IDrawPatternFactory
    IDrawPattern* NewRGB(double r, double g, double b) override;
    IDrawPattern* NewRGBA(double r, double g, double b, double a) override;
    IDrawPattern* NewBitmapPattern(const IBitmap* bitmap, double x, double y) override;
    IGradientDrawPattern* NewLinearGradient(double x0, double y0, double x1, double y1) override;
    IGradientDrawPattern* NewRadialGradient(double cx0, double cy0, double radius0, double cx1, double cy1,
                                            double radius1) override;

    cairo_t* GetCairoContext() const { return m_context; }
    // Replaces the mask pattern (a new reference is taken; null clears it).
    void SetMaskPattern(cairo_pattern_t* pattern);

protected:
    // Flushes and gives up the main context reference (the surface is only
    // destroyed afterwards).
    void ReleaseContext();

private:
    class CairoSourcePatternSelector : public IDrawPatternSelect
    {
    public:
        explicit CairoSourcePatternSelector(cairo_t* context);
        ~CairoSourcePatternSelector() override;
        CairoSourcePatternSelector(const CairoSourcePatternSelector&) = delete;
        CairoSourcePatternSelector& operator=(const CairoSourcePatternSelector&) = delete;
        void SetRGB(double r, double g, double b) override;
        void SetRGBA(double r, double g, double b, double a) override;
        void SetBitmap(const IBitmap* bitmap, double x, double y, PatternExtend extend, PatternFilter filter) override;

    private:
        cairo_t* m_context;
    };

    class CairoMaskPatternSelector : public IDrawPatternSelect
    {
    public:
        explicit CairoMaskPatternSelector(CairoDrawSurface* surface) : m_surface(surface) {}
        void SetRGB(double r, double g, double b) override;
        void SetRGBA(double r, double g, double b, double a) override;
        void SetBitmap(const IBitmap* bitmap, double x, double y, PatternExtend extend, PatternFilter filter) override;

    private:
        CairoDrawSurface* m_surface;
    };

    void SelectFontWithHandle(HFONT font, int quality, const char* face, bool italic, int weight, double emHeight);

    cairo_t* m_context;
    CairoPath m_path;
    cairo_pattern_t* m_mask = nullptr;
    IBitmap* m_targetBitmap = nullptr;
    CairoMaskPatternSelector m_maskSelector;
    CairoSourcePatternSelector m_sourceSelector;
};

// A new drawing surface (the caller's) on a new cairo context over the
// surface, or null; the surface reference is taken over (null gives null).
IDrawSurface* CreateDrawSurfaceOn(cairo_surface_t* surface);

// A pattern made by a surface; destroyed before it.
class CairoPattern : public virtual IDrawPattern
{
public:
    // Takes a reference of its own on the pattern.
    CairoPattern(CairoDrawSurface* owner, cairo_pattern_t* pattern);
    ~CairoPattern() override;
    CairoPattern(const CairoPattern&) = delete;
    CairoPattern& operator=(const CairoPattern&) = delete;

    void SelectAsSource() override;
    void SelectAsMask() override;
    void SetExtend(PatternExtend extend) override;
    void SetFilter(PatternFilter filter) override;

protected:
    CairoDrawSurface* m_owner;
    cairo_pattern_t* m_pattern;
};

class CairoGradientPattern : public CairoPattern, public virtual IGradientDrawPattern
{
public:
    using CairoPattern::CairoPattern;
    void AddColorStopRGB(double offset, double r, double g, double b) override;
    void AddColorStopRGBA(double offset, double r, double g, double b, double a) override;
};

// The cairo rectangle list of a clip.
class CairoRectanglesIterator : public IRectanglesIterator
{
public:
    // Takes the list.
    explicit CairoRectanglesIterator(cairo_rectangle_list_t* list) : m_list(list) {}
    ~CairoRectanglesIterator() override;
    CairoRectanglesIterator(const CairoRectanglesIterator&) = delete;
    CairoRectanglesIterator& operator=(const CairoRectanglesIterator&) = delete;

    bool IsDone() const override;
    void Stop() override { m_index = -1; }
    void Start() override { m_index = 0; }
    void Next() override
    {
        if (m_index >= 0)
            ++m_index;
    }
    const DoubleRectangle* GetValue() const override;

private:
    cairo_rectangle_list_t* m_list;
    int32_t m_index = -1;
    mutable DoubleRectangle m_current;
};

} // namespace Velk::Graphics
