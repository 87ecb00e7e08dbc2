#pragma once

#include "datamodel/capture/TICaptureObject.h"

namespace Velk::DataModel {

// Brings a proxy's copy of another thread's object up to date on the
// proxy's own thread.
class IProxyValueUpdate
{
public:
    // Delivers the changes reported since the last call.
    virtual void Update() = 0;
    // While detached, the proxy neither contacts its source nor notifies;
    // the reports keep collecting.
    virtual void SetAttached(bool attached) = 0;
    // Another name of SetAttached: while false, nothing is fetched or reported.
    void EnableUpdates(bool enabled) { SetAttached(enabled); }
    virtual ~IProxyValueUpdate() = default;
};

// A read-only capture object seen through a proxy.
template <class TIConstObject>
class TIConstCaptureObjectProxy : public virtual TIConstObject, public virtual IProxyValueUpdate
{
public:
    ~TIConstCaptureObjectProxy() override = default;
};

// A writable capture object seen through a proxy.
template <class TIConstObject, class TIObject>
class TICaptureObjectProxy : public virtual TIConstCaptureObjectProxy<TIConstObject>, public virtual TIObject
{
public:
    ~TICaptureObjectProxy() override = default;
};

} // namespace Velk::DataModel
