#pragma once

#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "core/runtime/TArgEventProvider.h"
#include "datamodel/capture/ICapture.h"
#include "datamodel/capture/TIValue.h"
#include "datamodel/groups/IObjectsGroup.h"
#include "datamodel/links/IDisconnect.h"
#include "datamodel/objects/CObjectInfo.h"
#include "datamodel/runtime/CDynamicObjectsDictionary.h"

#include <cstdint>

namespace Velk::DataModel {

// Named members seen as one: a value event for any member change, one capture
// state (counted over the capturing members) and one begin/end of capture.
// Members are never owned. Used on the thread that owns the members.
class CObjectsGroup : public virtual Velk::Core::IDisconnect,
                      public virtual Velk::Core::IValueChangedEventProvider,
                      public virtual Velk::Core::ICapture,
                      public virtual IObjectsGroup
{
public:
    CObjectsGroup();
    // Removes every member first, as Disconnect does.
    ~CObjectsGroup() override;
    CObjectsGroup(const CObjectsGroup&) = delete;
    CObjectsGroup& operator=(const CObjectsGroup&) = delete;

    // IConstObjectsGroup
    const IConstObjectInfo& GetInfo() const override { return m_info; }
    const IConstObjectInfo& GetConstInfo() const override { return m_info; }
    const Velk::Runtime::IConstDynamicObjectsDictionary& GetConstObjects() const override { return m_members; }
    // IObjectsGroup
    bool AddObject(const char* name, Velk::Runtime::IDynamicObject* object) override;
    void RemoveObject(const char* name) override;
    Velk::Runtime::IDynamicObjectsDictionary& GetObjects() override { return m_members; }
    // IConstCapture / ICapture
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return m_beginCapture; }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return m_endCapture; }
    bool IsCaptured() const override { return m_captureCount > 0; }
    void BeginCapture() override;
    void EndCapture() override;
    // IValueChangedEventProvider
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return m_valueChanged; }
    // IDisconnect
    void Disconnect() override;

    // The description, for the owner to name.
    CObjectInfo& GetWritableInfo() { return m_info; }
    int32_t GetCaptureCount() const { return m_captureCount; }

private:
    using Entry = Velk::Runtime::IConstDynamicObjectsDictionary::Entry;

    class CEntryCommand : public Velk::Core::TIArgCommand<const Entry&>
    {
    public:
        CEntryCommand(CObjectsGroup* group, void (CObjectsGroup::*function)(const Entry&))
            : m_group(group)
            , m_function(function)
        {
        }
        void Execute(const Entry& entry) override { (m_group->*m_function)(entry); }

    private:
        CObjectsGroup* m_group;
        void (CObjectsGroup::*m_function)(const Entry&);
    };

    void OnMemberAdded(const Entry& entry);
    void OnMemberRemoved(const Entry& entry);
    void OnMemberValueChanged();
    void OnMemberBeginCapture();
    void OnMemberEndCapture();

    CObjectInfo m_info;
    Velk::Runtime::CDynamicObjectsDictionary m_members;
    mutable Velk::Core::CEventProvider m_valueChanged;
    mutable Velk::Core::CEventProvider m_beginCapture;
    mutable Velk::Core::CEventProvider m_endCapture;
    CEntryCommand m_addedCommand;
    CEntryCommand m_removedCommand;
    Velk::Core::TCommand<CObjectsGroup> m_memberValueChanged;
    Velk::Core::TCommand<CObjectsGroup> m_memberBeginCapture;
    Velk::Core::TCommand<CObjectsGroup> m_memberEndCapture;
    int32_t m_captureCount = 0;
    // Depth of nested calls into this group (see CObjectsGroup.cpp).
    int m_reentry = 0;
};

} // namespace Velk::DataModel
