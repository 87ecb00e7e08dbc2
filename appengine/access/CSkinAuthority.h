#pragma once

#include "appengine/access/CRequestAccount.h"
#include "appengine/access/CScriptMemoryAccount.h"
#include "core/system/HeldLocks.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Velk::System {
class CContentPixelAccount;
}

// One authority per skin window: the top-level skin with its sub-skins,
// windows, workers and scripts (a headless "velk-host skin" load, or a load
// shown in none, is a window of its own). It holds every right and budget
// that content from anyone has, and nothing else grants one:
// - its pixel account: every picture decoded, every scaled copy and @2x,
//   SVG rasters and script bitmaps (the readers below the content layer
//   charge it through the load's read context, shares of sub-skins included);
// - the byte accounts of the data folders it writes, reserved as bytes
//   arrive, so that concurrent writers share one total;
// - the files and folders its own dialogs returned: read from then on; a
//   file chosen in its save dialog may be written until its next save
//   dialog or until the window goes. The product's own dialogs (presets,
//   settings) give content nothing;
// - the opens the user's input allows: one document or web address (or
//   program) opened per click or key given to the window, spent here; an
//   input given to another window, a timer's or posted run allows none;
// - what each action content binds may do, by its classes (ActionClasses.h):
//   the product's saves, preset loads, undo, settings and every dialog run
//   for content only in answer to a click or key given to the window, each
//   action once per input;
// - its run budgets (timers and triggers), held here for the window;
// - the cursor files its scripts loaded, a bounded number;
// - what its scripts keep in memory, one account for all its engines.
// Asked by the actions that read, write, decode, ask the network or post
// work (through CBaseCustomAction), by the loads of the window (through
// CContentLoadScope) and by the dialog actions that grant.
namespace Velk::AppEngine {

class CContentCursors;
class CRunBudget;

// What the files of one data folder may hold together, shared by every
// writer of the process (two windows of one skin write one folder).
class CDataFolderAccount
{
public:
    CDataFolderAccount(std::string folder, size_t limit);
    CDataFolderAccount(const CDataFolderAccount&) = delete;
    CDataFolderAccount& operator=(const CDataFolderAccount&) = delete;

    // One file being written: bytes reserved as they arrive; what was
    // reserved is given back unless the file is kept.
    class CWrite
    {
    public:
        explicit CWrite(std::shared_ptr<CDataFolderAccount> account);
        ~CWrite();
        CWrite(const CWrite&) = delete;
        CWrite& operator=(const CWrite&) = delete;
        // False, nothing reserved, when the folder would pass its total.
        bool Reserve(size_t bytes);
        // The file was kept in place of one of replacedBytes (0: a new one).
        void Keep(size_t replacedBytes);
        size_t GetReserved() const { return m_reserved; }

    private:
        const std::shared_ptr<CDataFolderAccount> m_account;
        size_t m_reserved = 0;
        bool m_kept = false;
    };

    // A write begins; the folder is measured when no other write runs.
    static std::unique_ptr<CWrite> BeginWrite(const std::shared_ptr<CDataFolderAccount>& account);

    const std::string& GetFolder() const { return m_folder; }
    size_t GetLimit() const { return m_limit; }
    size_t GetUsed() const;

    // The account of a folder, the same one for every holder while one lives.
    static std::shared_ptr<CDataFolderAccount> Of(const std::string& folder);

private:
    const std::string m_folder;
    const size_t m_limit;
    mutable Velk::System::TMutex<Velk::System::ELockKind::Access> m_lock;
    size_t m_used = 0;
    size_t m_writers = 0;
};

class CSkinAuthority
{
public:
    // What a skin window counts for as long as it lives, whatever it loads:
    // the pixels it decodes, its requests' threads and bodies, its run
    // budget (with the threads content starts and its workers). Each load's
    // authority shares them, so that a skin that reloads itself starts no
    // fresh account; the rights (chosen files, opens) stay each load's.
    // What is null is the authority's own.
    struct SWindowAccounts
    {
        std::shared_ptr<Velk::System::CContentPixelAccount> pixels;
        std::shared_ptr<CRequestAccount> requests;
        std::shared_ptr<CRunBudget> runBudget;
        std::shared_ptr<CScriptMemoryAccount> scriptMemory;
    };

    // The budgets of ContentBudgets.h.
    CSkinAuthority();
    explicit CSkinAuthority(const SWindowAccounts& accounts);
    ~CSkinAuthority();
    CSkinAuthority(const CSkinAuthority&) = delete;
    CSkinAuthority& operator=(const CSkinAuthority&) = delete;

    // Pixels decoded for the window (the whole; sub-skins take shares).
    const std::shared_ptr<Velk::System::CContentPixelAccount>& GetPixelAccount() const { return m_pixels; }

