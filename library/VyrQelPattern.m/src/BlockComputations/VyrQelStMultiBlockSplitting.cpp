// From split points to blocks: a vertex at every split point (an end vertex of its edge when the
// point sits on it, else a split of the edge), the connections between the vertices of each line,
// and the cuts of the face along a path on the support between every two connected vertices.
#include "VyrQelStMultiBlockComputation.h"

#include "VyrIQelStudio.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStLoopCurves.h"
#include "VyrQelStNode.h"
#include "VyrQelStPartitioningServices.h"
#include "VyrQelStSplitPoint.h"
#include "VyrQelStVisu.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <limits>

namespace
{
using Curves = VyrQelStLoopCurves;

constexpr double kVertexTolerance = 0.0001;  // of the scale: a split point this near an edge end is on it
constexpr double kDetourRatio = 2.9;         // a path this much longer than the chord is tried again
constexpr int kSplitMode = 3;
constexpr int kStartColour = 248;
constexpr int kExistingColour = 249;  // a vertex that was there already
constexpr int kConnectionCapacity = 10;

// The colour of a split type, in the vertices of CreatePartitionsFromSplitPoints and in the cuts of
// Split2D; the colour shown last stays for the types that have none.
int VertexColour(int type, int colour)
{
  switch (type)
  {
    case 1: case 17: case 8: case 18: return 249;
    case 2: case 9: return 248;
    case 3: case 10: return 247;
    case 4: case 12: case 40: case 41: case 42: case 43: return 243;
    case 5: case 13: return 242;
    case 7: case 14: return 241;
    default: return colour;
  }
}

int CutColour(int type, int colour)
{
  switch (type)
  {
    case 1: case 17: return 249;
    case 2: return 248;
    case 3: case 19: case 23: return 247;
    case 4: case 20: case 24: return 243;
    case 40: case 41: case 42: case 43: case 5: case 21: case 25: return 242;
    case 7: return 241;
    case 22: case 26: return 245;
    default: return colour;
  }
}

void Show(VyrQelStVisu* visu, VyrIQelStPartition* partition, int colour)
{
  if (visu)
    visu->ShowPartition(partition, colour, 1);
}

void MapVertex(VyrQelMapPtrToPtr& vertices, VyrQelStSplitPoint* point, VyrIQelStPartition* vertex)
{
  if (FAILED(vertices.ModifyValue(point, vertex)))
    vertices.Add(point, vertex);
}

HRESULT LogExported(const char* text) { return VYR_QEL_LOG_ERROR(text, E_FAIL); }

// After a split, the later records on the split edge move onto the piece nearest to their point.
void MoveOntoPieces(VyrQelArrayOfPtr& points, int after, VyrIQelStPartition* edge, VyrQelStListOfPartitions& parts)
{
  for (int i = after + 1; i <= points.Size(); ++i)
  {
    auto* later = static_cast<VyrQelStSplitPoint*>(points[i]);
    if (!later || later->Partition != edge)
      continue;
    double best = std::numeric_limits<double>::infinity();
    for (VyrIQelStPartition* piece : parts)
    {
      const VyrQelTessCurve* curve = piece && piece->GetDimension() == 1 ? Curves::Curve(piece) : nullptr;
      if (!curve)
        continue;
      double foot[3] = {};
      double at = 0.0;
      double gap = 0.0;
      curve->ClosestPoint(later->Point, foot, at, gap);
      if (gap < best)
      {
        best = gap;
        later->Abscissa = at;
        later->Partition = piece;
      }
    }
  }
}

void DeleteRecords(VyrQelArrayOfPtr& records)
{
  // A record may stand in both arrays of a line: delete it at its first place only.
  for (int i = 1; i <= records.Size(); ++i)
    if (records[i] && records.Locate(records[i]) == i)
      delete static_cast<VyrQelStSplitPoint*>(records[i]);
  records.RemoveAll();
}

void Trace(const char* text) { VyrQelTraceServices::_Print->TraPrint("%s", text); }

// The one face of which both vertices are parts, or null; false when there are several.
bool FaceOf(VyrIQelStPartition* A, VyrIQelStPartition* B, VyrIQelStPartition*& face)
{
  face = nullptr;
  VyrQelStListOfPartitions sons(10);
  A->GetAllSons(sons);
  for (VyrIQelStPartition* son : sons)
  {
    if (!son || son->GetDimension() != 2 || !son->IsAnAncestor(B))
      continue;
    if (face)
      return false;
    face = son;
  }
  return true;
}

// A path on the support between two points (one reference for the caller), in the second mode when
// the first one's path is much longer than the chord; null when there is none.
VyrQelTessCurve* PathBetween(VyrQelTessSupport* support, const VyrMathPoint& a, const VyrMathPoint& b)
{
  VyrQel2DPointOnSupport pointA(support, a.Data());
  VyrQel2DPointOnSupport pointB(support, b.Data());
  pointA.LocateOnSupport(nullptr, 0);
  pointB.LocateOnSupport(nullptr, 0);
  VyrQelTessCurve* curve = nullptr;
  VyrQelTessCurveServices::ComputeCurveBetween(support, &pointA, &pointB, curve, 0);
  if (curve && Curves::Length(curve) / a.DistanceTo(b) > kDetourRatio)
  {
    curve->Release();
    curve = nullptr;
    VyrQelTessCurveServices::ComputeCurveBetween(support, &pointA, &pointB, curve, 1);
  }
  return curve;
}

// The steps of CreatePartitionsFromSplitPoints, over the state they share.
class VertexMaker
{
public:
  VertexMaker(VyrQelStMultiBlockComputation& computation, VyrIQelStudio* studio, VyrQelArrayOfPtr& points,
              VyrQelMapPtrToPtr& vertices, double tolerance)
      : _computation(computation), _studio(studio), _points(points), _vertices(vertices), _tolerance(tolerance),
        _visu(computation.Studio->GetVisu())
  {
  }

