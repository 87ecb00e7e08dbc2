// Data-object serialization against plain baselines measured in the same run
// (see BenchRatio.h for the counters):
//   VkMm          export + import of a model state against one memcpy of its block
//                 ("of_memcpy": memcpy time over export + import time, 1.0 = as fast)
//   VkMmSmall     export + import of a small object; "ns_per_value"
//   XmlWrite      a document written through the XML data object and printed,
//                 against a plain tinyxml2 program that builds and prints it
//   XmlPrint      the data object's print against tinyxml2's own printer
//   XmlParse      the data object's parse against tinyxml2's own parse
//   XmlScaling    writing 10,000 attributes against writing 1,000 ("x_base" near
//                 10 is linear)
#include "bench/BenchRatio.h"
#include "core/serialization/Base64.h"
#include "core/serialization/CMemDataObject.h"
#include "core/serialization/CXmlDataObject.h"

#include <tinyxml2.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Velk::Serialization;

namespace {

std::string Name(const char* base, int i)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s%03d", base, i);
    return text;
}

// A model state: numbers of every type, strings, a blob and nested objects.
// sections x (numbers + strings) plus a small "meta" object per section.
class CSection : public ISerialize
{
public:
    CSection(int index, int numbers, int strings) : m_index(index)
    {
        for (int i = 0; i < numbers; ++i)
            m_numbers.push_back(Name("param", i));
        for (int i = 0; i < strings; ++i) {
            m_strings.push_back(Name("text", i));
            m_texts.push_back("Preset text number " + std::to_string(i * 7 + index) + " of the section");
        }
    }

    bool SerializeTo(IWriteDataStream& stream) const override
    {
        bool ok = true;
        for (size_t i = 0; i < m_numbers.size(); ++i) {
            const char* name = m_numbers[i].c_str();
            const double x = 0.001 * double(i * 37 + m_index) - 0.3;
            switch (i % 5) {
            case 0: ok = stream.WriteDouble(name, x) && ok; break;
            case 1: ok = stream.WriteFloat(name, float(x)) && ok; break;
            case 2: ok = stream.WriteInt(name, int(i) * 13 - 700) && ok; break;
            case 3: ok = stream.WriteBool(name, i % 2 == 0) && ok; break;
            default: ok = stream.WriteInt64(name, int64_t(i) << 33) && ok; break;
            }
        }
        for (size_t i = 0; i < m_strings.size(); ++i)
            ok = stream.WriteString(m_strings[i].c_str(), m_texts[i].c_str()) && ok;
        struct CMeta : ISerialize
        {
            int index;
            bool SerializeTo(IWriteDataStream& s) const override
            {
                return s.WriteInt("index", index) && s.WriteString("kind", "section") && s.WriteBool("open", true);
            }
        } meta;
        meta.index = m_index;
        return stream.WriteObject("meta", meta) && ok;
    }

private:
    int m_index;
    std::vector<std::string> m_numbers, m_strings, m_texts;
};

class CState : public ISerialize
{
public:
    CState(int sections, int numbers, int strings, size_t blobBytes) : m_blob(blobBytes)
    {
        for (size_t i = 0; i < m_blob.size(); ++i)
            m_blob[i] = uint8_t(i * 131 + (i >> 9));
        for (int s = 0; s < sections; ++s) {
            m_sections.emplace_back(s, numbers, strings);
            m_names.push_back(Name("section", s));
        }
    }

    bool SerializeTo(IWriteDataStream& stream) const override
    {
        bool ok = stream.WriteInt("version", 3) && stream.WriteString("name", "A realistic preset");
        if (!m_blob.empty())
            ok = stream.WriteBytes("blob", m_blob.data(), unsigned(m_blob.size())) && ok;
        for (size_t s = 0; s < m_sections.size(); ++s)
            ok = stream.WriteObject(m_names[s].c_str(), m_sections[s]) && ok;
        return ok;
    }

private:
    std::vector<uint8_t> m_blob;
    std::vector<CSection> m_sections;
    std::vector<std::string> m_names;
};

std::vector<uint8_t> Export(const CMemDataObject& object)
{
    std::vector<uint8_t> block(size_t(object.GetBinarySize()));
    unsigned size = unsigned(block.size());
    object.ExportBinary(block.data(), &size);
    return block;
}

// ---- VkMm -------------------------------------------------------------------

// Export of source into block and import into another object, against one memcpy of
// the block.
VelkBench::CRatio MeasureRoundTrip(benchmark::State& state, const CMemDataObject& source,
                                   std::vector<uint8_t>& block)
{
    std::vector<uint8_t> copy(block.size());
    CMemDataObject target;
    auto work = [&] {
        unsigned written = unsigned(source.GetBinarySize());
        source.ExportBinary(block.data(), &written);
        unsigned consumed = written;
        target.ImportBinary(block.data(), &consumed);
        benchmark::DoNotOptimize(consumed);
    };
    auto baseline = [&] { std::memcpy(copy.data(), block.data(), block.size()); };
    return VelkBench::MeasureAgainst(state, work, baseline);
}

