#include "audio/pluginhost/vst2/CVSTPluginPropertyValue.h"

#include "audio/pluginhost/core/SerializationHelpers.h"
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "core/files/CFilePath.h"
#include "core/files/FileSystem.h"
#include "core/ownership/IRefCountItem.h"
#include "core/runtime/TStaticFactory.h"
#include "core/utilities/StringFunctions.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace Velk::Audio::VSTHost {

using Velk::Audio::Plugin::IAudioPlugin;
using Velk::Serialization::CMemDataObject;
using Velk::Serialization::IReadDataStream;
using Velk::Serialization::IWriteDataStream;

namespace {

std::string StateKey(int32_t id)
{
    return "plugin" + std::to_string(id);
}

} // namespace

bool CVSTStateData::SerializeTo(IWriteDataStream& stream) const
{
    return Velk::Serialization::CMemDataObjectWriter(&m_data).SerializeTo(stream);
}

bool CVSTStateData::DeSerializeFrom(const IReadDataStream& stream)
{
    int version = 2;
    if (!stream.ReadInt("version", version))
        version = 2;
    using PluginHost::CopyValue;
    bool ok = CopyValue<int>(stream, m_data, "version", &IReadDataStream::ReadInt, &CMemDataObject::WriteInt);
    ok = CopyValue<bool>(stream, m_data, "bypassed", &IReadDataStream::ReadBool, &CMemDataObject::WriteBool) && ok;
    ok = CopyValue<int>(stream, m_data, "uniqueID", &IReadDataStream::ReadInt, &CMemDataObject::WriteInt) && ok;
    const bool hasChunk = PluginHost::CopyBytes(stream, m_data, "chunk");
    if (version >= 2) {
        ok = CopyValue<int>(stream, m_data, "programNumber", &IReadDataStream::ReadInt, &CMemDataObject::WriteInt) && ok;
        ok = PluginHost::CopyString(stream, m_data, "programName") && ok;
    }
    if (!hasChunk) {
        // Parameters up to the first missing one; the bound keeps a hostile
        // stream from growing the holder without end.
        for (int32_t i = 0; i < 1000000; ++i) {
            double value = 0.0;
            const std::string key = VSTParamKey(i);
            if (!stream.ReadDouble(key.c_str(), value))
                break;
            m_data.WriteDouble(key.c_str(), value);
        }
    }
    return ok || stream.IsIncremental();
}

CVSTPluginPropertyValue::CVSTPluginPropertyValue(const CVSTPluginPropertyValue& other)
    : IDynamicObject(), ISerialize(), IDeSerialize(), ISerializable(), ITypeSerializable(), IDynamicPropertyValue(),
      IAudioInit(), IPreferencesConnect(), IMetadataConnect(), IAudioPluginPropertyValue(), IAudioProcessingOptions(),
      IPluginEditorScaling(), CAudioPluginPropertyValue(other), m_path(other.m_path), m_name(other.m_name),
      m_id(other.m_id), m_autoScaleEditor(other.m_autoScaleEditor), m_userChoice(other.m_userChoice)
{
    Velk::Core::CScopedLock lock(other.m_lock);
    m_folderPreference = other.m_folderPreference;
    if (m_folderPreference)
        m_folderPreference->AddRef();
    if (other.m_savedState)
        m_savedState = std::make_unique<CVSTStateData>(*other.m_savedState);
}

CVSTPluginPropertyValue::~CVSTPluginPropertyValue()
{
    DisconnectPreferences();
}

void* CVSTPluginPropertyValue::GetInterface(const char* id)
{
    if (PluginHost::SameId(id, ClassId))
        return static_cast<IDynamicPropertyValue*>(this);
    if (PluginHost::SameId(id, PluginHost::IPluginEditorScaling::InterfaceId))
        return static_cast<PluginHost::IPluginEditorScaling*>(this);
    return CAudioPluginPropertyValue::GetInterface(id);
}

const void* CVSTPluginPropertyValue::GetConstInterface(const char* id) const
{
    return const_cast<CVSTPluginPropertyValue*>(this)->GetInterface(id);
}

Velk::DataModel::Objects::IDynamicPropertyValue* CVSTPluginPropertyValue::Clone() const
{
    return new CVSTPluginPropertyValue(*this);
}

CVSTPluginAdapter* CVSTPluginPropertyValue::GetAdapter() const
{
    return dynamic_cast<CVSTPluginAdapter*>(GetUnwrappedInstance());
}

Velk::Core::CCharString CVSTPluginPropertyValue::GetPluginName() const
{
    if (IAudioPlugin* instance = GetInstance())
        return instance->GetProductInfo().GetName();
    if (!m_name.empty())
        return m_name.c_str();
    return PluginHost::FileStem(m_path.c_str()).c_str();
}

