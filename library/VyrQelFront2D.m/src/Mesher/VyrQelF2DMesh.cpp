// The mesh container of the front mesher: its points, the accepted elements with the search
// triangles of the quadrangles, their statistics, and the writers into the studio partition.
#include "VyrQelF2DMesh.h"

#include "VyrIQelStPartition.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelF2DCandQuad.h"
#include "VyrQelF2DCandTria.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGeometry.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelF2DQuad.h"
#include "VyrQelF2DTriangle.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr double kFreezeFold = 17.5;  // degrees: an imposed quadrangle folded less is written frozen
// Candidate types 0 to 12 make quadrangles and all others triangles: type 12 passes the range test
// in AddElement, type 13 fails it.
constexpr int kFirstQuadType = 0;
constexpr int kFirstTriangleType = 13;

// The tail alone tells whether the list is empty, so head and tail have to be nulled together
// wherever a list is emptied; with a stale tail the record would hang on a deleted one, out of
// reach from the head.
template <class Record>
void Append(Record*& head, Record*& tail, Record* record)
{
  record->Next = nullptr;
  (tail ? tail->Next : head) = record;
  tail = record;
}

double Distance(const VyrQelF2DPoint* a, const VyrQelF2DPoint* b)
{
  return (VyrMathPoint(a->GetCoordinates()) - VyrMathPoint(b->GetCoordinates())).Norm();
}

// A corner made a new node: its point is copied into the container and becomes the node's point.
void TakeNewPoint(VyrQelF2DMesh& mesh, VyrQelF2DFrontNode* node)
{
  // In the quadrangle loop the point of a new node lives only for one turn, whereas the front and
  // the elements go on using it, so the node is moved to a copy that the container owns.
  auto* copy = new VyrQelF2DPoint(*node->Point);
  copy->NextPoint = nullptr;
  mesh.AppendPoint(copy);
  node->Point = copy;
}

bool Frozen(const VyrQelF2DPoint* point) { return point->Frozen != 0; }

// The freezing rules of the written faces.
bool FreezeTriangle(const VyrQelF2DTriangle& triangle)
{
  const VyrQelF2DPoint* const* p = triangle.P;
  return (triangle.Flags & 1) != 0 || p[0]->Level < 0 || (p[1]->Level < 0 && (Frozen(p[2]) || p[2]->Level <= 0));
}

bool FreezeQuad(const VyrQelF2DQuad& quad)
{
  const VyrQelF2DPoint* const* p = quad.P;
  // Without the flag both of the first two corners need a negative level: (-1, -1, 0, 0) freezes,
  // (-1, -1, 0, 1) only with a frozen fourth point.
  return (quad.Flags & 1) != 0 ||
         (p[0]->Level < 0 && p[1]->Level < 0 && (p[2]->Level <= 0 || Frozen(p[2])) &&
          (p[3]->Level <= 0 || Frozen(p[3])));
}

// Creates the studio nodes of the points made by the mesher; the first failure ends it.
HRESULT CreateNodes(VyrQelF2DMesh& mesh, VyrIQelStPartition* partition)
{
  HRESULT result = S_OK;
  int index = 0;
  for (VyrQelF2DPoint* point = mesh.FirstPoint; point; point = point->NextPoint, ++index)
  {
    // The first BoundaryPointCount points were made from existing studio nodes and need no new
    // ones: with 4 of them among 6 points, only indices 4 and 5 get a node. This relies on the
    // boundary points staying at the head of the list.
    if (index < mesh.BoundaryPointCount)
      continue;
    VyrQelStNode* node = nullptr;
    result = partition->CreateNode(point, node);
    if (FAILED(result))
      return result;
    if (node && Frozen(point))
      node->Freeze(0);
    // Stored even when null: WriteFace then leaves out the elements on this point and returns
    // S_OK, so the writing goes on.
    point->Node = node;
  }
  return result;
}

// Writes one element as a face; skipped when a corner has no studio node.
template <int Count>
HRESULT WriteFace(VyrIQelStPartition* partition, VyrIQelConnectivity* connectivity, VyrQelF2DPoint* const* points,
                  bool freeze)
{
  VyrQelStNode* nodes[Count];
  for (int i = 0; i < Count; ++i)
  {
    nodes[i] = points[i] ? points[i]->Node : nullptr;
    if (!nodes[i])
      return S_OK;
  }
  VyrQelStObject* face = nullptr;
  const HRESULT result = partition->CreateObject(connectivity, Count, nodes, face, 1);
  if (SUCCEEDED(result) && face && freeze)
    face->Freeze(0);
  return result;
}

