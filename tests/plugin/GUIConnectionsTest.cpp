#include "audio/plugin/core/IEngineInterfaces.h"
#include "audio/plugin/gui/CGUIConnections.h"
#include "audio/plugin/gui/publishing/PluginConstants.h"
#include "core/attributes/INamedAttributes.h"
#include "core/containers/IConstValueIterator.h"
#include "core/events/CEventProvider.h"
#include "datamodel/capture/TValue.h"
#include "tests/plugin/PluginCoreFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Velk::Audio::Plugin;

namespace {

// Records every set, in order, and keeps one value per name.
class CRecordingAttributes : public Velk::Containers::INamedAttributes
{
public:
    std::vector<std::string> sets;
    std::map<std::string, std::string> values;
    const char* GetValue(const char* name) const override
    {
        auto found = values.find(name);
        return found == values.end() ? nullptr : found->second.c_str();
    }
    Velk::Containers::IConstValueIterator<const char*>* GetNames() const override { return nullptr; }
    Velk::Containers::IConstValueIterator<const char*>* GetValues() const override { return nullptr; }
    void SetValue(const char* name, const char* value) override
    {
        sets.emplace_back(name);
        values[name] = value ? value : "";
    }
    void Remove(const char* name) override { values.erase(name); }
    void Clear() override { values.clear(); }
};

class CEngineWithoutTransport : public IAudioEngineControl
{
public:
    void SetRunning(bool) override {}
    bool IsRunning() const override { return true; }
    Velk::Core::IEventProvider& GetRunningEvent() override { return events; }
    ITransportControl* GetTransportControl() override { return nullptr; }
    void SetMTCSync(bool) override {}
    bool IsMTCSync() const override { return false; }
    void SetMIDIClockSync(bool) override {}
    bool IsMIDIClockSync() const override { return false; }
    void SetMTCOutput(bool) override {}
    bool IsMTCOutput() const override { return false; }
    void SetMIDIClockOutput(bool) override {}
    bool IsMIDIClockOutput() const override { return false; }
    Velk::Core::IEventProvider& GetClockSettingsEvent() override { return events; }
    Velk::Core::CEventProvider events;
};

} // namespace

TEST(GUIConnections, ANewRecordOffersNothingAndHoldsTheDefaultOptions)
{
    CGUIConnections record;
    EXPECT_EQ(record.GetProductInfo(), nullptr);
    EXPECT_EQ(record.GetInputParams(), nullptr);
    EXPECT_EQ(record.GetPresetsManager(), nullptr);
    EXPECT_EQ(record.GetCpuMeter(), nullptr);
    EXPECT_EQ(record.GetAudioEngineControl(), nullptr);
    EXPECT_STREQ(record.GetPluginFormatName(), "");
    const SPluginGUIOptions options = record.GetOptions();
    EXPECT_EQ(options.PresetFilesWritable, true);
    EXPECT_EQ(options.MaxUndoSteps, 128);
    EXPECT_EQ(options.SkinsEnabled, true);
    EXPECT_EQ(options.PresetNumbering, 2);
    EXPECT_EQ(options.CpuMeterEnabled, false);
    EXPECT_EQ(options.Reserved1, 1);
    EXPECT_EQ(options.Reserved2, 0);
    EXPECT_EQ(options.Reserved3, 1);
    EXPECT_EQ(options.IOConfigSelectable, false);
}

TEST(GUIConnections, CopiesCutTheFormatNameAndStayApartFromTheirSource)
{
    CGUIConnections source;
    std::strcpy(source.m_PluginFormatName, std::string(255, 'f').c_str());
    Velk::Core::TValue<int, Velk::Core::CEventProvider> selected;
    source.m_SelectedIOConfig = &selected;
    source.m_Options.MaxUndoSteps = 7;
    CGUIConnections copy;
    copy.CopyFrom(&source);
    EXPECT_EQ(std::string(copy.GetPluginFormatName()), std::string(255, 'f'));
    EXPECT_EQ(copy.GetSelectedIOConfig(), source.GetSelectedIOConfig());
    EXPECT_EQ(copy.GetOptions().MaxUndoSteps, 7);

    // A source whose name is longer than the buffer: the copy keeps 255 characters.
    class CLongName : public CGUIConnections
    {
    public:
        std::string name = std::string(300, 'x');
        const char* GetPluginFormatName() const override { return name.c_str(); }
    } longSource;
    copy.CopyFrom(&longSource);
    EXPECT_EQ(std::string(copy.GetPluginFormatName()), std::string(255, 'x'));
    EXPECT_EQ(copy.GetSelectedIOConfig(), nullptr);

    source.m_Options.MaxUndoSteps = 9;
    copy.CopyFrom(&source);
    source.m_Options.MaxUndoSteps = 10;
    source.m_SelectedIOConfig = nullptr;
    EXPECT_EQ(copy.GetOptions().MaxUndoSteps, 9);
    EXPECT_NE(copy.GetSelectedIOConfig(), nullptr);
    copy.CopyFrom(nullptr); // nothing happens
    EXPECT_EQ(copy.GetOptions().MaxUndoSteps, 9);
    copy.Reset();
    EXPECT_EQ(copy.GetSelectedIOConfig(), nullptr);
    EXPECT_EQ(copy.GetOptions().MaxUndoSteps, 128);
    EXPECT_STREQ(copy.GetPluginFormatName(), "");
}

