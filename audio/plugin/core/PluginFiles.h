#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Velk::Serialization {
class CXmlDataObject;
}

namespace Velk::Audio::Plugin {

// State, presets and settings come from other programs: larger files are
// refused before they are read.
inline constexpr size_t kMaxPluginFileSize = 16u << 20;

// Loads an XML file whose root element is `root`: false for a missing,
// oversized or malformed file or another root, `data` then empty.
bool LoadPluginXmlFile(const char* path, const char* root, Velk::Serialization::CXmlDataObject& data);
// Parses text the same way (pasted or stored state); name is what a refusal
// calls it.
bool ParsePluginXml(const char* text, size_t length, const char* root, Velk::Serialization::CXmlDataObject& data,
                    const char* name = nullptr);
// Writes beside `path` under a temporary name and renames it over `path`
// only when complete; a failed write leaves any older file untouched.
bool SavePluginXmlFile(const Velk::Serialization::CXmlDataObject& data, const char* path);

// "dir/name.ext" -> "name".
std::string FileTitle(const char* path);

// A path normalised as CFilePath::Normalize does ("" for null).
std::string NormalisedPath(const char* path);

// The factory skin lay in a folder of its own, "Default/Default.xml" in the
// factory skins folder, before it moved beside its pictures as "Default.xml".
// States, presets and settings written then name the old place, directly or
// through "%FACTORY_SKINS_PATH%": while nothing lies there such a path gives
// `factorySkin`, the factory skin's place now. Any other path is returned as
// it is.
std::string CurrentFactorySkinPath(const std::string& path, const std::string& factorySkin);

} // namespace Velk::Audio::Plugin

namespace Velk::Serialization {
class IReadDataStream;
class IWriteDataStream;
} // namespace Velk::Serialization
namespace Velk::Containers {
template <class T>
class IConstVector;
}

namespace Velk::Audio::Plugin {

class IMIDICCSetting;
class CMIDICCSetting;

// Entries in a stored list are bounded whatever the file says.
inline constexpr int kMaxStoredListCount = 4096;

// A list of control settings as the object `key`: "count", then
// "setting0", "setting1", ...
bool WriteCCSettingsList(Velk::Serialization::IWriteDataStream& stream, const char* key,
                         const Velk::Containers::IConstVector<IMIDICCSetting>& settings);
// Reads the whole list into `settings` (each item starting from a copy of
// `prototype`); false, `settings` untouched, unless every entry read.
bool ReadCCSettingsList(const Velk::Serialization::IReadDataStream& stream, const char* key,
                        std::vector<CMIDICCSetting>& settings, const CMIDICCSetting& prototype);

// A failed save or load, for whoever reads the process's error output.
void LogPluginError(const char* what, const char* path);

} // namespace Velk::Audio::Plugin
