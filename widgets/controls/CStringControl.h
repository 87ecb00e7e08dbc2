#pragma once

#include "core/events/TCommand.h"
#include "datamodel/links/CaptureLinkTypes.h"
#include "datamodel/links/IDisconnect.h"
#include "datamodel/links/TIConnect.h"
#include "datamodel/objects/CStringInfo.h"
#include "widgets/controls/CControlCapture.h"

namespace Velk::DataModel::Controls {

// The read side of a model string (not owned) for a widget: its text and
// description, and its value changes passed on. GUI thread only.
class CBaseStringViewer : public virtual Velk::DataModel::Objects::IConstCaptureStringObject
{
public:
    explicit CBaseStringViewer(Velk::DataModel::Objects::IConstCaptureStringObject* string = nullptr);
    CBaseStringViewer(const CBaseStringViewer&) = delete;
    CBaseStringViewer& operator=(const CBaseStringViewer&) = delete;
    ~CBaseStringViewer() override;

    // Raises value changed when the new string's text differs from the old one's.
    void SetString(Velk::DataModel::Objects::IConstCaptureStringObject* string);
    Velk::DataModel::Objects::IConstCaptureStringObject* GetString() const { return m_string; }

    // TIConstValue: null while unconnected.
    const char* GetValue() const override { return m_string ? m_string->GetValue() : nullptr; }
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return m_valueChanged; }
    // IConstCapture: the captures made through this object.
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return m_capture.GetBeginEvent(); }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return m_capture.GetEndEvent(); }
    bool IsCaptured() const override { return m_capture.IsCaptured(); }
    // TIConstCaptureObject: an empty description while unconnected.
    const Velk::DataModel::Objects::IConstStringInfo& GetInfo() const override;
    const Velk::DataModel::Objects::IConstStringInfo& GetConstInfo() const override { return GetInfo(); }
    char* GetValueAsText() const override { return m_string ? m_string->GetValueAsText() : nullptr; }

protected:
    CControlCapture m_capture;

private:
    void OnValueChanged() { m_valueChanged.Notify(); }

    mutable Velk::Core::CEventProvider m_valueChanged;
    Velk::DataModel::Objects::IConstCaptureStringObject* m_string = nullptr;
    Velk::Core::TCommand<CBaseStringViewer> m_forwardCommand;
    Velk::DataModel::Objects::CStringInfo m_emptyInfo;
};

// The read-only form that skins connect by reference.
class CStringViewer : public CBaseStringViewer,
                      public virtual Velk::Core::TIConnect<Velk::DataModel::Objects::IConstCaptureStringObject>,
                      public virtual Velk::Core::IDisconnect
{
public:
    explicit CStringViewer(Velk::DataModel::Objects::IConstCaptureStringObject* string = nullptr)
        : CBaseStringViewer(string)
    {
    }

    void Connect(Velk::DataModel::Objects::IConstCaptureStringObject* string) override { SetString(string); }
    void Disconnect() override { SetString(nullptr); }
};

// Also writes the string: text fields and the string fine-edit dialog.
class CStringControl : public CBaseStringViewer,
                       public virtual Velk::DataModel::Objects::ICaptureStringObject,
                       public virtual Velk::Core::TIConnect<Velk::DataModel::Objects::ICaptureStringObject>,
                       public virtual Velk::Core::IDisconnect
{
public:
    explicit CStringControl(Velk::DataModel::Objects::ICaptureStringObject* string = nullptr)
        : CBaseStringViewer(string)
        , m_writableString(string)
    {
    }

    void SetValue(const char* text) override
    {
        if (m_writableString)
            m_writableString->SetValue(text);
    }
    void SetValueFromText(const char* text) override
    {
        if (m_writableString)
            m_writableString->SetValueFromText(text);
    }
    void BeginCapture() override { m_capture.Begin(m_writableString); }
    void EndCapture() override { m_capture.End(m_writableString); }

    void Connect(Velk::DataModel::Objects::ICaptureStringObject* string) override
    {
        m_writableString = string;
        SetString(string);
    }
    void Disconnect() override
    {
        m_writableString = nullptr;
        SetString(nullptr);
    }
    Velk::DataModel::Objects::ICaptureStringObject* GetWritableString() const { return m_writableString; }

private:
    Velk::DataModel::Objects::ICaptureStringObject* m_writableString;
};

} // namespace Velk::DataModel::Controls
