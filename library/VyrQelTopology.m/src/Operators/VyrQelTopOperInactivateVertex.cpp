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
#include "VyrQelTopStudioServices.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrQelTraceServices.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopEdge.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStSpec.h"
#include "VyrMathVector.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopPartitionUpdates.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrUnicodeString.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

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
    return VYR_FAIL("the operator's step is out of range");
  if (!_Vertex)
  {
    VyrQelTraceServices::_Print->TraPrint("VyrQelTopOperInactivateVertex : No Vertex  !\n");
    return E_INVALIDARG;
  }
  if (_Vertex->GetTag() == 0)
    return VYR_FAIL("the vertex has been deleted");
  const bool inactivable = IsTopologicallyInactivable(_Vertex, 1, 1);
  if (!_Vertex->IsActive())
    return S_FALSE;
  if (inactivable)
    return S_OK;
  VyrQelTraceServices::_Print->TraPrint("Vertex %u -> IsTopologicallyInactivable KO\n", _Vertex->GetTag());
  CreateError("TopologyERR_0053", 2, nullptr);
  return VYR_FAIL("the vertex cannot be inactivated topologically");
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


namespace
{
  constexpr int kStepClustered = VyrQelStepClusteringDone;
  constexpr int kStepSimplification = VyrQelStepAutoSimplifRunning;
  constexpr int kStepSimplificationDone = VyrQelStepAutoSimplifDone;
  constexpr int kStepPostMeshSimplification = VyrQelStepPostMeshSimplifRunning;
  constexpr int kStepRemoveGuides = VyrQelStepRemoveGuidesRunning;
  // Of the topology size: a constrained edge next to one longer than this keeps the vertex.
  constexpr double kConstraintLengthRatio = 0.03;
  // Of the topology size: an edge shorter than this is small.
  constexpr double kSmallEdgeRatio = 0.01;
  // Of the topology size: the length over which tessellation tangents are measured.
  constexpr double kTangentLengthRatio = 0.2;
  // A cosine above this makes two curves of an external vertex nearly straight.
  constexpr double kNearlyStraightCosine = 0.5;
  // The bit of the manager's flag word that tells that a wire of curves was turned round.
  constexpr int kWireOrientationModified = 0x10;

  int StepOf(const VyrQelTopManager* manager) { return static_cast<int>(manager->GetStep()); }

  bool IsZeroLength(const VyrQelTopEdge* edge) { return edge->GetLengthOnTess() + 1.0 == 1.0; }

  bool IsEndOf(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    return vertex && (start == vertex || end == vertex);
  }

  // +1 when the edges follow each other, -1 when they meet head to head or tail to tail.
  double ChainSign(const VyrQelTopEdge* first, const VyrQelTopEdge* second)
  {
    VyrQelTopVertex* s1 = nullptr;
    VyrQelTopVertex* e1 = nullptr;
    VyrQelTopVertex* s2 = nullptr;
    VyrQelTopVertex* e2 = nullptr;
    first->GetCurrentVertices(s1, e1);
    second->GetCurrentVertices(s2, e2);
    return (e1 == s2 || s1 == e2) ? 1.0 : -1.0;
  }

  double OrientedCosine(double sign, const double* t1, const double* t2)
  {
    return std::clamp(sign * (VyrMathVector(t1) * VyrMathVector(t2)), -1.0, 1.0);
  }

  // The oriented cosine of the geometric tangents of two edges at vertex; false when one is missing.
  bool GeometricCosine(VyrQelTopVertex* vertex, VyrQelTopEdge* first, VyrQelTopEdge* second, double& cosine)
  {
    double t1[3] = {0.0, 0.0, 0.0};
    double t2[3] = {0.0, 0.0, 0.0};
    if (FAILED(first->GetGeomTangent(vertex, t1)) || FAILED(second->GetGeomTangent(vertex, t2)))
      return false;
    cosine = OrientedCosine(ChainSign(first, second), t1, t2);
    return true;
  }

  VyrQelTopDomain* DomainOf(const VyrQelTopEdgeUse* use)
  {
    VyrQelTopDomainContour* contour = use ? use->GetContour() : nullptr;
    return contour ? contour->GetDomain() : nullptr;
  }

