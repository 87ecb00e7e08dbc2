// What one fill or stroke of a script's path may cost: a path whose edges
// cross many rows (a kept path of 100,000 crossing lines took 75 s to fill
// and more than 300 s to stroke, in one call) is refused at once; paths of a
// thousand lines and long graphs are drawn as before.

#include "ScriptTestSupport.h"

#include <chrono>
#include <string>

using namespace ScriptTest;

namespace {

using Clock = std::chrono::steady_clock;

class PathDrawingCost : public CEngineFixture
{
protected:
    void SetUp() override
    {
        CEngineFixture::SetUp();
        ASSERT_TRUE(engine.RequireLibrary("Vk::Graphics"));
        ASSERT_TRUE(engine.AddScriptCode("paths", R"(
            Vk::Graphics::Bitmap@ b = Vk::Graphics::CreateBitmap(2048, 2048);
            Vk::Graphics::Context@ c = b.BuildContext();
            uint seed = 7;
            double Next(double range) { seed = seed * 1103515245 + 12345; return double((seed >> 8) % 65536) / 65536 * range; }
            // Lines between random points: each crosses about a third of the rows and most of the others.
            void AddCrossingLines(int count) {
                c.path.MoveTo(Next(2048), Next(2048));
                for (int i = 0; i < count; i++) c.path.LineTo(Next(2048), Next(2048));
            }
            // A graph: many short steps left to right.
            void AddGraph(int count) {
                c.path.MoveTo(0, 1024);
                for (int i = 0; i < count; i++) c.path.LineTo(i * 2048.0 / count, 1024 + Next(100) - 50);
            }
        )", &log, 0));
        ASSERT_TRUE(engine.BuildScripts(&log)) << log.All();
    }

    // Runs code; its seconds of wall time.
    double Timed(const std::string& code, bool expectFinished)
    {
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(Exec(code), expectFinished) << code << "\n" << log.All();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
};

TEST_F(PathDrawingCost, AKeptPathOfManyCrossingLinesIsRefusedAtOnce)
{
    ASSERT_TRUE(Exec("c.source.SetRGB(1, 0, 0); AddCrossingLines(100000);")) << log.All();
    for (const char* draw : {"c.FillPath();", "c.StrokePath();", "c.ClipWithPath();"}) {
        log.Clear();
        EXPECT_LT(Timed(draw, false), 1.0) << draw;
        EXPECT_TRUE(log.Contains("The path is too complex to")) << draw << "\n" << log.All();
    }
    // The path is kept: cleared, it draws again.
    EXPECT_TRUE(Exec("c.path.Clear(); c.path.Rectangle(0, 0, 10, 10); c.FillPath();")) << log.All();
}

TEST_F(PathDrawingCost, PathsOfAThousandLinesAndLongGraphsAreDrawn)
{
    EXPECT_TRUE(Exec("c.source.SetRGB(1, 0, 0); AddCrossingLines(1000); c.FillPath(); c.StrokePath(); c.path.Clear();"))
        << log.All();
    EXPECT_TRUE(Exec("c.settings.lineWidth = 2; AddGraph(20000); c.StrokePath(); c.FillPath(); c.path.Clear();"))
        << log.All();
    EXPECT_TRUE(Exec("c.path.Arc(1024, 1024, 1000, 0, 360); c.FillPath(); c.ClipWithPath(); c.path.Clear();"))
        << log.All();
    EXPECT_FALSE(log.Contains("too complex")) << log.All();
}

// Texts drawn or turned into a path are bounded by their length.
TEST_F(PathDrawingCost, VeryLongTextsAreRefused)
{
    EXPECT_TRUE(Exec("c.path.Text(\"label\"); c.FillPath(); c.WriteText(\"label\"); c.font.GetTextSize(\"label\");"))
        << log.All();
    for (const char* call : {"c.path.Text(t);", "c.WriteText(t);", "c.font.GetTextSize(t);", "c.font.GetTextExtents(t);"}) {
        log.Clear();
        EXPECT_FALSE(Exec(std::string("string t = \"x\"; for (int i = 0; i < 17; i++) t += t; ") + call)) << call;
        EXPECT_TRUE(log.Contains("The text is too long to draw")) << call << "\n" << log.All();
    }
}

} // namespace