HRESULT WriteTriangle(VyrIQelStPartition* partition, VyrIQelConnectivity* connectivity, VyrQelF2DTriangle* triangle)
{
  // Takes the element over: it is deleted whether or not the face could be created, so a caller
  // must have read its Next beforehand.
  const HRESULT result = WriteFace<3>(partition, connectivity, triangle->P, FreezeTriangle(*triangle));
  triangle->Reset();
  delete triangle;
  return result;
}

HRESULT WriteQuad(VyrIQelStPartition* partition, VyrIQelConnectivity* connectivity, VyrQelF2DQuad* quad)
{
  const HRESULT result = WriteFace<4>(partition, connectivity, quad->P, FreezeQuad(*quad));
  quad->Reset();
  delete quad;
  return result;
}
}  // namespace

VyrQelF2DMesh::~VyrQelF2DMesh() { Reset(); }

void VyrQelF2DMesh::Reset()
{
  // Elements go before the points, since they hold pointers to them.
  for (VyrQelF2DQuad* quad = FirstQuad; quad;)
  {
    VyrQelF2DQuad* next = quad->Next;
    quad->Reset();
    delete quad;
    quad = next;
  }
  // The search triangles are released only here; Write and WriteInOrder leave them alone.
  for (VyrQelF2DTriangle** list : {&FirstSearchTriangle, &FirstTriangle})
    for (VyrQelF2DTriangle* triangle = *list; triangle;)
    {
      VyrQelF2DTriangle* next = triangle->Next;
      triangle->Reset();
      delete triangle;
      triangle = next;
    }
  for (VyrQelF2DPoint* point = FirstPoint; point;)
  {
    VyrQelF2DPoint* next = point->NextPoint;
    delete point;
    point = next;
  }
  FirstPoint = LastPoint = nullptr;
  FirstTriangle = LastTriangle = nullptr;
  FirstSearchTriangle = LastSearchTriangle = nullptr;
  FirstQuad = LastQuad = nullptr;
  BoundaryPointCount = PointCount = TriangleCount = QuadCount = 0;
}

int VyrQelF2DMesh::CreateBoundaryPoints(int count, VyrQelStNode** nodes, VyrQel2DPointOnSupport* points,
                                        VyrIQelSizeMap* sizeMap)
{
  if (count < 1 || !nodes || !points)
    return 1;
  // Set and not added to, so the container has to be empty here: the count then marks the head of
  // the list that CreateNodes passes over. The nodes and points are parallel arrays of count
  // entries.
  BoundaryPointCount = count;
  for (int i = 0; i < count; ++i)
    AppendPoint(new VyrQelF2DPoint(nodes[i], &points[i], 0.0, sizeMap));
  return 0;
}

void VyrQelF2DMesh::AppendPoint(VyrQelF2DPoint* point)
{
  if (!point)
    return;
  point->NextPoint = nullptr;
  (LastPoint ? LastPoint->NextPoint : FirstPoint) = point;
  LastPoint = point;
  ++PointCount;
}

void VyrQelF2DMesh::RemovePoint(VyrQelF2DPoint* point)
{
  // Only unlinks; deleting the point is left to the caller. The links run one way, so the
  // predecessor is found by walking from the head. A point not in the list changes nothing, and
  // BoundaryPointCount is not lowered.
  VyrQelF2DPoint* previous = nullptr;
  for (VyrQelF2DPoint* current = FirstPoint; current; previous = current, current = current->NextPoint)
    if (current == point)
    {
      (previous ? previous->NextPoint : FirstPoint) = current->NextPoint;
      if (LastPoint == current)
        LastPoint = previous;
      current->NextPoint = nullptr;
      --PointCount;
      return;
    }
}

