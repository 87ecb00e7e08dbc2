// The model state reader, as a plug-in state or a preset reaches it. The
// first byte selects the context (bits 0-1: "Preset", "Init", "Undo" or
// none), a partial read (bit 2), a "VkMm" block rather than XML (bit 3) and
// the reader (bit 4: a skin model of a parameter, a string and a curve,
// which reads the state under "state" and applies it; otherwise the model
// state alone). The rest is the document. A state that reads completely
// writes back, and what it writes reads again and writes the same; what a
// partial or failed read leaves writes a state that does. A complete read
// that fails leaves the skin model as it was.

#include "appengine/model/CSkinModel.h"
#include "appengine/state/CModelState.h"
#include "core/serialization/CMemDataObject.h"
#include "core/serialization/CXmlDataObject.h"
#include "datamodel/capture/CCaptureCurve.h"
#include "datamodel/capture/CCaptureParam.h"
#include "datamodel/capture/CCaptureString.h"
#include "fuzz/FuzzSupport.h"
#include "tests/datamodel/PersistencyTestSupport.h"

#include <cstdlib>
#include <memory>
#include <string>

using namespace Velk::Serialization;
using Velk::AppEngine::CModelState;
using Velk::AppEngine::CSkinModel;

namespace {

void Build(CSkinModel& model)
{
    auto* gain = new Velk::DataModel::Objects::CCaptureParam();
    auto& info = gain->GetWritableInfo();
    info.SetName("gain");
    info.SetMin(-60.0);
    info.SetMax(12.0);
    info.SetDefault(0.0);
    model.AddParam("gain", gain, nullptr, true);
    model.AddString("name", new Velk::DataModel::Objects::CCaptureString("initial"), nullptr, true);
    model.AddCurve("curve", new Velk::DataModel::Objects::CCaptureCurve(), nullptr, true);
    for (const char* id : {"gain", "name", "curve"})
        model.AddPersistentObject(id, nullptr, false);
}

// A complete read that succeeds gives what the reader writes: read again
// into a fresh reader, it reads and writes the same. Whatever else was read
// (partly, or with a failure) writes something that a fresh reader takes to
// that form.
template <class TReader>
void CheckRoundTrip(TReader& first, bool completeRead, std::unique_ptr<TReader> (*make)(),
                    const Velk::Containers::IConstNamedAttributes* context)
{
    CMemDataObject saved(context);
    if (!first.SerializeTo(saved))
        return;
    std::unique_ptr<TReader> second = make();
    const bool readAgain = second->DeSerializeFrom(saved);
    FUZZ_CHECK(readAgain || !completeRead);
    if (!readAgain)
        return;
    CMemDataObject again(context);
    FUZZ_CHECK(second->SerializeTo(again));
    if (completeRead) {
        FUZZ_CHECK(VelkFuzz::SameValues(saved, again));
        return;
    }
    std::unique_ptr<TReader> third = make();
    FUZZ_CHECK(third->DeSerializeFrom(again));
    CMemDataObject once(context);
    FUZZ_CHECK(third->SerializeTo(once));
    FUZZ_CHECK(VelkFuzz::SameValues(again, once));
}

std::unique_ptr<CSkinModel> MakeModel()
{
    auto model = std::make_unique<CSkinModel>(nullptr, nullptr);
    Build(*model);
    return model;
}

std::unique_ptr<CModelState> MakeState()
{
    return std::make_unique<CModelState>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    // Stored plug-in states must not load modules from anywhere.
    static const bool noPluginFolders = [] {
        setenv("VST_PATH", "/nonexistent/velk-fuzz", 1);
        setenv("VST3_PATH", "/nonexistent/velk-fuzz", 1);
        return true;
    }();
    (void)noPluginFolders;
    VelkFuzz::CInput input(data, size);
    const uint8_t selector = input.Byte();
    static const char* const contexts[] = {"Preset", "Init", "Undo", nullptr};
    const auto context = VelkPersistencyTest::MakeContext(contexts[selector & 3]);
    const bool partial = (selector & 4) != 0;
    const bool skinModel = (selector & 16) != 0;

    std::unique_ptr<CSkinModel> model = skinModel ? MakeModel() : nullptr;
    std::unique_ptr<CModelState> state = skinModel ? nullptr : MakeState();
    CMemDataObject before(context.get());
    if (model)
        FUZZ_CHECK(model->SerializeTo(before));
    bool read = false;
    auto reader = [&](const IReadDataStream& stream) {
        read = model ? model->DeSerializeFrom(stream) : state->DeSerializeFrom(stream);
    };
    if (selector & 8) {
        if (!VelkFuzz::ReadBlock(input, partial, context.get(), reader))
            return 0;
    } else {
        const std::string text = input.Rest();
        CXmlDataObject document;
        if (!document.Parse(text.data(), text.size()))
            return 0;
        reader(CXmlBaseDataObject(document.GetElement(), 0, context.get(), partial));
    }
    const bool completeRead = read && !partial;
    if (model && !read && !partial) {
        CMemDataObject after(context.get());
        FUZZ_CHECK(model->SerializeTo(after) && VelkFuzz::SameValues(before, after));
    }
    if (model)
        CheckRoundTrip<CSkinModel>(*model, completeRead, &MakeModel, context.get());
    else
        CheckRoundTrip<CModelState>(*state, completeRead, &MakeState, context.get());
    return 0;
}
