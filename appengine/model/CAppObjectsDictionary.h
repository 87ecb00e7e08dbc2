#pragma once

#include "appengine/model/IAppObjectsDictionary.h"
#include "datamodel/runtime/CDynamicObjectsDictionary.h"

namespace Velk::AppEngine {

// A dynamic objects dictionary that reports a refused duplicate identifier to
// its message log.
class CAppObjectsDictionary : public virtual IAppObjectsDictionary
{
public:
    explicit CAppObjectsDictionary(Velk::Core::IMessageLog* log = nullptr);
    ~CAppObjectsDictionary() override;
    CAppObjectsDictionary(const CAppObjectsDictionary&) = delete;
    CAppObjectsDictionary& operator=(const CAppObjectsDictionary&) = delete;

    // Takes the entry out without deleting its object (see
    // CDynamicObjectsDictionary::DetachObject).
    virtual Velk::Runtime::IDynamicObject* DetachObject(const char* name, bool& wasOwned);

    // IConstAppObjectsDictionary
    Velk::Core::IMessageLog* SetMessageLog(Velk::Core::IMessageLog* log) override;
    Velk::Core::IMessageLog* GetMessageLog() const override { return m_log; }

    // IConstDynamicObjectsDictionary
    Velk::Runtime::IDynamicObject* GetObject(const char* name) const override;
    Velk::Containers::IIterator<Velk::Runtime::IDynamicObject>* GetObjects() const override;
    Velk::Containers::IConstIterator<Velk::Runtime::IDynamicObject>* GetConstObjects() const override;
    Velk::Containers::IConstValueIterator<const char*>* GetNames() const override;
    EntryEventProvider* GetAddedEventProvider() const override;
    EntryEventProvider* GetRemovedEventProvider() const override;

    // IDynamicObjectsDictionary
    void Clear() override;
    bool AddObject(const char* name, Velk::Runtime::IDynamicObject* object, bool owned) override;
    void RemoveObject(const char* name) override;

    int GetCount() const { return m_inner.GetCount(); }

private:
    Velk::Runtime::CDynamicObjectsDictionary m_inner;
    Velk::Core::IMessageLog* m_log;
};

} // namespace Velk::AppEngine
