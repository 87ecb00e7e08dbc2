// Every lock of ours is of a kind of the one list (core/system/HeldLocks.h),
// so that it records itself while held and the host door's check sees it, or
// is named in that list's table of locks without a kind, with why. This reads
// every source of the tree and names each lock declared otherwise.
#include "core/system/HeldLocks.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kFolders[] = {"core",      "math",  "datamodel", "graphics", "gui",      "widgets",
                                "appengine", "audio", "script",    "platform", "tools"};

struct SFound
{
    std::string file;
    int line;
    std::string text;
};

// The text with comments, string and character literals blanked (line breaks
// kept, so that lines still count).
std::string CodeOnly(const std::string& text)
{
    std::string code = text;
    enum { Code, Line, Block, String, Char } state = Code;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        const char next = i + 1 < code.size() ? code[i + 1] : '\0';
        switch (state) {
        case Code:
            if (c == '/' && next == '/')
                state = Line;
            else if (c == '/' && next == '*')
                state = Block;
            else if (c == '"' && i > 0 && code[i - 1] == 'R') {
                // A raw string: blank up to its closing delimiter.
                const size_t open = code.find('(', i);
                const std::string close = ")" + code.substr(i + 1, open - i - 1) + "\"";
                const size_t end = open == std::string::npos ? code.size() : code.find(close, open);
                const size_t last = end == std::string::npos ? code.size() : end + close.size();
                for (; i < last; ++i)
                    if (code[i] != '\n')
                        code[i] = ' ';
                --i;
                continue;
            } else if (c == '"')
                state = String;
            else if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(code[i - 1]))))
                state = Char; // not a digit separator
            else
                continue;
            code[i] = ' ';
            break;
        case Line:
            if (c == '\n')
                state = Code;
            else
                code[i] = ' ';
            break;
        case Block:
            if (c == '*' && next == '/') {
                code[i] = code[i + 1] = ' ';
                ++i;
                state = Code;
            } else if (c != '\n') {
                code[i] = ' ';
            }
            break;
        case String:
        case Char:
            if (c == '\\' && next != '\n') {
                code[i] = code[i + 1] = ' ';
                ++i;
            } else if (c == (state == String ? '"' : '\'')) {
                code[i] = ' ';
                state = Code;
            } else if (c != '\n') {
                code[i] = ' ';
            }
            break;
        }
    }
    return code;
}

// The locks a source declares without a kind of the list: a standard or
// POSIX lock made there (a guard's type, a reference or a pointer to one made
// elsewhere is not one), a critical section made without a kind. The platform
// stand-in, below the list, wraps its standard locks in its own counted form
// (platform/runtime/PlatformLocks.h); elsewhere that form names no kind.
std::vector<SFound> LocksWithoutKind(const std::string& file, const std::string& text)
{
    static const std::regex platformBefore(R"(\bTPlatformMutex\s*<\s*$)");
    const bool inPlatform = file.rfind("platform/", 0) == 0;
    static const std::regex raw(R"(\b(std::(recursive_timed_mutex|recursive_mutex|timed_mutex|)"
                                R"(shared_timed_mutex|shared_mutex|mutex)|pthread_(mutex|rwlock|spinlock)_t)\b)");
    static const std::regex guardBefore(R"((lock_guard|unique_lock|scoped_lock|shared_lock|TMarkedMutex)\s*<\s*$)");
    static const std::regex newBefore(R"(\bnew\s+$)");
    static const std::regex kindless(
        R"(\bCCriticalSection\s*(\w+\s*(;|\{\s*\}|\(\s*\))|>\s*\(\s*\)|\(\s*\)|;|\{\s*\}))");
    const std::string code = CodeOnly(text);
    std::vector<SFound> found;
    std::istringstream lines(code), originals(text);
    std::string line, original;
    for (int number = 1; std::getline(lines, line) && std::getline(originals, original); ++number) {
        bool hit = false;
        for (std::sregex_iterator it(line.begin(), line.end(), raw), end; it != end && !hit; ++it) {
            const std::string before = line.substr(0, size_t(it->position()));
            const size_t after = line.find_first_not_of(" \t", size_t(it->position() + it->length()));
            const bool refers = after != std::string::npos && (line[after] == '&' || line[after] == '*');
            if (std::regex_search(before, guardBefore))
                continue;
            if (inPlatform && std::regex_search(before, platformBefore))
                continue;
            if (refers && !std::regex_search(before, newBefore))
                continue;
            hit = true;
        }
        hit = hit || std::regex_search(line, kindless);
        if (hit)
            found.push_back({file, number, original});
    }
    return found;
}

