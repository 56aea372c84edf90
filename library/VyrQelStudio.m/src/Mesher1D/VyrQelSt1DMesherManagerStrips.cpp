// Narrow strips of the face partitions: a band one or two elements wide is only well meshed by one
// row of quadrangles, so both of its long sides are meshed here, with the same number of nodes, and
// the nodes of the second side are moved in front of those of the first.
#include "VyrQelSt1DMesherManager.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathConstants.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelList.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrQelStServices.h"
#include "VyrQelStSubGeometry.h"
#include "VyrQelStVisu.h"
#include "VyrQelTessFrozenSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kStrip = 4;  // shape type of a strip sub-geometry
// Serves both as a length below which a side counts as a point and as a limit on squared widths.
constexpr double kEpsilon = 2.220446049250313e-16;
// With a mesh size of 10, an edge shorter than 1 is degenerate.
constexpr double kDegenerateRatio = 0.1;  // of the mesh size
constexpr double kSqrt2 = 1.4142;         // as the strip test has it, not the exact root
constexpr double kMaxWidth = 2.45;        // mesh sizes
constexpr double kMaxAngleGap = 26.0;     // degrees away from a right angle
constexpr int kShowCode = 0;

// The corners go round the band: 0 and 1 lie on side A, 2 and 3 on side B, so the short ends run
// from 1 to 2 and from 3 to 0. The pointers are borrowed from the lists filled by ReadStrip and
// are valid as long as those lists.
struct Strip
{
  VyrQelPointOnSupport* Corners[4] = {nullptr, nullptr, nullptr, nullptr};
  VyrIQelStPartition* A = nullptr;
  VyrIQelStPartition* B = nullptr;
};

void Print(const char* text)
{
  // The text goes through "%s", so a percent sign in it is not read as a format.
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint("%s", text);
}

// The strip's corners (its index list must be 0, 1, 2, 3) and its two long sides.
bool ReadStrip(VyrQelStSubGeometry* subGeometry, VyrQelList<VyrQelPointOnSupport>& points,
               VyrQelStListOfPartitions& partitions, Strip& strip, bool& wellFormed)
{
  VyrRawCollint indices;
  wellFormed = false;
  if (FAILED(subGeometry->GetGeometries(indices, points, partitions)))
    return false;
  if (indices.Size() != 4)
    return false;
  // The index list is read from 1 and its values count from 0, hence the comparison with k - 1.
  for (int k = 1; k <= 4; ++k)
    if (indices[k] != k - 1)
      return false;
  // The four partitions follow the contour of the band; the long sides are numbers 0 and 2.
  strip.A = partitions[0];
  strip.B = partitions[2];
  // Set before the sides are tested, so a strip can be well formed and still be refused because a
  // long side is missing.
  wellFormed = true;
  for (int k = 0; k < 4; ++k)
    strip.Corners[k] = points[indices[k + 1]];
  return strip.A && strip.B;
}

int Orientation(VyrIQelStPartition* face, VyrIQelStPartition* side)
{
  // IsAFather gives a position counted from 1, with 0 for a side that does not bound the face,
  // while GetFatherOrientation counts from 0.
  const unsigned int position = face->IsAFather(side);
  return position > 0 ? face->GetFatherOrientation(position - 1) : 0;
}

// The corners of side A (0, 1) or B (2, 3) in the side's own order.
void SideCorners(VyrIQelStPartition* face, const Strip& strip, bool sideA, VyrQelPointOnSupport* corners[2])
{
  const int o = Orientation(face, sideA ? strip.A : strip.B);
  // For side A, a negative orientation gives corners 0 then 1, any other 1 then 0. For side B the
  // pairs are 2, 3 and 3, 2. CheckOverlapping and MeshSide rely on this start-to-end order.
  const int first = sideA ? 0 : 2;
  corners[0] = strip.Corners[o < 0 ? first : first + 1];
  corners[1] = strip.Corners[o < 0 ? first + 1 : first];
}

