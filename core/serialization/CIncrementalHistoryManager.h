#pragma once

#include <list>

#include "core/attributes/CNamedAttributes.h"
#include "core/events/CEventProvider.h"
#include "core/serialization/IHistoryManager.h"
#include "core/serialization/ISerialize.h"

namespace Velk::Serialization {

class CIncrementalMemDataObject;

// Undo history of one serializable target, kept as snapshots that share unchanged values.
class CIncrementalHistoryManager : public virtual IHistoryManager
{
public:
    explicit CIncrementalHistoryManager(ISerializable* target);
    CIncrementalHistoryManager(const CIncrementalHistoryManager&) = delete;
    CIncrementalHistoryManager& operator=(const CIncrementalHistoryManager&) = delete;
    ~CIncrementalHistoryManager() override;

    bool CanRedo() const override;
    bool CanUndo() const override;
    void Redo() override;
    void Undo() override;
    void SaveState() override;
    void UpdateState() override;
    void ClearHistory() override;
    bool IsRestoring() const override;
    Velk::Core::IEventProvider* GetRedoEventProvider() override;
    Velk::Core::IEventProvider* GetUndoEventProvider() override;

    virtual Velk::Core::IEventProvider* GetHistoryEventProvider();

    // -1: no limit; 0: saving is disabled.
    void SetMaxSnapshots(int maximum) { m_maxSnapshots = maximum; }
    int GetMaxSnapshots() const { return m_maxSnapshots; }
    void SetDifferenceMode(bool on) { m_differenceMode = on; }
    bool GetDifferenceMode() const { return m_differenceMode; }
    int GetSnapshotCount() const { return m_snapshotCount; }
    const Velk::Containers::IConstNamedAttributes& GetContext() const { return m_context; }
    // The snapshot at the current position, or null.
    const CIncrementalMemDataObject* GetCurrentSnapshot() const;

private:
    using List = std::list<CIncrementalMemDataObject*>;

    void Restore(const CIncrementalMemDataObject& from, const CIncrementalMemDataObject& to);

    List m_snapshots;
    List::iterator m_current;
    ISerializable* m_target;
    Velk::Core::CEventProvider m_undoEvent;
    Velk::Core::CEventProvider m_redoEvent;
    Velk::Core::CEventProvider m_historyEvent;
    Velk::Containers::CNamedAttributes m_context;
    int m_snapshotCount = 0;
    int m_maxSnapshots = -1;
    bool m_differenceMode = false;
    bool m_restoring = false;
};

} // namespace Velk::Serialization
