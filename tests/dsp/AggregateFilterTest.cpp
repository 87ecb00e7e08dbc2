#include "audio/dsp/aggregate/CFilterChain.h"
#include "audio/dsp/aggregate/CFilterParallelizer.h"
#include "audio/dsp/filters/CGain.h"
#include "audio/dsp/filters/CLevel.h"
#include "core/containers/IConstValueIterator.h"
#include "datamodel/objects/INamedObjectsFactory.h"
#include "tests/dsp/DspChainTestSupport.h"
#include "tests/dsp/TestFilters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

using namespace Velk::Audio::DSP;
using namespace Velk::Audio::DSP::Filters;
using DspChainTest::CDelayFilter;

namespace {

// Serves one item, "extra".
class CExtraFactory : public virtual Velk::Runtime::IClonableNamedObjectsFactory
{
public:
    void* CreateObject(const char* name, const char*, Velk::System::IThreadInvoker*) const override
    {
        return std::strcmp(name, "extra") == 0 ? new int(42) : nullptr;
    }
    bool DestroyObject(void* object, const char*) const override
    {
        delete static_cast<int*>(object);
        return true;
    }
    Velk::Containers::IConstValueIterator<const char*>* GetNames() const override { return nullptr; }
    IClonableNamedObjectsFactory* Clone() const override { return new CExtraFactory(); }
};

CFilterProperties ValuesFor(const IFilter& f)
{
    CFilterProperties set;
    InitFromFilter(set, f);
    return set;
}

} // namespace

