#include "audio/pluginhost/core/CAudioPluginPropertyValue.h"

#include "audio/pluginhost/ircapture/HostingServices.h"

#include "audio/dsp/io/IIOConfiguration.h"
#include "audio/dsp/core/IOConfigurationQueries.h"
#include "audio/pluginhost/core/CAudioPluginWrapper.h"
#include "audio/pluginhost/core/HostingUtilities.h"
#include "audio/dsp/resampler/CMultiChannelResampler.h"
#include "core/ownership/MTRefCountItem.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"
#include "datamodel/objects/INamedObjectsFactory.h"
#include "gui/core/IWidget.h"
#include "gui/dialogs/CDropDownDialog.h"
#include "gui/windows/GUIUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Velk::Audio::PluginHost {

using Velk::Audio::DSP::CAudioInitSettings;
using Velk::Audio::Plugin::IAudioProcessingOptions;

namespace {

using CPluginItem = Velk::Core::MTRefCountItem<IAudioPlugin*, Velk::Core::OwnedPtr<IAudioPlugin>>;
using CRewriterItem =
    Velk::Core::MTRefCountItem<Velk::Audio::DSP::IAudioInitConfig*, Velk::Core::OwnedPtr<Velk::Audio::DSP::IAudioInitConfig>>;

bool SameSetup(const CAudioInitSettings& a, const CAudioInitSettings& b)
{
    return a.sampleRate == b.sampleRate && a.blockSize == b.blockSize && a.inputChannels == b.inputChannels &&
           a.outputChannels == b.outputChannels && a.reserved1 == b.reserved1 && a.reserved2 == b.reserved2;
}

} // namespace

CAudioPluginPropertyValue::CAudioPluginPropertyValue(const CAudioPluginPropertyValue& other)
    : IDynamicObject(), ISerialize(), IDeSerialize(), ISerializable(), ITypeSerializable(), IDynamicPropertyValue(),
      IAudioInit(), IPreferencesConnect(), IMetadataConnect(), IAudioPluginPropertyValue(), IAudioProcessingOptions(),
      m_adapted(other.m_adapted), m_received(other.m_received), m_holder(other.m_holder), m_ioMap(other.m_ioMap),
      m_ratio(other.m_ratio), m_quality(other.m_quality), m_infiniteTail(other.m_infiniteTail),
      m_latency(other.m_latency), m_rewriter(other.m_rewriter), m_metadata(other.m_metadata)
{
    // A copy uses the same instance.
    if (m_holder)
        m_holder->AddRef();
    if (m_rewriter)
        m_rewriter->AddRef();
}

CAudioPluginPropertyValue::~CAudioPluginPropertyValue()
{
    if (m_rewriter)
        m_rewriter->Release();
    if (m_holder)
        m_holder->Release();
}

void* CAudioPluginPropertyValue::GetInterface(const char* id)
{
    if (!id)
        return nullptr;
    if (SameId(id, Velk::Runtime::IDynamicObject::InterfaceId) || SameId(id, kDynamicObjectAltId))
        return static_cast<Velk::Runtime::IDynamicObject*>(static_cast<IAudioPluginPropertyValue*>(this));
    if (SameId(id, IAudioPluginPropertyValue::InterfaceId))
        return static_cast<IAudioPluginPropertyValue*>(this);
    if (SameId(id, Velk::DataModel::Objects::IDynamicPropertyValue::InterfaceId))
        return static_cast<Velk::DataModel::Objects::IDynamicPropertyValue*>(this);
    if (SameId(id, Velk::Audio::DSP::IAudioInit::InterfaceId))
        return static_cast<Velk::Audio::DSP::IAudioInit*>(this);
    if (SameId(id, Velk::Audio::Plugin::IPreferencesConnect::InterfaceId))
        return static_cast<Velk::Audio::Plugin::IPreferencesConnect*>(this);
    if (SameId(id, Velk::Audio::Plugin::IMetadataConnect::InterfaceId))
        return static_cast<Velk::Audio::Plugin::IMetadataConnect*>(this);
    if (SameId(id, IAudioProcessingOptions::InterfaceId))
        return static_cast<IAudioProcessingOptions*>(this);
    if (SameId(id, IAudioPlugin::InterfaceId))
        return GetInstance();
    if (SameId(id, Velk::Audio::DSP::CProcessorIOMap::InterfaceId))
        return &m_ioMap;
    return nullptr;
}

const void* CAudioPluginPropertyValue::GetConstInterface(const char* id) const
{
    return const_cast<CAudioPluginPropertyValue*>(this)->GetInterface(id);
}

IAudioPlugin* CAudioPluginPropertyValue::GetInstance() const
{
    return m_holder ? m_holder->GetItem() : nullptr;
}

IAudioPlugin* CAudioPluginPropertyValue::GetUnwrappedInstance() const
{
    IAudioPlugin* instance = GetInstance();
    if (auto* wrapper = dynamic_cast<CAudioPluginWrapper*>(instance))
        return wrapper->GetWrappedPlugin();
    return instance;
}

