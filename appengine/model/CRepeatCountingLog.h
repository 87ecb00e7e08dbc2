#pragma once

#include "appengine/model/CRepeatedMessages.h"
#include "core/serialization/IMessageLog.h"
#include "core/system/HeldLocks.h"

#include <mutex>

namespace Velk::AppEngine {

// Passes messages on to a target log; while counting (a model that runs:
// its timers and triggers), a text that came before is counted rather than
// told again (CRepeatedMessages). Whatever thread logs, one at a time.
class CRepeatCountingLog : public Velk::Core::IMessageLog
{
public:
    CRepeatCountingLog() = default;
    CRepeatCountingLog(const CRepeatCountingLog&) = delete;
    CRepeatCountingLog& operator=(const CRepeatCountingLog&) = delete;

    // A new target forgets the counts not told yet (the previous target may
    // be going).
    void SetTarget(Velk::Core::IMessageLog* target);
    Velk::Core::IMessageLog* GetTarget() const { return m_target; }
    void SetCounting(bool counting);
    // Tells the counts not told yet and forgets every text.
    void Flush();

    void Log(int type, const char* text, int level) override;

private:
    Velk::System::TRecursiveMutex<Velk::System::ELockKind::MessageLog> m_lock;
    Velk::Core::IMessageLog* m_target = nullptr;
    bool m_counting = false;
    CRepeatedMessages m_repeats;
};

} // namespace Velk::AppEngine