// A corner inside a side must stand at least the minimum size away from that side's end.
bool CornersClearOfEnds(VyrIQelStPartition* side, VyrQelPointOnSupport* corners[2], double minSize)
{
  VyrQelPointOnSupport* work = side->GetWorkPoint();
  if (!work)
    return false;
  // Support dimension 1 means that the corner lies inside the edge. A corner on a vertex,
  // dimension 0, coincides with the end and needs no check. With a minimum size of 0.5, a corner
  // 0.3 from the end rejects the strip, as a mesh edge that short would be left over.
  if (corners[0]->GetSupportDimension() == 1)
  {
    work->SetBoundaryPosition(nullptr, -1);
    double distance = 0.0;
    if (FAILED(work->ComputeDistance(corners[0], distance, nullptr)) || distance < minSize)
      return false;
  }
  if (corners[1]->GetSupportDimension() == 1)
  {
    work->SetBoundaryPosition(nullptr, 1);
    double distance = 0.0;
    // Measured from the corner to the end, the first one from the start to the corner, so both
    // follow the side's direction.
    if (FAILED(corners[1]->ComputeDistance(work, distance, nullptr)) || distance < minSize)
      return false;
  }
  return true;
}

// The host shows the strip itself, as it shows any sub-geometry.
void ShowStrip(VyrIQelStudio* studio, VyrQelStSubGeometry* subGeometry)
{
  if (VyrQelStVisu* visu = studio->GetVisu())
    visu->ShowEntity(subGeometry, kShowCode);
}

HRESULT CreateNodeAt(VyrIQelStPartition* side, VyrQelPointOnSupport* point, VyrQelStNode*& node)
{
  node = nullptr;
  const HRESULT created = side->CreateNode(point, node);
  if (FAILED(created))
    return created;
  // Success without a node becomes a failure, so callers can use the node after testing the result
  // alone.
  return node ? S_OK : E_FAIL;
}

std::vector<VyrQelStNode*> NodesOf(VyrIQelStPartition* side)
{
  VyrQelStListOfObjects list;
  // The nodes keep the order in which the side lists them; AlignOnFirstSide pairs them by rank.
  side->GetComposition(VyrQelStTypeNode, list);
  std::vector<VyrQelStNode*> nodes;
  for (int i = 0; i < list.GetNumberOf(); ++i)
    nodes.push_back(static_cast<VyrQelStNode*>(list[i]));
  return nodes;
}

// Moves B's nodes in front of A's; a move that makes a degenerate edge is undone entirely.
void AlignOnFirstSide(VyrIQelStPartition* face, const Strip& strip, const std::vector<VyrQelStNode*>& nodesA,
                      double degenerate)
{
  const std::vector<VyrQelStNode*> nodesB = NodesOf(strip.B);
  const std::size_t n = nodesB.size();
  // Pairing by rank needs equal counts; otherwise the nodes of B stay where the mesher put them.
  if (n == 0 || n != nodesA.size())
    return;
  // Coordinates are copied because the positions are about to be changed in place.
  std::vector<VyrMathVector> kept;
  for (VyrQelStNode* node : nodesB)
    kept.emplace_back(node->GetPosition()->GetCoordinates());
  // Two sides with the same orientation run round the contour one after the other, so across the
  // band they go opposite ways and the ranks must be reversed. With three nodes, node 0 of B then
  // faces node 2 of A. With opposite orientations equal ranks face each other.
  const bool sameWay = Orientation(face, strip.A) * Orientation(face, strip.B) >= 0;
  for (std::size_t k = 0; k < n; ++k)
  {
    VyrQelPointOnSupport* position = nodesB[k]->GetPosition();
    const VyrQelStNode* facing = nodesA[sameWay ? n - 1 - k : k];
    // The position takes the coordinates of the facing node and is then brought back onto side B,
    // because the node must stay on its own edge.
    position->SetCoordinates(facing->GetPosition()->GetCoordinates());
    position->LocateOnSupport(nullptr, 1);
  }

  VyrQelPointOnSupport* corners[2] = {nullptr, nullptr};
  SideCorners(face, strip, false, corners);
  // The corners are included so that the first and last edges are checked too: three nodes make a
  // chain of five points and four edges.
  std::vector<const VyrQelPointOnSupport*> chain{corners[0]};
  for (VyrQelStNode* node : nodesB)
    chain.push_back(node->GetPosition());
  chain.push_back(corners[1]);
  bool degenerated = false;
  for (std::size_t i = 0; i + 1 < chain.size() && !degenerated; ++i)
    degenerated =
        VyrMathPoint(chain[i]->GetCoordinates()).DistanceTo(chain[i + 1]->GetCoordinates()) < degenerate;
  if (!degenerated)
    return;
  Print("VyrQelSt1DMesherManager::MeshStrips: Ar\352te d\351g\351n\351r\351e \n");
  for (std::size_t k = 0; k < n; ++k)
  {
    VyrQelPointOnSupport* position = nodesB[k]->GetPosition();
    const double xyz[3] = {kept[k][0], kept[k][1], kept[k][2]};
    position->SetCoordinates(xyz);
    // Locating the point again brings its place on the edge back in step with the restored
    // coordinates.
    position->LocateOnSupport(nullptr, 0);
  }
}
}  // namespace

