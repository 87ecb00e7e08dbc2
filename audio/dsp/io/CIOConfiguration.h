#pragma once

#include "audio/dsp/io/CBusInfo.h"
#include "core/containers/TDynamicCollection.h"

namespace Velk::Audio::DSP {

// One channel layout: its inputs, outputs and the buses that group them.
class CIOConfiguration : public Velk::DataModel::CObjectInfo, public virtual IIOConfiguration
{
public:
    using Inputs = Velk::CoreUtilities::TDynamicCollection<CInputInfo, IInputInfo, Velk::Containers::IVector<IInputInfo>>;
    using Outputs =
        Velk::CoreUtilities::TDynamicCollection<COutputInfo, IOutputInfo, Velk::Containers::IVector<IOutputInfo>>;
    using Buses = Velk::CoreUtilities::TDynamicCollection<CBusInfo, IBusInfo, Velk::Containers::IVector<IBusInfo>>;

    // The description arrays, when given, hold at least the declared counts.
    CIOConfiguration(int inputsCount = 0, int outputsCount = 0, const char* name = nullptr,
                     const CInputInfo* inputs = nullptr, const COutputInfo* outputs = nullptr);
    CIOConfiguration(const CIOConfiguration& other);
    explicit CIOConfiguration(const IIOConfiguration& other);
    CIOConfiguration& operator=(const CIOConfiguration& other);
    ~CIOConfiguration() override;

    const Velk::Containers::IConstVector<IInputInfo>& GetInputs() const override { return m_inputs; }
    const Velk::Containers::IConstVector<IOutputInfo>& GetOutputs() const override { return m_outputs; }
    const Velk::Containers::IConstVector<IBusInfo>& GetInputBuses() const override { return m_inputBuses; }
    const Velk::Containers::IConstVector<IBusInfo>& GetOutputBuses() const override { return m_outputBuses; }

    Inputs& GetInputsCollection() { return m_inputs; }
    Outputs& GetOutputsCollection() { return m_outputs; }
    Buses& GetInputBusesCollection() { return m_inputBuses; }
    Buses& GetOutputBusesCollection() { return m_outputBuses; }

    // Resizes a list: new elements are default descriptions, surplus ones go.
    void SetInputsCount(int count);
    void SetOutputsCount(int count);
    void CopyInputBuses(const Velk::Containers::IConstVector<IBusInfo>& buses);
    void CopyOutputBuses(const Velk::Containers::IConstVector<IBusInfo>& buses);

private:
    void CopyConfiguration(const IIOConfiguration& other);

    Inputs m_inputs;
    Outputs m_outputs;
    Buses m_inputBuses;
    Buses m_outputBuses;
};

} // namespace Velk::Audio::DSP
