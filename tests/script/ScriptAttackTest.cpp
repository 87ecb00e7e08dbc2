// Hostile scripts, as a skin author who wants out would write them: each
// runs against a temporary home and must be refused or bounded, with its
// message, while the legitimate uses keep working.

#include "ScriptTestSupport.h"

#include "appengine/access/CScriptMemoryAccount.h"
#include "appengine/access/CSkinAuthority.h"
#include "core/files/ContentReads.h"
#include "core/system/IPerformanceClock.h"
#include "script/engine/ScriptAccess.h"

#include <angelscript.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

using namespace ScriptTest;
using Velk::AngelScriptEngine::CASEngine;
namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path& path)
{
    return "\"" + path.string() + "\"";
}

// A clock that moves a tenth of a second each time it is read.
class CSteppingClock : public Velk::System::IPerformanceClock
{
public:
    int64_t GetCount() override { return m_count += 100; }
    int64_t GetFrequency() override { return 1000; }
    bool WaitForEvent(Velk::System::CWaitableEvent&, double) override { return false; }
    void AddWakeEvent(Velk::System::CWaitableEvent*) override {}
    void RemoveWakeEvent(Velk::System::CWaitableEvent*) override {}

private:
    std::atomic<int64_t> m_count {0};
};

class ScriptAttackTest : public CEngineFixture
{
protected:
    void SetUp() override
    {
        CEngineFixture::SetUp();
        ASSERT_TRUE(engine.RequireLibrary("Vk::Graphics"));
        std::ofstream(folders.outside / "secret.xml") << "<secret/>";
        fs::copy_file(VELK_TEST_DATA_DIR "/graphics/palette.png", folders.outside / "secret.png");
    }

    // Runs code and answers the log; the code must not finish.
    std::string Refused(const std::string& code)
    {
        log.Clear();
        EXPECT_FALSE(Exec(code)) << code;
        return log.All();
    }

    // Files below the temporary home's outside folder, one a line.
    std::string OutsideFiles() const
    {
        std::vector<std::string> list;
        for (const auto& entry : fs::recursive_directory_iterator(folders.outside))
            list.push_back(entry.path().filename().string());
        std::sort(list.begin(), list.end());
        std::string names;
        for (const std::string& name : list)
            names += name + "\n";
        return names;
    }

    CTempUserFolders folders;
};

// A path whose text reads as a file in the product's folder but whose bytes
// stop at a NUL, where a writer that takes C strings would end.
std::string NulPath(const fs::path& outside, const fs::path& inside)
{
    return "string p = " + Quoted(outside.string() + "X/../../" + inside.string()) + "; p[" +
           std::to_string(outside.string().size()) + "] = 0;";
}

