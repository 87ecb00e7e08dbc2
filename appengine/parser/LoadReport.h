#pragma once

#include "platform/win32/WinUser.h"

#include <string>

namespace Velk::CoreUtilities {
class CMemMessageLog;
}

namespace Velk::AppEngine {

// What a load report box shows: its kind (0 error, 1 warning, 2 information,
// -1 nothing to show), caption and text. Logs "Skin loading successful" into
// the log when it holds neither errors nor warnings that are shown.
struct SLoadReport
{
    int kind = -1;
    std::string caption;
    std::string text;
};
SLoadReport BuildLoadReport(Velk::CoreUtilities::CMemMessageLog& log, bool showWarnings, bool showInfo,
                            const char* filePath);

// The report of a load in a message box over parent (nothing when there is
// nothing to show).
void ShowLoadReport(Velk::CoreUtilities::CMemMessageLog& log, HWND parent, bool showWarnings, bool showInfo,
                    const char* filePath);

// The report written to reportPath (created or emptied); false when the file
// cannot be written.
bool WriteLoadReportToFile(Velk::CoreUtilities::CMemMessageLog& log, const char* reportPath, bool showWarnings,
                           bool showInfo, const char* filePath);

} // namespace Velk::AppEngine
