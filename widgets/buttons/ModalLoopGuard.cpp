#include "widgets/buttons/ModalLoopGuard.h"

namespace Velk::DataModel::GUIWidgets {

namespace {
thread_local int g_loops = 0;
}

CModalLoopGuard::CModalLoopGuard()
{
    ++g_loops;
}

CModalLoopGuard::~CModalLoopGuard()
{
    --g_loops;
}

bool CModalLoopGuard::IsRunning()
{
    return g_loops > 0;
}

} // namespace Velk::DataModel::GUIWidgets
