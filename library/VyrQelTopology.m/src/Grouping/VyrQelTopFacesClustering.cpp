#include "VyrQelTopFacesClustering.h"

#include "VyrMathSortedArray.h"
#include "VyrMathVector.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTimer.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
  constexpr double kPi = 3.14159265358979323846;
  constexpr double kToDegrees = 180.0 / kPi;
  // cos(π/4): a continuation may turn by at most 45 degrees.
  constexpr double kProlongCosine = 0.707106781;
  constexpr int kTableDivisor = 152;
  // A small edge between cut lines is at most this share of the topology size.
  constexpr double kSmallEdgeRatio = 0.667;
  constexpr int kCutBits = Mask(VyrQelTopEdgeStatus::TangencyCut) | Mask(VyrQelTopEdgeStatus::CurvatureCut);
  // An edge that carries links to external objects keeps its constraint out of the rules below.
  constexpr int kExternalLinksBit = Mask(VyrQelTopEdgeStatus::FromSpecExternal);
  // An explicitation vertex.
  constexpr int kExplicitationVertexBit = Mask(VyrQelTopVertexStatus::FromSpecExternal);

  bool IsMarked(const VyrQelTopEdge* edge) { return edge->IsFlagged(kCutBits) != 0; }

  bool HasZeroLength(const VyrQelTopEdge* edge) { return 1.0 + edge->GetLengthOnTess() == 1.0; }

  short FaceDegree(const VyrQelTopEdge* edge) { return edge->GetDegree(1); }

  // The constraint counts only on edges that carry no external links.
  bool IsPlainConstraint(const VyrQelTopEdge* edge)
  {
    return edge->HasStatus(VyrQelTopStatus::Constraint) && !edge->IsFlagged(kExternalLinksBit);
  }

  // Sets or clears bits of an edge; a change marks the edge modified.
  void SetBits(VyrQelTopEdge* edge, int bits, bool on)
  {
    const int before = edge->GetStatus();
    if (on)
      edge->SetFlag(bits);
    else
      edge->SetNotFlag(bits);
    if (edge->GetStatus() != before)
      edge->SetModified(1);
  }

  VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!start || !end)
      return nullptr;
    return start == vertex ? end : start;
  }

  VyrQelTopEdge* EdgeAt(const VyrQelListOfTopologicalObject& edges, int i)
  {
    return static_cast<VyrQelTopEdge*>(edges.GetFastAt(i));
  }

  // The angle at vertex between two of its edges, from their tessellation tangents.
  double AngleAt(VyrQelTopVertex* vertex, VyrQelTopEdge* first, VyrQelTopEdge* second)
  {
    return vertex->GetAngle(first, second, -1.0, 0, 0, 0);
  }

  struct StepTimer
  {
    double start = VyrQelTimer(0);
    void Trace(const char* format)
    {
      const double now = VyrQelTimer(0);
      VyrQelTraceServices::_Print->TraPrint(format, now - start);
      start = now;
    }
  };
}

VyrQelTopFacesClustering::VyrQelTopFacesClustering(VyrQelTopManagerAlgorithms* algorithms)
    : _Algorithms(algorithms)
{}

VyrQelTopFacesClustering::~VyrQelTopFacesClustering()
{
  delete _EdgeTable;
  delete[] _CurvatureValues;
  delete[] _TangencyValues;
}

// -- Edge classes and values ------------------------------------------------------------------------

bool VyrQelTopFacesClustering::IsBorder(const VyrQelTopEdge* edge) const
{
  return _BorderMode == 1 ? edge->HasStatus(VyrQelTopEdgeStatus::Free) != 0
                          : edge->HasStatus(VyrQelTopStatus::TemporarilyLocked) != 0;
}

bool VyrQelTopFacesClustering::IsTableEdge(const VyrQelTopEdge* edge) const
{
  return _EdgeTable && _EdgeTable->Locate(edge);
}

double VyrQelTopFacesClustering::CurvatureOf(const VyrQelTopEdge* edge) const
{
  const int index = _EdgeTable ? _EdgeTable->Find(edge) : -1;
  return index < 0 ? -1.0 : _CurvatureValues[index];
}

double VyrQelTopFacesClustering::TangencyOf(const VyrQelTopEdge* edge) const
{
  const int index = _EdgeTable ? _EdgeTable->Find(edge) : -1;
  return index < 0 ? -1.0 : _TangencyValues[index];
}

