#pragma once

// Links between the window tree and painting: stores of top-level windows,
// update regions that follow moves, sizes and visibility.
#include "platform/win32/internal/WindowObjects.h"

namespace Velk::Platform::Detail {

// Physical client size of a window.
int ClientWidth(const CWindowObject& w);
int ClientHeight(const CWindowObject& w);
// Whether the window and its ancestors (up to its top-level window) are shown.
bool IsShownInTree(const CWindowObject& w);

// A top-level window gets (or resizes) its store; the rest of the window is
// invalidated. Under the table lock.
void UpdateStore(CWindowObject& w);
// After the window's rectangle changed (oldRect in the same coordinates as
// rect): the exposed part of the parent and the window itself need painting.
void OnWindowRectChanged(HWND window, const RECT& oldRect, bool redraw);
// After WS_VISIBLE changed.
void OnWindowShown(HWND window, bool shown);
// A presenter on a real display shows what a window DC drew.
void TellPresenterOfPaint(const CDCObject& dc);
// Before the window object goes: its own DC.
void ForgetPaintOf(CWindowObject& w);
// Adds (or, with validate, removes) an area of the client (null: all of it)
// to the update region of the window and, by the flags, its children.
void ChangeUpdateRegion(HWND window, const pixman_region32_t* area, UINT flags, bool validate);
// The same for the children under a region of a window's client area.
void ChangeChildrenUpdateRegions(const CWindowObject& w, const pixman_region32_t& region, UINT flags, bool validate);
// Sends WM_PAINT to every window of the tree that needs it, parents first.
void PaintTree(HWND window);

} // namespace Velk::Platform::Detail
