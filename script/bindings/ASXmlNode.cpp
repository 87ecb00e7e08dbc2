// "XmlNode": a small XML document model for scripts, parsed and printed with
// tinyxml2.

#include "core/serialization/ParseXmlContent.h"
#include "core/serialization/XmlNames.h"
#include "script/bindings/ScriptLibraries.h"
#include "script/engine/ASCallingConvention.h"
#include "script/engine/CASEngine.h"
#include "script/engine/ScriptAccess.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>
#include <tinyxml2.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace Velk::AngelScriptEngine {

using namespace AngelScript;

namespace {

enum EXmlNodeType
{
    kXmlElement = 0,
    kXmlComment = 1,
    kXmlText = 2,
};

// Where an engine keeps the type of "array<XmlNode@>".
constexpr asPWORD kNodeArrayUserData = 0x564B4158; // "VKAX"

// Script trees can be deeper than parsed ones, or even cyclic: printing
// stops at this depth.
constexpr int kMaxWriteDepth = 1000;

// Files read without an engine limit at hand.
constexpr size_t kMaxFileBytes = size_t(64) << 20;

struct CXmlNode
{
    int type = kXmlElement;
    std::string name;
    CScriptDictionary* attributes = nullptr;
    CScriptArray* childNodes = nullptr;
    std::atomic<int> refCount {1};

    explicit CXmlNode(asIScriptEngine* engine)
        : attributes(CScriptDictionary::Create(engine))
        , childNodes(CScriptArray::Create(static_cast<asITypeInfo*>(engine->GetUserData(kNodeArrayUserData))))
    {
    }
    CXmlNode(const CXmlNode&) = delete;
    CXmlNode& operator=(const CXmlNode&) = delete;
    ~CXmlNode()
    {
        if (attributes)
            attributes->Release();
        if (childNodes)
            childNodes->Release();
    }

    void AddRef() { ++refCount; }
    void Release()
    {
        if (--refCount == 0)
            Destroy(this);
    }

    // Deleting a node releases its children, whose deletion releases theirs:
    // nodes are deleted from a list so that a deep tree does not recurse.
    static void Destroy(CXmlNode* node)
    {
        // Initial-exec: the module is opened with dlopen, and the leak checker
        // of a sanitized process crashed at exit on its dynamic TLS block.
        thread_local std::vector<CXmlNode*>* pending __attribute__((tls_model("initial-exec"))) = nullptr;
        if (pending) {
            pending->push_back(node);
            return;
        }
        std::vector<CXmlNode*> list {node};
        pending = &list;
        while (!list.empty()) {
            CXmlNode* next = list.back();
            list.pop_back();
            delete next;
        }
        pending = nullptr;
    }

    CXmlNode* ChildAt(asUINT index) const
    {
        return *static_cast<CXmlNode**>(childNodes->At(index));
    }
};

void NodeFactory(asIScriptGeneric* gen)
{
    *static_cast<CXmlNode**>(gen->GetAddressOfReturnLocation()) = new CXmlNode(gen->GetEngine());
}

void NodeAddRef(CXmlNode* node)
{
    node->AddRef();
}

void NodeRelease(CXmlNode* node)
{
    node->Release();
}

asIScriptEngine* ActiveEngine()
{
    asIScriptContext* context = asGetActiveContext();
    return context ? context->GetEngine() : nullptr;
}

// The names XML allows

// One rule for what is read and what is written: a tree XmlParse gives can
// always be written back. tinyxml2 reads more than XML allows (any byte
// above 127 in a name, "--" in a comment); such a document is refused.

// An XML name (the Name production of XML 1.0) in UTF-8.
bool IsXmlName(const std::string& name)
{
    return name.find('\0') == std::string::npos && Velk::Serialization::IsXmlName(name.c_str());
}

// A comment text XML can hold: no "--" and no "-" at the end.
bool IsXmlCommentText(const std::string& text)
{
    return text.find("--") == std::string::npos && (text.empty() || text.back() != '-');
}

// Reading

// Null when the node holds a name or comment XML does not allow.
CXmlNode* FromTiny(asIScriptEngine* engine, const tinyxml2::XMLNode& source)
{
    const std::string value = source.Value() ? source.Value() : "";
    if (source.ToComment() ? !IsXmlCommentText(value) : source.ToElement() && !IsXmlName(value))
        return nullptr;
    CXmlNode* node = new CXmlNode(engine);
    node->name = value;
    if (source.ToComment()) {
        node->type = kXmlComment;
    } else if (source.ToText()) {
        node->type = kXmlText;
    } else if (const tinyxml2::XMLElement* element = source.ToElement()) {
        const int stringType = engine->GetTypeIdByDecl("string");
        for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
            const std::string name = a->Name() ? a->Name() : "";
            if (!IsXmlName(name)) {
                node->Release();
                return nullptr;
            }
            std::string attribute = a->Value() ? a->Value() : "";
            node->attributes->Set(name, &attribute, stringType);
        }
        // tinyxml2 bounds the depth of what it parses.
        for (const tinyxml2::XMLNode* child = source.FirstChild(); child; child = child->NextSibling()) {
            // "<!...>" and "<?...?>" inside an element are none of the three
            // kinds: read as elements, they could not be written back.
            if (!child->ToComment() && !child->ToText() && !child->ToElement())
                continue;
            CXmlNode* converted = FromTiny(engine, *child);
            if (!converted) {
                node->Release();
                return nullptr;
            }
            node->childNodes->InsertLast(&converted);
            converted->Release();
        }
    }
    return node;
}

