#pragma once

// The one drawing context of the framework: a retained-path, stateful 2-D
// context split into views. All views of a surface act on the same context;
// the accessors hand out views that live inside the surface.
#include "core/geometry/Rectangle.h"
#include "core/runtime/IDynamicObject.h"
#include "core/runtime/IIterator.h"
#include "platform/win32/WinTypes.h"

namespace Velk::Graphics {

class IBitmap;
class IFont;

// The numbering of each enumeration is cairo's.
enum DrawAntialias {
    kAntialiasDefault,
    kAntialiasNone,
    kAntialiasGray,
    kAntialiasSubpixel,
    kAntialiasFast,
    kAntialiasGood,
    kAntialiasBest
};
enum DrawOperator {
    kOperatorClear,
    kOperatorSource,
    kOperatorOver,
    kOperatorIn,
    kOperatorOut,
    kOperatorAtop,
    kOperatorDest,
    kOperatorDestOver,
    kOperatorDestIn,
    kOperatorDestOut,
    kOperatorDestAtop,
    kOperatorXor,
    kOperatorAdd,
    kOperatorSaturate,
    kOperatorMultiply,
    kOperatorScreen,
    kOperatorOverlay,
    kOperatorDarken,
    kOperatorLighten,
    kOperatorColorDodge,
    kOperatorColorBurn,
    kOperatorHardLight,
    kOperatorSoftLight,
    kOperatorDifference,
    kOperatorExclusion,
    kOperatorHslHue,
    kOperatorHslSaturation,
    kOperatorHslColor,
    kOperatorHslLuminosity
};
enum FillRule { kFillRuleWinding, kFillRuleEvenOdd };
enum LineCap { kLineCapButt, kLineCapRound, kLineCapSquare };
enum LineJoin { kLineJoinMiter, kLineJoinRound, kLineJoinBevel };
enum PatternExtend { kExtendNone, kExtendRepeat, kExtendReflect, kExtendPad };
enum PatternFilter { kFilterFast, kFilterGood, kFilterBest, kFilterNearest, kFilterBilinear, kFilterGaussian };
enum FontSlant { kFontSlantNormal, kFontSlantItalic, kFontSlantOblique };
enum FontWeight { kFontWeightNormal, kFontWeightBold };
// Ink box of the text, or the font's whole line height.
enum TextExtentMode { kTextBoundaries, kTextAsTypographicLine };

using DoubleRectangle = Velk::Geometry::Rectangle<double>;
using DoubleSize = Velk::Geometry::Size<double>;

class IDrawSettings
{
public:
    virtual void SetAntialias(DrawAntialias antialias) = 0;
    virtual void SetOperator(DrawOperator op) = 0;
    virtual void SetFillRule(FillRule rule) = 0;
    virtual void SetTolerance(double tolerance) = 0;
    virtual void SetLineWidth(double width) = 0;
    virtual void SetLineCap(LineCap cap) = 0;
    virtual void SetLineJoin(LineJoin join) = 0;
    virtual void SetDash(const double* dashes, int count, double offset) = 0;
    virtual ~IDrawSettings() = default;
};

// User-space doubles; angles in degrees.
class IDrawPath
{
public:
    virtual void MoveTo(double x, double y) = 0;
    virtual void LineTo(double x, double y) = 0;
    virtual void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
    virtual void Arc(double xc, double yc, double radius, double angle1, double angle2) = 0;
    virtual void ArcNegative(double xc, double yc, double radius, double angle1, double angle2) = 0;
    virtual void Rectangle(double x, double y, double width, double height) = 0;
    virtual void RelMoveTo(double dx, double dy) = 0;
    virtual void RelLineTo(double dx, double dy) = 0;
    virtual void RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) = 0;
    virtual void Text(const char* text) = 0;
    virtual void NewSubPath() = 0;
    virtual void Close() = 0;
    virtual void Clear() = 0;
    // The two corners of the bounding box, as cairo reports them.
    virtual void GetExtents(double& x1, double& y1, double& x2, double& y2) = 0;
    virtual ~IDrawPath() = default;
};

// Receives a pattern: the surface's source or its mask.
class IDrawPatternSelect
{
public:
    virtual void SetRGB(double r, double g, double b) = 0;
    virtual void SetRGBA(double r, double g, double b, double a) = 0;
    // The bitmap's point (x, y) lands on the user-space origin.
    virtual void SetBitmap(const IBitmap* bitmap, double x, double y, PatternExtend extend, PatternFilter filter) = 0;
    virtual ~IDrawPatternSelect() = default;
};

