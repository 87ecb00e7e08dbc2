// Installs the prototypes of the built-in model actions: every skin model
// factory registers a clone of each.
#include "appengine/actions/CLoadURLAction.h"
#include "appengine/actions/CPCAnalyzeAction.h"
#include "appengine/actions/CPCProjectAction.h"
#include "appengine/actions/CPCSynthesizeAction.h"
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
        SetModelActionPrototype("PCAnalyze", &analyze);
        SetModelActionPrototype("PCProject", &project);
        SetModelActionPrototype("PCSynthesize", &synthesize);
    }
    ~SModelActionRegistrations()
    {
        SetModelActionPrototype("Sequence", nullptr);
        SetModelActionPrototype("ScanDirectory", nullptr);
        SetModelActionPrototype("LoadURL", nullptr);
        SetModelActionPrototype("PCAnalyze", nullptr);
        SetModelActionPrototype("PCProject", nullptr);
        SetModelActionPrototype("PCSynthesize", nullptr);
    }

    CSequenceActionFactory sequence;
    CScanDirectoryActionFactory scan;
    CLoadURLActionFactory loadUrl;
    CPCAnalyzeActionFactory analyze;
    CPCProjectActionFactory project;
    CPCSynthesizeActionFactory synthesize;
};

const SModelActionRegistrations s_registrations;

} // namespace

} // namespace Velk::AppEngine::ModelActions
