#include "appengine/helpers/CCallbackHelper.h"
#include "appengine/model/ISkinModel.h"
#include "audio/plugin/gui/publishing/CaptureWrappers.h"
#include "core/containers/IConstValueIterator.h"
#include "core/ownership/IDestroy.h"
#include "datamodel/capture/TIValue.h"
#include "datamodel/objects/INamedObjectsFactory.h"
#include "datamodel/objects/IObjectInfo.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "core/serialization/IValueSerialize.h"

#include <memory>
#include <string>
#include <vector>

namespace Velk::Audio::Plugin {

namespace {

namespace Ids = Velk::Runtime::ModelInterfaceIds;
constexpr const char* kValueSerializableId = "{4D6801CB-A793-4C49-ABD4-A1DC158287FA}";
// Descriptions nest only a few levels; a deeper chain is not followed.
constexpr int kMaxDepth = 16;

// Gives an object back to the factory that made it.
class CFactoryObject : public Velk::Core::IDestroy
{
public:
    CFactoryObject(const Velk::Runtime::INamedObjectsFactory& factory, void* object, const char* interfaceId)
        : m_factory(factory), m_object(object), m_interfaceId(interfaceId) {}
    ~CFactoryObject() override { m_factory.DestroyObject(m_object, m_interfaceId); }

private:
    const Velk::Runtime::INamedObjectsFactory& m_factory;
    void* m_object;
    const char* m_interfaceId;
};

void Watch(Velk::AppEngine::ISkinModel& model, const Velk::Runtime::INamedObjectsFactory* factory,
           Velk::Core::ICommand* listenerA, Velk::Core::ICommand* listenerB, int depth)
{
    if (!factory || (!listenerA && !listenerB) || depth > kMaxDepth)
        return;
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(factory->GetNames());
    if (!names)
        return;
    std::vector<std::string> items;
    for (names->Start(); !names->IsDone(); names->Next())
        items.emplace_back(names->GetValue());
    for (const std::string& item : items) {
        void* serializable = factory->CreateObject(item.c_str(), kValueSerializableId, model.GetThreadInvoker());
        if (!serializable)
            continue;
        factory->DestroyObject(serializable, kValueSerializableId);
        void* events = factory->CreateObject(item.c_str(), Ids::kValueChangedEventProvider, model.GetThreadInvoker());
        if (events) {
            auto* provider = static_cast<Velk::Core::IValueChangedEventProvider*>(events);
            AdoptDestroy(model, new CFactoryObject(*factory, events, Ids::kValueChangedEventProvider));
            for (Velk::Core::ICommand* listener : {listenerA, listenerB})
                if (listener)
                    Adopt(model, new Velk::CoreUtilities::CCallbackHelper(&provider->GetValueChangedEventProvider(),
                                                                          listener));
        }
        if (void* nested = factory->CreateObject(item.c_str(), Ids::kConstObjectInfo, model.GetThreadInvoker())) {
            const auto* info = static_cast<const Velk::DataModel::IConstObjectInfo*>(nested);
            Watch(model, info->GetMetaDataFactory(), listenerA, listenerB, depth + 1);
            factory->DestroyObject(nested, Ids::kConstObjectInfo);
        }
    }
}

} // namespace

void WatchMetadata(Velk::AppEngine::ISkinModel& model, const Velk::DataModel::IConstObjectInfo& info,
                   Velk::Core::ICommand* listenerA, Velk::Core::ICommand* listenerB)
{
    Watch(model, info.GetMetaDataFactory(), listenerA, listenerB, 0);
}

} // namespace Velk::Audio::Plugin