bool IsListed(const SFound& lock, const Velk::System::SLockWithoutKind& entry)
{
    const std::string file = entry.file;
    const bool fileMatches = file.back() == '/' ? lock.file.rfind(file, 0) == 0 : lock.file == file;
    if (!fileMatches)
        return false;
    if (!*entry.name)
        return true;
    return std::regex_search(lock.text, std::regex(std::string("\\b") + entry.name + "\\b"));
}

// The sources read, by folder of kFolders.
using SourceCounts = std::map<std::string, int>;

std::vector<SFound> ReadTreeLocks(SourceCounts& sources)
{
    const fs::path root = VELK_SOURCE_DIR;
    std::vector<SFound> found;
    for (const char* folder : kFolders) {
        if (!fs::is_directory(root / folder))
            continue;
        sources[folder];
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".hpp" && ext != ".cpp" && ext != ".c"))
                continue;
            const std::string relative = entry.path().lexically_relative(root).generic_string();
            // The list's own wrappers hold the standard locks they mark.
            if (relative == "core/system/HeldLocks.h" || relative == "core/system/CCriticalSection.h" ||
                relative == "platform/runtime/CountedLocks.h")
                continue;
            ++sources[folder];
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            for (SFound& lock : LocksWithoutKind(relative, text.str()))
                found.push_back(std::move(lock));
        }
    }
    return found;
}

TEST(LockListTest, EveryLockOfTheTreeIsOfAKindOfTheListOrListedWithout)
{
    SourceCounts sources;
    const auto locks = ReadTreeLocks(sources);
    // The scan read the tree: every folder there is gave it sources.
    ASSERT_FALSE(sources.empty()) << "no folder found under " << VELK_SOURCE_DIR;
    for (const auto& [folder, count] : sources)
        EXPECT_GT(count, 0) << "no source read under " << folder;
    EXPECT_TRUE(sources.count("platform") && sources.count("core"));
    std::string report;
    std::set<const Velk::System::SLockWithoutKind*> used;
    for (const SFound& lock : locks) {
        bool listed = false;
        for (const auto& entry : Velk::System::kLocksWithoutKind)
            if (IsListed(lock, entry)) {
                used.insert(&entry);
                listed = true;
            }
        if (!listed)
            report += lock.file + ":" + std::to_string(lock.line) + ": a lock of no kind of the list: " +
                      lock.text + "\n";
    }
    EXPECT_TRUE(report.empty()) << "Name each lock's kind (core/system/HeldLocks.h: ELockKind), or list it in "
                                   "kLocksWithoutKind with why:\n"
                                << report;
    // An entry that lists nothing any more goes.
    for (const auto& entry : Velk::System::kLocksWithoutKind)
        EXPECT_TRUE(used.count(&entry)) << "kLocksWithoutKind lists a lock the tree no longer has: " << entry.file
                                        << " " << entry.name;
}

