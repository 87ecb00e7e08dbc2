#pragma once

// Widgets whose handlers run a modal loop (a pop-up menu) hold a guard for
// its length; whoever unloads a skin asks first whether such a loop runs on
// the thread, since the widgets under it must outlive it.
namespace Velk::DataModel::GUIWidgets {

class CModalLoopGuard
{
public:
    CModalLoopGuard();
    ~CModalLoopGuard();
    CModalLoopGuard(const CModalLoopGuard&) = delete;
    CModalLoopGuard& operator=(const CModalLoopGuard&) = delete;

    // Whether a widget's modal loop runs on the calling thread.
    static bool IsRunning();
};

} // namespace Velk::DataModel::GUIWidgets
