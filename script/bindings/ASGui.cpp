// "Vk::GUI": the keyboard's modifier keys, the mouse and its cursor.

#include "appengine/access/CContentCursors.h"
#include "graphics/images/CCursor.h"
#include "gui/windows/GUIUtilities.h"
#include "script/bindings/ScriptLibraries.h"
#include "script/engine/ASCallingConvention.h"
#include "script/engine/CASEngine.h"
#include "script/engine/ScriptAccess.h"

#include <angelscript.h>

#include <atomic>
#include <climits>
#include <memory>
#include <string>

#include <unistd.h>

namespace Velk::AngelScriptEngine {

using namespace AngelScript;

namespace {

// A counted holder of one framework cursor. A file's cursor stays loaded
// while its window lives, so the system cursor may stay set after the holder
// goes.
class CCursorHolder
{
public:
    explicit CCursorHolder(Velk::GUI::ICursor* cursor)
        : m_cursor(cursor)
    {
    }
    void AddRef() { ++m_refCount; }
    void Release()
    {
        if (--m_refCount == 0)
            delete this;
    }
    HCURSOR Handle() const { return m_cursor->GetHandle(); }

private:
    std::atomic<int> m_refCount {1};
    std::unique_ptr<Velk::GUI::ICursor> m_cursor;
};

// The keyboard, the mouse and the cursor are the skin thread's.
constexpr const char* kKeyboard = "Vk::Keyboard";
constexpr const char* kMouse = "Vk::Mouse";

// A new cursor of a file the script may read, shared with every earlier
// request of its window for that file, whatever name reached it.
Velk::GUI::ICursor* LoadCursorFile(const std::string& name)
{
    asIScriptContext* context = asGetActiveContext();
    CASEngine* wrapper = context ? CASEngine::FromEngine(context->GetEngine()) : nullptr;
    if (!wrapper)
        return nullptr;
    const int file = OpenReadableFile(context->GetEngine(), name);
    if (file < 0)
        return nullptr;
    std::string reason;
    Velk::GUI::ICursor* cursor = wrapper->GetScriptCursors().Load(file, reason);
    ::close(file);
    if (!reason.empty())
        wrapper->LogMessage(1, (std::string(kMouse) + "::LoadCursor: '" + Velk::System::PrintablePath(name) +
                                "' gives no cursor: " + reason + ".")
                                   .c_str());
    return cursor;
}

const char* const kStandardCursors[] = {
    "system::normal",      "system::hand",          "system::cross", "system::wait",    "system::up",
    "system::size",        "system::size_h",        "system::size_v", "system::size_up_left",
    "system::size_up_right", "system::no",          "system::working", "system::Ibeam", "system::open_hand",
};

CCursorHolder* LoadCursor(const std::string& name)
{
    if (RefuseOnScriptThread(kMouse))
        return nullptr;
    if (name.size() >= PATH_MAX) {
        RaiseScriptException(("A cursor name longer than a path (" + std::to_string(PATH_MAX - 1) +
                              " bytes) is refused")
                                 .c_str());
        return nullptr;
    }
    Velk::GUI::ICursor* cursor = nullptr;
    if (name.rfind("system::", 0) != 0) {
        cursor = LoadCursorFile(name);
    } else {
        for (int kind = 0; kind < int(std::size(kStandardCursors)); ++kind) {
            if (name == kStandardCursors[kind]) {
                cursor = Velk::GUI::CreateStandardCursor(kind);
                break;
            }
        }
    }
    return cursor ? new CCursorHolder(cursor) : nullptr;
}

void SetCursor(CCursorHolder* cursor)
{
    if (!RefuseOnScriptThread(kMouse))
        Velk::GUI::SetCursorShape(cursor ? cursor->Handle() : nullptr);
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
    return !RefuseOnScriptThread(kKeyboard) && Velk::GUI::IsKeyDown(0);
}

bool IsShiftKeyDown()
{
    return !RefuseOnScriptThread(kKeyboard) && Velk::GUI::IsKeyDown(1);
}

// There is no Command key here.
bool IsCmdKeyDown()
{
    return false;
}

bool IsCtrlKeyDown()
{
    return !RefuseOnScriptThread(kKeyboard) && Velk::GUI::IsKeyDown(3);
}

bool IsButtonDown(asUINT index)
{
    return !RefuseOnScriptThread(kMouse) && index <= 4 && Velk::GUI::IsMouseButtonDown(int(index));
}

int GetXPosition()
{
    return RefuseOnScriptThread(kMouse) ? 0 : Velk::GUI::GetMouseScreenPosition().x;
}

int GetYPosition()
{
    return RefuseOnScriptThread(kMouse) ? 0 : Velk::GUI::GetMouseScreenPosition().y;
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
