#pragma once

#include "appengine/skinwidget/ISkinWidgetOpenList.h"

#include <list>

namespace Velk::AppEngine {

// An ordered list of open commands and child lists with a done flag each.
// Running it runs what is not done yet, so a command that failed runs again
// next time; a list that is not open runs nothing.
class CWidgetOpenList : public virtual ISkinWidgetOpenList
{
public:
    CWidgetOpenList() = default;
    ~CWidgetOpenList() override;
    CWidgetOpenList(const CWidgetOpenList&) = delete;
    CWidgetOpenList& operator=(const CWidgetOpenList&) = delete;

    void AddCommand(Velk::Core::TIReturnCommand<bool>* command) override;
    void AddChildList(ISkinWidgetOpenList* list) override;
    void RemoveChildList(ISkinWidgetOpenList* list) override;
    void Close() override;
    bool IsOpen() const override { return m_open; }
    void SetOpen(bool open) override;
    bool Execute() override;

    // Forgets every entry (the skin that queued them goes).
    void Clear();
    int GetCount() const { return int(m_entries.size()); }

private:
    struct SEntry
    {
        Velk::Core::TIReturnCommand<bool>* command = nullptr;
        ISkinWidgetOpenList* list = nullptr;
        bool done = false;
    };

    static bool Run(SEntry& entry);

    std::list<SEntry> m_entries;
    bool m_open = true;
    // Guards against a list that ends up among its own descendants.
    bool m_running = false;
};

} // namespace Velk::AppEngine
