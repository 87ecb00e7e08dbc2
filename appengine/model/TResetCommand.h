#pragma once

#include "core/events/ICommand.h"
#include "datamodel/groups/IObjectsGroup.h"
#include "datamodel/objects/DefaultValueOf.h"
#include "datamodel/objects/ICurveInfo.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/runtime/CDepthGuard.h"
#include "datamodel/runtime/CollectNames.h"

#include <string>
#include <type_traits>

namespace Velk::AppEngine {

namespace Detail {

// Groups may hold groups, also (through a hostile skin) themselves.
inline constexpr int kMaxResetGroupDepth = 32;

template <class T>
void ResetToDefault(T& object)
{
    object.SetValue(DataModel::Objects::DefaultValueOf(object.GetInfo()));
}

inline void ResetGroup(const DataModel::IConstObjectsGroup& group, int& depth)
{
    Velk::Runtime::CDepthGuard guard(depth, kMaxResetGroupDepth);
    if (guard.TooDeep())
        return;
    using namespace DataModel::ModelFaces;
    const Velk::Runtime::IConstDynamicObjectsDictionary& members = group.GetConstObjects();
    for (const std::string& name : Velk::Runtime::CollectNames(members.GetNames())) {
        Velk::Runtime::IDynamicObject* member = members.GetObject(name.c_str());
        if (auto* nested = Query<DataModel::IObjectsGroup>(member))
            ResetGroup(*nested, depth);
        else if (auto* nestedConst = Query<DataModel::IConstObjectsGroup>(member))
            ResetGroup(*nestedConst, depth);
        else if (auto* param = Query<IParam>(member))
            ResetToDefault(*param);
        else if (auto* string = Query<IString>(member))
            ResetToDefault(*string);
        else if (auto* custom = Query<ICustom>(member))
            ResetToDefault(*custom);
        else if (auto* curve = Query<ICurve>(member))
            ResetToDefault(*curve);
        else if (auto* surface = Query<ISurface>(member))
            ResetToDefault(*surface);
    }
}

} // namespace Detail

// The command of an object's ".ResetValue" action: sets the value to the
// default of the object's description; a group resets its members, nested
// groups included.
template <class T>
class TResetCommand : public Velk::Core::ICommand
{
public:
    explicit TResetCommand(T* object)
        : m_object(object)
    {
    }

    void Execute() override
    {
        if (!m_object)
            return;
        if constexpr (std::is_base_of_v<DataModel::IConstObjectsGroup, T>) {
            int depth = 0;
            Detail::ResetGroup(*m_object, depth);
        } else {
            Detail::ResetToDefault(*m_object);
        }
    }

private:
    T* m_object;
};

} // namespace Velk::AppEngine
