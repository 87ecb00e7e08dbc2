// The data-model persistence readers, as a plug-in state, a preset or an undo
// step reaches them: a model of a parameter, a string, a curve and a custom
// property, each with persistence metadata, loads any document (XML or
// "VkMm", complete or partial, in any context) without harm; and once loaded,
// what it saves loads back to the same saved form.

#include "core/serialization/CMemDataObject.h"
#include "core/serialization/CXmlDataObject.h"
#include "datamodel/capture/CCaptureCurve.h"
#include "datamodel/capture/CCaptureCustomProperty.h"
#include "datamodel/capture/CCaptureParam.h"
#include "datamodel/capture/CCaptureString.h"
#include "fuzz/FuzzSupport.h"
#include "tests/datamodel/PersistencyTestSupport.h"

#include <cstring>
#include <memory>
#include <string>

using namespace VelkPersistencyTest;
using namespace Velk::Serialization;

VELK_REGISTER_CLASS(VelkPersistencyTest::CNumberValue, Velk::DataModel::Objects::IDynamicPropertyValue);

namespace {

// One of each kind of model value; the parameter and the string carry the
// persistence and lock metadata that the policy reads.
struct CModel
{
    CTestMetaData gainMeta, nameMeta;
    CCaptureParam gain;
    CCaptureString name {"initial"};
    CCaptureCurve curve;
    CCaptureCustomProperty custom;
    CDynamicObjectsDictionary dictionary;

    CModel()
    {
        gainMeta.AddParam("persistent", 1.0);
        gainMeta.AddString("persistence_context", "Preset;Init;Undo");
        gainMeta.AddParam("locked", 0.0);
        gainMeta.AddString("lock_context", "Preset");
        gainMeta.AddParam("persistence_priority", 1.0);
        nameMeta.AddParam("persistent", 1.0);
        nameMeta.AddString("persistence_context", "-Undo");
        auto& info = gain.GetWritableInfo();
        info.SetName("Gain");
        info.SetMin(-60.0);
        info.SetMax(12.0);
        info.SetDefault(0.0);
        info.SetMetaDataFactory(&gainMeta);
        name.GetWritableInfo().SetName("Name");
        name.GetWritableInfo().SetMetaDataFactory(&nameMeta);
        custom.SetValue(CNumberValue(4));
        CModelDynamicObjectFactory factory;
        dictionary.AddObject("Gain", factory.Create(static_cast<IParam*>(&gain), false), true);
        dictionary.AddObject("Name", factory.Create(static_cast<IString*>(&name), false), true);
        dictionary.AddObject("Curve", factory.Create(static_cast<ICurve*>(&curve), false), true);
        dictionary.AddObject("Custom", factory.Create(static_cast<ICustom*>(&custom), false), true);
    }
};

// The model's saved form in the given context; empty when the save failed.
std::string Save(const CModel& model, const Velk::Containers::IConstNamedAttributes* context)
{
    CXmlDataObject document("Preset");
    CXmlBaseDataObject view(document.GetElement(), 0, context, false);
    if (!SaveObjects(view, model.dictionary, GetDefaultPersistencyPolicy()))
        return "";
    char* text = nullptr;
    FUZZ_CHECK(document.ToString(&text));
    const std::unique_ptr<char[]> owned(text);
    return text;
}

void LoadText(CModel& model, const std::string& text, const Velk::Containers::IConstNamedAttributes* context)
{
    CXmlDataObject document;
    FUZZ_CHECK(document.Parse(text.data(), text.size()));
    const CXmlBaseDataObject view(document.GetElement(), 0, context, false);
    LoadObjects(view, model.dictionary, GetDefaultPersistencyPolicy());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    VelkFuzz::CInput input(data, size);
    const uint8_t selector = input.Byte();
    static const char* const contexts[] = {"Preset", "Init", "Undo", nullptr};
    const auto context = MakeContext(contexts[selector % 4]);
    const bool partial = (selector & 4) != 0;
    CModel model;

    if (selector & 8) {
        const bool imported = VelkFuzz::ReadBlock(input, partial, context.get(), [&](const IReadDataStream& stream) {
            LoadObjects(stream, model.dictionary, GetDefaultPersistencyPolicy());
        });
        if (!imported)
            return 0;
    } else {
        const std::string text = input.Rest();
        CXmlDataObject document;
        if (!document.Parse(text.data(), text.size()))
            return 0;
        const CXmlBaseDataObject view(document.GetElement(), 0, context.get(), partial);
        LoadObjects(view, model.dictionary, GetDefaultPersistencyPolicy());
    }

    // Whatever was loaded: a complete save loads back to itself.
    const std::string saved = Save(model, context.get());
    if (saved.empty())
        return 0;
    LoadText(model, saved, context.get());
    FUZZ_CHECK(Save(model, context.get()) == saved);
    return 0;
}
