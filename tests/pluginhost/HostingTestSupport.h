#pragma once

#include "audio/dsp/streams/CDynamicAudioStream.h"
#include "tests/plugins/vst2/TestRecord.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace VelkTest {

inline std::string TestVSTPath(const char* name)
{
    return std::string(VELK_BINARY_DIR) + "/testplugins/vst/" + name + ".so";
}

inline std::string TestVST3Path(const char* name)
{
    return std::string(VELK_BINARY_DIR) + "/testplugins/vst3/" + name + ".vst3";
}

// The record of a test VST2 module the process has loaded (any path naming it).
inline CVelkTestRecord* RecordOf(const std::string& path)
{
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!module)
        return nullptr;
    auto proc = reinterpret_cast<VelkTestRecordProc>(dlsym(module, "VelkTestRecord"));
    dlclose(module);
    return proc ? proc() : nullptr;
}

// A temporary folder for one test, removed afterwards.
class CTempFolder
{
public:
    CTempFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = ::testing::TempDir() + "pluginhost_" + std::to_string(::getpid()) + "_" + info->test_suite_name() +
                 "_" + info->name();
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~CTempFolder() { std::filesystem::remove_all(m_path); }
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Sets an environment variable for a scope.
class CScopedEnv
{
public:
    CScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (old)
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~CScopedEnv()
    {
        if (m_had)
            ::setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

// Host channels for one block.
class CBlockStreams : public Velk::Audio::DSP::IAudioStreams
{
public:
    CBlockStreams(int channels, int samples) : m_streams(size_t(channels))
    {
        for (auto& s : m_streams) {
            s.Resize(samples, false);
            std::fill(s.GetSamples(), s.GetSamples() + samples, 0.0f);
        }
    }
    int32_t GetCount() const override { return int32_t(m_streams.size()); }
    const Velk::Audio::DSP::IAudioStream* GetAt(int32_t i) const override { return &m_streams[size_t(i)]; }
    Velk::Audio::DSP::IAudioStream* GetAt(int32_t i) override { return &m_streams[size_t(i)]; }
    float* Data(int c) { return m_streams[size_t(c)].GetSamples(); }
    void Clear()
    {
        for (auto& s : m_streams)
            std::fill(s.GetSamples(), s.GetSamples() + s.GetSamplesCount(), 0.0f);
    }

private:
    std::vector<Velk::Audio::DSP::CDynamicAudioStream> m_streams;
};

} // namespace VelkTest
