#include "graphics/images/CCursor.h"

#include "gui/windows/GUIUtilities.h"

namespace Velk::GUI {

CCursor::CCursor(HCURSOR cursor)
    : m_record(new CCursorHandleRecord(cursor, true))
{
}

CCursor::CCursor(CCursorHandleRecord* record)
    : m_record(record)
{
    m_record->Attach();
}

CCursor::~CCursor()
{
    m_record->Release();
}

ICursor* CCursor::Clone() const
{
    return new CCursor(m_record);
}

void CCursor::SetHandle(HCURSOR cursor)
{
    m_record->Release();
    m_record = new CCursorHandleRecord(cursor, true);
}

ICursor* CreateStandardCursor(int kind)
{
    HCURSOR cursor = GetStandardCursor(kind);
    return cursor ? new CCursor(cursor) : nullptr;
}

ICursor* LoadFileCursor(const char* path)
{
    HCURSOR cursor = path ? LoadCursorFile(path) : nullptr;
    return cursor ? new CCursor(cursor) : nullptr;
}

} // namespace Velk::GUI
