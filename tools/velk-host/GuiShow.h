#pragma once

// `velk-host gui --show`: the product's window on the X display with the audio
// paced in real time, as a host without a sound device would run it.
#include "AudioIO.h"

#include "platform/win32/WinTypes.h"

#include <memory>
#include <vector>
#include <string>

namespace Velk::Audio::Plugin {
class CAudioPluginInternalsBase;
class CAudioPluginSkinGUI;
}
namespace Velk::Audio::PluginHost {
class CSlotDemoCore;
}

namespace VelkHost {

// What the window hears: the test tone or an input file, looped, else silence.
class CShowAudio
{
public:
    // Connects to the display and opens the input; throws CFailure with the
    // reason (no display, an unreadable input), CUsageError for a script.
    CShowAudio(bool tone, const std::string& input, const std::string& script);
    ~CShowAudio();
    CShowAudio(const CShowAudio&) = delete;
    CShowAudio& operator=(const CShowAudio&) = delete;

    // The rate the core runs at: the input's, else 48,000 Hz.
    double GetRate() const { return m_rate; }

    // Shows the host frame and runs its messages live until its close request
    // (or a lost display), the audio playing through `core` on a thread of its
    // own meanwhile. The display stays until this object goes, so close the
    // frame first: its plug-in editors let go of their X windows while those
    // still exist. The reason when the display went away, else "".
    // Menus and dialogs come up live: the caller's CGuiAnswers is a person's
    // from before the frame was first shown.
    std::string RunUntilClosed(Velk::Audio::Plugin::CAudioPluginInternalsBase& core, HWND frame);

private:
    void Play(Velk::Audio::Plugin::CAudioPluginInternalsBase& core);
    // Fills the two channels with the next `frames` frames, looping the input.
    void Fill(int frames);

    std::string m_input;
    bool m_tone;
    double m_rate = 48000.0;
    std::unique_ptr<CAudioSource> m_source;
    std::vector<float> m_interleaved;
    std::vector<float> m_channels[2];
    std::vector<float> m_out[2];
    std::string m_audioError;
};

// `gui --show --slot`: loads the module into the slot, shows its editor as
// the slot's "Show Editor" does, and runs live until the close request (the
// reason when the display went away, else "").
std::string ShowSlotLive(CShowAudio& live, Velk::Audio::PluginHost::CSlotDemoCore& demo,
                         Velk::Audio::Plugin::CAudioPluginSkinGUI& gui, HWND frame, const std::string& module);

} // namespace VelkHost
