#pragma once

#include "core/system/HeldLocks.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Files that content from anyone names (pictures, SVG documents, fonts), read
// by the readers below the content layer on behalf of the load running on the
// thread: the load says where they may be read and how many pixels its
// pictures may decode.
namespace Velk::System {

// Pixels of pictures decoded for one skin window (or one load shown in
// none): the skin, its sub-skins and windows, the pictures drawn later and
// its scripts' own bitmaps all count here. A share counts what one part
// decoded, in the whole too, and gives it back when it goes (the last
// holder of a sub-skin's or a bitmap's share). Charged from any thread.
class CContentPixelAccount
{
public:
    // A whole, of limit pixels and drawSeconds of drawing (no bound by
    // default).
    explicit CContentPixelAccount(uint64_t limit, double drawSeconds = kNoDrawLimit);
    // A share of parent (of its whole).
    explicit CContentPixelAccount(std::shared_ptr<CContentPixelAccount> parent);
    ~CContentPixelAccount();
    CContentPixelAccount(const CContentPixelAccount&) = delete;
    CContentPixelAccount& operator=(const CContentPixelAccount&) = delete;

    // Counts width x height pixels here and in every account above; false,
    // nothing counted, when the whole would pass its limit.
    bool Charge(uint64_t width, uint64_t height);
    // This account's pixels, its shares' included.
    uint64_t GetUsed() const { return m_used.load(); }
    uint64_t GetLimit() const { return Root().m_limit; }

    // True the first time it is asked of the whole: a refusal told once.
    bool ClaimRefusalReport();
    // Where the whole tells what it refuses once a window shows it (its
    // log); none before, nor after it is cleared. Called on the thread
    // that is refused.
    void SetRefusalSink(std::function<void(const std::string&)> sink);
    // Tells the sink, when there is one and nothing was told yet; true when
    // there is one (the window's log has it, or had it before).
    bool TellRefusal(const std::string& text);
    // Tells the sink once per topic for the whole, apart from refusals (the
    // bit of each topic its own); true when there is a sink.
    static constexpr unsigned kSvgPaintTopic = 1;
    static constexpr unsigned kSvgFinishTopic = 2;
    static constexpr unsigned kSvgCopyTopic = 4;
    static constexpr unsigned kSvgBoundTopic = 8;
    bool TellOnce(unsigned topic, const std::string& text);
    // True the first time a topic is claimed for the whole, told or not:
    // what is told elsewhere (a load's log) once per window.
    bool ClaimTopic(unsigned topic) { return !(Root().m_toldTopics.fetch_or(topic) & topic); }

    // Seconds of drawing (as the drawers estimate them) the whole may still
    // spend on its pictures, whatever draws them (rasters drawn over paints,
    // bitmap copies, masks): of the whole's draw limit, less what was spent.
    static constexpr double kNoDrawLimit = 1.0e300;
    double GetDrawSecondsLeft() const;
    double GetDrawLimit() const { return Root().m_drawLimit; }
    void SpendDrawSeconds(double seconds);

    // What a refusal says: "'path': a picture of W x H pixels is left out,
    // more than N pixels of pictures decoded for one skin."
    std::string DescribeRefusal(const std::string& path, uint64_t width, uint64_t height) const;

private:
    const CContentPixelAccount& Root() const { return m_parent ? m_parent->Root() : *this; }
    CContentPixelAccount& Root() { return m_parent ? m_parent->Root() : *this; }