VyrQelTopEdge* VyrQelTopFacesClustering::TableEdge(int index) const
{
  return static_cast<VyrQelTopEdge*>(_EdgeTable->Get(index));
}

bool VyrQelTopFacesClustering::IsCurvatureCut(VyrQelTopEdge* edge)
{
  return CurvatureOf(edge) >= _MaxFaceCurvatureAngle;
}

void VyrQelTopFacesClustering::GetVertexEdges(VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& edges)
{
  VyrQelTopManager* manager = vertex->GetTopManager();
  const bool computed = manager && manager->GetStep() >= VyrQelStepTopologyComputed;
  const int mask = computed ? Mask(VyrQelTopEdgeStatus::OnCadEdge) : Mask(VyrQelTopStatus::External);
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, mask, 0);
  if (_BorderMode != 0)
    return;
  for (int i = edges.Size() - 1; i >= 0; --i)
    if (!IsTableEdge(EdgeAt(edges, i)))
      edges.RemovePosition(i + 1);
}

int VyrQelTopFacesClustering::CountCutEdges(VyrQelTopVertex* vertex)
{
  int count = 0;
  for (int i = 0; i < vertex->GetNumberOfChildren(); ++i)
  {
    VyrQelTopEdge* edge = vertex->GetChildrenAt(i);
    if (edge && (IsMarked(edge) || IsBorder(edge)) && edge->HasStatus(VyrQelTopStatus::External) &&
        IsVisible(edge))
      ++count;
  }
  return count;
}

bool VyrQelTopFacesClustering::HasBorderEdge(VyrQelTopVertex* vertex)
{
  VyrQelListOfTopologicalObject edges;
  GetVertexEdges(vertex, edges);
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(edges))
    if (object && IsBorder(object))
      return true;
  return false;
}

bool VyrQelTopFacesClustering::IsOnNonManifoldEdge(VyrQelTopVertex* vertex)
{
  for (int i = 0; i < vertex->GetNumberOfChildren(); ++i)
  {
    const VyrQelTopEdge* edge = vertex->GetChildrenAt(i);
    if (edge && FaceDegree(edge) > 2)
      return true;
  }
  return false;
}

bool VyrQelTopFacesClustering::MarkedExternalEdges(VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& edges)
{
  VyrQelListOfTopologicalObject external;
  if (FAILED(vertex->GetConnected(VyrQelTopologicalDimension::Edge, external, Mask(VyrQelTopStatus::External), 0)))
    return false;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(external))
  {
    if (edge && IsMarked(edge) && IsVisible(edge))
      edges.Append(edge);
  }
  return true;
}

// -- Initialisation --------------------------------------------------------------------------------

HRESULT VyrQelTopFacesClustering::Initialize(VyrQelListOfTopologicalObject* edges, double meshSize,
                                             double maxFaceCurvatureAngle, double maxEdgeTangencyAngle,
                                             unsigned char borderMode)
{
  _MeshSize = meshSize;
  _MaxFaceCurvatureAngle = maxFaceCurvatureAngle;
  _MaxEdgeTangencyAngle = maxEdgeTangencyAngle;
  _BorderMode = borderMode;

  const int count = edges ? edges->Size() : 0;
  if (count == 0)
    return E_INVALIDARG;
  delete _EdgeTable;
  delete[] _CurvatureValues;
  delete[] _TangencyValues;
  _EdgeTable = new VyrQelHashPTab(count, kTableDivisor);
  _CurvatureValues = new double[count];
  _TangencyValues = new double[count];

  for (VyrQelTopologicalObject* object : *edges)
  {
    if (!object || object->GetDimension() != VyrQelTopologicalDimension::Edge ||
        !object->HasStatus(VyrQelTopStatus::External))
      continue;
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
    if (uses.Next())
      _EdgeTable->FindOrAdd(edge);
  }
  ComputeEdgeAngles();
  SortEdgesByCurvature();
  return S_OK;
}

