#pragma once

#include "audio/plugin/hosting/IAudioProcessor.h"
#include "core/serialization/ISerializable.h"
#include "graphics/drawers/I2DGraphics.h"
#include "platform/win32/WinTypes.h"

namespace Velk::Core {
template <class T>
class IRefCountItem;
}
namespace Velk::Runtime {
class INamedObjectsFactory;
}
namespace Velk::Audio::DSP {
class IConstFilterProductInfo;
}

namespace Velk::System {

// A file format an object can be loaded from.
class IFileLoader
{
public:
    // ';'-separated patterns, e.g. "*.fxp;*.fxb".
    virtual const char* GetFileFilter() const = 0;
    virtual const char* GetDefaultFolder() const = 0;
    virtual bool LoadFile(const char* path) = 0;
    virtual ~IFileLoader() = default;
};

// A file format an object can be saved to.
class IFileSaver
{
public:
    virtual const char* GetFileFilter() const = 0;
    virtual const char* GetDefaultFolder() const = 0;
    virtual bool SaveFile(const char* path) = 0;
    virtual ~IFileSaver() = default;
};

} // namespace Velk::System

namespace Velk::Audio::Plugin {

// One program of a hosted plug-in.
class IHostedPreset
{
public:
    virtual const char* GetName() = 0;
    virtual void Apply() = 0;
    virtual ~IHostedPreset() = default;
};

using IPresets = Velk::Containers::IConstVector<IHostedPreset>;

// The presets manager of a framework plug-in (the plug-in core's interface,
// audio/plugin/core/IPresetsManager.h); hosted VST plug-ins have none.
class IPresetsManager;

// A plug-in's own editor window. The size follows the plug-in's editor
// rectangle; listeners hear of every change.
class IPluginEditor : public virtual Velk::Graphics::IConst2DSize
{
public:
    // Opens as a child of parent (an open editor is closed first).
    virtual bool Open(HWND parent) = 0;
    // Closes and reports 0 x 0.
    virtual void Close() = 0;
    virtual bool SetScale(double scale) = 0;
    // Periodic GUI-thread call of the editor window.
    virtual void Idle() = 0;
    ~IPluginEditor() override = default;
};

// A hosted plug-in: VST2, VST3 or one of the framework's own.
class IAudioPlugin : public virtual Velk::Serialization::ISerializable
{
public:
    static constexpr const char* InterfaceId = "{E900AD5C-B0A3-480f-A963-328411029EE6}";
    static constexpr const char* InterfaceName = "Audio::Plugin::IAudioPlugin";

    // Never null.
    virtual const Velk::Audio::DSP::IConstFilterProductInfo& GetProductInfo() const = 0;
    virtual IAudioProcessor* GetProcessor() = 0;
    virtual IPluginEditor* GetEditor() = 0;
    virtual const IPresets* GetPresets() const = 0;
    virtual Velk::System::IFileLoader* GetPresetLoader() = 0;
    virtual Velk::System::IFileSaver* GetPresetSaver() = 0;
    virtual IPresetsManager* GetPresetsManager() = 0;
    ~IAudioPlugin() override = default;
};

// Per-plug-in processing options that the owner of a hosted plug-in applies.
class IAudioProcessingOptions
{
public:
    static constexpr const char* InterfaceId = "{CCD5643C-6A94-401C-97AB-8FDC61E96F56}";
    static constexpr const char* InterfaceName = "Audio::Plugin::IAudioProcessingOptions";

    virtual bool SetInfiniteTail(bool infinite) = 0;
    virtual bool GetInfiniteTail() const = 0;
    virtual int32_t SetLatency(int32_t latency) = 0;
    virtual int32_t GetLatency() const = 0;
    virtual ~IAudioProcessingOptions() = default;
};

// The plug-in's preferences: live string values by section and key.
class IPreferences
{
public:
    static constexpr const char* InterfaceId = "{6A0E3B52-9D4C-4F1A-8B27-3C5E71D90A46}";
    static constexpr const char* InterfaceName = "Audio::Plugin::IPreferences";

    // A new reference to the live value (the caller releases it), or null.
    virtual Velk::Core::IRefCountItem<const char*>* GetStringValue(const char* section, const char* key) = 0;
    virtual ~IPreferences() = default;
};

class IPreferencesConnect
{
public:
    static constexpr const char* InterfaceId = "{E00CA5A9-58FA-4e78-B724-556D1F9F9E2D}";
    static constexpr const char* InterfaceName = "Audio::Plugin::IPreferencesConnect";

    virtual void ConnectPreferences(IPreferences* preferences, const char* section) = 0;
    virtual void DisconnectPreferences() = 0;
    virtual ~IPreferencesConnect() = default;
};

// Objects of the host's metadata are served by name and interface id; the
// receiver gives them back through the same factory.
class IMetadataConnect
{
public:
    static constexpr const char* InterfaceId = "{0C7CC0AC-17AF-464C-B487-4463DAC47516}";
    static constexpr const char* InterfaceName = "Audio::Plugin::IMetadataConnect";

    virtual void ConnectMetadata(const Velk::Runtime::INamedObjectsFactory* metadata) = 0;
    virtual void DisconnectMetadata() = 0;
    virtual ~IMetadataConnect() = default;
};

} // namespace Velk::Audio::Plugin
