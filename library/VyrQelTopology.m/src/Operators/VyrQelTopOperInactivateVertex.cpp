#include "VyrQelTopOperInactivateVertex.h"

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
#include "VyrTrace.h"
#include "VyrQelTraceServices.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopEdge.h"

#include <memory>

VYR_DEFINE_EXTENSION(VyrQelTopOperInactivateVertex, VyrQelTopOperator, "VyrQelTopOperator031");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperInactivateVertex);

namespace
{
  // An edge whose two current vertices are one.
  bool IsLoopEdge(const VyrQelTopEdge* edge)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    return start && start == end;
  }
}

VyrQelTopOperInactivateVertex::VyrQelTopOperInactivateVertex() : VyrQelTopOperator(31)
{
  _Domains = std::make_unique<VyrQelListOfTopologicalObject>();
  SetRecordVersions(2, 0);
  Reset();
}

VyrQelTopOperInactivateVertex::~VyrQelTopOperInactivateVertex() = default;

void VyrQelTopOperInactivateVertex::SetOperands(VyrQelTopVertex* vertex, int undoFlag)
{
  _Vertex = vertex;
  _UndoFlag = undoFlag;
  _ResultEdge = nullptr;
  Reset();
}

void VyrQelTopOperInactivateVertex::Stream()
{
  StreamOperatorVersion();
  StreamTopObject(_Vertex);
  StreamInt(&_UndoFlag);
  const unsigned vertexTag = _Vertex ? _Vertex->GetTag() : 0u;
  if (_ResultEdge)
    VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Vt%9u Ed%9u MaxOp%9u\n", IsA(), vertexTag,
                                           _ResultEdge->GetTag(), GetMaxStreamNumber());
  else
    VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Vt%9u MaxOp%9u\n", IsA(), vertexTag, GetMaxStreamNumber());
}

HRESULT VyrQelTopOperInactivateVertex::UnStream()
{
  UnStreamOperatorVersion(4);
  VyrQelTopologicalObject* object = UnStreamTopObject();
  const int undoFlag = UnStreamInt();
  if (!object || object->GetTopManager() != GetTopologyManager() ||
      object->GetDimension() != VyrQelTopologicalDimension::Vertex)
    return E_FAIL;
  SetOperands(static_cast<VyrQelTopVertex*>(object), undoFlag);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s Vt%9u MaxOp%9u\n", IsA(), object->GetTag(),
                                         GetMaxStreamNumber());
  return S_OK;
}

HRESULT VyrQelTopOperInactivateVertex::InternalCheck()
{
  if (FAILED(CheckStep(10, 100)))
    return E_FAIL;
  if (!_Vertex)
  {
    VyrQelTraceServices::_Print->TraPrint("VyrQelTopOperInactivateVertex : No Vertex  !\n");
    return E_INVALIDARG;
  }
  if (_Vertex->GetTag() == 0)
    return E_FAIL;
  const bool inactivable = IsTopologicallyInactivable(_Vertex, 1, 1);
  if (!_Vertex->IsActive())
    return S_FALSE;
  if (inactivable)
    return S_OK;
  VyrQelTraceServices::_Print->TraPrint("Vertex %u -> IsTopologicallyInactivable KO\n", _Vertex->GetTag());
  CreateError("TopologyERR_0053", 2, nullptr);
  return E_FAIL;
}

HRESULT VyrQelTopOperInactivateVertex::Run()
{
  if (!_Vertex)
    return E_UNEXPECTED;
  const HRESULT result = Inactivate(_Vertex, _ResultEdge);
  if (FAILED(result))
  {
    VyrQelTraceServices::_Print->TraPrint("%s : Vertex %u -> Inactivate FAILED\n", IsA(), _Vertex->GetTag());
    CreateError("TopologyERR_0053", 2, nullptr);
  }
  return result;
}

int VyrQelTopOperInactivateVertex::GetActiveEdges(VyrQelTopVertex* vertex, VyrQelTopEdge*& first,
                                                  VyrQelTopEdge*& second)
{
  first = nullptr;
  second = nullptr;
  VyrQelTopManager* manager = vertex ? vertex->GetTopManager() : nullptr;
  if (!manager || !vertex->HasStatus(VyrQelTopStatus::External))
    return 0;
  // A topology of curves has no face: its edges count without uses.
  const bool curvesOnly = manager->GetNumberOfFace() == 0;
  int count = 0;
  int counted = 0;
  for (int i = vertex->GetNumberOfChildren() - 1; i >= 0; --i)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(vertex->GetChildrenAt(i));
    if (!edge || !edge->IsActive() || !edge->HasStatus(VyrQelTopStatus::External))
      continue;
    if (!edge->GetFirstUse() && !curvesOnly)
      continue;
    ++counted;
    if (counted == 1)
      first = edge;
    else if (counted == 2)
      second = edge;
    else
      first = nullptr;
    count += IsLoopEdge(edge) ? 2 : 1;
  }
  return count;
}

bool VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(VyrQelTopVertex*, int, int)
{
  VYR_NOT_YET("topology operators");
  return false;
}

int VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(VyrQelTopVertex*, double, double)
{
  VYR_NOT_YET("topology operators");
  return int{};
}

int VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(VyrQelTopVertex*, VyrQelTopEdge*,
                                                              VyrQelTopEdge*, double, double)
{
  VYR_NOT_YET("topology operators");
  return int{};
}

short VyrQelTopOperInactivateVertex::IsTangentAlongContour(VyrQelTopVertex*, double, double)
{
  VYR_NOT_YET("topology operators");
  return short{};
}

int VyrQelTopOperInactivateVertex::GetMappedCornerIndex(VyrQelTopVertex*, VyrIQelStSpec*, VyrIQelStPartition*)
{
  VYR_NOT_YET("topology operators");
  return int{};
}

HRESULT VyrQelTopOperInactivateVertex::Inactivate(VyrQelTopVertex*, VyrQelTopEdgeWire*&)
{
  return VYR_NOT_YET("topology operators");
}
