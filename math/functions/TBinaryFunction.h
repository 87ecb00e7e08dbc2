#pragma once

#include "math/functions/FunctionsLibrary.h"
#include "math/functions/IFunction.h"

namespace Velk::Math {

namespace Detail {

// Class ids of the registered two-variable library functions; part of the stored format.
template <BinaryLibraryFunction F>
struct TBinaryFunctionClassId;

#define VELK_MATH_CLASS_ID(F, ID) \
    template <> \
    struct TBinaryFunctionClassId<&FunctionsLibrary::F> \
    { \
        static constexpr const char* value = ID; \
    }
VELK_MATH_CLASS_ID(And, "{CB069C1A-0CF5-46e2-B43F-E0DDDCDC739F}");
VELK_MATH_CLASS_ID(Average, "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}");
VELK_MATH_CLASS_ID(BitValue, "{4DBEFED1-6F7A-4A1A-9611-87AC7CB54F66}");
VELK_MATH_CLASS_ID(Difference, "{B32E9916-D75D-4a9f-B240-C07B49A87E16}");
VELK_MATH_CLASS_ID(Distance, "{9704DD1D-629D-45ea-AB62-D54657D47EC9}");
VELK_MATH_CLASS_ID(Division, "{B5669294-5F80-4c67-B405-5D4B61363532}");
VELK_MATH_CLASS_ID(Equality, "{63B8D979-D152-438a-87B6-B48231AA2B6E}");
VELK_MATH_CLASS_ID(GreaterThan, "{7C4EE5B2-03D0-4d5c-A040-35E565535C0A}");
VELK_MATH_CLASS_ID(GreaterThanEqual, "{1840E00F-B2A7-46e7-B48B-79ECC2E61AEA}");
VELK_MATH_CLASS_ID(LowerThan, "{A8DC6D2E-36B4-4c13-859A-A79594E40ABA}");
VELK_MATH_CLASS_ID(LowerThanEqual, "{AEE0F237-8EEC-43fc-B440-EFA3DC05AA2E}");
VELK_MATH_CLASS_ID(Max, "{B48E24EF-CB0D-4bc6-B55E-370474A89CE7}");
VELK_MATH_CLASS_ID(Min, "{95C6E20A-3D3C-4087-AE9E-33900A0BE55C}");
VELK_MATH_CLASS_ID(Module, "{5300A115-1DD0-4694-B21A-6D6E1232AF8A}");
VELK_MATH_CLASS_ID(Modulo, "{531FD5C1-F795-41af-8E20-BB3B4C1DAEA4}");
VELK_MATH_CLASS_ID(NotEqual, "{BA4B3571-18B4-41af-90BE-C43889CFB186}");
VELK_MATH_CLASS_ID(Or, "{31547569-62DE-4f2d-817B-E272ACD7E188}");
VELK_MATH_CLASS_ID(Power, "{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}");
VELK_MATH_CLASS_ID(Product, "{6CD1764A-CCA1-4872-B522-E5D286388A08}");
VELK_MATH_CLASS_ID(Sum, "{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}");
VELK_MATH_CLASS_ID(X, "{665E9CCB-3130-40d1-A010-CF45501EF826}");
VELK_MATH_CLASS_ID(Y, "{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}");
#undef VELK_MATH_CLASS_ID

} // namespace Detail

// A library function of two variables as a stateless, registered IBinaryFunction.
template <BinaryLibraryFunction F>
class TBinaryFunction : public IBinaryFunction
{
public:
    static constexpr const char* ClassId = Detail::TBinaryFunctionClassId<F>::value;

    TBinaryFunction() = default;
    ~TBinaryFunction() override = default;

    // The process-wide shared instance; callers never destroy it.
    static IBinaryFunction* GetInstance()
    {
        static TBinaryFunction instance;
        return &instance;
    }

    double Evaluate(double x, double y) const override { return F(x, y); }
    IBinaryFunction* Clone() const override { return new TBinaryFunction(); }
    const char* GetTypeId() const override { return ClassId; }
    bool SerializeTo(Velk::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream&) override { return true; }
};

} // namespace Velk::Math
