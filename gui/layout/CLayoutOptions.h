#pragma once

// How one child sits in its group: alignment, an explicit position, a size
// relative to the group and a share of the free space.
#include "core/events/CEventProvider.h"

#include <cstdint>

namespace Velk::Core::Align {

enum EHAlign : int32_t { Left = 0, HCenter = 1, Right = 2 };
enum EVAlign : int32_t { Top = 0, VCenter = 1, Bottom = 2 };

} // namespace Velk::Core::Align

namespace Velk::Layout {

class ILayoutOptions
{
public:
    virtual void SetVAlign(Velk::Core::Align::EVAlign align) = 0;
    virtual void SetHAlign(Velk::Core::Align::EHAlign align) = 0;
    // Measured from the group's outer left (top) edge.
    virtual void SetHPosition(int position) = 0;
    virtual void SetVPosition(int position) = 0;
    // A fraction of the group's inner size; negative means none.
    virtual void SetRelativeWidth(float width) = 0;
    virtual void SetRelativeHeight(float height) = 0;
    virtual void SetFlex(float flex) = 0;
    virtual Velk::Core::Align::EVAlign GetVAlign() const = 0;
    virtual Velk::Core::Align::EHAlign GetHAlign() const = 0;
    virtual int GetHPosition() const = 0;
    virtual int GetVPosition() const = 0;
    virtual float GetRelativeWidth() const = 0;
    virtual float GetRelativeHeight() const = 0;
    virtual float GetFlex() const = 0;
    // Told by every setter that changed a value.
    virtual Velk::Core::IEventProvider* GetChangedEvent() = 0;
    virtual ~ILayoutOptions() = default;
};

class CLayoutOptions : public ILayoutOptions
{
public:
    CLayoutOptions() = default;
    // Copies the values; the copy has listeners of its own.
    CLayoutOptions(const CLayoutOptions& other);
    CLayoutOptions& operator=(const CLayoutOptions& other);

    void SetVAlign(Velk::Core::Align::EVAlign align) override;
    void SetHAlign(Velk::Core::Align::EHAlign align) override;
    void SetHPosition(int position) override;
    void SetVPosition(int position) override;
    void SetRelativeWidth(float width) override;
    void SetRelativeHeight(float height) override;
    void SetFlex(float flex) override;
    Velk::Core::Align::EVAlign GetVAlign() const override { return m_vAlign; }
    Velk::Core::Align::EHAlign GetHAlign() const override { return m_hAlign; }
    int GetHPosition() const override { return m_hPosition; }
    int GetVPosition() const override { return m_vPosition; }
    float GetRelativeWidth() const override { return float(m_relativeWidth); }
    float GetRelativeHeight() const override { return float(m_relativeHeight); }
    float GetFlex() const override { return float(m_flex); }
    Velk::Core::IEventProvider* GetChangedEvent() override { return &m_changed; }

    bool HasHPosition() const { return m_hasHPosition; }
    bool HasVPosition() const { return m_hasVPosition; }
    // The stored doubles, for the computations.
    double RelativeWidth() const { return m_relativeWidth; }
    double RelativeHeight() const { return m_relativeHeight; }
    double Flex() const { return m_flex; }

private:
    void Change(double& field, double value);

    Velk::Core::Align::EHAlign m_hAlign = Velk::Core::Align::HCenter;
    Velk::Core::Align::EVAlign m_vAlign = Velk::Core::Align::VCenter;
    int32_t m_hPosition = 0;
    int32_t m_vPosition = 0;
    bool m_hasHPosition = false;
    bool m_hasVPosition = false;
    double m_relativeWidth = -1.0;
    double m_relativeHeight = -1.0;
    double m_flex = 0.0;
    Velk::Core::CEventProvider m_changed;
};

} // namespace Velk::Layout
