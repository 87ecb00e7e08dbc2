#include "core/files/CFilePath.h"

#include "core/utilities/StringFunctions.h"

#include <cstring>
#include <string>
#include <vector>

namespace Velk::System {

namespace {

constexpr char kSeparator = '/';

char* CopyRange(const char* text, int32_t start, int32_t end)
{
    const int32_t n = end > start ? end - start : 0;
    char* copy = new char[size_t(n) + 1];
    if (n > 0)
        std::memcpy(copy, text + start, size_t(n));
    copy[n] = 0;
    return copy;
}

// Keeps at least the root when only separators are left.
int32_t TrimmedLength(const char* text, int32_t length)
{
    int32_t n = length;
    while (n > 1 && text[n - 1] == kSeparator)
        --n;
    return n;
}

// Input may use '\' as separator; the getters work on a '/' copy so the
// caller's text stays as it was.
std::string Forward(const char* text)
{
    std::string copy(text);
    for (char& c : copy)
        if (c == '\\')
            c = kSeparator;
    return copy;
}

// Exactly two leading separators before a name ("//server/x"): kept as they are.
// Nothing else survives a second normalisation, so "//" alone or "///x" fold
// to a single root.
bool HasDoubleRoot(const char* text)
{
    return text[0] == kSeparator && text[1] == kSeparator && text[2] != 0 && text[2] != kSeparator;
}

} // namespace

void CFilePath::Normalize()
{
    std::string text = Forward(GetString());
    text.resize(size_t(TrimmedLength(text.c_str(), int32_t(text.size()))));

    if (text.find('.') == std::string::npos && text.find("//") == std::string::npos) {
        Assign(text.c_str(), false);
        return;
    }

    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(kSeparator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }

    for (size_t k = 1; k < parts.size(); ++k) {
        if (parts[k] != "..")
            continue;
        for (size_t j = k; j-- > 0;) {
            if (parts[j] == "..")
                break;
            if (parts[j] == "." || parts[j].empty())
                continue;
            // A part and the ".." that cancels it both become ".".
            parts[j].assign(1, '.');
            parts[k].assign(1, '.');
            break;
        }
    }

    std::string rest;
    for (const std::string& part : parts) {
        if (part.empty() || part == ".")
            continue;
        if (!rest.empty())
            rest.push_back(kSeparator);
        rest += part;
    }
    std::string out;
    if (HasDoubleRoot(text.c_str()) && !rest.empty())
        out.append(2, kSeparator);
    else if (!text.empty() && text[0] == kSeparator)
        out.append(1, kSeparator); // the root is never dropped
    out += rest;
    Assign(out.c_str(), false);
}

bool CFilePath::IsAbsolute() const
{
    const char first = GetString()[0];
    return first == kSeparator || first == '\\';
}

bool CFilePath::MakeAbsolute(const char* base)
{
    Normalize();
    if (IsAbsolute())
        return false;
    CFilePath joined(base);
    joined.Normalize();
    if (joined.IsEmpty())
        return true;
    joined.Append(GetString());
    joined.Normalize();
    Assign(joined, false);
    return true;
}

bool CFilePath::MakeRelativeTo(const char* base)
{
    Normalize();
    if (CoreUtilities::IsNullOrEmpty(base))
        return false;
    // File names are case-sensitive here: "Presets" and "presets" are two folders.
    CFilePath folder(base);
    folder.Normalize();
    folder.EnsureTrailingBackslash();
    const int32_t n = folder.GetLength();
    if (n == 0 || GetLength() < n || std::strncmp(GetString(), folder.GetString(), size_t(n)) != 0)
        return false;
    const CCharString rest(GetStringFrom(n)); // own bytes may move on assignment
    Assign(rest, false);
    return true;
}

void CFilePath::GoToParent()
{
    Normalize();
    const int32_t last = FindLast(kSeparator);
    const char* lastComponent = last >= 0 ? GetStringFrom(last + 1) : GetString();
    if (std::strcmp(lastComponent, "..") == 0) {
        Append("..");
    } else if (last < 0) {
        if (IsEmpty())
            Assign("..", false);
        else
            Append("..");
    } else if (last == 0 || (last == 1 && GetString()[0] == kSeparator)) {
        Truncate(last + 1); // "/dir" becomes "/"; the root stays the root
    } else {
        Truncate(last);
    }
}

void CFilePath::Append(const char* component)
{
    EnsureTrailingBackslash();
    CCharString::Append(component);
}

void CFilePath::EnsureTrailingBackslash()
{
    const int32_t n = GetLength();
    if (n > 0 && GetString()[n - 1] != kSeparator)
        CCharString::Append("/");
}

void CFilePath::RemoveTrailingBackslashes()
{
    const int32_t n = GetLength();
    const int32_t kept = TrimmedLength(GetString(), n);
    if (kept < n)
        Truncate(kept);
}

void CFilePath::ToForwardSlashes()
{
    Replace("\\", "/");
}

void CFilePath::InsertBeforeExtension(const char* text)
{
    const int32_t dot = FindLast('.');
    if (dot >= 0 && !CoreUtilities::IsNullOrEmpty(text))
        Insert(text, dot);
}

char* CFilePath::GetExtension() const
{
    const std::string text = Forward(GetString());
    const size_t dot = text.rfind('.');
    return dot == std::string::npos ? CopyRange("", 0, 0) : CopyRange(text.c_str(), int32_t(dot), int32_t(text.size()));
}

char* CFilePath::GetFileName() const
{
    const std::string copy = Forward(GetString());
    const char* text = copy.c_str();
    int32_t end = int32_t(copy.size());
    while (end > 0 && text[end - 1] == kSeparator)
        --end;
    int32_t start = end;
    while (start > 0 && text[start - 1] != kSeparator)
        --start;
    if (copy.find(kSeparator) == std::string::npos)
        return CopyRange(text, 0, int32_t(copy.size()));
    return CopyRange(text, start, end);
}

char* CFilePath::GetFileNameWithoutExtension() const
{
    char* name = GetFileName();
    if (char* dot = std::strrchr(name, '.'))
        *dot = 0;
    return name;
}

char* CFilePath::GetParentFolder() const
{
    const std::string text = Forward(GetString());
    const size_t last = text.rfind(kSeparator);
    return last == std::string::npos ? CopyRange("", 0, 0) : CopyRange(text.c_str(), 0, int32_t(last + 1));
}

} // namespace Velk::System
