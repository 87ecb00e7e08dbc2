#pragma once

namespace Velk::Core {

// An object that follows one other object of type T (not owned).
template <class T>
class TIConnect
{
public:
    virtual void Connect(T* object) = 0;
    virtual ~TIConnect() = default;
};

} // namespace Velk::Core
