#pragma once

#include "audio/dsp/aggregate/CFilterChain.h"
#include "audio/dsp/aggregate/ProductShapedChain.h"
#include "audio/plugin/core/CAudioPluginDataPath.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "tests/support/BuildSpeed.h"
#include "tests/support/CScopedEnv.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <memory>
#include <string>
#include <vector>

namespace VelkPluginTest {

// Ends the run with a message when a test thread hangs: a wait that never
// returns would otherwise hold the whole suite. The limit is the dev build's,
// widened in the slower build.
class CWatchdog
{
public:
    CWatchdog(std::chrono::seconds given, const char* what)
        : m_thread([this, given, what] {
              const auto limit = std::chrono::seconds(int64_t(given.count() * VelkTest::kBuildSlowdown));
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_done.wait_for(lock, limit, [this] { return m_finished; })) {
                  std::fprintf(stderr, "%s did not return within %d s: a hang\n", what, int(limit.count()));
                  std::abort();
              }
          })
    {
    }
    ~CWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    CWatchdog(const CWatchdog&) = delete;
    CWatchdog& operator=(const CWatchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

// The product core at 48,000 Hz, blocks of 512, two channels in and out,
// with its user folders in a temporary folder and the factory data beside
// the library.
class PluginCoreFixture : public ::testing::Test
{
protected:
    static constexpr int kBlock = 512;

    PluginCoreFixture()
        : dataHome("XDG_DATA_HOME", temp / "data")
        , documents("XDG_DOCUMENTS_DIR", temp / "documents")
        , factory("VELK_VANTREL_DATA", std::nullopt)
    {
    }

    // The data beside the library, copied under `folder`; the core then reads
    // it from there while the returned setting lives.
    static TestSupport::CScopedEnv InstallProductData(const std::filesystem::path& folder)
    {
        using Velk::Audio::Plugin::CAudioPluginDataPath;
        const std::filesystem::path built = CAudioPluginDataPath().GetDataFolder();
        const std::filesystem::path target = folder / "CV Vantrel data";
        std::filesystem::create_directories(target);
        std::filesystem::copy(built, target, std::filesystem::copy_options::recursive);
        return TestSupport::CScopedEnv(CAudioPluginDataPath::kDataEnvironment, target.string() + "/");
    }

    static std::unique_ptr<Velk::Audio::Plugin::CAudioPluginInternalsBase> MakeCore()
    {
        auto* chain = new Velk::Audio::DSP::CFilterChain(5);
        Velk::Audio::DSP::BuildProductShapedChain(*chain, 2);
        return std::make_unique<Velk::Audio::Plugin::CAudioPluginInternalsBase>(chain, 48000.0, kBlock);
    }

public:
    // One block of a 440 Hz tone (or silence) through the core.
    void RunBlock(Velk::Audio::Plugin::CAudioPluginInternalsBase& target,
                  const Velk::Audio::MIDI::CMIDIEvent* events = nullptr, int count = 0, float amplitude = 0.5f)
    {
        for (int i = 0; i < kBlock; ++i) {
            const float sample = amplitude * float(std::sin(6.283185307179586 * 440.0 * double(m_phase++) / 48000.0));
            left[size_t(i)] = right[size_t(i)] = sample;
        }
        const float* in[2] = {left.data(), right.data()};
        float* out[2] = {outLeft.data(), outRight.data()};
        target.Process(in, out, kBlock, events, count);
    }

protected:
    VelkTest::CTemporaryFolder temp;
    TestSupport::CScopedEnv dataHome, documents, factory;
    std::vector<float> left = std::vector<float>(kBlock), right = std::vector<float>(kBlock);
    std::vector<float> outLeft = std::vector<float>(kBlock), outRight = std::vector<float>(kBlock);
    int64_t m_phase = 0;
};

} // namespace VelkPluginTest
