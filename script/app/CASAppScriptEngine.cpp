#include "script/app/CASAppScriptEngine.h"

#include "appengine/access/ScriptNames.h"
#include "appengine/actions/ContentAccess.h"

#include "appengine/model/IAppObjectsDictionary.h"
#include "core/containers/IConstValueIterator.h"
#include "core/events/IEventProvider.h"
#include "core/serialization/IMessageLog.h"
#include "datamodel/actions/IAction.h"
#include "datamodel/collections/ICollection.h"
#include "datamodel/groups/IObjectsGroup.h"
#include "script/engine/CASCommand.h"
#include "script/engine/ScriptAccess.h"
#include "script/model/CASProxies.h"
#include "script/model/CASScriptObjectSet.h"
#include "script/model/ModelScriptTypes.h"

#include <angelscript.h>
#include <angelscript/scripthandle.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace Velk::AppEngineAngelScript {

using namespace AngelScript;
using Velk::AngelScriptEngine::CASCommand;
using Velk::AngelScriptEngine::IASScript;

namespace {

const char* const kNamespace = "Vk";

// Splits an identifier at every "." and each part at every "[", giving the
// "[" back to the later pieces: voices[2].gain gives voices, [2], gain.
std::vector<std::string> SplitIdentifier(const std::string& id)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t dot = id.find('.', start);
        const std::string part = id.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        size_t at = 0;
        size_t bracket = part.find('[');
        pieces.push_back(part.substr(0, bracket));
        while (bracket != std::string::npos) {
            at = bracket;
            bracket = part.find('[', at + 1);
            pieces.push_back(part.substr(at, bracket == std::string::npos ? std::string::npos : bracket - at));
        }
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return pieces;
}

// "default" is a word of the script language.
std::string MemberName(const std::string& piece)
{
    return piece == "default" ? "defaultValue" : piece;
}

// n of an index name "[n]", or -1.
int ParseIndex(const std::string& piece)
{
    long long value = 0;
    size_t i = 1;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
        value = value * 10 + (piece[i] - '0');
        if (value > 0x7FFFFFFF)
            return -1;
    }
    return i > 1 ? int(value) : -1;
}

const char* const kKindInterfaces[kKindCount] = {
    nullptr,
    Velk::Runtime::ModelInterfaceIds::kCaptureParam,
    Velk::Runtime::ModelInterfaceIds::kConstCaptureParam,
    Velk::Runtime::ModelInterfaceIds::kCaptureString,
    Velk::Runtime::ModelInterfaceIds::kConstCaptureString,
    Velk::Runtime::ModelInterfaceIds::kCaptureCurve,
    Velk::Runtime::ModelInterfaceIds::kConstCaptureCurve,
    Velk::Runtime::ModelInterfaceIds::kCaptureSurface,
    Velk::Runtime::ModelInterfaceIds::kConstCaptureSurface,
    Velk::Runtime::ModelInterfaceIds::kCaptureCustomProperty,
    Velk::Runtime::ModelInterfaceIds::kConstCaptureCustomProperty,
    Velk::Runtime::ModelInterfaceIds::kObjectsGroup,
    Velk::Runtime::ModelInterfaceIds::kConstObjectsGroup,
    Velk::Runtime::ModelInterfaceIds::kConstAction,
    Velk::Runtime::ModelInterfaceIds::kConstCollection,
    Velk::Runtime::ModelInterfaceIds::kEventProvider,
};

// The kind of a model object: the first of the kinds' interfaces it answers.
int KindOf(Velk::Runtime::IDynamicObject* object)
{
    if (!object)
        return kObjectKind;
    for (int kind = 1; kind < kKindCount; ++kind) {
        if (object->GetInterface(kKindInterfaces[kind]))
            return kind;
    }
    return kObjectKind;
}

template <class T>
T* Face(Velk::Runtime::IDynamicObject* object, int kind)
{
    return static_cast<T*>(object->GetInterface(kKindInterfaces[kind]));
}

// A name a script can use for a member: an identifier of bounded length
// that is no word of the language and no type.
// ourTypesToo: nor one of our namespace's types.
bool IsMemberName(asIScriptEngine* engine, const std::string& name, bool ourTypesToo = true)
{
    if (!Velk::AppEngine::GetScriptNameRefusal(name).empty())
        return false;
    const std::string saved = engine->GetDefaultNamespace() ? engine->GetDefaultNamespace() : "";
    bool type = false;
    for (const char* ns : {"", kNamespace}) {
        if (*ns && !ourTypesToo)
            continue;
        engine->SetDefaultNamespace(ns);
        type = type || engine->GetTypeInfoByName(name.c_str()) != nullptr;
    }
    engine->SetDefaultNamespace(saved.c_str());
    return !type;
}

