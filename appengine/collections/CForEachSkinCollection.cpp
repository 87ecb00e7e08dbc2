#include "appengine/collections/CForEachSkinCollection.h"

#include "core/attributes/CNamedAttributes.h"

#include <algorithm>
#include <climits>

namespace Velk::AppEngine {

CForEachSkinCollection::CForEachSkinCollection(const char* id)
    : CSkinCollectionBase(id)
    , m_countChangingCommand(this, &CForEachSkinCollection::OnSourceCountChanging)
    , m_changedCommand(this, &CForEachSkinCollection::OnSourceChanged)
{
}

CForEachSkinCollection::~CForEachSkinCollection()
{
    LeaveSources();
}

void CForEachSkinCollection::AddSource(const char* name, Velk::DataModel::IConstCollection& source)
{
    m_sources.push_back({name ? name : "", &source});
    source.GetCountChangingEventProvider().AddListener(&m_countChangingCommand);
    source.GetChangedEventProvider().AddListener(&m_changedCommand);
    RecomputeTarget();
    Update();
}

void CForEachSkinCollection::RecomputeTarget()
{
    int smallest = INT_MAX;
    for (const SSource& source : m_sources)
        smallest = std::min(smallest, int(source.source->GetCount()));
    if (m_sources.empty() || smallest < 0)
        smallest = 0;
    SetTargetCount(ClampCount(smallest));
}

void CForEachSkinCollection::OnSourceCountChanging(int count)
{
    ISkinCollectionItemFactory* factory = GetItemFactory();
    if (!factory || count >= factory->GetCount())
        return;
    // Our items of the leaving indexes still use the source's items.
    BeginFactoryUpdate();
    DisconnectItemsFrom(std::max(count, 0));
    EndFactoryUpdate(false);
}

void CForEachSkinCollection::OnSourceChanged()
{
    RecomputeTarget();
    Update();
}

void CForEachSkinCollection::AddItemAttributes(Velk::Containers::CNamedAttributes& attributes, int index)
{
    const std::string key = std::string("_") + GetItemNamePrefix() + "_id";
    const std::string suffix = index < 0 ? "[]" : "[" + std::to_string(index) + "]";
    for (const SSource& source : m_sources)
        attributes.SetValue((source.name + key).c_str(), (source.name + suffix).c_str());
}

bool CForEachSkinCollection::PrepareSources()
{
    bool result = true;
    for (const SSource& source : m_sources)
        result = source.source->PreCompile() && result;
    return result;
}

void CForEachSkinCollection::LeaveSources()
{
    for (const SSource& source : m_sources) {
        source.source->GetCountChangingEventProvider().RemoveListener(&m_countChangingCommand);
        source.source->GetChangedEventProvider().RemoveListener(&m_changedCommand);
    }
    m_sources.clear();
}

void CForEachSkinCollection::Disconnect()
{
    CSkinCollectionBase::Disconnect();
    LeaveSources();
}

} // namespace Velk::AppEngine
