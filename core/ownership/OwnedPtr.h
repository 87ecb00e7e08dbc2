#pragma once

namespace Velk::Core {

// Holder policy of counted items: owns an X and deletes it with the item.
template <class X>
class OwnedPtr
{
public:
    explicit OwnedPtr(X* object = nullptr)
        : m_object(object)
    {
    }
    OwnedPtr(const OwnedPtr&) = delete;
    OwnedPtr& operator=(const OwnedPtr&) = delete;
    ~OwnedPtr() { delete m_object; }

    X* Get() const { return m_object; }

private:
    X* m_object;
};

} // namespace Velk::Core
