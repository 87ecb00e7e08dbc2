#pragma once

namespace Velk::Core {
class IEventProvider;
}

namespace Velk::Runtime {
class IClonableNamedObjectsFactory;
}

namespace Velk::DataModel {

// Read-only view of an object description.
class IConstObjectInfo
{
public:
    virtual const char* GetName() const = 0;
    virtual const char* GetComment() const = 0;
    virtual const Velk::Runtime::IClonableNamedObjectsFactory* GetMetaDataFactory() const = 0;
    virtual Velk::Core::IEventProvider* GetEventProvider() const = 0;
    virtual ~IConstObjectInfo() = default;
};

class IObjectInfo : public virtual IConstObjectInfo
{
public:
    virtual void SetName(const char* name) = 0;
    virtual void SetComment(const char* comment) = 0;
    virtual void SetMetaDataFactory(const Velk::Runtime::IClonableNamedObjectsFactory* factory) = 0;
    virtual void CopyFrom(const IConstObjectInfo* source) = 0;
    ~IObjectInfo() override = default;
};

} // namespace Velk::DataModel
