#include "datamodel/objects/CParamInfo.h"

#include "core/utilities/StringFunctions.h"
#include "datamodel/objects/CParamValueToText.h"

#include <memory>

namespace Velk::DataModel::Objects {

using Velk::CoreUtilities::DuplicateString;

IParamValueToText* CreateDefaultValueToText(int type)
{
    const bool whole = type == kParamTypeBoolean || type == kParamTypeInteger || type == kParamTypeTwoState;
    return new CParamValueToText(whole ? "%.0f" : "%.2f", false, "{value}");
}

namespace {

template <class T>
T* CloneOrNull(const T* object)
{
    return object ? object->Clone() : nullptr;
}

} // namespace

CParamInfo::CParamInfo(int type, double min, double max, double defaultValue, const char* name, const char* unit,
                       const char* comment, IParamValueToText* valueToText, IParamPositionMapper* positionMapper,
                       const Factory* metaDataFactory)
    : CObjectInfo(name, comment, metaDataFactory)
    , m_type(type)
    , m_min(min)
    , m_max(max)
    , m_default(defaultValue)
    , m_linearMapper(type, min, max)
    , m_valueToText(valueToText, true)
    , m_positionMapper(positionMapper, true)
{
    if (!m_positionMapper)
        m_positionMapper.Set(&m_linearMapper, false);
    if (!m_valueToText)
        m_valueToText.Set(CreateDefaultValueToText(type), true);
    m_unit = unit ? DuplicateString(unit) : nullptr;
}

CParamInfo::CParamInfo(const CParamInfo& other)
    : IConstObjectInfo()
    , IObjectInfo()
    , IConstParamInfo()
    , IParamInfo()
    , CObjectInfo(other)
    , m_type(other.m_type)
    , m_min(other.m_min)
    , m_max(other.m_max)
    , m_default(other.m_default)
    , m_linearMapper(other.m_linearMapper)
    , m_valueToText(CloneOrNull(other.m_valueToText.Get()), true)
    , m_positionMapper(CloneOrNull(other.m_positionMapper.Get()), true)
{
    if (!m_positionMapper)
        m_positionMapper.Set(&m_linearMapper, false);
    m_unit = other.m_unit ? DuplicateString(other.m_unit) : nullptr;
}

CParamInfo::CParamInfo(const IConstParamInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other))
    , m_type(other.GetType())
    , m_min(other.GetMin())
    , m_max(other.GetMax())
    , m_default(other.GetDefault())
    , m_linearMapper(m_type, m_min, m_max)
    , m_valueToText(CloneOrNull(other.GetValueToText()), true)
    , m_positionMapper(CloneOrNull(other.GetPositionMapper()), true)
{
    if (!m_positionMapper)
        m_positionMapper.Set(&m_linearMapper, false);
    if (!m_valueToText)
        m_valueToText.Set(CreateDefaultValueToText(m_type), true);
    m_unit = DuplicateString(other.GetUnit());
}

CParamInfo& CParamInfo::operator=(const CParamInfo& other)
{
    CopyFrom(static_cast<const IConstParamInfo*>(&other));
    return *this;
}

CParamInfo::~CParamInfo()
{
    delete[] m_unit;
    // The mapper may refer to the embedded linear mapper: release it first.
    m_positionMapper.Reset();
    m_valueToText.Reset();
}

void CParamInfo::SetType(int type)
{
    if (type == m_type)
        return;
    m_type = type;
    m_linearMapper.SetType(type);
    NotifyChange();
}

void CParamInfo::SetUnit(const char* unit)
{
    Velk::CoreUtilities::SetString(m_unit, unit);
    NotifyChange();
}

void CParamInfo::SetMin(double value)
{
    if (value == m_min)
        return;
    m_min = value;
    m_linearMapper.SetMin(value);
    NotifyChange();
}

void CParamInfo::SetDefault(double value)
{
    if (value == m_default)
        return;
    m_default = value;
    NotifyChange();
}

void CParamInfo::SetMax(double value)
{
    if (value == m_max)
        return;
    m_max = value;
    m_linearMapper.SetMax(value);
    NotifyChange();
}

void CParamInfo::SetValueToText(IParamValueToText* converter, bool owned)
{
    m_valueToText.Set(converter, owned);
    NotifyChange();
}

void CParamInfo::SetPositionMapper(IParamPositionMapper* mapper, bool owned)
{
    m_positionMapper.Set(mapper, owned);
    NotifyChange();
}

void CParamInfo::CopyParamFields(const IConstParamInfo& source)
{
    // Every copy is taken before anything is replaced, so copying from
    // oneself leaves the description as it is.
    std::unique_ptr<char[]> unit(DuplicateString(source.GetUnit()));
    std::unique_ptr<IParamValueToText> converter(CloneOrNull(source.GetValueToText()));
    std::unique_ptr<IParamPositionMapper> mapper(CloneOrNull(source.GetPositionMapper()));
    const double defaultValue = source.GetDefault();
    const double max = source.GetMax();
    const double min = source.GetMin();
    const int type = source.GetType();

    m_default = defaultValue;
    m_max = max;
    m_linearMapper.SetMax(max);
    m_min = min;
    m_linearMapper.SetMin(min);
    m_type = type;
    m_linearMapper.SetType(type);
    delete[] m_unit;
    m_unit = unit.release();
    if (!converter)
        converter.reset(CreateDefaultValueToText(type));
    m_valueToText.Set(converter.release(), true);
    if (mapper)
        m_positionMapper.Set(mapper.release(), true);
    else
        m_positionMapper.Set(&m_linearMapper, false);
}

void CParamInfo::CopyFrom(const IConstParamInfo* source)
{
    if (!source)
        return;
    // Clone the factory first: the copy of the object part and the fields
    // below must not see a half-updated source when source is this.
    CopyObjectInfo(*source);
    CopyParamFields(*source);
    NotifyChange();
}

void CParamInfo::Assign(const IConstParamInfo& other)
{
    CopyNameAndComment(other);
    CopyParamFields(other);
    NotifyChange();
}

} // namespace Velk::DataModel::Objects
