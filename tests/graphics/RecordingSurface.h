#pragma once

// A drawing surface that records the calls made on it as text, for tests
// of code that must make an exact sequence of calls.
#include "graphics/surface/IDrawSurface.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Velk::Test {

class CRecordingSurface : public Graphics::IDrawSurface,
                          public Graphics::IDrawSettings,
                          public Graphics::IDrawPath,
                          public Graphics::IDrawTransform,
                          public Graphics::IDrawClipping,
                          public Graphics::IDrawFont,
                          public Graphics::IDrawPatternFactory
{
public:
    std::vector<std::string> calls;
    Graphics::DoubleRectangle clipExtents{0, 0, 100, 100};
    double deviceScaleX = 1;
    double deviceScaleY = 1;

    void* GetInterface(const char*) override { return nullptr; }
    const void* GetConstInterface(const char*) const override { return nullptr; }

    Graphics::IDrawSettings& GetSettings() override { return *this; }
    Graphics::IDrawPath& GetPath() override { return *this; }
    Graphics::IDrawPatternSelect& GetSource() override { return m_source; }
    Graphics::IDrawPatternSelect& GetMask() override { return m_mask; }
    Graphics::IDrawTransform& GetTransform() override { return *this; }
    Graphics::IDrawClipping& GetClipping() override { return *this; }
    Graphics::IDrawFont& GetFont() override { return *this; }
    Graphics::IDrawPatternFactory& GetPatterns() override { return *this; }
    void Paint() override { Add("Paint"); }
    void PaintWithAlpha(double alpha) override { Add("PaintWithAlpha", {alpha}); }
    void PaintWithMask() override { Add("PaintWithMask"); }
    void StrokePath() override { Add("StrokePath"); }
    void FillPath() override { Add("FillPath"); }
    void ClipWithPath() override { Add("ClipWithPath"); }
    void WriteText(const char* text) override { calls.push_back(std::string("WriteText ") + text); }
    void SaveState() override { Add("SaveState"); }
    void RestoreState() override { Add("RestoreState"); }
    void PushGroup() override { Add("PushGroup"); }
    Graphics::IDrawPattern* PopGroup() override { return nullptr; }
    void ShowPage() override {}
    void Flush() override {}
    void MarkDirty() override {}
    void GetDeviceScale(double& sx, double& sy) override
    {
        sx = deviceScaleX;
        sy = deviceScaleY;
    }
    void SnapToPixels(double&, double&) override {}

    void SetAntialias(Graphics::DrawAntialias a) override { Add("SetAntialias", {double(a)}); }
    void SetOperator(Graphics::DrawOperator) override {}
    void SetFillRule(Graphics::FillRule r) override { Add("SetFillRule", {double(r)}); }
    void SetTolerance(double) override {}
    void SetLineWidth(double w) override { Add("SetLineWidth", {w}); }
    void SetLineCap(Graphics::LineCap) override {}
    void SetLineJoin(Graphics::LineJoin) override {}
    void SetDash(const double*, int, double) override {}

    void MoveTo(double x, double y) override { Add("MoveTo", {x, y}); }
    void LineTo(double x, double y) override { Add("LineTo", {x, y}); }
    void CurveTo(double, double, double, double, double, double) override { Add("CurveTo"); }
    void Arc(double, double, double, double, double) override {}
    void ArcNegative(double, double, double, double, double) override {}
    void Rectangle(double x, double y, double w, double h) override { Add("Rectangle", {x, y, w, h}); }
    void RelMoveTo(double, double) override {}
    void RelLineTo(double, double) override {}
    void RelCurveTo(double, double, double, double, double, double) override {}
    void Text(const char*) override {}
    void NewSubPath() override { Add("NewSubPath"); }
    void Close() override { Add("Close"); }
    void Clear() override { Add("Clear"); }
    void GetExtents(double&, double&, double&, double&) override {}

    void Translate(double dx, double dy) override { Add("Translate", {dx, dy}); }
    void Scale(double sx, double sy) override { Add("Scale", {sx, sy}); }
    void Rotate(double degrees) override { Add("Rotate", {degrees}); }

    Graphics::DoubleRectangle GetClipExtents() override
    {
        Add("GetClipExtents");
        return clipExtents;
    }
    Graphics::IRectanglesIterator* GetClipRectangles() override { return nullptr; }
    bool IsInClip(double, double) override { return true; }

    Graphics::DoubleRectangle GetTextExtents(const char*, Graphics::TextExtentMode) override { return {}; }
    Graphics::DoubleSize GetTextSize(const char*, Graphics::TextExtentMode) override { return {}; }
    void SelectFontFace(const char*, Graphics::FontSlant, Graphics::FontWeight) override {}
    void SetFontSize(double) override {}
    void SelectNativeFont(HFONT) override {}
    void SelectFont(const Graphics::IFont*) override { Add("SelectFont"); }

    Graphics::IDrawPattern* NewRGB(double, double, double) override { return nullptr; }
    Graphics::IDrawPattern* NewRGBA(double, double, double, double) override { return nullptr; }
    Graphics::IDrawPattern* NewBitmapPattern(const Graphics::IBitmap*, double, double) override { return nullptr; }
    Graphics::IGradientDrawPattern* NewLinearGradient(double, double, double, double) override { return nullptr; }
    Graphics::IGradientDrawPattern* NewRadialGradient(double, double, double, double, double, double) override
    {
        return nullptr;
    }

    void Add(const char* name, std::initializer_list<double> values = {})
    {
        std::string text = name;
        for (double v : values) {
            char buffer[32];
            std::snprintf(buffer, sizeof(buffer), " %g", v);
            text += buffer;
        }
        calls.push_back(text);
    }

private:
    class CSelector : public Graphics::IDrawPatternSelect
    {
    public:
        CSelector(CRecordingSurface& owner, const char* prefix) : m_owner(owner), m_prefix(prefix) {}
        void SetRGB(double r, double g, double b) override { m_owner.Add((m_prefix + "SetRGB").c_str(), {r, g, b}); }
        void SetRGBA(double r, double g, double b, double a) override
        {
            m_owner.Add((m_prefix + "SetRGBA").c_str(), {r, g, b, a});
        }
        void SetBitmap(const Graphics::IBitmap*, double x, double y, Graphics::PatternExtend e,
                       Graphics::PatternFilter f) override
        {
            m_owner.Add((m_prefix + "SetBitmap").c_str(), {x, y, double(e), double(f)});
        }

    private:
        CRecordingSurface& m_owner;
        std::string m_prefix;
    };

    CSelector m_source{*this, ""};
    CSelector m_mask{*this, "Mask"};
};

} // namespace Velk::Test
