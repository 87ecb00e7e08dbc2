#include "audio/plugin/gui/dialogs/CMIDICCSettingsPane.h"

#include "audio/plugin/gui/dialogs/CStrictValueToText.h"
#include "audio/plugin/gui/dialogs/CWholeNumberValueToText.h"
#include "audio/plugin/gui/dialogs/IMIDICCSetting.h"
#include "audio/plugin/gui/dialogs/SettingsValueWrappers.h"
#include "datamodel/capture/CCaptureParam.h"
#include "datamodel/links/CCaptureParamLink.h"
#include "datamodel/links/CMultipleCaptureLinks.h"
#include "datamodel/objects/CParamValueToText.h"
#include "graphics/drawers/CTextDrawer.h"
#include "graphics/fonts/CFont.h"
#include "graphics/fonts/CFontDescription.h"
#include "graphics/fonts/SystemFonts.h"
#include "gui/layout/CGroupLayoutCell.h"
#include "gui/layout/CTableLayoutCell.h"
#include "gui/layout/CWidgetLayoutCell.h"
#include "gui/lightwidgets/CGraphicsLightWidget.h"
#include "platform/win32/WinUser.h"
#include "widgets/native/CGUISysControls.h"
#include "widgets/text/CGUIParamTextWidget.h"

#include <string>

