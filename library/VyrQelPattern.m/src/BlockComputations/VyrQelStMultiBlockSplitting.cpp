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
  const double tolerance = Curves::Scale(support) * kVertexTolerance;
  if (!Studio)
    return E_UNEXPECTED;
  VyrQelStVisu* visu = Studio->GetVisu();

  // Splits rebuild the nodes of an edge: a node is found again from its exported entity.
  VyrQelMapPtrToPtr identities(112, 100);
  for (void* entry : splitPoints)
  {
    const auto* point = static_cast<const VyrQelStSplitPoint*>(entry);
    if (!point || !point->Node)
      continue;
    void* exported = point->Node->GetExported();
    if (!exported)
      return LogExported("\"CreatePartitionsFromSplitPoints::!exported\"");
    int index = 0;
    identities.FindOrAdd(point->Node, exported, index);
  }

  HRESULT result = S_OK;
  int colour = kStartColour;
  const VyrQelStSplitPoint* last = nullptr;
  VyrQelMapPtrToPtr createdNodes(16, 100);
  for (int i = 1; i <= splitPoints.Size(); ++i)
  {
    auto* point = static_cast<VyrQelStSplitPoint*>(splitPoints[i]);
    if (!point || !point->Partition)
      continue;
    VyrIQelStPartition* edge = point->Partition;
    if (edge->GetDimension() == 0)
    {
      MapVertex(vertices, point, edge);
      Show(visu, edge, kExistingColour);
      continue;
    }
    if (edge->GetDimension() != 1)
      continue;
    unsigned int nbEnds = 0;
    VyrIQelStPartition** ends = edge->GetFathers(nbEnds);
    if (point == last && nbEnds != 0)
    {
      void* vertex = nullptr;
      if (vertices.Lookup(point, vertex) >= 0 && vertex)
        Show(visu, static_cast<VyrIQelStPartition*>(vertex), kExistingColour);
      continue;
    }
    VyrQelStNode* startNode = nullptr;
    VyrQelStNode* endNode = nullptr;
    const bool bounded = nbEnds == 2;
    if (bounded)
    {
      if (!ends || !ends[0] || !ends[1])
        return VYR_FAIL("a split edge has lost an end vertex");
      startNode = static_cast<VyrQelStNode*>(ends[0]->GetFirst(0));
      endNode = static_cast<VyrQelStNode*>(ends[1]->GetFirst(0));
    }
    colour = VertexColour(point->SplitType, colour);
    createdNodes.Reset();
    const VyrQelTessCurve* curve = Curves::Curve(edge);
    if (!curve)
      continue;
    const double length = Curves::Length(curve);

    // On an end node of its edge, the point is that end's vertex.
    if (point->Node)
    {
      void* exported = nullptr;
      VyrQelStNode* found = nullptr;
      if (identities.Lookup(point->Node, exported) >= 0)
        found = studio->FindStNode(exported);
      point->Node = found;
      if (!found)
        return LogExported("\"CreatePartitionsFromSplitPoints::!exported || !splitPoint->node\"");
      VyrIQelStPartition* vertex = nullptr;
      if (bounded && found == startNode)
        vertex = ends[0];
      else if (bounded && found == endNode)
        vertex = ends[1];
      if (vertex && vertex->GetDimension() == 0)
      {
        MapVertex(vertices, point, vertex);
        Show(visu, vertex, colour);
        continue;
      }
    }

    // Within the tolerance of an end the point is that end; a closed edge is split off its seam.
    if (point->Abscissa < tolerance || point->Abscissa > length - tolerance)
    {
      if (bounded)
      {
        VyrIQelStPartition* vertex = point->Abscissa < tolerance ? ends[0] : ends[1];
        if (vertex->GetDimension() == 0)
        {
          MapVertex(vertices, point, vertex);
          Show(visu, vertex, colour);
        }
        continue;
      }
      point->Abscissa = length < tolerance ? length / 2.0 : point->Abscissa < tolerance ? tolerance : length - tolerance;
    }

    VyrQelStListOfPartitions parts(10);
    result = VyrQelStPartitioningServices::Split1D(edge, point->Abscissa, point->Node, ObjectNumber, parts,
                                                   createdNodes, kSplitMode);
    if (FAILED(result))
    {
      // The point gets no vertex; its line is then not connected.
      result = S_OK;
      continue;
    }
    MoveOntoPieces(splitPoints, i, edge, parts);
    if (parts.GetNumberOf() > 0 && parts[0]->GetDimension() == 0)
    {
      Show(visu, parts[0], colour);
      MapVertex(vertices, point, parts[0]);
    }
    last = point;
  }
  return result;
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
      VyrQelStListOfPartitions sons(10);
      A->GetAllSons(sons);
      VyrIQelStPartition* face = nullptr;
      for (VyrIQelStPartition* son : sons)
      {
        if (!son || son->GetDimension() != 2 || !son->IsAnAncestor(B))
          continue;
        if (face)
        {
          Trace("VyrQelStMultiBlockComputation::Split2D: More than one partition found\n");
          return E_FAIL;
        }
        face = son;
      }
      if (!face)
        continue;

      VyrMathPoint centres[2];
      A->EstimateCenter(centres[0].Data());
      B->EstimateCenter(centres[1].Data());
      const double chord = centres[0].DistanceTo(centres[1]);
      // Both ends on one vertex make no cut: the studio would refuse it and end the whole computation.
      if (A == B || chord <= 0.0)
      {
        Trace("VyrQelStMultiBlockComputation::Split2D: Compute geometric path failed\n");
        continue;
      }
      VyrQel2DPointOnSupport pointA(support, centres[0].Data());
      VyrQel2DPointOnSupport pointB(support, centres[1].Data());
      pointA.LocateOnSupport(nullptr, 0);
      pointB.LocateOnSupport(nullptr, 0);
      VyrQelTessCurve* curve = nullptr;
      VyrQelTessCurveServices::ComputeCurveBetween(support, &pointA, &pointB, curve, 0);
      if (curve && Curves::Length(curve) / chord > kDetourRatio)
      {
        curve->Release();
        curve = nullptr;
        VyrQelTessCurveServices::ComputeCurveBetween(support, &pointA, &pointB, curve, 1);
      }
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
        return E_FAIL;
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
