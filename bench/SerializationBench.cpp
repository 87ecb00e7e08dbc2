// Data-object serialization against plain baselines measured in the same run
// (see BenchRatio.h for the counters):
//   VkMm          export + import of a model state against one memcpy of its block
//                 ("of_memcpy": memcpy time over export + import time, 1.0 = as fast)
//   VkMmSmall     export + import of a small object; "ns_per_value"
//   VkMmManyLive  4,000 small objects alive at once, each given one double, against
//                 std::unordered_map<std::string, double> (x_base)
//   XmlWrite      a document written through the XML data object and printed,
//                 against a plain tinyxml2 program that builds and prints it with the
//                 same number texts; "x_plain_own" against one using tinyxml2's own
//                 setters, "x_raw_print" against printing the finished document
//   XmlWriteState the model state written and printed, against printing the finished
//                 document; "x_plain" against a plain tinyxml2 program building it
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
#include <unordered_map>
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
// sections x (numbers + strings) plus a small "meta" object per section. The values
// go to a visitor, so that the data objects and a plain tinyxml2 program get the same.
class CSection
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

    template <class V>
    bool Visit(V& v) const
    {
        bool ok = true;
        for (size_t i = 0; i < m_numbers.size(); ++i) {
            const char* name = m_numbers[i].c_str();
            const double x = 0.001 * double(i * 37 + m_index) - 0.3;
            switch (i % 5) {
            case 0: ok = v.Double(name, x) && ok; break;
            case 1: ok = v.Float(name, float(x)) && ok; break;
            case 2: ok = v.Int(name, int(i) * 13 - 700) && ok; break;
            case 3: ok = v.Bool(name, i % 2 == 0) && ok; break;
            default: ok = v.Int64(name, int64_t(i) << 33) && ok; break;
            }
        }
        for (size_t i = 0; i < m_strings.size(); ++i)
            ok = v.String(m_strings[i].c_str(), m_texts[i].c_str()) && ok;
        return v.Object("meta", [this](V& meta) {
            return meta.Int("index", m_index) && meta.String("kind", "section") && meta.Bool("open", true);
        }) && ok;
    }

private:
    int m_index;
    std::vector<std::string> m_numbers, m_strings, m_texts;
};

class CState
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

    template <class V>
    bool Visit(V& v) const
    {
        bool ok = v.Int("version", 3) && v.String("name", "A realistic preset");
        if (!m_blob.empty())
            ok = v.Bytes("blob", m_blob.data(), unsigned(m_blob.size())) && ok;
        for (size_t s = 0; s < m_sections.size(); ++s)
            ok = v.Object(m_names[s].c_str(), [&](V& section) { return m_sections[s].Visit(section); }) && ok;
        return ok;
    }

    // Into a data stream.
    bool WriteTo(IWriteDataStream& stream) const
    {
        CStreamVisitor v {stream};
        return Visit(v);
    }

    // The same document with tinyxml2 alone: its own setters (and its own number texts)
    // and Base64 for the blob.
    char* PlainProgram() const;

private:
    struct CStreamVisitor
    {
        IWriteDataStream& stream;
        bool Double(const char* n, double x) { return stream.WriteDouble(n, x); }
        bool Float(const char* n, float x) { return stream.WriteFloat(n, x); }
        bool Int(const char* n, int x) { return stream.WriteInt(n, x); }
        bool Int64(const char* n, int64_t x) { return stream.WriteInt64(n, x); }
        bool Bool(const char* n, bool x) { return stream.WriteBool(n, x); }
        bool String(const char* n, const char* x) { return stream.WriteString(n, x); }
        bool Bytes(const char* n, const void* x, unsigned size) { return stream.WriteBytes(n, x, size); }
        template <class F>
        bool Object(const char* n, F f)
        {
            struct CObject : ISerialize
            {
                F& f;
                explicit CObject(F& g) : f(g) {}
                bool SerializeTo(IWriteDataStream& s) const override
                {
                    CStreamVisitor v {s};
                    return f(v);
                }
            } object(f);
            return stream.WriteObject(n, object);
        }
    };

    std::vector<uint8_t> m_blob;
    std::vector<CSection> m_sections;
    std::vector<std::string> m_names;
};

// A memory data object holding a state.
void Fill(CMemDataObject& object, const CState& state) { state.WriteTo(object); }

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
    Fill(source, CState(10, 200, 20, blob));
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
    Fill(source, CState(10, 200, 20, 0));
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