namespace Velk::Audio::Plugin {

const char* const CMIDICCSettingsPane::kResponseLabels[13] = {
    "Fast 5", "Fast 4", "Fast 3", "Fast 2", "Fast 1", "Fast", "Linear", "Slow", "Slow 1", "Slow 2", "Slow 3", "Slow 4", "Slow 5"};

namespace {

using Velk::DataModel::Objects::CCaptureParam;
using Velk::DataModel::Objects::CCaptureParamLink;
using Velk::DataModel::Objects::CMultipleCaptureParamLink;
using Velk::DataModel::Objects::CParamInfo;
using Velk::GUI::LightWidgets::CTextLightWidget;
using Velk::Layout::CGroupLayoutCell;
using Velk::Layout::CLayoutOptions;
using Velk::Layout::CTableLayoutCell;
using Velk::Layout::kLayoutHorizontal;
using Velk::Layout::kLayoutVertical;

double AlwaysZero(Velk::DataModel::Objects::ValueIterator&)
{
    return 0.0;
}

Velk::Graphics::CColor3 WindowColor()
{
    const DWORD color = GetSysColor(COLOR_WINDOW);
    return Velk::Graphics::CColor3{uint8_t(color & 0xFF), uint8_t((color >> 8) & 0xFF), uint8_t((color >> 16) & 0xFF)};
}

// Whole numbers typed and shown as such.
CParamInfo IntegerInfo(double min, double max, double def)
{
    CParamInfo info = MakeSettingsParamInfo(1, min, max, def);
    info.SetValueToText(new CWholeNumberValueToText(), true);
    return info;
}

CLayoutOptions Options(int hAlign = 1, int vAlign = 1)
{
    CLayoutOptions options;
    options.SetHAlign(Velk::Core::Align::EHAlign(hAlign));
    options.SetVAlign(Velk::Core::Align::EVAlign(vAlign));
    return options;
}

CGroupLayoutCell* EmptyColumn()
{
    return new CGroupLayoutCell(0, 0, 0, 0, 0, kLayoutVertical);
}

template <class TSetting, class T>
IParamCapture* NewSettingWrapper(IMIDICCSetting& setting, const Velk::DataModel::Objects::IConstParamInfo& info,
                                 T (IMIDICCSetting::*get)() const, void (IMIDICCSetting::*set)(T))
{
    return CreateValueWrapper<IMIDICCSetting, T>(
        &setting, info, [get](const IMIDICCSetting& s) { return (s.*get)(); },
        [set](IMIDICCSetting& s, T v) { (s.*set)(v); }, &setting.GetChangeEventProvider());
}

} // namespace

CMIDICCSettingsPane::CMIDICCSettingsPane(const IConstMIDICCMessage* message,
                                         const std::vector<const IConstParamCapture*>* params,
                                         Velk::Containers::IVector<IMIDICCSetting>* settings,
                                         Velk::Core::TIValue<bool>* useGlobal)
    : CWidgetEventsTarget(CScrollablePane::GetEventsTarget())
    , m_message(message)
    , m_params(params)
    , m_settings(settings)
    , m_useGlobal(useGlobal)
    , m_contentHost(new Velk::GUI::LightWidgets::CGraphicsLightWidget(new Velk::Graphics::CColorDrawer(WindowColor(), false),
                                                                      true),
                    true)
{
    SetHorizontalStep(5);
    SetVerticalStep(20);
}

CMIDICCSettingsPane::~CMIDICCSettingsPane()
{
    SetContent(nullptr, false);
    RemoveContent();
    m_contentHost.DestroySystemObject();
}

bool CMIDICCSettingsPane::OnCreate(const Velk::GUI::IWindowCreateEvent& event)
{
    if (!CWidgetEventsTarget::OnCreate(event))
        return false;
    return BuildContent();
}

void CMIDICCSettingsPane::OnDestroy(const Velk::GUI::IEvent& event)
{
    RemoveContent();
    CWidgetEventsTarget::OnDestroy(event);
}

CMultipleCaptureParamLink* CMIDICCSettingsPane::NewLink()
{
    m_links.push_back(std::make_unique<CMultipleCaptureParamLink>());
    return m_links.back().get();
}

template <class T>
T* CMIDICCSettingsPane::AddControl(T* control)
{
    m_controls.emplace_back(control);
    control->CreateUnder(&m_contentHost);
    control->InvalidateAll();
    return control;
}

void CMIDICCSettingsPane::FillResponses(Velk::GUI::CWidget& widget)
{
    auto& list = static_cast<Velk::DataModel::GUIWidgets::CGUISysParamDropDownList&>(widget);
    list.InitStorage(13, 2 * int(std::char_traits<char>::length(kResponseLabels[0])));
    for (int i = 0; i < 13; ++i)
        list.AddItem(kResponseLabels[m_output ? 12 - i : i]);
    list.SetFont(Velk::Graphics::GetSystemMessageFont());
    list.InvalidateAll();
}

bool CMIDICCSettingsPane::BuildContent()
{
    namespace W = Velk::DataModel::GUIWidgets;
    const double channelMin = m_output ? 1 : 0;

    // 1. The last message's channel and controller number.
    Value* learnedChannel = Keep(CreateConstValueWrapper<IConstMIDICCMessage, int>(
        const_cast<IConstMIDICCMessage*>(m_message), IntegerInfo(channelMin, 16, channelMin), [](const IConstMIDICCMessage& m) { return m.GetChannel(); },
        m_message ? &m_message->GetChangedEventProvider() : nullptr));
    Value* learnedNumber = Keep(CreateConstValueWrapper<IConstMIDICCMessage, int>(
        const_cast<IConstMIDICCMessage*>(m_message), IntegerInfo(0, 127, 0), [](const IConstMIDICCMessage& m) { return m.GetNumber(); },
        m_message ? &m_message->GetChangedEventProvider() : nullptr));

    // 2. Pressing one Learn button releases the others.
    CMultipleCaptureParamLink* exclusion = NewLink();
    exclusion->SetEnabled(true);
    exclusion->SetOnlyOnModify(true);
    exclusion->SetMuxFunction(&AlwaysZero);

    // 3, 4.
    if (!m_contentHost.CreateUnder(this))
        return false;
    m_contentHost.Show(false);
    Velk::GUI::ILightWidget* root = m_contentHost.GetLightWidget();
    CGroupLayoutCell outer(0, 0, 15, 5, 15, kLayoutVertical);

    auto label = [&](const char* text, const Velk::Graphics::IFont* font) {
        auto* widget = new CTextLightWidget(true, true);
        widget->m_text.SetValue(text);
        if (font)
            widget->m_textDrawer.SetFont(*font);
        root->AddChild(widget, true, nullptr);
        return new Velk::GUI::CLightWidgetLayoutCell(widget, 0, 0, 0, kLayoutVertical);
    };
    auto widgetCell = [](Velk::GUI::IWidget& widget) {
        return new Velk::GUI::CWidgetLayoutCell(&widget, 0, 0, 0, kLayoutVertical);
    };

    // 5. The use-global switch disables every other control.
    m_enableLink = NewLink();
    m_enableLink->SetEnabled(true);
    m_enableLink->SetReverse(true);

    // 6.
    if (m_useGlobal) {
        Param* wrapper = Keep(NewValueWrapper(*m_useGlobal, MakeSettingsParamInfo(0, 0, 1, 0)));
        m_enableLink->AddSource(wrapper);
        auto* row = new CGroupLayoutCell(0, 0, 0, 0, 5, kLayoutHorizontal);
        outer.AddCell(row, Options(0), true);
        auto* box = AddControl(new W::CGUISysParamCheckBox(wrapper));
        row->AddCell(widgetCell(*box), Options(), true);
        row->AddCell(label("Use global setting", nullptr), Options(), true);
    }
    // 7.
    if (m_feedback && !m_output) {
        Param* wrapper = Keep(NewValueWrapper(*m_feedback, MakeSettingsParamInfo(0, 0, 1, 0)));
        auto* row = new CGroupLayoutCell(0, 0, 0, 0, 5, kLayoutHorizontal);
        outer.AddCell(row, Options(0), true);
        auto* box = AddControl(new W::CGUISysParamCheckBox(wrapper));
        LinkEnabledStateToUseGlobalSetting(*box);
        row->AddCell(widgetCell(*box), Options(), true);
        row->AddCell(label("Send MIDI events when parameters values change", nullptr), Options(), true);
    }

    // 8, 9.
    auto* table = new CTableLayoutCell(0, 0, 0, 0, 10, 5);
    outer.AddCell(table, Options(), true);
    const Velk::Graphics::IFont* normal = Velk::Graphics::GetSystemMessageFont();
    Velk::Graphics::CFontDescription description(Velk::Graphics::GetSystemMessageFontDescription());
    description.SetWeight(700);
    m_headerFont = std::make_unique<Velk::Graphics::CFont>(description);
    description.SetItalic(true);
    m_allFont = std::make_unique<Velk::Graphics::CFont>(description);

    // 10. The header.
    m_headerTexts.clear();
    table->AddRow(CTableLayoutCell::CRowOptions());
    auto twoLines = [&](const char* upper, const Velk::Graphics::IFont* upperFont, const char* lower,
                        const Velk::Graphics::IFont* lowerFont) {
        auto* group = EmptyColumn();
        if (upper) {
            group->AddCell(label(upper, upperFont), Options(), true);
            m_headerTexts.push_back(upper);
        }
        if (lower) {
            group->AddCell(label(lower, lowerFont), Options(), true);
            m_headerTexts.back() += std::string("/") + lower;
        }
        table->AddCell(group, Options(1, 0), true);
    };
    twoLines("Parameter Name", m_headerFont.get(), nullptr, nullptr);
    twoLines(nullptr, nullptr, nullptr, nullptr);
    if (m_output)
        twoLines("Enable", m_headerFont.get(), "Autom.", m_headerFont.get());
    twoLines("Enable", m_headerFont.get(), "MIDI", m_headerFont.get());
    twoLines("Channel", m_headerFont.get(), m_output ? "(1-16)" : "(0-16)", normal);
    twoLines("CC", m_headerFont.get(), "(0-127)", normal);
    for (int i = 0; i < 3; ++i)
        twoLines(nullptr, nullptr, nullptr, nullptr);
    twoLines("Control", m_headerFont.get(), "Response", m_headerFont.get());
    twoLines("Control", m_headerFont.get(), "Min", m_headerFont.get());
    twoLines("Control", m_headerFont.get(), "Max", m_headerFont.get());
    // Empty groups count as cells too.
    m_headerTexts.clear();
    for (const char* text : {"Parameter Name", "", m_output ? "Enable/Autom." : nullptr, "Enable/MIDI",
                             m_output ? "Channel/(1-16)" : "Channel/(0-16)", "CC/(0-127)", "", "", "",
                             "Control/Response", "Control/Min", "Control/Max"})
        if (text)
            m_headerTexts.push_back(text);

    // 11.
    table->AddRow(CTableLayoutCell::CRowOptions());

    // 12. "All Parameters": masters that write every row when changed.
    table->AddRow(CTableLayoutCell::CRowOptions());
    table->AddCell(label("All Parameters ", m_allFont.get()), Options(0), true);
    table->AddCell(EmptyColumn(), Options(), true);
    auto master = [&](Param* value) {
        CMultipleCaptureParamLink* link = NewLink();
        link->SetEnabled(true);
        link->SetOnlyOnModify(true);
        link->AddSource(value);
        return link;
    };
    auto freeValue = [&](const CParamInfo& info) {
        auto* value = Keep(new CCaptureParam());
        value->GetWritableInfo().CopyFrom(&info);
        value->SetValue(info.GetDefault());
        return value;
    };
    CMultipleCaptureParamLink* automationMaster = nullptr;
    if (m_output) {
        auto* value = freeValue(MakeSettingsParamInfo(0, 0, 1, 0));
        automationMaster = master(value);
        auto* box = AddControl(new W::CGUISysParamCheckBox(value));
        LinkEnabledStateToUseGlobalSetting(*box);
        table->AddCell(widgetCell(*box), Options(), true);
    }
    auto* midiValue = freeValue(MakeSettingsParamInfo(0, 0, 1, 0));
    CMultipleCaptureParamLink* midiMaster = master(midiValue);
    {
        auto* box = AddControl(new W::CGUISysParamCheckBox(midiValue));
        LinkEnabledStateToUseGlobalSetting(*box);
        table->AddCell(widgetCell(*box), Options(), true);
    }
    auto* channelValue = freeValue(IntegerInfo(channelMin, 16, channelMin));
    CMultipleCaptureParamLink* channelMaster = master(channelValue);
    {
        auto* edit = new W::CGUISysParamTextEditBox(channelValue);
        edit->SetSize(Velk::Core::C2DSize(30, 20));
        AddControl(edit);
        LinkEnabledStateToUseGlobalSetting(*edit);
        table->AddCell(widgetCell(*edit), Options(), true);
    }
    for (int i = 0; i < 4; ++i)
        table->AddCell(EmptyColumn(), Options(), true);
    auto* responseValue = freeValue(IntegerInfo(0, 12, 6));
    CMultipleCaptureParamLink* responseMaster = master(responseValue);
    {
        auto* list = new W::CGUISysParamDropDownList(responseValue, false);
        list->SetSize(Velk::Core::C2DSize(72, 22));
        AddControl(list);
        FillResponses(*list);
        LinkEnabledStateToUseGlobalSetting(*list);
        table->AddCell(widgetCell(*list), Options(), true);
    }

    // 13.
    CTableLayoutCell::CRowOptions separator;
    separator.height = 5;
    table->AddRow(separator);

    // 14. One row per parameter that has a setting.
    const int settings = m_settings ? m_settings->GetCount() : 0;
    const int params = m_params ? int(m_params->size()) : 0;
    m_rowCount = settings < params ? settings : params;
    for (int i = 0; i < m_rowCount; ++i) {
        IMIDICCSetting& setting = *m_settings->GetAt(i);
        const IConstParamCapture& param = *(*m_params)[size_t(i)];
        const Velk::DataModel::Objects::IConstParamInfo& paramInfo = param.GetInfo();
        table->AddRow(CTableLayoutCell::CRowOptions());

        m_learnLinks.push_back(std::make_unique<CCaptureParamLink>(learnedChannel, nullptr));
        CCaptureParamLink* channelLearn = m_learnLinks.back().get();
        m_learnLinks.push_back(std::make_unique<CCaptureParamLink>(learnedNumber, nullptr));
        CCaptureParamLink* numberLearn = m_learnLinks.back().get();
        channelLearn->SetEnabled(false);
        numberLearn->SetEnabled(false);
        Param* channelLearnOn = Keep(NewEnableWrapper(*channelLearn));
        Param* numberLearnOn = Keep(NewEnableWrapper(*numberLearn));

        std::vector<Velk::Core::IEnable*> rowControls;
        table->AddCell(label(paramInfo.GetName() ? paramInfo.GetName() : "", normal), Options(0), true);
        table->AddCell(EmptyColumn(), Options(), true);
        const CParamInfo boolInfo = MakeSettingsParamInfo(0, 0, 1, 0);
        if (m_output) {
            Param* automation = Keep(NewSettingWrapper<IMIDICCSetting, bool>(
                setting, boolInfo, &IMIDICCSetting::IsAutomationEnabled, &IMIDICCSetting::SetAutomationEnabled));
            automationMaster->AddTarget(automation);
            auto* box = AddControl(new W::CGUISysParamCheckBox(automation));
            rowControls.push_back(box);
            table->AddCell(widgetCell(*box), Options(), true);
        }
        Param* midi = Keep(NewSettingWrapper<IMIDICCSetting, bool>(setting, boolInfo, &IMIDICCSetting::IsMIDIEnabled,
                                                                    &IMIDICCSetting::SetMIDIEnabled));
        midiMaster->AddTarget(midi);
        {
            auto* box = AddControl(new W::CGUISysParamCheckBox(midi));
            rowControls.push_back(box);
            table->AddCell(widgetCell(*box), Options(), true);
        }
        Param* channel = Keep(NewSettingWrapper<IMIDICCSetting, int>(
            setting, IntegerInfo(channelMin, 16, channelMin), &IMIDICCSetting::GetChannel, &IMIDICCSetting::SetChannel));
        channelMaster->AddTarget(channel);
        channelLearn->SetTarget(channel);
        Param* number = Keep(NewSettingWrapper<IMIDICCSetting, int>(setting, IntegerInfo(0, 127, 65),
                                                                     &IMIDICCSetting::GetNumber, &IMIDICCSetting::SetNumber));
        numberLearn->SetTarget(number);
        for (Param* value : {channel, number}) {
            auto* edit = new W::CGUISysParamTextEditBox(value);
            edit->SetSize(Velk::Core::C2DSize(30, 20));
            AddControl(edit);
            rowControls.push_back(edit);
            table->AddCell(widgetCell(*edit), Options(), true);
        }
        CCaptureParam* learn = freeValue(MakeSettingsParamInfo(0, 0, 1, 0));
        learn->SetValue(0);
        {
            auto* box = new W::CGUISysParamCheckBox(learn);
            box->SetPushLike(true);
            box->SetText("Learn");
            box->SetSize(Velk::Core::C2DSize(60, 25));
            AddControl(box);
            box->SetText("Learn");
            rowControls.push_back(box);
            table->AddCell(widgetCell(*box), Options(), true);
        }
        table->AddCell(EmptyColumn(), Options(), true);
        table->AddCell(EmptyColumn(), Options(), true);
        Param* response = Keep(NewSettingWrapper<IMIDICCSetting, int>(setting, IntegerInfo(0, 12, 6),
                                                                       &IMIDICCSetting::GetCurve, &IMIDICCSetting::SetCurve));
        responseMaster->AddTarget(response);
        {
            auto* list = new W::CGUISysParamDropDownList(response, false);
            list->SetSize(Velk::Core::C2DSize(72, 22));
            AddControl(list);
            FillResponses(*list);
            rowControls.push_back(list);
            table->AddCell(widgetCell(*list), Options(), true);
        }
        for (bool isMax : {false, true}) {
            CParamInfo info(paramInfo);
            info.SetDefault(isMax ? paramInfo.GetMax() : paramInfo.GetMin());
            info.SetName((std::string(isMax ? "Max " : "Min ") + (paramInfo.GetName() ? paramInfo.GetName() : "")).c_str());
            // Typed values are taken only whole.
            info.SetValueToText(new CStrictValueToText(paramInfo.GetValueToText(), paramInfo.GetUnit()), true);
            Param* bound = Keep(isMax ? NewSettingWrapper<IMIDICCSetting, double>(setting, info, &IMIDICCSetting::GetMax,
                                                                                  &IMIDICCSetting::SetMax)
                                      : NewSettingWrapper<IMIDICCSetting, double>(setting, info, &IMIDICCSetting::GetMin,
                                                                                  &IMIDICCSetting::SetMin));
            auto* text = new W::CGUIParamTextControl(bound, nullptr, true, false);
            text->SetPixelRange(100);
            text->GetTextGraphics().GetTextDrawer().SetFont(*normal);
            Velk::Graphics::TextFormat format;
            format.horizontalAlignment = 2;
            format.verticalAlignment = 1;
            text->GetTextGraphics().GetTextDrawer().SetTextFormat(format);
            text->SetSize(Velk::Core::C2DSize(70, isMax ? 10 : 14));
            text->GetTextGraphics().GetTextDrawer().SetFitText(false, true);
            root->AddChild(text, true, nullptr);
            rowControls.push_back(text);
            table->AddCell(new Velk::GUI::CLightWidgetLayoutCell(text, 0, 0, 0, kLayoutVertical), Options(), true);
        }

        // 14.4: the Learn button switches the row's learn links.
        exclusion->AddSource(learn);
        exclusion->AddTarget(learn);
        CMultipleCaptureParamLink* learnSwitch = NewLink();
        learnSwitch->AddSource(learn);
        learnSwitch->AddTarget(channelLearnOn);
        learnSwitch->AddTarget(numberLearnOn);
        learnSwitch->SetEnabled(true);
        // 14.5.
        for (Velk::Core::IEnable* control : rowControls)
            LinkEnabledStateToUseGlobalSetting(*control);
    }

    // 15.
    outer.SetOrigin(Velk::Core::C2DDoublePoint());
    m_contentHost.SetSize(outer.GetContentSize());
    SetContent(&m_contentHost, false);
    ShowNeededScrollBars(outer.GetContentSize());
    for (auto& control : m_controls)
        control->Show(true);
    m_contentHost.Show(true);
    UpdateScrollRanges();
    return true;
}

void CMIDICCSettingsPane::ShowNeededScrollBars(const Velk::Core::C2DSize& content)
{
    // Only the bars the content needs: a bar takes room from the other
    // direction, so each is decided with the other's room taken off.
    HWND window = GetHandle();
    if (!window) {
        SetHorizontalScrollBar(true);
        SetVerticalScrollBar(true);
        return;
    }
    const auto clientOf = [window] {
        RECT client {};
        ::GetClientRect(window, &client);
        return Velk::Core::C2DSize(client.right - client.left, client.bottom - client.top);
    };
    SetHorizontalScrollBar(false);
    SetVerticalScrollBar(false);
    const Velk::Core::C2DSize bare = clientOf();
    SetHorizontalScrollBar(true);
    SetVerticalScrollBar(true);
    const Velk::Core::C2DSize both = clientOf();
    const int barWidth = bare.width - both.width, barHeight = bare.height - both.height;
    bool vertical = content.height > bare.height;
    const bool horizontal = content.width > bare.width - (vertical ? barWidth : 0);
    if (horizontal && !vertical)
        vertical = content.height > bare.height - barHeight;
    SetHorizontalScrollBar(horizontal);
    SetVerticalScrollBar(vertical);
}

void CMIDICCSettingsPane::LinkEnabledStateToUseGlobalSetting(Velk::Core::IEnable& control)
{
    if (!m_useGlobal || !m_enableLink)
        return;
    Param* wrapper = Keep(NewEnableWrapper(control));
    m_enableLink->AddTarget(wrapper);
}

void CMIDICCSettingsPane::RemoveContent()
{
    // No message may reach a setting once the page goes.
    for (auto& link : m_learnLinks) {
        link->SetSource(nullptr);
        link->SetTarget(nullptr);
    }
    for (auto& link : m_links)
        link->Disconnect();
    m_learnLinks.clear();
    m_links.clear();
    m_enableLink = nullptr;
    for (auto& control : m_controls)
        control->DestroySystemObject();
    m_controls.clear();
    if (Velk::GUI::ILightWidget* root = m_contentHost.GetLightWidget())
        root->RemoveAllChildren();
    m_values.clear();
    m_rowCount = 0;
}

} // namespace Velk::Audio::Plugin
