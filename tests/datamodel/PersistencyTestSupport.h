#pragma once

// Model objects, metadata and data objects for the persistence tests.

#include "core/attributes/CNamedAttributes.h"
#include "core/containers/IConstValueIterator.h"
#include "core/runtime/TStaticFactory.h"
#include "core/serialization/CMemDataObject.h"
#include "core/serialization/CXmlDataObject.h"
#include "datamodel/capture/CCaptureCurve.h"
#include "datamodel/capture/CCaptureCustomProperty.h"
#include "datamodel/capture/CCaptureParam.h"
#include "datamodel/capture/CCaptureString.h"
#include "datamodel/persistence/CDataModelPersistencyPolicy.h"
#include "datamodel/persistence/MetaDataSerialization.h"
#include "datamodel/runtime/CDynamicObjectsDictionary.h"
#include "datamodel/values/CModelDynamicObjectFactory.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace VelkPersistencyTest {

using namespace Velk::DataModel;
using namespace Velk::DataModel::Objects;
using namespace Velk::DataModel::ModelFaces;
using Velk::Runtime::CDynamicObjectsDictionary;

// Metadata items held by dynamic objects; clones share the items, so a test
// changes an item through the factory it kept and every info sees it.
// Objects handed out are borrowed from the items (destroying is a no-op).
class CTestMetaData : public virtual Velk::Runtime::IClonableNamedObjectsFactory
{
public:
    struct SItems
    {
        std::vector<std::unique_ptr<CCaptureParam>> params;
        std::vector<std::unique_ptr<CCaptureString>> strings;
        CDynamicObjectsDictionary dictionary;
        std::vector<std::string> requested;
    };

    CTestMetaData()
        : m_items(std::make_shared<SItems>())
    {
    }

    // A parameter item from -10 to 10 (default given), set to value.
    CCaptureParam& AddParam(const char* name, double value, bool writable = true, double defaultValue = 0.0)
    {
        auto param = std::make_unique<CCaptureParam>();
        auto& info = param->GetWritableInfo();
        info.SetName(name);
        info.SetMin(-10.0);
        info.SetMax(10.0);
        info.SetDefault(defaultValue);
        param->SetValue(value);
        CCaptureParam& result = *param;
        CModelDynamicObjectFactory factory;
        Velk::Runtime::IDynamicObject* object =
            writable ? factory.CreateDynamicObject<IParam>(param.get(), false)
                     : factory.CreateDynamicObject<const IConstParam>(param.get(), false);
        m_items->dictionary.AddObject(name, object, true);
        m_items->params.push_back(std::move(param));
        return result;
    }

    CCaptureString& AddString(const char* name, const char* text, bool writable = true)
    {
        auto string = std::make_unique<CCaptureString>(text);
        string->GetWritableInfo().SetName(name);
        string->GetWritableInfo().SetDefaultValue(text);
        CCaptureString& result = *string;
        CModelDynamicObjectFactory factory;
        Velk::Runtime::IDynamicObject* object =
            writable ? factory.CreateDynamicObject<IString>(string.get(), false)
                     : factory.CreateDynamicObject<const IConstString>(string.get(), false);
        m_items->dictionary.AddObject(name, object, true);
        m_items->strings.push_back(std::move(string));
        return result;
    }

    // Adds any dynamic object as an item (owned).
    void AddObject(const char* name, Velk::Runtime::IDynamicObject* object)
    {
        m_items->dictionary.AddObject(name, object, true);
    }

    const std::vector<std::string>& Requested() const { return m_items->requested; }
    void ClearRequested() { m_items->requested.clear(); }

    void* CreateObject(const char* name, const char* interfaceId, Velk::System::IThreadInvoker*) const override
    {
        if (name)
            m_items->requested.emplace_back(name);
        Velk::Runtime::IDynamicObject* object = m_items->dictionary.GetObject(name);
        return object ? object->GetInterface(interfaceId) : nullptr;
    }
    bool DestroyObject(void*, const char*) const override { return true; }
    Velk::Containers::IConstValueIterator<const char*>* GetNames() const override
    {
        return m_items->dictionary.GetNames();
    }
    Velk::Runtime::IClonableNamedObjectsFactory* Clone() const override { return new CTestMetaData(*this); }

private:
    std::shared_ptr<SItems> m_items;
};

// A registered custom property value holding one number, saved as "number".
class CNumberValue : public virtual IDynamicPropertyValue
{
public:
    static constexpr const char* ClassId = "{0C1E7A52-43D5-4E0B-9C1F-6B2A8D3E5F71}";

    explicit CNumberValue(int value = 0)
        : number(value)
    {
    }
    void* GetInterface(const char* id) override { return const_cast<void*>(GetConstInterface(id)); }
    const void* GetConstInterface(const char* id) const override
    {
        return id && std::strcmp(id, ClassId) == 0 ? static_cast<const IDynamicPropertyValue*>(this) : nullptr;
    }
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteInt("number", number);
    }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
    {
        return stream.ReadInt("number", number) || stream.IsIncremental();
    }
    const char* GetTypeId() const override { return ClassId; }
    IDynamicPropertyValue* Clone() const override { return new CNumberValue(number); }
    bool IsEqual(const IDynamicPropertyValue* other) const override
    {
        auto* same = other ? dynamic_cast<const CNumberValue*>(other) : nullptr;
        return same && same->number == number;
    }

    int number;
};

// A context whose "ApplicativeContext" is the given name (null: no attribute).
inline std::unique_ptr<Velk::Containers::CNamedAttributes> MakeContext(const char* applicative)
{
    auto context = std::make_unique<Velk::Containers::CNamedAttributes>();
    if (applicative)
        context->SetValue(kApplicativeContext, applicative);
    return context;
}

// An XML data object seen through a view with its own context and partial flag.
class CXmlView
{
public:
    CXmlView(const Velk::Containers::IConstNamedAttributes* context, bool partial, int mode = 0)
        : xml("Root", mode)
        , m_context(context)
        , m_partial(partial)
        , m_mode(mode)
    {
        Rebind();
    }
    // Parses a document and views its root.
    bool Parse(const std::string& text)
    {
        const bool ok = xml.Parse(text.c_str(), text.size());
        Rebind();
        return ok;
    }
    Velk::Serialization::CXmlBaseDataObject& View() { return *m_view; }

    Velk::Serialization::CXmlDataObject xml;

    std::string Text() const
    {
        char* text = nullptr;
        xml.ToString(&text);
        std::string result = text ? text : "";
        delete[] text;
        return result;
    }

private:
    void Rebind()
    {
        m_view = std::make_unique<Velk::Serialization::CXmlBaseDataObject>(xml.GetElement(), m_mode, m_context,
                                                                           m_partial);
    }
    const Velk::Containers::IConstNamedAttributes* m_context;
    bool m_partial;
    int m_mode;
    std::unique_ptr<Velk::Serialization::CXmlBaseDataObject> m_view;
};

} // namespace VelkPersistencyTest
