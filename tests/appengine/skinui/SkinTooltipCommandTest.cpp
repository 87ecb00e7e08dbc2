// Tooltips over their own containers, hovered through velk-host skin: each
// container shows its own text, one without a tooltip shows none, and several
// tooltips of one window keep their texts, whether the container is a widget
// or a layout cell without a widget of its own.
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kSample = std::string(VELK_TEST_DATA_DIR) + "/../../tools/samples/skin/Tooltips.xml";

// Four 60 x 40 containers side by side: hover points at their centres.
const std::vector<std::string> kHovers = {"hover 30,20", "hover 90,20", "hover 150,20", "hover 210,20",
                                          "hover 30,20"};

std::string Hover(const std::string& skin, const std::string& png, const std::vector<std::string>& hovers)
{
    std::vector<std::string> arguments = {"skin", skin, png};
    for (const std::string& step : hovers) {
        arguments.push_back("--input");
        arguments.push_back(step);
    }
    const auto run = VelkTest::RunHost(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    return run.out;
}

// A container element: a CELL around a plain widget, or the widget itself.
std::string Container(bool cell, const std::string& tooltip)
{
    if (cell)
        return "<CELL width=\"60\" height=\"40\">" + tooltip +
               "<WIDGET width=\"60\" height=\"40\" background_color=\"#3C6E9C\"/></CELL>";
    return "<WIDGET width=\"60\" height=\"40\" background_color=\"#3C6E9C\">" + tooltip + "</WIDGET>";
}

TEST(SkinTooltipCommandTest, EachContainerShowsItsOwnTooltipOnly)
{
    VelkTest::CTemporaryFolder folder;
    for (const bool cell : {true, false}) {
        SCOPED_TRACE(cell ? "cells" : "widgets");
        const std::string skin = folder / "tips.xml";
        std::ofstream(skin) << "<SKIN background_color=\"#202428\">"
                               "<PARAM id=\"gain\" min=\"-12\" max=\"12\" default=\"1\" unit=\"dB\"/>"
                               "<STRING id=\"hint\" default=\"Tip from a string\"/><ROW spacing=\"0\">" +
                                   Container(cell, "<TOOLTIP text=\"Tip A\"/>") +
                                   Container(cell, "<TOOLTIP string_id=\"hint\"/>") +
                                   Container(cell, "<PARAM_TOOLTIP param_id=\"gain\"/>") + Container(cell, "") +
                                   "</ROW></SKIN>";
        const std::string out = Hover(skin, folder / "tips.png", kHovers);
        EXPECT_NE(out.find("hover 30,20: tooltip \"Tip A\"\nhover 90,20: tooltip \"Tip from a string\"\n"
                           "hover 150,20: tooltip \"1.0 dB\"\nhover 210,20: no tooltip\n"
                           "hover 30,20: tooltip \"Tip A\"\n"),
                  std::string::npos)
            << out;

        // One tooltip alone covers its own container only.
        std::ofstream(skin) << "<SKIN background_color=\"#202428\"><ROW spacing=\"0\">" +
                                   Container(cell, "<TOOLTIP text=\"Tip A\"/>") + Container(cell, "") +
                                   "</ROW></SKIN>";
        const std::string alone = Hover(skin, folder / "alone.png", {"hover 90,20", "hover 30,20", "hover 90,20"});
        EXPECT_NE(alone.find("hover 90,20: no tooltip\nhover 30,20: tooltip \"Tip A\"\nhover 90,20: no tooltip\n"),
                  std::string::npos)
            << alone;
    }

    // The sample shows the same.
    const std::string sample = Hover(kSample, folder / "sample.png", {"hover 30,20", "hover 210,20"});
    EXPECT_NE(sample.find("hover 30,20: tooltip \"Tip A\"\nhover 210,20: no tooltip\n"), std::string::npos) << sample;

    // The step reads like the others and says what it wants.
    const auto wrong = VelkTest::RunHost({"skin", kSample, folder / "x.png", "--input", "hover 30"});
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_NE((wrong.out + wrong.err).find("hover X,Y"), std::string::npos) << wrong.out << wrong.err;
}

} // namespace
