// The isolated vertices of a mapped face (hard points inside it): where grid lines must start on the
// four sides to pass through them, and, once the face is meshed, a mesh node brought onto each.
#include "VyrQelPatternMesher.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMallocPtr.h"
#include "VyrMathPoint.h"
#include "VyrQelError.h"
#include "VyrQelMath.h"
#include "VyrQelPatCoonsPatch.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMoveNode.h"
#include "VyrQelStNode.h"
#include "VyrQelStPatternSpec.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr double kFar = 1e20;       // farther than any face of a model
constexpr int kMinLinkedFaces = 4;  // a node inside the mesh, free to move onto the vertex
constexpr int kSeverity = 2;

using SidePoint = std::array<double, 3>;

// The fathers of dimension 0 of the face, in the order of its fathers.
std::vector<VyrIQelStPartition*> IsolatedVertices(VyrIQelStPartition* face)
{
  VyrQelStListOfPartitions fathers(10);
  face->GetFathers(fathers);
  std::vector<VyrIQelStPartition*> vertices;
  for (int k = 0; k < fathers.GetNumberOf(); ++k)
    if (fathers[k] && fathers[k]->GetDimension() == 0)
      vertices.push_back(fathers[k]);
  return vertices;
}

// The vertex's point, located on the support; null when it cannot be made.
std::unique_ptr<VyrQelPointOnSupport> VertexPoint(VyrIQelStPartition* vertex)
{
  std::unique_ptr<VyrQelPointOnSupport> point(vertex->CreatePoint());
  if (point)
    point->LocateOnSupport(nullptr, 1);
  return point;
}

// Drops, from both sides of a pair, every projection that lies closer than `size` on the reference
// side to one before it.
void MergeClose(std::vector<SidePoint>& reference, std::vector<SidePoint>& other, double size)
{
  for (bool removed = true; removed;)
  {
    removed = false;
    for (std::size_t i = 0; i < reference.size() && !removed; ++i)
      for (std::size_t k = i + 1; k < reference.size() && !removed; ++k)
        if (VyrMathPoint(reference[i].data()).DistanceTo(VyrMathPoint(reference[k].data())) < size)
        {
          reference.erase(reference.begin() + static_cast<std::ptrdiff_t>(k));
          other.erase(other.begin() + static_cast<std::ptrdiff_t>(k));
          removed = true;
        }
  }
}

// The face of the partition nearest to the point (the first on ties), or null.
VyrQelStObject* NearestFace(VyrIQelStPartition* face, const double* point)
{
  VyrQelStObject* nearest = nullptr;
  double best = kFar;
  VyrQelStListOfObjects nodes(10);
  for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
  {
    nodes.Reset();
    element->GetComposition(nodes);
    const int n = nodes.GetNumberOf();
    if (n != 3 && n != 4)
      continue;
    const double* p[4] = {};
    for (int k = 0; k < n; ++k)
      p[k] = nodes[k] ? static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates() : nullptr;
    if (!p[0] || !p[1] || !p[2] || (n == 4 && !p[3]))
      continue;
    double foot[3] = {};
    double distance[3] = {kFar, kFar, kFar};
    if (n == 4)
      VyrQelMath::QuadPointProjection(p[0], p[1], p[2], p[3], point, foot, distance);
    else
      VyrQelMath::TrianglePointProjection(p[0], p[1], p[2], point, foot, distance);
    if (distance[0] < best)
    {
      best = distance[0];
      nearest = element;
    }
  }
  return nearest;
}

// Of the element's nodes, the one nearest to the point (the first on ties) that starts no father
// partition and has at least four faces round it; null when none has.
VyrQelStNode* Candidate(VyrIQelStPartition* face, VyrQelStObject* element, const double* point)
{
  VyrQelStListOfPartitions fathers(10);
  face->GetFathers(fathers);
  std::vector<const VyrQelStObject*> firsts;
  for (int k = 0; k < fathers.GetNumberOf(); ++k)
    if (fathers[k])
      firsts.push_back(fathers[k]->GetFirst(VyrQelStTypeNode));

  VyrQelStListOfObjects nodes(10);
  element->GetComposition(nodes);
  VyrQelStListOfObjects linked(10);
  VyrQelStNode* best = nullptr;
  double bestDistance = kFar;
  const VyrMathPoint at(point);
  for (int k = 0; k < nodes.GetNumberOf(); ++k)
  {
    auto* node = static_cast<VyrQelStNode*>(nodes[k]);
    if (!node || !node->GetCoordinates() || std::find(firsts.begin(), firsts.end(), node) != firsts.end())
      continue;
    linked.Reset();
    if (node->GetLinkedFaces(linked, nullptr) < kMinLinkedFaces)
      continue;
    const double distance = at.DistanceTo(VyrMathPoint(node->GetCoordinates()));
    if (distance < bestDistance)
    {
      bestDistance = distance;
      best = node;
    }
  }
  return best;
}
}  // namespace