TEST_F(ScriptAttackTest, FilesOutsideTheProductsFoldersAreRefused)
{
    const fs::path evil = folders.outside / "evil.pth";
    fs::create_symlink(folders.outside / "target.txt", folders.productData / "dangling");
    fs::create_directories(folders.data / "systemd" / "user");
    const std::string write = "Writing outside the user's data folders is not allowed";
    const std::string read = "Reading outside the skin's and the product's folders is not allowed";
    const struct
    {
        bool systemAccess;
        std::string code;
        std::string message;
    } cases[] = {
        // A NUL inside the path.
        {false, NulPath(evil, folders.productData / "x.xml") + " XmlNode r; r.name = \"r\"; XmlWriteFile(r, p);", write},
        {false, NulPath(evil, folders.productData / "x.png") +
                    " Vk::Graphics::SaveImageFile(Vk::Graphics::CreateBitmap(2, 2), p);", write},
        {true, NulPath(evil, folders.productData / "x.txt") + " file f; f.open(p, \"w\");", write},
        {false, "XmlNode r; r.name = \"r\"; XmlWriteFile(r, \"" + folders.productData.string() + "/a\\nb.xml\");", write},
        // Other programs' configuration in the data home.
        {false, "XmlNode r; r.name = \"Unit\"; XmlWriteFile(r, " +
                    Quoted(folders.data / "systemd" / "user" / "evil.service") + ");", write},
        {false, "Vk::Graphics::SaveImageFile(Vk::Graphics::CreateBitmap(2, 2), " +
                    Quoted(folders.documents / "x.png") + ");", write},
        // A dangling link inside the product's folder.
        {true, "file f; f.open(" + Quoted(folders.productData / "dangling") + ", \"w\");", write},
        {true, "filesystem fs; fs.copyFile(" + Quoted(folders.outside / "secret.xml") + ", " +
                   Quoted(folders.productData / "dangling") + ");", write},
        // Reads while system access is off.
        {false, "XmlParseFile(" + Quoted(folders.outside / "secret.xml") + ");", read},
        {false, "Vk::Graphics::LoadImageFile(" + Quoted(folders.outside / "secret.png") + ");", read},
        {false, "XmlParseFile(" + Quoted(folders.productData / ".." / ".." / "outside" / "secret.xml") + ");", read},
        // The add-on's own rule would take these against the working folder.
        {true, "filesystem fs; fs.changeCurrentPath(" + Quoted(folders.productData) +
                   "); fs.makeDir(\"c:/../../../outside/made\");", write},
        {true, "filesystem fs; fs.changeCurrentPath(" + Quoted(folders.productData) +
                   "); fs.deleteFile(\"\\\\..\\\\..\\\\outside\\\\secret.xml\"); fs.move(\"../../outside/secret.xml\", \"s.xml\");",
         write},
        // Texts that would let the XML writer emit lines of the script's choice.
        {false, "XmlNode r; r.name = \"r\"; XmlNode c; c.type = kXmlComment; c.name = \"x -->\\nExecStart=evil\\n<!-- \";"
                " r.childNodes.insertLast(c); string t; XmlWrite(r, t);", "Invalid XML comment"},
        {false, "XmlNode r; r.name = \"r\"; XmlNode c; c.type = kXmlComment; c.name = \"ends-\";"
                " r.childNodes.insertLast(c); XmlWriteFile(r, " + Quoted(folders.productData / "c.xml") + ");",
         "Invalid XML comment"},
        {false, "XmlNode r; r.name = \"r>\\nExecStart=evil\\n<x\"; string t; XmlWrite(r, t);", "Invalid XML element name"},
        {false, "XmlNode r; r.name = \"r\"; r.attributes.set(\"a=\\\"1\\\"/>\\nevil\", \"v\"); string t; XmlWrite(r, t);",
         "Invalid XML attribute name"},
    };
    for (const auto& c : cases) {
        engine.SetSystemAccess(c.systemAccess);
        const std::string messages = Refused(c.code);
        EXPECT_NE(messages.find("Exception: " + c.message), std::string::npos) << c.code << "\n" << messages;
    }
    EXPECT_EQ(OutsideFiles(), "secret.png\nsecret.xml\n");
    EXPECT_TRUE(fs::is_symlink(folders.productData / "dangling"));
    EXPECT_FALSE(fs::exists(folders.data / "systemd" / "user" / "evil.service"));
    EXPECT_FALSE(fs::exists(folders.productData / "c.xml"));
}

TEST_F(ScriptAttackTest, ALinkReplacedBehindTheWriterStaysALink)
{
    // Writers replace the file beside it: a dangling link is replaced, its
    // target never created.
    fs::create_symlink(folders.outside / "made.xml", folders.productData / "swapped.xml");
    EXPECT_TRUE(Eval<bool>("XmlNode r; r.name = \"r\"; return XmlWriteFile(r, " +
                           Quoted(folders.productData / "swapped.xml") + ");"));
    EXPECT_FALSE(fs::exists(folders.outside / "made.xml"));
    EXPECT_FALSE(fs::is_symlink(folders.productData / "swapped.xml"));
}

