// Folders stand in layers: a folder may include its own layer and those below
// it, never one above. This reads every source's quoted includes and names
// each include that climbs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct SLayer
{
    const char* folder;
    int rank;
};

// The order of the layers, bottom first. A deeper folder beats its parent
// (audio/dsp is not audio/plugin).
const SLayer kLayers[] = {
    {"platform", 0},
    {"core", 1},
    {"math", 2},
    {"datamodel", 3},
    {"audio/dsp", 4},
    {"graphics", 5},
    {"gui", 6},
    {"widgets", 7},
    {"appengine", 8},
    {"audio/plugin", 9},
    {"audio/pluginhost", 9},
    {"script", 9},
    {"tools", 10},
};

const SLayer* LayerOf(const std::string& path)
{
    const SLayer* best = nullptr;
    for (const SLayer& layer : kLayers) {
        const std::string folder = layer.folder;
        const bool inside = path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/';
        if (inside && (!best || folder.size() > std::string(best->folder).size()))
            best = &layer;
    }
    return best;
}

// "file: includes "x" (layer a, rank n) above its own (layer b, rank m)" for
// each climbing include of the list.
std::vector<std::string> Climbing(const std::vector<std::pair<std::string, std::string>>& includes)
{
    std::vector<std::string> found;
    for (const auto& [file, include] : includes) {
        const SLayer* from = LayerOf(file);
        const SLayer* to = LayerOf(include);
        if (!from || !to || to->rank <= from->rank)
            continue;
        found.push_back(file + ": includes \"" + include + "\" (" + to->folder + ", rank " +
                        std::to_string(to->rank) + ") above its own layer (" + from->folder + ", rank " +
                        std::to_string(from->rank) + ")");
    }
    return found;
}

// The target of a line '#include "x"' (spaces allowed around '#'), else "".
std::string QuotedInclude(const std::string& line)
{
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return {};
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return {};
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || line[at] != '"')
        return {};
    const size_t end = line.find('"', at + 1);
    return end == std::string::npos ? std::string() : line.substr(at + 1, end - at - 1);
}

std::vector<std::pair<std::string, std::string>> ReadRepositoryIncludes()
{
    const fs::path root = VELK_SOURCE_DIR;
    std::vector<std::pair<std::string, std::string>> includes;
    for (const SLayer& layer : kLayers) {
        const fs::path folder = root / layer.folder;
        if (!fs::is_directory(folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".hpp" && ext != ".cpp" && ext != ".c"))
                continue;
            const std::string relative = entry.path().lexically_relative(root).generic_string();
            // Each file is read once, from the folder that owns it.
            if (LayerOf(relative) != &layer)
                continue;
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                const std::string target = QuotedInclude(line);
                if (!target.empty())
                    includes.emplace_back(relative, target);
            }
        }
    }
    return includes;
}

TEST(IncludeLayersTest, NoFolderIncludesALayerAboveIt)
{
    const auto includes = ReadRepositoryIncludes();
    ASSERT_GT(includes.size(), 1000u) << "the sources were not found under " << VELK_SOURCE_DIR;
    const auto climbing = Climbing(includes);
    std::string report;
    for (const std::string& line : climbing)
        report += line + "\n";
    EXPECT_TRUE(climbing.empty()) << report;
}

// The house draws audio/ as one folder above the window's layers: none of
// them reaches into it (audio/dsp ranks low, but only the audio layers and
// the tools use it).
TEST(IncludeLayersTest, TheWindowLayersIncludeNothingOfTheAudioFolder)
{
    std::string report;
    for (const auto& [file, include] : ReadRepositoryIncludes()) {
        const SLayer* from = LayerOf(file);
        if (from && from->rank >= 5 && from->rank <= 8 && include.rfind("audio/", 0) == 0)
            report += file + ": includes \"" + include + "\"\n";
    }
    EXPECT_TRUE(report.empty()) << report;
}

TEST(IncludeLayersTest, ClimbingIncludesAreFoundAndDownwardOnesPass)
{
    const std::vector<std::pair<std::string, std::string>> fixture = {
        {"gui/controls/CButtons.h", "widgets/fonts/CFontHolder.h"}, // climbs
        {"math/functions/CCurve.cpp", "datamodel/objects/CParam.h"},          // climbs
        {"audio/dsp/filters/CGain.h", "audio/plugin/info/CPackageInfo.h"},    // climbs (deeper folder)
        {"audio/pluginhost/vst2/CHost.cpp", "audio/plugin/info/CPackageInfo.h"}, // same rank
        {"widgets/knob/CKnob.h", "gui/core/IWidget.h"},                       // downward
        {"tools/velk-host/Main.cpp", "script/engine/CASEngine.h"},            // downward
        {"gui/core/IWidget.h", "pluginterfaces/base/funknown.h"},             // outside the layers
        {"datamodel/actions/CActionInfo.h", "graphics/drawers/I2DGraphics.h"}, // climbs: no exception
    };
    const auto climbing = Climbing(fixture);
    ASSERT_EQ(climbing.size(), 4u);
    EXPECT_EQ(climbing[0], "gui/controls/CButtons.h: includes \"widgets/fonts/CFontHolder.h\" (widgets, rank 7) "
                           "above its own layer (gui, rank 6)");
    EXPECT_NE(climbing[1].find("math/functions/CCurve.cpp"), std::string::npos);
    EXPECT_NE(climbing[2].find("(audio/plugin, rank 9) above its own layer (audio/dsp, rank 4)"), std::string::npos);
    EXPECT_NE(climbing[3].find("datamodel/actions/CActionInfo.h"), std::string::npos);
}

} // namespace
