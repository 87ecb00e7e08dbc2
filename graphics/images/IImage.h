#pragma once

#include "core/geometry/C2DSize.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>

namespace Velk::Graphics {

// A read-only view of a bitmap handle.
class IImage
{
public:
    virtual HBITMAP GetHandle() const = 0;
    virtual HBITMAP GetHandle() = 0;
    virtual Velk::Core::C2DSize GetSize() const = 0;
    virtual int GetBitsPerPixel() const = 0;
    virtual ~IImage() = default;
};

class ISharedImage : public virtual IImage
{
public:
    virtual ISharedImage* Clone() const = 0;
    virtual ISharedImage* Clone() = 0;
    virtual int32_t GetReferenceCount() const = 0;
};

} // namespace Velk::Graphics
