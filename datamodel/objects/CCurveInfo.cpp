#include "datamodel/objects/CCurveInfo.h"

#include "datamodel/objects/CConstantFunction.h"

namespace Velk::DataModel::Objects {

namespace {

template <class T>
std::unique_ptr<T> CloneFunction(const T* function)
{
    return std::unique_ptr<T>(function ? function->Clone() : nullptr);
}

} // namespace

// --- curve ---

CCurveInfo::CCurveInfo(const char* name, const char* comment)
    : CObjectInfo(name, comment)
    , m_relay(this, &CCurveInfo::OnAxisChanged)
{
    AttachRelay();
}

CCurveInfo::CCurveInfo(const char* name, const char* comment, const CParamInfo& xInfo, const CParamInfo& yInfo,
                       const Velk::Math::IFunction* defaultFunction)
    : CObjectInfo(name, comment)
    , m_xInfo(xInfo)
    , m_yInfo(yInfo)
    , m_relay(this, &CCurveInfo::OnAxisChanged)
    , m_defaultFunction(CloneFunction(defaultFunction))
{
    AttachRelay();
}

CCurveInfo::CCurveInfo(const CCurveInfo& other)
    : IConstObjectInfo()
    , IObjectInfo()
    , IConstCurveInfo()
    , ICurveInfo()
    , CObjectInfo(other)
    , m_xInfo(other.m_xInfo)
    , m_yInfo(other.m_yInfo)
    , m_relay(this, &CCurveInfo::OnAxisChanged)
    , m_defaultFunction(CloneFunction(other.m_defaultFunction.get()))
{
    AttachRelay();
}

CCurveInfo& CCurveInfo::operator=(const CCurveInfo& other)
{
    CopyFrom(static_cast<const IConstCurveInfo*>(&other));
    return *this;
}

CCurveInfo::~CCurveInfo()
{
    DetachRelay();
}

void CCurveInfo::AttachRelay()
{
    m_xInfo.GetEventProvider()->AddListener(&m_relay);
    m_yInfo.GetEventProvider()->AddListener(&m_relay);
}

void CCurveInfo::DetachRelay()
{
    m_xInfo.GetEventProvider()->RemoveListener(&m_relay);
    m_yInfo.GetEventProvider()->RemoveListener(&m_relay);
}

void CCurveInfo::OnAxisChanged()
{
    m_cachedConstant.reset();
    NotifyChange();
}

const Velk::Math::IFunction& CCurveInfo::GetDefaultFunction() const
{
    if (m_defaultFunction)
        return *m_defaultFunction;
    if (!m_cachedConstant)
        m_cachedConstant = std::make_unique<Velk::Math::CConstantFunction>(m_yInfo.GetDefault());
    return *m_cachedConstant;
}

void CCurveInfo::SetXInfo(const IConstParamInfo* info)
{
    m_xInfo.CopyFrom(info);
}

void CCurveInfo::SetYInfo(const IConstParamInfo* info)
{
    m_yInfo.CopyFrom(info);
}

void CCurveInfo::SetDefaultFunction(const Velk::Math::IFunction& function)
{
    std::unique_ptr<Velk::Math::IFunction> clone(function.Clone());
    m_cachedConstant.reset();
    m_defaultFunction = std::move(clone);
    NotifyChange();
}

void CCurveInfo::CopyFrom(const IConstCurveInfo* source)
{
    if (!source)
        return;
    DetachRelay();
    try {
        CopyObjectInfo(*source);
        m_xInfo.CopyFrom(source->GetXInfo());
        m_yInfo.CopyFrom(source->GetYInfo());
        std::unique_ptr<Velk::Math::IFunction> clone(source->GetDefaultFunction().Clone());
        m_cachedConstant.reset();
        m_defaultFunction = std::move(clone);
    } catch (...) {
        AttachRelay();
        throw;
    }
    AttachRelay();
    NotifyChange();
}

// --- surface ---

CSurfaceInfo::CSurfaceInfo(const char* name, const char* comment)
    : CObjectInfo(name, comment)
    , m_relay(this, &CSurfaceInfo::OnAxisChanged)
{
    AttachRelay();
}

CSurfaceInfo::CSurfaceInfo(const CSurfaceInfo& other)
    : IConstObjectInfo()
    , IObjectInfo()
    , IConstSurfaceInfo()
    , ISurfaceInfo()
    , CObjectInfo(other)
    , m_xInfo(other.m_xInfo)
    , m_yInfo(other.m_yInfo)
    , m_zInfo(other.m_zInfo)
    , m_relay(this, &CSurfaceInfo::OnAxisChanged)
    , m_defaultFunction(CloneFunction(other.m_defaultFunction.get()))
{
    AttachRelay();
}

CSurfaceInfo::CSurfaceInfo(const IConstSurfaceInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other))
    , m_xInfo(*other.GetConstXInfo())
    , m_yInfo(*other.GetConstYInfo())
    , m_zInfo(*other.GetConstZInfo())
    , m_relay(this, &CSurfaceInfo::OnAxisChanged)
    , m_defaultFunction(other.GetDefaultFunction().Clone())
{
    AttachRelay();
}

