#pragma once

// The OpenGL widget as a perspective view with a view transform (translation,
// rotation, per-axis ratios) that the user drives with the mouse: a left
// drag turns the scene like a trackball, a Control-drag or a drag with both
// buttons pans, the wheel moves it nearer or farther, a right click resets
// the view. Transform changes tell their events; each gesture is bracketed
// by the capture object.
#include "core/events/CEventProvider.h"
#include "datamodel/capture/CCapture.h"
#include "gui/core/InputTargets.h"
#include "gui/opengl/COpenGLWidgetBase.h"

namespace Velk::GUI::OpenGL {

class COpenGLWidget : public COpenGLWidgetBase
{
public:
    COpenGLWidget();
    ~COpenGLWidget() override;

    float GetTranslationX() const { return m_translation[0]; }
    float GetTranslationY() const { return m_translation[1]; }
    float GetTranslationZ() const { return m_translation[2]; }
    void SetTranslationX(float value) { SetTranslation(0, value); }
    void SetTranslationY(float value) { SetTranslation(1, value); }
    void SetTranslationZ(float value) { SetTranslation(2, value); }
    // Degrees; kept in radians.
    float GetRotationX() const { return ToDegrees(m_rotation[0]); }
    float GetRotationY() const { return ToDegrees(m_rotation[1]); }
    float GetRotationZ() const { return ToDegrees(m_rotation[2]); }
    void SetRotationX(float degrees) { SetRotation(0, degrees); }
    void SetRotationY(float degrees) { SetRotation(1, degrees); }
    void SetRotationZ(float degrees) { SetRotation(2, degrees); }
    float GetRatioX() const { return m_ratio[0]; }
    float GetRatioY() const { return m_ratio[1]; }
    float GetRatioZ() const { return m_ratio[2]; }
    void SetRatioX(float value) { SetRatio(0, value); }
    void SetRatioY(float value) { SetRatio(1, value); }
    void SetRatioZ(float value) { SetRatio(2, value); }
    // Where ResetView goes back to; neither redraws nor tells.
    void SetDefaultTranslationX(float value) { m_defaultTranslation[0] = value; }
    void SetDefaultTranslationY(float value) { m_defaultTranslation[1] = value; }
    void SetDefaultTranslationZ(float value) { m_defaultTranslation[2] = value; }
    void SetDefaultRotationX(float degrees) { m_defaultRotation[0] = ToRadians(degrees); }
    void SetDefaultRotationY(float degrees) { m_defaultRotation[1] = ToRadians(degrees); }
    void SetDefaultRotationZ(float degrees) { m_defaultRotation[2] = ToRadians(degrees); }
    // The default translation and rotation (ratios stay); every transform
    // event is told, changed or not.
    void ResetView();

    Velk::Core::IEventProvider* GetTranslationXChangedEvent() { return &m_changed[0]; }
    Velk::Core::IEventProvider* GetTranslationYChangedEvent() { return &m_changed[1]; }
    Velk::Core::IEventProvider* GetTranslationZChangedEvent() { return &m_changed[2]; }
    Velk::Core::IEventProvider* GetRotationXChangedEvent() { return &m_changed[3]; }
    Velk::Core::IEventProvider* GetRotationYChangedEvent() { return &m_changed[4]; }
    Velk::Core::IEventProvider* GetRotationZChangedEvent() { return &m_changed[5]; }
    // Captured for the length of each mouse gesture on the view.
    Velk::Core::ICapture& GetCapture() { return m_capture; }

    // With the context current: translation, rotation, then the ratios,
    // applied to the current matrix.
    void ApplyViewTransform();

    IMouseTarget* GetMouseTarget() override { return &m_mouseTarget; }

    class CMouseTarget : public Velk::GUI::CMouseTarget
    {
    public:
        CMouseTarget(COpenGLWidget* owner, IMouseTarget* inner);
        bool OnButtonDown(const IMouseEvent& event) override;
        bool OnButtonUp(const IMouseEvent& event) override;
        bool OnRightButtonDown(const IMouseEvent& event) override;
        bool OnMouseMove(const IMouseEvent& event) override;
        bool OnMouseWheel(const IMouseWheelEvent& event) override;
        // Always true: the view uses every drag itself.
        bool KeepsMouseDrag() override;

    private:
        struct CVector
        {
            float x, y, z;
        };
        // The event's position in the window's pixels.
        Velk::Core::C2DPoint Scaled(const IMouseEvent& event) const;
        CVector MapToSphere(const Velk::Core::C2DPoint& q, float centreX, float centreY) const;
        void Pan(const Velk::Core::C2DPoint& p, const double* projection, const int* viewport);
        void Rotate(const Velk::Core::C2DPoint& p, int height, const double* projection, const int* viewport);

        bool m_dragging = false;
        int32_t m_lastX = 0;
        int32_t m_lastY = 0;
        COpenGLWidget* m_owner;
        // The move being handled (KeepsMouseDrag follows OnMouseMove).
        Velk::Core::C2DPoint m_movePoint;
        bool m_movePans = false;
    };

protected:
    void ResizeGL() override;
    void PaintGL() override;
    // The scene in model coordinates; the default draws a pyramid and a cube.
    virtual void DrawScene();
    void NotifyRotationChanged();

private:
    static float ToDegrees(float radians);
    static float ToRadians(float degrees);
    void SetTranslation(int axis, float value);
    void SetRotation(int axis, float degrees);
    void SetRatio(int axis, float value);

    float m_translation[3] = {0.0f, 0.0f, 0.0f};
    float m_defaultTranslation[3] = {0.0f, 0.0f, 0.0f};
    float m_ratio[3] = {1.0f, 1.0f, 1.0f};
    float m_rotation[3] = {0.0f, 0.0f, 0.0f};
    float m_defaultRotation[3] = {0.0f, 0.0f, 0.0f};
    CMouseTarget m_mouseTarget;
    // Translation x, y, z, then rotation x, y, z.
    Velk::Core::CEventProvider m_changed[6];
    Velk::Core::CCapture m_capture;
};

} // namespace Velk::GUI::OpenGL
