#pragma once

#include "datamodel/objects/IObjectInfo.h"

namespace Velk::DataModel::Objects {

// A product's identity; its display name and comment are the description's.
class IConstProductInfo : public virtual Velk::DataModel::IConstObjectInfo
{
public:
    virtual const char* GetMakerName() const = 0;
    // The short name, or the display name when there is none.
    virtual const char* GetShortName() const = 0;
    virtual const char* GetVersion() const = 0;
    virtual const char* GetNotice() const = 0;
    ~IConstProductInfo() override = default;
};

} // namespace Velk::DataModel::Objects
