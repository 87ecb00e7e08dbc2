// A VST 2.x plug-in as a Linux plug-in is built: it does not link the
// framework, and its editor draws into the X window that effEditOpen gives,
// on its own connection: a child window of 300 x 200 with a dark background
// and a blue 100 x 60 rectangle at (20, 20). A resize request asks the host
// for 360 x 240 and sizes its window to match.
#pragma push_macro("__GNUC__")
#undef __GNUC__
#include <pluginterfaces/fst/fst.h>
#pragma pop_macro("__GNUC__")

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#define EXPORT extern "C" __attribute__((visibility("default")))

struct CVelkTestX11Record
{
    uint32_t editorParent; // the window effEditOpen gave
    uint32_t editorWindow; // the plug-in's own child of it
    int32_t opens;
    int32_t closes;
};

namespace {

CVelkTestX11Record g_record;

struct CPlugin
{
    AEffect effect {};
    audioMasterCallback host = nullptr;
    ERect rect {0, 0, 200, 300};
    xcb_connection_t* conn = nullptr;
    xcb_window_t window = 0;
};

CPlugin* g_editorPlugin = nullptr;

void CloseEditor(CPlugin* p)
{
    if (!p->conn)
        return;
    xcb_destroy_window(p->conn, p->window);
    xcb_disconnect(p->conn);
    p->conn = nullptr;
    p->window = 0;
    g_record.editorWindow = 0;
}

bool OpenEditor(CPlugin* p, uint32_t parent)
{
    CloseEditor(p);
    p->conn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(p->conn)) {
        xcb_disconnect(p->conn);
        p->conn = nullptr;
        return false;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(p->conn)).data;
    p->window = xcb_generate_id(p->conn);
    const uint32_t values[] = {0x202020, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(p->conn, XCB_COPY_FROM_PARENT, p->window, parent, 0, 0, uint16_t(p->rect.right),
                      uint16_t(p->rect.bottom), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(p->conn, p->window);
    const xcb_gcontext_t gc = xcb_generate_id(p->conn);
    const uint32_t blue[] = {0x3366CC};
    xcb_create_gc(p->conn, gc, p->window, XCB_GC_FOREGROUND, blue);
    const xcb_rectangle_t box {20, 20, 100, 60};
    xcb_poly_fill_rectangle(p->conn, p->window, gc, 1, &box);
    xcb_free_gc(p->conn, gc);
    std::free(xcb_get_input_focus_reply(p->conn, xcb_get_input_focus(p->conn), nullptr));
    g_record.editorWindow = p->window;
    return true;
}

VstIntPtr Dispatcher(AEffect* e, int opcode, int /*index*/, VstIntPtr /*value*/, void* ptr, float /*opt*/)
{
    auto* p = static_cast<CPlugin*>(e->object);
    switch (opcode) {
    case 1: // close
        CloseEditor(p);
        if (g_editorPlugin == p)
            g_editorPlugin = nullptr;
        delete p;
        return 0;
    case 13: // editor rectangle
        *static_cast<ERect**>(ptr) = &p->rect;
        return 1;
    case 14: // editor open: ptr is an X window
        g_record.editorParent = uint32_t(reinterpret_cast<uintptr_t>(ptr));
        ++g_record.opens;
        g_editorPlugin = p;
        return OpenEditor(p, g_record.editorParent) ? 1 : 0;
    case 15:
        ++g_record.closes;
        CloseEditor(p);
        return 0;
    default: return 0;
    }
}

void Process(AEffect*, float** inputs, float** outputs, int frames)
{
    for (int c = 0; c < 2; ++c)
        std::memcpy(outputs[c], inputs[c], sizeof(float) * size_t(frames));
}

void SetParameter(AEffect*, int, float) {}
float GetParameter(AEffect*, int)
{
    return 0.0f;
}

} // namespace

EXPORT CVelkTestX11Record* VelkTestX11Record()
{
    return &g_record;
}

// The open editor asks for 360 x 240: its window follows when the host agrees.
EXPORT int32_t VelkTestX11RequestSize()
{
    CPlugin* p = g_editorPlugin;
    if (!p || !p->conn)
        return -1;
    const auto agreed = int32_t(p->host(&p->effect, 15, 360, 240, nullptr, 0.0f));
    if (agreed) {
        p->rect.right = 360;
        p->rect.bottom = 240;
        const uint32_t size[] = {360, 240};
        xcb_configure_window(p->conn, p->window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        std::free(xcb_get_input_focus_reply(p->conn, xcb_get_input_focus(p->conn), nullptr));
    }
    return agreed;
}

EXPORT AEffect* VSTPluginMain(audioMasterCallback host)
{
    auto* p = new CPlugin;
    p->host = host;
    AEffect& e = p->effect;
    e.magic = kEffectMagic;
    e.object = p;
    e.dispatcher = Dispatcher;
    e.setParameter = SetParameter;
    e.getParameter = GetParameter;
    e.processReplacing = Process;
    e.numInputs = 2;
    e.numOutputs = 2;
    e.flags = effFlagsCanReplacing | effFlagsHasEditor;
    e.uniqueID = 0x566b5831; // 'VkX1'
    return &e;
}
