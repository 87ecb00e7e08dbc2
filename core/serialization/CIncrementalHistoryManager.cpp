#include "core/serialization/CIncrementalHistoryManager.h"

#include <iterator>

#include "core/serialization/CIncrementalMemDataObject.h"

namespace Velk::Serialization {

CIncrementalHistoryManager::CIncrementalHistoryManager(ISerializable* target)
    : m_current(m_snapshots.end()), m_target(target)
{
    m_context.SetValue("ApplicativeContext", "Undo");
}

CIncrementalHistoryManager::~CIncrementalHistoryManager() { ClearHistory(); }

bool CIncrementalHistoryManager::CanRedo() const
{
    return m_current != m_snapshots.end() && std::next(m_current) != m_snapshots.end();
}

bool CIncrementalHistoryManager::CanUndo() const
{
    return m_current != m_snapshots.end() && m_current != m_snapshots.begin();
}

bool CIncrementalHistoryManager::IsRestoring() const { return m_restoring; }

Velk::Core::IEventProvider* CIncrementalHistoryManager::GetRedoEventProvider() { return &m_redoEvent; }
Velk::Core::IEventProvider* CIncrementalHistoryManager::GetUndoEventProvider() { return &m_undoEvent; }
Velk::Core::IEventProvider* CIncrementalHistoryManager::GetHistoryEventProvider() { return &m_historyEvent; }

const CIncrementalMemDataObject* CIncrementalHistoryManager::GetCurrentSnapshot() const
{
    return m_current == m_snapshots.end() ? nullptr : *m_current;
}

void CIncrementalHistoryManager::SaveState()
{
    const bool couldRedo = CanRedo();
    const bool couldUndo = CanUndo();
    if (!m_target || m_maxSnapshots == 0)
        return;

    const CIncrementalMemDataObject* base = GetCurrentSnapshot();
    auto* snapshot = new CIncrementalMemDataObject(base, false, &m_context);
    m_target->SerializeTo(*snapshot);
    if (snapshot->IsUnchanged()) {
        delete snapshot;
        return;
    }

    // Saving discards the redo list.
    if (m_current != m_snapshots.end()) {
        for (auto it = std::next(m_current); it != m_snapshots.end();) {
            delete *it;
            it = m_snapshots.erase(it);
            --m_snapshotCount;
        }
    }
    m_snapshots.push_back(snapshot);
    m_current = std::prev(m_snapshots.end());
    ++m_snapshotCount;

    if (m_maxSnapshots != -1 && m_snapshotCount > m_maxSnapshots) {
        const bool wasCurrent = m_current == m_snapshots.begin();
        delete m_snapshots.front();
        m_snapshots.pop_front();
        --m_snapshotCount;
        if (!m_snapshots.empty())
            m_snapshots.front()->SetBase(nullptr);
        if (wasCurrent)
            m_current = m_snapshots.begin();
    }

    m_historyEvent.Notify();
    if (!couldUndo && CanUndo())
        m_undoEvent.Notify();
    if (couldRedo)
        m_redoEvent.Notify();
}

void CIncrementalHistoryManager::Restore(const CIncrementalMemDataObject& from, const CIncrementalMemDataObject& to)
{
    if (m_differenceMode) {
        CIncrementalMemDataObject difference(&m_context);
        CIncrementalMemDataObject::MakeDifference(from, to, difference);
        m_target->DeSerializeFrom(difference);
    } else {
        m_target->DeSerializeFrom(to);
    }
}

void CIncrementalHistoryManager::Undo()
{
    if (!CanUndo() || !m_target)
        return;
    const bool couldRedo = CanRedo();
    m_restoring = true;
    const CIncrementalMemDataObject* old = *m_current;
    --m_current;
    try {
        Restore(*old, **m_current);
    } catch (...) {
        m_restoring = false;
        throw;
    }
    if (!CanUndo())
        m_undoEvent.Notify();
    if (!couldRedo)
        m_redoEvent.Notify();
    m_restoring = false;
}

void CIncrementalHistoryManager::Redo()
{
    if (!CanRedo() || !m_target)
        return;
    const bool couldUndo = CanUndo();
    m_restoring = true;
    ++m_current;
    const CIncrementalMemDataObject* next = *m_current;
    try {
        // The difference goes from the base of the new current snapshot, its predecessor.
        const CIncrementalMemDataObject* base = next->GetBase();
        if (m_differenceMode && base)
            Restore(*base, *next);
        else
            m_target->DeSerializeFrom(*next);
    } catch (...) {
        m_restoring = false;
        throw;
    }
    if (!CanRedo())
        m_redoEvent.Notify();
    if (!couldUndo)
        m_undoEvent.Notify();
    m_restoring = false;
}

void CIncrementalHistoryManager::UpdateState()
{
    if (!m_target)
        return;
    if (m_snapshots.empty()) {
        SaveState();
        return;
    }
    CIncrementalMemDataObject* current = *m_current;
    current->Clear();
    current->ResetUnchanged();
    m_target->SerializeTo(*current);
}

void CIncrementalHistoryManager::ClearHistory()
{
    const bool couldUndo = CanUndo();
    const bool couldRedo = CanRedo();
    for (CIncrementalMemDataObject* snapshot : m_snapshots)
        delete snapshot;
    m_snapshots.clear();
    m_snapshotCount = 0;
    m_current = m_snapshots.end();
    if (couldRedo)
        m_redoEvent.Notify();
    if (couldUndo)
        m_undoEvent.Notify();
}

} // namespace Velk::Serialization