    const std::shared_ptr<CContentPixelAccount> m_parent;
    const uint64_t m_limit;
    const double m_drawLimit;
    std::atomic<uint64_t> m_used {0};
    std::atomic<bool> m_told {false};
    std::atomic<unsigned> m_toldTopics {0};
    std::atomic<double> m_drawSpent {0.0};
    Velk::System::TMutex<Velk::System::ELockKind::Access> m_sinkLock;
    std::function<void(const std::string&)> m_sink;
};

class IContentReadContext
{
public:
    virtual ~IContentReadContext() = default;
    // The folders the load reads from.
    virtual const std::vector<std::string>& GetReadableFolders() const = 0;
    // Counts the pixels a picture is about to decode (read from its header);
    // false when they pass its budget, the refusal logged by the load when
    // asked (a raster the picture does without when refused is not told).
    virtual bool ChargeDecodedPixels(const std::string& path, uint64_t width, uint64_t height,
                                     bool logRefusal) = 0;
    // Tells the load's log once per path and text, as a warning, something
    // about a picture that still shows.
    virtual void ReportPicture(const std::string& path, const std::string& text) = 0;
    // A context that outlives the load, for what its pictures read while
    // they are drawn later (denser pictures on a denser screen): the same
    // folders and a pixel budget of its own. The same one each time.
    virtual std::shared_ptr<IContentReadContext> Retain() = 0;
    // The account the pixels go to, for what is made during the load and
    // decodes later (a sub-skin's reload, a script's bitmaps); null when
    // the context keeps none.
    virtual std::shared_ptr<CContentPixelAccount> GetPixelAccount() { return nullptr; }
    // False for a context whose files were placed by a rule of their own
    // (a script's): they are opened as named, only the pixels are counted.
    virtual bool ConfinesReads() const { return true; }
};

// What a load leaves its pictures: the load's folders, and pixels counted
// within a limit of their own. Charged from any thread.
class CRetainedContentReads : public IContentReadContext
{
public:
    CRetainedContentReads(std::vector<std::string> folders, uint64_t pixelLimit);
    // Pixels counted in the load's account (a refusal told to its window once).
    CRetainedContentReads(std::vector<std::string> folders, std::shared_ptr<CContentPixelAccount> pixels);

    const std::vector<std::string>& GetReadableFolders() const override { return m_folders; }
    bool ChargeDecodedPixels(const std::string& path, uint64_t width, uint64_t height, bool logRefusal) override;
    // No log outlives the load.
    void ReportPicture(const std::string&, const std::string&) override {}
    std::shared_ptr<IContentReadContext> Retain() override { return nullptr; }
    std::shared_ptr<CContentPixelAccount> GetPixelAccount() override { return m_pixels; }

    uint64_t GetUsedPixels() const { return m_pixels->GetUsed(); }

private:
    const std::vector<std::string> m_folders;
    const std::shared_ptr<CContentPixelAccount> m_pixels;
};

// The context of the load running on this thread, or null.
IContentReadContext* GetContentReadContext();

// The pixel account of the load running on this thread, or null.
std::shared_ptr<CContentPixelAccount> GetContentPixelAccount();

// Makes a context the thread's for its lifetime (the previous one after).
class CContentReadContextScope
{
public:
    explicit CContentReadContextScope(IContentReadContext* context);
    ~CContentReadContextScope();
    CContentReadContextScope(const CContentReadContextScope&) = delete;
    CContentReadContextScope& operator=(const CContentReadContextScope&) = delete;

private:
    IContentReadContext* m_previous;
};

// Opens a file for reading as content names it: within a load, only below
// the load's folders and through no link; outside one, as named. Either way
// only a regular file, and a named pipe in its place never blocks the
// caller. -1 with errno set (EACCES, ELOOP, ENOTDIR: refused).
int OpenContentFile(const std::string& path);

// What a picture about to decode width x height pixels may do: true outside
// a load, else the load's answer (a refusal logged unless told not to).
bool ChargeContentPixels(const std::string& path, uint64_t width, uint64_t height, bool logRefusal = true);

// The same for pixels kept a while (a raster, a tile): counted in a share of
// the account of the load running, given back when `held` goes. Where the
// load keeps no account, charged as above and `held` stays null.
bool HoldContentPixels(const std::string& path, uint64_t width, uint64_t height,
                       std::shared_ptr<CContentPixelAccount>& held, bool logRefusal = true);

// Tells the load running (nothing outside one) about a picture; see
// IContentReadContext::ReportPicture.
void ReportContentPicture(const std::string& path, const std::string& text);

// The context of the load running made to outlive it, or null outside a load
// (or where the context keeps nothing).
std::shared_ptr<IContentReadContext> RetainContentReadContext();

// Makes a retained context (or, for null, the one already there) the
// thread's for the scope's lifetime: a picture reads what it reads while
// drawn as the load that named it would.
class CRetainedContentReadScope
{
public:
    explicit CRetainedContentReadScope(const std::shared_ptr<IContentReadContext>& context);

private:
    CContentReadContextScope m_scope;
};

} // namespace Velk::System
