#include "gui/controls/CTooltip.h"

#include "core/win32/CUTF8Converter.h"
#include "graphics/fonts/CFont.h"
#include "graphics/fonts/CFontDescription.h"
#include "graphics/fonts/CFontManager.h"
#include "graphics/fonts/CSharedFont.h"
#include "gui/controls/CommonControls.h"
#include "gui/core/CWidgetAdapter.h"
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
    if (active)
        if (const TextValue* shown = GetShownText())
            owner->ShowText(shown);
}

void CTooltipBase::TTArea::OnTextChanged()
{
    if (active)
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

bool CTooltipBase::AddArea(ILightWidget* area, const TextValue* text, bool ownsText)
{
    if (area)
        area->SetMouseSensitive(true);
    auto* entry = new TTArea(this, area, area);
    entry->text.Set(text, ownsText);
    m_areas.push_back(entry);
    if (m_window)
        Connect(*entry);
    return true;
}

void CTooltipBase::Connect(TTArea& area)
{
    if (area.widget && !area.nativeListener) {
        area.nativeListener =
            new Velk::Core::TArgCommand<CTooltipBase, const IEvent&>(this, &CTooltipBase::OnNativeEvent);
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
    bool added = true;
    if (!FindArea(lightParent))
        added = AddArea(lightParent, m_defaultText.Get(), false);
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

void CTooltipBase::OnNativeEvent(const IEvent& event)
{
    if (!m_window)
        return;
    switch (event.GetNativeEvent().GetMessage()) {
    case WM_MOUSEMOVE: Relay(); break;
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
