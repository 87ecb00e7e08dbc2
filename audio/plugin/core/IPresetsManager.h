#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Velk::Containers {
template <class T>
class IConstVector;
}
namespace Velk::Core {
class IEventProvider;
}

namespace Velk::Audio::Plugin {

// A preset file of the factory or user lists.
class IPreset
{
public:
    virtual const char* GetName() const = 0;
    virtual const char* GetFilePath() const = 0;
    // Loads the preset into the plug-in.
    virtual bool Apply() = 0;
    virtual ~IPreset() = default;
};

// A folder of presets: its name, its subfolders, and the indices of its
// presets in the flat list.
class IPresetFolder
{
public:
    virtual const char* GetName() const = 0;
    virtual const char* GetPath() const = 0;
    virtual const Velk::Containers::IConstVector<IPresetFolder>& GetSubFolders() const = 0;
    virtual int GetPresetsCount() const = 0;
    virtual int GetPresetIndex(int i) const = 0;
    virtual ~IPresetFolder() = default;
};

// The factory and user presets as one scan found them. Never changed once
// published: whoever holds one reads it whole on any thread.
class IPresetLists
{
public:
    virtual const Velk::Containers::IConstVector<IPreset>& GetFactoryPresets() const = 0;
    virtual const IPresetFolder& GetFactoryRoot() const = 0;
    virtual const Velk::Containers::IConstVector<IPreset>& GetUserPresets() const = 0;
    virtual const IPresetFolder& GetUserRoot() const = 0;
    // Factory presets first, then user presets.
    virtual int GetCount() const = 0;
    virtual const IPreset* GetAt(int index) const = 0;
    // The index of the preset with that file; -1 when none has it.
    virtual int IndexOf(const std::string& file) const = 0;
    virtual ~IPresetLists() = default;
};

// The current preset's name and files, taken together, with the parameter
// values the loaded file held when it became the loaded one (null: none
// loaded, or its values could not be read): what "Revert" brings back, so
// the values differ from it after any change, the user's or a host's.
struct SCurrentPreset
{
    std::string name, file, loadedFile;
    std::shared_ptr<const std::vector<double>> loadedValues;
};

class IPresetsManager
{
public:
    // The lists last published, held: a refresh on another thread publishes
    // new ones and leaves these whole. The form for any thread.
    virtual std::shared_ptr<const IPresetLists> GetLists() const = 0;
    // Parts of the lists last published, valid until a refresh publishes new
    // ones: for the thread that refreshes (GetLists from any other).
    virtual const Velk::Containers::IConstVector<IPreset>& GetFactoryPresets() const = 0;
    virtual const IPresetFolder& GetFactoryRoot() const = 0;
    virtual const Velk::Containers::IConstVector<IPreset>& GetUserPresets() const = 0;
    virtual const IPresetFolder& GetUserRoot() const = 0;
    // Scans the folders again; publishes new lists (and tells) only when
    // they differ from the ones published.
    virtual void Refresh() = 0;
    // The current preset's name and files, one record read whole under the
    // owner's lock: a name never comes with another preset's file.
    virtual SCurrentPreset GetCurrent() const = 0;
    // Copies of one part of GetCurrent (take GetCurrent for more than one).
    std::string GetCurrentPresetName() const { return GetCurrent().name; }
    std::string GetCurrentPresetFile() const { return GetCurrent().file; }
    // The file last loaded or saved through the product (or kept in the
    // plug-in's state): the one "Save" and "Revert" use. A file named with
    // SetCurrentFile (a skin may name one) never becomes it. "" when none.
    std::string GetLoadedPresetFile() const { return GetCurrent().loadedFile; }
    // Factory presets first, then user presets; -1 when none is current.
    virtual int GetCurrentPresetIndex() const = 0;
    // From the preset current when the step is taken, in the lists published.
    virtual bool LoadPreviousPreset() = 0;
    virtual bool LoadNextPreset() = 0;
    // Told after the owner has let go of its locks.
    virtual Velk::Core::IEventProvider& GetPresetsChangedEvent() = 0;
    virtual bool SavePresetFile(const char* path, const char* context) = 0;
    virtual bool LoadPresetFile(const char* path, const char* context) = 0;
    // The preset's name follows the file's name, without the extension. The
    // file is shown; it is not the one "Save" writes.
    virtual void SetCurrentFile(const char* path) = 0;
    virtual bool SaveUserDefaultPreset() = 0;
    virtual bool ClearUserDefaultPreset() = 0;
    // Whether a user default is saved (what "Clear User Default" would remove).
    virtual bool HasUserDefaultPreset() const { return false; }
    virtual ~IPresetsManager() = default;
};

} // namespace Velk::Audio::Plugin
