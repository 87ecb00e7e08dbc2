#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "audio/pluginhost/ircapture/HostingServices.h"
#include "core/containers/CCharString.h"

#include <functional>
#include <string>

namespace Velk::Audio::PluginHost {

// "Capture As Impulse": records the impulse response of a hosted plug-in, with
// its current settings, into "IRCapture<n>.wav" in the user's documents
// folder. Drives a second instance of the plug-in so the hosted one is never
// disturbed, and never overwrites an existing file.
class CCapturePluginAsImpulseAction : public Velk::AppEngine::CBaseCustomAction
{
public:
    // The objects the action reads, resolved from the skin model.
    struct CBindings
    {
        Velk::DataModel::Objects::IDynamicPropertyValue* plugin = nullptr;
        std::function<double()> sampleRate;
        std::function<bool(int32_t&)> blockSize;
        std::function<bool(int32_t&)> connectedInputs;
        std::function<bool(int32_t&)> connectedOutputs;
        std::function<bool(int32_t&)> inputBuses;
        std::function<bool(int32_t&)> outputBuses;
        Velk::Runtime::IDynamicObject* global = nullptr;
    };
    // Model objects the resolver looks up besides the three identifiers.
    static constexpr const char* kConnectedInputsCountName = "dsp.connected_inputs_count";
    static constexpr const char* kConnectedOutputsCountName = "dsp.connected_outputs_count";
    static constexpr const char* kInputBusesCountName = "dsp.input_busses_count";
    static constexpr const char* kOutputBusesCountName = "dsp.output_busses_count";
    static constexpr const char* kGlobalName = "global";

    static constexpr double kMinSampleRate = 1000.0;
    static constexpr double kMaxSampleRate = 768000.0;

    CCapturePluginAsImpulseAction(const char* pluginId = nullptr, const char* sampleRateId = nullptr,
                                  const char* blockSizeId = nullptr);
    ~CCapturePluginAsImpulseAction() override = default;

    // ICustomAction: the plug-in (a custom property), the sample rate and the
    // block size (parameters) by their identifiers; the channel and bus
    // counts and "global" when the model has them. True when the plug-in and
    // the sample rate were found.
    bool Connect(Velk::AppEngine::IAppModelConnect& connection) override;
    void Disconnect() override;
    void Execute() override;

    // Sets the bindings directly (what Attach resolves); true when it can run.
    bool Bind(const CBindings& bindings);
    const char* GetPluginId() const { return m_pluginId.GetString(); }
    const char* GetSampleRateId() const { return m_sampleRateId.GetString(); }
    const char* GetBlockSizeId() const { return m_blockSizeId.GetString(); }

    // The capture proper, on any processor (already initialised for the
    // rate). False (and no file) for a sample rate outside 1 kHz to 768 kHz,
    // a processor without outputs it can record, or a failed save.
    static bool CaptureImpulse(Velk::Audio::Plugin::IAudioProcessor& processor, double sampleRate, int32_t blockSize,
                               const char* path);
    // The first "IRCapture<n>.wav" of folder, n from first on, that does not
    // exist yet; the file is created empty to hold the name. n is returned.
    static std::string ReserveCapturePath(const char* folder, int32_t first, int32_t& n);
    // The number the next capture starts looking from.
    static int32_t GetCaptureCounter();
    static void SetCaptureCounter(int32_t counter);

private:
    Velk::Core::CCharString m_pluginId;
    Velk::Core::CCharString m_sampleRateId;
    Velk::Core::CCharString m_blockSizeId;
    CBindings m_bindings;
};

} // namespace Velk::Audio::PluginHost
