#pragma once

#include <string>
#include <vector>

// The folders the product gives to content that comes from anyone (skins,
// model files, presets, their scripts). Roots come from the product, never
// from the content's own attributes.
namespace Velk::AppEngine {

// The name of the product's sub-folders (its maker's), which the product
// gives when its module loads. A name that is not one folder's ("", ".",
// "..", or holding '/') gives none: until a name is given, content may write
// nowhere.
void SetContentFolderName(const char* name);

// The product's sub-folders of the user's application data folder and of the
// documents folder: the only places content may write. Their parents hold
// other programs' files, so they stay out of reach.
std::vector<std::string> GetContentWritableFolders();

// The product's factory folders: the data folder beside the module.
std::vector<std::string> GetFactoryFolders();

// Where content may read: the writable and factory folders, what the user
// chose in a dialog while the program runs, then extra (the skin's own
// folder, the folders a script engine took its scripts from).
std::vector<std::string> GetContentReadableFolders(const std::vector<std::string>& extra = {});

// The folder of a content file (the skin's folder for a skin file).
std::string ContentFolderOf(const std::string& file);

} // namespace Velk::AppEngine
