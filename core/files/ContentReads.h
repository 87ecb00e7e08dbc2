#pragma once

#include <cstdint>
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
    // false, the refusal logged by the load, when they pass its budget.
    virtual bool ChargeDecodedPixels(const std::string& path, uint64_t width, uint64_t height) = 0;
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
// a load, else the load's answer.
bool ChargeContentPixels(const std::string& path, uint64_t width, uint64_t height);

} // namespace Velk::System