HRESULT VyrQelTopFacesClustering::ComputeEdgeAngles()
{
  for (int i = 0; i < _EdgeTable->Size(); ++i)
  {
    VyrQelTopEdge* edge = TableEdge(i);
    _CurvatureValues[i] = -1.0;
    _TangencyValues[i] = -1.0;
    if (FaceDegree(edge) != 2)
      continue;
    _CurvatureValues[i] = 0.0;
    _TangencyValues[i] = 0.0;
    const double angle = edge->GetAngleBetweenFaces();
    if (angle >= 0.0)
      _TangencyValues[i] = angle;
  }

  // A fillet's boundary edges carry at least the fillet's opening.
  VyrQelTopFilletManager* fillets = _Algorithms ? _Algorithms->GetFilletManager() : nullptr;
  if (!fillets)
    return S_OK;
  VyrQelTopEdge** boundaries = nullptr;
  double* angles = nullptr;
  int count = 0;
  const HRESULT found = fillets->GetAllFilletBoundaryEdges(boundaries, count, angles, 0);
  for (int k = 0; SUCCEEDED(found) && boundaries && angles && k < count; ++k)
  {
    VyrQelTopEdge* edge = boundaries[k];
    const int index = edge && FaceDegree(edge) == 2 ? _EdgeTable->Find(edge) : -1;
    if (index >= 0 && angles[k] > _CurvatureValues[index] && _CurvatureValues[index] >= 0.0)
      _CurvatureValues[index] = angles[k];
  }
  std::free(boundaries);
  std::free(angles);
  return S_OK;
}

HRESULT VyrQelTopFacesClustering::SortEdgesByCurvature()
{
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  const int count = _EdgeTable->Size();
  VyrQelTraceServices::_Print->TraPrint("\nTaille de HashList : %d, nbEdge total : %d\n", count,
                                        manager ? manager->GetNumberOfEdge() : 0);
  // Records of (curvature, tangency, former index).
  constexpr int kRecordSize = 3;
  std::vector<double> records(static_cast<std::size_t>(count) * kRecordSize);
  std::vector<VyrQelTopEdge*> edges(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
  {
    edges[i] = TableEdge(i);
    records[kRecordSize * i] = _CurvatureValues[i];
    records[kRecordSize * i + 1] = _TangencyValues[i];
    records[kRecordSize * i + 2] = i;
  }
  VyrQelTraceServices::_Print->TraPrint("Nb Edge de degree 2 :  %d  \n ", count);
  _EdgeTable->Reset();
  const HRESULT sorted = VyrMathSortedArray::VyrMathDoubleSort(records.data(), count, kRecordSize, 1, 0);
  // From the largest curvature to the smallest.
  for (int k = count - 1; k >= 0; --k)
  {
    VyrQelTopEdge* edge = edges[static_cast<std::size_t>(records[kRecordSize * k + 2])];
    if (_EdgeTable->FindOrAdd(edge) != 1)
      continue;
    const int index = _EdgeTable->Find(edge);
    _CurvatureValues[index] = records[kRecordSize * k];
    _TangencyValues[index] = records[kRecordSize * k + 1];
  }
  return sorted;
}

// -- Build -------------------------------------------------------------------------------------------

HRESULT VyrQelTopFacesClustering::Build()
{
  if (!_Algorithms)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = _Algorithms->GetTopManager();
  if (!manager)
    return VYR_FAIL("the algorithms have no topology");
  VyrQelTopGlobalSpecifications* specs = manager->GetMeshSpecs();
  if (!specs || !_EdgeTable)
    return E_UNEXPECTED;

  // A constrained edge between two faces is always a cut.
  for (int i = 0; i < _EdgeTable->Size(); ++i)
  {
    VyrQelTopEdge* edge = TableEdge(i);
    if (FaceDegree(edge) == 2)
      SetBits(edge, kCutBits, edge->HasStatus(VyrQelTopStatus::Constraint) != 0);
  }
  VyrQelTraceServices::_Print->TraPrint("\nMaxFaceCurvatureAngle = %f\n ",
                                        specs->GetMaxFaceCurvatureAngle() * kToDegrees);
  VyrQelTraceServices::_Print->TraPrint("MaxEdgeTangencyAngle    = %f\n ",
                                        specs->GetMaxEdgeTangencyAngle() * kToDegrees);
  for (int i = 0; i < _EdgeTable->Size(); ++i)
  {
    VyrQelTopEdge* edge = TableEdge(i);
    if (edge->HasStatus(VyrQelTopStatus::Unconstraint))
      continue;
    if (_TangencyValues[i] >= _MaxEdgeTangencyAngle)
      SetBits(edge, Mask(VyrQelTopEdgeStatus::TangencyCut), true);
    if (_CurvatureValues[i] >= _MaxFaceCurvatureAngle)
      SetBits(edge, Mask(VyrQelTopEdgeStatus::CurvatureCut), true);
  }

  const int curvatureDegrees = static_cast<int>(specs->GetMaxFaceCurvatureAngle() * kToDegrees);
  const int tangencyDegrees = static_cast<int>(specs->GetMaxEdgeTangencyAngle() * kToDegrees);
  if (curvatureDegrees < 180 || tangencyDegrees < 180)
    ComputeClusters();
  return S_OK;
}

HRESULT VyrQelTopFacesClustering::ComputeClusters()
{
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;

  StepTimer timer;
  ActivateMicroEdges();
  timer.Trace("Temps pour activer les micros edges   : %f\n");

  manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  // Smooth closed loops that hold a cut are cut all round.
  for (int i = 0; i < _EdgeTable->Size(); ++i)
  {
    VyrQelTopEdge* edge = TableEdge(i);
    if (edge->HasCurrentKey() || FaceDegree(edge) != 2 || !edge->HasStatus(VyrQelTopStatus::External) ||
        !edge->IsActivable())
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (start && end)
      ProlongEdge(start, edge, kProlongCosine, 1);
  }
  ProlongEdgesFromBorders();
  ProlongDegreeOneVertices(-1.0);
  timer.Trace("Temps executer Prolonge Edges         : %f\n");
  RemoveDegreeOneVertices();
  timer.Trace("Temps supprimer vertex 1               : %f\n");
  ManageEdgeProlonged();
  timer.Trace("Temps supprimer edges intuiles         : %f\n");
  manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);

  if (VyrQelTopGlobalSpecifications* specs = manager->GetMeshSpecs())
  {
    RemoveSmallEdges(specs->GetMaxSize());
    timer.Trace("Temps supprimer petits edges          : %f\n");
  }
  ManageConstraints();
  return S_OK;
}

