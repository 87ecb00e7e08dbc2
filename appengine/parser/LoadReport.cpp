#include "appengine/parser/LoadReport.h"

#include "appengine/access/ContentFolders.h"
#include "appengine/actions/ContentAccess.h"
#include "core/files/ConfinedFiles.h"
#include "core/serialization/CMemMessageLog.h"
#include "gui/windows/GUIUtilities.h"

#include <cstdio>
#include <cstring>
#include <cerrno>
#include <filesystem>

namespace Velk::AppEngine {

namespace {

constexpr int kMaxListed = 100;
const char* const kSuccess = "Skin loading successful";

std::string DisplayName(const char* filePath)
{
    if (!filePath || !*filePath)
        return std::string();
    const char* slash = std::strrchr(filePath, '/');
    return Velk::System::PrintablePath(slash ? slash + 1 : filePath);
}

// Messages quote what a skin wrote (ids, paths, values): one message is one
// line, whatever its text holds.
std::string Printable(const char* text)
{
    return Velk::System::PrintablePath(text ? text : "");
}

// Lists the entries that pass `include`, each with its prefix, at most 100.
template <class TInclude>
void ListEntries(const Velk::CoreUtilities::CMemMessageLog& log, std::string& text, TInclude include)
{
    int listed = 0;
    const auto& entries = log.GetEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].level > log.GetMaxLevel())
            continue;
        const char* prefix = include(entries[i].type);
        if (!prefix)
            continue;
        if (listed == kMaxListed) {
            text += "\nToo many messages emitted, stopping now.";
            return;
        }
        text += "\n- ";
        text += prefix;
        text += Printable(entries[i].GetText());
        ++listed;
    }
}

} // namespace

SLoadReport BuildLoadReport(Velk::CoreUtilities::CMemMessageLog& log, bool showWarnings, bool showInfo,
                            const char* filePath)
{
    std::string name = DisplayName(filePath);
    if (name.empty())
        name = "the skin";
    SLoadReport report;
    if (log.CountMessages(0) > 0) {
        report.kind = 0;
        report.caption = "VUIML Loading Error";
        report.text = "There were errors while loading " + name + ":";
        ListEntries(log, report.text, [&](int type) -> const char* {
            if (type == 0)
                return "error: ";
            if (type == 1 && showWarnings)
                return "warning: ";
            if (type == 2 && showInfo)
                return "info: ";
            return nullptr;
        });
        return report;
    }
    if (log.CountMessages(1) > 0 && showWarnings) {
        report.kind = 1;
        report.caption = "VUIML Warning";
        report.text = "There were warnings while loading " + name + ":";
        ListEntries(log, report.text, [&](int type) -> const char* {
            if (type == 1)
                return "warning: ";
            if (type == 2 && showInfo)
                return "info: ";
            return nullptr;
        });
        return report;
    }
    log.Log(2, kSuccess, 0);
    if (!showInfo)
        return report;
    report.kind = 2;
    report.caption = "VUIML Info";
    report.text = "Information logged while loading " + name + ":";
    ListEntries(log, report.text, [](int type) -> const char* { return type == 2 ? "" : nullptr; });
    return report;
}

void ShowLoadReport(Velk::CoreUtilities::CMemMessageLog& log, HWND parent, bool showWarnings, bool showInfo,
                    const char* filePath)
{
    const SLoadReport report = BuildLoadReport(log, showWarnings, showInfo, filePath);
    switch (report.kind) {
    case 0:
        Velk::GUI::ShowErrorMessage(parent, report.text.c_str(), report.caption.c_str());
        break;
    case 1:
        Velk::GUI::ShowWarningMessage(parent, report.text.c_str(), report.caption.c_str());
        break;
    case 2:
        Velk::GUI::ShowInfoMessage(parent, report.text.c_str(), report.caption.c_str());
        break;
    default:
        break;
    }
}

std::string BuildLoadReportFileText(Velk::CoreUtilities::CMemMessageLog& log, bool showWarnings, bool showInfo,
                                    const char* filePath)
{
    std::string text;
    const auto line = [&text](const std::string& message) {
        text += message;
        text += '\n';
    };
    const std::string name = DisplayName(filePath);
    const auto& entries = log.GetEntries();
    if (log.CountMessages(0) > 0) {
        line("There were errors while loading " + (name.empty() ? std::string("the VUIML file") : name) + ":");
        for (const auto& entry : entries)
            line(Printable(entry.GetText()));
    } else if (log.CountMessages(1) > 0 && showWarnings) {
        line("There were warnings while loading " + (name.empty() ? std::string("the skin") : name) + ":");
        for (const auto& entry : entries)
            if (entry.type == 1 || entry.type == 2)
                line(Printable(entry.GetText()));
    } else {
        log.Log(2, kSuccess, 0);
        if (showInfo)
            for (const auto& entry : log.GetEntries())
                if (entry.type == 2)
                    line(Printable(entry.GetText()));
    }
    return text;
}

bool WriteLoadReportToFile(Velk::CoreUtilities::CMemMessageLog& log, const char* reportPath, bool showWarnings,
                           bool showInfo, const char* filePath)
{
    const std::string text = BuildLoadReportFileText(log, showWarnings, showInfo, filePath);
    std::FILE* file = reportPath ? std::fopen(reportPath, "w") : nullptr;
    if (!file)
        return text.empty();
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

std::string ResolveLoadLogFilePath(const char* logPath, const char* folder)
{
    const std::filesystem::path relative(logPath ? logPath : "");
    if (relative.empty() || relative.is_absolute() || !Velk::System::IsAcceptablePathText(relative.string()))
        return {};
    for (const auto& part : relative)
        if (part == "..")
            return {};
    return Velk::System::AbsoluteContentPath(relative.string(), folder ? folder : "");
}

bool WriteLoadLogFile(Velk::CoreUtilities::CMemMessageLog& log, const char* logPath, const char* folder,
                      bool showWarnings, bool showInfo, const char* filePath)
{
    // The skin's own data folder, as for what its actions save: never over
    // the skin's files, the product's or another skin's.
    const std::string dataFolder = GUIActions::SkinDataFolderFor(folder ? folder : "");
    const std::string target = dataFolder.empty() ? std::string() : ResolveLoadLogFilePath(logPath, dataFolder.c_str());
    if (target.empty() || !Velk::System::IsBelowFolders(target, std::string(), {dataFolder})) {
        log.Log(1, ("log_file_path '" + Printable(logPath) + "': not written, " +
                    (dataFolder.empty() ? std::string("the skin has no data folder to write in")
                                        : "a skin writes only in its own data folder '" + Printable(dataFolder.c_str()) +
                                              "'"))
                       .c_str(),
                0);
        return false;
    }
    const std::string text = BuildLoadReportFileText(log, showWarnings, showInfo, filePath);
    if (GUIActions::WriteDataFolderFile(target, text.data(), text.size()))
        return true;
    // A link on the way leaves everything as it was.
    log.Log(1, ("log_file_path '" + Printable(logPath) + "': not written, " +
                (Velk::System::IsConfinementRefusal(errno) ? "a link or something else is in the way"
                                                           : "the file cannot be written"))
                   .c_str(),
            0);
    return false;
}

} // namespace Velk::AppEngine
