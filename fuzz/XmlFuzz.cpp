// The XML data object in its three layout modes. Reading: any text parses or
// fails cleanly, and what parses prints and parses again. Writing: whatever is
// written gives a document that libxml2 accepts and that reads back the same
// texts, at any nesting depth (deeper than allowed is refused).

#include "core/serialization/CMemDataObject.h"
#include "core/serialization/CXmlDataObject.h"
#include "fuzz/FuzzSupport.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Velk::Serialization;

namespace {

std::string Print(const CXmlDataObject& x)
{
    char* text = nullptr;
    FUZZ_CHECK(x.ToString(&text));
    const std::unique_ptr<char[]> owned(text);
    return text;
}

void Read(int mode, const std::string& text)
{
    CXmlDataObject x("Root", mode);
    if (!x.Parse(text.data(), text.size()))
        return;
    // The readers of a memory object's named form, over whatever is there.
    CMemDataObject named;
    named.DeSerializeFrom(x);
    char* s = nullptr;
    x.ReadString("a", &s);
    delete[] s;
    double d = 0;
    x.ReadDouble("a", d);
    unsigned n = 0;
    x.ReadBytesInto("a", nullptr, &n);

    // tinyxml2 also takes some documents that are no XML (a stray end tag after
    // text behind the root) and then refuses its own print of them: only an
    // XML input must print to what parses again, unchanged.
    const std::string printed = Print(x);
    if (!VelkFuzz::IsWellFormedXml(text))
        return;
    CXmlDataObject again("Root", mode);
    FUZZ_CHECK(again.Parse(printed.data(), printed.size()));
    FUZZ_CHECK(Print(again) == printed);
    CXmlDataObject copy(x);
    FUZZ_CHECK(Print(copy) == printed);
}

// Writes the texts, each as a value under its own name and once more under a
// name made of it, inside `depth` nested objects.
struct CValues : public ISerialize
{
    const std::vector<std::string>& texts;
    int depth;
    mutable std::vector<bool> written;
    CValues(const std::vector<std::string>& t, int d) : texts(t), depth(d), written(t.size(), false) {}
    bool SerializeTo(IWriteDataStream& s) const override
    {
        if (depth > 0) {
            CValues inner(texts, depth - 1);
            const bool ok = s.WriteObject("o", inner);
            written = inner.written;
            return ok;
        }
        for (size_t i = 0; i < texts.size(); ++i) {
            written[i] = s.WriteString(("v" + std::to_string(i)).c_str(), texts[i].c_str());
            s.WriteInt(("n" + texts[i]).c_str(), int(i)); // a name made of the text
            s.WriteDouble(("d" + std::to_string(i)).c_str(), double(texts[i].size()) / 3.0);
        }
        return true;
    }
};

struct CCheck : public IDeSerialize
{
    const CValues& values;
    int depth;
    explicit CCheck(const CValues& v, int d) : values(v), depth(d) {}
    bool DeSerializeFrom(const IReadDataStream& s) override
    {
        if (depth > 0) {
            CCheck inner(values, depth - 1);
            FUZZ_CHECK(s.ReadObject("o", inner));
            return true;
        }
        for (size_t i = 0; i < values.texts.size(); ++i) {
            if (!values.written[i])
                continue;
            char* text = nullptr;
            FUZZ_CHECK(s.ReadString(("v" + std::to_string(i)).c_str(), &text));
            const std::unique_ptr<char[]> owned(text);
            FUZZ_CHECK(values.texts[i] == text);
            double d = 0;
            FUZZ_CHECK(s.ReadDouble(("d" + std::to_string(i)).c_str(), d));
            FUZZ_CHECK(d == double(values.texts[i].size()) / 3.0);
        }
        return true;
    }
};

void Write(int mode, int depth, VelkFuzz::CInput& input)
{
    std::vector<std::string> texts;
    while (input.Left() > 0 && texts.size() < 64)
        texts.push_back(input.Text());
    CXmlDataObject x("Preset", mode);
    CValues values(texts, depth);
    const bool complete = x.WriteObject("values", values);
    FUZZ_CHECK(complete == (depth < CXmlBaseDataObject::kMaxObjectDepth));
    const std::string printed = Print(x);
    FUZZ_CHECK(VelkFuzz::IsWellFormedXml(printed));
    CXmlDataObject back("Root", mode);
    FUZZ_CHECK(back.Parse(printed.data(), printed.size()));
    if (complete) {
        CCheck check(values, depth);
        FUZZ_CHECK(back.ReadObject("values", check));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    VelkFuzz::CInput input(data, size);
    const uint8_t selector = input.Byte();
    const int mode = selector % 3;
    if ((selector / 3) % 2 == 0) {
        Read(mode, input.Rest());
    } else {
        // Mostly shallow, now and then around and beyond the deepest level.
        const uint8_t d = input.Byte();
        const int depth = d < 200 ? d % 8 : CXmlBaseDataObject::kMaxObjectDepth - 30 + (d - 200);
        Write(mode, depth, input);
    }
    return 0;
}
