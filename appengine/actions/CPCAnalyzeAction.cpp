#include "appengine/actions/CPCAnalyzeAction.h"

#include "appengine/access/ContentBudgets.h"
#include "appengine/actions/FindObjectOfType.h"
#include "appengine/actions/PCAActionSupport.h"
#include "core/attributes/INamedAttributes.h"
#include "core/files/CFilePath.h"
#include "core/files/ConfinedFiles.h"
#include "core/serialization/ParseXmlContent.h"
#include "core/utilities/DoubleToString.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/collections/ICollection.h"

#include <tinyxml2.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace Velk::AppEngine::ModelActions {

namespace {

using Velk::Runtime::ModelInterfaces::ICaptureParam;
using Velk::Runtime::ModelInterfaces::ICaptureString;
using Velk::Runtime::ModelInterfaces::IConstCaptureString;
namespace Ids = Velk::Runtime::ModelInterfaceIds;

// Larger files are not read as presets.
constexpr size_t kMaxFileBytes = 64u << 20;
// Folder trees deeper than this are not walked further.
constexpr int kMaxDepth = 64;

std::string Normalized(const std::string& path)
{
    Velk::System::CFilePath normalized(path.c_str());
    normalized.Normalize();
    return normalized.GetString();
}

std::string Join(const std::string& first, const std::string& second)
{
    if (first.empty() || first.back() == '/')
        return first + second;
    return first + "/" + second;
}

std::string Attribute(const Velk::Containers::IConstNamedAttributes& attributes, const char* name)
{
    return Velk::CoreUtilities::NonNull(attributes.GetValue(name));
}

// The number a text starts with, in the classic notation; 0 for none and for
// what is not finite.
double LeadingNumber(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    if (*text == '+')
        ++text;
    double value = 0.0;
    const auto result = std::from_chars(text, text + std::strlen(text), value);
    return result.ec == std::errc() && std::isfinite(value) ? value : 0.0;
}

// The file name without folder and extension.
std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

template <class TObject, class TValue>
void SetCaptured(TObject& object, const TValue& value)
{
    object.BeginCapture();
    object.SetValue(value);
    object.EndCapture();
}

template <class TInterface>
TInterface* Member(Velk::DataModel::ICollection& collection, int index, const char* name, const char* interfaceId)
{
    Velk::DataModel::ICollectionItem* item = collection.GetItem(index);
    Velk::Runtime::IDynamicObject* object = item ? item->GetObject(name) : nullptr;
    return object ? static_cast<TInterface*>(object->GetInterface(interfaceId)) : nullptr;
}

std::string FixedNumber(double value)
{
    Velk::Core::CCharString text;
    Velk::CoreUtilities::DoubleToString(&value, text, false, 1);
    return text.GetString();
}

} // namespace

CPCAnalyzeAction::CPCAnalyzeAction(SSettings settings) : m_settings(std::move(settings))
{
    m_roots.AddPaths(Normalized(m_settings.rootPath).c_str(), ';');
    m_settings.wildcards = Normalized(m_settings.wildcards);
}

bool CPCAnalyzeAction::Connect(IAppModelConnect& connection)
{
    Velk::Core::IMessageLog* log = GetMessageLog();
    // Looked up even when empty, so that a missing identifier is reported.
    if (m_settings.propertyId.empty())
        ReportActionLookupFailure(log, "", nullptr);
    m_property.Connect(connection, m_settings.propertyId, log, Ids::kCaptureCustomProperty, "property");
    m_resultsString.Connect(connection, m_settings.resultsStringId, log, Ids::kCaptureString, "string");
    m_wildcardsString.Connect(connection, m_settings.wildcardsStringId, log, Ids::kConstCaptureString, "string");
    m_accuracyParam.Connect(connection, m_settings.accuracyParamId, log, Ids::kCaptureParam, "param");
    m_currentFilePathString.Connect(connection, m_settings.currentFilePathStringId, log, Ids::kCaptureString,
                                    "string");
    // One entry per item, unresolved ones included: the variable count.
    m_paramRefs.clear();
    m_paramRefs.reserve(10);
    for (const std::string& id : PCASupport::SplitList(m_settings.paramIds)) {
        m_paramRefs.emplace_back();
        if (id.empty())
            ReportActionLookupFailure(log, "", nullptr);
        m_paramRefs.back().Connect(connection, id, log, Ids::kConstCaptureParam, "parameter");
    }
    if (!m_settings.ioFilesCollectionId.empty()) {
        if (!m_ioFiles.Connect(connection, m_settings.ioFilesCollectionId, log, Ids::kCollection, "collection"))
            connection.GetObject((m_settings.ioFilesCollectionId + "[].path").c_str());
    }
    if (!m_settings.resultsCollectionId.empty()) {
        if (!m_results.Connect(connection, m_settings.resultsCollectionId, log, Ids::kCollection, "collection"))
            for (const char* member : {"[].name", "[].x", "[].y"})
                connection.GetObject((m_settings.resultsCollectionId + member).c_str());
    }
    return m_property.IsConnected();
}

