#include "audio/pluginhost/core/CBuiltInPluginPropertyValue.h"

#include "audio/dsp/info/CFilterProductInfo.h"
#include "audio/pluginhost/core/SerializationHelpers.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/runtime/CObjectsFactory.h"
#include "core/runtime/TStaticFactory.h"
#include "core/serialization/Base64.h"
#include "core/serialization/CXmlDataObject.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/objects/INamedObjectsFactory.h"
#include "datamodel/objects/IParamInfo.h"
#include "datamodel/runtime/ModelTypeInfo.h"

#include <cstring>

namespace Velk::Audio::PluginHost {

using Velk::Serialization::IReadDataStream;
using Velk::Serialization::IWriteDataStream;

namespace {

using CConstParam = Velk::DataModel::TIConstCaptureObject<double, Velk::DataModel::Objects::IConstParamInfo>;

// An XML data object whose readers see a given attribute set.
class CContextXml : public Velk::Serialization::CXmlDataObject
{
public:
    CContextXml() : CXmlDataObject("Root") {}
    void SetContext(const Velk::Containers::IConstNamedAttributes* context) { SetState(GetMode(), context, false); }
};

} // namespace

CBuiltInPluginPropertyValue::CBuiltInPluginPropertyValue(const CBuiltInPluginPropertyValue& other)
    : IDynamicObject(), ISerialize(), IDeSerialize(), ISerializable(), ITypeSerializable(), IDynamicPropertyValue(),
      IAudioInit(), IPreferencesConnect(), IMetadataConnect(), IAudioPluginPropertyValue(), IAudioProcessingOptions(),
      CAudioPluginPropertyValue(other), m_id(other.m_id), m_name(other.m_name)
{
    if (other.m_savedState)
        m_savedState = std::make_unique<std::string>(*other.m_savedState);
    if (other.m_lockFactory)
        ConnectMetadata(other.m_lockFactory);
}

CBuiltInPluginPropertyValue::~CBuiltInPluginPropertyValue()
{
    DisconnectMetadata();
}

void* CBuiltInPluginPropertyValue::GetInterface(const char* id)
{
    if (id && std::strcmp(id, ClassId) == 0)
        return static_cast<IDynamicPropertyValue*>(this);
    return CAudioPluginPropertyValue::GetInterface(id);
}

const void* CBuiltInPluginPropertyValue::GetConstInterface(const char* id) const
{
    return const_cast<CBuiltInPluginPropertyValue*>(this)->GetInterface(id);
}

Velk::DataModel::Objects::IDynamicPropertyValue* CBuiltInPluginPropertyValue::Clone() const
{
    return new CBuiltInPluginPropertyValue(*this);
}

Velk::Core::CCharString CBuiltInPluginPropertyValue::GetPluginName() const
{
    if (IAudioPlugin* instance = GetInstance())
        return instance->GetProductInfo().GetName();
    return m_name.c_str();
}

void CBuiltInPluginPropertyValue::ConnectMetadata(const Velk::Runtime::INamedObjectsFactory* metadata)
{
    CAudioPluginPropertyValue::ConnectMetadata(metadata);
    if (m_lock && m_lockFactory)
        m_lockFactory->DestroyObject(m_lock, Velk::Runtime::ModelInterfaceIds::kConstCaptureParam);
    m_lock = nullptr;
    m_lockFactory = metadata;
    if (metadata)
        m_lock = metadata->CreateObject("host_controller_locked", Velk::Runtime::ModelInterfaceIds::kConstCaptureParam,
                                        nullptr);
}

void CBuiltInPluginPropertyValue::DisconnectMetadata()
{
    if (m_lock && m_lockFactory)
        m_lockFactory->DestroyObject(m_lock, Velk::Runtime::ModelInterfaceIds::kConstCaptureParam);
    m_lock = nullptr;
    m_lockFactory = nullptr;
    CAudioPluginPropertyValue::DisconnectMetadata();
}

std::string CBuiltInPluginPropertyValue::StateKey(const std::string& classId)
{
    const std::string text = "plugin" + classId;
    char* key = Velk::Serialization::EncodeBytesAsKey(text.data(), unsigned(text.size()));
    std::string out = key ? key : "";
    delete[] key;
    return out;
}

std::string CBuiltInPluginPropertyValue::SaveState() const
{
    IAudioPlugin* instance = GetInstance();
    if (!instance)
        return std::string();
    Velk::Serialization::CXmlDataObject xml("Root");
    instance->SerializeTo(xml);
    char* text = nullptr;
    std::string out;
    if (xml.ToString(&text) && text)
        out = text;
    delete[] text;
    return out;
}

void CBuiltInPluginPropertyValue::SetPlugin(IAudioPlugin* plugin, const char* classId)
{
    if (!plugin && !m_savedState)
        m_savedState = std::make_unique<std::string>(SaveState());
    m_id = classId ? classId : "";
    SetPluginInstance(nullptr);
    if (plugin) {
        m_name = plugin->GetProductInfo().GetName();
        SetPluginInstance(plugin);
        if (m_savedState) {
            Velk::Serialization::CXmlDataObject xml("Root");
            if (xml.Parse(m_savedState->c_str(), m_savedState->size()))
                GetInstance()->DeSerializeFrom(xml);
            m_savedState.reset();
        }
    }
    if (GetReceivedSetup().sampleRate > 0.0)
        InitializeProcessor(0);
}

bool CBuiltInPluginPropertyValue::LoadById(const char* classId)
{
    const std::string id = classId ? classId : "";
    auto* plugin = static_cast<IAudioPlugin*>(Velk::Runtime::CreateObject(id.c_str(), IAudioPlugin::InterfaceId));
    if (plugin && id != m_id)
        m_savedState.reset();
    if (id != m_id)
        m_name.clear();
    SetPlugin(plugin, id.c_str());
    return GetInstance() != nullptr;
}

void CBuiltInPluginPropertyValue::OnChange()
{
    const std::string id = m_id;
    SetPlugin(nullptr, id.c_str());
    LoadById(id.c_str());
}

bool CBuiltInPluginPropertyValue::SerializeTo(IWriteDataStream& stream) const
{
    bool ok = WriteProcessingSettings(stream);
    ok = stream.WriteString("type", "Builtin") && ok;
    ok = stream.WriteString("pluginID", m_id.c_str()) && ok;
    IAudioPlugin* instance = GetInstance();
    ok = stream.WriteBool("savedState", instance || m_savedState) && ok;
    const std::string key = StateKey(m_id);
    if (instance)
        ok = stream.WriteString(key.c_str(), SaveState().c_str()) && ok;
    else if (m_savedState)
        ok = stream.WriteString(key.c_str(), m_savedState->c_str()) && ok;
    return stream.WriteString("pluginName", GetPluginName()) && ok;
}

bool CBuiltInPluginPropertyValue::DeSerializeFrom(const IReadDataStream& stream)
{
    const bool partial = stream.IsIncremental();
    const bool changed = ReadProcessingSettings(stream);
    bool ok = true;
    std::string ignored;
    PluginHost::ReadText(stream, "type", ignored);
    std::string id;
    if (ReadText(stream, "pluginID", id) && id != m_id)
        LoadById(id.c_str());
    else if (GetInstance() && changed && GetReceivedSetup().sampleRate > 0.0)
        OnChange();
    bool savedState = false;
    if (!stream.ReadBool("savedState", savedState))
        ok = false;
    if (savedState) {
        std::string text;
        if (ReadText(stream, StateKey(m_id).c_str(), text)) {
            if (IAudioPlugin* instance = GetInstance()) {
                CContextXml xml;
                if (xml.Parse(text.c_str(), text.size())) {
                    // The plug-in reads with the stream's context, and learns that the
                    // host controller is locked while a preset loads.
                    const Velk::Containers::IConstNamedAttributes* context = stream.GetContext();
                    Velk::Containers::CNamedAttributes attributes;
                    if (context)
                        attributes = *context;
                    const char* purpose = context ? context->GetValue("ApplicativeContext") : nullptr;
                    const auto* lock = static_cast<const CConstParam*>(m_lock);
                    if (purpose && std::strcmp(purpose, "Preset") == 0 && lock && lock->GetValue() != 0.0)
                        attributes.SetValue("host_controller_locked", "true");
                    xml.SetContext(&attributes);
                    ok = instance->DeSerializeFrom(xml) && ok;
                }
            } else {
                m_savedState = std::make_unique<std::string>(text);
            }
        } else {
            ok = false;
        }
    }
    std::string name;
    if (ReadText(stream, "pluginName", name))
        m_name = name;
    else if (!partial)
        m_name.clear();
    return ok || partial;
}

VELK_REGISTER_CLASS(CBuiltInPluginPropertyValue, IAudioPluginPropertyValue);
VELK_REGISTER_CLASS(CBuiltInPluginPropertyValue, Velk::DataModel::Objects::IDynamicPropertyValue);

} // namespace Velk::Audio::PluginHost