  void MeshedEdgeTrace(const VyrQelTopVertex* vertex)
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopOperInactivateVertex::IsTopologicallyInactivable: Inactivate Vertex not possible for meshed edge %u\n",
        vertex->GetTag());
  }

  void UserMeshTrace(const VyrQelTopVertex* vertex)
  {
    VyrQelTraceServices::_Print->TraPrint("Inactivate Vertex not possible sur edge USERMESH %u\n", vertex->GetTag());
  }

  // Whether an active domain on a side of edge holds a partition that is not empty.
  bool HasMeshedDomain(VyrQelTopManager* manager, VyrQelTopEdge* edge)
  {
    VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
    {
      VyrQelTopDomain* domain = DomainOf(use);
      if (!domain || !domain->IsActive())
        continue;
      VyrIQelStPartition* partition = manager->GetPartitionFromTag(domain->GetTag());
      if (partition && partition->GetMeshState() != VyrQelStMeshEmpty)
        return true;
    }
    return false;
  }

  // The domains on the sides of edge must be empty, and their specs must let the vertex go.
  bool DomainsAcceptInactivation(VyrQelTopManager* manager, VyrQelTopEdge* edge, VyrQelTopVertex* vertex)
  {
    VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
    {
      VyrQelTopDomain* domain = DomainOf(use);
      if (!domain || !domain->IsActive())
        continue;
      VyrIQelStPartition* partition = manager->GetPartitionFromTag(domain->GetTag());
      if (!partition)
        continue;
      if (partition->GetMeshState() != VyrQelStMeshEmpty)
        return false;
      VyrIQelStSpec* spec = partition->GetActiveSpec();
      VyrBaseUnknown* implementation = spec ? spec->GetImpl() : nullptr;
      if (!implementation)
        continue;
      const VyrUnicodeString type(implementation->IsA());
      if (type.SearchSubString("BeadSpec", 0) >= 0)
      {
        if (vertex->HasStatus(VyrQelTopStatus::Constraint))
          return false;
      }
      else if (type.SearchSubString("MappedFreeSpec", 0) >= 0 || type.SearchSubString("MappedSpec", 0) >= 0)
      {
        const int contours = domain->GetNumberOfActiveContour();
        if (contours == 2)
          continue;
        if (contours != 1 || VyrQelTopOperInactivateVertex::GetMappedCornerIndex(vertex, spec, partition) != -1)
          return false;
      }
    }
    return true;
  }

  bool IsSurfaceKind(VyrQelSpecOfType kind) { return kind == VyrQelSpecOfType::None || kind == VyrQelSpecOfType::Surface; }
  bool IsCaptureObjectKind(VyrQelSpecOfType kind)
  {
    return kind == VyrQelSpecOfType::None || kind == VyrQelSpecOfType::CaptureObject;
  }

  // Every use of first in a contour has a use of second just before or after it in that contour.
  bool PassesThroughEveryContour(VyrQelTopEdge* first, VyrQelTopEdge* second)
  {
    VyrQelTopEdgeUseIterator uses(first, 0, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
    {
      VyrQelTopDomainContour* contour = use->GetContour();
      if (!contour)
        continue;
      bool neighbour = false;
      VyrQelTopEdgeUseIterator others(second, 0, nullptr);
      while (VyrQelTopEdgeUse* other = others.Next())
        if (other->GetContour() == contour &&
            (contour->GetNextComponent(other) == use || contour->GetPrevComponent(other) == use))
        {
          neighbour = true;
          break;
        }
      if (!neighbour)
        return false;
    }
    return true;
  }

  // The edges of an external vertex that no topology holds (its curves), counted as GetActiveEdges
  // counts a vertex's edges.
  int CountCurves(const VyrQelTopVertex* vertex, VyrQelTopEdge*& first, VyrQelTopEdge*& second)
  {
    first = nullptr;
    second = nullptr;
    int count = 0;
    int counted = 0;
    for (int i = vertex->GetNumberOfChildren() - 1; i >= 0; --i)
    {
      VyrQelTopEdge* edge = vertex->GetChildrenAt(i);
      if (!edge || edge->GetFirstUse())
        continue;
      ++counted;
      if (counted == 1)
        first = edge;
      else if (counted == 2)
        second = edge;
      else
        first = nullptr;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetVertices(start, end);
      count += (!start || !end || start == end) ? 2 : 1;
    }
    return count;
  }

  bool IsNativeEndOf(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetVertices(start, end);
    return start == vertex || end == vertex;
  }

  // The oriented cosine of two curves at an external vertex, by their native vertices.
  bool CurvesCosine(VyrQelTopVertex* vertex, VyrQelTopEdge* first, VyrQelTopEdge* second, double& cosine)
  {
    double t1[3] = {0.0, 0.0, 0.0};
    double t2[3] = {0.0, 0.0, 0.0};
    if (FAILED(first->GetGeomTangent(vertex, t1)) || FAILED(second->GetGeomTangent(vertex, t2)))
      return false;
    VyrQelTopVertex* s1 = nullptr;
    VyrQelTopVertex* e1 = nullptr;
    VyrQelTopVertex* s2 = nullptr;
    VyrQelTopVertex* e2 = nullptr;
    first->GetVertices(s1, e1);
    second->GetVertices(s2, e2);
    cosine = OrientedCosine((e1 == s2 || s1 == e2) ? 1.0 : -1.0, t1, t2);
    return true;
  }

  bool IsSpecKindRefusingCopy(VyrQelSpecOfType kind)
  {
    return kind == VyrQelSpecOfType::Distribution || kind == VyrQelSpecOfType::Capture ||
           kind == VyrQelSpecOfType::CaptureObject || kind == VyrQelSpecOfType::Hole;
  }

  bool IsMeshed(VyrIQelStPartition* partition)
  {
    return partition && static_cast<int>(partition->GetMeshState()) >= VyrQelStMeshMeshed;
  }
}