void CPCAnalyzeAction::Disconnect()
{
    m_property.Reset();
    m_wildcardsString.Reset();
    m_resultsString.Reset();
    m_accuracyParam.Reset();
    m_currentFilePathString.Reset();
    m_results.Reset();
    m_ioFiles.Reset();
    m_paramRefs.clear();
    m_params.clear();
}

bool CPCAnalyzeAction::MatchesWildcards(const std::string& path) const
{
    for (const std::string& pattern : PCASupport::SplitList(m_settings.wildcards))
        if (Velk::CoreUtilities::WildcardMatch(path.c_str(), pattern.c_str(), false))
            return true;
    return false;
}

void CPCAnalyzeAction::Execute()
{
    bool present = AllPresentOrTell(GetRunLog(), "PCAnalyze", m_property, m_wildcardsString, m_ioFiles);
    for (const auto& param : m_paramRefs)
        present = param.IsPresentOrTell(GetRunLog(), "PCAnalyze") && present;
    if (!present || !m_property)
        return;
    // The parameters as they are for this run (the walk reads them per file).
    m_params.clear();
    for (const auto& param : m_paramRefs)
        m_params.push_back(param);
    CPCAModel& model = m_analysis.GetModel();
    model.Clear();
    if (m_params.size() > size_t(CPCAModel::kMaxVariables)) {
        if (Velk::Core::IMessageLog* log = GetMessageLog())
            log->Log(0, "PCAnalyze: too many parameters (at most 1024).", 0);
        return;
    }
    const int variables = int(m_params.size());
    model.SetVariableCount(variables);
    for (auto* list : {&m_acceptedNames, &m_acceptedPaths, &m_acceptedFullPaths}) {
        list->clear();
        list->reserve(30);
    }
    m_rows.clear();
    m_tooManyReported = false;
    if (m_wildcardsString)
        m_settings.wildcards = Normalized(Velk::CoreUtilities::NonNull(m_wildcardsString->GetValue()));

    m_readable = m_folders.Readable(GetSkinFolder(), GetAuthority());
    m_refusal.clear();
    m_entries = 0;
    if (m_ioFiles) {
        const int count = m_ioFiles->GetCount();
        for (int i = 0; i < count && m_refusal.empty(); ++i) {
            auto* path = Member<IConstCaptureString>(*m_ioFiles, i, "path", Ids::kConstCaptureString);
            if (path)
                AnalyseFile(nullptr, Normalized(Velk::CoreUtilities::NonNull(path->GetValue())), -1);
        }
    } else {
        for (int i = 0; i < m_roots.GetCount() && m_refusal.empty(); ++i)
            WalkRoot(m_roots.GetPath(i));
    }
    // A refused folder or file publishes nothing: what the skin showed stays.
    if (!m_refusal.empty()) {
        if (Velk::Core::IMessageLog* log = GetModelLog() ? GetModelLog() : GetMessageLog())
            log->Log(0, ("PCAnalyze: " + m_refusal).c_str(), 0);
        m_rows.clear();
        for (auto* list : {&m_acceptedNames, &m_acceptedPaths, &m_acceptedFullPaths})
            list->clear();
        return;
    }

    const Eigen::Index observations = Eigen::Index(m_acceptedNames.size());
    if (observations > 0 && variables > 0)
        model.GetWritableData() =
            Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(
                m_rows.data(), observations, variables);
    m_rows.clear();
    m_rows.shrink_to_fit();
    model.Decompose();
    m_analysis.BuildMap();
    m_property->SetValue(m_analysis);
    Publish();
    for (auto* list : {&m_acceptedNames, &m_acceptedPaths, &m_acceptedFullPaths})
        list->clear();
}

