#pragma once

#include "core/serialization/IReadDataStream.h"

namespace Velk::Serialization {

// The reads of a data stream that keeps one value cell per name: each read finds the
// cell and asks it for the value. Cell offers the typed getters of CDataBuffer.
template <class Cell>
class TCellDataReader : public virtual IReadDataStream
{
public:
    bool ReadObject(const char* name, IDeSerialize& object) const override
    {
        const Cell* cell = FindCell(name);
        return cell && cell->GetObject(object);
    }
    bool ReadBytes(const char* name, void** data, unsigned* size) const override
    {
        const Cell* cell = FindCell(name);
        return cell && cell->GetBytes(data, size);
    }
    bool ReadBytes(const char* name, void** data, int* size) const override
    {
        const Cell* cell = FindCell(name);
        return cell && cell->GetBytes(data, size);
    }
    bool ReadString(const char* name, char** text) const override
    {
        const Cell* cell = FindCell(name);
        return cell && cell->GetString(text);
    }
    bool ReadDouble(const char* name, double& value) const override
    {
        const Cell* cell = FindCell(name);
        return cell && cell->GetDouble(value);
    }
    bool ReadFloat(const char* name, float& value) const override
    {
        const Cell* cell = FindCell(name);
        return cell && cell->GetFloat(value);
    }
    bool ReadInt64(const char* name, int64_t& value) const override
    {
        const Cell* cell = FindCell(name);
        return cell && cell->GetInt64(value);
    }
    bool ReadInt(const char* name, int& value) const override
    {
        const Cell* cell = FindCell(name);
        return cell && cell->GetInt(value);
    }
    bool ReadBool(const char* name, bool& value) const override
    {
        const Cell* cell = FindCell(name);
        return cell && cell->GetBool(value);
    }
    bool ReadBytesInto(const char* name, void* buffer, unsigned* size) const override
    {
        const Cell* cell = FindCell(name);
        return cell && cell->GetBytesInto(buffer, size);
    }

protected:
    // The cell stored under name, or null (also for a null name).
    virtual const Cell* FindCell(const char* name) const = 0;
};

} // namespace Velk::Serialization
