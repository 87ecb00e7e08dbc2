#include "appengine/access/CSkinAuthority.h"

#include "appengine/access/ActionClasses.h"
#include "appengine/access/CContentCursors.h"

#include "appengine/access/ContentBudgets.h"
#include "appengine/actions/ContentAccess.h"
#include "core/files/ConfinedFiles.h"
#include "core/files/ContentReads.h"
#include "core/system/HeldLocks.h"
#include "platform/win32/UserActivation.h"

#include <algorithm>

namespace Velk::AppEngine {

namespace {

thread_local std::shared_ptr<CSkinAuthority> t_current;

// Paths a window's dialogs returned that it keeps: the oldest go first.
constexpr size_t kMaxChosenPaths = 256;

} // namespace

// CDataFolderAccount

CDataFolderAccount::CDataFolderAccount(std::string folder, size_t limit) : m_folder(std::move(folder)), m_limit(limit)
{
}

size_t CDataFolderAccount::GetUsed() const
{
    std::lock_guard hold(m_lock);
    return m_used;
}

std::unique_ptr<CDataFolderAccount::CWrite> CDataFolderAccount::BeginWrite(
    const std::shared_ptr<CDataFolderAccount>& account)
{
    if (!account)
        return nullptr;
    {
        std::lock_guard hold(account->m_lock);
        // Measured while no write of the process runs in it (what others
        // put there, or took away, counts again); else what is known holds
        // the files kept since and the bytes reserved by the writes running.
        if (account->m_writers++ == 0)
            account->m_used = GUIActions::DataFolderBytes(account->m_folder);
    }
    return std::make_unique<CWrite>(account);
}

std::shared_ptr<CDataFolderAccount> CDataFolderAccount::Of(const std::string& folder)
{
    static Velk::System::TMutex<Velk::System::ELockKind::Access> lock;
    static std::map<std::string, std::weak_ptr<CDataFolderAccount>> accounts;
    std::lock_guard hold(lock);
    for (auto it = accounts.begin(); it != accounts.end();)
        it = it->second.expired() ? accounts.erase(it) : std::next(it);
    std::weak_ptr<CDataFolderAccount>& known = accounts[folder];
    std::shared_ptr<CDataFolderAccount> account = known.lock();
    if (!account) {
        account = std::make_shared<CDataFolderAccount>(folder, ContentBudgets::kMaxDataFolderBytes);
        known = account;
    }
    return account;
}

CDataFolderAccount::CWrite::CWrite(std::shared_ptr<CDataFolderAccount> account) : m_account(std::move(account)) {}

CDataFolderAccount::CWrite::~CWrite()
{
    std::lock_guard hold(m_account->m_lock);
    if (!m_kept)
        m_account->m_used -= std::min(m_reserved, m_account->m_used);
    --m_account->m_writers;
}

bool CDataFolderAccount::CWrite::Reserve(size_t bytes)
{
    std::lock_guard hold(m_account->m_lock);
    const size_t used = m_account->m_used;
    if (used > m_account->m_limit || bytes > m_account->m_limit - used)
        return false;
    m_account->m_used += bytes;
    m_reserved += bytes;
    return true;
}

void CDataFolderAccount::CWrite::Keep(size_t replacedBytes)
{
    std::lock_guard hold(m_account->m_lock);
    m_kept = true;
    m_account->m_used -= std::min(replacedBytes, m_account->m_used);
}

// CSkinAuthority

CSkinAuthority::CSkinAuthority() : CSkinAuthority(SWindowAccounts {}) {}

CSkinAuthority::CSkinAuthority(const SWindowAccounts& accounts)
    : m_pixels(accounts.pixels ? accounts.pixels
                               : std::make_shared<Velk::System::CContentPixelAccount>(
                                     ContentBudgets::kMaxDecodedPixels, ContentBudgets::kMaxWindowPictureDrawSeconds))
    , m_runBudget(accounts.runBudget)
    , m_requests(accounts.requests ? accounts.requests : std::make_shared<CRequestAccount>())
    , m_cursors(std::make_unique<CContentCursors>())
    , m_scriptMemory(accounts.scriptMemory ? accounts.scriptMemory : std::make_shared<CScriptMemoryAccount>())
{
}

CSkinAuthority::~CSkinAuthority() = default;

void CSkinAuthority::OpenSaveDialog()
{
    std::lock_guard hold(m_lock);
    m_fileToWrite.clear();
}

void CSkinAuthority::GrantChosenPath(const std::string& path)
{
    const std::string absolute = Velk::System::AbsoluteContentPath(path);
    if (absolute.empty() || !Velk::System::IsAcceptablePathText(absolute))
        return;
    std::lock_guard hold(m_lock);
    m_chosen.erase(std::remove(m_chosen.begin(), m_chosen.end(), absolute), m_chosen.end());
    if (m_chosen.size() >= kMaxChosenPaths)
        m_chosen.erase(m_chosen.begin());
    m_chosen.push_back(absolute);
}

void CSkinAuthority::GrantFileToWrite(const std::string& path)
{
    const std::string absolute = Velk::System::AbsoluteContentPath(path);
    if (absolute.empty() || !Velk::System::IsAcceptablePathText(absolute))
        return;
    GrantChosenPath(absolute);
    std::lock_guard hold(m_lock);
    m_fileToWrite = absolute;
}

std::vector<std::string> CSkinAuthority::GetChosenPaths() const
{
    std::lock_guard hold(m_lock);
    return m_chosen;
}

bool CSkinAuthority::MayReadChosen(const std::string& path, const std::string& base) const
{
    const std::string absolute = Velk::System::AbsoluteContentPath(path, base);
    if (absolute.empty())
        return false;
    const std::vector<std::string> chosen = GetChosenPaths();
    return std::find(chosen.begin(), chosen.end(), absolute) != chosen.end() ||
           Velk::System::IsBelowFolders(absolute, std::string(), chosen);
}

bool CSkinAuthority::MayWriteChosen(const std::string& path, const std::string& base) const
{
    const std::string absolute = Velk::System::AbsoluteContentPath(path, base);
    std::lock_guard hold(m_lock);
    return !absolute.empty() && absolute == m_fileToWrite;
}

namespace {

// The window the click or key handled on this thread was given to (or the
// first that answered it); compared, never followed.
struct SInputOwner
{
    uint64_t activation = 0;
    const CSkinAuthority* owner = nullptr;
};
thread_local SInputOwner t_inputOwner;

} // namespace

void CSkinAuthority::GiveUserInput()
{
    if (const uint64_t activation = Velk::Platform::GetUserActivationId())
        t_inputOwner = {activation, this};
}

bool CSkinAuthority::TakeUserOpen()
{
    const uint64_t activation = Velk::Platform::GetUserActivationId();
    if (!activation)
        return false;
    if (t_inputOwner.activation == activation && t_inputOwner.owner != this)
        return false;
    t_inputOwner = {activation, this};
    std::lock_guard hold(m_lock);
    SInputSpent* spent = SpentFor(activation);
    if (!spent || spent->open)
        return false;
    spent->open = true;
    return true;
}

CSkinAuthority::SInputSpent* CSkinAuthority::SpentFor(uint64_t activation)
{
    // Inputs are numbered in order; a few are kept, for the sequences that
    // still answer one after a request.
    constexpr size_t kMaxInputsKept = 16;
    auto at = std::lower_bound(m_spent.begin(), m_spent.end(), activation,
                               [](const SInputSpent& kept, uint64_t wanted) { return kept.activation < wanted; });
    if (at != m_spent.end() && at->activation == activation)
        return &*at;
    if (at == m_spent.begin() && m_spent.size() >= kMaxInputsKept)
        return nullptr;
    const auto inserted = m_spent.insert(at, SInputSpent {activation, false, {}});
    size_t index = size_t(inserted - m_spent.begin());
    if (m_spent.size() > kMaxInputsKept) {
        m_spent.erase(m_spent.begin());
        --index;
    }
    return &m_spent[index];
}

bool CSkinAuthority::HasUserInput() const
{
    const uint64_t activation = Velk::Platform::GetUserActivationId();
    return activation && (t_inputOwner.activation != activation || t_inputOwner.owner == this);
}

bool CSkinAuthority::MayRunAction(unsigned classes, const void* action)
{
    if (!(classes & kClassesNeedingUserInput))
        return true;
    if (!(classes & (kClassesNeedingUserInput & ~ActionClass::kOpensDocument)))
        return HasUserInput();
    const uint64_t activation = Velk::Platform::GetUserActivationId();
    if (!activation || !HasUserInput())
        return false;
    t_inputOwner = {activation, this};
    // One input answers a few actions at most (a Sequence of saves and a
    // dialog); a run that names more is refused past this.
    constexpr size_t kMaxActionsPerInput = 64;
    std::lock_guard hold(m_lock);
    SInputSpent* spent = SpentFor(activation);
    if (!spent || spent->actions.size() >= kMaxActionsPerInput ||
        std::find(spent->actions.begin(), spent->actions.end(), action) != spent->actions.end())
        return false;
    spent->actions.push_back(action);
    return true;
}

bool CSkinAuthority::BeginContentBox()
{
    std::lock_guard hold(m_lock);
    if (m_contentBoxUp)
        return false;
    m_contentBoxUp = true;
    return true;
}

void CSkinAuthority::EndContentBox()
{
    std::lock_guard hold(m_lock);
    m_contentBoxUp = false;
}

bool CSkinAuthority::IsContentBoxUp() const
{
    std::lock_guard hold(m_lock);
    return m_contentBoxUp;
}

std::shared_ptr<CDataFolderAccount> CSkinAuthority::GetDataFolderAccount(const std::string& folder)
{
    std::lock_guard hold(m_lock);
    std::shared_ptr<CDataFolderAccount>& account = m_dataFolders[folder];
    if (!account)
        account = CDataFolderAccount::Of(folder);
    return account;
}

void CSkinAuthority::SetRunBudget(std::shared_ptr<CRunBudget> budget)
{
    std::lock_guard hold(m_lock);
    m_runBudget = std::move(budget);
}

std::shared_ptr<CRunBudget> CSkinAuthority::GetRunBudget() const
{
    std::lock_guard hold(m_lock);
    return m_runBudget;
}

std::shared_ptr<CSkinAuthority> CSkinAuthority::GetCurrent()
{
    return t_current;
}

CSkinAuthorityScope::CSkinAuthorityScope(std::shared_ptr<CSkinAuthority> authority)
    : m_previous(t_current)
{
    if (authority)
        t_current = std::move(authority);
}

CSkinAuthorityScope::~CSkinAuthorityScope()
{
    t_current = std::move(m_previous);
}

} // namespace Velk::AppEngine