void CVSTPluginPropertyValue::ConnectPreferences(Velk::Audio::Plugin::IPreferences* preferences, const char* section)
{
    DisconnectPreferences();
    if (!preferences)
        return;
    static const char* const kKeys[] = {"vst_plugins_paths", "vst_plugins_paths_x86", "vst_plugins_path",
                                        "vst_plugins_path_x86"};
    for (const char* key : kKeys) {
        if (Velk::Core::IRefCountItem<const char*>* value = preferences->GetStringValue(section, key)) {
            Velk::Core::CScopedLock lock(m_lock);
            m_folderPreference = value;
            return;
        }
    }
}

void CVSTPluginPropertyValue::DisconnectPreferences()
{
    Velk::Core::CScopedLock lock(m_lock);
    if (m_folderPreference)
        m_folderPreference->Release();
    m_folderPreference = nullptr;
}

std::vector<std::string> CVSTPluginPropertyValue::GetSearchFolders() const
{
    Velk::Core::CScopedLock lock(m_lock);
    if (!m_folderPreference)
        return PluginHost::GetDefaultVSTFolders();
    std::vector<std::string> folders;
    std::string current;
    const char* text = m_folderPreference->GetItem();
    for (const char* p = text ? text : "";; ++p) {
        if (*p == ';' || *p == '\0') {
            if (!current.empty())
                folders.push_back(PluginHost::NormalizePath(current.c_str()));
            current.clear();
            if (*p == '\0')
                break;
        } else {
            current += *p;
        }
    }
    return folders;
}

PluginHost::CRelocationCache& CVSTPluginPropertyValue::GetRelocationCache()
{
    static PluginHost::CRelocationCache cache;
    return cache;
}

bool CVSTPluginPropertyValue::SetAutoScaleEditor(bool autoScale)
{
    if (autoScale != m_autoScaleEditor) {
        m_autoScaleEditor = autoScale;
        OnChange();
    }
    return m_autoScaleEditor;
}

bool CVSTPluginPropertyValue::Load(const char* path, int32_t id)
{
    m_userChoice = true;
    return LoadModule(PluginHost::NormalizePath(path), id);
}

bool CVSTPluginPropertyValue::MayLoad(const std::string& path) const
{
    return m_userChoice || PluginHost::IsInsideFolders(path.c_str(), GetSearchFolders());
}

bool CVSTPluginPropertyValue::LoadModule(const std::string& path, int32_t id)
{
    // DPI awareness has no meaning for this platform's editors; the flag is
    // kept and persisted.
    CVSTPluginAdapter* adapter = LoadVSTPlugin(path.c_str(), id);
    if (adapter && adapter->GetUniqueID() != m_id) {
        m_savedState.reset();
        m_name.clear();
    } else if (!adapter && id != m_id) {
        m_name.clear();
    }
    Attach(adapter, path, id);
    return GetInstance() != nullptr;
}

void CVSTPluginPropertyValue::Attach(CVSTPluginAdapter* adapter, const std::string& path, int32_t id)
{
    if (!adapter) {
        CVSTPluginAdapter* held = GetAdapter();
        KeepState(m_savedState, held && held->GetUniqueID() == m_id);
    }
    m_path = path;
    m_id = id;
    SetPluginInstance(nullptr);
    if (!adapter)
        return;
    m_id = adapter->GetUniqueID();
    m_name = adapter->GetProductInfo().GetName();
    TakeInstance(adapter, m_savedState);
}

void CVSTPluginPropertyValue::Reload()
{
    const std::string path = m_path;
    const int32_t id = m_id;
    Attach(nullptr, path, id);
    // A module refused when it was restored stays refused through option
    // changes and copies.
    if (MayLoad(path))
        LoadModule(path, id);
}

bool CVSTPluginPropertyValue::Relocate(const char* path)
{
    const std::string absolute = PluginHost::NormalizePath(path);
    CVSTPluginAdapter* adapter = LoadVSTPlugin(absolute.c_str(), m_id);
    if (adapter && adapter->GetUniqueID() == m_id) {
        m_userChoice = true;
        Attach(adapter, absolute, m_id);
        return true;
    }
    delete adapter;
    return false;
}

bool CVSTPluginPropertyValue::SerializeTo(IWriteDataStream& stream) const
{
    const std::string portable = PluginHost::PortableModulePath(m_path, GetSearchFolders());
    WriteProcessingSettings(stream);
    stream.WriteString("type", "vst");
    stream.WriteString("path", portable.c_str());
    stream.WriteInt("pluginID", m_id);
    IAudioPlugin* instance = GetInstance();
    // A holder with nothing in it (a plug-in dropped before it had a state)
    // is no saved state: written, it would not read back.
    const bool hasSavedState = m_savedState && m_savedState->GetData().GetCount() > 0;
    stream.WriteBool("savedState", instance || hasSavedState);
    if (instance)
        stream.WriteObject(StateKey(m_id).c_str(), *instance);
    else if (hasSavedState)
        stream.WriteObject(StateKey(m_id).c_str(), *m_savedState);
    stream.WriteString("pluginName", GetPluginName());
    stream.WriteBool("autoScaleEditor", m_autoScaleEditor);
    return true;
}