bool VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(VyrQelTopVertex* vertex, int checkSpecs, int mode)
{
  VyrQelTopManager* manager = vertex ? vertex->GetTopManager() : nullptr;
  if (!manager)
    return false;
  const int step = StepOf(manager);
  if ((!manager->IsSimplificationRequested() && step >= kStepClustered) || step >= kStepSimplificationDone)
    checkSpecs = 0;
  VyrQelTopGlobalSpecifications* specs = manager->GetMeshSpecs();
  if (!specs || !vertex->IsActive())
    return false;

  const bool locked =
      vertex->HasStatus(VyrQelTopStatus::TemporarilyLocked) || vertex->HasStatus(VyrQelTopStatus::PermanentlyLocked);
  if (step < kStepClustered)
  {
    if (vertex->HasStatus(VyrQelTopStatus::Constraint) && mode != 0)
      return false;
    if (locked)
      return false;
  }
  else
  {
    const bool strict = mode == 2 || step == kStepSimplification || step == kStepPostMeshSimplification ||
                        step == kStepRemoveGuides;
    if (strict && vertex->HasStatus(VyrQelTopStatus::Constraint))
      return false;
    if (step == kStepSimplification && locked)
      return false;
  }
  if (vertex->IsFrozen() || !vertex->HasStatus(VyrQelTopStatus::External))
    return false;

  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  const int count = GetActiveEdges(vertex, first, second);
  if (count == 0)
    return !((step == kStepSimplification || step == kStepPostMeshSimplification) &&
             vertex->HasStatus(VyrQelTopVertexStatus::FromSpecExternal));
  if (count != 2 || !first || !second)
    return false;

  if (step == kStepSimplification &&
      (first->HasStatus(VyrQelTopStatus::TemporarilyLocked) != second->HasStatus(VyrQelTopStatus::TemporarilyLocked) ||
       first->HasStatus(VyrQelTopStatus::PermanentlyLocked) != second->HasStatus(VyrQelTopStatus::PermanentlyLocked)))
    return false;
  if (step == kStepSimplification || step < kStepClustered || step == kStepPostMeshSimplification ||
      step == kStepRemoveGuides || mode == 2)
  {
    const double longEdge = kConstraintLengthRatio * specs->GetMaxSize();
    if (first->HasStatus(VyrQelTopStatus::Constraint) != second->HasStatus(VyrQelTopStatus::Constraint) &&
        first->GetLengthOnTess() > longEdge && second->GetLengthOnTess() > longEdge)
      return false;
    if (step < kStepClustered &&
        first->HasStatus(VyrQelTopStatus::Unconstraint) != second->HasStatus(VyrQelTopStatus::Unconstraint))
      return false;
  }

  if (first->GetDegree(1) != second->GetDegree(1))
    return false;

  if (step < kStepClustered)
  {
    VyrQelTopVertex* s1 = nullptr;
    VyrQelTopVertex* e1 = nullptr;
    VyrQelTopVertex* s2 = nullptr;
    VyrQelTopVertex* e2 = nullptr;
    first->GetCurrentVertices(s1, e1);
    second->GetCurrentVertices(s2, e2);
    if (!s1 || !e1 || !s2 || !e2)
      return false;
    // Two edges that close a loop through the vertex and an unconstrained point keep the vertex.
    VyrQelTopVertex* other = s1 == vertex ? e1 : s1;
    if ((other == s2 || other == e2) && other->HasStatus(VyrQelTopStatus::Unconstraint) &&
        !other->HasStatus(VyrQelTopStatus::External))
      return false;
  }
  else if (first->IsFrozen() || second->IsFrozen())
    return false;

  if (!PassesThroughEveryContour(first, second))
    return false;

  if (checkSpecs == 0 && step != kStepSimplification)
    return true;
  if (first->IsFrozen() || second->IsFrozen())
    return false;
  VyrIQelStSpec* spec = nullptr;
  const int specMode = step == kStepSimplification ? 1 : 0;
  const VyrQelSpecOfType k1 = first->HasASpec(spec, specMode);
  const VyrQelSpecOfType k2 = second->HasASpec(spec, specMode);
  if (k1 == VyrQelSpecOfType::None && k2 == VyrQelSpecOfType::None)
  {
    if (step == kStepSimplification && (HasMeshedDomain(manager, first) || HasMeshedDomain(manager, second)))
    {
      MeshedEdgeTrace(vertex);
      return false;
    }
    return true;
  }
  if (!(IsCaptureObjectKind(k1) && IsCaptureObjectKind(k2)) && !(IsSurfaceKind(k1) && IsSurfaceKind(k2)))
  {
    UserMeshTrace(vertex);
    return false;
  }
  for (auto [edge, kind] : {std::pair{first, k1}, std::pair{second, k2}})
    if (IsSurfaceKind(kind) && !DomainsAcceptInactivation(manager, edge, vertex))
    {
      UserMeshTrace(vertex);
      return false;
    }
  return true;
}

