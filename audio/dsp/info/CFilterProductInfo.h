#pragma once

#include "core/containers/CCharString.h"
#include "datamodel/objects/CObjectInfo.h"
#include "datamodel/objects/IConstProductInfo.h"

#include <cstdint>

namespace Velk::Audio::DSP {

class IConstFilterProductInfo : public virtual Velk::DataModel::Objects::IConstProductInfo
{
public:
    // The framework's plug-in category code.
    virtual int32_t GetCategory() const = 0;
    ~IConstFilterProductInfo() override = default;
};

// The product identity record of a processor.
class CFilterProductInfo : public Velk::DataModel::CObjectInfo, public virtual IConstFilterProductInfo
{
public:
    // Texts are copied; null texts count as empty.
    CFilterProductInfo(const char* makerName, const char* displayName, const char* version, const char* notice,
                       const char* comment, int32_t category, const char* shortName);
    // Start empty, then CopyFrom the source.
    CFilterProductInfo(const CFilterProductInfo& other);
    explicit CFilterProductInfo(const IConstFilterProductInfo& other);
    CFilterProductInfo& operator=(const CFilterProductInfo& other) = delete;
    ~CFilterProductInfo() override = default;

    using CObjectInfo::GetName;
    using CObjectInfo::GetComment;
    using CObjectInfo::GetMetaDataFactory;
    using CObjectInfo::GetEventProvider;

    const char* GetMakerName() const override { return m_makerName.GetString(); }
    const char* GetShortName() const override;
    const char* GetVersion() const override { return m_version.GetString(); }
    const char* GetNotice() const override { return m_notice.GetString(); }
    int32_t GetCategory() const override { return m_category; }

    // Copies the object info, then every product field that differs (one
    // notification each), then notifies once more.
    using CObjectInfo::CopyFrom;
    void CopyFrom(const IConstFilterProductInfo& source);
    // Each stores and notifies only when the value changes.
    void SetMakerName(const char* text);
    void SetShortName(const char* text);
    void SetVersion(const char* text);
    void SetNotice(const char* text);
    void SetCategory(int32_t category);

private:
    Velk::Core::CCharString m_makerName;
    Velk::Core::CCharString m_shortName;
    Velk::Core::CCharString m_version;
    Velk::Core::CCharString m_notice;
    int32_t m_category;
};

} // namespace Velk::Audio::DSP
