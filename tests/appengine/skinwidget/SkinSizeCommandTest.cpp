// A skin that loads but has nothing to show says why, through velk-host skin.
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

TEST(SkinSizeCommandTest, ASkinWithoutASizeSaysWhy)
{
    VelkTest::CTemporaryFolder folder;
    const std::string skin = folder / "empty.xml";
    for (const char* text : {"<SKIN><WIDGET/></SKIN>", "<SKIN><ROW><WIDGET background_color=\"#FF0000\"/></ROW></SKIN>"}) {
        SCOPED_TRACE(text);
        std::ofstream(skin) << text;
        const auto run = VelkTest::RunHost({"skin", skin, folder / "empty.png"});
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.out.find("warning: The skin is 0 x 0 pixels: give SKIN, or the widgets in it, a width and a "
                               "height."),
                  std::string::npos)
            << run.out << run.err;
    }
}

} // namespace
