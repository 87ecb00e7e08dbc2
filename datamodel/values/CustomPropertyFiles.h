#pragma once

#include "core/events/TIArgCommand.h"
#include "core/ownership/IDestroy.h"

namespace Velk::DataModel {

// Loads a model object's value from a file. Paths come from content (a
// skin's attribute or string, a paste, a drop) unless the user chose them in
// a file dialog: a content path never makes a loader run code from the file
// (a plug-in module) outside the plug-in folders.
class IFileLoader
{
public:
    // A path content gave.
    virtual bool Load(const char* path) = 0;
    // A path the user chose in a file dialog.
    virtual bool LoadUserChoice(const char* path) { return Load(path); }
    // Whether Load would take a path content gave (false: the loader for it
    // would run code from outside the plug-in folders).
    virtual bool MayLoadForContent(const char* path) const
    {
        (void)path;
        return true;
    }
    virtual ~IFileLoader() = default;
};

// Saves a model object's value to a file.
class IFileSaver
{
public:
    virtual bool Save(const char* path) const = 0;
    virtual ~IFileSaver() = default;
};

namespace Objects {

class IDynamicPropertyValue;

// A file format of custom property values, listed in a property's metadata
// as "<extension>_file_loader" or "ANY_file_loader".
class IDynamicPropertyValueLoader
{
public:
    static constexpr const char* InterfaceId = "{B65A11D7-5588-436B-9418-4E0C965068B1}";
    static constexpr const char* InterfaceName = "IDynamicPropertyValueLoader";

    // A new value owned by the caller, or null. The caller vouches for the
    // path (see MayLoadForContent).
    virtual IDynamicPropertyValue* Load(const char* path) = 0;
    // False when loading path would run code from a file outside the plug-in
    // folders (a plug-in module): only the user's own choice in a file
    // dialog may load it then, never a path content names.
    virtual bool MayLoadForContent(const char* path) const
    {
        (void)path;
        return true;
    }
    virtual ~IDynamicPropertyValueLoader() = default;
};

// Listed as "<extension>_file_saver" or "ANY_file_saver".
class IDynamicPropertyValueSaver
{
public:
    static constexpr const char* InterfaceId = "{07868611-591A-4A07-8231-FCC096AFD03C}";
    static constexpr const char* InterfaceName = "IDynamicPropertyValueSaver";

    virtual bool Save(const IDynamicPropertyValue& value, const char* path) = 0;
    virtual ~IDynamicPropertyValueSaver() = default;
};

// The face of a value that finishes loading later, on another thread.
class IDelayedLoadValue
{
public:
    static constexpr const char* InterfaceId = "{E798CCC4-918C-4C8F-8FF1-13D2242030A7}";
    static constexpr const char* InterfaceName = "IDelayedLoadValue";

    // The command is executed once with the final value (handed over to the
    // command) when loading completes. Destroying the returned token ends the
    // registration.
    virtual Velk::Core::IDestroy* RegisterLoadedCommand(Velk::Core::TIArgCommand<IDynamicPropertyValue*>* command) = 0;
    virtual bool IsLoading() const = 0;
    virtual ~IDelayedLoadValue() = default;
};

} // namespace Objects
} // namespace Velk::DataModel
