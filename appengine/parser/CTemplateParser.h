#pragma once

#include "appengine/parser/CTemplateNode.h"
#include "appengine/parser/IParsedTemplate.h"
#include "core/containers/CCharString.h"
#include "core/utilities/TCharKeyMap.h"

#include <deque>

namespace Velk::Core {
class IMessageLog;
}

namespace Velk::AppEngine {

// Records elements as trees, named by the "id" of the element that opens a
// definition, and keeps them for replay.
class CTemplateParser
{
public:
    // Elements nested deeper than this inside one definition are not recorded
    // (replays walk the tree recursively).
    static constexpr int kMaxRecordDepth = 256;

    class CTemplatesMap : public virtual IParsedTemplatesMap
    {
    public:
        CTemplatesMap() = default;
        CTemplatesMap(const CTemplatesMap&) = delete;
        CTemplatesMap& operator=(const CTemplatesMap&) = delete;
        ~CTemplatesMap() override { Clear(); }

        IParsedTemplate* Find(const char* name) const override;
        IParsedTemplate* Remove(const char* name) override;
        CTemplateRootNode* FindRoot(const char* name) const;
        // Takes the root; false (root destroyed) when the name is taken.
        bool Insert(const char* name, CTemplateRootNode* root);
        void Clear();
        size_t GetCount() const { return m_map.size(); }
        const Velk::CoreUtilities::TCharKeyMap<CTemplateRootNode*>& GetMap() const { return m_map; }

        bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
        bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    private:
        Velk::CoreUtilities::TCharKeyMap<CTemplateRootNode*> m_map;
    };

    CTemplateParser(const char* directiveName, const char* markerName, Velk::Core::IMessageLog* log);
    CTemplateParser(const CTemplateParser&) = delete;
    CTemplateParser& operator=(const CTemplateParser&) = delete;
    virtual ~CTemplateParser() = default;

    virtual bool BeginDefinition(const Velk::Containers::IConstNamedAttributes& attributes);
    virtual bool EndDefinition();
    // line: where the element starts in its file, told again when it is
    // replayed outside any file (0: not known).
    virtual void RecordStart(const char* name, const Velk::Containers::IConstNamedAttributes* attributes, int line = 0);
    virtual void RecordEnd(const char* name);
    virtual bool AddTemplate(const char* name, const Velk::Containers::IConstNamedAttributes& attributes);

    void Clear();
    // Clear, then deep copies of the other's templates.
    void CopyFrom(const CTemplateParser& other);

    CTemplatesMap& GetTemplates() { return m_templates; }
    const CTemplatesMap& GetTemplates() const { return m_templates; }
    size_t GetOpenNodeCount() const { return m_open.size(); }
    int GetNestingCount() const { return m_nesting; }
    // Whether elements were left out of a definition for nesting too deep
    // since the last call; clears the flag.
    bool TakeTruncated();

private:
    CTemplatesMap m_templates;
    Velk::Core::IMessageLog* m_log;
    std::deque<CTemplateNode*> m_open;
    Velk::Core::CCharString m_directiveName;
    Velk::Core::CCharString m_markerName;
    bool m_markerUsed = false;
    int m_nesting = 0;
    int m_dropped = 0;
    bool m_truncated = false;
};

} // namespace Velk::AppEngine
