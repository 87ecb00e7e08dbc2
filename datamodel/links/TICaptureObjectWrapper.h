#pragma once

#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/links/IDisconnect.h"

namespace Velk::DataModel {

// Capture objects whose value comes from other objects, which Disconnect drops.
template <class T, class TInfo>
class TIConstCaptureObjectWrapper : public virtual TIConstCaptureObject<T, TInfo>, public virtual Velk::Core::IDisconnect
{
public:
    ~TIConstCaptureObjectWrapper() override = default;
};

template <class T, class TInfo>
class TICaptureObjectWrapper : public virtual TICaptureObject<T, TInfo>, public virtual Velk::Core::IDisconnect
{
public:
    ~TICaptureObjectWrapper() override = default;
};

} // namespace Velk::DataModel
