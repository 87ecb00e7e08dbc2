#include "appengine/actions/CPCADataPropertyValue.h"

#include "core/runtime/TStaticFactory.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

#include <cstring>

namespace Velk::AppEngine::ModelActions {

CPCADataPropertyValue::CPCADataPropertyValue() : m_map(m_model) {}

void* CPCADataPropertyValue::GetInterface(const char* interfaceId)
{
    if (interfaceId && std::strcmp(interfaceId, ClassId) == 0)
        return static_cast<IDynamicPropertyValue*>(this);
    return nullptr;
}

const void* CPCADataPropertyValue::GetConstInterface(const char* interfaceId) const
{
    if (interfaceId && std::strcmp(interfaceId, ClassId) == 0)
        return static_cast<const IDynamicPropertyValue*>(this);
    return nullptr;
}

const CPCADataPropertyValue* CPCADataPropertyValue::FromObject(const Velk::Runtime::IDynamicObject& object)
{
    const auto* value = static_cast<const IDynamicPropertyValue*>(object.GetConstInterface(ClassId));
    return dynamic_cast<const CPCADataPropertyValue*>(value);
}

bool CPCADataPropertyValue::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    const Eigen::MatrixXd& data = m_model.GetData();
    const int64_t variables = data.cols();
    const int64_t values = data.rows();
    bool written = stream.WriteInt64("variables_count", variables);
    written = stream.WriteInt64("values_count", values) && written;
    // Column-major, as the matrix holds it.
    written = stream.WriteBytes("binary_data", data.data(), unsigned(data.size() * sizeof(double))) && written;
    return written;
}

bool CPCADataPropertyValue::ReadData(const Velk::Serialization::IReadDataStream& stream)
{
    Eigen::MatrixXd& data = m_model.GetWritableData();
    int64_t variables = data.cols();
    int64_t values = data.rows();
    const bool hasVariables = stream.ReadInt64("variables_count", variables);
    const bool hasValues = stream.ReadInt64("values_count", values);
    if (!hasVariables && !hasValues)
        return true;
    if (variables < 0 || values < 0 || variables > CPCAModel::kMaxVariables ||
        (variables > 0 && values > CPCAModel::kMaxElements / variables))
        return false;
    if (variables == 0 || values == 0) {
        m_model.Clear();
        return true;
    }
    // The data must be exactly what the counts announce.
    const size_t bytes = size_t(variables * values) * sizeof(double);
    unsigned size = 0;
    if (!stream.ReadBytesInto("binary_data", nullptr, &size) || size != bytes)
        return false;
    Eigen::MatrixXd read(values, variables);
    size = unsigned(bytes);
    if (!stream.ReadBytesInto("binary_data", read.data(), &size) || size != bytes || !read.allFinite())
        return false;
    data = std::move(read);
    m_model.SetVariableCount(int(variables));
    return true;
}

bool CPCADataPropertyValue::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    const bool read = ReadData(stream);
    if (!read)
        m_model.Clear();
    m_model.SetDirty();
    m_model.Decompose();
    m_map.Build();
    return read;
}

Velk::DataModel::Objects::IDynamicPropertyValue* CPCADataPropertyValue::Clone() const
{
    auto* clone = new CPCADataPropertyValue();
    clone->m_model.CopyFrom(m_model);
    clone->m_map.Build();
    return clone;
}

bool CPCADataPropertyValue::IsEqual(const IDynamicPropertyValue* other) const
{
    const CPCADataPropertyValue* analysis = other ? FromObject(*other) : nullptr;
    if (!analysis)
        return false;
    const Eigen::MatrixXd &mine = m_model.GetData(), &theirs = analysis->m_model.GetData();
    return mine.rows() == theirs.rows() && mine.cols() == theirs.cols() && mine == theirs;
}

VELK_REGISTER_CLASS(CPCADataPropertyValue, Velk::DataModel::Objects::IDynamicPropertyValue);

} // namespace Velk::AppEngine::ModelActions
