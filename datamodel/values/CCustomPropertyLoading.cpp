#include "datamodel/values/CCustomPropertyLoading.h"

#include "core/events/ICommand.h"

#include <cstring>

namespace Velk::DataModel::Objects {

using ModelFaces::TMetaDataItem;

class CCustomPropertyDelayLoadHandler::CApplyCommand : public Velk::Core::ICommand
{
public:
    explicit CApplyCommand(std::shared_ptr<SLifeLine> lifeLine)
        : m_lifeLine(std::move(lifeLine))
    {
    }
    void Execute() override
    {
        CCustomPropertyDelayLoadHandler* handler = nullptr;
        {
            std::lock_guard lock(m_lifeLine->mutex);
            handler = m_lifeLine->handler;
        }
        // The handler lives on the invoker's thread, which runs this command.
        if (handler)
            handler->Apply();
    }

private:
    std::shared_ptr<SLifeLine> m_lifeLine;
};

CCustomPropertyDelayLoadHandler::CCustomPropertyDelayLoadHandler(ModelFaces::ICustom* object,
                                                                 Velk::System::IThreadInvoker* invoker)
    : m_object(object)
    , m_invoker(invoker)
    , m_lifeLine(std::make_shared<SLifeLine>())
{
    m_lifeLine->handler = this;
}

CCustomPropertyDelayLoadHandler::~CCustomPropertyDelayLoadHandler()
{
    {
        std::lock_guard lock(m_lifeLine->mutex);
        m_lifeLine->handler = nullptr;
    }
    Velk::Core::IDestroy* token = nullptr;
    IDynamicPropertyValue* pending = nullptr;
    TakeTokenAndPending(token, pending);
    delete token;
    delete pending;
}

void CCustomPropertyDelayLoadHandler::TakeTokenAndPending(Velk::Core::IDestroy*& token,
                                                          IDynamicPropertyValue*& pending)
{
    std::lock_guard lock(m_mutex);
    token = m_token;
    pending = m_pending;
    m_token = nullptr;
    m_pending = nullptr;
}

bool CCustomPropertyDelayLoadHandler::IsRegistered() const
{
    std::lock_guard lock(m_mutex);
    return m_token != nullptr;
}

void CCustomPropertyDelayLoadHandler::Attach(const IDynamicPropertyValue* value)
{
    Velk::Core::IDestroy* old = nullptr;
    {
        std::lock_guard lock(m_mutex);
        old = m_token;
        m_token = nullptr;
    }
    delete old;
    if (!value)
        return;
    auto* delayed = static_cast<IDelayedLoadValue*>(
        const_cast<IDynamicPropertyValue*>(value)->GetInterface(IDelayedLoadValue::InterfaceId));
    if (!delayed)
        return;
    Velk::Core::IDestroy* token = delayed->RegisterLoadedCommand(this);
    std::lock_guard lock(m_mutex);
    m_token = token;
}

void CCustomPropertyDelayLoadHandler::Execute(IDynamicPropertyValue* value)
{
    {
        std::lock_guard lock(m_mutex);
        delete m_pending;
        m_pending = value;
    }
    if (!m_invoker || m_invoker->IsInvokerThread()) {
        Apply();
        return;
    }
    auto* command = new CApplyCommand(m_lifeLine);
    if (!m_invoker->Post(command, true))
        delete command;
}

void CCustomPropertyDelayLoadHandler::Apply()
{
    Velk::Core::IDestroy* token = nullptr;
    IDynamicPropertyValue* pending = nullptr;
    TakeTokenAndPending(token, pending);
    delete token;
    m_loaded = pending != nullptr;
    if (pending) {
        if (m_object)
            m_object->SetValue(*pending);
        delete pending;
    }
    m_events.Notify();
}

CCustomPropertyDeSerializer::CCustomPropertyDeSerializer(ModelFaces::ICustom* object, ICustomPropertyAdapter* adapter,
                                                         Velk::System::IThreadInvoker* invoker)
    : ModelTypedValueDeSerializer<ModelFaces::ICustom>(object)
    , m_ownedAdapter(adapter)
    , m_handler(object, invoker)
{
    m_adapter = m_ownedAdapter.get();
}

CCustomPropertyDeSerializer::~CCustomPropertyDeSerializer() = default;

void CCustomPropertyDeSerializer::OnValueDeSerialized(IDynamicPropertyValue* /*value*/)
{
    m_valueRead = true;
}

bool CCustomPropertyDeSerializer::DeSerialize(const Velk::Serialization::IReadDataHolder& holder)
{
    m_valueRead = false;
    const bool result = ModelTypedValueDeSerializer<ModelFaces::ICustom>::DeSerialize(holder);
    // The object read is a temporary that the property copies: the late
    // value is awaited from the copy the property keeps.
    if (m_valueRead && m_object)
        m_handler.Attach(&m_object->GetValue());
    return result;
}

bool MakeFileHandlerName(const char* path, const char* suffix, Velk::Core::CCharString& name)
{
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot || std::strlen(dot) < 2)
        return false;
    name = dot + 1;
    name.Append(suffix);
    name.MakeLower();
    return true;
}

