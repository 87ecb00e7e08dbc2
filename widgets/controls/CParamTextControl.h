#pragma once

#include "core/containers/CCharString.h"
#include "datamodel/links/IDisconnect.h"
#include "datamodel/links/TIConnect.h"
#include "datamodel/templates/CParamDataToText.h"
#include "widgets/controls/CControlCapture.h"
#include "widgets/controls/IUpdate.h"

namespace Velk::DataModel::Controls {

// A parameter shown as one line of text (an observable string).
class IParamTextViewer : public virtual Velk::Core::TIConstValue<const char*>, public virtual Velk::Core::IDisconnect
{
public:
    virtual Velk::DataModel::Objects::IConstCaptureParamObject* GetParam() const = 0;
    ~IParamTextViewer() override = default;
};

// Also takes a typed line of text back into the parameter.
class IParamTextControl : public virtual IParamTextViewer, public virtual Velk::DataModel::TICaptureValue<const char*>
{
public:
    virtual Velk::DataModel::Objects::ICaptureParamObject* GetWritableParam() const = 0;
    ~IParamTextControl() override = default;
};

// Renders a parameter (not owned) through a text template and keeps the text;
// every change of the value, the description or the template renders again,
// and a changed text raises the value changed event. GUI thread only.
class CBaseParamTextViewer : public virtual IParamTextViewer, public virtual Velk::Core::IUpdate
{
public:
    explicit CBaseParamTextViewer(Velk::DataModel::Objects::IConstCaptureParamObject* param = nullptr);
    CBaseParamTextViewer(const CBaseParamTextViewer&) = delete;
    CBaseParamTextViewer& operator=(const CBaseParamTextViewer&) = delete;
    ~CBaseParamTextViewer() override;

    virtual void SetParam(Velk::DataModel::Objects::IConstCaptureParamObject* param);
    // Always succeeds; without parameter the text stays.
    bool UpdateText();

    // The description of the viewed parameter, or null.
    const Velk::DataModel::Objects::IConstParamInfo* GetParamInfo() const;
    // What the parameter would show as its own text for a value (a list of
    // the values of a drop-down); empty without parameter.
    Velk::Core::CCharString GetTextOfValue(double value) const;

    // The template and number formatting that the skin sets.
    Velk::DataModel::Objects::CParamDataToText& GetTextConverter() { return m_converter; }

    // TIConstValue: never null.
    const char* GetValue() const override { return m_text.GetString(); }
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override { return m_valueChanged; }
    // IParamTextViewer
    Velk::DataModel::Objects::IConstCaptureParamObject* GetParam() const override { return m_param; }
    // IDisconnect
    void Disconnect() override { SetParam(nullptr); }
    // IUpdate
    void Update() override { UpdateText(); }

protected:
    Velk::DataModel::Objects::CParamDataToText m_converter;
    Velk::Core::CCharString m_text;
    mutable Velk::Core::CEventProvider m_valueChanged;
    // Raised by the control only.
    CControlCapture m_capture;

private:
    Velk::Core::IEventProvider* GetInfoEvent() const;

    Velk::DataModel::Objects::IConstCaptureParamObject* m_param = nullptr;
    Velk::Core::TCommand<CBaseParamTextViewer> m_updateCommand;
    Velk::Core::TCommand<CBaseParamTextViewer> m_infoCommand;
};

// The read-only form that skins connect by reference.
class CParamTextViewer : public CBaseParamTextViewer,
                         public virtual Velk::Core::TIConnect<Velk::DataModel::Objects::IConstCaptureParamObject>
{
public:
    explicit CParamTextViewer(Velk::DataModel::Objects::IConstCaptureParamObject* param = nullptr)
        : CBaseParamTextViewer(param)
    {
    }

    void Connect(Velk::DataModel::Objects::IConstCaptureParamObject* param) override { SetParam(param); }
};

// Setting the string parses it into the parameter; the shown text is then
// the parameter's own rendering of what it holds.
class CParamTextControl : public CBaseParamTextViewer,
                          public virtual IParamTextControl,
                          public virtual Velk::Core::TIConnect<Velk::DataModel::Objects::ICaptureParamObject>
{
public:
    explicit CParamTextControl(Velk::DataModel::Objects::ICaptureParamObject* param = nullptr);

    // TIValue: the typed text.
    void SetValue(const char* text) override;
    // ICapture / IConstCapture
    void BeginCapture() override { m_capture.Begin(m_writableParam); }
    void EndCapture() override { m_capture.End(m_writableParam); }
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override { return m_capture.GetBeginEvent(); }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override { return m_capture.GetEndEvent(); }
    bool IsCaptured() const override { return m_capture.IsCaptured(); }
    // IParamTextControl
    Velk::DataModel::Objects::ICaptureParamObject* GetWritableParam() const override { return m_writableParam; }
    // TIConnect / IDisconnect
    void Connect(Velk::DataModel::Objects::ICaptureParamObject* param) override;
    void Disconnect() override;

private:
    Velk::DataModel::Objects::ICaptureParamObject* m_writableParam;
};

} // namespace Velk::DataModel::Controls
