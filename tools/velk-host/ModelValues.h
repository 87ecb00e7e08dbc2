#pragma once
// Setting and printing the parameters and strings of a skin model by
// identifier, for the commands that take --set ID=VALUE and --get ID. A
// dotted identifier also reaches a member of a group ("g.member").
#include "appengine/factory/ModelLookups.h"

#include <string>

namespace VelkHost {

// Sets the parameter or string named before the '=' of `assignment` (a
// number sets a parameter's value, any other text goes through its item
// texts). False, with `id` given, when the model has no such object.
bool SetModelValue(const Velk::AppEngine::IAppObjectsDictionary& objects, const std::string& assignment,
                   std::string& id);

// The line "ID = value (text)" of a parameter or "ID = \"text\"" of a
// string; empty when the model has no such object.
std::string ModelValueLine(const Velk::AppEngine::IAppObjectsDictionary& objects, const std::string& id);

} // namespace VelkHost
