// Installs the prototypes of the built-in model actions: every skin model
// factory registers a clone of each.
#include "appengine/actions/CScanDirectoryAction.h"
#include "appengine/actions/CSequenceAction.h"

namespace Velk::AppEngine::ModelActions {

namespace {

struct SModelActionRegistrations
{
    SModelActionRegistrations()
    {
        SetModelActionPrototype("Sequence", &sequence);
        SetModelActionPrototype("ScanDirectory", &scan);
    }
    ~SModelActionRegistrations()
    {
        SetModelActionPrototype("Sequence", nullptr);
        SetModelActionPrototype("ScanDirectory", nullptr);
    }

    CSequenceActionFactory sequence;
    CScanDirectoryActionFactory scan;
};

const SModelActionRegistrations s_registrations;

} // namespace

} // namespace Velk::AppEngine::ModelActions