  HRESULT Make()
  {
    VYR_TRY(NoteNodeIdentities());
    for (int i = 1; i <= _points.Size(); ++i)
      VYR_TRY(Place(i));
    return _result;
  }

private:
  // Splits rebuild the nodes of an edge: a node is found again from its exported entity.
  HRESULT NoteNodeIdentities()
  {
    for (const VyrQelStSplitPoint* point : VyrTyped<const VyrQelStSplitPoint>(_points))
    {
      if (!point || !point->Node)
        continue;
      void* exported = point->Node->GetExported();
      if (!exported)
        return LogExported("\"CreatePartitionsFromSplitPoints::!exported\"");
      int index = 0;
      _identities.FindOrAdd(point->Node, exported, index);
    }
    return S_OK;
  }

  // The vertex of the record at i: its own when it is one, an end of its edge when it sits on it,
  // else the vertex of a split of the edge.
  HRESULT Place(int i)
  {
    auto* point = static_cast<VyrQelStSplitPoint*>(_points[i]);
    if (!point || !point->Partition)
      return S_OK;
    VyrIQelStPartition* edge = point->Partition;
    if (edge->GetDimension() == 0)
    {
      Take(point, edge, kExistingColour);
      return S_OK;
    }
    if (edge->GetDimension() != 1)
      return S_OK;
    unsigned int nbEnds = 0;
    VyrIQelStPartition** ends = edge->GetFathers(nbEnds);
    if (point == _last && nbEnds != 0)
    {
      // Met again right after: the vertex it has already.
      void* vertex = nullptr;
      if (_vertices.Lookup(point, vertex) >= 0 && vertex)
        Show(_visu, static_cast<VyrIQelStPartition*>(vertex), kExistingColour);
      return S_OK;
    }
    const bool bounded = nbEnds == 2;
    if (bounded && (!ends || !ends[0] || !ends[1]))
      return VYR_FAIL("a split edge has lost an end vertex");
    _colour = VertexColour(point->SplitType, _colour);
    _createdNodes.Reset();
    const VyrQelTessCurve* curve = Curves::Curve(edge);
    if (!curve)
      return S_OK;
    const double length = Curves::Length(curve);

    bool placed = false;
    VYR_TRY(TakeEndOfNode(point, bounded ? ends : nullptr, placed));
    if (placed)
      return S_OK;

    // Within the tolerance of an end the point is that end; a closed edge without vertex is split off
    // its seam.
    if (point->Abscissa < _tolerance || point->Abscissa > length - _tolerance)
    {
      // An edge closed on one vertex lists it once: both of its ends are on that vertex.
      const bool onOneVertex = nbEnds == 1 && ends && ends[0];
      if (bounded || onOneVertex)
      {
        VyrIQelStPartition* vertex = onOneVertex || point->Abscissa < _tolerance ? ends[0] : ends[1];
        if (vertex->GetDimension() == 0)
          Take(point, vertex, _colour);
        return S_OK;
      }
      point->Abscissa = length < _tolerance           ? length / 2.0
                        : point->Abscissa < _tolerance ? _tolerance
                                                       : length - _tolerance;
    }
    Split(i, point, edge);
    return S_OK;
  }

