#include "audio/pluginhost/ircapture/CCapturePluginAsImpulseAction.h"
#include "audio/pluginhost/core/CAudioPluginWrapper.h"
#include "audio/pluginhost/core/HostingUtilities.h"
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "audio/pluginhost/vst2/CVSTPluginPropertyValue.h"
#include "core/runtime/CObjectsFactory.h"
#include "core/serialization/CMemDataObject.h"
#include "core/serialization/CXmlDataObject.h"
#include "gui/windows/WindowClasses.h"
#include "tests/gui/LightTestWidgets.h"
#include "tests/pluginhost/HostingTestSupport.h"
#include "tests/pluginhost/ShellChoice.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using namespace Velk::Audio;
using VSTHost::CVSTPluginPropertyValue;
using VelkTest::TestVSTPath;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kEffectId = 0x566b4731;

// A GUI test: a shell asks the user through a modal dialog (whose text
// measuring objects live for the process).
class VST2PropertyValue : public Velk::Test::LightGuiTest
{
protected:
    void SetUp() override
    {
        LightGuiTest::SetUp();
        fs::create_directories(m_folder / "plugins");
        fs::copy_file(TestVSTPath("VelkTestEffect"), m_folder / "plugins/VelkTestEffect.so");
        fs::copy_file(TestVSTPath("VelkTestShell"), m_folder / "plugins/VelkTestShell.so");
    }

    std::unique_ptr<CVSTPluginPropertyValue> LoadValue(const std::string& path)
    {
        VSTHost::CVSTPluginPropertyLoader loader;
        auto* value = loader.Load(path.c_str());
        return std::unique_ptr<CVSTPluginPropertyValue>(dynamic_cast<CVSTPluginPropertyValue*>(value));
    }
    static Plugin::IAudioProcessor& Processor(const CVSTPluginPropertyValue& v)
    {
        return *v.GetPlugin()->GetItem()->GetProcessor();
    }
    static std::string Save(const CVSTPluginPropertyValue& v)
    {
        Velk::Serialization::CXmlDataObject xml("Root");
        EXPECT_TRUE(v.SerializeTo(xml));
        char* text = nullptr;
        EXPECT_TRUE(xml.ToString(&text));
        std::string out = text ? text : "";
        delete[] text;
        return out;
    }
    static std::unique_ptr<CVSTPluginPropertyValue> Restore(const std::string& text, bool expected = true)
    {
        Velk::Serialization::CXmlDataObject xml("Root");
        EXPECT_TRUE(xml.Parse(text.c_str(), text.size()));
        auto value = std::make_unique<CVSTPluginPropertyValue>();
        EXPECT_EQ(value->DeSerializeFrom(xml), expected);
        return value;
    }

    VelkTest::CTempFolder m_folder;
    VelkTest::CScopedEnv m_env {PluginHost::kVSTPathVariable, m_folder / "plugins"};
};

} // namespace

