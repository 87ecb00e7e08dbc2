#include "GuiAudio.h"

#include "platform/win32/StandInTest.h"

#include <algorithm>
#include <cmath>

namespace StandIn = Velk::Platform::Test;

namespace VelkHost {

CGuiAudio::CGuiAudio(Velk::Audio::Plugin::CAudioPluginInternalsBase& core, bool tone, double rate)
    : m_core(core), m_tone(tone), m_rate(rate)
{
}

void CGuiAudio::Run(double seconds)
{
    const int64_t frames = int64_t(std::llround(seconds * m_rate));
    for (int64_t done = 0; done < frames; done += kBlock) {
        const int n = int(std::min<int64_t>(kBlock, frames - done));
        for (int i = 0; i < n; ++i) {
            const float sample =
                m_tone ? kGuiToneLevel * float(std::sin(6.283185307179586 * 440.0 * double(m_phase++) / m_rate)) : 0.0f;
            m_in[0][size_t(i)] = m_in[1][size_t(i)] = sample;
        }
        const float* in[2] = {m_in[0].data(), m_in[1].data()};
        float* out[2] = {m_out[0].data(), m_out[1].data()};
        m_core.Process(in, out, n, m_midi.empty() ? nullptr : m_midi.data(), int(m_midi.size()));
        m_midi.clear();
        for (int i = 0; i < n; ++i)
            m_peak = std::max(m_peak, std::fabs(m_out[0][size_t(i)]));
        m_elapsed += double(n) * 1000.0 / m_rate;
        const uint32_t whole = uint32_t(m_elapsed);
        m_elapsed -= whole;
        if (whole > 0)
            StandIn::AdvanceTime(whole);
        StandIn::PumpMessages();
    }
}

float CGuiAudio::TakePeak()
{
    const float peak = m_peak;
    m_peak = 0.0f;
    return peak;
}

} // namespace VelkHost
