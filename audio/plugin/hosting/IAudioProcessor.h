#pragma once

#include "audio/dsp/core/FilterRecords.h"
#include "core/containers/IVector.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/objects/IParamInfo.h"

#include <cstdint>

namespace Velk::Core {
class IEventProvider;
}
namespace Velk::Audio::DSP {
class IProcessInfo;
class IIOConfiguration;
} // namespace Velk::Audio::DSP

namespace Velk::Audio::Plugin {

// A hosted plug-in's parameter as the model sees it.
using IPluginParam = Velk::DataModel::TICaptureObject<double, Velk::DataModel::Objects::IConstParamInfo>;
using IPluginParams = Velk::Containers::IVector<IPluginParam>;

// The set-up that Initialize takes besides the sample rate.
struct CProcessorSetup
{
    int32_t setupFlag = 0;
    // 0 or less: no maximum given.
    int32_t maxBlockSize = 0;
    int32_t constant2 = 2;
    // -1 (or an index beyond the list): the processor picks by channel counts.
    int32_t ioConfigurationIndex = -1;
    int32_t inputsCount = -1;
    int32_t outputsCount = -1;
    int32_t offline = 0;
};

// Hosted processors take the framework's block record; its last field tells
// an offline render.
using CProcessBlock = Velk::Audio::DSP::CProcessBlock;
inline bool IsOfflineBlock(const CProcessBlock& block)
{
    return block.reserved != 0;
}

// The processing side of a hosted plug-in. Initialize before Process;
// Process only between Start and Stop; Start and Stop are idempotent.
class IAudioProcessor
{
public:
    virtual const Velk::Audio::DSP::IProcessInfo& GetProcessInfo() const = 0;
    virtual const Velk::Audio::DSP::IIOConfiguration& GetIOConfiguration() const = 0;
    // Samples; negative: unknown or infinite.
    virtual int32_t GetTailSize() const = 0;
    virtual int32_t GetLatency() const = 0;
    virtual void Initialize(double sampleRate, const CProcessorSetup& setup) = 0;
    virtual void Start() = 0;
    virtual void Process(const CProcessBlock& block) = 0;
    virtual void Reset() = 0;
    virtual void Stop() = 0;
    // Notifies the bypass events after storing a changed state.
    virtual void SetBypass(bool bypassed) = 0;
    virtual bool IsBypassed() const = 0;
    // Null when the plug-in bypasses itself.
    virtual Velk::Core::IEventProvider* GetBypassEvents() = 0;
    virtual const IPluginParams* GetParams() const = 0;
    virtual IPluginParams* GetParams() = 0;
    virtual const IPluginParams* GetOutputParams() const = 0;
    virtual IPluginParams* GetOutputParams() = 0;
    // An index at or beyond the parameter count is ignored.
    virtual void SetParamValue(int32_t index, double value) = 0;
    virtual ~IAudioProcessor() = default;
};

// Lets parameters of a hosted plug-in hand work to the GUI thread.
class IThreadUpdateNotifier
{
public:
    virtual bool IsUpdateThread() const = 0;
    virtual void NotifyUpdate() = 0;
    virtual ~IThreadUpdateNotifier() = default;
};

} // namespace Velk::Audio::Plugin
