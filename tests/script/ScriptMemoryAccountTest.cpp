// What the scripts of one skin window keep, counted in one account: strings,
// arrays, dictionaries and bitmaps, of every engine and script thread of the
// window, refused past it with a script exception and given back as they go.

#include "ScriptTestSupport.h"

#include "appengine/access/CScriptMemoryAccount.h"
#include "appengine/access/CSkinAuthority.h"
#include "appengine/access/ContentBudgets.h"

#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ScriptTest;
using Velk::AngelScriptEngine::CASEngine;
using Velk::AppEngine::CScriptMemoryAccount;
using Velk::AppEngine::CSkinAuthority;

namespace {

constexpr size_t kMiB = size_t(1) << 20;
const std::string kRefused = CScriptMemoryAccount::GetExceptionText();

size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    size_t resident = 0;
    statm >> pages >> resident;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

size_t CountLines(const CRecordingLog& log, const std::string& part)
{
    size_t count = 0;
    for (const auto& message : log.messages)
        count += message.text.find(part) != std::string::npos;
    return count;
}

// A skin window: its authority and the engines its loads made.
struct CWindow
{
    explicit CWindow(size_t limit = 0)
        : memory(limit ? std::make_shared<CScriptMemoryAccount>(limit) : std::make_shared<CScriptMemoryAccount>())
        , authority(std::make_shared<CSkinAuthority>(CSkinAuthority::SWindowAccounts {nullptr, nullptr, nullptr, memory}))
    {
    }

    CASEngine& AddEngine(const std::string& code)
    {
        const Velk::AppEngine::CSkinAuthorityScope scope(authority);
        engines.push_back(std::make_unique<CASEngine>(&log));
        CASEngine& engine = *engines.back();
        EXPECT_TRUE(engine.Init(&log, true, false));
        // The account is what stops these scripts: the run's deadline (wall
        // time) would stop the slow ones first on a busy, instrumented build.
        engine.SetTimeBudget(0);
        EXPECT_TRUE(engine.RequireLibrary("Vk::Graphics"));
        EXPECT_TRUE(engine.AddScriptCode("window", code.c_str(), &log, 0));
        EXPECT_TRUE(engine.BuildScripts(&log)) << log.All();
        return engine;
    }

