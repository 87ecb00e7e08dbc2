#pragma once

#include "core/containers/CCharString.h"

namespace Velk::System {

// A framework string used as a file path. The separator is '/'; Normalize
// also takes '\' and turns it into '/'. A path is absolute when it starts
// with '/'; drive letters mean nothing here ("C:/x" is relative).
// "Backslash" in the operation names stands for the separator.
class CFilePath : public Velk::Core::CCharString
{
public:
    CFilePath() = default;
    CFilePath(const Velk::Core::CCharString& text) : CCharString(text) {}
    CFilePath(const char* text) : CCharString(text) {}

    // Separators unified and doubled ones folded, "." removed, ".." resolved
    // where something precedes it, trailing separators removed; a leading '/'
    // is kept, and so is a leading "//" that something follows. A normalised
    // path normalises to itself.
    void Normalize();
    bool IsAbsolute() const;
    // Joins base and the (relative) path, then normalises; false, the path
    // only normalised, when it was absolute already.
    bool MakeAbsolute(const char* base);
    // Cuts the base folder off the front (compared case-sensitively, as file
    // names are); true when the path lay inside it.
    bool MakeRelativeTo(const char* base);
    void GoToParent();
    void Append(const char* component);
    void EnsureTrailingBackslash();
    void RemoveTrailingBackslashes();
    // Turns every '\' into '/', the native separator.
    void ToForwardSlashes();
    void InsertBeforeExtension(const char* text);

    // New texts (array new) that the caller frees with delete[].
    char* GetExtension() const;
    char* GetFileName() const;
    char* GetFileNameWithoutExtension() const;
    char* GetParentFolder() const;
};

} // namespace Velk::System
