// The options of a MODEL root, and the SCRIPT and SCRIPT_OBJECT_CLASS
// elements that hand script code to the model's script engine.
#include "appengine/factory/CSkinModelFactory.h"

#include "appengine/access/ScriptNames.h"
#include "appengine/helpers/CEventProviderMux.h"
#include "appengine/model/IAppScriptEngine.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/wrappers/TCaptureValueWrapper.h"
#include "core/attributes/INamedAttributes.h"
#include "core/events/TCommand.h"
#include "core/files/CFilePath.h"
#include "core/files/ConfinedFiles.h"
#include "core/system/IRefreshTime.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/capture/ICapture.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/runtime/CollectNames.h"

#include <memory>
#include <string>

namespace Velk::AppEngine {

using Velk::Containers::IConstNamedAttributes;
using Velk::CoreUtilities::IsNullOrEmpty;
using namespace Velk::DataModel::Objects;

namespace {

// Script files come from the skin's own folder: the engine lets a script read
// the folder its file comes from, so a path elsewhere (absolute, or climbing
// out with "..") would open that folder to the skin's scripts.
bool IsInsideSkinFolder(const std::string& path, const char* skinFolder)
{
    if (Velk::CoreUtilities::IsNullOrEmpty(skinFolder))
        return !path.empty() && path[0] != '/' && path != ".." && path.compare(0, 3, "../") != 0;
    Velk::System::CFilePath folder(skinFolder);
    folder.Normalize();
    std::string base = folder.GetString() ? folder.GetString() : "";
    if (base.empty() || base.back() != '/')
        base += '/';
    return path.size() > base.size() && path.compare(0, base.size(), base) == 0;
}

} // namespace

bool CSkinModelFactory::ApplyModelOptions(const IConstNamedAttributes& attributes, bool prototype)
{
    m_prototypeBuild = prototype;
    if (!m_model)
        return true;
    m_model->Enable(false);
    m_model->SetScriptEngineOptions(!IsAttributeFalse(attributes, "script_jit_enabled"),
                                    !IsAttributeFalse(attributes, "script_gc_enabled"));

    const int period = GetIntAttribute(attributes, "refresh_time_ms", -1);
    IAppObjectsDictionary& objects = m_model->GetObjectsDictionary();
    for (const std::string& id : Velk::Runtime::CollectNames(objects.GetNames())) {
        Velk::Runtime::IDynamicObject* object = objects.GetObject(id.c_str());
        auto* refresh = object ? static_cast<Velk::Core::IRefreshTime*>(object->GetInterface(kRefreshTimeInterfaceId))
                               : nullptr;
        if (!refresh)
            continue;
        int own = GetIntAttribute(attributes, (id + "_refresh_time").c_str(), -1);
        if (own == -1)
            own = period;
        if (own != -1)
            refresh->SetRefreshTime(own);
    }

    if (const char* name = attributes.GetValue("id"))
        m_model->SetName(name);

    if (!m_parentModel && IsRequired("alive")) {
        CParamInfo info;
        info.SetName("alive");
        info.SetMin(0);
        info.SetMax(1);
        info.SetValueToText(new CEnumToText("asleep;alive"), true);
        info.SetDefault(1);
        info.SetType(0);
        m_model->AddParam("alive", CreateEnableWrapper(m_model, info), m_requiredIds, true);
    }
    if (!m_parentModel && m_captureTarget)
        PublishUserCapture(objects);
    return true;
}

// The GUI's user capture: actions that bracket a gesture and its state.
void CSkinModelFactory::PublishUserCapture(IAppObjectsDictionary& objects)
{
    auto wanted = [&](const char* id) { return IsRequired(id) && !objects.GetObject(id); };
    using CCaptureCommand = Velk::Core::TCommand<Velk::Core::ICapture>;
    if (wanted("gui.BeginCapture"))
        m_model->AddAction("gui.BeginCapture",
                           new CAction(new CCaptureCommand(m_captureTarget, &Velk::Core::ICapture::BeginCapture), true),
                           m_requiredIds, true);
    if (wanted("gui.EndCapture"))
        m_model->AddAction("gui.EndCapture",
                           new CAction(new CCaptureCommand(m_captureTarget, &Velk::Core::ICapture::EndCapture), true),
                           m_requiredIds, true);
    if (wanted("gui.capturing")) {
        auto* mux = new Velk::CoreUtilities::CEventProviderMux(&m_captureTarget->GetBeginCaptureEventProvider(),
                                                               &m_captureTarget->GetEndCaptureEventProvider());
        // Disconnected before the model's objects go, then destroyed.
        m_model->AddDisconnect(mux, true);
        using CCapturing = Velk::DataModel::TConstCaptureValueWrapper<
            Velk::Core::IConstCapture, IConstParamInfo, CParamInfo, bool,
            Velk::DataModel::DefaultGetValueConverter<bool, double, double>>;
        auto* state = new CCapturing(m_captureTarget, &Velk::Core::IConstCapture::IsCaptured, mux, nullptr);
        const CParamInfo info(kParamTypeBoolean, 0.0, 1.0, 0.0, "User Capture", nullptr,
                              "Reflects the state of GUI user capture");
        state->GetWritableInfo().CopyFrom(static_cast<const IConstParamInfo*>(&info));
        m_model->AddConstParam("gui.capturing", state, m_requiredIds, true);
    }
}

bool CSkinModelFactory::StartScript(const IConstNamedAttributes& attributes)
{
    const char* source = attributes.GetValue("src");
    const char* script = attributes.GetValue("script");
    if (!source && !script) {
        Log(0, "SCRIPT: missing mandatory src attribute.");
        return false;
    }
    IAppScriptEngine* engine = GetScriptEngine();
    if (!engine) {
        Log(1, "SCRIPT: current engine does not supports scripts.");
        return false;
    }
    if (m_parentModel) {
        Log(0, "cannot use SCRIPT tag inside of a collection - tag is ignored.");
        return false;
    }
    if (!m_preParsed && m_exposedIds)
        AddIdentifiers(attributes.GetValue("requires"), m_exposedIds);

    const char* current = m_parser ? m_parser->GetCurrentFilePath() : nullptr;
    if (!IsNullOrEmpty(script)) {
        const std::string file = current ? current : "";
        const std::string name = file + "#" + std::to_string(++m_scriptSources[file]);
        const int line = m_parser ? m_parser->GetCurrentLineNumber() - 1 : 0;
        return engine->AddScriptCode(name.c_str(), script, m_log, line);
    }
    if (IsNullOrEmpty(source))
        return true;
    std::unique_ptr<char[]> resolved(
        ResolveFileAttribute(attributes, "src", m_parser ? m_parser->GetSkinDirectory() : nullptr));
    if (!resolved)
        return true;
    const std::string path = resolved.get();
    if (!IsInsideSkinFolder(path, m_parser ? m_parser->GetSkinDirectory() : nullptr)) {
        Log(0, ("SCRIPT: " + std::string(source) + ": the script file is outside the skin folder.").c_str());
        return false;
    }
    if (!IsAttributeTrue(attributes, "preprocess")) {
        // The engine takes the script's folder as one its scripts may read:
        // only one reached below the skin's through no link.
        std::string reason;
        if (!IsReadableContentFile(path.c_str(), reason)) {
            Log(0, ("SCRIPT: " + Velk::System::PrintablePath(source) + ": the script file cannot be read, " + reason +
                    ".")
                       .c_str());
            return false;
        }
        return engine->AddScriptFile(path.c_str(), m_log);
    }

    char* raw = nullptr;
    if (!LoadTextFile(path.c_str(), raw, m_log))
        return true;
    const std::unique_ptr<char[]> text(raw);
    // The text is expanded as the script file's own: "_FILE_" and "_DIR_" name it.
    std::unique_ptr<char[]> expanded;
    if (m_parser) {
        const std::string previous = m_parser->GetCurrentFilePath();
        m_parser->SetCurrentFile(path.c_str());
        expanded.reset(m_parser->ExpandText(raw ? raw : ""));
        m_parser->SetCurrentFile(previous.c_str());
    }
    const std::string name = path + "#" + std::to_string(++m_scriptSources[path]);
    return engine->AddScriptCode(name.c_str(), expanded ? expanded.get() : (raw ? raw : ""), m_log, 0);
}

bool CSkinModelFactory::StartScriptObjectClass(const IConstNamedAttributes& attributes)
{
    IAppScriptEngine* engine = GetScriptEngine();
    if (!engine) {
        Log(1, "SCRIPT_OBJECT_CLASS: current engine does not supports scripts.");
        return false;
    }
    const char* object = attributes.GetValue("object_id");
    const char* className = attributes.GetValue("class_name");
    if (IsNullOrEmpty(object) || IsNullOrEmpty(className)) {
        Log(0, "SCRIPT_OBJECT_CLASS: missing object_id or class_name attribute.");
        return false;
    }
    // The class is declared to the script library as it is named: a name it
    // cannot take is refused here, and the objects keep the product's class.
    if (const std::string refusal = GetScriptNameRefusal(className); !refusal.empty()) {
        Log(1, ("SCRIPT_OBJECT_CLASS: the class name '" + PrintableScriptName(className) + "' " + refusal +
                ": the objects keep their own class.")
                   .c_str());
        return true;
    }
    return engine->SetScriptObjectClass(object, className);
}

} // namespace Velk::AppEngine