namespace {

template <class T>
TMetaDataItem<T> ChooseFileHandler(const IConstObjectInfo& info, const char* path, const char* suffix,
                                   const char* anyName)
{
    const Velk::Runtime::INamedObjectsFactory* metaData = info.GetMetaDataFactory();
    Velk::Core::CCharString name;
    if (!metaData || !MakeFileHandlerName(path, suffix, name))
        return TMetaDataItem<T>();
    TMetaDataItem<T> handler(metaData, name.GetString());
    if (!handler)
        handler = TMetaDataItem<T>(metaData, anyName);
    return handler;
}

} // namespace

CCustomPropertyFileLoader::CCustomPropertyFileLoader(ModelFaces::ICustom* object, ICustomPropertyAdapter* adapter,
                                                     Velk::System::IThreadInvoker* invoker)
    : m_object(object)
    , m_adapter(adapter)
    , m_handler(object, invoker)
{
}

CCustomPropertyFileLoader::~CCustomPropertyFileLoader() = default;

bool CCustomPropertyFileLoader::Load(const char* path)
{
    return LoadFrom(path, false);
}

bool CCustomPropertyFileLoader::LoadUserChoice(const char* path)
{
    return LoadFrom(path, true);
}

bool CCustomPropertyFileLoader::MayLoadForContent(const char* path) const
{
    if (!m_object)
        return true;
    auto loader = ChooseFileHandler<IDynamicPropertyValueLoader>(m_object->GetInfo(), path, "_file_loader",
                                                                 "ANY_file_loader");
    return !loader || loader->MayLoadForContent(path);
}

bool CCustomPropertyFileLoader::LoadFrom(const char* path, bool userChoice)
{
    if (!m_object)
        return false;
    auto loader = ChooseFileHandler<IDynamicPropertyValueLoader>(m_object->GetInfo(), path, "_file_loader",
                                                                 "ANY_file_loader");
    if (!loader)
        return false;
    // A path content gave never reaches a loader that would run code from it.
    if (!userChoice && !loader->MayLoadForContent(path))
        return false;
    IDynamicPropertyValue* value = loader->Load(path);
    if (m_adapter) {
        m_adapter->Prepare(m_object->GetInfo());
        m_adapter->Adapt(value);
    }
    if (!value) {
        m_handler.Attach(nullptr);
        return false;
    }
    m_object->SetValue(*value);
    delete value;
    // Awaited from the copy the property keeps (the loaded object is gone).
    m_handler.Attach(&m_object->GetValue());
    return true;
}

bool CCustomPropertyFileSaver::Save(const char* path) const
{
    if (!m_object)
        return false;
    auto saver = ChooseFileHandler<IDynamicPropertyValueSaver>(m_object->GetInfo(), path, "_file_saver",
                                                               "ANY_file_saver");
    return saver && saver->Save(m_object->GetValue(), path);
}

} // namespace Velk::DataModel::Objects
