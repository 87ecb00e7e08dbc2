#include "audio/plugin/gui/dialogs/CGUISetupDialogBase.h"

#include "appengine/factory/ModelLookups.h"
#include "audio/plugin/gui/dialogs/CWholeNumberValueToText.h"
#include "core/system/IEnable.h"
#include "datamodel/capture/CCapture.h"
#include "datamodel/objects/CParamInfo.h"
#include "graphics/drawers/CTextDrawer.h"
#include "graphics/fonts/SystemFonts.h"
#include "graphics/images/CCursor.h"
#include "gui/layout/CTableLayoutCell.h"
#include "gui/layout/CWidgetLayoutCell.h"
#include "gui/lightwidgets/CGraphicsLightWidget.h"
#include "gui/windows/GUIUtilities.h"
#include "widgets/native/CGUISysControls.h"
#include "widgets/text/CGUIParamTextWidget.h"

namespace Velk::Audio::Plugin {

namespace {

using Velk::Layout::CLayoutOptions;
using Velk::Layout::CTableLayoutCell;
namespace Align = Velk::Core::Align;

constexpr int kWindowTextColour = 0;
constexpr int kWindowColour = 3;
constexpr int kVerticalResizeCursor = 7;

} // namespace

CGUISetupDialogBase::CGUISetupDialogBase(const IConstMIDICCMessage* source, Velk::Core::ICapture* capture)
    : m_source(source)
    , m_capture(capture)
    , m_model(GetTimerProvider(), GetThreadInvoker())
    , m_host(new Velk::GUI::LightWidgets::CGraphicsLightWidget(
                 new Velk::Graphics::CColorDrawer(Velk::GUI::GetSystemColor(kWindowColour), true), true),
             true)
    , m_beginCaptureCommand(this, &CGUISetupDialogBase::OnBeginGesture)
    , m_endCaptureCommand(this, &CGUISetupDialogBase::OnEndGesture)
    , m_gestureNotifyCommand(this, &CGUISetupDialogBase::NotifyGesture)
    , m_settingListener(this, &CGUISetupDialogBase::OnSettingChanged)
{
    SetInner(CWindow::GetEventsTarget());
}

CGUISetupDialogBase::~CGUISetupDialogBase()
{
    TearDown();
}

void CGUISetupDialogBase::TearDown()
{
    if (m_settingEvents)
        m_settingEvents->RemoveListener(&m_settingListener);
    m_settingEvents = nullptr;
    m_posted.Withdraw();
    DestroySystemObject();
    RemoveContent();
    m_model.Clear();
    m_learner = nullptr;
}

void CGUISetupDialogBase::FollowSetting(Velk::Core::IEventProvider* settingEvents)
{
    m_settingEvents = settingEvents;
    if (m_settingEvents)
        m_settingEvents->AddListener(&m_settingListener);
}

void CGUISetupDialogBase::OnSettingChanged()
{
    // A preset loaded on the host's thread changes the setting there; the
    // controls hear of it on their own thread.
    Velk::System::IThreadInvoker* invoker = GetThreadInvoker();
    if (invoker->IsInvokerThread()) {
        m_settingChanged.Notify();
        return;
    }
    // Without a window there is no control to tell.
    if (!IsCreated() || m_settingNotifyPosted.exchange(true))
        return;
    if (!m_posted.Post(*invoker, [this] {
            m_settingNotifyPosted = false;
            m_settingChanged.Notify();
        }))
        m_settingNotifyPosted = false;
}

bool CGUISetupDialogBase::Create(HWND owner)
{
    return CreateWithClass(owner, "::_Velk_Plugin_SetupDialogClass_", 0, GetSysColorBrush(COLOR_BTNFACE),
                           WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | (IsEnabled() ? 0 : WS_DISABLED), 0);
}

void CGUISetupDialogBase::OnDestroy(const Velk::GUI::IEvent& event)
{
    CWidgetEventsTarget::OnDestroy(event);
    RemoveContent();
}

bool CGUISetupDialogBase::BuildContent(const Velk::GUI::IWindowCreateEvent& event)
{
    const bool created = CWidgetEventsTarget::OnCreate(event);
    SetCloseOnEscape(true);
    SetTitle(MakeTitle().c_str());
    if (!created || !m_host.CreateInWindow(this))
        return false;

    Velk::GUI::CWidgetLayoutCell hostCell(&m_host, 10, 10, 0, Velk::Layout::kLayoutHorizontal);
    hostCell.SetAutoSize(true);
    auto* table = new CTableLayoutCell(0, 0, 0, 0, 10, 5);
    hostCell.AddCell(table, CLayoutOptions(), true);

    m_regularFont.reset(Velk::Graphics::GetSystemMessageFont()->Clone());
    m_boldFont.reset(Velk::Graphics::GetSystemMessageFont()->Clone());
    m_boldFont->GetDescription().SetWeight(700);
    m_headers.clear();
    FillTable(*table);
    hostCell.Refresh();
    SetContentWidget(&m_host, false);
    m_regularFont.reset();
    m_boldFont.reset();
    return true;
}

void CGUISetupDialogBase::RemoveContent()
{
    if (m_learner)
        m_learner->Enable(false);
    UnhookControlCaptures();
    if (Velk::GUI::ILightWidget* root = m_host.GetLightWidget())
        root->RemoveAllChildren();
    if (GetContentWidget() == &m_host)
        SetContentWidget(nullptr, false);
    m_controls.clear();
    m_host.DestroySystemObject();
}

void CGUISetupDialogBase::HookControlCapture(const Velk::Core::IConstCapture& control)
{
    m_hooked.push_back(&control);
    control.GetBeginCaptureEventProvider().AddListener(&m_beginCaptureCommand);
    control.GetEndCaptureEventProvider().AddListener(&m_endCaptureCommand);
    control.GetBeginCaptureEventProvider().AddListener(&m_gestureNotifyCommand);
}

void CGUISetupDialogBase::UnhookControlCaptures()
{
    for (const Velk::Core::IConstCapture* control : m_hooked) {
        control->GetBeginCaptureEventProvider().RemoveListener(&m_beginCaptureCommand);
        control->GetEndCaptureEventProvider().RemoveListener(&m_endCaptureCommand);
        control->GetBeginCaptureEventProvider().RemoveListener(&m_gestureNotifyCommand);
    }
    m_hooked.clear();
}

void CGUISetupDialogBase::OnBeginGesture()
{
    if (m_capture)
        m_capture->BeginCapture();
}

void CGUISetupDialogBase::OnEndGesture()
{
    if (m_capture)
        m_capture->EndCapture();
}

bool CGUISetupDialogBase::AddModelParam(const char* id, Velk::DataModel::Objects::ICaptureParamObject* param)
{
    return m_model.AddParam(id, param, nullptr, true);
}

Velk::DataModel::Objects::ICaptureParamObject* CGUISetupDialogBase::FindParam(const char* id)
{
    return Velk::AppEngine::FindTypedObject<Velk::DataModel::ModelFaces::IParam>(m_model.GetObjectsDictionary(), id,
                                                                                 true);
}

void CGUISetupDialogBase::AddHeaderCell(CTableLayoutCell& table, const char* first, const char* second,
                                        bool secondBold)
{
    auto* group = new Velk::Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Velk::Layout::kLayoutVertical);
    for (int line = 0; line < 2; ++line) {
        auto* text = new Velk::GUI::LightWidgets::CTextLightWidget(true, true);
        text->m_textDrawer.SetTextColor(Velk::GUI::GetSystemColor(kWindowTextColour));
        text->m_textDrawer.SetFont(line == 0 || secondBold ? *m_boldFont : *m_regularFont);
        text->m_text.SetValue(line == 0 ? first : second);
        m_host.GetLightWidget()->AddChild(text, true, nullptr);
        group->AddCell(new Velk::GUI::CLightWidgetLayoutCell(text, 0, 0, 0, Velk::Layout::kLayoutHorizontal),
                       CLayoutOptions(), true);
    }
    CLayoutOptions options;
    options.SetVAlign(Align::Top);
    options.SetHAlign(Align::HCenter);
    table.AddCell(group, options, true);
    m_headers.emplace_back(first, second);
}