  // A record on a node: the node is found again, and when it ends the edge, that end is the vertex.
  HRESULT TakeEndOfNode(VyrQelStSplitPoint* point, VyrIQelStPartition** ends, bool& placed)
  {
    placed = false;
    if (!point->Node)
      return S_OK;
    void* exported = nullptr;
    VyrQelStNode* found = nullptr;
    if (_identities.Lookup(point->Node, exported) >= 0)
      found = _studio->FindStNode(exported);
    point->Node = found;
    if (!found)
      return LogExported("\"CreatePartitionsFromSplitPoints::!exported || !splitPoint->node\"");
    if (!ends)
      return S_OK;
    VyrIQelStPartition* vertex = nullptr;
    if (found == static_cast<VyrQelStNode*>(ends[0]->GetFirst(0)))
      vertex = ends[0];
    else if (found == static_cast<VyrQelStNode*>(ends[1]->GetFirst(0)))
      vertex = ends[1];
    if (vertex && vertex->GetDimension() == 0)
    {
      Take(point, vertex, _colour);
      placed = true;
    }
    return S_OK;
  }

  // A failed split leaves the record without vertex, so that its line is not connected.
  void Split(int i, VyrQelStSplitPoint* point, VyrIQelStPartition* edge)
  {
    VyrQelStListOfPartitions parts(10);
    _result = VyrQelStPartitioningServices::Split1D(edge, point->Abscissa, point->Node, _computation.ObjectNumber,
                                                    parts, _createdNodes, kSplitMode);
    if (FAILED(_result))
    {
      _result = S_OK;
      return;
    }
    MoveOntoPieces(_points, i, edge, parts);
    if (parts.GetNumberOf() > 0 && parts[0]->GetDimension() == 0)
      Take(point, parts[0], _colour);
    _last = point;
  }

  void Take(VyrQelStSplitPoint* point, VyrIQelStPartition* vertex, int colour)
  {
    MapVertex(_vertices, point, vertex);
    Show(_visu, vertex, colour);
  }

  VyrQelStMultiBlockComputation& _computation;
  VyrIQelStudio* _studio;
  VyrQelArrayOfPtr& _points;
  VyrQelMapPtrToPtr& _vertices;
  const double _tolerance;
  VyrQelStVisu* _visu;
  VyrQelMapPtrToPtr _identities{112, 100};
  VyrQelMapPtrToPtr _createdNodes{16, 100};
  HRESULT _result = S_OK;
  int _colour = kStartColour;
  const VyrQelStSplitPoint* _last = nullptr;
};
}  // namespace

HRESULT VyrQelStMultiBlockComputation::CreatePartitionsFromSplitPoints(VyrIQelStudio* studio,
                                                                       VyrQelArrayOfPtr& splitPoints,
                                                                       VyrQelMapPtrToPtr& vertices)
{
  if (!studio)
    return E_INVALIDARG;
  VyrQelTessSupport* support = studio->GetGeomSupport();
  if (!support)
    return VYR_FAIL("the studio has no geometric support");
  if (!Studio)
    return E_UNEXPECTED;
  VertexMaker maker(*this, studio, splitPoints, vertices, Curves::Scale(support) * kVertexTolerance);
  return maker.Make();
}

