#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Files that content from anyone names (pictures, SVG documents, fonts), read
// by the readers below the content layer on behalf of the load running on the
// thread: the load says where they may be read and how many pixels its
// pictures may decode.
namespace Velk::System {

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
};

// What a load leaves its pictures: the load's folders, and pixels counted
// within a limit of their own. Charged from any thread.
class CRetainedContentReads : public IContentReadContext
{
public:
    CRetainedContentReads(std::vector<std::string> folders, uint64_t pixelLimit);

    const std::vector<std::string>& GetReadableFolders() const override { return m_folders; }
    bool ChargeDecodedPixels(const std::string& path, uint64_t width, uint64_t height, bool logRefusal) override;
    // No log outlives the load.
    void ReportPicture(const std::string&, const std::string&) override {}
    std::shared_ptr<IContentReadContext> Retain() override { return nullptr; }

    uint64_t GetUsedPixels() const { return m_used.load(); }

private:
    const std::vector<std::string> m_folders;
    const uint64_t m_limit;
    std::atomic<uint64_t> m_used {0};
};

// The context of the load running on this thread, or null.
IContentReadContext* GetContentReadContext();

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
