// Bytes kept in script dictionaries: Base64 text in string entries, read
// through the dictionary data streams. The input is a list of entries, each
// a kind byte (0 string, 1 int64, 2 double, 3 bool), a key and a text, both
// up to a NUL. Every entry is read as bytes in each of the three ways: they
// agree with each other and with the framework's Base64 decoder, succeed
// exactly for string entries (ReadBytesInto also refusing text outside the
// alphabet), and bytes written through the stream read back as themselves.

#include "core/serialization/Base64.h"
#include "fuzz/FuzzSupport.h"
#include "script/engine/CASEngine.h"
#include "script/streams/CASDictionaryDataStreams.h"

#include <angelscript.h>
#include <angelscript/scriptdictionary.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace AngelScript;
using Velk::AngelScriptEngine::CASDictionaryReadDataStream;
using Velk::AngelScriptEngine::CASDictionaryWriteDataStream;

namespace {

Velk::AngelScriptEngine::CASEngine& Engine()
{
    static Velk::AngelScriptEngine::CASEngine* engine = [] {
        auto* e = new Velk::AngelScriptEngine::CASEngine(nullptr);
        FUZZ_CHECK(e->Init(nullptr, true, false));
        return e;
    }();
    return *engine;
}

// What the framework's decoder makes of a string entry's text: null for a
// text that does not decode.
std::unique_ptr<uint8_t[]> Decode(const std::string& text, unsigned& size)
{
    size = 0;
    if (text.size() % 4 != 0)
        return nullptr;
    return std::unique_ptr<uint8_t[]>(Velk::Serialization::DecodeTextAsBytes(text.c_str(), size));
}

void CheckEntry(const CASDictionaryReadDataStream& reader, const char* key, bool isString, const std::string& text)
{
    unsigned expectedSize = 0;
    const std::unique_ptr<uint8_t[]> expected = isString ? Decode(text, expectedSize) : nullptr;
    const bool outsideAlphabet = isString && text.size() % 4 == 0 && !expected;

    void* data = reinterpret_cast<void*>(1);
    unsigned size = 12345;
    FUZZ_CHECK(reader.ReadBytes(key, &data, &size) == isString);
    std::unique_ptr<uint8_t[]> owned(isString ? static_cast<uint8_t*>(data) : nullptr);
    if (isString) {
        FUZZ_CHECK((data != nullptr) == (expected != nullptr));
        FUZZ_CHECK(size == (expected ? expectedSize : 12345u));
        FUZZ_CHECK(!expected || expectedSize == 0 || std::memcmp(data, expected.get(), expectedSize) == 0);
    } else {
        FUZZ_CHECK(data == reinterpret_cast<void*>(1) && size == 12345u);
    }

    void* second = nullptr;
    int count = -7;
    FUZZ_CHECK(reader.ReadBytes(key, &second, &count) == isString);
    std::unique_ptr<uint8_t[]> secondOwned(static_cast<uint8_t*>(second));
    if (isString) {
        FUZZ_CHECK(count == (expected ? int(expectedSize) : 0));
        FUZZ_CHECK(!expected || expectedSize == 0 || std::memcmp(second, expected.get(), expectedSize) == 0);
    } else {
        FUZZ_CHECK(count == -7);
    }

    unsigned needed = 777;
    const bool sized = reader.ReadBytesInto(key, nullptr, &needed);
    FUZZ_CHECK(sized == (isString && !outsideAlphabet));
    if (!sized)
        return;
    FUZZ_CHECK(needed == (expected ? expectedSize : 0u));
    std::vector<uint8_t> buffer(needed + 1, 0xEE);
    unsigned room = needed;
    FUZZ_CHECK(reader.ReadBytesInto(key, buffer.data(), &room) && room == needed);
    FUZZ_CHECK(buffer[needed] == 0xEE);
    FUZZ_CHECK(needed == 0 || std::memcmp(buffer.data(), expected.get(), needed) == 0);
    if (needed > 0) {
        unsigned small = needed - 1;
        FUZZ_CHECK(!reader.ReadBytesInto(key, buffer.data(), &small) && small == needed);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    asIScriptEngine* engine = Engine().GetEngine();
    const int stringType = Engine().GetStringTypeId();
    CScriptDictionary* dictionary = CScriptDictionary::Create(engine);
    FUZZ_CHECK(dictionary != nullptr);

    struct CEntry
    {
        std::string key;
        bool isString;
        std::string text;
    };
    std::vector<CEntry> entries;
    VelkFuzz::CInput input(data, size);
    while (input.Left() > 0 && entries.size() < 64) {
        const uint8_t kind = input.Byte() & 3;
        CEntry entry {input.Text(), kind == 0, input.Text()};
        std::string text = entry.text;
        switch (kind) {
        case 0: dictionary->Set(entry.key, &text, stringType); break;
        case 1: dictionary->Set(entry.key, static_cast<asINT64>(text.size())); break;
        case 2: dictionary->Set(entry.key, double(text.size()) / 3.0); break;
        default: {
            bool b = !text.empty();
            dictionary->Set(entry.key, &b, asTYPEID_BOOL);
            break;
        }
        }
        // A key set again replaces its entry.
        for (CEntry& e : entries)
            if (e.key == entry.key)
                e = entry;
        entries.push_back(entry);
    }

    {
        const CASDictionaryReadDataStream reader(engine, dictionary);
        for (const CEntry& e : entries)
            CheckEntry(reader, e.key.c_str(), e.isString, e.text);
        bool present = false;
        for (const CEntry& e : entries)
            present = present || e.key == "missing";
        if (!present)
            CheckEntry(reader, "missing", false, "");

        // Any bytes written through the stream read back as themselves.
        CASDictionaryWriteDataStream writer(engine, dictionary);
        for (const CEntry& e : entries) {
            const std::string key = e.key + "\x02written";
            FUZZ_CHECK(writer.WriteBytes(key.c_str(), e.text.data(), unsigned(e.text.size())));
            void* back = nullptr;
            unsigned n = 0;
            FUZZ_CHECK(reader.ReadBytes(key.c_str(), &back, &n));
            const std::unique_ptr<uint8_t[]> owned(static_cast<uint8_t*>(back));
            FUZZ_CHECK(back != nullptr && n == e.text.size());
            FUZZ_CHECK(n == 0 || std::memcmp(back, e.text.data(), n) == 0);
        }
    }
    dictionary->Release();
    // Dictionaries are garbage collected: without scripts running, nothing
    // else collects them.
    engine->GarbageCollect(asGC_FULL_CYCLE);
    return 0;
}
