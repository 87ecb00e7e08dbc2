#include "graphics/images/CCursor.h"

#include "graphics/surface/ToolkitServices.h"

namespace Velk::GUI {

CCursor::CCursor(HCURSOR cursor, bool owns)
    : m_record(new CCursorHandleRecord(cursor, owns))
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
    const auto load = Velk::Graphics::GetToolkitServices().GetStandardCursor;
    HCURSOR cursor = load ? load(kind) : nullptr;
    return cursor ? new CCursor(cursor, false) : nullptr;
}

ICursor* LoadFileCursor(const char* path)
{
    const auto load = Velk::Graphics::GetToolkitServices().LoadCursorFile;
    HCURSOR cursor = path && load ? load(path) : nullptr;
    return cursor ? new CCursor(cursor) : nullptr;
}

} // namespace Velk::GUI
