// "XmlNode": a small XML document model for scripts, parsed and printed with
// tinyxml2.

#include "script/bindings/ScriptLibraries.h"
#include "script/engine/ASCallingConvention.h"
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
        thread_local std::vector<CXmlNode*>* pending = nullptr;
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

// Reading

CXmlNode* FromTiny(asIScriptEngine* engine, const tinyxml2::XMLNode& source)
{
    CXmlNode* node = new CXmlNode(engine);
    node->name = source.Value() ? source.Value() : "";
    if (source.ToComment()) {
        node->type = kXmlComment;
    } else if (source.ToText()) {
        node->type = kXmlText;
    } else if (const tinyxml2::XMLElement* element = source.ToElement()) {
        const int stringType = engine->GetTypeIdByDecl("string");
        for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
            std::string value = a->Value() ? a->Value() : "";
            node->attributes->Set(a->Name(), &value, stringType);
        }
        // tinyxml2 bounds the depth of what it parses.
        for (const tinyxml2::XMLNode* child = source.FirstChild(); child; child = child->NextSibling()) {
            CXmlNode* converted = FromTiny(engine, *child);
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
    document.Parse(text.c_str(), text.size());
    return FromDocument(engine, document);
}

CXmlNode* XmlParseFile(const std::string& file)
{
    asIScriptEngine* engine = ActiveEngine();
    if (!engine)
        return nullptr;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS)
        return nullptr;
    return FromDocument(engine, document);
}

// Writing

void SetAttribute(asIScriptEngine* engine, tinyxml2::XMLElement& element, const CScriptDictionary& attributes,
                  const std::string& key)
{
    std::string value;
    // An empty name would make the document unreadable.
    if (!key.empty() && attributes.Get(key, &value, engine->GetTypeIdByDecl("string")))
        element.SetAttribute(key.c_str(), value.c_str());
}

void SetAttributes(asIScriptEngine* engine, tinyxml2::XMLElement& element, const CScriptDictionary& attributes,
                   bool sort)
{
    if (!sort) {
        for (auto it = attributes.begin(); it != attributes.end(); ++it)
            SetAttribute(engine, element, attributes, it.GetKey());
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
    for (const std::string& name : names)
        SetAttribute(engine, element, attributes, name);
}

// The tinyxml2 form of node; null when its type is none of the three kinds
// (the node is skipped). A tree deeper than the bound (or a cycle) sets
// tooDeep and cannot be written.
tinyxml2::XMLNode* ToTiny(asIScriptEngine* engine, tinyxml2::XMLDocument& document, const CXmlNode& node,
                          bool sort, int depth, bool& tooDeep)
{
    if (depth > kMaxWriteDepth) {
        tooDeep = true;
        return nullptr;
    }
    switch (node.type) {
    case kXmlComment:
        return document.NewComment(node.name.c_str());
    case kXmlText:
        return document.NewText(node.name.c_str());
    case kXmlElement:
        break;
    default:
        return nullptr;
    }
    tinyxml2::XMLElement* element = document.NewElement(node.name.c_str());
    if (node.attributes)
        SetAttributes(engine, *element, *node.attributes, sort);
    const asUINT count = node.childNodes ? node.childNodes->GetSize() : 0;
    for (asUINT i = 0; i < count && !tooDeep; ++i) {
        const CXmlNode* child = node.ChildAt(i);
        if (!child)
            continue;
        if (tinyxml2::XMLNode* converted = ToTiny(engine, document, *child, sort, depth + 1, tooDeep))
            element->InsertEndChild(converted);
    }
    return element;
}

bool BuildDocument(tinyxml2::XMLDocument& document, const CXmlNode& root, bool sort)
{
    asIScriptEngine* engine = ActiveEngine();
    if (!engine)
        return false;
    bool tooDeep = false;
    tinyxml2::XMLNode* converted = ToTiny(engine, document, root, sort, 0, tooDeep);
    if (!converted || tooDeep)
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
    return document.SaveFile(file.c_str()) == tinyxml2::XML_SUCCESS;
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
