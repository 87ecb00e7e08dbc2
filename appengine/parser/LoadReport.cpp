#include "appengine/parser/LoadReport.h"

#include "core/serialization/CFileMessageLog.h"
#include "core/serialization/CMemMessageLog.h"
#include "gui/windows/GUIUtilities.h"

#include <cstring>

namespace Velk::AppEngine {

namespace {

constexpr int kMaxListed = 100;
const char* const kSuccess = "Skin loading successful";

std::string DisplayName(const char* filePath)
{
    if (!filePath || !*filePath)
        return std::string();
    const char* slash = std::strrchr(filePath, '/');
    return slash ? slash + 1 : filePath;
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
        text += entries[i].GetText();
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

bool WriteLoadReportToFile(Velk::CoreUtilities::CMemMessageLog& log, const char* reportPath, bool showWarnings,
                           bool showInfo, const char* filePath)
{
    Velk::CoreUtilities::CFileMessageLog file(reportPath);
    const std::string name = DisplayName(filePath);
    const auto& entries = log.GetEntries();
    if (log.CountMessages(0) > 0) {
        file.Log(0, ("There were errors while loading " + (name.empty() ? std::string("the VUIML file") : name) + ":")
                        .c_str(),
                 0);
        for (const auto& entry : entries)
            file.Log(entry.type, entry.GetText(), 0);
    } else if (log.CountMessages(1) > 0 && showWarnings) {
        file.Log(1, ("There were warnings while loading " + (name.empty() ? std::string("the skin") : name) + ":")
                        .c_str(),
                 0);
        for (const auto& entry : entries)
            if (entry.type == 1 || entry.type == 2)
                file.Log(entry.type, entry.GetText(), 0);
    } else {
        log.Log(2, kSuccess, 0);
        if (showInfo)
            for (const auto& entry : log.GetEntries())
                if (entry.type == 2)
                    file.Log(entry.type, entry.GetText(), 0);
    }
    return file.HasWritten() || !file.HasLogged();
}

} // namespace Velk::AppEngine
