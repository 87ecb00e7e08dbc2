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

TEST(SkinTooltipCommandTest, AreasOfCellsAndStacksAreWhereTheyAreDrawnWhateverTheMargins)
{
    // Margins on every level and spacing: cell A is drawn at 15,15, stack B
    // at 85,15, each 60 x 40 (twice that at zoom 2); the third cell has no
    // tooltip. The points are the areas' first and last pixels and just
    // outside them.
    VelkTest::CTemporaryFolder folder;
    const std::string skin = folder / "margins.xml";
    std::ofstream(skin) << "<SKIN background_color=\"#202428\"><COLUMN margin=\"5\"><ROW margin=\"10\" spacing=\"10\">"
                           "<CELL width=\"60\" height=\"40\" margin=\"3\"><TOOLTIP text=\"Cell A\"/></CELL>"
                           "<LAYER_STACK width=\"60\" height=\"40\" margin=\"4\"><TOOLTIP text=\"Stack B\"/></LAYER_STACK>"
                           "<CELL width=\"60\" height=\"40\"/></ROW></COLUMN></SKIN>";
    struct SCase
    {
        const char* zoom;
        std::vector<std::pair<const char*, const char*>> hovers; // point, tooltip (null: none)
    };
    const SCase cases[] = {
        {"1",
         {{"14,15", nullptr}, {"15,14", nullptr}, {"15,15", "Cell A"}, {"74,54", "Cell A"}, {"75,30", nullptr},
          {"74,55", nullptr}, {"84,30", nullptr}, {"85,15", "Stack B"}, {"144,54", "Stack B"}, {"145,30", nullptr},
          {"160,30", nullptr}}},
        {"2",
         {{"29,30", nullptr}, {"30,30", "Cell A"}, {"149,109", "Cell A"}, {"150,60", nullptr}, {"169,60", nullptr},
          {"170,30", "Stack B"}, {"289,109", "Stack B"}, {"290,60", nullptr}, {"320,60", nullptr}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string("zoom ") + c.zoom);
        std::vector<std::string> arguments = {"skin", skin, folder / "margins.png", "--zoom", c.zoom};
        std::string expected;
        for (const auto& [point, tip] : c.hovers) {
            arguments.push_back("--input");
            arguments.push_back(std::string("hover ") + point);
            expected += std::string("hover ") + point + ": " + (tip ? "tooltip \"" + std::string(tip) + "\"" : "no tooltip") +
                        "\n";
        }
        const auto run = VelkTest::RunHost(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
    }
}

} // namespace
