// Stored states of plug-in property values that do not read as they were
// written: a state read that fails, and a plug-in dropped before it had a state.
#include "audio/pluginhost/vst2/CVSTPluginPropertyValue.h"
#include "audio/pluginhost/vst3/VST3Host.h"
#include "core/serialization/CMemDataObject.h"
#include "core/serialization/CXmlDataObject.h"
#include "tests/pluginhost/HostingTestSupport.h"

#include <memory>
#include <string>

using namespace Velk::Audio;
using Velk::Serialization::CMemDataObject;
using Velk::Serialization::CXmlDataObject;

namespace {

constexpr const char* kEffectClass = "56454C4B5445535447414E3150524F43";

std::string Save(const Velk::Serialization::ISerialize& value)
{
    CXmlDataObject xml("Root");
    EXPECT_TRUE(value.SerializeTo(xml));
    char* text = nullptr;
    EXPECT_TRUE(xml.ToString(&text));
    std::string out = text ? text : "";
    delete[] text;
    return out;
}

bool Read(Velk::Serialization::IDeSerialize& value, const std::string& text)
{
    CXmlDataObject xml;
    EXPECT_TRUE(xml.Parse(text.data(), text.size())) << text;
    return value.DeSerializeFrom(xml);
}

// What a value saves reads back into a fresh value, which saves the same.
template <class TValue>
void ExpectRoundTrip(const TValue& value, const std::string& what)
{
    const std::string saved = Save(value);
    TValue again;
    EXPECT_TRUE(Read(again, saved)) << what << "\n" << saved;
    EXPECT_EQ(Save(again), saved) << what;
}

const std::string kVst2Head = "<Root type=\"vst\" path=\"/nowhere/Missing.so\" pluginID=\"7\" savedState=\"1\" "
                              "pluginName=\"Missing\" autoScaleEditor=\"0\">";
const std::string kVst2Good = "<plugin7 version=\"2\" bypassed=\"0\" uniqueID=\"7\" chunk=\"AAAAPw==\" "
                              "programNumber=\"0\" programName=\"Good\"/>";

} // namespace

TEST(PluginStateRoundTrip, FailedStateReadKeepsNoHolderAndSpoilsNoneHeld)
{
    VelkTest::CScopedEnv folders("VST_PATH", "/nonexistent/velk-test");
    VSTHost::CVSTPluginPropertyValue value;
    // The state lacks the values a complete state has: refused, and no
    // saved state is claimed.
    EXPECT_FALSE(Read(value, kVst2Head + "<plugin7 version=\"2\"/></Root>"));
    EXPECT_NE(Save(value).find("savedState=\"0\""), std::string::npos) << Save(value);
    ExpectRoundTrip(value, "after a failed read");

    ASSERT_TRUE(Read(value, kVst2Head + kVst2Good + "</Root>"));
    EXPECT_FALSE(Read(value, kVst2Head + "<plugin7 version=\"2\" programName=\"Bad\"/></Root>"));
    const std::string saved = Save(value);
    EXPECT_NE(saved.find("programName=\"Good\""), std::string::npos) << saved;
    ExpectRoundTrip(value, "the held state");
}

TEST(PluginStateRoundTrip, DroppedPluginWithoutStateSavesNoState)
{
    VelkTest::CScopedEnv folders("VST3_PATH", std::string(VELK_BINARY_DIR) + "/testplugins/vst3");
    VST3Host::CVST3ClassId effect;
    ASSERT_TRUE(VST3Host::CVST3ClassId::FromString(kEffectClass, effect));
    VST3Host::CVST3PluginPropertyValue value;
    ASSERT_TRUE(value.Load(VelkTest::TestVST3Path("VelkTestVST3Effect").c_str(), effect));
    const std::string loaded = Save(value);

    // The same module asked for a class it does not hold: the plug-in goes,
    // and there is no state to keep for the other class.
    std::string other = loaded;
    const size_t id = other.find("pluginID=\"") + 10;
    other.replace(id, 32, "56454C4B5445435447414E3150524F43");
    Read(value, other);
    EXPECT_NE(Save(value).find("savedState=\"0\""), std::string::npos) << Save(value);
    ExpectRoundTrip(value, "dropped plug-in");
}
