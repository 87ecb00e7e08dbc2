#pragma once

#include <cstddef>

namespace AngelScript {
class asIScriptEngine;
}

// The script types of the skin model's objects ("Vk::Param", "Vk::Curve",
// ...). Each registration function registers a type under a name (null: its
// default name) in a namespace, starting with its base's registration under
// the same name, so a type carries the methods of its whole chain; an
// explicit name also gets the implicit casts to the default types of the
// chain. Each answers false only without an engine.
namespace Velk::AppEngineAngelScript {

bool RegisterObjectType(AngelScript::asIScriptEngine* engine, const char* name, const char* ns);
bool RegisterEventType(AngelScript::asIScriptEngine* engine, const char* name, const char* ns);
bool RegisterConstParamType(AngelScript::asIScriptEngine* engine, const char* name, const char* ns);
bool RegisterParamType(AngelScript::asIScriptEngine* engine, const char* name, const char* ns);
bool RegisterConstCurveType(AngelScript::asIScriptEngine* engine, const char* name, const char* ns);
bool RegisterCurveType(AngelScript::asIScriptEngine* engine, const char* name, const char* ns);
bool RegisterConstSurfaceType(AngelScript::asIScriptEngine* engine, const char* name, const char* ns);
bool RegisterSurfaceType(AngelScript::asIScriptEngine* engine, const char* name, const char* ns);
bool RegisterConstPropertyType(AngelScript::asIScriptEngine* engine, const char* name, const char* ns);
bool RegisterPropertyType(AngelScript::asIScriptEngine* engine, const char* name, const char* ns);
bool RegisterConstGroupType(AngelScript::asIScriptEngine* engine, const char* name, const char* ns);
bool RegisterGroupType(AngelScript::asIScriptEngine* engine, const char* name, const char* ns);
bool RegisterConstStringType(AngelScript::asIScriptEngine* engine, const char* name, const char* ns);
bool RegisterStringType(AngelScript::asIScriptEngine* engine, const char* name, const char* ns);
bool RegisterActionType(AngelScript::asIScriptEngine* engine, const char* name, const char* ns);
// The element type's "opIndex" only when an element type name is given.
bool RegisterCollectionType(AngelScript::asIScriptEngine* engine, const char* name, const char* ns,
                            const char* elementType);

// The registration of a kind (EObjectKind) under a name.
bool RegisterKindType(AngelScript::asIScriptEngine* engine, int kind, const char* name, const char* ns,
                      const char* elementType);
// "Object", "Param", ... by kind.
const char* GetKindTypeName(int kind);
// Bytes of the kind's proxy at the start of a script object.
size_t GetKindProxySize(int kind);

} // namespace Velk::AppEngineAngelScript