// For each strip that FilterStrip accepts, side A is meshed unless it already has a mesh, then
// side B, and finally the nodes of B are aligned on those of A. A strip that cannot be completed
// is skipped and the pass goes on.
HRESULT VyrQelSt1DMesherManager::MeshStrips()
{
  Print("\nVyrQelSt1DMesherManager::MeshStrips: begin\n");
  if (!_studio)
    return E_FAIL;
  const double minSize = _studio->GetMinMeshSize(1);
  const double meshSize = _studio->GetMeshSize();
  // S_FALSE lets Mesh1D carry on with its other steps without any strip.
  if (minSize <= 0.0 || meshSize <= 0.0)
    return S_FALSE;
  const double degenerate = kDegenerateRatio * meshSize;
  VyrQelStIsoDistribution distribution;
  distribution.Size = meshSize;
  // Meshing the sides adds nodes and may change the current faces, but never touches the support's
  // triangles: the corners' searches from no start share the faces' grids for the whole pass.
  const VyrQelTessFrozenSupport frozen(_studio->GetGeomSupport(), VyrQelTessFrozenSupport::kFacesMayChange);

  for (VyrIQelStPartition* face : _support)
  {
    if (!face || face->GetDimension() != 2)
      continue;
    VyrQelList<VyrQelStSubGeometry> subGeometries;
    if (FAILED(face->GetSubGeometries(subGeometries)))
      continue;
    for (int s = 0; s < subGeometries.Size(); ++s)
    {
      VyrQelStSubGeometry* subGeometry = subGeometries[s];
      // Zero means unsuitable and a negative value unusable; both are passed over.
      if (FilterStrip(face, subGeometry) <= 0)
        continue;
      VyrQelList<VyrQelPointOnSupport> points;
      VyrQelStListOfPartitions partitions;
      Strip strip;
      bool wellFormed = false;
      // The strip is read again here because FilterStrip keeps its lists to itself, and the
      // corners point into them.
      if (!ReadStrip(subGeometry, points, partitions, strip, wellFormed))
        continue;
      VyrQelStMesher1D mesher;
      VyrQelPointOnSupport* corners[2] = {nullptr, nullptr};

      // Side A may have been meshed before, for example as part of a neighbouring strip; its nodes
      // are then used as they are.
      if (strip.A->GetMeshState() == VyrQelStMeshEmpty)
      {
        SideCorners(face, strip, true, corners);
        if (!CornersClearOfEnds(strip.A, corners, minSize))
          continue;
        if (FAILED(MeshSide(mesher, distribution, face, strip.A, corners[0], corners[1])))
        {
          strip.A->Dump(0);
          Print("VyrQelSt1DMesherManager::MeshStrips: MeshSide 0 KO\n");
          ShowStrip(_studio, subGeometry);
          continue;
        }
        // Meshing can succeed and still leave the side empty; there is then nothing for side B to
        // follow.
        if (strip.A->GetMeshState() == VyrQelStMeshEmpty)
          continue;
      }

      const std::vector<VyrQelStNode*> nodesA = NodesOf(strip.A);
      if (strip.B->GetMeshState() != VyrQelStMeshEmpty)
        continue;
      SideCorners(face, strip, false, corners);
      if (!CornersClearOfEnds(strip.B, corners, minSize))
        continue;
      if (FAILED(MeshSide(mesher, distribution, face, strip.B, corners[0], corners[1])))
      {
        strip.B->Dump(0);
        Print("VyrQelSt1DMesherManager::MeshStrips: MeshSide 2 KO\n");
        ShowStrip(_studio, subGeometry);
        continue;
      }
      // The face mesher must see two free sides again when the second could not be meshed.
      if (strip.B->GetMeshState() == VyrQelStMeshEmpty)
      {
        strip.A->Empty(1);
        continue;
      }
      // With the corners all on vertices, the strip spans both sides completely, so the two node
      // lists face each other as a whole. A corner inside a side would leave nodes beyond the
      // strip in the list and upset the pairing by rank.
      const bool onVertices = std::all_of(std::begin(strip.Corners), std::end(strip.Corners),
                                          [](const VyrQelPointOnSupport* c) { return c->GetSupportDimension() == 0; });
      if (onVertices)
        AlignOnFirstSide(face, strip, nodesA, degenerate);
    }
  }
  return S_OK;
}