int VyrQelTopOperInactivateVertex::GetMappedCornerIndex(VyrQelTopVertex* vertex, VyrIQelStSpec* spec,
                                                        VyrIQelStPartition* partition)
{
  VyrQelTopManager* manager = vertex ? vertex->GetTopManager() : nullptr;
  if (!manager || !spec || !partition)
    return -2;
  double size = 0.0;
  spec->GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
  if (size <= 0.0)
    return -2;
  VyrQelStListOfPartitions corners(4);
  if (FAILED(VyrQelTopStudioServices::Get()->ComputeCorners(partition, 4, size, corners, 0)) ||
      corners.GetNumberOf() != 4)
    return -2;
  for (int i = 0; i < 4; ++i)
    if (corners[i] && manager->GetObjectFromStreamNumber(corners[i]->GetTag()) == vertex)
      return i;
  return -1;
}

int VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(VyrQelTopVertex* vertex, double cosLimit,
                                                              double shortLength)
{
  if (!vertex)
    return NoContext;
  if (!vertex->GetTopManager() || !vertex->HasStatus(VyrQelTopStatus::External))
    return MayGo;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  const int count = GetActiveEdges(vertex, first, second);
  if (count == 0)
    return MayGo;
  if (count != 2)
    return NotTwoEdges;
  return IsGeometricallyInactivable(vertex, first, second, cosLimit, shortLength);
}

int VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(VyrQelTopVertex* vertex, VyrQelTopEdge* first,
                                                              VyrQelTopEdge* second, double cosLimit,
                                                              double shortLength)
{
  if (!vertex)
    return NoContext;
  if (!first || !second)
    return MissingEdge;
  if (first == second)
    return SameEdges;
  VyrQelTopManager* manager = vertex->GetTopManager();
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specs)
    return NoContext;
  const double size = specs->GetMaxSize();
  const double small = kSmallEdgeRatio * size;
  const unsigned version = manager->GetTopologyVersion();
  const bool reduced = version > 1 && manager->IsCompositeGrid();

  if (StepOf(manager) < kStepClustered && vertex->HasStatus(VyrQelTopStatus::Unconstraint))
    return MayGo;
  if (cosLimit > 1.0 || cosLimit < -1.0)
    return NoContext;
  if (!IsEndOf(first, vertex))
    return NotEndOfFirst;
  if (!IsEndOf(second, vertex))
    return NotEndOfSecond;
  const double sign = ChainSign(first, second);
  if (IsZeroLength(first) || IsZeroLength(second))
    return MayGo;

  double cosine = -1.0;
  if (GeometricCosine(vertex, first, second, cosine) && cosine >= cosLimit)
    return MayGo;
  double t1[3] = {0.0, 0.0, 0.0};
  double t2[3] = {0.0, 0.0, 0.0};
  if (SUCCEEDED(first->GetTangentOnTess(vertex, t1, size * kTangentLengthRatio, 0)) &&
      SUCCEEDED(second->GetTangentOnTess(vertex, t2, size * kTangentLengthRatio, 0)))
  {
    cosine = OrientedCosine(sign, t1, t2);
    if (cosine >= cosLimit)
      return MayGo;
  }

  // A user point made from a curve: the curve's own angle decides.
  VyrQelTopVertexExternal* external = manager->GetVertexExternal(vertex);
  if (vertex->GetExplicitationVertex() && external &&
      !external->HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge))
  {
    VyrQelTopEdge* curve1 = nullptr;
    VyrQelTopEdge* curve2 = nullptr;
    const int curves = CountCurves(external, curve1, curve2);
    if (curves != 2 || !curve1 || !curve2 || !IsNativeEndOf(curve1, external) || !IsNativeEndOf(curve2, external))
      return NotTwoEdges;
    if (CurvesCosine(external, curve1, curve2, cosine) && cosine >= cosLimit)
      return MayGo;
    const bool firstSmall = first->GetLengthOnTess() < small;
    const bool secondSmall = second->GetLengthOnTess() < small;
    if (!reduced && (version == 0 || cosine > kNearlyStraightCosine) && (firstSmall || secondSmall))
    {
      VyrQelListOfTopologicalObject current;
      curve1->GetCurrentEdges(Mask(VyrQelTopStatus::External), current, nullptr);
      curve2->GetCurrentEdges(Mask(VyrQelTopStatus::External), current, nullptr);
      if ((firstSmall && current.Contains(first)) || (secondSmall && current.Contains(second)))
      {
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopOperInactivateVertex::IsGeometricallyInactivable : Vertex external connect\xe9 \xe0 un petit "
            "edge: vt = %u\n",
            vertex->GetTag());
        return MayGo;
      }
    }
  }

  // A short neighbour whose other end makes a sharper corner: this vertex may go.
  if (!reduced)
    for (VyrQelTopEdge* edge : {first, second})
    {
      if (edge->GetLengthOnTess() >= shortLength)
        continue;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      VyrQelTopVertex* other = start == vertex ? end : start;
      if (!other || !IsTopologicallyInactivable(other, 1, 1) || !other->HasStatus(VyrQelTopStatus::External) ||
          !other->GetTopManager())
        continue;
      VyrQelTopEdge* e1 = nullptr;
      VyrQelTopEdge* e2 = nullptr;
      GetActiveEdges(other, e1, e2);
      double otherCosine = 0.0;
      if (e1 && e2 && IsEndOf(e1, other) && IsEndOf(e2, other) && GeometricCosine(other, e1, e2, otherCosine) &&
          otherCosine < cosine)
        return MayGo;
    }
  return MayNotGo;
}

