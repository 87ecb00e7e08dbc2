#include "audio/pluginhost/ircapture/CCapturePluginAsImpulseAction.h"

#include "appengine/actions/FindObjectOfType.h"
#include "core/runtime/CoreInterfaceIds.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"

#include "audio/dsp/data/CAudioData.h"
#include "audio/dsp/io/IIOConfiguration.h"
#include "audio/dsp/streams/CDynamicAudioStream.h"
#include "audio/dsp/streams/StreamFunctions.h"
#include "core/containers/TDynamicCollection.h"
#include "core/files/FileSystem.h"
#include "core/runtime/CObjectsFactory.h"
#include "core/serialization/CMemDataObject.h"
#include "datamodel/objects/IDynamicPropertyValue.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace Velk::Audio::PluginHost {

using Velk::Audio::DSP::CDynamicAudioStream;
using Velk::Audio::DSP::IAudioStream;
using Velk::Audio::DSP::IAudioStreams;
using Velk::DataModel::Objects::IDynamicPropertyValue;

namespace {

constexpr const char* kDynamicPropertyValueId = "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}";
constexpr float kSilence = 1e-10f;
// Channel lists of a processor beyond this are refused rather than allocated.
constexpr int32_t kMaxChannels = 256;

std::atomic<int32_t> g_captureCounter {1};

using CStreams = Velk::CoreUtilities::TDynamicCollection<CDynamicAudioStream, IAudioStream, IAudioStreams>;

void MakeStreams(CStreams& list, int32_t channels, int32_t samples)
{
    auto& storage = list.GetStorage();
    storage.SetSize(channels, true);
    for (int32_t c = 0; c < channels; ++c) {
        storage.data[c].Resize(samples, false);
        storage.data[c].SetSilent(false);
        storage.data[c].SetSilent(true);
    }
}

void SilenceStreams(CStreams& list)
{
    for (int32_t c = 0; c < list.GetCount(); ++c) {
        CDynamicAudioStream& s = list.GetStorage().data[c];
        s.SetSilent(false); // make the zeroing unconditional
        s.SetSilent(true);
    }
}

// Appends one block of outputs to the recording at offset.
void Record(Velk::Audio::CAudioData& recording, const CStreams& outputs, int64_t offset, int32_t blockSize)
{
    for (int32_t c = 0; c < recording.GetChannelsCount() && c < outputs.GetCount(); ++c) {
        const CDynamicAudioStream& s = outputs.GetStorage().data[c];
        float* dst = recording.GetStream(c).GetBuffer() + offset;
        if (s.IsSilent() || !s.GetConstSamples())
            std::memset(dst, 0, size_t(blockSize) * sizeof(float));
        else
            std::memcpy(dst, s.GetConstSamples(), size_t(blockSize) * sizeof(float));
    }
}

} // namespace

CCapturePluginAsImpulseAction::CCapturePluginAsImpulseAction(const char* pluginId, const char* sampleRateId,
                                                             const char* blockSizeId)
    : m_pluginId(pluginId), m_sampleRateId(sampleRateId), m_blockSizeId(blockSizeId)
{
}

