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
    const bool ok = object.ImportBinary(data, &consumed);
    const std::vector<uint8_t> block = VelkFuzz::ExportBlock(object);
    FUZZ_CHECK(block.size() == object.GetBinarySize());

    // Read over an object holding what was read (the same names in the same order, with
    // their nested objects and blocks), the input leaves what it left in a new object.
    CMemDataObject over;
    unsigned held = unsigned(block.size());
    over.ImportBinary(block.data(), &held); // fails only past the nesting limit, as object did
    unsigned overConsumed = unsigned(size);
    FUZZ_CHECK(over.ImportBinary(data, &overConsumed) == ok && overConsumed == consumed);
    FUZZ_CHECK(VelkFuzz::ExportBlock(over) == block);

    if (!ok) {
        FUZZ_CHECK(consumed == 0);
        return 0;
    }
    FUZZ_CHECK(consumed >= 12 && consumed <= size);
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
