#include "SkinMenuInput.h"

#include "platform/win32/StandInControlsTest.h"

#include <charconv>
#include <deque>
#include <memory>

namespace VelkHost {

namespace {

std::deque<std::vector<int>>& Answers()
{
    static std::deque<std::vector<int>> answers;
    return answers;
}

} // namespace

bool ParseMenuStep(const std::string& text, std::vector<int>& path)
{
    path.clear();
    if (text.rfind("menu ", 0) != 0)
        return false;
    const std::string rest = text.substr(5);
    const char* at = rest.data();
    const char* end = rest.data() + rest.size();
    // A few levels are all a menu has; more is a typing error.
    while (at < end && path.size() < 16) {
        int number = 0;
        const auto read = std::from_chars(at, end, number);
        if (read.ec != std::errc() || number < 0 || number > 100000)
            return false;
        path.push_back(number - 1);
        at = read.ptr;
        if (at == end)
            break;
        if (*at != ',')
            return false;
        ++at;
        if (at == end)
            return false;
    }
    if (path.empty() || at != end)
        return false;
    if (path.size() == 1 && path[0] == -1) {
        path.clear();
        return true;
    }
    for (int position : path)
        if (position < 0)
            return false;
    return true;
}

CMenuAnswers::CMenuAnswers()
{
    Answers().clear();
    Velk::Platform::Test::SetMenuResponder([](HMENU, HWND, POINT) {
        std::vector<int> path;
        if (!Answers().empty()) {
            path = Answers().front();
            Answers().pop_front();
        }
        return path;
    });
}

CMenuAnswers::~CMenuAnswers()
{
    Velk::Platform::Test::SetMenuResponder(nullptr);
    Answers().clear();
}

void CMenuAnswers::Add(const std::vector<int>& path)
{
    Answers().push_back(path);
}

} // namespace VelkHost
