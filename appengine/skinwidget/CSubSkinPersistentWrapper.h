#pragma once

#include "appengine/skinwidget/CSubSkinPersistentData.h"
#include "core/events/CEventProvider.h"
#include "core/events/ICommand.h"
#include "datamodel/links/IDisconnect.h"
#include "datamodel/objects/CCustomPropertyInfo.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"

#include <memory>

namespace Velk::AppEngine {

class CGUISubSkinLightWidget;

// The persistent value of a VUIML_WIDGET: the sub-skin's source and model
// state, read live (the state is saved again only after the sub-skin's model
// changed), and written back by reloading the sub-skin.
class CSubSkinPersistentWrapper : public virtual Velk::DataModel::ModelFaces::ICustom,
                                  public virtual Velk::Core::IDisconnect
{
public:
    explicit CSubSkinPersistentWrapper(CGUISubSkinLightWidget* widget);
    ~CSubSkinPersistentWrapper() override;
    CSubSkinPersistentWrapper(const CSubSkinPersistentWrapper&) = delete;
    CSubSkinPersistentWrapper& operator=(const CSubSkinPersistentWrapper&) = delete;

    Velk::DataModel::Objects::CCustomPropertyInfo& GetWritableInfo() { return m_info; }
    bool IsDirty() const { return m_dirty; }

    // ICustom
    const Velk::DataModel::Objects::IDynamicPropertyValue& GetValue() const override;
    void SetValue(const Velk::DataModel::Objects::IDynamicPropertyValue& value) override;
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return m_valueChanged; }
    const Velk::DataModel::Objects::IConstCustomPropertyInfo& GetInfo() const override { return m_info; }
    const Velk::DataModel::Objects::IConstCustomPropertyInfo& GetConstInfo() const override { return m_info; }
    char* GetValueAsText() const override;
    void SetValueFromText(const char*) override {}
    void BeginCapture() override;
    void EndCapture() override;
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return m_captureBegin; }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return m_captureEnd; }
    bool IsCaptured() const override { return m_capturing; }
    // IDisconnect
    void Disconnect() override;

private:
    void OnModelChanged();
    void NotifyValue() { m_valueChanged.Notify(); }

    Velk::DataModel::Objects::CCustomPropertyInfo m_info;
    CGUISubSkinLightWidget* m_widget;
    mutable CSubSkinPersistentData m_data;
    mutable bool m_dirty = true;
    bool m_setting = false;
    bool m_capturing = false;
    mutable Velk::Core::CEventProvider m_valueChanged;
    mutable Velk::Core::CEventProvider m_captureBegin;
    mutable Velk::Core::CEventProvider m_captureEnd;
    // Listeners on the sub-skin: its loaded and source events, its model's
    // changes.
    std::unique_ptr<Velk::Core::ICommand> m_loadedRelay;
    std::unique_ptr<Velk::Core::ICommand> m_sourceRelay;
    std::unique_ptr<Velk::Core::ICommand> m_stateRelay;
};

} // namespace Velk::AppEngine
