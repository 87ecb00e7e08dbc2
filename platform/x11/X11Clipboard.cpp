// The X11 presenter's clipboard: the CLIPBOARD selection owned with a text
// (answered in pieces when large) and read from other programs.
#include "platform/x11/X11PresenterParts.h"

#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "platform/win32/internal/Controls.h"
#include "platform/win32/internal/Painting.h"
#include "platform/win32/internal/PresenterHooks.h"
#include "platform/win32/internal/Queues.h"
#include "platform/win32/internal/Utf16.h"
#include "platform/win32/internal/WindowObjects.h"
#include "platform/runtime/PlatformLocks.h"

#include <algorithm>

using namespace Velk::Platform::Detail;
namespace StandIn = Velk::Platform::Test;

namespace Velk::Platform::X11::Presenting {

namespace {

std::u16string FromUtf8(const std::string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const auto b = uint8_t(text[i]);
        uint32_t c = 0xFFFD;
        size_t n = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            n = 3;
        } else if ((b & 0xF8) == 0xF0) {
            n = 4;
        }
        if (n > 1) {
            if (i + n > text.size()) {
                n = 1;
            } else {
                c = b & (0xFF >> (n + 1));
                for (size_t k = 1; k < n; ++k) {
                    const auto t = uint8_t(text[i + k]);
                    if ((t & 0xC0) != 0x80) {
                        c = 0xFFFD;
                        n = k;
                        break;
                    }
                    c = (c << 6) | (t & 0x3F);
                }
                if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
                    c = 0xFFFD;
            }
        }
        i += n;
        if (c >= 0x10000) {
            out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}


// The largest piece of an answer sent in one request: the server's limit,
// and no more than requestors take comfortably at once.
size_t SelectionPieceBytes(xcb_connection_t* conn)
{
    constexpr size_t kComfortable = 256 * 1024;
    const size_t maxRequest = size_t(xcb_get_maximum_request_length(conn)) * 4;
    return std::min(kComfortable, maxRequest > 1024 ? maxRequest - 1024 : size_t(256));
}

} // namespace

void CPresenter::AnswerSelection(const xcb_selection_request_event_t* e)
{
    xcb_selection_notify_event_t reply{};
    reply.response_type = XCB_SELECTION_NOTIFY;
    reply.time = e->time;
    reply.requestor = e->requestor;
    reply.selection = e->selection;
    reply.target = e->target;
    reply.property = XCB_NONE;
    std::string text;
    bool owns;
    {
        std::lock_guard guard(m_mutex);
        owns = m_ownsClipboard;
        if (owns && e->target == m_atoms[UTF8_STRING_ATOM])
            text = m_clipboardText;
    }
    const xcb_atom_t property = e->property ? e->property : e->target;
    if (owns && e->selection == m_atoms[CLIPBOARD_ATOM]) {
        if (e->target == m_atoms[TARGETS_ATOM]) {
            const xcb_atom_t targets[] = {m_atoms[TARGETS_ATOM], m_atoms[UTF8_STRING_ATOM]};
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, e->requestor, property, XCB_ATOM_ATOM, 32, 2, targets);
            reply.property = property;
        } else if (e->target == m_atoms[UTF8_STRING_ATOM] && text.size() <= SelectionPieceBytes(m_conn)) {
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, e->requestor, property, m_atoms[UTF8_STRING_ATOM], 8,
                                uint32_t(text.size()), text.data());
            reply.property = property;
        } else if (e->target == m_atoms[UTF8_STRING_ATOM]) {
            // Too large for one request (which would end the connection): the
            // property says INCR and the size, and the pieces follow each time
            // the requestor deletes it.
            const auto now = std::chrono::steady_clock::now();
            constexpr size_t kMaxTransfers = 8;
            std::erase_if(m_transfers, [&](const CTransfer& t) {
                return (t.requestor == e->requestor && t.property == property) ||
                       now - t.touched > std::chrono::seconds(60);
            });
            if (m_transfers.size() >= kMaxTransfers)
                m_transfers.erase(m_transfers.begin());
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(m_conn, e->requestor, XCB_CW_EVENT_MASK, &mask);
            const uint32_t size = uint32_t(std::min<size_t>(text.size(), UINT32_MAX));
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, e->requestor, property, m_atoms[INCR_ATOM], 32, 1, &size);
            m_transfers.push_back({e->requestor, property, m_atoms[UTF8_STRING_ATOM],
                                   std::make_shared<const std::string>(std::move(text)), 0, now});
            reply.property = property;
        }
    }
    xcb_send_event(m_conn, 0, e->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&reply));
    xcb_flush(m_conn);
}