// A member name that nothing of the global namespace uses yet. A refused
// registration would leave the engine unable to build any script, so what
// the engine would refuse is not tried. A skin's class is declared in the
// global namespace and always named from there ("::Knob"), while the classes
// we generate live in ours ("Vk::_ObjectClass3"): it may be spelled as one of
// ours (ourTypesToo false), and is never taken for it.
bool IsFreeGlobalName(asIScriptEngine* engine, const std::string& name, bool ourTypesToo = true)
{
    if (!IsMemberName(engine, name, ourTypesToo) || engine->GetGlobalPropertyIndexByName(name.c_str()) >= 0)
        return false;
    const auto global = [](const char* ns) { return !ns || !*ns; };
    // Nor a namespace's name: "Vk::Param" must keep meaning ours.
    const auto opens = [&name](const char* ns) {
        return ns && std::strncmp(ns, name.c_str(), name.size()) == 0 &&
               (ns[name.size()] == 0 || ns[name.size()] == ':');
    };
    for (asUINT i = 0; i < engine->GetObjectTypeCount(); ++i) {
        if (opens(engine->GetObjectTypeByIndex(i)->GetNamespace()))
            return false;
    }
    for (asUINT i = 0; i < engine->GetGlobalFunctionCount(); ++i) {
        if (opens(engine->GetGlobalFunctionByIndex(i)->GetNamespace()))
            return false;
    }
    for (asUINT i = 0; i < engine->GetGlobalPropertyCount(); ++i) {
        const char* ns = nullptr;
        engine->GetGlobalPropertyByIndex(i, nullptr, &ns);
        if (opens(ns))
            return false;
    }
    for (asUINT i = 0; i < engine->GetGlobalFunctionCount(); ++i) {
        asIScriptFunction* function = engine->GetGlobalFunctionByIndex(i);
        if (global(function->GetNamespace()) && name == function->GetName())
            return false;
    }
    for (asUINT i = 0; i < engine->GetFuncdefCount(); ++i) {
        asITypeInfo* funcdef = engine->GetFuncdefByIndex(i);
        if (global(funcdef->GetNamespace()) && name == funcdef->GetName())
            return false;
    }
    for (asUINT i = 0; i < engine->GetEnumCount(); ++i) {
        asITypeInfo* type = engine->GetEnumByIndex(i);
        if (!global(type->GetNamespace()))
            continue;
        for (asUINT v = 0; v < type->GetEnumValueCount(); ++v) {
            if (name == type->GetEnumValueByIndex(v, nullptr))
                return false;
        }
    }
    return true;
}

// Characters that continue a word around "this".
bool IsWordCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void ScriptGetObjectById(asIScriptGeneric* gen)
{
    auto* engine = static_cast<CASAppScriptEngine*>(gen->GetAuxiliary());
    const auto* id = static_cast<const std::string*>(gen->GetArgAddress(0));
    // The skin's objects belong to the skin's thread.
    if (Velk::AngelScriptEngine::RefuseOnScriptThread(id ? id->c_str() : "")) {
        new (gen->GetAddressOfReturnLocation()) CScriptHandle();
        return;
    }
    new (gen->GetAddressOfReturnLocation()) CScriptHandle(engine->GetObjectById(id ? *id : std::string()));
}

} // namespace

CASAppScriptEngine::CASAppScriptEngine(Velk::Core::IMessageLog* log)
    : m_engine(log)
    , m_beginUpdate(this, &CASAppScriptEngine::BeginUpdate)
    , m_endUpdate(this, &CASAppScriptEngine::EndUpdate)
{
    // Content's engine: it writes nowhere until it knows the content's folder.
    m_engine.SetContentDataFolder(std::string());
}

void CASAppScriptEngine::SetContentFolder(const char* folder)
{
    m_engine.SetContentDataFolder(Velk::AppEngine::GUIActions::SkinDataFolderFor(folder ? folder : ""));
    m_engine.SetContentFolder(folder ? folder : "");
}

CASAppScriptEngine::~CASAppScriptEngine()
{
    // Script threads end before what they see goes; one still in a call is
    // not waited for.
    m_engine.EndScriptThreads();
    Disconnect();
    // The engine goes first: its global properties point into the sets.
    m_engine.Reset();
    ReleaseObjectSets(true);
}

