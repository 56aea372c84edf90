#include "VyrQelTopOperDeleteFaces.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperDeleteFaces, VyrQelTopOperator, "VyrQelTopOperator004");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperDeleteFaces);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperDeleteFaces::VyrQelTopOperDeleteFaces() : VyrQelTopOperator(4)
{
  _Faces = std::make_unique<VyrQelListOfTopologicalObject>();
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

VyrQelTopOperDeleteFaces::~VyrQelTopOperDeleteFaces() = default;

void VyrQelTopOperDeleteFaces::SetFaces(const VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperDeleteFaces::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperDeleteFaces::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperDeleteFaces::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperDeleteFaces::Run() { return VYR_NOT_YET("topology operators"); }