int VyrQelF2DMesh::AddElement(VyrQelF2DCandQuad* candidate, VyrQelF2DGrid* grid, int imposed)
{
  if (!candidate || !grid)
    return 1;
  VyrQelF2DFrontNode* corners[4] = {candidate->A, candidate->B, candidate->C, candidate->D};
  // Only C and D can be new, as A and B end an edge already on the front. D is taken before C and
  // so comes earlier in the point list. This must run before the points are read into p, because
  // it replaces the nodes' points.
  for (int corner = 3; corner >= 2; --corner)
    if (candidate->NodeIsNew[corner] == 1 && corners[corner])
      TakeNewPoint(*this, corners[corner]);

  for (VyrQelF2DFrontNode* corner : corners)
    if (corner && corner->Point)
      ++corner->Point->UseCount;
  const bool quad = candidate->Type >= kFirstQuadType && candidate->Type < kFirstTriangleType;
  for (int corner = 0; corner < (quad ? 4 : 3); ++corner)
  {
    if (!corners[corner] || !corners[corner]->Point)
      return 1;
    ++corners[corner]->Point->UseCount;
  }
  VyrQelF2DPoint* p[4] = {corners[0]->Point, corners[1]->Point, corners[2]->Point,
                          quad ? corners[3]->Point : nullptr};

  if (!quad)
  {
    auto* triangle = new VyrQelF2DTriangle(p[0], p[1], p[2]);
    if (imposed)
      triangle->Flags |= 1;
    Append(FirstTriangle, LastTriangle, triangle);
    ++TriangleCount;
    // Numbers run from 1 through both lists together, with the new element already counted: after
    // 3 triangles and 2 quadrangles it becomes 6. WriteInOrder merges by them.
    triangle->Index = TriangleCount + QuadCount;
    grid->InsertTriangle(triangle);
    return 0;
  }

  auto* record = new VyrQelF2DQuad();
  for (int i = 0; i < 4; ++i)
    record->P[i] = p[i];
  // The fold is measured on the record, so its corners are filled first. An imposed quadrangle
  // folded by 10 degrees is flagged for FreezeQuad; one folded by 17.5 or more is left to the
  // level rules.
  if (imposed && VyrQelF2DGeometry::QuadFoldAngle(*record) < kFreezeFold)
    record->Flags |= 1;
  Append(FirstQuad, LastQuad, record);
  ++QuadCount;
  record->Index = TriangleCount + QuadCount;

  // A split along AC gives ABC and ACD, one along BD gives ABD and DBC; both halves keep the
  // turning direction of the quadrangle. They are there for the grid and are neither counted nor
  // written.
  const bool alongAC = candidate->Diagonal == 1;
  VyrQelF2DTriangle* search[2] = {
      alongAC ? new VyrQelF2DTriangle(p[0], p[1], p[2]) : new VyrQelF2DTriangle(p[0], p[1], p[3]),
      alongAC ? new VyrQelF2DTriangle(p[0], p[2], p[3]) : new VyrQelF2DTriangle(p[3], p[1], p[2])};
  for (VyrQelF2DTriangle* triangle : search)
  {
    Append(FirstSearchTriangle, LastSearchTriangle, triangle);
    grid->InsertTriangle(triangle);
  }
  return 0;
}

int VyrQelF2DMesh::AddTriangle(VyrQelF2DCandTria* candidate, VyrQelF2DGrid* grid)
{
  if (!candidate || !grid || !candidate->A || !candidate->B || !candidate->C)
    return 1;
  if (candidate->NodeIsNew[2] == 1)
    TakeNewPoint(*this, candidate->C);
  auto* triangle = new VyrQelF2DTriangle(candidate->A->Point, candidate->B->Point, candidate->C->Point);
  Append(FirstTriangle, LastTriangle, triangle);
  ++TriangleCount;
  triangle->Index = TriangleCount + QuadCount;
  grid->InsertTriangle(triangle);
  for (VyrQelF2DPoint* point : triangle->P)
    ++point->UseCount;
  return 0;
}

int VyrQelF2DMesh::RemoveTriangle(VyrQelF2DCandTria* candidate, VyrQelF2DGrid* grid)
{
  VyrQelF2DTriangle* triangle = candidate ? candidate->SourceElement : nullptr;
  if (!triangle)
    return 1;
  if (grid)
    grid->RemoveTriangle(triangle);
  VyrQelF2DTriangle* previous = nullptr;
  for (VyrQelF2DTriangle* current = FirstTriangle; current; previous = current, current = current->Next)
    if (current == triangle)
    {
      (previous ? previous->Next : FirstTriangle) = current->Next;
      if (LastTriangle == current)
        LastTriangle = previous;
      // Lowering the count lets a number come up twice: with 3 removed out of 1 to 5, the next
      // element is again numbered 5.
      --TriangleCount;
      break;
    }
  VyrQelF2DFrontNode* corners[3] = {candidate->A, candidate->B, candidate->C};
  for (int k = 0; k < 3; ++k)
  {
    // A corner left null in the candidate marks a point that goes away with the triangle; the
    // others stay in the mesh.
    if (corners[k])
      continue;
    VyrQelF2DPoint* point = triangle->P[k];
    if (!point)
      return 1;
    // Unlinked before it is deleted, and nulled in the triangle afterwards, so neither the list
    // nor the Reset below meets a freed point.
    RemovePoint(point);
    delete point;
    triangle->P[k] = nullptr;
  }
  triangle->Reset();
  delete triangle;
  candidate->SourceElement = nullptr;
  return 0;
}

int VyrQelF2DMesh::GetDegreeStatistics(double& minimum, double& maximum, double& mean) const
{
  // Without points the minimum stays at the largest unsigned value, with maximum and mean 0.
  unsigned smallest = std::numeric_limits<unsigned>::max();
  unsigned largest = 0;
  double sum = 0.0;
  for (const VyrQelF2DPoint* point = FirstPoint; point; point = point->NextPoint)
  {
    smallest = std::min<unsigned>(smallest, point->UseCount);
    largest = std::max<unsigned>(largest, point->UseCount);
    sum += point->UseCount;
  }
  minimum = smallest;
  maximum = largest;
  mean = PointCount > 0 ? sum / PointCount : 0.0;
  return 0;
}

