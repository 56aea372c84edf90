// The studio partition of a topological edge.

#include "VyrEQelTopStPartition1D.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStudio.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathPlane.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTop2DHoleProperties.h"
#include "VyrQelTopOperIdentify2DHoles.h"
#include "VyrRawColldouble.h"
#include "VyrQelTop1DPointOnSupport.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cstdint>

VYR_DEFINE_EXTENSION(VyrEQelTopStPartition1D, VyrQelExtIStPartition1D, "VyrQelTopEdge");
VYR_REGISTER_BOA(VyrIQelStPartition, VyrEQelTopStPartition1D);

namespace
{
constexpr int kFree = 0x800;
constexpr int kDouble = 0x1000;

VyrQelTopEdge* FindEdge(VyrQelTopManager* manager, unsigned tag)
{
  VyrQelTopologicalObject* object = manager ? manager->GetObjectFromStreamNumber(tag) : nullptr;
  return object && object->GetDimension() == VyrQelTopologicalDimension::Edge ? static_cast<VyrQelTopEdge*>(object)
                                                                             : nullptr;
}

bool IsClosed(const VyrQelTopEdge* edge)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return start == end;
}

unsigned Address(const void* pointer) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer)); }

void Print(const char* text)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("%s", text);
}
}  // namespace

VyrEQelTopStPartition1D::VyrEQelTopStPartition1D() = default;

VyrEQelTopStPartition1D::~VyrEQelTopStPartition1D() { SetTopManager(nullptr); }

void VyrEQelTopStPartition1D::SetTopManager(VyrQelTopManager* manager)
{
  if (manager)
    manager->AddRef();
  if (_TopManager)
    _TopManager->Release();
  _TopManager = manager;
}

VyrQelPointOnSupport* VyrEQelTopStPartition1D::CreatePoint() const
{
  if (!_TopManager)
    return nullptr;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return nullptr;
  VyrQelTopEdge* edge = FindEdge(_TopManager, GetTag());
  if (!edge)
    return nullptr;
  return new VyrQelTop1DPointOnSupport(edge, studio->GetGeomSupport());
}

HRESULT VyrEQelTopStPartition1D::GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  if (!_TopManager)
    return E_UNEXPECTED;
  VyrQelTopEdge* edge = FindEdge(_TopManager, GetTag());
  if (!edge)
    return VYR_FAIL("the partition's tag names no edge of the topology");
  return edge->GetSupports(paths, cells);
}

HRESULT VyrEQelTopStPartition1D::EstimateCenter(double center[3])
{
  if (!_TopManager)
    return E_UNEXPECTED;
  VyrQelTopEdge* edge = FindEdge(_TopManager, GetTag());
  if (!edge)
    return E_UNEXPECTED;
  if (VyrQelTessCurve* curve = edge->GetCurveOnSupport())
  {
    int segment = 0;
    curve->GetCoorOnTess(edge->GetLengthOnTess() * 0.5, segment, center);
  }
  return S_OK;
}

int VyrEQelTopStPartition1D::IsSplitable(VyrQelStObject* object) const
{
  if (!_TopManager || !VyrQelExtIStPartition1D::IsSplitable(object))
    return 0;
  VyrQelTopEdge* edge = FindEdge(_TopManager, GetTag());
  if (!edge || !IsClosed(edge))
    return 1;
  return GetNumberOf(VyrQelStTypeEdge) > 4 ? 1 : 0;
}

int VyrEQelTopStPartition1D::CheckMesh(int flag)
{
  if (!_TopManager)
    return 0;
  const int result = VyrQelExtIStPartition1D::CheckMesh(flag);
  VyrQelStListOfObjects nodes(10);
  GetComposition(VyrQelStTypeNode, nodes);
  VyrQelTopEdge* edge = FindEdge(_TopManager, GetTag());
  if (!edge)
    return 1;
  const double length = edge->GetLengthOnTess();
  double last = length;
  for (int i = 0; i < nodes.GetNumberOf(); ++i)
  {
    auto* node = static_cast<VyrQelStNode*>(nodes[i]);
    if (!node)
      return 1;
    auto* position = dynamic_cast<VyrQelTop1DPointOnSupport*>(node->GetPosition());
    if (!position || position->GetEdge() != edge)
    {
      DumpMesh();
      Print("Support inconsistancy between node ans 1D partition");
      return 1;
    }
    if (i > 0)
    {
      const double d = position->GetAbscissa() - last;
      if (!(d > 0.0))
      {
        DumpMesh();
        if (VyrQelTraceServices::_Print)
          VyrQelTraceServices::_Print->TraPrint("Mesh invalid, distance between node:%f\n", d);
        return 1;
      }
    }
    last = position->GetAbscissa();
  }
  if (last > length)
  {
    DumpMesh();
    Print("Derniere abscisse curviligne non croissante");
    return 1;
  }
  return result;
}

