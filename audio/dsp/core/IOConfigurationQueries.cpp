#include "audio/dsp/core/IOConfigurationQueries.h"

#include <algorithm>
#include <cstdlib>

namespace Velk::Audio::DSP {
namespace {

// A configuration without buses of a direction but with channels counts as one bus.
int32_t BusCount(const Velk::Containers::IConstVector<IBusInfo>& buses, int32_t channels)
{
    const int32_t n = buses.GetCount();
    return n == 0 && channels > 0 ? 1 : n;
}

int32_t BusCountForChannels(const Velk::Containers::IConstVector<IBusInfo>& buses, int32_t totalChannels,
                            int32_t channels)
{
    int32_t sum = 0;
    for (int32_t b = 0; b < buses.GetCount(); ++b) {
        sum += buses.GetAt(b)->GetChannelsCount();
        if (sum >= channels)
            return b + 1;
    }
    if (channels == 0)
        return 0;
    return totalChannels > 0 ? 1 : 0;
}

} // namespace

int32_t FindBestIOConfiguration(const IProcessInfo& description, int32_t wi, int32_t wo, int32_t wbi, int32_t wbo)
{
    const auto& alternatives = description.GetConfigurations();
    if (alternatives.GetCount() == 0)
        return -1;
    const int32_t mainIn = description.GetInputs().GetCount();
    const int32_t mainOut = description.GetOutputs().GetCount();
    wi = wi < 0 ? mainIn : std::min(wi, mainIn);
    wo = wo < 0 ? mainOut : std::min(wo, mainOut);

    int64_t bestDistance = int64_t(mainIn) + wi + int64_t(mainOut) + wo;
    int64_t bestBi = int64_t(BusCount(description.GetInputBuses(), mainIn)) + wbi;
    int64_t bestBo = int64_t(BusCount(description.GetOutputBuses(), mainOut)) + wbo;
    int32_t best = -1;
    for (int32_t k = 0; k < alternatives.GetCount(); ++k) {
        const IIOConfiguration& c = *alternatives.GetAt(k);
        const int32_t ki = c.GetInputs().GetCount();
        const int32_t ko = c.GetOutputs().GetCount();
        const int64_t di = int64_t(ki) - wi;
        const int64_t dout = int64_t(ko) - wo;
        const int64_t bi = wbi != 0 ? int64_t(BusCount(c.GetInputBuses(), ki)) - wbi : 0;
        const int64_t bo = wbo != 0 ? int64_t(BusCount(c.GetOutputBuses(), ko)) - wbo : 0;
        if (di == 0 && dout == 0 && bi == 0 && bo == 0)
            return k;
        if (di < 0 || dout < 0)
            continue;
        const int64_t distance = std::llabs(di) + std::llabs(dout);
        const bool better = distance < bestDistance ||
                            (distance == bestDistance && (bi >= 0 || bestBi < 0) && (bo >= 0 || bestBo < 0) &&
                             std::llabs(bi) + std::llabs(bo) < std::llabs(bestBi) + std::llabs(bestBo));
        if (better) {
            best = k;
            bestDistance = distance;
            bestBi = bi;
            bestBo = bo;
        }
    }
    return best;
}

void SelectIOConfiguration(const IProcessInfo& description, CFilterInitConfig& config)
{
    const int32_t index = FindBestIOConfiguration(description, config.inputChannels, config.outputChannels, 0, 0);
    const IIOConfiguration& c = index >= 0 ? *description.GetConfigurations().GetAt(index) : description;
    config.inputChannels = std::min(c.GetInputs().GetCount(), config.inputChannels);
    config.outputChannels = std::min(c.GetOutputs().GetCount(), config.outputChannels);
    config.ioConfigurationIndex = index;
}

const IIOConfiguration& GetIOConfigurationAt(const IProcessInfo& description, int32_t index)
{
    const auto& alternatives = description.GetConfigurations();
    if (index >= 0 && index < alternatives.GetCount())
        return *alternatives.GetAt(index);
    return description;
}

int32_t GetIOConfigurationsCount(const IProcessInfo& description)
{
    return std::max(description.GetConfigurations().GetCount(), 1);
}

int32_t GetInputBusCountForChannels(const IIOConfiguration& configuration, int32_t channels)
{
    return BusCountForChannels(configuration.GetInputBuses(), configuration.GetInputs().GetCount(), channels);
}

int32_t GetOutputBusCountForChannels(const IIOConfiguration& configuration, int32_t channels)
{
    return BusCountForChannels(configuration.GetOutputBuses(), configuration.GetOutputs().GetCount(), channels);
}

int32_t GetMaxInputChannels(const IProcessInfo& description)
{
    int32_t m = description.GetInputs().GetCount();
    const auto& alternatives = description.GetConfigurations();
    for (int32_t k = 0; k < alternatives.GetCount(); ++k)
        m = std::max(m, alternatives.GetAt(k)->GetInputs().GetCount());
    return m;
}

int32_t GetMaxOutputChannels(const IProcessInfo& description)
{
    int32_t m = description.GetOutputs().GetCount();
    const auto& alternatives = description.GetConfigurations();
    for (int32_t k = 0; k < alternatives.GetCount(); ++k)
        m = std::max(m, alternatives.GetAt(k)->GetOutputs().GetCount());
    return m;
}

} // namespace Velk::Audio::DSP