void CGUISetupDialogBase::AddEmptyCell(CTableLayoutCell& table, bool header)
{
    table.AddCell(new Velk::Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Velk::Layout::kLayoutHorizontal),
                  CLayoutOptions(), true);
    if (header)
        m_headers.emplace_back("", "");
}

void CGUISetupDialogBase::AddControlCell(CTableLayoutCell& table, Velk::GUI::CWidget* control)
{
    m_controls.emplace_back(control);
    table.AddCell(new Velk::GUI::CWidgetLayoutCell(control, 0, 0, 0, Velk::Layout::kLayoutHorizontal),
                  CLayoutOptions(), true);
}

void CGUISetupDialogBase::AddCheckBox(CTableLayoutCell& table, const char* id, const char* caption)
{
    Velk::DataModel::Objects::ICaptureParamObject* param = FindParam(id);
    if (!param)
        return;
    auto* box = new Velk::DataModel::GUIWidgets::CGUISysParamCheckBox(param);
    if (caption) {
        box->SetPushLike(true);
        box->SetSize(Velk::Core::C2DSize(60, 25));
    }
    box->CreateUnder(&m_host);
    if (caption)
        box->SetText(caption);
    box->InvalidateAll();
    AddControlCell(table, box);
    HookControlCapture(box->GetControl());
}