bool CVSTPluginPropertyValue::DeSerializeFrom(const IReadDataStream& stream)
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
    std::string ignoredType;
    PluginHost::ReadText(stream, "type", ignoredType);
    std::string stored;
    const bool hasPath = PluginHost::ReadText(stream, "path", stored);
    int id = partial ? m_id : 0;
    stream.ReadInt("pluginID", id);

    bool loaded = false;
    if (hasPath) {
        const std::vector<std::string> folders = GetSearchFolders();
        std::string path = PluginHost::ResolveStoredModulePath(stored, kModuleExtension, folders, false);
        if (path != m_path || id != m_id) {
            m_userChoice = false;
            if (!Velk::System::PathExists(path.c_str())) {
                const int32_t minimum = std::max<int32_t>(2, int32_t(PluginHost::FileStem(path.c_str()).size()) / 2);
                const std::string found = PluginHost::RelocateModule(
                    path, folders, GetRelocationCache(), minimum,
                    [id](const std::string& candidate) { return VSTPluginFileContainsID(candidate.c_str(), id); });
                if (!found.empty())
                    path = found;
            }
            // A stored path is loaded by itself only from the plug-in folders;
            // anything else waits for the user.
            if (PluginHost::IsInsideFolders(path.c_str(), folders) && Velk::System::PathExists(path.c_str())) {
                LoadModule(path, id);
            } else {
                if (id != m_id)
                    m_name.clear();
                Attach(nullptr, path, id);
            }
            loaded = true;
        }
    }
    if (!loaded && GetInstance() && restart && GetReceivedSetup().sampleRate > 0.0)
        Reload();

    bool result = hasPath;
    bool savedState = partial;
    if (!stream.ReadBool("savedState", savedState))
        result = false;
    if (savedState) {
        // Without an instance, a complete state goes into a new holder that
        // is kept only when it reads: a failed read neither keeps a state
        // that cannot be read back nor spoils the one held.
        std::unique_ptr<CVSTStateData> fresh;
        Velk::Serialization::IDeSerialize* target = GetInstance();
        if (!target && (!partial || !m_savedState)) {
            fresh = std::make_unique<CVSTStateData>();
            target = fresh.get();
        } else if (!target) {
            target = m_savedState.get();
        }
        const bool read = stream.ReadObject(StateKey(m_id).c_str(), *target) || stream.ReadObject("plugin", *target);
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

PluginHost::IAudioPluginPropertyValue* CVSTPluginPropertyValueFactory::CreatePropertyValue() const
{
    if (m_id < 0)
        return nullptr;
    auto value = std::make_unique<CVSTPluginPropertyValue>();
    if (!value->Load(m_path.c_str(), m_id))
        return nullptr;
    return value.release();
}

CVSTPluginIterator::CVSTPluginIterator(const char* path)
    : m_shell(std::make_unique<CVSTShellIterator>(path)), m_factory("", path, -1)
{
}

CVSTPluginIterator::~CVSTPluginIterator() = default;

bool CVSTPluginIterator::IsDone() const
{
    return m_shell->IsDone();
}

void CVSTPluginIterator::Stop()
{
    m_shell->Close();
}

void CVSTPluginIterator::Start()
{
    m_shell->First();
}

void CVSTPluginIterator::Next()
{
    m_shell->Next();
}

const PluginHost::IAudioPluginPropertyValueFactory* CVSTPluginIterator::GetValue() const
{
    m_factory.Set(m_shell->GetCurrentName(), m_shell->GetCurrentID());
    return &m_factory;
}

Velk::DataModel::Objects::IDynamicPropertyValue* CVSTPluginPropertyLoader::Load(const char* path)
{
    try {
        CVSTPluginIterator iterator(path);
        std::unique_ptr<PluginHost::IAudioPluginPropertyValueFactory> chosen;
        iterator.Start();
        const bool any = !iterator.IsDone();
        if (any) {
            chosen.reset(PluginHost::CAudioPluginPropertyValue::SelectShellPlugin(nullptr, iterator, "VST"));
            if (!chosen)
                return nullptr;
            if (auto* value = chosen->CreatePropertyValue())
                return value;
        }
        PluginHost::CAudioPluginPropertyValue::ShowLoadError(nullptr, PluginHost::FileStem(path).c_str(), "VST");
    } catch (...) {
    }
    return nullptr;
}

bool CVSTPluginPropertyLoader::MayLoadForContent(const char* path) const
{
    return path && PluginHost::IsInsideFolders(path, PluginHost::GetDefaultVSTFolders()) &&
           Velk::System::PathExists(PluginHost::NormalizePath(path).c_str());
}

VELK_REGISTER_CLASS(CVSTPluginPropertyValue, PluginHost::IAudioPluginPropertyValue);
VELK_REGISTER_CLASS(CVSTPluginPropertyValue, Velk::DataModel::Objects::IDynamicPropertyValue);
VELK_REGISTER_CLASS(CVSTPluginPropertyLoader, Velk::DataModel::Objects::IDynamicPropertyValueLoader);

} // namespace Velk::Audio::VSTHost