// Returns 1 for a strip to mesh, 0 for one that is well described but unsuitable, and -1 for one
// that cannot be used. The cheap tests on state come before those on shape.
int VyrQelSt1DMesherManager::FilterStrip(VyrIQelStPartition* face, VyrQelStSubGeometry* subGeometry)
{
  if (!subGeometry || !face || face->GetDimension() != 2 || subGeometry->GetShapeType() != kStrip)
    return 0;
  VyrQelList<VyrQelPointOnSupport> points;
  VyrQelStListOfPartitions partitions;
  Strip strip;
  bool wellFormed = false;
  if (!ReadStrip(subGeometry, points, partitions, strip, wellFormed))
    return -1;
  VyrQelStListOfPartitions sides;
  face->GetFathers(sides);
  // A side that bounds the face twice has no single orientation, and SideCorners could not tell
  // which of the two uses is meant.
  if (sides.GetNumberOfMentions(strip.A) >= 2 || sides.GetNumberOfMentions(strip.B) >= 2)
    return -1;
  if (!strip.A->GetWorkPoint() || !strip.B->GetWorkPoint())
    return -1;

  // Side B must still be free because it is fitted to A. A fully meshed A is acceptable, a partly
  // meshed side is not.
  if (strip.B->GetMeshState() == VyrQelStMeshMeshed || strip.A->GetMeshState() == VyrQelStMeshIncomplete ||
      strip.B->GetMeshState() == VyrQelStMeshIncomplete)
    return 0;
  for (const bool sideA : {true, false})
  {
    VyrIQelStPartition* side = sideA ? strip.A : strip.B;
    // What remains is a side that has no mesh yet but is not empty, such as one that has received
    // imposed nodes. It is refused if any of them lies between the corners.
    if (side->IsEmpty() || side->GetMeshState() != VyrQelStMeshEmpty)
      continue;
    VyrQelPointOnSupport* corners[2] = {nullptr, nullptr};
    SideCorners(face, strip, sideA, corners);
    bool overlap = false;
    if (SUCCEEDED(CheckOverlapping(side, corners, overlap)) && overlap)
      return 0;
  }
  for (const VyrQelPointOnSupport* corner : strip.Corners)
    if (!corner)
      return -1;
  if (!_studio)
    return -1;

  const VyrMathVector c0(strip.Corners[0]->GetCoordinates());
  const VyrMathVector c1(strip.Corners[1]->GetCoordinates());
  const VyrMathVector c2(strip.Corners[2]->GetCoordinates());
  const VyrMathVector c3(strip.Corners[3]->GetCoordinates());
  const double h = _studio->GetMeshSize();
  const double lengthA = (c0 - c1).Norm();
  const double width1 = (c1 - c2).Norm();
  const double lengthB = (c2 - c3).Norm();
  const double width2 = (c3 - c0).Norm();
  // With a mesh size of 10, a long side must measure at least about 7.07. A length of zero also
  // passes here, since it may belong to a closed side, which is examined further down.
  const auto longSide = [&](double length) { return length <= kEpsilon || length >= h / kSqrt2; };
  if (!longSide(lengthA) || !longSide(lengthB))
    return 0;
  // With a mesh size of 10, a band wider than 24.5 at either end is left to ordinary meshing.
  if (width1 > kMaxWidth * h || width2 > kMaxWidth * h)
    return 0;
  // The two ends may differ by a factor of about 1.41, but widths below the mesh size count as the
  // mesh size. For a size of 10, widths 12 and 20 give 1.67 and are refused, while 3 and 8 give
  // 0.8 and pass.
  if (std::max(width2 / std::max(h, width1), width1 / std::max(h, width2)) > kSqrt2)
    return 0;

  // A long side reduced to a point must be a chain closed on one vertex.
  for (const bool sideA : {true, false})
  {
    VyrIQelStPartition* side = sideA ? strip.A : strip.B;
    if ((sideA ? lengthA : lengthB) >= kEpsilon)
      continue;
    unsigned int n = 0;
    VyrIQelStPartition** vertices = side->GetFathers(n);
    // Two distinct vertices at the same place do not make a closed side, so the strip is refused.
    if (n == 2 && vertices && vertices[0] != vertices[1])
      return 0;
  }
  // Two empty sides, each closed on a point, are accepted here without going through the angle
  // test.
  if (strip.A->IsEmpty() && strip.B->IsEmpty() && lengthA < kEpsilon && lengthB < kEpsilon)
    return 1;

  const VyrMathVector u = c3 - c0;
  const VyrMathVector v = c2 - c1;
  // The angle test divides by these lengths, so an end of no width has to be rejected first.
  if (u * u < kEpsilon || v * v < kEpsilon)
    return 0;
  for (int k = 0; k < 4; ++k)
  {
    VyrIQelStPartition* side = k < 2 ? strip.A : strip.B;
    VyrQelPointOnSupport* work = side->GetWorkPoint();
    work->SetCoordinates(strip.Corners[k]->GetCoordinates());
    work->LocateOnSupport(nullptr, 1);
    double tangent[3] = {0.0, 0.0, 0.0};
    work->EvalDirection(tangent);
    // Corners 0 and 3 lie at the ends of u, corners 1 and 2 at the ends of v, so each corner is
    // compared with the short end it belongs to.
    const VyrMathVector& w = k == 0 || k == 3 ? u : v;
    // Rounding can push the cosine slightly past 1, for which acos has no answer; the clamp
    // prevents that.
    const double cosine = std::clamp((VyrMathVector(tangent) * w) / w.Norm(), -1.0, 1.0);
    const double angle = std::acos(cosine) * VyrRadianToDegree;
    // Angles from 64 to 116 degrees pass. A cosine of 0.3 gives about 72.5 degrees and is
    // accepted, 0.5 gives 60 and is refused. The limit is symmetric, so the sense of the tangent
    // does not matter.
    if (std::fabs(angle - 90.0) > kMaxAngleGap)
      return 0;
  }
  return 1;
}

