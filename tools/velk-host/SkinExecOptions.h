#pragma once
// velk-host skin --exec ID [--answer TEXT]: runs actions of a skin's model
// as a click on their button would, answering the dialogs they open.
#include "appengine/factory/ModelLookups.h"

#include <string>
#include <vector>

namespace VelkHost {

// Empty when the answer can be given (any non-empty UTF-8 text up to 4096
// bytes: "cancel", a button index, "R,G,B" or a path), else why not.
std::string CheckSkinAnswer(const std::string& answer);

// Pumps this thread's messages while a Sequence of the model waits for an
// action's answer (a LoadURL asked with threaded="false") in a run that
// answers the user's input, up to the time-out of that answer: what the
// Sequence runs after it has run then. A run a timer or trigger started is
// not waited for. False when one still waits.
bool WaitForWaitingSequences(const Velk::AppEngine::IAppObjectsDictionary& objects);

// Runs each action in order and waits until every action of the model is
// idle (a Sequence the action started waiting for an answer, up to that
// answer's time-out; one a timer started, within `waitSeconds`) and
// nothing has come for 0.2 s (at most `waitSeconds` each), then
// lets a second pass. Answers go, in order, to the dialogs and message boxes
// that open: a path to a file or folder dialog, "R,G,B" (0..255) to the
// colour dialog, a button index to a message box, "cancel" to any; a
// dialog with no answer left is cancelled. Returns the lines to print
// ("error: ..." for an action that does not exist or did not complete);
// `ok` is cleared on an error.
std::string RunSkinActions(const Velk::AppEngine::IAppObjectsDictionary& objects,
                           const std::vector<std::string>& actionIds, const std::vector<std::string>& answers,
                           bool& ok, double waitSeconds = 60.0);

} // namespace VelkHost
