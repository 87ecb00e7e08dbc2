// The message spy: every message a window procedure answered, with where it
// came from and what it returned; and the report of a thread that would
// block for good.
#include "platform/win32/StandInTest.h"
#include "platform/win32/internal/Queues.h"
#include "platform/runtime/PlatformLocks.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <vector>

using namespace Velk::Platform::Detail;

namespace {

using Velk::Platform::Test::SpyEntry;

struct CSpy
{
    Velk::Platform::CPlatformMutex mutex;
    // The last messages, always kept for stall reports.
    std::array<SpyEntry, 64> ring{};
    size_t ringNext = 0;
    size_t ringCount = 0;
    bool logging = false;
    std::vector<SpyEntry> log;
    Velk::Platform::Test::StallHandler stallHandler;
};

CSpy& Spy()
{
    static auto* spy = new CSpy;
    return *spy;
}

std::atomic<uint32_t> g_blockLimit{10000};

const char* SourceName(EMessageSource source)
{
    switch (source) {
    case EMessageSource::Posted: return "posted";
    case EMessageSource::Input: return "input";
    case EMessageSource::Quit: return "quit";
    case EMessageSource::Paint: return "paint";
    case EMessageSource::Timer: return "timer";
    case EMessageSource::Sent: return "sent";
    case EMessageSource::SentFromThread: return "sent from another thread";
    }
    return "dispatched";
}

} // namespace

namespace Velk::Platform::Detail {

void SpyRecord(const MSG& msg, EMessageSource source, LRESULT result)
{
    const SpyEntry entry{msg.hwnd, msg.message, msg.wParam, msg.lParam, source, result, GetCurrentThreadId()};
    CSpy& spy = Spy();
    std::lock_guard guard(spy.mutex);
    spy.ring[spy.ringNext] = entry;
    spy.ringNext = (spy.ringNext + 1) % spy.ring.size();
    spy.ringCount = std::min(spy.ringCount + 1, spy.ring.size());
    if (spy.logging)
        spy.log.push_back(entry);
}

std::string SpyTail(size_t count)
{
    CSpy& spy = Spy();
    std::lock_guard guard(spy.mutex);
    count = std::min(count, spy.ringCount);
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        const SpyEntry& e = spy.ring[(spy.ringNext + spy.ring.size() - count + i) % spy.ring.size()];
        char line[160];
        std::snprintf(line, sizeof line, "  thread %u window %p message 0x%04X wParam 0x%llX lParam 0x%llX (%s) -> %lld\n",
                      unsigned(e.thread), static_cast<void*>(e.hwnd), e.message,
                      static_cast<unsigned long long>(e.wParam), static_cast<unsigned long long>(e.lParam),
                      SourceName(e.source), static_cast<long long>(e.result));
        text += line;
    }
    return text;
}

void ReportStall(const std::string& why)
{
    const std::string report = why + "; the last messages:\n" + SpyTail(20);
    Velk::Platform::Test::StallHandler handler;
    {
        std::lock_guard guard(Spy().mutex);
        handler = Spy().stallHandler;
    }
    if (handler)
        handler(report);
    else
        std::fprintf(stderr, "platform stand-in: %s", report.c_str());
}

uint32_t BlockLimitMs()
{
    return g_blockLimit.load();
}

} // namespace Velk::Platform::Detail

namespace Velk::Platform::Test {

void StartSpy()
{
    std::lock_guard guard(Spy().mutex);
    Spy().logging = true;
    Spy().log.clear();
}

std::vector<SpyEntry> StopSpy()
{
    std::lock_guard guard(Spy().mutex);
    Spy().logging = false;
    return std::move(Spy().log);
}

std::vector<SpyEntry> GetSpyLog()
{
    std::lock_guard guard(Spy().mutex);
    return Spy().log;
}

std::string GetSpyTail(size_t count)
{
    return SpyTail(count);
}

StallHandler SetStallHandler(StallHandler handler)
{
    std::lock_guard guard(Spy().mutex);
    std::swap(Spy().stallHandler, handler);
    return handler;
}

uint32_t SetBlockLimit(uint32_t milliseconds)
{
    return g_blockLimit.exchange(milliseconds);
}

} // namespace Velk::Platform::Test