CXmlNode* FromDocument(asIScriptEngine* engine, const tinyxml2::XMLDocument& document)
{
    if (document.Error())
        return nullptr;
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    return root ? FromTiny(engine, *root) : nullptr;
}

CXmlNode* XmlParse(const std::string& text)
{
    asIScriptEngine* engine = ActiveEngine();
    if (!engine)
        return nullptr;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    // Refused (a value or text too long): an empty document, which gives null.
    Velk::Serialization::ParseXmlContent(document, text.c_str(), text.size(), Velk::Serialization::kXmlDataLimits,
                                         nullptr, nullptr);
    return FromDocument(engine, document);
}

CXmlNode* XmlParseFile(const std::string& file)
{
    asIScriptEngine* engine = ActiveEngine();
    if (!engine)
        return nullptr;
    const CASEngine* wrapper = CASEngine::FromEngine(engine);
    std::string text;
    if (!ReadWholeFile(OpenReadableFile(engine, file), text, wrapper ? wrapper->GetMaxObjectBytes() : kMaxFileBytes))
        return nullptr;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    // Refused (a value or text too long): an empty document, which gives null.
    Velk::Serialization::ParseXmlContent(document, text.c_str(), text.size(), Velk::Serialization::kXmlDataLimits,
                                         nullptr, nullptr);
    return FromDocument(engine, document);
}

// Writing

// What stops a tree from being written: the first refused text.
struct CWriteState
{
    bool tooDeep = false;
    std::string refusal;

    bool Failed() const { return tooDeep || !refusal.empty(); }
};

void SetAttribute(asIScriptEngine* engine, tinyxml2::XMLElement& element, const CScriptDictionary& attributes,
                  const std::string& key, CWriteState& state)
{
    std::string value;
    // An empty name would make the document unreadable: such an entry is
    // left out, as are entries that hold no text.
    if (key.empty() || !attributes.Get(key, &value, engine->GetTypeIdByDecl("string")))
        return;
    // A name that is no XML name would let the text break out of the tag.
    if (!IsXmlName(key)) {
        state.refusal = "Invalid XML attribute name: " + key;
        return;
    }
    element.SetAttribute(key.c_str(), value.c_str());
}

void SetAttributes(asIScriptEngine* engine, tinyxml2::XMLElement& element, const CScriptDictionary& attributes,
                   bool sort, CWriteState& state)
{
    if (!sort) {
        for (auto it = attributes.begin(); it != attributes.end() && !state.Failed(); ++it)
            SetAttribute(engine, element, attributes, it.GetKey(), state);
        return;
    }
    CScriptArray* keys = attributes.GetKeys();
    if (!keys)
        return;
    std::vector<std::string> names;
    for (asUINT i = 0; i < keys->GetSize(); ++i)
        names.push_back(*static_cast<const std::string*>(keys->At(i)));
    keys->Release();
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (state.Failed())
            break;
        SetAttribute(engine, element, attributes, name, state);
    }
}

// The tinyxml2 form of node; null when its type is none of the three kinds
// (the node is skipped). A tree deeper than the bound (or a cycle), an
// element name that is no XML name or a comment XML cannot hold stops the
// writing (state tells why).
tinyxml2::XMLNode* ToTiny(asIScriptEngine* engine, tinyxml2::XMLDocument& document, const CXmlNode& node,
                          bool sort, int depth, CWriteState& state)
{
    if (depth > kMaxWriteDepth) {
        state.tooDeep = true;
        return nullptr;
    }
    switch (node.type) {
    case kXmlComment:
        if (!IsXmlCommentText(node.name)) {
            state.refusal = "Invalid XML comment: " + node.name;
            return nullptr;
        }
        return document.NewComment(node.name.c_str());
    case kXmlText:
        return document.NewText(node.name.c_str());
    case kXmlElement:
        break;
    default:
        return nullptr;
    }
    if (!IsXmlName(node.name)) {
        state.refusal = "Invalid XML element name: " + node.name;
        return nullptr;
    }
    tinyxml2::XMLElement* element = document.NewElement(node.name.c_str());
    if (node.attributes)
        SetAttributes(engine, *element, *node.attributes, sort, state);
    const asUINT count = node.childNodes ? node.childNodes->GetSize() : 0;
    for (asUINT i = 0; i < count && !state.Failed(); ++i) {
        const CXmlNode* child = node.ChildAt(i);
        if (!child)
            continue;
        if (tinyxml2::XMLNode* converted = ToTiny(engine, document, *child, sort, depth + 1, state))
            element->InsertEndChild(converted);
    }
    return element;
}

