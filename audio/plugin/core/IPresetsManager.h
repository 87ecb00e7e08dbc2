#pragma once

#include <string>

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

// The current preset's name and files, taken together.
struct SCurrentPreset
{
    std::string name, file, loadedFile;
};

class IPresetsManager
{
public:
    virtual const Velk::Containers::IConstVector<IPreset>& GetFactoryPresets() const = 0;
    virtual const IPresetFolder& GetFactoryRoot() const = 0;
    virtual const Velk::Containers::IConstVector<IPreset>& GetUserPresets() const = 0;
    virtual const IPresetFolder& GetUserRoot() const = 0;
    virtual void Refresh() = 0;
    virtual const char* GetCurrentPresetName() const = 0;
    virtual const char* GetCurrentPresetFile() const = 0;
    // Factory presets first, then user presets; -1 when none is current.
    virtual int GetCurrentPresetIndex() const = 0;
    virtual bool LoadPreviousPreset() = 0;
    virtual bool LoadNextPreset() = 0;
    virtual Velk::Core::IEventProvider& GetPresetsChangedEvent() = 0;
    virtual bool SavePresetFile(const char* path, const char* context) = 0;
    virtual bool LoadPresetFile(const char* path, const char* context) = 0;
    // The preset's name follows the file's name, without the extension. The
    // file is shown; it is not the one "Save" writes.
    virtual void SetCurrentFile(const char* path) = 0;
    // The file last loaded or saved through the product (or kept in the
    // plug-in's state): the one "Save" and "Revert" use. A file named with
    // SetCurrentFile (a skin may name one) never becomes it. "" when none.
    virtual const char* GetLoadedPresetFile() const { return ""; }
    // A copy of the three above, whole: the form for a thread other than
    // the one that loads presets (the texts above change under a reader).
    virtual SCurrentPreset GetCurrent() const
    {
        const auto text = [](const char* value) { return std::string(value ? value : ""); };
        return {text(GetCurrentPresetName()), text(GetCurrentPresetFile()), text(GetLoadedPresetFile())};
    }
    virtual bool SaveUserDefaultPreset() = 0;
    virtual bool ClearUserDefaultPreset() = 0;
    virtual ~IPresetsManager() = default;
};

} // namespace Velk::Audio::Plugin