CSurfaceInfo& CSurfaceInfo::operator=(const CSurfaceInfo& other)
{
    CopyFrom(static_cast<const IConstSurfaceInfo*>(&other));
    return *this;
}

CSurfaceInfo::~CSurfaceInfo()
{
    DetachRelay();
}

void CSurfaceInfo::AttachRelay()
{
    m_xInfo.GetEventProvider()->AddListener(&m_relay);
    m_yInfo.GetEventProvider()->AddListener(&m_relay);
    m_zInfo.GetEventProvider()->AddListener(&m_relay);
}

void CSurfaceInfo::DetachRelay()
{
    m_xInfo.GetEventProvider()->RemoveListener(&m_relay);
    m_yInfo.GetEventProvider()->RemoveListener(&m_relay);
    m_zInfo.GetEventProvider()->RemoveListener(&m_relay);
}

void CSurfaceInfo::OnAxisChanged()
{
    m_cachedConstant.reset();
    NotifyChange();
}

const Velk::Math::IBinaryFunction& CSurfaceInfo::GetDefaultFunction() const
{
    if (m_defaultFunction)
        return *m_defaultFunction;
    // The constant takes the default of the second axis.
    if (!m_cachedConstant)
        m_cachedConstant = std::make_unique<Velk::Math::CConstantBinaryFunction>(m_yInfo.GetDefault());
    return *m_cachedConstant;
}

void CSurfaceInfo::SetXInfo(const IConstParamInfo* info)
{
    m_xInfo.CopyFrom(info);
}

void CSurfaceInfo::SetYInfo(const IConstParamInfo* info)
{
    m_yInfo.CopyFrom(info);
}

void CSurfaceInfo::SetZInfo(const IConstParamInfo* info)
{
    m_zInfo.CopyFrom(info);
}

void CSurfaceInfo::SetDefaultFunction(const Velk::Math::IBinaryFunction& function)
{
    std::unique_ptr<Velk::Math::IBinaryFunction> clone(function.Clone());
    m_cachedConstant.reset();
    m_defaultFunction = std::move(clone);
    NotifyChange();
}

void CSurfaceInfo::CopyFrom(const IConstSurfaceInfo* source)
{
    if (!source)
        return;
    DetachRelay();
    try {
        CopyObjectInfo(*source);
        m_xInfo.CopyFrom(source->GetXInfo());
        m_yInfo.CopyFrom(source->GetYInfo());
        m_zInfo.CopyFrom(source->GetZInfo());
        std::unique_ptr<Velk::Math::IBinaryFunction> clone(source->GetDefaultFunction().Clone());
        m_cachedConstant.reset();
        m_defaultFunction = std::move(clone);
    } catch (...) {
        AttachRelay();
        throw;
    }
    AttachRelay();
    NotifyChange();
}

} // namespace Velk::DataModel::Objects
