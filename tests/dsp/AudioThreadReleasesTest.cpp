// Shared values whose last reference goes on the audio thread are freed by the
// plug-in core's drain point, never on the audio thread, whoever let go of
// them first.

#include "audio/dsp/aggregate/CFilterChain.h"
#include "audio/dsp/aggregate/CFilterParallelizer.h"
#include "audio/plugin/core/CAudioThreadReleases.h"
#include "core/ownership/MTRefCountItem.h"
#include "core/ownership/OwnedPtr.h"
#include "datamodel/objects/CCurveInfo.h"
#include "datamodel/objects/CCustomPropertyInfo.h"
#include "datamodel/objects/CEmptyDynamicPropertyValue.h"
#include "math/functions/CConstantFunction.h"
#include "tests/support/AllocationCounter.h"
#include "tests/dsp/TestFilters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Velk::Audio::DSP;
using Velk::Audio::Plugin::CAudioThreadReleases;
using Velk::Core::IRefCountItem;
using Velk::Core::MTRefCountItem;
using Velk::Core::OwnedPtr;
using Velk::Math::CConstantFunction;
using Velk::DataModel::Objects::CEmptyDynamicPropertyValue;
using Velk::DataModel::Objects::IDynamicPropertyValue;

namespace {

using CTextItem = MTRefCountItem<const char*, Velk::Core::CCharString>;
using CCurveItem = MTRefCountItem<const Velk::Math::IFunction&, OwnedPtr<const Velk::Math::IFunction>>;
using CCustomItem = MTRefCountItem<const IDynamicPropertyValue&, OwnedPtr<const IDynamicPropertyValue>>;

// A leaf filter with one string, one curve and one custom property, which
// keeps the current items while it uses them, as a filter holding its curve does.
class CValuesFilter : public VelkTest::CRecordingFilter
{
public:
    CValuesFilter()
    {
        using namespace Velk::DataModel::Objects;
        m_curves.GetStorage().SetSize(1, false);
        m_curves.GetStorage().data[0] = CCurveInfo("C");
        m_customProperties.GetStorage().SetSize(1, false);
        m_customProperties.GetStorage().data[0] = CCustomPropertyInfo("P");
    }
    IFilter* Clone() const override { return new CValuesFilter(*this); }
    void ProcessBlock(const CProcessBlock& block) override
    {
        VelkTest::CRecordingFilter::ProcessBlock(block);
        if (!block.variations)
            return;
        const IConstFilterProperties& current = block.variations->GetCurrent();
        if (current.GetStringsValues().GetCount() > 0)
            string = current.GetStringsValues().GetValue(0);
        if (current.GetCurvesValues().GetCount() > 0)
            curve = current.GetCurvesValues().GetValue(0);
        if (current.GetCustomPropertiesValues().GetCount() > 0)
            custom = current.GetCustomPropertiesValues().GetValue(0);
    }

    Velk::Core::RefCountItemPtr<const char*> string;
    Velk::Core::RefCountItemPtr<const Velk::Math::IFunction&> curve;
    Velk::Core::RefCountItemPtr<const IDynamicPropertyValue&> custom;
};

// A value handed from the interface thread to the audio thread with the
// creator's reference; the slot is empty once the audio thread took it.
template <class X>
struct CHandOver
{
    std::atomic<IRefCountItem<X>*> slot {nullptr};
    // Audio thread: stores the new value in the pending set and flags it.
    template <class Values>
    bool TakeInto(Values& values, IDirtyList& flags, int32_t index)
    {
        IRefCountItem<X>* item = slot.exchange(nullptr);
        if (!item)
            return false;
        values.SetValue(index, item); // drops the pending set's old reference
        item->Release();              // the hand-over reference; the set keeps one
        flags.GetAt(index)->SetDirty();
        return true;
    }
};

// The driven filters' pairs, with the core's calling order around each block.
struct CDriven
{
    VelkTest::CCoreDriver driver;
    explicit CDriven(IFilter& filter) : driver(filter, 48000.0, 16, 2, 2) {}
};

} // namespace

TEST(AudioThreadReleases, LastReferencesWaitForTheDrainPoint)
{
    CAudioThreadReleases releases;
    auto* item = new CTextItem("text");
    auto* kept = new CTextItem("kept");
    {
        CAudioThreadReleases::CProcessingScope scope(releases);
        item->Release();
        EXPECT_EQ(kept->AddRef(), 2);
        EXPECT_EQ(kept->Release(), 1) << "a reference that is not the last changes only the count";
    }
    EXPECT_TRUE(releases.HasPending());
    EXPECT_EQ(releases.Drain(), 1);
    EXPECT_FALSE(releases.HasPending());

    // Outside a scope the last reference frees at once; scopes nest.
    const uint64_t before = VelkTest::DeleteCountOnThisThread();
    kept->Release();
    EXPECT_GT(VelkTest::DeleteCountOnThisThread(), before);
    CAudioThreadReleases outer, inner;
    {
        CAudioThreadReleases::CProcessingScope a(outer);
        {
            CAudioThreadReleases::CProcessingScope b(inner);
            (new CTextItem("x"))->Release();
        }
        (new CTextItem("y"))->Release();
    }
    EXPECT_EQ(inner.Drain(), 1);
    EXPECT_EQ(outer.Drain(), 1);
    // Whatever is left goes with the drain point.
    {
        CAudioThreadReleases::CProcessingScope scope(outer);
        (new CTextItem("z"))->Release();
    }
}

