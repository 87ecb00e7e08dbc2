#include "audio/dsp/io/CProcessInfo.h"

namespace Velk::Audio::DSP {

namespace {

void CopyConfigurations(CProcessInfo::Configurations& target,
                        const Velk::Containers::IConstVector<IIOConfiguration>& source)
{
    auto& storage = target.GetStorage();
    const int32_t count = source.GetCount();
    storage.SetSize(count, true);
    for (int32_t i = 0; i < count; ++i)
        storage[i] = CIOConfiguration(*source.GetAt(i));
}

} // namespace

CProcessInfo::CProcessInfo()
    : CIOConfiguration(0, 0, nullptr)
{
}

CProcessInfo::CProcessInfo(int inputsCount, int outputsCount, const CInputInfo* inputs, const COutputInfo* outputs)
    : CIOConfiguration(inputsCount, outputsCount, "Main", inputs, outputs)
{
}

CProcessInfo::CProcessInfo(const CProcessInfo& other)
    : IConstObjectInfo()
    , IIOConfiguration()
    , IProcessInfo()
    , CIOConfiguration(other)
    , m_configurations(other.m_configurations)
    , m_currentConfiguration(other.m_currentConfiguration)
{
}

CProcessInfo::CProcessInfo(const IProcessInfo& other)
    : CIOConfiguration(static_cast<const IIOConfiguration&>(other))
    , m_currentConfiguration(other.GetCurrentConfigurationIndex())
{
    CopyConfigurations(m_configurations, other.GetConfigurations());
}

CProcessInfo& CProcessInfo::operator=(const CProcessInfo& other)
{
    if (this != &other) {
        CIOConfiguration::operator=(other);
        m_configurations = other.m_configurations;
        m_currentConfiguration = other.m_currentConfiguration;
    }
    return *this;
}

void CProcessInfo::AddConfiguration(const CIOConfiguration& configuration)
{
    auto& storage = m_configurations.GetStorage();
    const int32_t count = storage.GetCount();
    storage.SetSize(count + 1, false);
    storage[count] = configuration;
}

void CProcessInfo::UpdateMainChannels()
{
    int inputs = 0;
    int outputs = 0;
    for (int32_t i = 0; i < m_configurations.GetCount(); ++i) {
        const IIOConfiguration* configuration = m_configurations.GetAt(i);
        if (configuration->GetInputs().GetCount() > inputs)
            inputs = configuration->GetInputs().GetCount();
        if (configuration->GetOutputs().GetCount() > outputs)
            outputs = configuration->GetOutputs().GetCount();
    }
    SetInputsCount(inputs);
    SetOutputsCount(outputs);
}

void CProcessInfo::UpdateMainBuses()
{
    const IIOConfiguration* bestInput = nullptr;
    int bestInputBuses = 0;
    int bestInputs = 0;
    const IIOConfiguration* bestOutput = nullptr;
    int bestOutputBuses = 0;
    int bestOutputs = 0;
    for (int32_t i = 0; i < m_configurations.GetCount(); ++i) {
        const IIOConfiguration* configuration = m_configurations.GetAt(i);
        const int inputBuses = configuration->GetInputBuses().GetCount();
        const int inputs = configuration->GetInputs().GetCount();
        if (inputBuses > bestInputBuses || (inputBuses == bestInputBuses && inputs > bestInputs)) {
            bestInput = configuration;
            bestInputBuses = inputBuses;
            bestInputs = inputs;
        }
        const int outputBuses = configuration->GetOutputBuses().GetCount();
        const int outputs = configuration->GetOutputs().GetCount();
        if (outputBuses > bestOutputBuses || (outputBuses == bestOutputBuses && outputs > bestOutputs)) {
            bestOutput = configuration;
            bestOutputBuses = outputBuses;
            bestOutputs = outputs;
        }
    }
    if (bestInput)
        CopyInputBuses(bestInput->GetInputBuses());
    if (bestOutput)
        CopyOutputBuses(bestOutput->GetOutputBuses());
}

CProcessInfo MakeSymmetricProcessInfo(int channelsCount)
{
    CProcessInfo info(channelsCount, channelsCount);
    for (int i = 1; i <= channelsCount; ++i)
        info.AddConfiguration(CIOConfiguration(i, i));
    return info;
}

CProcessInfo MakeInputOnlyProcessInfo(int channelsCount)
{
    CProcessInfo info(channelsCount, 0);
    for (int i = 1; i <= channelsCount; ++i)
        info.AddConfiguration(CIOConfiguration(i, 0));
    return info;
}

} // namespace Velk::Audio::DSP
