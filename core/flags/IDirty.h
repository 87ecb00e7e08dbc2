#pragma once

namespace Velk::Core {

// One change flag: set by the writer of a value, cleared by its reader.
class IDirty
{
public:
    virtual bool IsDirty() const = 0;
    virtual void ResetDirty() = 0;
    virtual void SetDirty() = 0;
    virtual ~IDirty() {}
};

// A plain flag, clear when new; copies take the flag. Final, so that lists of them are
// read without virtual calls.
class CDirty final : public IDirty
{
public:
    CDirty() = default;
    explicit CDirty(bool dirty) : m_dirty(dirty) {}
    CDirty(const CDirty& other) : IDirty(), m_dirty(other.m_dirty) {}
    CDirty& operator=(const CDirty& other)
    {
        m_dirty = other.m_dirty;
        return *this;
    }

    bool IsDirty() const override { return m_dirty; }
    void ResetDirty() override { m_dirty = false; }
    void SetDirty() override { m_dirty = true; }

private:
    bool m_dirty = false;
};

} // namespace Velk::Core
