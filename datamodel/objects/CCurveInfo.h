#pragma once

#include "core/events/TCommand.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/ICurveInfo.h"

#include <memory>

namespace Velk::DataModel::Objects {

// Description of a curve: two axes and a default function. Any change of an
// axis reaches the curve's listeners.
class CCurveInfo : public Velk::DataModel::CObjectInfo, public virtual ICurveInfo
{
public:
    CCurveInfo(const char* name = nullptr, const char* comment = nullptr);
    CCurveInfo(const char* name, const char* comment, const CParamInfo& xInfo, const CParamInfo& yInfo,
               const Velk::Math::IFunction* defaultFunction = nullptr);
    CCurveInfo(const CCurveInfo& other);
    CCurveInfo& operator=(const CCurveInfo& other);
    ~CCurveInfo() override;

    using CObjectInfo::GetName;
    using CObjectInfo::GetComment;
    using CObjectInfo::GetMetaDataFactory;
    using CObjectInfo::GetEventProvider;
    using CObjectInfo::SetName;
    using CObjectInfo::SetComment;
    using CObjectInfo::SetMetaDataFactory;

    const IConstParamInfo* GetXInfo() const override { return &m_xInfo; }
    const IConstParamInfo* GetConstXInfo() const override { return &m_xInfo; }
    const IConstParamInfo* GetYInfo() const override { return &m_yInfo; }
    const IConstParamInfo* GetConstYInfo() const override { return &m_yInfo; }
    const Velk::Math::IFunction& GetDefaultFunction() const override;

    void SetXInfo(const IConstParamInfo* info) override;
    void SetYInfo(const IConstParamInfo* info) override;
    void SetDefaultFunction(const Velk::Math::IFunction& function) override;
    void CopyFrom(const Velk::DataModel::IConstObjectInfo* source) override { CObjectInfo::CopyFrom(source); }
    void CopyFrom(const IConstCurveInfo* source) override;

private:
    void OnAxisChanged();
    void AttachRelay();
    void DetachRelay();

    CParamInfo m_xInfo;
    CParamInfo m_yInfo;
    Velk::Core::TCommand<CCurveInfo> m_relay;
    std::unique_ptr<Velk::Math::IFunction> m_defaultFunction;
    mutable std::unique_ptr<Velk::Math::IFunction> m_cachedConstant;
};

// Description of a surface: three axes and a default function of two variables.
class CSurfaceInfo : public Velk::DataModel::CObjectInfo, public virtual ISurfaceInfo
{
public:
    CSurfaceInfo(const char* name = nullptr, const char* comment = nullptr);
    CSurfaceInfo(const CSurfaceInfo& other);
    explicit CSurfaceInfo(const IConstSurfaceInfo& other);
    CSurfaceInfo& operator=(const CSurfaceInfo& other);
    ~CSurfaceInfo() override;

    using CObjectInfo::GetName;
    using CObjectInfo::GetComment;
    using CObjectInfo::GetMetaDataFactory;
    using CObjectInfo::GetEventProvider;
    using CObjectInfo::SetName;
    using CObjectInfo::SetComment;
    using CObjectInfo::SetMetaDataFactory;

    const IConstParamInfo* GetXInfo() const override { return &m_xInfo; }
    const IConstParamInfo* GetConstXInfo() const override { return &m_xInfo; }
    const IConstParamInfo* GetYInfo() const override { return &m_yInfo; }
    const IConstParamInfo* GetConstYInfo() const override { return &m_yInfo; }
    const IConstParamInfo* GetZInfo() const override { return &m_zInfo; }
    const IConstParamInfo* GetConstZInfo() const override { return &m_zInfo; }
    const Velk::Math::IBinaryFunction& GetDefaultFunction() const override;

    void SetXInfo(const IConstParamInfo* info) override;
    void SetYInfo(const IConstParamInfo* info) override;
    void SetZInfo(const IConstParamInfo* info) override;
    void SetDefaultFunction(const Velk::Math::IBinaryFunction& function) override;
    void CopyFrom(const Velk::DataModel::IConstObjectInfo* source) override { CObjectInfo::CopyFrom(source); }
    void CopyFrom(const IConstSurfaceInfo* source) override;

private:
    void OnAxisChanged();
    void AttachRelay();
    void DetachRelay();

    CParamInfo m_xInfo;
    CParamInfo m_yInfo;
    CParamInfo m_zInfo;
    Velk::Core::TCommand<CSurfaceInfo> m_relay;
    std::unique_ptr<Velk::Math::IBinaryFunction> m_defaultFunction;
    mutable std::unique_ptr<Velk::Math::IBinaryFunction> m_cachedConstant;
};

} // namespace Velk::DataModel::Objects