bool CCapturePluginAsImpulseAction::Connect(Velk::AppEngine::IAppModelConnect& connection)
{
    using Velk::AppEngine::FindObjectOfType;
    using Velk::DataModel::ModelFaces::IConstCustom;
    using Velk::DataModel::ModelFaces::IConstParam;
    namespace Ids = Velk::Runtime::ModelInterfaceIds;
    Velk::Core::IMessageLog* log = GetMessageLog();
    CBindings bindings;
    bool found = true;
    auto param = [&](const char* id, bool required) -> IConstParam* {
        if (!id || !*id)
            return nullptr;
        if (!required && !connection.GetObject(id))
            return nullptr;
        IConstParam* object = FindObjectOfType<IConstParam>(connection, id, log, Ids::kConstCaptureParam, "parameter");
        found = found && (object || !required);
        return object;
    };
    auto count = [](IConstParam* object) -> std::function<bool(int32_t&)> {
        if (!object)
            return {};
        return [object](int32_t& value) {
            value = static_cast<int32_t>(object->GetValue());
            return true;
        };
    };

    if (const char* id = GetPluginId(); id && *id) {
        auto* custom = FindObjectOfType<IConstCustom>(connection, id, log, Ids::kConstCaptureCustomProperty, "object");
        // Only read here: the hosted plug-in is serialized, never changed.
        if (custom)
            bindings.plugin = const_cast<IDynamicPropertyValue*>(&custom->GetValue());
        found = found && custom;
    }
    if (IConstParam* rate = param(GetSampleRateId(), true))
        bindings.sampleRate = [rate] { return rate->GetValue(); };
    bindings.blockSize = count(param(GetBlockSizeId(), true));
    bindings.connectedInputs = count(param(kConnectedInputsCountName, false));
    bindings.connectedOutputs = count(param(kConnectedOutputsCountName, false));
    bindings.inputBuses = count(param(kInputBusesCountName, false));
    bindings.outputBuses = count(param(kOutputBusesCountName, false));
    bindings.global = connection.GetObject(kGlobalName);
    return Bind(bindings) && found;
}

void CCapturePluginAsImpulseAction::Disconnect()
{
    m_bindings = CBindings();
}

bool CCapturePluginAsImpulseAction::Bind(const CBindings& bindings)
{
    m_bindings = bindings;
    return m_bindings.plugin && m_bindings.sampleRate;
}

int32_t CCapturePluginAsImpulseAction::GetCaptureCounter()
{
    return g_captureCounter.load();
}

void CCapturePluginAsImpulseAction::SetCaptureCounter(int32_t counter)
{
    g_captureCounter.store(counter < 1 ? 1 : counter);
}

void CCapturePluginAsImpulseAction::Execute()
{
    try {
        IDynamicPropertyValue* hosted = m_bindings.plugin;
        if (!hosted || !hosted->GetInterface(Velk::Audio::Plugin::IAudioPlugin::InterfaceId) || !m_bindings.sampleRate)
            return;
        Velk::Serialization::CMemDataObject state;
        if (!hosted->SerializeTo(state))
            return;

        CPluginIORecord record;
        record.sampleRate = m_bindings.sampleRate();
        int32_t value = 0;
        record.blockSize = m_bindings.blockSize && m_bindings.blockSize(value) ? value : 0;
        record.inputChannels = m_bindings.connectedInputs && m_bindings.connectedInputs(value) ? value : -1;
        record.outputChannels = m_bindings.connectedOutputs && m_bindings.connectedOutputs(value) ? value : -1;
        record.reserved1 = m_bindings.inputBuses && m_bindings.inputBuses(value) ? value : 0;
        record.reserved2 = m_bindings.outputBuses && m_bindings.outputBuses(value) ? value : 0;

        std::unique_ptr<IDynamicPropertyValue> instance(
            static_cast<IDynamicPropertyValue*>(Velk::Runtime::CreateObject(hosted->GetTypeId(), kDynamicPropertyValueId)));
        if (!instance)
            return;
        InitPluginInstance(instance.get(), hosted, m_bindings.global, &record);
        instance->DeSerializeFrom(state);
        auto* plugin = static_cast<Velk::Audio::Plugin::IAudioPlugin*>(
            instance->GetInterface(Velk::Audio::Plugin::IAudioPlugin::InterfaceId));
        Velk::Audio::Plugin::IAudioProcessor* processor = plugin ? plugin->GetProcessor() : nullptr;
        if (!processor)
            return;

        std::unique_ptr<char[]> folder(Velk::System::GetDocumentsFolder());
        if (!folder || !*folder.get())
            return;
        int32_t number = 0;
        const std::string path = ReserveCapturePath(folder.get(), g_captureCounter.load(), number);
        if (path.empty())
            return;
        // The sample rate is read again now: it may have changed since the record.
        bool captured = false;
        try {
            captured = CaptureImpulse(*processor, m_bindings.sampleRate(), record.blockSize, path.c_str());
        } catch (...) {
            captured = false;
        }
        if (captured)
            g_captureCounter.store(number + 1);
        else
            std::remove(path.c_str()); // the reserved name goes back
    } catch (...) {
        // An action reports nothing; a failed capture leaves no file behind.
    }
}

