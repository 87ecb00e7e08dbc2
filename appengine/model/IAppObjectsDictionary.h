#pragma once

#include "datamodel/runtime/IDynamicObjectsDictionary.h"

namespace Velk::Core {
class IMessageLog;
}

namespace Velk::AppEngine {

// The objects dictionary of a skin model: named dynamic objects, plus the
// message log that look-ups and duplicate identifiers report to (may be null).
class IConstAppObjectsDictionary : public virtual Velk::Runtime::IConstDynamicObjectsDictionary
{
public:
    // Returns the previous log.
    virtual Velk::Core::IMessageLog* SetMessageLog(Velk::Core::IMessageLog* log) = 0;
    virtual Velk::Core::IMessageLog* GetMessageLog() const = 0;
    ~IConstAppObjectsDictionary() override = default;
};

class IAppObjectsDictionary : public virtual IConstAppObjectsDictionary,
                              public virtual Velk::Runtime::IDynamicObjectsDictionary
{
public:
    ~IAppObjectsDictionary() override = default;
};

} // namespace Velk::AppEngine
