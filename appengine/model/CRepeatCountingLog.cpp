#include "appengine/model/CRepeatCountingLog.h"

#include <string>
#include <vector>

namespace Velk::AppEngine {

void CRepeatCountingLog::SetTarget(Velk::Core::IMessageLog* target)
{
    std::lock_guard guard(m_lock);
    if (target == m_target)
        return;
    // The previous target may be going: the counts are not told to it.
    m_repeats.Clear();
    m_target = target;
}

void CRepeatCountingLog::SetCounting(bool counting)
{
    std::lock_guard guard(m_lock);
    m_counting = counting;
}

void CRepeatCountingLog::Flush()
{
    std::lock_guard guard(m_lock);
    std::vector<CRepeatedMessages::SNote> notes;
    m_repeats.TakeAll(notes);
    if (m_target)
        for (const CRepeatedMessages::SNote& note : notes)
            m_target->Log(note.type, note.text.c_str(), 0);
}

void CRepeatCountingLog::Log(int type, const char* text, int level)
{
    // Held while the target is written: the messages of two threads stay
    // in the order they were counted.
    std::lock_guard guard(m_lock);
    if (!m_target)
        return;
    const char* given = text ? text : "";
    if (!m_counting) {
        m_target->Log(type, given, level);
        return;
    }
    std::vector<CRepeatedMessages::SNote> notes;
    const bool told = m_repeats.Take(type, given, level, notes);
    for (const CRepeatedMessages::SNote& note : notes)
        m_target->Log(note.type, note.text.c_str(), 0);
    if (told)
        m_target->Log(type, given, level);
}

} // namespace Velk::AppEngine
