#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
#include "appengine/actions/TModelObjectRef.h"
#include "appengine/actions/CPCADataPropertyValue.h"
#include "appengine/actions/ContentAccess.h"
#include "core/files/CSearchPathList.h"
#include "datamodel/runtime/ModelTypeInfo.h"

#include <string>
#include <vector>

namespace Velk::DataModel {
class ICollection;
}

namespace Velk::AppEngine::ModelActions {

// Reads parameter values out of XML files, analyses them into a custom
// property and publishes every file's place on the map of the two main
// components.
//
// Only folders the product gives to content are read, as a folder scan
// reads them: a root or a file is opened below them without following
// links, links inside are neither read nor walked into, and a refused root
// or file (or a tree over the scan's entry budget) publishes nothing.
class CPCAnalyzeAction : public CBaseCustomAction
{
public:
    struct SSettings
    {
        std::string wildcardsStringId;
        std::string wildcards;
        std::string ioFilesCollectionId;
        std::string paramPaths;
        std::string paramIds;
        std::string rootPath;
        std::string resultsCollectionId;
        std::string propertyId;
        std::string resultsStringId;
        std::string accuracyParamId;
        std::string currentFilePathStringId;
    };
    // More files than this are left out, with a message.
    static constexpr size_t kMaxFiles = 100000;

    explicit CPCAnalyzeAction(SSettings settings);
    ~CPCAnalyzeAction() override = default;

    void Execute() override;
    // True when the property was found.
    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;

private:
    void WalkRoot(const std::string& root);
    void WalkFolder(int folder, const std::string& root, const std::string& relative, int depth);
    // A file below root, in the open folder as name; without a root, the
    // path is opened below the readable folders (folder unused).
    void AnalyseFile(const std::string* root, const std::string& path, int folder,
                     const std::string& name = std::string());
    void Refuse(const std::string& path, int error);
    bool MatchesWildcards(const std::string& path) const;
    void Publish();

    SSettings m_settings;
    Velk::System::CSearchPathList m_roots;
    // Looked up when the action runs (see TModelObjectRef); the parameters
    // once per run, into m_params.
    TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureString> m_wildcardsString;
    std::vector<TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureParam>> m_paramRefs;
    std::vector<Velk::Runtime::ModelInterfaces::IConstCaptureParam*> m_params;
    TModelObjectRef<Velk::DataModel::ICollection> m_ioFiles;
    TModelObjectRef<Velk::DataModel::ICollection> m_results;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::ICaptureCustomProperty> m_property;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::ICaptureString> m_resultsString;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::ICaptureParam> m_accuracyParam;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::ICaptureString> m_currentFilePathString;
    std::vector<std::string> m_acceptedNames;
    std::vector<std::string> m_acceptedPaths;
    std::vector<std::string> m_acceptedFullPaths;
    // Rows gathered by one execution before they become the data.
    std::vector<double> m_rows;
    bool m_tooManyReported = false;
    CPCADataPropertyValue m_analysis;
    GUIActions::CContentFolders m_folders;
    std::vector<std::string> m_readable;
    // Why this run publishes nothing ("" while it may).
    std::string m_refusal;
    size_t m_entries = 0;
};

// "PCAnalyze": never fails.
class CPCAnalyzeActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CPCAnalyzeActionFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Velk::AppEngine::ModelActions
