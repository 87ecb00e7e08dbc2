#include "audio/pluginhost/vst3/VST3Host.h"

#include "audio/dsp/info/CFilterProductInfo.h"

#include "audio/pluginhost/core/SerializationHelpers.h"
#include "core/files/CFilePath.h"
#include "core/files/FileSystem.h"
#include "core/runtime/TStaticFactory.h"
#include "core/serialization/CMemDataObject.h"
#include "core/utilities/StringFunctions.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace Velk::Audio::VST3Host {

using Velk::Audio::Plugin::IAudioPlugin;
using Velk::Serialization::CMemDataObject;
using Velk::Serialization::IReadDataStream;
using Velk::Serialization::IWriteDataStream;

// The state of a VST3 plug-in that has no instance.
class CVST3StateHolder : public virtual Velk::Serialization::ISerializable
{
public:
    CVST3StateHolder() = default;
    CVST3StateHolder(const CVST3StateHolder& other) : ISerialize(), IDeSerialize(), ISerializable(), m_data(other.m_data) {}
    bool SerializeTo(IWriteDataStream& stream) const override
    {
        return Velk::Serialization::CMemDataObjectWriter(&m_data).SerializeTo(stream);
    }
    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        using PluginHost::CopyBytes;
        using PluginHost::CopyValue;
        bool ok = CopyValue<int>(stream, m_data, "version", &IReadDataStream::ReadInt, &CMemDataObject::WriteInt);
        ok = CopyValue<bool>(stream, m_data, "bypassed", &IReadDataStream::ReadBool, &CMemDataObject::WriteBool) && ok;
        ok = CopyBytes(stream, m_data, "chunk") && ok;
        CopyBytes(stream, m_data, "controllerChunk");
        return ok || stream.IsIncremental();
    }
    CMemDataObject& GetData() { return m_data; }

private:
    CMemDataObject m_data;
};

CVST3PluginPropertyValue::CVST3PluginPropertyValue() = default;

CVST3PluginPropertyValue::CVST3PluginPropertyValue(const CVST3PluginPropertyValue& other)
    : IDynamicObject(), ISerialize(), IDeSerialize(), ISerializable(), ITypeSerializable(), IDynamicPropertyValue(),
      IAudioInit(), IPreferencesConnect(), IMetadataConnect(), IAudioPluginPropertyValue(), IAudioProcessingOptions(),
      IPluginEditorScaling(), CAudioPluginPropertyValue(other), m_path(other.m_path), m_classId(other.m_classId),
      m_name(other.m_name), m_autoScaleEditor(other.m_autoScaleEditor), m_userChoice(other.m_userChoice)
{
    if (other.m_savedState)
        m_savedState = std::make_unique<CVST3StateHolder>(*other.m_savedState);
}

CVST3PluginPropertyValue::~CVST3PluginPropertyValue() = default;

void* CVST3PluginPropertyValue::GetInterface(const char* id)
{
    if (PluginHost::SameId(id, ClassId))
        return static_cast<IDynamicPropertyValue*>(this);
    if (PluginHost::SameId(id, PluginHost::IPluginEditorScaling::InterfaceId))
        return static_cast<PluginHost::IPluginEditorScaling*>(this);
    return CAudioPluginPropertyValue::GetInterface(id);
}

const void* CVST3PluginPropertyValue::GetConstInterface(const char* id) const
{
    return const_cast<CVST3PluginPropertyValue*>(this)->GetInterface(id);
}

Velk::DataModel::Objects::IDynamicPropertyValue* CVST3PluginPropertyValue::Clone() const
{
    return new CVST3PluginPropertyValue(*this);
}

Velk::Core::CCharString CVST3PluginPropertyValue::GetPluginName() const
{
    if (IAudioPlugin* instance = GetInstance())
        return instance->GetProductInfo().GetName();
    if (!m_name.empty())
        return m_name.c_str();
    return PluginHost::FileStem(m_path.c_str()).c_str();
}

std::vector<std::string> CVST3PluginPropertyValue::GetSearchFolders()
{
    return PluginHost::GetDefaultVST3Folders();
}

PluginHost::CRelocationCache& CVST3PluginPropertyValue::GetRelocationCache()
{
    static PluginHost::CRelocationCache cache;
    return cache;
}

