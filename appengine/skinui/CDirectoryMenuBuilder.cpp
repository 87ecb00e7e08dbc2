#include "appengine/skinui/CDirectoryMenuBuilder.h"

#include "core/attributes/INamedAttributes.h"
#include "core/events/CEventProvider.h"
#include "core/events/TArgCommand.h"
#include "core/events/TArgCommandWrapper.h"
#include "core/files/CFilePath.h"
#include "core/files/CSortedDirectoryWalker.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/objects/IParamInfo.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string>

namespace Velk::AppEngine {

using Velk::Core::CCharString;
using Velk::System::CFilePath;

namespace {

std::vector<std::string> Split(const char* text)
{
    std::vector<std::string> items;
    if (!text)
        return items;
    std::string item;
    for (const char* c = text;; ++c) {
        if (*c == ';' || *c == 0) {
            items.push_back(item);
            item.clear();
            if (*c == 0)
                break;
        } else {
            item += *c;
        }
    }
    return items;
}

std::string Normalized(const std::string& path)
{
    CFilePath normalised(path.c_str());
    normalised.Normalize();
    return normalised.GetString() ? normalised.GetString() : "";
}

// "*." becomes "." in each item.
std::string FileType(std::string item)
{
    for (size_t at = item.find("*."); at != std::string::npos; at = item.find("*.", at))
        item.replace(at, 2, ".");
    return item;
}

// The file types of the attribute in order; empty: every file.
std::vector<std::string> FileTypes(const char* text)
{
    std::vector<std::string> types;
    for (const std::string& item : Split(text)) {
        const std::string type = FileType(item);
        if (type == ".*")
            return {};
        types.push_back(type);
    }
    return types;
}

// A parameter value as a row: truncated; NaN and values past the int range
// are no row.
int ToRow(double value)
{
    if (!std::isfinite(value) || value <= -2147483648.0 || value >= 2147483648.0)
        return -1;
    return int(std::trunc(value));
}

using RowCommand = Velk::Core::TArgCommand<CDirectoryMenuBuilder, int>;

} // namespace

CDirectoryMenuBuilder::CDirectoryMenuBuilder(Velk::GUI::IMenu* menu)
    : m_menu(menu)
    , m_indexListener(this, &CDirectoryMenuBuilder::OnIndexChanged)
    , m_pathListener(this, &CDirectoryMenuBuilder::OnPathChanged)
{
}

CDirectoryMenuBuilder::~CDirectoryMenuBuilder()
{
    m_recorded.Clear(true);
}

void CDirectoryMenuBuilder::ReadAttributes(const Velk::Containers::IConstNamedAttributes& attributes)
{
    for (const std::string& folder : Split(attributes.GetValue("directories"))) {
        // An empty item would list the working folder.
        const std::string normalised = Normalized(folder);
        if (!normalised.empty())
            m_folders.emplace_back(normalised.c_str());
    }
    if (const char* types = attributes.GetValue("file_types")) {
        m_fileTypes.clear();
        for (const std::string& type : FileTypes(types))
            if (!type.empty())
                m_fileTypes.insert(type);
    }
    if (const char* roots = attributes.GetValue("root_path"))
        m_roots.AddPaths(roots, ';');
}

Velk::Core::IEventProvider* CDirectoryMenuBuilder::GetItemSelectedEvent() const
{
    return m_menu ? m_menu->GetChosenEvent() : nullptr;
}

void CDirectoryMenuBuilder::SetPathString(IString* string)
{
    if (m_pathString)
        m_pathString->GetValueChangedEventProvider().RemoveListener(&m_pathListener);
    m_pathString = string;
    OnPathChanged();
    if (m_pathString)
        m_pathString->GetValueChangedEventProvider().AddListener(&m_pathListener);
}

void CDirectoryMenuBuilder::SetIndexParam(IParam* param)
{
    if (m_indexParam)
        m_indexParam->GetValueChangedEventProvider().RemoveListener(&m_indexListener);
    m_indexParam = param;
    if (m_indexParam)
        m_indexParam->GetValueChangedEventProvider().AddListener(&m_indexListener);
}

void CDirectoryMenuBuilder::Disconnect()
{
    SetPathString(nullptr);
    m_nameString = nullptr;
    SetIndexParam(nullptr);
    m_rootIndexParam = nullptr;
}

int CDirectoryMenuBuilder::ReadRootIndex() const
{
    return m_rootIndexParam ? ToRow(m_rootIndexParam->GetValue()) : -1;
}

void CDirectoryMenuBuilder::Refresh()
{
    std::string remembered;
    if (m_currentRow >= 0 && size_t(m_currentRow) < m_items.size())
        remembered = m_items[size_t(m_currentRow)].path.GetString();
    else
        m_currentRow = -1;
    if (m_pathString) {
        const char* value = m_pathString->GetValue();
        remembered = Normalized(value ? value : "");
    }
    const int previous = m_currentRow;

    // Every refresh starts from nothing.
    if (m_menu)
        m_menu->Clear(false);
    m_recorded.ForgetReplay();
    m_items.clear();
    m_walked.clear();
    if (m_subItemsFirst && m_menu)
        m_recorded.Replay(*m_menu);
    m_entriesLeft = kMaxEntries;
    for (const CCharString& folder : m_folders) {
        struct stat st{};
        if (!m_menu || m_entriesLeft <= 0 || stat(folder.GetString(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        // A folder named twice is listed twice, as named; inside one tree a
        // folder reached again through a link is skipped.
        m_walked.clear();
        m_walked.insert({st.st_dev, st.st_ino});
        Chain chain;
        Walk(folder, *m_menu, chain);
    }
    if (m_indexParam)
        if (auto* info = dynamic_cast<Velk::DataModel::Objects::IParamInfo*>(
                const_cast<Velk::DataModel::Objects::IConstParamInfo*>(&m_indexParam->GetInfo())))
            info->SetMax(double(m_items.size()) - 1.0);

    const int found = Find(remembered.c_str(), ReadRootIndex());
    if (found == previous) {
        m_currentRow = -1;
        UpdateTicks(found);
    } else {
        Select(found);
    }
    if (!m_subItemsFirst && m_menu)
        m_recorded.Replay(*m_menu);
}

void CDirectoryMenuBuilder::Walk(const CCharString& folder, Velk::GUI::IMenu& menu, Chain& chain)
{
    // Sub-folders first, then files, each in the walker's order.
    Velk::System::CSortedDirectoryWalker folders(folder.GetString(), 1);
    for (folders.Start(); !folders.IsDone() && m_entriesLeft > 0; folders.Next()) {
        const char* name = folders.GetValue();
        if (!folders.IsDirectory() || !name || !std::strcmp(name, ".") || !std::strcmp(name, ".."))
            continue;
        CFilePath path(folder);
        path.Append(name);
        struct stat st{};
        if (stat(path.GetString(), &st) != 0 || !m_walked.insert({st.st_dev, st.st_ino}).second)
            continue;
        --m_entriesLeft;
        auto* sub = new Velk::GUI::CMenu(name);
        const int index = menu.AddSubMenu(sub, true);
        if (int(chain.size()) + 1 < kMaxDepth) {
            chain.emplace_back(&menu, index);
            Walk(path, *sub, chain);
            chain.pop_back();
        }
    }
    for (folders.Start(); !folders.IsDone() && m_entriesLeft > 0; folders.Next()) {
        const char* fileName = folders.GetValue();
        if (folders.IsDirectory() || !fileName)
            continue;
        const char* dot = std::strrchr(fileName, '.');
        const std::string extension = dot ? dot : "";
        if (!m_fileTypes.empty() && !m_fileTypes.count(extension))
            continue;
        const std::string name(fileName, dot ? size_t(dot - fileName) : std::strlen(fileName));
        if (name.empty())
            continue;
        --m_entriesLeft;
        CFilePath full(folder);
        full.Append(fileName);
        SFileRecord record;
        CCharString relative(full);
        record.rootIndex = m_roots.FindContainingFolder(relative);
        record.path = relative;
        record.name = name.c_str();
        const int row = int(m_items.size());
        auto* action = new Velk::DataModel::Objects::CAction(
            new Velk::Core::TArgCommandWrapper<RowCommand>(RowCommand(this, &CDirectoryMenuBuilder::Select), row),
            true);
        action->GetWritableInfo().SetName(name.c_str());
        record.menu = &menu;
        record.itemIndex = menu.AddActionItem(action, true, nullptr);
        record.chain = chain;
        m_items.push_back(std::move(record));
    }
}

int CDirectoryMenuBuilder::Find(const char* path, int rootIndex) const
{
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t row = 0; row < m_items.size(); ++row) {
            const SFileRecord& record = m_items[row];
            if (std::strcmp(record.path.GetString() ? record.path.GetString() : "", path ? path : "") == 0 &&
                (rootIndex == -1 || record.rootIndex == rootIndex))
                return int(row);
        }
        if (rootIndex == -1)
            break;
        rootIndex = -1;
    }
    return -1;
}

void CDirectoryMenuBuilder::Select(int row)
{
    if (row >= 0 && size_t(row) < m_items.size()) {
        const SFileRecord& record = m_items[size_t(row)];
        m_writing = true;
        if (m_rootIndexParam) {
            m_rootIndexParam->BeginCapture();
            m_rootIndexParam->SetValue(record.rootIndex);
            m_rootIndexParam->EndCapture();
        }
        if (m_pathString) {
            m_pathString->BeginCapture();
            m_pathString->SetValue(record.path.GetString());
            m_pathString->EndCapture();
        }
        if (m_nameString) {
            m_nameString->BeginCapture();
            m_nameString->SetValue(record.name.GetString());
            m_nameString->EndCapture();
        }
        m_writing = false;
        if (IParam* index = m_indexParam) {
            // Detached, so that the write is not taken for a second choice.
            index->GetValueChangedEventProvider().RemoveListener(&m_indexListener);
            index->BeginCapture();
            index->SetValue(row);
            index->EndCapture();
            index->GetValueChangedEventProvider().AddListener(&m_indexListener);
        }
    }
    UpdateTicks(row);
}

void CDirectoryMenuBuilder::TickRow(int row, bool ticked)
{
    if (row < 0 || size_t(row) >= m_items.size())
        return;
    const SFileRecord& record = m_items[size_t(row)];
    if (record.menu && record.itemIndex >= 0)
        record.menu->SetItemChecked(record.itemIndex, ticked);
    for (const auto& [menu, index] : record.chain)
        if (menu && index >= 0)
            menu->SetItemChecked(index, ticked);
}

void CDirectoryMenuBuilder::UpdateTicks(int row)
{
    if (!m_showTicks || row == m_currentRow)
        return;
    TickRow(m_currentRow, false);
    TickRow(row, true);
    m_currentRow = row;
}

void CDirectoryMenuBuilder::OnIndexChanged()
{
    if (!m_indexParam)
        return;
    const int row = ToRow(m_indexParam->GetValue());
    if (row < 0 || size_t(row) >= m_items.size())
        return;
    Select(row);
    if (auto* events = dynamic_cast<Velk::Core::CEventProvider*>(GetItemSelectedEvent()))
        events->Notify();
}

void CDirectoryMenuBuilder::OnPathChanged()
{
    if (!m_pathString || m_writing)
        return;
    const char* value = m_pathString->GetValue();
    const std::string path = Normalized(value ? value : "");
    const bool current = m_currentRow >= 0 && size_t(m_currentRow) < m_items.size();
    if (current && path == m_items[size_t(m_currentRow)].path.GetString())
        return;
    Select(Find(path.c_str(), ReadRootIndex()));
}

Velk::Core::CCharString GetDirectoryMenuKey(const Velk::Containers::IConstNamedAttributes& attributes)
{
    std::string key = "directories=[";
    for (const std::string& folder : Split(attributes.GetValue("directories")))
        key += Normalized(folder);
    key += "]-filetypes=[";
    for (const std::string& type : FileTypes(attributes.GetValue("file_types")))
        key += type;
    key += "]-root_path=[";
    for (const std::string& root : Split(attributes.GetValue("root_path")))
        if (!root.empty())
            key += Normalized(root);
    key += "]";
    return CCharString(key.c_str());
}

} // namespace Velk::AppEngine