void CGUISetupDialogBase::AddEditBox(CTableLayoutCell& table, const char* id)
{
    Velk::DataModel::Objects::ICaptureParamObject* param = FindParam(id);
    if (!param)
        return;
    auto* box = new Velk::DataModel::GUIWidgets::CGUISysParamTextEditBox(param);
    box->GetControl().GetTextConverter().SetTemplate("{value}");
    box->SetSize(Velk::Core::C2DSize(30, 20));
    box->CreateUnder(&m_host);
    AddControlCell(table, box);
    HookControlCapture(box->GetControl());
}

void CGUISetupDialogBase::AddDropDownList(CTableLayoutCell& table, const char* id, const char* const* items,
                                          int count)
{
    Velk::DataModel::Objects::ICaptureParamObject* param = FindParam(id);
    if (!param)
        return;
    auto* list = new Velk::DataModel::GUIWidgets::CGUISysParamDropDownList(param, false);
    list->SetSize(Velk::Core::C2DSize(72, 22));
    list->CreateUnder(&m_host);
    list->InitStorage(count, 12);
    for (int i = 0; i < count; ++i)
        list->AddItem(items[i]);
    list->SetFont(m_regularFont.get());
    list->InvalidateAll();
    AddControlCell(table, list);
    HookControlCapture(list->GetControl());
}

void CGUISetupDialogBase::AddValueText(CTableLayoutCell& table, const char* id)
{
    Velk::DataModel::Objects::ICaptureParamObject* param = FindParam(id);
    if (!param)
        return;
    auto* text = new Velk::DataModel::GUIWidgets::CGUIParamTextControl(param, GetTimerProvider(), true, false);
    const char* unit = param->GetInfo().GetUnit();
    Velk::DataModel::Objects::CParamDataToText& converter = text->GetViewer().GetTextConverter();
    converter.SetTemplate(unit && *unit ? "{text_value} {unit}" : "{text_value}");
    converter.m_converter.SetValueSuffix(true);
    Velk::Graphics::CTextDrawer& drawer = text->GetTextGraphics().GetTextDrawer();
    drawer.SetFont(*m_regularFont);
    Velk::Graphics::TextFormat format;
    format.flags = 1; // one line, no word break
    format.verticalAlignment = 1;
    format.horizontalAlignment = 2;
    drawer.SetTextFormat(format);
    drawer.SetFitText(false, true);
    Velk::Core::C2DSize size;
    text->GetSize(size);
    size.width = 70;
    text->SetSize(size);
    text->SetPixelRange(100);
    std::unique_ptr<Velk::GUI::ICursor> cursor(Velk::GUI::CreateStandardCursor(kVerticalResizeCursor));
    text->SetCursor(cursor.get());
    m_host.GetLightWidget()->AddChild(text, true, nullptr);
    table.AddCell(new Velk::GUI::CLightWidgetLayoutCell(text, 0, 0, 0, Velk::Layout::kLayoutHorizontal),
                  CLayoutOptions(), true);
    HookControlCapture(text->GetParamControl());
}

void CGUISetupDialogBase::DescribeParam(Velk::DataModel::Objects::CParamInfo& info, const char* name, int type,
                                        double min, double max, double value)
{
    info.SetName(name);
    info.SetType(type);
    info.SetMin(min);
    info.SetMax(max);
    info.SetDefault(value);
    if (type == Velk::DataModel::Objects::kParamTypeInteger)
        info.SetValueToText(new CWholeNumberValueToText, true);
}

} // namespace Velk::Audio::Plugin
