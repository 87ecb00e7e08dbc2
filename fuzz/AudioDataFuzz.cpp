// The "audio" object of the network stream messages, in its "VkMm" block:
// what reads as a block writes without reading past its buffers and reads
// back with the same samples, through the binary and the XML forms.

#include "audio/dsp/data/CAudioData.h"
#include "core/serialization/CMemDataObject.h"
#include "core/serialization/CXmlDataObject.h"
#include "fuzz/FuzzSupport.h"

#include <cstring>
#include <memory>

using Velk::Audio::CAudioData;
using namespace Velk::Serialization;

namespace {

void ExpectSameAudio(const CAudioData& a, const CAudioData& b)
{
    FUZZ_CHECK(a.GetChannelsCount() == b.GetChannelsCount());
    FUZZ_CHECK(a.GetSamplesCount() == b.GetSamplesCount());
    FUZZ_CHECK(VelkFuzz::SameNumber(a.GetSampleRate(), b.GetSampleRate()));
    for (int c = 0; c < a.GetChannelsCount(); ++c) {
        const auto& x = *a.GetStreams().GetAt(c);
        const auto& y = *b.GetStreams().GetAt(c);
        FUZZ_CHECK(x.IsSilent() == y.IsSilent());
        FUZZ_CHECK(x.GetIncrement() == y.GetIncrement());
        if (x.IsSilent())
            continue;
        const float* p = x.GetConstSamples();
        const float* q = y.GetConstSamples();
        FUZZ_CHECK((p == nullptr) == (q == nullptr));
        for (int64_t i = 0; p && i < a.GetSamplesCount(); ++i)
            FUZZ_CHECK(std::memcmp(p + i * x.GetIncrement(), q + i * y.GetIncrement(), sizeof(float)) == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    CMemDataObject stored;
    unsigned consumed = unsigned(size);
    if (!stored.ImportBinary(data, &consumed))
        return 0;
    const std::unique_ptr<CAudioData> block(CAudioData::DeSerializeFrom(stored));
    if (!block)
        return 0;

    CMemDataObject written;
    FUZZ_CHECK(CAudioData::SerializeTo(written, *block));
    const std::unique_ptr<CAudioData> back(CAudioData::DeSerializeFrom(written));
    FUZZ_CHECK(back);
    ExpectSameAudio(*block, *back);

    CXmlDataObject xml;
    FUZZ_CHECK(CAudioData::SerializeTo(xml, *block));
    char* text = nullptr;
    FUZZ_CHECK(xml.ToString(&text));
    const std::unique_ptr<char[]> owned(text);
    CXmlDataObject parsed;
    FUZZ_CHECK(parsed.Parse(text, std::strlen(text)));
    const std::unique_ptr<CAudioData> fromXml(CAudioData::DeSerializeFrom(parsed));
    FUZZ_CHECK(fromXml);
    ExpectSameAudio(*block, *fromXml);
    return 0;
}
