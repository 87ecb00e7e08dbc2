#include "appengine/parser/CSkinParser.h"

#include "appengine/access/ContentBudgets.h"
#include "appengine/access/ContentFolders.h"
#include "appengine/parser/CContentLoadBudget.h"
#include "appengine/parser/CSkinParserContext.h"
#include "appengine/parser/CTemplateNode.h"
#include "appengine/parser/ISkinParserScriptEngine.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/parser/SubstituteNames.h"
#include "appengine/parser/XmlDocumentReader.h"
#include "core/events/TArgReturnCommand.h"
#include "core/events/TReturnCommand.h"
#include "core/files/CFilePath.h"
#include "core/files/ConfinedFiles.h"
#include "core/files/FileSystem.h"
#include "core/serialization/IMessageLog.h"
#include "core/serialization/XmlMarkupScan.h"
#include "core/utilities/CLocale.h"
#include "core/utilities/DoubleToString.h"
#include "core/utilities/StringFunctions.h"
#include "math/formula/FormulaBuilders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace Velk::AppEngine {

using Velk::Containers::CNamedAttributes;
using Velk::Containers::IConstNamedAttributes;
using Velk::CoreUtilities::StringEquals;

namespace {

// Texts of the formula readers and VARIABLE.
std::string IntText(long long value)
{
    return std::to_string(value);
}

// A number that a 32-bit integer holds exactly, written as that integer;
// any other finite number in general notation with 20 digits.
std::string FormulaValueText(double x)
{
    if (x >= -2147483648.0 && x <= 2147483647.0 && x == double(int32_t(x)))
        return IntText(int32_t(x));
    Velk::Core::CCharString text;
    Velk::CoreUtilities::DoubleToString(&x, text);
    return text.GetString();
}

bool EvaluateFormula(const char* text, double& value)
{
    std::unique_ptr<Velk::Math::IConstant> formula(BuildConstantFormula(text));
    if (!formula)
        return false;
    value = formula->Evaluate();
    return true;
}

const char* ValueOr(const IConstNamedAttributes& attributes, const char* name, const char* fallback)
{
    const char* value = attributes.GetValue(name);
    return value ? value : fallback;
}

} // namespace

// ------------------------------------------------------------ XML reading

struct CSkinParser::SXmlRead
{
    const IXmlLineSource* lines = nullptr;
};

// Receives the XML module's events for one document and hands them to the parser.
class CSkinParser::CXmlHandler final : public IXmlDocumentSink
{
public:
    CXmlHandler(CSkinParser& parser, SXmlRead& read) : m_parser(parser), m_read(read) {}

    void OnXmlStart(const char* name, const char* const* attributes, size_t count) override
    {
        CNamedAttributes set;
        for (size_t i = 0; i < count; ++i)
            set.SetValue(attributes[2 * i], attributes[2 * i + 1]);
        m_parser.OnXmlStart(name, set);
    }
    void OnXmlEnd(const char* name) override { m_parser.OnXmlEnd(name); }
    void OnXmlMessage(int kind, int line, const char* message) override { m_parser.OnXmlMessage(kind, line, message); }
    void SetLineSource(const IXmlLineSource* lines) override { m_read.lines = lines; }

private:
    CSkinParser& m_parser;
    SXmlRead& m_read;
};

// ------------------------------------------------------------ construction

CSkinParser::CSkinParser(Velk::Core::IMessageLog* log)
    : m_defines(log)
    , m_templates("TEMPLATE", "TEMPLATE_INNER_CONTENT", log)
    , m_log(log)
    , m_repeatRecorder("REPEAT", "", nullptr)
{
    RegisterBuiltInHandlers();
}

CSkinParser::~CSkinParser()
{
    for (IParsedTemplateInstance* instance : m_templateElements)
        delete instance;
    m_templateElements.clear();
    for (auto& entry : m_startHandlers)
        delete entry.second;
    for (auto& entry : m_endHandlers)
        delete entry.second;
    if (m_scriptEngine)
        m_scriptEngine->Release();
}

namespace {

template <class TCommand>
bool Register(Velk::CoreUtilities::TCharKeyMap<TCommand*>& map, const char* name, TCommand* command)
{
    if (!name) {
        delete command;
        return false;
    }
    auto found = map.find(name);
    if (found != map.end()) {
        TCommand* previous = found->second;
        map.erase(found);
        delete previous;
    }
    if (!command)
        return false;
    if (!Velk::CoreUtilities::InsertCharKeyCopy(map, name, command).second) {
        delete command;
        return false;
    }
    return true;
}

template <class TCommand>
void DestroyAll(Velk::CoreUtilities::TCharKeyMap<TCommand*>& map)
{
    for (auto& entry : map)
        delete entry.second;
    map.clear();
}

} // namespace

void CSkinParser::Reset()
{
    DestroyAll(m_startHandlers);
    DestroyAll(m_endHandlers);
    RegisterBuiltInHandlers();
}

bool CSkinParser::SetElementStartHandler(const char* name, StartCommand* command)
{
    return Register(m_startHandlers, name, command);
}

bool CSkinParser::SetElementEndHandler(const char* name, EndCommand* command)
{
    return Register(m_endHandlers, name, command);
}

bool CSkinParser::HasElementStartHandler(const char* name) const
{
    return name && m_startHandlers.find(name) != m_startHandlers.end();
}

