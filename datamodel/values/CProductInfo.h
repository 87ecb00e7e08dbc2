#pragma once

#include "core/containers/CCharString.h"
#include "datamodel/objects/CObjectInfo.h"
#include "datamodel/objects/IConstProductInfo.h"

namespace Velk::DataModel::Objects {

// A product's identity as a description: the display name and comment are the
// description's own; maker, short name, version and notice line are kept here.
class CProductInfo : public Velk::DataModel::CObjectInfo, public virtual IConstProductInfo
{
public:
    // Version and notice may be null.
    CProductInfo(const char* makerName, const char* name, const char* version, const char* notice,
                 const char* comment);
    explicit CProductInfo(const IConstProductInfo& other);
    CProductInfo(const CProductInfo& other) : CProductInfo(static_cast<const IConstProductInfo&>(other)) {}
    CProductInfo& operator=(const CProductInfo& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    ~CProductInfo() override;

    using CObjectInfo::GetComment;
    using CObjectInfo::GetEventProvider;
    using CObjectInfo::GetMetaDataFactory;
    using CObjectInfo::GetName;

    const char* GetMakerName() const override { return m_makerName.GetString(); }
    const char* GetShortName() const override;
    const char* GetVersion() const override { return m_version; }
    const char* GetNotice() const override { return m_notice; }

    using CObjectInfo::CopyFrom;
    // Every field of the other; listeners hear of each change.
    void CopyFrom(const IConstProductInfo& other);

private:
    Velk::Core::CCharString m_makerName;
    char* m_version = nullptr;
    char* m_notice = nullptr;
    Velk::Core::CCharString m_shortName;
};

} // namespace Velk::DataModel::Objects
