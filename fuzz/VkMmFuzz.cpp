// "VkMm" blocks, as the network transport receives them: whatever imports
// exports a block that imports again to the same values, and survives the
// memory object's own named form in XML.

#include "core/serialization/CMemDataObject.h"
#include "core/serialization/CXmlDataObject.h"
#include "fuzz/FuzzSupport.h"

#include <cstring>
#include <memory>

using namespace Velk::Serialization;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    CMemDataObject object;
    unsigned consumed = unsigned(size);
    if (!object.ImportBinary(data, &consumed)) {
        FUZZ_CHECK(consumed == 0);
        return 0;
    }
    FUZZ_CHECK(consumed >= 12 && consumed <= size);

    const std::vector<uint8_t> block = VelkFuzz::ExportBlock(object);
    FUZZ_CHECK(block.size() == object.GetBinarySize());
    CMemDataObject again;
    unsigned again_size = unsigned(block.size());
    FUZZ_CHECK(again.ImportBinary(block.data(), &again_size));
    FUZZ_CHECK(again_size == block.size());
    FUZZ_CHECK(VelkFuzz::SameValues(object, again));

    // The named form through XML: read back whole whenever it was written whole.
    CXmlDataObject xml("Root");
    if (xml.WriteObject("state", static_cast<const ISerialize&>(object))) {
        char* text = nullptr;
        FUZZ_CHECK(xml.ToString(&text));
        const std::unique_ptr<char[]> owned(text);
        CXmlDataObject parsed;
        FUZZ_CHECK(parsed.Parse(text, std::strlen(text)));
        CMemDataObject fromXml;
        FUZZ_CHECK(parsed.ReadObject("state", fromXml));
        FUZZ_CHECK(VelkFuzz::SameValues(object, fromXml));
    }
    return 0;
}
