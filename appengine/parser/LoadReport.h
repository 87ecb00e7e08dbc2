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

// The report as a file holds it: one line per message, control characters
// of the messages written "\xNN" so that no message makes lines of its own.
std::string BuildLoadReportFileText(Velk::CoreUtilities::CMemMessageLog& log, bool showWarnings, bool showInfo,
                                    const char* filePath);

// The report written to reportPath (created or emptied), a path the user
// chose; false when the file cannot be written.
bool WriteLoadReportToFile(Velk::CoreUtilities::CMemMessageLog& log, const char* reportPath, bool showWarnings,
                           bool showInfo, const char* filePath);

// Where a skin's "log_file_path" puts its log: relative, below folder (the
// skin's data folder), without ".."; empty when refused.
std::string ResolveLoadLogFilePath(const char* logPath, const char* folder);

// The report written where a skin's "log_file_path" says, in the data folder
// of the skin in folder (the one its actions save in), made as needed and
// replaced whole through a temporary file, reached without following a link.
// A refusal is logged into log as a warning (before the report box is built
// from it); false then.
bool WriteLoadLogFile(Velk::CoreUtilities::CMemMessageLog& log, const char* logPath, const char* folder,
                      bool showWarnings, bool showInfo, const char* filePath);

} // namespace Velk::AppEngine