// -- Continuations -----------------------------------------------------------------------------------

VyrQelTopEdge* VyrQelTopFacesClustering::GetStraighterEdge(VyrQelTopEdge* previous, VyrQelTopEdge* edge,
                                                          VyrQelTopVertex* vertex, double cosLimit)
{
  if (!vertex || !edge || !_EdgeTable)
  {
    VYR_QEL_LOG_ERROR("\"Invalid argument\"", E_FAIL);
    return nullptr;
  }
  VyrQelTopManager* manager = edge->GetTopManager();
  if (!manager)
    return nullptr;
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  edge->GetCurrentVertices(a, b);
  if (vertex != a && vertex != b)
  {
    VYR_QEL_LOG_ERROR("\"Invalid Vertex\"", E_FAIL);
    return nullptr;
  }
  VyrQelTopVertex* other = vertex == a ? b : a;
  if (!edge->GetCurveOnSupport())
    return nullptr;

  // An edge of zero length has no direction of its own: the previous edge gives it.
  const VyrQelTopEdge* reference = edge;
  const VyrQelTopVertex* referenceVertex = vertex;
  double sign = 1.0;
  if (HasZeroLength(edge) && previous)
  {
    VyrQelTopVertex* ps = nullptr;
    VyrQelTopVertex* pe = nullptr;
    previous->GetCurrentVertices(ps, pe);
    if (ps != other && pe != other)
    {
      VYR_QEL_LOG_ERROR("\"Invalid linked edge for straigther edge\\n\"", E_FAIL);
      return nullptr;
    }
    reference = previous;
    referenceVertex = other;
    if (ps == a || pe == b)
      sign = -1.0;
  }
  double t0[3];
  if (FAILED(reference->GetTangentOnTess(referenceVertex, t0, -1.0, 0)))
    return nullptr;

  const bool computed = manager->GetStep() >= VyrQelStepTopologyComputed;
  VyrQelTopEdge* kept = nullptr;
  double best = -1.0;
  for (int i = vertex->GetNumberOfChildren() - 1; i >= 0; --i)
  {
    VyrQelTopEdge* candidate = vertex->GetChildrenAt(i);
    if (!candidate || candidate == edge)
      continue;
    if (computed ? !candidate->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Topo))
                 : !candidate->HasStatus(VyrQelTopStatus::External))
      continue;
    if (candidate->HasStatus(VyrQelTopStatus::Unconstraint) || !IsVisible(candidate) ||
        !candidate->GetCurveOnSupport())
      continue;
    if (HasZeroLength(candidate))
    {
      VyrQelTraceServices::_Print->TraPrint("Edge of zero length : %u\n", candidate->GetTag());
      return candidate;
    }
    double t1[3];
    if (FAILED(candidate->GetTangentOnTess(vertex, t1, -1.0, 0)))
      continue;
    VyrQelTopVertex* cs = nullptr;
    VyrQelTopVertex* ce = nullptr;
    candidate->GetCurrentVertices(cs, ce);
    double cosine = sign * (VyrMathVector(t0) * VyrMathVector(t1));
    if (cs == a || ce == b)
      cosine = -cosine;
    cosine = std::clamp(cosine, -1.0, 1.0);
    if (cosine > best && cosine > cosLimit)
    {
      best = cosine;
      kept = candidate;
    }
  }
  return kept;
}

