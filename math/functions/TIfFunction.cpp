#include "math/functions/TIfFunction.h"

#include "math/functions/CConstant.h"
#include "math/functions/TBinaryFunction.h"
#include "math/functions/TFunction.h"

using namespace Velk::Math;

namespace {
IFunction* SharedIdentity() { return TFunction<&FunctionsLibrary::Identity>::GetInstance(); }
IBinaryFunction* SharedAverage() { return TBinaryFunction<&FunctionsLibrary::Average>::GetInstance(); }
} // namespace

CConstantsIf::CConstantsIf() : TIfFunction(new CConstant(0.0), new CConstant(0.0), new CConstant(0.0), true) {}

IConstant* CConstantsIf::CreateDefault() const { return new CConstant(0.0); }

CFunctionsIf::CFunctionsIf() : TIfFunction(SharedIdentity(), SharedIdentity(), SharedIdentity(), false) {}

IFunction* CFunctionsIf::CreateDefault() const { return SharedIdentity()->Clone(); }

CBinaryFunctionsIf::CBinaryFunctionsIf() : TIfFunction(SharedAverage(), SharedAverage(), SharedAverage(), false) {}

IBinaryFunction* CBinaryFunctionsIf::CreateDefault() const { return SharedAverage()->Clone(); }
