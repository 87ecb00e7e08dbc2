#pragma once

#include "platform/win32/StandInControlsTest.h"

#include <string>

namespace Velk::Platform::Test {

// A path (UTF-8) typed into a file dialog, completed as the desktop's dialogs
// complete a name without an extension: a save adds the default extension;
// an open takes the name with it when the name as typed is no file and the
// name with it is.
std::string CompleteTypedFileName(const FileDialogRequest& request, const std::string& path);

} // namespace Velk::Platform::Test
