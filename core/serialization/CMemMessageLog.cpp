#include "core/serialization/CMemMessageLog.h"

#include "core/utilities/StringFunctions.h"

#include <algorithm>
#include <cstring>

namespace Velk::CoreUtilities {

namespace {

thread_local size_t t_errorsLogged = 0;

} // namespace

size_t CMemMessageLog::GetErrorsLoggedOnThisThread()
{
    return t_errorsLogged;
}

void CMemMessageLog::Log(int type, const char* text, int level)
{
    const unsigned unsignedLevel = static_cast<unsigned>(level);
    if (unsignedLevel > m_maxLevel)
        return;
    if (type == 0)
        ++t_errorsLogged;
    m_entries.push_back(SEntry {type, std::unique_ptr<char[]>(DuplicateString(text ? text : "")), unsignedLevel});
    m_bytes += std::strlen(m_entries.back().GetText());
    if (m_maxEntries == 0 && m_maxBytes == 0)
        return;
    // Dropped by the hundred: a full log takes each new message at no more
    // than the cost of moving its entries now and then.
    size_t drop = 0;
    if (m_maxEntries > 0 && m_entries.size() > m_maxEntries)
        drop = std::max<size_t>(m_entries.size() - m_maxEntries, std::min<size_t>(100, m_maxEntries / 2));
    size_t bytes = m_bytes;
    for (size_t i = 0; i < drop; ++i)
        bytes -= std::strlen(m_entries[i].GetText());
    // The newest message stays, however long.
    while (m_maxBytes > 0 && bytes > m_maxBytes && drop + 1 < m_entries.size())
        bytes -= std::strlen(m_entries[drop++].GetText());
    DropOldest(drop);
}

void CMemMessageLog::SetBounds(size_t messages, size_t bytes)
{
    m_maxEntries = messages;
    m_maxBytes = bytes;
}

void CMemMessageLog::DropOldest(size_t count)
{
    if (count == 0)
        return;
    for (size_t i = 0; i < count; ++i)
        m_bytes -= std::strlen(m_entries[i].GetText());
    m_entries.erase(m_entries.begin(), m_entries.begin() + std::ptrdiff_t(count));
    m_dropped += count;
}

void CMemMessageLog::RemoveMessages(int type)
{
    for (const SEntry& entry : m_entries)
        if (entry.type == type)
            m_bytes -= std::strlen(entry.GetText());
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [type](const SEntry& entry) { return entry.type == type; }),
                    m_entries.end());
}

void CMemMessageLog::Clear()
{
    m_entries.clear();
    m_bytes = 0;
    m_dropped = 0;
}

int CMemMessageLog::CountMessages(int type) const
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [this, type](const SEntry& entry) {
        return entry.type == type && entry.level <= m_maxLevel;
    }));
}

int CMemMessageLog::CountAllMessages() const
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                          [this](const SEntry& entry) { return entry.level <= m_maxLevel; }));
}

} // namespace Velk::CoreUtilities
