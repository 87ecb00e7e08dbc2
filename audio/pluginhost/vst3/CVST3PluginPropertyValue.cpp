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

namespace {

bool Is(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0;
}

// Copies a named value of the stream into the holder; a value missing from
// a full stream is removed.
template <class T, class Read, class Write>
bool CopyValue(const IReadDataStream& stream, CMemDataObject& data, const char* name, Read read, Write write)
{
    T value {};
    if ((stream.*read)(name, value)) {
        (data.*write)(name, value);
        return true;
    }
    if (!stream.IsIncremental())
        data.Remove(name);
    return false;
}

bool CopyBytes(const IReadDataStream& stream, CMemDataObject& data, const char* name)
{
    void* bytes = nullptr;
    unsigned size = 0;
    const bool read = stream.ReadBytes(name, &bytes, &size);
    if (read)
        data.WriteBytes(name, bytes ? bytes : "", bytes ? size : 0);
    else if (!stream.IsIncremental())
        data.Remove(name);
    delete[] static_cast<uint8_t*>(bytes);
    return read;
}

} // namespace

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
      m_name(other.m_name), m_autoScaleEditor(other.m_autoScaleEditor)
{
    if (other.m_savedState)
        m_savedState = std::make_unique<CVST3StateHolder>(*other.m_savedState);
}

CVST3PluginPropertyValue::~CVST3PluginPropertyValue() = default;

void* CVST3PluginPropertyValue::GetInterface(const char* id)
{
    if (Is(id, ClassId))
        return static_cast<IDynamicPropertyValue*>(this);
    if (Is(id, PluginHost::IPluginEditorScaling::InterfaceId))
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
    IAudioPlugin* plugin = LoadVST3Plugin(path, classId);
    if (plugin && classId != m_classId)
        m_savedState.reset();
    if (classId != m_classId)
        m_name.clear();
    Install(plugin, path ? path : "", classId);
    return GetInstance() != nullptr;
}

void CVST3PluginPropertyValue::Install(IAudioPlugin* plugin, const std::string& path, const CVST3ClassId& classId)
{
    if (!plugin) {
        IAudioPlugin* old = GetUnwrappedInstance();
        if (old && classId == m_classId) {
            m_savedState = std::make_unique<CVST3StateHolder>();
            old->SerializeTo(m_savedState->GetData());
        } else if (!m_savedState) {
            m_savedState = std::make_unique<CVST3StateHolder>();
        }
    }
    m_path = path;
    m_classId = classId;
    SetPluginInstance(nullptr);
    if (!plugin)
        return;
    m_name = plugin->GetProductInfo().GetName();
    SetPluginInstance(plugin);
    if (GetReceivedSetup().sampleRate > 0.0)
        InitializeProcessor(m_savedState ? 0 : 1);
    if (m_savedState) {
        GetInstance()->DeSerializeFrom(m_savedState->GetData());
        m_savedState.reset();
    }
}

void CVST3PluginPropertyValue::Reload()
{
    const std::string path = m_path;
    const CVST3ClassId id = m_classId;
    Install(nullptr, path, id);
    Load(path.c_str(), id);
}

bool CVST3PluginPropertyValue::Relocate(const char* path)
{
    IAudioPlugin* plugin = LoadVST3Plugin(path, m_classId);
    if (!plugin)
        return false;
    Install(plugin, path, m_classId);
    return true;
}

bool CVST3PluginPropertyValue::SerializeTo(IWriteDataStream& stream) const
{
    std::string portable = m_path;
    std::string relative;
    if (PluginHost::FindContainingFolder(m_path.c_str(), GetSearchFolders(), relative) >= 0)
        portable = relative;
    const std::string extension = PluginHost::FileExtension(portable.c_str());
    if (!extension.empty())
        portable.resize(portable.size() - extension.size() - 1);
    std::replace(portable.begin(), portable.end(), '\\', '/');
    const std::string id = m_classId.ToString();

    WriteProcessingSettings(stream);
    stream.WriteString("type", "vst3");
    stream.WriteString("path", portable.c_str());
    stream.WriteString("pluginID", id.c_str());
    IAudioPlugin* instance = GetInstance();
    stream.WriteBool("savedState", instance || m_savedState);
    const std::string key = "plugin" + id;
    if (instance)
        stream.WriteObject(key.c_str(), *instance);
    else if (m_savedState)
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
        Velk::System::CFilePath normalized((stored + ".vst3").c_str());
        normalized.Normalize();
        std::string path = normalized.GetString();
        if (!normalized.IsAbsolute()) {
            std::string first;
            for (const std::string& folder : folders) {
                const std::string candidate = PluginHost::NormalizePath((folder + "/" + path).c_str());
                if (first.empty())
                    first = candidate;
                if (Velk::System::PathExists(candidate.c_str())) {
                    first = candidate;
                    break;
                }
            }
            if (!first.empty())
                path = first;
        }
        if (path != m_path || id != m_classId) {
            if (!Velk::System::PathExists(path.c_str())) {
                std::string found;
                if (!(GetRelocationCache().Lookup(path, found) && Velk::System::PathExists(found.c_str()))) {
                    const std::string fileName = std::filesystem::path(path).filename().string();
                    found = PluginHost::FindInFolders(folders, fileName);
                    if (found.empty()) {
                        const std::string extension = PluginHost::FileExtension(fileName.c_str());
                        const int32_t stemLength = int32_t(fileName.size() - extension.size() - 1);
                        const int32_t minimum = stemLength / 2 < 3 ? 2 : stemLength / 2;
                        found = PluginHost::FindInFolders(folders, [&](const std::string& folder, const std::string& name) {
                            return Velk::CoreUtilities::CommonPrefixLength(name.c_str(), fileName.c_str()) > minimum &&
                                   PluginHost::FileExtension(name.c_str()) == extension &&
                                   VST3PluginFileContainsClass((folder + "/" + name).c_str(), id);
                        });
                    }
                    if (!found.empty())
                        GetRelocationCache().Insert(path, found);
                }
                if (!found.empty())
                    path = found;
            }
            // Only the plug-in folders are searched and loaded from by themselves.
            if (PluginHost::IsInsideFolders(path.c_str(), folders) && Velk::System::PathExists(path.c_str())) {
                Load(path.c_str(), id);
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
        if (!GetInstance() && !m_savedState)
            m_savedState = std::make_unique<CVST3StateHolder>();
        Velk::Serialization::IDeSerialize* target = GetInstance();
        if (!target)
            target = m_savedState.get();
        const std::string key = "plugin" + m_classId.ToString();
        if (!stream.ReadObject(key.c_str(), *target))
            result = stream.ReadObject("plugin", *target) && result;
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
                PluginHost::CAudioPluginPropertyValue::SelectShellPlugin(iterator, "VST3"));
            if (!chosen)
                return nullptr;
            if (auto* value = chosen->CreatePropertyValue())
                return value;
        }
        PluginHost::ReportLoadError(PluginHost::FileStem(path).c_str(), "VST3");
    } catch (...) {
    }
    return nullptr;
}

VELK_REGISTER_CLASS(CVST3PluginPropertyValue, PluginHost::IAudioPluginPropertyValue);
VELK_REGISTER_CLASS(CVST3PluginPropertyValue, Velk::DataModel::Objects::IDynamicPropertyValue);
VELK_REGISTER_CLASS(CVST3PluginPropertyLoader, Velk::DataModel::Objects::IDynamicPropertyValueLoader);

} // namespace Velk::Audio::VST3Host
