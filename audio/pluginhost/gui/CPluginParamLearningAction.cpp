#include "audio/pluginhost/gui/CPluginParamLearningAction.h"

#include "audio/pluginhost/gui/HostingLookups.h"
#include "audio/pluginhost/maps/HostingTables.h"
#include "core/ownership/IRefCountItem.h"
#include "core/system/IThreadInvoker.h"
#include "datamodel/actions/IAction.h"
#include "datamodel/runtime/ModelTypeInfo.h"

#include <cerrno>
#include <cstdlib>

namespace Velk::Audio::PluginHost {

namespace {

// Destroys a learner on the GUI thread after what was queued for it.
class CDestroyLearner : public Velk::Core::ICommand
{
public:
    explicit CDestroyLearner(std::unique_ptr<CPluginParamLearningAction::CLearner> learner)
        : m_learner(std::move(learner))
    {
    }
    void Execute() override { m_learner.reset(); }

private:
    std::unique_ptr<CPluginParamLearningAction::CLearner> m_learner;
};

// The digits left once every "dsp.input_property" is taken out of the
// identifier; -1 when none can be read.
int32_t MappingIndexFromIdentifier(const std::string& identifier)
{
    static const std::string kPrefix = "dsp.input_property";
    std::string rest = identifier;
    for (size_t at = rest.find(kPrefix); at != std::string::npos; at = rest.find(kPrefix))
        rest.erase(at, kPrefix.size());
    const char* text = rest.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || value < -2147483647L || value > 2147483647L)
        return -1;
    return int32_t(value);
}

const Velk::DataModel::Objects::IConstAction* FindAction(Velk::AppEngine::IAppModelConnect& registry, const char* id,
                                                         Velk::Core::IMessageLog* log)
{
    return Velk::AppEngine::FindObjectOfType<Velk::DataModel::Objects::IConstAction>(
        registry, id, log, Velk::Runtime::ModelInterfaceIds::kConstAction, "object");
}

} // namespace

// CLearner

CPluginParamLearningAction::CLearner::CLearner(IPluginParam* param, Velk::System::IThreadInvoker* invoker,
                                               CPluginParamLearningAction& owner, int32_t index)
    : CParameterListener(param, invoker), m_owner(owner), m_index(index)
{
}

void CPluginParamLearningAction::CLearner::Report()
{
    if (IsEnabled())
        m_owner.ParameterLearned(m_index);
}

// CPluginParamLearningAction

CPluginParamLearningAction::CPluginParamLearningAction(int32_t mappingIndex, std::string propertyId,
                                                       std::string statusParamId)
    : m_mappingIndex(mappingIndex), m_propertyId(std::move(propertyId)), m_statusParamId(std::move(statusParamId))
{
}

CPluginParamLearningAction::~CPluginParamLearningAction()
{
    m_followed.Stop();
    // Derived parts are gone: only the shared part is undone here.
    if (m_property)
        m_property->GetValueChangedEventProvider().RemoveListener(&m_propertyHandler);
    m_property = nullptr;
    m_learning = false;
    Stop();
}

bool CPluginParamLearningAction::Connect(Velk::AppEngine::IAppModelConnect& registry)
{
    Disconnect();
    Velk::Core::IMessageLog* log = GetMessageLog();
    m_invoker = registry.GetThreadInvoker();
    m_property = Lookups::FindConstCustomProperty(registry, m_propertyId.c_str(), log);
    if (m_property)
        m_property->GetValueChangedEventProvider().AddListener(&m_propertyHandler);
    if (m_mappingIndex == -1)
        m_mappingIndex = MappingIndexFromIdentifier(m_propertyId);
    m_beginCapture = FindAction(registry, "gui.BeginCapture", log);
    m_endCapture = FindAction(registry, "gui.EndCapture", log);
    const bool own = ConnectOwn(registry);
    if (!m_statusParamId.empty())
        m_status = Lookups::FindParameter(registry, m_statusParamId.c_str(), log);
    m_followed.Keep(m_property, m_propertyId,
                    CFollowedObjects::ValueChanges<const HostedPlugin::Faces::IConstCustom>(&m_propertyHandler));
    m_followed.KeepAs(m_beginCapture, "gui.BeginCapture", Velk::Runtime::ModelInterfaceIds::kConstAction);
    m_followed.KeepAs(m_endCapture, "gui.EndCapture", Velk::Runtime::ModelInterfaceIds::kConstAction);
    m_followed.Keep(m_status, m_statusParamId);
    // The learners of a plug-in whose property went stop; those of one that
    // comes start.
    m_followed.SetChanged([this] {
        if (m_property)
            OnPropertyChanged();
        else
            Stop();
    });
    m_followed.Start(registry);
    return m_property && m_beginCapture && m_endCapture && own;
}