std::string CCapturePluginAsImpulseAction::ReserveCapturePath(const char* folder, int32_t first, int32_t& n)
{
    std::string base = folder ? folder : "";
    if (!base.empty() && base.back() != '/')
        base += '/';
    for (int64_t i = std::max(first, 1); i < INT32_MAX; ++i) {
        const std::string path = base + "IRCapture" + std::to_string(i) + ".wav";
        // O_EXCL: an existing file is never reused, even one made meanwhile.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            ::close(fd);
            n = int32_t(i);
            return path;
        }
        if (errno != EEXIST)
            return std::string();
    }
    return std::string();
}

bool CCapturePluginAsImpulseAction::CaptureImpulse(Velk::Audio::Plugin::IAudioProcessor& processor, double R,
                                                   int32_t B, const char* path)
{
    if (!path || !std::isfinite(R) || R < kMinSampleRate || R > kMaxSampleRate)
        return false;
    if (B < 1)
        B = 4096;
    // Longer blocks than the whole window make no sense and only cost memory.
    B = std::min<int32_t>(B, int32_t(R * 30.0));
    const auto& io = processor.GetIOConfiguration();
    const int32_t I = io.GetInputs().GetCount();
    const int32_t O = io.GetOutputs().GetCount();
    if (I < 0 || O < 0 || I > kMaxChannels || O > kMaxChannels)
        return false;

    CStreams inputs, outputs;
    MakeStreams(inputs, I, B);
    MakeStreams(outputs, O, B);
    Velk::Audio::Plugin::CProcessBlock request;
    request.inputs = &inputs;
    request.outputs = &outputs;
    request.samplesCount = B;
    request.reserved = 1; // offline: as fast as it goes

    processor.Start();
    const int64_t K = int64_t(std::floor(R / B + 0.5));
    for (int64_t k = 0; k < K; ++k) {
        SilenceStreams(outputs);
        processor.Process(request);
    }
    // A latency beyond ten seconds is taken as ten seconds.
    const double L = std::clamp<double>(processor.GetLatency(), 0.0, 10.0 * R);
    const int64_t N = std::max<int64_t>(int64_t(std::floor((30.0 * R + L) / B + 0.5)), 1);

    Velk::Audio::CAudioData recording;
    recording.SetSampleRate(R);
    const int32_t recorded = std::max(O, 1);
    recording.AllocateSeparate(recorded, int32_t(int64_t(B) * N));

    // The impulse.
    for (int32_t c = 0; c < I; ++c)
        inputs.GetStorage().data[c].GetSamples()[0] = 1.0f;
    SilenceStreams(outputs);
    processor.Process(request);
    Record(recording, outputs, 0, B);
    int64_t offset = B;
    SilenceStreams(inputs);

    // The tail, until about a second of silence or the block limit.
    int64_t quiet = 0;
    int64_t blocks = 1;
    while (quiet < K && blocks < N) {
        SilenceStreams(outputs);
        processor.Process(request);
        Record(recording, outputs, offset, B);
        offset += B;
        ++blocks;
        if (Velk::Audio::DSP::AreStreamsBelow(outputs, kSilence))
            ++quiet;
        else
            quiet = 0;
    }
    processor.Stop();

    const int length = Velk::Audio::DSP::GetStreamsContentLength(recording.GetStreams(), kSilence);
    recording.SetSamplesCount(length);
    for (int32_t c = 0; c < recording.GetChannelsCount(); ++c)
        recording.GetStream(c).SetSamplesCount(length);
    if (recording.GetChannelsCount() >= 2) {
        bool same = true;
        for (int32_t c = 1; c < recording.GetChannelsCount() && same; ++c)
            same = Velk::Audio::DSP::CompareStreams(recording.GetStream(0), recording.GetStream(c), length);
        if (same)
            recording.SetChannelsCount(1);
    }
    return Velk::Audio::CAudioData::SaveToWAVFile(path, recording);
}

} // namespace Velk::Audio::PluginHost
