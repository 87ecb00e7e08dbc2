#include "widgets/controls/CParamTextControl.h"

#include "datamodel/capture/CaptureValueText.h"
#include "datamodel/objects/IParamInfo.h"

namespace Velk::DataModel::Controls {

using Velk::DataModel::Objects::ICaptureParamObject;
using Velk::DataModel::Objects::IConstCaptureParamObject;
namespace ParamType = Velk::DataModel::Objects;

namespace {

constexpr const char* kNumberFormat = "%.1f";
constexpr const char* kWholeNumberFormat = "%.0f";
constexpr const char* kTemplate = "{as_string}";

} // namespace

CBaseParamTextViewer::CBaseParamTextViewer(IConstCaptureParamObject* param)
    : m_converter(kNumberFormat, false, kTemplate)
    , m_updateCommand(this, &CBaseParamTextViewer::Update)
    , m_infoCommand(this, &CBaseParamTextViewer::Update)
{
    SetParam(param);
    if (param) {
        const int type = param->GetInfo().GetType();
        // Only a parameter known at construction picks whole numbers.
        if (type == ParamType::kParamTypeBoolean || type == ParamType::kParamTypeInteger ||
            type == ParamType::kParamTypeTwoState)
            m_converter.m_converter.SetFormat(kWholeNumberFormat);
    }
    m_converter.GetEventProvider().AddListener(&m_updateCommand);
}

CBaseParamTextViewer::~CBaseParamTextViewer()
{
    m_converter.GetEventProvider().RemoveListener(&m_updateCommand);
    if (m_param) {
        m_param->GetValueChangedEventProvider().RemoveListener(&m_updateCommand);
        RemoveListenerFrom(GetInfoEvent(), &m_infoCommand);
    }
}

Velk::Core::IEventProvider* CBaseParamTextViewer::GetInfoEvent() const
{
    return m_param ? m_param->GetInfo().GetEventProvider() : nullptr;
}

void CBaseParamTextViewer::SetParam(IConstCaptureParamObject* param)
{
    if (m_param) {
        m_param->GetValueChangedEventProvider().RemoveListener(&m_updateCommand);
        RemoveListenerFrom(GetInfoEvent(), &m_infoCommand);
    }
    m_param = param;
    if (!m_param)
        return;
    m_param->GetValueChangedEventProvider().AddListener(&m_updateCommand);
    AddListenerTo(GetInfoEvent(), &m_infoCommand);
    UpdateText();
}

const Velk::DataModel::Objects::IConstParamInfo* CBaseParamTextViewer::GetParamInfo() const
{
    return m_param ? &m_param->GetInfo() : nullptr;
}

Velk::Core::CCharString CBaseParamTextViewer::GetTextOfValue(double value) const
{
    if (!m_param)
        return Velk::Core::CCharString();
    return Velk::Core::CCharString(Velk::DataModel::ParamValueAsText(m_param->GetInfo(), value), true);
}

bool CBaseParamTextViewer::UpdateText()
{
    if (!m_param)
        return true;
    char* text = nullptr;
    m_converter.ToText(*m_param, &text);
    Velk::Core::CCharString rendered(text, true);
    if (rendered != m_text) {
        m_text = std::move(rendered);
        m_valueChanged.Notify();
    }
    return true;
}

CParamTextControl::CParamTextControl(ICaptureParamObject* param)
    : CBaseParamTextViewer(param)
    , m_writableParam(param)
{
}

void CParamTextControl::SetValue(const char* text)
{
    m_text = text;
    if (m_writableParam)
        m_writableParam->SetValueFromText(text ? text : "");
    m_valueChanged.Notify();
    // Shows what the parameter made of the text, not the text itself.
    Update();
}

void CParamTextControl::Connect(ICaptureParamObject* param)
{
    m_writableParam = param;
    SetParam(param);
}

void CParamTextControl::Disconnect()
{
    m_writableParam = nullptr;
    SetParam(nullptr);
}

} // namespace Velk::DataModel::Controls
