#pragma once

#include "core/events/CEventProvider.h"
#include "core/ownership/TOwnership.h"
#include "datamodel/objects/INamedObjectsFactory.h"
#include "datamodel/objects/IObjectInfo.h"

namespace Velk::DataModel {

// Name, comment, optional metadata factory and change events of a model object.
// Copying a description never copies its listeners.
class CObjectInfo : public virtual IObjectInfo
{
public:
    using Factory = Velk::Runtime::IClonableNamedObjectsFactory;

    CObjectInfo(const char* name = nullptr, const char* comment = nullptr, const Factory* metaDataFactory = nullptr);
    CObjectInfo(const CObjectInfo& other);
    explicit CObjectInfo(const IConstObjectInfo& other);
    CObjectInfo& operator=(const CObjectInfo& other);
    ~CObjectInfo() override;

    // IConstObjectInfo
    const char* GetName() const override;
    const char* GetComment() const override;
    const Factory* GetMetaDataFactory() const override;
    Velk::Core::IEventProvider* GetEventProvider() const override;

    // IObjectInfo
    void SetName(const char* name) override;
    void SetComment(const char* comment) override;
    void SetMetaDataFactory(const Factory* factory) override;
    void CopyFrom(const IConstObjectInfo* source) override;

    // Copies name and comment only, one notification.
    virtual void Assign(const IConstObjectInfo& other);
    // Name, comment and metadata factory, one notification.
    virtual void Assign(const CObjectInfo& other);
    virtual bool IsEqual(const IConstObjectInfo& other) const;

    // Stores the factory itself with the given ownership.
    void SetMetaDataFactory(const Factory* factory, bool owned);

protected:
    void NotifyChange() const;
    // Copies name, comment and a clone of the factory without notifying.
    void CopyObjectInfo(const IConstObjectInfo& source);
    // Copies name and comment without notifying.
    void CopyNameAndComment(const IConstObjectInfo& source);

private:
    void ReplaceFactory(const Factory* factory, bool owned);

    mutable Velk::Core::CEventProvider m_events;
    char* m_name = nullptr;
    char* m_comment = nullptr;
    Velk::Core::TOwnership<const Factory> m_metaDataFactory;
};

} // namespace Velk::DataModel
