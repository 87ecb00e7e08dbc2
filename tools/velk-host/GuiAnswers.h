#pragma once
// What a window asks the user in `velk-host gui` and `gui --slot`, answered
// from the script: menus by label paths, file dialogs, message boxes and,
// when asked for, colour dialogs.
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinMenus.h"

#include <deque>
#include <string>
#include <vector>

namespace VelkHost {

// Narrowed to ASCII, others shown as '?'.
std::string Narrow(const WCHAR* text);
std::string Narrow(const std::u16string& text);
// A window's title, narrowed.
std::string WindowTitle(HWND window);

struct SMenuItem
{
    std::string label; // without its '&' marks
    HMENU sub = nullptr;
    bool separator = false, checked = false, disabled = false;
};
SMenuItem ReadMenuItem(HMENU menu, int position);

// The menu as an indented tree: "[x]" checked, "(disabled)", "----" a separator.
void PrintMenuTree(HMENU menu, int depth = 0);

class CGuiAnswers
{
public:
    struct SOptions
    {
        bool printMenuTree = false;   // each menu printed before it is answered
        bool listItemsOnMiss = false; // a missing item's error lists the menu's items
        bool answerColourDialogs = false;
        // Live: a person answers every menu and dialog, from before the
        // window can first be seen (the script answers nothing).
        bool person = false;
        std::string plugin; // the file answer "$PLUGIN" stands for it (empty: no such answer)
    };
    explicit CGuiAnswers(SOptions options);
    ~CGuiAnswers();
    CGuiAnswers(const CGuiAnswers&) = delete;
    CGuiAnswers& operator=(const CGuiAnswers&) = delete;

    std::deque<std::string> menus;
    std::deque<std::string> files;
    std::deque<std::string> modals;
    std::vector<std::string> problems;

private:
    std::vector<int> AnswerMenu(HMENU menu);
    Velk::Platform::Test::FileDialogAnswer AnswerFile(const Velk::Platform::Test::FileDialogRequest& request);

    SOptions m_options;
    Velk::Platform::Test::MenuResponder m_previousMenu;
    Velk::Platform::Test::FileDialogResponder m_previousFile;
    Velk::Platform::Test::MessageBoxResponder m_previousBox;
    Velk::Platform::Test::ColorDialogResponder m_previousColor;
    Velk::Platform::Test::FolderBrowserResponder m_previousFolder;
};

} // namespace VelkHost
