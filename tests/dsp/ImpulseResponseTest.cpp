#include "audio/dsp/info/CFilterProductInfo.h"
#include "audio/dsp/io/CProcessInfo.h"
#include "audio/pluginhost/ircapture/CCapturePluginAsImpulseAction.h"
#include "core/runtime/TStaticFactory.h"
#include "core/serialization/IMessageLog.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"
#include "datamodel/objects/IDynamicPropertyValue.h"

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Velk::Audio;
using Velk::Audio::PluginHost::CCapturePluginAsImpulseAction;

namespace {

// Passes its inputs through, delayed by its latency; channel 1 may be scaled.
class CFakeProcessor : public Plugin::IAudioProcessor
{
public:
    CFakeProcessor(int channels, int latency, float secondChannelScale = 1.0f)
        : m_info(channels, channels), m_io(channels, channels), m_latency(latency), m_scale(secondChannelScale),
          m_history(size_t(channels), std::vector<float>(size_t(latency) + 1, 0.0f))
    {
    }
    const DSP::IProcessInfo& GetProcessInfo() const override { return m_info; }
    const DSP::IIOConfiguration& GetIOConfiguration() const override { return m_io; }
    int32_t GetTailSize() const override { return 0; }
    int32_t GetLatency() const override { return m_latency; }
    void Initialize(double, const Plugin::CProcessorSetup&) override {}
    void Start() override { ++starts; }
    void Stop() override { ++ends; }
    void Reset() override {}
    void SetBypass(bool) override {}
    bool IsBypassed() const override { return false; }
    Velk::Core::IEventProvider* GetBypassEvents() override { return nullptr; }
    const Plugin::IPluginParams* GetParams() const override { return nullptr; }
    Plugin::IPluginParams* GetParams() override { return nullptr; }
    const Plugin::IPluginParams* GetOutputParams() const override { return nullptr; }
    Plugin::IPluginParams* GetOutputParams() override { return nullptr; }
    void SetParamValue(int32_t, double) override {}
    void Process(const Plugin::CProcessBlock& r) override
    {
        EXPECT_TRUE(Plugin::IsOfflineBlock(r));
        ++blocks;
        lastBlockSize = r.samplesCount;
        const size_t length = size_t(m_latency) + 1;
        for (int c = 0; c < r.outputs->GetCount(); ++c) {
            const DSP::IAudioStream& in = *r.inputs->GetAt(c);
            float* out = r.outputs->GetAt(c)->GetSamples();
            std::vector<float>& h = m_history[size_t(c)];
            size_t p = m_position;
            for (int i = 0; i < r.samplesCount; ++i) {
                h[p] = in.IsSilent() ? 0.0f : in.GetConstSamples()[i];
                const size_t read = (p + 1) % length;
                out[i] = h[m_latency == 0 ? p : read] * (c == 1 ? m_scale : 1.0f);
                p = (p + 1) % length;
            }
        }
        m_position = (m_position + size_t(r.samplesCount)) % length;
    }
    int starts = 0, ends = 0, blocks = 0, lastBlockSize = 0;

private:
    DSP::CProcessInfo m_info;
    DSP::CIOConfiguration m_io;
    int m_latency;
    float m_scale;
    std::vector<std::vector<float>> m_history;
    size_t m_position = 0;
};

struct CWav
{
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;
};

bool ReadWav(const std::string& path, CWav& wav)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0)
        return false;
    size_t p = 12;
    while (p + 8 <= bytes.size()) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[p + 4], 4);
        if (std::memcmp(&bytes[p], "fmt ", 4) == 0) {
            uint16_t channels = 0;
            uint32_t rate = 0;
            std::memcpy(&channels, &bytes[p + 10], 2);
            std::memcpy(&rate, &bytes[p + 12], 4);
            wav.channels = channels;
            wav.rate = int(rate);
        } else if (std::memcmp(&bytes[p], "data", 4) == 0) {
            wav.samples.resize(size / 4);
            if (size)
                std::memcpy(wav.samples.data(), &bytes[p + 8], size);
            return true;
        }
        p += 8 + size + (size & 1);
    }
    return false;
}

class ImpulseResponse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = ::testing::TempDir() + "ircapture_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ::mkdir(m_folder.c_str(), 0755);
    }
    void TearDown() override
    {
        for (int i = 1; i < 10; ++i)
            std::remove(Path(i).c_str());
        ::rmdir(m_folder.c_str());
    }
    std::string Path(int n) const { return m_folder + "/IRCapture" + std::to_string(n) + ".wav"; }
    std::string m_folder;
};

} // namespace

