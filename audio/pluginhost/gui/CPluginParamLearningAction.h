#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "audio/pluginhost/gui/CFollowedObjects.h"
#include "audio/pluginhost/gui/CLoadAudioPluginAction.h"
#include "audio/pluginhost/gui/HostedPluginAccess.h"
#include "core/events/TCommand.h"

#include <memory>
#include <string>
#include <vector>

namespace Velk::DataModel::Objects {
class IConstAction;
}

namespace Velk::Audio::PluginHost {

// What the learn and assign actions share: a mode that Execute toggles,
// shown in an optional status parameter, and while it is on one learner per
// hosted parameter that reports each movement on the GUI thread. Every
// change an action makes is one gesture between "gui.BeginCapture" and
// "gui.EndCapture".
class CPluginParamLearningAction : public Velk::AppEngine::CBaseCustomAction
{
public:
    // Watches one hosted parameter for its owner while active.
    class CLearner : public CParameterListener
    {
    public:
        CLearner(IPluginParam* param, Velk::System::IThreadInvoker* invoker, CPluginParamLearningAction& owner,
                 int32_t index);
        void CaptureBegunOnGUIThread() override { Report(); }
        void ValueChangedOnGUIThread() override { Report(); }
        void CaptureEndedOnGUIThread() override { Report(); }
        int32_t GetIndex() const { return m_index; }

    private:
        void Report();

        CPluginParamLearningAction& m_owner;
        int32_t m_index;
    };

    CPluginParamLearningAction(int32_t mappingIndex, std::string propertyId, std::string statusParamId);
    ~CPluginParamLearningAction() override;

    bool Connect(Velk::AppEngine::IAppModelConnect& registry) override;
    void Disconnect() override;
    // Toggles the mode.
    void Execute() override;

    bool IsLearning() const { return m_learning; }
    int32_t GetMappingIndex() const { return m_mappingIndex; }
    // The learners alive (empty slots not counted).
    int CountLearners() const;

protected:
    // The objects of the derived action; true when its required ones exist.
    virtual bool ConnectOwn(Velk::AppEngine::IAppModelConnect& registry) = 0;
    virtual void DisconnectOwn() = 0;
    virtual void ParameterLearned(int32_t index) = 0;
    // The skin's name of the action type.
    virtual const char* GetTypeName() const = 0;

    void RunCaptureAction(const Velk::DataModel::Objects::IConstAction* action);
    static void SetInCapture(HostedPlugin::Faces::IParam* param, double value);

    const Velk::DataModel::Objects::IConstAction* m_beginCapture = nullptr;
    const Velk::DataModel::Objects::IConstAction* m_endCapture = nullptr;
    HostedPlugin::Faces::IParam* m_status = nullptr;
    int32_t m_mappingIndex;
    // Every object kept, the derived action's too (which it keeps in
    // ConnectOwn and stops following before its own parts go).
    CFollowedObjects m_followed;

private:
    void Start();
    void Stop();
    void OnPropertyChanged();

    std::string m_propertyId;
    std::string m_statusParamId;
    const HostedPlugin::Faces::IConstCustom* m_property = nullptr;
    Velk::System::IThreadInvoker* m_invoker = nullptr;
    CPluginHolder* m_holder = nullptr;
    bool m_learning = false;
    std::vector<std::unique_ptr<CLearner>> m_learners;
    Velk::Core::TCommand<CPluginParamLearningAction> m_propertyHandler {this,
                                                                        &CPluginParamLearningAction::OnPropertyChanged};
};

// "PluginHost::TogglePluginParamLearn": while on, the last moved hosted
// parameter's index (and the plug-in's mapping index) go to two skin
// parameters.
class CLearnPluginParameterAction : public CPluginParamLearningAction
{
public:
    using CParamLearner = CLearner;

    CLearnPluginParameterAction(int32_t mappingIndex, std::string propertyId, std::string statusParamId,
                                std::string pluginIndexParamId, std::string paramIndexParamId);
    ~CLearnPluginParameterAction() override;

protected:
    bool ConnectOwn(Velk::AppEngine::IAppModelConnect& registry) override;
    void DisconnectOwn() override;
    void ParameterLearned(int32_t index) override;
    const char* GetTypeName() const override { return "PluginHost::TogglePluginParamLearn"; }

private:
    std::string m_pluginIndexParamId;
    std::string m_paramIndexParamId;
    HostedPlugin::Faces::IParam* m_pluginIndex = nullptr;
    HostedPlugin::Faces::IParam* m_paramIndex = nullptr;
};

// "PluginHost::TogglePluginParamsAssign": while on, every moved hosted
// parameter joins the mapping list of one skin control, once.
class CAssignPluginParametersAction : public CPluginParamLearningAction
{
public:
    using CParamLearner = CLearner;
    // Controls beyond this index are refused at creation.
    static constexpr int32_t kMaxMappedParameterIndex = 4095;

    CAssignPluginParametersAction(int32_t mappingIndex, std::string propertyId, std::string statusParamId,
                                  std::string mappingPropertyId, int32_t mappedParameterIndex);
    ~CAssignPluginParametersAction() override;

    int32_t GetMappedParameterIndex() const { return m_mappedParameterIndex; }

protected:
    bool ConnectOwn(Velk::AppEngine::IAppModelConnect& registry) override;
    void DisconnectOwn() override;
    void ParameterLearned(int32_t index) override;
    const char* GetTypeName() const override { return "PluginHost::TogglePluginParamsAssign"; }

private:
    std::string m_mappingPropertyId;
    int32_t m_mappedParameterIndex;
    HostedPlugin::Faces::ICustom* m_mapping = nullptr;
};

} // namespace Velk::Audio::PluginHost