// The model state: 2,000 numbers and 200 strings in 10 sections, and a 1 MiB blob.
void BM_VkMm(benchmark::State& state)
{
    const size_t blob = size_t(state.range(0)) << 10;
    CMemDataObject source;
    static_cast<const ISerialize&>(CState(10, 200, 20, blob)).SerializeTo(source);
    std::vector<uint8_t> block(size_t(source.GetBinarySize()));
    const VelkBench::CRatio r = MeasureRoundTrip(state, source, block);
    state.counters["of_memcpy"] = r.ns > 0.0 ? r.baseNs / r.ns : 0.0;
    state.counters["bytes"] = double(block.size());
}

// A small object of 16 numbers with short names.
void BM_VkMmSmall(benchmark::State& state)
{
    static const char* const names[16] = {"gain", "pan", "mute", "solo", "freq", "q", "type", "on",
                                           "attack", "release", "ratio", "knee", "mix", "out", "in", "mode"};
    CMemDataObject source;
    for (int i = 0; i < 16; ++i) {
        if (i % 2)
            source.WriteDouble(names[i], 0.25 * i);
        else
            source.WriteInt(names[i], i);
    }
    std::vector<uint8_t> block(size_t(source.GetBinarySize()));
    const VelkBench::CRatio r = MeasureRoundTrip(state, source, block);
    state.counters["ns_per_value"] = r.ns / 16.0;
}

// Export and import apart, per value, for the model state without its blob.
void BM_VkMmPerValue(benchmark::State& state)
{
    CMemDataObject source;
    static_cast<const ISerialize&>(CState(10, 200, 20, 0)).SerializeTo(source);
    const std::vector<uint8_t> block = Export(source);
    std::vector<uint8_t> out(block.size());
    CMemDataObject target;
    const double values = 10 * (200 + 20 + 1 + 3) + 2;
    auto exportOnly = [&] {
        unsigned written = unsigned(source.GetBinarySize());
        source.ExportBinary(out.data(), &written);
    };
    auto importOnly = [&] {
        unsigned consumed = unsigned(block.size());
        target.ImportBinary(block.data(), &consumed);
    };
    const VelkBench::CRatio r = VelkBench::MeasureAgainst(state, importOnly, exportOnly);
    state.counters["export_ns_per_value"] = r.baseNs / values;
    state.counters["import_ns_per_value"] = r.ns / values;
}

// ---- XML --------------------------------------------------------------------

char* Print(const tinyxml2::XMLDocument& document)
{
    tinyxml2::XMLPrinter printer(nullptr, true);
    document.Print(&printer);
    char* text = new char[size_t(printer.CStrSize())];
    std::memcpy(text, printer.CStr(), size_t(printer.CStrSize()));
    return text;
}

// A flat preset: `count` doubles as attributes of the root, and a blob.
struct CFlat
{
    std::vector<std::string> names;
    std::vector<double> values;
    std::vector<uint8_t> blob;

    CFlat(int count, size_t blobBytes) : blob(blobBytes, 0x5A)
    {
        for (int i = 0; i < count; ++i) {
            names.push_back(Name("p", i));
            values.push_back(0.001 * i - 0.25);
        }
    }

    void WriteTo(IWriteDataStream& stream) const
    {
        for (size_t i = 0; i < names.size(); ++i)
            stream.WriteDouble(names[i].c_str(), values[i]);
        if (!blob.empty())
            stream.WriteBytes("blob", blob.data(), unsigned(blob.size()));
    }

    // The same document with tinyxml2 alone, numbers printed as the data object prints them.
    char* PlainProgram() const
    {
        tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
        document.InsertEndChild(document.NewDeclaration());
        tinyxml2::XMLElement* root = document.NewElement("Preset");
        document.InsertEndChild(root);
        char text[64];
        for (size_t i = 0; i < names.size(); ++i) {
            const auto end = std::to_chars(text, text + sizeof text - 1, values[i], std::chars_format::general, 20);
            *end.ptr = 0;
            root->SetAttribute(names[i].c_str(), text);
        }
        if (!blob.empty()) {
            char* encoded = EncodeBytesAsText(blob.data(), unsigned(blob.size()));
            root->SetAttribute("blob", encoded);
            delete[] encoded;
        }
        return Print(document);
    }
};

char* WriteThroughDataObject(const CFlat& flat)
{
    CXmlDataObject document("Preset");
    flat.WriteTo(document);
    char* text = nullptr;
    document.ToString(&text);
    return text;
}

// The data object's text, made and thrown away.
void PrintAndDrop(const CXmlDataObject& document)
{
    char* text = nullptr;
    document.ToString(&text);
    delete[] text;
}

// Parses a text into a tinyxml2 document and frees the text.
void ParseAndFree(tinyxml2::XMLDocument& document, char* text)
{
    document.Parse(text);
    delete[] text;
}

