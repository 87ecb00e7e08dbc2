#pragma once

// A light widget driven by hand and the events the tests hand it.
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/factory/ModelLookups.h"
#include "appengine/model/CSkinModel.h"
#include "appengine/parser/CSkinParser.h"
#include "core/attributes/CNamedAttributes.h"
#include "gui/core/Events.h"
#include "gui/core/INativeEvent.h"
#include "graphics/drawers/CTextDrawer.h"
#include "gui/lightwidgets/CLightWidget.h"
#include "tests/appengine/RecordingLog.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace PublishTest {

using namespace Velk::AppEngine;
using Velk::Containers::CNamedAttributes;
using Velk::DataModel::ModelFaces::IConstParam;
using Velk::DataModel::ModelFaces::IConstString;
using Velk::DataModel::ModelFaces::IParam;
using Velk::DataModel::ModelFaces::IString;

class CTestEvent : public virtual Velk::GUI::IEvent
{
public:
    Velk::GUI::INativeEvent& GetNativeEvent() const override { return m_native; }

private:
    mutable Velk::GUI::CWin32NativeEvent m_native {nullptr, 0, 0, 0};
};

// Buttons by bit: 1 left, 2 right, 4 middle.
class CMouseEvent : public CTestEvent, public Velk::GUI::IMouseEvent
{
public:
    CMouseEvent(int x, int y, int buttons) : m_point(x, y), m_buttons(buttons) {}
    Velk::Core::C2DPoint GetPosition() const override { return m_point; }
    bool IsModifierDown(int) const override { return false; }
    bool IsButtonDown(int button) const override { return button >= 0 && button < 3 && ((m_buttons >> button) & 1); }
    bool IsAnyButtonDown() const override { return (m_buttons & 7) != 0; }

private:
    Velk::Core::C2DPoint m_point;
    int m_buttons;
};

class CWheelEvent : public CTestEvent, public Velk::GUI::IMouseWheelEvent
{
public:
    explicit CWheelEvent(int32_t delta) : m_delta(delta) {}
    int32_t GetDelta() const override { return m_delta; }
    bool IsModifierDown(int) const override { return false; }

private:
    int32_t m_delta;
};

// A key code, or 0 with the typed text.
class CKeyEvent : public CTestEvent, public Velk::GUI::IKeyEvent
{
public:
    CKeyEvent(int32_t code, const char* text = nullptr, int32_t repeat = 1)
        : m_code(code), m_text(text ? text : ""), m_repeat(repeat)
    {
    }
    int32_t GetKeyCode() const override { return m_code; }
    char GetCharacter() const override { return m_text.empty() ? 0 : m_text[0]; }
    const char* GetText() const override { return m_code == 0 ? m_text.c_str() : nullptr; }
    bool IsModifierDown(int) const override { return false; }
    int32_t GetRepeatCount() const override { return m_repeat; }

private:
    int32_t m_code;
    std::string m_text;
    int32_t m_repeat;
};

// The owner window and the capture are the test's.
class CTestLightWidget : public Velk::GUI::CLightWidget
{
public:
    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }
    HWND GetOwnerHandle() override { return owner; }
    bool HasMouseCapture() const override { return capture; }

    void KeyDown(const Velk::GUI::IKeyEvent& e) { GetKeyboardTarget().OnKeyDown(e); }
    void KeyUp(const Velk::GUI::IKeyEvent& e) { GetKeyboardTarget().OnKeyUp(e); }
    void Enter() { GetMouseTarget().OnMouseEnter(CMouseEvent(0, 0, 0)); }
    void Leave() { GetMouseTarget().OnMouseLeave(CTestEvent()); }
    void Move(int x, int y) { GetMouseTarget().OnMouseMove(CMouseEvent(x, y, 0)); }
    void Down(int buttons) { GetMouseTarget().OnButtonDown(CMouseEvent(1, 1, buttons)); }
    void Up(int buttons) { GetMouseTarget().OnButtonUp(CMouseEvent(1, 1, buttons)); }
    void Wheel(int32_t steps) { GetMouseTarget().OnMouseWheel(CWheelEvent(steps)); }
    void DoubleClick() { GetMouseTarget().OnDoubleClick(CMouseEvent(1, 1, 1)); }

    HWND owner = nullptr;
    bool capture = false;

private:
    Velk::Graphics::CColorDrawer m_drawer {Velk::Graphics::CColor3 {}, true};
};

// Counts the notifications of a provider.
class CCounter : public Velk::Core::ICommand
{
public:
    explicit CCounter(Velk::Core::IEventProvider* provider = nullptr) : m_provider(provider)
    {
        if (m_provider)
            m_provider->AddListener(this);
    }
    ~CCounter() override
    {
        if (m_provider)
            m_provider->RemoveListener(this);
    }
    CCounter(const CCounter&) = delete;
    CCounter& operator=(const CCounter&) = delete;
    void Execute() override { ++count; }
    int Take() { return std::exchange(count, 0); }
    int count = 0;

private:
    Velk::Core::IEventProvider* m_provider;
};

// A skin model with its factory: the skin refers to the identifiers given.
class CModelFixture : public ::testing::Test
{
protected:
    CModelFixture() : model(nullptr, nullptr, nullptr, &log), parser(&log), factory(&log, &parser, &model) {}

    void Refer(const char* list) { factory.AddIdentifiers(list); }
    static CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        CNamedAttributes attributes;
        for (const auto& [name, value] : values)
            attributes.SetValue(name, value);
        return attributes;
    }
    IConstParam* ConstParam(const char* id)
    {
        return FindTypedObject<IConstParam>(model.GetObjectsDictionary(), id, false);
    }
    IParam* Param(const char* id) { return FindTypedObject<IParam>(model.GetObjectsDictionary(), id, false); }
    IConstString* ConstString(const char* id)
    {
        return FindTypedObject<IConstString>(model.GetObjectsDictionary(), id, false);
    }
    IString* String(const char* id) { return FindTypedObject<IString>(model.GetObjectsDictionary(), id, false); }
    Velk::Core::IEventProvider* Event(const char* id)
    {
        return FindTypedObject<Velk::Core::IEventProvider>(model.GetObjectsDictionary(), id, false);
    }

    AppEngineTest::CRecordingLog log;
    CSkinModel model;
    CSkinParser parser;
    CSkinModelFactory factory;
};

} // namespace PublishTest
