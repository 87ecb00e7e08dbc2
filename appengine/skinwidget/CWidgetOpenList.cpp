#include "appengine/skinwidget/CWidgetOpenList.h"

namespace Velk::AppEngine {

CWidgetOpenList::~CWidgetOpenList()
{
    Clear();
}

void CWidgetOpenList::Clear()
{
    std::list<SEntry> entries;
    entries.swap(m_entries);
    for (SEntry& entry : entries)
        delete entry.command;
}

void CWidgetOpenList::AddCommand(Velk::Core::TIReturnCommand<bool>* command)
{
    m_entries.push_back({command, nullptr, false});
}

void CWidgetOpenList::AddChildList(ISkinWidgetOpenList* list)
{
    SEntry& entry = m_entries.emplace_back(SEntry{nullptr, list, false});
    if (m_open && list && list != this)
        entry.done = list->Execute();
}

void CWidgetOpenList::RemoveChildList(ISkinWidgetOpenList* list)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->list == list) {
            m_entries.erase(it);
            return;
        }
    }
}

void CWidgetOpenList::Close()
{
    if (m_running)
        return;
    m_running = true;
    for (SEntry& entry : m_entries) {
        entry.done = false;
        if (entry.list && entry.list != this)
            entry.list->Close();
    }
    m_running = false;
}

void CWidgetOpenList::SetOpen(bool open)
{
    m_open = open;
    if (m_running)
        return;
    m_running = true;
    for (SEntry& entry : m_entries) {
        if (entry.list && entry.list != this)
            entry.list->SetOpen(open);
    }
    m_running = false;
}

bool CWidgetOpenList::Run(SEntry& entry)
{
    if (entry.command)
        return entry.command->Execute();
    if (entry.list)
        return entry.list->Execute();
    return false;
}

bool CWidgetOpenList::Execute()
{
    if (!m_open || m_running)
        return false;
    m_running = true;
    bool all = true;
    // An open command may queue further entries: they are appended and run
    // in the same pass.
    for (SEntry& entry : m_entries) {
        if (!entry.done)
            entry.done = entry.list != this && Run(entry);
        all = all && entry.done;
    }
    m_running = false;
    return all;
}

} // namespace Velk::AppEngine