short VyrQelTopOperInactivateVertex::IsTangentAlongContour(VyrQelTopVertex* vertex, double cosLimit,
                                                           double tangentLength)
{
  if (!vertex || cosLimit > 1.0 || cosLimit < -1.0)
    return -1;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  if (GetActiveEdges(vertex, first, second) != 2)
    return -6;
  if (!first || !second)
    return -2;
  if (first == second)
    return -10;
  if (IsZeroLength(first) || IsZeroLength(second))
    return 1;
  VyrQelTopEdgeUse* use = first->GetFirstUse();
  if (!use)
    return -20;

  // A contour of two uses has no tessellation turn to measure: the geometry gives the tangents.
  VyrQelTopDomainContour* contour = use->GetContour();
  const bool onTess = contour && contour->GetNextComponent(use) != contour->GetPrevComponent(use);
  constexpr double kUnset = std::numeric_limits<double>::max();
  double t1[3] = {kUnset, kUnset, kUnset};
  double t2[3] = {kUnset, kUnset, kUnset};
  const bool set1 = onTess ? SUCCEEDED(first->GetTangentOnTess(vertex, t1, tangentLength, 0))
                           : SUCCEEDED(first->GetGeomTangent(vertex, t1));
  const bool set2 = onTess ? SUCCEEDED(second->GetTangentOnTess(vertex, t2, tangentLength, 0))
                           : SUCCEEDED(second->GetGeomTangent(vertex, t2));
  if (!set1 || t1[0] == kUnset)
    VYR_QEL_LOG_ERROR("\"bug1\"", E_FAIL);
  if (!set2 || t2[0] == kUnset)
    VYR_QEL_LOG_ERROR("\"bug2\"", E_FAIL);
  const double cosine = OrientedCosine(ChainSign(first, second), t1, t2);
  return cosLimit > cosine ? 0 : 1;
}

