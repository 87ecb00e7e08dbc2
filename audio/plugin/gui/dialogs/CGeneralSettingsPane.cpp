#include "audio/plugin/gui/dialogs/CGeneralSettingsPane.h"

#include "audio/plugin/gui/dialogs/CStrictValueToText.h"
#include "audio/plugin/gui/dialogs/SettingsValueWrappers.h"
#include "datamodel/links/CMultipleCaptureLinks.h"
#include "datamodel/objects/CParamValueToText.h"
#include "graphics/drawers/CTextDrawer.h"
#include "gui/layout/CGroupLayoutCell.h"
#include "gui/layout/CWidgetLayoutCell.h"
#include "gui/dialogs/CFileDialog.h"
#include "platform/win32/WinUser.h"
#include "widgets/native/CGUISysControls.h"

#include <filesystem>

namespace Velk::Audio::Plugin {

namespace {

using Velk::Layout::CGroupLayoutCell;
using Velk::Layout::CLayoutOptions;

Velk::Graphics::CColor3 WindowColor()
{
    const DWORD color = GetSysColor(COLOR_WINDOW);
    return Velk::Graphics::CColor3{uint8_t(color & 0xFF), uint8_t((color >> 8) & 0xFF), uint8_t((color >> 16) & 0xFF)};
}

CLayoutOptions Aligned(Velk::Core::Align::EHAlign h)
{
    CLayoutOptions options;
    options.SetHAlign(h);
    return options;
}

void AddWidget(CGroupLayoutCell& group, Velk::GUI::IWidget& widget)
{
    group.AddCell(new Velk::GUI::CWidgetLayoutCell(&widget, 0, 0, 0, Velk::Layout::kLayoutVertical), CLayoutOptions(),
                  true);
}

void AddLabel(CGroupLayoutCell& group, Velk::GUI::LightWidgets::CTextLightWidget& label, const CLayoutOptions& options)
{
    group.AddCell(new Velk::GUI::CLightWidgetLayoutCell(&label, 0, 0, 0, Velk::Layout::kLayoutVertical), options, true);
}

} // namespace

CGeneralSettingsPane::CGeneralSettingsPane(Velk::DataModel::CCaptureText* skinPath,
                                           Velk::Core::TIValue<bool>* useGlobalSkin,
                                           Velk::Core::TIValue<double>* refreshRate)
    : CWidgetEventsTarget(CScrollablePane::GetEventsTarget())
    , m_skinPath(skinPath)
    , m_browseCommand(this, &CGeneralSettingsPane::OnBrowse)
    , m_contentHost(new Velk::GUI::LightWidgets::CGraphicsLightWidget(new Velk::Graphics::CColorDrawer(WindowColor(), false),
                                                                      true),
                    true)
    , m_skinPathEdit(skinPath)
{
    m_skinPathLabel.m_text.SetValue("Skin file path:");
    m_useGlobalLabel.m_text.SetValue("Use global skin");
    m_refreshLabel.m_text.SetValue("Output data refresh rate:");
    m_unitLabel.m_text.SetValue("Hz");
    m_browseButton.GetClickedEvent()->AddListener(&m_browseCommand);
    if (useGlobalSkin) {
        m_enableLink = std::make_unique<Velk::DataModel::Objects::CMultipleCaptureParamLink>();
        m_enableLink->SetEnabled(true);
        m_enableLink->SetReverse(true);
        m_useGlobalParam.reset(NewValueWrapper(*useGlobalSkin, MakeSettingsParamInfo(0, 0, 1, 0)));
        m_enableLink->AddSource(m_useGlobalParam.get());
        m_useGlobalCheckBox = std::make_unique<Velk::DataModel::GUIWidgets::CGUISysParamCheckBox>(m_useGlobalParam.get());
    }
    if (refreshRate) {
        Velk::DataModel::Objects::CParamInfo info = MakeSettingsParamInfo(2, 1, 500, 20);
        const Velk::DataModel::Objects::CParamValueToText shown("%.0f", false, "{value}");
        info.SetValueToText(new CStrictValueToText(&shown, nullptr), true);
        m_refreshParam.reset(NewValueWrapper(*refreshRate, info));
        m_refreshEdit = std::make_unique<Velk::DataModel::GUIWidgets::CGUISysParamTextEditBox>(m_refreshParam.get());
    }
}

CGeneralSettingsPane::~CGeneralSettingsPane()
{
    SetContent(nullptr, false);
    m_browseButton.GetClickedEvent()->RemoveListener(&m_browseCommand);
    ClearLinks();
    // The native controls go before what they show.
    m_contentHost.DestroySystemObject();
    m_enableLink.reset();
    m_useGlobalCheckBox.reset();
    m_refreshEdit.reset();
    m_useGlobalParam.reset();
    m_refreshParam.reset();
}

bool CGeneralSettingsPane::OnCreate(const Velk::GUI::IWindowCreateEvent& event)
{
    if (!CWidgetEventsTarget::OnCreate(event))
        return false;
    return BuildContent();
}

void CGeneralSettingsPane::OnDestroy(const Velk::GUI::IEvent& event)
{
    ClearLinks();
    CWidgetEventsTarget::OnDestroy(event);
}

bool CGeneralSettingsPane::BuildContent()
{
    if (!m_contentHost.CreateUnder(this))
        return false;
    SetContent(&m_contentHost, false);
    Velk::GUI::ILightWidget* root = m_contentHost.GetLightWidget();
    CGroupLayoutCell outer(0, 0, 15, 5, 5, Velk::Layout::kLayoutVertical);
    const CLayoutOptions left = Aligned(Velk::Core::Align::Left);
    if (m_useGlobalCheckBox) {
        auto* row = new CGroupLayoutCell(0, 0, 0, 0, 5, Velk::Layout::kLayoutHorizontal);
        outer.AddCell(row, left, true);
        m_useGlobalCheckBox->CreateUnder(&m_contentHost);
        m_useGlobalCheckBox->InvalidateAll();
        AddWidget(*row, *m_useGlobalCheckBox);
        root->AddChild(&m_useGlobalLabel, false, nullptr);
        AddLabel(*row, m_useGlobalLabel, CLayoutOptions());
    }
    if (m_showSkinSettings) {
        outer.AddCell(new CGroupLayoutCell(0, 0, 0, 0, 0, Velk::Layout::kLayoutVertical), CLayoutOptions(), true);
        root->AddChild(&m_skinPathLabel, false, nullptr);
        AddLabel(outer, m_skinPathLabel, left);
        auto* row = new CGroupLayoutCell(0, 0, 0, 0, 10, Velk::Layout::kLayoutHorizontal);
        outer.AddCell(row, left, true);
        m_skinPathEdit.SetSize(Velk::Core::C2DSize(500, 20));
        m_skinPathEdit.CreateUnder(&m_contentHost);
        m_skinPathEdit.InvalidateAll();
        AddWidget(*row, m_skinPathEdit);
        LinkEnabledStateToUseGlobalSkin(m_skinPathEdit);
        m_browseButton.CreateUnder(&m_contentHost);
        m_browseButton.SetText("Browse...");
        m_browseButton.InvalidateAll();
        AddWidget(*row, m_browseButton);
        LinkEnabledStateToUseGlobalSkin(m_browseButton);
    }
    if (m_refreshEdit) {
        auto* row = new CGroupLayoutCell(0, 0, 0, 0, 5, Velk::Layout::kLayoutHorizontal);
        outer.AddCell(row, left, true);
        root->AddChild(&m_refreshLabel, false, nullptr);
        AddLabel(*row, m_refreshLabel, CLayoutOptions());
        m_refreshEdit->CreateUnder(&m_contentHost);
        m_refreshEdit->InvalidateAll();
        Velk::Core::C2DSize size;
        m_refreshEdit->GetSize(size);
        m_refreshEdit->SetSize(Velk::Core::C2DSize(35, size.height));
        AddWidget(*row, *m_refreshEdit);
        root->AddChild(&m_unitLabel, false, nullptr);
        AddLabel(*row, m_unitLabel, CLayoutOptions());
    }
    outer.SetOrigin(Velk::Core::C2DDoublePoint());
    m_contentHost.SetSize(outer.GetContentSize());
    UpdateScrollRanges();
    return true;
}

void CGeneralSettingsPane::ClearLinks()
{
    if (m_enableLink) {
        // Only the targets go: the source is the switch, made once.
        auto* source = m_useGlobalParam.get();
        m_enableLink->Disconnect();
        m_enableLink->AddSource(source);
    }
    m_enableWrappers.clear();
}

void CGeneralSettingsPane::LinkEnabledStateToUseGlobalSkin(Velk::Core::IEnable& control)
{
    if (!m_enableLink)
        return;
    m_enableWrappers.emplace_back(NewEnableWrapper(control));
    m_enableLink->AddTarget(m_enableWrappers.back().get());
}

void CGeneralSettingsPane::OnBrowse()
{
    Velk::GUI::Dialogs::CFileOpenDialog dialog;
    dialog.AddFileType("Skin Files (*.xml)", "*.xml");
    const char* current = m_skinPath ? m_skinPath->GetValue() : nullptr;
    std::error_code error;
    if (current && *current && std::filesystem::exists(current, error))
        dialog.SetFileName(current);
    char* chosen = nullptr;
    if (dialog.Run(m_ownerWindow, chosen) && chosen) {
        if (m_skinPath)
            m_skinPath->SetValue(chosen);
        delete[] chosen;
    }
}

} // namespace Velk::Audio::Plugin