void CAudioPluginPropertyValue::SetIOMap(const Velk::Audio::DSP::CProcessorIOMap& map)
{
    if (map == m_ioMap)
        return;
    m_ioMap = map;
    InitializeProcessor(0);
}

void CAudioPluginPropertyValue::SetOversampling(double ratio, int32_t quality)
{
    if (ratio == m_ratio && quality == m_quality)
        return;
    m_ratio = ratio;
    m_quality = quality;
    OnChange();
}

CAudioInitSettings CAudioPluginPropertyValue::Adapt(const CAudioInitSettings& settings) const
{
    IAudioPlugin* instance = GetInstance();
    if (!m_rewriter || !m_rewriter->GetItem() || !instance || !instance->GetProcessor())
        return settings;
    CAudioInitSettings result = settings;
    return m_rewriter->GetItem()->GetInitSettings(result, instance->GetProcessor()->GetProcessInfo(), settings);
}

void CAudioPluginPropertyValue::InitAudio(const CAudioInitSettings& settings)
{
    const CAudioInitSettings adapted = Adapt(settings);
    if (SameSetup(settings, m_received) && SameSetup(adapted, m_adapted))
        return;
    m_received = settings;
    m_adapted = adapted;
    InitializeProcessor(0);
}

void CAudioPluginPropertyValue::ConnectMetadata(const Velk::Runtime::INamedObjectsFactory* metadata)
{
    DisconnectMetadata();
    m_metadata = metadata;
    if (!metadata)
        return;
    void* object = metadata->CreateObject("AudioInitConfig", Velk::Audio::DSP::kAudioInitConfigInterfaceId, nullptr);
    if (object)
        m_rewriter = new CRewriterItem(static_cast<Velk::Audio::DSP::IAudioInitConfig*>(object));
}

void CAudioPluginPropertyValue::DisconnectMetadata()
{
    if (m_rewriter)
        m_rewriter->Release();
    m_rewriter = nullptr;
    m_metadata = nullptr;
}

void CAudioPluginPropertyValue::SetPluginInstance(IAudioPlugin* plugin)
{
    if (m_holder)
        m_holder->Release();
    IAudioPlugin* held = plugin;
    if (plugin && m_ratio != 1.0)
        held = new CAudioPluginWrapper(plugin, m_ratio, m_quality);
    m_holder = new CPluginItem(held);
}

void CAudioPluginPropertyValue::InitializeProcessor(int32_t freshFlag)
{
    IAudioPlugin* instance = GetInstance();
    if (!m_holder || !instance || !instance->GetProcessor())
        return;
    m_adapted = Adapt(m_received);
    const CAudioInitSettings& r = m_adapted;
    int32_t inputLimit = r.inputChannels;
    int32_t outputLimit = r.outputChannels;
    if (m_ioMap.IsSet()) {
        if (m_ioMap.GetInputsCount() != -1)
            inputLimit = m_ioMap.GetInputsCount();
        if (m_ioMap.GetOutputsCount() != -1)
            outputLimit = m_ioMap.GetOutputsCount();
    }
    Velk::Audio::Plugin::IAudioProcessor& processor = *instance->GetProcessor();
    const auto& info = processor.GetProcessInfo();
    int32_t inputs = info.GetInputs().GetCount();
    int32_t outputs = info.GetOutputs().GetCount();
    if (inputLimit >= 0)
        inputs = std::min(inputs, inputLimit);
    if (outputLimit >= 0)
        outputs = std::min(outputs, outputLimit);
    Velk::Audio::Plugin::CProcessorSetup setup;
    setup.setupFlag = freshFlag;
    setup.maxBlockSize = r.blockSize;
    setup.ioConfigurationIndex =
        Velk::Audio::DSP::FindBestIOConfiguration(info, inputs, outputs, r.reserved1, r.reserved2);
    setup.inputsCount = inputs;
    setup.outputsCount = outputs;
    setup.offline = 0;
    processor.Initialize(r.sampleRate, setup);
}

