#pragma once

#include "appengine/parser/IParsedTemplate.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/containers/CCharString.h"
#include "core/serialization/ISerialize.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Velk::AppEngine {

class CParsedTemplateNodeInstance;

// One recorded element with its recorded children.
class CTemplateNode : public virtual Velk::Serialization::ISerializable
{
public:
    // Deepest tree a node reads back from a stream.
    static constexpr int kMaxDepth = 256;

    CTemplateNode() = default;
    CTemplateNode(const char* name, const Velk::Containers::IConstNamedAttributes* attributes);
    // Name, attributes, marker flag and every child; no live instance.
    CTemplateNode(const CTemplateNode& other);
    CTemplateNode& operator=(const CTemplateNode&) = delete;
    ~CTemplateNode() override;

    // Null when the replay of this node finished at once; otherwise the
    // pending instance (owned by the caller). A marker node stops the replay.
    virtual CParsedTemplateNodeInstance* CreateInstance(const Velk::Containers::IConstNamedAttributes& parameters,
                                                        IParserElementHandler* receiver);

    const char* GetName() const { return m_name.GetString(); }
    const Velk::Containers::CNamedAttributes& GetAttributes() const { return m_attributes; }
    Velk::Containers::CNamedAttributes& GetAttributes() { return m_attributes; }
    // Where the element was read (0: not known).
    int GetLine() const { return m_line; }
    void SetLine(int line) { m_line = line; }
    // The line of the element this thread replays now (0: none).
    static int GetReplayedLine();
    bool IsContentNode() const { return m_contentNode; }
    void SetContentNode(bool content) { m_contentNode = content; }
    size_t GetChildCount() const { return m_children.size(); }
    CTemplateNode* GetChild(size_t index) const { return m_children[index].get(); }
    // Takes the child.
    void AddChild(CTemplateNode* child) { m_children.emplace_back(child); }

    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

protected:
    bool DeSerializeAt(const Velk::Serialization::IReadDataStream& stream, int depth);

    Velk::Core::CCharString m_name;
    Velk::Containers::CNamedAttributes m_attributes;
    std::vector<std::unique_ptr<CTemplateNode>> m_children;
    bool m_contentNode = false;
    int m_line = 0;
    int m_liveInstances = 0;

    friend class CParsedTemplateRootNodeInstance;
    friend class CTemplateChildReader;
};

// The root of a named tree: its attributes are the parameter defaults.
class CTemplateRootNode : public CTemplateNode, public virtual IParsedTemplate
{
public:
    using CTemplateNode::CTemplateNode;
    CTemplateRootNode(const CTemplateRootNode& other) : CTemplateNode(other) {}

    IParsedTemplateInstance* CreateInstance(const Velk::Containers::IConstNamedAttributes* parameters,
                                            IParserElementHandler* receiver) override;
    int GetInstanceCount() const override { return m_liveInstances; }
    using CTemplateNode::CreateInstance;
};

// Replay state of one ordinary node.
class CParsedTemplateNodeInstance
{
public:
    CParsedTemplateNodeInstance(IParserElementHandler* receiver, CTemplateNode* node)
        : m_receiver(receiver), m_node(node) {}
    CParsedTemplateNodeInstance(const CParsedTemplateNodeInstance&) = delete;
    CParsedTemplateNodeInstance& operator=(const CParsedTemplateNodeInstance&) = delete;
    virtual ~CParsedTemplateNodeInstance();
    // True when the node's end has been replayed.
    virtual bool Step(const Velk::Containers::IConstNamedAttributes& parameters);

protected:
    // Replays the remaining children; false when one stays pending.
    bool StepChildren(const Velk::Containers::IConstNamedAttributes& parameters);

    IParserElementHandler* m_receiver;
    CTemplateNode* m_node;
    size_t m_next = 0;
    CParsedTemplateNodeInstance* m_pending = nullptr;
    bool m_started = false;
};

// The inner-content marker: the replay waits there once.
class CParsedTemplateContentNodeInstance : public CParsedTemplateNodeInstance
{
public:
    using CParsedTemplateNodeInstance::CParsedTemplateNodeInstance;
    bool Step(const Velk::Containers::IConstNamedAttributes&) override { return true; }
};

class CParsedTemplateRootNodeInstance : public CParsedTemplateNodeInstance, public virtual IParsedTemplateInstance
{
public:
    CParsedTemplateRootNodeInstance(IParserElementHandler* receiver, CTemplateRootNode* root,
                                    const Velk::Containers::IConstNamedAttributes* parameters);
    ~CParsedTemplateRootNodeInstance() override;

    bool Run() override;
    void SubstituteText(const char* text, Velk::Core::CCharString& output) const override;
    const IParsedTemplate* GetTemplate() const override { return m_root; }
    const Velk::Containers::CNamedAttributes& GetParameters() const { return m_parameters; }

private:
    CTemplateRootNode* m_root;
    Velk::Containers::CNamedAttributes m_parameters;
};

} // namespace Velk::AppEngine
