#pragma once

#include "core/containers/IConstVector.h"
#include "datamodel/objects/IObjectInfo.h"

namespace Velk::Audio::DSP {

// A group of channels of a layout.
class IBusInfo : public virtual Velk::DataModel::IConstObjectInfo
{
public:
    virtual int GetAttribute() const = 0;
    virtual int GetChannelsCount() const = 0;
    ~IBusInfo() override = default;
};

// One input channel of a layout.
class IInputInfo : public virtual Velk::DataModel::IConstObjectInfo
{
public:
    ~IInputInfo() override = default;
};

// One output channel of a layout.
class IOutputInfo : public virtual Velk::DataModel::IConstObjectInfo
{
public:
    ~IOutputInfo() override = default;
};

// One channel layout that a processor supports.
class IIOConfiguration : public virtual Velk::DataModel::IConstObjectInfo
{
public:
    virtual const Velk::Containers::IConstVector<IInputInfo>& GetInputs() const = 0;
    virtual const Velk::Containers::IConstVector<IOutputInfo>& GetOutputs() const = 0;
    virtual const Velk::Containers::IConstVector<IBusInfo>& GetInputBuses() const = 0;
    virtual const Velk::Containers::IConstVector<IBusInfo>& GetOutputBuses() const = 0;
    ~IIOConfiguration() override = default;
};

// The main layout (the object itself), its alternatives and the selected one.
class IProcessInfo : public virtual IIOConfiguration
{
public:
    virtual const Velk::Containers::IConstVector<IIOConfiguration>& GetConfigurations() const = 0;
    // -1 when the main configuration applies.
    virtual int GetCurrentConfigurationIndex() const = 0;
    ~IProcessInfo() override = default;
};

} // namespace Velk::Audio::DSP
