// The layout elements (COLUMN, ROW, CELL, LAYER_STACK, TABLE, TABLE_ROW),
// the layout cell steps every element goes through, and the cells around
// widgets.
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/publish/CLayoutCellPublisher.h"
#include "appengine/publish/LayoutBounds.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinwidget/ISkinUI.h"
#include "core/attributes/INamedAttributes.h"
#include "core/events/TCommand.h"
#include "core/utilities/StringFunctions.h"
#include "gui/layout/CGroupLayoutCell.h"
#include "gui/layout/CTableLayoutCell.h"
#include "gui/layout/CWidgetLayoutCell.h"
#include "gui/lightwidgets/ILightWidget.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Velk::AppEngine {

using H = CSkinUIElementsHandler;
using Velk::Core::C2DSize;
using Velk::CoreUtilities::IsNullOrEmpty;
using Velk::CoreUtilities::StringEquals;
namespace Bounds = LayoutBounds;

namespace {

// A dimension of a group: the whole text must be a number; an empty or
// missing one means "size automatically".
int GroupDimension(const Velk::Containers::IConstNamedAttributes& attributes, const char* name)
{
    const char* text = attributes.GetValue(name);
    if (IsNullOrEmpty(text))
        return 0;
    double value = 0.0;
    if (!ParseWholeDouble(text, value) || !std::isfinite(value))
        return 0;
    return Bounds::Size(static_cast<int>(std::clamp(std::trunc(value), 0.0, double(Bounds::kMaxLength))));
}

} // namespace

bool H::StartColumn(const Attributes& attributes)
{
    return StartGroupCell(attributes, Velk::Layout::kLayoutVertical);
}

bool H::StartRow(const Attributes& attributes)
{
    return StartGroupCell(attributes, Velk::Layout::kLayoutHorizontal);
}

bool H::StartLayerStack(const Attributes& attributes)
{
    return StartGroupCell(attributes, Velk::Layout::kLayoutStack);
}

bool H::StartCell(const Attributes& attributes)
{
    const char* type = attributes.GetValue("layout_type");
    return StartGroupCell(attributes, StringEquals(type, "row")           ? Velk::Layout::kLayoutHorizontal
                                      : StringEquals(type, "layer_stack") ? Velk::Layout::kLayoutStack
                                                                          : Velk::Layout::kLayoutVertical);
}

bool H::StartGroupCell(const Attributes& attributes, int layoutType)
{
    PushStyleContext(attributes, false);
    const int width = GroupDimension(attributes, "width");
    const int height = GroupDimension(attributes, "height");
    const int margin = GetIntAttribute(attributes, "margin", 0);
    const int hMargin = Bounds::Length(GetIntAttribute(attributes, "h_margin", margin));
    const int vMargin = Bounds::Length(GetIntAttribute(attributes, "v_margin", margin));
    const int spacing = Bounds::Length(GetIntAttribute(attributes, "spacing", 0));
    const auto type = static_cast<Velk::Layout::ELayoutType>(std::clamp(layoutType, 0, 2));

    auto* cell = new Velk::Layout::CGroupLayoutCell(width, height, hMargin, vMargin, spacing, type);
    const bool applied = ApplyGroupAttributes(*cell, attributes);
    cell->SetAutoWidth(IsNullOrEmpty(attributes.GetValue("width")));
    cell->SetAutoHeight(IsNullOrEmpty(attributes.GetValue("height")));
    const bool added = AddLayoutCell(cell, attributes);
    return applied && added;
}

bool H::StartTable(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    const int margin = GetIntAttribute(attributes, "margin", 0);
    const int hMargin = Bounds::Length(GetIntAttribute(attributes, "h_margin", margin));
    const int vMargin = Bounds::Length(GetIntAttribute(attributes, "v_margin", margin));
    const int spacing = GetIntAttribute(attributes, "spacing", 0);
    int hSpacing = GetIntAttribute(attributes, "h_spacing", -1);
    int vSpacing = GetIntAttribute(attributes, "v_spacing", -1);
    hSpacing = Bounds::Length(hSpacing == -1 ? spacing : hSpacing);
    vSpacing = Bounds::Length(vSpacing == -1 ? spacing : vSpacing);

    auto* table = new Velk::Layout::CTableLayoutCell(0, 0, hMargin, vMargin, hSpacing, vSpacing);
    PushTable(table);
    ApplyCellAttributes(*table, attributes);
    table->SetAutoSize(true);
    const int width = GetIntAttribute(attributes, "width", -1);
    const int height = GetIntAttribute(attributes, "height", -1);
    if (width != -1) {
        table->SetAutoWidth(false);
        table->SetFixedWidth(Bounds::Size(width));
    }
    if (height != -1) {
        table->SetAutoHeight(false);
        table->SetFixedHeight(Bounds::Size(height));
    }
    // The cell attributes' result is not the element's.
    return AddLayoutCell(table, attributes);
}

