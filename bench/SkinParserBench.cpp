// The skin parser against plain Xerces-C in the same run (see BenchRatio.h for
// the counters):
//   Preprocess/5000    reading a generated skin (a main file, 10 included
//                      files, an alias, a template with inner content and a
//                      REPEAT in every file) that expands to about 5,000
//                      elements, against Xerces SAX2 reading the expanded text
//                      (as the XML writer gives it) with an empty handler
//   Scaling            the same skin with 10x the elements (100 included
//                      files) against the 5,000-element one ("x_base" near 10
//                      is linear)
//   RealSkins          the factory skins and the samples each loaded into a
//                      skin widget and unloaded, at zoom 1 and 2, against the
//                      parser alone reading the same files ("x_base": what
//                      building the skins costs beyond reading them)
//   DeepSkin           a skin of 253 rows nested in one another, each with a
//                      margin and a small widget, loaded and unloaded, against
//                      the same rows side by side ("x_base" near 1: nesting
//                      as deep as the budget allows costs no more than width)
#include "appengine/parser/CSkinParser.h"
#include "appengine/parser/CSkinParserToXmlString.h"
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "bench/BenchClock.h"
#include "bench/BenchRatio.h"
#include "gui/windows/WindowClasses.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRepeatCount = 100; // 4 elements each
constexpr int kPlainElements = 98;

// A skin in its own folder: main.xml and `files` parts. Every part expands to
// 2 + 4 * kRepeatCount + kPlainElements = 500 elements.
class CGeneratedSkin
{
public:
    explicit CGeneratedSkin(int files)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velk-skin-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_folder = pattern;
        std::string main = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SKIN author=\"bench\" width=\"800\">\n"
                           "  <VARIABLE id=\"w\" value=\"10\"/>\n"
                           "  <DEFINE><KNOB base_type=\"WIDGET\" size=\"$w$\" style=\"round\"/></DEFINE>\n"
                           "  <TEMPLATE id=\"ROWT\" title=\"t\"><ROW name=\"$title$\" w=\"$w$\" spacing=\"2\">"
                           "<LABEL text=\"$title$\" font=\"Sans\"/><TEMPLATE_INNER_CONTENT/></ROW></TEMPLATE>\n";
        for (int f = 0; f < files; ++f) {
            const std::string name = "part" + std::to_string(f) + ".xml";
            main += "  <INCLUDE file=\"" + name + "\"/>\n";
            std::string part = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PART id=\"p" + std::to_string(f) +
                               "\">\n  <REPEAT count=\"" + std::to_string(kRepeatCount) +
                               "\">\n    <ROWT title=\"r$index$\"><KNOB id=\"k" + std::to_string(f) +
                               "_$index$\" x=\"$index$\"/><BUTTON id=\"b$index$\" text=\"Go\"/></ROWT>\n"
                               "  </REPEAT>\n  <GROUP id=\"g" + std::to_string(f) + "\">\n";
            for (int i = 0; i < kPlainElements; ++i)
                part += "    <IMAGE id=\"i" + std::to_string(i) + "\" src=\"img/a.png\" x=\"" + std::to_string(i) +
                        "\" y=\"2\" width=\"$w$\"/>\n";
            part += "  </GROUP>\n</PART>\n";
            std::ofstream(m_folder + "/" + name) << part;
        }
        main += "</SKIN>\n";
        std::ofstream(m_folder + "/main.xml") << main;
    }
    ~CGeneratedSkin()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::string MainFile() const { return m_folder + "/main.xml"; }

private:
    std::string m_folder;
};

bool Preprocess(Velk::AppEngine::CSkinParser& parser, const std::string& file)
{
    return parser.ParseFile(file.c_str());
}

// Xerces alone over a text: a fresh reader, as the parser makes for each file.
class CPlainXerces
{
public:
    explicit CPlainXerces(std::string text) : m_text(std::move(text)) {}
    void Parse()
    {
        std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
        reader->setContentHandler(&m_handler);
        reader->setErrorHandler(&m_handler);
        reader->setFeature(xercesc::XMLUni::fgSAX2CoreValidation, false);
        reader->setFeature(xercesc::XMLUni::fgXercesLoadExternalDTD, false);
        xercesc::MemBufInputSource input(reinterpret_cast<const XMLByte*>(m_text.data()), m_text.size(), u"", false);
        reader->parse(input);
    }

private:
    std::string m_text;
    xercesc::DefaultHandler m_handler;
};

std::string Expanded(const std::string& file, int& elements)
{
    Velk::AppEngine::CSkinParserToXmlString writer(nullptr);
    writer.ReportUnknownTags = false;
    writer.SetRootElement("SKIN");
    writer.ParseFile(file.c_str());
    std::string text = writer.GetXmlText();
    elements = 0;
    for (size_t at = text.find("</"); at != std::string::npos; at = text.find("</", at + 2))
        ++elements;
    return text;
}

void Preprocess5000(benchmark::State& state)
{
    setenv("XDG_DOCUMENTS_DIR", "/tmp/velk-bench-documents", 0);
    const CGeneratedSkin skin(10);
    int elements = 0;
    CPlainXerces plain(Expanded(skin.MainFile(), elements));
    Velk::AppEngine::CSkinParser parser(nullptr);
    parser.ReportUnknownTags = false;
    parser.SetRootElement("SKIN");
    const std::string file = skin.MainFile();
    VelkBench::MeasureAgainst(state, [&] { Preprocess(parser, file); }, [&] { plain.Parse(); });
    state.counters["elements"] = elements;
}