void CSkinParser::RegisterBuiltInHandlers()
{
    using Start = Velk::Core::TArgReturnCommand<CSkinParser, bool, const IConstNamedAttributes&>;
    using End = Velk::Core::TReturnCommand<CSkinParser, bool>;
    SetElementStartHandler("INCLUDE", new Start(this, &CSkinParser::OnInclude));
    SetElementEndHandler("INCLUDE", new End(this, &CSkinParser::OnReturnTrue));
    SetElementStartHandler("INCLUDE_ONCE", new Start(this, &CSkinParser::OnIncludeOnce));
    SetElementEndHandler("INCLUDE_ONCE", new End(this, &CSkinParser::OnReturnTrue));
    SetElementStartHandler("DEFINE", new Start(this, &CSkinParser::OnDefineStart));
    SetElementEndHandler("DEFINE", new End(this, &CSkinParser::OnDefineEnd));
    SetElementStartHandler("UNDEFINE", new Start(this, &CSkinParser::OnUndefineStart));
    SetElementEndHandler("UNDEFINE", new End(this, &CSkinParser::OnUndefineEnd));
    SetElementStartHandler("TEMPLATE", new Start(this, &CSkinParser::OnTemplateStart));
    SetElementEndHandler("TEMPLATE", new End(this, &CSkinParser::OnTemplateEnd));
    SetElementStartHandler("TEMPLATE_UNLOAD", new Start(this, &CSkinParser::OnTemplateUnload));
    SetElementStartHandler("VARIABLE", new Start(this, &CSkinParser::OnVariable));
    SetElementEndHandler("VARIABLE", new End(this, &CSkinParser::OnReturnTrue));
    SetElementStartHandler("LOCAL_VARIABLE", new Start(this, &CSkinParser::OnLocalVariable));
    SetElementEndHandler("LOCAL_VARIABLE", new End(this, &CSkinParser::OnReturnTrue));
    SetElementStartHandler("REPEAT", new Start(this, &CSkinParser::OnRepeatStart));
    SetElementEndHandler("REPEAT", new End(this, &CSkinParser::OnRepeatEnd));
}

void CSkinParser::Log(int type, const char* text) const
{
    if (m_log)
        m_log->Log(type, text, 0);
}

int CSkinParser::GetCurrentLineNumber() const
{
    // Outside a file read (a collection item built from its recorded
    // content), the line the replayed element was recorded at.
    return m_read && m_read->lines ? m_read->lines->GetLineNumber() : CTemplateNode::GetReplayedLine();
}

bool CSkinParser::FileExists(const char* path)
{
    if (Velk::CoreUtilities::IsNullOrEmpty(path))
        return false;
    auto found = m_fileCache.find(path);
    if (found != m_fileCache.end())
        return found->second;
    // Only regular files: a skin that names a device or a pipe would block the load.
    struct stat st;
    const bool exists = stat(path, &st) == 0 && S_ISREG(st.st_mode);
    Velk::CoreUtilities::InsertCharKeyCopy(m_fileCache, path, exists);
    return exists;
}

// ------------------------------------------------------------ entry points

