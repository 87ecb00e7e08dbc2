#pragma once

#include "datamodel/capture/TICaptureObject.h"

namespace Velk::DataModel {

// Makes copies of a value that another thread owns: CreateValue returns a
// new value the caller owns (an array-new string, or an object destroyed
// through its virtual destructor).
template <class T>
class TIConstValueFactory
{
public:
    virtual T CreateValue() const = 0;
    virtual ~TIConstValueFactory() = default;
};

// For string values the factory's result is a new text the caller frees.
template <>
class TIConstValueFactory<const char*>
{
public:
    virtual char* CreateValue() const = 0;
    virtual ~TIConstValueFactory() = default;
};

template <class T>
class TIValueFactory : public virtual TIConstValueFactory<T>
{
public:
    virtual void SetValue(T value) = 0;
    ~TIValueFactory() override = default;
};

// A described object of another thread, read through value copies: its
// events, capture state and description as a capture object has them.
template <class T, class TInfo>
class TIConstCaptureObjectFactory : public virtual TIConstValueFactory<T>,
                                    public virtual Velk::Core::IValueChangedEventProvider,
                                    public virtual Velk::Core::IConstCapture
{
public:
    virtual const TInfo& GetInfo() const = 0;
    virtual const TInfo& GetConstInfo() const = 0;
    virtual char* GetValueAsText() const = 0;
    ~TIConstCaptureObjectFactory() override = default;
};

template <class T, class TInfo>
class TICaptureObjectFactory : public virtual TIConstCaptureObjectFactory<T, TInfo>,
                               public virtual TIValueFactory<T>,
                               public virtual Velk::Core::ICapture
{
public:
    virtual void SetValueFromText(const char* text) = 0;
    ~TICaptureObjectFactory() override = default;
};

} // namespace Velk::DataModel
