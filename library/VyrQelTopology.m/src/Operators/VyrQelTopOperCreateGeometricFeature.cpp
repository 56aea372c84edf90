#include "VyrQelTopOperCreateGeometricFeature.h"

#include "VyrFillDictionary.h"
#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrResult.h"

#include <memory>

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateGeometricFeature, VyrQelTopOperator, "VyrQelTopOperator090");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateGeometricFeature);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperCreateGeometricFeature::VyrQelTopOperCreateGeometricFeature() : VyrQelTopOperator(90)
{
  SetRecordVersions(4, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

VyrQelTopOperCreateGeometricFeature::~VyrQelTopOperCreateGeometricFeature() = default;

HRESULT VyrQelTopOperCreateGeometricFeature::SetOperands(VyrQelGeometricFeatureShape, int, const double*,
                                                         const VyrRawCollint*, const VyrRawCollint*,
                                                         const double*, const VyrRawColldouble*,
                                                         const VyrRawCollint*, const VyrRawCollint*,
                                                         const VyrRawColldouble*, const VyrRawCollint*, int,
                                                         unsigned char)
{
  return VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCreateGeometricFeature::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateGeometricFeature::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateGeometricFeature::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateGeometricFeature::Run() { return VYR_NOT_YET("topology operators"); }

VyrQelGeometricFeature*
VyrQelTopOperCreateGeometricFeature::CreateFeature(VyrQelGeometricFeatureShape, int, const double*,
                                                   const VyrRawCollint*, const VyrRawCollint*, const double*,
                                                   const VyrRawColldouble*, const VyrRawCollint*,
                                                   const VyrRawColldouble*, const VyrRawCollint*, const int*)
{
  VYR_NOT_YET("topology operators");
  return nullptr;
}
