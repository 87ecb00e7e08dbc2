#include "datamodel/objects/CCurveInfo.h"

#include "math/functions/CConstantFunction.h"

#include <cstddef>
#include <initializer_list>

namespace Velk::DataModel::Objects {

namespace {

template <class T>
std::unique_ptr<T> CloneFunction(const T* function)
{
    return std::unique_ptr<T>(function ? function->Clone() : nullptr);
}

// Installs a copy of function as the default; the clone is made first so that a failed
// clone leaves the old default in place.
template <class T>
void ReplaceDefault(std::unique_ptr<T>& slot, std::unique_ptr<T>& cachedConstant, const T& function)
{
    std::unique_ptr<T> clone(function.Clone());
    cachedConstant.reset();
    slot = std::move(clone);
}

// Axes of a curve or a surface, copied so that the list outlives the braces it came from.
class CAxes
{
public:
    CAxes(std::initializer_list<CParamInfo*> axes)
    {
        for (CParamInfo* axis : axes)
            if (m_count < kMaxAxes)
                m_axes[m_count++] = axis;
    }

    void Relay(Velk::Core::ICommand& relay, bool attach) const
    {
        for (size_t i = 0; i < m_count; ++i) {
            if (attach)
                m_axes[i]->GetEventProvider()->AddListener(&relay);
            else
                m_axes[i]->GetEventProvider()->RemoveListener(&relay);
        }
    }

private:
    static constexpr size_t kMaxAxes = 3;
    CParamInfo* m_axes[kMaxAxes] = {};
    size_t m_count = 0;
};

// Keeps the axes' changes from reaching the relay while a whole description is copied,
// also when the copy throws.
class CRelayPause
{
public:
    CRelayPause(Velk::Core::ICommand& relay, const CAxes& axes) : m_relay(relay), m_axes(axes)
    {
        m_axes.Relay(m_relay, false);
    }
    ~CRelayPause() { m_axes.Relay(m_relay, true); }
    CRelayPause(const CRelayPause&) = delete;
    CRelayPause& operator=(const CRelayPause&) = delete;

private:
    Velk::Core::ICommand& m_relay;
    CAxes m_axes;
};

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
    CAxes({&m_xInfo, &m_yInfo}).Relay(m_relay, true);
}

void CCurveInfo::DetachRelay()
{
    CAxes({&m_xInfo, &m_yInfo}).Relay(m_relay, false);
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
    ReplaceDefault(m_defaultFunction, m_cachedConstant, function);
    NotifyChange();
}

void CCurveInfo::CopyFrom(const IConstCurveInfo* source)
{
    if (!source)
        return;
    {
        const CRelayPause pause(m_relay, CAxes({&m_xInfo, &m_yInfo}));
        CopyObjectInfo(*source);
        m_xInfo.CopyFrom(source->GetXInfo());
        m_yInfo.CopyFrom(source->GetYInfo());
        ReplaceDefault(m_defaultFunction, m_cachedConstant, source->GetDefaultFunction());
    }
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
    CAxes({&m_xInfo, &m_yInfo, &m_zInfo}).Relay(m_relay, true);
}

void CSurfaceInfo::DetachRelay()
{
    CAxes({&m_xInfo, &m_yInfo, &m_zInfo}).Relay(m_relay, false);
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
    ReplaceDefault(m_defaultFunction, m_cachedConstant, function);
    NotifyChange();
}

void CSurfaceInfo::CopyFrom(const IConstSurfaceInfo* source)
{
    if (!source)
        return;
    {
        const CRelayPause pause(m_relay, CAxes({&m_xInfo, &m_yInfo, &m_zInfo}));
        CopyObjectInfo(*source);
        m_xInfo.CopyFrom(source->GetXInfo());
        m_yInfo.CopyFrom(source->GetYInfo());
        m_zInfo.CopyFrom(source->GetZInfo());
        ReplaceDefault(m_defaultFunction, m_cachedConstant, source->GetDefaultFunction());
    }
    NotifyChange();
}

} // namespace Velk::DataModel::Objects
