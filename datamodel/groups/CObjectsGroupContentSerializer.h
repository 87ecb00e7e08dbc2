#pragma once

#include "core/serialization/IValueSerialize.h"
#include "core/serialization/ISerialize.h"
#include "datamodel/persistence/IDataModelPersistencyPolicy.h"

namespace Velk::DataModel {

class IConstObjectsGroup;
class IObjectsGroup;

// The members of a group, each with its ".meta" entry and its value, written
// into one data object.
class CObjectsGroupContentSerializer : public virtual Velk::Serialization::ISerialize
{
public:
    CObjectsGroupContentSerializer(const IConstObjectsGroup* group, const IDataModelPersistencyPolicy* policy)
        : m_group(group)
        , m_policy(policy)
    {
    }
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;

private:
    const IConstObjectsGroup* m_group;
    const IDataModelPersistencyPolicy* m_policy;
};

// Loads the members (priority members first); never reports failure.
class CObjectsGroupContentDeSerializer : public virtual Velk::Serialization::IDeSerialize
{
public:
    CObjectsGroupContentDeSerializer(IObjectsGroup* group, const IDataModelPersistencyPolicy* policy)
        : m_group(group)
        , m_policy(policy)
    {
    }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;
    bool IsDone() const { return m_done; }

private:
    bool m_done = false;
    IObjectsGroup* m_group;
    const IDataModelPersistencyPolicy* m_policy;
};

// The group's value in one value slot: one nested object of members.
class CObjectsGroupContentValueSerializer : public virtual Velk::Serialization::IValueSerialize
{
public:
    CObjectsGroupContentValueSerializer(const IConstObjectsGroup* group, const IDataModelPersistencyPolicy* policy)
        : m_constGroup(group)
        , m_policy(policy)
    {
    }
    bool Serialize(Velk::Serialization::IWriteDataHolder& holder) const override;

protected:
    const IConstObjectsGroup* m_constGroup;
    const IDataModelPersistencyPolicy* m_policy;
};

class CObjectsGroupContentValueDeSerializer : public CObjectsGroupContentValueSerializer,
                                              public virtual Velk::Serialization::IValueSerializable
{
public:
    CObjectsGroupContentValueDeSerializer(IObjectsGroup* group, const IDataModelPersistencyPolicy* policy);
    bool Serialize(Velk::Serialization::IWriteDataHolder& holder) const override
    {
        return CObjectsGroupContentValueSerializer::Serialize(holder);
    }
    // A slot without an object reads like an empty content: members go back
    // to their defaults unless the source is partial.
    bool DeSerialize(const Velk::Serialization::IReadDataHolder& holder) override;

private:
    IObjectsGroup* m_group;
};

} // namespace Velk::DataModel
