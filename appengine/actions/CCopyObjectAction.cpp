#include "appengine/actions/CCopyObjectAction.h"

#include "appengine/actions/FindObjectOfType.h"
#include "core/clipboard/CObjectClipboard.h"
#include "core/clipboard/IClipboard.h"
#include "core/serialization/ISerialize.h"
#include "datamodel/objects/IParamInfo.h"
#include "datamodel/persistence/CDataModelPersistencyPolicy.h"
#include "datamodel/persistence/MetaDataSerialization.h"
#include "gui/dragdrop/ClipboardData.h"

#include <memory>

namespace Velk::AppEngine {

namespace {

// One name.
class COneNameIterator : public Velk::GUI::FormatNamesIterator
{
public:
    explicit COneNameIterator(std::string name)
        : m_name(std::move(name))
    {
    }
    bool IsDone() const override { return m_done; }
    void Stop() override { m_done = true; }
    void Start() override { m_done = false; }
    void Next() override { m_done = true; }
    const char* GetValue() const override { return m_done ? nullptr : m_name.c_str(); }

private:
    std::string m_name;
    bool m_done = false;
};

// Writes the object's value under "content".
class CContentSerializer : public Velk::Serialization::ISerialize
{
public:
    explicit CContentSerializer(Velk::Runtime::IDynamicObject* object)
        : m_object(object)
    {
    }
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        return Velk::DataModel::SaveObject(stream, "content", m_object, Velk::DataModel::GetDefaultPersistencyPolicy());
    }

private:
    Velk::Runtime::IDynamicObject* m_object;
};

} // namespace

std::string GetObjectClipboardFormat(const std::string& applicativeType, Velk::Runtime::IDynamicObject* object)
{
    if (applicativeType == "system::text")
        return Velk::GUI::Win32::GetUnicodeTextFormatName();
    if (applicativeType == "system::filepath")
        return Velk::GUI::Win32::GetFileDropFormatName();
    return GUIActions::GetPrivateClipboardType(applicativeType, object);
}

CObjectDataProvider::CObjectDataProvider(std::string applicativeType, std::string copyContext)
    : m_copyContext(std::move(copyContext))
    , m_applicativeType(std::move(applicativeType))
{
}

void CObjectDataProvider::SetObject(Velk::Runtime::IDynamicObject* object)
{
    m_object = object;
    m_dataType = object ? GetObjectClipboardFormat(m_applicativeType, object) : std::string();
}

Velk::GUI::FormatNamesIterator* CObjectDataProvider::BuildSupportedTypesIterator()
{
    return new COneNameIterator(m_dataType);
}

bool CObjectDataProvider::SaveDataForType(Velk::System::IClipboard& clipboard, const char* formatName)
{
    if (!m_object || (formatName && m_dataType != formatName))
        return false;
    auto* text = static_cast<Velk::Runtime::ModelInterfaces::IConstCaptureString*>(
        m_object->GetInterface(Velk::Runtime::ModelInterfaceIds::kConstCaptureString));
    if (m_applicativeType == "system::text") {
        if (text)
            return Velk::GUI::Win32::WriteUnicodeText(clipboard, text->GetValue());
        auto* param = static_cast<Velk::Runtime::ModelInterfaces::IConstCaptureParam*>(
            m_object->GetInterface(Velk::Runtime::ModelInterfaceIds::kConstCaptureParam));
        if (!param)
            return false;
        char* converted = param->GetValueAsText();
        std::unique_ptr<char[]> owned(converted);
        return Velk::GUI::Win32::WriteUnicodeText(clipboard, converted ? converted : "");
    }
    if (m_applicativeType == "system::filepath")
        return text && Velk::GUI::Win32::WriteFileDrop(clipboard, text->GetValue());
    Velk::Serialization::CObjectClipboard objects(clipboard);
    const std::string type = std::string(GUIActions::kObjectClipboardTypeId) + GUIActions::GetObjectDataType(m_object);
    return objects.CopyObject(CContentSerializer(m_object), type.c_str(),
                              m_applicativeType.empty() ? nullptr : m_applicativeType.c_str());
}

} // namespace Velk::AppEngine

namespace Velk::AppEngine::GUIActions {

CCopyObjectAction::CCopyObjectAction(std::string objectId, std::string applicativeType, std::string copyContext)
    : m_provider(std::move(applicativeType), std::move(copyContext))
    , m_objectId(std::move(objectId))
{
}

bool CCopyObjectAction::Connect(IAppModelConnect& connection)
{
    const bool found = m_object.Connect(connection, m_objectId, GetMessageLog(), nullptr, nullptr) && !m_objectId.empty();
    if (m_objectId.empty())
        ReportActionLookupFailure(GetMessageLog(), "", nullptr);
    m_provider.SetObject(m_object);
    return found;
}

void CCopyObjectAction::Disconnect()
{
    m_provider.Disconnect();
    m_object.Reset();
}

void CCopyObjectAction::Execute()
{
    if (!AllPresentOrTell(GetRunLog(), "CopyObject", m_object))
        return;
    m_provider.SetObject(m_object);
    Velk::System::IClipboard& clipboard = Velk::System::GetSystemClipboard();
    clipboard.Clear();
    m_provider.SaveDataForType(clipboard, nullptr);
}

ICustomAction* CCopyObjectActionFactory::CreateAction(const Velk::Containers::IConstNamedAttributes& attributes)
{
    return new CCopyObjectAction(ReadAttribute(attributes, "object_id"), ReadAttribute(attributes, "applicative_type"),
                                 ReadAttribute(attributes, "copy_context"));
}

} // namespace Velk::AppEngine::GUIActions