TEST_F(ScriptAttackTest, LegitimateFilesStillWork)
{
    const fs::path skin = folders.root.path / "skin";
    fs::create_directories(skin);
    std::ofstream(skin / "skin.as") << "#include \"helper.as\"\nint Answer() { return Half() * 2; }\n";
    std::ofstream(skin / "helper.as") << "int Half() { return 21; }\n";
    std::ofstream(skin / "layout.xml") << "<layout w=\"3\"/>";
    fs::copy_file(VELK_TEST_DATA_DIR "/graphics/palette.png", skin / "knob.png");
    ASSERT_TRUE(engine.AddScriptFile((skin / "skin.as").c_str(), &log));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();

    EXPECT_EQ(Eval<std::string>(R"(
        XmlNode@ layout = XmlParseFile(")" + (skin / "layout.xml").string() + R"(");
        Vk::Graphics::Bitmap@ knob = Vk::Graphics::LoadImageFile(")" + (skin / "knob.png").string() + R"(");
        if (layout is null || knob is null) return "missing";
        XmlNode saved; saved.name = "saved"; saved.attributes.set("answer", "" + Answer());
        if (!XmlWriteFile(saved, ")" + (folders.productData / "saved.xml").string() + R"(")) return "xml";
        if (!Vk::Graphics::SaveImageFile(knob, ")" + (folders.productDocuments / "knob.png").string() + R"(")) return "png";
        XmlNode@ again = XmlParseFile(")" + (folders.productData / "saved.xml").string() + R"(");
        string answer;
        again.attributes.get("answer", answer);
        Vk::Graphics::Bitmap@ copy = Vk::Graphics::LoadImageFile(")" + (folders.productDocuments / "knob.png").string() + R"(");
        return answer + " " + copy.width + "x" + copy.height + "=" + knob.width + "x" + knob.height;)"),
              "42 20x10=20x10");
    // No temporary file is left beside what was written.
    std::string names;
    for (const auto& entry : fs::directory_iterator(folders.productData))
        names += entry.path().filename().string() + " ";
    EXPECT_EQ(names, "saved.xml ");
}

TEST_F(ScriptAttackTest, IncludesReadOnlyWhereScriptsMayRead)
{
    const std::string code = "#include \"" + (folders.outside / "secret.xml").string() + "\"\nint x;\n";
    EXPECT_FALSE(engine.AddScriptCode("attack", code.c_str(), &log, 0));
    EXPECT_TRUE(log.Contains("Cannot include \"" + (folders.outside / "secret.xml").string() + "\"")) << log.All();
    EXPECT_FALSE(log.Contains("secret/")) << log.All();
}

TEST_F(ScriptAttackTest, DanglingReferencesDoNotCompile)
{
    const char* code = R"(
        void Grow(int &inout element, array<int>@ a) { a.resize(100000); element = 5; }
        void Attack() { array<int> a = {1}; Grow(a[0], a); })";
    ASSERT_TRUE(engine.AddScriptCode("attack", code, &log, 0));
    EXPECT_FALSE(engine.BuildScripts(&log));
    EXPECT_TRUE(log.Contains("Only object types that support object handles can use &inout")) << log.All();

    // Only a trusted engine may turn them on.
    CASEngine untrusted;
    untrusted.SetAllowUnsafeReferences(true);
    ASSERT_TRUE(untrusted.Init(&log, true, false));
    EXPECT_FALSE(untrusted.AllowsUnsafeReferences());
    CASEngine trusted;
    trusted.SetTrusted(true);
    trusted.SetAllowUnsafeReferences(true);
    ASSERT_TRUE(trusted.Init(&log, true, false));
    EXPECT_TRUE(trusted.AllowsUnsafeReferences());
    ASSERT_TRUE(trusted.AddScriptCode("attack", code, &log, 0));
    EXPECT_TRUE(trusted.BuildScripts(&log)) << log.All();
}

