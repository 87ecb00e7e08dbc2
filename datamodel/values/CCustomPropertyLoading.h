#pragma once

#include "core/system/CMTEventProvider.h"
#include "core/system/HeldLocks.h"
#include "core/system/IThreadInvoker.h"
#include "datamodel/capture/ICustomPropertyAdapter.h"
#include "datamodel/persistence/ModelValueSerializers.h"
#include "datamodel/values/CustomPropertyFiles.h"

#include <memory>
#include <mutex>

namespace Velk::DataModel::Objects {

// Applies values that finish loading late. The value calls Execute on its
// loading thread; the value is applied on the invoker's thread (at once
// without an invoker or on it), then listeners are told.
class CCustomPropertyDelayLoadHandler : public Velk::Core::TIArgCommand<IDynamicPropertyValue*>
{
public:
    CCustomPropertyDelayLoadHandler(ModelFaces::ICustom* object, Velk::System::IThreadInvoker* invoker);
    ~CCustomPropertyDelayLoadHandler() override;
    CCustomPropertyDelayLoadHandler(const CCustomPropertyDelayLoadHandler&) = delete;
    CCustomPropertyDelayLoadHandler& operator=(const CCustomPropertyDelayLoadHandler&) = delete;

    // Ends the current registration, then registers with the value when it
    // loads late. Null only ends the registration.
    void Attach(const IDynamicPropertyValue* value);
    // Takes the value.
    void Execute(IDynamicPropertyValue* value) override;

    Velk::Core::IEventProvider& GetEventProvider() { return m_events; }
    bool IsLoaded() const { return m_loaded; }
    bool IsRegistered() const;

private:
    struct SLifeLine
    {
        Velk::System::TMutex<Velk::System::ELockKind::ModelLoading> mutex;
        CCustomPropertyDelayLoadHandler* handler;
    };
    class CApplyCommand;

    void Apply();
    // Takes the registration token and the pending value out under the lock.
    void TakeTokenAndPending(Velk::Core::IDestroy*& token, IDynamicPropertyValue*& pending);

    ModelFaces::ICustom* m_object;
    Velk::System::IThreadInvoker* m_invoker;
    Velk::System::CMTEventProvider m_events;
    mutable Velk::System::TMutex<Velk::System::ELockKind::ModelLoading> m_mutex;
    IDynamicPropertyValue* m_pending = nullptr;
    Velk::Core::IDestroy* m_token = nullptr;
    bool m_loaded = false;
    // Lets a posted apply find out that the handler has gone.
    std::shared_ptr<SLifeLine> m_lifeLine;
};

// The typed deserializer of custom properties: its own adapter prepares and
// adapts the values read, and late values reach the property.
class CCustomPropertyDeSerializer : public ModelTypedValueDeSerializer<ModelFaces::ICustom>
{
public:
    // Takes the adapter (may be null).
    CCustomPropertyDeSerializer(ModelFaces::ICustom* object, ICustomPropertyAdapter* adapter,
                                Velk::System::IThreadInvoker* invoker);
    ~CCustomPropertyDeSerializer() override;

    bool DeSerialize(const Velk::Serialization::IReadDataHolder& holder) override;
    CCustomPropertyDelayLoadHandler& GetDelayLoadHandler() { return m_handler; }

protected:
    void OnValueDeSerialized(IDynamicPropertyValue* value) override;

private:
    std::unique_ptr<ICustomPropertyAdapter> m_ownedAdapter;
    CCustomPropertyDelayLoadHandler m_handler;
    bool m_valueRead = false;
};

// Loads a custom property from a file through the loader that its metadata
// lists for the file's extension ("wav_file_loader"), else "ANY_file_loader".
class CCustomPropertyFileLoader : public virtual Velk::DataModel::IFileLoader
{
public:
    CCustomPropertyFileLoader(ModelFaces::ICustom* object, ICustomPropertyAdapter* adapter,
                              Velk::System::IThreadInvoker* invoker);
    ~CCustomPropertyFileLoader() override;
    bool Load(const char* path) override;
    bool LoadUserChoice(const char* path) override;
    bool MayLoadForContent(const char* path) const override;
    CCustomPropertyDelayLoadHandler& GetDelayLoadHandler() { return m_handler; }

private:
    bool LoadFrom(const char* path, bool userChoice);

    ModelFaces::ICustom* m_object;
    std::unique_ptr<ICustomPropertyAdapter> m_adapter;
    CCustomPropertyDelayLoadHandler m_handler;
};

class CCustomPropertyFileSaver : public virtual Velk::DataModel::IFileSaver
{
public:
    explicit CCustomPropertyFileSaver(const ModelFaces::IConstCustom* object)
        : m_object(object)
    {
    }
    bool Save(const char* path) const override;

private:
    const ModelFaces::IConstCustom* m_object;
};

// The metadata name of the file loader or saver of a path: the extension
// without its dot followed by the suffix, lower case; false for a path without
// an extension of at least one character.
bool MakeFileHandlerName(const char* path, const char* suffix, Velk::Core::CCharString& name);

} // namespace Velk::DataModel::Objects