void CPluginParamLearningAction::Disconnect()
{
    m_followed.Stop();
    if (m_property)
        m_property->GetValueChangedEventProvider().RemoveListener(&m_propertyHandler);
    m_property = nullptr;
    m_beginCapture = nullptr;
    m_endCapture = nullptr;
    m_status = nullptr;
    DisconnectOwn();
    m_learning = false;
    Stop();
    m_invoker = nullptr;
}

void CPluginParamLearningAction::Execute()
{
    if (!m_followed.AllPresentOrTell(GetRunLog(), GetTypeName()) || !m_property)
        return;
    m_learning = !m_learning;
    if (m_status) {
        const Velk::DataModel::Objects::IConstParamInfo& info = m_status->GetInfo();
        SetInCapture(m_status, m_learning ? info.GetMax() : info.GetMin());
    }
    if (HostedPlugin::ValueOf(m_property)) {
        if (m_learning)
            Start();
        else
            Stop();
    }
}

int CPluginParamLearningAction::CountLearners() const
{
    int count = 0;
    for (const auto& learner : m_learners)
        count += learner != nullptr;
    return count;
}

void CPluginParamLearningAction::Start()
{
    if (m_holder || !m_property || m_mappingIndex == -1)
        return;
    IAudioPluginPropertyValue* value = HostedPlugin::ValueOf(m_property);
    CPluginHolder* holder = value ? value->GetPlugin() : nullptr;
    if (!holder)
        return;
    holder->AddRef();
    m_holder = holder;
    IAudioPlugin* plugin = m_holder->GetItem();
    if (!plugin)
        return;
    Velk::Audio::Plugin::IPluginParams* params = HostedPlugin::ParamsOf(plugin);
    if (!params)
        return;
    double self = 0.0;
    const bool selfMode =
        HostedPlugin::ReadMetadataValue(m_property->GetInfo(), "self_plugin", self) && self != 0.0;
    const int32_t count = params->GetCount();
    m_learners.clear();
    m_learners.resize(size_t(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) {
        Velk::Audio::Plugin::IPluginParam* param = params->GetAt(i);
        if (!param)
            continue;
        double macro = 0.0;
        // The framework's own macro controls are not for learning.
        if (selfMode && HostedPlugin::ReadMetadataValue(param->GetInfo(), "is_macro", macro) && macro != 0.0)
            continue;
        m_learners[size_t(i)] = std::make_unique<CLearner>(param, m_invoker, *this, i);
    }
}

void CPluginParamLearningAction::Stop()
{
    for (std::unique_ptr<CLearner>& learner : m_learners) {
        if (!learner)
            continue;
        learner->Detach();
        learner->SetEnabled(false);
        if (!m_invoker) {
            learner.reset();
            continue;
        }
        auto* command = new CDestroyLearner(std::move(learner));
        if (!m_invoker->Post(command, true))
            delete command;
    }
    m_learners.clear();
    if (m_holder) {
        m_holder->Release();
        m_holder = nullptr;
    }
}

void CPluginParamLearningAction::OnPropertyChanged()
{
    if (!m_property)
        return;
    Stop();
    if (m_learning)
        Start();
}

void CPluginParamLearningAction::RunCaptureAction(const Velk::DataModel::Objects::IConstAction* action)
{
    if (action)
        const_cast<Velk::DataModel::Objects::IConstAction*>(action)->Execute();
}

void CPluginParamLearningAction::SetInCapture(HostedPlugin::Faces::IParam* param, double value)
{
    if (!param)
        return;
    param->BeginCapture();
    param->SetValue(value);
    param->EndCapture();
}

// CLearnPluginParameterAction

CLearnPluginParameterAction::CLearnPluginParameterAction(int32_t mappingIndex, std::string propertyId,
                                                         std::string statusParamId, std::string pluginIndexParamId,
                                                         std::string paramIndexParamId)
    : CPluginParamLearningAction(mappingIndex, std::move(propertyId), std::move(statusParamId)),
      m_pluginIndexParamId(std::move(pluginIndexParamId)), m_paramIndexParamId(std::move(paramIndexParamId))
{
}

CLearnPluginParameterAction::~CLearnPluginParameterAction()
{
    m_followed.Stop();
    DisconnectOwn();
}

bool CLearnPluginParameterAction::ConnectOwn(Velk::AppEngine::IAppModelConnect& registry)
{
    Velk::Core::IMessageLog* log = GetMessageLog();
    m_pluginIndex = m_pluginIndexParamId.empty()
                        ? nullptr
                        : Lookups::FindParameter(registry, m_pluginIndexParamId.c_str(), log);
    m_paramIndex = Lookups::FindParameter(registry, m_paramIndexParamId.c_str(), log);
    m_followed.Keep(m_pluginIndex, m_pluginIndexParamId);
    m_followed.Keep(m_paramIndex, m_paramIndexParamId);
    return m_paramIndex != nullptr;
}

void CLearnPluginParameterAction::DisconnectOwn()
{
    m_pluginIndex = nullptr;
    m_paramIndex = nullptr;
}

void CLearnPluginParameterAction::ParameterLearned(int32_t index)
{
    RunCaptureAction(m_beginCapture);
    SetInCapture(m_pluginIndex, m_mappingIndex);
    SetInCapture(m_paramIndex, index);
    RunCaptureAction(m_endCapture);
}

// CAssignPluginParametersAction

CAssignPluginParametersAction::CAssignPluginParametersAction(int32_t mappingIndex, std::string propertyId,
                                                             std::string statusParamId, std::string mappingPropertyId,
                                                             int32_t mappedParameterIndex)
    : CPluginParamLearningAction(mappingIndex, std::move(propertyId), std::move(statusParamId)),
      m_mappingPropertyId(std::move(mappingPropertyId)), m_mappedParameterIndex(mappedParameterIndex)
{
}

CAssignPluginParametersAction::~CAssignPluginParametersAction()
{
    m_followed.Stop();
    DisconnectOwn();
}

bool CAssignPluginParametersAction::ConnectOwn(Velk::AppEngine::IAppModelConnect& registry)
{
    m_mapping = Lookups::FindCustomProperty(registry, m_mappingPropertyId.c_str(), GetMessageLog());
    m_followed.Keep(m_mapping, m_mappingPropertyId);
    return m_mapping != nullptr;
}

void CAssignPluginParametersAction::DisconnectOwn()
{
    m_mapping = nullptr;
}

void CAssignPluginParametersAction::ParameterLearned(int32_t index)
{
    RunCaptureAction(m_beginCapture);
    if (m_mapping && m_mappedParameterIndex >= 0) {
        const auto* table = dynamic_cast<const CParamsMappingTable*>(&m_mapping->GetValue());
        m_mapping->BeginCapture();
        CParamsMappingTable copy = table ? *table : CParamsMappingTable();
        auto& map = copy.GetMap();
        const size_t control = size_t(m_mappedParameterIndex);
        bool append = true;
        if (control >= map.size())
            map.resize(control + 1);
        else
            append = !map[control].Contains(m_mappingIndex, index);
        if (append) {
            map[control].entries.push_back({m_mappingIndex, index, 0.0, 1.0});
            m_mapping->SetValue(copy);
        }
        m_mapping->EndCapture();
    }
    RunCaptureAction(m_endCapture);
}

} // namespace Velk::Audio::PluginHost
