#pragma once

namespace Velk::DataModel {

// A list of model objects that the skin model builds. The model layer only
// carries collections in dynamic objects; their operations come with the skin
// model. Interface ids: Velk::Runtime::ModelInterfaceIds::kConstCollection and
// kCollection (datamodel/runtime/ModelTypeInfo.h).
class IConstCollection
{
public:
    virtual ~IConstCollection() = default;
};

class ICollection : public virtual IConstCollection
{
public:
    ~ICollection() override = default;
};

} // namespace Velk::DataModel
