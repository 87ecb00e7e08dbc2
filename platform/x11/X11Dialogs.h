#pragma once

// The file, folder and colour dialogs answered by the user: plain modal
// stand-in dialogs with a line to type into, OK and Cancel.
#include "platform/win32/StandInControlsTest.h"

namespace Velk::Platform::X11 {

Test::FileDialogAnswer FileDialogLive(const Test::FileDialogRequest& request);
Test::FolderBrowserAnswer FolderDialogLive(const Test::FolderBrowserRequest& request);
Test::ColorDialogAnswer ColorDialogLive(const Test::ColorDialogRequest& request);

} // namespace Velk::Platform::X11
