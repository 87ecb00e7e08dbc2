#pragma once

// What the object load, save, copy and paste actions share: the data type of
// a model object, its private clipboard type, its file form ("Export") and
// the pause of the model while a value changes.
#include "appengine/actions/GUIActionSupport.h"

#include <string>

namespace Velk::Runtime {
class IDynamicObject;
}

namespace Velk::AppEngine::GUIActions {

inline constexpr const char* kObjectClipboardTypeId = "{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}";

// The id of the first read-only model interface the object offers ("" for none).
std::string GetObjectDataType(Velk::Runtime::IDynamicObject* object);
// "_CorvanelAudio_-[" + applicative type + "]-" + the object clipboard id + data type.
std::string GetPrivateClipboardType(const std::string& applicativeType, Velk::Runtime::IDynamicObject* object);

// Saves the object into an "Export" file (or through its own file saver).
bool SaveObjectToFile(Velk::Runtime::IDynamicObject* object, const char* path, const std::string& applicativeType,
                      const std::string& context);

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
// file loader, or an "Export" file whose types agree.
class CObjectFileLoader
{
public:
    bool Load(const char* path);

    std::string applicativeType;
    std::string loadContext;
    Velk::Runtime::IDynamicObject* object = nullptr;
    IWritableParam* alive = nullptr;
};

} // namespace Velk::AppEngine::GUIActions