void VyrQelTopFacesClustering::ProlongEdge(VyrQelTopVertex* vertex, VyrQelTopEdge* edge, double cosLimit, int mode)
{
  if (!edge || !vertex || FaceDegree(edge) != 2)
    return;
  VyrQelTopManager* manager = edge->GetTopManager();
  if (manager && manager->GetNumberOfVolume() >= 2 && IsOnNonManifoldEdge(vertex))
    return;
  if (HasZeroLength(edge))
    return;

  bool cut = IsCurvatureCut(edge);
  VyrQelTopEdge* current = edge;
  VyrQelTopEdge* previous = nullptr;
  if (mode != 2)
  {
    current = GetStraighterEdge(nullptr, edge, vertex, cosLimit);
    previous = edge;
    if (!current)
      return;
  }
  if (current->HasStatus(VyrQelTopStatus::Unconstraint))
    return;

  VyrQelListOfTopologicalObject chain(1);
  int lastIndex = -1;
  bool mark = false;
  VyrQelTopVertex* at = vertex;
  VyrQelTopVertex* far = nullptr;
  while (true)
  {
    far = OtherEnd(current, at);
    if (mode != 3 && current->HasCurrentKey())
      return;
    if (!far || far->HasStatus(VyrQelTopStatus::Unconstraint))
      return;
    chain.Append(current);
    if (!cut)
      cut = CurvatureOf(current) >= _MaxFaceCurvatureAngle;

    VyrQelTopEdge* next = GetStraighterEdge(previous, current, far, cosLimit);
    if (next)
      lastIndex = chain.Locate(next) - 1;
    const bool goOn = next && !next->HasStatus(VyrQelTopStatus::Unconstraint) && !IsBorder(next) &&
                      !chain.Contains(next);
    previous = current;
    at = far;

    if (mode == 3)
    {
      // A cut line met at the far end closes the chain.
      for (int i = 0; i < far->GetNumberOfChildren() && !mark; ++i)
      {
        VyrQelTopEdge* other = far->GetChildrenAt(i);
        mark = other && other != next &&
               (other->HasStatus(VyrQelTopEdgeStatus::TangencyCut) || other->HasStatus(VyrQelTopStatus::Constraint) ||
                IsBorder(other) || CurvatureOf(other) >= _MaxFaceCurvatureAngle);
      }
      if (mark)
        break;
    }
    if (!goOn || (mode == 2 && HasBorderEdge(far)))
      break;
    current = next;
  }

  if (mode == 1)
    mark = lastIndex == 0;
  else if (mode == 2)
    mark = HasBorderEdge(at) && cut;
  else
    mark = true;
  if (!mark)
    return;
  for (VyrQelTopEdge* link : VyrTyped<VyrQelTopEdge>(chain))
  {
    SetBits(link, Mask(VyrQelTopEdgeStatus::CurvatureCut), true);
    if (mode != 3 && CurvatureOf(link) < _MaxFaceCurvatureAngle)
      link->SetCurrentKey();
  }
}

