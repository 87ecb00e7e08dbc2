// "Vk::GUI": the keyboard's modifier keys, the mouse and its cursor.

#include "gui/windows/GUIUtilities.h"
#include "script/bindings/ScriptLibraries.h"
#include "script/engine/ASCallingConvention.h"

#include <angelscript.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace Velk::AngelScriptEngine {

using namespace AngelScript;

namespace {

// A counted holder of a cursor. Cursors are the system's shared ones or
// loaded once per file and kept for the process, so the system cursor may
// stay set after the holder goes.
class CCursorHolder
{
public:
    explicit CCursorHolder(HCURSOR cursor)
        : m_cursor(cursor)
    {
    }
    void AddRef() { ++m_refCount; }
    void Release()
    {
        if (--m_refCount == 0)
            delete this;
    }
    HCURSOR Cursor() const { return m_cursor; }

private:
    std::atomic<int> m_refCount {1};
    HCURSOR m_cursor;
};

// Cursor files, loaded on the first request for a path.
HCURSOR LoadCursorFileOnce(const std::string& path)
{
    static std::mutex lock;
    static std::map<std::string, HCURSOR> loaded;
    std::lock_guard<std::mutex> guard(lock);
    const auto found = loaded.find(path);
    if (found != loaded.end())
        return found->second;
    HCURSOR cursor = Velk::GUI::LoadCursorFile(path.c_str());
    if (cursor)
        loaded.emplace(path, cursor);
    return cursor;
}

const char* const kStandardCursors[] = {
    "system::normal",      "system::hand",          "system::cross", "system::wait",    "system::up",
    "system::size",        "system::size_h",        "system::size_v", "system::size_up_left",
    "system::size_up_right", "system::no",          "system::working", "system::Ibeam", "system::open_hand",
};

CCursorHolder* LoadCursor(const std::string& name)
{
    HCURSOR cursor = nullptr;
    if (name.rfind("system::", 0) != 0) {
        cursor = LoadCursorFileOnce(name);
    } else {
        for (int kind = 0; kind < int(std::size(kStandardCursors)); ++kind) {
            if (name == kStandardCursors[kind]) {
                cursor = Velk::GUI::GetStandardCursor(kind);
                break;
            }
        }
    }
    return cursor ? new CCursorHolder(cursor) : nullptr;
}

void SetCursor(CCursorHolder* cursor)
{
    Velk::GUI::SetCursorShape(cursor ? cursor->Cursor() : nullptr);
    if (cursor)
        cursor->Release();
}

void CursorAddRef(CCursorHolder* cursor)
{
    cursor->AddRef();
}

void CursorRelease(CCursorHolder* cursor)
{
    cursor->Release();
}

bool IsAltKeyDown()
{
    return Velk::GUI::IsKeyDown(0);
}

bool IsShiftKeyDown()
{
    return Velk::GUI::IsKeyDown(1);
}

// There is no Command key here.
bool IsCmdKeyDown()
{
    return false;
}

bool IsCtrlKeyDown()
{
    return Velk::GUI::IsKeyDown(3);
}

bool IsButtonDown(asUINT index)
{
    return index <= 4 && Velk::GUI::IsMouseButtonDown(int(index));
}

int GetXPosition()
{
    return Velk::GUI::GetMouseScreenPosition().x;
}

int GetYPosition()
{
    return Velk::GUI::GetMouseScreenPosition().y;
}

} // namespace

bool RegisterGuiBinding(asIScriptEngine* e)
{
    const std::string saved = e->GetDefaultNamespace() ? e->GetDefaultNamespace() : "";
    bool ok = e->SetDefaultNamespace("Vk::Keyboard") >= 0;
    ok &= RegisterGlobal(e, "bool IsAltKeyDown()", Function<&IsAltKeyDown>()) >= 0;
    ok &= RegisterGlobal(e, "bool IsShiftKeyDown()", Function<&IsShiftKeyDown>()) >= 0;
    ok &= RegisterGlobal(e, "bool IsCmdKeyDown()", Function<&IsCmdKeyDown>()) >= 0;
    ok &= RegisterGlobal(e, "bool IsCtrlKeyDown()", Function<&IsCtrlKeyDown>()) >= 0;
    ok &= e->SetDefaultNamespace("Vk::Mouse") >= 0;
    ok &= e->RegisterObjectType("Cursor", 0, asOBJ_REF) >= 0;
    ok &= RegisterBehaviour(e, "Cursor", asBEHAVE_ADDREF, "void f()", ObjLast<&CursorAddRef>()) >= 0;
    ok &= RegisterBehaviour(e, "Cursor", asBEHAVE_RELEASE, "void f()", ObjLast<&CursorRelease>()) >= 0;
    ok &= RegisterGlobal(e, "bool IsButtonDown(uint index)", Function<&IsButtonDown>()) >= 0;
    ok &= RegisterGlobal(e, "int GetXPosition()", Function<&GetXPosition>()) >= 0;
    ok &= RegisterGlobal(e, "int GetYPosition()", Function<&GetYPosition>()) >= 0;
    ok &= RegisterGlobal(e, "Cursor@ LoadCursor(string cursor)", Function<&LoadCursor>()) >= 0;
    ok &= RegisterGlobal(e, "void SetCursor(Cursor@ cursor)", Function<&SetCursor>()) >= 0;
    ok &= e->SetDefaultNamespace(saved.c_str()) >= 0;
    return ok;
}

} // namespace Velk::AngelScriptEngine