void VyrQelTopOperInactivateVertex::PreparePartitionsCopy(int& mark, VyrQelTopVertex* vertex,
                                                          VyrQelStListOfPartitions& partitions)
{
  mark = 0;
  VyrQelTopManager* manager = vertex ? vertex->GetTopManager() : nullptr;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  if (!manager)
    return;
  GetActiveEdges(vertex, first, second);
  if (!first || !second || partitions.GetNumberOf() == 0)
    return;
  VyrIQelStSpec* spec = nullptr;
  if (IsSpecKindRefusingCopy(first->HasASpec(spec, 0)) || IsSpecKindRefusingCopy(second->HasASpec(spec, 0)))
    return;
  VyrIQelStPartition* firstPartition = manager->GetPartitionFromTag(first->GetTag());
  VyrIQelStPartition* secondPartition = manager->GetPartitionFromTag(second->GetTag());
  if (!IsMeshed(firstPartition) || !IsMeshed(secondPartition))
    return;

  int activeDomains = 0;
  VyrQelTopEdgeUseIterator uses(first, 0, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
  {
    VyrQelTopDomain* domain = DomainOf(use);
    if (!domain || !domain->IsActive())
      continue;
    // An isolated vertex inside the domain keeps its mesh where it is.
    for (int i = 0; i < domain->GetNumberOfParents(); ++i)
    {
      VyrQelTopologicalObject* parent = domain->GetParentAt(i);
      if (parent && parent->GetDimension() == VyrQelTopologicalDimension::Vertex)
        return;
    }
    ++activeDomains;
  }
  if (activeDomains == 0)
    return;
  for (int i = 0; i < partitions.GetNumberOf(); ++i)
    if (!IsMeshed(partitions[i]))
      return;

  VyrIQelStPartition* vertexPartition = manager->GetPartitionFromTag(vertex->GetTag());
  if (!vertexPartition)
    return;
  const VyrQelStListOfPartitions domains(partitions);
  partitions.Reset();
  partitions.Add(vertexPartition);
  partitions.Add(firstPartition);
  partitions.Add(secondPartition);
  partitions.Add(domains);
  mark = 1;
}

HRESULT VyrQelTopOperInactivateVertex::Inactivate(VyrQelTopVertex* vertex, VyrQelTopEdgeWire*& resultEdge)
{
  resultEdge = nullptr;
  _Domains->RemoveAll();
  VyrQelTopManager* manager = vertex ? vertex->GetTopManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopGlobalSpecifications* specs = manager->GetMeshSpecs();
  if (!algorithms || !specs)
    return VYR_FAIL("the topology has no algorithms or no mesh specifications");
  if (_UndoFlag == 1)
    manager->RegisterObjectModification(vertex, -1);
  if (!vertex->HasStatus(VyrQelTopStatus::External))
  {
    vertex->SetNotActive();
    return S_OK;
  }

  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  if (GetActiveEdges(vertex, first, second) == 0)
  {
    vertex->SetNotActive();
    return S_OK;
  }

  // -1 when the first edge leaves the vertex, +1 when it arrives there.
  const auto orientationOf = [vertex](VyrQelTopEdge* edge, short& orientation) {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    orientation = start == vertex ? -1 : end == vertex ? 1 : 0;
    return orientation != 0;
  };
  short orientation = 0;
  if (first && !orientationOf(first, orientation))
  {
    vertex->Dump();
    first->Dump();
    return VYR_FAIL("the first edge does not end at the vertex");
  }

  // A topology of curves keeps its wires running the way they ran.
  if (manager->GetNumberOfFace() == 0 && first && second)
  {
    const int m1 = first->GetNumberOfComponents();
    const int m2 = second->GetNumberOfComponents();
    if (orientation == -1 && ((m1 == 1 && m2 == 1) || (m1 > 1 && m2 > 1)))
    {
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopOperInactivateVertex::Inactivate : Modification de l'orientation du wire\n");
      manager->SetFlag(kWireOrientationModified);
      std::swap(first, second);
      if (!orientationOf(first, orientation))
      {
        first->Dump();
        second->Dump();
        return VYR_FAIL("the second edge does not end at the vertex");
      }
    }
  }

  if (first)
  {
    VyrQelTopEdgeUse* use = first->GetFirstUse();
    if (use && !use->GetContour())
    {
      vertex->SetActive();
      return S_FALSE;
    }
  }

  VyrQelStListOfPartitions partitions(10);
  if (first)
    first->StoreDomainPartitionsInSource(partitions);
  int firstStatus = first ? first->GetStatus() : 0;
  int secondStatus = second ? second->GetStatus() : 0;
  if (_UndoFlag == 1 && first)
  {
    VyrQelListOfTopologicalObject domains;
    const HRESULT copied = first->CopyChildren(domains, *_Domains);
    if (FAILED(copied))
      return copied;
  }

  VyrQelTopModifier* modifier = algorithms->GetModifier();
  if (!modifier)
    return VYR_FAIL("the topology has no modifier");
  int copyMesh = 0;
  if (StepOf(manager) != kStepSimplification && !manager->IsRemeshRequested())
    PreparePartitionsCopy(copyMesh, vertex, partitions);

  // What the joined edge inherits from the two.
  bool repairConstraint = false;
  bool keepLock = false;
  if (first && second)
  {
    const bool c1 = first->HasStatus(VyrQelTopStatus::Constraint);
    const bool c2 = second->HasStatus(VyrQelTopStatus::Constraint);
    const double small = kSmallEdgeRatio * specs->GetMaxSize();
    if (c1 && c2)
      repairConstraint = true;
    else if (c1 != c2)
      repairConstraint = (c1 ? second : first)->GetLengthOnTess() < small;
    const bool l1 = first->HasStatus(VyrQelTopStatus::PermanentlyLocked);
    const bool l2 = second->HasStatus(VyrQelTopStatus::PermanentlyLocked);
    if (l1 == l2)
      keepLock = l1;
    else
    {
      VyrQelTopEdge* locked = l1 ? first : second;
      VyrQelTopEdge* other = l1 ? second : first;
      keepLock = locked->GetLengthOnTess() > other->GetLengthOnTess();
    }
  }

  HRESULT result = E_FAIL;
  const int m1 = first ? first->GetNumberOfComponents() : 0;
  const int m2 = second ? second->GetNumberOfComponents() : 0;
  VyrQelTopEdge* wireEdge = m1 > 1 ? first : second;
  VyrQelTopEdgeWire* existingWire = wireEdge && wireEdge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Wire))
                                        ? static_cast<VyrQelTopEdgeWire*>(wireEdge)
                                        : nullptr;
  const bool extend = first && second && (m1 > 1) != (m2 > 1) && _UndoFlag == 0 && existingWire &&
                      (GetRecordVersion() < 1 || !existingWire->HasStatus(VyrQelTopEdgeStatus::FromSpecExternal));
  if (extend)
  {
    result = modifier->AddEdgeInWire(wireEdge == first ? second : first, vertex, existingWire, 1);
    if (SUCCEEDED(result))
      resultEdge = existingWire;
  }
  else
  {
    VyrQelListOfTopologicalObject components;
    components.Append(first);
    components.Append(second);
    result = modifier->CreateEdgeFromComponents(components, orientation, GetRecordVersion() > 1 ? 1 : 0, resultEdge);
  }

  if (resultEdge && first && second)
  {
    if (!resultEdge->HasStatus(VyrQelTopStatus::Constraint) && repairConstraint)
    {
      resultEdge->SetFlag(VyrQelTopStatus::Constraint);
      resultEdge->SetNotFlag(VyrQelTopStatus::Unconstraint);
      resultEdge->SetModified(1);
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopOperInactivateVertex::Inactivate: Rattrapage contrainte partielle pour l'edge = %u\n",
          resultEdge->GetTag());
    }
    if (keepLock)
      resultEdge->SetFlag(VyrQelTopStatus::PermanentlyLocked);
    else
      resultEdge->SetNotFlag(VyrQelTopStatus::PermanentlyLocked);
  }

  if (_UndoFlag == 1 && SUCCEEDED(result) && resultEdge)
  {
    manager->RegisterObjectCreation(resultEdge, -1);
    const int saved[2] = {firstStatus, secondStatus};
    VyrQelTopEdge* joined[2] = {first, second};
    for (int i = 0; i < 2; ++i)
    {
      if (!joined[i])
        continue;
      if (joined[i]->GetNumberOfComponents() == 1)
      {
        manager->RegisterObjectModification(joined[i], saved[i]);
        continue;
      }
      unsigned char deleted = 0;
      const HRESULT registered = manager->RegisterObjectDeletion(joined[i], saved[i], deleted);
      if (FAILED(registered))
      {
        VyrQelTraceServices::_Print->TraPrint(i == 0 ? " Vertex Inactivate Delete edge0 KO\n "
                                                     : " Vertex Inactivate Delete edge1 KO\n ");
        return registered;
      }
    }
  }

  if (vertex->IsInWire())
    vertex->SetNotActive();
  if (_UndoFlag == 1 && resultEdge)
    result = resultEdge->RegisterChildren();

  if (copyMesh == 1 && resultEdge)
  {
    if (FAILED(result))
    {
      vertex->SetNotActive();
      return result;
    }
    CopyPartitions(vertex, resultEdge, partitions);
  }
  return result;
}

