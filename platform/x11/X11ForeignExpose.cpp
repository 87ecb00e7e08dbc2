#include "platform/x11/X11ForeignExpose.h"

#include <cstdlib>
#include <vector>

namespace Velk::Platform::X11 {

namespace {
// Editors nest a few windows at most; the bound keeps a hostile tree cheap.
constexpr int kMaxDepth = 8;
constexpr size_t kMaxWindows = 256;
} // namespace

void ExposeTree(xcb_connection_t* conn, xcb_window_t window)
{
    if (!conn || !window)
        return;
    std::vector<std::pair<xcb_window_t, int>> pending{{window, 0}};
    size_t visited = 0;
    while (!pending.empty() && visited < kMaxWindows) {
        const auto [w, depth] = pending.back();
        pending.pop_back();
        ++visited;
        // A window the plug-in destroyed meanwhile gives no reply: it is left alone.
        xcb_generic_error_t* error = nullptr;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(conn, xcb_query_tree(conn, w), &error);
        std::free(error);
        if (!tree)
            continue;
        // A window without background keeps its pixels; the Expose comes all the same.
        xcb_clear_area(conn, 1, w, 0, 0, 0, 0);
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; depth < kMaxDepth && i < xcb_query_tree_children_length(tree); ++i)
            pending.push_back({children[i], depth + 1});
        std::free(tree);
    }
    xcb_flush(conn);
}

} // namespace Velk::Platform::X11
