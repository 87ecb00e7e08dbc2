#include "widgets/plots/PlotAttributes.h"

#include "core/utilities/StringFunctions.h"
#include "widgets/controls/ControlAttributes.h"
#include "widgets/plots/CCurveGraphics.h"
#include "widgets/plots/CGUICurveOverTimeColorMapDrawer.h"
#include "widgets/plots/CGUIRulerGraphics.h"
#include "widgets/plots/CGUISurfaceColorMapDrawer.h"
#include "widgets/plots/CGridGraphics.h"
#include "widgets/plots/CXYCurvesGraphics.h"

namespace Velk::DataModel::GUIWidgets {

using Velk::Containers::IConstNamedAttributes;
using Velk::CoreUtilities::StringEquals;
using Velk::DataModel::Controls::CPrefixedAttributes;

namespace {

// The word's number in a vocabulary; the fallback for anything else.
int WordNumber(const char* word, std::initializer_list<std::pair<const char*, int>> vocabulary, int fallback)
{
    for (const auto& [text, number] : vocabulary)
        if (StringEquals(word, text))
            return number;
    return fallback;
}

// Pixels of the skin, to the nearest integer, halves away from zero.
int ScaledPixels(double value, double scale)
{
    const double scaled = value * scale;
    return TruncToInt(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}

template <class TDrawer>
void ApplyLineOptions(TDrawer& drawer, const CPrefixedAttributes& attributes, double scale)
{
    drawer.SetPenStyle(PenStyleOf(attributes.Get("pen_style")));
    drawer.SetAntiAlias(attributes.OptOut("anti_alias"));
    drawer.SetAntiAliasMode(AntiAliasModeOf(attributes.Get("anti_alias_mode")));
    drawer.SetLineWidth(attributes.Number("line_width", 1.0) * scale);
}

} // namespace

int PenStyleOf(const char* word)
{
    return WordNumber(word, {{"dash", 1}, {"dot", 2}, {"dash_dot", 3}, {"dash_dot_dot", 4}}, 0);
}

int CurveGraphStyleOf(const char* word)
{
    return WordNumber(word, {{"bargraph", CCurveGraphics::kBarGraph}, {"filled", CCurveGraphics::kFilled}},
                      CCurveGraphics::kLine);
}

int XYGraphStyleOf(const char* word)
{
    return StringEquals(word, "curve") ? CXYCurvesGraphics::kCurve : CXYCurvesGraphics::kDots;
}

int AntiAliasModeOf(const char* word)
{
    return StringEquals(word, "fast") ? Velk::Graphics::kAntialiasFast : Velk::Graphics::kAntialiasBest;
}

void ApplyCurveGraphOptions(CCurveGraphics& drawer, const IConstNamedAttributes& element, double scale)
{
    const CPrefixedAttributes attributes(element);
    ApplyLineOptions(drawer, attributes, scale);
    drawer.SetGraphStyle(CurveGraphStyleOf(attributes.Get("graph_style")));
    drawer.SetSampleRate(float(attributes.Number("sample_rate", 1.0)));
}

void ApplyXYCurvesOptions(CXYCurvesGraphics& drawer, const IConstNamedAttributes& element, double scale)
{
    const CPrefixedAttributes attributes(element);
    ApplyLineOptions(drawer, attributes, scale);
    drawer.SetGraphStyle(XYGraphStyleOf(attributes.Get("graph_style")));
    drawer.SetPointsCount(attributes.Integer("positions_count", 1024));
}

void ApplyGridOptions(CGridGraphics& drawer, const IConstNamedAttributes& element, double scale)
{
    const CPrefixedAttributes attributes(element);
    const double width = attributes.Number("line_width", 1.0);
    drawer.SetSkinScale(scale);
    drawer.SetPenStyle(PenStyleOf(attributes.Get("pen_style")));
    drawer.SetLineWidth(width * scale);
    drawer.SetOriginPenStyle(PenStyleOf(attributes.Get("origin_pen_style")));
    drawer.SetOriginLineWidth(attributes.Number("origin_line_width", width) * scale);
    drawer.SetSubdivPenStyle(PenStyleOf(attributes.Get("subdiv_pen_style")));
    drawer.SetSubdivLineWidth(attributes.Number("subdiv_line_width", width) * scale);
    drawer.SetXSubdivCount(attributes.Integer("x_subdiv_count", 0));
    drawer.SetYSubdivCount(attributes.Integer("y_subdiv_count", 0));
}

void ApplyRulerOptions(CGUIRulerGraphics& drawer, const IConstNamedAttributes& element, double scale)
{
    const CPrefixedAttributes attributes(element);
    const bool vertical = attributes.Is("orientation", "vertical");
    drawer.SetVertical(vertical);
    Velk::Graphics::TextFormat format = drawer.GetTextDrawer().GetTextFormat();
    if (vertical && !attributes.Get("text_h_align"))
        format.horizontalAlignment = 2;
    if (!vertical && !attributes.Get("text_v_align"))
        format.verticalAlignment = 0;
    drawer.GetTextDrawer().SetTextFormat(format);
    const int margin = attributes.Integer("margin", 0);
    drawer.SetMargin(ScaledPixels(attributes.Integer(vertical ? "v_margin" : "h_margin", margin), scale));
    drawer.SetCenterLabels(attributes.Is(vertical ? "text_v_align" : "text_h_align", "center"));
}

void ApplyCurveRulerOptions(CGUIRulerGraphics& drawer, const IConstNamedAttributes& element, bool vertical)
{
    const CPrefixedAttributes attributes(element);
    drawer.SetVertical(vertical);
    drawer.SetMargin(attributes.Integer(vertical ? "v_margin" : "h_margin", 0));
    drawer.SetCenterLabels(attributes.Is(vertical ? "text_v_align" : "text_h_align", "center"));
}

void ApplySurfaceColorMapOptions(CGUISurfaceColorMapDrawer& drawer, const IConstNamedAttributes& element)
{
    const CPrefixedAttributes attributes(element);
    drawer.SetOrientation(attributes.Is("orientation", "vertical") ? 1 : 0);
    drawer.SetSampleRate(float(attributes.Number("sample_rate", 1.0)));
}

void ApplyCurveOverTimeOptions(CGUICurveOverTimeColorMapDrawer& drawer, const IConstNamedAttributes& element)
{
    const CPrefixedAttributes attributes(element);
    drawer.SetOrientation(attributes.Is("orientation", "vertical") ? 1 : 0);
    drawer.SetDuration(attributes.Integer("duration_ms", 5000));
    drawer.SetPaused(attributes.OptIn("paused"));
    drawer.SetSampleRate(float(attributes.Number("sample_rate", 1.0)));
}

} // namespace Velk::DataModel::GUIWidgets
