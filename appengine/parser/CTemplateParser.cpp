#include "appengine/parser/CTemplateParser.h"

#include "core/serialization/IMessageLog.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"
#include "core/utilities/StringFunctions.h"

#include <memory>
#include <string>
#include <vector>

namespace Velk::AppEngine {

namespace {

std::string ItemName(size_t index)
{
    return "item" + std::to_string(index);
}

class CItemWriter : public virtual Velk::Serialization::ISerialize
{
public:
    CItemWriter(const char* name, const CTemplateRootNode& root) : m_name(name), m_root(root) {}
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        const bool named = stream.WriteString("name", m_name);
        return stream.WriteObject("value", m_root) && named;
    }

private:
    const char* m_name;
    const CTemplateRootNode& m_root;
};

class CItemReader : public virtual Velk::Serialization::IDeSerialize
{
public:
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
    {
        char* name = nullptr;
        if (!stream.ReadString("name", &name))
            return false;
        m_name.reset(name);
        root = std::make_unique<CTemplateRootNode>();
        return stream.ReadObject("value", *root);
    }
    std::unique_ptr<char[]> m_name;
    std::unique_ptr<CTemplateRootNode> root;
};

} // namespace

// ------------------------------------------------------------ templates map

IParsedTemplate* CTemplateParser::CTemplatesMap::Find(const char* name) const
{
    return FindRoot(name);
}

CTemplateRootNode* CTemplateParser::CTemplatesMap::FindRoot(const char* name) const
{
    auto found = m_map.find(name);
    return found == m_map.end() ? nullptr : found->second;
}

IParsedTemplate* CTemplateParser::CTemplatesMap::Remove(const char* name)
{
    auto found = m_map.find(name);
    if (found == m_map.end())
        return nullptr;
    CTemplateRootNode* root = found->second;
    m_map.erase(found);
    return root;
}

bool CTemplateParser::CTemplatesMap::Insert(const char* name, CTemplateRootNode* root)
{
    std::unique_ptr<CTemplateRootNode> owned(root);
    if (!Velk::CoreUtilities::InsertCharKeyCopy(m_map, name, owned.get()).second)
        return false;
    owned.release();
    return true;
}

void CTemplateParser::CTemplatesMap::Clear()
{
    for (auto& entry : m_map)
        delete entry.second;
    m_map.clear();
}

bool CTemplateParser::CTemplatesMap::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("itemsCount", int(m_map.size()));
    size_t index = 0;
    for (const auto& entry : m_map) {
        const CItemWriter item(entry.first, *entry.second);
        ok = stream.WriteObject(ItemName(index++).c_str(), item) && ok;
    }
    return ok;
}

bool CTemplateParser::CTemplatesMap::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    int count = 0;
    if (!stream.ReadInt("itemsCount", count) || count < 0)
        return false;
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        CItemReader item;
        if (!stream.ReadObject(ItemName(size_t(i)).c_str(), item)) {
            ok = false;
            continue;
        }
        Insert(item.m_name.get(), item.root.release());
    }
    return ok;
}

// ---------------------------------------------------------------- recorder

CTemplateParser::CTemplateParser(const char* directiveName, const char* markerName, Velk::Core::IMessageLog* log)
    : m_log(log)
    , m_directiveName(directiveName)
    , m_markerName(markerName)
{
}

bool CTemplateParser::BeginDefinition(const Velk::Containers::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (!id) {
        if (m_log)
            m_log->Log(0, "id attribute missing in template definition.", 0);
        return !m_log;
    }
    const std::string name(id);
    if (!AddTemplate(name.c_str(), attributes)) {
        if (m_log)
            m_log->Log(0, ("'" + name + "': template already defined.").c_str(), 0);
        return false;
    }
    return true;
}

bool CTemplateParser::AddTemplate(const char* name, const Velk::Containers::IConstNamedAttributes& attributes)
{
    auto root = std::make_unique<CTemplateRootNode>(name, &attributes);
    root->GetAttributes().Remove("id");
    CTemplateRootNode* kept = root.get();
    if (!m_templates.Insert(name, root.release()))
        return false;
    m_open.push_back(kept);
    m_dropped = 0;
    return true;
}

bool CTemplateParser::EndDefinition()
{
    if (!m_open.empty())
        m_open.pop_back();
    m_markerUsed = false;
    return true;
}

void CTemplateParser::RecordStart(const char* name, const Velk::Containers::IConstNamedAttributes* attributes, int line)
{
    const bool directive = Velk::CoreUtilities::StringEquals(name, m_directiveName.GetString());
    if (directive)
        ++m_nesting;
    if (m_open.empty())
        return;
    if (m_dropped > 0 || m_open.size() > size_t(kMaxRecordDepth)) {
        ++m_dropped;
        m_truncated = true;
        return;
    }
    auto node = std::make_unique<CTemplateNode>(name, attributes);
    node->SetLine(line);
    if (!m_markerName.IsEmpty() && m_nesting == 0 && Velk::CoreUtilities::StringEquals(name, m_markerName)) {
        if (!m_markerUsed || !m_log) {
            node->SetContentNode(true);
            m_markerUsed = true;
        } else {
            m_log->Log(1, (std::string(m_markerName.GetString()) + ": cannot be used multiple times within a TEMPLATE")
                              .c_str(),
                       0);
        }
    }
    CTemplateNode* kept = node.get();
    m_open.back()->AddChild(node.release());
    m_open.push_back(kept);
}

void CTemplateParser::RecordEnd(const char* name)
{
    if (m_dropped > 0)
        --m_dropped;
    else if (!m_open.empty())
        m_open.pop_back();
    if (Velk::CoreUtilities::StringEquals(name, m_directiveName.GetString()))
        --m_nesting;
}

void CTemplateParser::Clear()
{
    m_templates.Clear();
    m_open.clear();
    m_nesting = 0;
    m_markerUsed = false;
    m_dropped = 0;
}

void CTemplateParser::CopyFrom(const CTemplateParser& other)
{
    Clear();
    for (const auto& entry : other.m_templates.GetMap())
        m_templates.Insert(entry.first, new CTemplateRootNode(*entry.second));
}

bool CTemplateParser::TakeTruncated()
{
    const bool truncated = m_truncated;
    m_truncated = false;
    return truncated;
}

} // namespace Velk::AppEngine
