#include "appengine/actions/CPasteObjectAction.h"

#include "appengine/actions/CCopyObjectAction.h"
#include "appengine/actions/FindObjectOfType.h"
#include "core/clipboard/CObjectClipboard.h"
#include "core/clipboard/IClipboard.h"
#include "core/serialization/ISerialize.h"
#include "core/system/ITimerProvider.h"
#include "datamodel/objects/IParamInfo.h"
#include "datamodel/persistence/CDataModelPersistencyPolicy.h"
#include "datamodel/persistence/MetaDataSerialization.h"
#include "gui/dragdrop/ClipboardData.h"

namespace Velk::AppEngine::GUIActions {

namespace {

class CContentDeserializer : public Velk::Serialization::IDeSerialize
{
public:
    explicit CContentDeserializer(Velk::Runtime::IDynamicObject* object)
        : m_object(object)
    {
    }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
    {
        return Velk::DataModel::LoadObject(stream, "content", m_object, Velk::DataModel::GetDefaultPersistencyPolicy());
    }

private:
    Velk::Runtime::IDynamicObject* m_object;
};

// The one format the receiver reads (none before it has an object), so
// that drop targets can register for it.
class COneName : public Velk::GUI::FormatNamesIterator
{
public:
    explicit COneName(std::string name)
        : m_name(std::move(name))
        , m_done(m_name.empty())
    {
    }
    bool IsDone() const override { return m_done; }
    void Stop() override { m_done = true; }
    void Start() override { m_done = m_name.empty(); }
    void Next() override { m_done = true; }
    const char* GetValue() const override { return m_done ? nullptr : m_name.c_str(); }

private:
    std::string m_name;
    bool m_done;
};

} // namespace

CObjectDataReceiver::CObjectDataReceiver(std::string applicativeType, std::string pasteContext)
    : m_pasteContext(std::move(pasteContext))
    , m_applicativeType(std::move(applicativeType))
{
}

void CObjectDataReceiver::SetObject(Velk::Runtime::IDynamicObject* object)
{
    m_object = object;
    m_dataType = object ? GetObjectClipboardFormat(m_applicativeType, object) : std::string();
}

Velk::GUI::FormatNamesIterator* CObjectDataReceiver::BuildSupportedTypesIterator()
{
    return new COneName(m_dataType);
}

bool CObjectDataReceiver::CanLoadData(Velk::System::IClipboard& clipboard)
{
    if (m_applicativeType == "system::text")
        return Velk::GUI::Win32::HasUnicodeText(clipboard);
    if (m_applicativeType == "system::filepath")
        return Velk::GUI::Win32::HasFileDrop(clipboard);
    Velk::Serialization::CObjectClipboard objects(clipboard);
    const std::string type = std::string(kObjectClipboardTypeId) + GetObjectDataType(m_object);
    return objects.CanPaste(type.c_str(), m_applicativeType.empty() ? nullptr : m_applicativeType.c_str());
}

bool CObjectDataReceiver::LoadData(Velk::System::IClipboard& clipboard)
{
    if (!m_object)
        return false;
    CAlivePause pause(m_alive);
    auto* text = static_cast<IWritableString*>(m_object->GetInterface(Velk::Runtime::ModelInterfaceIds::kCaptureString));
    if (m_applicativeType == "system::text") {
        Velk::Core::CCharString pasted;
        if (!Velk::GUI::Win32::ReadUnicodeText(clipboard, pasted))
            return false;
        if (text) {
            text->SetValue(pasted.GetString());
            return true;
        }
        auto* param = static_cast<IWritableParam*>(m_object->GetInterface(Velk::Runtime::ModelInterfaceIds::kCaptureParam));
        const Velk::DataModel::Objects::IParamValueToText* converter =
            param ? param->GetInfo().GetValueToText() : nullptr;
        double value = 0.0;
        if (!converter || !converter->TextToValue(pasted.GetString(), &value))
            return false;
        param->SetValue(value);
        return true;
    }
    if (m_applicativeType == "system::filepath") {
        Velk::Core::CCharString path;
        if (!text || !Velk::GUI::Win32::ReadFileDrop(clipboard, path))
            return false;
        text->SetValue(path.GetString());
        return true;
    }
    Velk::Serialization::CObjectClipboard objects(clipboard);
    const std::string type = std::string(kObjectClipboardTypeId) + GetObjectDataType(m_object);
    CContentDeserializer content(m_object);
    return objects.PasteObject(content, type.c_str(), m_applicativeType.empty() ? nullptr : m_applicativeType.c_str());
}

CPasteObjectAction::CPasteObjectAction(std::string objectId, std::string elementId, std::string applicativeType,
                                       std::string pasteContext)
    : m_enabledParamId(elementId.empty() ? std::string() : elementId + ".enabled")
    , m_receiver(std::move(applicativeType), std::move(pasteContext))
    , m_objectId(std::move(objectId))
    , m_update(this, &CPasteObjectAction::Update)
{
}

CPasteObjectAction::~CPasteObjectAction()
{
    Disconnect();
}

bool CPasteObjectAction::Connect(IAppModelConnect& connection)
{
    const bool object = m_object.Connect(connection, m_objectId, GetMessageLog(), nullptr, nullptr) && !m_objectId.empty();
    if (m_objectId.empty())
        ReportActionLookupFailure(GetMessageLog(), "", nullptr);
    m_receiver.SetObject(m_object);
    const bool alive =
        m_alive.Connect(connection, "alive", GetMessageLog(), Velk::Runtime::ModelInterfaceIds::kCaptureParam, "object");
    m_receiver.SetAlive(m_alive);
    m_timers = connection.GetTimerProvider();
    // Looked up silently: a paste action without its element has none.
    m_enabled.Connect(connection, m_enabledParamId, nullptr, Velk::Runtime::ModelInterfaceIds::kCaptureParam, nullptr);
    if (m_enabled) {
        if (m_timers) {
            m_timers->AddTimer(500, &m_update);
            m_timerAdded = true;
        }
        Update();
    }
    return object && alive;
}

void CPasteObjectAction::Disconnect()
{
    if (m_timerAdded && m_timers)
        m_timers->RemoveTimer(&m_update, false);
    m_timerAdded = false;
    m_receiver.Disconnect();
    m_receiver.SetAlive(nullptr);
    m_object.Reset();
    m_alive.Reset();
    m_enabled.Reset();
    m_timers = nullptr;
}

void CPasteObjectAction::Update()
{
    IWritableParam* enabled = m_enabled;
    if (!enabled)
        return;
    Velk::System::IClipboard& clipboard = Velk::System::GetSystemClipboard();
    const int64_t sequence = clipboard.GetSequenceNumber();
    if (sequence == m_lastSequence)
        return;
    m_lastSequence = sequence;
    // The object may have gone since the last step (an item of a collection).
    m_receiver.SetObject(m_object);
    const bool captured = enabled->IsCaptured();
    enabled->BeginCapture();
    enabled->SetValue(m_receiver.CanLoadData(clipboard) ? 1.0 : 0.0);
    if (!captured)
        enabled->EndCapture();
}

void CPasteObjectAction::Execute()
{
    if (!AllPresentOrTell(GetRunLog(), "PasteObject", m_object))
        return;
    m_receiver.SetObject(m_object);
    m_receiver.SetAlive(m_alive);
    if (m_receiver.LoadData(Velk::System::GetSystemClipboard()))
        return;
    m_errorBox.Show("Could not paste data from clipboard.", "Paste Error");
}

ICustomAction* CPasteObjectActionFactory::CreateAction(const Velk::Containers::IConstNamedAttributes& attributes)
{
    return new CPasteObjectAction(ReadAttribute(attributes, "object_id"), ReadAttribute(attributes, "id"),
                                  ReadAttribute(attributes, "applicative_type"),
                                  ReadAttribute(attributes, "paste_context"));
}

} // namespace Velk::AppEngine::GUIActions
