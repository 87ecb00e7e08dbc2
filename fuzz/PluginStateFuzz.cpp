// The stored states of hosted plug-ins, as a model state hands them to the
// plug-in property values. The first byte selects:
//   bits 0-1: 0 a VST 2 property value, 1 a VST3 property value, 2 or 3 a
//     VST3 class identifier text (the rest, up to a NUL);
//   bit 2: a partial read; bit 3: a "VkMm" block rather than XML;
//   bit 4: the value holds the test plug-in before it reads.
// Stored paths load only modules from the test plug-in folders. A state that
// reads completely writes back, and what it writes reads again and writes the
// same; what a partial or failed read leaves writes a state that does. A
// class identifier that reads writes back as the same text in upper case,
// and a refused one leaves the identifier as it was.

#include "audio/pluginhost/vst2/CVSTPluginPropertyValue.h"
#include "audio/pluginhost/vst3/VST3Host.h"
#include "core/serialization/CMemDataObject.h"
#include "core/serialization/CXmlDataObject.h"
#include "fuzz/FuzzSupport.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>

using namespace Velk::Serialization;
using Velk::Audio::VST3Host::CVST3ClassId;
using Velk::Audio::VST3Host::CVST3PluginPropertyValue;
using Velk::Audio::VSTHost::CVSTPluginPropertyValue;

namespace {

const std::string kPlugins = VELK_TEST_PLUGIN_DIR;
const char* const kEffectClass = "56454C4B5445535447414E3150524F43";

template <class TValue>
std::unique_ptr<TValue> MakeValue(bool loaded);

template <>
std::unique_ptr<CVSTPluginPropertyValue> MakeValue(bool loaded)
{
    auto value = std::make_unique<CVSTPluginPropertyValue>();
    if (loaded)
        FUZZ_CHECK(value->Load((kPlugins + "/vst/VelkTestEffect.so").c_str(), 0));
    return value;
}

template <>
std::unique_ptr<CVST3PluginPropertyValue> MakeValue(bool loaded)
{
    auto value = std::make_unique<CVST3PluginPropertyValue>();
    if (loaded) {
        CVST3ClassId id;
        FUZZ_CHECK(CVST3ClassId::FromString(kEffectClass, id));
        FUZZ_CHECK(value->Load((kPlugins + "/vst3/VelkTestVST3Effect.vst3").c_str(), id));
    }
    return value;
}

template <class TValue>
void ReadState(VelkFuzz::CInput& input, uint8_t selector)
{
    const bool partial = (selector & 4) != 0, loaded = (selector & 16) != 0;
    std::unique_ptr<TValue> value = MakeValue<TValue>(loaded);
    bool read = false;
    if (selector & 8) {
        if (!VelkFuzz::ReadBlock(input, partial, nullptr,
                                 [&](const IReadDataStream& stream) { read = value->DeSerializeFrom(stream); }))
            return;
    } else {
        const std::string text = input.Rest();
        CXmlDataObject document;
        if (!document.Parse(text.data(), text.size()))
            return;
        read = value->DeSerializeFrom(CXmlBaseDataObject(document.GetElement(), 0, nullptr, partial));
    }
    CMemDataObject saved;
    if (!value->SerializeTo(saved))
        return;
    // A complete read that succeeded writes what reads again to the same;
    // whatever else was read writes what a fresh value takes to that form.
    const bool completeRead = read && !partial;
    std::unique_ptr<TValue> again = MakeValue<TValue>(loaded);
    const bool readAgain = again->DeSerializeFrom(saved);
    FUZZ_CHECK(readAgain || !completeRead);
    if (!readAgain)
        return;
    CMemDataObject resaved;
    FUZZ_CHECK(again->SerializeTo(resaved));
    if (completeRead) {
        FUZZ_CHECK(VelkFuzz::SameValues(saved, resaved));
        return;
    }
    std::unique_ptr<TValue> third = MakeValue<TValue>(loaded);
    FUZZ_CHECK(third->DeSerializeFrom(resaved));
    CMemDataObject once;
    FUZZ_CHECK(third->SerializeTo(once));
    FUZZ_CHECK(VelkFuzz::SameValues(resaved, once));
}

void ReadClassId(VelkFuzz::CInput& input)
{
    const std::string text = input.Text();
    CVST3ClassId id;
    for (size_t i = 0; i < id.bytes.size(); ++i)
        id.bytes[i] = uint8_t(0xA5 ^ i);
    const CVST3ClassId before = id;
    if (!CVST3ClassId::FromString(text.c_str(), id)) {
        FUZZ_CHECK(id == before);
        return;
    }
    std::string upper = text;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    FUZZ_CHECK(id.ToString() == upper);
    CVST3ClassId back;
    FUZZ_CHECK(CVST3ClassId::FromString(id.ToString().c_str(), back) && back == id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    static const bool folders = [] {
        setenv("VST_PATH", (kPlugins + "/vst").c_str(), 1);
        setenv("VST3_PATH", (kPlugins + "/vst3").c_str(), 1);
        VelkFuzz::PinModules(kPlugins);
        return true;
    }();
    (void)folders;
    VelkFuzz::CInput input(data, size);
    const uint8_t selector = input.Byte();
    switch (selector & 3) {
    case 0: ReadState<CVSTPluginPropertyValue>(input, selector); break;
    case 1: ReadState<CVST3PluginPropertyValue>(input, selector); break;
    default: ReadClassId(input); break;
    }
    return 0;
}
