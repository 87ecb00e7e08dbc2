#pragma once

namespace AngelScript {
class asIScriptEngine;
}

// Registrations of the framework's script libraries on an engine. Each
// returns true when every declaration was accepted.
namespace Velk::AngelScriptEngine {

// The add-on's "string" type, its growing operations bounded by the
// engine's size limit ("String size limit exceeded").
bool RegisterLimitedString(AngelScript::asIScriptEngine* engine);
// The add-on's split and join; join is checked against the size limit first.
void RegisterLimitedStringUtils(AngelScript::asIScriptEngine* engine);
// The add-on's array as the default array type, its sorts of bounded cost.
void RegisterLimitedArray(AngelScript::asIScriptEngine* engine);
// The add-on's "ref", "any" and dictionary, their calls that run script
// code or release what they held guarded (ContainerGuard.h).
void RegisterGuardedHolders(AngelScript::asIScriptEngine* engine);
// "XmlNode" and the XML parse and write functions (global namespace).
bool RegisterXmlBinding(AngelScript::asIScriptEngine* engine);
// The value type "utf8::iterator" and the "utf8" functions.
bool RegisterUtf8Binding(AngelScript::asIScriptEngine* engine);
// "StopWatch".
bool RegisterStopWatchBinding(AngelScript::asIScriptEngine* engine);
// "Thread" and the "Thread" namespace's messaging functions.
bool RegisterThreadBinding(AngelScript::asIScriptEngine* engine);
// Ends every script thread of the engine and waits for it (before the
// engine goes): waits for messages return null, scripts are aborted. False
// when a thread still ran after a short wait (in a call that does not look
// at its stop): the engine must then be left to it.
bool StopScriptThreads(AngelScript::asIScriptEngine* engine);
// Shuts the engine down, now when no script thread of it runs, else when
// the last one ends. Nothing of its wrapper may be reachable from it.
void LeaveEngineToScriptThreads(AngelScript::asIScriptEngine* engine);
// The file and file-system types, with their access checks.
bool RegisterFileLibraries(AngelScript::asIScriptEngine* engine);
// The optional libraries of RequireLibrary.
bool RegisterOpenGLBinding(AngelScript::asIScriptEngine* engine);
bool RegisterGraphicsBinding(AngelScript::asIScriptEngine* engine);
bool RegisterGuiBinding(AngelScript::asIScriptEngine* engine);

} // namespace Velk::AngelScriptEngine