// Many small objects alive at once (undo steps, clipboard copies, nested sections),
// each made, given one double and kept until all are made, then all destroyed; against
// the same with std::unordered_map<std::string, double>. Arg 1 makes and destroys one
// at a time.
void BM_VkMmManyLive(benchmark::State& state)
{
    const size_t live = size_t(state.range(0));
    std::vector<std::unique_ptr<CMemDataObject>> objects(live);
    std::vector<std::unique_ptr<std::unordered_map<std::string, double>>> maps(live);
    auto ours = [&] {
        for (size_t i = 0; i < live; ++i) {
            objects[i] = std::make_unique<CMemDataObject>();
            objects[i]->WriteDouble("value", double(i));
        }
        for (auto& object : objects)
            object.reset();
    };
    auto plain = [&] {
        for (size_t i = 0; i < live; ++i) {
            maps[i] = std::make_unique<std::unordered_map<std::string, double>>();
            maps[i]->emplace("value", double(i));
        }
        for (auto& map : maps)
            map.reset();
    };
    const VelkBench::CRatio r = VelkBench::MeasureAgainst(state, ours, plain);
    state.counters["ns_per_object"] = r.ns / double(live);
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

    // The same document with tinyxml2 alone, numbers printed as the data object prints
    // them, or (ownNumbers) as tinyxml2's own setters print them ("%.17g").
    char* PlainProgram(bool ownNumbers = false) const
    {
        tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
        document.InsertEndChild(document.NewDeclaration());
        tinyxml2::XMLElement* root = document.NewElement("Preset");
        document.InsertEndChild(root);
        char text[64];
        for (size_t i = 0; i < names.size(); ++i) {
            if (ownNumbers) {
                root->SetAttribute(names[i].c_str(), values[i]);
                continue;
            }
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

// Work against another baseline after the main measurement: medians of alternating trials.
template <class W, class B>
double AlternatingRatio(W work, B other, int trials = 9)
{
    const int workCalls = VelkBench::CallsFor(work, 2e6);
    const int otherCalls = VelkBench::CallsFor(other, 2e6);
    std::vector<double> w, o;
    for (int i = 0; i < trials; ++i) {
        o.push_back(VelkBench::TimeCalls(other, otherCalls));
        w.push_back(VelkBench::TimeCalls(work, workCalls));
    }
    return VelkBench::Median(w) / VelkBench::Median(o);
}

void BM_XmlWrite(benchmark::State& state)
{
    const CFlat flat(int(state.range(0)), size_t(state.range(1)) << 10);
    auto work = [&] { delete[] WriteThroughDataObject(flat); };
    auto baseline = [&] { delete[] flat.PlainProgram(); };
    VelkBench::MeasureAgainst(state, work, baseline);
    // Beside a plain program with tinyxml2's own number texts, and the raw print of the
    // finished document.
    state.counters["x_plain_own"] = AlternatingRatio(work, [&] { delete[] flat.PlainProgram(true); });
    tinyxml2::XMLDocument parsed;
    ParseAndFree(parsed, flat.PlainProgram());
    state.counters["x_raw_print"] = AlternatingRatio(work, [&] { delete[] Print(parsed); });
}

// A plain tinyxml2 program writing a state: typed attributes, child elements for objects.
struct CTinyVisitor
{
    tinyxml2::XMLElement* element;
    template <class T>
    bool Set(const char* n, T x)
    {
        element->SetAttribute(n, x);
        return true;
    }
    bool Double(const char* n, double x) { return Set(n, x); }
    bool Float(const char* n, float x) { return Set(n, x); }
    bool Int(const char* n, int x) { return Set(n, x); }
    bool Int64(const char* n, int64_t x) { return Set(n, x); }
    bool Bool(const char* n, bool x) { return Set(n, x); }
    bool String(const char* n, const char* x) { return Set(n, x); }
    bool Bytes(const char* n, const void* x, unsigned size)
    {
        char* encoded = EncodeBytesAsText(x, size);
        element->SetAttribute(n, encoded);
        delete[] encoded;
        return true;
    }
    template <class F>
    bool Object(const char* n, F f)
    {
        CTinyVisitor child {element->InsertNewChildElement(n)};
        return f(child);
    }
};

char* CState::PlainProgram() const
{
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    document.InsertEndChild(document.NewDeclaration());
    CTinyVisitor root {document.NewElement("Preset")};
    document.InsertEndChild(root.element);
    Visit(root);
    return Print(document);
}

// The model state, nested, written and printed: against the raw print of the finished
// document (x_base) and against a plain tinyxml2 program building and printing it (x_plain).
void BM_XmlWriteState(benchmark::State& state)
{
    const CState model(10, 200, 20, size_t(state.range(0)) << 10);
    CXmlDataObject written("Preset");
    model.WriteTo(written);
    char* text = nullptr;
    written.ToString(&text);
    tinyxml2::XMLDocument parsed;
    ParseAndFree(parsed, text);
    auto work = [&] {
        CXmlDataObject document("Preset");
        model.WriteTo(document);
        PrintAndDrop(document);
    };
    auto baseline = [&] { delete[] Print(parsed); };
    VelkBench::MeasureAgainst(state, work, baseline);
    state.counters["x_plain"] = AlternatingRatio(work, [&] { delete[] model.PlainProgram(); });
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
BENCHMARK(BM_VkMmManyLive)->Arg(4000)->Arg(1)->ArgName("live")->Iterations(15)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_VkMmPerValue)->Iterations(15)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_XmlWrite)->Apply(FlatDocuments);
BENCHMARK(BM_XmlWriteState)->Arg(0)->Arg(1024)->ArgName("blob_kib")->Iterations(9)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_XmlPrint)->Apply(FlatDocuments);
BENCHMARK(BM_XmlParse)->Apply(FlatDocuments);
BENCHMARK(BM_XmlRead)->Arg(1000)->ArgName("attrs")->Iterations(15)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_XmlScaling)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
