#include "core/events/IEventProvider.h"
#include "core/runtime/CDynamicObject.h"
#include "datamodel/runtime/ModelTypeInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

using namespace Velk::Runtime;
using namespace Velk::Runtime::ModelInterfaces;
namespace DM = Velk::DataModel;
namespace Objects = Velk::DataModel::Objects;

struct SExpected
{
    const IRTTypeInfo* info;
    const char* name;
    const char* id;
};

TEST(Rtti, DescriptorsCarryTheModelNamesAndIds)
{
    const SExpected table[] = {
        {TTypeInfo<ICaptureParam>::Instance(), "ICaptureParam", "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}"},
        {TTypeInfo<ICaptureString>::Instance(), "ICaptureString", "{1D41C51D-D802-4836-BFC9-14D33EDE6974}"},
        {TTypeInfo<ICaptureCurve>::Instance(), "ICaptureCurve", "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}"},
        {TTypeInfo<ICaptureSurface>::Instance(), "ICaptureSurface", "{98B642F9-935C-4f63-94FD-66A23E6E11B2}"},
        {TTypeInfo<ICaptureCustomProperty>::Instance(), "ICaptureCustomProperty",
         "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}"},
        {TTypeInfo<IConstCaptureParam>::Instance(), "IConstCaptureParam", "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}"},
        {TTypeInfo<IConstCaptureString>::Instance(), "IConstCaptureString", "{30196F3F-B5D5-4571-930A-83D3F0E32D16}"},
        {TTypeInfo<IConstCaptureCurve>::Instance(), "IConstCaptureCurve", "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}"},
        {TTypeInfo<IConstCaptureSurface>::Instance(), "IConstCaptureSurface",
         "{72BCFC64-1048-4321-BA13-3A56808BD2F3}"},
        {TTypeInfo<IConstCaptureCustomProperty>::Instance(), "IConstCaptureCustomProperty",
         "{3DBC9638-F75F-40c4-866D-74377031ECC8}"},
        {TTypeInfo<Objects::IConstParamInfo>::Instance(), "IConstParamInfo", "{DFBF1DCC-A091-49ea-A2A0-6A347FDEB201}"},
        {TTypeInfo<DM::IConstObjectInfo>::Instance(), "IConstObjectInfo", "{F72B56FD-F79E-4C90-9E81-D9C03EF13B48}"},
        {TTypeInfo<Objects::IConstAction>::Instance(), "IConstAction", "{4C631B07-8FDD-4987-9124-736B79C0F3E0}"},
        {TTypeInfo<DM::IConstCollection>::Instance(), "IConstCollection", "{678763D0-382C-4946-A1B9-5F13ACD72127}"},
        {TTypeInfo<DM::ICollection>::Instance(), "ICollection", "{933F7F5A-E9E7-41f1-BD26-D139A3175F33}"},
        {TTypeInfo<DM::IConstObjectsGroup>::Instance(), "IConstObjectsGroup", "{0779F8E6-34E0-4DA5-9307-ECC37BE0FA8A}"},
        {TTypeInfo<DM::IObjectsGroup>::Instance(), "IObjectsGroup", "{12663D68-42B5-49C5-B0FD-980E2E9CC844}"},
        {TTypeInfo<Velk::Core::IEventProvider>::Instance(), "IEventProvider", "{BC06277B-720E-490E-A863-C52138618F0B}"},
        {TTypeInfo<IDynamicObject>::Instance(), "Runtime::IDynamicObject", "{D8677D56-C42F-4831-BB39-F0F1036244A9}"},
        {TTypeInfo<Velk::AppEngine::ISkinModel>::Instance(), "ISkinModel", "{B016A005-F4AF-4481-90F5-E26269045BAE}"},
    };
    std::set<const IRTTypeInfo*> distinct;
    std::set<std::string> ids;
    for (const SExpected& e : table) {
        SCOPED_TRACE(e.name);
        ASSERT_NE(e.info, nullptr);
        EXPECT_STREQ(e.info->GetName(), e.name);
        EXPECT_STREQ(e.info->GetId(), e.id);
        EXPECT_EQ(std::strlen(e.info->GetId()), 38u);
        distinct.insert(e.info);
        ids.insert(e.info->GetId());
    }
    EXPECT_EQ(distinct.size(), std::size(table));
    EXPECT_EQ(ids.size(), std::size(table));
}

// Two interfaces that share a short name are still told apart.
struct ISameNameA
{
    static constexpr const char* InterfaceId = "{11111111-2222-3333-4444-555555555555}";
    static constexpr const char* InterfaceName = "ISameName";
};
struct ISameNameB
{
    static constexpr const char* InterfaceId = "{11111111-2222-3333-4444-555555555556}";
    static constexpr const char* InterfaceName = "ISameName";
};

TEST(Rtti, OneDescriptorPerInterface)
{
    EXPECT_EQ(TTypeInfo<ICaptureParam>::Instance(), TTypeInfo<ICaptureParam>::Instance());
    EXPECT_NE(static_cast<const IRTTypeInfo*>(TTypeInfo<ICaptureParam>::Instance()),
              TTypeInfo<IConstCaptureParam>::Instance());
    EXPECT_STRNE(TTypeInfo<ICaptureParam>::Instance()->GetId(), TTypeInfo<IConstCaptureParam>::Instance()->GetId());

    const IRTTypeInfo* a = TTypeInfo<ISameNameA>::Instance();
    const IRTTypeInfo* b = TTypeInfo<ISameNameB>::Instance();
    EXPECT_STREQ(a->GetName(), b->GetName());
    EXPECT_NE(a, b);
}

struct IProbe
{
    static constexpr const char* InterfaceId = "{22222222-3333-4444-5555-666666666666}";
    static constexpr const char* InterfaceName = "IProbe";
    virtual ~IProbe() = default;
    int value = 7;
};

TEST(Rtti, TypedLookUpGoesThroughTheDescriptor)
{
    CDynamicObject object;
    IProbe probe;
    ASSERT_TRUE(object.AddInterface<IProbe>(&probe, false));

    EXPECT_EQ(GetTypedInterface<IDynamicObject>(&object), &object);
    EXPECT_EQ(GetTypedInterface<IProbe>(&object), &probe);
    EXPECT_EQ(GetTypedInterface<Velk::Core::IEventProvider>(&object), nullptr);
    EXPECT_EQ(GetTypedInterface<IProbe>(nullptr), nullptr);

    EXPECT_EQ(static_cast<IDynamicObject*>(GetInterfaceOfType(&object, TTypeInfo<IDynamicObject>::Instance())),
              static_cast<IDynamicObject*>(&object));
    EXPECT_EQ(GetInterfaceOfType(&object, TTypeInfo<IProbe>::Instance()), &probe);
    EXPECT_EQ(GetInterfaceOfType(&object, TTypeInfo<ICaptureParam>::Instance()), nullptr);
    EXPECT_EQ(GetInterfaceOfType(&object, nullptr), nullptr);
}

} // namespace
