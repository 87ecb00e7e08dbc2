#pragma once

#include "graphics/bitmaps/TNativeHandleRecord.h"
#include "platform/win32/WinTypes.h"
#include "platform/win32/WinUser.h"

namespace Velk::GUI {

// A mouse cursor; clones share the handle.
class ICursor
{
public:
    virtual HCURSOR GetHandle() const = 0;
    virtual HCURSOR GetHandle() = 0;
    virtual ICursor* Clone() const = 0;
    virtual ICursor* Clone() = 0;
    virtual ~ICursor() = default;
};

// Cursors go back with DestroyCursor (system cursors are shared and stay).
struct CDestroyCursor
{
    void operator()(HCURSOR cursor) const { DestroyCursor(cursor); }
};
using CCursorHandleRecord = Velk::Graphics::TNativeHandleRecord<HCURSOR, CDestroyCursor>;

class CCursor : public ICursor
{
public:
    // owns: the last clone destroys the handle (not for shared system cursors).
    explicit CCursor(HCURSOR cursor, bool owns = true);
    CCursor(const CCursor&) = delete;
    CCursor& operator=(const CCursor&) = delete;
    ~CCursor() override;

    HCURSOR GetHandle() const override { return m_record ? m_record->GetHandle() : nullptr; }
    HCURSOR GetHandle() override { return static_cast<const CCursor*>(this)->GetHandle(); }
    ICursor* Clone() const override;
    ICursor* Clone() override { return static_cast<const CCursor*>(this)->Clone(); }
    // Releases the old record and makes a new one (count 1) for the handle.
    void SetHandle(HCURSOR cursor);

private:
    explicit CCursor(CCursorHandleRecord* record);

    CCursorHandleRecord* m_record;
};

// A cursor of a standard kind (0 arrow ... 13 grab); null for unknown kinds.
ICursor* CreateStandardCursor(int kind);
// A cursor loaded from a cursor file; null for a null path or a failed load.
ICursor* LoadFileCursor(const char* path);

} // namespace Velk::GUI