void CPCAnalyzeAction::Publish()
{
    const CPCAModel& model = m_analysis.GetModel();
    if (m_accuracyParam)
        SetCaptured(*m_accuracyParam, PCASupport::FromPosition(m_accuracyParam->GetInfo(), model.GetAccuracy()));
    const int m = model.GetVariableCount();
    const Eigen::MatrixXd coordinates = model.GetNormalizedCoordinates();
    const bool plane = m >= 2 && coordinates.rows() > 0 && coordinates.cols() == m;
    const int count = plane ? int(coordinates.rows()) : 0;
    if (m_resultsString) {
        std::string text;
        text.reserve(size_t(count) * 50);
        for (int i = 0; i < count; ++i)
            text += m_acceptedNames[size_t(i)] + ";" + FixedNumber(coordinates(i, m - 1)) + ";" +
                    FixedNumber(coordinates(i, m - 2)) + "\n";
        SetCaptured(*m_resultsString, text.c_str());
    }
    if (m_results) {
        m_results->SetCount(count);
        // Looked up at each item: what a written value runs may take it away.
        for (int i = 0; i < count && m_results; ++i) {
            if (auto* name = Member<ICaptureString>(*m_results, i, "name", Ids::kCaptureString))
                SetCaptured(*name, m_acceptedNames[size_t(i)].c_str());
            if (auto* x = m_results ? Member<ICaptureParam>(*m_results, i, "x", Ids::kCaptureParam) : nullptr)
                SetCaptured(*x, coordinates(i, m - 1));
            if (auto* y = m_results ? Member<ICaptureParam>(*m_results, i, "y", Ids::kCaptureParam) : nullptr)
                SetCaptured(*y, coordinates(i, m - 2));
        }
    }
    if (m_currentFilePathString) {
        m_currentFilePathString->BeginCapture();
        for (const std::string& path : m_acceptedFullPaths)
            if (ICaptureString* current = m_currentFilePathString)
                current->SetValue(path.c_str());
        if (ICaptureString* current = m_currentFilePathString)
            current->EndCapture();
    }
    // The files collection loses the files that were not accepted.
    if (m_ioFiles && m_ioFiles->GetCount() != int(m_acceptedPaths.size())) {
        m_ioFiles->SetCount(int(m_acceptedPaths.size()));
        for (size_t i = 0; i < m_acceptedPaths.size() && m_ioFiles; ++i)
            if (auto* path = Member<ICaptureString>(*m_ioFiles, int(i), "path", Ids::kCaptureString))
                SetCaptured(*path, m_acceptedPaths[i].c_str());
    }
}

void CPCAnalyzeAction::Refuse(const std::string& path, int error)
{
    const char* reason = error == ELOOP                         ? "it is reached through a link"
                         : error == ENOTDIR                     ? "it is reached through a link or is no folder"
                         : error == EACCES || error == EXDEV    ? "it is outside the folders a skin may read"
                                                                : "it cannot be read";
    m_refusal = "'" + Velk::System::PrintablePath(path) + "' is not analysed: " + reason + ".";
}

void CPCAnalyzeAction::WalkRoot(const std::string& root)
{
    if (root.empty())
        return;
    if (!Velk::System::IsAcceptablePathText(root)) {
        Refuse(root, EACCES);
        return;
    }
    const int folder = Velk::System::OpenConfinedFolder(root, std::string(), m_readable);
    if (folder < 0) {
        // A missing folder has nothing to analyse.
        if (Velk::System::IsConfinementRefusal(errno))
            Refuse(root, errno);
        return;
    }
    WalkFolder(folder, root, std::string(), 0);
    ::close(folder);
}

void CPCAnalyzeAction::WalkFolder(int folder, const std::string& root, const std::string& relative, int depth)
{
    // One entry past what the budget leaves is enough to refuse the tree.
    const size_t room = ContentBudgets::kMaxScanEntries - std::min(m_entries, ContentBudgets::kMaxScanEntries) + 1;
    const std::vector<Velk::System::SFolderEntry> entries = Velk::System::ListOpenedFolder(folder, room);
    m_entries += entries.size();
    if (m_entries > ContentBudgets::kMaxScanEntries) {
        m_refusal = "'" + Velk::System::PrintablePath(root) + "' is not analysed: it holds more than " +
                    std::to_string(ContentBudgets::kMaxScanEntries) + " entries.";
        return;
    }
    for (const Velk::System::SFolderEntry& entry : entries) {
        if (!m_refusal.empty())
            return;
        // Links are neither read nor walked into: they may lead anywhere.
        if (entry.isLink)
            continue;
        const std::string path = Join(relative, entry.name);
        if (!entry.isDirectory) {
            AnalyseFile(&root, path, folder, entry.name);
            continue;
        }
        if (depth >= kMaxDepth)
            continue;
        const int child = ::openat(folder, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0) {
            WalkFolder(child, root, path, depth + 1);
            ::close(child);
        }
    }
}

