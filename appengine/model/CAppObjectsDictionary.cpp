#include "appengine/model/CAppObjectsDictionary.h"

#include "core/containers/CCharString.h"
#include "core/serialization/IMessageLog.h"
#include "core/utilities/StringFunctions.h"

namespace Velk::AppEngine {

CAppObjectsDictionary::CAppObjectsDictionary(Velk::Core::IMessageLog* log)
    : m_log(log)
{
}

CAppObjectsDictionary::~CAppObjectsDictionary() = default;

Velk::Runtime::IDynamicObject* CAppObjectsDictionary::DetachObject(const char* name, bool& wasOwned)
{
    return m_inner.DetachObject(name, wasOwned);
}

Velk::Core::IMessageLog* CAppObjectsDictionary::SetMessageLog(Velk::Core::IMessageLog* log)
{
    Velk::Core::IMessageLog* previous = m_log;
    m_log = log;
    return previous;
}

Velk::Runtime::IDynamicObject* CAppObjectsDictionary::GetObject(const char* name) const
{
    return m_inner.GetObject(name);
}

Velk::Containers::IIterator<Velk::Runtime::IDynamicObject>* CAppObjectsDictionary::GetObjects() const
{
    return m_inner.GetObjects();
}

Velk::Containers::IConstIterator<Velk::Runtime::IDynamicObject>* CAppObjectsDictionary::GetConstObjects() const
{
    return m_inner.GetConstObjects();
}

Velk::Containers::IConstValueIterator<const char*>* CAppObjectsDictionary::GetNames() const
{
    return m_inner.GetNames();
}

CAppObjectsDictionary::EntryEventProvider* CAppObjectsDictionary::GetAddedEventProvider() const
{
    return m_inner.GetAddedEventProvider();
}

CAppObjectsDictionary::EntryEventProvider* CAppObjectsDictionary::GetRemovedEventProvider() const
{
    return m_inner.GetRemovedEventProvider();
}

void CAppObjectsDictionary::Clear()
{
    m_inner.Clear();
}

bool CAppObjectsDictionary::AddObject(const char* name, Velk::Runtime::IDynamicObject* object, bool owned)
{
    const bool added = m_inner.AddObject(name, object, owned);
    if (!added && m_log && !Velk::CoreUtilities::IsNullOrEmpty(name)) {
        Velk::Core::CCharString text("'");
        text.Append(name);
        text.Append("' : this object identifier already exists, use another identifier.");
        m_log->Log(0, text.GetString(), 0);
    }
    return added;
}

void CAppObjectsDictionary::RemoveObject(const char* name)
{
    m_inner.RemoveObject(name);
}

} // namespace Velk::AppEngine
