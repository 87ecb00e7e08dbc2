#pragma once

// How the GUI actions reach files for a skin, which is content from anyone:
// the folders come from the product (the skin's own folder, the product's
// data, documents and factory folders, what the user chose in a dialog); a
// skin's "root_path" may only narrow them. What is refused is reported.
#include "core/files/CSearchPathList.h"
#include "core/serialization/IMessageLog.h"

#include <set>
#include <string>
#include <vector>

namespace Velk::AppEngine::GUIActions {

// Passes each distinct message on once (at most a few hundred): an action
// that a timer repeats reports its refusal once, not on every tick.
class COnceLog : public Velk::Core::IMessageLog
{
public:
    COnceLog* To(Velk::Core::IMessageLog* target)
    {
        m_target = target;
        return this;
    }
    void Log(int type, const char* text, int level) override;

private:
    Velk::Core::IMessageLog* m_target = nullptr;
    std::set<std::string> m_seen;
};

// Reports a refusal as "'<what>': <reason>" (control characters escaped).
void ReportRefusal(Velk::Core::IMessageLog* log, const std::string& what, const std::string& reason);

// Where content may read: the skin's folder first, then the product's.
std::vector<std::string> ReadableFoldersFor(const std::string& skinFolder);

// True when path is one of folders or lies below one.
bool IsAtOrBelowFolders(const std::string& path, const std::vector<std::string>& folders);

// Fills roots with the folders a skin's "root_path" names that are (or lie
// inside) one of allowed, reporting each other one; when the skin names
// none, with allowed itself.
void FillAllowedRootFolders(Velk::System::CSearchPathList& roots, const std::string& rootPath,
                            const std::vector<std::string>& allowed, Velk::Core::IMessageLog* log);

// The folders of a search path list, in order.
std::vector<std::string> FoldersOf(const Velk::System::CSearchPathList& roots);

} // namespace Velk::AppEngine::GUIActions