    CRecordingLog log;
    std::shared_ptr<CScriptMemoryAccount> memory;
    std::shared_ptr<CSkinAuthority> authority;
    std::vector<std::unique_ptr<CASEngine>> engines;
};

// One click whose script keeps 60 MiB strings in an array: stopped at the
// window's account, with one line, and what it kept goes back when dropped.
TEST(ScriptMemoryAccount, OneClickKeepsAtMostTheAccount)
{
    const size_t limit = Velk::AppEngine::ContentBudgets::kMaxScriptMemoryPerWindow;
    CWindow window;
    CASEngine& engine = window.AddEngine(R"(
        array<string> kept;
        void Click() {
            string piece;
            piece.resize(60 << 20);
            for (int i = 0; i < 1000; ++i)
                kept.insertLast(piece);
        }
    )");
    const size_t before = ResidentBytes();
    EXPECT_FALSE(engine.ExecuteScript("Click();", &window.log));
    EXPECT_TRUE(window.log.Contains(kRefused)) << window.log.All();
    EXPECT_EQ(CountLines(window.log, "may keep at most 384 MiB"), 1u) << window.log.All();
    // Five copies stay (the sixth and the click's own piece were refused
    // or went with the click).
    const size_t used = window.memory->GetUsed();
    EXPECT_LE(used, limit);
    EXPECT_GE(used, limit / 2);
    // ThreadSanitizer's shadow of what the script keeps is resident too.
#if defined(__SANITIZE_THREAD__)
    constexpr size_t kResidentPerKept = 5;
#else
    constexpr size_t kResidentPerKept = 1;
#endif
    EXPECT_LT(ResidentBytes(), before + kResidentPerKept * (limit + 128 * kMiB));

    // Another click is refused again, told no more.
    EXPECT_FALSE(engine.ExecuteScript("Click();", &window.log));
    EXPECT_EQ(CountLines(window.log, "may keep at most 384 MiB"), 1u);
    EXPECT_TRUE(engine.ExecuteScript("kept.resize(0);", &window.log)) << window.log.All();
    EXPECT_LT(window.memory->GetUsed(), kMiB);
}

// Every kind of keeper, on every engine and script thread of one window,
// hits the same account; what each kept goes back with it.
TEST(ScriptMemoryAccount, EveryKeeperOfTheWindowHitsItsOneAccount)
{
    const size_t limit = 16 * kMiB;
    struct SCase
    {
        const char* name;
        const char* code;
    };
    const SCase cases[] = {
        {"one string grown",
         "string kept; void Keep() { string piece; piece.resize(1 << 20); for (int i = 0; i < 100; ++i) kept += piece; }"},
        {"a string resized", "string kept; void Keep() { for (uint i = 1; i <= 100; ++i) kept.resize(i << 20); }"},
        {"strings assigned",
         "array<string> kept(100); void Keep() { string piece; piece.resize(1 << 20);"
         " for (uint i = 0; i < kept.length(); ++i) kept[i] = piece; }"},
        {"strings inserted",
         "string kept; void Keep() { string piece; piece.resize(1 << 20); for (int i = 0; i < 100; ++i) kept.insert(0, piece); }"},
        {"copies in an array",
         "array<string> kept; void Keep() { string piece; piece.resize(1 << 20); for (int i = 0; i < 100; ++i) kept.insertLast(piece); }"},
        {"an array of numbers", "array<int> kept; void Keep() { for (int i = 1; i <= 100; ++i) kept.resize(i << 18); }"},
        {"many arrays",
         "array<array<int>@> kept; void Keep() { for (int i = 0; i < 100; ++i) kept.insertLast(array<int>(1 << 18)); }"},
        {"dictionary keys", "dictionary kept; void Keep() { for (int i = 0; i < 1000000; ++i) kept.set(\"key\" + i, i); }"},
        {"dictionary indexed", "dictionary kept; void Keep() { for (int i = 0; i < 1000000; ++i) kept[\"key\" + i] = i; }"},
        {"dictionary values",
         "dictionary kept; void Keep() { string piece; piece.resize(1 << 20); for (int i = 0; i < 100; ++i) kept.set(\"\" + i, piece); }"},
        {"dictionaries copied",
         "array<dictionary@> kept; void Keep() { dictionary one; for (int i = 0; i < 10000; ++i) one.set(\"key\" + i, i);"
         " for (int i = 0; i < 100; ++i) { dictionary copy; copy = one; kept.insertLast(copy); } }"},
        {"bitmaps",
         "array<Vk::Graphics::Bitmap@> kept; void Keep() { for (int i = 0; i < 100; ++i)"
         " kept.insertLast(Vk::Graphics::CreateBitmap(512, 512)); }"},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        std::weak_ptr<CScriptMemoryAccount> account;
        {
            CWindow window(limit);
            account = window.memory;
            CASEngine& first = window.AddEngine(test.code);
            EXPECT_FALSE(first.ExecuteScript("Keep();", &window.log));
            EXPECT_TRUE(window.log.Contains(kRefused)) << window.log.All();
            // Growth that doubles a buffer is refused with half of it left.
            EXPECT_GE(window.memory->GetUsed(), limit / 3);
            EXPECT_LE(window.memory->GetUsed(), limit + kMiB);
            // A second engine of the window (a sub-skin's, a reload's) finds
            // the account full; what the first gives back is its to keep.
            CASEngine& second = window.AddEngine(test.code);
            EXPECT_FALSE(second.ExecuteScript("Keep();", &window.log));
            EXPECT_LE(window.memory->GetUsed(), limit + kMiB);
            first.Reset();
            second.Reset();
            EXPECT_LT(window.memory->GetUsed(), 64 * 1024u);
            CASEngine& third = window.AddEngine(test.code);
            EXPECT_FALSE(third.ExecuteScript("Keep();", &window.log));
            EXPECT_GE(window.memory->GetUsed(), limit / 3);
            EXPECT_EQ(CountLines(window.log, "may keep at most 16 MiB"), 1u) << window.log.All();
        }
        // The window went: its account with it.
        EXPECT_TRUE(account.expired());
    }
}

// A script thread of the window keeps in the same account as the skin's
// thread.
TEST(ScriptMemoryAccount, AScriptThreadKeepsInTheWindowsAccount)
{
    const size_t limit = 16 * kMiB;
    CWindow window(limit);
    CASEngine& engine = window.AddEngine(R"(
        array<string> kept;
        void Keep() { string piece; piece.resize(1 << 20); for (int i = 0; i < 100; ++i) kept.insertLast(piece); }
        int Run() { Thread@ t = Thread::CreateThread(Keep); t.run(); return t.wait(); }
    )");
    EXPECT_TRUE(engine.ExecuteScript("Run();", &window.log)) << window.log.All();
    engine.FlushThreadLines();
    EXPECT_TRUE(window.log.Contains(kRefused)) << window.log.All();
    EXPECT_GE(window.memory->GetUsed(), limit - 2 * kMiB);
    EXPECT_FALSE(engine.ExecuteScript("string more; more.resize(4 << 20);", &window.log));
    EXPECT_TRUE(engine.ExecuteScript("kept.resize(0);", &window.log)) << window.log.All();
    EXPECT_LT(window.memory->GetUsed(), kMiB);
}

// What an honest script keeps and drops leaves the account as it was.
TEST(ScriptMemoryAccount, HonestScriptsGiveBackWhatTheyKept)
{
    CWindow window(64 * kMiB);
    CASEngine& engine = window.AddEngine(R"(
        string Work() {
            array<string> parts;
            dictionary names;
            string text;
            for (int i = 0; i < 2000; ++i) {
                string part = "part number " + i + " of a longer text than fits in a string object";
                parts.insertLast(part);
                names.set(part, i);
                text += part.substr(0, 20);
            }
            parts.sortAsc();
            names.delete(parts[0]);
            dictionary copy = names;
            copy.deleteAll();
            return join(parts, ",").substr(0, 10) + text.length() + names.getSize();
        }
    )");
    for (int run = 0; run < 3; ++run) {
        std::string result;
        EXPECT_TRUE(engine.EvaluateScript("return Work();", &result, engine.GetStringTypeId(), &window.log))
            << window.log.All();
        EXPECT_EQ(result, "part numbe400001999");
        engine.GarbageCollectFull();
        EXPECT_LT(window.memory->GetUsed(), 64 * 1024u) << run;
    }
}

} // namespace