class IDrawTransform
{
public:
    virtual void Translate(double dx, double dy) = 0;
    virtual void Scale(double sx, double sy) = 0;
    virtual void Rotate(double degrees) = 0;
    virtual ~IDrawTransform() = default;
};

using IRectanglesIterator = Velk::Containers::IConstIterator<DoubleRectangle>;

class IDrawClipping
{
public:
    virtual DoubleRectangle GetClipExtents() = 0;
    // New iterator (the caller's) or null when the clip is not rectangles.
    virtual IRectanglesIterator* GetClipRectangles() = 0;
    virtual bool IsInClip(double x, double y) = 0;
    virtual ~IDrawClipping() = default;
};

class IDrawFont
{
public:
    virtual DoubleRectangle GetTextExtents(const char* text, TextExtentMode mode) = 0;
    virtual DoubleSize GetTextSize(const char* text, TextExtentMode mode) = 0;
    virtual void SelectFontFace(const char* family, FontSlant slant, FontWeight weight) = 0;
    virtual void SetFontSize(double size) = 0;
    virtual void SelectNativeFont(HFONT font) = 0;
    virtual void SelectFont(const IFont* font) = 0;
    virtual ~IDrawFont() = default;
};

class IDrawPattern
{
public:
    virtual void SelectAsSource() = 0;
    virtual void SelectAsMask() = 0;
    virtual void SetExtend(PatternExtend extend) = 0;
    virtual void SetFilter(PatternFilter filter) = 0;
    virtual ~IDrawPattern() = default;
};

class IGradientDrawPattern : public virtual IDrawPattern
{
public:
    virtual void AddColorStopRGB(double offset, double r, double g, double b) = 0;
    virtual void AddColorStopRGBA(double offset, double r, double g, double b, double a) = 0;
};

// Every result is a new pattern owned by the caller (to be destroyed before
// the surface), or null.
class IDrawPatternFactory
{
public:
    virtual IDrawPattern* NewRGB(double r, double g, double b) = 0;
    virtual IDrawPattern* NewRGBA(double r, double g, double b, double a) = 0;
    // The bitmap's origin lands on the user-space point (x, y).
    virtual IDrawPattern* NewBitmapPattern(const IBitmap* bitmap, double x, double y) = 0;
    virtual IGradientDrawPattern* NewLinearGradient(double x0, double y0, double x1, double y1) = 0;
    virtual IGradientDrawPattern* NewRadialGradient(double cx0, double cy0, double radius0, double cx1, double cy1,
                                                    double radius1) = 0;
    virtual ~IDrawPatternFactory() = default;
};

class IDrawSurface : public virtual Velk::Runtime::IDynamicObject
{
public:
    virtual IDrawSettings& GetSettings() = 0;
    virtual IDrawPath& GetPath() = 0;
    virtual IDrawPatternSelect& GetSource() = 0;
    virtual IDrawPatternSelect& GetMask() = 0;
    virtual IDrawTransform& GetTransform() = 0;
    virtual IDrawClipping& GetClipping() = 0;
    virtual IDrawFont& GetFont() = 0;
    virtual IDrawPatternFactory& GetPatterns() = 0;
    virtual void Paint() = 0;
    virtual void PaintWithAlpha(double alpha) = 0;
    virtual void PaintWithMask() = 0;
    // The path stays; callers clear it with the path's Clear.
    virtual void StrokePath() = 0;
    virtual void FillPath() = 0;
    virtual void ClipWithPath() = 0;
    virtual void WriteText(const char* text) = 0;
    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;
    virtual void PushGroup() = 0;
    virtual IDrawPattern* PopGroup() = 0;
    virtual void ShowPage() = 0;
    virtual void Flush() = 0;
    virtual void MarkDirty() = 0;
    // Device pixels per user unit.
    virtual void GetDeviceScale(double& sx, double& sy) = 0;
    // Moves a user-space point onto the nearest device pixel corner.
    virtual void SnapToPixels(double& x, double& y) = 0;
};

// Interface ids a drawing surface answers with native objects.
inline constexpr const char* kCairoContextInterfaceId = "{EFF15238-B378-4259-BF2A-958202B7F8A2}";
inline constexpr const char* kDeviceContextInterfaceId = "{C2CE2AC1-241E-42EF-8AE6-A24463B7B392}";
inline constexpr const char* kTargetBitmapInterfaceId = "{B7124001-4058-4C35-8760-A88EF7DA49C8}";

// The device context behind a surface, or null.
HDC GetSurfaceDC(IDrawSurface* surface);

// The process's current drawing surface (GUI thread only; not owned).
IDrawSurface* GetCurrentDrawSurface();
// Returns the previous one.
IDrawSurface* SetCurrentDrawSurface(IDrawSurface* surface);

} // namespace Velk::Graphics
