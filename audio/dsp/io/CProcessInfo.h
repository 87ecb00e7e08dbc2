#pragma once

#include "audio/dsp/io/CIOConfiguration.h"

namespace Velk::Audio::DSP {

// The main configuration (this object), the alternatives a processor
// supports and the index of the selected one (-1: the main one).
class CProcessInfo : public CIOConfiguration, public virtual IProcessInfo
{
public:
    using Configurations = Velk::CoreUtilities::TDynamicCollection<CIOConfiguration, IIOConfiguration,
                                                                   Velk::Containers::IVector<IIOConfiguration>>;

    CProcessInfo();
    CProcessInfo(int inputsCount, int outputsCount, const CInputInfo* inputs = nullptr,
                 const COutputInfo* outputs = nullptr);
    CProcessInfo(const CProcessInfo& other);
    explicit CProcessInfo(const IProcessInfo& other);
    CProcessInfo& operator=(const CProcessInfo& other);
    ~CProcessInfo() override = default;

    const Velk::Containers::IConstVector<IIOConfiguration>& GetConfigurations() const override
    {
        return m_configurations;
    }
    int GetCurrentConfigurationIndex() const override { return m_currentConfiguration; }

    Configurations& GetConfigurationsCollection() { return m_configurations; }
    void SetCurrentConfigurationIndex(int index) { m_currentConfiguration = index; }
    // Appends a copy of the configuration to the alternatives.
    void AddConfiguration(const CIOConfiguration& configuration);

    // Main inputs and outputs become as many as the widest alternative has.
    void UpdateMainChannels();
    // Main buses become those of the alternative with the most buses (then
    // the most channels), inputs and outputs chosen separately.
    void UpdateMainBuses();

private:
    Configurations m_configurations;
    int m_currentConfiguration = -1;
};

// Main n x n named "Main"; alternatives i x i for i = 1 .. n.
CProcessInfo MakeSymmetricProcessInfo(int channelsCount);
// Main n inputs and no outputs; alternatives i inputs for i = 1 .. n.
CProcessInfo MakeInputOnlyProcessInfo(int channelsCount);

} // namespace Velk::Audio::DSP
