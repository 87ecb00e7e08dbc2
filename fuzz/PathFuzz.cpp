// Paths from presets, skins and settings: normalisation and canonicalisation
// give a result that a second call leaves as it is, a path made relative joins
// back onto its base, and the buffer functions stay inside their buffers.

#include "core/files/CFilePath.h"
#include "core/win32/Win32UTF8.h"
#include "fuzz/FuzzSupport.h"

#include <cstring>
#include <memory>
#include <string>

using Velk::System::CFilePath;
namespace W = Velk::System::Win32UTF8;

namespace {

std::string Take(char* text)
{
    const std::unique_ptr<char[]> owned(text);
    return text ? text : "";
}

std::string Normal(const std::string& text)
{
    CFilePath path(text.c_str());
    path.Normalize();
    return path.GetString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    VelkFuzz::CInput input(data, size);
    const std::string text = input.Text();
    const std::string base = input.Text();

    const std::string normal = Normal(text);
    FUZZ_CHECK(Normal(normal) == normal);

    char canonical[W::MAX_PATH], twice[W::MAX_PATH];
    if (W::PathCanonicalizeA(canonical, text.c_str())) {
        FUZZ_CHECK(W::PathCanonicalizeA(twice, canonical));
        FUZZ_CHECK(std::strcmp(canonical, twice) == 0);
    }

    CFilePath relative(text.c_str());
    if (relative.MakeRelativeTo(base.c_str())) {
        CFilePath folder(base.c_str());
        folder.Normalize();
        folder.EnsureTrailingBackslash();
        FUZZ_CHECK(std::string(folder.GetString()) + relative.GetString() == normal);
    } else {
        FUZZ_CHECK(relative.GetString() == normal);
    }
    CFilePath absolute(text.c_str());
    absolute.MakeAbsolute(base.c_str());
    CFilePath parent(text.c_str());
    parent.GoToParent();
    CFilePath inserted(text.c_str());
    inserted.InsertBeforeExtension(base.c_str());
    inserted.RemoveTrailingBackslashes();
    Take(absolute.GetExtension());
    Take(absolute.GetFileName());
    Take(absolute.GetFileNameWithoutExtension());
    Take(absolute.GetParentFolder());

    char combined[W::MAX_PATH];
    W::PathCombineA(combined, base.c_str(), text.c_str());
    char appended[W::MAX_PATH] = {};
    std::strncpy(appended, base.c_str(), sizeof appended - 1);
    W::PathAppendA(appended, text.c_str());
    char spec[W::MAX_PATH] = {};
    std::strncpy(spec, text.c_str(), sizeof spec - 1);
    W::PathRemoveFileSpecA(spec);
    W::PathFindFileNameA(text.c_str());
    W::PathIsRelativeA(text.c_str());
    return 0;
}
