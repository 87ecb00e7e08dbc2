#pragma once

#include "datamodel/links/CaptureLinkTypes.h"
#include "datamodel/links/TBaseCaptureObjectLink.h"

namespace Velk::DataModel::Objects {

// Plain copying links: the target's SetValue clones functions and property
// values and copies strings; the link keeps nothing.
class CCaptureCurveLink : public TCaptureObjectLink<IConstCaptureCurveObject, ICaptureCurveObject>
{
public:
    CCaptureCurveLink(IConstCaptureCurveObject* source = nullptr, ICaptureCurveObject* target = nullptr)
        : TCaptureObjectLink(source, target)
    {
    }
};

class CCaptureSurfaceLink : public TCaptureObjectLink<IConstCaptureSurfaceObject, ICaptureSurfaceObject>
{
public:
    CCaptureSurfaceLink(IConstCaptureSurfaceObject* source = nullptr, ICaptureSurfaceObject* target = nullptr)
        : TCaptureObjectLink(source, target)
    {
    }
};

class CCaptureStringLink : public TCaptureObjectLink<IConstCaptureStringObject, ICaptureStringObject>
{
public:
    CCaptureStringLink(IConstCaptureStringObject* source = nullptr, ICaptureStringObject* target = nullptr)
        : TCaptureObjectLink(source, target)
    {
    }
};

class CCaptureCustomPropertyLink
    : public TCaptureObjectLink<IConstCaptureCustomPropertyObject, ICaptureCustomPropertyObject>
{
public:
    CCaptureCustomPropertyLink(IConstCaptureCustomPropertyObject* source = nullptr,
                               ICaptureCustomPropertyObject* target = nullptr)
        : TCaptureObjectLink(source, target)
    {
    }
};

} // namespace Velk::DataModel::Objects
