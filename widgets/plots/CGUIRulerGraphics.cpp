#include "widgets/plots/CGUIRulerGraphics.h"

#include "widgets/controls/IParamViewerConfig.h"
#include "graphics/fonts/CFont.h"
#include "graphics/surface/IDrawSurface.h"

#include <algorithm>
#include <cmath>

namespace Velk::DataModel::GUIWidgets {

using Velk::Core::C2DSize;
using Velk::Graphics::IDrawSurface;

CGUIRulerGraphics::CGUIRulerGraphics(Velk::DataModel::Controls::IParamViewerConfig& config)
    : m_config(config)
    , m_labelText(&m_labelParam)
    , m_textDrawer(&m_labelText, false)
{
    m_textDrawer.SetTransparent(true);
    RedrawOn(m_config.GetChangedEvent());
}

CGUIRulerGraphics::~CGUIRulerGraphics() = default;

void CGUIRulerGraphics::SetTextColor(const Velk::Graphics::CColor3& color)
{
    if (color == m_textDrawer.GetTextColor())
        return;
    m_textDrawer.SetTextColor(color);
    InvalidateAll();
}

void CGUIRulerGraphics::SetFont(const Velk::Graphics::IFontDescription& description)
{
    m_textDrawer.SetFont(Velk::Graphics::CFont(description));
    InvalidateAll();
}

void CGUIRulerGraphics::FitToText()
{
    m_textDrawer.SetFitText(false);
    m_textDrawer.SetFitText(true);
    C2DSize fitted;
    m_textDrawer.GetSize(fitted);
    if (fitted.height != 0)
        SetSize(C2DSize(GetCurrentSize().width, fitted.height));
    m_textDrawer.SetFitText(false);
}

void CGUIRulerGraphics::Draw(IDrawSurface& surface)
{
    const Velk::DataModel::Objects::IConstParamInfo* info = m_config.GetParamInfo();
    const C2DSize size = GetCurrentSize();
    if (!info || size.width < 1 || size.height < 1)
        return;
    double count = m_config.GetVisiblePositionsCount();
    if (count == -1)
        count = size.width;
    // A label per pixel is the most a ruler can show.
    count = std::min(count, double(std::max(size.width, size.height)));
    const double origin = m_config.GetDefaultPosition(false);
    if (!(count > 1) || !std::isfinite(origin))
        return;

    m_labelParam.GetWritableInfo().CopyFrom(info);
    // Fitted along the ruler, the drawer's size across it.
    m_textDrawer.SetSize(size);
    m_textDrawer.SetFitText(false);
    m_textDrawer.SetFitText(!m_vertical, m_vertical);

    // Positions are reckoned from the origin, k steps away, in pixels as the
    // grid reckons its lines: a running sum would drift to the other side of a
    // half pixel and put a label one pixel beside its line.
    const double step = 1.0 / (count - 1);
    const int length = (m_vertical ? size.height : size.width) - 2 * m_margin - 1;
    const double start = origin * length, pixels = length / (count - 1);
    // The first label also renders its text afresh (the description may have
    // changed while the value did not); the others follow their values.
    m_labelParam.SetValue(m_config.PositionToValue(origin));
    m_labelText.UpdateText();
    C2DSize text;
    m_textDrawer.GetSize(text);
    // All labels are as high: a vertical ruler's shift is taken once.
    const int verticalShift = m_vertical && m_centerLabels ? text.height / 2 : 0;
    const auto label = [&](double k) {
        DrawLabel(surface, origin + k * step, TruncToInt(start + k * pixels + 0.5), verticalShift);
    };
    label(0);
    // An origin far outside (a deep zoom) starts near the area, on the same
    // grid; no more labels than positions, even where a step no longer moves a
    // huge k.
    const int most = TruncToInt(count) + 1;
    double k = 1;
    if (origin + step < -1)
        k = std::floor((-1 - origin) / step);
    for (int i = 0; i < most && origin + k * step <= 1 + step / 2; ++i, ++k)
        label(k);
    k = -1;
    if (origin - step > 2)
        k = -std::floor((origin - 2) / step);
    for (int i = 0; i < most && origin + k * step >= -step / 2; ++i, --k)
        label(k);
    m_textDrawer.SetFitText(false);
}

void CGUIRulerGraphics::DrawLabel(IDrawSurface& surface, double p, int along, int verticalShift)
{
    m_labelParam.SetValue(m_config.PositionToValue(p));
    C2DSize text;
    m_textDrawer.GetSize(text);
    int x = 0, y = 0;
    if (m_vertical)
        y = GetCurrentSize().height - along - m_margin - verticalShift;
    else
        x = along + m_margin - (m_centerLabels ? text.width / 2 : 0);
    surface.SaveState();
    surface.GetTransform().Translate(x, y);
    m_textDrawer.Draw(surface);
    surface.RestoreState();
}

} // namespace Velk::DataModel::GUIWidgets