TEST_F(ImpulseResponse, PassThroughGivesOneFrameOnOneChannel)
{
    CFakeProcessor processor(2, 0);
    ASSERT_TRUE(CCapturePluginAsImpulseAction::CaptureImpulse(processor, 48000.0, 512, Path(1).c_str()));
    EXPECT_EQ(processor.starts, 1);
    EXPECT_EQ(processor.ends, 1);
    EXPECT_EQ(processor.blocks, 94 + 1 + 94) << "flush, impulse, a second of silence";
    CWav wav;
    ASSERT_TRUE(ReadWav(Path(1), wav));
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.rate, 48000);
    ASSERT_EQ(wav.samples.size(), 1u);
    EXPECT_EQ(wav.samples[0], 1.0f);
}

TEST_F(ImpulseResponse, LatencyAndDifferingChannels)
{
    CFakeProcessor delayed(1, 100);
    ASSERT_TRUE(CCapturePluginAsImpulseAction::CaptureImpulse(delayed, 44100.0, 64, Path(1).c_str()));
    CWav wav;
    ASSERT_TRUE(ReadWav(Path(1), wav));
    ASSERT_EQ(wav.samples.size(), 101u);
    EXPECT_EQ(wav.samples[100], 1.0f);

    CFakeProcessor stereo(2, 0, 0.5f);
    ASSERT_TRUE(CCapturePluginAsImpulseAction::CaptureImpulse(stereo, 48000.0, 0, Path(2).c_str()));
    EXPECT_EQ(stereo.lastBlockSize, 4096) << "block size 0 is taken as 4096";
    ASSERT_TRUE(ReadWav(Path(2), wav));
    EXPECT_EQ(wav.channels, 2);
    ASSERT_EQ(wav.samples.size(), 2u);
    EXPECT_EQ(wav.samples[1], 0.5f);
}

TEST_F(ImpulseResponse, RefusesUnusableSampleRates)
{
    const double rates[] = {std::nan(""), std::numeric_limits<double>::infinity(), 0.0, -48000.0, 999.0, 768001.0};
    for (double rate : rates) {
        CFakeProcessor processor(1, 0);
        EXPECT_FALSE(CCapturePluginAsImpulseAction::CaptureImpulse(processor, rate, 512, Path(1).c_str())) << rate;
        EXPECT_EQ(processor.blocks, 0);
        struct stat st;
        EXPECT_NE(::stat(Path(1).c_str(), &st), 0) << "no file";
    }
}

TEST_F(ImpulseResponse, NeverOverwritesAnExistingCapture)
{
    {
        std::ofstream keep(Path(1));
        keep << "precious";
    }
    int32_t n = 0;
    const std::string path = CCapturePluginAsImpulseAction::ReserveCapturePath(m_folder.c_str(), 1, n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(path, Path(2));
    const std::string next = CCapturePluginAsImpulseAction::ReserveCapturePath(m_folder.c_str(), 1, n);
    EXPECT_EQ(n, 3) << "a reserved name is taken too";
    std::ifstream kept(Path(1));
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "precious");
    std::remove(next.c_str());
}

namespace {

// A hosted plug-in whose processor passes its input through after its latency.
class CFakePlugin : public Plugin::IAudioPlugin
{
public:
    explicit CFakePlugin(int latency) : m_processor(1, latency), m_info("", "Fake", "", "", "", 0, "") {}
    const DSP::IConstFilterProductInfo& GetProductInfo() const override { return m_info; }
    Plugin::IAudioProcessor* GetProcessor() override { return &m_processor; }
    Plugin::IPluginEditor* GetEditor() override { return nullptr; }
    const Plugin::IPresets* GetPresets() const override { return nullptr; }
    Velk::System::IFileLoader* GetPresetLoader() override { return nullptr; }
    Velk::System::IFileSaver* GetPresetSaver() override { return nullptr; }
    Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
    bool SerializeTo(Velk::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream&) override { return true; }

private:
    CFakeProcessor m_processor;
    DSP::CFilterProductInfo m_info;
};

// A hosted plug-in value whose state is its processor's latency.
class CFakePluginValue : public Velk::DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr const char* ClassId = "{5C0F2A61-0B7E-4C1D-9E55-7A1C3D2B9F10}";
    static inline bool failSave = false;
    int latency = 0;

    void* GetInterface(const char* id) override
    {
        if (std::strcmp(id, Plugin::IAudioPlugin::InterfaceId) != 0)
            return nullptr;
        m_plugin = std::make_shared<CFakePlugin>(latency);
        return static_cast<Plugin::IAudioPlugin*>(m_plugin.get());
    }
    const void* GetConstInterface(const char* id) const override
    {
        return const_cast<CFakePluginValue*>(this)->GetInterface(id);
    }
    const char* GetTypeId() const override { return ClassId; }
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        return !failSave && stream.WriteInt("latency", latency);
    }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
    {
        return stream.ReadInt("latency", latency);
    }
    IDynamicPropertyValue* Clone() const override { return new CFakePluginValue(*this); }
    bool IsEqual(const IDynamicPropertyValue*) const override { return false; }