void CASAppScriptEngine::ReleaseObjectSets(bool retiredToo)
{
    if (m_objectSet) {
        if (retiredToo)
            m_objectSet->Release();
        else
            m_retiredSets.push_back(m_objectSet);
        m_objectSet = nullptr;
    }
    if (retiredToo) {
        for (CASScriptObjectSet* set : m_retiredSets)
            set->Release();
        m_retiredSets.clear();
    }
}

bool CASAppScriptEngine::Init(const uint8_t* options)
{
    m_engine.EndScriptThreads();
    Disconnect();
    m_engine.Reset();
    ReleaseObjectSets(true);
    m_layouts.clear();
    m_rootMembers.clear();
    const bool jit = options ? options[0] != 0 : true;
    const bool gc = options ? options[1] != 0 : true;
    if (!m_engine.Init(nullptr, gc, jit))
        return false;
    asIScriptEngine* e = m_engine.GetEngine();
    using Registration = bool (*)(asIScriptEngine*, const char*, const char*);
    static const Registration kBaseTypes[] = {
        &RegisterObjectType,        &RegisterEventType,    &RegisterConstParamType,  &RegisterParamType,
        &RegisterConstCurveType,    &RegisterCurveType,    &RegisterConstSurfaceType, &RegisterSurfaceType,
        &RegisterConstPropertyType, &RegisterPropertyType, &RegisterConstGroupType,  &RegisterGroupType,
        &RegisterConstStringType,   &RegisterStringType,   &RegisterActionType,
    };
    bool ok = true;
    for (Registration registration : kBaseTypes)
        ok = registration(e, nullptr, kNamespace) && ok;
    e->RegisterGlobalFunction("ref@ getObjectById(const string &in)", asFUNCTION(ScriptGetObjectById), asCALL_GENERIC,
                              this);
    return ok;
}

void CASAppScriptEngine::Disconnect()
{
    // The model goes: its script threads end first, within a short bound
    // that waits for no compile or call under way (a thread still in one is
    // left the engine), so that taking the engine below waits for none.
    m_engine.EndScriptThreads();
    const Velk::AngelScriptEngine::CScriptExecutionLock::CHold hold(&m_engine.GetExecutionLock());
    m_built = false;
    for (CPendingCommand& pending : m_pending) {
        if (!pending.life.expired())
            pending.command->SetScript(nullptr, true);
    }
    m_pending.clear();
    if (m_objectSet)
        m_objectSet->DisconnectAll();
    m_dictionary = nullptr;
    m_objectCount = 0;
    m_rootMemberTypes.clear();
    m_collectionElementSizes.clear();
    m_objectClasses.clear();
    m_classSignatures.clear();
    m_userClasses.clear();
}

// Loading

bool CASAppScriptEngine::AddScriptFile(const char* path, Velk::Core::IMessageLog* log)
{
    return m_engine.AddScriptFile(path, log);
}

bool CASAppScriptEngine::AddScriptCode(const char* sectionName, const char* text, Velk::Core::IMessageLog* log,
                                       int lineOffset)
{
    return m_engine.AddScriptCode(sectionName, text, log, lineOffset);
}

bool CASAppScriptEngine::RequireLibrary(const char* name, Velk::Core::IMessageLog*)
{
    return m_engine.RequireLibrary(name);
}

std::string CASAppScriptEngine::ReplaceThis(const std::string& text, const std::string& name)
{
    if (name.empty())
        return text;
    std::string result;
    result.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    // Copies the text up to and including the end marker.
    const auto copyUntil = [&](const std::string& end) {
        const size_t at = text.find(end, i);
        const size_t stop = at == std::string::npos ? n : at + end.size();
        result.append(text, i, stop - i);
        i = stop;
    };
    while (i < n) {
        const char c = text[i];
        if (text.compare(i, 3, "\"\"\"") == 0) {
            result.append("\"\"\"");
            i += 3;
            copyUntil("\"\"\"");
        } else if (c == '"' || c == '\'') {
            // A literal, escapes included.
            result += c;
            ++i;
            while (i < n && text[i] != c) {
                if (text[i] == '\\' && i + 1 < n)
                    result += text[i++];
                result += text[i++];
            }
            if (i < n)
                result += text[i++];
        } else if (text.compare(i, 2, "//") == 0) {
            copyUntil("\n");
        } else if (text.compare(i, 2, "/*") == 0) {
            result.append("/*");
            i += 2;
            copyUntil("*/");
        } else if (text.compare(i, 4, "this") == 0 && (i == 0 || !IsWordCharacter(text[i - 1]))
                   && (i + 4 >= n || !IsWordCharacter(text[i + 4]))) {
            result += name;
            i += 4;
        } else if (IsWordCharacter(c)) {
            // The rest of a word never starts a "this".
            while (i < n && IsWordCharacter(text[i]))
                result += text[i++];
        } else {
            result += c;
            ++i;
        }
    }
    return result;
}

