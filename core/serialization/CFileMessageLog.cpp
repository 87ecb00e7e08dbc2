#include "core/serialization/CFileMessageLog.h"

namespace Velk::CoreUtilities {

CFileMessageLog::CFileMessageLog(const char* path) : m_path(path)
{
    if (path)
        m_file = std::fopen(path, "w");
}

CFileMessageLog::~CFileMessageLog()
{
    if (m_file)
        std::fclose(m_file);
}

void CFileMessageLog::Log(int type, const char* text, int /*level*/)
{
    m_lastMessage = text;
    m_logged = true;
    if (m_file) {
        std::fputs(text ? text : "", m_file);
        std::fputc('\n', m_file);
        std::fflush(m_file);
        m_written = true;
    }
    switch (type) {
    case 0:
        m_error = true;
        break;
    case 1:
        m_warning = true;
        break;
    case 2:
        m_info = true;
        break;
    default:
        break;
    }
}

} // namespace Velk::CoreUtilities
