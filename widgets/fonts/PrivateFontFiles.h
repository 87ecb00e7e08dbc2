#pragma once

#include <string>
#include <vector>

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::Core {
class IMessageLog;
}

namespace Velk::GUI {

// Registers the fonts of a file (UTF-8 path) for this process alone; true
// when the system added at least one font.
bool AddPrivateFontFile(const char* path);
// Undoes one such registration; the system's result (nonzero on success).
int RemovePrivateFontFile(const char* path);

// The font files that a skin's "LOAD_FONT" elements registered, kept until
// the skin is released.
class CPrivateFontFiles
{
public:
    CPrivateFontFiles() = default;
    CPrivateFontFiles(const CPrivateFontFiles&) = delete;
    CPrivateFontFiles& operator=(const CPrivateFontFiles&) = delete;
    // A skin that goes leaves no font registered.
    ~CPrivateFontFiles() { Release(); }

    // One "LOAD_FONT" element: "file" (relative to the skin's folder) is
    // registered and recorded; "ignore_missing" "true" lets a file that does
    // not register pass. Errors go to the log.
    bool Load(const Velk::Containers::IConstNamedAttributes& element, const char* skinFolder,
              Velk::Core::IMessageLog* log);
    // Unregisters every recorded path once, in the order recorded.
    void Release();
    const std::vector<std::string>& GetPaths() const { return m_paths; }

private:
    std::vector<std::string> m_paths;
};

} // namespace Velk::GUI
