#include "SkinDragDropOptions.h"

#include "appengine/skinwidget/CGUISkinWidget.h"
#include "core/win32/CUTF8Converter.h"
#include "gui/windows/Win32Windows.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinOle.h"
#include "platform/win32/WinUser.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace StandIn = Velk::Platform::Test;

namespace VelkHost {

namespace {

bool ParsePoint(const std::string& text, POINT& point)
{
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    int x = 0, y = 0;
    const char* end = text.data() + text.size();
    const auto first = std::from_chars(text.data(), text.data() + comma, x);
    const auto second = std::from_chars(text.data() + comma + 1, end, y);
    if (first.ec != std::errc() || first.ptr != text.data() + comma || second.ec != std::errc() || second.ptr != end)
        return false;
    point = POINT{x, y};
    return true;
}

CLI::Validator PointCheck()
{
    return CLI::Validator(
        [](std::string& text) {
            POINT point;
            return ParsePoint(text, point) ? std::string() : "'" + text + "' is not X,Y";
        },
        "X,Y");
}

POINT ToScreen(HWND window, POINT point)
{
    ClientToScreen(window, &point);
    return point;
}

const char* EffectName(DWORD effect)
{
    switch (effect) {
    case DROPEFFECT_COPY:
        return "copy";
    case DROPEFFECT_MOVE:
        return "move";
    case DROPEFFECT_LINK:
        return "link";
    default:
        return "none";
    }
}

// A DROPFILES block naming one file.
std::vector<uint8_t> FileDropBlock(const std::string& path)
{
    Velk::System::CUTF8Converter converter;
    const WCHAR* units = converter.ToWide(path.c_str());
    std::u16string wide = units ? std::u16string(units) : std::u16string();
    wide.append(2, u'\0'); // the name's end, then the list's
    std::vector<uint8_t> block(20 + wide.size() * 2, 0);
    const DROPFILES header{20, {0, 0}, FALSE, TRUE};
    std::memcpy(block.data(), &header, sizeof(header));
    std::memcpy(block.data() + 20, wide.data(), wide.size() * 2);
    return block;
}

} // namespace

void AddSkinDragDropOptions(CCommand& command, SSkinDragDropOptions& options)
{
    command
        .add_option("--drag", options.drags,
                    "after the sets and the input, press at the first point of the window and drag to the second, "
                    "as a user drags a skin's object onto another widget (a move; a copy with --ctrl)")
        ->type_name("X,Y X,Y")
        ->expected(2)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(PointCheck());
    command.add_flag("--ctrl", options.ctrl, "hold Ctrl during the drags");
    command
        .add_option("--drop", options.drops,
                    "after the drags, drop a file from another program at a point of the window")
        ->type_name("FILE X,Y")
        ->expected(2)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // Pairs are checked once the whole line is read, before anything loads.
    command.parse_complete_callback([&options] {
        POINT point;
        if (options.drags.size() % 2 != 0)
            throw CLI::ValidationError("--drag", "takes two points, X,Y X,Y");
        if (options.drops.size() % 2 != 0)
            throw CLI::ValidationError("--drop", "takes a file and a point, FILE X,Y");
        for (size_t i = 1; i < options.drops.size(); i += 2)
            if (!ParsePoint(options.drops[i], point))
                throw CLI::ValidationError("--drop", "'" + options.drops[i] + "' is not X,Y");
    });
}

void PlaySkinDragDrop(HWND window, Velk::AppEngine::CGUISkinWidget& widget, const SSkinDragDropOptions& options)
{
    if (options.drags.empty() && options.drops.empty())
        return;
    Velk::Core::C2DSize size;
    widget.GetSize(size);
    if (size.width > 0 && size.height > 0)
        Velk::GUI::Win32::SetSize(window, size);
    StandIn::PumpMessages();
    const DWORD keys = options.ctrl ? MK_CONTROL : 0;
    for (size_t i = 0; i + 1 < options.drags.size(); i += 2) {
        POINT from{}, to{};
        if (!ParsePoint(options.drags[i], from) || !ParsePoint(options.drags[i + 1], to))
            continue;
        const POINT target = ToScreen(window, to);
        StandIn::SetDragScript({{target, DWORD(MK_LBUTTON) | keys}, {target, keys}});
        StandIn::MouseMoveTo(window, from.x, from.y);
        StandIn::MouseDown();
        StandIn::PumpMessages();
        // Far enough to start a drag, towards the target.
        const int dx = to.x > from.x ? 12 : -12;
        StandIn::MouseMoveTo(window, from.x + dx, from.y + 4);
        StandIn::PumpMessages();
        StandIn::MouseUp();
        StandIn::PumpMessages();
        std::printf("drag %s to %s: %s\n", options.drags[i].c_str(), options.drags[i + 1].c_str(),
                    StandIn::DragStepsLeft() == 0 ? "dropped" : "no drag started");
        StandIn::SetDragScript({});
    }
    for (size_t i = 0; i + 1 < options.drops.size(); i += 2) {
        POINT at{};
        if (!ParsePoint(options.drops[i + 1], at))
            continue;
        const std::string file = AbsolutePath(options.drops[i]);
        const POINT screen = ToScreen(window, at);
        IDataObject* data = StandIn::CreateDataObject({{CF_HDROP, FileDropBlock(file)}});
        DWORD effect = DROPEFFECT_NONE;
        // As the system does: the window under the point, else its nearest
        // ancestor that takes drops.
        HRESULT result = E_FAIL;
        for (HWND under = WindowFromPoint(screen); under && result != S_OK; under = GetAncestor(under, GA_PARENT))
            result = StandIn::SimulateExternalDrop(under, data, screen, 0,
                                                   DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
        data->Release();
        StandIn::PumpMessages();
        std::printf("drop %s at %s: %s\n", file.c_str(), options.drops[i + 1].c_str(),
                    result == S_OK ? EffectName(effect) : "no drop target there");
    }
}

} // namespace VelkHost
