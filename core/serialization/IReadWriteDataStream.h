#pragma once

#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

namespace Velk::Serialization {

class IReadWriteDataStream : public virtual IReadDataStream, public virtual IWriteDataStream
{
public:
    // Both bases declare it; one answer serves both.
    const Velk::Containers::IConstNamedAttributes* GetContext() const override = 0;
    ~IReadWriteDataStream() override = default;
};

} // namespace Velk::Serialization
