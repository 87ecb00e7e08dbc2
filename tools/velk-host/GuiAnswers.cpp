#include "GuiAnswers.h"

#include "CommandLine.h"

#include "platform/win32/TypedFileName.h"
#include "platform/win32/WinCommonDialogs.h"

#include <algorithm>
#include <cstdio>
#include <fnmatch.h>
#include <sys/stat.h>

namespace StandIn = Velk::Platform::Test;

namespace VelkHost {

std::string Narrow(const WCHAR* text)
{
    std::string narrow;
    for (; text && *text; ++text)
        narrow += *text < 0x80 ? char(*text) : '?';
    return narrow;
}

std::string WindowTitle(HWND window)
{
    WCHAR buffer[512] = {};
    GetWindowTextW(window, buffer, 511);
    return Narrow(buffer);
}

std::string Narrow(const std::u16string& text)
{
    return Narrow(reinterpret_cast<const WCHAR*>(text.c_str()));
}

SMenuItem ReadMenuItem(HMENU menu, int position)
{
    WCHAR buffer[512] = {};
    MENUITEMINFOW info {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING | MIIM_SUBMENU | MIIM_STATE | MIIM_FTYPE;
    info.dwTypeData = buffer;
    info.cch = 511;
    SMenuItem item;
    if (!GetMenuItemInfoW(menu, UINT(position), TRUE, &info))
        return item;
    for (const WCHAR* c = buffer; *c; ++c)
        if (*c != u'&')
            item.label += *c < 0x80 ? char(*c) : '?';
    item.sub = info.hSubMenu;
    item.separator = (info.fType & MFT_SEPARATOR) != 0;
    item.checked = (info.fState & MFS_CHECKED) != 0;
    item.disabled = (info.fState & MFS_DISABLED) != 0;
    return item;
}

void PrintMenuTree(HMENU menu, int depth)
{
    for (int i = 0; i < GetMenuItemCount(menu) && depth < 8; ++i) {
        const SMenuItem item = ReadMenuItem(menu, i);
        std::printf("%*s%s%s%s\n", 2 * depth + 2, "", item.separator ? "----" : item.label.c_str(),
                    item.checked ? " [x]" : "", item.disabled ? " (disabled)" : "");
        if (item.sub)
            PrintMenuTree(item.sub, depth + 1);
    }
}

CGuiAnswers::CGuiAnswers(SOptions options) : m_options(std::move(options))
{
    if (m_options.person) {
        m_previousMenu = StandIn::SetMenuResponder(nullptr);
        m_previousFile = StandIn::SetFileDialogResponder(nullptr);
        m_previousBox = StandIn::SetMessageBoxResponder(nullptr);
        m_previousColor = StandIn::SetColorDialogResponder(nullptr);
        m_previousFolder = StandIn::SetFolderBrowserResponder(nullptr);
        return;
    }
    m_previousMenu = StandIn::SetMenuResponder([this](HMENU menu, HWND, POINT) { return AnswerMenu(menu); });
    m_previousFile = StandIn::SetFileDialogResponder(
        [this](const StandIn::FileDialogRequest& request) { return AnswerFile(request); });
    m_previousBox = StandIn::SetMessageBoxResponder([this](const std::u16string& text, const std::u16string& caption,
                                                           UINT) {
        std::printf("message box \"%s\": %s\n", Narrow(caption).c_str(), Narrow(text).c_str());
        return IDOK;
    });
    if (m_options.answerColourDialogs)
        m_previousColor = StandIn::SetColorDialogResponder([](const StandIn::ColorDialogRequest& request) {
            std::printf("colour dialog: initial %02X%02X%02X, cancelled\n", unsigned(request.initial & 0xFF),
                        unsigned((request.initial >> 8) & 0xFF), unsigned((request.initial >> 16) & 0xFF));
            return StandIn::ColorDialogAnswer();
        });
}

CGuiAnswers::~CGuiAnswers()
{
    StandIn::SetMenuResponder(m_previousMenu);
    StandIn::SetFileDialogResponder(m_previousFile);
    StandIn::SetMessageBoxResponder(m_previousBox);
    if (m_options.answerColourDialogs || m_options.person)
        StandIn::SetColorDialogResponder(m_previousColor);
    if (m_options.person)
        StandIn::SetFolderBrowserResponder(m_previousFolder);
}

std::vector<int> CGuiAnswers::AnswerMenu(HMENU menu)
{
    if (m_options.printMenuTree) {
        std::printf("menu tree:\n");
        PrintMenuTree(menu);
    }
    if (menus.empty()) {
        std::printf("menu dismissed\n");
        return {};
    }
    const std::string path = menus.front();
    menus.pop_front();
    std::vector<int> positions;
    size_t start = 0;
    while (menu) {
        // Labels may hold '/' themselves ("000/001 - Name"): the longest
        // run of the path's parts that names an item is taken.
        size_t slash = std::string::npos;
        std::string label = path.substr(start);
        int found = -1;
        for (;;) {
            for (int i = 0; i < GetMenuItemCount(menu) && found < 0; ++i)
                if (ReadMenuItem(menu, i).label == label)
                    found = i;
            if (found >= 0)
                break;
            const size_t shorter = label.rfind('/');
            if (shorter == std::string::npos)
                break;
            label.resize(shorter);
            slash = start + shorter;
        }
        if (found < 0) {
            std::string problem = "menu: no item \"" + path.substr(start, path.find('/', start) - start) + "\"";
            if (m_options.listItemsOnMiss) {
                std::string labels;
                for (int i = 0; i < GetMenuItemCount(menu); ++i)
                    labels += (labels.empty() ? "" : ", ") + ReadMenuItem(menu, i).label;
                problem += " (items: " + labels + ")";
            }
            problems.push_back(problem);
            std::printf("error: %s\n", problem.c_str());
            return {};
        }
        positions.push_back(found);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
        menu = ReadMenuItem(menu, found).sub;
    }
    std::printf("menu: %s\n", path.c_str());
    return positions;
}

namespace {

// A folder named by the chosen file type's pattern (a plug-in's ".vst3"
// bundle) is one item to open, as the live dialog takes it.
bool IsBundle(const StandIn::FileDialogRequest& request, const std::string& path)
{
    struct stat info {};
    if (request.save || ::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    return StandIn::MatchesChosenFileType(request, path.substr(path.find_last_of('/') + 1));
}

} // namespace

StandIn::FileDialogAnswer CGuiAnswers::AnswerFile(const StandIn::FileDialogRequest& request)
{
    StandIn::FileDialogAnswer answer;
    std::printf("file dialog \"%s\"", Narrow(request.title).c_str());
    if (files.empty() || files.front() == "cancel") {
        if (!files.empty())
            files.pop_front();
        std::printf(": cancelled\n");
        return answer;
    }
    const bool plugin = !m_options.plugin.empty() && files.front() == "$PLUGIN";
    std::string path = plugin ? m_options.plugin : AbsolutePath(files.front());
    files.pop_front();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // A name typed without its extension, completed as the dialog does.
    if (!plugin)
        path = StandIn::CompleteTypedFileName(request, path);
    // An open dialog takes only a file that exists (or a bundle its file
    // type names), as the desktop's does.
    struct stat info {};
    if (!request.save && (request.flags & OFN_FILEMUSTEXIST) && !IsBundle(request, path) &&
        (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))) {
        std::printf(": %s does not exist, cancelled\n", path.c_str());
        return answer;
    }
    std::printf(": %s\n", path.c_str());
    answer.kind = StandIn::FileDialogAnswer::EKind::Choose;
    answer.path = std::u16string(path.begin(), path.end());
    return answer;
}

} // namespace VelkHost