bool CVST3PluginPropertyValue::SetAutoScaleEditor(bool autoScale)
{
    if (autoScale != m_autoScaleEditor) {
        m_autoScaleEditor = autoScale;
        Reload();
    }
    return m_autoScaleEditor;
}

bool CVST3PluginPropertyValue::Load(const char* path, const CVST3ClassId& classId)
{
    m_userChoice = true;
    return LoadModule(PluginHost::NormalizePath(path), classId);
}

bool CVST3PluginPropertyValue::MayLoad(const std::string& path) const
{
    return m_userChoice || PluginHost::IsInsideFolders(path.c_str(), GetSearchFolders());
}

bool CVST3PluginPropertyValue::LoadModule(const std::string& path, const CVST3ClassId& classId)
{
    IAudioPlugin* plugin = LoadVST3Plugin(path.c_str(), classId);
    if (plugin && classId != m_classId)
        m_savedState.reset();
    if (classId != m_classId)
        m_name.clear();
    Install(plugin, path, classId);
    return GetInstance() != nullptr;
}

void CVST3PluginPropertyValue::Install(IAudioPlugin* plugin, const std::string& path, const CVST3ClassId& classId)
{
    if (!plugin)
        KeepState(m_savedState, GetUnwrappedInstance() && classId == m_classId);
    m_path = path;
    m_classId = classId;
    SetPluginInstance(nullptr);
    if (!plugin)
        return;
    m_name = plugin->GetProductInfo().GetName();
    TakeInstance(plugin, m_savedState);
}

void CVST3PluginPropertyValue::Reload()
{
    const std::string path = m_path;
    const CVST3ClassId id = m_classId;
    Install(nullptr, path, id);
    // A module refused when it was restored stays refused through option
    // changes and copies.
    if (MayLoad(path))
        LoadModule(path, id);
}

bool CVST3PluginPropertyValue::Relocate(const char* path)
{
    const std::string absolute = PluginHost::NormalizePath(path);
    IAudioPlugin* plugin = LoadVST3Plugin(absolute.c_str(), m_classId);
    if (!plugin)
        return false;
    m_userChoice = true;
    Install(plugin, absolute, m_classId);
    return true;
}

bool CVST3PluginPropertyValue::SerializeTo(IWriteDataStream& stream) const
{
    const std::string portable = PluginHost::PortableModulePath(m_path, GetSearchFolders());
    const std::string id = m_classId.ToString();

    WriteProcessingSettings(stream);
    stream.WriteString("type", "vst3");
    stream.WriteString("path", portable.c_str());
    stream.WriteString("pluginID", id.c_str());
    IAudioPlugin* instance = GetInstance();
    // A holder with nothing in it (a plug-in dropped before it had a state)
    // is no saved state: written, it would not read back.
    const bool hasSavedState = m_savedState && m_savedState->GetData().GetCount() > 0;
    stream.WriteBool("savedState", instance || hasSavedState);
    const std::string key = "plugin" + id;
    if (instance)
        stream.WriteObject(key.c_str(), *instance);
    else if (hasSavedState)
        stream.WriteObject(key.c_str(), *m_savedState);
    stream.WriteString("pluginName", GetPluginName());
    stream.WriteBool("autoScaleEditor", m_autoScaleEditor);
    return true;
}