bool BuildDocument(tinyxml2::XMLDocument& document, const CXmlNode& root, bool sort)
{
    asIScriptEngine* engine = ActiveEngine();
    if (!engine)
        return false;
    CWriteState state;
    tinyxml2::XMLNode* converted = ToTiny(engine, document, root, sort, 0, state);
    if (!state.refusal.empty())
        RaiseScriptException(state.refusal.c_str());
    if (!converted || state.Failed())
        return false;
    document.InsertFirstChild(document.NewDeclaration());
    document.InsertEndChild(converted);
    return true;
}

bool XmlWrite(const CXmlNode& root, std::string& text, bool sortAttributes)
{
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!BuildDocument(document, root, sortAttributes))
        return false;
    tinyxml2::XMLPrinter printer(nullptr, true);
    document.Print(&printer);
    text.assign(printer.CStr(), size_t(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
    return true;
}

bool XmlWriteFile(const CXmlNode& root, const std::string& file, bool sortAttributes)
{
    if (!CheckWritablePath(file))
        return false;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!BuildDocument(document, root, sortAttributes))
        return false;
    tinyxml2::XMLPrinter printer(nullptr, false);
    document.Print(&printer);
    const size_t size = size_t(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
    return WriteWholeFile(file, printer.CStr(), size);
}

} // namespace

bool RegisterXmlBinding(asIScriptEngine* e)
{
    bool ok = e->RegisterEnum("XmlNodeType") >= 0;
    ok &= e->RegisterEnumValue("XmlNodeType", "kXmlElement", kXmlElement) >= 0;
    ok &= e->RegisterEnumValue("XmlNodeType", "kXmlComment", kXmlComment) >= 0;
    ok &= e->RegisterEnumValue("XmlNodeType", "kXmlText", kXmlText) >= 0;
    ok &= e->RegisterObjectType("XmlNode", 0, asOBJ_REF) >= 0;
    ok &= RegisterBehaviour(e, "XmlNode", asBEHAVE_FACTORY, "XmlNode@ f()", Generic(&NodeFactory)) >= 0;
    ok &= RegisterBehaviour(e, "XmlNode", asBEHAVE_ADDREF, "void f()", ObjLast<&NodeAddRef>()) >= 0;
    ok &= RegisterBehaviour(e, "XmlNode", asBEHAVE_RELEASE, "void f()", ObjLast<&NodeRelease>()) >= 0;
    ok &= e->RegisterObjectProperty("XmlNode", "XmlNodeType type", int(offsetof(CXmlNode, type))) >= 0;
    ok &= e->RegisterObjectProperty("XmlNode", "string name", int(offsetof(CXmlNode, name))) >= 0;
    ok &= e->RegisterObjectProperty("XmlNode", "dictionary& attributes", int(offsetof(CXmlNode, attributes))) >= 0;
    ok &= e->RegisterObjectProperty("XmlNode", "array<XmlNode@>& childNodes", int(offsetof(CXmlNode, childNodes)))
          >= 0;
    e->SetUserData(e->GetTypeInfoByDecl("array<XmlNode@>"), kNodeArrayUserData);
    ok &= RegisterGlobal(e, "XmlNode@ XmlParseFile(const string& file)", Function<&XmlParseFile>()) >= 0;
    ok &= RegisterGlobal(e, "XmlNode@ XmlParse(const string& str)", Function<&XmlParse>()) >= 0;
    ok &= RegisterGlobal(e, "bool XmlWriteFile(const XmlNode& in xml,const string& file,bool sortAttributes=false)",
                         Function<&XmlWriteFile>())
          >= 0;
    ok &= RegisterGlobal(e, "bool XmlWrite(const XmlNode& in xml,string& out str,bool sortAttributes=false)",
                         Function<&XmlWrite>())
          >= 0;
    return ok;
}

} // namespace Velk::AngelScriptEngine
