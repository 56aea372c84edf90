/*
 * Creates an edge that splits a domain of a face by joining two distinct vertices. The base
 * operator does the common work, while this class refuses equal vertices in InternalCheck and
 * supplies the curve in GetRelimCurve, as a path computed by the domain. Stream and UnStream must
 * keep the same order of operands, and the record version decides how the path is asked for.
 */
#include "VyrQelTopOperCreateEdgeSplit.h"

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
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopEdgeOnFace.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <memory>

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateEdgeSplit, VyrQelTopOperCreateEdge, "VyrQelTopOperator025");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateEdgeSplit);

VyrQelTopOperCreateEdgeSplit::VyrQelTopOperCreateEdgeSplit() : VyrQelTopOperCreateEdge(25)
{
  SetRecordVersions(1, 0);
  // GetRelimCurve draws its path from _Domain and returns null while there is none, so this
  // operator needs its domain before its curve.
  _CurveAfterDomain = 1;
  Reset();
}

HRESULT VyrQelTopOperCreateEdgeSplit::InternalCheck()
{
  // The common check comes first and its failure is passed on unchanged. On success its own code
  // is returned at the end, so a success code other than S_OK is not lost.
  const HRESULT common = VyrQelTopOperCreateEdge::InternalCheck();
  if (FAILED(common))
    return common;
  if (_FirstVertex == _SecondVertex)
  {
    VyrQelTraceServices::_Print->TraPrint("VyrQelTopOperCreateEdgeSplit::InternalCheck: vt1==vt2!\n");
    return E_INVALIDARG;
  }
  return common;
}

void VyrQelTopOperCreateEdgeSplit::Stream()
{
  // Nothing is written unless all four objects exist. The created edge only appears in the trace,
  // yet its absence also stops the record.
  if (!_FirstVertex || !_SecondVertex || !_Face || !_CreatedEdge)
    return;
  StreamOperatorVersion();
  StreamTopObject(_FirstVertex);
  StreamTopObject(_SecondVertex);
  StreamTopObject(_Face);
  StreamInt(&_NewDomain);
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Vt%9u Vt%9u Fa%9u EdC%9u MaxOp%9u\n", IsA(),
                                         _FirstVertex->GetTag(), _SecondVertex->GetTag(), _Face->GetTag(),
                                         _CreatedEdge->GetTag(), GetMaxStreamNumber());
}

HRESULT VyrQelTopOperCreateEdgeSplit::UnStream()
{
  UnStreamOperatorVersion(4);
  VyrQelTopologicalObject* first = UnStreamTopObject();
  VyrQelTopologicalObject* second = UnStreamTopObject();
  VyrQelTopologicalObject* face = UnStreamTopObject();
  const int newDomain = UnStreamInt();
  // The dimensions are tested before the casts below, because a static_cast makes no check at run
  // time.
  if (!first || first->GetTopManager() != GetTopologyManager() ||
      first->GetDimension() != VyrQelTopologicalDimension::Vertex || !second ||
      second->GetDimension() != VyrQelTopologicalDimension::Vertex || !face ||
      face->GetDimension() != VyrQelTopologicalDimension::Face)
    return E_FAIL;
  SetOperands(static_cast<VyrQelTopVertex*>(first), static_cast<VyrQelTopVertex*>(second),
              static_cast<VyrQelTopFace*>(face), newDomain);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s Vt%9u Vt%9u Fa%9u MaxOp%9u\n", IsA(), first->GetTag(),
                                         second->GetTag(), face->GetTag(), GetMaxStreamNumber());
  return S_OK;
}

VyrQelTessCurve* VyrQelTopOperCreateEdgeSplit::GetRelimCurve()
{
  if (!_FirstVertex || !_SecondVertex || !_Face || !_Domain || !_Face->GetTopManager())
    return nullptr;
  // Version 1 and later pass the face with the flags 0 and 1; version 0 passes no face and the
  // flags 1 and 0. Both calls must stay, so that a version 0 record is replayed with the arguments
  // of its own version.
  VyrQelTessCurve* path = GetRecordVersion() >= 1 ? _Domain->ComputePath(_FirstVertex, _SecondVertex, _Face, 0, 1)
                                                  : _Domain->ComputePath(_FirstVertex, _SecondVertex, nullptr, 1, 0);
  // A missing path is traced and then returned as null, so callers have to test the result.
  if (!path)
    VyrQelTraceServices::_Print->TraPrint("SupportFace %u ->Path KO in GetRelimCurve!  \n", _Face->GetTag());
  return path;
}
