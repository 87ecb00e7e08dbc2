// The live run of `velk-host gui --show`: the host frame on the display, the
// audio on a thread of its own paced by the wall clock (no sound device), the
// close request ending the run so the values and the picture can follow.
#include "GuiShow.h"
#include "GuiAudio.h"

#include "CommandLine.h"
#include "LiveWindow.h"
#include "SanitizerDefaults.h"

#include "appengine/factory/ModelLookups.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/pluginhost/demo/CSlotDemoCore.h"
#include "audio/pluginhost/vst2/CVSTPluginPropertyValue.h"
#include "audio/pluginhost/vst3/VST3Host.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "platform/x11/X11Presenter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace StandIn = Velk::Platform::Test;

namespace VelkHost {

namespace {

constexpr int kShowBlock = 512;

// The frame's close: a flag for the live loop instead of the window's end, so
// that a close dispatched by a menu's or dialog's own loop does not destroy
// the frame under the attached plug-in window. One frame is shown at a time.
WNDPROC g_frameProc = nullptr;
bool g_closeRequested = false;

LRESULT CloseToFlag(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A disabled frame (a modal dialog is up) ignores the user's close
    // request as it would otherwise; the lost display's close always ends.
    if (message == WM_CLOSE || (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE && IsWindowEnabled(window))) {
        g_closeRequested = true;
        return 0;
    }
    return CallWindowProcW(g_frameProc, window, message, wParam, lParam);
}

} // namespace

CShowAudio::CShowAudio(bool tone, const std::string& input, const std::string& script)
    : m_input(input)
    , m_tone(tone)
{
    if (!script.empty())
        throw CUsageError("--script plays a user headless: not with --show");
    if (tone && !input.empty())
        throw CUsageError("--tone and --input: choose one");
    if (input == "-")
        throw CUsageError("--input: standard input cannot be looped; give a file");
    if (!input.empty())
        m_source = std::make_unique<CAudioSource>(input);
    else if (tone)
        m_source = std::make_unique<CAudioSource>();
    if (m_source && m_source->GetFrames() == 0)
        throw CFailure("--input: " + m_source->GetName() + " holds no audio to loop");
    ConnectDisplay();
    if (m_source) {
        m_rate = m_source->GetSampleRate();
        m_interleaved.resize(size_t(kShowBlock) * size_t(m_source->GetChannels()));
    }
    for (int c = 0; c < 2; ++c) {
        m_channels[c].assign(kShowBlock, 0.0f);
        m_out[c].assign(kShowBlock, 0.0f);
    }
}

CShowAudio::~CShowAudio()
{
    Velk::Platform::X11::Disconnect();
}

void CShowAudio::Fill(int frames)
{
    int done = 0;
    bool reopened = false;
    while (m_source && done < frames) {
        int n = 0;
        try {
            n = m_source->Read(m_interleaved.data(), frames - done);
        } catch (const std::exception& e) {
            m_audioError = e.what();
            m_source.reset();
            break;
        }
        const int channels = m_source->GetChannels();
        for (int i = 0; i < n; ++i) {
            const float* frame = &m_interleaved[size_t(i) * size_t(channels)];
            m_channels[0][size_t(done + i)] = frame[0];
            m_channels[1][size_t(done + i)] = frame[channels > 1 ? 1 : 0];
        }
        done += n;
        if (done < frames) {
            // The end: from the start again, unless the input holds nothing.
            if (reopened && n == 0) {
                m_source.reset();
                break;
            }
            try {
                m_source = m_input.empty() ? std::make_unique<CAudioSource>() : std::make_unique<CAudioSource>(m_input);
            } catch (const std::exception& e) {
                m_audioError = e.what();
                m_source.reset();
            }
            reopened = true;
        }
    }
    for (int c = 0; c < 2; ++c)
        std::fill(m_channels[c].begin() + done, m_channels[c].begin() + frames, 0.0f);
    // The windows' tone is quieter than the tone source's.
    if (m_tone && m_input.empty())
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < done; ++i)
                m_channels[c][size_t(i)] *= kGuiToneLevel / kToneLevel;
}

