// Attribute readers, the in-memory message log and the load report.
#include "appengine/parser/LoadReport.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/serialization/CMemMessageLog.h"
#include "platform/win32/StandInTest.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

using namespace Velk::AppEngine;
using Velk::Containers::CNamedAttributes;
using Velk::CoreUtilities::CMemMessageLog;

namespace {

CNamedAttributes With(const char* value)
{
    CNamedAttributes attributes;
    attributes.SetValue("v", value);
    return attributes;
}

std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out.push_back(char(c)); // the report texts here are ASCII
    return out;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

TEST(SkinAttributeReadersTest, NumbersBooleansAndTexts)
{
    struct
    {
        const char* value;
        int integer;
        int strict;
    } ints[] = {{"12px", 12, -1}, {"12", 12, 12}, {" -3", -3, -1}, {"true", 1, 1}, {"false", 0, 0},
                {"yes", -1, -1},  {"", -1, -1},   {nullptr, -1, -1}};
    for (const auto& c : ints) {
        EXPECT_EQ(GetIntAttribute(With(c.value), "v", -1), c.integer) << (c.value ? c.value : "null");
        EXPECT_EQ(GetIntAttributeStrict(With(c.value), "v", -1), c.strict) << (c.value ? c.value : "null");
    }
    // Numbers in the "C" conventions whatever the user's locale.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string kept = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(GetFloatAttribute(With("0.5"), "v", 9.0), 0.5);
    EXPECT_EQ(GetFloatAttribute(With("1e3"), "v", 9.0), 1000.0);
    EXPECT_EQ(GetFloatAttribute(With("true"), "v", 9.0f), 1.0);
    EXPECT_EQ(GetDoubleAttributeStrict(With(""), "v", 9.0), 0.0);
    EXPECT_EQ(GetDoubleAttributeStrict(With(nullptr), "v", 9.0), 9.0);
    EXPECT_EQ(GetDoubleAttributeStrict(With("0.25x"), "v", 9.0), 9.0);
    std::setlocale(LC_NUMERIC, kept.c_str());

    EXPECT_TRUE(IsAttributeTrue(With("1"), "v"));
    EXPECT_FALSE(IsAttributeTrue(With("TRUE"), "v"));
    EXPECT_FALSE(IsAttributeTrue(With("yes"), "v"));
    EXPECT_TRUE(IsAttributeFalse(With("0"), "v"));
    EXPECT_FALSE(IsAttributeFalse(With(nullptr), "v"));
    EXPECT_TRUE(AttributeEquals(With("a"), "v", "a"));
    EXPECT_TRUE(AttributeEquals(With(nullptr), "v", nullptr));
    EXPECT_FALSE(AttributeEquals(With(nullptr), "v", ""));

    const Velk::Graphics::CColor3 fallback {1, 2, 3};
    Velk::Graphics::CColor3 colour;
    ReadColorAttribute(colour, With("#ff8000"), "v", fallback);
    EXPECT_EQ(colour, (Velk::Graphics::CColor3 {255, 128, 0}));
    ReadColorAttribute(colour, With("#80ff8000"), "v", fallback);
    EXPECT_EQ(colour, (Velk::Graphics::CColor3 {255, 128, 0}));
    ReadColorAttribute(colour, With("ff8000"), "v", fallback);
    EXPECT_EQ(colour, fallback);
    ReadColorAttribute(colour, With("#zz"), "v", fallback);
    EXPECT_EQ(colour, (Velk::Graphics::CColor3 {0, 0, 0}));

    std::unique_ptr<char[]> path(ResolveFileAttribute(With("images/./knob.png"), "v", "/skins/mine/"));
    EXPECT_STREQ(path.get(), "/skins/mine/images/knob.png");
    path.reset(ResolveFileAttribute(With("\\abs\\x.png"), "v", "/skins/mine/"));
    EXPECT_STREQ(path.get(), "/abs/x.png");
    EXPECT_EQ(ResolveFileAttribute(With(nullptr), "v", "/skins/"), nullptr);

    CNamedAttributes source;
    source.SetValue("label.font", "Sans");
    source.SetValue("label.size", "9");
    source.SetValue("other", "x");
    CNamedAttributes copied;
    CopyPrefixedAttributes(source, copied, "label.");
    EXPECT_STREQ(copied.GetValue("font"), "Sans");
    EXPECT_STREQ(copied.GetValue("size"), "9");
    EXPECT_EQ(copied.GetValue("other"), nullptr);
}

TEST(LoadReportTest, ErrorsWarningsAndInformation)
{
    CMemMessageLog log;
    for (int i = 0; i < 150; ++i)
        log.Log(0, ("e" + std::to_string(i)).c_str(), 0);
    log.Log(1, "w", 0);
    SLoadReport report = BuildLoadReport(log, false, false, "/skins/mine/skin.xml");
    EXPECT_EQ(report.caption, "VUIML Loading Error");
    EXPECT_EQ(report.text.rfind("There were errors while loading skin.xml:\n- error: e0\n", 0), 0u);
    EXPECT_NE(report.text.find("\n- error: e99\nToo many messages emitted, stopping now."), std::string::npos);
    EXPECT_EQ(report.text.find("e100"), std::string::npos);

    CMemMessageLog mixed;
    mixed.Log(2, "i", 0);
    mixed.Log(1, "w", 0);
    mixed.Log(0, "e", 0);
    report = BuildLoadReport(mixed, false, false, nullptr);
    EXPECT_EQ(report.text, "There were errors while loading the skin:\n- error: e");
    report = BuildLoadReport(mixed, true, true, nullptr);
    EXPECT_EQ(report.text, "There were errors while loading the skin:\n- info: i\n- warning: w\n- error: e");

    CMemMessageLog warnings;
    warnings.Log(1, "w", 0);
    warnings.Log(2, "i", 0);
    report = BuildLoadReport(warnings, true, false, nullptr);
    EXPECT_EQ(report.caption, "VUIML Warning");
    EXPECT_EQ(report.text, "There were warnings while loading the skin:\n- warning: w");

    // Nothing to show, but the success is logged.
    CMemMessageLog infos;
    infos.Log(2, "i", 0);
    report = BuildLoadReport(infos, true, false, nullptr);
    EXPECT_EQ(report.kind, -1);
    EXPECT_EQ(infos.CountMessages(2), 2);
    EXPECT_STREQ(infos.GetEntries().back().GetText(), "Skin loading successful");
    report = BuildLoadReport(infos, true, true, nullptr);
    EXPECT_EQ(report.caption, "VUIML Info");
    EXPECT_EQ(report.text, "Information logged while loading the skin:\n- i\n- Skin loading successful\n- Skin "
                           "loading successful");

    // A message above the maximum level is dropped.
    CMemMessageLog levels;
    levels.SetMaxLevel(0);
    levels.Log(0, "kept", 0);
    levels.Log(0, "dropped", 1);
    EXPECT_EQ(levels.CountAllMessages(), 1);
    levels.RemoveMessages(0);
    EXPECT_EQ(levels.CountAllMessages(), 0);
}

TEST(LoadReportTest, BoxesAndFiles)
{
    std::u16string text, caption;
    UINT type = 0;
    auto previous = Velk::Platform::Test::SetMessageBoxResponder([&](const std::u16string& t, const std::u16string& c, UINT k) {
        text = t;
        caption = c;
        type = k;
        return 1;
    });
    CMemMessageLog log;
    log.Log(0, "broken", 0);
    ShowLoadReport(log, nullptr, true, true, "/s/skin.xml");
    EXPECT_EQ(Utf8(caption), "VUIML Loading Error");
    EXPECT_EQ(Utf8(text), "There were errors while loading skin.xml:\n- error: broken");
    EXPECT_EQ(type & 0xF0u, UINT(MB_ICONERROR));
    Velk::Platform::Test::SetMessageBoxResponder(previous);

    const std::string folder = std::filesystem::temp_directory_path() / ("velk-report-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    log.Log(2, "note", 0);
    EXPECT_TRUE(WriteLoadReportToFile(log, (folder + "/r.txt").c_str(), false, false, nullptr));
    EXPECT_EQ(ReadFile(folder + "/r.txt"), "There were errors while loading the VUIML file:\nbroken\nnote\n");

    CMemMessageLog fine;
    fine.Log(2, "note", 0);
    EXPECT_TRUE(WriteLoadReportToFile(fine, (folder + "/ok.txt").c_str(), true, true, "/s/skin.xml"));
    EXPECT_EQ(ReadFile(folder + "/ok.txt"), "note\nSkin loading successful\n");
    std::filesystem::remove_all(folder);
}
