#include "audio/plugin/gui/CGUIConnections.h"

#include <cstring>

namespace Velk::Audio::Plugin {

void CGUIConnections::CopyFrom(const IPluginGUIConnections* source)
{
    if (!source || source == this)
        return;
    m_ProductInfo = source->GetProductInfo();
    m_AuxiliaryObject = source->GetAuxiliaryObject();
    m_ProcessInfo = source->GetProcessInfo();
    m_SelectedIOConfig = source->GetSelectedIOConfig();
    m_ConnectedInputsCount = source->GetConnectedInputsCount();
    m_ConnectedOutputsCount = source->GetConnectedOutputsCount();
    m_InputBussesCount = source->GetInputBussesCount();
    m_OutputBussesCount = source->GetOutputBussesCount();
    m_Latency = source->GetLatency();
    m_InputParams = source->GetInputParams();
    m_InputStrings = source->GetInputStrings();
    m_InputCurves = source->GetInputCurves();
    m_InputSurfaces = source->GetInputSurfaces();
    m_InputCustomProperties = source->GetInputCustomProperties();
    m_OutputParams = source->GetOutputParams();
    m_PrivateOutputParams = source->GetPrivateOutputParams();
    m_OutputStrings = source->GetOutputStrings();
    m_OutputCurves = source->GetOutputCurves();
    m_OutputSurfaces = source->GetOutputSurfaces();
    m_OutputCustomProperties = source->GetOutputCustomProperties();
    m_PluginModel = source->GetPluginModel();
    m_PluginState = source->GetPluginState();
    m_HistoryManager = source->GetHistoryManager();
    m_MIDIController = source->GetMIDIController();
    m_MIDIControllerInfo = source->GetMIDIControllerInfo();
    m_DefaultSettings = source->GetDefaultSettings();
    m_UseGlobalInputCCSettings = source->GetUseGlobalInputCCSettings();
    m_UseGlobalOutputCCSettings = source->GetUseGlobalOutputCCSettings();
    m_ProgramChangeChannel = source->GetProgramChangeChannel();
    m_CycleInBank = source->GetCycleInBank();
    m_PresetsManager = source->GetPresetsManager();
    m_DataPath = source->GetDataPath();
    m_SampleRate = source->GetSampleRate();
    m_MaxBlockSize = source->GetMaxBlockSize();
    m_IdleCommand = source->GetIdleCommand();
    m_ModelStateSource = source->GetModelStateSource();
    m_CustomPropertyFactory = source->GetCustomPropertyFactory();
    m_AudioEngineControl = source->GetAudioEngineControl();
    m_ConnectNotify = source->GetConnectNotify();
    m_CpuMeter = source->GetCpuMeter();
    m_Options = source->GetOptions();
    const char* name = source->GetPluginFormatName();
    std::strncpy(m_PluginFormatName, name ? name : "", kFormatNameSize);
    m_PluginFormatName[kFormatNameSize - 1] = 0;
}

void CGUIConnections::Reset()
{
    m_ProductInfo = nullptr;
    m_AuxiliaryObject = nullptr;
    m_ProcessInfo = nullptr;
    m_SelectedIOConfig = nullptr;
    m_ConnectedInputsCount = nullptr;
    m_ConnectedOutputsCount = nullptr;
    m_InputBussesCount = nullptr;
    m_OutputBussesCount = nullptr;
    m_Latency = nullptr;
    m_InputParams = nullptr;
    m_InputStrings = nullptr;
    m_InputCurves = nullptr;
    m_InputSurfaces = nullptr;
    m_InputCustomProperties = nullptr;
    m_OutputParams = nullptr;
    m_PrivateOutputParams = nullptr;
    m_OutputStrings = nullptr;
    m_OutputCurves = nullptr;
    m_OutputSurfaces = nullptr;
    m_OutputCustomProperties = nullptr;
    m_PluginModel = nullptr;
    m_PluginState = nullptr;
    m_HistoryManager = nullptr;
    m_MIDIController = nullptr;
    m_MIDIControllerInfo = nullptr;
    m_DefaultSettings = nullptr;
    m_UseGlobalInputCCSettings = nullptr;
    m_UseGlobalOutputCCSettings = nullptr;
    m_ProgramChangeChannel = nullptr;
    m_CycleInBank = nullptr;
    m_PresetsManager = nullptr;
    m_DataPath = nullptr;
    m_SampleRate = nullptr;
    m_MaxBlockSize = nullptr;
    m_IdleCommand = nullptr;
    m_ModelStateSource = nullptr;
    m_CustomPropertyFactory = nullptr;
    m_AudioEngineControl = nullptr;
    m_ConnectNotify = nullptr;
    m_CpuMeter = nullptr;
    m_Options = SPluginGUIOptions();
    m_PluginFormatName[0] = 0;
}

} // namespace Velk::Audio::Plugin