void CShowAudio::Play(Velk::Audio::Plugin::CAudioPluginInternalsBase& core)
{
    Fill(kShowBlock);
    const float* in[2] = {m_channels[0].data(), m_channels[1].data()};
    float* out[2] = {m_out[0].data(), m_out[1].data()};
    core.Process(in, out, kShowBlock, nullptr, 0);
}

std::string CShowAudio::RunUntilClosed(Velk::Audio::Plugin::CAudioPluginInternalsBase& core, HWND frame)
{
    namespace X11 = Velk::Platform::X11;
    using Clock = std::chrono::steady_clock;

    // The audio thread: one block each time its length of wall time passed.
    // Behind by more than a quarter second (the process was stopped), it
    // starts counting afresh instead of catching up in a burst.
    std::atomic<bool> playing {true};
    std::thread audio([&] {
        const auto block = std::chrono::duration<double>(double(kShowBlock) / m_rate);
        auto start = Clock::now();
        for (int64_t n = 0; playing.load(); ++n) {
            auto due = start + std::chrono::duration_cast<Clock::duration>(block * double(n));
            if (Clock::now() - due > std::chrono::milliseconds(250)) {
                start = Clock::now();
                n = 0;
                due = start;
            }
            std::this_thread::sleep_until(due);
            Play(core);
        }
    });

    g_closeRequested = false;
    g_frameProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CloseToFlag)));
    ShowWindow(frame, SW_SHOW);
    SetForegroundWindow(frame);
    UpdateWindow(frame);
    // The user's input is taken from here on: the windows say so once drawn.
    X11::PublishReady();
    MSG msg;
    // The close request (or the lost display's close) ends the run; the frame
    // stays until the plug-in window was detached from it.
    while (!g_closeRequested && IsWindow(frame)) {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0)
            break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The close is answered at once: the windows leave the display and take
    // no more keys or clicks, whatever the skin is still busy with.
    X11::EndInput();
    // A box open over the window (a fine edit) goes as the close takes the
    // focus from it, keeping what was typed as Return would, whichever
    // window the window manager (or none) left active.
    if (IsWindow(frame) && GetActiveWindow() != frame) {
        SetActiveWindow(frame);
        StandIn::PumpMessages();
    }
    if (IsWindow(frame))
        SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frameProc));
    playing = false;
    audio.join();
    if (!m_audioError.empty())
        std::printf("warning: the input stopped: %s\n", m_audioError.c_str());
    // The display stays until the caller closed the frame: the plug-in
    // editors in its windows let go of their X windows before those go.
    return X11::LostReason();
}

std::string ShowSlotLive(CShowAudio& live, Velk::Audio::PluginHost::CSlotDemoCore& demo,
                         Velk::Audio::Plugin::CAudioPluginSkinGUI& gui, HWND frame, const std::string& module)
{
    const bool vst3 = module.size() > 5 && module.compare(module.size() - 5, 5, ".vst3") == 0;
    KeepEditorLibrariesMapped();
    Velk::Audio::VSTHost::CVSTPluginPropertyLoader vst2Loader;
    Velk::Audio::VST3Host::CVST3PluginPropertyLoader vst3Loader;
    std::unique_ptr<Velk::DataModel::Objects::IDynamicPropertyValue> value(
        vst3 ? vst3Loader.Load(module.c_str()) : vst2Loader.Load(module.c_str()));
    if (value) {
        demo.GetSlot().SetValue(*value);
        value.reset();
        StandIn::PumpMessages();
        std::printf("plug-in: %s\n", demo.GetPluginName().c_str());
        const auto& objects = gui.GetSkinWidget().GetSkinData().GetModel().GetObjectsDictionary();
        if (auto* show = Velk::AppEngine::FindTypedObject<Velk::DataModel::ModelFaces::IParam>(objects, "plugin.show_editor",
                                                                                              false))
            show->SetValue(1.0);
    } else {
        std::printf("error: the plug-in '%s' could not be loaded\n", module.c_str());
    }
    return live.RunUntilClosed(demo.GetCore(), frame);
}

} // namespace VelkHost
