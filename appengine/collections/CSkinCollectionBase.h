#pragma once

#include "appengine/collections/ISkinCollectionItemFactory.h"
#include "core/containers/CCharString.h"
#include "core/events/CEventProvider.h"
#include "core/events/TArgEventProvider.h"
#include "datamodel/collections/ICollection.h"
#include "datamodel/links/IDisconnect.h"

#include <memory>

namespace Velk::Core {
class IMessageLog;
}

namespace Velk::Containers {
class CNamedAttributes;
}

namespace Velk::System {
class IThreadInvoker;
}

namespace Velk::AppEngine {

// A model object whose items are copies of a recorded piece of skin, built by
// its item factory: as many as its target count asks for. Changed on the
// thread that owns the skin model; nothing is locked.
class CSkinCollectionBase : public virtual Velk::Core::IDisconnect, public virtual Velk::DataModel::IConstCollection
{
public:
    // Counts come from presets and model files: no collection holds more items.
    static constexpr int kMaxItemCount = 1024;

    explicit CSkinCollectionBase(const char* id);
    ~CSkinCollectionBase() override;
    CSkinCollectionBase(const CSkinCollectionBase&) = delete;
    CSkinCollectionBase& operator=(const CSkinCollectionBase&) = delete;

    virtual void AddItemAttributes(Velk::Containers::CNamedAttributes& attributes, int index);
    virtual bool PrepareSources();

    // Takes the factory and builds the items of the target count.
    void SetItemFactory(ISkinCollectionItemFactory* factory);
    ISkinCollectionItemFactory* GetItemFactory() const { return m_factory.get(); }
    // A negative bound is not applied.
    void SetCountLimits(int minimum, int maximum);
    void SetItemNamePrefix(const char* prefix) { m_prefix = prefix ? prefix : ""; }
    const char* GetItemNamePrefix() const { return m_prefix.GetString(); }
    const char* GetId() const { return m_id.GetString(); }
    // Where a count above the ceiling is reported (not owned, may be null).
    void SetMessageLog(Velk::Core::IMessageLog* log) { m_log = log; }
    // Where the deletion of removed items is posted (the model's thread; not
    // owned, may be null: then they go at once when no run or notification
    // is in progress, else at the next change of the count made outside
    // one, or with the collection).
    void SetThreadInvoker(Velk::System::IThreadInvoker* invoker) { m_invoker = invoker; }
    // Items removed from the collection (one of theirs may be on the stack),
    // deleted once none is.
    struct SLeaving;
    // Passes of one update when the count keeps changing while items are
    // made or dropped.
    static constexpr int kMaxUpdatePasses = 16;

    // Creates or destroys items until the factory has the target count.
    void Update();
    void DisconnectPrototypeItem();
    void ReleasePrototypeItem();
    bool HasPrototypeItem() const { return m_prototype; }

    // IConstCount: the target count.
    int32_t GetCount() const override { return m_targetCount; }
    // IConstCollection
    Velk::Core::TIArgEventProvider<int>& GetCountChangingEventProvider() const override { return m_countChanging; }
    Velk::Core::IEventProvider& GetChangedEventProvider() const override { return m_changed; }
    Velk::DataModel::ICollectionItem* GetItem(int index) const override;
    bool PreCompile() override;
    // IDisconnect
    void Disconnect() override;

protected:
    // The count within the bounds and the ceiling.
    int ClampCount(int count) const;
    void SetTargetCount(int count) { m_targetCount = count; }
    void BeginFactoryUpdate();
    void EndFactoryUpdate(bool update);
    void DisconnectItemsFrom(int first);

    int m_state = 0;

private:
    void ApplyTargetCount();
    void ReleaseLeaving();

    int m_targetCount = 0;
    Velk::Core::CCharString m_id;
    Velk::Core::CCharString m_prefix;
    std::unique_ptr<ISkinCollectionItemFactory> m_factory;
    bool m_prototype = false;
    mutable Velk::Core::TArgEventProvider<int> m_countChanging;
    mutable Velk::Core::CEventProvider m_changed;
    bool m_updating = false;
    bool m_changingItems = false;
    int m_minimum = 0;
    int m_maximum = -1;
    Velk::Core::IMessageLog* m_log = nullptr;
    Velk::System::IThreadInvoker* m_invoker = nullptr;
    std::shared_ptr<SLeaving> m_leaving;
};

} // namespace Velk::AppEngine
