#pragma once

// Tooltips: one system tooltip window over a host widget, whose text follows
// the area (a widget of the host, often a light widget, or a part of one: the
// place of a layout cell) under the mouse. Away from every area no tip shows.
#include "core/events/TArgCommand.h"
#include "core/events/TCommand.h"
#include "core/ownership/THolder.h"
#include "core/ownership/TOwnership.h"
#include "datamodel/capture/CCaptureText.h"
#include "datamodel/capture/TIValue.h"
#include "gui/controls/CSystemFontHolder.h"
#include "gui/core/CWidget.h"
#include "gui/layout/ILayoutCell.h"

#include <list>

namespace Velk::GUI::Widgets {

using TextValue = Velk::Core::TIConstValue<const char*>;

class CTooltipBase : public CWidget
{
public:
    // One widget whose hovering shows a text (null: the tooltip's default).
    class TTArea : public Velk::Core::TCommand<TTArea>
    {
    public:
        TTArea(CTooltipBase* owner, IWidgetBase* widget, ILightWidget* area);
        ~TTArea() override;
        TTArea(const TTArea&) = delete;
        TTArea& operator=(const TTArea&) = delete;

        void OnEnterLeave();
        void OnTextChanged();
        // Input of the area's widget, handled once per widget.
        void OnNativeEvent(const IEvent& event);
        // The area's text, or the default one.
        const TextValue* GetShownText() const;

        Velk::Core::TOwnership<const TextValue> text{nullptr, false};
        Velk::Core::TArgCommand<TTArea, const IEvent&>* nativeListener = nullptr;
        Velk::Core::TCommand<TTArea>* enterLeaveListener = nullptr;
        IWidgetBase* widget;
        ILightWidget* area;
        // Where in the widget the area lies (null: all of it). Not owned.
        const Velk::Layout::ILayoutCell* region = nullptr;
        CTooltipBase* owner;
        bool active = false;
        bool textConnected = false;
    };

    CTooltipBase(const TextValue* text, int balloon, bool ownsText);
    ~CTooltipBase() override;

    // Always true. With a region, only that part of the widget (a layout
    // cell placed in it, in its coordinates; it must outlive the tooltip's
    // window) is the area.
    bool AddArea(ILightWidget* area, const TextValue* text, bool ownsText,
                 const Velk::Layout::ILayoutCell* region = nullptr);
    // The region of the area made for the light widget the tooltip opens in.
    void SetDefaultRegion(const Velk::Layout::ILayoutCell* region) { m_defaultRegion = region; }
    void SetShowOnClick(bool showOnClick) { m_showOnClick = showOnClick; }
    void SetFont(const Velk::Graphics::IFont* font);
    // What the control uses (also when nothing was set).
    Velk::Graphics::IFont* GetFont();
    // Disconnects and removes every area.
    void ClearAreas();

    bool CreateUnder(IWidget* parent) override;
    bool CreateInLightWidget(ILightWidget* lightParent) override;
    IWidgetEventsTarget* GetEventsTarget() override { return &m_eventsTarget; }

    HWND GetToolWindow() const { return m_toolWindow; }
    size_t GetAreaCount() const { return m_areas.size(); }

private:
    class CEventsTarget : public CWidgetEventsTarget
    {
    public:
        CEventsTarget(CTooltipBase* owner, IWidgetEventsTarget* inner) : CWidgetEventsTarget(inner), m_owner(owner) {}
        void OnDestroy(const IEvent& event) override;

    private:
        CTooltipBase* m_owner;
    };

    bool CreateTooltipWindow(IWidget* host);
    TTArea* FindArea(IWidgetBase* widget) const;
    void Connect(TTArea& area);
    void Disconnect(TTArea& area);
    void OnNativeEvent(IWidgetBase* sender, const IEvent& event);
    void Relay();
    void Activate(bool active);
    void ShowText(const TextValue* text);
    // The area of sender under the mouse, point being in sender's
    // coordinates; null away from every area.
    TTArea* AreaAt(IWidgetBase* sender, const Velk::Core::C2DPoint& point) const;

    CEventsTarget m_eventsTarget;
    HWND m_toolWindow = nullptr;
    int m_balloon;
    bool m_showOnClick = false;
    CSystemFontHolder m_fontHolder;
    bool m_fontSet = false;
    Velk::Core::TOwnership<const TextValue> m_defaultText;
    std::list<TTArea*> m_areas;
    const Velk::Layout::ILayoutCell* m_defaultRegion = nullptr;
    // The area whose text the tool holds.
    const TTArea* m_shownArea = nullptr;
};

// A tooltip with a text of its own: setting the held text changes the tip.
class CTooltip : public Velk::Core::THolder<Velk::DataModel::CCaptureText>, public CTooltipBase
{
public:
    explicit CTooltip(int balloon);
    ~CTooltip() override;

    Velk::DataModel::CCaptureText& GetText() { return GetHeld(); }
};

// A new font (the caller's) as the system gives it to tooltips, read from a
// temporary tooltip in a hidden window: a shared font of the process-wide
// font manager, or a default font when no tooltip gives one. Slow (it makes
// native windows): callers keep the result.
Velk::Graphics::IFont* CreateDefaultTooltipFont();

} // namespace Velk::GUI::Widgets
