#pragma once

#include "appengine/model/IAppScriptEngine.h"
#include "appengine/model/IScriptSystemAccess.h"
#include "core/events/TCommand.h"
#include "script/engine/CASEngine.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace AngelScript {
class CScriptHandle;
}

namespace Velk::Runtime {
class IConstDynamicObjectsDictionary;
class IDynamicObject;
} // namespace Velk::Runtime

namespace Velk::AngelScriptEngine {
class CASCommand;
}

namespace Velk::AppEngineAngelScript {

class CASScriptObjectSet;

// One node of the tree that a skin model's identifiers make: a.b[2].c is the
// member a, its member b, b's element [2] and its member c. Members and
// elements are ordered by byte value.
struct CASObjectTreeNode
{
    using Children = std::map<std::string, std::unique_ptr<CASObjectTreeNode>>;

    Children named;
    Children indexed;
    Velk::Runtime::IDynamicObject* object = nullptr;
    // The identifier with every index written "[]".
    std::string path;
    std::string className;
    bool root = false;
};

// The script engine of a skin: it loads the skin's scripts, turns the script
// text of skin actions into commands, and declares every object of the skin
// model to scripts under its identifier, as a proxy that refuses access once
// the model is gone.
class CASAppScriptEngine : public virtual Velk::AppEngine::IAppScriptEngine,
                           public virtual Velk::AppEngine::IScriptSystemAccess
{
public:
    explicit CASAppScriptEngine(Velk::Core::IMessageLog* log = nullptr);
    ~CASAppScriptEngine() override;
    CASAppScriptEngine(const CASAppScriptEngine&) = delete;
    CASAppScriptEngine& operator=(const CASAppScriptEngine&) = delete;

    // options: { JIT enabled, automatic garbage collection }, or null for both on.
    bool Init(const uint8_t* options);

    // IDisconnect
    void Disconnect() override;
    // IScriptLoader
    bool AddScriptFile(const char* path, Velk::Core::IMessageLog* log) override;
    bool AddScriptCode(const char* sectionName, const char* text, Velk::Core::IMessageLog* log,
                       int lineOffset) override;
    bool RequireLibrary(const char* name, Velk::Core::IMessageLog* log) override;
    Velk::Core::ICommand* CreateScriptCommand(const char* text, const char* thisName, const char* sectionName,
                                              int lineNumber) override;
    bool BuildScripts(Velk::Core::IMessageLog* log) override;
    // IAppScriptEngine
    bool SetScriptObjectClass(const char* objectPathPattern, const char* className) override;
    bool PreCompileScriptModel(const Velk::AppEngine::IConstAppObjectsDictionary& objects,
                               Velk::Core::IMessageLog* log) override;
    void SetRunMessageLog(Velk::Core::IMessageLog* log) override { m_engine.SetMessageLog(log); }
    // Without system access its scripts write only in the data folder of
    // the content in folder (nowhere before it is told one).
    void SetContentFolder(const char* folder) override;
    bool BuildScriptModel(const Velk::AppEngine::IConstAppObjectsDictionary& objects,
                          Velk::Core::IMessageLog* log) override;

    // The same on any objects dictionary.
    bool PreCompileScriptModel(const Velk::Runtime::IConstDynamicObjectsDictionary& objects,
                               Velk::Core::IMessageLog* log);
    bool BuildScriptModel(const Velk::Runtime::IConstDynamicObjectsDictionary& objects, Velk::Core::IMessageLog* log);

    // A generic handle to the script object of an identifier, or a null one.
    AngelScript::CScriptHandle GetObjectById(const std::string& id);
    // The script object of the identifier under which the dictionary holds
    // the model object.
    AngelScript::CScriptHandle GetObjectByModelObject(const Velk::Runtime::IDynamicObject* object);
    // The model object of an identifier in the current dictionary, or null.
    Velk::Runtime::IDynamicObject* FindModelObject(const char* id) const;

    // "this" as a whole word of text replaced by the name; text unchanged
    // for an empty name.
    static std::string ReplaceThis(const std::string& text, const std::string& name);

    Velk::AngelScriptEngine::CASEngine& GetEngine() { return m_engine; }
    // IScriptSystemAccess
    bool SetSystemAccess(bool allowed) override
    {
        const bool previous = m_engine.HasSystemAccess();
        m_engine.SetSystemAccess(allowed);
        return previous;
    }
    bool HasSystemAccess() const override { return m_engine.HasSystemAccess(); }
    int GetObjectCount() const { return m_objectCount; }

private:
    struct CMember
    {
        int count;
        std::string typeName;
        std::string name;
    };
    struct CPendingCommand
    {
        std::string thisName;
        std::string text;
        std::string sectionName;
        int lineNumber;
        Velk::AngelScriptEngine::CASCommand* command;
        std::weak_ptr<void> life;
    };
    // A top-level object published as a global property.
    struct CRootMember
    {
        std::string name;
        std::string typeName;
        void* block;
    };
    // What a script type looks like in memory: the kind of its proxy and
    // its members (name and type), one handle each after the proxy.
    struct CLayout
    {
        int kind = 0;
        std::vector<std::pair<std::string, std::string>> members;
        std::string elementType;
    };

    std::unique_ptr<CASObjectTreeNode> BuildTree(const Velk::Runtime::IConstDynamicObjectsDictionary& objects,
                                                 bool useClasses) const;
    void AddObjectToTree(CASObjectTreeNode& root, const std::string& id, Velk::Runtime::IDynamicObject* object,
                         bool useClasses) const;
    int GenerateScriptType(CASObjectTreeNode& node, std::string& typeName, Velk::Core::IMessageLog* log);
    int DeclareClass(const std::string& name, const char* ns, int kind, const std::vector<CMember>& members,
                     const std::string& elementType);
    const CLayout* FindLayout(const std::string& typeName);
    void* CreateScriptObjects(CASObjectTreeNode& root, CASScriptObjectSet& set, Velk::Core::IMessageLog* log);
    void* CreateNodeObjects(CASObjectTreeNode& node, const std::string& typeName, CASScriptObjectSet& set,
                            Velk::Core::IMessageLog* log);
    void UpdateElements(CASObjectTreeNode& node, const CLayout& layout, void* block, Velk::Core::IMessageLog* log,
                        bool refresh);
    void RefreshScriptObjects(CASObjectTreeNode& node, const std::string& typeName, void* block,
                              Velk::Core::IMessageLog* log);
    void ReleaseObjectSets(bool retiredToo);

    void BeginUpdate();
    void EndUpdate();

    int m_classCounter = 0;
    std::unordered_map<std::string, std::string> m_rootMemberTypes;
    std::unordered_map<std::string, int> m_collectionElementSizes;
    std::unordered_map<std::string, std::string> m_objectClasses;
    std::unordered_map<std::string, std::string> m_classSignatures;
    std::unordered_map<std::string, std::string> m_userClasses;
    // Layouts of the types declared on the current engine.
    std::unordered_map<std::string, CLayout> m_layouts;
    std::vector<CRootMember> m_rootMembers;
    Velk::AngelScriptEngine::CASEngine m_engine;
    CASScriptObjectSet* m_objectSet = nullptr;
    // Sets whose blocks are still registered as global properties of the
    // engine: they stay until the engine goes.
    std::vector<CASScriptObjectSet*> m_retiredSets;
    int m_objectCount = 0;
    const Velk::Runtime::IConstDynamicObjectsDictionary* m_dictionary = nullptr;
    Velk::Core::TCommand<CASAppScriptEngine> m_beginUpdate;
    Velk::Core::TCommand<CASAppScriptEngine> m_endUpdate;
    int m_updateDepth = 0;
    std::vector<CPendingCommand> m_pending;
    bool m_built = false;
};

// Makes application script engines; installed at start-up as the process's
// factory of skin script engines.
class CASAppScriptEngineFactory : public Velk::AppEngine::IAppScriptEngineFactory
{
public:
    Velk::AppEngine::IAppScriptEngine* Create(const uint8_t* options) override;
};

} // namespace Velk::AppEngineAngelScript
