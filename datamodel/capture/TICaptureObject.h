#pragma once

#include "datamodel/capture/ICapture.h"
#include "datamodel/capture/TIValue.h"

namespace Velk::DataModel {

template <class T>
class TIConstCaptureValue : public virtual Velk::Core::TIConstValue<T>, public virtual Velk::Core::IConstCapture
{
public:
    ~TIConstCaptureValue() override = default;
};

template <class T>
class TICaptureValue : public virtual Velk::Core::TIValue<T>,
                       public virtual TIConstCaptureValue<T>,
                       public virtual Velk::Core::ICapture
{
public:
    ~TICaptureValue() override = default;
};

// The live value of a described model object, read-only. T is the value type
// (double, const char*, or a const reference to the value object); TInfo the
// read-only description.
template <class T, class TInfo>
class TIConstCaptureObject : public virtual TIConstCaptureValue<T>
{
public:
    virtual const TInfo& GetInfo() const = 0;
    // The same description as GetInfo.
    virtual const TInfo& GetConstInfo() const = 0;
    // A new text (array new) that the caller frees; may be null for a string
    // value that holds null.
    virtual char* GetValueAsText() const = 0;
    ~TIConstCaptureObject() override = default;
};

template <class T, class TInfo>
class TICaptureObject : public virtual TIConstCaptureObject<T, TInfo>, public virtual TICaptureValue<T>
{
public:
    // Text that does not parse (or a kind without a text form) changes nothing.
    virtual void SetValueFromText(const char* text) = 0;
    ~TICaptureObject() override = default;
};

} // namespace Velk::DataModel
