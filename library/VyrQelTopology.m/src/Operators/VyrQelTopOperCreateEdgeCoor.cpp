/*
 * Creates an edge along a curve given by coordinates. The curve is built between a start and an
 * end vertex and then cut to the stretch between the first and second vertices, which become the
 * ends of the edge. The common InternalCheck asks for this curve through GetRelimCurve, so the
 * coordinates must be set before the check. Stream and UnStream carry the operands in one fixed
 * order that both must keep.
 */
#include "VyrQelTopOperCreateEdgeCoor.h"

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
#include "VyrQelTessCurveServices.h"

#include <memory>

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateEdgeCoor, VyrQelTopOperCreateEdge, "VyrQelTopOperator062");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateEdgeCoor);

VyrQelTopOperCreateEdgeCoor::VyrQelTopOperCreateEdgeCoor() : VyrQelTopOperCreateEdge(62)
{
  SetRecordVersions(1, 0);
  Reset();
}

void VyrQelTopOperCreateEdgeCoor::SetOperands(VyrQelTopVertex* first, VyrQelTopVertex* second, VyrQelTopFace* face,
                                              VyrQelTopVertex* start, VyrQelTopVertex* end,
                                              const VyrRawColldouble& coordinates, int newDomain)
{
  VyrQelTopOperCreateEdge::SetOperands(first, second, face, newDomain);
  _StartVertex = start;
  _EndVertex = end;
  _Coordinates = coordinates;
  _CoordinateCount = coordinates.Size();
}

// The common check runs first and already builds the curve; the test of the coordinate count
// follows it.
HRESULT VyrQelTopOperCreateEdgeCoor::InternalCheck()
{
  const HRESULT common = VyrQelTopOperCreateEdge::InternalCheck();
  if (FAILED(common))
    return common;
  // Coordinates come in triples: 6 values make two points, while 0 or 7 values are refused.
  if (_CoordinateCount < 3 || _CoordinateCount % 3 != 0)
    return E_FAIL;
  return common;
}

void VyrQelTopOperCreateEdgeCoor::Stream()
{
  // The created edge is among the conditions, so an operator that made no edge writes nothing. The
  // count is tested as in InternalCheck, which keeps incomplete triples out of the record.
  if (!_FirstVertex || !_SecondVertex || !_Face || !_StartVertex || !_EndVertex || !_CreatedEdge ||
      _CoordinateCount < 3 || _CoordinateCount % 3 != 0)
    return;
  StreamOperatorVersion();
  StreamTopObject(_FirstVertex);
  StreamTopObject(_SecondVertex);
  StreamTopObject(_Face);
  StreamTopObject(_StartVertex);
  StreamTopObject(_EndVertex);
  // The count goes before the values because UnStream needs it to know how many to read.
  StreamInt(&_CoordinateCount);
  // The collection is indexed from 1: with a count of 6 the values are at 1 to 6.
  for (int i = 1; i <= _CoordinateCount; ++i)
    StreamDouble(&_Coordinates[i]);
  StreamInt(&_NewDomain);
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Vt%9u Vt%9u VtDeb%9u VtFin%9u Fa%9u EdC%9u MaxOp%9u\n", IsA(),
                                         _FirstVertex->GetTag(), _SecondVertex->GetTag(), _StartVertex->GetTag(),
                                         _EndVertex->GetTag(), _Face->GetTag(), _CreatedEdge->GetTag(),
                                         GetMaxStreamNumber());
}

HRESULT VyrQelTopOperCreateEdgeCoor::UnStream()
{
  UnStreamOperatorVersion(4);
  VyrQelTopologicalObject* first = UnStreamTopObject();
  VyrQelTopologicalObject* second = UnStreamTopObject();
  VyrQelTopologicalObject* face = UnStreamTopObject();
  VyrQelTopologicalObject* start = UnStreamTopObject();
  VyrQelTopologicalObject* end = UnStreamTopObject();
  // The count is bounded by what the record still holds.
  int count = 0;
  // A refused count is not reported at once; the flag is tested below together with the objects.
  const bool counted = UnStreamCount(sizeof(double), count);
  VyrRawColldouble coordinates(count);
  for (int i = 0; i < count; ++i)
    coordinates.Append(UnStreamDouble());
  const int newDomain = UnStreamInt();
  // Null pointers and wrong dimensions are refused here because the static casts below would
  // accept an object of another kind unnoticed.
  if (!counted || !first || first->GetTopManager() != GetTopologyManager() ||
      first->GetDimension() != VyrQelTopologicalDimension::Vertex || !second ||
      second->GetDimension() != VyrQelTopologicalDimension::Vertex || !face ||
      face->GetDimension() != VyrQelTopologicalDimension::Face || !start ||
      start->GetDimension() != VyrQelTopologicalDimension::Vertex || !end ||
      end->GetDimension() != VyrQelTopologicalDimension::Vertex)
    return E_FAIL;
  SetOperands(static_cast<VyrQelTopVertex*>(first), static_cast<VyrQelTopVertex*>(second),
              static_cast<VyrQelTopFace*>(face), static_cast<VyrQelTopVertex*>(start),
              static_cast<VyrQelTopVertex*>(end), coordinates, newDomain);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s Vt%9u Vt%9u VtDeb%9u VtFin%9u Fa%9u MaxOp%9u\n", IsA(),
                                         first->GetTag(), second->GetTag(), start->GetTag(), end->GetTag(),
                                         face->GetTag(), GetMaxStreamNumber());
  return S_OK;
}

// A null result makes the common check fail, so a missing vertex or a curve that cannot be built
// ends the operation before Run.
VyrQelTessCurve* VyrQelTopOperCreateEdgeCoor::GetRelimCurve()
{
  if (!_FirstVertex || !_SecondVertex || !_StartVertex || !_EndVertex)
    return nullptr;
  // The ends are copies, so building the curve works on these and not on the points held by the
  // vertices.
  VyrQel2DPointOnSupport start(*_StartVertex->GetPointOnSupport());
  VyrQel2DPointOnSupport end(*_EndVertex->GetPointOnSupport());
  VyrQelTessCurve* curve = VyrQelTessCurveServices::CreateCurveFromCoordinates(&start, &end, _Coordinates);
  // CutBetween takes over the reference to the curve, and what it returns goes to the caller,
  // which stores and later releases it. It needs a curve, hence the test.
  return curve ? CutBetween(curve, _FirstVertex, _SecondVertex) : nullptr;
}
