#pragma once

#include "audio/plugin/gui/IPluginGUIConnections.h"

namespace Velk::Audio::Plugin {

// Plain record of what the core offers its GUI: pointers it does not own and
// a few fixed options. The core fills its members; the GUI copies the
// core's record into its own.
class CGUIConnections : public virtual IPluginGUIConnections
{
public:
    static constexpr int kFormatNameSize = 256;

    CGUIConnections() = default;
    CGUIConnections(const CGUIConnections&) = delete;
    CGUIConnections& operator=(const CGUIConnections&) = delete;
    ~CGUIConnections() override = default;

    // Calls every getter of the source once; the format name is cut to 255
    // characters. A null source leaves the record as it is.
    void CopyFrom(const IPluginGUIConnections* source);
    // Back to a new record's values: null pointers, default options, no
    // format name.
    void Reset();

    const Velk::DataModel::Objects::IConstProductInfo* GetProductInfo() const override { return m_ProductInfo; }
    void* GetAuxiliaryObject() const override { return m_AuxiliaryObject; }
    const Velk::Audio::DSP::IProcessInfo* GetProcessInfo() const override { return m_ProcessInfo; }
    const char* GetPluginFormatName() const override { return m_PluginFormatName; }
    Velk::Core::TIValue<int>* GetSelectedIOConfig() const override { return m_SelectedIOConfig; }
    const Velk::Core::TIConstValue<int>* GetConnectedInputsCount() const override { return m_ConnectedInputsCount; }
    const Velk::Core::TIConstValue<int>* GetConnectedOutputsCount() const override { return m_ConnectedOutputsCount; }
    const Velk::Core::TIConstValue<int>* GetInputBussesCount() const override { return m_InputBussesCount; }
    const Velk::Core::TIConstValue<int>* GetOutputBussesCount() const override { return m_OutputBussesCount; }
    const Velk::Core::TIConstValue<int>* GetLatency() const override { return m_Latency; }
    const Velk::Containers::IConstVector<IParamObject>* GetInputParams() const override { return m_InputParams; }
    const Velk::Containers::IConstVector<IStringFactory>* GetInputStrings() const override { return m_InputStrings; }
    const Velk::Containers::IConstVector<ICurveFactory>* GetInputCurves() const override { return m_InputCurves; }
    const Velk::Containers::IConstVector<ISurfaceFactory>* GetInputSurfaces() const override { return m_InputSurfaces; }
    const Velk::Containers::IConstVector<ICustomPropertyObjectFactory>* GetInputCustomProperties() const override { return m_InputCustomProperties; }
    const Velk::Containers::IConstVector<IConstParamObject>* GetOutputParams() const override { return m_OutputParams; }
    const Velk::Containers::IConstVector<IConstParamObject>* GetPrivateOutputParams() const override { return m_PrivateOutputParams; }
    const Velk::Containers::IConstVector<IConstStringFactory>* GetOutputStrings() const override { return m_OutputStrings; }
    const Velk::Containers::IConstVector<IConstCurveFactory>* GetOutputCurves() const override { return m_OutputCurves; }
    const Velk::Containers::IConstVector<IConstSurfaceFactory>* GetOutputSurfaces() const override { return m_OutputSurfaces; }
    const Velk::Containers::IConstVector<IConstCustomPropertyObjectFactory>* GetOutputCustomProperties() const override { return m_OutputCustomProperties; }
    IAudioPluginModel* GetPluginModel() const override { return m_PluginModel; }
    Velk::Serialization::ISerializable* GetPluginState() const override { return m_PluginState; }
    Velk::Serialization::IHistoryManager* GetHistoryManager() const override { return m_HistoryManager; }
    IMIDIController* GetMIDIController() const override { return m_MIDIController; }
    const Velk::DataModel::IConstObjectInfo* GetMIDIControllerInfo() const override { return m_MIDIControllerInfo; }
    IAudioPluginDefaultSettings* GetDefaultSettings() const override { return m_DefaultSettings; }
    Velk::Core::TIValue<bool>* GetUseGlobalInputCCSettings() const override { return m_UseGlobalInputCCSettings; }
    Velk::Core::TIValue<bool>* GetUseGlobalOutputCCSettings() const override { return m_UseGlobalOutputCCSettings; }
    Velk::Core::TIValue<int>* GetProgramChangeChannel() const override { return m_ProgramChangeChannel; }
    Velk::Core::TIValue<bool>* GetCycleInBank() const override { return m_CycleInBank; }
    IPresetsManager* GetPresetsManager() const override { return m_PresetsManager; }
    IAudioPluginDataPath* GetDataPath() const override { return m_DataPath; }
    const Velk::Core::TIConstValue<double>* GetSampleRate() const override { return m_SampleRate; }
    const Velk::Core::TIConstValue<double>* GetMaxBlockSize() const override { return m_MaxBlockSize; }
    SPluginGUIOptions GetOptions() const override { return m_Options; }
    Velk::Core::ICommand* GetIdleCommand() const override { return m_IdleCommand; }
    Velk::AppEngine::CModelState* GetModelStateSource() const override { return m_ModelStateSource; }
    ICustomPropertyFactory* GetCustomPropertyFactory() const override { return m_CustomPropertyFactory; }
    IAudioEngineControl* GetAudioEngineControl() const override { return m_AudioEngineControl; }
    IConnectNotify* GetConnectNotify() const override { return m_ConnectNotify; }
    ICpuMeter* GetCpuMeter() const override { return m_CpuMeter; }

