#pragma once

// Applies the layout attributes of a skin element to its layout cell and,
// when the element has an "id", publishes the cell's geometry as rows
// <id>.<key> of the skin model. Only rows that the skin refers to (the
// required-id set) are made; writes through them reach the cell live.
#include "core/geometry/C2DSize.h"
#include "gui/layout/ILayoutCell.h"

#include <string>

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::DataModel {
class IObjectInfo;
namespace Objects {
class IParamInfo;
}
} // namespace Velk::DataModel

namespace Velk::Layout {
class CGroupLayoutCell;
}

namespace Velk::GUI {
class CBaseWidgetLayoutCell;
}

namespace Velk::AppEngine {

class CSkinModelFactory;

class CLayoutCellPublisher
{
public:
    // How a widget cell is shaped by its element.
    struct SWidgetCellShape
    {
        int hMargin = 0;
        int vMargin = 0;
        int spacing = 0;
        Velk::Layout::ELayoutType type = Velk::Layout::kLayoutVertical;
    };

    explicit CLayoutCellPublisher(CSkinModelFactory& factory);

    // Alignment, display, offset, scaling and size limits, then the first
    // eighteen rows. False when "scaling" is invalid (nothing is published
    // then) or a row could not be published.
    bool ApplyCellAttributes(Velk::Layout::IGroupLayoutCell& cell,
                             const Velk::Containers::IConstNamedAttributes& attributes);
    // The above, then reflow, flip and spacing flex, and the rows
    // "layout_type", "spacing" and "reflow".
    bool ApplyGroupAttributes(Velk::Layout::CGroupLayoutCell& cell,
                              const Velk::Containers::IConstNamedAttributes& attributes);
    // How a new cell sits in its parent, and the rows "h_align", "v_align"
    // and "flex". Null options: true.
    bool ApplyCellOptions(Velk::Layout::ILayoutOptions* options,
                          const Velk::Containers::IConstNamedAttributes& attributes);

    // Widget cells: the arrangement, margins and spacing of the element.
    static SWidgetCellShape ReadWidgetCellShape(const Velk::Containers::IConstNamedAttributes& attributes);
    // The keep-size switches, the widget's size in design units (its pixels
    // divided by the pixel scale factor) and the resize flag.
    static void ApplyWidgetCellSize(Velk::GUI::CBaseWidgetLayoutCell& cell,
                                    const Velk::Containers::IConstNamedAttributes& attributes, bool applySizeSwitches,
                                    bool takeWidth, bool takeHeight, double pixelScaleFactor,
                                    const Velk::Core::C2DSize& widgetSize);
    // <id>.visible ("Hide;Show"), named by its whole identifier.
    bool PublishWidgetVisible(Velk::GUI::CBaseWidgetLayoutCell& cell,
                              const Velk::Containers::IConstNamedAttributes& attributes);

    // The description attributes under prefix + "." and then prefix.min,
    // prefix.max and prefix.default over the values already set (numbers
    // that are not finite are ignored).
    bool ApplyParamAttributesWithPrefix(Velk::DataModel::Objects::IParamInfo& info,
                                        const Velk::Containers::IConstNamedAttributes& attributes, const char* prefix);

private:
    struct SRow;
    template <class TMake>
    bool PublishNumber(const std::string& id, const SRow& row, const Velk::Containers::IConstNamedAttributes& attributes,
                       TMake make, bool readOnly = false);
    template <class TMake>
    bool PublishEnum(const std::string& id, const char* key, const char* name, const char* items, int current,
                     bool boolean, const Velk::Containers::IConstNamedAttributes& attributes, TMake make);
    bool PublishActions(const std::string& id, Velk::Layout::ILayoutCell& cell);
    bool IsWanted(const std::string& full) const;

    CSkinModelFactory& m_factory;
};

} // namespace Velk::AppEngine
