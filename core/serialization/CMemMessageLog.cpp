#include "core/serialization/CMemMessageLog.h"

#include "core/utilities/StringFunctions.h"

#include <algorithm>

namespace Velk::CoreUtilities {

void CMemMessageLog::Log(int type, const char* text, int level)
{
    const unsigned unsignedLevel = static_cast<unsigned>(level);
    if (unsignedLevel > m_maxLevel)
        return;
    m_entries.push_back(SEntry {type, std::unique_ptr<char[]>(DuplicateString(text ? text : "")), unsignedLevel});
}

void CMemMessageLog::RemoveMessages(int type)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [type](const SEntry& entry) { return entry.type == type; }),
                    m_entries.end());
}

void CMemMessageLog::Clear()
{
    m_entries.clear();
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
