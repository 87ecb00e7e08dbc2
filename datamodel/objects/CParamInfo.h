#pragma once

#include "datamodel/objects/CLinearPositionMapper.h"
#include "datamodel/objects/CObjectInfo.h"
#include "datamodel/objects/IParamInfo.h"

namespace Velk::DataModel::Objects {

// Description of one numeric parameter: type, unit, range, default value,
// value-to-text converter and position mapper (the embedded linear mapper
// unless another one is set).
class CParamInfo : public Velk::DataModel::CObjectInfo, public virtual IParamInfo
{
public:
    // Takes over the converter and the mapper; null ones get defaults.
    CParamInfo(int type = kParamTypeContinuous, double min = 0.0, double max = 0.0, double defaultValue = 0.0,
               const char* name = nullptr, const char* unit = nullptr, const char* comment = nullptr,
               IParamValueToText* valueToText = nullptr, IParamPositionMapper* positionMapper = nullptr,
               const Factory* metaDataFactory = nullptr);
    CParamInfo(const CParamInfo& other);
    explicit CParamInfo(const IConstParamInfo& other);
    CParamInfo& operator=(const CParamInfo& other);
    ~CParamInfo() override;

    // IConstObjectInfo / IObjectInfo come from CObjectInfo
    using CObjectInfo::GetName;
    using CObjectInfo::GetComment;
    using CObjectInfo::GetMetaDataFactory;
    using CObjectInfo::GetEventProvider;
    using CObjectInfo::SetName;
    using CObjectInfo::SetComment;
    using CObjectInfo::SetMetaDataFactory;

    // IConstParamInfo
    int GetType() const override { return m_type; }
    const char* GetUnit() const override { return m_unit ? m_unit : ""; }
    IParamValueToText* GetValueToText() const override { return m_valueToText.Get(); }
    IParamPositionMapper* GetPositionMapper() const override { return m_positionMapper.Get(); }
    double GetMin() const override { return m_min; }
    double GetDefault() const override { return m_default; }
    double GetMax() const override { return m_max; }

    // IParamInfo
    void SetType(int type) override;
    void SetUnit(const char* unit) override;
    void SetMin(double value) override;
    void SetDefault(double value) override;
    void SetMax(double value) override;
    void SetValueToText(IParamValueToText* converter, bool owned) override;
    void SetPositionMapper(IParamPositionMapper* mapper, bool owned) override;
    void CopyFrom(const Velk::DataModel::IConstObjectInfo* source) override { CObjectInfo::CopyFrom(source); }
    void CopyFrom(const IConstParamInfo* source) override;

    using CObjectInfo::Assign;
    // Like CopyFrom without the metadata factory.
    virtual void Assign(const IConstParamInfo& other);

    const CLinearPositionMapper& GetLinearMapper() const { return m_linearMapper; }

private:
    void CopyParamFields(const IConstParamInfo& source);

    int m_type;
    char* m_unit = nullptr;
    double m_min;
    double m_max;
    double m_default;
    CLinearPositionMapper m_linearMapper;
    Velk::Core::TOwnership<IParamValueToText> m_valueToText;
    Velk::Core::TOwnership<IParamPositionMapper> m_positionMapper;
};

// The converter a parameter of that type gets when none is given.
IParamValueToText* CreateDefaultValueToText(int type);

} // namespace Velk::DataModel::Objects
