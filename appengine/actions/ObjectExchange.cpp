#include "appengine/actions/ObjectExchange.h"

#include "core/attributes/CNamedAttributes.h"
#include "core/serialization/CXmlDataObject.h"
#include "datamodel/persistence/CDataModelPersistencyPolicy.h"
#include "datamodel/persistence/MetaDataSerialization.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/values/CustomPropertyFiles.h"

#include <memory>

namespace Velk::AppEngine::GUIActions {

namespace {

// An XML data object that carries the "ApplicativeContext" of a load or save.
class CContextXmlDataObject : public Velk::Serialization::CXmlDataObject
{
public:
    CContextXmlDataObject(const char* rootName, const std::string& context)
        : CXmlDataObject(rootName)
    {
        if (!context.empty()) {
            m_context.SetValue("ApplicativeContext", context.c_str());
            SetState(GetMode(), &m_context, false);
        }
    }

private:
    Velk::Containers::CNamedAttributes m_context;
};

std::string ReadText(const Velk::Serialization::IReadDataStream& stream, const char* name, bool& present)
{
    char* text = nullptr;
    present = stream.ReadString(name, &text);
    std::unique_ptr<char[]> owned(text);
    return text ? text : "";
}

} // namespace

std::string GetObjectDataType(Velk::Runtime::IDynamicObject* object)
{
    if (!object)
        return std::string();
    const char* ids[] = {Velk::Runtime::ModelInterfaceIds::kConstCaptureParam,
                         Velk::Runtime::ModelInterfaceIds::kConstCaptureString,
                         Velk::Runtime::ModelInterfaceIds::kConstCaptureCurve,
                         Velk::Runtime::ModelInterfaceIds::kConstCaptureSurface,
                         Velk::Runtime::ModelInterfaceIds::kConstCaptureCustomProperty,
                         Velk::Runtime::ModelInterfaceIds::kConstObjectsGroup};
    for (const char* id : ids)
        if (object->GetInterface(id))
            return id;
    return std::string();
}

std::string GetPrivateClipboardType(const std::string& applicativeType, Velk::Runtime::IDynamicObject* object)
{
    return "_CorvanelAudio_-[" + applicativeType + "]-" + kObjectClipboardTypeId + GetObjectDataType(object);
}

bool SaveObjectToFile(Velk::Runtime::IDynamicObject* object, const char* path, const std::string& applicativeType,
                      const std::string& context)
{
    if (!object)
        return false;
    if (auto* saver = static_cast<Velk::DataModel::IFileSaver*>(
            object->GetInterface(Velk::DataModel::ModelFaces::kFileSaver)))
        if (saver->Save(path))
            return true;
    CContextXmlDataObject file("Export", context);
    const bool written = file.WriteString("applicative_type", applicativeType.c_str()) &&
                         file.WriteString("data_type", GetObjectDataType(object).c_str()) &&
                         Velk::DataModel::SaveObject(file, "content", object,
                                                     Velk::DataModel::GetDefaultPersistencyPolicy());
    return written && file.SaveFile(path);
}

CAlivePause::CAlivePause(IWritableParam* alive)
{
    if (alive && alive->GetValue() != 0.0) {
        m_alive = alive;
        m_alive->SetValue(0.0);
    }
}

CAlivePause::~CAlivePause()
{
    if (m_alive)
        m_alive->SetValue(1.0);
}

bool CObjectFileLoader::Load(const char* path)
{
    if (!object)
        return false;
    CAlivePause pause(alive);
    if (applicativeType == "system::filepath")
        if (auto* text = static_cast<IWritableString*>(
                object->GetInterface(Velk::Runtime::ModelInterfaceIds::kCaptureString))) {
            text->SetValue(path);
            return true;
        }
    if (auto* loader = static_cast<Velk::DataModel::IFileLoader*>(
            object->GetInterface(Velk::DataModel::ModelFaces::kFileLoader)))
        return loader->Load(path);
    CContextXmlDataObject file("Export", loadContext);
    if (!file.LoadFile(path))
        return false;
    bool present = false;
    const std::string fileApplicative = ReadText(file, "applicative_type", present);
    if (present && !applicativeType.empty() && fileApplicative != applicativeType)
        return false;
    const std::string dataType = GetObjectDataType(object);
    const std::string fileDataType = ReadText(file, "data_type", present);
    if (present && !dataType.empty() && fileDataType != dataType)
        return false;
    return Velk::DataModel::LoadObject(file, "content", object, Velk::DataModel::GetDefaultPersistencyPolicy());
}

} // namespace Velk::AppEngine::GUIActions
