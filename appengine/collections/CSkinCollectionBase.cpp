#include "appengine/collections/CSkinCollectionBase.h"

#include "datamodel/actions/CModelRunScope.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/events/ICommand.h"
#include "core/events/NotificationScope.h"
#include "core/system/IThreadInvoker.h"
#include "core/serialization/IMessageLog.h"

#include <string>
#include <vector>

namespace Velk::AppEngine {

CSkinCollectionBase::CSkinCollectionBase(const char* id)
    : m_id(id ? id : "")
    , m_prefix("item")
{
}

struct CSkinCollectionBase::SLeaving
{
    std::vector<std::unique_ptr<Velk::DataModel::ICollectionItem>> items;
    bool posted = false;

    // Deletes them unless a run or a notification is still in progress.
    void Release()
    {
        if (Velk::DataModel::Objects::CModelRunScope::IsAnyRunning() || Velk::Core::CNotificationScope::IsAnyInProgress())
            return;
        // Moved out first: an item's destructor may come back here.
        auto gone = std::move(items);
        items.clear();
        gone.clear();
    }
};

namespace {

// Deletes the leaving items once the runs that removed them are over.
class CReleaseLeavingCommand : public Velk::Core::ICommand
{
public:
    explicit CReleaseLeavingCommand(std::weak_ptr<CSkinCollectionBase::SLeaving> leaving)
        : m_leaving(std::move(leaving))
    {
    }
    void Execute() override
    {
        if (auto leaving = m_leaving.lock()) {
            leaving->posted = false;
            leaving->Release();
        }
    }

private:
    std::weak_ptr<CSkinCollectionBase::SLeaving> m_leaving;
};

} // namespace

CSkinCollectionBase::~CSkinCollectionBase()
{
    m_leaving.reset();
    if (!m_factory)
        return;
    // Items go newest first, each disconnected before it is destroyed.
    Disconnect();
    m_factory->BeginUpdate();
    for (int i = m_factory->GetCount() - 1; i >= 0; --i)
        delete m_factory->DetachItem(i);
    m_factory->Shrink(-m_factory->GetCount());
    m_factory->EndUpdate(false);
    m_factory.reset();
}

void CSkinCollectionBase::AddItemAttributes(Velk::Containers::CNamedAttributes& /*attributes*/, int /*index*/) {}

bool CSkinCollectionBase::PrepareSources()
{
    return true;
}

void CSkinCollectionBase::SetItemFactory(ISkinCollectionItemFactory* factory)
{
    m_factory.reset(factory);
    Update();
}

void CSkinCollectionBase::SetCountLimits(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

int CSkinCollectionBase::ClampCount(int count) const
{
    if (m_minimum >= 0 && count < m_minimum)
        count = m_minimum;
    if (m_maximum >= 0 && count > m_maximum)
        count = m_maximum;
    if (count < 0)
        count = 0;
    if (count > kMaxItemCount) {
        if (m_log) {
            const std::string text = std::string(m_id.GetString()) + ": a count of " + std::to_string(count) +
                                     " is above the ceiling of " + std::to_string(kMaxItemCount) +
                                     " items; the collection keeps " + std::to_string(kMaxItemCount) + ".";
            m_log->Log(1, text.c_str(), 0);
        }
        count = kMaxItemCount;
    }
    return count;
}

void CSkinCollectionBase::BeginFactoryUpdate()
{
    if (!m_updating) {
        m_updating = true;
        m_factory->BeginUpdate();
    }
}

void CSkinCollectionBase::EndFactoryUpdate(bool update)
{
    m_factory->EndUpdate(update);
    m_updating = false;
}

void CSkinCollectionBase::Update()
{
    if (!m_factory)
        return;
    // A count set while items are made or dropped (by a link from an item's
    // own value, by a listener of the change) is applied once this pass is
    // over, never inside it.
    if (m_changingItems)
        return;
    m_changingItems = true;
    int pass = 0;
    for (; pass < kMaxUpdatePasses && m_factory->GetCount() != m_targetCount; ++pass)
        ApplyTargetCount();
    m_changingItems = false;
    if (m_factory->GetCount() != m_targetCount) {
        if (m_log) {
            const std::string text = std::string(m_id.GetString()) + ": the count changed again while its items " +
                                     "were made or dropped, " + std::to_string(pass) + " times; it stays at " +
                                     std::to_string(m_factory->GetCount()) + ".";
            m_log->Log(1, text.c_str(), 0);
        }
        m_targetCount = m_factory->GetCount();
    }
    ReleaseLeaving();
}

void CSkinCollectionBase::ApplyTargetCount()
{
    const int n = m_factory->GetCount();
    const int t = m_targetCount;
    m_countChanging.Notify(t);
    BeginFactoryUpdate();
    m_factory->Reserve(t - n);
    if (n < t) {
        const std::string prefix(m_prefix.GetString());
        const std::string idKey = prefix + "_id";
        const std::string indexKey = prefix + "_index";
        for (int i = n; i < t; ++i) {
            const std::string itemId = std::string(m_id.GetString()) + "[" + std::to_string(i) + "]";
            Velk::Containers::CNamedAttributes attributes;
            attributes.SetValue(idKey.c_str(), itemId.c_str());
            attributes.SetValue(indexKey.c_str(), std::to_string(i).c_str());
            AddItemAttributes(attributes, i);
            m_factory->CreateItem(i, itemId.c_str(), attributes);
        }
    } else {
        // Every leaving item lets go of the others before any of them goes.
        for (int i = t; i < n; ++i)
            if (Velk::DataModel::ICollectionItem* item = m_factory->GetItem(i))
                if (auto* disconnect = dynamic_cast<Velk::Core::IDisconnect*>(item))
                    disconnect->Disconnect();
        if (!m_leaving)
            m_leaving = std::make_shared<SLeaving>();
        for (int i = t; i < n; ++i)
            m_leaving->items.emplace_back(m_factory->DetachItem(i));
    }
    m_factory->Shrink(t - n);
    EndFactoryUpdate(true);
    m_changed.Notify();
}

void CSkinCollectionBase::ReleaseLeaving()
{
    if (!m_leaving || m_leaving->items.empty())
        return;
    // Whatever removed them may be an item's own widget, value, timer or
    // run, still on the stack: they go from the thread's queue, once
    // nothing of theirs runs.
    if (m_invoker && !m_leaving->posted) {
        auto* release = new CReleaseLeavingCommand(m_leaving);
        m_leaving->posted = m_invoker->Post(release, true);
        if (!m_leaving->posted)
            delete release;
    }
    if (!m_leaving->posted)
        m_leaving->Release();
}

Velk::DataModel::ICollectionItem* CSkinCollectionBase::GetItem(int index) const
{
    if (!m_factory || index < 0 || index >= m_factory->GetCount())
        return nullptr;
    return m_factory->GetItem(index);
}

bool CSkinCollectionBase::PreCompile()
{
    if (m_prototype)
        return true;
    m_prototype = true;
    const bool sources = PrepareSources();
    const std::string prefix(m_prefix.GetString());
    const std::string itemId = std::string(m_id.GetString()) + "[]";
    Velk::Containers::CNamedAttributes attributes;
    attributes.SetValue((prefix + "_id").c_str(), itemId.c_str());
    attributes.SetValue((prefix + "_index").c_str(), "0");
    AddItemAttributes(attributes, -1);
    bool created = true;
    if (m_factory) {
        m_factory->BeginUpdate();
        m_factory->Reserve(1);
        created = m_factory->CreatePrototypeItem(0, itemId.c_str(), attributes);
        m_factory->Shrink(1);
        m_factory->EndUpdate(false);
    }
    return sources && created;
}

void CSkinCollectionBase::DisconnectPrototypeItem()
{
    if (!m_prototype || !m_factory || m_factory->GetCount() < 1)
        return;
    if (auto* disconnect = dynamic_cast<Velk::Core::IDisconnect*>(m_factory->GetItem(0)))
        disconnect->Disconnect();
}

void CSkinCollectionBase::ReleasePrototypeItem()
{
    if (m_prototype && m_factory && m_factory->GetCount() > 0) {
        m_factory->BeginUpdate();
        delete m_factory->DetachItem(0);
        m_factory->Shrink(-1);
        m_factory->EndUpdate(true);
    }
    m_prototype = false;
}

void CSkinCollectionBase::DisconnectItemsFrom(int first)
{
    for (int i = first; i < m_factory->GetCount(); ++i)
        if (auto* disconnect = dynamic_cast<Velk::Core::IDisconnect*>(m_factory->GetItem(i)))
            disconnect->Disconnect();
}

void CSkinCollectionBase::Disconnect()
{
    if (m_factory) {
        BeginFactoryUpdate();
        DisconnectItemsFrom(0);
        EndFactoryUpdate(true);
    }
    m_state = 0;
}

} // namespace Velk::AppEngine
