#pragma once

// The page "General" of the plug-in settings dialog: the preset's use of the
// global skin, the skin file and the output data refresh rate, each shown
// only when its working copy is handed in.
#include "core/events/TCommand.h"
#include "audio/plugin/gui/publishing/CaptureWrappers.h"
#include "datamodel/capture/CCaptureText.h"
#include "datamodel/capture/TIValue.h"
#include "gui/controls/CButtons.h"
#include "gui/controls/CScrollablePane.h"
#include "gui/controls/CTextEditBoxBase.h"
#include "gui/core/CWidgetBase.h"
#include "gui/lightwidgets/CGraphicsLightWidget.h"
#include "gui/lightwidgets/CLightWidgetAdapter.h"

#include <memory>
#include <vector>

namespace Velk::DataModel::GUIWidgets {
class CGUISysParamCheckBox;
class CGUISysParamTextEditBox;
} // namespace Velk::DataModel::GUIWidgets

namespace Velk::DataModel::Objects {
class CMultipleCaptureParamLink;
}

namespace Velk::Core {
class IEnable;
}

namespace Velk::GUI {
class IWindow;
}

namespace Velk::Audio::Plugin {

class CGeneralSettingsPane : public Velk::GUI::Widgets::CScrollablePane, public Velk::GUI::CWidgetEventsTarget
{
public:
    // The copies are not owned; the two switches may be null.
    CGeneralSettingsPane(Velk::DataModel::CCaptureText* skinPath, Velk::Core::TIValue<bool>* useGlobalSkin,
                         Velk::Core::TIValue<double>* refreshRate);
    ~CGeneralSettingsPane() override;
    CGeneralSettingsPane(const CGeneralSettingsPane&) = delete;
    CGeneralSettingsPane& operator=(const CGeneralSettingsPane&) = delete;

    Velk::GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
    bool OnCreate(const Velk::GUI::IWindowCreateEvent& event) override;
    void OnDestroy(const Velk::GUI::IEvent& event) override;

    bool BuildContent();
    void ClearLinks();
    void LinkEnabledStateToUseGlobalSkin(Velk::Core::IEnable& control);
    void OnBrowse();
    // The window the file dialog of "Browse..." is owned by: the settings
    // dialog the pane lives in, which takes no input while it is up.
    void SetOwnerWindow(Velk::GUI::IWindow* owner) { m_ownerWindow = owner; }

    void SetSkinSettingsShown(bool shown) { m_showSkinSettings = shown; }
    bool IsSkinSettingsShown() const { return m_showSkinSettings; }
    bool HasRefreshRate() const { return m_refreshParam != nullptr; }

    Velk::GUI::Widgets::CTextEditBoxBase& GetSkinPathEdit() { return m_skinPathEdit; }
    Velk::GUI::Widgets::CButton& GetBrowseButton() { return m_browseButton; }
    Velk::DataModel::GUIWidgets::CGUISysParamCheckBox* GetUseGlobalCheckBox() const { return m_useGlobalCheckBox.get(); }
    Velk::DataModel::GUIWidgets::CGUISysParamTextEditBox* GetRefreshRateEdit() const { return m_refreshEdit.get(); }
    Velk::GUI::CLightWidgetAdapter& GetContentHost() { return m_contentHost; }

private:
    Velk::DataModel::CCaptureText* m_skinPath;
    Velk::Core::TCommand<CGeneralSettingsPane> m_browseCommand;
    // The labels outlive the host whose root draws them.
    Velk::GUI::LightWidgets::CTextLightWidget m_skinPathLabel{true, true};
    Velk::GUI::LightWidgets::CTextLightWidget m_useGlobalLabel{true, true};
    Velk::GUI::LightWidgets::CTextLightWidget m_refreshLabel{true, true};
    Velk::GUI::LightWidgets::CTextLightWidget m_unitLabel{true, true};
    Velk::GUI::CLightWidgetAdapter m_contentHost;
    Velk::GUI::Widgets::CTextEditBoxBase m_skinPathEdit;
    Velk::GUI::Widgets::CButton m_browseButton;
    std::unique_ptr<Velk::DataModel::GUIWidgets::CGUISysParamCheckBox> m_useGlobalCheckBox;
    std::unique_ptr<Velk::DataModel::GUIWidgets::CGUISysParamTextEditBox> m_refreshEdit;
    std::unique_ptr<Velk::DataModel::Objects::CMultipleCaptureParamLink> m_enableLink;
    std::unique_ptr<IParamCapture> m_useGlobalParam;
    std::unique_ptr<IParamCapture> m_refreshParam;
    std::vector<std::unique_ptr<IParamCapture>>
        m_enableWrappers;
    bool m_showSkinSettings = true;
    Velk::GUI::IWindow* m_ownerWindow = nullptr;
};

} // namespace Velk::Audio::Plugin
