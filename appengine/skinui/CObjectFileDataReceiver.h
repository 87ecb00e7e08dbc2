#pragma once

// Loads a file dropped on a skin widget into a model object, through the
// object's file loaders, when its name passes the target's type filter.
#include "appengine/actions/ObjectExchange.h"
#include "core/files/CSearchPathList.h"
#include "gui/dragdrop/IDragDrop.h"

#include <string>

namespace Velk::AppEngine {

class CObjectFileDataReceiver : public Velk::GUI::IClipboardDataReceiver
{
public:
    using IWritableString = GUIActions::IWritableString;

    // fileTypes: ','-separated patterns ("*" and an extension with its dot);
    // empty or "*.*" takes any file. The strings are optional and not owned.
    CObjectFileDataReceiver(const std::string& applicativeType, GUIActions::IWritableParam* alive,
                            Velk::Runtime::IDynamicObject* object, std::string fileTypes,
                            IWritableString* pathString, IWritableString* nameString, const std::string& rootPaths);

    // Whether the data carries a file whose name the filter takes.
    bool Accept(Velk::System::IClipboard& clipboard) const;

    Velk::GUI::FormatNamesIterator* BuildSupportedTypesIterator() override;
    bool CanLoadData(Velk::System::IClipboard& clipboard) override { return Accept(clipboard); }
    bool LoadData(Velk::System::IClipboard& clipboard) override;

private:
    GUIActions::CObjectFileLoader m_loader;
    std::string m_fileTypes;
    Velk::System::CSearchPathList m_roots;
    IWritableString* m_pathString = nullptr;
    IWritableString* m_nameString = nullptr;
};

} // namespace Velk::AppEngine
