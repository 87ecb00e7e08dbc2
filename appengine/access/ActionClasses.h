#pragma once

// What every action content can bind does, in one table the window's
// authority decides by. The generic actions' rows are here; the product
// registers the rows of its own actions (by the identifiers it publishes to
// skins and the type names of its action factories) when it starts.
#include "core/serialization/IMessageLog.h"
#include "datamodel/actions/IAction.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velk::AppEngine {

class CSkinAuthority;

// What an action does; an action may be of several classes.
namespace ActionClass {
enum : unsigned
{
    // Writes or deletes the user's files or settings: presets, the user
    // default, settings that persist.
    kWritesUserFiles = 1u << 0,
    // Replaces what the user set in the product: a preset load, an undo.
    kChangesProductState = 1u << 1,
    // A dialog, a menu or a message box over the window.
    kOpensDialog = 1u << 2,
    // Leaves the program: a document, an address or a program opened.
    kOpensDocument = 1u << 3,
    // Reads what the user holds outside the skin (the clipboard).
    kReadsUserData = 1u << 4,
    // Asks the network.
    kAsksNetwork = 1u << 5,
    // Writes the skin's data folder, or a file the user chose in its dialog.
    kWritesContentFiles = 1u << 6,
    // Reads files of the folders the product gives the skin.
    kReadsFiles = 1u << 7,
    // Runs script code.
    kRunsScript = 1u << 8,
    // May take long (counted by the run budget).
    kMayTakeLong = 1u << 9,
    // Replaces what the user holds outside the skin (the clipboard).
    kWritesUserData = 1u << 10,
};
} // namespace ActionClass

// The classes that content may run only in answer to a click or a key
// given to its window, once per input.
constexpr unsigned kClassesNeedingUserInput = ActionClass::kWritesUserFiles | ActionClass::kChangesProductState |
                                              ActionClass::kOpensDialog | ActionClass::kOpensDocument |
                                              ActionClass::kReadsUserData | ActionClass::kWritesUserData;

// One row: an action type name or a published identifier ('*' in it stands
// for any text, as in "Show_*_ControlSetup").
struct SActionClassRow
{
    std::string name;
    unsigned classes = 0;
};

// Adds rows (a name already there takes the new classes). Thread-safe.
void RegisterActionClasses(const std::vector<SActionClassRow>& rows);
// Every row, the generic actions' first.
std::vector<SActionClassRow> GetActionClassRows();
// The classes of an action type or identifier; false when no row names it.
bool FindActionClasses(const char* name, unsigned& classes);

// Why an action of these classes was not run without the user's input
// ("not run, it ..."), for a refusal "'<name>': <reason>".
std::string InputRefusalReason(unsigned classes);

// A product action bound into a skin: content runs it only as the window's
// authority allows its classes; the refusal is told once per text. The
// authority and the log are asked at each run (a reload makes a new window).
class CClassedAction : public virtual Velk::DataModel::Objects::IConstAction
{
public:
    using AuthorityOf = std::function<std::shared_ptr<CSkinAuthority>()>;
    using LogOf = std::function<Velk::Core::IMessageLog*()>;

    CClassedAction(Velk::DataModel::Objects::IConstAction& action, std::string id, unsigned classes,
                   AuthorityOf authority, LogOf log);
    ~CClassedAction() override;
    CClassedAction(const CClassedAction&) = delete;
    CClassedAction& operator=(const CClassedAction&) = delete;

    unsigned GetClasses() const { return m_classes; }
    Velk::DataModel::Objects::IConstAction& GetAction() const { return m_action; }

    void Execute() override;
    bool IsEnabled() const override { return m_action.IsEnabled(); }
    Velk::Core::IEventProvider* GetEnabledEventProvider() override { return m_action.GetEnabledEventProvider(); }
    bool IsRunning() const override { return m_action.IsRunning(); }
    Velk::Core::IEventProvider& GetRunningEventProvider() const override { return m_action.GetRunningEventProvider(); }
    const Velk::DataModel::Objects::IConstActionInfo& GetInfo() const override { return m_action.GetInfo(); }

private:
    Velk::DataModel::Objects::IConstAction& m_action;
    const std::string m_id;
    const unsigned m_classes;
    const AuthorityOf m_authority;
    const LogOf m_log;
    struct SRefusals;
    std::unique_ptr<SRefusals> m_refusals;
};

} // namespace Velk::AppEngine