bool CVST3PluginPropertyValue::DeSerializeFrom(const IReadDataStream& stream)
{
    const bool partial = stream.IsIncremental();
    bool restart = ReadProcessingSettings(stream);
    bool autoScale = m_autoScaleEditor;
    if (!stream.ReadBool("autoScaleEditor", autoScale) && !partial)
        autoScale = false;
    if (autoScale != m_autoScaleEditor) {
        m_autoScaleEditor = autoScale;
        restart = true;
    }
    std::string ignored;
    PluginHost::ReadText(stream, "type", ignored);
    std::string stored, idText;
    const bool hasPath = PluginHost::ReadText(stream, "path", stored);
    const bool hasId = PluginHost::ReadText(stream, "pluginID", idText);
    bool result = hasPath && hasId;
    CVST3ClassId id = m_classId;
    if (hasId && !CVST3ClassId::FromString(idText.c_str(), id))
        result = false;

    bool loaded = false;
    if (hasPath) {
        const std::vector<std::string> folders = GetSearchFolders();
        std::string path = PluginHost::ResolveStoredModulePath(stored, "vst3", folders, true);
        if (path != m_path || id != m_classId) {
            m_userChoice = false;
            if (!Velk::System::PathExists(path.c_str())) {
                const std::string fileName = std::filesystem::path(path).filename().string();
                const int32_t half = int32_t(fileName.size() - PluginHost::FileExtension(fileName.c_str()).size() - 1) / 2;
                const std::string found = PluginHost::RelocateModule(
                    path, folders, GetRelocationCache(), half < 3 ? 2 : half,
                    [&id](const std::string& candidate) { return VST3PluginFileContainsClass(candidate.c_str(), id); });
                if (!found.empty())
                    path = found;
            }
            // Only the plug-in folders are searched and loaded from by themselves.
            if (PluginHost::IsInsideFolders(path.c_str(), folders) && Velk::System::PathExists(path.c_str())) {
                LoadModule(path, id);
            } else {
                if (id != m_classId)
                    m_name.clear();
                Install(nullptr, path, id);
            }
            loaded = true;
        }
    }
    if (!loaded && GetInstance() && restart && GetReceivedSetup().sampleRate > 0.0)
        InitializeProcessor(0);

    bool savedState = partial;
    if (!stream.ReadBool("savedState", savedState))
        result = false;
    if (savedState) {
        // Without an instance, a complete state goes into a new holder that
        // is kept only when it reads: a failed read neither keeps a state
        // that cannot be read back nor spoils the one held.
        std::unique_ptr<CVST3StateHolder> fresh;
        Velk::Serialization::IDeSerialize* target = GetInstance();
        if (!target && (!partial || !m_savedState)) {
            fresh = std::make_unique<CVST3StateHolder>();
            target = fresh.get();
        } else if (!target) {
            target = m_savedState.get();
        }
        const std::string key = "plugin" + m_classId.ToString();
        const bool read = stream.ReadObject(key.c_str(), *target) || stream.ReadObject("plugin", *target);
        if (!read)
            result = false;
        else if (fresh)
            m_savedState = std::move(fresh);
    }
    std::string name;
    if (PluginHost::ReadText(stream, "pluginName", name))
        m_name = name;
    else if (!partial)
        m_name.clear();
    return result || partial;
}

PluginHost::IAudioPluginPropertyValue* CVST3PluginPropertyValueFactory::CreatePropertyValue() const
{
    auto value = std::make_unique<CVST3PluginPropertyValue>();
    if (!value->Load(m_path.c_str(), m_id))
        return nullptr;
    return value.release();
}

Velk::DataModel::Objects::IDynamicPropertyValue* CVST3PluginPropertyLoader::Load(const char* path)
{
    try {
        CVST3PluginIterator iterator(path);
        iterator.Start();
        if (!iterator.IsDone()) {
            std::unique_ptr<PluginHost::IAudioPluginPropertyValueFactory> chosen(
                PluginHost::CAudioPluginPropertyValue::SelectShellPlugin(nullptr, iterator, "VST3"));
            if (!chosen)
                return nullptr;
            if (auto* value = chosen->CreatePropertyValue())
                return value;
        }
        PluginHost::CAudioPluginPropertyValue::ShowLoadError(nullptr, PluginHost::FileStem(path).c_str(), "VST3");
    } catch (...) {
    }
    return nullptr;
}

bool CVST3PluginPropertyLoader::MayLoadForContent(const char* path) const
{
    return path && PluginHost::IsInsideFolders(path, CVST3PluginPropertyValue::GetSearchFolders()) &&
           Velk::System::PathExists(PluginHost::NormalizePath(path).c_str());
}

VELK_REGISTER_CLASS(CVST3PluginPropertyValue, PluginHost::IAudioPluginPropertyValue);
VELK_REGISTER_CLASS(CVST3PluginPropertyValue, Velk::DataModel::Objects::IDynamicPropertyValue);
VELK_REGISTER_CLASS(CVST3PluginPropertyLoader, Velk::DataModel::Objects::IDynamicPropertyValueLoader);

} // namespace Velk::Audio::VST3Host
