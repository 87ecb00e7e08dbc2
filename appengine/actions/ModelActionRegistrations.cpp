// Installs the prototypes of the built-in model actions: every skin model
// factory registers a clone of each.
#include "appengine/actions/CLoadURLAction.h"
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
        SetModelActionPrototype("LoadURL", &loadUrl);
    }
    ~SModelActionRegistrations()
    {
        SetModelActionPrototype("Sequence", nullptr);
        SetModelActionPrototype("ScanDirectory", nullptr);
        SetModelActionPrototype("LoadURL", nullptr);
    }

    CSequenceActionFactory sequence;
    CScanDirectoryActionFactory scan;
    CLoadURLActionFactory loadUrl;
};

const SModelActionRegistrations s_registrations;

} // namespace

} // namespace Velk::AppEngine::ModelActions
