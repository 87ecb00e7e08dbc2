#include "appengine/model/CRepeatedMessages.h"

#include <utility>

namespace Velk::AppEngine {

namespace {

// 10, 100, 1000...
bool IsPowerOfTen(size_t n)
{
    if (n < 10)
        return false;
    while (n % 10 == 0)
        n /= 10;
    return n == 1;
}

} // namespace

CRepeatedMessages::SNote CRepeatedMessages::Note(const SText& text, const char* when)
{
    constexpr size_t kShown = 200;
    const std::string shown = text.text.size() > kShown ? text.text.substr(0, kShown) + "..." : text.text;
    // A count of errors is a warning; of anything else, of its own kind.
    return SNote{text.type > 1 ? text.type : 1, "Repeated " + std::to_string(text.repeats) +
                                                    (text.repeats == 1 ? " time " : " times ") + when + ": " + shown};
}

void CRepeatedMessages::TakeRest(const SText& text, std::vector<SNote>& notes)
{
    if (text.repeats > text.told)
        notes.push_back(Note(text, "in all"));
}

bool CRepeatedMessages::Take(int type, const std::string& text, int level, std::vector<SNote>& notes)
{
    for (size_t i = m_texts.size(); i-- > 0;) {
        SText& known = m_texts[i];
        if (known.type != type || known.level != level || known.text != text)
            continue;
        if (IsPowerOfTen(++known.repeats)) {
            notes.push_back(Note(known, "so far"));
            known.told = known.repeats;
        }
        // Used lately: last.
        if (i + 1 < m_texts.size()) {
            SText moved = std::move(known);
            m_texts.erase(m_texts.begin() + std::ptrdiff_t(i));
            m_texts.push_back(std::move(moved));
        }
        return false;
    }
    if (m_texts.size() >= kMaxTexts) {
        TakeRest(m_texts.front(), notes);
        m_texts.erase(m_texts.begin());
    }
    m_texts.push_back(SText{type, level, text});
    return true;
}

void CRepeatedMessages::TakeAll(std::vector<SNote>& notes)
{
    for (const SText& text : m_texts)
        TakeRest(text, notes);
    m_texts.clear();
}

} // namespace Velk::AppEngine
