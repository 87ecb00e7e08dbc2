#include "appengine/access/ActionClasses.h"

#include "appengine/access/CSkinAuthority.h"
#include "appengine/actions/ContentAccess.h"
#include "core/system/HeldLocks.h"

#include <mutex>

namespace Velk::AppEngine {

namespace {

using namespace ActionClass;

// The generic actions, by type name.
std::vector<SActionClassRow> GenericRows()
{
    return {
        {"OpenUrl", kOpensDocument},
        {"OpenDirectory", kOpensDocument},
        {"DisplayColorDialog", kOpensDialog},
        {"DisplayFileOpenDialog", kOpensDialog},
        {"DisplayFileSaveDialog", kOpensDialog},
        {"DisplayFolderSelectDialog", kOpensDialog},
        // A box is modal over the window and its text is the skin's: one a
        // timer opened every tick would leave the user no way out.
        {"DisplayMessageBox", kOpensDialog},
        {"DisplayObjectLoadDialog", kOpensDialog | kReadsFiles},
        {"DisplayObjectSaveDialog", kOpensDialog | kWritesContentFiles},
        // The system clipboard is the user's: a skin replaces or reads it
        // only when asked.
        {"CopyObject", kWritesUserData},
        {"PasteObject", kReadsUserData},
        {"LoadObject", kReadsFiles},
        {"SaveObject", kWritesContentFiles},
        {"LoadURL", kAsksNetwork | kWritesContentFiles | kMayTakeLong},
        {"ScanDirectory", kReadsFiles | kMayTakeLong},
        // Each leaf is decided by its own class as it runs.
        {"Sequence", kMayTakeLong},
        {"Script", kRunsScript | kMayTakeLong},
        {"PCAnalyze", kReadsFiles | kMayTakeLong},
        {"PCSynthesize", kMayTakeLong},
        {"PCProject", kMayTakeLong},
    };
}

struct STable
{
    Velk::System::TMutex<Velk::System::ELockKind::Access> lock;
    std::vector<SActionClassRow> rows = GenericRows();
};

STable& Table()
{
    static STable table;
    return table;
}

// '*' stands for any text (none included).
bool Matches(const char* pattern, const char* text)
{
    for (; *pattern; ++pattern, ++text) {
        if (*pattern == '*') {
            for (const char* rest = text;; ++rest) {
                if (Matches(pattern + 1, rest))
                    return true;
                if (!*rest)
                    return false;
            }
        }
        if (*pattern != *text)
            return false;
    }
    return !*text;
}

} // namespace

void RegisterActionClasses(const std::vector<SActionClassRow>& rows)
{
    STable& table = Table();
    std::lock_guard hold(table.lock);
    for (const SActionClassRow& row : rows) {
        bool found = false;
        for (SActionClassRow& known : table.rows)
            if (known.name == row.name) {
                known.classes = row.classes;
                found = true;
            }
        if (!found)
            table.rows.push_back(row);
    }
}

std::vector<SActionClassRow> GetActionClassRows()
{
    STable& table = Table();
    std::lock_guard hold(table.lock);
    return table.rows;
}

bool FindActionClasses(const char* name, unsigned& classes)
{
    if (!name)
        return false;
    STable& table = Table();
    std::lock_guard hold(table.lock);
    for (const SActionClassRow& row : table.rows)
        if (row.name == name) {
            classes = row.classes;
            return true;
        }
    for (const SActionClassRow& row : table.rows)
        if (row.name.find('*') != std::string::npos && Matches(row.name.c_str(), name)) {
            classes = row.classes;
            return true;
        }
    return false;
}

std::string InputRefusalReason(unsigned classes)
{
    std::string what;
    if (classes & kWritesUserFiles)
        what = "it writes the user's files or settings";
    else if (classes & kChangesProductState)
        what = "it changes the product's state";
    else if (classes & kWritesUserData)
        what = "it replaces what the user's clipboard holds";
    else if (classes & kReadsUserData)
        what = "it reads the user's clipboard";
    else if (classes & kOpensDialog)
        what = "it opens a dialog";
    else
        what = "it opens a document or address";
    return "not run, " + what + ", which a skin does only in answer to a click or a key.";
}

// CClassedAction

struct CClassedAction::SRefusals
{
    GUIActions::COnceLog once;
};

CClassedAction::CClassedAction(Velk::DataModel::Objects::IConstAction& action, std::string id, unsigned classes,
                               AuthorityOf authority, LogOf log)
    : m_action(action)
    , m_id(std::move(id))
    , m_classes(classes)
    , m_authority(std::move(authority))
    , m_log(std::move(log))
    , m_refusals(std::make_unique<SRefusals>())
{
}

CClassedAction::~CClassedAction() = default;

void CClassedAction::Execute()
{
    if (m_classes & kClassesNeedingUserInput) {
        const std::shared_ptr<CSkinAuthority> authority = m_authority ? m_authority() : nullptr;
        // An open of the product's opens here: it spends the window's open.
        const bool allowed = authority && authority->MayRunAction(m_classes, this) &&
                             (!(m_classes & ActionClass::kOpensDocument) || authority->TakeUserOpen());
        if (!allowed) {
            if (Velk::Core::IMessageLog* log = m_log ? m_log() : nullptr)
                GUIActions::ReportRefusal(m_refusals->once.To(log), m_id, InputRefusalReason(m_classes));
            return;
        }
    }
    m_action.Execute();
}

} // namespace Velk::AppEngine
