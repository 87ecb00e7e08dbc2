#pragma once

#include "appengine/parser/CDefineParser.h"
#include "appengine/parser/CTemplateParser.h"
#include "appengine/parser/IParserElementHandler.h"
#include "appengine/parser/ISkinParserScriptEngine.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/containers/CCharString.h"
#include "core/events/TIArgReturnCommand.h"
#include "core/events/TIReturnCommand.h"
#include "core/utilities/TCharKeyMap.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velk::Core {
class IMessageLog;
}

namespace Velk::AppEngine {

class CSkinParserContext;
class CContentLoadBudget;

// Reads VUIML (a skin file, a model file or a text) with a SAX2 reader,
// pre-processes every element (directives, aliases, variables, templates,
// repeats, recorded content) and hands what remains to the start and end
// commands registered by element name. One load at a time, on one thread.
class CSkinParser : public virtual IParserElementHandler
{
public:
    using StartCommand = Velk::Core::TIArgReturnCommand<bool, const Velk::Containers::IConstNamedAttributes&>;
    using EndCommand = Velk::Core::TIReturnCommand<bool>;

    // Ceilings that keep a hostile skin from nesting or expanding without end.
    // Files and texts read inside one another (INCLUDE, INCLUDE_ONCE, "content").
    static constexpr int kMaxIncludeDepth = 32;
    // Aliases followed from one element name to its final base type.
    static constexpr int kMaxAliasChain = 32;
    // Live instances of one template.
    static constexpr int kMaxTemplateInstances = 128;
    // Iterations of one REPEAT (count or index list items).
    static constexpr int kMaxRepeatCount = 100000;
    // Entity references the XML reader expands in one document.
    static constexpr unsigned kMaxEntityExpansions = 1000;

    explicit CSkinParser(Velk::Core::IMessageLog* log = nullptr);
    ~CSkinParser() override;
    CSkinParser(const CSkinParser&) = delete;
    CSkinParser& operator=(const CSkinParser&) = delete;

    // When set, an element without start command is reported as skipped.
    bool ReportUnknownTags = true;

    bool ParseFile(const char* path);
    bool ParseString(const char* text);

    // Destroys every registered command and registers the directives again.
    virtual void Reset();
    // Take the command in every case: a previous command of the name is
    // destroyed; with a null name the new command is destroyed and the result
    // is false.
    bool SetElementStartHandler(const char* name, StartCommand* command);
    bool SetElementEndHandler(const char* name, EndCommand* command);
    bool HasElementStartHandler(const char* name) const;
    void RegisterBuiltInHandlers();

    void SetRootElement(const char* name) { m_rootElement = name; }
    const char* GetRootElement() const { return m_rootElement.GetString(); }
    const char* GetCurrentElementName() const { return m_currentElement.GetString(); }
    const char* GetCurrentFilePath() const { return m_currentFile.GetString(); }
    // The current file, and with it "_FILE_" and "_DIR_".
    void SetCurrentFile(const char* path);
    int GetCurrentLineNumber() const;
    const char* GetSkinDirectory() const { return m_skinDirectory.GetString(); }
    void SetSkinDirectory(const char* path) { m_skinDirectory = path; }
    int GetElementDepth() const { return m_depth; }
    // The ceiling of elements of a load this parser starts (the load budget's
    // unless set).
    void SetReplayLimit(int64_t limit) { m_replayLimit = limit; }

    // Cached per path for the parser's life: true for an existing regular file.
    bool FileExists(const char* path);

    // Variables (system constants, "_FILE_", "_DIR_", VARIABLE and
    // LOCAL_VARIABLE definitions).
    void SetVariable(const char* name, const char* value) { m_variables.SetValue(name, value); }
    const Velk::Containers::IConstNamedAttributes& GetVariables() const { return m_variables; }
    // The script text with the parameters of the open template and repeat
    // instances, then the variables, substituted; a new text (delete[]).
    char* ExpandText(const char* text) const;