void VyrQelTopOperInactivateVertex::CopyPartitions(VyrQelTopVertex* vertex, VyrQelTopEdgeWire* resultEdge,
                                                   VyrQelStListOfPartitions& partitions)
{
  VyrQelTopManager* manager = vertex->GetTopManager();
  VyrIQelStPartitionManager* partitionManager = manager ? manager->GetPartitionManager() : nullptr;
  if (!partitionManager)
    return;

  // The partitions are brought up to date before the mesh is copied into them.
  VyrIQelStPartitionManager* asked = nullptr;
  if (FAILED(partitionManager->QueryInterface(IID_VyrIQelStPartitionManager, reinterpret_cast<void**>(&asked))) ||
      !asked)
    return;
  if (auto* own = dynamic_cast<VyrQelTopPartitionUpdates*>(asked))
    own->UpdatePartitions(nullptr);
  asked->Release();

  VyrIQelStPartition* target = resultEdge->GetTag() != 0 ? manager->GetPartitionFromTag(resultEdge->GetTag()) : nullptr;
  if (!target)
    return;
  target->Empty(0);
  VyrQelStListOfPartitions targets(10);
  for (int i = 0; i < 3; ++i)
    targets.Add(target);
  int activeCopies = 0;
  for (VyrQelTopologicalObject* object : *_Domains)
  {
    if (!object || !object->IsActive())
      continue;
    ++activeCopies;
    if (VyrIQelStPartition* partition = manager->GetPartitionFromTag(object->GetTag()))
      targets.Add(partition);
  }
  // Only when every prepared domain partition has an active copy to go to.
  if (activeCopies == partitions.GetNumberOf() - 3)
  {
    const unsigned char withMesh = manager->GetMeshabilityMgr() ? 0 : 1;
    if (FAILED(VyrQelTopStudioServices::Get()->CopyPartitions(partitions, targets, withMesh)))
    {
      VyrQelTraceServices::_Print->TraPrint("CopyPartitions failed for Inactivate  Vertex : %u\n", vertex->GetTag());
      vertex->SetNotActive();
    }
  }
  partitionManager->SynchronizePartitions();
}