void CPCAnalyzeAction::AnalyseFile(const std::string* root, const std::string& path, int folder,
                                   const std::string& name)
{
    if (!m_settings.wildcards.empty() && !MatchesWildcards(path))
        return;
    if (m_settings.paramPaths.empty())
        return;
    if (m_acceptedNames.size() >= kMaxFiles) {
        if (!m_tooManyReported && GetMessageLog())
            GetMessageLog()->Log(0, "PCAnalyze: too many files; only the first 100000 are analysed.", 0);
        m_tooManyReported = true;
        return;
    }
    std::string fullPath;
    int file = -1;
    if (root) {
        fullPath = Join(*root, path);
        file = ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    } else {
        Velk::Core::CCharString resolved(path.c_str());
        m_roots.ResolvePath(resolved, true);
        fullPath = resolved.GetString();
        // Only below the folders a skin may read, with no link on the way.
        if (!Velk::System::IsAcceptablePathText(fullPath)) {
            Refuse(fullPath, EACCES);
            return;
        }
        file = Velk::System::OpenConfinedFile(fullPath, std::string(), m_readable, O_RDONLY | O_NONBLOCK | O_NOCTTY);
        if (file < 0 && Velk::System::IsConfinementRefusal(errno)) {
            Refuse(fullPath, errno);
            return;
        }
    }
    std::string text;
    if (file < 0 || !Velk::System::ReadWholeFile(file, text, kMaxFileBytes))
        return;
    // Files it analyses are presets and states: a file refused for a value
    // too long is left out as a malformed one is.
    tinyxml2::XMLDocument document;
    if (!Velk::Serialization::ParseXmlContent(document, text.data(), text.size(), Velk::Serialization::kXmlDataLimits,
                                              nullptr, nullptr) ||
        !document.RootElement())
        return;
    const std::vector<std::string> items = PCASupport::SplitList(m_settings.paramPaths);
    std::vector<double> values;
    values.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].empty())
            continue;
        const tinyxml2::XMLElement* element = document.RootElement();
        const char* text = nullptr;
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t slash; (slash = items[i].find('/', start)) != std::string::npos; start = slash + 1)
            parts.push_back(items[i].substr(start, slash - start));
        const std::string attribute = items[i].substr(start);
        for (const std::string& part : parts) {
            element = element->FirstChildElement(part.c_str());
            if (!element)
                break;
        }
        if (element)
            text = element->Attribute(attribute.c_str());
        const Velk::Runtime::ModelInterfaces::IConstCaptureParam* param =
            i < m_params.size() ? m_params[i] : nullptr;
        double value = text ? LeadingNumber(text) : (param ? param->GetInfo().GetDefault() : 0.0);
        if (param)
            value = PCASupport::ToPosition(param->GetInfo(), value);
        // Earlier empty items take this same value.
        values.resize(i + 1, value);
    }
    const int variables = m_analysis.GetModel().GetVariableCount();
    if (values.size() != items.size() || int(values.size()) != variables)
        return;
    for (double value : values)
        if (!std::isfinite(value))
            return;
    m_rows.insert(m_rows.end(), values.begin(), values.end());
    m_acceptedNames.push_back(BaseName(path));
    m_acceptedPaths.push_back(path);
    if (m_currentFilePathString.IsConnected())
        m_acceptedFullPaths.push_back(fullPath);
}

ICustomAction* CPCAnalyzeActionFactory::CreateAction(const Velk::Containers::IConstNamedAttributes& attributes)
{
    CPCAnalyzeAction::SSettings settings;
    settings.resultsStringId = Attribute(attributes, "results_string_id");
    settings.ioFilesCollectionId = Attribute(attributes, "io_files_collection_id");
    settings.resultsCollectionId = Attribute(attributes, "results_collection_id");
    settings.propertyId = Attribute(attributes, "property_id");
    settings.paramIds = Attribute(attributes, "param_ids");
    settings.paramPaths = Attribute(attributes, "param_paths");
    settings.rootPath = Attribute(attributes, "root_path");
    settings.wildcards = Attribute(attributes, "wildcards");
    settings.wildcardsStringId = Attribute(attributes, "wildcards_string_id");
    settings.accuracyParamId = Attribute(attributes, "accuracy_param_id");
    settings.currentFilePathStringId = Attribute(attributes, "current_file_path_string_id");
    return new CPCAnalyzeAction(std::move(settings));
}

} // namespace Velk::AppEngine::ModelActions
