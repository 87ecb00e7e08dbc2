#pragma once

namespace Velk::Core {

class IEventProvider;

// Where the listeners of a value's real changes register.
class IValueChangedEventProvider
{
public:
    virtual IEventProvider& GetValueChangedEventProvider() const = 0;
    virtual ~IValueChangedEventProvider() = default;
};

template <class T>
class TIConstValue : public virtual IValueChangedEventProvider
{
public:
    virtual T GetValue() const = 0;
    ~TIConstValue() override = default;
};

template <class T>
class TIValue : public virtual TIConstValue<T>
{
public:
    virtual void SetValue(T value) = 0;
    ~TIValue() override = default;
};

} // namespace Velk::Core