void Scaling(benchmark::State& state)
{
    setenv("XDG_DOCUMENTS_DIR", "/tmp/velk-bench-documents", 0);
    const CGeneratedSkin small(10);
    const CGeneratedSkin large(100);
    int elements = 0;
    Expanded(large.MainFile(), elements);
    Velk::AppEngine::CSkinParser parser(nullptr);
    parser.ReportUnknownTags = false;
    parser.SetRootElement("SKIN");
    const std::string smallFile = small.MainFile();
    const std::string largeFile = large.MainFile();
    VelkBench::MeasureAgainst(state, [&] { Preprocess(parser, largeFile); }, [&] { Preprocess(parser, smallFile); });
    state.counters["elements"] = elements;
    // The same on the thread's CPU clock, which a loaded machine disturbs less.
    std::vector<double> largeCpu, smallCpu;
    for (int trial = 0; trial < 9; ++trial) {
        smallCpu.push_back(VelkBench::SecondsPerRun(3, [&] { Preprocess(parser, smallFile); }));
        largeCpu.push_back(VelkBench::SecondsPerRun(1, [&] { Preprocess(parser, largeFile); }));
    }
    state.counters["cpu_x_base"] = VelkBench::Median(largeCpu) / VelkBench::Median(smallCpu);
}

// The skins the product and the samples ship, in a fixed order.
std::vector<std::string> RealSkinFiles()
{
    std::vector<std::string> files = {std::string(VELK_BINARY_DIR) + "/CV Vantrel data/Skins/Default.xml",
                                      std::string(VELK_BINARY_DIR) + "/CV Vantrel data/Skins/About/About.xml"};
    std::vector<std::string> samples;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VELK_SOURCE_DIR) + "/tools/samples/skin"))
        if (entry.path().extension() == ".xml")
            samples.push_back(entry.path().string());
    std::sort(samples.begin(), samples.end());
    files.insert(files.end(), samples.begin(), samples.end());
    return files;
}

void RealSkins(benchmark::State& state)
{
    setenv("XDG_DOCUMENTS_DIR", "/tmp/velk-bench-documents", 0);
    const std::vector<std::string> files = RealSkinFiles();
    Velk::GUI::CFrameWindow frame;
    frame.Create(nullptr);
    Velk::AppEngine::CGUISkinWidget widget;
    widget.GetSkinHost().SetShowMessages(false);
    widget.Create(frame.GetHandle());
    Velk::AppEngine::CSkinParser parser(nullptr);
    parser.ReportUnknownTags = false;
    parser.SetRootElement("SKIN");
    VelkBench::MeasureAgainst(
        state,
        [&] {
            for (const std::string& file : files)
                for (const double zoom : {1.0, 2.0}) {
                    widget.LoadSkin(file.c_str(), zoom);
                    widget.UnloadSkin();
                }
        },
        [&] {
            for (const std::string& file : files)
                for (int twice = 0; twice < 2; ++twice)
                    Preprocess(parser, file);
        });
    state.counters["skins"] = double(files.size());
    widget.DestroySystemObject();
    frame.DestroySystemObject();
}

// rows ROW elements with a margin and a widget each: nested, or side by
// side in one column.
std::string RowsSkin(int rows, bool nested)
{
    std::string text = "<SKIN width=\"800\" height=\"800\" show_messages=\"false\"><COLUMN>";
    const std::string row = "<ROW margin=\"1\"><WIDGET width=\"4\" height=\"4\" background_color=\"#20C040\"/>";
    for (int i = 0; i < rows; ++i) {
        text += row;
        if (!nested)
            text += "</ROW>";
    }
    if (nested)
        for (int i = 0; i < rows; ++i)
            text += "</ROW>";
    return text + "</COLUMN></SKIN>";
}

void DeepSkin(benchmark::State& state)
{
    setenv("XDG_DOCUMENTS_DIR", "/tmp/velk-bench-documents", 0);
    // The skin, its column and the innermost widget take three of the 256 levels.
    constexpr int kRows = 253;
    const CGeneratedSkin folder(0);
    const std::string deep = folder.MainFile() + ".deep.xml";
    const std::string flat = folder.MainFile() + ".flat.xml";
    std::ofstream(deep) << RowsSkin(kRows, true);
    std::ofstream(flat) << RowsSkin(kRows, false);
    Velk::GUI::CFrameWindow frame;
    frame.Create(nullptr);
    Velk::AppEngine::CGUISkinWidget widget;
    widget.GetSkinHost().SetShowMessages(false);
    widget.Create(frame.GetHandle());
    bool loaded = true;
    const auto load = [&](const std::string& file) {
        loaded = widget.LoadSkin(file.c_str(), 1.0) && loaded;
        widget.UnloadSkin();
    };
    VelkBench::MeasureAgainst(state, [&] { load(deep); }, [&] { load(flat); });
    if (!loaded)
        state.SkipWithError("a skin did not load");
    state.counters["rows"] = kRows;
    widget.DestroySystemObject();
    frame.DestroySystemObject();
}

} // namespace

BENCHMARK(Preprocess5000)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(Scaling)->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(RealSkins)->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(DeepSkin)->Iterations(9)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
