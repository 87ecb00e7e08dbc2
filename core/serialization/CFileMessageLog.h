#pragma once

#include <cstdio>

#include "core/containers/CCharString.h"
#include "core/serialization/IMessageLog.h"

namespace Velk::CoreUtilities {

// A message log that writes every message as one line of a text file.
class CFileMessageLog : public Velk::Core::IMessageLog
{
public:
    // A null path (or a file that cannot be opened) gives a log that writes no file.
    explicit CFileMessageLog(const char* path);
    CFileMessageLog(const CFileMessageLog&) = delete;
    CFileMessageLog& operator=(const CFileMessageLog&) = delete;
    ~CFileMessageLog() override;

    void Log(int type, const char* text, int level) override;

    const char* GetLastMessage() const { return m_lastMessage.GetString(); }
    const char* GetPath() const { return m_path.GetString(); }
    bool HasLogged() const { return m_logged; }
    bool HasWritten() const { return m_written; }
    bool HasErrors() const { return m_error; }
    bool HasWarnings() const { return m_warning; }
    bool HasInfos() const { return m_info; }

private:
    Velk::Core::CCharString m_lastMessage;
    Velk::Core::CCharString m_path;
    bool m_logged = false;
    bool m_written = false;
    std::FILE* m_file = nullptr;
    bool m_error = false;
    bool m_warning = false;
    bool m_info = false;
};

} // namespace Velk::CoreUtilities
