#include "audio/plugin/core/CAudioPluginCoreWrapper.h"

#include "audio/dsp/core/IFilter.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/core/CPresetsManager.h"

namespace Velk::Audio::Plugin {

CAudioPluginCoreWrapper::CAudioPluginCoreWrapper(CAudioPluginInternalsBase& core) : m_core(core), m_processor(core) {}

CAudioPluginCoreWrapper::~CAudioPluginCoreWrapper() = default;

const Velk::Audio::DSP::IConstFilterProductInfo& CAudioPluginCoreWrapper::GetProductInfo() const
{
    return m_core.GetFilter().GetProductInfo();
}

IPresetsManager* CAudioPluginCoreWrapper::GetPresetsManager()
{
    return &m_core.GetPresetsManager();
}

CAudioPluginCoreWrapper::CProcessor::CProcessor(CAudioPluginInternalsBase& core) : m_core(core)
{
    for (int i = 0; i < core.GetInputParamsCount(); ++i)
        m_params.m_items.push_back(&core.GetInputParam(i));
    for (int i = 0; i < core.GetOutputParams().GetCount(); ++i)
        m_outputParams.m_items.push_back(&core.GetOutputParams().Item(i));
}

const Velk::Audio::DSP::IProcessInfo& CAudioPluginCoreWrapper::CProcessor::GetProcessInfo() const
{
    return m_core.GetFilter().GetProcessInfo();
}

const Velk::Audio::DSP::IIOConfiguration& CAudioPluginCoreWrapper::CProcessor::GetIOConfiguration() const
{
    return m_core.GetFilter().GetIOConfiguration();
}

void CAudioPluginCoreWrapper::CProcessor::SetParamValue(int32_t index, double value)
{
    if (IPluginParam* param = m_params.GetAt(index))
        param->SetValue(value);
}

} // namespace Velk::Audio::Plugin
