/*
 * Decides which edges between faces become cuts, from the angle between the faces and the opening
 * of adjacent fillets, then extends and prunes the resulting lines. Initialize must come before
 * Build: it fills the edge table and two arrays of values that share the table's index, sorted by
 * falling curvature. Build marks the edges that reach the limits and, unless both global angles
 * are 180 degrees or more, calls ComputeClusters, whose passes work on those marks in a fixed
 * order. The border mode given to Initialize decides what counts as a border and which edges are
 * seen around a vertex.
 */
#include "VyrQelTopFacesClustering.h"

#include "VyrMathSortedArray.h"
#include "VyrMathVector.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTimer.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFacesClusteringLocal.h"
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

using namespace VyrQelTopFacesClusteringLocal;

namespace
{
  constexpr double kToDegrees = 180.0 / kPi;
  constexpr int kTableDivisor = 152;

  // Each trace prints the time since the previous one and restarts the clock, so the steps are
  // timed separately.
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
  // Mode 1 takes the free edges as borders, any other mode the temporarily locked ones.
  return _BorderMode == 1 ? edge->HasStatus(VyrQelTopEdgeStatus::Free) != 0
                          : edge->HasStatus(VyrQelTopStatus::TemporarilyLocked) != 0;
}

bool VyrQelTopFacesClustering::IsTableEdge(const VyrQelTopEdge* edge) const
{
  return _EdgeTable && _EdgeTable->Locate(edge);
}

double VyrQelTopFacesClustering::CurvatureOf(const VyrQelTopEdge* edge) const
{
  // An edge outside the table yields -1, the same value as one without exactly two faces, while 0
  // means that it was measured and found flat.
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
  // Unlike the lookups above, this needs an existing table and a valid index.
  return static_cast<VyrQelTopEdge*>(_EdgeTable->Get(index));
}

bool VyrQelTopFacesClustering::IsCurvatureCut(VyrQelTopEdge* edge)
{
  // An unknown edge has -1 and so is no cut as long as the limit is not negative.
  return CurvatureOf(edge) >= _MaxFaceCurvatureAngle;
}

void VyrQelTopFacesClustering::GetVertexEdges(VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& edges)
{
  VyrQelTopManager* manager = vertex->GetTopManager();
  const bool computed = manager && manager->GetStep() >= VyrQelStepTopologyComputed;
  // Once the topology is computed, the edges lying on CAD edges are requested; before that, the
  // external ones.
  const int mask = computed ? Mask(VyrQelTopEdgeStatus::OnCadEdge) : Mask(VyrQelTopStatus::External);
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, mask, 0);
  if (_BorderMode != 0)
    return;
  // In mode 0 only edges of the table remain. The loop runs backwards so that a removal does not
  // shift the entries still to be tested, and i + 1 is passed because positions start at 1.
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
    // An edge that is both marked and a border counts once; it must also be external and visible.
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

// False means that the query failed. Finding no marked edge still returns true and adds nothing to
// the list.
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
  // Releasing the former table and values allows a second initialisation with another list.
  delete _EdgeTable;
  delete[] _CurvatureValues;
  delete[] _TangencyValues;
  _EdgeTable = new VyrQelHashPTab(count, kTableDivisor);
  // Sized for the whole list, although the table may hold fewer edges once filtered; only the
  // first Size() entries are meaningful.
  _CurvatureValues = new double[count];
  _TangencyValues = new double[count];

  for (VyrQelTopologicalObject* object : *edges)
  {
    if (!object || object->GetDimension() != VyrQelTopologicalDimension::Edge ||
        !object->HasStatus(VyrQelTopStatus::External))
      continue;
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    // An edge for which the iterator finds no use is left out.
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
    // The -1 stays on edges without exactly two faces, so they never reach a non-negative limit.
    _CurvatureValues[i] = -1.0;
    _TangencyValues[i] = -1.0;
    if (FaceDegree(edge) != 2)
      continue;
    _CurvatureValues[i] = 0.0;
    _TangencyValues[i] = 0.0;
    const double angle = edge->GetAngleBetweenFaces();
    // A negative angle is not taken over, and the edge keeps a tangency of 0.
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
    // The largest opening wins: an edge bounding fillets of 0.3 and 0.5 ends with 0.5, in whatever
    // order they come. Edges left at -1 are not raised.
    if (index >= 0 && angles[k] > _CurvatureValues[index] && _CurvatureValues[index] >= 0.0)
      _CurvatureValues[index] = angles[k];
  }
  // The arrays are released with free, not delete, and this also happens when the query failed.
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
  // Edges and values are copied first, because resetting the table loses its order and refilling
  // it overwrites the value arrays in place.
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
    // The third field is the index before sorting and leads back to the edge.
    VyrQelTopEdge* edge = edges[static_cast<std::size_t>(records[kRecordSize * k + 2])];
    if (_EdgeTable->FindOrAdd(edge) != 1)
      continue;
    // The values are written at the index the table gives now, so that edge, curvature and
    // tangency stay aligned.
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
    // This pass comes first because it writes the cut bits both ways, according to the constraint.
    // After the angle tests it would undo their marks.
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
    // Such an edge gets no cut from its angles, however large they are.
    if (edge->HasStatus(VyrQelTopStatus::Unconstraint))
      continue;
    // The two tests are independent, so an edge can carry both marks. The limits are those given
    // to Initialize, while the trace above and the test below read the global specifications.
    if (_TangencyValues[i] >= _MaxEdgeTangencyAngle)
      SetBits(edge, Mask(VyrQelTopEdgeStatus::TangencyCut), true);
    if (_CurvatureValues[i] >= _MaxFaceCurvatureAngle)
      SetBits(edge, Mask(VyrQelTopEdgeStatus::CurvatureCut), true);
  }

  // The conversion truncates: 179.9 degrees becomes 179 and still starts the clustering. It is
  // skipped only when both angles reach 180.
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

  // The edge key is shared by the passes down to its release, and no return may be placed between
  // the two.
  manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  // Smooth closed loops that hold a cut are cut all round.
  for (int i = 0; i < _EdgeTable->Size(); ++i)
  {
    VyrQelTopEdge* edge = TableEdge(i);
    // An edge that already carries the key is not used as a starting point again. The others must
    // be external, activable and between exactly two faces.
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
  // Open ends are prolonged before the next pass deals with those that remain; the other way
  // round, lines that could still be extended would already be gone.
  ProlongDegreeOneVertices(-1.0);
  timer.Trace("Temps executer Prolonge Edges         : %f\n");
  RemoveDegreeOneVertices();
  timer.Trace("Temps supprimer vertex 1               : %f\n");
  ManageEdgeProlonged();
  timer.Trace("Temps supprimer edges intuiles         : %f\n");
  manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);

  // Runs after the key is released and only if there are specifications, since the size limit
  // comes from them.
  if (VyrQelTopGlobalSpecifications* specs = manager->GetMeshSpecs())
  {
    RemoveSmallEdges(specs->GetMaxSize());
    timer.Trace("Temps supprimer petits edges          : %f\n");
  }
  // Comes last, so that constraints are handled on the outcome of all the passes above.
  ManageConstraints();
  return S_OK;
}
