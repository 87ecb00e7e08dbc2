#pragma once

#include "core/runtime/CDynamicObject.h"
#include "datamodel/capture/ICustomPropertyAdapter.h"
#include "datamodel/persistence/IDataModelPersistencyPolicy.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"

namespace Velk::System {
class IThreadInvoker;
}

namespace Velk::DataModel {

namespace Objects {
class IConstAction;
}
class IConstCollection;
class ICollection;

// Wraps model values in dynamic objects that answer their faces by interface
// id, with the serializers, file loader and saver they need. The `owned` flag
// applies to the main entry only (for writable kinds, the read-only view);
// every other entry points into the same object, and auxiliary objects made
// here die with the dynamic object. The entry count is a size hint.
class CModelDynamicObjectFactory
{
public:
    // None of the three is owned; all may be null.
    CModelDynamicObjectFactory(const IDataModelPersistencyPolicy* policy = nullptr,
                               Objects::ICustomPropertyAdapterSource* adapterSource = nullptr,
                               Velk::System::IThreadInvoker* invoker = nullptr)
        : m_policy(policy)
        , m_adapterSource(adapterSource)
        , m_invoker(invoker)
    {
    }

    using CDynamicObject = Velk::Runtime::CDynamicObject;

    CDynamicObject* Create(const ModelFaces::IConstParam* object, bool owned, int extraEntries = 0) const;
    CDynamicObject* Create(const ModelFaces::IConstString* object, bool owned, int extraEntries = 0) const;
    CDynamicObject* Create(const ModelFaces::IConstCurve* object, bool owned, int extraEntries = 0) const;
    CDynamicObject* Create(const ModelFaces::IConstSurface* object, bool owned, int extraEntries = 0) const;
    CDynamicObject* Create(const ModelFaces::IConstCustom* object, bool owned, int extraEntries = 0) const;
    CDynamicObject* CreateWithSaver(const ModelFaces::IConstCustom* object, bool owned, int extraEntries = 0) const;
    CDynamicObject* Create(ModelFaces::IParam* object, bool owned, int extraEntries = 0) const;
    CDynamicObject* Create(ModelFaces::IString* object, bool owned, int extraEntries = 0) const;
    CDynamicObject* Create(ModelFaces::ICurve* object, bool owned, int extraEntries = 0) const;
    CDynamicObject* Create(ModelFaces::ISurface* object, bool owned, int extraEntries = 0) const;
    CDynamicObject* Create(ModelFaces::ICustom* object, bool owned, int extraEntries = 0) const;
    CDynamicObject* Create(const IConstObjectsGroup* group, bool owned, int extraEntries = 0) const;
    CDynamicObject* Create(IObjectsGroup* group, bool owned, int extraEntries = 0) const;
    CDynamicObject* Create(const Objects::IConstAction* action, bool owned, int extraEntries = 0) const;
    CDynamicObject* Create(const IConstCollection* collection, bool owned, int extraEntries = 0) const;
    CDynamicObject* Create(ICollection* collection, bool owned, int extraEntries = 0) const;

    // The same, seen as the dynamic object.
    template <class T>
    Velk::Runtime::IDynamicObject* CreateDynamicObject(T* object, bool owned, int extraEntries = 0) const
    {
        return Create(object, owned, extraEntries);
    }

    const IDataModelPersistencyPolicy* GetPersistencyPolicy() const { return m_policy; }

private:
    template <class C>
    CDynamicObject* CreateConstValue(const C* object, bool owned, int extraEntries, bool withSaver) const;
    template <class C>
    CDynamicObject* CreateValue(C* object, bool owned, int extraEntries) const;

    const IDataModelPersistencyPolicy* m_policy;
    Objects::ICustomPropertyAdapterSource* m_adapterSource;
    Velk::System::IThreadInvoker* m_invoker;
};

} // namespace Velk::DataModel