Velk::Core::ICommand* CASAppScriptEngine::CreateScriptCommand(const char* text, const char* thisName,
                                                              const char* sectionName, int lineNumber)
{
    auto* command = new CASCommand(nullptr, true, nullptr);
    command->SetLabel(thisName);
    const std::string name = thisName ? thisName : "";
    m_pending.push_back({name, ReplaceThis(text ? text : "", name), sectionName ? sectionName : "", lineNumber,
                         command, command->GetLifeToken()});
    return command;
}

bool CASAppScriptEngine::BuildScripts(Velk::Core::IMessageLog* log)
{
    // The action scripts compiled below are tried with the module's build:
    // one trial for the load.
    std::vector<Velk::AngelScriptEngine::CASEngine::SScriptText> texts;
    for (const CPendingCommand& pending : m_pending) {
        if (!pending.life.expired() && !pending.command->GetScript())
            texts.push_back({pending.text, pending.sectionName, pending.lineNumber});
    }
    if (!m_built) {
        m_built = true;
        if (!m_engine.BuildScripts(log, texts))
            return false;
    } else {
        m_engine.TryScripts(texts);
    }
    bool ok = true;
    for (CPendingCommand& pending : m_pending) {
        if (pending.life.expired() || pending.command->GetScript())
            continue;
        IASScript* script =
            m_engine.CompileScript(pending.text.c_str(), log, pending.sectionName.c_str(), pending.lineNumber);
        pending.command->SetScript(script, true);
        ok = ok && script != nullptr;
        pending.thisName.clear();
        pending.text.clear();
    }
    m_pending.clear();
    return ok;
}

bool CASAppScriptEngine::SetScriptObjectClass(const char* objectPathPattern, const char* className)
{
    if (!objectPathPattern || !className)
        return false;
    return m_objectClasses.emplace(objectPathPattern, className).second;
}

// The script model

std::unique_ptr<CASObjectTreeNode> CASAppScriptEngine::BuildTree(
    const Velk::Runtime::IConstDynamicObjectsDictionary& objects, bool useClasses) const
{
    auto root = std::make_unique<CASObjectTreeNode>();
    root->root = true;
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(objects.GetNames());
    if (!names)
        return root;
    for (names->Start(); !names->IsDone(); names->Next()) {
        const char* name = names->GetValue();
        if (name)
            AddObjectToTree(*root, name, objects.GetObject(name), useClasses);
    }
    return root;
}

void CASAppScriptEngine::AddObjectToTree(CASObjectTreeNode& root, const std::string& id,
                                         Velk::Runtime::IDynamicObject* object, bool useClasses) const
{
    CASObjectTreeNode* node = &root;
    std::string path;
    for (const std::string& piece : SplitIdentifier(id)) {
        const bool index = !piece.empty() && piece[0] == '[';
        if (index && piece.find(']') != piece.size() - 1)
            return; // a malformed index: the rest of the identifier is dropped
        path += index ? "[]" : (path.empty() ? piece : "." + piece);
        std::string className;
        if (useClasses) {
            const auto found = m_objectClasses.find(path);
            if (found != m_objectClasses.end())
                className = found->second;
        }
        CASObjectTreeNode::Children& children = index ? node->indexed : node->named;
        std::unique_ptr<CASObjectTreeNode>& child = children[index ? piece : MemberName(piece)];
        if (!child) {
            child = std::make_unique<CASObjectTreeNode>();
            child->className = className;
        }
        child->path = path;
        node = child.get();
    }
    node->object = object;
}

