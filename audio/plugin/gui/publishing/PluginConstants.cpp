#include "audio/plugin/gui/publishing/PluginConstants.h"

#include "audio/dsp/io/IIOConfiguration.h"
#include "audio/plugin/core/IAudioPluginDataPath.h"
#include "audio/plugin/core/IEngineInterfaces.h"
#include "audio/plugin/gui/IPluginGUIConnections.h"
#include "core/attributes/INamedAttributes.h"
#include "core/containers/IConstVector.h"
#include "datamodel/objects/IConstProductInfo.h"

#include <string>

namespace Velk::Audio::Plugin {

namespace {

template <class T>
std::string CountOf(const Velk::Containers::IConstVector<T>* collection)
{
    return std::to_string(collection ? int(collection->GetCount()) : 0);
}

const char* Flag(bool set)
{
    return set ? "1" : "0";
}

} // namespace

void DefinePluginConstants(const IPluginGUIConnections& c, Velk::Containers::INamedAttributes& constants)
{
    if (const Velk::Audio::DSP::IProcessInfo* process = c.GetProcessInfo()) {
        constants.SetValue("PLUGIN_AUDIO_INPUTS_COUNT", std::to_string(int(process->GetInputs().GetCount())).c_str());
        constants.SetValue("PLUGIN_AUDIO_OUTPUTS_COUNT", std::to_string(int(process->GetOutputs().GetCount())).c_str());
    }
    if (const auto* product = c.GetProductInfo()) {
        constants.SetValue("PLUGIN_NAME", product->GetName());
        constants.SetValue("PLUGIN_VERSION", product->GetVersion());
        constants.SetValue("PLUGIN_COPYRIGHT", product->GetNotice());
        constants.SetValue("PLUGIN_MANUFACTURER", product->GetMakerName());
    }
    if (const IAudioPluginDataPath* paths = c.GetDataPath()) {
        constants.SetValue("PLUGIN_USER_DOCUMENTS_PATH", paths->GetUserDocumentsFolder());
        constants.SetValue("PLUGIN_DATA_PATH", paths->GetDataFolder());
    }
    constants.SetValue("PLUGIN_INPUT_PARAMS_COUNT", CountOf(c.GetInputParams()).c_str());
    constants.SetValue("PLUGIN_INPUT_STRINGS_COUNT", CountOf(c.GetInputStrings()).c_str());
    constants.SetValue("PLUGIN_INPUT_CURVES_COUNT", CountOf(c.GetInputCurves()).c_str());
    constants.SetValue("PLUGIN_INPUT_SURFACES_COUNT", CountOf(c.GetInputSurfaces()).c_str());
    constants.SetValue("PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT", CountOf(c.GetInputCustomProperties()).c_str());
    constants.SetValue("PLUGIN_OUTPUT_PARAMS_COUNT", CountOf(c.GetOutputParams()).c_str());
    constants.SetValue("PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT", CountOf(c.GetPrivateOutputParams()).c_str());
    constants.SetValue("PLUGIN_OUTPUT_STRINGS_COUNT", CountOf(c.GetOutputStrings()).c_str());
    constants.SetValue("PLUGIN_OUTPUT_CURVES_COUNT", CountOf(c.GetOutputCurves()).c_str());
    constants.SetValue("PLUGIN_OUTPUT_SURFACES_COUNT", CountOf(c.GetOutputSurfaces()).c_str());
    constants.SetValue("PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT", CountOf(c.GetOutputCustomProperties()).c_str());
    constants.SetValue("PLUGIN_FORMAT", c.GetPluginFormatName() ? c.GetPluginFormatName() : "");
    constants.SetValue("PLUGIN_HAS_CPU_METER", Flag(c.GetCpuMeter() != nullptr));
    IAudioEngineControl* engine = c.GetAudioEngineControl();
    constants.SetValue("PLUGIN_HAS_TRANSPORT_CONTROL", Flag(engine && engine->GetTransportControl()));
    constants.SetValue("PLUGIN_HAS_AUDIO_IO_CONFIG", Flag(c.GetSelectedIOConfig() != nullptr));
}

} // namespace Velk::Audio::Plugin
