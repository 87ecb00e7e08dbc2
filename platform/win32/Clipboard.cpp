#include "platform/win32/Clipboard.h"
#include "platform/win32/internal/PresenterHooks.h"
#include "platform/runtime/PlatformLocks.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kBlockMagic = 0x47424C4B; // "GBLK"
constexpr UINT kFirstRegisteredFormat = 0xC000;
constexpr UINT kLastRegisteredFormat = 0xFFFF;

struct GlobalBlock
{
    uint32_t magic = kBlockMagic;
    SIZE_T size = 0;
    int locks = 0;
    unsigned char* bytes = nullptr;
};

GlobalBlock* ToBlock(HGLOBAL memory)
{
    auto* block = static_cast<GlobalBlock*>(memory);
    return block && block->magic == kBlockMagic ? block : nullptr;
}

struct ClipboardState
{
    Velk::Platform::CPlatformMutex mutex;
    bool open = false;
    std::thread::id opener;
    bool heldByOther = false;
    std::vector<std::pair<UINT, HGLOBAL>> entries; // in the order they were set
    std::vector<std::u16string> registered;        // index + 0xC000 is the format
    DWORD sequence = 1;
    DWORD sequenceAtOpen = 0;
};

ClipboardState& State()
{
    static ClipboardState* state = new ClipboardState; // lives until the process ends
    return *state;
}

bool OpenedByCaller(const ClipboardState& s)
{
    return s.open && s.opener == std::this_thread::get_id();
}

HGLOBAL FindEntry(const ClipboardState& s, UINT format)
{
    for (const auto& e : s.entries)
        if (e.first == format)
            return e.second;
    return nullptr;
}

bool IsTextFormat(UINT format)
{
    return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT;
}

bool HasText(const ClipboardState& s)
{
    return FindEntry(s, CF_UNICODETEXT) || FindEntry(s, CF_TEXT) || FindEntry(s, CF_OEMTEXT);
}

// Real formats in the order they were set, then the text formats the system
// synthesises from whichever text format is present.
std::vector<UINT> ListFormats(const ClipboardState& s)
{
    std::vector<UINT> list;
    for (const auto& e : s.entries)
        list.push_back(e.first);
    if (HasText(s))
        for (UINT f : {CF_UNICODETEXT, CF_LOCALE, CF_TEXT, CF_OEMTEXT})
            if (!FindEntry(s, f))
                list.push_back(f);
    return list;
}

HGLOBAL MakeBlock(const void* bytes, SIZE_T size)
{
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (memory && size > 0)
        std::memcpy(ToBlock(memory)->bytes, bytes, size);
    return memory;
}

// Builds a synthesised text format from the text that is on the clipboard.
HGLOBAL Synthesize(const ClipboardState& s, UINT format)
{
    if (format == CF_LOCALE) {
        const uint32_t lcid = 0x0409;
        return MakeBlock(&lcid, sizeof lcid);
    }
    if (format == CF_UNICODETEXT) {
        GlobalBlock* src = ToBlock(FindEntry(s, CF_TEXT) ? FindEntry(s, CF_TEXT) : FindEntry(s, CF_OEMTEXT));
        if (!src)
            return nullptr;
        const SIZE_T n = strnlen(reinterpret_cast<const char*>(src->bytes), src->size);
        std::u16string text;
        for (SIZE_T i = 0; i < n; ++i)
            text.push_back(char16_t(src->bytes[i]));
        return MakeBlock(text.c_str(), (text.size() + 1) * sizeof(char16_t));
    }
    GlobalBlock* src = ToBlock(FindEntry(s, CF_UNICODETEXT));
    if (!src) {
        src = ToBlock(FindEntry(s, format == CF_TEXT ? CF_OEMTEXT : CF_TEXT));
        return src ? MakeBlock(src->bytes, src->size) : nullptr;
    }
    const SIZE_T units = src->size / sizeof(char16_t);
    std::string text;
    for (SIZE_T i = 0; i < units; ++i) {
        char16_t c;
        std::memcpy(&c, src->bytes + i * sizeof(char16_t), sizeof c);
        if (c == 0)
            break;
        text.push_back(c < 0x100 ? char(c) : '?');
    }
    return MakeBlock(text.c_str(), text.size() + 1);
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    auto* block = new (std::nothrow) GlobalBlock;
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    block->size = bytes;
    block->bytes = new (std::nothrow) unsigned char[bytes > 0 ? bytes : 1];
    if (!block->bytes) {
        delete block;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (flags & GMEM_ZEROINIT)
        std::memset(block->bytes, 0, bytes);
    return block;
}

void* GlobalLock(HGLOBAL memory)
{
    GlobalBlock* block = ToBlock(memory);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++block->locks;
    return block->bytes;
}

BOOL GlobalUnlock(HGLOBAL memory)
{
    GlobalBlock* block = ToBlock(memory);
    if (!block || block->locks == 0)
        return FALSE;
    return --block->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory)
{
    GlobalBlock* block = ToBlock(memory);
    return block ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory)
{
    if (!memory)
        return nullptr;
    GlobalBlock* block = ToBlock(memory);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    block->magic = 0;
    delete[] block->bytes;
    delete block;
    return nullptr;
}

BOOL OpenClipboard(HWND)
{
    ClipboardState& s = State();
    // A presenter brings in what another program of the display copied.
    std::u16string foreign;
    const Velk::Platform::Detail::CPresenterHooks* hooks = Velk::Platform::Detail::PresenterHooks();
    const bool fromOther = hooks && hooks->readForeignText && hooks->readForeignText(foreign);
    std::lock_guard lock(s.mutex);
    if (s.heldByOther || (s.open && s.opener != std::this_thread::get_id())) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (fromOther) {
        for (auto& e : s.entries)
            GlobalFree(e.second);
        s.entries.clear();
        s.entries.emplace_back(CF_UNICODETEXT, MakeBlock(foreign.c_str(), (foreign.size() + 1) * sizeof(char16_t)));
        ++s.sequence;
    }
    s.open = true;
    s.opener = std::this_thread::get_id();
    s.sequenceAtOpen = s.sequence;
    return TRUE;
}

BOOL CloseClipboard()
{
    ClipboardState& s = State();
    std::u16string published;
    bool publish = false;
    const Velk::Platform::Detail::CPresenterHooks* hooks = Velk::Platform::Detail::PresenterHooks();
    {
        std::lock_guard lock(s.mutex);
        if (!OpenedByCaller(s)) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return FALSE;
        }
        s.open = false;
        s.opener = std::thread::id();
        if (hooks && hooks->publishText && s.sequence != s.sequenceAtOpen && HasText(s)) {
            HGLOBAL text = FindEntry(s, CF_UNICODETEXT);
            HGLOBAL made = text ? nullptr : Synthesize(s, CF_UNICODETEXT);
            if (GlobalBlock* block = ToBlock(text ? text : made)) {
                for (SIZE_T i = 0; i + 1 < block->size; i += 2) {
                    char16_t c;
                    std::memcpy(&c, block->bytes + i, sizeof c);
                    if (c == 0)
                        break;
                    published.push_back(c);
                }
                publish = true;
            }
            if (made)
                GlobalFree(made);
        }
    }
    if (publish)
        hooks->publishText(published);
    return TRUE;
}

