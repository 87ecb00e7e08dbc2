#pragma once

// The "menu N" step of velk-host skin --input: answers the next popup menu
// that opens through the stand-in's menu responder.
#include <string>
#include <vector>

namespace VelkHost {

// "menu N" or "menu N,M,..." (items counted from 1, separators included; each
// further number goes into the sub-menu before it; "menu 0" dismisses):
// true with the item's positions (from 0, empty to dismiss).
bool ParseMenuStep(const std::string& text, std::vector<int>& path);

// Queues an answer for the next menu that opens; a menu with no answer
// queued is dismissed. The answers live until the scope ends.
class CMenuAnswers
{
public:
    CMenuAnswers();
    ~CMenuAnswers();
    CMenuAnswers(const CMenuAnswers&) = delete;
    CMenuAnswers& operator=(const CMenuAnswers&) = delete;

    void Add(const std::vector<int>& path);
};

} // namespace VelkHost
