#include "gui/controls/CTooltip.h"

#include "core/win32/CUTF8Converter.h"
#include "graphics/fonts/CFont.h"
#include "graphics/fonts/CFontDescription.h"
#include "graphics/fonts/CFontManager.h"
#include "graphics/fonts/CSharedFont.h"
#include "gui/controls/CommonControls.h"
#include "gui/core/CWidgetAdapter.h"
#include "gui/core/Events.h"
#include "gui/layout/CLayoutCell.h"
#include "gui/layout/LayoutAxis.h"
#include "gui/lightwidgets/ILightWidget.h"
#include "gui/windows/WindowClasses.h"

#include <algorithm>
#include <memory>

namespace Velk::GUI::Widgets {

namespace {

constexpr DWORD kTooltipStyle = TTS_ALWAYSTIP | TTS_NOPREFIX;
constexpr int kMaxTipWidth = 4096;

TTTOOLINFOW ToolRecord(HWND tool, UINT flags, const WCHAR* text)
{
    TTTOOLINFOW info{};
    info.cbSize = sizeof(TTTOOLINFOW);
    info.uFlags = flags;
    info.hwnd = tool;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = const_cast<WCHAR*>(text);
    return info;
}

} // namespace

// TTArea

CTooltipBase::TTArea::TTArea(CTooltipBase* owner, IWidgetBase* widget, ILightWidget* area)
    : Velk::Core::TCommand<TTArea>(this, &TTArea::OnTextChanged), widget(widget), area(area), owner(owner)
{}

CTooltipBase::TTArea::~TTArea()
{
    delete nativeListener;
    delete enterLeaveListener;
}

const TextValue* CTooltipBase::TTArea::GetShownText() const
{
    return text ? text.Get() : owner->m_defaultText.Get();
}

void CTooltipBase::TTArea::OnEnterLeave()
{
    const bool over = widget && widget->IsMouseOver();
    if (area && !over) {
        // The tip goes and is armed again for the next area.
        owner->Activate(false);
        owner->Activate(true);
    }
    active = !area || over;
    // An area that is a part of its widget shows once the mouse is inside it;
    // a move may have shown this area's text already.
    if (active && !region && owner->m_shownArea != this)
        if (const TextValue* shown = GetShownText()) {
            owner->ShowText(shown);
            owner->m_shownArea = this;
        }
}

void CTooltipBase::TTArea::OnNativeEvent(const IEvent& event)
{
    if (owner->FindArea(widget) == this)
        owner->OnNativeEvent(widget, event);
}

void CTooltipBase::TTArea::OnTextChanged()
{
    if (active && (!region || owner->m_shownArea == this))
        if (const TextValue* shown = GetShownText())
            owner->ShowText(shown);
}

// Events target

void CTooltipBase::CEventsTarget::OnDestroy(const IEvent& event)
{
    for (TTArea* area : m_owner->m_areas)
        m_owner->Disconnect(*area);
    CWidgetEventsTarget::OnDestroy(event);
}

// CTooltipBase

CTooltipBase::CTooltipBase(const TextValue* text, int balloon, bool ownsText)
    : m_eventsTarget(this, CWidget::GetEventsTarget()), m_balloon(balloon), m_defaultText(text, ownsText)
{}

CTooltipBase::~CTooltipBase()
{
    DestroySystemObject();
    ClearAreas();
    m_defaultText.Reset();
    m_fontHolder.Release();
}

void CTooltipBase::SetFont(const Velk::Graphics::IFont* font)
{
    m_fontSet = true;
    m_fontHolder.SetFont(font, m_window);
}

Velk::Graphics::IFont* CTooltipBase::GetFont()
{
    return m_fontHolder.GetFont(m_window);
}

CTooltipBase::TTArea* CTooltipBase::FindArea(IWidgetBase* widget) const
{
    const auto it = std::find_if(m_areas.begin(), m_areas.end(), [&](TTArea* a) { return a->widget == widget; });
    return it == m_areas.end() ? nullptr : *it;
}

bool CTooltipBase::AddArea(ILightWidget* area, const TextValue* text, bool ownsText,
                           const Velk::Layout::ILayoutCell* region)
{
    if (area)
        area->SetMouseSensitive(true);
    auto* entry = new TTArea(this, area, area);
    entry->region = region;
    entry->text.Set(text, ownsText);
    m_areas.push_back(entry);
    if (m_window)
        Connect(*entry);
    return true;
}

void CTooltipBase::Connect(TTArea& area)
{
    if (area.widget && !area.nativeListener) {
        area.nativeListener = new Velk::Core::TArgCommand<TTArea, const IEvent&>(&area, &TTArea::OnNativeEvent);
        area.widget->GetNativeEvents()->AddListener(area.nativeListener);
    }
    if (area.area && !area.enterLeaveListener) {
        area.enterLeaveListener = new Velk::Core::TCommand<TTArea>(&area, &TTArea::OnEnterLeave);
        area.widget->GetMouseEnterLeaveEvent()->AddListener(area.enterLeaveListener);
    }
    if (area.text && !area.textConnected) {
        area.text->GetValueChangedEventProvider().AddListener(&area);
        area.textConnected = true;
    }
}

void CTooltipBase::Disconnect(TTArea& area)
{
    if (area.widget) {
        if (area.nativeListener) {
            Velk::Core::TIArgCommand<const IEvent&>* listener = area.nativeListener;
            area.widget->GetNativeEvents()->RemoveListener(listener, true);
            area.nativeListener = nullptr;
        }
        if (area.enterLeaveListener) {
            Velk::Core::ICommand* listener = area.enterLeaveListener;
            area.widget->GetMouseEnterLeaveEvent()->RemoveListener(listener, true);
            area.enterLeaveListener = nullptr;
        }
    } else {
        delete area.nativeListener;
        delete area.enterLeaveListener;
        area.nativeListener = nullptr;
        area.enterLeaveListener = nullptr;
    }
    if (area.text && area.textConnected)
        area.text->GetValueChangedEventProvider().RemoveListener(&area);
    area.textConnected = false;
}

void CTooltipBase::ClearAreas()
{
    m_shownArea = nullptr;
    for (TTArea* area : m_areas) {
        Disconnect(*area);
        area->text.Reset();
        delete area;
    }
    m_areas.clear();
}

bool CTooltipBase::CreateUnder(IWidget* parent)
{
    if (!parent)
        return false;
    parent->SetMouseSensitive(true);
    // The host itself is an area that is never made active: its text reaches
    // the control only now.
    if (!FindArea(parent)) {
        auto* entry = new TTArea(this, parent, nullptr);
        entry->text.Set(m_defaultText.Get(), false);
        m_areas.push_back(entry);
    }
    return CreateTooltipWindow(parent);
}

bool CTooltipBase::CreateInLightWidget(ILightWidget* lightParent)
{
    DestroySystemObject();
    IWidget* host = lightParent ? lightParent->GetParentWidget() : nullptr;
    if (!host)
        return false;
    // Areas that other elements shared into this tooltip may sit in the same
    // widget: the tooltip's own text gets its own area all the same.
    const bool own = std::any_of(m_areas.begin(), m_areas.end(), [&](const TTArea* a) {
        return a->widget == lightParent && a->text.Get() == m_defaultText.Get();
    });
    bool added = true;
    if (!own)
        added = AddArea(lightParent, m_defaultText.Get(), false, m_defaultRegion);
    return CreateTooltipWindow(host) && added;
}

bool CTooltipBase::CreateTooltipWindow(IWidget* host)
{
    DestroySystemObject();
    Show(false);
    Win32::InitializeCommonControls(false);
    const DWORD style = m_balloon == 1 ? kTooltipStyle | TTS_BALLOON : kTooltipStyle;
    if (!host || !CreateControlWindow(0, "tooltips_class32", nullptr, style, host))
        return false;
    for (TTArea* area : m_areas)
        Connect(*area);
    if (m_fontSet)
        m_fontHolder.Apply(m_window);
    m_toolWindow = host->GetHandle();
    TTTOOLINFOW info = ToolRecord(m_toolWindow, TTF_IDISHWND | TTF_TRANSPARENT, u"No text");
    SendMessageW(m_window, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    if (m_defaultText)
        ShowText(m_defaultText.Get());
    SendMessageW(m_window, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
    return true;
}

void CTooltipBase::Relay()
{
    MSG message{m_toolWindow, WM_MOUSEMOVE, 0, 0, 0, {0, 0}, 0};
    SendMessageW(m_window, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&message));
}

void CTooltipBase::Activate(bool active)
{
    if (m_window)
        SendMessageW(m_window, TTM_ACTIVATE, active ? TRUE : FALSE, 0);
}

namespace {

// A region is the place its cell is drawn at in the widget: its origin (the
// margins, spacing and positions of every enclosing cell summed, at their
// scale), not its position inside its parent, and its size at its scale.
bool RegionContains(const Velk::Layout::ILayoutCell& region, const Velk::Core::C2DPoint& point)
{
    if (!region.IsVisible())
        return false;
    const auto* cell = dynamic_cast<const Velk::Layout::CLayoutCell*>(&region);
    const Velk::Core::C2DPoint position = region.GetPosition();
    const Velk::Core::C2DDoublePoint origin = cell ? cell->GetOrigin() : Velk::Core::C2DDoublePoint(position.x, position.y);
    Velk::Core::C2DSize size;
    region.GetSize(size);
    const double scale = region.GetGlobalScale();
    using Velk::Layout::RoundToInt;
    const int left = RoundToInt(origin.x);
    const int top = RoundToInt(origin.y);
    const int right = RoundToInt(origin.x + size.width * scale);
    const int bottom = RoundToInt(origin.y + size.height * scale);
    return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
}

} // namespace

CTooltipBase::TTArea* CTooltipBase::AreaAt(IWidgetBase* sender, const Velk::Core::C2DPoint& point) const
{
    TTArea* host = nullptr;
    for (TTArea* area : m_areas) {
        if (!area->area) {
            host = host ? host : area; // the whole host, when no part of it matches
            continue;
        }
        if (area->widget != sender)
            continue;
        if (!area->region || RegionContains(*area->region, point))
            return area;
    }
    return host;
}

void CTooltipBase::OnNativeEvent(IWidgetBase* sender, const IEvent& event)
{
    if (!m_window)
        return;
    switch (event.GetNativeEvent().GetMessage()) {
    case WM_MOUSEMOVE: {
        const auto* position = dynamic_cast<const IPositionEvent*>(&event);
        TTArea* area = position ? AreaAt(sender, position->GetPosition()) : nullptr;
        if (!position) {
            Relay();
        } else if (!area) {
            // Over the widget but outside every area: no tip, armed again.
            m_shownArea = nullptr;
            Activate(false);
            Activate(true);
        } else {
            if (area != m_shownArea)
                if (const TextValue* shown = area->GetShownText()) {
                    ShowText(shown);
                    m_shownArea = area;
                }
            Relay();
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (m_showOnClick) {
            Activate(true);
            Relay();
        } else {
            Activate(false);
        }
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: Activate(true); break;
    case WM_MOUSELEAVE:
        Activate(false);
        Activate(true);
        break;
    default: break;
    }
}

void CTooltipBase::ShowText(const TextValue* text)
{
    if (!m_window || !text)
        return;
    Velk::System::CUTF8Converter converter;
    const WCHAR* wide = converter.ToWide(text->GetValue());
    TTTOOLINFOW info = ToolRecord(m_toolWindow, 0, wide ? wide : u"");
    SendMessageW(m_window, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

// CTooltip

CTooltip::CTooltip(int balloon) : CTooltipBase(&GetHeld(), balloon, false) {}

CTooltip::~CTooltip() = default;

Velk::Graphics::IFont* CreateDefaultTooltipFont()
{
    std::unique_ptr<Velk::Graphics::IFont> font;
    {
        CFrameWindow window;
        window.Show(false);
        CTooltip tip(0);
        IWidget* host = window.Create(nullptr) ? CWidgetAdapter::FromHandle(window.GetHandle()) : nullptr;
        if (host && tip.CreateUnder(host)) {
            if (const Velk::Graphics::IFont* native = tip.GetFont())
                font = std::make_unique<Velk::Graphics::CSharedFont>(Velk::Graphics::CFontManager::GetInstance(),
                                                                     native->GetDescription());
        }
        tip.DestroySystemObject();
        window.DestroySystemObject();
    }
    if (!font)
        font = std::make_unique<Velk::Graphics::CFont>(Velk::Graphics::CFontDescription());
    return font.release();
}

} // namespace Velk::GUI::Widgets