// Tells whether the side already has a node between the two corners, bounds included. The corners
// must come in the side's own order, as SideCorners gives them; in reverse order the interval
// would be empty and no node would be found in it.
HRESULT VyrQelSt1DMesherManager::CheckOverlapping(VyrIQelStPartition* side, VyrQelPointOnSupport* points[2],
                                                  bool& overlap)
{
  overlap = false;
  if (!side || !points || !points[0] || !points[1])
    return E_INVALIDARG;
  const std::vector<VyrQelStNode*> nodes = NodesOf(side);
  if (nodes.empty())
    return S_OK;
  // Two corners on vertices cover the whole side, so any existing node overlaps and nothing has to
  // be measured.
  if (points[0]->GetSupportDimension() == 0 && points[1]->GetSupportDimension() == 0)
  {
    overlap = true;
    return S_OK;
  }
  VyrQelPointOnSupport* extremities[2] = {nullptr, nullptr};
  const HRESULT built = VyrQelExtIStPartition1D::BuildExtremities(side, extremities);
  // Ownership is taken before the result is tested, so a partial failure still frees what was
  // built.
  const std::unique_ptr<VyrQelPointOnSupport> first(extremities[0]);
  const std::unique_ptr<VyrQelPointOnSupport> last(extremities[1]);
  if (FAILED(built))
    return built;
  if (!first || !last)
    return VYR_FAIL("the side's extremities are not built");
  auto along = [&](const VyrQelPointOnSupport* point) {
    double distance = 0.0;
    first->ComputeDistance(point, distance, nullptr);
    return distance;
  };
  // A corner on a vertex is replaced by the matching end of the side. On a side of length 20 with
  // corners at 5 and on the last vertex, the interval is 5 to 20: a node at 12 overlaps, one at 3
  // does not.
  const double a = points[0]->GetSupportDimension() == 0 ? along(first.get()) : along(points[0]);
  const double b = points[1]->GetSupportDimension() == 0 ? along(last.get()) : along(points[1]);
  for (const VyrQelStNode* node : nodes)
  {
    const double c = along(node->GetPosition());
    if (a <= c && c <= b)
      overlap = true;
  }
  return S_OK;
}

