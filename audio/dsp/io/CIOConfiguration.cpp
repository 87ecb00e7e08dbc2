#include "audio/dsp/io/CIOConfiguration.h"

namespace Velk::Audio::DSP {

namespace {

// Sizes the storage; elements that come into use again after a shrink are
// reset to default descriptions.
template <class TStorage>
void Resize(TStorage& storage, int count)
{
    using T = typename TStorage::ValueType;
    if (count < 0)
        count = 0;
    const int32_t old = storage.GetCount();
    storage.SetSize(count, true);
    for (int32_t i = old; i < count; ++i)
        storage[i] = T();
}

void CopyBuses(CIOConfiguration::Buses& target, const Velk::Containers::IConstVector<IBusInfo>& source)
{
    auto& storage = target.GetStorage();
    Resize(storage, source.GetCount());
    for (int32_t i = 0; i < source.GetCount(); ++i)
        storage[i].Assign(*source.GetAt(i));
}

} // namespace

CIOConfiguration::CIOConfiguration(int inputsCount, int outputsCount, const char* name, const CInputInfo* inputs,
                                   const COutputInfo* outputs)
    : CObjectInfo(name, nullptr, nullptr)
{
    Resize(m_inputs.GetStorage(), inputsCount);
    Resize(m_outputs.GetStorage(), outputsCount);
    if (inputs)
        for (int32_t i = 0; i < m_inputs.GetCount(); ++i)
            m_inputs.GetStorage()[i].CopyFrom(static_cast<const Velk::DataModel::IConstObjectInfo*>(&inputs[i]));
    if (outputs)
        for (int32_t i = 0; i < m_outputs.GetCount(); ++i)
            m_outputs.GetStorage()[i].CopyFrom(static_cast<const Velk::DataModel::IConstObjectInfo*>(&outputs[i]));
    if (inputsCount > 0) {
        Resize(m_inputBuses.GetStorage(), 1);
        CBusInfo& bus = m_inputBuses.GetStorage()[0];
        bus.SetName("Input");
        bus.SetChannelsCount(inputsCount);
    }
    if (outputsCount > 0) {
        Resize(m_outputBuses.GetStorage(), 1);
        CBusInfo& bus = m_outputBuses.GetStorage()[0];
        bus.SetName("Output");
        bus.SetChannelsCount(outputsCount);
    }
}

CIOConfiguration::CIOConfiguration(const CIOConfiguration& other)
    : IConstObjectInfo()
    , IObjectInfo()
    , IIOConfiguration()
    , CObjectInfo(other)
{
    CopyConfiguration(other);
}

CIOConfiguration::CIOConfiguration(const IIOConfiguration& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other))
{
    CopyConfiguration(other);
}

CIOConfiguration& CIOConfiguration::operator=(const CIOConfiguration& other)
{
    if (this != &other) {
        CopyFrom(static_cast<const IConstObjectInfo*>(&other));
        CopyConfiguration(other);
    }
    return *this;
}

// The collections go first (output buses, input buses, outputs, inputs, by
// member order), then the object description.
CIOConfiguration::~CIOConfiguration() = default;

void CIOConfiguration::CopyConfiguration(const IIOConfiguration& other)
{
    const auto& inputs = other.GetInputs();
    Resize(m_inputs.GetStorage(), inputs.GetCount());
    for (int32_t i = 0; i < inputs.GetCount(); ++i)
        m_inputs.GetStorage()[i].CopyFrom(static_cast<const IConstObjectInfo*>(inputs.GetAt(i)));
    const auto& outputs = other.GetOutputs();
    Resize(m_outputs.GetStorage(), outputs.GetCount());
    for (int32_t i = 0; i < outputs.GetCount(); ++i)
        m_outputs.GetStorage()[i].CopyFrom(static_cast<const IConstObjectInfo*>(outputs.GetAt(i)));
    CopyBuses(m_inputBuses, other.GetInputBuses());
    CopyBuses(m_outputBuses, other.GetOutputBuses());
}

void CIOConfiguration::SetInputsCount(int count)
{
    Resize(m_inputs.GetStorage(), count);
}

void CIOConfiguration::SetOutputsCount(int count)
{
    Resize(m_outputs.GetStorage(), count);
}

void CIOConfiguration::CopyInputBuses(const Velk::Containers::IConstVector<IBusInfo>& buses)
{
    if (&buses != &m_inputBuses)
        CopyBuses(m_inputBuses, buses);
}

void CIOConfiguration::CopyOutputBuses(const Velk::Containers::IConstVector<IBusInfo>& buses)
{
    if (&buses != &m_outputBuses)
        CopyBuses(m_outputBuses, buses);
}

} // namespace Velk::Audio::DSP
