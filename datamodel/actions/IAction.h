#pragma once

#include "core/events/ICommand.h"
#include "core/system/IEnable.h"
#include "datamodel/links/IDisconnect.h"
#include "datamodel/objects/IObjectInfo.h"

namespace Velk::Core {
class IEventProvider;
}

namespace Velk::Graphics {
class I2DGraphics;
}

namespace Velk::DataModel::Objects {

// Description of an action: name, comment and an optional icon.
class IConstActionInfo : public virtual Velk::DataModel::IConstObjectInfo
{
public:
    // Null when there is none.
    virtual Velk::Graphics::I2DGraphics* GetIcon() const = 0;
    ~IConstActionInfo() override = default;
};

class IActionInfo : public virtual IConstActionInfo, public virtual Velk::DataModel::IObjectInfo
{
public:
    virtual void SetIcon(Velk::Graphics::I2DGraphics* icon, bool owned) = 0;
    ~IActionInfo() override = default;
};

// Something a button or a menu entry runs: executable (ICommand), enabled or
// not, running or idle.
class IConstAction : public virtual Velk::Core::IConstEnable, public virtual Velk::Core::ICommand
{
public:
    virtual bool IsRunning() const = 0;
    // Notified when the outermost execution starts and when it ends.
    virtual Velk::Core::IEventProvider& GetRunningEventProvider() const = 0;
    virtual const IConstActionInfo& GetInfo() const = 0;
    ~IConstAction() override = default;
};

class IAction : public virtual IConstAction, public virtual Velk::Core::IEnable
{
public:
    ~IAction() override = default;
};

class IConstActionWrapper : public virtual IAction, public virtual Velk::Core::IDisconnect
{
public:
    ~IConstActionWrapper() override = default;
};

} // namespace Velk::DataModel::Objects