// The requestor took a piece (deleted the property): the next one, and an
// empty one at the end.
void CPresenter::ContinueTransfer(const xcb_property_notify_event_t* e)
{
    if (e->state != XCB_PROPERTY_DELETE)
        return;
    auto it = std::find_if(m_transfers.begin(), m_transfers.end(), [&](const CTransfer& t) {
        return t.requestor == e->window && t.property == e->atom;
    });
    if (it == m_transfers.end())
        return;
    const size_t piece = std::min(SelectionPieceBytes(m_conn), it->text->size() - it->sent);
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, it->requestor, it->property, it->type, 8, uint32_t(piece),
                        it->text->data() + it->sent);
    if (piece == 0) {
        const xcb_window_t requestor = it->requestor;
        m_transfers.erase(it);
        // Its other transfers (other properties) still need its events.
        if (std::none_of(m_transfers.begin(), m_transfers.end(),
                         [&](const CTransfer& t) { return t.requestor == requestor; })) {
            const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(m_conn, requestor, XCB_CW_EVENT_MASK, &none);
        }
    } else {
        it->sent += piece;
        it->touched = std::chrono::steady_clock::now();
    }
    xcb_flush(m_conn);
}

void CPresenter::EndTransfersTo(xcb_window_t requestor)
{
    std::erase_if(m_transfers, [&](const CTransfer& t) { return t.requestor == requestor; });
}

bool CPresenter::SetClipboard(const std::string& utf8)
{
    if (!m_conn || lost.load())
        return false;
    {
        std::lock_guard guard(m_mutex);
        m_clipboardText = utf8;
        m_ownsClipboard = true;
    }
    xcb_set_selection_owner(m_conn, m_own, m_atoms[CLIPBOARD_ATOM], XCB_CURRENT_TIME);
    auto* owner = xcb_get_selection_owner_reply(m_conn, xcb_get_selection_owner(m_conn, m_atoms[CLIPBOARD_ATOM]), nullptr);
    const bool ok = owner && owner->owner == m_own;
    std::free(owner);
    return ok;
}

bool CPresenter::ReadForeign(std::u16string& text)
{
    if (!m_conn || lost.load())
        return false;
    // The server's owner decides: another program may have taken the
    // clipboard before its SelectionClear reached the reader thread.
    auto* owner = xcb_get_selection_owner_reply(m_conn, xcb_get_selection_owner(m_conn, m_atoms[CLIPBOARD_ATOM]), nullptr);
    const bool other = owner && owner->owner != XCB_NONE && owner->owner != m_own;
    std::free(owner);
    if (!other)
        return false;
    {
        std::lock_guard guard(m_mutex);
        m_ownsClipboard = false;
    }
    std::string utf8;
    if (!GetClipboard(utf8, 500))
        return false;
    text = FromUtf8(utf8);
    return true;
}

bool CPresenter::GetClipboard(std::string& utf8, uint32_t timeoutMs)
{
    if (!m_conn || lost.load())
        return false;
    {
        std::lock_guard guard(m_mutex);
        if (m_ownsClipboard) {
            utf8 = m_clipboardText;
            return true;
        }
        m_selectionDone = false;
        m_selectionOk = false;
    }
    xcb_convert_selection(m_conn, m_own, m_atoms[CLIPBOARD_ATOM], m_atoms[UTF8_STRING_ATOM], m_atoms[VELK_SELECTION],
                          XCB_CURRENT_TIME);
    xcb_flush(m_conn);
    {
        std::unique_lock guard(m_mutex);
        if (!m_selectionArrived.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_selectionDone; }) ||
            !m_selectionOk)
            return false;
    }
    auto* prop = xcb_get_property_reply(
        m_conn, xcb_get_property(m_conn, 1, m_own, m_atoms[VELK_SELECTION], XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24),
        nullptr);
    if (!prop)
        return false;
    utf8.assign(static_cast<const char*>(xcb_get_property_value(prop)), size_t(xcb_get_property_value_length(prop)));
    std::free(prop);
    return true;
}

} // namespace Velk::Platform::X11::Presenting
