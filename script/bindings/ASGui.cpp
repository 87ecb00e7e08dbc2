#include "script/bindings/ScriptLibraries.h"

namespace Velk::AngelScriptEngine {

bool RegisterGuiBinding(AngelScript::asIScriptEngine*)
{
    return false;
}

} // namespace Velk::AngelScriptEngine