int CASAppScriptEngine::GenerateScriptType(CASObjectTreeNode& node, std::string& typeName,
                                           Velk::Core::IMessageLog* log)
{
    std::vector<CMember> members;
    for (auto& [name, child] : node.named) {
        if (!IsMemberName(m_engine.GetEngine(), name)) {
            if (!name.empty() && log)
                log->Log(1, (child->path + ": not a name scripts can use").c_str(), 0);
            continue;
        }
        std::string childType;
        const int count = GenerateScriptType(*child, childType, log);
        if (count != 0 && !childType.empty())
            members.push_back({count, childType, name});
    }
    // All elements share the type of the first one.
    std::string elementType;
    const int elementCount =
        node.indexed.empty() ? 0 : GenerateScriptType(*node.indexed.begin()->second, elementType, log);

    if (node.root) {
        int total = 0;
        for (const CMember& member : members) {
            total += member.count;
            m_rootMemberTypes[member.name] = member.typeName;
        }
        typeName.clear();
        return total;
    }

    int count = 1;
    const int kind = KindOf(node.object);
    const std::string base = GetKindTypeName(kind);
    std::string ns = kNamespace;
    std::string name = base;
    // A collection always gets a class: "Vk::Collection" is no type.
    if (!members.empty() || !elementType.empty() || kind == kCollectionKind) {
        if (kind == kCollectionKind && !elementType.empty() && !node.path.empty())
            m_collectionElementSizes[node.path] = elementCount;
        std::string signature = base + "{";
        if (kind == kCollectionKind && !elementType.empty())
            signature += elementType + "[];";
        for (const CMember& member : members)
            signature += member.typeName + " " + member.name + ";";
        signature += "}";

        const auto known = m_classSignatures.find(signature);
        if (known != m_classSignatures.end()) {
            name = known->second;
            for (const CMember& member : members)
                count += member.count;
        } else {
            name = "_" + base + "Class" + std::to_string(++m_classCounter);
            m_classSignatures[signature] = name;
            count = DeclareClass(name, ns.c_str(), kind, members, elementType);
        }

        if (!node.className.empty() && !IsFreeGlobalName(m_engine.GetEngine(), node.className, false)
            && !m_userClasses.count(node.className)) {
            if (log)
                log->Log(1, (node.className + ": not a class name scripts can use").c_str(), 0);
        } else if (!node.className.empty()) {
            const auto user = m_userClasses.find(node.className);
            if (user == m_userClasses.end()) {
                m_userClasses[node.className] = signature;
                DeclareClass(node.className, "", kind, members, elementType);
                name = node.className;
                ns.clear();
            } else if (user->second == signature) {
                name = node.className;
                ns.clear();
            } else if (log) {
                const std::string warning = node.path + " is incompatible with previous definition of "
                                            + node.className + ":\n" + signature + "\nvs\n" + user->second;
                log->Log(1, warning.c_str(), 0);
            }
        }
    }
    // A skin's class is named from the global namespace wherever it is
    // declared: inside ours, a bare name would find one of our own classes
    // spelled the same ("_ObjectClass3") and take it for the skin's.
    typeName = (ns.empty() ? "::" : ns + "::") + name;
    // The base types' layouts are known without declaration.
    if (members.empty() && elementType.empty() && kind != kCollectionKind)
        m_layouts.emplace(typeName, CLayout {kind, {}, {}});
    return count;
}

int CASAppScriptEngine::DeclareClass(const std::string& name, const char* ns, int kind,
                                     const std::vector<CMember>& members, const std::string& elementType)
{
    int count = 1;
    for (const CMember& member : members)
        count += member.count;
    // A name declared before on this engine keeps its first declaration,
    // whose layout the engine's type follows.
    const std::string fullName = (ns && *ns ? std::string(ns) : std::string()) + "::" + name;
    if (m_layouts.count(fullName))
        return count;
    asIScriptEngine* e = m_engine.GetEngine();
    RegisterKindType(e, kind, name.c_str(), ns, elementType.c_str());
    const std::string saved = e->GetDefaultNamespace() ? e->GetDefaultNamespace() : "";
    e->SetDefaultNamespace(ns);
    CLayout layout {kind, {}, elementType};
    const size_t proxySize = GetKindProxySize(kind);
    asITypeInfo* type = e->GetTypeInfoByName(name.c_str());
    // A member named as one of the type's methods cannot be declared.
    const auto isMethod = [type](const std::string& member) {
        for (asUINT i = 0; i < type->GetMethodCount(); ++i) {
            if (member == type->GetMethodByIndex(i)->GetName())
                return true;
        }
        return false;
    };
    for (const CMember& member : members) {
        if (!type || isMethod(member.name))
            continue;
        // A read-only handle: the slot holds no counted reference that a
        // script could give away.
        const std::string declaration = member.typeName + "@ const " + member.name;
        const size_t offset = proxySize + layout.members.size() * sizeof(void*);
        if (e->RegisterObjectProperty(name.c_str(), declaration.c_str(), int(offset)) >= 0)
            layout.members.emplace_back(member.name, member.typeName);
    }
    e->SetDefaultNamespace(saved.c_str());
    m_layouts[fullName] = std::move(layout);
    return count;
}