bool H::StartTableRow(const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    Velk::Layout::CTableLayoutCell* table = GetCurrentTable();
    if (!table) {
        Log(0, "Cannot TABLE_ROW element outside a TABLE element.");
        return false;
    }
    Velk::Layout::CTableLayoutCell::CRowOptions row;
    const char* height = attributes.GetValue("height");
    if (!IsNullOrEmpty(height)) {
        const size_t length = std::strlen(height);
        if (height[length - 1] == '%') {
            // The number before the sign; what does not parse reads 0.
            const double percent = std::strtod(std::string(height, length - 1).c_str(), nullptr);
            double ratio = 0.0;
            if (Bounds::Finite(percent * 0.01, 0.0, Bounds::kMaxRatio, ratio))
                row.relativeHeight = static_cast<float>(ratio);
        } else {
            char* end = nullptr;
            errno = 0;
            const long value = std::strtol(height, &end, 10);
            if (end != height && errno == 0)
                row.height = value < 0 ? -1 : static_cast<int>(std::min<long>(value, Bounds::kMaxLength));
        }
    }
    double flex = 0.0;
    if (Bounds::Finite(GetFloatAttribute(attributes, "flex", 0.0), 0.0, Bounds::kMaxFlex, flex))
        row.flex = flex;
    table->AddRow(row);
    // A collection item adds rows to a table of its parent skin: they go
    // with the item.
    if (table == GetRootState().table)
        if (Velk::Layout::ITableLayoutRow* added = table->GetRowInsertionPoint(); added && GetSkinUI())
            GetSkinUI()->AddOwnedCommand(
                new Velk::Core::TCommand<Velk::Layout::ITableLayoutRow>(added, &Velk::Layout::ITableLayoutRow::Remove),
                true);
    return true;
}

bool H::ApplyCellAttributes(Velk::Layout::IGroupLayoutCell& cell, const Attributes& attributes)
{
    return CLayoutCellPublisher(GetModelFactory()).ApplyCellAttributes(cell, attributes);
}

bool H::ApplyGroupAttributes(Velk::Layout::CGroupLayoutCell& cell, const Attributes& attributes)
{
    return CLayoutCellPublisher(GetModelFactory()).ApplyGroupAttributes(cell, attributes);
}

bool H::ApplyCellOptions(Velk::Layout::ILayoutOptions* options, const Attributes& attributes)
{
    return CLayoutCellPublisher(GetModelFactory()).ApplyCellOptions(options, attributes);
}

namespace {

// The steps both widget cells share once the cell exists.
template <class TCell>
TCell* FinishWidgetCell(H& handler, TCell* cell, const Velk::Graphics::I2DSize& widget,
                        const Velk::Containers::IConstNamedAttributes& attributes, bool applySizeSwitches,
                        bool takeWidth, bool takeHeight)
{
    C2DSize size;
    widget.GetSize(size);
    // The scale the element is built at, before the cell becomes the
    // container.
    CLayoutCellPublisher::ApplyWidgetCellSize(*cell, attributes, applySizeSwitches, takeWidth, takeHeight,
                                              handler.PixelScaleFactor(), size);
    CLayoutCellPublisher publisher(handler.GetModelFactory());
    bool result = publisher.ApplyGroupAttributes(*cell, attributes);
    result = handler.AddLayoutCell(cell, attributes) && result;
    if (result)
        result = publisher.PublishWidgetVisible(*cell, attributes);
    return result ? cell : nullptr;
}

} // namespace

Velk::GUI::CLightWidgetLayoutCell* H::CreateLightWidgetCell(Velk::GUI::ILightWidget* widget,
                                                            const Attributes& attributes, bool applySizeSwitches,
                                                            bool takeWidth, bool takeHeight)
{
    if (!widget)
        return nullptr;
    const auto shape = CLayoutCellPublisher::ReadWidgetCellShape(attributes);
    auto* cell = new Velk::GUI::CLightWidgetLayoutCell(widget, shape.hMargin, shape.vMargin, shape.spacing, shape.type);
    return FinishWidgetCell(*this, cell, *widget, attributes, applySizeSwitches, takeWidth, takeHeight);
}

Velk::GUI::CWidgetLayoutCell* H::CreateWidgetCell(Velk::GUI::IWidget* widget, const Attributes& attributes,
                                                  bool applySizeSwitches, bool takeWidth, bool takeHeight)
{
    if (!widget)
        return nullptr;
    const auto shape = CLayoutCellPublisher::ReadWidgetCellShape(attributes);
    auto* cell = new Velk::GUI::CWidgetLayoutCell(widget, shape.hMargin, shape.vMargin, shape.spacing, shape.type);
    return FinishWidgetCell(*this, cell, *widget, attributes, applySizeSwitches, takeWidth, takeHeight);
}

} // namespace Velk::AppEngine