// Finds or creates the two limiting nodes and meshes the side between them. The distribution is
// passed by value, so the minimum number of edges set for one side does not carry over to the
// next.
HRESULT VyrQelSt1DMesherManager::MeshSide(VyrQelStMesher1D& mesher, VyrQelStIsoDistribution distribution,
                                          VyrIQelStPartition* face, VyrIQelStPartition* side,
                                          VyrQelPointOnSupport* first, VyrQelPointOnSupport* last)
{
  if (!face || !side || !first || !last)
    return E_INVALIDARG;
  // A side with its own specification is not for the strips to mesh; the caller reports the
  // failure and skips the strip.
  if (side->GetActiveSpec())
    return VYR_FAIL("the side already has a spec of its own");
  VYR_TRY(mesher.SetSupport(side));

  unsigned int nbVertices = 0;
  VyrIQelStPartition** vertices = side->GetFathers(nbVertices);
  VyrQelStNode* vertexNodes[2] = {nullptr, nullptr};
  if (nbVertices == 2)
    for (int k = 0; k < 2; ++k)
    {
      if (!vertices || !vertices[k])
        return VYR_FAIL("a vertex of the side is missing");
      // The vertices are meshed first so that their nodes exist and can serve as limits, shared
      // with the other edges that meet there.
      VYR_TRY(VyrQelStServices::Mesh0D(vertices[k]));
      vertexNodes[k] = static_cast<VyrQelStNode*>(vertices[k]->GetFirst(0));
      if (!vertexNodes[k])
        return VYR_FAIL("a vertex of the side has no node");
    }

  // Used where there is no vertex node to take: a node is created on the side itself, at its start
  // for -1 or its end for 1.
  auto nodeAtEnd = [&](int end, VyrQelStNode*& node) -> HRESULT {
    VyrQelPointOnSupport* work = side->GetWorkPoint();
    if (!work)
      return E_UNEXPECTED;
    work->SetBoundaryPosition(nullptr, end);
    return CreateNodeAt(side, work, node);
  };
  VyrQelStNode* start = nullptr;
  VyrQelStNode* end = nullptr;
  if (first->GetSupportDimension() == 0)
  {
    start = vertexNodes[0];
    if (!start)
      VYR_TRY(nodeAtEnd(-1, start));
  }
  if (last->GetSupportDimension() == 0)
  {
    // Without a vertex at the end, the start node is used again when there is one, so a closed
    // side begins and ends on the same node.
    end = vertexNodes[1] ? vertexNodes[1] : start;
    if (!end)
      VYR_TRY(nodeAtEnd(1, end));
  }
  // A corner inside the side gets a node of its own, and the mesh stops there instead of running
  // to the vertex.
  if (first->GetSupportDimension() == 1)
    VYR_TRY(CreateNodeAt(side, first, start));
  if (last->GetSupportDimension() == 1)
    VYR_TRY(CreateNodeAt(side, last, end));

  // The minimum number of edges is computed for the whole side, so it is applied when the mesh
  // covers it from end to end and not when a corner cuts it short.
  if (first->GetSupportDimension() == 0 && last->GetSupportDimension() == 0 && (nbVertices == 0 || nbVertices == 2))
  {
    int minEdges = 0;
    VYR_TRY(VyrQelStMesher1D::ComputeMinMeshEdge(side, minEdges));
    distribution.MinNbEdges = minEdges;
  }
  VyrQelStNode* limits[2] = {start, end};
  VYR_TRY(mesher.SetLimits(limits));
  VYR_TRY(mesher.Compute(distribution));
  return mesher.Execute(0);
}