HRESULT VyrQelTopFacesClustering::ActivateMicroEdges()
{
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specs)
    return E_UNEXPECTED;
  const double groupingSize = specs->GetGroupingSize();

  // The two cut edges at vertex other than edge; false unless there are exactly two.
  const auto twoOtherCuts = [this](VyrQelTopVertex* vertex, VyrQelTopEdge* edge, VyrQelTopEdge* pair[2]) {
    VyrQelListOfTopologicalObject external;
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, external, Mask(VyrQelTopStatus::External), 0);
    int found = 0;
    for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(external))
    {
      if (!other || other == edge || !IsVisible(other) || !(IsMarked(other) || IsBorder(other)))
        continue;
      if (found == 2)
        return false;
      pair[found++] = other;
    }
    return found == 2;
  };

  for (int i = 0; i < _EdgeTable->Size(); ++i)
  {
    VyrQelTopEdge* edge = TableEdge(i);
    if (FaceDegree(edge) != 2 || edge->HasStatus(VyrQelTopStatus::Unconstraint) || IsPlainConstraint(edge) ||
        IsMarked(edge) || edge->GetLengthOnTess() >= groupingSize || !edge->HasStatus(VyrQelTopStatus::External))
      continue;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    if (!a || !b)
      continue;
    const int na = CountCutEdges(a);
    const int nb = CountCutEdges(b);
    if (na == 1 && GetStraighterEdge(nullptr, edge, a, kProlongCosine))
    {
      if (nb > 0)
        SetBits(edge, Mask(VyrQelTopEdgeStatus::CurvatureCut), true);
      continue;
    }
    if (nb == 1 && GetStraighterEdge(nullptr, edge, b, kProlongCosine))
    {
      if (na > 0)
        SetBits(edge, Mask(VyrQelTopEdgeStatus::CurvatureCut), true);
      continue;
    }
    if (na == 1 && nb == 1)
    {
      VyrQelTraceServices::_Print->TraPrint("Activation edge micro connectee a 1 edge active : tag  %i \n",
                                            static_cast<int>(edge->GetTag()));
      SetBits(edge, Mask(VyrQelTopEdgeStatus::CurvatureCut), true);
      continue;
    }
    if (na != 2 || nb != 2)
      continue;
    VyrQelTopEdge* atA[2] = {nullptr, nullptr};
    VyrQelTopEdge* atB[2] = {nullptr, nullptr};
    if (!twoOtherCuts(a, edge, atA) || !twoOtherCuts(b, edge, atB))
      continue;
    const double angleA = AngleAt(a, atA[0], atA[1]);
    const double angleB = AngleAt(b, atB[0], atB[1]);
    if (angleA != -1.0 && angleB != -1.0 && angleA < kPi / 6.0 && angleB < kPi / 6.0)
    {
      VyrQelTraceServices::_Print->TraPrint("Activation edge micro connectee a 2 edges actives pointes : tag  %i \n",
                                            static_cast<int>(edge->GetTag()));
      SetBits(edge, Mask(VyrQelTopEdgeStatus::CurvatureCut), true);
    }
  }
  return S_OK;
}

HRESULT VyrQelTopFacesClustering::ProlongEdgesFromBorders()
{
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  const bool closed = manager->GetSupportDimension() == 3 || manager->GetNumberOfFreeOrNonManifoldEdges(1) == 0;
  for (VyrQelTopVertex* vertex = manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    VyrQelTopVertex* current = vertex->GetCurrentVertex();
    if (!current || !current->GetTopManager() || !HasBorderEdge(current))
      continue;
    VyrQelListOfTopologicalObject edges;
    GetVertexEdges(current, edges);
    // On an open sheet, a seam between two border uses is no border to start from.
    bool seam = false;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      seam = seam || (edge && IsBorder(edge) && edge->GetNumberOfEdgeUse() == 2);
    }
    if (!closed && seam)
      continue;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      if (edge && !IsBorder(edge) && FaceDegree(edge) == 2)
        ProlongEdge(current, edge, kProlongCosine, 2);
    }
  }
  return S_OK;
}

HRESULT VyrQelTopFacesClustering::ProlongDegreeOneVertices(double cosLimit)
{
  int treated = 0;
  for (int i = 0; i < _EdgeTable->Size(); ++i)
  {
    VyrQelTopEdge* edge = TableEdge(i);
    if (FaceDegree(edge) != 2 || !edge->IsActivable() || !edge->HasStatus(VyrQelTopStatus::External))
      continue;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    if (!a || !b)
      continue;
    const int na = CountCutEdges(a);
    const int nb = CountCutEdges(b);
    if (na == 1)
    {
      ++treated;
      ProlongEdge(a, edge, cosLimit, 3);
    }
    if (nb == 1)
    {
      ++treated;
      ProlongEdge(b, edge, cosLimit, 3);
    }
  }
  VyrQelTraceServices::_Print->TraPrint("\nNombre de vertex degree 1 a traiter : %d \n", treated);
  return S_OK;
}