const CASAppScriptEngine::CLayout* CASAppScriptEngine::FindLayout(const std::string& typeName)
{
    const auto found = m_layouts.find(typeName);
    return found != m_layouts.end() ? &found->second : nullptr;
}

bool CASAppScriptEngine::PreCompileScriptModel(const Velk::AppEngine::IConstAppObjectsDictionary& objects,
                                               Velk::Core::IMessageLog* log)
{
    return PreCompileScriptModel(static_cast<const Velk::Runtime::IConstDynamicObjectsDictionary&>(objects), log);
}

bool CASAppScriptEngine::BuildScriptModel(const Velk::AppEngine::IConstAppObjectsDictionary& objects,
                                          Velk::Core::IMessageLog* log)
{
    return BuildScriptModel(static_cast<const Velk::Runtime::IConstDynamicObjectsDictionary&>(objects), log);
}

bool CASAppScriptEngine::PreCompileScriptModel(const Velk::Runtime::IConstDynamicObjectsDictionary& objects,
                                               Velk::Core::IMessageLog* log)
{
    const Velk::AngelScriptEngine::CScriptExecutionLock::CHold hold(&m_engine.GetExecutionLock());
    std::unique_ptr<CASObjectTreeNode> root = BuildTree(objects, true);
    std::string typeName;
    m_objectCount = GenerateScriptType(*root, typeName, log);
    return true;
}

bool CASAppScriptEngine::BuildScriptModel(const Velk::Runtime::IConstDynamicObjectsDictionary& objects,
                                          Velk::Core::IMessageLog* log)
{
    const Velk::AngelScriptEngine::CScriptExecutionLock::CHold hold(&m_engine.GetExecutionLock());
    m_dictionary = &objects;
    std::unique_ptr<CASObjectTreeNode> root = BuildTree(objects, true);
    ReleaseObjectSets(false);
    m_objectSet = new CASScriptObjectSet(size_t(std::max(m_objectCount, 0)));
    m_objectSet->SetInitialised(true);
    m_objectSet->SetRoot(CreateScriptObjects(*root, *m_objectSet, log));
    m_rootMemberTypes.clear();
    m_objectClasses.clear();
    m_classSignatures.clear();
    m_userClasses.clear();
    return true;
}

void* CASAppScriptEngine::CreateScriptObjects(CASObjectTreeNode& root, CASScriptObjectSet& set,
                                              Velk::Core::IMessageLog* log)
{
    auto** array = static_cast<void**>(set.NewBlock(root.named.size() * sizeof(void*)));
    m_rootMembers.clear();
    size_t i = 0;
    for (auto& [name, child] : root.named) {
        const auto type = m_rootMemberTypes.find(name);
        void* block = nullptr;
        if (!name.empty() && type != m_rootMemberTypes.end())
            block = CreateNodeObjects(*child, type->second, set, log);
        if (block) {
            const std::string declaration = type->second + " " + name;
            if (!IsFreeGlobalName(m_engine.GetEngine(), name)
                || m_engine.GetEngine()->RegisterGlobalProperty(declaration.c_str(), block) < 0) {
                if (log)
                    log->Log(0, (declaration + ": cannot create script object;").c_str(), 0);
            } else {
                m_rootMembers.push_back({name, type->second, block});
            }
        }
        array[i++] = block;
    }
    return array;
}