    // The core's filling code writes the members directly.
    const Velk::DataModel::Objects::IConstProductInfo* m_ProductInfo = nullptr;
    void* m_AuxiliaryObject = nullptr;
    const Velk::Audio::DSP::IProcessInfo* m_ProcessInfo = nullptr;
    Velk::Core::TIValue<int>* m_SelectedIOConfig = nullptr;
    const Velk::Core::TIConstValue<int>* m_ConnectedInputsCount = nullptr;
    const Velk::Core::TIConstValue<int>* m_ConnectedOutputsCount = nullptr;
    const Velk::Core::TIConstValue<int>* m_InputBussesCount = nullptr;
    const Velk::Core::TIConstValue<int>* m_OutputBussesCount = nullptr;
    const Velk::Core::TIConstValue<int>* m_Latency = nullptr;
    const Velk::Containers::IConstVector<IParamObject>* m_InputParams = nullptr;
    const Velk::Containers::IConstVector<IStringFactory>* m_InputStrings = nullptr;
    const Velk::Containers::IConstVector<ICurveFactory>* m_InputCurves = nullptr;
    const Velk::Containers::IConstVector<ISurfaceFactory>* m_InputSurfaces = nullptr;
    const Velk::Containers::IConstVector<ICustomPropertyObjectFactory>* m_InputCustomProperties = nullptr;
    const Velk::Containers::IConstVector<IConstParamObject>* m_OutputParams = nullptr;
    const Velk::Containers::IConstVector<IConstParamObject>* m_PrivateOutputParams = nullptr;
    const Velk::Containers::IConstVector<IConstStringFactory>* m_OutputStrings = nullptr;
    const Velk::Containers::IConstVector<IConstCurveFactory>* m_OutputCurves = nullptr;
    const Velk::Containers::IConstVector<IConstSurfaceFactory>* m_OutputSurfaces = nullptr;
    const Velk::Containers::IConstVector<IConstCustomPropertyObjectFactory>* m_OutputCustomProperties = nullptr;
    IAudioPluginModel* m_PluginModel = nullptr;
    Velk::Serialization::ISerializable* m_PluginState = nullptr;
    Velk::Serialization::IHistoryManager* m_HistoryManager = nullptr;
    IMIDIController* m_MIDIController = nullptr;
    const Velk::DataModel::IConstObjectInfo* m_MIDIControllerInfo = nullptr;
    IAudioPluginDefaultSettings* m_DefaultSettings = nullptr;
    Velk::Core::TIValue<bool>* m_UseGlobalInputCCSettings = nullptr;
    Velk::Core::TIValue<bool>* m_UseGlobalOutputCCSettings = nullptr;
    Velk::Core::TIValue<int>* m_ProgramChangeChannel = nullptr;
    Velk::Core::TIValue<bool>* m_CycleInBank = nullptr;
    IPresetsManager* m_PresetsManager = nullptr;
    IAudioPluginDataPath* m_DataPath = nullptr;
    const Velk::Core::TIConstValue<double>* m_SampleRate = nullptr;
    const Velk::Core::TIConstValue<double>* m_MaxBlockSize = nullptr;
    Velk::Core::ICommand* m_IdleCommand = nullptr;
    Velk::AppEngine::CModelState* m_ModelStateSource = nullptr;
    ICustomPropertyFactory* m_CustomPropertyFactory = nullptr;
    IAudioEngineControl* m_AudioEngineControl = nullptr;
    IConnectNotify* m_ConnectNotify = nullptr;
    ICpuMeter* m_CpuMeter = nullptr;
    char m_PluginFormatName[kFormatNameSize] = {};
    SPluginGUIOptions m_Options;
};

} // namespace Velk::Audio::Plugin
