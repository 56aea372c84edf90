/*
 * Creates an edge between two vertices of a face and ties it to an external edge, whose curve on
 * the support gives the new edge its shape. SetOperands keeps the external edge beside the common
 * operands, Run lets the base operator build the edge and then attaches the parent, and
 * GetRelimCurve yields the stretch of the external curve between the vertices. Stream and UnStream
 * handle the operands in one fixed order, so a change to one needs the same change in the other.
 */
#include "VyrQelTopOperCreateEdgeExt.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateEdgeExt, VyrQelTopOperCreateEdge, "VyrQelTopOperator026");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateEdgeExt);

VyrQelTopOperCreateEdgeExt::VyrQelTopOperCreateEdgeExt() : VyrQelTopOperCreateEdge(26)
{
  SetRecordVersions(1, 0);
  Reset();
}

void VyrQelTopOperCreateEdgeExt::SetOperands(VyrQelTopVertex* first, VyrQelTopVertex* second, VyrQelTopFace* face,
                                             int newDomain, VyrQelTopEdgeExternal* external)
{
  VyrQelTopOperCreateEdge::SetOperands(first, second, face, newDomain);
  _External = external;
}

HRESULT VyrQelTopOperCreateEdgeExt::InternalCheck() { return VyrQelTopOperCreateEdge::InternalCheck(); }

HRESULT VyrQelTopOperCreateEdgeExt::Run()
{
  const HRESULT done = VyrQelTopOperCreateEdge::Run();
  // The parent can be set only after the base run, which supplies _CreatedEdge. The pointer is
  // tested as well, so a success code without an edge does not lead to a null call.
  if (SUCCEEDED(done) && _CreatedEdge)
    _CreatedEdge->SetParentEdge(_External);
  return done;
}

void VyrQelTopOperCreateEdgeExt::Stream()
{
  // This test comes before the version is written, so a missing object leaves no half-filled
  // record. The created edge is needed here for its tag in the trace; it is not part of the
  // record.
  if (!_FirstVertex || !_SecondVertex || !_Face || !_External || !_CreatedEdge)
    return;
  StreamOperatorVersion();
  StreamTopObject(_FirstVertex);
  StreamTopObject(_SecondVertex);
  StreamTopObject(_Face);
  StreamTopObject(_External);
  StreamInt(&_NewDomain);
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Vt%9u Vt%9u Fa%9u Ed%9u EdC%9u MaxOp%9u\n", IsA(),
                                         _FirstVertex->GetTag(), _SecondVertex->GetTag(), _Face->GetTag(),
                                         _External->GetTag(), _CreatedEdge->GetTag(), GetMaxStreamNumber());
}

HRESULT VyrQelTopOperCreateEdgeExt::UnStream()
{
  UnStreamOperatorVersion(4);
  // All five values are read before any is tested, in the order Stream wrote them: two vertices,
  // face, external edge, domain flag.
  VyrQelTopologicalObject* first = UnStreamTopObject();
  VyrQelTopologicalObject* second = UnStreamTopObject();
  VyrQelTopologicalObject* face = UnStreamTopObject();
  VyrQelTopologicalObject* external = UnStreamTopObject();
  const int newDomain = UnStreamInt();
  if (!first || first->GetTopManager() != GetTopologyManager() ||
      first->GetDimension() != VyrQelTopologicalDimension::Vertex || !second ||
      second->GetDimension() != VyrQelTopologicalDimension::Vertex || !face ||
      face->GetDimension() != VyrQelTopologicalDimension::Face || !external ||
      external->GetDimension() != VyrQelTopologicalDimension::Edge)
    return E_FAIL;
  SetOperands(static_cast<VyrQelTopVertex*>(first), static_cast<VyrQelTopVertex*>(second),
              static_cast<VyrQelTopFace*>(face), newDomain, static_cast<VyrQelTopEdgeExternal*>(external));
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s Vt%9u Vt%9u Fa%9u MaxOp%9u\n", IsA(), first->GetTag(),
                                         second->GetTag(), face->GetTag(), GetMaxStreamNumber());
  return S_OK;
}

VyrQelTessCurve* VyrQelTopOperCreateEdgeExt::GetRelimCurve()
{
  // Equal vertices bound no stretch of the curve, so they give null just as a missing operand
  // does.
  if (!_FirstVertex || !_SecondVertex || !_Face || _FirstVertex == _SecondVertex || !_External)
    return nullptr;
  VyrQelTessCurve* stored = _External->GetCurveOnSupport();
  // The cut is made on a clone, so the external edge keeps its full curve for other users.
  VyrQelTessCurve* curve = stored ? stored->Clone() : nullptr;
  return curve ? CutBetween(curve, _FirstVertex, _SecondVertex) : nullptr;
}
