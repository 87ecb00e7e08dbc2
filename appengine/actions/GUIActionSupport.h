#pragma once

// Small helpers the GUI actions share: attribute reading, root folders and
// writes into model objects.
#include "core/attributes/INamedAttributes.h"
#include "core/files/CFilePath.h"
#include "core/files/CSearchPathList.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/runtime/ModelTypeInfo.h"

#include <string>

namespace Velk::AppEngine::GUIActions {

using IWritableParam = Velk::Runtime::ModelInterfaces::ICaptureParam;
using IWritableString = Velk::Runtime::ModelInterfaces::ICaptureString;

inline std::string ReadAttribute(const Velk::Containers::IConstNamedAttributes& attributes, const char* name,
                                 const char* fallback = "")
{
    const char* value = attributes.GetValue(name);
    return value ? value : fallback;
}

inline std::string NormalizedPath(const std::string& path)
{
    Velk::System::CFilePath normalized(path.c_str());
    normalized.Normalize();
    return normalized.GetString();
}

// The whole text normalised, split at ';', each item normalised again.
inline void FillRootFolders(Velk::System::CSearchPathList& roots, const std::string& text)
{
    roots.AddPaths(NormalizedPath(text).c_str(), ';');
}

// Begin capture, set, end capture.
inline void WriteWithCapture(IWritableParam* param, double value)
{
    if (!param)
        return;
    param->BeginCapture();
    param->SetValue(value);
    param->EndCapture();
}

} // namespace Velk::AppEngine::GUIActions