private:
    std::shared_ptr<CFakePlugin> m_plugin;
};

VELK_REGISTER_CLASS(CFakePluginValue, Velk::DataModel::Objects::IDynamicPropertyValue);

} // namespace

TEST_F(ImpulseResponse, ActionCapturesASecondInstanceIntoNumberedFiles)
{
    const char* old = std::getenv("XDG_DOCUMENTS_DIR");
    const std::string saved = old ? old : "";
    ::setenv("XDG_DOCUMENTS_DIR", m_folder.c_str(), 1);
    CCapturePluginAsImpulseAction::SetCaptureCounter(1);

    CFakePluginValue hosted;
    hosted.latency = 5; // reaches the new instance through the saved state
    CCapturePluginAsImpulseAction action("plugin", "rate", "block");
    CCapturePluginAsImpulseAction::CBindings bindings;
    bindings.plugin = &hosted;
    bindings.sampleRate = [] { return 48000.0; };
    bindings.blockSize = [](int32_t& v) {
        v = 256;
        return true;
    };
    ASSERT_TRUE(action.Bind(bindings));
    action.Execute();
    CWav wav;
    ASSERT_TRUE(ReadWav(Path(1), wav));
    ASSERT_EQ(wav.samples.size(), 6u);
    EXPECT_EQ(wav.samples[5], 1.0f);
    EXPECT_EQ(CCapturePluginAsImpulseAction::GetCaptureCounter(), 2);

    CFakePluginValue::failSave = true;
    action.Execute();
    CFakePluginValue::failSave = false;
    struct stat st;
    EXPECT_NE(::stat(Path(2).c_str(), &st), 0) << "a failed capture leaves no file";
    EXPECT_EQ(CCapturePluginAsImpulseAction::GetCaptureCounter(), 2);
    action.Execute();
    EXPECT_TRUE(ReadWav(Path(2), wav));
    EXPECT_EQ(CCapturePluginAsImpulseAction::GetCaptureCounter(), 3);

    action.Disconnect();
    action.Execute(); // nothing bound: nothing happens
    EXPECT_NE(::stat(Path(3).c_str(), &st), 0);
    if (old)
        ::setenv("XDG_DOCUMENTS_DIR", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DOCUMENTS_DIR");
}

TEST(ImpulseResponseAction, NamesTheModelObjectsItResolves)
{
    using A = CCapturePluginAsImpulseAction;
    EXPECT_STREQ(A::kConnectedInputsCountName, "dsp.connected_inputs_count");
    EXPECT_STREQ(A::kConnectedOutputsCountName, "dsp.connected_outputs_count");
    EXPECT_STREQ(A::kInputBusesCountName, "dsp.input_busses_count");
    EXPECT_STREQ(A::kOutputBusesCountName, "dsp.output_busses_count");
    EXPECT_STREQ(A::kGlobalName, "global");
}

// The action is a skin custom action: it finds its objects through the model
// connection and reports the missing ones to the log it is given.
TEST(ImpulseResponseAction, ConnectReportsMissingObjects)
{
    struct CEmptyConnection : Velk::AppEngine::IAppModelConnect
    {
        Velk::Runtime::IDynamicObject* GetObject(const char* id) override
        {
            asked.push_back(id ? id : "");
            return nullptr;
        }
        Velk::System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
        Velk::System::ITimerProvider* GetTimerProvider() override { return nullptr; }
        std::vector<std::string> asked;
    } connection;
    struct CLog : Velk::Core::IMessageLog
    {
        void Log(int type, const char* text, int) override { errors += type == 0 ? std::string(text) + "\n" : ""; }
        std::string errors;
    } log;
    CCapturePluginAsImpulseAction action("plugin", "rate", "block");
    Velk::AppEngine::ICustomAction& custom = action;
    EXPECT_EQ(custom.SetMessageLog(&log), nullptr);
    EXPECT_FALSE(custom.Connect(connection));
    EXPECT_EQ(log.errors, "plugin: Unknown identifier (object does not exist).\n"
                          "rate: Unknown identifier (object does not exist).\n"
                          "block: Unknown identifier (object does not exist).\n");
    EXPECT_EQ(custom.GetCompletionEvents(), nullptr);
    custom.Disconnect();
    custom.Execute(); // nothing found: nothing happens
}