TEST(AggregateFilter, PublishesUnderPrefixes)
{
    CFilterChain chain(2);
    CGain* gain = new CGain();
    EXPECT_EQ(chain.AddFilter(gain, true), 0);
    EXPECT_EQ(chain.ExportParams("Send ", nullptr, nullptr), 0);
    const auto& published = *chain.GetParams().GetAt(0);
    const auto& own = *gain->GetParams().GetAt(0);
    EXPECT_STREQ(published.GetName(), "Send Gain");
    EXPECT_NE(&published, &own);
    EXPECT_EQ(published.GetMin(), own.GetMin());
    EXPECT_EQ(published.GetMax(), own.GetMax());
    EXPECT_EQ(published.GetDefault(), own.GetDefault());
    EXPECT_STREQ(published.GetUnit(), own.GetUnit());

    // Without prefix the member's own description is published (live).
    chain.AddFilter(new CGain(), true);
    EXPECT_EQ(chain.ExportParams(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(chain.GetParams().GetAt(1), chain.GetMember(1).GetFilter()->GetParams().GetAt(0));
    EXPECT_EQ(chain.ExportAll("Out ", " (x)"), -1) << "a gain has no custom properties";
    EXPECT_STREQ(chain.GetParams().GetAt(2)->GetName(), "Out Gain (x)");
    EXPECT_STREQ(chain.GetOutputCurves().GetAt(0)->GetName(), "Out Frequency Response (Gain) (x)");
}

TEST(AggregateFilter, MetadataOfRenamedParameters)
{
    CFilterChain chain(1);
    chain.AddFilter(new CLevel(2), true);
    CExtraFactory extra;
    ASSERT_EQ(chain.ExportParams("Thru ", nullptr, &extra), 0);
    const auto* factory = chain.GetParams().GetAt(0)->GetMetaDataFactory();
    ASSERT_TRUE(factory);
    void* item = factory->CreateObject("extra", "x", nullptr);
    ASSERT_TRUE(item) << "the given factory comes first";
    EXPECT_EQ(*static_cast<int*>(item), 42);
    EXPECT_TRUE(factory->DestroyObject(item, "x"));
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(factory->GetNames());
    ASSERT_TRUE(names) << "the level's own items stay reachable";
    names->Start();
    EXPECT_FALSE(names->IsDone());
}

TEST(AggregateFilter, EmptyAggregate)
{
    CFilterChain chain(0);
    chain.Reset();
    EXPECT_FALSE(chain.IsAudibleWhenBypassed());
    EXPECT_TRUE(chain.PassesMIDIWhenBypassed());
    DspChainTest::CBuffers in(2, 4);
    CProcessBlock withInputs = DspChainTest::MakeBlock(&in.list, nullptr, 4);
    CProcessBlock withoutInputs = DspChainTest::MakeBlock(nullptr, nullptr, 4);
    EXPECT_TRUE(chain.NeedsProcessing(withInputs));
    EXPECT_FALSE(chain.NeedsProcessing(withoutInputs));
    EXPECT_EQ(chain.ExportParams("x", nullptr, nullptr), -1);
    EXPECT_EQ(chain.ExportOutputParam(0, nullptr), -1);
    EXPECT_EQ(chain.MapParam(0, 0, nullptr), -1);
    CFilterProperties nothing;
    EXPECT_FALSE(chain.ApplyProperties(nothing));
}

TEST(AggregateFilter, MembersStayPutBeyondTheReserve)
{
    CFilterChain chain(1);
    CDelayFilter* first = new CDelayFilter(2, 2);
    chain.AddFilter(first, true);
    chain.ExportParams("A ", nullptr, nullptr);
    const IFilter* outside = first;
    for (int i = 0; i < 5; ++i) {
        chain.AddFilter(new CDelayFilter(2, 2), true);
        chain.ExportParams("B ", nullptr, nullptr);
    }
    EXPECT_EQ(chain.GetMember(0).GetFilter(), outside);
    CFilterInitConfig config;
    config.loadDefaults = true;
    config.blockSize = 16;
    chain.Init(48000.0, config);
    EXPECT_GT(first->paramsChanged, 0) << "the member outside pointers see is the one in use";
}

TEST(AggregateFilter, RoutesValuesAndRamps)
{
    CFilterChain chain(3);
    auto* a = new CDelayFilter(2, 2);
    auto* b = new CDelayFilter(2, 2);
    auto* hidden = new CDelayFilter(2, 2);
    chain.AddFilter(a, true);
    chain.MapLastParam(0, nullptr);
    chain.AddFilter(b, true);
    EXPECT_EQ(chain.MapLastParam(0, nullptr), 1);
    EXPECT_EQ(chain.MapLastParam(0, nullptr), 2) << "published twice: the member follows the second";
    chain.AddFilter(hidden, true);
    CFilterInitConfig config;
    config.blockSize = 16;
    chain.Init(48000.0, config);

    CFilterProperties values = ValuesFor(chain);
    values.m_params.SetValue(0, 3.0);
    values.m_params.SetValue(1, 4.0);
    values.m_params.SetValue(2, 5.0);
    EXPECT_TRUE(chain.ApplyProperties(values));
    EXPECT_EQ(a->amount, 3.0);
    EXPECT_EQ(b->amount, 5.0);
    EXPECT_EQ(hidden->amount, 1.0) << "unpublished: held at its default";
    EXPECT_EQ(hidden->paramsChanged, 1) << "flagged once after Init";
    ResetDirty(values);
    values.SetParam(0, 2.0);
    chain.ApplyProperties(values);
    EXPECT_EQ(hidden->paramsChanged, 1);
    EXPECT_EQ(b->paramsChanged, 1) << "nothing changed for b";

    // Per-sample increments follow the routes; unrouted members get none.
    CFilterPropertiesVariations variations;
    InitForFilter(variations, chain, 1);
    auto& list = variations.GetWritableChangeList(kKindParams).GetStorage();
    list.SetSize(1, false);
    list.data[0].SetValue(0, 0.5);
    list.data[0].SetValue(2, 0.25);
    CFilterPropertiesVariations member;
    InitForFilter(member, *a, 1);
    ASSERT_TRUE(chain.GetMember(1).UpdateVariations(variations, member));
    const auto& changes = member.GetChangeList(kKindParams);
    ASSERT_EQ(changes.GetCount(), 1);
    EXPECT_EQ(changes.GetAt(0)->GetValue(0), 0.25);
    chain.GetMember(2).UpdateVariations(variations, member);
    EXPECT_EQ(member.GetChangeList(kKindParams).GetCount(), 0);
}

TEST(AggregateFilter, LoadDefaultsUsesPublishedCopies)
{
    CFilterChain chain(1);
    auto* a = new CDelayFilter(2, 2);
    chain.AddFilter(a, true);
    Velk::DataModel::Objects::CParamInfo copy(*a->GetParams().GetAt(0));
    copy.SetDefault(7.0);
    chain.MapLastParam(0, &copy);
    CFilterInitConfig config;
    config.loadDefaults = true;
    chain.Init(44100.0, config);
    EXPECT_EQ(a->amount, 7.0);
}

TEST(AggregateFilter, CloneOwnsItsMembersAndObjects)
{
    CFilterChain chain(2);
    chain.AddFilter(new CGain(), true);
    chain.ExportParams("Send ", nullptr, nullptr);
    chain.AddFilter(new CLevel(2), true);
    chain.ExportParams(nullptr, nullptr, nullptr);
    chain.ExportOutputCurves(nullptr, nullptr);
    std::unique_ptr<IFilter> clone(chain.Clone());
    chain.GetMember(1).SetFilter(new CLevel(1), true); // the source's objects go away
    ASSERT_EQ(clone->GetParams().GetCount(), 2);
    EXPECT_STREQ(clone->GetParams().GetAt(0)->GetName(), "Send Gain");
    EXPECT_STREQ(clone->GetParams().GetAt(1)->GetName(), "Level");
    EXPECT_EQ(clone->GetParams().GetAt(1), dynamic_cast<CFilterChain&>(*clone).GetMember(1).GetFilter()->GetParams().GetAt(0));
}

TEST(AggregateFilter, MembersGetTheBestConfigurationForTheirChannels)
{
    CFilterChain chain(1);
    chain.SetProcessInfo(CProcessInfo(1, 1));
    auto* member = new VelkTest::CRecordingFilter(2); // main 2x2, alternatives 1x1 and 2x2
    chain.AddFilter(member, true);
    EXPECT_EQ(chain.GetProcessInfo().GetInputs().GetCount(), 1) << "no growth after SetProcessInfo";
    CFilterInitConfig config;
    chain.Init(48000.0, config);
    EXPECT_EQ(member->GetIOConfigurationIndex(), 0);
    EXPECT_EQ(chain.GetMember(0).inputChannels, 1);
    EXPECT_EQ(chain.GetMember(0).outputChannels, 1);

}

namespace {
// Publishes one output string "Status" whose text and flag the test drives.
class CStatusFilter : public CDelayFilter
{
public:
    CStatusFilter() : CDelayFilter(2, 2)
    {
        m_outputStrings.GetStorage().SetSize(1, false);
        m_outputStrings.GetStorage().data[0] = Velk::DataModel::Objects::CStringInfo("Status");
        m_text.GetStorage().SetSize(1, false);
        m_text.SetValue(0, "idle");
        m_flags.GetStorage().SetSize(1, false);
        m_flags.GetStorage().data[0].SetDirty();
        auto& strings = m_strings.GetStorage();
        strings.SetSize(1, false);
        strings.data[0] = Velk::DataModel::Objects::CStringInfo("Nickname", nullptr, "none");
    }
    const Velk::Containers::IConstValueVector<const char*>& GetOutputStringsValues() const override { return m_text; }
    IDirtyList& GetOutputStringsDirty() override { return m_flags; }
    bool ApplyProperties(const IConstFilterProperties& values) override
    {
        if (values.GetStringsValues().GetCount() > 0 && values.GetStringsValues().GetValue(0))
            nickname = values.GetStringsValues().GetValue(0)->GetItem();
        return CDelayFilter::ApplyProperties(values);
    }
    void Say(const char* text)
    {
        m_text.SetValue(0, text);
        m_flags.GetStorage().data[0].SetDirty();
    }
    std::string nickname;

private:
    Velk::Containers::ValueVector<const char*, const char*> m_text;
    CDirtyList m_flags;
};
} // namespace

TEST(AggregateFilter, OutputAndLinkedStrings)
{
    CFilterChain chain(2);
    const int32_t shared = chain.AddString(Velk::DataModel::Objects::CStringInfo("Name", nullptr, "first"));
    EXPECT_EQ(shared, 0);
    auto* a = new CStatusFilter();
    auto* b = new CStatusFilter();
    chain.AddFilter(a, true);
    EXPECT_EQ(chain.LinkSubFilterString(0, shared), shared);
    EXPECT_EQ(chain.ExportOutputStrings("A ", nullptr), 0);
    EXPECT_TRUE(chain.GetOutputStringsDirty().GetAt(0)->IsDirty()) << "taken over at publishing";
    EXPECT_FALSE(a->GetOutputStringsDirty().GetAt(0)->IsDirty());
    EXPECT_STREQ(chain.GetOutputStrings().GetAt(0)->GetName(), "A Status");
    chain.AddFilter(b, true);
    chain.LinkSubFilterString(0, shared);

    CFilterInitConfig config;
    config.loadDefaults = true;
    chain.Init(48000.0, config);
    EXPECT_EQ(a->nickname, "first");
    EXPECT_EQ(b->nickname, "first") << "one aggregate string drives both members";

    chain.GetOutputStringsDirty().GetAt(0)->ResetDirty();
    a->Say("busy");
    chain.UpdateOutputObjects();
    EXPECT_STREQ(chain.GetOutputStringsValues().GetValue(0), "busy");
    EXPECT_TRUE(chain.GetOutputStringsDirty().GetAt(0)->IsDirty());
    chain.UpdateOutputObjects();
    EXPECT_TRUE(chain.GetOutputStringsDirty().GetAt(0)->IsDirty()) << "stays set until its reader resets it";
}

// A member that takes its block's property changes as it processes.
class CApplyingFilter : public CDelayFilter
{
public:
    CApplyingFilter() : CDelayFilter(2, 2) {}
    IFilter* Clone() const override { return new CApplyingFilter(*this); }
    void ProcessBlock(const CProcessBlock& block) override
    {
        if (block.variations)
            ApplyProperties(block.variations->GetCurrent());
        CDelayFilter::ProcessBlock(block);
        if (block.variations)
            ApplyProperties(block.variations->GetPending());
    }
};

// Blocks driven as the plug-in core drives them: a member hears of a block's changes
// only when one of the values routed to it changed, in a chain and in a parallelizer.
// Hands on another implementation's values: the aggregates read them through the
// interface only.
class CForwardedVariations : public IConstFilterPropertiesVariations
{
public:
    explicit CForwardedVariations(const IConstFilterPropertiesVariations& v) : m_v(v) {}
    const IConstFilterProperties& GetCurrent() const override { return m_v.GetCurrent(); }
    const IConstFilterProperties& GetPending() const override { return m_v.GetPending(); }
    const IConstChangeList& GetChangeList(int kind) const override { return m_v.GetChangeList(kind); }

private:
    const IConstFilterPropertiesVariations& m_v;
};

TEST(AggregateFilter, OnlyMembersWhoseValuesChangeGetTheBlocksChanges)
{
    using CMake = std::function<std::unique_ptr<CAggregateFilter>()>;
    const CMake makers[] = {[] { return std::unique_ptr<CAggregateFilter>(new CFilterChain(3)); },
                            [] { return std::unique_ptr<CAggregateFilter>(new CFilterParallelizer(3)); }};
    for (bool forwarded : {false, true}) {
        for (const CMake& make : makers) {
            SCOPED_TRACE(forwarded ? "forwarded values" : "the core's values");
            std::unique_ptr<CAggregateFilter> aggregate = make();
            auto* a = new CApplyingFilter;
            auto* b = new CApplyingFilter;
            auto* unpublished = new CApplyingFilter;
            aggregate->AddFilter(a, true);
            aggregate->MapLastParam(0, nullptr);
            aggregate->AddFilter(b, true);
            aggregate->MapLastParam(0, nullptr);
            aggregate->AddFilter(unpublished, true);
            VelkTest::CCoreDriver driver(*aggregate, 48000.0, 16);
            VelkTest::CSeparateBuffers in(2, 16), out(2, 16);
            auto run = [&] {
                CProcessBlock block = DspChainTest::MakeBlock(&in.list, &out.list, 16);
                block.hostFlag = 1;
                CForwardedVariations forward(*driver.Begin(16));
                block.variations = forwarded ? static_cast<const IConstFilterPropertiesVariations*>(&forward) : &driver.pair;
                aggregate->Process(block);
                driver.End();
            };
            for (int k = 0; k < 3; ++k)
                run();
            const int aBefore = a->paramsChanged, unpublishedBefore = unpublished->paramsChanged;
            const int bBefore = b->paramsChanged;

            driver.SetParam(1, 4.0);
            for (int k = 0; k < 2000 && b->amount != 4.0; ++k)
                run();
            EXPECT_EQ(b->amount, 4.0);
            EXPECT_GT(b->paramsChanged, bBefore);
            EXPECT_EQ(a->paramsChanged, aBefore) << "nothing routed to a changed";
            EXPECT_EQ(unpublished->paramsChanged, unpublishedBefore);
            EXPECT_EQ(a->amount, 1.0);

            // The other member's turn.
            driver.SetParam(0, 2.0);
            const int bAfter = b->paramsChanged;
            for (int k = 0; k < 2000 && a->amount != 2.0; ++k)
                run();
            EXPECT_EQ(a->amount, 2.0);
            EXPECT_EQ(b->paramsChanged, bAfter);
            EXPECT_EQ(b->amount, 4.0);
        }
    }
}
