#include "core/shell/OpenableDocuments.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Velk::System {

namespace {

bool EndsWith(const std::string& text, const char* end)
{
    const size_t length = std::strlen(end);
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

// Blanks a name may end with that a reader does not see: ASCII ones and the
// Unicode spaces (UTF-8).
bool EndsInBlankOrDot(const std::string& name)
{
    static const char* const kEnds[] = {" ",
                                        ".",
                                        "\xC2\xA0",
                                        "\xE1\x9A\x80",
                                        "\xE2\x80\xAF",
                                        "\xE2\x81\x9F",
                                        "\xE3\x80\x80",
                                        "\xEF\xBB\xBF"};
    for (const char* end : kEnds)
        if (EndsWith(name, end))
            return true;
    // U+2000 to U+200B.
    return name.size() >= 3 && name.compare(name.size() - 3, 2, "\xE2\x80") == 0 &&
           static_cast<unsigned char>(name.back()) >= 0x80 && static_cast<unsigned char>(name.back()) <= 0x8B;
}

} // namespace

bool IsOpenableDocumentName(const std::string& path)
{
    static const char* const kShown[] = {".txt", ".pdf", ".html", ".htm", ".rtf", ".png",  ".jpg",  ".jpeg",
                                         ".gif", ".bmp", ".wav",  ".aif", ".aiff", ".flac", ".ogg", ".mp3",
                                         ".mid", ".midi", ".csv"};
    const std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    if (name.empty() || EndsInBlankOrDot(name))
        return false;
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    std::string extension = name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return std::any_of(std::begin(kShown), std::end(kShown), [&](const char* shown) { return extension == shown; });
}

bool IsOpenableDocumentContent(int file)
{
    char head[4096];
    const ssize_t count = ::pread(file, head, sizeof(head), 0);
    if (count < 0)
        return false;
    const std::string start(head, size_t(count));
    if (start.rfind("#!", 0) == 0 || start.rfind("\x7F" "ELF", 0) == 0 || start.rfind("MZ", 0) == 0)
        return false;
    // A desktop entry may start with comments and blank lines.
    return start.find("[Desktop Entry]") == std::string::npos;
}

} // namespace Velk::System