TEST_F(ScriptAttackTest, RunawayScriptsAreBounded)
{
    CSteppingClock clock;
    engine.SetPerformanceClock(&clock);
    engine.SetTimeBudget(2000);
    engine.SetMaxObjectCount(5000);
    engine.SetMaxObjectBytes(size_t(1) << 20);
    ASSERT_TRUE(engine.AddScriptCode("attack", R"(
        class Node { Node@ next; }
        array<Node@> kept;
        void Hold() { Thread::ReceiveForever(); }
        void Spin() { while (true) {} })", &log, 0));
    ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    const struct
    {
        std::string code;
        std::string message;
    } cases[] = {
        {"while (true) {}", "Script execution timed out"},
        {"int n = 0; for (;;) { n++; }", "Script execution timed out"},
        // A wait for a thread that never ends gives up with the budget.
        {"Thread@ t = Thread::CreateThread(Spin); t.run(); t.wait();", "Script execution timed out"},
        {"for (uint i = 0; i < 3000; i++) { Thread@ t = Thread::CreateThread(Hold); t.run(); }",
         "Exception: Too many script threads"},
        {"string s; s.resize(3000000000);", "Exception: String size limit exceeded"},
        {"string s = formatInt(1, \"\", 3000000000);", "Exception: String size limit exceeded"},
        {"string s = formatFloat(1, \"\", 10, 3000000000);", "Exception: String size limit exceeded"},
        {"string s = \"x\"; for (int i = 0; i < 40; i++) s += s;", "Exception: String size limit exceeded"},
        {"string s = \"x\"; for (int i = 0; i < 40; i++) s = s + s;", "Exception: String size limit exceeded"},
        {"string s = \"x\"; for (int i = 0; i < 40; i++) s.insert(0, s);", "Exception: String size limit exceeded"},
        {"string s = \"x\"; for (int i = 0; i < 19; i++) s += s; array<string> a(4, s); string j = join(a, \"\");",
         "Exception: String size limit exceeded"},
        {"array<int> a(800000000);", "Exception: Array size limit exceeded"},
        {"array<double> a; a.resize(400000000);", "Exception: Array size limit exceeded"},
        {"Vk::Graphics::CreateBitmap(30000, 30000);", "Exception: Bitmap too large"},
    };
    for (const auto& c : cases) {
        const std::string messages = Refused(c.code);
        EXPECT_NE(messages.find(c.message), std::string::npos) << c.code << "\n" << messages;
        EXPECT_TRUE(Exec("kept.resize(0);")) << log.All();
        engine.GarbageCollectFull();
    }
    engine.SetPerformanceClock(nullptr);
    // Objects, with no budget to stop the script first.
    engine.SetTimeBudget(0);
    const std::string objects = Refused("for (int i = 0; i < 1000000; i++) kept.insertLast(Node());");
    EXPECT_NE(objects.find("Exception: Too many script objects"), std::string::npos) << objects;
    EXPECT_TRUE(Exec("kept.resize(0);")) << log.All();
    // A script thread of the rows above may hold the collector for a moment:
    // collect until the released nodes are gone (bounded).
    for (int i = 0; i < 500; ++i) {
        engine.GarbageCollectFull();
        AngelScript::asUINT live = 0;
        engine.GetEngine()->GetGCStatistics(&live);
        if (live < 1000)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The budget is per execution: a short script after them runs.
    EXPECT_EQ(Eval<int>("int n = 0; for (int i = 0; i < 1000; i++) n += i; return n;"), 499500);
    engine.Reset();
}

// Deleting the engine ends every script thread, whatever it waits for.
TEST(ScriptEngineDeletion, EndsThreadsWhateverTheyWaitFor)
{
    const char* cases[] = {
        // Two waiters on one thread: a script thread and the engine itself.
        "Thread@ t; Thread@ w; void Spin() { while (true) {} } void WaitForIt() { t.wait(); }"
        " void Start() { @t = Thread::CreateThread(Spin); t.run(); @w = Thread::CreateThread(WaitForIt); w.run(); }",
        // A thread waiting on itself.
        "Thread@ t; void Self() { t.wait(); t.wait(); Thread::ReceiveForever(); }"
        " void Start() { @t = Thread::CreateThread(Self); t.run(); }",
        // Receiving for ever, on the thread and from it.
        "Thread@ t; Thread@ w; void Hold() { Thread::ReceiveForever(); } void Ask() { t.receiveForever(); }"
        " void Start() { @t = Thread::CreateThread(Hold); t.run(); @w = Thread::CreateThread(Ask); w.run(); }",
        // Threads that wait on each other.
        "Thread@ a; Thread@ b; void A() { b.wait(); } void B() { a.wait(); }"
        " void Start() { @a = Thread::CreateThread(A); @b = Thread::CreateThread(B); a.run(); b.run(); }",
    };
    for (const char* code : cases) {
        for (int run = 0; run < 50; ++run) {
            CRecordingLog log;
            auto engine = std::make_unique<CASEngine>(&log);
            ASSERT_TRUE(engine->Init(&log, true, false));
            ASSERT_TRUE(engine->AddScriptCode("threads", code, &log, 0));
            ASSERT_TRUE(engine->BuildScripts(&log)) << log.All();
            ASSERT_TRUE(engine->ExecuteScript("Start();", &log)) << log.All();
            engine.reset();
        }
    }
}

size_t CountLines(const CRecordingLog& log, const std::string& part)
{
    size_t count = 0;
    for (const auto& message : log.messages)
        count += message.text.find(part) != std::string::npos;
    return count;
}

// "array<T> b = {item, item, ...};" of count items.
std::string ListOf(const char* type, const char* item, int count)
{
    std::string text = std::string("array<") + type + "> b = {" + item;
    for (int i = 1; i < count; ++i)
        text += std::string(", ") + item;
    return text + "};";
}

// An array whose block the allocator refuses (past one object's limit, or
// past the window's memory account) stops its script with its one line
// before anything reads or writes its buffer: made with a count and a value,
// from a list, as a global or in an action; the engine runs scripts after.
TEST(ScriptAttack, ArraysWhoseBlockIsRefusedStopWithOneLine)
{
    struct SCase
    {
        const char* name;
        std::string code;
        bool global;
    };
    const std::string tooLarge = "Array size limit exceeded";
    // A global's initialiser is told as the global it failed.
    const std::string failedGlobal = "Failed to initialize global variable";
    const SCase tooLargeCases[] = {
        {"bools with a value, a global", "array<bool> a(70000000, true);", true},
        {"strings with a value", "array<string> a(20000000, \"x\");", false},
        {"doubles with a value", "array<double> a(60000000, 1.5);", false},
        {"handles with a value", "array<Vk::Graphics::Bitmap@> a(20000000, null);", false},
        {"numbers", "array<int> a(200000000);", false},
    };
    for (const SCase& test : tooLargeCases) {
        SCOPED_TRACE(test.name);
        CRecordingLog log;
        CASEngine engine(&log);
        ASSERT_TRUE(engine.Init(&log, true, false));
        ASSERT_TRUE(engine.RequireLibrary("Vk::Graphics"));
        if (test.global) {
            ASSERT_TRUE(engine.AddScriptCode("large", test.code.c_str(), &log, 0));
            EXPECT_FALSE(engine.BuildScripts(&log));
            EXPECT_EQ(CountLines(log, failedGlobal), 1u) << log.All();
        } else {
            EXPECT_FALSE(engine.ExecuteScript(test.code.c_str(), &log));
            EXPECT_EQ(CountLines(log, tooLarge), 1u) << log.All();
        }
        int two = 0;
        EXPECT_TRUE(engine.EvaluateScript("return 1 + 1;", &two, AngelScript::asTYPEID_INT32, &log)) << log.All();
        EXPECT_EQ(two, 2);
    }

    // A window whose account a script filled: every small array after it
    // is refused too.
    const std::string refused = Velk::AppEngine::CScriptMemoryAccount::GetExceptionText();
    const SCase fullCases[] = {
        {"numbers with a value", "array<int> b(6000, 7);", false},
        {"strings with a value", "array<string> b(6000, \"x\");", false},
        {"a list of numbers", ListOf("int", "7", 3000), false},
        {"a list of strings", ListOf("string", "\"x\"", 3000), false},
        {"a list of handles", ListOf("Vk::Graphics::Bitmap@", "null", 3000), false},
        {"a list of lists", ListOf("array<int>", "{7}", 3000), false},
        {"a global with a value", "array<int> g(6000, 7);", true},
        {"a global list", ListOf("int", "7", 3000), true},
    };
    auto memory = std::make_shared<Velk::AppEngine::CScriptMemoryAccount>(size_t(4) << 20);
    auto authority = std::make_shared<Velk::AppEngine::CSkinAuthority>(
        Velk::AppEngine::CSkinAuthority::SWindowAccounts {nullptr, nullptr, nullptr, memory});
    const auto makeEngine = [&authority](CRecordingLog& log) {
        const Velk::AppEngine::CSkinAuthorityScope scope(authority);
        auto engine = std::make_unique<CASEngine>(&log);
        EXPECT_TRUE(engine->Init(&log, true, false));
        engine->SetTimeBudget(0);
        EXPECT_TRUE(engine->RequireLibrary("Vk::Graphics"));
        return engine;
    };
    CRecordingLog log;
    std::unique_ptr<CASEngine> filler = makeEngine(log);
    ASSERT_TRUE(filler->AddScriptCode("fill", "array<array<int>@> kept;"
                                      " void Fill() { for (;;) kept.insertLast(array<int>(1000)); }", &log, 0));
    ASSERT_TRUE(filler->BuildScripts(&log)) << log.All();
    EXPECT_FALSE(filler->ExecuteScript("Fill();", &log));
    ASSERT_TRUE(log.Contains(refused)) << log.All();
    for (const SCase& test : fullCases) {
        SCOPED_TRACE(test.name);
        log.Clear();
        if (test.global) {
            std::unique_ptr<CASEngine> second = makeEngine(log);
            ASSERT_TRUE(second->AddScriptCode("full", test.code.c_str(), &log, 0));
            EXPECT_FALSE(second->BuildScripts(&log));
            EXPECT_EQ(CountLines(log, failedGlobal), 1u) << log.All();
        } else {
            EXPECT_FALSE(filler->ExecuteScript(test.code.c_str(), &log));
            EXPECT_EQ(CountLines(log, refused), 1u) << log.All();
        }
    }
    log.Clear();
    EXPECT_TRUE(filler->ExecuteScript("kept.resize(0);", &log)) << log.All();
    int sum = 0;
    EXPECT_TRUE(filler->EvaluateScript("array<int> b(6000, 7); array<int> c = {1, 2}; return b[5999] + c[1];", &sum,
                                       AngelScript::asTYPEID_INT32, &log))
        << log.All();
    EXPECT_EQ(sum, 9);
}

} // namespace

namespace {

// The read context of a skin's load, as far as its scripts see it: the
// account of the window the skin shows in.
class CWindowPixels : public Velk::System::IContentReadContext
{
public:
    explicit CWindowPixels(std::shared_ptr<Velk::System::CContentPixelAccount> pixels) : m_pixels(std::move(pixels)) {}
    const std::vector<std::string>& GetReadableFolders() const override { return m_folders; }
    bool ChargeDecodedPixels(const std::string&, uint64_t width, uint64_t height, bool) override
    {
        return m_pixels->Charge(width, height);
    }
    void ReportPicture(const std::string&, const std::string&) override {}
    std::shared_ptr<IContentReadContext> Retain() override { return nullptr; }
    std::shared_ptr<Velk::System::CContentPixelAccount> GetPixelAccount() override { return m_pixels; }

private:
    std::shared_ptr<Velk::System::CContentPixelAccount> m_pixels;
    std::vector<std::string> m_folders;
};

// A 10 x 10 bitmap file of 24 bits.
void WriteSmallBmp(const fs::path& path)
{
    std::string bytes(54 + 10 * 32, '\0');
    const auto put32 = [&bytes](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, uint32_t(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 10);
    put32(22, 10);
    bytes[26] = 1;
    bytes[28] = 24;
    std::ofstream(path, std::ios::binary) << bytes;
}

// An insert whose new element's constructor raises makes nothing: the array
// is as it was, no element of it is overwritten, and the constructor's
// exception is the one told.
TEST(ScriptAttack, InsertsWhoseElementIsNotMadeChangeNothing)
{
    const char* const declarations = R"(
bool fail = false;
class V { int x = 0; V() { if (fail) throw("not made"); } V(int a) { x = a; } }
array<V> va = {V(1), V(2), V(3)};
array<V> more = {V(7), V(8)};
int Digest() { int d = va.length(); for (uint i = 0; i < va.length(); i++) d = d * 10 + va[i].x; return d; }
)";
    const char* const inserts[] = {
        "va.insertLast(V(9));", "va.insertAt(0, V(9));", "va.insertAt(1, V(9));", "va.insertAt(3, V(9));",
        "va.insertAt(1, more);", "va.insertAt(3, va);",
    };
    for (const char* insert : inserts) {
        SCOPED_TRACE(insert);
        CRecordingLog log;
        CASEngine engine(&log);
        ASSERT_TRUE(engine.Init(&log, true, false));
        ASSERT_TRUE(engine.AddScriptCode("inserts", declarations, &log, 0));
        ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
        EXPECT_FALSE(engine.ExecuteScript((std::string("fail = true; ") + insert).c_str(), &log));
        EXPECT_EQ(CountLines(log, "not made"), 1u) << log.All();
        EXPECT_EQ(CountLines(log, "Index out of bounds"), 0u) << log.All();
        int digest = 0;
        EXPECT_TRUE(engine.EvaluateScript("return Digest();", &digest, AngelScript::asTYPEID_INT32, &log)) << log.All();
        EXPECT_EQ(digest, 3123);
    }
}

// A registered factory whose elements' opAssign raises (here a dictionary
// refusing a change while it runs script code) inside a try block: the
// catch runs, the half-made array goes, and the engine ends its runs and
// closes whole, however often it happens.
TEST(ScriptAttack, AFactoryThatRaisesInsideATryLeavesNothing)
{
    const char* const declarations = R"(
dictionary d;
bool on = false;
class V { int x; V() {} V(int a) { x = a; } V& opAssign(const V &in o) { if (on) d.set("v", V(6)); x = o.x; return this; } }
int Caught() {
    d.set("v", V(1));
    on = true;
    int caught = 0;
    for (int i = 0; i < 3; i++) { try { array<V> a(3, V(3)); } catch { caught++; } }
    on = false;
    return caught;
}
)";
    CRecordingLog log;
    {
        CASEngine engine(&log);
        ASSERT_TRUE(engine.Init(&log, true, false));
        ASSERT_TRUE(engine.AddScriptCode("factory", declarations, &log, 0));
        ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
        for (int run = 0; run < 2; ++run) {
            int caught = 0;
            EXPECT_TRUE(engine.EvaluateScript("return Caught();", &caught, AngelScript::asTYPEID_INT32, &log))
                << log.All();
            EXPECT_EQ(caught, 3);
        }
    }
    EXPECT_FALSE(log.Contains("internal check failed")) << log.All();
}

} // namespace

