#include "appengine/skinwidget/CGUISubSkinLightWidget.h"

#include "appengine/model/ISkinModel.h"
#include "appengine/access/CSkinAuthority.h"
#include "appengine/access/ContentFolders.h"
#include "appengine/parser/CContentLoadBudget.h"
#include "appengine/parser/CSkinParser.h"
#include "appengine/parser/CSkinParserContext.h"
#include "appengine/parser/LoadReport.h"
#include "appengine/skinui/CSkinUIFactory.h"
#include "appengine/skinui/ISkinResourceProvider.h"
#include "appengine/state/CModelState.h"
#include "core/files/CFilePath.h"
#include "core/files/ConfinedFiles.h"
#include "core/serialization/IMessageLog.h"
#include "core/system/IThreadInvoker.h"
#include "datamodel/actions/IAction.h"
#include "graphics/images/IGraphicResourcesManager.h"
#include "widgets/composition/C2DEmptyGraphics.h"
#include "gui/layout/ILayoutCell.h"

#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

namespace Velk::AppEngine {

namespace {

// Skin text that arrived at run time: the elements that run code or act on
// the system are refused.
class CRestrictedSkinParser : public CSkinParser
{
public:
    using CSkinParser::CSkinParser;

    bool HandleElementStart(const char* name, const Velk::Containers::IConstNamedAttributes& attributes,
                            bool& handled) override
    {
        if (name && IsRefused(name)) {
            handled = true;
            const std::string text = std::string(name) +
                                     ": not allowed in skin text given at run time; the element is skipped.";
            Log(0, text.c_str());
            return false;
        }
        return CSkinParser::HandleElementStart(name, attributes, handled);
    }
    bool HandleElementEnd(const char* name, bool& handled) override
    {
        if (name && IsRefused(name)) {
            handled = true;
            return true;
        }
        return CSkinParser::HandleElementEnd(name, handled);
    }

private:
    static bool IsRefused(const char* name)
    {
        static const char* const kRefused[] = {"SCRIPT", "SCRIPT_OBJECT_CLASS", "GL_OBJECT_3D", "ACTION", "ACTION_TRIGGER", "FUNCTION_INVOKE_ACTION"};
        for (const char* refused : kRefused)
            if (std::strcmp(name, refused) == 0)
                return true;
        return false;
    }
};

// Sub-skins inside sub-skins load inside one another's load: a skin that
// names itself must not recurse without end.
constexpr int kMaxNesting = 8;
thread_local int t_nesting = 0;

class CNestingGuard
{
public:
    CNestingGuard() { ++t_nesting; }
    ~CNestingGuard() { --t_nesting; }
    CNestingGuard(const CNestingGuard&) = delete;
    CNestingGuard& operator=(const CNestingGuard&) = delete;
    bool TooDeep() const { return t_nesting > kMaxNesting; }
};

const char* const kTooDeep = "VUIML_WIDGET: sub-skins nested too deep; the sub-skin is not loaded.";

// Counts one sub-skin load (or pre-parse) against the load running, which it
// joins; a sub-skin loaded on its own starts a load that reads from the
// enclosing skin's folder. False (logged) when the load's sub-skins are spent.
bool ChargeSubSkinLoad(CContentLoadScope& scope, const std::string& baseFolder, Velk::Core::IMessageLog* log)
{
    CContentLoadBudget& budget = scope.GetBudget();
    if (budget.GetReadableFolders().empty())
        budget.SetReadableFolders(GetContentReadableFolders(
            baseFolder.empty() ? std::vector<std::string>() : std::vector<std::string>{baseFolder}));
    if (budget.Charge(CContentLoadBudget::kSubSkinLoads, 1))
        return true;
    if (log)
        log->Log(0, ("VUIML_WIDGET: " + budget.DescribeLimit(CContentLoadBudget::kSubSkinLoads) +
                     " in one load; the sub-skin is not loaded.")
                        .c_str(),
                 0);
    return false;
}

bool IsExcludedFromImport(const char* id)
{
    for (const char* excluded : {"window.loaded", "alive"}) {
        const size_t length = std::strlen(excluded);
        if (std::strncmp(id, excluded, length) == 0 && (id[length] == 0 || id[length] == '.'))
            return true;
    }
    return false;
}

} // namespace

// A reload posted to a thread: cut from the sub-skin (target null) when the
// sub-skin goes first, so that a late run does nothing.
class CGUISubSkinLightWidget::CReloadCommand : public Velk::Core::ICommand
{
public:
    CReloadCommand(CGUISubSkinLightWidget* target, const CModelState* state)
        : m_target(target), m_state(state ? std::make_unique<CModelState>(*state) : nullptr)
    {
    }
    void Execute() override
    {
        if (m_target)
            m_target->RunRequest(this);
    }
    CModelState* GetState() { return m_state.get(); }
    void Cut() { m_target = nullptr; }

private:
    CGUISubSkinLightWidget* m_target;
    std::unique_ptr<CModelState> m_state;
};

CGUISubSkinLightWidget::CGUISubSkinLightWidget(ISkinUI* parent, ISkinResourceProvider* resources,
                                               const CSkinUIElementsHandler::CHandlerState& state,
                                               CSkinParserContext* context)
    : m_rightClick(&CLightWidget::GetMouseTarget())
    , m_parent(parent)
    , m_resources(resources)
    , m_state(state)
    , m_context(context)
    , m_skinData(parent ? parent->GetSkinModel().GetTimerProvider() : nullptr,
                 parent ? parent->GetSkinModel().GetThreadInvoker() : nullptr, parent, nullptr, &m_log)
    , m_parentEnableRelay(this, &CGUISubSkinLightWidget::OnParentEnabledChanged)
    , m_modelChangeRelay(this, &CGUISubSkinLightWidget::OnModelChanged)
{
    m_background.SetDrawer(new Velk::Graphics::C2DEmptyGraphics(true, false));
    ConnectGraphics();
    // Built by the load of the skin window it shows in: its reloads decode
    // within that window's pixels.
    m_pixels = Velk::System::GetContentPixelAccount();
    m_authority = CSkinAuthority::GetCurrent();
    if (m_parent) {
        if (Velk::Core::IEventProvider* events = m_parent->GetSkinModel().GetEnabledEventProvider())
            events->AddListener(&m_parentEnableRelay);
    }
    m_skinData.GetModel().GetPersistentChangeEvent().AddListener(&m_modelChangeRelay);
}

CGUISubSkinLightWidget::~CGUISubSkinLightWidget()
{
    for (CReloadCommand* command : m_pending)
        command->Cut();
    m_pending.clear();
    m_deferred.reset();
    if (m_parent) {
        if (Velk::Core::IEventProvider* events = m_parent->GetSkinModel().GetEnabledEventProvider())
            events->RemoveListener(&m_parentEnableRelay);
    }
    m_skinData.GetModel().GetPersistentChangeEvent().RemoveListener(&m_modelChangeRelay);
    TearDown();
    if (ILightWidget* parent = GetParent())
        parent->RemoveChild(this);
    DisconnectGraphics();
    delete m_background.SetDrawer(nullptr);
    m_rightClick.SetRightClickAction(nullptr, false);
}

void CGUISubSkinLightWidget::SetCustomActionFactories(const CSkinModelFactory::ActionFactoryRegistry& factories)
{
    CSkinModelFactory::CopyActionFactories(m_actionFactories, factories, nullptr);
}

void CGUISubSkinLightWidget::SetDefines(const Velk::Containers::IConstNamedAttributes& defines)
{
    m_defines = defines;
}

void CGUISubSkinLightWidget::SetRootPath(const char* path)
{
    Velk::System::CFilePath normalised(path ? path : "");
    normalised.Normalize();
    m_rootPath = normalised;
}

void CGUISubSkinLightWidget::SetBaseFolder(const char* folder)
{
    Velk::System::CFilePath normalised(folder ? folder : "");
    normalised.Normalize();
    m_baseFolder = normalised;
}

void CGUISubSkinLightWidget::InitSource(const char* text, int kind)
{
    m_kind = kind == kText ? kText : kFile;
    m_sources[m_kind] = text ? text : "";
    m_restricted = false;
}

std::string CGUISubSkinLightWidget::Folder() const
{
    if (m_rootPath.IsEmpty())
        return m_baseFolder.GetString();
    Velk::System::CFilePath root(m_rootPath);
    root.MakeAbsolute(m_baseFolder.GetString());
    return root.GetString();
}

bool CGUISubSkinLightWidget::IsRootAllowed(Velk::Core::IMessageLog* log) const
{
    if (m_rootPath.IsEmpty())
        return true;
    const std::string root = Folder();
    const std::string base = m_baseFolder.GetString() ? m_baseFolder.GetString() : "";
    bool allowed = false;
    if (base.empty()) {
        allowed = !root.empty() && root[0] != '/' && root != ".." && root.rfind("../", 0) != 0;
    } else if (Velk::System::IsAcceptablePathText(root)) {
        const std::string absolute = Velk::System::AbsoluteContentPath(root, base);
        const std::string folder = Velk::System::AbsoluteContentPath(base);
        allowed = absolute == folder || Velk::System::IsBelowFolders(absolute, std::string(), {folder});
        // One that exists is reached from the skin's folder through no link.
        std::error_code error;
        if (allowed && absolute != folder && std::filesystem::exists(std::filesystem::symlink_status(absolute, error))) {
            const int opened = Velk::System::OpenConfinedFolder(absolute, std::string(), {folder});
            allowed = opened >= 0;
            if (opened >= 0)
                ::close(opened);
        }
    }
    if (!allowed && log)
        log->Log(0,
                 ("VUIML_WIDGET: root_path '" + Velk::System::PrintablePath(m_rootPath.GetString()) +
                  "' refused, a sub-skin's root lies inside the skin's folder and is reached through no link; the "
                  "sub-skin is not loaded.")
                     .c_str(),
                 0);
    return allowed;
}

std::string CGUISubSkinLightWidget::ResolveFile(const char* path) const
{
    Velk::System::CFilePath resolved(path ? path : "");
    const std::string folder = Folder();
    if (!folder.empty())
        resolved.MakeAbsolute(folder.c_str());
    else
        resolved.Normalize();
    return resolved.GetString();
}

bool CGUISubSkinLightWidget::IsUnderFolders(const std::string& resolved) const
{
    const auto under = [&resolved](const std::string& folder) {
        if (folder.empty())
            return resolved.empty() || (resolved[0] != '/' && resolved.rfind("..", 0) != 0);
        return resolved.size() > folder.size() && resolved.compare(0, folder.size(), folder) == 0 &&
               (folder.back() == '/' || resolved[folder.size()] == '/');
    };
    return under(Folder()) || (!m_baseFolder.IsEmpty() && under(m_baseFolder.GetString()));
}

bool CGUISubSkinLightWidget::IsTrusted(const char* source, int kind) const
{
    if (kind != kText || m_allowRuntimeScripts)
        return true;
    return !m_trustedText.IsEmpty() && source && std::strcmp(source, m_trustedText.GetString()) == 0;
}

void CGUISubSkinLightWidget::CSubSkinLog::Log(int type, const char* text, int level)
{
    if (m_name.empty()) {
        CMemMessageLog::Log(type, text, level);
        return;
    }
    if (Velk::Core::IMessageLog* log = m_widget.GetReportLog())
        log->Log(type, (m_name + ": " + (text ? text : "")).c_str(), level);
}

void CGUISubSkinLightWidget::TearDown()
{
    if (m_parent)
        m_parent->RemoveCaptureSource(&m_skinData);
    // What the sub-skin's scripts repeated is counted in all as it goes.
    m_skinData.Clear();
    m_log.PassOn(std::string());
    m_skinData.SetActive(false);
    delete m_background.SetDrawer(new Velk::Graphics::C2DEmptyGraphics(true, false));
    m_loaded = false;
    m_pixelShare.reset();
}

bool CGUISubSkinLightWidget::LoadInto(const char* source, int kind, CModelState* state, bool& missingFile)
{
    missingFile = false;
    const CNestingGuard nesting;
    if (nesting.TooDeep()) {
        m_log.Log(0, kTooDeep, 0);
        return false;
    }
    if (!IsRootAllowed(&m_log))
        return false;
    const CSkinAuthorityScope authority(m_authority);
    CContentLoadScope scope;
    if (!ChargeSubSkinLoad(scope, m_baseFolder.GetString(), &m_log))
        return false;
    const CPixelShareScope pixels(scope.GetBudget(), m_pixels);
    std::unique_ptr<CSkinParser> parser =
        m_restricted ? std::make_unique<CRestrictedSkinParser>(&m_log) : std::make_unique<CSkinParser>(&m_log);
    if (m_context)
        parser->ApplyContextSnapshot(*m_context);
    const std::string folder = Folder();
    bool result = false;
    {
        CSkinUIFactory loader(&m_log, parser.get(), &m_host, m_resources, m_parent);
        CSkinModelFactory& factory = loader.GetModelFactory();
        // The sub-skin's objects live in its own model; what it uses of the
        // enclosing skin is imported below.
        factory.SetParentModel(nullptr);
        CSkinModelFactory::ShareActionFactories(m_actionFactories, factory);
        Velk::Containers::CNamedAttributes& defines = factory.GetDefines();
        std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(m_defines.GetNames());
        std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> values(m_defines.GetValues());
        if (names && values)
            for (names->Start(), values->Start(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
                defines.SetValue(names->GetValue(), values->GetValue());
        loader.GetElementsHandler().SetHandlerState(m_state);
        if (!folder.empty())
            parser->SetSkinDirectory(folder.c_str());
        const std::string file = kind == kFile ? ResolveFile(source) : std::string();
        const bool preParsed = kind == kFile ? loader.PreParseFile(file.c_str()) : loader.PreParseString(source);
        if (!preParsed) {
            missingFile = kind == kFile && !std::filesystem::is_regular_file(file);
            loader.ResetBuildContext();
            return false;
        }
        // The enclosing skin's objects that the sub-skin uses, not owned.
        if (m_parent) {
            IAppObjectsDictionary& own = m_skinData.GetModel().GetObjectsDictionary();
            const IAppObjectsDictionary& theirs = m_parent->GetSkinModel().GetObjectsDictionary();
            const ISkinModelExposure& required = m_skinData.GetModel().GetRequiredIdSet();
            const char* parentName = m_parent->GetSkinModel().GetName();
            std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> ids(theirs.GetNames());
            if (ids)
                for (ids->Start(); !ids->IsDone(); ids->Next()) {
                    const char* id = ids->GetValue();
                    if (!id || IsExcludedFromImport(id))
                        continue;
                    // Also under the enclosing model's name ("main.gain" for
                    // "gain" of a model named main).
                    // The host's objects serve the sub-skin's dialogs and timers too.
                    const bool host = std::strncmp(id, "velkUI.", 7) == 0;
                    std::string names[2] = {id, std::string()};
                    if (parentName && *parentName && !host)
                        names[1] = std::string(parentName) + "." + id;
                    for (const std::string& name : names) {
                        if (name.empty() || (!host && !required.IsExposed(name.c_str())) ||
                            own.GetObject(name.c_str()))
                            continue;
                        if (!own.AddObject(name.c_str(), theirs.GetObject(id), false)) {
                            loader.ResetBuildContext();
                            return false;
                        }
                    }
                }
        }
        if (m_context)
            parser->ApplyContextSnapshot(*m_context);
        if (!folder.empty())
            parser->SetSkinDirectory(folder.c_str());
        result = kind == kFile ? loader.LoadFile(file.c_str(), state) : loader.LoadString(source, state);
        loader.ResetBuildContext();
    }
    if (result) {
        m_skinData.GetModel().Enable(!m_parent || m_parent->GetSkinModel().IsEnabled());
        m_skinData.SetActive(true);
        m_pixelShare = pixels.GetShare();
    }
    return result;
}

bool CGUISubSkinLightWidget::IsWorthReporting() const
{
    // The enclosing skin's log takes warnings too, during its load and at
    // run time; a box is for errors.
    return m_log.CountMessages(0) > 0 || m_log.CountMessages(1) > 0;
}

void CGUISubSkinLightWidget::Report(const char* name, bool box)
{
    // The file first: a refusal to write it is part of the report.
    if (!m_logFilePath.IsEmpty())
        WriteLoadLogFile(m_log, m_logFilePath.GetString(), Folder().c_str(), m_showWarnings, m_showInfo, name);
    m_lastMessages.clear();
    for (const auto& entry : m_log.GetEntries())
        m_lastMessages.emplace_back(entry.type, entry.GetText());
    if (Velk::Core::IMessageLog* log = GetReportLog()) {
        // A load that only warned passes on its warnings, without its
        // progress lines. After the enclosing load, errors are told as
        // warnings: they are no error of the enclosing skin's next load.
        const bool failed = m_log.CountMessages(0) > 0;
        for (const auto& entry : m_log.GetEntries())
            if (failed || entry.type < 2)
                log->Log(m_enclosingLog || entry.type > 0 ? entry.type : 1,
                         (std::string(name) + ": " + entry.GetText()).c_str(), static_cast<int>(entry.level));
    }
    // A load the skin's own timer, state or script started is told in the
    // log only: a box, modal over the window, answers the user's click or
    // key, one at a time.
    if (!m_enclosingLog && m_showMessages && box && m_authority && m_authority->HasUserInput() &&
        m_authority->BeginContentBox()) {
        ShowLoadReport(m_log, nullptr, m_showWarnings, m_showInfo, name);
        m_authority->EndContentBox();
    }
}

Velk::Core::IMessageLog* CGUISubSkinLightWidget::GetReportLog() const
{
    // During the enclosing skin's load, its load log; later (a source set
    // by a state, a script or the command line), the enclosing skin's own.
    if (m_enclosingLog)
        return m_enclosingLog;
    return m_parent ? m_parent->GetSkinModel().GetObjectsDictionary().GetMessageLog() : nullptr;
}

void CGUISubSkinLightWidget::TellMissing(const std::string& name, bool fallsBack)
{
    Velk::Core::IMessageLog* log = GetReportLog();
    if (!log)
        return;
    const std::string fallback = fallsBack ? ResolveFile(m_defaultSource.GetString()) : std::string();
    // A default that is the same missing file is reported as the default.
    if (fallback == name)
        return;
    const std::string text = name + ": the sub-skin's file does not exist; " +
                             (fallsBack ? "its default '" + fallback + "' is loaded instead." : "nothing is loaded.");
    log->Log(1, text.c_str(), 0);
}

bool CGUISubSkinLightWidget::PreParse(const char* source, int kind, Velk::Core::IMessageLog* log)
{
    TearDown();
    InitSource(source, kind);
    if (!source || !*source)
        return true;
    const CNestingGuard nesting;
    if (nesting.TooDeep()) {
        if (log)
            log->Log(0, kTooDeep, 0);
        return false;
    }
    if (!IsRootAllowed(log))
        return false;
    const CSkinAuthorityScope authority(m_authority);
    CContentLoadScope scope;
    if (!ChargeSubSkinLoad(scope, m_baseFolder.GetString(), log))
        return false;
    CSkinParser parser(log);
    if (m_context)
        parser.ApplyContextSnapshot(*m_context);
    CSkinUIFactory loader(log, &parser, &m_host, m_resources, m_parent);
    CSkinModelFactory& factory = loader.GetModelFactory();
    factory.SetParentModel(nullptr);
    CSkinModelFactory::ShareActionFactories(m_actionFactories, factory);
    loader.GetElementsHandler().SetHandlerState(m_state);
    const std::string folder = Folder();
    if (!folder.empty())
        parser.SetSkinDirectory(folder.c_str());
    const bool result = kind == kFile ? loader.PreParseFile(ResolveFile(source).c_str()) : loader.PreParseString(source);
    loader.ResetBuildContext();
    return result;
}

bool CGUISubSkinLightWidget::Load(CModelState* state)
{
    CModelState local;
    if (!state && m_skinData.IsActive())
        m_skinData.GetModel().CaptureState(local, nullptr, false);
    CModelState* given = state ? state : &local;
    // The cell that holds the sub-skin is laid out once, after the load.
    Velk::Layout::IGroupLayoutCell* cell = m_state.container;
    const bool autoUpdate = cell && cell->IsAutoUpdate();
    if (cell)
        cell->SetAutoUpdate(false, false);
    const bool hadPictures = m_pixelShare && m_pixelShare->GetUsed() > 0;
    TearDown();
    // The pictures only the old sub-skin showed go with it, as its share of
    // the window's pixels did.
    if (hadPictures && m_resources)
        if (Velk::Graphics::IGraphicResourcesManager* graphics = m_resources->GetGraphicResourcesManager())
            graphics->Purge(false);
    if (cell)
        cell->SetAutoUpdate(autoUpdate, false);
    bool result = true;
    const char* source = GetCurrentSource();
    if (source && *source) {
        const std::string name = m_kind == kText ? std::string("innerVUIML") : ResolveFile(source);
        if (m_parent)
            m_parent->AddCaptureSource(&m_skinData);
        bool missing = false;
        result = LoadInto(source, m_kind, given, missing);
        if (!missing && (!result || IsWorthReporting()))
            Report(name.c_str(), !result || m_log.CountMessages(0) > 0);
        m_log.Clear();
        const bool fallsBack = !result && (m_kind == kFile || m_fallbackToDefault) && !m_defaultSource.IsEmpty();
        if (missing)
            TellMissing(name, fallsBack);
        if (fallsBack) {
            TearDown();
            if (m_parent)
                m_parent->AddCaptureSource(&m_skinData);
            // The element's own file is trusted.
            const bool restricted = m_restricted;
            m_restricted = false;
            bool defaultMissing = false;
            result = LoadInto(m_defaultSource.GetString(), kFile, given, defaultMissing);
            m_restricted = restricted;
            if (missing && (!result || IsWorthReporting()))
                Report(ResolveFile(m_defaultSource.GetString()).c_str(), !result || m_log.CountMessages(0) > 0);
            m_log.Clear();
        }
        if (!result)
            TearDown();
        else
            m_log.PassOn(fallsBack ? ResolveFile(m_defaultSource.GetString()) : name);
    }
    if (cell) {
        cell->SetAutoUpdate(autoUpdate, true);
        if (!autoUpdate)
            cell->Update();
    }
    m_loaded = result;
    return result;
}

bool CGUISubSkinLightWidget::LoadWhenBuilt(Velk::Core::IMessageLog* enclosingLog)
{
    if (m_loaded)
        return true;
    if (m_loadEnabled) {
        struct CRoute
        {
            Velk::Core::IMessageLog*& slot;
            ~CRoute() { slot = nullptr; }
        } route{m_enclosingLog};
        m_enclosingLog = enclosingLog;
        if (!m_deferred)
            return Load(nullptr);
        std::unique_ptr<CReloadCommand> request = std::move(m_deferred);
        Load(request->GetState());
        return true;
    }
    if (!m_deferred)
        m_deferred = std::make_unique<CReloadCommand>(this, nullptr);
    return true;
}

void CGUISubSkinLightWidget::SetSource(const char* text, int kind, const CModelState* state)
{
    kind = kind == kText ? kText : kFile;
    const char* value = text ? text : "";
    const bool same = kind == m_kind && (kind == kFile ? ResolveFile(value) == ResolveFile(GetCurrentSource())
                                                       : std::strcmp(value, GetCurrentSource()) == 0);
    if (same) {
        if (!state)
            return;
        if (m_loaded) {
            CModelState copy(*state);
            m_skinData.GetModel().ApplyState(copy);
            return;
        }
    }
    // A file named at run time stays under the sub-skin's folders.
    if (kind == kFile && *value && !IsUnderFolders(ResolveFile(value))) {
        const std::string message =
            std::string("src '") + value + "' refused: a sub-skin loads only files under its skin's folders.";
        // Reported as a load's, not passed on as the running sub-skin's.
        const std::string running = m_log.GetName();
        m_log.PassOn(std::string());
        m_log.Log(0, message.c_str(), 0);
        Report(value);
        m_log.Clear();
        m_log.PassOn(running);
        return;
    }
    const bool kindChanged = kind != m_kind;
    m_restricted = !IsTrusted(value, kind);
    m_kind = kind;
    m_sources[kind] = value;
    m_loaded = false;
    if (!m_skinData.IsActive() && !m_skinData.GetModel().IsEnabled() && m_loadEnabled) {
        CModelState* copy = state ? new CModelState(*state) : nullptr;
        std::unique_ptr<CModelState> owned(copy);
        Load(copy);
    } else {
        auto* request = new CReloadCommand(this, state);
        if (m_loadEnabled)
            Post(request);
        else
            m_deferred.reset(request);
    }
    if (kindChanged || kind == kFile)
        m_sourceChanged.Notify();
    if (kindChanged || kind == kText)
        m_inlineTextChanged.Notify();
}

void CGUISubSkinLightWidget::Post(CReloadCommand* command)
{
    m_pending.push_back(command);
    Velk::System::IThreadInvoker* invoker =
        m_skinData.IsActive() ? m_skinData.GetGUIThreadInvoker() : m_skinData.GetModel().GetThreadInvoker();
    if (invoker && invoker->Post(command, true))
        return;
    m_pending.remove(command);
    std::unique_ptr<CReloadCommand> owned(command);
    Load(owned->GetState());
}

void CGUISubSkinLightWidget::RunRequest(CReloadCommand* command)
{
    m_pending.remove(command);
    if (m_alive)
        Load(command->GetState());
}

const char* CGUISubSkinLightWidget::GetSource() const
{
    return m_kind == kFile ? m_sources[kFile].GetString() : nullptr;
}

const char* CGUISubSkinLightWidget::GetInlineText() const
{
    return m_kind == kText ? m_sources[kText].GetString() : nullptr;
}

void CGUISubSkinLightWidget::SaveModelState(CModelState& state)
{
    m_skinData.GetModel().CaptureState(state, nullptr, false);
}

void CGUISubSkinLightWidget::SetLoadEnabled(bool enabled)
{
    if (enabled == m_loadEnabled)
        return;
    m_loadEnabled = enabled;
    if (!enabled || !m_deferred)
        return;
    std::unique_ptr<CReloadCommand> request = std::move(m_deferred);
    if (!m_skinData.IsActive() && !m_skinData.GetModel().IsEnabled()) {
        Load(request->GetState());
        return;
    }
    Post(request.release());
}

void CGUISubSkinLightWidget::Disconnect()
{
    m_alive = false;
    if (m_parent)
        m_parent->RemoveCaptureSource(&m_skinData);
    m_skinData.Clear();
    m_log.PassOn(std::string());
}

void CGUISubSkinLightWidget::SetBackground(Velk::Graphics::I2DGraphics* drawer)
{
    Velk::Core::C2DSize size;
    GetSize(size);
    Velk::Graphics::I2DGraphics* previous = m_background.SetDrawer(drawer);
    if (previous != drawer)
        delete previous;
    m_background.NotifySizeChanged();
    SetSize(size);
}

void CGUISubSkinLightWidget::SetRightClickAction(Velk::Core::ICommand* action, bool owned)
{
    m_rightClick.SetRightClickAction(action, owned);
}

void CGUISubSkinLightWidget::CHost::SetRightClickAction(Velk::DataModel::Objects::IConstAction* action)
{
    m_widget.SetRightClickAction(action, false);
}

void CGUISubSkinLightWidget::OnParentEnabledChanged()
{
    if (m_parent)
        m_skinData.GetModel().Enable(m_parent->GetSkinModel().IsEnabled());
}

void CGUISubSkinLightWidget::OnModelChanged()
{
    m_stateChanged.Notify();
}

} // namespace Velk::AppEngine
