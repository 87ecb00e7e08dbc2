// Placeholder until the layout elements land: they report themselves as not
// available; the cell steps place nothing.
#include "appengine/skinui/CSkinUIElementsHandler.h"

namespace Velk::AppEngine {

namespace {
bool NotAvailable(CSkinUIElementsHandler& handler, const char* element)
{
    Velk::Core::CCharString text(element);
    text.Append(": not available");
    handler.Log(0, text.GetString());
    return false;
}
} // namespace

bool CSkinUIElementsHandler::StartColumn(const Attributes&) { return NotAvailable(*this, "COLUMN"); }
bool CSkinUIElementsHandler::StartRow(const Attributes&) { return NotAvailable(*this, "ROW"); }
bool CSkinUIElementsHandler::StartCell(const Attributes&) { return NotAvailable(*this, "CELL"); }
bool CSkinUIElementsHandler::StartLayerStack(const Attributes&) { return NotAvailable(*this, "LAYER_STACK"); }
bool CSkinUIElementsHandler::StartGroupCell(const Attributes&, int) { return NotAvailable(*this, "CELL"); }
bool CSkinUIElementsHandler::StartTable(const Attributes&) { return NotAvailable(*this, "TABLE"); }
bool CSkinUIElementsHandler::StartTableRow(const Attributes&) { return NotAvailable(*this, "TABLE_ROW"); }

bool CSkinUIElementsHandler::ApplyCellAttributes(Velk::Layout::IGroupLayoutCell&, const Attributes&)
{
    return true;
}

bool CSkinUIElementsHandler::ApplyGroupAttributes(Velk::Layout::CGroupLayoutCell&, const Attributes&)
{
    return true;
}

bool CSkinUIElementsHandler::ApplyCellOptions(Velk::Layout::ILayoutOptions*, const Attributes&)
{
    return true;
}

Velk::GUI::CLightWidgetLayoutCell* CSkinUIElementsHandler::CreateLightWidgetCell(Velk::GUI::ILightWidget*,
                                                                                 const Attributes&, bool, bool,
                                                                                 bool)
{
    return nullptr;
}

Velk::GUI::CWidgetLayoutCell* CSkinUIElementsHandler::CreateWidgetCell(Velk::GUI::IWidget*, const Attributes&, bool,
                                                                       bool, bool)
{
    return nullptr;
}

} // namespace Velk::AppEngine