    // Content recording for collections: from the start to the stop, elements
    // that reach dispatch are also recorded (after substitution). Stop hands
    // back the recorded tree (owned by the caller, null when nothing was
    // recording) and the attributes given to Start. The parser owns those
    // attributes until the stop hands them back (a parse that ends before
    // the element's end frees them; so does a start while recording).
    void StartRecordingContent(const Velk::Containers::IConstNamedAttributes* attributes);
    IParsedTemplate* StopRecordingContent(const Velk::Containers::IConstNamedAttributes*& attributes);

    // Snapshots: bit 1 file and skin folder, 2 variables, 4 templates, 8 aliases.
    CSkinParserContext* CreateContextSnapshot(int flags) const;
    void ApplyContextSnapshot(const CSkinParserContext& snapshot);

    const CDefineParser& GetDefines() const { return m_defines; }
    const CTemplateParser& GetTemplates() const { return m_templates; }

    Velk::Core::IMessageLog* GetMessageLog() const { return m_log; }
    // The AND of every element result and XML error of the current parse.
    bool GetSuccess() const { return m_success; }
    void ResetSuccess() { m_success = true; }

    // Attribute readers that need the skin folder, the file cache, the line
    // or the log. New texts (delete[]) or null.
    char* ResolveFileAttributeWithSuffix(const Velk::Containers::IConstNamedAttributes& attributes, const char* name,
                                         const char* suffix, const char* fileSuffix);
    char* ResolveStateFile(const Velk::Containers::IConstNamedAttributes& attributes,
                           const std::vector<const char*>& parts);
    char* ResolveStateFileWithExtraParts(const Velk::Containers::IConstNamedAttributes& attributes,
                                         const std::vector<const char*>& parts,
                                         const std::vector<const char*>& extraParts);
    bool ReadDoubleAttributeOrFormula(const Velk::Containers::IConstNamedAttributes& attributes, const char* name,
                                      double& value);
    bool ReadIntAttributeOrFormula(const Velk::Containers::IConstNamedAttributes& attributes, const char* name,
                                   int& value);

    // IParserElementHandler: the element pipeline. A null attribute set reads
    // as an empty one.
    bool StartElement(const char* name, const Velk::Containers::IConstNamedAttributes* attributes) override;
    bool EndElement(const char* name) override;

    // The dispatch to the registered commands.
    virtual bool HandleElementStart(const char* name, const Velk::Containers::IConstNamedAttributes& attributes,
                                    bool& handled);
    virtual bool HandleElementEnd(const char* name, bool& handled);

protected:
    void Log(int type, const char* text) const;

private:
    class CXmlHandler;
    friend class CXmlHandler;
    struct SXmlRead;
    struct SLocalVariable
    {
        int depth;
        std::string name;
    };

    // Directives
    bool OnInclude(const Velk::Containers::IConstNamedAttributes& attributes);
    bool OnIncludeOnce(const Velk::Containers::IConstNamedAttributes& attributes);
    bool OnReturnTrue();
    bool OnDefineStart(const Velk::Containers::IConstNamedAttributes& attributes);
    bool OnDefineEnd();
    bool OnUndefineStart(const Velk::Containers::IConstNamedAttributes& attributes);
    bool OnUndefineEnd();
    bool OnTemplateStart(const Velk::Containers::IConstNamedAttributes& attributes);
    bool OnTemplateEnd();
    bool OnTemplateUnload(const Velk::Containers::IConstNamedAttributes& attributes);
    bool OnVariable(const Velk::Containers::IConstNamedAttributes& attributes);
    bool OnLocalVariable(const Velk::Containers::IConstNamedAttributes& attributes);
    bool OnRepeatStart(const Velk::Containers::IConstNamedAttributes& attributes);
    bool OnRepeatEnd();