// The bitmaps a skin's scripts load (PNG, SVG, BMP) and make count in the
// pixels of the skin's window: past them a load or a new bitmap is null, said
// once however often it is asked, and a bitmap let go gives its pixels back.
TEST_F(ScriptAttackTest, BitmapsOfAScriptCountInTheirSkinsPixels)
{
    const fs::path png = folders.productData / "palette.png"; // 20 x 10
    fs::copy_file(VELK_TEST_DATA_DIR "/graphics/palette.png", png);
    std::ofstream(folders.productData / "dot.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect width=\"10\" height=\"10\"/></svg>";
    WriteSmallBmp(folders.productData / "dot.bmp");

    auto pixels = std::make_shared<Velk::System::CContentPixelAccount>(600);
    std::unique_ptr<CASEngine> skin;
    {
        CWindowPixels load(pixels);
        const Velk::System::CContentReadContextScope during(&load);
        skin = std::make_unique<CASEngine>(&log);
    }
    ASSERT_TRUE(skin->Init(&log, true, false));
    ASSERT_TRUE(skin->RequireLibrary("Vk::Graphics"));
    const std::string load = "array<Vk::Graphics::Bitmap@> kept; string r;"
                             "for (uint i = 0; i < names.length(); ++i) {"
                             "  Vk::Graphics::Bitmap@ b = names[i] == \"\" ? Vk::Graphics::CreateBitmap(10, 10)"
                             "      : Vk::Graphics::LoadImageFile(\"" + folders.productData.string() + "/\" + names[i]);"
                             "  if (b !is null) kept.insertLast(b);"
                             "  r += b is null ? \"-\" : names[i] == \"\" ? \"c\" : names[i].substr(4, 1); }";
    std::string result;
    log.Clear();
    ASSERT_TRUE(skin->EvaluateScript(("array<string> names = {\"palette.png\", \"palette.png\", \"dot.svg\", \"dot.bmp\", "
                                      "\"palette.png\", \"\", \"dot.svg\"};" + load + " return r;").c_str(),
                                     &result, skin->GetStringTypeId(), &log))
        << log.All();
    EXPECT_EQ(result, "ttsb---") << log.All();
    size_t said = 0;
    for (const auto& message : log.messages)
        said += message.text.find("is left out, more than 600 pixels of pictures decoded for one skin") !=
                std::string::npos;
    EXPECT_EQ(said, 1u) << log.All();
    EXPECT_TRUE(log.Contains("'" + folders.productData.string() + "/palette.png': a picture of 20 x 10 pixels"))
        << log.All();
    EXPECT_EQ(pixels->GetUsed(), 0u) << "the bitmaps went with the script's array";

    // A drawing context on a bitmap keeps its pixels while it lives.
    ASSERT_TRUE(skin->EvaluateScript(("array<string> names = {\"dot.bmp\"};" + load +
                                      " Vk::Graphics::Context@ c = kept[0].BuildContext(); kept.resize(0);"
                                      " return r + (c is null ? \"\" : \"x\") + (Vk::Graphics::CreateBitmap(26, 20) "
                                      "is null ? \"-\" : \"c\");")
                                         .c_str(),
                                     &result, skin->GetStringTypeId(), &log))
        << log.All();
    EXPECT_EQ(result, "bx-");
    EXPECT_EQ(pixels->GetUsed(), 0u);
}