BOOL EmptyClipboard()
{
    ClipboardState& s = State();
    std::lock_guard lock(s.mutex);
    if (!OpenedByCaller(s)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    for (auto& e : s.entries)
        GlobalFree(e.second);
    s.entries.clear();
    ++s.sequence;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE memory)
{
    ClipboardState& s = State();
    std::lock_guard lock(s.mutex);
    if (!OpenedByCaller(s)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    // Delayed rendering is not offered by the stand-in.
    if (format == 0 || !ToBlock(memory)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    for (auto& e : s.entries) {
        if (e.first == format) {
            if (e.second != memory)
                GlobalFree(e.second);
            e.second = memory;
            ++s.sequence;
            return memory;
        }
    }
    s.entries.emplace_back(format, memory);
    ++s.sequence;
    return memory;
}

HANDLE GetClipboardData(UINT format)
{
    ClipboardState& s = State();
    std::lock_guard lock(s.mutex);
    if (!OpenedByCaller(s)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (HGLOBAL found = FindEntry(s, format))
        return found;
    if ((IsTextFormat(format) || format == CF_LOCALE) && HasText(s)) {
        // Synthesised data stays on the clipboard, as the system keeps it.
        if (HGLOBAL made = Synthesize(s, format)) {
            s.entries.emplace_back(format, made);
            return made;
        }
    }
    return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    ClipboardState& s = State();
    std::lock_guard lock(s.mutex);
    for (UINT f : ListFormats(s))
        if (f == format)
            return TRUE;
    return FALSE;
}

UINT EnumClipboardFormats(UINT format)
{
    ClipboardState& s = State();
    std::lock_guard lock(s.mutex);
    if (!OpenedByCaller(s)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return 0;
    }
    const std::vector<UINT> list = ListFormats(s);
    SetLastError(ERROR_SUCCESS);
    if (format == 0)
        return list.empty() ? 0 : list.front();
    for (size_t i = 0; i + 1 < list.size(); ++i)
        if (list[i] == format)
            return list[i + 1];
    return 0;
}

int CountClipboardFormats()
{
    ClipboardState& s = State();
    std::lock_guard lock(s.mutex);
    return int(ListFormats(s).size());
}

UINT RegisterClipboardFormatW(const WCHAR* name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ClipboardState& s = State();
    std::lock_guard lock(s.mutex);
    const std::u16string key(name);
    for (size_t i = 0; i < s.registered.size(); ++i)
        if (s.registered[i] == key)
            return UINT(kFirstRegisteredFormat + i);
    if (kFirstRegisteredFormat + s.registered.size() > kLastRegisteredFormat) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    s.registered.push_back(key);
    return UINT(kFirstRegisteredFormat + s.registered.size() - 1);
}

int GetClipboardFormatNameW(UINT format, WCHAR* name, int maxCount)
{
    if (!name || maxCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    name[0] = 0;
    ClipboardState& s = State();
    std::lock_guard lock(s.mutex);
    if (format < kFirstRegisteredFormat || format - kFirstRegisteredFormat >= s.registered.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string& text = s.registered[format - kFirstRegisteredFormat];
    const int n = int(std::min<size_t>(text.size(), size_t(maxCount - 1)));
    std::memcpy(name, text.data(), size_t(n) * sizeof(WCHAR));
    name[n] = 0;
    return n;
}

DWORD GetClipboardSequenceNumber()
{
    ClipboardState& s = State();
    std::lock_guard lock(s.mutex);
    return s.sequence;
}

namespace Velk::Platform {

void SetClipboardHeldByOtherProgram(bool held)
{
    ClipboardState& s = State();
    std::lock_guard lock(s.mutex);
    s.heldByOther = held;
}

void ResetClipboard()
{
    ClipboardState& s = State();
    std::lock_guard lock(s.mutex);
    for (auto& e : s.entries)
        GlobalFree(e.second);
    s.entries.clear();
    s.registered.clear();
    s.heldByOther = false;
    s.open = false;
    s.opener = std::thread::id();
    ++s.sequence;
}

} // namespace Velk::Platform