TEST_F(VST2PropertyValue, LoadsInitialisesSavesAndRestoresAfterAMove)
{
    auto value = LoadValue(m_folder / "plugins/VelkTestEffect.so");
    ASSERT_TRUE(value);
    EXPECT_STREQ(value->GetTypeId(), CVSTPluginPropertyValue::ClassId);
    EXPECT_EQ(value->GetPluginID(), kEffectId);
    EXPECT_STREQ(value->GetPluginName(), "Velk Test Effect");
    EXPECT_NE(value->GetInterface(PluginHost::IPluginEditorScaling::InterfaceId), nullptr);
    EXPECT_EQ(value->GetInterface(Plugin::IAudioPlugin::InterfaceId), value->GetPlugin()->GetItem());
    DSP::CAudioInitSettings setup {48000.0, 512, 2, 2, 0, 0};
    CVelkTestRecord* record = VelkTest::RecordOf(m_folder / "plugins/VelkTestEffect.so");
    ASSERT_NE(record, nullptr);
    const int before = record->sampleRateCalls;
    value->InitAudio(setup);
    value->InitAudio(setup);
    EXPECT_EQ(record->sampleRate, 48000.0f);
    EXPECT_EQ(record->sampleRateCalls, before + 1) << "the same set-up initialises once";
    Processor(*value).SetParamValue(0, 0.25);

    value->SetLatency(12);
    const std::string saved = Save(*value);
    EXPECT_NE(saved.find("path=\"VelkTestEffect\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("latency=\"12\""), std::string::npos);
    EXPECT_NE(saved.find("type=\"vst\""), std::string::npos);
    EXPECT_NE(saved.find("plugin" + std::to_string(kEffectId)), std::string::npos);
    value.reset();

    // The module moves into a sub-folder of the plug-in folder.
    fs::create_directories(m_folder / "plugins/moved");
    fs::rename(m_folder / "plugins/VelkTestEffect.so", m_folder / "plugins/moved/VelkTestEffect.so");
    auto restored = Restore(saved);
    ASSERT_NE(restored->GetPlugin(), nullptr) << "found again in the plug-in folder";
    EXPECT_EQ(restored->GetLatency(), 12);
    EXPECT_EQ(restored->GetPath(), m_folder / "plugins/moved/VelkTestEffect.so");
    EXPECT_EQ(Processor(*restored).GetParams()->GetAt(0)->GetValue(), 0.25);
    std::string cached;
    EXPECT_TRUE(CVSTPluginPropertyValue::GetRelocationCache().Lookup("VelkTestEffect.so", cached));
    EXPECT_EQ(cached, m_folder / "plugins/moved/VelkTestEffect.so");

    // Renamed with a suffix: the checker finds it by its identifier.
    restored.reset();
    CVSTPluginPropertyValue::GetRelocationCache().Clear();
    fs::rename(m_folder / "plugins/moved/VelkTestEffect.so", m_folder / "plugins/moved/VelkTestEffect x64.so");
    auto renamed = Restore(saved);
    ASSERT_NE(renamed->GetPlugin(), nullptr);
    EXPECT_EQ(renamed->GetPath(), m_folder / "plugins/moved/VelkTestEffect x64.so");
}

TEST_F(VST2PropertyValue, PathsOutsideThePluginFoldersStayMissingWithTheirState)
{
    fs::create_directories(m_folder / "elsewhere");
    fs::copy_file(TestVSTPath("VelkTestEffect"), m_folder / "elsewhere/VelkTestEffect.so");
    auto value = LoadValue(m_folder / "elsewhere/VelkTestEffect.so");
    ASSERT_TRUE(value) << "a user's choice loads from anywhere";
    Processor(*value).SetParamValue(0, 0.125);
    const std::string saved = Save(*value);
    EXPECT_NE(saved.find(m_folder / "elsewhere/VelkTestEffect\""), std::string::npos) << "stored absolute";
    value.reset();

    auto restored = Restore(saved);
    EXPECT_EQ(restored->GetPlugin(), nullptr) << "a stored path outside the folders is not loaded by itself";
    EXPECT_EQ(restored->GetLatency(), -1) << "a full stream without latency";
    EXPECT_TRUE(restored->HasSavedState());
    EXPECT_STREQ(restored->GetPluginName(), "Velk Test Effect");
    const std::string again = Save(*restored);
    EXPECT_NE(again.find("savedState=\"1\""), std::string::npos);

    // The user loads it: the saved state is applied.
    ASSERT_TRUE(restored->Load((m_folder / "elsewhere/VelkTestEffect.so").c_str(), kEffectId));
    EXPECT_EQ(Processor(*restored).GetParams()->GetAt(0)->GetValue(), 0.125);
    EXPECT_FALSE(restored->HasSavedState());
    EXPECT_FALSE(restored->Relocate(TestVSTPath("VelkTestShell").c_str())) << "another plug-in is refused";
}