void* CASAppScriptEngine::CreateNodeObjects(CASObjectTreeNode& node, const std::string& typeName,
                                            CASScriptObjectSet& set, Velk::Core::IMessageLog* log)
{
    const CLayout* layout = FindLayout(typeName);
    if (!layout)
        return nullptr;
    const int kind = KindOf(node.object);
    if (kind != layout->kind) {
        // The object changed its kind since the classes were declared: its
        // script type would not fit it.
        if (log)
            log->Log(1, (node.path + ": cannot create script object of type " + typeName).c_str(), 0);
        return nullptr;
    }
    void* block = set.NewBlock(GetKindProxySize(kind) + layout->members.size() * sizeof(void*));
    Velk::Runtime::IDynamicObject* object = node.object;
    namespace Faces = Velk::DataModel::ModelFaces;
    CASProxyBase* proxy = nullptr;
    switch (kind) {
    case kParamKind:
        proxy = new (block) CASCaptureParamProxy(set, Face<Faces::IParam>(object, kind), kind);
        break;
    case kConstParamKind:
        proxy = new (block) CASConstCaptureParamProxy(set, Face<const Faces::IConstParam>(object, kind), kind);
        break;
    case kStringKind:
        proxy = new (block) CASCaptureStringProxy(set, Face<Faces::IString>(object, kind), kind);
        break;
    case kConstStringKind:
        proxy =
            new (block) CASConstCaptureStringProxy(set, Face<const Faces::IConstString>(object, kind), kind);
        break;
    case kCurveKind:
        proxy = new (block) CASCaptureCurveProxy(set, Face<Faces::ICurve>(object, kind), kind);
        break;
    case kConstCurveKind:
        proxy = new (block) CASConstCaptureCurveProxy(set, Face<const Faces::IConstCurve>(object, kind), kind);
        break;
    case kSurfaceKind:
        proxy = new (block) CASCaptureSurfaceProxy(set, Face<Faces::ISurface>(object, kind), kind);
        break;
    case kConstSurfaceKind:
        proxy =
            new (block) CASConstCaptureSurfaceProxy(set, Face<const Faces::IConstSurface>(object, kind), kind);
        break;
    case kPropertyKind:
        proxy = new (block) CASCaptureCustomPropertyProxy(set, object);
        break;
    case kConstPropertyKind:
        proxy = new (block) CASConstCaptureCustomPropertyProxy(set, object);
        break;
    case kGroupKind:
        proxy = new (block) CASObjectsGroupProxy(set, object, Face<Velk::DataModel::IObjectsGroup>(object, kind),
                                                 *this, m_engine.GetEngine()->GetTypeInfoByDecl("array<string>"));
        break;
    case kConstGroupKind:
        proxy = new (block)
            CASConstObjectsGroupProxy(set, object, Face<const Velk::DataModel::IConstObjectsGroup>(object, kind), *this,
                                      m_engine.GetEngine()->GetTypeInfoByDecl("array<string>"));
        break;
    case kActionKind:
        proxy = new (block) CASConstActionProxy(set, Face<Velk::DataModel::Objects::IConstAction>(object, kind));
        break;
    case kCollectionKind: {
        const auto size = m_collectionElementSizes.find(node.path);
        proxy = new (block) CASCollectionProxy(set, Face<Velk::DataModel::IConstCollection>(object, kind),
                                               size != m_collectionElementSizes.end() ? size->second : 0,
                                               &m_beginUpdate, &m_endUpdate, &m_engine.GetExecutionLock());
        UpdateElements(node, *layout, block, log, false);
        break;
    }
    case kEventKind:
        proxy = new (block) CASEventProviderProxy(set, Face<Velk::Core::IEventProvider>(object, kind));
        break;
    default:
        proxy = new (block) CASProxyBase(set, kObjectKind);
        break;
    }
    proxy->SetName(node.path);
    auto** slots = reinterpret_cast<void**>(static_cast<char*>(block) + GetKindProxySize(kind));
    for (size_t i = 0; i < layout->members.size(); ++i) {
        const auto child = node.named.find(layout->members[i].first);
        slots[i] = child != node.named.end() ? CreateNodeObjects(*child->second, layout->members[i].second, set, log)
                                            : nullptr;
    }
    return block;
}

void CASAppScriptEngine::UpdateElements(CASObjectTreeNode& node, const CLayout& layout, void* block,
                                        Velk::Core::IMessageLog* log, bool refresh)
{
    auto* proxy = static_cast<CASCollectionProxy*>(block);
    const int before = proxy->GetCount();
    proxy->SetCount(int(node.indexed.size()));
    // Indexes beyond the collection itself make no elements: a hostile
    // identifier cannot make the list grow without bound.
    const auto* collection =
        node.object ? Face<const Velk::DataModel::IConstCollection>(node.object, kCollectionKind) : nullptr;
    const int limit = std::max(int(node.indexed.size()), collection ? int(collection->GetCount()) : 0);
    for (auto& [key, child] : node.indexed) {
        const int n = ParseIndex(key);
        if (n < 0 || n >= limit)
            continue;
        if (n >= proxy->GetCount())
            proxy->SetCount(n + 1);
        CASScriptObjectSet* element = proxy->GetElement(n);
        if (refresh && n < before && element->IsInitialised()) {
            RefreshScriptObjects(*child, layout.elementType, element->GetRoot(), log);
        } else {
            element->SetInitialised(true);
            element->SetRoot(CreateNodeObjects(*child, layout.elementType, *element, log));
        }
    }
}