void BM_XmlWrite(benchmark::State& state)
{
    const CFlat flat(int(state.range(0)), size_t(state.range(1)) << 10);
    auto work = [&] { delete[] WriteThroughDataObject(flat); };
    auto baseline = [&] { delete[] flat.PlainProgram(); };
    VelkBench::MeasureAgainst(state, work, baseline);
    // Beside the raw print of the finished document.
    tinyxml2::XMLDocument parsed;
    ParseAndFree(parsed, flat.PlainProgram());
    auto print = [&] { delete[] Print(parsed); };
    const int calls = VelkBench::CallsFor(print, 2e6);
    state.counters["x_raw_print"] = state.counters["ns"] / VelkBench::TimeCalls(print, calls);
}

// The model state, nested, written and printed.
void BM_XmlWriteState(benchmark::State& state)
{
    const CState model(10, 200, 20, size_t(state.range(0)) << 10);
    CMemDataObject memory;
    static_cast<const ISerialize&>(model).SerializeTo(memory);
    // Baseline: tinyxml2 printing the finished document.
    CXmlDataObject written("Preset");
    static_cast<const ISerialize&>(model).SerializeTo(written);
    char* text = nullptr;
    written.ToString(&text);
    tinyxml2::XMLDocument parsed;
    ParseAndFree(parsed, text);
    auto work = [&] {
        CXmlDataObject document("Preset");
        static_cast<const ISerialize&>(model).SerializeTo(document);
        PrintAndDrop(document);
    };
    auto baseline = [&] { delete[] Print(parsed); };
    VelkBench::MeasureAgainst(state, work, baseline);
}

void BM_XmlPrint(benchmark::State& state)
{
    const CFlat flat(int(state.range(0)), size_t(state.range(1)) << 10);
    CXmlDataObject document("Preset");
    flat.WriteTo(document);
    tinyxml2::XMLDocument parsed;
    ParseAndFree(parsed, flat.PlainProgram());
    auto work = [&] { PrintAndDrop(document); };
    auto baseline = [&] { delete[] Print(parsed); };
    VelkBench::MeasureAgainst(state, work, baseline);
}

void BM_XmlParse(benchmark::State& state)
{
    const CFlat flat(int(state.range(0)), size_t(state.range(1)) << 10);
    char* text = flat.PlainProgram();
    const size_t length = std::strlen(text);
    CXmlDataObject document;
    tinyxml2::XMLDocument raw(true, tinyxml2::PRESERVE_WHITESPACE);
    auto work = [&] { document.Parse(text, length); };
    auto baseline = [&] { raw.Parse(text, length); };
    VelkBench::MeasureAgainst(state, work, baseline);
    delete[] text;
}

// Reading every value back after a parse, against tinyxml2's own attribute reads.
void BM_XmlRead(benchmark::State& state)
{
    const CFlat flat(int(state.range(0)), 0);
    char* text = flat.PlainProgram();
    const size_t length = std::strlen(text);
    CXmlDataObject document;
    document.Parse(text, length);
    tinyxml2::XMLDocument raw(true, tinyxml2::PRESERVE_WHITESPACE);
    raw.Parse(text, length);
    const tinyxml2::XMLElement* root = raw.FirstChildElement();
    double sum = 0.0;
    auto work = [&] {
        for (const std::string& name : flat.names) {
            double v = 0.0;
            document.ReadDouble(name.c_str(), v);
            sum += v;
        }
    };
    auto baseline = [&] {
        for (const std::string& name : flat.names)
            sum += root->DoubleAttribute(name.c_str());
    };
    VelkBench::MeasureAgainst(state, work, baseline);
    benchmark::DoNotOptimize(sum);
    delete[] text;
}

// 10,000 attributes against 1,000: linear writing gives x_base near 10.
void BM_XmlScaling(benchmark::State& state)
{
    const CFlat small(1000, 0), large(10000, 0);
    auto work = [&] { delete[] WriteThroughDataObject(large); };
    auto baseline = [&] { delete[] WriteThroughDataObject(small); };
    VelkBench::MeasureAgainst(state, work, baseline);
    // The plain tinyxml2 program at the same sizes.
    auto plainLarge = [&] { delete[] large.PlainProgram(); };
    auto plainSmall = [&] { delete[] small.PlainProgram(); };
    state.counters["plain_x"] = VelkBench::TimeCalls(plainLarge, 3) / VelkBench::TimeCalls(plainSmall, 30);
}

// The flat documents: 1,000 attributes, without and with a 256 KiB blob.
void FlatDocuments(benchmark::internal::Benchmark* b)
{
    b->Args({1000, 0})->Args({1000, 256})->ArgNames({"attrs", "blob_kib"});
    b->Iterations(15)->Repetitions(3)->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK(BM_VkMm)->Arg(1024)->Arg(0)->ArgName("blob_kib")->Iterations(15)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_VkMmSmall)->Iterations(15)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_VkMmPerValue)->Iterations(15)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_XmlWrite)->Apply(FlatDocuments);
BENCHMARK(BM_XmlWriteState)->Arg(0)->Arg(1024)->ArgName("blob_kib")->Iterations(9)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_XmlPrint)->Apply(FlatDocuments);
BENCHMARK(BM_XmlParse)->Apply(FlatDocuments);
BENCHMARK(BM_XmlRead)->Arg(1000)->ArgName("attrs")->Iterations(15)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_XmlScaling)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
