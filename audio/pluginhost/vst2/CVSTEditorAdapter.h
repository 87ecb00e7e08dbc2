#pragma once

#include "audio/plugin/hosting/IAudioPlugin.h"
#include "audio/pluginhost/core/CEditorSize.h"
#include "audio/pluginhost/core/HostingInterfaces.h"
#include "audio/pluginhost/vst2/VSTAbi.h"
#include "core/events/TCommand.h"

#include <atomic>

namespace Velk::Audio::VSTHost {

// The editor of a hosted VST 2.x plug-in: opens it in a parent window, drives
// its idle processing and follows its size. Runs on the GUI thread (the one
// that made it); a resize that a plug-in asks for from another thread is
// posted to the GUI thread.
class CVSTEditorAdapter : public Velk::Audio::Plugin::IPluginEditor, public PluginHost::IForeignPluginEditor
{
public:
    // A foreign editor (a Linux plug-in's, not one of the stand-in) is opened
    // into a real X child window of the presenter, never a stand-in handle.
    explicit CVSTEditorAdapter(AEffect* effect, bool foreign = false);
    ~CVSTEditorAdapter() override;
    CVSTEditorAdapter(const CVSTEditorAdapter&) = delete;
    CVSTEditorAdapter& operator=(const CVSTEditorAdapter&) = delete;

    void GetSize(Velk::Core::C2DSize& size) const override { m_size.Get(size); }
    Velk::Core::IEventProvider* GetSizeChangedEvent() override { return m_size.GetEvents(); }
    bool Open(HWND parent) override;
    void Close() override;
    bool SetScale(double) override { return false; }
    void Idle() override;

    // From the host callback.
    void StopPolling() { m_poll.store(false); }
    bool IsPolling() const { return m_poll.load(); }
    void Resize(int32_t width, int32_t height);

    HWND GetParent() const { return m_parent; }
    bool IsForeign() const override { return m_foreign; }

private:
    void UpdateFromRect();
    void ApplyResize(int32_t width, int32_t height);
    void ApplyPendingResize();

    std::atomic<bool> m_poll {true};
    AEffect* m_effect;
    PluginHost::CEditorSize m_size;
    HWND m_parent = nullptr;
    bool m_foreign = false;
    HWND m_foreignHost = nullptr; // the stand-in child standing for the X child
    Velk::Core::TCommand<CVSTEditorAdapter> m_applyPending {this, &CVSTEditorAdapter::ApplyPendingResize};
    PluginHost::CEditorResizeRequests m_requests {m_applyPending};
};

} // namespace Velk::Audio::VSTHost
