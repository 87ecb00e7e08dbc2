#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Velk::AppEngine {

// Counts the messages of a log that come again, each text on its own: a
// timer that fails on every tick, or two failing timers whose messages take
// turns, are told once, then with counts at 10, 100, 1000... repeats, and
// with the whole count when the log is done (or a text is forgotten to make
// room for another). Not locked: its owner serialises the calls.
class CRepeatedMessages
{
public:
    struct SNote
    {
        int type;
        std::string text;
    };

    // Whether the message is told itself; notes receives the counts to tell
    // before it.
    bool Take(int type, const std::string& text, int level, std::vector<SNote>& notes);
    // The counts not told yet, oldest text first; every text is forgotten.
    void TakeAll(std::vector<SNote>& notes);
    void Clear() { m_texts.clear(); }

    // Texts counted at once; the one used least lately makes room.
    static constexpr size_t kMaxTexts = 64;

private:
    struct SText
    {
        int type;
        int level;
        std::string text;
        size_t repeats = 0;
        size_t told = 0;
    };
    static SNote Note(const SText& text, const char* when);
    static void TakeRest(const SText& text, std::vector<SNote>& notes);

    // Used least lately first.
    std::vector<SText> m_texts;
};

} // namespace Velk::AppEngine
