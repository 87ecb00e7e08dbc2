#pragma once

namespace Velk::AppEngine {

// Folders where the plug-in keeps its data, named after its module file (the
// file name without extension). Each hands out a new text (delete[]) through
// out; the caller owns it.

// The folder of the module file, then its name followed by " data". Nothing
// is created. False when the module cannot be found (out is null then).
bool CreateModuleDataFolderPath(char*& out);

// The user application data folder, subfolder (left out when empty), then the
// module name. With create set each level is made (one level at a time);
// false when one could not be made, the path is handed out anyway. A
// subfolder that leaves the data folder ("..", absolute) is refused: false,
// out null, nothing created.
bool CreateUserAppDataFolderPath(const char* subfolder, char*& out, bool create);
// The same under the user's documents folder.
bool CreateUserDocumentsFolderPath(const char* subfolder, char*& out, bool create);
// The documents folder, subfolder (left out when empty), then name.
bool CreateUserDocumentsSubfolderPath(const char* subfolder, const char* name, char*& out, bool create);

// The module the folders are named after: the module holding address (null,
// the default, is the framework's own module). The plug-in core points it at
// its own module when it is not the framework's.
void SetDataFolderModuleAddress(const void* address);

} // namespace Velk::AppEngine
