#pragma once

// The options of the plot elements that their drawers take, read from a skin
// element's attributes: the vocabularies of the styles, and each element's
// options besides its colours, its connections and its size (the builder
// reads colours with the skin's current colour as default).
namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::DataModel::GUIWidgets {

class CCurveGraphics;
class CGridGraphics;
class CGUIRulerGraphics;
class CXYCurvesGraphics;
class CGUISurfaceColorMapDrawer;
class CGUICurveOverTimeColorMapDrawer;

// "dash" 1, "dot" 2, "dash_dot" 3, "dash_dot_dot" 4, anything else 0.
int PenStyleOf(const char* word);
// "bargraph" 1, "filled" 2, anything else 0 (line).
int CurveGraphStyleOf(const char* word);
// "curve" 1, anything else 0 (dots).
int XYGraphStyleOf(const char* word);
// "fast" 4, anything else 6 (best).
int AntiAliasModeOf(const char* word);

// "pen_style", "graph_style", "anti_alias" (off only for "false" or "0"),
// "anti_alias_mode", "sample_rate" and "line_width" times the scale factor,
// not rounded.
void ApplyCurveGraphOptions(CCurveGraphics& drawer, const Velk::Containers::IConstNamedAttributes& element,
                            double scale);
// As the curve graph, with "graph_style" dots or curve and "positions_count"
// (default 1024) as the points count; no sample rate.
void ApplyXYCurvesOptions(CXYCurvesGraphics& drawer, const Velk::Containers::IConstNamedAttributes& element,
                          double scale);
// The three pen styles, the three widths times the scale factor (the origin
// and sub-division widths default to "line_width"), the sub-division counts.
void ApplyGridOptions(CGridGraphics& drawer, const Velk::Containers::IConstNamedAttributes& element, double scale);
// "orientation", the margin ("v_margin" or "h_margin", else "margin") times
// the scale factor rounded half away from zero, and labels centred when the
// alignment along the ruler is "center".
void ApplyRulerOptions(CGUIRulerGraphics& drawer, const Velk::Containers::IConstNamedAttributes& element,
                       double scale);
// A curve's ruler (vertical for the y axis): the margin "v_margin" or
// "h_margin" as it is, not scaled and without a "margin" fallback, and labels
// centred when the alignment along the ruler is "center".
void ApplyCurveRulerOptions(CGUIRulerGraphics& drawer, const Velk::Containers::IConstNamedAttributes& element,
                            bool vertical);
// "orientation" and "sample_rate" ("anti_alias" is stored by no drawer).
void ApplySurfaceColorMapOptions(CGUISurfaceColorMapDrawer& drawer,
                                 const Velk::Containers::IConstNamedAttributes& element);
// Those of the surface map, "duration_ms" (default 5000) and "paused" (on
// only for "true" or "1").
void ApplyCurveOverTimeOptions(CGUICurveOverTimeColorMapDrawer& drawer,
                               const Velk::Containers::IConstNamedAttributes& element);

} // namespace Velk::DataModel::GUIWidgets
