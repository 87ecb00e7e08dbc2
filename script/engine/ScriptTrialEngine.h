#pragma once

// How the compile-trial helper configures an engine as the process's is:
// from the configuration the library's add-on writes, plus what that form
// loses. The written form has no template callbacks (a callback is code) and
// no sizes of value types (which place a function's variables on its stack):
// the add-ons' callbacks need no host state and are registered here from
// the add-ons themselves, right after their template types, as the process
// registers them; the sizes come with the configuration (WriteTrialConfig).
// Header-only: the helper does not load the framework, and tests compare
// the engine made here with the process's.

#include "script/bindings/CForwardingEngine.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scripthelper.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Velk::AngelScriptEngine::TrialEngine {

// Between the library's configuration and the sizes of its types.
constexpr const char* kSizesMarker = "\n#velk value type sizes\n";

// The engine's configuration as the helper reads it.
inline std::string WriteTrialConfig(AngelScript::asIScriptEngine* engine)
{
    std::ostringstream stream;
    WriteConfigToStream(engine, stream);
    stream << kSizesMarker;
    for (AngelScript::asUINT i = 0; i < engine->GetObjectTypeCount(); ++i) {
        const AngelScript::asITypeInfo* type = engine->GetObjectTypeByIndex(i);
        if (type && type->GetSize() > 0)
            stream << type->GetSize() << ' ' << (type->GetNamespace() ? type->GetNamespace() : "") << "::"
                   << type->GetName() << '\n';
    }
    return stream.str();
}

struct SCallback
{
    std::string type;
    std::string declaration;
    AngelScript::asSFuncPtr function {0};
    AngelScript::asDWORD convention = 0;
};

// Registers nothing: keeps the template callbacks an add-on registers (the
// rest of the add-on's set-up, such as its types' user data clean-up, is
// passed on).
class CCallbackCollector : public CForwardingEngine
{
public:
    using CForwardingEngine::CForwardingEngine;
    std::vector<SCallback> callbacks;

    // clang-format off
    int RegisterObjectType(const char*, int, AngelScript::asDWORD) override { return 0; }
    int RegisterObjectProperty(const char*, const char*, int, int, bool) override { return 0; }
    int RegisterObjectMethod(const char*, const char*, const AngelScript::asSFuncPtr&, AngelScript::asDWORD, void*, int, bool) override { return 0; }
    int RegisterGlobalFunction(const char*, const AngelScript::asSFuncPtr&, AngelScript::asDWORD, void*) override { return 0; }
    int RegisterGlobalProperty(const char*, void*) override { return 0; }
    int RegisterDefaultArrayType(const char*) override { return 0; }
    int RegisterFuncdef(const char*) override { return 0; }
    int RegisterTypedef(const char*, const char*) override { return 0; }
    int RegisterEnum(const char*) override { return 0; }
    int RegisterEnumValue(const char*, const char*, int) override { return 0; }
    int RegisterInterface(const char*) override { return 0; }
    int RegisterInterfaceMethod(const char*, const char*) override { return 0; }
    int RegisterStringFactory(const char*, AngelScript::asIStringFactory*) override { return 0; }
    // clang-format on

    int RegisterObjectBehaviour(const char* obj, AngelScript::asEBehaviours behaviour, const char* declaration,
                                const AngelScript::asSFuncPtr& function, AngelScript::asDWORD convention, void*, int,
                                bool) override
    {
        if (behaviour == AngelScript::asBEHAVE_TEMPLATE_CALLBACK)
            callbacks.push_back({obj, declaration, function, convention});
        return 0;
    }
};

inline std::string TemplateName(const std::string& declaration)
{
    return declaration.substr(0, declaration.find('<'));
}

// Passes the configuration on, registering each add-on's template callback
// right after its template type, and the types with their sizes.
class CConfigReader : public CForwardingEngine
{
public:
    CConfigReader(AngelScript::asIScriptEngine* engine, std::vector<SCallback> callbacks,
                  std::map<std::string, int> sizes)
        : CForwardingEngine(engine)
        , m_callbacks(std::move(callbacks))
        , m_sizes(std::move(sizes))
    {
    }

    int RegisterObjectType(const char* obj, int byteSize, AngelScript::asDWORD flags) override
    {
        {
            const char* space = m_engine->GetDefaultNamespace();
            const auto size = m_sizes.find(std::string(space ? space : "") + "::" + obj);
            if (size != m_sizes.end())
                byteSize = size->second;
        }
        const int registered = m_engine->RegisterObjectType(obj, byteSize, flags);
        if (registered < 0 || !(flags & AngelScript::asOBJ_TEMPLATE))
            return registered;
        for (const SCallback& callback : m_callbacks) {
            if (TemplateName(callback.type) == TemplateName(obj)
                && m_engine->RegisterObjectBehaviour(callback.type.c_str(), AngelScript::asBEHAVE_TEMPLATE_CALLBACK,
                                                     callback.declaration.c_str(), callback.function,
                                                     callback.convention) >= 0)
                m_registered.push_back(TemplateName(obj));
        }
        return registered;
    }

    // The reader's word that it cannot register a callback, for one that is.
    int WriteMessage(const char* section, int row, int col, AngelScript::asEMsgType type, const char* message) override
    {
        if (type == AngelScript::asMSGTYPE_WARNING && message
            && std::strstr(message, "Cannot register template callback") && !m_registered.empty())
            return 0;
        return m_engine->WriteMessage(section, row, col, type, message);
    }

private:
    std::vector<SCallback> m_callbacks;
    std::map<std::string, int> m_sizes;
    std::vector<std::string> m_registered;
};

// Configures a new engine from the configuration (WriteTrialConfig): < 0 if
// it could not be read.
inline int ConfigureTrialEngine(AngelScript::asIScriptEngine* engine, const std::string& config,
                                AngelScript::asIStringFactory* strings)
{
    // The add-ons the process registers whose templates have callbacks.
    CCallbackCollector collector(engine);
    AngelScript::RegisterScriptArray(&collector, true);
    std::string library = config;
    std::map<std::string, int> sizes;
    const size_t marker = config.find(kSizesMarker);
    if (marker != std::string::npos) {
        library = config.substr(0, marker);
        std::istringstream lines(config.substr(marker + std::strlen(kSizesMarker)));
        int size = 0;
        std::string name;
        while (lines >> size >> name)
            sizes[name] = size;
    }
    CConfigReader reader(engine, std::move(collector.callbacks), std::move(sizes));
    std::istringstream stream(library);
    return ConfigEngineFromStream(&reader, stream, "configuration", strings);
}

} // namespace Velk::AngelScriptEngine::TrialEngine
