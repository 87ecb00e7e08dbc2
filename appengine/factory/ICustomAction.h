#pragma once

#include "core/events/ICommand.h"

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::Core {
class IEventProvider;
class IMessageLog;
} // namespace Velk::Core

namespace Velk::System {
class IThreadInvoker;
class ITimerProvider;
} // namespace Velk::System

namespace Velk::Runtime {
class IDynamicObject;
class IConstDynamicObjectsDictionary;
} // namespace Velk::Runtime

namespace Velk::AppEngine {

// How a custom action finds the model objects it needs.
class IAppModelConnect
{
public:
    virtual Velk::Runtime::IDynamicObject* GetObject(const char* identifier) = 0;
    virtual Velk::System::IThreadInvoker* GetThreadInvoker() = 0;
    virtual Velk::System::ITimerProvider* GetTimerProvider() = 0;
    // Where GetObject looks, for an action that looks its objects up again
    // when it runs: a collection, a sub-skin reload or a worker may delete
    // them first. It lives as long as the model the action is in; null when
    // the connection has none (the action keeps what it found).
    virtual const Velk::Runtime::IConstDynamicObjectsDictionary* GetObjects() { return nullptr; }
    virtual ~IAppModelConnect() = default;
};

// An action of a named type declared by a skin (model actions, GUI actions,
// actions of the hosting application).
class ICustomAction : public virtual Velk::Core::ICommand
{
public:
    // Returns the previous log.
    virtual Velk::Core::IMessageLog* SetMessageLog(Velk::Core::IMessageLog* log) = 0;
    // True when every object the action needs was found.
    virtual bool Connect(IAppModelConnect& connection) = 0;
    virtual void Disconnect() = 0;
    // For an action whose work goes on after Execute returns: notified when
    // it ends. Null otherwise.
    virtual Velk::Core::IEventProvider* GetCompletionEvents() = 0;
    // What the product tells an action about the content that declares it,
    // as it is built: the folder of the skin (which the action may read) and
    // a log that lives as long as the model (for what the action refuses
    // while it runs; may be null). Roots never come from the skin itself.
    virtual void SetContentContext(const char* skinFolder, Velk::Core::IMessageLog* runLog)
    {
        (void)skinFolder;
        (void)runLog;
    }
    ~ICustomAction() override = default;
};

// Makes the actions of one type.
class ICustomActionFactory
{
public:
    // A new factory of the same kind, without message log.
    virtual ICustomActionFactory* Clone() const = 0;
    // Returns the previous log.
    virtual Velk::Core::IMessageLog* SetMessageLog(Velk::Core::IMessageLog* log) = 0;
    // A new action owned by the caller, or null.
    virtual ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) = 0;
    virtual ~ICustomActionFactory() = default;
};

// What a hosting application offers the skin model factory.
class ICustomAppModel
{
public:
    // Registers a factory under a type name (a name already registered
    // keeps its first factory: false, and an owned factory is destroyed).
    virtual bool RegisterActionFactory(const char* name, ICustomActionFactory* factory, bool owned) = 0;
    // Defines a constant that skins read as a variable.
    virtual void SetDefine(const char* name, const char* value) = 0;
    virtual ~ICustomAppModel() = default;
};

// The built-in model action types, in the order every skin model factory
// registers them.
inline constexpr const char* kModelActionTypes[] = {"PCAnalyze", "PCSynthesize", "PCProject",
                                                     "ScanDirectory", "Sequence", "LoadURL"};

// The prototype of a built-in model action type: each skin model factory
// registers a clone of it under the type's name. The model actions install
// their prototypes at start-up; a type without prototype is not offered.
// Set returns the previous prototype (not owned; it must live as long as
// it is installed). Unknown type names are refused (null returned, nothing
// stored).
const ICustomActionFactory* GetModelActionPrototype(const char* type);
const ICustomActionFactory* SetModelActionPrototype(const char* type, const ICustomActionFactory* prototype);

} // namespace Velk::AppEngine
