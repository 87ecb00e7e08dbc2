#pragma once

#include "core/events/CEventProvider.h"
#include "datamodel/capture/TCaptureObject.h"
#include "datamodel/objects/CStringInfo.h"

namespace Velk::DataModel::Objects {

// A text value (single thread). Null is a valid value, distinct from "".
class CCaptureString : public virtual TCaptureObject<IConstStringInfo, CStringInfo, Velk::Core::CEventProvider>
{
public:
    // Holds a copy of the text; "" for null.
    explicit CCaptureString(const char* text = nullptr);
    ~CCaptureString() override;

    void ApplyValue(const char* value) override;

protected:
    // Stores the text without notifying; derived values may store elsewhere.
    virtual void StoreTextQuietly(const char* value);
};

} // namespace Velk::DataModel::Objects