bool CAudioPluginPropertyValue::ReadProcessingSettings(const Velk::Serialization::IReadDataStream& stream)
{
    const bool partial = stream.IsIncremental();
    const Velk::Audio::DSP::CProcessorIOMap previousMap = m_ioMap;
    const double previousRatio = m_ratio;
    const int32_t previousQuality = m_quality;
    if (!stream.ReadObject("ioMap", m_ioMap) && !partial)
        m_ioMap = Velk::Audio::DSP::CProcessorIOMap();
    double ratio = m_ratio;
    if (stream.ReadDouble("oversamplingRatio", ratio))
        m_ratio = std::isfinite(ratio) && ratio >= Velk::Audio::DSP::CMultiChannelResampler::kMinRatio &&
                          ratio <= Velk::Audio::DSP::CMultiChannelResampler::kMaxRatio
                      ? ratio
                      : 1.0;
    else if (!partial)
        m_ratio = 1.0;
    int quality = m_quality;
    if (stream.ReadInt("oversamplingQuality", quality))
        m_quality = std::clamp(quality, 0, 2);
    else if (!partial)
        m_quality = 1;
    bool tail = m_infiniteTail;
    if (stream.ReadBool("infiniteTail", tail))
        m_infiniteTail = tail;
    else if (!partial)
        m_infiniteTail = false;
    int latency = m_latency;
    if (stream.ReadInt("latency", latency))
        m_latency = latency;
    else if (!partial)
        m_latency = -1;
    return m_ioMap != previousMap || m_ratio != previousRatio || m_quality != previousQuality;
}

bool CAudioPluginPropertyValue::WriteProcessingSettings(Velk::Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteObject("ioMap", m_ioMap);
    ok = stream.WriteDouble("oversamplingRatio", m_ratio) && ok;
    ok = stream.WriteInt("oversamplingQuality", m_quality) && ok;
    ok = stream.WriteBool("infiniteTail", m_infiniteTail) && ok;
    return stream.WriteInt("latency", m_latency) && ok;
}

IAudioPluginPropertyValueFactory* CAudioPluginPropertyValue::SelectShellPlugin(HWND parent,
                                                                              IPluginFactoryIterator& iterator,
                                                                              const char* shellName)
{
    std::vector<std::unique_ptr<IAudioPluginPropertyValueFactory>> factories;
    for (iterator.Start(); !iterator.IsDone(); iterator.Next())
        if (const IAudioPluginPropertyValueFactory* f = iterator.GetValue())
            factories.emplace_back(f->Clone());
    if (factories.empty())
        return nullptr;
    if (factories.size() == 1)
        return factories[0].release();
    Velk::GUI::Dialogs::CDropDownDialog dialog;
    dialog.SetTitle((std::string(shellName ? shellName : "") + " Plug-In Shell - Select").c_str());
    dialog.SetMessage("Please select the plug-in to insert:");
    for (const auto& f : factories)
        dialog.AddChoice(f->GetName());
    if (!dialog.Create(GetWindowModalOwner(parent)))
        return nullptr;
    int chosen = -1;
    if (!dialog.Run(chosen) || chosen < 0 || size_t(chosen) >= factories.size())
        return nullptr;
    return factories[size_t(chosen)].release();
}

HWND CAudioPluginPropertyValue::GetWindowModalOwner(HWND window)
{
    if (window)
        if (HWND root = GetAncestor(window, GA_ROOT))
            return root;
    return GetActiveWindow();
}

HWND CAudioPluginPropertyValue::GetModalOwner(Velk::GUI::IWidget* widget)
{
    if (widget)
        if (HWND owner = widget->GetOwnerHandle())
            return owner;
    return GetActiveWindow();
}

void CAudioPluginPropertyValue::ShowLoadError(Velk::GUI::IWidget* parent, const char* moduleFileName,
                                              const char* formatName)
{
    Velk::GUI::ShowErrorMessage(GetModalOwner(parent), MakeLoadErrorText(moduleFileName, formatName).c_str(),
                                "Error Loading the Plug-In");
}

void ConnectNewPropertyValue(Velk::Runtime::IDynamicObject* value, const Velk::Runtime::INamedObjectsFactory* metadata,
                             Velk::Audio::Plugin::IPreferences* preferences, const char* preferencesSection,
                             const CAudioInitSettings* setup)
{
    if (!value)
        return;
    if (metadata)
        if (auto* connect = Velk::Runtime::QueryInterface<Velk::Audio::Plugin::IMetadataConnect>(value))
            connect->ConnectMetadata(metadata);
    if (preferences)
        if (auto* connect = Velk::Runtime::QueryInterface<Velk::Audio::Plugin::IPreferencesConnect>(value))
            connect->ConnectPreferences(preferences, preferencesSection);
    if (setup)
        if (auto* init = Velk::Runtime::QueryInterface<Velk::Audio::DSP::IAudioInit>(value))
            init->InitAudio(*setup);
}

void InitPluginInstance(Velk::DataModel::Objects::IDynamicPropertyValue* instance,
                        Velk::DataModel::Objects::IDynamicPropertyValue* hosted, Velk::Runtime::IDynamicObject* context,
                        const CAudioInitSettings* record)
{
    if (!instance)
        return;
    const Velk::Runtime::INamedObjectsFactory* metadata = nullptr;
    if (auto* value = dynamic_cast<CAudioPluginPropertyValue*>(hosted))
        metadata = value->GetMetadata();
    ConnectNewPropertyValue(instance, metadata, Velk::Runtime::QueryInterface<Velk::Audio::Plugin::IPreferences>(context),
                            nullptr, record);
}

} // namespace Velk::Audio::PluginHost