HRESULT VyrQelPatternMesher::ComputePositionOnBoundary(VyrIQelStPartition* face, VyrQelStListOfPartitions& corners,
                                                       double size, double*& points, int counts[4])
{
  if (!face)
    return E_INVALIDARG;
  points = nullptr;
  for (int s = 0; s < 4; ++s)
    counts[s] = 0;

  const std::vector<VyrIQelStPartition*> vertices = IsolatedVertices(face);
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("VyrQelPatternMesher::ComputePositionOnBoundary nbIsolatedVertex: %d \n",
                                          static_cast<int>(vertices.size()));
  if (vertices.empty())
    return S_FALSE;

  // A provisional distribution of the boundary, and the Coons patch over it.
  int nbPoints = 0;
  double* boundary = nullptr;
  int sideFirstPoint[4] = {};
  const HRESULT distributed =
      VyrQelStPatternSpec::ComputeBoundaryPoints(face, corners, size, nbPoints, boundary, sideFirstPoint);
  const VyrMallocPtr<double[]> ownBoundary(boundary);
  if (FAILED(distributed))
    return distributed;
  if (!boundary || nbPoints < 4)
    return VYR_FAIL("the boundary of the mapped face has no points");
  VyrQelPatCoonsPatch patch(boundary, nbPoints, sideFirstPoint);

  std::array<std::vector<SidePoint>, 4> sides;
  for (VyrIQelStPartition* vertex : vertices)
  {
    const std::unique_ptr<VyrQelPointOnSupport> point = VertexPoint(vertex);
    if (!point)
      return VYR_FAIL("the point of an isolated vertex cannot be made");
    SidePoint s[4];
    patch.ProjectOnSides(point->GetCoordinates(), s[0].data(), s[1].data(), s[2].data(), s[3].data());
    for (int k = 0; k < 4; ++k)
      sides[static_cast<std::size_t>(k)].push_back(s[k]);
  }

  // Projections that fall together on the longer side of a pair make one grid line.
  double lengths[4] = {};
  patch.GetSideLengths(lengths);
  if (sides[0].size() > 1 || sides[1].size() > 1)
  {
    if (lengths[2] > lengths[0])
      MergeClose(sides[2], sides[0], size);
    else
      MergeClose(sides[0], sides[2], size);
    if (lengths[3] > lengths[1])
      MergeClose(sides[3], sides[1], size);
    else
      MergeClose(sides[1], sides[3], size);
  }

  points = new double[12 * vertices.size()];
  double* out = points;
  for (int s = 0; s < 4; ++s)
  {
    counts[s] = static_cast<int>(sides[static_cast<std::size_t>(s)].size());
    for (const SidePoint& p : sides[static_cast<std::size_t>(s)])
      out = std::copy(p.begin(), p.end(), out);
  }
  return distributed;
}

HRESULT VyrQelPatternMesher::CondenseElements(VyrIQelStPartition* face, int* nbCondensed)
{
  if (nbCondensed)
    *nbCondensed = 0;
  VyrIQelStudio* studio = face ? face->GetStudio() : nullptr;
  if (!studio)
    return E_INVALIDARG;
  VyrQelStCondensation condensation(studio, VyrQelStOperatorModeOptimization);
  VyrQelStMoveNode move(studio);
  const auto reportNoNode = [studio] {
    VyrQelError::ReportError("MappedERR_0002", "VyrQelStudioError", studio->GetBase(), kSeverity);
    return VYR_FAIL("no mesh node can be brought onto an isolated vertex");
  };

  for (VyrIQelStPartition* vertex : IsolatedVertices(face))
  {
    const std::unique_ptr<VyrQelPointOnSupport> point = VertexPoint(vertex);
    if (!point)
      return VYR_FAIL("the point of an isolated vertex cannot be made");
    VyrQelStObject* element = NearestFace(face, point->GetCoordinates());
    VyrQelStNode* candidate = element ? Candidate(face, element, point->GetCoordinates()) : nullptr;
    if (!candidate)
      return reportNoNode();

    VyrQelStNode* onVertex = nullptr;
    if (FAILED(vertex->CreateNode(point.get(), onVertex)) || !onVertex)
      return VYR_FAIL("no node can be made on an isolated vertex");
    if (nbCondensed)
      ++*nbCondensed;

    const VyrMathVector displacement =
        VyrMathPoint(onVertex->GetCoordinates()) - VyrMathPoint(candidate->GetCoordinates());
    move.SetObject(candidate);
    move.SetDisplacement(displacement.Data());
    if (move.GeometricalStatus() == VyrQelStOpValid)
      move.Execute();

    condensation.SetNodes(candidate, onVertex);
    if (condensation.GeometricalStatus(0, 1, 0, nullptr, 0) < VyrQelStOpValid)
      return reportNoNode();
    int count = 0;
    condensation.Execute(count, nullptr);
  }
  return S_OK;
}