void CASAppScriptEngine::RefreshScriptObjects(CASObjectTreeNode& node, const std::string& typeName, void* block,
                                              Velk::Core::IMessageLog* log)
{
    const CLayout* layout = FindLayout(typeName);
    if (!layout || !block)
        return;
    if (layout->kind == kCollectionKind && KindOf(node.object) == kCollectionKind)
        UpdateElements(node, *layout, block, log, true);
    auto** slots = reinterpret_cast<void**>(static_cast<char*>(block) + GetKindProxySize(layout->kind));
    for (size_t i = 0; i < layout->members.size(); ++i) {
        const auto child = node.named.find(layout->members[i].first);
        if (child != node.named.end() && slots[i])
            RefreshScriptObjects(*child->second, layout->members[i].second, slots[i], log);
    }
}

void CASAppScriptEngine::BeginUpdate()
{
    ++m_updateDepth;
}

void CASAppScriptEngine::EndUpdate()
{
    if (m_updateDepth > 0)
        --m_updateDepth;
    if (m_updateDepth != 0 || !m_dictionary)
        return;
    const Velk::AngelScriptEngine::CScriptExecutionLock::CHold hold(&m_engine.GetExecutionLock());
    std::unique_ptr<CASObjectTreeNode> root = BuildTree(*m_dictionary, false);
    for (const CRootMember& member : m_rootMembers) {
        const auto child = root->named.find(member.name);
        if (child != root->named.end())
            RefreshScriptObjects(*child->second, member.typeName, member.block, m_engine.GetMessageLog());
    }
}

// Look-ups

CScriptHandle CASAppScriptEngine::GetObjectById(const std::string& id)
{
    asIScriptEngine* e = m_engine.GetEngine();
    if (!e || id.empty())
        return CScriptHandle();
    const std::vector<std::string> pieces = SplitIdentifier(id);
    const int index = e->GetGlobalPropertyIndexByName(MemberName(pieces[0]).c_str());
    if (index < 0)
        return CScriptHandle();
    int typeId = 0;
    void* object = nullptr;
    if (e->GetGlobalPropertyByIndex(asUINT(index), nullptr, nullptr, &typeId, nullptr, nullptr, &object) < 0)
        return CScriptHandle();
    for (size_t p = 1; p < pieces.size() && object; ++p) {
        asITypeInfo* type = e->GetTypeInfoById(typeId);
        if (!type)
            return CScriptHandle();
        const std::string member = MemberName(pieces[p]);
        bool found = false;
        for (asUINT i = 0; i < type->GetPropertyCount() && !found; ++i) {
            const char* name = nullptr;
            int propertyTypeId = 0;
            int offset = 0;
            type->GetProperty(i, &name, &propertyTypeId, nullptr, nullptr, &offset);
            if (name && member == name) {
                found = true;
                typeId = propertyTypeId;
                object = *reinterpret_cast<void**>(static_cast<char*>(object) + offset);
            }
        }
        if (!found)
            return CScriptHandle();
    }
    if (!object || !(typeId & (asTYPEID_MASK_OBJECT | asTYPEID_OBJHANDLE)))
        return CScriptHandle();
    return CScriptHandle(object, e->GetTypeInfoById(typeId & ~asTYPEID_OBJHANDLE));
}

CScriptHandle CASAppScriptEngine::GetObjectByModelObject(const Velk::Runtime::IDynamicObject* object)
{
    if (!m_dictionary || !object)
        return CScriptHandle();
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(m_dictionary->GetNames());
    for (names->Start(); !names->IsDone(); names->Next()) {
        const char* name = names->GetValue();
        if (name && m_dictionary->GetObject(name) == object)
            return GetObjectById(name);
    }
    return CScriptHandle();
}

Velk::Runtime::IDynamicObject* CASAppScriptEngine::FindModelObject(const char* id) const
{
    return m_dictionary && id ? m_dictionary->GetObject(id) : nullptr;
}

// Factory

Velk::AppEngine::IAppScriptEngine* CASAppScriptEngineFactory::Create(const uint8_t* options)
{
    auto engine = std::make_unique<CASAppScriptEngine>();
    if (!engine->Init(options))
        return nullptr;
    engine->RequireLibrary("Vk::GUI", nullptr);
    return engine.release();
}

namespace {

CASAppScriptEngineFactory g_factory;
// The skin models of the process make their script engines here.
const bool g_installed = (Velk::AppEngine::SetAppScriptEngineFactory(&g_factory), true);

} // namespace

} // namespace Velk::AppEngineAngelScript