    // A save dialog of the window opens: the file its last one returned
    // may no longer be written.
    void OpenSaveDialog();
    // What a dialog of the window returned: a file or folder to read (and
    // below a folder), or the file to save to (read too, written until the
    // next save dialog).
    void GrantChosenPath(const std::string& path);
    void GrantFileToWrite(const std::string& path);
    // The paths chosen to read, absolute, oldest first.
    std::vector<std::string> GetChosenPaths() const;
    // True when path (against base) was chosen in a dialog of the window, or
    // lies below a chosen folder.
    bool MayReadChosen(const std::string& path, const std::string& base = std::string()) const;
    // True when path (against base) is the file the window's last save
    // dialog returned.
    bool MayWriteChosen(const std::string& path, const std::string& base = std::string()) const;

    // The click or key being handled on this thread was given to this
    // window: no other window may answer it.
    void GiveUserInput();
    // True once per click or key given to the window (or given to none, as
    // an action the user names on the command line, and not yet answered by
    // another window) while it is being handled: the open it allows is spent.
    // False in a run the input did not start (a timer's, a posted one).
    bool TakeUserOpen();
    // True while a click or key given to this window (or to none, and not
    // answered by another window) is being handled. Spends nothing.
    bool HasUserInput() const;
    // Whether content may run an action of these classes (ActionClasses.h)
    // now. Writes of the user's files, changes of the product's state,
    // dialogs and reads of the user's data answer only a click or key given
    // to this window, each action once per input (action is compared, never
    // followed); an open is spent where it opens (TakeUserOpen), here the
    // input is only asked for. Other classes are for the folders and budgets
    // to decide.
    bool MayRunAction(unsigned classes, const void* action);

    // A message box of the window's content is up: one at a time, so that
    // no click on the window under it stacks another. False, nothing
    // taken, while one is up; EndContentBox after a true.
    bool BeginContentBox();
    void EndContentBox();
    bool IsContentBoxUp() const;

    // The byte account of a data folder the window writes.
    std::shared_ptr<CDataFolderAccount> GetDataFolderAccount(const std::string& folder);
    // What the window's network requests hold: response bodies, threads.
    const std::shared_ptr<CRequestAccount>& GetRequestAccount() const { return m_requests; }

    // The window's run budget of timers and triggers (its skin widget's,
    // which its models, sub-skins and workers share).
    void SetRunBudget(std::shared_ptr<CRunBudget> budget);
    std::shared_ptr<CRunBudget> GetRunBudget() const;

    // What the window's scripts keep (strings, arrays, dictionaries, bitmaps).
    const std::shared_ptr<CScriptMemoryAccount>& GetScriptMemory() const { return m_scriptMemory; }

    // The cursor files the window's scripts loaded, kept until it goes.
    CContentCursors& GetScriptCursors() const { return *m_cursors; }

    // The authority of the window whose load or work runs on this thread,
    // or null.
    static std::shared_ptr<CSkinAuthority> GetCurrent();

private:
    const std::shared_ptr<Velk::System::CContentPixelAccount> m_pixels;
    mutable Velk::System::TMutex<Velk::System::ELockKind::Access> m_lock;
    std::vector<std::string> m_chosen;
    std::string m_fileToWrite;
    std::map<std::string, std::shared_ptr<CDataFolderAccount>> m_dataFolders;
    std::shared_ptr<CRunBudget> m_runBudget;
    bool m_contentBoxUp = false;
    // What the latest inputs given to the window were answered with, oldest
    // first: a sequence that waited for a request answers its click after
    // later ones were handled.
    struct SInputSpent
    {
        uint64_t activation = 0;
        bool open = false;
        std::vector<const void*> actions;
    };
    std::vector<SInputSpent> m_spent;
    // The record of an input (made when new), under m_lock; null for an
    // input older than every one kept (all it allowed counts as spent).
    SInputSpent* SpentFor(uint64_t activation);
    const std::shared_ptr<CRequestAccount> m_requests;
    const std::unique_ptr<CContentCursors> m_cursors;
    const std::shared_ptr<CScriptMemoryAccount> m_scriptMemory;
};

// Makes an authority the thread's for its lifetime (the previous one after;
// null leaves the thread's as it is).
class CSkinAuthorityScope
{
public:
    explicit CSkinAuthorityScope(std::shared_ptr<CSkinAuthority> authority);
    ~CSkinAuthorityScope();
    CSkinAuthorityScope(const CSkinAuthorityScope&) = delete;
    CSkinAuthorityScope& operator=(const CSkinAuthorityScope&) = delete;

private:
    std::shared_ptr<CSkinAuthority> m_previous;
};

} // namespace Velk::AppEngine
