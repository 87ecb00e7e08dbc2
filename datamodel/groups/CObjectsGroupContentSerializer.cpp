#include "datamodel/groups/CObjectsGroupContentSerializer.h"

#include "core/serialization/IDataHolder.h"
#include "datamodel/groups/IObjectsGroup.h"
#include "datamodel/persistence/MetaDataSerialization.h"
#include "datamodel/persistence/SerializationText.h"
#include "datamodel/runtime/CDepthGuard.h"

namespace Velk::DataModel {

namespace {

// Groups may hold groups; one that holds itself (directly or through others)
// must not recurse without end, whatever a source holds or lacks.
constexpr int kMaxGroupNesting = 32;
thread_local int t_groupNesting = 0;

} // namespace

bool CObjectsGroupContentSerializer::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    Velk::Runtime::CDepthGuard nesting(t_groupNesting, kMaxGroupNesting);
    if (nesting.TooDeep())
        return false;
    return m_group && SaveObjects(stream, m_group->GetConstObjects(), m_policy);
}

bool CObjectsGroupContentDeSerializer::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    m_done = true;
    Velk::Runtime::CDepthGuard nesting(t_groupNesting, kMaxGroupNesting);
    if (m_group && !nesting.TooDeep())
        LoadObjects(stream, m_group->GetObjects(), m_policy);
    return true;
}

bool CObjectsGroupContentValueSerializer::Serialize(Velk::Serialization::IWriteDataHolder& holder) const
{
    CObjectsGroupContentSerializer content(m_constGroup, m_policy);
    return holder.SetObject(content);
}

CObjectsGroupContentValueDeSerializer::CObjectsGroupContentValueDeSerializer(IObjectsGroup* group,
                                                                             const IDataModelPersistencyPolicy* policy)
    : CObjectsGroupContentValueSerializer(group, policy)
    , m_group(group)
{
}

bool CObjectsGroupContentValueDeSerializer::DeSerialize(const Velk::Serialization::IReadDataHolder& holder)
{
    CObjectsGroupContentDeSerializer content(m_group, m_policy);
    const bool result = holder.GetObject(content);
    if (!content.IsDone()) {
        Velk::Serialization::CEmptyDataObject empty(holder.GetContext(), holder.IsIncremental());
        content.DeSerializeFrom(empty);
    }
    // A partial source without the group leaves it as it is: not a failure,
    // as for every other value.
    return result || holder.IsIncremental();
}

} // namespace Velk::DataModel