TEST_F(VST2PropertyValue, ShellsOfferTheirPluginsAndCopiesShareTheInstance)
{
    Velk::GUI::CFrameWindow owner;
    ASSERT_TRUE(owner.Create(nullptr));
    SetActiveWindow(owner.GetHandle());

    // Escape cancels the load: nothing is loaded, no error box.
    VelkTest::CShellDialogSeen seen;
    VelkTest::ScriptShellChoice(-1, &seen, owner.GetHandle());
    EXPECT_EQ(LoadValue(m_folder / "plugins/VelkTestShell.so"), nullptr);
    EXPECT_EQ(Velk::Platform::Test::ModalStepsLeft(), 0u);
    EXPECT_EQ(seen.title, u"VST Plug-In Shell - Select");
    EXPECT_EQ(seen.items, (std::vector<std::u16string> {u"Shell One", u"Shell Two", u"Shell Three"}));
    EXPECT_TRUE(seen.ownerDisabled) << "the dialog is modal to the active window";

    VelkTest::ScriptShellChoice(1);
    auto value = LoadValue(m_folder / "plugins/VelkTestShell.so");
    ASSERT_TRUE(value);
    EXPECT_TRUE(IsWindowEnabled(owner.GetHandle()));
    owner.DestroySystemObject();
    EXPECT_STREQ(value->GetPluginName(), "Shell Two");

    std::unique_ptr<Velk::DataModel::Objects::IDynamicPropertyValue> copy(value->Clone());
    auto* copied = dynamic_cast<CVSTPluginPropertyValue*>(copy.get());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->GetPlugin(), value->GetPlugin());
    EXPECT_FALSE(copied->IsEqual(value.get()));
    value.reset();
    ASSERT_NE(copied->GetPlugin(), nullptr) << "the copy keeps the instance alive";

    // Oversampling puts a wrapper around the plug-in and keeps its state.
    copied->InitAudio({48000.0, 256, 2, 2, 0, 0});
    Processor(*copied).SetParamValue(0, 0.75);
    copied->SetOversampling(2.0, 0);
    auto* wrapper = dynamic_cast<PluginHost::CAudioPluginWrapper*>(copied->GetPlugin()->GetItem());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(Processor(*copied).GetParams()->GetAt(0)->GetValue(), 0.75);
    copied->SetOversampling(1.0, 0);
    EXPECT_EQ(dynamic_cast<PluginHost::CAudioPluginWrapper*>(copied->GetPlugin()->GetItem()), nullptr);
}

TEST(VST2PropertyValueRegistry, CreatesValuesAndLoaderByClassId)
{
    std::unique_ptr<Velk::DataModel::Objects::IDynamicPropertyValue> value(
        static_cast<Velk::DataModel::Objects::IDynamicPropertyValue*>(Velk::Runtime::CreateObject(
            CVSTPluginPropertyValue::ClassId, Velk::DataModel::Objects::IDynamicPropertyValue::InterfaceId)));
    ASSERT_TRUE(value);
    EXPECT_NE(value->GetInterface(PluginHost::IAudioPluginPropertyValue::InterfaceId), nullptr);
    EXPECT_EQ(value->GetInterface(Plugin::IAudioPlugin::InterfaceId), nullptr);
    auto* loader = static_cast<Velk::DataModel::Objects::IDynamicPropertyValueLoader*>(Velk::Runtime::CreateObject(
        VSTHost::CVSTPluginPropertyLoader::ClassId, Velk::DataModel::Objects::IDynamicPropertyValueLoader::InterfaceId));
    ASSERT_TRUE(loader);
    delete loader;
    EXPECT_EQ(PluginHost::MakeLoadErrorText("Reverb", "VST"),
              "Could not load \"Reverb\"\n\nPlease check that this is a compatible 64-bit Linux VST plug-in.");
}

TEST_F(VST2PropertyValue, ImpulseCaptureDrivesASecondInstance)
{
    VelkTest::CScopedEnv documents("XDG_DOCUMENTS_DIR", m_folder / "docs");
    fs::create_directories(m_folder / "docs");
    auto value = LoadValue(m_folder / "plugins/VelkTestEffect.so");
    ASSERT_TRUE(value);
    value->InitAudio({48000.0, 512, 2, 2, 0, 0});
    Processor(*value).SetParamValue(0, 0.75);
    PluginHost::CCapturePluginAsImpulseAction::SetCaptureCounter(1);
    PluginHost::CCapturePluginAsImpulseAction action("plugin", "rate", "block");
    PluginHost::CCapturePluginAsImpulseAction::CBindings bindings;
    bindings.plugin = value.get();
    bindings.sampleRate = [] { return 48000.0; };
    bindings.blockSize = [](int32_t& v) {
        v = 512;
        return true;
    };
    ASSERT_TRUE(action.Bind(bindings));
    action.Execute();
    std::ifstream wav(m_folder / "docs/IRCapture1.wav", std::ios::binary);
    ASSERT_TRUE(wav.good()) << "the copy loads from the plug-in folder with the hosted state";
    std::vector<char> bytes((std::istreambuf_iterator<char>(wav)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), size_t(44 + 65 * 4));
    float last = 0.0f;
    std::memcpy(&last, &bytes[bytes.size() - 4], 4);
    EXPECT_FLOAT_EQ(last, 0.75f) << "the impulse after the latency, at the hosted gain";
    EXPECT_EQ(Processor(*value).GetParams()->GetAt(0)->GetValue(), 0.75) << "the hosted instance is untouched";
}
