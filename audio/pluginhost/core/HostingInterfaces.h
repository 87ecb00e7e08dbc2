#pragma once

#include "audio/dsp/core/IAudioInitConfig.h"
#include "audio/plugin/hosting/IAudioPlugin.h"
#include "core/containers/CCharString.h"
#include "core/runtime/IIterator.h"
#include "datamodel/objects/IDynamicPropertyValue.h"

namespace Velk::Core {
template <class T>
class IRefCountItem;
}

namespace Velk::Audio::DSP {

class CProcessorIOMap;

// Receives the audio set-up of the place where an object runs: sample rate,
// maximum block size, channel counts (-1 any) and bus counts.
class IAudioInit
{
public:
    static constexpr const char* InterfaceId = "{8A9E5CCD-CA2F-4624-9AB6-BFC70768FEBE}";
    static constexpr const char* InterfaceName = "Audio::DSP::IAudioInit";

    virtual void InitAudio(const CAudioInitSettings& settings) = 0;
    virtual ~IAudioInit() = default;
};

// The id under which a host's metadata serves its IAudioInitConfig.
inline constexpr const char* kAudioInitConfigInterfaceId = "{3F6B1E2A-5C8D-4B7E-9A14-6D2C8E0F7B31}";

} // namespace Velk::Audio::DSP

namespace Velk::Audio::PluginHost {

using Velk::Audio::Plugin::IAudioPlugin;
using CPluginHolder = Velk::Core::IRefCountItem<IAudioPlugin*>;

// A hosted plug-in as the value of a custom property: where it comes from,
// its instance (shared), its I/O map and its oversampling.
class IAudioPluginPropertyValue : public virtual Velk::DataModel::Objects::IDynamicPropertyValue,
                                  public virtual Velk::Audio::DSP::IAudioInit,
                                  public virtual Velk::Audio::Plugin::IPreferencesConnect,
                                  public virtual Velk::Audio::Plugin::IMetadataConnect
{
public:
    static constexpr const char* InterfaceId = "{1CB9A905-C305-400d-8779-1D74B17255AB}";
    static constexpr const char* InterfaceName = "Audio::PluginHost::IAudioPluginPropertyValue";

    virtual Velk::Core::CCharString GetPluginName() const = 0;
    // The shared holder of the instance, or null. A user that keeps the
    // instance beyond the call takes a reference on it.
    virtual CPluginHolder* GetPlugin() const = 0;
    virtual const Velk::Audio::DSP::CProcessorIOMap& GetIOMap() const = 0;
    virtual void SetIOMap(const Velk::Audio::DSP::CProcessorIOMap& map) = 0;
    virtual void SetOversampling(double ratio, int32_t quality) = 0;
    virtual double GetOversamplingRatio() const = 0;
    virtual int32_t GetOversamplingQuality() const = 0;
    ~IAudioPluginPropertyValue() override = default;
};

// Editors of VST plug-ins may be scaled by the system instead of the host.
class IPluginEditorScaling
{
public:
    static constexpr const char* InterfaceId = "{14377BD3-DEBC-4D60-BB7D-88B3D99E4930}";
    static constexpr const char* InterfaceName = "Audio::PluginHost::IPluginEditorScaling";

    virtual bool SetAutoScaleEditor(bool autoScale) = 0;
    virtual bool GetAutoScaleEditor() const = 0;
    virtual ~IPluginEditorScaling() = default;
};

// An editor of a foreign Linux plug-in: it draws only into a real X window,
// which exists only while a display presenter runs.
class IForeignPluginEditor
{
public:
    virtual bool IsForeign() const = 0;
    virtual ~IForeignPluginEditor() = default;
};

// One plug-in found in a module file; makes property values for it.
class IAudioPluginPropertyValueFactory
{
public:
    virtual const char* GetName() const = 0;
    // A new loaded value owned by the caller, or null.
    virtual IAudioPluginPropertyValue* CreatePropertyValue() const = 0;
    virtual IAudioPluginPropertyValueFactory* Clone() const = 0;
    virtual ~IAudioPluginPropertyValueFactory() = default;
};

using IPluginFactoryIterator = Velk::Containers::IConstIterator<IAudioPluginPropertyValueFactory>;

} // namespace Velk::Audio::PluginHost