TEST(LockListTest, LockDeclarationsAreFoundAndUsesAndMarkedOnesPass)
{
    struct SCase
    {
        const char* line;
        bool found;
    };
    const SCase cases[] = {
        {"    std::mutex m_lock;", true},
        {"    mutable std::recursive_mutex m_owner;", true},
        {"std::timed_mutex t; std::recursive_timed_mutex r;", true},
        {"    std::shared_mutex m_readers;", true},
        {"    std::shared_timed_mutex m_readers;", true},
        {"static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;", true},
        {"pthread_rwlock_t rw;", true},
        {"    static std::mutex* lock = new std::mutex;", true},
        {"std::mutex& g_lock = *new std::mutex();", true},
        {"auto lock = std::make_unique<std::mutex>();", true},
        {"    CCriticalSection m_lock;", true},
        {"    mutable Velk::System::CCriticalSection m_lock {};", true},
        {"    m_lock(std::make_shared<CCriticalSection>())", true},
        {"    std::lock_guard<std::mutex> guard(m_lock);", false},
        {"    std::unique_lock<std::recursive_mutex> hold(m_owner, std::defer_lock);", false},
        {"    std::scoped_lock<std::mutex> both(a);", false},
        {"    std::shared_lock<std::shared_mutex> read(m_readers);", false},
        {"std::mutex& CompileMutex();", false},
        {"    virtual std::recursive_mutex* GetStateLock() { return nullptr; }", false},
        {"    Velk::System::TMutex<Velk::System::ELockKind::Leaf> m_lock;", false},
        {"    using CLock = TMarkedMutex<std::recursive_mutex, ELockKind::CoreState>;", false},
        {"    CCriticalSection m_lock {ELockKind::Graphics};", false},
        {"    m_lock(std::make_shared<CCriticalSection>(ELockKind::CommandQueue))", false},
        {"    CCriticalSection& GetLock() { return m_lock; }", false},
        {"    // std::mutex m_lock; was here", false},
        {"    Log(\"a std::mutex m_lock; in a message\");", false},
        {"    /* std::mutex m_lock; */ int x = 1'000;", false},
        {"    std::mutex_like m_notALock;", false},
        {"    const char* text = R\"x(std::mutex m; \" )\" )x\"; std::mutex m_after;", true},
        {"    const char* text = R\"(std::mutex m;)\";", false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(!LocksWithoutKind("a.cpp", c.line).empty(), c.found) << c.line;

    // The stand-in's counted form passes in the platform folder only; a bare
    // standard lock does not pass there either.
    struct SPlatformCase
    {
        const char* file;
        const char* line;
        bool found;
    };
    const SPlatformCase platformCases[] = {
        {"platform/win32/Timers.cpp", "    Velk::Platform::CPlatformMutex mutex;", false},
        {"platform/runtime/PlatformLocks.h", "using CPlatformMutex = TPlatformMutex<std::mutex>;", false},
        {"platform/x11/X11PresenterParts.h", "    TPlatformMutex< std::recursive_mutex > m_lock;", false},
        {"platform/win32/Timers.cpp", "    std::mutex mutex;", true},
        {"platform/win32/internal/HandleTable.cpp", "    static auto* lock = new std::recursive_mutex;", true},
        {"platform/x11/X11PresenterParts.h", "    std::mutex m_pixelMutex; TPlatformMutex<std::mutex> m;", true},
        {"core/system/Threads.cpp", "    Velk::Platform::TPlatformMutex<std::mutex> m_lock;", true},
        {"gui/platform/X.cpp", "    TPlatformMutex<std::mutex> m_lock;", true},
    };
    for (const SPlatformCase& c : platformCases)
        EXPECT_EQ(!LocksWithoutKind(c.file, c.line).empty(), c.found) << c.file << ": " << c.line;

    // Lines are counted through comments that span them.
    const auto found = LocksWithoutKind("a.h", "/* a\n std::mutex in a comment\n*/\nstruct S\n{\n    std::mutex m;\n};\n");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 6);
    EXPECT_EQ(found[0].text, "    std::mutex m;");
}

TEST(LockListTest, AnEntryListsByFileFolderAndName)
{
    const Velk::System::SLockWithoutKind byName {"a/b.h", "m_lock", ""};
    const Velk::System::SLockWithoutKind byFolder {"a/", "", ""};
    EXPECT_TRUE(IsListed({"a/b.h", 3, "    std::mutex m_lock;"}, byName));
    EXPECT_FALSE(IsListed({"a/b.h", 3, "    std::mutex m_lockOther;"}, byName));
    EXPECT_FALSE(IsListed({"a/c.h", 3, "    std::mutex m_lock;"}, byName));
    EXPECT_TRUE(IsListed({"a/c/d.cpp", 9, "std::mutex g;"}, byFolder));
    EXPECT_FALSE(IsListed({"ab/c.cpp", 9, "std::mutex g;"}, byFolder));
}

} // namespace
