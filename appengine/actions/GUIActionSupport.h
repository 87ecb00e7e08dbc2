#pragma once

// Small helpers the GUI actions share: attribute reading, root folders and
// writes into model objects.
#include "core/attributes/INamedAttributes.h"
#include "core/files/CFilePath.h"
#include "core/files/CSearchPathList.h"
#include "core/files/FileSystem.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "gui/windows/MessageBox.h"

#include <memory>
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

// An action that could not do its work says so in an error box.
inline void ShowErrorBox(const char* text, const char* caption)
{
    Velk::GUI::CMessageBoxDescription box;
    box.text = text;
    box.caption = caption;
    box.severity = 2;
    Velk::GUI::ShowMessageBox(box);
}

// An action's error box, shown once per load: an action that a timer
// repeats does not bury the user in boxes.
class COnceErrorBox
{
public:
    void Show(const char* text, const char* caption)
    {
        if (m_shown)
            return;
        m_shown = true;
        ShowErrorBox(text, caption);
    }

private:
    bool m_shown = false;
};

} // namespace Velk::AppEngine::GUIActions