    void BeginParse();
    bool EndParse();
    bool ParseSingleFile(const char* path);
    bool ParseXmlText(const char* text);
    // Reads a file below the load's readable folders (no link followed) into
    // text, within the load's budgets; false when refused (logged).
    bool ReadConfinedFile(const std::string& path, std::string& text);
    // True when a build-time script may be read (charged as a document).
    bool IsReadableScript(const std::string& path);
    // Runs a reader over one document; name is the file's path or empty.
    bool ReadDocument(const std::string& data, const char* name);
    // The budget of the load running, or one of the parser's own outside a load.
    Velk::AppEngine::CContentLoadBudget& Budget();
    // Ends the load: everything after is skipped; the reason logged once.
    void StopLoad(int kind);
    void SetSystemConstants();
    void PopLocalVariables();
    void ResetRepeat();
    ISkinParserScriptEngine* GetScriptEngine();
    char* DerivedStateFile(const Velk::Containers::IConstNamedAttributes& attributes,
                           const std::vector<const char*>& parts);

    bool StartElementAt(const char* name, Velk::Containers::CNamedAttributes& attributes, int aliasDepth);
    bool EndElementAt(const char* name, int aliasDepth);
    bool InstantiateTemplate(const char* name, IParsedTemplate& tree,
                             const Velk::Containers::IConstNamedAttributes& attributes);
    bool RunInstance(IParsedTemplateInstance& instance);
    // Variables substituted in every value; false (values unchanged) when one
    // would grow past the ceiling (reported).
    void SubstituteVariables(Velk::Containers::CNamedAttributes& attributes);
    // Whether an element must be skipped: a load budget is spent, or a
    // replay nests too deep. Starts charge the load's element budget.
    bool SkipStart(const Velk::Containers::CNamedAttributes* attributes);
    bool SkipEnd();

    // XML callbacks
    void OnXmlStart(const char* name, Velk::Containers::CNamedAttributes& attributes);
    void OnXmlEnd(const char* name);
    void OnXmlMessage(int kind, int line, const char* message);
    const char* GetRelativeFileName(Velk::Core::CCharString& buffer) const;

    Velk::CoreUtilities::TCharKeyMap<StartCommand*> m_startHandlers;
    Velk::CoreUtilities::TCharKeyMap<EndCommand*> m_endHandlers;
    CDefineParser m_defines;
    CTemplateParser m_templates;
    Velk::Containers::CNamedAttributes m_variables;
    Velk::Core::CCharString m_skinDirectory;
    Velk::Core::CCharString m_currentFile;
    Velk::CoreUtilities::TCharKeyMap<bool> m_fileCache;
    Velk::Core::IMessageLog* m_log;
    bool m_success = true;
    Velk::Core::CCharString m_currentElement;
    bool m_rootSeen = false;

    CTemplateParser m_repeatRecorder;
    int m_repeatCount = 0;
    int m_repeatStart = 0;
    Velk::Core::CCharString m_repeatIndexList;
    Velk::Core::CCharString m_repeatIndexName;
    bool m_repeatRecording = false;

    std::unique_ptr<CTemplateParser> m_contentRecorder;
    std::unique_ptr<const Velk::Containers::IConstNamedAttributes> m_contentAttributes;
    int m_recordedDepth = 0;

    bool m_defineMode = false;
    bool m_undefineMode = false;
    bool m_templateMode = false;

    SXmlRead* m_read = nullptr;
    Velk::Core::CCharString m_rootElement;
    std::set<std::string> m_includedOnce;
    std::deque<IParsedTemplateInstance*> m_templateElements;
    std::vector<IParsedTemplateInstance*> m_activeInstances;
    int m_depth = 0;
    std::deque<SLocalVariable> m_localVariables;
    std::unique_ptr<ISkinParserScriptEngine> m_scriptEngine;
    bool m_scriptEngineReady = false;

    // Hardening state
    int m_includeDepth = 0;
    int m_replaying = 0;
    int64_t m_replayLimit = -1;
    bool m_stopped = false;
    Velk::AppEngine::CContentLoadBudget* m_budget = nullptr;
    std::unique_ptr<Velk::AppEngine::CContentLoadBudget> m_idleBudget;
    // Elements nested beyond the depth budget are reported once per parse.
    bool m_elementsTooDeep = false;
    // Includes refused for their depth are reported once per parse: a file
    // that includes itself many times would fill the log.
    bool m_includeTooDeep = false;
    int m_skippedOpen = 0;
    std::vector<int> m_refusedDepths;
};

} // namespace Velk::AppEngine
