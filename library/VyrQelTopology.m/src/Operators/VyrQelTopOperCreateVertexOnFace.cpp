#include "VyrQelTopOperCreateVertexOnFace.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateVertexOnFace, VyrQelTopOperator, "VyrQelTopOperator084");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateVertexOnFace);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperCreateVertexOnFace::VyrQelTopOperCreateVertexOnFace() : VyrQelTopOperator(84)
{
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCreateVertexOnFace::SetOperands(VyrQelTopDomain*, const double /*coordinates*/[], int)
{
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCreateVertexOnFace::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateVertexOnFace::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateVertexOnFace::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateVertexOnFace::Run() { return VYR_NOT_YET("topology operators"); }