using VelkPluginTest::PluginCoreFixture;

TEST_F(PluginCoreFixture, CoreFillsItsRecordAndDefinesTheTwentyThreeConstantsInOrder)
{
    auto core = MakeCore();
    const CGUIConnections& c = core->GetConnections();
    EXPECT_STREQ(c.GetPluginFormatName(), "App");
    ASSERT_NE(c.GetInputParams(), nullptr);
    EXPECT_EQ(c.GetInputParams()->GetCount(), 5);
    EXPECT_EQ(c.GetPrivateOutputParams()->GetCount(), 25);
    EXPECT_NE(c.GetMIDIController(), nullptr);
    EXPECT_STREQ(c.GetMIDIControllerInfo()->GetName(), "MIDIController");
    EXPECT_EQ(c.GetPluginState(), static_cast<Velk::Serialization::ISerializable*>(core.get()));
    // The product has no engine control, transport, CPU meter or DSP state.
    EXPECT_EQ(c.GetAudioEngineControl(), nullptr);
    EXPECT_EQ(c.GetCpuMeter(), nullptr);
    EXPECT_EQ(c.GetCustomPropertyFactory(), nullptr);
    EXPECT_EQ(c.GetSelectedIOConfig()->GetValue(), -1);
    c.GetSelectedIOConfig()->SetValue(5); // out of range: refused
    EXPECT_EQ(c.GetSelectedIOConfig()->GetValue(), -1);
    EXPECT_EQ(c.GetSampleRate()->GetValue(), 48000.0);
    EXPECT_EQ(c.GetMaxBlockSize()->GetValue(), 512.0);

    CRecordingAttributes constants;
    DefinePluginConstants(c, constants);
    const std::vector<std::string> order = {
        "PLUGIN_AUDIO_INPUTS_COUNT", "PLUGIN_AUDIO_OUTPUTS_COUNT", "PLUGIN_NAME", "PLUGIN_VERSION", "PLUGIN_COPYRIGHT",
        "PLUGIN_MANUFACTURER", "PLUGIN_USER_DOCUMENTS_PATH", "PLUGIN_DATA_PATH", "PLUGIN_INPUT_PARAMS_COUNT",
        "PLUGIN_INPUT_STRINGS_COUNT", "PLUGIN_INPUT_CURVES_COUNT", "PLUGIN_INPUT_SURFACES_COUNT",
        "PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT", "PLUGIN_OUTPUT_PARAMS_COUNT", "PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT",
        "PLUGIN_OUTPUT_STRINGS_COUNT", "PLUGIN_OUTPUT_CURVES_COUNT", "PLUGIN_OUTPUT_SURFACES_COUNT",
        "PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT", "PLUGIN_FORMAT", "PLUGIN_HAS_CPU_METER",
        "PLUGIN_HAS_TRANSPORT_CONTROL", "PLUGIN_HAS_AUDIO_IO_CONFIG"};
    EXPECT_EQ(constants.sets, order);
    EXPECT_EQ(constants.values["PLUGIN_AUDIO_INPUTS_COUNT"], "2");
    EXPECT_EQ(constants.values["PLUGIN_NAME"], "Corvanel's Vantrel");
    EXPECT_EQ(constants.values["PLUGIN_VERSION"], "1.4");
    EXPECT_EQ(constants.values["PLUGIN_INPUT_PARAMS_COUNT"], "5");
    EXPECT_EQ(constants.values["PLUGIN_INPUT_STRINGS_COUNT"], "0");
    EXPECT_EQ(constants.values["PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT"], "25");
    EXPECT_EQ(constants.values["PLUGIN_FORMAT"], "App");
    EXPECT_EQ(constants.values["PLUGIN_HAS_CPU_METER"], "0");
    EXPECT_EQ(constants.values["PLUGIN_HAS_TRANSPORT_CONTROL"], "0");
    EXPECT_EQ(constants.values["PLUGIN_HAS_AUDIO_IO_CONFIG"], "1");
    EXPECT_EQ(constants.values["PLUGIN_DATA_PATH"], core->GetDataPath().GetDataFolder());
    // A second call replaces and adds no name.
    const size_t names = constants.values.size();
    DefinePluginConstants(c, constants);
    EXPECT_EQ(constants.values.size(), names);
    EXPECT_EQ(names, 23u);

    // Without process info the channel counts are left as they were; an engine
    // without transport says so.
    CGUIConnections bare;
    CEngineWithoutTransport engine;
    bare.m_AudioEngineControl = &engine;
    CRecordingAttributes left;
    left.SetValue("PLUGIN_AUDIO_INPUTS_COUNT", "8");
    left.sets.clear();
    DefinePluginConstants(bare, left);
    EXPECT_EQ(left.values["PLUGIN_AUDIO_INPUTS_COUNT"], "8");
    EXPECT_EQ(left.sets.size(), 15u);
    EXPECT_EQ(left.values["PLUGIN_HAS_TRANSPORT_CONTROL"], "0");
    EXPECT_EQ(left.values["PLUGIN_INPUT_PARAMS_COUNT"], "0");
}
