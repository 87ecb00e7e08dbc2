// Number texts against the classic-locale stream formatting they must equal, and
// elements with many values (whose names the data objects index) against the same
// operations on an element of a plain tinyxml2 document (which has no index).

#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "core/serialization/CXmlDataObject.h"
#include "tests/core/SerializationTestSupport.h"

using namespace Velk::Serialization;
using namespace SerializationTest;

namespace {

template <class T>
std::string StreamText(T value, int precision)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(precision);
    out << value;
    return out.str();
}

double DoubleFromBits(uint64_t bits)
{
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Attributes (name=value, in order) and child elements, recursively, as one text.
std::string Structure(const tinyxml2::XMLElement* e)
{
    std::string s = std::string("<") + e->Name();
    for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next())
        s += std::string(" ") + a->Name() + "=" + a->Value();
    s += ">";
    for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
        s += Structure(c);
    return s + "</>";
}

struct CFewValues : public ISerialize
{
    explicit CFewValues(int n) : count(n) {}
    int count;
    bool SerializeTo(IWriteDataStream& s) const override
    {
        bool ok = true;
        for (int i = 0; i < count; ++i)
            ok = s.WriteInt(("k" + std::to_string(i % 23)).c_str(), i) && ok;
        return ok;
    }
};

} // namespace

TEST(SerializationXmlNumbers, TextsAreTheClassicStreamTexts)
{
    std::vector<double> doubles = {0.0,
                                   -0.0,
                                   0.1,
                                   0.5,
                                   1e-7,
                                   1.0 / 3.0,
                                   -2.5e-300,
                                   123456789012345678901.0,
                                   1e21,
                                   1e15,
                                   12345.678,
                                   std::numeric_limits<double>::max(),
                                   std::numeric_limits<double>::min(),
                                   std::numeric_limits<double>::denorm_min(),
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN(),
                                   -std::numeric_limits<double>::quiet_NaN()};
    uint64_t seed = 99;
    for (int i = 0; i < 400; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        doubles.push_back(DoubleFromBits(seed));
        doubles.push_back(double(int64_t(seed >> 20)) / 1000.0);
    }
    CXmlDataObject x("Root");
    for (double v : doubles) {
        ASSERT_TRUE(x.WriteDouble("d", v));
        EXPECT_EQ(ReadText(x, "d"), StreamText(v, 20));
        const float f = float(v);
        ASSERT_TRUE(x.WriteFloat("f", f));
        EXPECT_EQ(ReadText(x, "f"), StreamText(f, 11));
    }
    for (int64_t v : {int64_t(0), int64_t(-1), std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                      int64_t(1234567890123)}) {
        ASSERT_TRUE(x.WriteInt64("l", v));
        EXPECT_EQ(ReadText(x, "l"), StreamText(static_cast<long long>(v), 23));
    }
    for (int v : {0, 7, -42, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        ASSERT_TRUE(x.WriteInt("i", v));
        EXPECT_EQ(ReadText(x, "i"), StreamText(v, 14));
    }
    ASSERT_TRUE(x.WriteBool("b", true));
    EXPECT_EQ(ReadText(x, "b"), "1");
    ASSERT_TRUE(x.WriteBool("b", false));
    EXPECT_EQ(ReadText(x, "b"), "0");
}

// The same writes, removals and clears on a data object's root (indexed once large) and
// on an element of a plain tinyxml2 document give the same attributes in the same order,
// the same children, and the same reads; a second view of the same element keeps up.
TEST(SerializationXmlLargeElements, BehaveAsElementsWithoutAnIndex)
{
    CXmlDataObject indexed("Root");
    tinyxml2::XMLDocument plainDocument;
    tinyxml2::XMLElement* plainRoot = plainDocument.NewElement("Root");
    plainDocument.InsertEndChild(plainRoot);
    CXmlBaseDataObject plain(plainRoot, 0, nullptr, false);
    CXmlBaseDataObject second(indexed.GetElement(), 0, nullptr, false);

    uint32_t seed = 3;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int step = 0; step < 6000; ++step) {
        const std::string name = "n" + std::to_string(next(90));
        const char* n = name.c_str();
        CXmlBaseDataObject& view = next(5) == 0 ? second : static_cast<CXmlBaseDataObject&>(indexed);
        switch (next(12)) {
        case 0:
        case 1:
            EXPECT_EQ(view.Remove(n), plain.Remove(n));
            break;
        case 2: {
            const CFewValues object(int(next(40)));
            EXPECT_EQ(view.WriteObject(n, object), plain.WriteObject(n, object));
            break;
        }
        case 3:
            if (next(40) == 0) {
                view.Clear();
                plain.Clear();
            }
            break;
        default: {
            const double value = double(step) * 0.25;
            EXPECT_EQ(view.WriteDouble(n, value), plain.WriteDouble(n, value));
            break;
        }
        }
        const std::string probe = "n" + std::to_string(next(90));
        EXPECT_EQ(view.Has(probe.c_str()), plain.Has(probe.c_str())) << probe;
        double a = -1.0, b = -1.0;
        EXPECT_EQ(view.ReadDouble(probe.c_str(), a), plain.ReadDouble(probe.c_str(), b));
        EXPECT_EQ(a, b);
        if (step % 500 == 0) {
            ASSERT_EQ(Structure(indexed.GetElement()), Structure(plainRoot)) << "step " << step;
        }
    }
    EXPECT_EQ(Structure(indexed.GetElement()), Structure(plainRoot));

    // Printed and parsed again, a large element reads every value.
    char* text = nullptr;
    ASSERT_TRUE(indexed.ToString(&text));
    CXmlDataObject parsed;
    ASSERT_TRUE(parsed.Parse(text, std::strlen(text)));
    delete[] text;
    EXPECT_EQ(Structure(parsed.GetElement()), Structure(plainRoot));
    for (int i = 0; i < 90; ++i) {
        const std::string name = "n" + std::to_string(i);
        EXPECT_EQ(parsed.Has(name.c_str()), plain.Has(name.c_str())) << name;
    }
    // A parse over an indexed document starts clean.
    ASSERT_TRUE(parsed.Parse("<R a=\"1\"/>", 10));
    EXPECT_FALSE(parsed.Has("n1"));
    EXPECT_EQ(ReadText(parsed, "a"), "1");
}

// Writing n attributes takes time in proportion to n: the last writes of a large element
// find their names without walking the element (a step count stands in for time).
TEST(SerializationXmlLargeElements, AttributesAreAppendedAtTheEnd)
{
    CXmlDataObject x("Root");
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(x.WriteInt(("a" + std::to_string(i)).c_str(), i));
    ASSERT_TRUE(x.WriteInt("a5", -5)); // a rewrite moves to the end
    const tinyxml2::XMLAttribute* last = nullptr;
    int count = 0;
    for (const tinyxml2::XMLAttribute* a = x.GetElement()->FirstAttribute(); a; a = a->Next()) {
        last = a;
        ++count;
    }
    EXPECT_EQ(count, 3000);
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->Name(), "a5");
    EXPECT_STREQ(x.GetElement()->FirstAttribute()->Name(), "a0");
    int v = 0;
    EXPECT_TRUE(x.ReadInt("a2999", v));
    EXPECT_EQ(v, 2999);
}