namespace {

// Binds a parser to the load it runs in for the length of one parse.
class CLoadBinding
{
public:
    CLoadBinding(CContentLoadBudget*& slot, CContentLoadScope& scope, int64_t elementLimit,
                 Velk::Core::IMessageLog* log)
        : m_slot(slot), m_previous(slot), m_previousLog(scope.GetBudget().GetLog())
    {
        m_slot = &scope.GetBudget();
        if (scope.IsOutermost() && elementLimit >= 0)
            m_slot->SetLimit(CContentLoadBudget::kElements, size_t(elementLimit));
        // What the readers below refuse is logged where the load's first
        // parse logs: the skin's load log, for its sub-skins too.
        if (log && !m_previousLog)
            m_slot->SetLog(log);
    }
    ~CLoadBinding()
    {
        if (!m_previousLog)
            m_slot->SetLog(nullptr);
        m_slot = m_previous;
    }
    CLoadBinding(const CLoadBinding&) = delete;
    CLoadBinding& operator=(const CLoadBinding&) = delete;

private:
    CContentLoadBudget*& m_slot;
    CContentLoadBudget* m_previous;
    Velk::Core::IMessageLog* m_previousLog;
};

size_t AttributeBytes(const CNamedAttributes& attributes)
{
    size_t bytes = 0;
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(attributes.GetNames());
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> values(attributes.GetValues());
    if (names && values)
        for (names->Start(), values->Start(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
            bytes += std::strlen(Velk::CoreUtilities::NonNull(names->GetValue())) +
                     std::strlen(Velk::CoreUtilities::NonNull(values->GetValue()));
    return bytes;
}

} // namespace

CContentLoadBudget& CSkinParser::Budget()
{
    if (m_budget)
        return *m_budget;
    if (CContentLoadBudget* current = CContentLoadBudget::GetCurrent())
        return *current;
    if (!m_idleBudget)
        m_idleBudget = std::make_unique<CContentLoadBudget>();
    return *m_idleBudget;
}

void CSkinParser::StopLoad(int kind)
{
    m_success = false;
    if (m_stopped)
        return;
    m_stopped = true;
    const auto which = CContentLoadBudget::EKind(kind);
    CContentLoadBudget& budget = Budget();
    if (which == CContentLoadBudget::kElements && m_replaying > 0)
        Log(0, ("More than " + std::to_string(budget.GetLimit(which)) +
                " elements replayed from templates and repeats: the rest of the expansion is skipped")
                   .c_str());
    else
        Log(0, ("Load stopped, " + budget.DescribeLimit(which) + ": the rest of the load is skipped").c_str());
}

bool CSkinParser::ParseFile(const char* path)
{
    Velk::CoreUtilities::CScopedCLocale cLocale;
    CContentLoadScope scope;
    const CLoadBinding binding(m_budget, scope, m_replayLimit, m_log);
    BeginParse();
    Velk::System::CFilePath file(path);
    file.Normalize();
    if (!file.IsAbsolute())
        file.MakeAbsolute(m_skinDirectory.GetString());
    {
        std::unique_ptr<char[]> parent(file.GetParentFolder());
        m_skinDirectory = parent.get();
    }
    // What the load may read: the product's folders and the top file's own.
    if (m_budget->GetReadableFolders().empty())
        m_budget->SetReadableFolders(GetContentReadableFolders({m_skinDirectory.GetString()}));
    const bool result = ParseSingleFile(file.GetString());
    return EndParse() && result;
}

bool CSkinParser::ParseString(const char* text)
{
    Velk::CoreUtilities::CScopedCLocale cLocale;
    CContentLoadScope scope;
    const CLoadBinding binding(m_budget, scope, m_replayLimit, m_log);
    if (m_budget->GetReadableFolders().empty())
        m_budget->SetReadableFolders(GetContentReadableFolders(
            m_skinDirectory.IsEmpty() ? std::vector<std::string>() : std::vector<std::string>{m_skinDirectory.GetString()}));
    BeginParse();
    const bool result = ParseXmlText(text);
    EndParse();
    return result;
}

void CSkinParser::ResetRepeat()
{
    m_repeatRecorder.Clear();
    m_repeatRecorder.TakeTruncated();
    m_repeatCount = 0;
    m_repeatStart = 0;
    m_repeatIndexList.Clear();
    m_repeatIndexName.Clear();
    m_repeatRecording = false;
}

void CSkinParser::BeginParse()
{
    ResetRepeat();
    m_includedOnce.clear();
    m_rootSeen = false;
    m_defineMode = false;
    m_templateMode = false;
    m_depth = 0;
    m_success = true;
    m_includeDepth = 0;
    m_replaying = 0;
    m_stopped = false;
    m_includeTooDeep = false;
    m_elementsTooDeep = false;
    m_skippedOpen = 0;
    m_refusedDepths.clear();
    // The engine is made again for every parse, when a skin first needs it.
    if (m_scriptEngine)
        m_scriptEngine->Release();
    m_scriptEngineReady = false;
    SetSystemConstants();
}

bool CSkinParser::EndParse()
{
    // Instances go before the templates they replay.
    for (IParsedTemplateInstance* instance : m_templateElements)
        delete instance;
    m_templateElements.clear();
    m_activeInstances.clear();
    m_defines.Clear();
    m_templates.Clear();
    ResetRepeat();
    m_variables.Clear();
    m_localVariables.clear();
    m_includedOnce.clear();
    m_rootSeen = false;
    m_defineMode = false;
    m_templateMode = false;
    m_skinDirectory = "";
    m_depth = 0;
    m_refusedDepths.clear();
    if (m_scriptEngine)
        m_scriptEngine->Release();
    m_scriptEngineReady = false;
    return true;
}

void CSkinParser::SetSystemConstants()
{
    SetVariable("_SYSTEM_TYPE_", "Windows");
    const std::unique_ptr<char[]> programFiles(Velk::System::GetProgramFilesFolder());
    SetVariable("_PROGRAM_FILES_PATH_", programFiles ? programFiles.get() : "");
    // A 64-bit process has one program files folder.
    SetVariable("_PROGRAM_FILES_PATH_X86_", programFiles ? programFiles.get() : "");
    SetVariable("_PROGRAM_FILES_PATH_X64_", nullptr);
    const std::unique_ptr<char[]> documents(Velk::System::GetDocumentsFolder());
    SetVariable("_USER_DOCUMENTS_PATH_", documents ? documents.get() : "");
    SetVariable("_PROCESSOR_ARCHITECTURE_", "x86");
}

void CSkinParser::SetCurrentFile(const char* path)
{
    Velk::System::CFilePath file(path);
    if (!file.IsEmpty())
        file.Normalize();
    m_currentFile = file;
    file.ToForwardSlashes();
    const std::unique_ptr<char[]> parent(file.GetParentFolder());
    SetVariable("_FILE_", file.GetString());
    SetVariable("_DIR_", parent ? parent.get() : "");
}

bool CSkinParser::ParseSingleFile(const char* path)
{
    const std::string file(Velk::CoreUtilities::NonNull(path));
    if (m_includeDepth >= kMaxIncludeDepth) {
        if (!m_includeTooDeep)
            Log(0, (Velk::System::PrintablePath(file) + ": not read, files are included more than " +
                    std::to_string(kMaxIncludeDepth) + " levels deep")
                       .c_str());
        m_includeTooDeep = true;
        m_success = false;
        return false;
    }
    const Velk::Core::CCharString previousFile(m_currentFile);
    SXmlRead* previousRead = m_read;
    m_read = nullptr;
    SetCurrentFile(file.c_str());
    bool result = false;
    std::string text;
    if (ReadConfinedFile(m_currentFile.GetString(), text))
        result = ReadDocument(text, m_currentFile.GetString());
    else
        m_success = false;
    SetCurrentFile(previousFile.GetString());
    m_read = previousRead;
    return result;
}

bool CSkinParser::ParseXmlText(const char* text)
{
    if (!text)
        return false;
    if (m_includeDepth >= kMaxIncludeDepth) {
        if (!m_includeTooDeep)
            Log(0, ("INCLUDE: content not read, texts are included more than " + std::to_string(kMaxIncludeDepth) +
                    " levels deep")
                       .c_str());
        m_includeTooDeep = true;
        m_success = false;
        return false;
    }
    CContentLoadBudget& budget = Budget();
    const size_t size = std::strlen(text);
    if (!budget.Charge(CContentLoadBudget::kDocuments, 1)) {
        StopLoad(CContentLoadBudget::kDocuments);
        return false;
    }
    if (!budget.Charge(CContentLoadBudget::kDocumentBytes, size)) {
        StopLoad(CContentLoadBudget::kDocumentBytes);
        return false;
    }
    SXmlRead* previousRead = m_read;
    const bool result = ReadDocument(std::string(text, size), "");
    m_read = previousRead;
    return result;
}

bool CSkinParser::ReadConfinedFile(const std::string& path, std::string& text)
{
    const std::string shown = Velk::System::PrintablePath(path);
    if (!Velk::System::IsAcceptablePathText(path)) {
        Log(0, (shown + ": refused, not a usable file path").c_str());
        return false;
    }
    CContentLoadBudget& budget = Budget();
    if (!budget.Charge(CContentLoadBudget::kDocuments, 1)) {
        StopLoad(CContentLoadBudget::kDocuments);
        return false;
    }
    const int file = Velk::System::OpenConfinedFile(path, std::string(), budget.GetReadableFolders(), O_RDONLY);
    if (file < 0) {
        if (errno == ENOENT)
            Log(0, (shown + ": file does not exist").c_str());
        else if (errno == ENXIO || errno == EISDIR)
            Log(0, (shown + ": not a regular file").c_str());
        else if (Velk::System::IsConfinementRefusal(errno))
            Log(0, (shown + ": refused, the file is outside the folders a skin may read or reached through a link")
                       .c_str());
        else
            Log(0, (shown + ": cannot open the file").c_str());
        return false;
    }
    struct stat st;
    if (fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(file);
        Log(0, (shown + ": not a regular file").c_str());
        return false;
    }
    const size_t remaining = budget.GetRemaining(CContentLoadBudget::kDocumentBytes);
    if (st.st_size < 0 || size_t(st.st_size) > remaining) {
        close(file);
        budget.Charge(CContentLoadBudget::kDocumentBytes, size_t(st.st_size) > remaining ? remaining + 1 : 0);
        StopLoad(CContentLoadBudget::kDocumentBytes);
        return false;
    }
    // The file may have grown since: the read stops at what is left.
    // A part too long to read ends the read where it shows: the reader stops before it in any case.
    const auto decided = [](std::string_view beginning) {
        return Velk::Serialization::HasLongXmlPart(
            beginning, {ContentBudgets::kMaxAttributeBytes, ContentBudgets::kMaxNodeBytes});
    };
    if (!Velk::System::ReadWholeFile(file, text, remaining, decided)) {
        Log(0, (shown + ": cannot read the file").c_str());
        text.clear();
        return false;
    }
    if (!budget.Charge(CContentLoadBudget::kDocumentBytes, text.size())) {
        StopLoad(CContentLoadBudget::kDocumentBytes);
        return false;
    }
    return true;
}

bool CSkinParser::IsReadableScript(const std::string& path)
{
    std::string text;
    if (!ReadConfinedFile(path, text))
        return false;
    return true;
}

bool CSkinParser::ReadDocument(const std::string& data, const char* name)
{
    SXmlRead read;
    m_read = &read;
    ++m_includeDepth;
    CXmlHandler handler(*this, read);
    std::string reason;
    CContentLoadBudget& budget = Budget();
    SXmlReadLimits limits;
    limits.entityExpansions = kMaxEntityExpansions;
    limits.expandedText = std::min(budget.GetRemaining(CContentLoadBudget::kSubstitutedBytes),
                                   ContentBudgets::kMaxEntityTextPerDocument);
    limits.elementDepth = ContentBudgets::kMaxDocumentDepth;
    limits.attributeBytes = ContentBudgets::kMaxAttributeBytes;
    limits.nodeBytes = ContentBudgets::kMaxNodeBytes;
    size_t expanded = 0;
    const int result = ReadXmlDocument(data, name, limits, expanded, handler, reason);
    if (expanded > 0 && !budget.Charge(CContentLoadBudget::kSubstitutedBytes, expanded))
        StopLoad(CContentLoadBudget::kSubstitutedBytes);
    switch (result) {
    case kXmlReadCompleted:
        break;
    case kXmlReadOutOfMemory:
        Log(0, "Out of memory");
        break;
    case -1:
        Log(0, ("XML reader unavailable: " + reason).c_str());
        break;
    default:
        Log(0, "Internal error");
        break;
    }
    --m_includeDepth;
    const bool completed = result == kXmlReadCompleted;
    if (!completed)
        m_success = false;
    return m_success && completed;
}

// ------------------------------------------------------------ XML callbacks

const char* CSkinParser::GetRelativeFileName(Velk::Core::CCharString& buffer) const
{
    Velk::System::CFilePath file(m_currentFile);
    if (!m_skinDirectory.IsEmpty())
        file.MakeRelativeTo(m_skinDirectory.GetString());
    buffer = file;
    return buffer.GetString();
}

void CSkinParser::OnXmlMessage(int kind, int line, const char* message)
{
    Velk::Core::CCharString file;
    GetRelativeFileName(file);
    const std::string tail = std::string(message) + " (" + file.GetString() + ")";
    switch (kind) {
    case 0:
        Log(1, (std::to_string(line) + ": " + tail).c_str());
        break;
    case 1:
        m_success = false;
        Log(0, ("line " + std::to_string(line) + ": " + tail).c_str());
        break;
    default:
        m_success = false;
        Log(0, ("Fatal error line " + std::to_string(line) + ": " + tail).c_str());
        break;
    }
}

void CSkinParser::OnXmlStart(const char* name, CNamedAttributes& attributes)
{
    m_currentElement = name;
    if (SkipStart(&attributes))
        return;
    const bool result = StartElementAt(name, attributes, 0);
    m_success = m_success && result;
}

void CSkinParser::OnXmlEnd(const char* name)
{
    m_currentElement = name;
    if (SkipEnd())
        return;
    const bool result = EndElementAt(name, 0);
    m_success = m_success && result;
}

// ------------------------------------------------------------ element pipeline

bool CSkinParser::SkipStart(const CNamedAttributes* attributes)
{
    CContentLoadBudget& budget = Budget();
    if (!m_stopped) {
        // A budget spent elsewhere in the load (a sub-skin, a template) ends this parse too.
        if (budget.IsAnySpent())
            StopLoad(budget.GetSpentKind());
        else if (!budget.Charge(CContentLoadBudget::kElements, 1))
            StopLoad(CContentLoadBudget::kElements);
        // Replayed text is made anew for each copy.
        else if (m_replaying > 0 && attributes &&
                 !budget.Charge(CContentLoadBudget::kSubstitutedBytes, AttributeBytes(*attributes)))
            StopLoad(CContentLoadBudget::kSubstitutedBytes);
    }
    if (!m_stopped && m_depth >= int(ContentBudgets::kMaxElementDepth)) {
        // Everything inside stays at this depth and is skipped too; replays
        // that recurse end here as well.
        if (!m_elementsTooDeep) {
            m_elementsTooDeep = true;
            Log(0, ("Line " + std::to_string(GetCurrentLineNumber()) + ": elements nested more than " +
                    std::to_string(ContentBudgets::kMaxElementDepth) + " levels deep are skipped")
                       .c_str());
        }
        m_success = false;
        ++m_skippedOpen;
        return true;
    }
    if (!m_stopped)
        return false;
    m_success = false;
    ++m_skippedOpen;
    return true;
}

bool CSkinParser::SkipEnd()
{
    // Elements opened after a skip began are the innermost open ones.
    if (m_skippedOpen <= 0)
        return false;
    --m_skippedOpen;
    return true;
}

bool CSkinParser::StartElement(const char* name, const IConstNamedAttributes* attributes)
{
    // Outside a read the element handed in is the current one; during a read
    // the current element stays the one of the file.
    if (!m_read)
        m_currentElement = name;
    CNamedAttributes copy;
    if (attributes)
        copy = *attributes;
    if (SkipStart(&copy))
        return false;
    const bool result = StartElementAt(Velk::CoreUtilities::NonNull(name), copy, 0);
    m_success = m_success && result;
    return result;
}

bool CSkinParser::EndElement(const char* name)
{
    if (!m_read)
        m_currentElement = name;
    if (SkipEnd())
        return true;
    const bool result = EndElementAt(Velk::CoreUtilities::NonNull(name), 0);
    m_success = m_success && result;
    return result;
}

void CSkinParser::SubstituteVariables(CNamedAttributes& attributes)
{
    bool tooLong = false;
    size_t written = 0;
    SubstituteAttributeValues(m_variables, attributes, '$', kMaxSubstitutedLength, &tooLong, &written);
    if (written > 0 && !Budget().Charge(CContentLoadBudget::kSubstitutedBytes, written)) {
        StopLoad(CContentLoadBudget::kSubstitutedBytes);
        return;
    }
    if (!tooLong)
        return;
    m_success = false;
    Log(0, ("Line " + std::to_string(GetCurrentLineNumber()) + ": " + m_currentElement.GetString() +
                ": a value would grow beyond " + std::to_string(kMaxSubstitutedLength) +
                " bytes; its variables are not substituted")
                   .c_str());
}

bool CSkinParser::StartElementAt(const char* name, CNamedAttributes& attributes, int aliasDepth)
{
    // 1 to 4: recording and definition modes.
    if (m_repeatRecording) {
        m_repeatRecorder.RecordStart(name, &attributes, GetCurrentLineNumber());
        return true;
    }
    if (m_defineMode) {
        ++m_depth;
        if (HasElementStartHandler(name)) {
            Log(0, (std::string(name) +
                    ": you cannot redefine reserved elements. Please choose another name for your definition")
                       .c_str());
            return false;
        }
        SubstituteVariables(attributes);
        if (m_stopped)
            return false;
        m_defines.Define(name, attributes);
        return true;
    }
    if (m_templateMode) {
        m_templates.RecordStart(name, &attributes, GetCurrentLineNumber());
        return true;
    }
    if (m_undefineMode) {
        ++m_depth;
        m_defines.Undefine(name);
        return true;
    }
    // 5: the root element.
    if (!m_rootElement.IsEmpty()) {
        const bool isRoot = StringEquals(name, m_rootElement.GetString());
        if (!m_rootSeen) {
            m_rootSeen = true;
            if (!isRoot) {
                Log(0, (std::string("Invalid file: root element must be '") + m_rootElement.GetString() + "'").c_str());
                m_refusedDepths.push_back(m_depth);
                return false;
            }
            const std::unique_ptr<char[]> script(
                ResolveFileAttribute(attributes, "build_time_script_include", m_skinDirectory.GetString()));
            if (script && *script.get()) {
                // Scripts run as the skin is read: only one from the folders
                // the load may read, reached without a link, counts as a
                // document of the load.
                if (!IsReadableScript(script.get())) {
                    m_success = false;
                } else if (ISkinParserScriptEngine* engine = GetScriptEngine()) {
                    engine->AddScriptFile(script.get(), m_log);
                    engine->BuildScript(m_log);
                }
            }
        } else if (isRoot) {
            Log(0, (std::string("Invalid file: '") + m_rootElement.GetString() + "' is reserved for root element")
                       .c_str());
            m_refusedDepths.push_back(m_depth);
            return false;
        }
    }
    // 6: aliases.
    if (m_defines.IsDefined(name)) {
        if (aliasDepth >= kMaxAliasChain) {
            Log(0, (std::string(name) + ": element aliases lead back to themselves or nest deeper than " +
                    std::to_string(kMaxAliasChain) + " levels; the element is skipped")
                       .c_str());
            return false;
        }
        const std::string baseType(Velk::CoreUtilities::NonNull(m_defines.Resolve(name, attributes)));
        const bool result = StartElementAt(baseType.c_str(), attributes, aliasDepth + 1);
        m_success = m_success && result;
        return true;
    }
    // 7: variables; an element whose text the budget refused is not handed on.
    SubstituteVariables(attributes);
    if (m_stopped) {
        // Its end is skipped with it.
        ++m_skippedOpen;
        return false;
    }
    // 8: templates.
    if (IParsedTemplate* tree = m_templates.GetTemplates().Find(name)) {
        if (tree->GetInstanceCount() >= kMaxTemplateInstances) {
            Log(1, (std::string("Recursion detected: '") + name + " has been recursively instantiated more than " +
                    std::to_string(kMaxTemplateInstances) + " times.")
                       .c_str());
            m_templateElements.push_back(nullptr);
            return false;
        }
        return InstantiateTemplate(name, *tree, attributes);
    }
    // 9: content recording.
    if (m_contentRecorder && m_recordedDepth >= 0) {
        ++m_recordedDepth;
        m_contentRecorder->RecordStart(name, &attributes, GetCurrentLineNumber());
        return true;
    }
    // 10: dispatch.
    ++m_depth;
    bool handled = false;
    return HandleElementStart(name, attributes, handled);
}

bool CSkinParser::RunInstance(IParsedTemplateInstance& instance)
{
    ++m_replaying;
    const bool finished = instance.Run();
    --m_replaying;
    return finished;
}

bool CSkinParser::InstantiateTemplate(const char*, IParsedTemplate& tree, const IConstNamedAttributes& attributes)
{
    ++m_depth;
    IParsedTemplateInstance* instance = tree.CreateInstance(&attributes, this);
    m_activeInstances.push_back(nullptr);
    m_activeInstances.push_back(instance);
    if (RunInstance(*instance)) {
        m_activeInstances.pop_back();
        m_activeInstances.pop_back();
        delete instance;
        instance = nullptr;
    }
    --m_depth;
    PopLocalVariables();
    m_templateElements.push_back(instance);
    return true;
}

bool CSkinParser::EndElementAt(const char* name, int aliasDepth)
{
    if (m_repeatRecording && m_repeatRecorder.GetOpenNodeCount() != 1 &&
        (!StringEquals(name, "REPEAT") || m_repeatRecorder.GetNestingCount() > 0)) {
        m_repeatRecorder.RecordEnd(name);
        return true;
    }
    if (m_templateMode && m_templates.GetOpenNodeCount() != 1 &&
        (!StringEquals(name, "TEMPLATE") || m_templates.GetNestingCount() > 0)) {
        m_templates.RecordEnd(name);
        return true;
    }
    if ((m_defineMode && !StringEquals(name, "DEFINE")) || (m_undefineMode && !StringEquals(name, "UNDEFINE"))) {
        --m_depth;
        PopLocalVariables();
        return true;
    }
    // The end of an element that the root check refused: its start changed
    // nothing, so neither does its end.
    if (!m_refusedDepths.empty() && m_refusedDepths.back() == m_depth) {
        m_refusedDepths.pop_back();
        return true;
    }
    if (m_defines.IsDefined(name)) {
        if (aliasDepth >= kMaxAliasChain)
            return true;
        const std::string baseType(Velk::CoreUtilities::NonNull(m_defines.GetBaseType(name)));
        return EndElementAt(baseType.c_str(), aliasDepth + 1);
    }
    if (m_templates.GetTemplates().Find(name)) {
        if (!m_templateElements.empty()) {
            IParsedTemplateInstance* instance = m_templateElements.back();
            m_templateElements.pop_back();
            if (instance) {
                RunInstance(*instance);
                // Drop the instance and its separator from the active stack.
                for (size_t i = m_activeInstances.size(); i-- > 0;) {
                    if (m_activeInstances[i] == instance) {
                        const size_t from = (i > 0 && !m_activeInstances[i - 1]) ? i - 1 : i;
                        m_activeInstances.erase(m_activeInstances.begin() + std::ptrdiff_t(from),
                                                m_activeInstances.end());
                        break;
                    }
                }
                delete instance;
            }
        }
        return true;
    }
    if (m_contentRecorder && m_recordedDepth > 0) {
        --m_recordedDepth;
        m_contentRecorder->RecordEnd(name);
        return true;
    }
    bool handled = false;
    const bool result = HandleElementEnd(name, handled);
    --m_depth;
    PopLocalVariables();
    return result;
}

bool CSkinParser::HandleElementStart(const char* name, const IConstNamedAttributes& attributes, bool& handled)
{
    auto found = name ? m_startHandlers.find(name) : m_startHandlers.end();
    if (found != m_startHandlers.end()) {
        handled = true;
        return found->second->Execute(attributes);
    }
    handled = false;
    if (ReportUnknownTags && m_log)
        Log(2, (std::string("Skipping '") + Velk::CoreUtilities::NonNull(name) + "': unknown tag").c_str());
    return true;
}

bool CSkinParser::HandleElementEnd(const char* name, bool& handled)
{
    auto found = name ? m_endHandlers.find(name) : m_endHandlers.end();
    handled = found != m_endHandlers.end();
    return handled ? found->second->Execute() : true;
}

void CSkinParser::PopLocalVariables()
{
    while (!m_localVariables.empty() && m_localVariables.back().depth > m_depth) {
        m_variables.Remove(m_localVariables.back().name.c_str());
        m_localVariables.pop_back();
    }
}

// ------------------------------------------------------------ directives

bool CSkinParser::OnReturnTrue()
{
    return true;
}

bool CSkinParser::OnInclude(const IConstNamedAttributes& attributes)
{
    if (const char* content = attributes.GetValue("content"))
        return ParseXmlText(content);
    const std::unique_ptr<char[]> path(ResolveFileAttribute(attributes, "file", m_skinDirectory.GetString()));
    const char* file = path ? path.get() : "";
    if (StringEquals(attributes.GetValue("ignore_missing"), "true") && !FileExists(file))
        return true;
    return ParseSingleFile(file);
}

bool CSkinParser::OnIncludeOnce(const IConstNamedAttributes& attributes)
{
    const std::unique_ptr<char[]> path(ResolveFileAttribute(attributes, "file", m_skinDirectory.GetString()));
    const char* file = path ? path.get() : "";
    if (!m_includedOnce.insert(file).second)
        return true;
    if (StringEquals(attributes.GetValue("ignore_missing"), "true") && !FileExists(file))
        return true;
    return ParseSingleFile(file);
}

bool CSkinParser::OnDefineStart(const IConstNamedAttributes&)
{
    m_defineMode = true;
    return true;
}

bool CSkinParser::OnDefineEnd()
{
    m_defineMode = false;
    return true;
}

bool CSkinParser::OnUndefineStart(const IConstNamedAttributes&)
{
    m_undefineMode = true;
    return true;
}

bool CSkinParser::OnUndefineEnd()
{
    m_undefineMode = false;
    return true;
}

bool CSkinParser::OnTemplateStart(const IConstNamedAttributes& attributes)
{
    m_templateMode = true;
    return m_templates.BeginDefinition(attributes);
}

bool CSkinParser::OnTemplateEnd()
{
    m_templates.EndDefinition();
    m_templateMode = false;
    if (m_templates.TakeTruncated()) {
        Log(0, ("TEMPLATE: elements nested more than " + std::to_string(CTemplateParser::kMaxRecordDepth) +
                " levels deep are left out")
                   .c_str());
        return false;
    }
    return true;
}

bool CSkinParser::OnTemplateUnload(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("template_id");
    if (Velk::CoreUtilities::IsNullOrEmpty(id))
        return true;
    IParsedTemplate* tree = m_templates.GetTemplates().Find(id);
    if (!tree)
        return true;
    for (const IParsedTemplateInstance* instance : m_activeInstances) {
        if (instance && instance->GetTemplate() == tree) {
            Log(1, ("Line " + std::to_string(GetCurrentLineNumber()) + ":'" + id +
                    ": TEMPLATE_UNLOAD directive ignored. Cannot undefine a template from within itself.")
                       .c_str());
            return true;
        }
    }
    delete m_templates.GetTemplates().Remove(id);
    return true;
}

ISkinParserScriptEngine* CSkinParser::GetScriptEngine()
{
    if (!m_scriptEngine) {
        ISkinParserScriptEngineFactory* factory = GetSkinParserScriptEngineFactory();
        if (factory)
            m_scriptEngine.reset(factory->Create());
        if (!m_scriptEngine) {
            Log(0, "Scripts are not available while the skin is read");
            return nullptr;
        }
    }
    if (!m_scriptEngineReady) {
        m_scriptEngine->Reinitialize(m_log);
        m_scriptEngineReady = true;
    }
    m_scriptEngine->SetContentFolder(m_skinDirectory.GetString());
    return m_scriptEngine.get();
}

bool CSkinParser::OnVariable(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (Velk::CoreUtilities::IsNullOrEmpty(id)) {
        Log(0, "mandatory id for VARIABLE attribute empty or missing");
        return false;
    }
    const std::string name(id);
    if (m_variables.GetValue(id) && !IsAttributeTrue(attributes, "override"))
        Log(1, (name + " variable already in use. New definition will overwrite previous one.").c_str());
    if (const char* script = attributes.GetValue("script")) {
        ISkinParserScriptEngine* engine = GetScriptEngine();
        if (!engine)
            return false;
        char* output = nullptr;
        const bool evaluated = engine->EvaluateToString(script, output, m_log);
        const std::unique_ptr<char[]> owned(output);
        if (evaluated && output && !Budget().Charge(CContentLoadBudget::kSubstitutedBytes, std::strlen(output))) {
            StopLoad(CContentLoadBudget::kSubstitutedBytes);
            return false;
        }
        if (evaluated && output)
            SetVariable(name.c_str(), output);
        return evaluated;
    }
    if (const char* formula = attributes.GetValue("formula")) {
        double x = 0.0;
        // A value that is no finite number cannot be written as one.
        if (!EvaluateFormula(formula, x) || !std::isfinite(x)) {
            Log(0, (name + ":'" + formula + "' is an invalid formula.").c_str());
            return false;
        }
        SetVariable(name.c_str(), FormulaValueText(x).c_str());
        return true;
    }
    SetVariable(name.c_str(), attributes.GetValue("value"));
    return true;
}

bool CSkinParser::OnLocalVariable(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    const bool existed = id && m_variables.GetValue(id);
    const bool result = OnVariable(attributes);
    if (!existed && !Velk::CoreUtilities::IsNullOrEmpty(id))
        m_localVariables.push_back({m_depth - 1, id});
    return result;
}

bool CSkinParser::OnRepeatStart(const IConstNamedAttributes& attributes)
{
    bool result = true;
    int count = 0;
    int start = 0;
    if (!ReadIntAttributeOrFormula(attributes, "count", count)) {
        count = 0;
        result = false;
    }
    if (!ReadIntAttributeOrFormula(attributes, "start", start)) {
        start = 0;
        result = false;
    }
    const char* indexList = ValueOr(attributes, "index_list", "");
    if (attributes.GetValue("index_list") && attributes.GetValue("count"))
        Log(1, "REPEAT: index_list attribute overrides count attribute");
    if (count > kMaxRepeatCount) {
        Log(0, ("REPEAT: count " + std::to_string(count) + " is above the limit of " +
                std::to_string(kMaxRepeatCount) + "; nothing is repeated")
                   .c_str());
        count = 0;
        result = false;
    }
    m_repeatRecording = true;
    CNamedAttributes definition;
    definition.SetValue("id", "RepeatTemplate");
    m_repeatRecorder.BeginDefinition(definition);
    m_repeatCount = count;
    m_repeatStart = start;
    m_repeatIndexList = indexList;
    m_repeatIndexName = ValueOr(attributes, "index_name", "index");
    return result;
}

bool CSkinParser::OnRepeatEnd()
{
    m_repeatRecorder.EndDefinition();
    m_repeatRecording = false;
    bool result = true;
    if (m_repeatRecorder.TakeTruncated()) {
        Log(0, ("REPEAT: elements nested more than " + std::to_string(CTemplateParser::kMaxRecordDepth) +
                " levels deep are left out")
                   .c_str());
        result = false;
    }
    std::unique_ptr<IParsedTemplate> tree(m_repeatRecorder.GetTemplates().Remove("RepeatTemplate"));
    const int count = m_repeatCount;
    const int start = m_repeatStart;
    const std::string indexList(m_repeatIndexList.GetString());
    const std::string indexName(m_repeatIndexName.GetString());
    ResetRepeat();
    if (!tree)
        return result;
    const std::string sequenceName = indexName + "_seq_number";

    std::vector<std::string> items;
    if (!indexList.empty()) {
        size_t from = 0;
        for (;;) {
            const size_t separator = indexList.find(';', from);
            items.push_back(indexList.substr(from, separator == std::string::npos ? std::string::npos
                                                                                   : separator - from));
            if (separator == std::string::npos || items.size() > size_t(kMaxRepeatCount))
                break;
            from = separator + 1;
        }
        if (items.size() > size_t(kMaxRepeatCount)) {
            Log(0, ("REPEAT: index_list holds more than " + std::to_string(kMaxRepeatCount) +
                    " items; nothing is repeated")
                       .c_str());
            return false;
        }
    }
    const size_t runs = indexList.empty() ? size_t(count > 0 ? count : 0) : items.size();
    for (size_t k = 0; k < runs && !m_stopped; ++k) {
        ++m_depth;
        CNamedAttributes parameters;
        if (indexList.empty())
            parameters.SetValue(indexName.c_str(), IntText(static_cast<long long>(start) + (long long)k).c_str());
        else
            parameters.SetValue(indexName.c_str(), items[k].c_str());
        parameters.SetValue(sequenceName.c_str(), IntText((long long)k).c_str());
        std::unique_ptr<IParsedTemplateInstance> instance(tree->CreateInstance(&parameters, this));
        m_activeInstances.push_back(instance.get());
        RunInstance(*instance);
        m_activeInstances.pop_back();
        instance.reset();
        --m_depth;
        PopLocalVariables();
    }
    return result;
}

// ------------------------------------------------------------ texts, recording, snapshots

char* CSkinParser::ExpandText(const char* text) const
{
    Velk::Core::CCharString result(text);
    size_t first = m_activeInstances.size();
    while (first > 0 && m_activeInstances[first - 1])
        --first;
    for (size_t i = first; i < m_activeInstances.size(); ++i) {
        Velk::Core::CCharString substituted;
        m_activeInstances[i]->SubstituteText(result.GetString(), substituted);
        result = substituted;
    }
    SubstituteNames(m_variables, result);
    // Charged to the load running; over its budget the text stays as written
    // and the load ends at its next element.
    if (CContentLoadBudget* budget = CContentLoadBudget::GetCurrent())
        if (result.GetLength() > 0 && !budget->Charge(CContentLoadBudget::kSubstitutedBytes, size_t(result.GetLength())))
            return Velk::Core::CCharString(Velk::CoreUtilities::NonNull(text)).CreateCopy();
    return result.CreateCopy();
}

void CSkinParser::StartRecordingContent(const IConstNamedAttributes* attributes)
{
    std::unique_ptr<const IConstNamedAttributes> owned(attributes);
    if (m_contentRecorder)
        return;
    m_contentRecorder = std::make_unique<CTemplateParser>("", "", nullptr);
    CNamedAttributes definition;
    definition.SetValue("id", "RecordedContent");
    m_contentRecorder->BeginDefinition(definition);
    m_contentAttributes = std::move(owned);
    m_recordedDepth = 0;
}

IParsedTemplate* CSkinParser::StopRecordingContent(const IConstNamedAttributes*& attributes)
{
    attributes = nullptr;
    if (!m_contentRecorder)
        return nullptr;
    m_contentRecorder->EndDefinition();
    IParsedTemplate* tree = m_contentRecorder->GetTemplates().Remove("RecordedContent");
    m_contentRecorder.reset();
    attributes = m_contentAttributes.release();
    m_recordedDepth = 0;
    return tree;
}

CSkinParserContext* CSkinParser::CreateContextSnapshot(int flags) const
{
    auto snapshot = std::make_unique<CSkinParserContext>();
    if (flags & 1) {
        snapshot->SetCurrentFilePath(m_currentFile.GetString());
        snapshot->SetSkinDirectory(m_skinDirectory.GetString());
    }
    if (flags & 2)
        snapshot->GetVariables() = m_variables;
    if (flags & 8)
        snapshot->GetDefines().CopyFrom(m_defines);
    if (flags & 4)
        snapshot->GetTemplates().CopyFrom(m_templates);
    return snapshot.release();
}

void CSkinParser::ApplyContextSnapshot(const CSkinParserContext& snapshot)
{
    m_currentFile = snapshot.GetCurrentFilePath();
    m_skinDirectory = snapshot.GetSkinDirectory();
    m_variables = snapshot.GetVariables();
    m_defines.CopyFrom(snapshot.GetDefines());
    m_templates.CopyFrom(snapshot.GetTemplates());
}

// ------------------------------------------------------------ attribute readers

char* CSkinParser::ResolveFileAttributeWithSuffix(const IConstNamedAttributes& attributes, const char* name,
                                                  const char* suffix, const char* fileSuffix)
{
    const std::string suffixed = std::string(Velk::CoreUtilities::NonNull(name)) + Velk::CoreUtilities::NonNull(suffix);
    char* path = ResolveFileAttribute(attributes, suffixed.c_str(), m_skinDirectory.GetString());
    if (path || !fileSuffix)
        return path;
    std::unique_ptr<char[]> plain(ResolveFileAttribute(attributes, name, m_skinDirectory.GetString()));
    if (!plain)
        return nullptr;
    Velk::System::CFilePath file(plain.get());
    file.InsertBeforeExtension(fileSuffix);
    return file.CreateCopy();
}

namespace {

std::string Join(const std::vector<const char*>& parts, size_t from, size_t to)
{
    std::string text;
    for (size_t i = from; i < to; ++i)
        text += Velk::CoreUtilities::NonNull(parts[i]);
    return text;
}

} // namespace

char* CSkinParser::DerivedStateFile(const IConstNamedAttributes& attributes, const std::vector<const char*>& parts)
{
    for (size_t j = parts.size(); j-- > 0;) {
        const std::string attribute = Join(parts, 0, j + 1);
        std::unique_ptr<char[]> path(ResolveFileAttribute(attributes, attribute.c_str(), m_skinDirectory.GetString()));
        if (!path)
            continue;
        Velk::System::CFilePath file(path.get());
        file.InsertBeforeExtension(Join(parts, j + 1, parts.size()).c_str());
        if (FileExists(file.GetString()))
            return file.CreateCopy();
    }
    return nullptr;
}

char* CSkinParser::ResolveStateFile(const IConstNamedAttributes& attributes, const std::vector<const char*>& parts)
{
    if (char* direct = ResolveFileAttribute(attributes, Join(parts, 0, parts.size()).c_str(),
                                            m_skinDirectory.GetString()))
        return direct;
    for (size_t k = parts.size(); k >= 1; --k) {
        const std::vector<const char*> first(parts.begin(), parts.begin() + std::ptrdiff_t(k));
        if (char* hit = DerivedStateFile(attributes, first))
            return hit;
    }
    return nullptr;
}

char* CSkinParser::ResolveStateFileWithExtraParts(const IConstNamedAttributes& attributes,
                                                  const std::vector<const char*>& parts,
                                                  const std::vector<const char*>& extraParts)
{
    const std::string all = Join(parts, 0, parts.size()) + Join(extraParts, 0, extraParts.size());
    if (char* direct = ResolveFileAttribute(attributes, all.c_str(), m_skinDirectory.GetString()))
        return direct;
    if (extraParts.empty())
        return nullptr;
    for (size_t k = parts.size(); k >= 1; --k) {
        for (size_t i = 0; i < extraParts.size(); ++i) {
            std::vector<const char*> list(parts.begin(), parts.begin() + std::ptrdiff_t(k));
            list.insert(list.end(), extraParts.begin() + std::ptrdiff_t(i), extraParts.end());
            if (char* hit = DerivedStateFile(attributes, list))
                return hit;
        }
    }
    return nullptr;
}

bool CSkinParser::ReadDoubleAttributeOrFormula(const IConstNamedAttributes& attributes, const char* name,
                                               double& value)
{
    const char* text = attributes.GetValue(name);
    if (Velk::CoreUtilities::IsNullOrEmpty(text))
        return true;
    if (ParseWholeDouble(text, value))
        return true;
    double x = 0.0;
    if (EvaluateFormula(text, x)) {
        value = x;
        return true;
    }
    Log(0, ("Line " + std::to_string(GetCurrentLineNumber()) + ":'" + text + "' is an invalid formula.").c_str());
    return false;
}

bool CSkinParser::ReadIntAttributeOrFormula(const IConstNamedAttributes& attributes, const char* name, int& value)
{
    const char* text = attributes.GetValue(name);
    if (Velk::CoreUtilities::IsNullOrEmpty(text)) {
        value = 0;
        return true;
    }
    if (ParseWholeInt(text, value))
        return true;
    double x = 0.0;
    // A value no integer holds (infinite, NaN or out of range) is no count.
    if (EvaluateFormula(text, x) && std::isfinite(x) && x > -2147483649.0 && x < 2147483648.0) {
        value = int(x);
        return true;
    }
    Log(0, ("Line " + std::to_string(GetCurrentLineNumber()) + ":'" + text + "' is an invalid formula.").c_str());
    return false;
}

} // namespace Velk::AppEngine
