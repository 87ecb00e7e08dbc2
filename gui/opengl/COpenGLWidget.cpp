#include "gui/opengl/COpenGLWidget.h"

#include "graphics/surface/Rounding.h"
#include "gui/opengl/RotationMatrix.h"
#include "gui/windows/Win32Windows.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace Velk::GUI::OpenGL {

using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;

namespace {

constexpr double kRadiansToDegrees = 0.3183098861837907; // after × 180
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr float kTiny = 4.37114e-05f;
constexpr GLenum kMultisample = 0x809D;

// Where the ray through a mouse point crosses the plane z = depth (the
// scene's origin), with the identity as model matrix.
void UnprojectToPlane(const C2DPoint& q, float depth, const double* projection, const int* viewport, double& x,
                      double& y)
{
    static const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double nx = 0, ny = 0, nz = 0, fx = 0, fy = 0, fz = 0;
    gluUnProject(q.x, q.y, 0.0, identity, projection, viewport, &nx, &ny, &nz);
    gluUnProject(q.x, q.y, 1.0, identity, projection, viewport, &fx, &fy, &fz);
    if (nz == fz) {
        x = y = 0.0;
        return;
    }
    const double t = (nz - depth) / (nz - fz);
    x = nx + (fx - nx) * t;
    y = ny + (fy - ny) * t;
}

void DrawPyramid()
{
    struct CCorner
    {
        float x, y, z, r, g, b;
    };
    const CCorner frontLeft{-1, -1, 1, 0, 1, 0}, frontRight{1, -1, 1, 0, 0, 1};
    const CCorner backRight{1, -1, -1, 0, 1, 0}, backLeft{-1, -1, -1, 0, 0, 1};
    const CCorner faces[4][2] = {{frontLeft, frontRight}, {frontRight, backRight}, {backRight, backLeft},
                                 {backLeft, frontLeft}};
    glBegin(GL_TRIANGLES);
    for (const auto& face : faces) {
        glColor3f(1, 0, 0);
        glVertex3f(0, 1, 0);
        for (const CCorner& c : face) {
            glColor3f(c.r, c.g, c.b);
            glVertex3f(c.x, c.y, c.z);
        }
    }
    glEnd();
}

void DrawCube()
{
    struct CFace
    {
        float r, g, b;
        float corners[4][3];
    };
    static const CFace faces[] = {
        {0, 1, 0, {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}}},         // top
        {1, 0.5f, 0, {{1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}}},  // bottom
        {1, 0, 0, {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}},         // front
        {1, 1, 0, {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}}},     // back
        {0, 0, 1, {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}}},     // left
        {1, 0, 1, {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}}},         // right
    };
    glBegin(GL_QUADS);
    for (const CFace& face : faces) {
        glColor3f(face.r, face.g, face.b);
        for (const auto& corner : face.corners)
            glVertex3f(corner[0], corner[1], corner[2]);
    }
    glEnd();
}

} // namespace

COpenGLWidget::COpenGLWidget() : COpenGLWidgetBase(true), m_mouseTarget(this, CWidget::GetMouseTarget()) {}

COpenGLWidget::~COpenGLWidget() = default;

float COpenGLWidget::ToDegrees(float radians)
{
    return float(float(radians * 180.0f) * kRadiansToDegrees);
}

float COpenGLWidget::ToRadians(float degrees)
{
    return float(degrees * kDegreesToRadians);
}

void COpenGLWidget::SetTranslation(int axis, float value)
{
    if (m_translation[axis] == value)
        return;
    m_translation[axis] = value;
    InvalidateAll();
    m_changed[axis].Notify();
}

void COpenGLWidget::SetRotation(int axis, float degrees)
{
    const float radians = ToRadians(degrees);
    if (m_rotation[axis] == radians)
        return;
    m_rotation[axis] = radians;
    InvalidateAll();
    m_changed[3 + axis].Notify();
}

void COpenGLWidget::SetRatio(int axis, float value)
{
    if (m_ratio[axis] == value)
        return;
    m_ratio[axis] = value;
    InvalidateAll();
}

void COpenGLWidget::ResetView()
{
    std::copy(std::begin(m_defaultRotation), std::end(m_defaultRotation), std::begin(m_rotation));
    std::copy(std::begin(m_defaultTranslation), std::end(m_defaultTranslation), std::begin(m_translation));
    InvalidateAll();
    for (Velk::Core::CEventProvider& event : m_changed)
        event.Notify();
}

void COpenGLWidget::NotifyRotationChanged()
{
    for (int axis = 3; axis < 6; ++axis)
        m_changed[axis].Notify();
}

void COpenGLWidget::ApplyViewTransform()
{
    glTranslatef(m_translation[0], m_translation[1], m_translation[2]);
    glMultMatrixf(MakeRotationMatrix(m_rotation[0], m_rotation[1], m_rotation[2]).data());
    glScalef(m_ratio[0], m_ratio[1], m_ratio[2]);
}

void COpenGLWidget::ResizeGL()
{
    const C2DSize size = Win32::GetSizeOfWindow(GetHandle(), false);
    glViewport(0, 0, size.width, size.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, float(size.width) / float(size.height), 0.1f, 100.0);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClearColor(0, 0, 0, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_POLYGON_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glEnable(kMultisample);
}

void COpenGLWidget::PaintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    ApplyViewTransform();
    DrawScene();
    glPopMatrix();
}

void COpenGLWidget::DrawScene()
{
    glTranslatef(-1.5f, 0.0f, 0.0f);
    DrawPyramid();
    glTranslatef(3.0f, 0.0f, 0.0f);
    glColor3f(0.5f, 0.5f, 1.0f);
    DrawCube();
}

// The mouse target

