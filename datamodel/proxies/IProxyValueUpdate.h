#pragma once

#include "datamodel/capture/TICaptureObject.h"

namespace Velk::DataModel {

// Brings a proxy's copy of another thread's object up to date on the
// proxy's own thread.
class IProxyValueUpdate
{
public:
    // Delivers the changes reported since the last call. Listeners are told
    // with no lock of the proxy's held.
    virtual void Update() = 0;
    // Reads the source now, reported or not (a change whose report is still
    // to come, as a restore's told after its locks): what the proxy shows is
    // the source's value when it returns, and a later report of that value
    // is no change. By default, Update.
    virtual void Refresh() { Update(); }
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
