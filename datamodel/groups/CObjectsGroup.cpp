#include "datamodel/groups/CObjectsGroup.h"

#include "core/runtime/IIterator.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/runtime/CDepthGuard.h"
#include "datamodel/runtime/CollectNames.h"

#include <memory>
#include <string>
#include <vector>

namespace Velk::DataModel {

using namespace ModelFaces;

CObjectsGroup::CObjectsGroup()
    : m_addedCommand(this, &CObjectsGroup::OnMemberAdded)
    , m_removedCommand(this, &CObjectsGroup::OnMemberRemoved)
    , m_memberValueChanged(this, &CObjectsGroup::OnMemberValueChanged)
    , m_memberBeginCapture(this, &CObjectsGroup::OnMemberBeginCapture)
    , m_memberEndCapture(this, &CObjectsGroup::OnMemberEndCapture)
{
    m_members.GetAddedEventProvider()->AddListener(&m_addedCommand);
    m_members.GetRemovedEventProvider()->AddListener(&m_removedCommand);
}

CObjectsGroup::~CObjectsGroup()
{
    Disconnect();
    m_members.GetAddedEventProvider()->RemoveListener(&m_addedCommand);
    m_members.GetRemovedEventProvider()->RemoveListener(&m_removedCommand);
}

bool CObjectsGroup::AddObject(const char* name, Velk::Runtime::IDynamicObject* object)
{
    return m_members.AddObject(name, object, false);
}

void CObjectsGroup::RemoveObject(const char* name)
{
    m_members.RemoveObject(name);
}

void CObjectsGroup::Disconnect()
{
    m_members.Clear();
}

void CObjectsGroup::OnMemberAdded(const Entry& entry)
{
    if (const auto* events = QueryConst<Velk::Core::IValueChangedEventProvider>(entry.object))
        events->GetValueChangedEventProvider().AddListener(&m_memberValueChanged);
    if (const auto* capture = QueryConst<Velk::Core::IConstCapture>(entry.object)) {
        capture->GetBeginCaptureEventProvider().AddListener(&m_memberBeginCapture);
        capture->GetEndCaptureEventProvider().AddListener(&m_memberEndCapture);
        if (capture->IsCaptured())
            OnMemberBeginCapture();
    }
}

void CObjectsGroup::OnMemberRemoved(const Entry& entry)
{
    if (const auto* events = QueryConst<Velk::Core::IValueChangedEventProvider>(entry.object))
        events->GetValueChangedEventProvider().RemoveListener(&m_memberValueChanged);
    if (const auto* capture = QueryConst<Velk::Core::IConstCapture>(entry.object)) {
        capture->GetBeginCaptureEventProvider().RemoveListener(&m_memberBeginCapture);
        capture->GetEndCaptureEventProvider().RemoveListener(&m_memberEndCapture);
        if (capture->IsCaptured())
            OnMemberEndCapture();
    }
}

namespace {

// A group that holds itself (directly or through other groups) would call
// itself without end; nested calls beyond this depth are dropped.
constexpr int kMaxGroupReentry = 32;

} // namespace

void CObjectsGroup::OnMemberValueChanged()
{
    Velk::Runtime::CDepthGuard guard(m_reentry, kMaxGroupReentry);
    if (!guard.TooDeep())
        m_valueChanged.Notify();
}

void CObjectsGroup::OnMemberBeginCapture()
{
    if (++m_captureCount == 1)
        m_beginCapture.Notify();
}

void CObjectsGroup::OnMemberEndCapture()
{
    if (--m_captureCount == 0)
        m_endCapture.Notify();
}

namespace {

// Members of the moment: a member's capture listeners may change the group.
std::vector<std::string> MemberNames(const Velk::Runtime::IConstDynamicObjectsDictionary& members)
{
    return Velk::Runtime::CollectNames(members.GetNames());
}

} // namespace

void CObjectsGroup::BeginCapture()
{
    Velk::Runtime::CDepthGuard guard(m_reentry, kMaxGroupReentry);
    if (guard.TooDeep())
        return;
    for (const std::string& name : MemberNames(m_members))
        if (auto* capture = Query<Velk::Core::ICapture>(m_members.GetObject(name.c_str())))
            capture->BeginCapture();
}

void CObjectsGroup::EndCapture()
{
    Velk::Runtime::CDepthGuard guard(m_reentry, kMaxGroupReentry);
    if (guard.TooDeep())
        return;
    for (const std::string& name : MemberNames(m_members))
        if (auto* capture = Query<Velk::Core::ICapture>(m_members.GetObject(name.c_str())))
            capture->EndCapture();
}

} // namespace Velk::DataModel
