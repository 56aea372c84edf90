/*
 * Holds the operands of an edge to be made between two vertices, with up to four further objects
 * and two pairs of numbers. It supplies no curve to the common operator, and its record consists
 * of the operator version alone.
 */
#include "VyrQelTopOperCreateEdgeBetween.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateEdgeBetween, VyrQelTopOperCreateEdge, "VyrQelTopOperator061");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateEdgeBetween);

VyrQelTopOperCreateEdgeBetween::VyrQelTopOperCreateEdgeBetween() : VyrQelTopOperCreateEdge(61)
{
  SetRecordVersions(0, 0);
  Reset();
}

void VyrQelTopOperCreateEdgeBetween::SetOperands(VyrQelTopVertex* first, VyrQelTopVertex* second, VyrQelTopFace* face,
                                                 VyrQelTopDomain* domain, VyrQelTopologicalObject* const objects[4],
                                                 int count, const int integers[2], const double reals[2],
                                                 int newDomain)
{
  // The common call has to come first: it clears the domain, so a domain stored before it would be
  // lost.
  VyrQelTopOperCreateEdge::SetOperands(first, second, face, newDomain);
  _Domain = domain;
  _Count = count;
  // Four entries are read whatever the count says, so a non-null array must have four. Null arrays
  // store null or zero, which leaves no values from an earlier call.
  for (int i = 0; i < 4; ++i)
    _Objects[i] = objects ? objects[i] : nullptr;
  for (int i = 0; i < 2; ++i)
  {
    _Integers[i] = integers ? integers[i] : 0;
    _Reals[i] = reals ? reals[i] : 0.0;
  }
}

// Accepts every edit: the common run then finds no curve and creates nothing.
HRESULT VyrQelTopOperCreateEdgeBetween::InternalCheck() { return S_OK; }

void VyrQelTopOperCreateEdgeBetween::Stream() { StreamOperatorVersion(); }

HRESULT VyrQelTopOperCreateEdgeBetween::UnStream()
{
  UnStreamOperatorVersion(4);
  return S_OK;
}

VyrQelTessCurve* VyrQelTopOperCreateEdgeBetween::GetRelimCurve() { return nullptr; }