bool VyrEQelTopStPartition1D::IsTopologyHole()
{
  if (_TopologyHole == NotComputed)
  {
    VyrQelTopEdge* edge = FindEdge(_TopManager, GetTag());
    _TopologyHole = edge && IsClosed(edge) && edge->IsInHoleContour(1) ? Yes : No;
  }
  return _TopologyHole == Yes;
}

VyrBaseUnknown* VyrEQelTopStPartition1D::IsInTopologicalHole() const
{
  VyrQelTopEdge* edge = FindEdge(_TopManager, GetTag());
  if (!edge || !IsClosed(edge))
    return nullptr;
  return edge->IsInHoleContour(1);
}

bool VyrEQelTopStPartition1D::IsCircularContour()
{
  if (_CircularContour != NotComputed)
    return _CircularContour == Yes;
  _CircularContour = No;
  VyrQelTopEdge* edge = FindEdge(_TopManager, GetTag());
  if (!edge || !IsClosed(edge))
    return false;
  if (edge->GetStatus() & kFree)
  {
    const VyrQelTopFaceContour* hole = edge->IsInHoleContour(1);
    const VyrQelTop2DHoleProperties* properties = hole ? hole->Get2DHoleProperties() : nullptr;
    if (properties && properties->GetShape() == VyrQelTop2DHoleProperties::HoleShapeCircular)
      _CircularContour = Yes;
    return _CircularContour == Yes;
  }
  if (!(edge->GetStatus() & kDouble))
    return false;
  const double length = edge->GetLengthOnTess();
  VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  const int points = curve ? curve->GetNumberOfPoints() : 0;
  if (!curve || points < 1)
    return false;
  int count = 0;
  VyrQelTopDomainContour* contours[2] = {nullptr, nullptr};
  double offsets[2] = {0.0, 0.0};
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  VyrQelListOfTopologicalObject current;
  while (VyrQelTopEdgeUse* use = uses.Next())
  {
    VyrQelTopDomainContour* contour = use->GetContour();
    if (!contour)
      continue;
    current.RemoveAll();
    contour->GetCurrentEdges(3, current);
    if (current.Size() != 1 || current.GetAt(0) != edge)
      continue;
    if (count < 2)
    {
      contours[count] = contour;
      offsets[count] = contour->GetOffsetLength(-1.0, points);
    }
    ++count;
  }
  VyrQelTopDomainContour* chosen = nullptr;
  if (count == 2)
    chosen = offsets[0] > offsets[1] ? contours[0] : contours[1];
  else if (count == 1 && offsets[0] > length)
    chosen = contours[0];
  if (chosen && chosen->IsCircular(0.02, -1.0))
    _CircularContour = Yes;
  return _CircularContour == Yes;
}

bool VyrEQelTopStPartition1D::IsOblongContour(int& nbPoints, double (*points)[3])
{
  nbPoints = 0;
  if (points)
    std::fill(&points[0][0], &points[0][0] + 18, 0.0);
  if (_OblongContour == No)
    return false;
  _OblongContour = No;
  VyrQelTopEdge* edge = FindEdge(_TopManager, GetTag());
  if (!edge || !IsClosed(edge))
    return false;
  if (!(edge->GetStatus() & kFree) && !(edge->GetStatus() & kDouble))
    return false;
  VyrQelTopFaceContour* contour = nullptr;
  if (edge->GetStatus() & kFree)
    contour = edge->IsInHoleContour(1);
  else
  {
    contour = edge->IsAFaceContour();
    if (contour)
      VyrQelTopOperIdentify2DHoles::IdentifyHoleShape(contour);
  }
  VyrQelTop2DHoleProperties* properties = contour ? contour->Get2DHoleProperties() : nullptr;
  if (!properties || properties->GetShape() != VyrQelTop2DHoleProperties::HoleShapeOblong)
    return false;
  _OblongContour = Yes;
  int corners = 0;
  VyrRawColldouble coordinates;
  properties->ComputeOblongCorners(corners, coordinates);
  constexpr int kOblongCorners = 6;
  if (corners != kOblongCorners || coordinates.Size() != 3 * kOblongCorners)
  {
    _OblongContour = No;
    return false;
  }
  nbPoints = kOblongCorners;
  if (points)
    for (int i = 0; i < 3 * kOblongCorners; ++i)
      points[i / 3][i % 3] = coordinates[i + 1];
  return true;
}