TEST(AudioThreadReleases, NothingIsFreedOnTheAudioThreadWhileValuesChangeEveryBlock)
{
    // The interface thread makes a new string, curve and custom property for
    // every block and lets go of its own references at any moment; the audio
    // thread takes them into the pending sets, processes a chain (which routes
    // the string and the custom property to its member) and a leaf filter
    // (which gets the curve), and commits. The main thread drains meanwhile.
    CFilterChain chain(1);
    chain.SetProcessInfo(CProcessInfo(2, 2));
    auto* member = new CValuesFilter;
    chain.AddFilter(member, true);
    chain.ExportStrings(nullptr, nullptr);
    chain.ExportCustomProperties(nullptr, nullptr);
    CValuesFilter leaf;
    CDriven chainDriven(chain);
    CDriven leafDriven(leaf);
    ASSERT_EQ(chain.GetStrings().GetCount(), 1);
    ASSERT_EQ(chain.GetCustomProperties().GetCount(), 1);

    CHandOver<const char*> strings;
    CHandOver<const Velk::Math::IFunction&> curves;
    CHandOver<const IDynamicPropertyValue&> customs;
    CAudioThreadReleases releases;
    constexpr int kBlocks = 400;
    std::atomic<int> processed {0};
    std::atomic<uint64_t> audioDeletes {0};
    std::atomic<bool> timedOut {false};
    VelkTest::CSeparateBuffers in(2, 16, 0.5f), out(2, 16);

    std::thread audio([&] {
        uint64_t deletes = 0;
        for (int b = 0; b < kBlocks && !timedOut; ++b) {
            // Wait (bounded) until the interface thread has handed this block's values over.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!(strings.slot && curves.slot && customs.slot)) {
                if (std::chrono::steady_clock::now() > limit) {
                    timedOut = true;
                    break;
                }
                std::this_thread::yield();
            }
            const uint64_t start = VelkTest::DeleteCountOnThisThread();
            {
                CAudioThreadReleases::CProcessingScope scope(releases);
                CFilterProperties& chainPending = chainDriven.driver.pair.GetPendingSet();
                strings.TakeInto(chainPending.m_strings, chainPending.m_dirty[kKindStrings], 0);
                customs.TakeInto(chainPending.m_customProperties, chainPending.m_dirty[kKindCustomProperties], 0);
                CFilterProperties& leafPending = leafDriven.driver.pair.GetPendingSet();
                curves.TakeInto(leafPending.m_curves, leafPending.m_dirty[kKindCurves], 0);
                for (CDriven* d : {&chainDriven, &leafDriven}) {
                    CProcessBlock block;
                    block.inputs = &in.list;
                    block.outputs = &out.list;
                    block.samplesCount = 16;
                    block.variations = d->driver.Begin(16);
                    d->driver.filter.Process(block);
                    d->driver.End();
                }
            }
            deletes += VelkTest::DeleteCountOnThisThread() - start;
            processed = b + 1;
        }
        audioDeletes = deletes;
    });

    // The interface thread: a new value of each kind per block; its own
    // references go one block later, racing with the audio thread's.
    IRefCountItem<const char*>* lastString = nullptr;
    IRefCountItem<const Velk::Math::IFunction&>* lastCurve = nullptr;
    int drained = 0;
    for (int b = 0; b < kBlocks && !timedOut; ++b) {
        auto* s = new CTextItem(("value " + std::to_string(b)).c_str());
        auto* c = new CCurveItem(new CConstantFunction(double(b)));
        auto* p = new CCustomItem(new CEmptyDynamicPropertyValue);
        s->AddRef(); // the interface's own reference
        c->AddRef();
        strings.slot = s;
        curves.slot = c;
        customs.slot = p;
        if (lastString)
            lastString->Release();
        if (lastCurve)
            lastCurve->Release();
        lastString = s;
        lastCurve = c;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (processed.load() <= b && !timedOut) {
            if (std::chrono::steady_clock::now() > limit)
                timedOut = true;
            drained += releases.Drain();
            std::this_thread::yield();
        }
    }
    audio.join();
    ASSERT_FALSE(timedOut);
    lastString->Release();
    lastCurve->Release();
    drained += releases.Drain();

    EXPECT_EQ(audioDeletes.load(), 0u) << "frees on the audio thread";
    // Every custom property's last reference goes on the audio thread.
    EXPECT_GE(drained, kBlocks - 2) << "the audio thread's last references reached the drain point";
    // A value reaches the filters in the block after the one that committed it.
    EXPECT_STREQ(member->string->GetItem(), ("value " + std::to_string(kBlocks - 2)).c_str());
    EXPECT_EQ(leaf.curve->GetItem().Evaluate(0.0), double(kBlocks - 2));
    EXPECT_STREQ(chainDriven.driver.pair.GetCurrent().GetStringsValues().GetValue(0)->GetItem(),
                 ("value " + std::to_string(kBlocks - 1)).c_str());
}
