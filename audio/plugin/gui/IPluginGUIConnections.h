#pragma once

#include <cstdint>

namespace Velk::Containers {
template <class T>
class IConstVector;
}
namespace Velk::Core {
class ICommand;
template <class T>
class TIValue;
template <class T>
class TIConstValue;
} // namespace Velk::Core
namespace Velk::Math {
class IFunction;
class IBinaryFunction;
} // namespace Velk::Math
namespace Velk::Serialization {
class ISerializable;
class IHistoryManager;
} // namespace Velk::Serialization
namespace Velk::DataModel {
class IConstObjectInfo;
template <class T, class TInfo>
class TIConstCaptureObject;
template <class T, class TInfo>
class TICaptureObject;
template <class T, class TInfo>
class TIConstCaptureObjectFactory;
template <class T, class TInfo>
class TICaptureObjectFactory;
} // namespace Velk::DataModel
namespace Velk::DataModel::Objects {
class IConstProductInfo;
class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;
} // namespace Velk::DataModel::Objects
namespace Velk::Audio::DSP {
class IProcessInfo;
}
namespace Velk::AppEngine {
class CModelState;
}

namespace Velk::Audio::Plugin {

class IAudioPluginModel;
class IMIDIController;
class IAudioPluginDefaultSettings;
class IPresetsManager;
class IAudioPluginDataPath;
class ICustomPropertyFactory;
class IAudioEngineControl;
class IConnectNotify;
class ICpuMeter;

// The plug-in's fixed options, handed to the GUI by value.
struct SPluginGUIOptions
{
    bool PresetFilesWritable = true;
    int MaxUndoSteps = 128;
    bool SkinsEnabled = true;
    int PresetNumbering = 2;
    bool CpuMeterEnabled = false;
    uint8_t Reserved1 = 1;
    uint8_t Reserved2 = 0;
    uint8_t Reserved3 = 1;
    int ReservedInt1 = 0;
    bool IOConfigSelectable = false;
    int ReservedInt2 = 0;
};

using IConstParamObject = Velk::DataModel::TIConstCaptureObject<double, Velk::DataModel::Objects::IConstParamInfo>;
using IParamObject = Velk::DataModel::TICaptureObject<double, Velk::DataModel::Objects::IConstParamInfo>;
using IStringFactory = Velk::DataModel::TICaptureObjectFactory<const char*, Velk::DataModel::Objects::IConstStringInfo>;
using IConstStringFactory =
    Velk::DataModel::TIConstCaptureObjectFactory<const char*, Velk::DataModel::Objects::IConstStringInfo>;
using ICurveFactory =
    Velk::DataModel::TICaptureObjectFactory<const Velk::Math::IFunction&, Velk::DataModel::Objects::IConstCurveInfo>;
using IConstCurveFactory =
    Velk::DataModel::TIConstCaptureObjectFactory<const Velk::Math::IFunction&, Velk::DataModel::Objects::IConstCurveInfo>;
using ISurfaceFactory = Velk::DataModel::TICaptureObjectFactory<const Velk::Math::IBinaryFunction&,
                                                                Velk::DataModel::Objects::IConstSurfaceInfo>;
using IConstSurfaceFactory = Velk::DataModel::TIConstCaptureObjectFactory<const Velk::Math::IBinaryFunction&,
                                                                          Velk::DataModel::Objects::IConstSurfaceInfo>;
using ICustomPropertyObjectFactory =
    Velk::DataModel::TICaptureObjectFactory<const Velk::DataModel::Objects::IDynamicPropertyValue&,
                                            Velk::DataModel::Objects::IConstCustomPropertyInfo>;
using IConstCustomPropertyObjectFactory =
    Velk::DataModel::TIConstCaptureObjectFactory<const Velk::DataModel::Objects::IDynamicPropertyValue&,
                                                 Velk::DataModel::Objects::IConstCustomPropertyInfo>;

// What the plug-in core offers its GUI. Every getter may return null: the
// core does not offer that object.
class IPluginGUIConnections
{
public:
    virtual const Velk::DataModel::Objects::IConstProductInfo* GetProductInfo() const = 0;
    virtual void* GetAuxiliaryObject() const = 0;
    virtual const Velk::Audio::DSP::IProcessInfo* GetProcessInfo() const = 0;
    virtual const char* GetPluginFormatName() const = 0;
    virtual Velk::Core::TIValue<int>* GetSelectedIOConfig() const = 0;
    virtual const Velk::Core::TIConstValue<int>* GetConnectedInputsCount() const = 0;
    virtual const Velk::Core::TIConstValue<int>* GetConnectedOutputsCount() const = 0;
    virtual const Velk::Core::TIConstValue<int>* GetInputBussesCount() const = 0;
    virtual const Velk::Core::TIConstValue<int>* GetOutputBussesCount() const = 0;
    virtual const Velk::Core::TIConstValue<int>* GetLatency() const = 0;
    virtual const Velk::Containers::IConstVector<IParamObject>* GetInputParams() const = 0;
    virtual const Velk::Containers::IConstVector<IStringFactory>* GetInputStrings() const = 0;
    virtual const Velk::Containers::IConstVector<ICurveFactory>* GetInputCurves() const = 0;
    virtual const Velk::Containers::IConstVector<ISurfaceFactory>* GetInputSurfaces() const = 0;
    virtual const Velk::Containers::IConstVector<ICustomPropertyObjectFactory>* GetInputCustomProperties() const = 0;
    virtual const Velk::Containers::IConstVector<IConstParamObject>* GetOutputParams() const = 0;
    virtual const Velk::Containers::IConstVector<IConstParamObject>* GetPrivateOutputParams() const = 0;
    virtual const Velk::Containers::IConstVector<IConstStringFactory>* GetOutputStrings() const = 0;
    virtual const Velk::Containers::IConstVector<IConstCurveFactory>* GetOutputCurves() const = 0;
    virtual const Velk::Containers::IConstVector<IConstSurfaceFactory>* GetOutputSurfaces() const = 0;
    virtual const Velk::Containers::IConstVector<IConstCustomPropertyObjectFactory>* GetOutputCustomProperties() const = 0;
    virtual IAudioPluginModel* GetPluginModel() const = 0;
    virtual Velk::Serialization::ISerializable* GetPluginState() const = 0;
    virtual Velk::Serialization::IHistoryManager* GetHistoryManager() const = 0;
    virtual IMIDIController* GetMIDIController() const = 0;
    virtual const Velk::DataModel::IConstObjectInfo* GetMIDIControllerInfo() const = 0;
    virtual IAudioPluginDefaultSettings* GetDefaultSettings() const = 0;
    virtual Velk::Core::TIValue<bool>* GetUseGlobalInputCCSettings() const = 0;
    virtual Velk::Core::TIValue<bool>* GetUseGlobalOutputCCSettings() const = 0;
    virtual Velk::Core::TIValue<int>* GetProgramChangeChannel() const = 0;
    virtual Velk::Core::TIValue<bool>* GetCycleInBank() const = 0;
    virtual IPresetsManager* GetPresetsManager() const = 0;
    virtual IAudioPluginDataPath* GetDataPath() const = 0;
    virtual const Velk::Core::TIConstValue<double>* GetSampleRate() const = 0;
    virtual const Velk::Core::TIConstValue<double>* GetMaxBlockSize() const = 0;
    virtual SPluginGUIOptions GetOptions() const = 0;
    virtual Velk::Core::ICommand* GetIdleCommand() const = 0;
    virtual Velk::AppEngine::CModelState* GetModelStateSource() const = 0;
    virtual ICustomPropertyFactory* GetCustomPropertyFactory() const = 0;
    virtual IAudioEngineControl* GetAudioEngineControl() const = 0;
    virtual IConnectNotify* GetConnectNotify() const = 0;
    virtual ICpuMeter* GetCpuMeter() const = 0;
    virtual ~IPluginGUIConnections() = default;
};

} // namespace Velk::Audio::Plugin