int VyrEQelTopStPartition1D::IsOnPlanarSupportAroundHoleContour(int n, double a, double b)
{
  VyrQelTopEdge* edge = FindEdge(_TopManager, GetTag());
  if (!edge || !IsClosed(edge) || !(edge->GetStatus() & kFree))
    return -1;
  VyrQelTopFaceContour* contour = edge->IsInHoleContour(1);
  if (!contour)
    return -1;
  if (n < 0)
    n = static_cast<int>(contour->ComputePerimeter(0) / GetMinMeshSize());
  n = std::max(n, 6);
  double distance = 0.0;
  return contour->IsHoleOnPlaneSupportAfterOffset(n, a, b, distance) == 0 ? 1 : 0;
}

HRESULT VyrEQelTopStPartition1D::GetMeanPlaneAroundHoleContour(int n, double a, double b, VyrMathPlane& plane)
{
  VyrQelTopEdge* edge = FindEdge(_TopManager, GetTag());
  if (!edge || !IsClosed(edge) || !(edge->GetStatus() & kFree))
    return static_cast<HRESULT>(0xFFFFFFFF);
  VyrQelTopFaceContour* contour = edge->IsInHoleContour(1);
  if (!contour)
    return static_cast<HRESULT>(0xFFFFFFFF);
  if (n < 0)
    n = static_cast<int>(contour->ComputePerimeter(0) / GetMinMeshSize());
  n = std::max(n, 6);
  double distance = 0.0;
  return contour->GetMeanPlane(n, a, b, plane, distance);
}

void VyrEQelTopStPartition1D::DumpMesh() const
{
  const_cast<VyrEQelTopStPartition1D*>(this)->Dump(0);
  const VyrTrace* print = VyrQelTraceServices::_Print;
  if (!print)
    return;
  const auto chain = [&](int type, VyrQelStObject*& first, VyrQelStObject*& last) {
    first = GetFirst(type);
    last = first;
    for (VyrQelStObject* object = first; object; object = object->GetNext())
      last = object;
  };
  VyrQelStObject* first = nullptr;
  VyrQelStObject* last = nullptr;
  chain(VyrQelStTypeNode, first, last);
  const int nodes = GetNumberOf(VyrQelStTypeNode);
  if (!first)
  {
    print->TraPrint(" StNode : NumberOfStNode : %d  First: %x  Last: %x \n", nodes, 0u, 0u);
    return;
  }
  print->TraPrint(" %s : NumberOfStNode : %d  First: %x  Last: %x \n", first->IsA(), nodes, Address(first),
                  Address(last));
  for (VyrQelStObject* object = first; object; object = object->GetNext())
  {
    auto* position = dynamic_cast<VyrQelTop1DPointOnSupport*>(static_cast<VyrQelStNode*>(object)->GetPosition());
    print->TraPrint("MeshNode  %x (absc=%f) IsA %s on Edge : %u \n", Address(object),
                    position ? position->GetAbscissa() : 0.0, object->IsA(),
                    position && position->GetEdge() ? position->GetEdge()->GetTag() : 0u);
  }
  chain(VyrQelStTypeEdge, first, last);
  const int edges = GetNumberOf(VyrQelStTypeEdge);
  if (!first)
  {
    print->TraPrint(" StEdge : NumberOfStEdge : %d  First: %x  Last: %x \n", edges, 0u, 0u);
    return;
  }
  print->TraPrint(" %s : NumberOfStEdge : %d  First: %x  Last: %x \n", first->IsA(), edges, Address(first),
                  Address(last));
  for (VyrQelStObject* object = first; object; object = object->GetNext())
  {
    auto* meshEdge = static_cast<VyrQelStEdge*>(object);
    VyrQelStNode* start = meshEdge->GetStartNode();
    VyrQelStNode* end = meshEdge->GetEndNode();
    if (start && end)
      print->TraPrint("MeshEdge  %x  IsA %s :  ( Node1 = %x IsA %s,  Node2 = %x IsA %s ) \n", Address(object),
                      object->IsA(), Address(start), start->IsA(), Address(end), end->IsA());
  }
}