HRESULT VyrQelTopFacesClustering::RemoveDegreeOneVertices()
{
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  int removed = 0;
  for (VyrQelTopVertex* vertex = manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    VyrQelTopVertex* current = vertex->GetCurrentVertex();
    if (!current || CountCutEdges(current) != 1 || IsOnNonManifoldEdge(current))
      continue;
    ++removed;
    // Walk the dangling chain back from its free end, uncutting it edge after edge.
    while (current)
    {
      VyrQelListOfTopologicalObject edges;
      GetVertexEdges(current, edges);
      VyrQelTopEdge* cut = nullptr;
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
      {
        if (edge && FaceDegree(edge) == 2 && (IsMarked(edge) || IsBorder(edge)))
          cut = edge;
      }
      if (!cut || IsBorder(cut) || IsPlainConstraint(cut) ||
          (current->HasStatus(VyrQelTopStatus::Constraint) && !current->IsFlagged(kExplicitationVertexBit)))
        break;
      SetBits(cut, kCutBits, false);
      current = OtherEnd(cut, current);
      if (!current || IsOnNonManifoldEdge(current) || CountCutEdges(current) != 1)
        break;
    }
  }
  VyrQelTraceServices::_Print->TraPrint("Nombre de vertex degree 1 supprime :  %d \n", removed);
  return S_OK;
}

bool VyrQelTopFacesClustering::HasAlignedCutEdges(VyrQelTopEdge* edge, VyrQelTopVertex* vertex)
{
  VyrQelListOfTopologicalObject edges;
  GetVertexEdges(vertex, edges);
  const int count = edges.Size();
  for (int i = 0; i + 1 < count; ++i)
  {
    VyrQelTopEdge* first = EdgeAt(edges, i);
    if (!first || first == edge)
      continue;
    if (IsBorder(first))
      return false;
    if (!IsMarked(first))
      continue;
    for (int j = i + 1; j < count; ++j)
    {
      VyrQelTopEdge* second = EdgeAt(edges, j);
      if (!second || second == edge)
        continue;
      if (IsBorder(second))
        return false;
      if (!IsMarked(second))
        continue;
      const double angle = AngleAt(vertex, first, second);
      if (angle != -1.0 && angle >= 0.75 * kPi && angle <= kPi)
        return true;
    }
  }
  return false;
}

HRESULT VyrQelTopFacesClustering::ManageEdgeProlonged()
{
  // Uncuts the chain that leaves edge at from and runs through vertices of two cuts, when it ends
  // on a straight cut line.
  const auto walk = [this](VyrQelTopEdge* edge, VyrQelTopVertex* from) {
    int count = 2;
    VyrQelListOfTopologicalObject chain(1);
    chain.Append(edge);
    VyrQelTopEdge* current = edge;
    VyrQelTopEdge* next = nullptr;
    VyrQelTopVertex* far = nullptr;
    while (true)
    {
      next = nullptr;
      VyrQelListOfTopologicalObject edges;
      GetVertexEdges(from, edges);
      for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(edges))
      {
        if (other && other != current && IsMarked(other))
        {
          next = other;
          break;
        }
      }
      // A ring of such edges would bring the walk back to its start.
      if (!next || chain.Contains(next))
        return;
      if (FaceDegree(next) != 2 || next->HasCurrentKey() || CurvatureOf(next) >= _MaxFaceCurvatureAngle ||
          next->HasStatus(VyrQelTopEdgeStatus::TangencyCut) || IsPlainConstraint(next))
        return;
      far = OtherEnd(next, from);
      if (!far)
        return;
      count = CountCutEdges(far);
      if (count != 2)
        break;
      current = next;
      from = far;
      chain.Append(next);
    }
    if (count > 2 && next && FaceDegree(next) == 2 && HasAlignedCutEdges(next, far))
    {
      SetBits(next, kCutBits, false);
      for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(chain))
        SetBits(object, kCutBits, false);
    }
  };

  for (int i = 0; i < _EdgeTable->Size(); ++i)
  {
    VyrQelTopEdge* edge = TableEdge(i);
    if (FaceDegree(edge) != 2 || !(IsMarked(edge) || IsBorder(edge)) || !edge->HasStatus(VyrQelTopStatus::External) ||
        edge->HasCurrentKey() || _CurvatureValues[i] >= _MaxFaceCurvatureAngle ||
        edge->HasStatus(VyrQelTopEdgeStatus::TangencyCut) || IsPlainConstraint(edge))
      continue;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    if (!a || !b)
      continue;
    const int na = CountCutEdges(a);
    const int nb = CountCutEdges(b);
    if (na >= 3 && HasAlignedCutEdges(edge, a))
    {
      if (nb >= 3 && HasAlignedCutEdges(edge, b))
        SetBits(edge, Mask(VyrQelTopEdgeStatus::CurvatureCut), false);
      else if (nb == 2)
        walk(edge, b);
    }
    else if (na == 2 && nb >= 3 && HasAlignedCutEdges(edge, b))
      walk(edge, a);
  }

  for (int i = 0; i < _EdgeTable->Size(); ++i)
  {
    VyrQelTopEdge* edge = TableEdge(i);
    if (FaceDegree(edge) != 2)
      continue;
    if (!edge->HasStatus(VyrQelTopEdgeStatus::CurvatureCut) && _CurvatureValues[i] >= _MaxFaceCurvatureAngle)
      VyrQelTraceServices::_Print->TraPrint("ManageEdgeProlonged incoherence CurvatureIsCut: tag  %i \n",
                                            static_cast<int>(edge->GetTag()));
    if (!edge->HasStatus(VyrQelTopEdgeStatus::TangencyCut) && _TangencyValues[i] > _MaxEdgeTangencyAngle)
      VyrQelTraceServices::_Print->TraPrint("ManageEdgeProlonged incoherence TangencyIsCut: tag  %i \n",
                                            static_cast<int>(edge->GetTag()));
  }
  return S_OK;
}

