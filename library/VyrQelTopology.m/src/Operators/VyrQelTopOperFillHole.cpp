#include "VyrQelTopOperFillHole.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperFillHole, VyrQelTopOperator, "VyrQelTopOperator016");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperFillHole);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperFillHole::VyrQelTopOperFillHole() : VyrQelTopOperator(16)
{
  _Faces = std::make_unique<VyrQelListOfTopologicalObject>();
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

VyrQelTopOperFillHole::~VyrQelTopOperFillHole() = default;

void VyrQelTopOperFillHole::SetFaces(const VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperFillHole::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperFillHole::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperFillHole::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperFillHole::Run() { return VYR_NOT_YET("topology operators"); }
