#include "datamodel/objects/CObjectInfo.h"

#include "core/utilities/StringFunctions.h"

#include <cstring>
#include <memory>

namespace Velk::DataModel {

using Velk::CoreUtilities::DuplicateString;

namespace {

const Velk::Runtime::IClonableNamedObjectsFactory* CloneFactory(const Velk::Runtime::IClonableNamedObjectsFactory* f)
{
    return f ? f->Clone() : nullptr;
}

} // namespace

CObjectInfo::CObjectInfo(const char* name, const char* comment, const Factory* metaDataFactory)
    : m_metaDataFactory(nullptr, true)
{
    try {
        m_name = name ? DuplicateString(name) : nullptr;
        m_comment = comment ? DuplicateString(comment) : nullptr;
        m_metaDataFactory.Set(const_cast<Factory*>(CloneFactory(metaDataFactory)), true);
    } catch (...) {
        delete[] m_name;
        delete[] m_comment;
        throw;
    }
}

CObjectInfo::CObjectInfo(const CObjectInfo& other)
    : CObjectInfo(other.m_name, other.m_comment, other.m_metaDataFactory.Get())
{
}

CObjectInfo::CObjectInfo(const IConstObjectInfo& other)
    : CObjectInfo(other.GetName(), other.GetComment(), other.GetMetaDataFactory())
{
}

CObjectInfo& CObjectInfo::operator=(const CObjectInfo& other)
{
    Assign(other);
    return *this;
}

CObjectInfo::~CObjectInfo()
{
    delete[] m_name;
    delete[] m_comment;
}

const char* CObjectInfo::GetName() const
{
    return m_name ? m_name : "";
}

const char* CObjectInfo::GetComment() const
{
    return m_comment ? m_comment : "";
}

const CObjectInfo::Factory* CObjectInfo::GetMetaDataFactory() const
{
    return m_metaDataFactory.Get();
}

Velk::Core::IEventProvider* CObjectInfo::GetEventProvider() const
{
    return &m_events;
}

void CObjectInfo::NotifyChange() const
{
    m_events.Notify();
}

void CObjectInfo::SetName(const char* name)
{
    Velk::CoreUtilities::SetString(m_name, name);
    NotifyChange();
}

void CObjectInfo::SetComment(const char* comment)
{
    Velk::CoreUtilities::SetString(m_comment, comment);
    NotifyChange();
}

void CObjectInfo::ReplaceFactory(const Factory* factory, bool owned)
{
    // TOwnership keeps an object that is stored again and destroys an owned
    // one that is replaced.
    m_metaDataFactory.Set(const_cast<Factory*>(factory), owned);
}

void CObjectInfo::SetMetaDataFactory(const Factory* factory)
{
    ReplaceFactory(CloneFactory(factory), true);
    NotifyChange();
}

void CObjectInfo::SetMetaDataFactory(const Factory* factory, bool owned)
{
    ReplaceFactory(factory, owned);
    NotifyChange();
}

void CObjectInfo::CopyObjectInfo(const IConstObjectInfo& source)
{
    char* name = DuplicateString(source.GetName());
    std::unique_ptr<char[]> nameGuard(name);
    char* comment = DuplicateString(source.GetComment());
    std::unique_ptr<char[]> commentGuard(comment);
    const Factory* factory = CloneFactory(source.GetMetaDataFactory());
    delete[] m_name;
    m_name = nameGuard.release();
    delete[] m_comment;
    m_comment = commentGuard.release();
    ReplaceFactory(factory, true);
}

void CObjectInfo::CopyFrom(const IConstObjectInfo* source)
{
    if (!source)
        return;
    CopyObjectInfo(*source);
    NotifyChange();
}

void CObjectInfo::CopyNameAndComment(const IConstObjectInfo& source)
{
    std::unique_ptr<char[]> name(DuplicateString(source.GetName()));
    char* comment = DuplicateString(source.GetComment());
    delete[] m_name;
    m_name = name.release();
    delete[] m_comment;
    m_comment = comment;
}

void CObjectInfo::Assign(const IConstObjectInfo& other)
{
    CopyNameAndComment(other);
    NotifyChange();
}

void CObjectInfo::Assign(const CObjectInfo& other)
{
    CObjectInfo::CopyFrom(&other);
}

bool CObjectInfo::IsEqual(const IConstObjectInfo& other) const
{
    return m_name && m_comment && std::strcmp(m_name, other.GetName()) == 0
           && std::strcmp(m_comment, other.GetComment()) == 0;
}

} // namespace Velk::DataModel
