#pragma once

#include "core/events/TIArgCommand.h"
#include "datamodel/capture/ICustomPropertyAdapter.h"
#include "datamodel/links/TIConnect.h"
#include "datamodel/objects/IDynamicPropertyValue.h"

namespace Velk::DataModel::Objects {

// Prepares the values of one custom property: connected to the property's
// description, then run on each value (null allowed) before it is stored.
class ICustomPropertyInit : public virtual Velk::Core::TIConnect<const IConstCustomPropertyInfo>,
                            public virtual Velk::Core::TIArgCommand<IDynamicPropertyValue*>
{
public:
    ~ICustomPropertyInit() override = default;
};

} // namespace Velk::DataModel::Objects
