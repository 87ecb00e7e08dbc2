#include "PersistencyTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <thread>

using namespace VelkPersistencyTest;

namespace {

struct SContextCase
{
    const char* applicative; // null: no attribute
    const char* list;        // "persistence_context"
    bool persisted;
};

// Keeps the discovered test names free of addresses.
void PrintTo(const SContextCase& c, std::ostream* os)
{
    *os << (c.applicative ? c.applicative : "(none)") << " in '" << c.list << "'";
}

class PersistencyPolicyContextTest : public ::testing::TestWithParam<SContextCase>
{
};

TEST_P(PersistencyPolicyContextTest, PersistenceContextListDecidesSaveAndLoad)
{
    const SContextCase& c = GetParam();
    CTestMetaData meta;
    meta.AddString("persistence_context", c.list, false);
    CParamInfo info;
    info.SetMetaDataFactory(&meta);
    auto context = MakeContext(c.applicative);
    CDataModelPersistencyPolicy policy;
    EXPECT_EQ(policy.CanSave(context.get(), &info), c.persisted) << c.list;
    EXPECT_EQ(policy.CanLoad(context.get(), &info), c.persisted) << c.list;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PersistencyPolicyContextTest,
    ::testing::Values(SContextCase {"Preset", "Project;Preset", true}, SContextCase {"Preset", "-Preset", false},
                      SContextCase {"Preset", "Presets", false}, SContextCase {"Preset", "+Preset", true},
                      SContextCase {"Preset", "preset", false}, SContextCase {"Preset", "Pre;set", false},
                      SContextCase {"Init", "-Preset", true}, SContextCase {"Init", "Project;Preset", false},
                      SContextCase {"", "Preset", false}, SContextCase {"", "-Preset", true},
                      SContextCase {"Preset", "", false}, SContextCase {nullptr, "Project", true}));

TEST(PersistencyPolicyTest, LockedObjectIsProtectedOnlyInLockContexts)
{
    CTestMetaData meta;
    meta.AddParam("locked", 1.0);
    CParamInfo info;
    info.SetMetaDataFactory(&meta);
    CDataModelPersistencyPolicy policy;

    auto preset = MakeContext("Preset");
    EXPECT_TRUE(policy.CanSave(preset.get(), &info));
    EXPECT_FALSE(policy.CanLoad(preset.get(), &info));
    EXPECT_FALSE(policy.CanSaveMetaDataItem(preset.get(), &meta, "locked"));
    EXPECT_FALSE(policy.CanLoadMetaDataItem(preset.get(), &meta, "locked"));
    EXPECT_TRUE(policy.CanLoadMetaDataItem(preset.get(), &meta, "Locked"));

    auto init = MakeContext("Init");
    EXPECT_TRUE(policy.CanSave(init.get(), &info));
    EXPECT_TRUE(policy.CanLoad(init.get(), &info));
    EXPECT_TRUE(policy.CanSaveMetaDataItem(init.get(), &meta, "locked"));
    EXPECT_TRUE(policy.CanLoadMetaDataItem(init.get(), &meta, "locked"));

    // Without context, locking never applies.
    EXPECT_TRUE(policy.CanLoad(nullptr, &info));
    EXPECT_TRUE(policy.CanLoadMetaDataItem(nullptr, &meta, "locked"));

    // An exclusion lock list protects everywhere but in the listed contexts.
    meta.AddString("lock_context", "-Preset");
    EXPECT_TRUE(policy.CanLoad(preset.get(), &info));
    EXPECT_FALSE(policy.CanLoad(init.get(), &info));
    EXPECT_FALSE(policy.CanLoadMetaDataItem(init.get(), &meta, "locked"));
}

TEST(PersistencyPolicyTest, OnlyExactFlagValuesCount)
{
    CDataModelPersistencyPolicy policy;
    auto preset = MakeContext("Preset");
    struct
    {
        const char* item;
        double value;
        bool saved;
        bool loaded;
    } cases[] = {{"locked", 2.0, true, true},      {"locked", 0.5, true, true},    {"locked", 1.0, true, false},
                 {"persistent", 0.5, true, true},  {"persistent", -1.0, true, true}, {"persistent", 0.0, false, false},
                 {"persistent", 1.0, true, true}};
    for (const auto& c : cases) {
        CTestMetaData meta;
        meta.AddParam(c.item, c.value);
        CParamInfo info;
        info.SetMetaDataFactory(&meta);
        EXPECT_EQ(policy.CanSave(preset.get(), &info), c.saved) << c.item << " " << c.value;
        EXPECT_EQ(policy.CanLoad(preset.get(), &info), c.loaded) << c.item << " " << c.value;
    }
}

TEST(PersistencyPolicyTest, MissingPiecesResolveToPersistAndUnlocked)
{
    CDataModelPersistencyPolicy policy;
    auto preset = MakeContext("Preset");
    CParamInfo plain;
    EXPECT_TRUE(policy.CanSave(preset.get(), nullptr));
    EXPECT_TRUE(policy.CanLoad(preset.get(), &plain));
    CTestMetaData empty;
    plain.SetMetaDataFactory(&empty);
    EXPECT_TRUE(policy.CanLoad(preset.get(), &plain));
    EXPECT_TRUE(policy.CanSaveMetaDataItem(preset.get(), nullptr, "persistent"));
    // A null context ignores the persistence list but not "persistent" 0.
    CTestMetaData meta;
    meta.AddString("persistence_context", "Project", false);
    CParamInfo info;
    info.SetMetaDataFactory(&meta);
    EXPECT_TRUE(policy.CanSave(nullptr, &info));
    meta.AddParam("persistent", 0.0);
    EXPECT_FALSE(policy.CanSave(nullptr, &info));
    EXPECT_FALSE(policy.CanLoad(nullptr, &info));
}

TEST(PersistencyPolicyTest, DefaultPolicyIsOneInstanceAcrossThreads)
{
    IDataModelPersistencyPolicy* seen[4] = {};
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = GetDefaultPersistencyPolicy(); });
    for (auto& t : threads)
        t.join();
    for (auto* p : seen)
        EXPECT_EQ(p, GetDefaultPersistencyPolicy());
    EXPECT_NE(GetDefaultPersistencyPolicy(), nullptr);
}

} // namespace
