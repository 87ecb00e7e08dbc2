// The skin parser on arbitrary VUIML: one selector byte (bit 0: the root
// element "SKIN" is required, bit 1: unknown tags are reported), then the
// text. Every input ends with a log, never with a crash or a hang; what
// parses without error writes XML that libxml2 accepts, and a report of the
// log can always be made.
#include "appengine/parser/CSkinParserToXmlString.h"
#include "appengine/parser/LoadReport.h"
#include "core/serialization/CMemMessageLog.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (64u << 10))
        return 0;
    // Nothing of the real home: the documents constant is made when missing.
    setenv("XDG_DOCUMENTS_DIR", "/tmp/velk-fuzz-documents", 0);
    VelkFuzz::CInput input(data, size);
    const uint8_t selector = input.Byte();
    const std::string text = input.Rest();

    Velk::CoreUtilities::CMemMessageLog log;
    Velk::AppEngine::CSkinParserToXmlString parser(&log);
    parser.ReportUnknownTags = (selector & 2) != 0;
    if (selector & 1)
        parser.SetRootElement("SKIN");
    // Relative includes look in a folder that does not exist.
    parser.SetSkinDirectory("/nonexistent-velk-fuzz/");
    const bool parsed = parser.ParseString(text.c_str());

    if (!parsed)
        FUZZ_CHECK(log.CountMessages(0) + log.CountMessages(1) > 0);
    const std::string xml = parser.GetXmlText();
    if (parsed && log.CountMessages(0) == 0 && !xml.empty())
        FUZZ_CHECK(VelkFuzz::IsWellFormedXml(xml));
    const Velk::AppEngine::SLoadReport report = Velk::AppEngine::BuildLoadReport(log, true, true, nullptr);
    FUZZ_CHECK(log.CountMessages(0) == 0 || report.kind == 0);
    return 0;
}
