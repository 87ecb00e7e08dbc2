#pragma once

// The links that GUI actions look up in a skin before they open a dialog that
// edits values.

namespace Velk::DataModel::Objects {
class IConstAction;
} // namespace Velk::DataModel::Objects

namespace Velk::GUI {
class IWidget;
} // namespace Velk::GUI

namespace Velk::AppEngine {
class ISkinModel;
} // namespace Velk::AppEngine

namespace Velk::AppEngine {

class CSkinCaptureLinks
{
public:
    static constexpr const char* kBeginCaptureId = "gui.BeginCapture";
    static constexpr const char* kEndCaptureId = "gui.EndCapture";
    static constexpr const char* kWidgetId = "velkUI.widget";

    // Looks the three objects up; a missing one stays null. Always true.
    bool ResolveLinks(ISkinModel& model);
    void ClearLinks();

    Velk::GUI::IWidget* GetSkinWidget() const { return m_skinWidget; }
    Velk::DataModel::Objects::IConstAction* GetBeginCapture() const { return m_beginCapture; }
    Velk::DataModel::Objects::IConstAction* GetEndCapture() const { return m_endCapture; }

private:
    Velk::GUI::IWidget* m_skinWidget = nullptr;
    Velk::DataModel::Objects::IConstAction* m_beginCapture = nullptr;
    Velk::DataModel::Objects::IConstAction* m_endCapture = nullptr;
};

} // namespace Velk::AppEngine
