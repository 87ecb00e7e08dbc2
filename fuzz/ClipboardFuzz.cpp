// The object clipboard reader: whatever another program put under one of our
// formats is tested, pasted into an object or into a new object of the class
// it names, and fails cleanly when it is not ours.

#include "core/clipboard/CObjectClipboard.h"
#include "core/clipboard/IClipboard.h"
#include "core/containers/CCharString.h"
#include "core/serialization/CMemDataObject.h"
#include "fuzz/FuzzSupport.h"
#include "math/functions/IFunction.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

// A clipboard that holds one format with the fuzzer's bytes.
class COneFormatClipboard : public Velk::System::IClipboard
{
public:
    COneFormatClipboard(std::string format, std::string bytes) : m_format(std::move(format)), m_bytes(std::move(bytes)) {}

    bool Clear() override { return true; }
    bool SetData(const void*, int64_t, const char*) override { return false; }
    bool IsFormatAvailable(const char* name) override { return name && m_format == name; }
    uint32_t GetSequenceNumber() override { return 1; }
    Velk::Core::IConstBuffer* GetData(const char* name) override
    {
        return IsFormatAvailable(name) ? new CBuffer(m_bytes) : nullptr;
    }
    Velk::Containers::IConstValueIterator<const char*>* GetFormats() override { return new CFormats(m_format); }

private:
    class CBuffer : public Velk::Core::IConstBuffer
    {
    public:
        explicit CBuffer(const std::string& bytes) : m_copy(bytes) {}
        const void* GetData() override { return m_copy.data(); }
        size_t GetSize() const override { return m_copy.size(); }

    private:
        std::string m_copy; // not NUL-terminated as far as the reader knows
    };
    class CFormats : public Velk::Containers::IConstValueIterator<const char*>
    {
    public:
        explicit CFormats(const std::string& name) : m_name(name) {}
        bool IsDone() const override { return m_done; }
        void Stop() override { m_done = true; }
        void Start() override { m_done = false; }
        void Next() override { m_done = true; }
        const char* GetValue() const override { return m_name.c_str(); }

    private:
        const std::string& m_name;
        bool m_done = true;
    };

    std::string m_format;
    std::string m_bytes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    VelkFuzz::CInput input(data, size);
    const std::string category = input.Text();
    std::string type = input.Text();
    if (type == "f")
        type = Velk::Math::IFunction::InterfaceId;
    Velk::Core::CCharString format;
    Velk::Serialization::MakeClipboardFormatName(type.c_str(), category.c_str(), format);
    COneFormatClipboard clipboard(format.GetString(), input.Rest());
    Velk::Serialization::CObjectClipboard objects(clipboard);

    objects.CanPaste(nullptr, nullptr);
    objects.CanPaste(type.c_str(), category.c_str());
    objects.CanPasteTyped(Velk::Math::IFunction::InterfaceId, nullptr);
    Velk::Serialization::CMemDataObject target;
    objects.PasteObject(target, nullptr, category.c_str());
    void* created = objects.CreatePastedObject(Velk::Math::IFunction::InterfaceId, nullptr);
    if (created) {
        const std::unique_ptr<Velk::Math::IFunction> function(static_cast<Velk::Math::IFunction*>(created));
        objects.PasteObject(*function, nullptr, nullptr);
        function->Evaluate(0.5);
    }
    return 0;
}