HRESULT VyrQelTopFacesClustering::RemoveSmallEdges(double topologySize)
{
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  const double straight = std::cos(kPi / 20.0);
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    if (!edge->HasStatus(VyrQelTopStatus::External) || IsBorder(edge) ||
        edge->HasStatus(VyrQelTopEdgeStatus::TangencyCut) || edge->HasStatus(VyrQelTopStatus::Constraint) ||
        FaceDegree(edge) != 2 || !IsVisible(edge) || edge->GetLengthOnTess() > kSmallEdgeRatio * topologySize)
      continue;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    if (!a || !b || CountCutEdges(a) != 3 || CountCutEdges(b) != 3)
      continue;
    VyrQelListOfTopologicalObject atA;
    VyrQelListOfTopologicalObject atB;
    if (!MarkedExternalEdges(a, atA) || atA.Size() == 0 || !MarkedExternalEdges(b, atB) || atB.Size() == 0)
      continue;
    atA.RemoveValue(edge);
    atB.RemoveValue(edge);
    if (atA.Size() != 2 || atB.Size() != 2)
      continue;
    const double angleA = AngleAt(a, EdgeAt(atA, 0), EdgeAt(atA, 1));
    const double angleB = AngleAt(b, EdgeAt(atB, 0), EdgeAt(atB, 1));
    // The other cuts run straight on (or fold back) at both ends: this edge only bridges them.
    if (angleA != -1.0 && angleB != -1.0 && std::fabs(std::cos(angleA)) > straight &&
        std::fabs(std::cos(angleB)) > straight)
      SetBits(edge, Mask(VyrQelTopEdgeStatus::CurvatureCut), false);
  }
  return S_OK;
}

HRESULT VyrQelTopFacesClustering::ManageConstraints()
{
  if (_MaxFaceCurvatureAngle > 0.0 && _MaxEdgeTangencyAngle > 0.0)
    return S_OK;
  VyrQelTopManager* manager = _Algorithms ? _Algorithms->GetTopManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  // The smooth edges of a cleaned hole's contour are no cuts.
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    if (!edge->HasStatus(VyrQelTopEdgeStatus::InHole) || edge->HasStatus(VyrQelTopStatus::Constraint) ||
        edge->GetDegree(0) != 2 || edge->GetAngleBetweenFaces() >= kPi / 4.0)
      continue;
    SetBits(edge, kCutBits, false);
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopFacesClustering::ManageConstraints: Inactivation de l'edge = %u d'un trou clean\xe9 contraint\n",
        edge->GetTag());
  }
  return S_OK;
}