int VyrQelF2DMesh::GetEdgeLengthStatistics(double& minimum, double& maximum, double& mean) const
{
  minimum = std::numeric_limits<double>::max();
  maximum = -std::numeric_limits<double>::max();
  double sum = 0.0;
  int count = 0;
  // An edge is measured once for each element on it: two triangles sharing a side give 6 lengths
  // for 5 edges, and the shared side weighs double in the mean. Search triangles are not visited,
  // so the diagonals of quadrangles do not count.
  auto add = [&](const VyrQelF2DPoint* a, const VyrQelF2DPoint* b) {
    const double length = Distance(a, b);
    minimum = std::min(minimum, length);
    maximum = std::max(maximum, length);
    sum += length;
    ++count;
  };
  for (const VyrQelF2DTriangle* triangle = FirstTriangle; triangle; triangle = triangle->Next)
    for (int k = 0; k < 3; ++k)
      add(triangle->P[k], triangle->P[(k + 1) % 3]);
  for (const VyrQelF2DQuad* quad = FirstQuad; quad; quad = quad->Next)
    for (int k = 0; k < 4; ++k)
      add(quad->P[k], quad->P[(k + 1) % 4]);
  mean = count > 0 ? sum / count : 0.0;
  return 0;
}

HRESULT VyrQelF2DMesh::Write(VyrIQelStPartition* partition)
{
  if (!partition)
    return E_INVALIDARG;
  // Nodes come first, as the faces are built from the Node of their points.
  HRESULT result = CreateNodes(*this, partition);
  const bool nodesWritten = SUCCEEDED(result);
  VyrIQelConnectivity* tr3 = VyrQelConnectivityServices::GetConnectivity("TR3");
  VyrIQelConnectivity* qd4 = VyrQelConnectivityServices::GetConnectivity("QD4");
  // After the first failure nothing more is written, but the loops go on so that every element is
  // still released; result keeps the error because it is no longer assigned.
  bool stopped = !nodesWritten;
  for (VyrQelF2DTriangle* triangle = FirstTriangle; triangle;)
  {
    VyrQelF2DTriangle* next = triangle->Next;
    if (!stopped)
    {
      result = WriteTriangle(partition, tr3, triangle);
      stopped = FAILED(result);
    }
    else
    {
      triangle->Reset();
      delete triangle;
    }
    triangle = next;
  }
  // The elements are gone, but TriangleCount and QuadCount are kept for Conclude, and the points
  // stay for the front that MeshBoundaryZone still reads.
  FirstTriangle = LastTriangle = nullptr;
  for (VyrQelF2DQuad* quad = FirstQuad; quad;)
  {
    VyrQelF2DQuad* next = quad->Next;
    if (!stopped)
    {
      result = WriteQuad(partition, qd4, quad);
      stopped = FAILED(result);
    }
    else
    {
      quad->Reset();
      delete quad;
    }
    quad = next;
  }
  FirstQuad = LastQuad = nullptr;
  return result;
}

HRESULT VyrQelF2DMesh::WriteInOrder(VyrIQelStPartition* partition)
{
  if (!partition)
    return E_INVALIDARG;
  HRESULT result = CreateNodes(*this, partition);
  if (FAILED(result))
    return result;
  VyrIQelConnectivity* tr3 = VyrQelConnectivityServices::GetConnectivity("TR3");
  VyrIQelConnectivity* qd4 = VyrQelConnectivityServices::GetConnectivity("QD4");
  // Each list holds its elements as they were made. The indices interleave the two lists; a
  // triangle taken back leaves its index free and the next one may take it again, so the merge
  // goes by the lower index rather than by every index in turn, the quadrangle first on a tie.
  while (FirstQuad || FirstTriangle)
  {
    // Quadrangles 2 and 5 with triangles 1, 3 and 4 come out as 1, 2, 3, 4, 5.
    if (FirstQuad && (!FirstTriangle || FirstQuad->Index <= FirstTriangle->Index))
    {
      VyrQelF2DQuad* quad = FirstQuad;
      // Unlinked before the writing deletes it, so that after a failure the lists hold only live
      // elements, which Reset then frees.
      FirstQuad = quad->Next;
      if (!FirstQuad)
        LastQuad = nullptr;
      result = WriteQuad(partition, qd4, quad);
    }
    else
    {
      VyrQelF2DTriangle* triangle = FirstTriangle;
      FirstTriangle = triangle->Next;
      if (!FirstTriangle)
        LastTriangle = nullptr;
      result = WriteTriangle(partition, tr3, triangle);
    }
    if (FAILED(result))
      return result;
  }
  return result;
}