HRESULT VyrQelStMultiBlockComputation::CreateSplitLines(VyrIQelStPartition* face, VyrRawCollint& types,
                                                        VyrQelMapPtrToPtr& connections)
{
  if (!face || face->GetDimension() != 2)
    return E_INVALIDARG;
  VyrIQelStudio* studio = face->GetStudio();
  if (!studio)
    return VYR_FAIL("the face has no studio");
  VyrQelArrayOfPtr A;
  VyrQelArrayOfPtr B;
  const HRESULT computed = ComputeSplitLinePoints(face, A, B);
  VyrQelArrayOfPtr all;
  all.Append(A);
  all.Append(B);
  if (FAILED(computed))
  {
    DeleteRecords(all);
    return computed;
  }
  VyrQelMapPtrToPtr vertices(64, 100);
  const HRESULT created = CreatePartitionsFromSplitPoints(studio, all, vertices);
  const int nbLines = std::min(A.Size(), B.Size());
  for (int i = 1; i <= nbLines; ++i)
  {
    void* vertexA = nullptr;
    void* vertexB = nullptr;
    if (!A[i] || !B[i] || vertices.Lookup(A[i], vertexA) < 0 || vertices.Lookup(B[i], vertexB) < 0 || !vertexA ||
        !vertexB)
      continue;
    void* list = nullptr;
    if (connections.Lookup(vertexA, list) < 0 || !list)
    {
      list = new VyrQelStListOfPartitions(kConnectionCapacity);
      connections.Add(vertexA, list);
    }
    static_cast<VyrQelStListOfPartitions*>(list)->Add(static_cast<VyrIQelStPartition*>(vertexB));
    types.Append(static_cast<VyrQelStSplitPoint*>(A[i])->SplitType);
  }
  DeleteRecords(all);
  return created;
}

HRESULT VyrQelStMultiBlockComputation::Split2D(VyrQelMapPtrToPtr& connections, VyrRawCollint& types,
                                               VyrQelStListOfPartitions& created)
{
  created.Reset();
  if (!Studio)
    return E_UNEXPECTED;
  VyrQelTessSupport* support = Studio->GetGeomSupport();
  if (!support)
    return E_UNEXPECTED;
  VyrQelStVisu* visu = Studio->GetVisu();
  HRESULT result = S_OK;
  int colour = kStartColour;
  int k = 0;
  for (const auto& entry : connections)
  {
    auto* A = static_cast<VyrIQelStPartition*>(entry.key);
    auto* ends = static_cast<VyrQelStListOfPartitions*>(entry.value);
    const int type = k + 1 <= types.Size() ? types[k + 1] : 0;
    ++k;
    if (!A || !ends)
      continue;
    for (VyrIQelStPartition* B : *ends)
    {
      // Both ends on one vertex make no cut: the studio would refuse it and end the whole
      // computation. Such a vertex may already bound several blocks, so this comes first.
      if (A == B)
      {
        Trace("VyrQelStMultiBlockComputation::Split2D: Compute geometric path failed\n");
        continue;
      }
      VyrIQelStPartition* face = nullptr;
      if (!FaceOf(A, B, face))
      {
        Trace("VyrQelStMultiBlockComputation::Split2D: More than one partition found\n");
        return VYR_FAIL("more than one face joins the two ends of a split");
      }
      if (!face)
        continue;

      VyrMathPoint centres[2];
      A->EstimateCenter(centres[0].Data());
      B->EstimateCenter(centres[1].Data());
      if (centres[0].DistanceTo(centres[1]) <= 0.0)
      {
        Trace("VyrQelStMultiBlockComputation::Split2D: Compute geometric path failed\n");
        continue;
      }
      VyrQelTessCurve* curve = PathBetween(support, centres[0], centres[1]);
      if (!curve)
      {
        Trace("VyrQelStMultiBlockComputation::Split2D: Compute geometric path failed\n");
        continue;
      }
      VyrQelStListOfPartitions parts(10);
      result = VyrQelStPartitioningServices::Split2D(face, curve, A, B, ObjectNumber, parts);
      curve->Release();
      if (FAILED(result))
      {
        Trace("VyrQelStMultiBlockComputation::Split2D: VyrQelStPartitioningServices::Split2D failed\n");
        return VYR_FAIL("the face could not be split along the path");
      }
      colour = CutColour(type, colour);
      for (VyrIQelStPartition* part : parts)
        if (part && part->GetDimension() == 1)
        {
          created.Add(part);
          Show(visu, part, colour);
        }
    }
  }
  return result;
}
