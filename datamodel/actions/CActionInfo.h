#pragma once

#include "datamodel/actions/IAction.h"
#include "datamodel/objects/CObjectInfo.h"

namespace Velk::DataModel::Objects {

// Name, comment, metadata and icon of an action.
class CActionInfo : public Velk::DataModel::CObjectInfo, public virtual IActionInfo
{
public:
    explicit CActionInfo(const char* name = nullptr, const char* comment = nullptr,
                         Velk::Graphics::I2DGraphics* icon = nullptr, bool owned = false);
    // Copies share the icon without owning it.
    CActionInfo(const CActionInfo& other);
    CActionInfo& operator=(const CActionInfo& other);
    ~CActionInfo() override;

    using CObjectInfo::GetName;
    using CObjectInfo::GetComment;
    using CObjectInfo::GetMetaDataFactory;
    using CObjectInfo::GetEventProvider;
    using CObjectInfo::SetName;
    using CObjectInfo::SetComment;
    using CObjectInfo::SetMetaDataFactory;
    using CObjectInfo::CopyFrom;

    Velk::Graphics::I2DGraphics* GetIcon() const override { return m_icon; }
    // Destroys an owned icon that is replaced by another one; no event.
    void SetIcon(Velk::Graphics::I2DGraphics* icon, bool owned) override;

    // Name, comment, metadata (one notification) and the icon, not owned.
    void Assign(const IConstActionInfo& other);

private:
    // Deleted with the info when owned (DeleteActionIcon).
    Velk::Graphics::I2DGraphics* m_icon = nullptr;
    bool m_ownsIcon = false;
};

} // namespace Velk::DataModel::Objects
