#pragma once

#include "audio/pluginhost/core/HostingInterfaces.h"
#include "audio/pluginhost/maps/CProcessorIOMap.h"
#include "core/ownership/IRefCountItem.h"

#include <memory>
#include <string>
#include <vector>

namespace Velk::GUI {
class IWidget;
}

namespace Velk::Audio::PluginHost {

// What every hosted plug-in property value shares: the shared holder of the
// instance, the audio set-up it runs in, the I/O map, oversampling and the
// processing options. Subclasses say where the plug-in comes from.
class CAudioPluginPropertyValue : public virtual IAudioPluginPropertyValue,
                                  public virtual Velk::Audio::Plugin::IAudioProcessingOptions
{
public:
    // The id under which the IDynamicObject answers in hosting code.
    static constexpr const char* kDynamicObjectAltId = "{5E522DDD-C426-466f-ACBD-6CBAA35C2FE6}";

    CAudioPluginPropertyValue() = default;
    CAudioPluginPropertyValue(const CAudioPluginPropertyValue& other);
    CAudioPluginPropertyValue& operator=(const CAudioPluginPropertyValue&) = delete;
    ~CAudioPluginPropertyValue() override;

    void* GetInterface(const char* interfaceId) override;
    const void* GetConstInterface(const char* interfaceId) const override;
    // Hosted plug-in values are never equal, not even copies.
    bool IsEqual(const Velk::DataModel::Objects::IDynamicPropertyValue*) const override { return false; }

    CPluginHolder* GetPlugin() const override { return m_holder && m_holder->GetItem() ? m_holder : nullptr; }
    const Velk::Audio::DSP::CProcessorIOMap& GetIOMap() const override { return m_ioMap; }
    void SetIOMap(const Velk::Audio::DSP::CProcessorIOMap& map) override;
    void SetOversampling(double ratio, int32_t quality) override;
    double GetOversamplingRatio() const override { return m_ratio; }
    int32_t GetOversamplingQuality() const override { return m_quality; }

    void InitAudio(const Velk::Audio::DSP::CAudioInitSettings& settings) override;
    void ConnectMetadata(const Velk::Runtime::INamedObjectsFactory* metadata) override;
    void DisconnectMetadata() override;
    void ConnectPreferences(Velk::Audio::Plugin::IPreferences*, const char*) override {}
    void DisconnectPreferences() override {}

    bool SetInfiniteTail(bool infinite) override { return m_infiniteTail = infinite; }
    bool GetInfiniteTail() const override { return m_infiniteTail; }
    int32_t SetLatency(int32_t latency) override { return m_latency = latency; }
    int32_t GetLatency() const override { return m_latency; }

    // The live instance (the wrapper when oversampling), or null.
    IAudioPlugin* GetInstance() const;
    // The instance without its oversampling wrapper.
    IAudioPlugin* GetUnwrappedInstance() const;
    const Velk::Audio::DSP::CAudioInitSettings& GetReceivedSetup() const { return m_received; }
    const Velk::Runtime::INamedObjectsFactory* GetMetadata() const { return m_metadata; }
    const Velk::Audio::DSP::CAudioInitSettings& GetAdaptedSetup() const { return m_adapted; }

protected:
    // Reloads the plug-in keeping its state (oversampling and editor scaling changes).
    virtual void OnChange() = 0;
    // Takes a newly created instance (or null), wrapped when oversampling.
    void SetPluginInstance(IAudioPlugin* plugin);
    void InitializeProcessor(int32_t freshFlag);
    // Before the instance goes: a saved state exists afterwards, holding the
    // live instance's state when it is still the same plug-in.
    template <class TState>
    void KeepState(std::unique_ptr<TState>& saved, bool samePlugin)
    {
        if (samePlugin && GetInstance()) {
            saved = std::make_unique<TState>();
            GetInstance()->SerializeTo(saved->GetData());
        } else if (!saved) {
            saved = std::make_unique<TState>();
        }
    }
    // Takes a new instance: initialised when the set-up is known (fresh unless
    // a saved state follows), then given the saved state, which is dropped.
    template <class TState>
    void TakeInstance(IAudioPlugin* plugin, std::unique_ptr<TState>& saved)
    {
        SetPluginInstance(plugin);
        if (GetReceivedSetup().sampleRate > 0.0)
            InitializeProcessor(saved ? 0 : 1);
        if (saved) {
            GetInstance()->DeSerializeFrom(saved->GetData());
            saved.reset();
        }
    }
    // True when the I/O map or the oversampling changed.
    bool ReadProcessingSettings(const Velk::Serialization::IReadDataStream& stream);
    bool WriteProcessingSettings(Velk::Serialization::IWriteDataStream& stream) const;

public:
    // Offers the plug-ins of a shell (one is taken directly) in a drop-down
    // dialog modal to the parent's top-level window or, without a parent, to
    // the active window; the chosen factory belongs to the caller, null when
    // none or cancelled.
    static IAudioPluginPropertyValueFactory* SelectShellPlugin(HWND parent, IPluginFactoryIterator& iterator,
                                                               const char* shellName);
    // Tells the user that a module cannot be loaded ("VST" or "VST3"), in a
    // message box modal to the widget's top-level window or, without a
    // widget, to the application's window.
    static void ShowLoadError(Velk::GUI::IWidget* parent, const char* moduleFileName, const char* formatName);
    // The owner of a modal box: the widget's top-level window, or the
    // application's window (the calling thread's active window).
    static HWND GetModalOwner(Velk::GUI::IWidget* widget);
    // The same for a window: its top-level window, else the active window.
    static HWND GetWindowModalOwner(HWND window);

private:
    using CRewriterHolder = Velk::Core::IRefCountItem<Velk::Audio::DSP::IAudioInitConfig*>;

    Velk::Audio::DSP::CAudioInitSettings Adapt(const Velk::Audio::DSP::CAudioInitSettings& settings) const;

    Velk::Audio::DSP::CAudioInitSettings m_adapted;
    Velk::Audio::DSP::CAudioInitSettings m_received;
    CPluginHolder* m_holder = nullptr;
    Velk::Audio::DSP::CProcessorIOMap m_ioMap;
    double m_ratio = 1.0;
    int32_t m_quality = 1;
    bool m_infiniteTail = false;
    int32_t m_latency = -1;
    CRewriterHolder* m_rewriter = nullptr;
    const Velk::Runtime::INamedObjectsFactory* m_metadata = nullptr;
};

// Connects a custom property value to its surroundings: metadata,
// preferences and audio set-up (any may be null).
void ConnectNewPropertyValue(Velk::Runtime::IDynamicObject* value, const Velk::Runtime::INamedObjectsFactory* metadata,
                             Velk::Audio::Plugin::IPreferences* preferences, const char* preferencesSection,
                             const Velk::Audio::DSP::CAudioInitSettings* setup);

} // namespace Velk::Audio::PluginHost
