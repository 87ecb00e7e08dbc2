#pragma once

// What the object load, save, copy and paste actions share: the data type of
// a model object, its private clipboard type, its file form ("Export") and
// the pause of the model while a value changes.
#include "appengine/actions/GUIActionSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace Velk::Core {
class IMessageLog;
}

namespace Velk::Runtime {
class IDynamicObject;
}

namespace Velk::AppEngine {
class CDataFolderAccount;
class CSkinAuthority;
}

namespace Velk::AppEngine::GUIActions {

inline constexpr const char* kObjectClipboardTypeId = "{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}";

// The id of the first read-only model interface the object offers ("" for none).
std::string GetObjectDataType(Velk::Runtime::IDynamicObject* object);
// "_CorvanelAudio_-[" + applicative type + "]-" + the object clipboard id + data type.
std::string GetPrivateClipboardType(const std::string& applicativeType, Velk::Runtime::IDynamicObject* object);

// Where the path of a load or a save comes from.
enum class EPathOrigin
{
    // A skin's attribute or string: read only below the folders the product
    // gives the skin (or what the user chose), written only below the
    // product's writable folders, and never handed to a loader that would
    // run code from it.
    Content,
    // A file dropped on a widget: read where it lies, but never loaded as
    // code (the drag may have started on a skin's own widget).
    Dropped,
    // The user's answer to a file dialog: taken as it is.
    UserChoice,
};

// Saves the object into an "Export" file (or through its own file saver) at
// a path the user chose.
bool SaveObjectToFile(Velk::Runtime::IDynamicObject* object, const char* path, const std::string& applicativeType,
                      const std::string& context);
// The same at a path content gave: only strictly below the skin's data
// folder, made whole beside it and renamed over it, with no link followed on
// the way from the product's writable folders (missing folders below them
// are made). Its bytes are reserved in the folder's account (of the skin's
// window) when given one. Refusals are reported to log.
// objectName names the object in what is reported.
bool SaveObjectToContentFile(Velk::Runtime::IDynamicObject* object, const std::string& path,
                             const std::string& applicativeType, const std::string& context,
                             const std::string& dataFolder, Velk::Core::IMessageLog* log,
                             const std::shared_ptr<CDataFolderAccount>& account = nullptr,
                             const std::string& objectName = std::string());
// Why the object's value was not written to path, for a save that failed:
// a value longer than a data file holds is named with its length; "" when
// the reason is not known.
std::string DescribeUnsavedValue(Velk::Runtime::IDynamicObject* object, const std::string& objectName);

// Sets "alive" to 0 for a scope when it was on, and back to 1 after.
class CAlivePause
{
public:
    explicit CAlivePause(IWritableParam* alive);
    ~CAlivePause();
    CAlivePause(const CAlivePause&) = delete;
    CAlivePause& operator=(const CAlivePause&) = delete;

private:
    IWritableParam* m_alive = nullptr;
};

// Loads a file into an object: a path ("system::filepath"), the object's own
// file loader, or an "Export" file whose types agree. Refusals are reported
// to log.
class CObjectFileLoader
{
public:
    bool Load(const char* path, EPathOrigin origin);

    std::string applicativeType;
    std::string loadContext;
    Velk::Runtime::IDynamicObject* object = nullptr;
    IWritableParam* alive = nullptr;
    // Where a content path may be read: the skin's folders and the product's.
    std::vector<std::string> readable;
    // The skin window's: a file its dialogs returned is read as named.
    const CSkinAuthority* authority = nullptr;
    Velk::Core::IMessageLog* log = nullptr;
    // What the log calls the object ("" for none).
    std::string objectName;
};

} // namespace Velk::AppEngine::GUIActions
