#pragma once

#include "audio/dsp/core/FilterRecords.h"
#include "audio/dsp/io/IIOConfiguration.h"

#include <cstdint>

namespace Velk::Audio::DSP {

// Queries over a filter's I/O description (main configuration plus alternatives).

// Index of the alternative that carries the wanted channels best, or -1.
int32_t FindBestIOConfiguration(const IProcessInfo& description, int32_t wantedInputs, int32_t wantedOutputs,
                                int32_t wantedInputBuses, int32_t wantedOutputBuses);
// Settles the config's channel counts and configuration index for the description.
void SelectIOConfiguration(const IProcessInfo& description, CFilterInitConfig& config);
const IIOConfiguration& GetIOConfigurationAt(const IProcessInfo& description, int32_t index);
int32_t GetIOConfigurationsCount(const IProcessInfo& description);
int32_t GetInputBusCountForChannels(const IIOConfiguration& configuration, int32_t channels);
int32_t GetOutputBusCountForChannels(const IIOConfiguration& configuration, int32_t channels);
int32_t GetMaxInputChannels(const IProcessInfo& description);
int32_t GetMaxOutputChannels(const IProcessInfo& description);

} // namespace Velk::Audio::DSP
