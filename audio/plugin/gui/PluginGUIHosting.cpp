// What the window gives the actions that host other plug-ins in its skin:
// the command that records a hosted plug-in's change as one undo step, and
// the "global" objects of the skin model.
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"

#include "appengine/model/ISkinModel.h"
#include "audio/plugin/hosting/IAudioPlugin.h"
#include "core/ownership/TOwnership.h"
#include "core/runtime/CDynamicObject.h"
#include "core/serialization/IHistoryManager.h"
#include "datamodel/objects/INamedObjectsFactory.h"

namespace Velk::Audio::Plugin {

namespace {

constexpr const char* kNamedObjectsFactoryId = "{DAAB4E88-C323-49DE-A272-A0BB8AD91134}";

// The plug-in's preferences as hosted plug-in values read them. The plug-in
// keeps no folder preferences of its own yet: every look-up answers none,
// and the hosting back-ends take their default folders.
class CPluginPreferences : public IPreferences
{
public:
    Velk::Core::IRefCountItem<const char*>* GetStringValue(const char*, const char*) override { return nullptr; }
};

// The named preference objects; none are served yet.
class CPreferenceObjects : public Velk::Runtime::INamedObjectsFactory
{
public:
    void* CreateObject(const char*, const char*, Velk::System::IThreadInvoker*) const override { return nullptr; }
    bool DestroyObject(void*, const char*) const override { return false; }
    Velk::Containers::IConstValueIterator<const char*>* GetNames() const override { return nullptr; }
};

} // namespace

void CAudioPluginSkinGUI::RecordHostedPluginState()
{
    const Velk::Serialization::IHistoryManager* history = m_Connections.GetHistoryManager();
    if (m_LoadingPreset || (history && history->IsRestoring()))
        return;
    if (!m_ChangedSincePresetLoaded)
        SetChangedSincePresetLoaded(true, true);
    RecordHistoryStep();
}

void CAudioPluginSkinGUI::AddGlobalObjects(Velk::AppEngine::ISkinModel& model)
{
    if (model.GetObjectsDictionary().GetObject("global"))
        return;
    auto* holder = new Velk::Runtime::CDynamicObject();
    holder->AddMember(new Velk::Core::TOwnership<Velk::Runtime::INamedObjectsFactory>(new CPreferenceObjects, true),
                      kNamedObjectsFactoryId);
    holder->AddMember(new Velk::Core::TOwnership<IPreferences>(new CPluginPreferences, true), IPreferences::InterfaceId);
    model.GetObjectsDictionary().AddObject("global", holder, true);
}

} // namespace Velk::Audio::Plugin
