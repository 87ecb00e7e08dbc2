#include "appengine/parser/CTemplateNode.h"

#include "appengine/parser/IParserElementHandler.h"
#include "appengine/parser/SubstituteNames.h"
#include "core/containers/IConstValueIterator.h"
#include "core/serialization/CNamedAttributesSerializer.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

#include <memory>
#include <string>

namespace Velk::AppEngine {

namespace {

std::string ChildName(size_t index)
{
    return "child" + std::to_string(index);
}

thread_local int t_replayedLine = 0;

// Tells the element's line while its start or end is replayed.
class CReplayedLine
{
public:
    explicit CReplayedLine(int line) : m_previous(t_replayedLine) { t_replayedLine = line; }
    ~CReplayedLine() { t_replayedLine = m_previous; }
    CReplayedLine(const CReplayedLine&) = delete;
    CReplayedLine& operator=(const CReplayedLine&) = delete;

private:
    int m_previous;
};

} // namespace

// Reads one child at a depth below its parent.
class CTemplateChildReader : public virtual Velk::Serialization::IDeSerialize
{
public:
    CTemplateChildReader(CTemplateNode& node, int depth) : m_node(node), m_depth(depth) {}
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
    {
        return m_node.DeSerializeAt(stream, m_depth);
    }

private:
    CTemplateNode& m_node;
    int m_depth;
};

CTemplateNode::CTemplateNode(const char* name, const Velk::Containers::IConstNamedAttributes* attributes)
    : m_name(name)
{
    if (attributes)
        m_attributes = *attributes;
}

CTemplateNode::CTemplateNode(const CTemplateNode& other)
    : m_name(other.m_name)
    , m_attributes(other.m_attributes)
    , m_contentNode(other.m_contentNode)
    , m_line(other.m_line)
{
    m_children.reserve(other.m_children.size());
    for (const auto& child : other.m_children)
        m_children.emplace_back(new CTemplateNode(*child));
}

CTemplateNode::~CTemplateNode() = default;

CParsedTemplateNodeInstance* CTemplateNode::CreateInstance(const Velk::Containers::IConstNamedAttributes& parameters,
                                                           IParserElementHandler* receiver)
{
    if (m_contentNode)
        return new CParsedTemplateContentNodeInstance(receiver, this);
    auto instance = std::make_unique<CParsedTemplateNodeInstance>(receiver, this);
    if (instance->Step(parameters))
        return nullptr;
    return instance.release();
}

bool CTemplateNode::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    const Velk::Serialization::CNamedAttributesSerializer attributes(&m_attributes);
    bool ok = stream.WriteString("name", m_name.GetString());
    ok = stream.WriteBool("contentNode", m_contentNode) && ok;
    ok = stream.WriteObject("attributes", attributes) && ok;
    ok = stream.WriteInt("childrenCount", int(m_children.size())) && ok;
    for (size_t i = 0; i < m_children.size(); ++i)
        ok = stream.WriteObject(ChildName(i).c_str(), *m_children[i]) && ok;
    return ok;
}

bool CTemplateNode::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    return DeSerializeAt(stream, 0);
}

bool CTemplateNode::DeSerializeAt(const Velk::Serialization::IReadDataStream& stream, int depth)
{
    if (depth > kMaxDepth)
        return false;
    char* name = nullptr;
    bool content = false;
    int count = 0;
    Velk::Containers::CNamedAttributes attributes;
    Velk::Serialization::CNamedAttributesDeSerializer attributesReader(&attributes);
    if (!stream.ReadString("name", &name))
        return false;
    const std::unique_ptr<char[]> ownedName(name);
    if (!stream.ReadBool("contentNode", content) || !stream.ReadObject("attributes", attributesReader) ||
        !stream.ReadInt("childrenCount", count) || count < 0)
        return false;
    m_name = name;
    m_contentNode = content;
    m_attributes = attributes;
    m_children.clear();
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        auto child = std::make_unique<CTemplateNode>();
        CTemplateChildReader reader(*child, depth + 1);
        if (stream.ReadObject(ChildName(size_t(i)).c_str(), reader))
            m_children.push_back(std::move(child));
        else
            ok = false;
    }
    return ok;
}

IParsedTemplateInstance* CTemplateRootNode::CreateInstance(const Velk::Containers::IConstNamedAttributes* parameters,
                                                           IParserElementHandler* receiver)
{
    return new CParsedTemplateRootNodeInstance(receiver, this, parameters);
}

// --------------------------------------------------------------- instances

CParsedTemplateNodeInstance::~CParsedTemplateNodeInstance()
{
    delete m_pending;
}

bool CParsedTemplateNodeInstance::StepChildren(const Velk::Containers::IConstNamedAttributes& parameters)
{
    if (m_pending) {
        if (!m_pending->Step(parameters))
            return false;
        delete m_pending;
        m_pending = nullptr;
    }
    while (m_next < m_node->GetChildCount()) {
        CTemplateNode* child = m_node->GetChild(m_next++);
        m_pending = child->CreateInstance(parameters, m_receiver);
        if (m_pending)
            return false;
    }
    return true;
}

int CTemplateNode::GetReplayedLine()
{
    return t_replayedLine;
}

bool CParsedTemplateNodeInstance::Step(const Velk::Containers::IConstNamedAttributes& parameters)
{
    if (!m_started) {
        m_started = true;
        Velk::Containers::CNamedAttributes attributes(m_node->GetAttributes());
        SubstituteAttributeValues(parameters, attributes);
        const CReplayedLine line(m_node->GetLine());
        m_receiver->StartElement(m_node->GetName(), &attributes);
    }
    if (!StepChildren(parameters))
        return false;
    const CReplayedLine line(m_node->GetLine());
    m_receiver->EndElement(m_node->GetName());
    return true;
}

CParsedTemplateRootNodeInstance::CParsedTemplateRootNodeInstance(
    IParserElementHandler* receiver, CTemplateRootNode* root, const Velk::Containers::IConstNamedAttributes* parameters)
    : CParsedTemplateNodeInstance(receiver, root)
    , m_root(root)
    , m_parameters(root->GetAttributes())
{
    if (parameters) {
        std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(parameters->GetNames());
        std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> values(parameters->GetValues());
        if (names && values)
            for (names->Start(), values->Start(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
                m_parameters.SetValue(names->GetValue(), values->GetValue());
    }
    ++m_root->m_liveInstances;
}

CParsedTemplateRootNodeInstance::~CParsedTemplateRootNodeInstance()
{
    --m_root->m_liveInstances;
}

bool CParsedTemplateRootNodeInstance::Run()
{
    return StepChildren(m_parameters);
}

void CParsedTemplateRootNodeInstance::SubstituteText(const char* text, Velk::Core::CCharString& output) const
{
    output = text;
    SubstituteNames(m_parameters, output);
}

} // namespace Velk::AppEngine
