#include "GuiMidiSteps.h"
#include "GuiAnswers.h"

#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"

#include <charconv>
#include <cstdio>
#include <sstream>

namespace StandIn = Velk::Platform::Test;

namespace VelkHost {

namespace {

bool ParseWhole(const std::string& text, int low, int high, int& value)
{
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size() && value >= low &&
           value <= high;
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The visible top-level windows owned by the host, topmost first.
HWND FindOwnedWindow(HWND host)
{
    for (HWND w = GetWindow(host, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT))
        if (w != host && IsWindowVisible(w) && GetWindow(w, GW_OWNER) == host)
            return w;
    return nullptr;
}

} // namespace

bool IsGuiMidiVerb(const std::string& verb)
{
    return IsGuiMidiEventVerb(verb) || verb == "dialog";
}

bool IsGuiMidiEventVerb(const std::string& verb)
{
    return verb == "cc" || verb == "note";
}

bool ParseGuiMidiStep(const std::string& rest, SInputStep& step)
{
    const std::vector<std::string> words = Words(rest);
    if (IsGuiMidiEventVerb(step.verb))
        return words.size() == 3 && ParseWhole(words[0], 1, 16, step.x) && ParseWhole(words[1], 0, 127, step.y) &&
               ParseWhole(words[2], 0, 127, step.count);
    if (words.empty())
        return false;
    step.text = words[0];
    if (words[0] == "close")
        return words.size() == 1;
    if (words[0] == "shot") {
        if (words.size() != 2 || words[1].size() > 4096)
            return false;
        step.text += " " + words[1];
        return true;
    }
    if (words[0] == "key") {
        step.count = words.size() == 2 ? KeyCode(words[1]) : 0;
        return step.count != 0;
    }
    if (words[0] == "click")
        return words.size() == 2 && ParsePair(words[1], step.x, step.y);
    return false;
}

Velk::Audio::MIDI::CMIDIEvent MIDIEventOf(const SInputStep& step)
{
    const uint8_t status = step.verb == "note" ? 0x90 : 0xB0;
    return Velk::Audio::MIDI::CMIDIEvent(uint8_t(status | (step.x - 1)), uint8_t(step.y), uint8_t(step.count), 0);
}

bool PlayDialogStep(HWND host, const SInputStep& step)
{
    const HWND dialog = FindOwnedWindow(host);
    if (!dialog) {
        std::printf("error: dialog %s: no dialog is open\n", step.text.c_str());
        return false;
    }
    const std::string title = WindowTitle(dialog);
    if (step.text == "close") {
        std::printf("dialog \"%s\" closed\n", title.c_str());
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    } else if (step.text.compare(0, 5, "shot ") == 0) {
        const std::string file = step.text.substr(5);
        if (!StandIn::CaptureWindow(dialog, file.c_str())) {
            std::printf("error: the dialog \"%s\" could not be written to %s\n", title.c_str(), file.c_str());
            return false;
        }
        std::printf("dialog \"%s\" written to %s\n", title.c_str(), file.c_str());
    } else if (step.text == "key") {
        SetFocus(dialog);
        SInputStep key;
        key.verb = "key";
        key.count = step.count;
        PlayInputStep(dialog, key);
    } else if (step.text == "click") {
        SInputStep click;
        click.verb = "click";
        click.x = step.x;
        click.y = step.y;
        PlayInputStep(dialog, click);
    }
    StandIn::PumpMessages();
    return true;
}

} // namespace VelkHost
