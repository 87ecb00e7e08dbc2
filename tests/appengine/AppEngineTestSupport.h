#pragma once

// Doubles and builders shared by the skin model tests.

#include "appengine/model/CSkinModel.h"
#include "appengine/state/CModelState.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/events/CEventProvider.h"
#include "core/events/TArgEventProvider.h"
#include "core/serialization/CMemDataObject.h"
#include "core/serialization/CXmlDataObject.h"
#include "core/serialization/IMessageLog.h"
#include "core/system/ITimerProvider.h"
#include "datamodel/capture/CCaptureCurve.h"
#include "datamodel/capture/CCaptureCustomProperty.h"
#include "datamodel/capture/CCaptureParam.h"
#include "datamodel/capture/CCaptureString.h"
#include "datamodel/capture/CCaptureSurface.h"
#include "datamodel/collections/ICollection.h"
#include "datamodel/groups/CObjectsGroup.h"
#include "math/functions/CConstantFunction.h"
#include "datamodel/persistence/CDataModelPersistencyPolicy.h"
#include "tests/appengine/RecordingLog.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AppEngineTest {

using namespace Velk::AppEngine;
using namespace Velk::DataModel;
using namespace Velk::DataModel::Objects;
using namespace Velk::DataModel::ModelFaces;
using Velk::Containers::CNamedAttributes;
using Velk::Math::CConstantBinaryFunction;
using Velk::Math::CConstantFunction;
using Velk::Serialization::CMemDataObject;
using Velk::Serialization::CXmlDataObject;

// Timers that the test fires by hand.
class CManualTimerProvider : public Velk::System::ITimerProvider
{
public:
    void AddTimer(int periodMs, Velk::Core::ICommand* command) override
    {
        timers[command] = periodMs;
        ++adds;
    }
    void RemoveTimer(Velk::Core::ICommand* command, bool deleteCommand) override
    {
        timers.erase(command);
        ++removes;
        if (deleteCommand)
            delete command;
    }
    std::map<Velk::Core::ICommand*, int> timers;
    int adds = 0;
    int removes = 0;
};

inline CCaptureParam* MakeParam(const char* name, double min, double max, double defaultValue)
{
    auto* param = new CCaptureParam();
    auto& info = param->GetWritableInfo();
    info.SetName(name);
    info.SetMin(min);
    info.SetMax(max);
    info.SetDefault(defaultValue);
    param->SetValue(defaultValue);
    return param;
}

inline CCaptureString* MakeString(const char* text, const char* defaultText = "")
{
    auto* string = new CCaptureString(text);
    string->GetWritableInfo().SetDefaultValue(defaultText);
    return string;
}

// A collection that publishes one parameter per item in a skin model,
// "<id>[<index>].gain", persistent, 0 .. 1.
class CTestCollection : public virtual ICollection
{
public:
    CTestCollection(CSkinModel& model, const char* id, int maxCount)
        : m_model(model)
        , m_id(id)
        , m_max(maxCount)
    {
    }
    ~CTestCollection() override = default;

    int32_t GetCount() const override { return m_count; }
    void SetCount(int32_t count) override
    {
        ++setCalls;
        count = count < 0 ? 0 : (count > m_max ? m_max : count);
        if (count == m_count)
            return;
        m_countChanging.Notify(count);
        for (int i = m_count; i < count; ++i) {
            const std::string name = ItemName(i);
            m_model.AddParam(name.c_str(), MakeParam(name.c_str(), 0.0, 1.0, 0.0), nullptr, true);
            m_model.AddPersistentObject(name.c_str(), nullptr, false);
        }
        for (int i = count; i < m_count; ++i)
            m_model.RemoveObject(ItemName(i).c_str());
        m_count = count;
        m_changed.Notify();
    }
    Velk::Core::TIArgEventProvider<int>& GetCountChangingEventProvider() const override { return m_countChanging; }
    Velk::Core::IEventProvider& GetChangedEventProvider() const override { return m_changed; }
    ICollectionItem* GetItem(int) const override { return nullptr; }
    bool PreCompile() override { return true; }
    int GetState() const override { return 0; }

    std::string ItemName(int index) const { return m_id + "[" + std::to_string(index) + "].gain"; }
    int setCalls = 0;

private:
    CSkinModel& m_model;
    std::string m_id;
    int m_max;
    int m_count = 0;
    mutable Velk::Core::TArgEventProvider<int> m_countChanging;
    mutable Velk::Core::CEventProvider m_changed;
};

inline std::unique_ptr<CNamedAttributes> MakeContext(const char* applicative)
{
    auto context = std::make_unique<CNamedAttributes>();
    if (applicative)
        context->SetValue(kApplicativeContext, applicative);
    return context;
}

inline IParam* ParamOf(CSkinModel& model, const char* id)
{
    return Query<IParam>(model.GetObjectsDictionary().GetObject(id));
}

inline IString* StringOf(CSkinModel& model, const char* id)
{
    return Query<IString>(model.GetObjectsDictionary().GetObject(id));
}

inline ICurve* CurveOf(CSkinModel& model, const char* id)
{
    return Query<ICurve>(model.GetObjectsDictionary().GetObject(id));
}

inline double CurveAt(CSkinModel& model, const char* id, double x)
{
    ICurve* curve = CurveOf(model, id);
    return curve ? curve->GetValue().Evaluate(x) : -12345.0;
}

// The "VkMm" block of a memory data object.
inline std::vector<uint8_t> ExportBlock(const CMemDataObject& object)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(object.GetBinarySize()));
    unsigned size = static_cast<unsigned>(bytes.size());
    EXPECT_TRUE(object.ExportBinary(bytes.data(), &size));
    bytes.resize(size);
    return bytes;
}

inline bool ImportBlock(CMemDataObject& object, const std::vector<uint8_t>& bytes)
{
    unsigned size = static_cast<unsigned>(bytes.size());
    return object.ImportBinary(bytes.data(), &size);
}

inline std::string XmlText(const CXmlDataObject& object)
{
    char* text = nullptr;
    EXPECT_TRUE(object.ToString(&text));
    std::string result = text ? text : "";
    delete[] text;
    return result;
}

} // namespace AppEngineTest
