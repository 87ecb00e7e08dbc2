#include "script/bindings/ScriptLibraries.h"

namespace Velk::AngelScriptEngine {

bool RegisterGraphicsBinding(AngelScript::asIScriptEngine*)
{
    return false;
}

} // namespace Velk::AngelScriptEngine
