// The display and fine-ratio attributes of param-bound skin elements, read
// byte for byte, with prefixes.
#include "core/attributes/CNamedAttributes.h"
#include "widgets/controls/CParamControl.h"
#include "widgets/controls/ControlAttributes.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Velk::DataModel::Objects;
using namespace Velk::DataModel::Controls;
using VelkWidgetsTest::MakeParam;

namespace {

using Attributes = std::vector<std::pair<const char*, const char*>>;

Velk::Containers::CNamedAttributes Element(const Attributes& attributes)
{
    Velk::Containers::CNamedAttributes element;
    for (auto [name, value] : attributes)
        element.SetValue(name, value);
    return element;
}

TEST(ControlAttributesTest, CurveNamesGiveTheirCodes)
{
    const std::pair<const char*, int> cases[] = {
        {"log3", 0}, {"log2", 1},  {"log1", 2},  {"square_root", 4}, {"log", 5}, {"exp", 7},   {"square", 8},
        {"exp1", 10}, {"exp2", 11}, {"exp3", 12}, {"Square", 6},      {"", 6},    {nullptr, 6}, {"linear", 6},
    };
    for (auto [name, code] : cases)
        EXPECT_EQ(ResponseCurveCode(name), code) << (name ? name : "null");
}

TEST(ControlAttributesTest, DisplayAttributesAndTheirDefaults)
{
    auto param = MakeParam(kParamTypeContinuous, 20, 20000);
    struct Case
    {
        Attributes attributes;
        int minimum;
        int positions;
        double zoom, offset;
        bool positionsZoom;
        bool logScale;
        bool parameterCurve;
        int fineRatio;
    } cases[] = {
        {{}, 0, -1, 1, 0, false, false, true, 10},
        {{}, 3, 3, 1, 0, false, false, true, 10},
        {{{"positions_count", "128"}, {"fine_ratio", "4"}}, 200, 200, 1, 0, false, false, true, 4},
        {{{"positions_count", "128"}, {"zoom", "2.5"}, {"offset", "0.75"}}, 0, 128, 2.5, 0.75, false, false, true, 10},
        {{{"zoom", "true"}, {"offset", "false"}}, 0, -1, 1, 0, false, false, true, 10},
        {{{"zoom", "wide"}, {"positions_count", "many"}, {"fine_ratio", "x"}}, 0, -1, 1, 0, false, false, true, 10},
        {{{"enable_positions_zoom", "1"}, {"scale", "log"}, {"use_parameter_curve", "0"}}, 0, -1, 1, 0, true, true,
         false, 10},
        {{{"enable_positions_zoom", "True"}, {"scale", "Log"}, {"use_parameter_curve", "no"}}, 0, -1, 1, 0, false,
         false, true, 10},
        {{{"enable_positions_zoom", "true"}, {"use_parameter_curve", "false"}}, 0, -1, 1, 0, true, false, false, 10},
    };
    for (const Case& c : cases) {
        CParamControl control(param.get());
        const Velk::Containers::CNamedAttributes element = Element(c.attributes);
        ApplyViewerConfigAttributes(control, element, nullptr, c.minimum);
        ApplyFineRatioAttribute(control, element);
        const auto index = &c - cases;
        EXPECT_EQ(control.GetPositionsCount(), c.positions) << "case " << index;
        EXPECT_EQ(control.GetZoom(), c.zoom) << "case " << index;
        EXPECT_EQ(control.GetOffset(), c.offset) << "case " << index;
        EXPECT_EQ(control.IsPositionsZoomEnabled(), c.positionsZoom) << "case " << index;
        EXPECT_EQ(control.IsLogScale(), c.logScale) << "case " << index;
        EXPECT_EQ(control.IsUsingParameterCurve(), c.parameterCurve) << "case " << index;
        EXPECT_EQ(control.GetFineRatio(), c.fineRatio) << "case " << index;
    }
}

TEST(ControlAttributesTest, PrefixesSelectOneAxis)
{
    auto param = MakeParam(kParamTypeContinuous, 0, 100);
    const auto element = Element({{"x_response_curve", "square"},
                                  {"x_positions_zoom_base_factor", "2"},
                                  {"x_max_positions_zoom", "4"},
                                  {"x_enable_positions_zoom", "true"},
                                  {"x_zoom", "8"},
                                  {"y_zoom", "3"},
                                  {"positions_count", "5"}});
    CParamControl x(param.get());
    ApplyViewerConfigAttributes(x, element, "x_");
    EXPECT_DOUBLE_EQ(x.ValueToPosition(25, false), 8 * 0.5) << "square curve, zoom 8";
    x.SetPositionsCount(11);
    EXPECT_EQ(x.GetZoomedPositionsCount(), 41) << "2^3 = 8, at most 4";
    EXPECT_EQ(x.GetZoom(), 8);
    CParamControl y(param.get());
    ApplyViewerConfigAttributes(y, element, "y_");
    EXPECT_EQ(y.GetZoom(), 3);
    EXPECT_EQ(y.GetPositionsCount(), -1) << "the unprefixed count is not the axis's";
}

} // namespace