COpenGLWidget::CMouseTarget::CMouseTarget(COpenGLWidget* owner, IMouseTarget* inner)
    : Velk::GUI::CMouseTarget(inner), m_owner(owner)
{
}

C2DPoint COpenGLWidget::CMouseTarget::Scaled(const IMouseEvent& event) const
{
    const double scale = m_owner->GetScaleFactor();
    const C2DPoint p = event.GetPosition();
    return C2DPoint(Velk::Graphics::RoundHalfAway(p.x * scale), Velk::Graphics::RoundHalfAway(p.y * scale));
}

bool COpenGLWidget::CMouseTarget::OnButtonDown(const IMouseEvent& event)
{
    m_owner->m_capture.BeginCapture();
    const C2DPoint p = Scaled(event);
    m_lastX = p.x;
    m_lastY = p.y;
    m_dragging = true;
    return true;
}

bool COpenGLWidget::CMouseTarget::OnButtonUp(const IMouseEvent&)
{
    m_dragging = false;
    m_owner->m_capture.EndCapture();
    return true;
}

bool COpenGLWidget::CMouseTarget::OnRightButtonDown(const IMouseEvent&)
{
    m_owner->m_capture.BeginCapture();
    m_owner->ResetView();
    m_owner->m_capture.EndCapture();
    return true;
}

bool COpenGLWidget::CMouseTarget::OnMouseMove(const IMouseEvent& event)
{
    m_movePoint = Scaled(event);
    m_movePans = event.IsModifierDown(3) || (event.IsButtonDown(0) && event.IsButtonDown(1));
    return Velk::GUI::CMouseTarget::OnMouseMove(event);
}

bool COpenGLWidget::CMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    m_owner->m_capture.BeginCapture();
    const float step = event.IsModifierDown(1) ? 0.03f : 0.3f;
    const float z = std::clamp(m_owner->GetTranslationZ() - float(event.GetDelta()) * step, -10.0f, 0.0f);
    m_owner->SetTranslationZ(z);
    m_owner->m_capture.EndCapture();
    return true;
}

bool COpenGLWidget::CMouseTarget::KeepsMouseDrag()
{
    if (!m_dragging)
        return true;
    const C2DPoint p = m_movePoint;
    const C2DSize size = Win32::GetSizeOfWindow(m_owner->GetHandle(), false);
    if (size.width > 1 && size.height > 1) {
        int viewport[4] = {0, 0, size.width, size.height};
        double projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        m_owner->MakeCurrent();
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        m_owner->DoneCurrent();
        if (m_movePans)
            Pan(p, projection, viewport);
        else
            Rotate(p, size.height, projection, viewport);
    }
    m_lastX = p.x;
    m_lastY = p.y;
    return true;
}

void COpenGLWidget::CMouseTarget::Pan(const C2DPoint& p, const double* projection, const int* viewport)
{
    const float depth = m_owner->GetTranslationZ();
    double ux, uy, vx, vy;
    UnprojectToPlane(C2DPoint(m_lastX, m_lastY), depth, projection, viewport, ux, uy);
    UnprojectToPlane(p, depth, projection, viewport, vx, vy);
    // Window y grows upwards, mouse y downwards.
    m_owner->SetTranslationX(float(m_owner->GetTranslationX() + (vx - ux)));
    m_owner->SetTranslationY(float(m_owner->GetTranslationY() - (vy - uy)));
}

void COpenGLWidget::CMouseTarget::Rotate(const C2DPoint& p, int height, const double* projection, const int* viewport)
{
    static const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    COpenGLWidget& view = *m_owner;
    double wx = 0, wy = 0, wz = 0;
    gluProject(view.m_translation[0], view.m_translation[1], view.m_translation[2], identity, projection, viewport,
               &wx, &wy, &wz);
    const float centreX = float(wx), centreY = float(height - wy);
    const CVector a = MapToSphere(C2DPoint(m_lastX, m_lastY), centreX, centreY);
    const CVector b = MapToSphere(p, centreX, centreY);
    const float dot = std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0f, 1.0f);
    const float angle = float(float(std::acos(dot) * 180.0f) * kRadiansToDegrees);
    CVector axis{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (!(length > kTiny))
        return;
    axis = CVector{axis.x / length, axis.y / length, axis.z / length};
    // Turn about an axis fixed to the screen, whatever the angles are now.
    std::array<float, 16> turned = MakeRotationMatrix(view.m_rotation[0], view.m_rotation[1], view.m_rotation[2]);
    view.MakeCurrent();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRotatef(angle, axis.x, axis.y, axis.z);
    glMultMatrixf(turned.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, turned.data());
    glPopMatrix();
    view.DoneCurrent();
    DecomposeRotationMatrix(turned.data(), view.m_rotation[0], view.m_rotation[1], view.m_rotation[2]);
    view.InvalidateAll();
    view.NotifyRotationChanged();
}

COpenGLWidget::CMouseTarget::CVector COpenGLWidget::CMouseTarget::MapToSphere(const C2DPoint& q, float centreX,
                                                                             float centreY) const
{
    C2DSize size;
    m_owner->GetSize(size);
    // A widget one unit wide or high has no sphere to map onto.
    if (size.width <= 1 || size.height <= 1)
        return CVector{0, 0, 0};
    const float x = 2.0f * (float(q.x) - centreX) / float(size.width - 1);
    const float y = -2.0f * (float(q.y) - centreY) / float(size.height - 1);
    const float rest = 1.0f - x * x - y * y;
    const float z = rest > 0.0f ? std::sqrt(rest) : 0.0f;
    const float length = std::sqrt(x * x + y * y + z * z);
    if (!(length > kTiny))
        return CVector{0, 0, 0};
    return CVector{x / length, y / length, z / length};
}

} // namespace Velk::GUI::OpenGL
