// Matching the copied tessellation with the boundary mesh, node for node: the boundary nodes are
// merged into the border of the triangle mesh or inserted into it, the border's surplus nodes are
// merged away or collapsed, the triangles next to the boundary are smoothed and the flipped ones
// repaired. When it cannot be done the plain copy is put back, and the caller peels layers instead.
#include "VyrQelStTessMesher.h"

#include "VyrIQelBoundaryMesh.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMath.h"
#include "VyrQelStEdge.h"
#include "VyrQelStNode.h"
#include "VyrQelStSwap.h"
#include "VyrQelStVisu.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessMesherTools.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessSurface.h"
#include "VyrQelTraceServices.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
constexpr double kCoincidence = 0.001;      // of the scale: a boundary node this close is the mesh node
constexpr double kCloseToBoundary = 0.25;   // of the size: such nodes are smoothed by small steps
constexpr int kSmoothingPasses = 3;
// MoveNode steps are tried in this order, so the longest accepted one wins. A ratio of 1.0 is the
// full move to the target, 0.01 a hundredth of the way.
constexpr double kRatios[] = {1.0, 0.8, 0.6, 0.4, 0.2, 0.1, 0.05, 0.01};
constexpr int kHighlight = 2;

// Nothing is printed while no print service is set, so messages can be issued without a test at
// the call.
template <class... Args>
void Print(const char* format, Args... args)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

using NodeSet = std::unordered_set<VyrQelStNode*>;
using Point = VyrQelTessMesherTools::Point;
using Ring = std::vector<std::pair<VyrQelStNode*, double>>;

constexpr auto* FacesOf = &VyrQelTessMesherTools::FacesOf;
constexpr auto* NodesOf = &VyrQelTessMesherTools::NodesOf;
constexpr auto* At = &VyrQelTessMesherTools::At;
constexpr auto* EdgeBetween = &VyrQelTessMesherTools::EdgeBetween;
constexpr auto* TrianglesAround = &VyrQelTessMesherTools::TrianglesAround;
constexpr auto* Corners = &VyrQelTessMesherTools::Corners;

using Contour = VyrQelStTessMesher::Loop;

void Release(std::vector<Contour>& contours)
{
  // A curve may be null here, because a contour is stored even when its curve could not be built.
  // Clearing the list makes a second call harmless.
  for (Contour& contour : contours)
    if (contour.curve)
      contour.curve->Release();
  contours.clear();
}

// A closed polyline through the nodes, the first one repeated at the end.
VyrQelTessCurve* ClosedCurve(const std::vector<VyrQelStNode*>& nodes)
{
  // An empty contour has no curve; MatchMeshWithBoundary turns that null into result 2 before the
  // mesh is touched.
  if (nodes.empty())
    return nullptr;
  std::vector<double> xyz;
  for (VyrQelStNode* node : nodes)
    for (int k = 0; k < 3; ++k)
      xyz.push_back(node->GetCoordinates()[k]);
  // Repeating the first node gives n + 1 points for n nodes, so curve point i is node i and the
  // closing segment has a length of its own. CollectRing depends on both.
  for (int k = 0; k < 3; ++k)
    xyz.push_back(nodes.front()->GetCoordinates()[k]);
  return new VyrQelTessCurve(static_cast<int>(nodes.size()) + 1, xyz.data(), 1, nullptr);
}

// Distance from p to the part of the curve between the lengths s0 and s1; the foot point and its
// position are discarded.
double CurveDistance(const VyrQelTessCurve* curve, const Point& p, double s0, double s1)
{
  double closest[3];
  double s = 0.0;
  double d = 0.0;
  curve->ClosestPoint(p.data(), s0, s1, closest, s, d);
  return d;
}
}  // namespace

// Matching --------------------------------------------------------------------------------------

namespace
{
// The working data of one matching, released on every way out.
struct Matching
{
  std::vector<Contour> mesh;
  std::vector<Contour> boundary;
  NodeSet meshNodes;
  NodeSet boundaryNodes;
  // The destructor runs at the end of the inner block in MatchMeshWithBoundary, before any
  // rollback empties the partition. The nodes are only referenced here, never freed.
  ~Matching()
  {
    Release(mesh);
    Release(boundary);
  }
};

// Splits a run of surplus nodes between merged nodes A and B: the leading nodes not strictly closer
// to B stay on A's side, in order from A; the others go to B's side, in order from B.
void SplitRun(const std::vector<VyrQelStNode*>& run, VyrQelStNode* a, VyrQelStNode* b,
              std::vector<VyrQelStNode*>& sideA, std::vector<VyrQelStNode*>& sideB)
{
  // Example on a line with A at 0 and B at 10: nodes at 3, 5, 6 and 8 give side A = {3, 5}, the
  // tie at 5 staying with A, and side B = {8, 6}. The first node closer to B ends A's side, so
  // each side stays an unbroken chain that can be merged from its own end.
  std::size_t i = 0;
  for (; i < run.size() && !(VyrMathPoint(At(run[i]).data()).DistanceTo(At(b).data()) <
                             VyrMathPoint(At(run[i]).data()).DistanceTo(At(a).data()));
       ++i)
    sideA.push_back(run[i]);
  for (std::size_t j = run.size(); j > i; --j)
    sideB.push_back(run[j - 1]);
}

void Drop(std::vector<VyrQelStNode*>& list, VyrQelStNode* node)
{
  list.erase(std::remove(list.begin(), list.end(), node), list.end());
}
}  // namespace

// Merges the nodes of one side onto the target, in order, until one refuses.
void VyrQelStTessMesher::MergeSide(std::vector<VyrQelStNode*>& side, VyrQelStNode* target,
                                   std::vector<VyrQelStNode*>& contour, const NodeSet& boundaryNodes)
{
  // Each node merged leaves both the side and the contour. On the first refusal the rest stays in
  // the side, and MatchContour reads a non-empty side as unfinished work.
  while (!side.empty())
  {
    VyrQelStNode* x = side.front();
    VyrQelStNode* inner = nullptr;
    // When the merge is refused and an obstructing node is reported, that node is merged into the
    // target first, and x is then tested again below. A boundary node is exempt, since merging it
    // away would lose a node the border has to pass through.
    if (!CanMergeNodes(x, target, inner) && inner && !boundaryNodes.count(inner))
    {
      VyrQelStNode* ignored = nullptr;
      if (CanMergeNodes(inner, target, ignored))
      {
        if (VyrQelStEdge* edge = EdgeBetween(inner, target))
        {
          for (VyrQelStObject* face : FacesOf(edge))
            RemoveFromFaceGrid(face);
          VyrQelStObject::Remove(edge);
        }
        ReplaceNode(inner, target);
      }
    }
    if (!CanMergeNodes(x, target, inner))
      return;
    // The joining edge goes before ReplaceNode, which would otherwise leave it with the target at
    // both ends. Its faces have to be read and taken off the face grid while the edge still
    // exists.
    if (VyrQelStEdge* edge = EdgeBetween(x, target))
    {
      for (VyrQelStObject* face : FacesOf(edge))
        RemoveFromFaceGrid(face);
      VyrQelStObject::Remove(edge);
    }
    ReplaceNode(x, target);
    Drop(contour, x);
    side.erase(side.begin());
  }
}

// Makes one mesh contour M run through the nodes of one boundary contour N; 0 when it does.
int VyrQelStTessMesher::MatchContour(std::vector<VyrQelStNode*>& m, const std::vector<VyrQelStNode*>& n,
                                     const NodeSet& boundaryNodes, double scale)
{
  // Three stages work on m in place: mesh nodes lying on boundary nodes are replaced, the
  // remaining boundary nodes are inserted, then the surplus nodes are merged or collapsed. A
  // return of 1 can leave the mesh half changed, so the caller has to restore it.
  const unsigned int tag = _partition->GetTag();
  NodeSet merged;
  std::size_t count = 0;
  for (std::size_t i = 0; i < m.size(); ++i)
    for (VyrQelStNode* b : n)
    {
      // The two meshes may already share this node; it is counted as merged without any
      // replacement.
      if (b == m[i])
      {
        merged.insert(b);
        ++count;
        break;
      }
      // With a scale of 1 the limit is 0.001, and a distance of exactly 0.001 is already too far.
      if (VyrMathPoint(At(m[i]).data()).DistanceTo(At(b).data()) >= scale * kCoincidence)
        continue;
      // The boundary node has been taken by an earlier mesh node. Counting it again pushes count
      // above n.size(), so two mesh nodes lying on one boundary node end in a failed match at the
      // checks below.
      if (merged.count(b))
      {
        ++count;
        continue;
      }
      if (ReplaceNode(m[i], b) != 0)
        return 1;
      m[i] = b;
      merged.insert(b);
      ++count;
      break;
    }

  for (VyrQelStNode* b : n)
  {
    if (merged.count(b))
      continue;
    // An index equal to m.size() means no segment has been found yet, which is also how an empty
    // contour is caught below. The modulo brings in the closing segment from the last node to the
    // first; on a tie the earlier segment is kept.
    std::size_t best = m.size();
    double nearest = 0.0;
    for (std::size_t k = 0; k < m.size(); ++k)
    {
      double t = 0.0;
      double u = 0.0;
      double foot[3];
      double d2 = 0.0;
      VyrQelMath::ProjectPointOnSegment(m[k]->GetCoordinates(), m[(k + 1) % m.size()]->GetCoordinates(),
                                        b->GetCoordinates(), 0.0, t, u, foot, d2);
      if (best == m.size() || d2 < nearest)
      {
        best = k;
        nearest = d2;
      }
    }
    if (best == m.size() || SplitEdgeAtNode(EdgeBetween(m[best], m[(best + 1) % m.size()]), b) != 0)
      return 1;
    // The contour has to follow the split edge at once, because the next boundary node searches
    // the segments of m. If best is the last of 4 nodes, b goes in at index 4, between m[3] and
    // m[0].
    m.insert(m.begin() + static_cast<std::ptrdiff_t>(best) + 1, b);
    merged.insert(b);
    ++count;
  }

  // The runs of surplus nodes between consecutive merged nodes, walked from a merged node.
  const auto anchor = std::find_if(m.begin(), m.end(), [&](VyrQelStNode* node) { return merged.count(node) > 0; });
  if (anchor != m.end())
  {
    // The walk starts at a merged node and repeats it at the end, so a run crossing the start of m
    // is kept whole. For m = x, P, y, z, Q with P and Q merged, the walk is P, y, z, Q, x, P and
    // the runs are {y, z} from P to Q and {x} from Q to P.
    std::vector<VyrQelStNode*> walk(anchor, m.end());
    walk.insert(walk.end(), m.begin(), anchor);
    walk.push_back(walk.front());
    struct Run
    {
      VyrQelStNode* a;
      VyrQelStNode* b;
      std::vector<VyrQelStNode*> nodes;
    };
    std::vector<Run> runs;
    Run current{walk.front(), nullptr, {}};
    for (std::size_t i = 1; i < walk.size(); ++i)
    {
      if (!merged.count(walk[i]))
      {
        current.nodes.push_back(walk[i]);
        continue;
      }
      current.b = walk[i];
      if (!current.nodes.empty())
        runs.push_back(current);
      current = Run{walk[i], nullptr, {}};
    }
    for (Run& run : runs)
    {
      std::vector<VyrQelStNode*> sideA;
      std::vector<VyrQelStNode*> sideB;
      SplitRun(run.nodes, run.a, run.b, sideA, sideB);
      // The first pass merges each side towards its own end. If one side is then used up, the
      // nodes left on the other are handed over in reverse order, so the second pass tries them
      // against the opposite end. If both sides are still blocked, the second pass merges nothing.
      for (int pass = 0; pass < 2; ++pass)
      {
        if (pass == 0 || sideA.empty() || sideB.empty())
        {
          MergeSide(sideA, run.a, m, boundaryNodes);
          if (pass == 0 || sideA.empty())
            MergeSide(sideB, run.b, m, boundaryNodes);
        }
        if (sideA.empty() && !sideB.empty())
        {
          sideA.assign(sideB.rbegin(), sideB.rend());
          sideB.clear();
        }
        else if (sideB.empty() && !sideA.empty())
        {
          sideB.assign(sideA.rbegin(), sideA.rend());
          sideA.clear();
        }
      }
      // Whichever side holds the nodes left over, this puts them back in order from run.a to
      // run.b, as side B is stored from B inwards.
      std::vector<VyrQelStNode*> left(sideA);
      left.insert(left.end(), sideB.rbegin(), sideB.rend());
      if (!left.empty())
      {
        // The nodes leave the contour before they are collapsed, since m must end up holding
        // merged nodes alone.
        for (VyrQelStNode* node : left)
          Drop(m, node);
        CollapseNodes(left, run.a, run.b);
      }
    }
  }

  std::size_t inContour = 0;
  for (VyrQelStNode* node : m)
    inContour += merged.count(node);
  // Together the three checks require equal sizes, one match for each boundary node and a merged
  // node at each place of m. With n = 4, for example, m.size(), count and inContour must all be 4.
  if (m.size() != n.size())
  {
    Print("VyrQelStTessMesher::MatchMeshWithBoundary: ERROR boundaries do not have the same number of nodes:  %u\n", tag);
    return 1;
  }
  if (count != n.size())
  {
    Print("VyrQelStTessMesher::MatchMeshWithBoundary: ERROR some nodes of Original contour are not merged:  %u\n", tag);
    return 1;
  }
  if (inContour != n.size())
  {
    Print("VyrQelStTessMesher::MatchMeshWithBoundary: ERROR some nodes of Internal contour are not merged:  %u\n", tag);
    return 1;
  }
  return 0;
}

// 1 when an edge carries more than two faces, or the faces have no free contour left.
int VyrQelStTessMesher::CheckManifold()
{
  const unsigned int tag = _partition->GetTag();
  // The faces are gathered after this call, so the checks below apply to the domain that is kept.
  KeepMainDomain(_partition);
  VyrQelStListOfObjects faces(10);
  _partition->GetComposition(VyrQelStTypeFace, faces);
  // An edge shared by two faces is met twice; the set lets it into the list once.
  std::unordered_set<VyrQelStObject*> seen;
  std::vector<VyrQelStObject*> edges;
  for (VyrQelStObject* face : faces)
  {
    VyrQelStListOfObjects around(4);
    face->GetEdges(around);
    for (VyrQelStObject* edge : around)
      if (seen.insert(edge).second)
        edges.push_back(edge);
  }
  int result = 0;
  VyrQelStVisu* visu = _studio->GetVisu();
  for (VyrQelStObject* edge : edges)
  {
    const std::vector<VyrQelStObject*> around = FacesOf(edge);
    if (around.size() <= 2)
      continue;
    // The loop goes on after the first bad edge so that all of them are highlighted, with their
    // faces, when a display exists.
    result = 1;
    if (visu)
    {
      visu->ShowObject(edge, kHighlight, 0, 0, 0);
      for (VyrQelStObject* face : around)
        visu->ShowObject(face, kHighlight, 0, 0, 0);
    }
  }
  if (result)
  {
    Print("VyrQelStTessMesher::MatchMeshWithBoundary: ERROR 1 non manifold mesh created:  %u\n", tag);
    return 1;
  }
  VyrQelStListOfObjects nodes(10);
  int count = 0;
  int* starts = nullptr;
  const HRESULT contoured = VyrQelExtIStPartition2D::ComputeContours(_partition, faces, nodes, count, starts);
  delete[] starts;
  // A mesh can pass the edge test and still be closed on itself; a contour count of zero rejects
  // it. The array of starts is not used, merely freed.
  if (FAILED(contoured) || count == 0)
  {
    Print("VyrQelStTessMesher::MatchMeshWithBoundary: ERROR 2 non manifold mesh created:  %u\n", tag);
    return 1;
  }
  return 0;
}

// The distance of every inner node next to the boundary, found within a window of the curve.
void VyrQelStTessMesher::CollectRing(const std::vector<Contour>& boundary, const NodeSet& meshNodes,
                                     Ring& ring)
{
  // A node can touch several boundary nodes. It enters the ring once, with the distance measured
  // from the first one that reaches it, so SmoothRing visits it once in a pass.
  std::unordered_set<VyrQelStNode*> entered;
  for (const Contour& contour : boundary)
  {
    const double length = contour.curve->GetLength(contour.curve->GetNumberOfPoints() - 1);
    for (std::size_t i = 0; i < contour.nodes.size(); ++i)
    {
      VyrQelStNode* b = contour.nodes[i];
      const double w = contour.curve->GetLength(static_cast<int>(i));
      for (VyrQelStObject* triangle : TrianglesAround(b, _partition))
        for (VyrQelStNode* x : NodesOf(triangle))
        {
          // Nodes of another partition and nodes of the border itself stay out of the ring,
          // because its members are going to be moved.
          if (x->GetPartition() != _partition || meshNodes.count(x) || entered.count(x))
            continue;
          // The search covers 2d of curve on either side of b, and d is raised to twice the mesh
          // size when x is closer than one size. With a size of 1, a node 0.5 away is searched
          // over 4 on each side, one 1.5 away over 3.
          double d = VyrMathPoint(At(b).data()).DistanceTo(At(x).data());
          if (d < _size)
            d = 2.0 * _size;
          const Point p = At(x);
          double distance = 0.0;
          // A window longer than the curve becomes the whole curve; past this test it can overrun
          // one end at most. The overrun continues at the other end: with length 100, w = 97 and d
          // = 2, the window 93 to 101 becomes 93 to 100 and 0 to 1.
          if (4.0 * d > length)
            distance = CurveDistance(contour.curve, p, 0.0, length);
          else if (w - 2.0 * d >= 0.0 && w + 2.0 * d <= length)
            distance = CurveDistance(contour.curve, p, w - 2.0 * d, w + 2.0 * d);
          else if (w + 2.0 * d > length)
            distance = std::min(CurveDistance(contour.curve, p, w - 2.0 * d, length),
                                CurveDistance(contour.curve, p, 0.0, w + 2.0 * d - length));
          else
            distance = std::min(CurveDistance(contour.curve, p, length + w - 2.0 * d, length),
                                CurveDistance(contour.curve, p, 0.0, w + 2.0 * d));
          entered.insert(x);
          ring.emplace_back(x, distance);
        }
    }
  }
}

namespace
{
Point NeighbourCentre(VyrQelStNode* node)
{
  // Duplicates are removed so that a neighbour reached twice does not weigh double. A node without
  // neighbours gives its own position, which also avoids a division by zero.
  VyrQelStListOfObjects linked(10);
  node->GetLinkedNodes(linked);
  linked.RemoveDuplicates();
  Point centre = {0.0, 0.0, 0.0};
  if (linked.GetNumberOf() == 0)
    return At(node);
  for (VyrQelStNode* other : VyrTyped<VyrQelStNode>(linked))
    for (int k = 0; k < 3; ++k)
      centre[static_cast<std::size_t>(k)] += other->GetCoordinates()[k];
  for (double& c : centre)
    c /= linked.GetNumberOf();
  return centre;
}

Point Blend(const Point& target, const Point& position, double ratio)
{
  return {ratio * target[0] + (1.0 - ratio) * position[0], ratio * target[1] + (1.0 - ratio) * position[1],
          ratio * target[2] + (1.0 - ratio) * position[2]};
}
}  // namespace

void VyrQelStTessMesher::SmoothRing(const Ring& ring)
{
  // Nodes move at once, so later nodes and later passes average over positions already smoothed.
  // The distances are those of CollectRing and are not measured again.
  for (int pass = 0; pass < kSmoothingPasses; ++pass)
    for (const auto& [node, distance] : ring)
    {
      const Point target = NeighbourCentre(node);
      const Point position = At(node);
      std::vector<Point> candidates;
      // With a size of 4, a node 0.9 from the boundary may take any of the shorter steps, while
      // one at 1.0 makes the full move or none.
      if (distance < _size * kCloseToBoundary)
        for (double ratio : kRatios)
          candidates.push_back(Blend(target, position, ratio));
      else
        candidates.push_back(target);
      // The first candidate CheckNodeMove accepts is used; if it refuses them all, the node stays
      // where it is until the next pass.
      for (const Point& candidate : candidates)
      {
        double angle = 0.0;
        if (CheckNodeMove(node, candidate.data(), angle))
        {
          MoveNode(node, candidate.data());
          break;
        }
      }
    }
}

// The support's normal at a point, located as the nodes are.
bool VyrQelStTessMesher::SupportNormal(const Point& at, Point& normal)
{
  std::unique_ptr<VyrQelPointOnSupport> point(_partition->CreatePoint());
  if (!point)
    return false;
  // The coordinates have to be set before the point is located, and it has to be located before
  // its direction is evaluated. The normal may be used only when the result is true; otherwise
  // RepairOrientation skips the triangle.
  point->SetCoordinates(at.data());
  auto* flat = dynamic_cast<VyrQel2DPointOnSupport*>(point.get());
  if (flat && _triangleGrid)
    flat->LocateOnSupportFromGrid(_triangleGrid.get(), nullptr);
  else
    point->LocateOnSupport(nullptr, 0);
  return SUCCEEDED(point->EvalDirection(normal.data()));
}

// Flipped triangles around the ring are repaired by a merge, a swap or a move of their apex.
void VyrQelStTessMesher::RepairOrientation(const Ring& ring,
                                           const NodeSet& meshNodes)
{
  std::unordered_set<VyrQelStObject*> examined;
  NodeSet removed;
  int number = 0;
  for (const auto& [node, distance] : ring)
  {
    // The ring still lists nodes that an earlier repair has merged away, so these must be skipped
    // before they are used.
    if (meshNodes.count(node) || removed.count(node))
      continue;
    const std::vector<VyrQelStObject*> around = TrianglesAround(node, _partition);
    for (VyrQelStObject* triangle : around)
    {
      if (removed.count(node))
        break;
      // The list taken above goes stale as soon as a merge or a swap changes the mesh. A triangle
      // is therefore looked up among the present ones, by address alone, before it is read; the
      // examined set keeps triangles shared by ring nodes from being treated twice.
      const std::vector<VyrQelStObject*> now = TrianglesAround(node, _partition);
      if (std::find(now.begin(), now.end(), triangle) == now.end() || !examined.insert(triangle).second)
        continue;
      ++number;
      const std::vector<VyrQelStNode*> corners = NodesOf(triangle);
      if (corners.size() != 3)
        continue;
      Point centre = {0.0, 0.0, 0.0};
      for (VyrQelStNode* corner : corners)
        for (int k = 0; k < 3; ++k)
          centre[static_cast<std::size_t>(k)] += corner->GetCoordinates()[k] / 3.0;
      Point up{};
      if (!SupportNormal(centre, up))
        continue;
      Point own{};
      ComputeNormal(corners[0]->GetCoordinates(), corners[1]->GetCoordinates(), corners[2]->GetCoordinates(),
                    own.data());
      // A negative product means that the triangle faces against the support. Zero is left alone,
      // so a triangle without area is not treated as flipped.
      if (VyrMathVector(own.data()).Dot(up.data()) >= 0.0)
        continue;
      // The longest side (s, e) and the apex o across it.
      int longest = 0;
      double best = -1.0;
      for (int i = 0; i < 3; ++i)
      {
        const double side = VyrMathPoint(At(corners[static_cast<std::size_t>(i)]).data())
                                .DistanceTo(At(corners[static_cast<std::size_t>((i + 1) % 3)]).data());
        // With sides of 3, 5 and 4 in corner order, longest is 1: s and e are corners 1 and 2, and
        // the apex is corner 0.
        if (side > best)
        {
          best = side;
          longest = i;
        }
      }
      VyrQelStNode* s = corners[static_cast<std::size_t>(longest)];
      VyrQelStNode* e = corners[static_cast<std::size_t>((longest + 1) % 3)];
      VyrQelStNode* o = corners[static_cast<std::size_t>((longest + 2) % 3)];
      // A node of the boundary mesh belongs to the edges around: it is neither merged nor moved,
      // but a swap of the side across it leaves it in place and may still repair the triangle.
      const bool fixedApex = o->GetPartition() != _partition;
      if (VyrQelStVisu* visu = _studio->GetVisu())
        visu->ShowObject(o, kHighlight, 0, 0, 0);
      bool repaired = false;
      // With both ends of the long side on the border, the apex is merged into the nearer end, or
      // into the farther one if that is refused.
      if (meshNodes.count(s) && meshNodes.count(e))
      {
        const bool sNearer = VyrMathPoint(At(o).data()).DistanceTo(At(s).data()) <=
                             VyrMathPoint(At(o).data()).DistanceTo(At(e).data());
        for (VyrQelStNode* end : {sNearer ? s : e, sNearer ? e : s})
        {
          VyrQelStNode* inner = nullptr;
          // Once the first merge has succeeded the apex is gone from the mesh, so the second end
          // must not be tried.
          if (repaired || fixedApex || !CanMergeNodes(o, end, inner))
            continue;
          if (VyrQelStEdge* edge = EdgeBetween(o, end))
          {
            for (VyrQelStObject* face : FacesOf(edge))
              RemoveFromFaceGrid(face);
            VyrQelStObject::Remove(edge);
          }
          ReplaceNode(o, end);
          removed.insert(o);
          repaired = true;
        }
      }
      else if (VyrQelStEdge* edge = EdgeBetween(s, e); edge && edge->GetPartition() == _partition)
      {
        VyrQelStSwap swap(_studio, VyrQelStOperatorModeOptimization);
        swap.SetObject(edge);
        int done = 0;
        // A swap counts as a repair only if it was allowed, succeeded and reported that it was
        // done; otherwise the apex move below is still tried.
        if (swap.TopologicalStatus() > VyrQelStOpTopologicallyInvalid && SUCCEEDED(swap.Execute(done, nullptr)) && done)
          repaired = true;
      }
      if (!repaired && !fixedApex)
      {
        const Point target = NeighbourCentre(o);
        const Point position = At(o);
        for (double ratio : kRatios)
        {
          const Point candidate = Blend(target, position, ratio);
          double angle = 0.0;
          // The turned triangle is computed from the candidate position before anything moves. A
          // move that is allowed but leaves the triangle flipped or flat is passed over for the
          // next shorter one.
          const std::array<Point, 3> moved = Corners(triangle, o, &candidate);
          Point turned{};
          ComputeNormal(moved[0].data(), moved[1].data(), moved[2].data(), turned.data());
          if (CheckNodeMove(o, candidate.data(), angle) && VyrMathVector(turned.data()).Dot(up.data()) > 0.0)
          {
            MoveNode(o, candidate.data());
            repaired = true;
            break;
          }
        }
      }
      // A triangle that stays flipped is reported but does not fail the match. The number printed
      // is a running count of the triangles examined, not a tag.
      if (!repaired)
        Print("VyrQelStTessMesher::Not possible to correction orientation for face = %u \n", number);
    }
  }
}

// Returns 0 when the mesh matches the boundary and 2 when it does not but the plain copy is in
// place, either never altered or restored. A return of 1 means that something required was missing
// at the start or that the copy could not be restored.
int VyrQelStTessMesher::MatchMeshWithBoundary(VyrIQelBoundaryMesh* boundary)
{
  if (!boundary || !_partition || !_studio || !_studio->GetGeomSupport())
    return 1;
  const unsigned int tag = _partition->GetTag();
  const auto notPossible = [tag] {
    Print("VyrQelStTessMesher::MatchMeshWithBoundary is not possible: %u\n", tag);
    return 2;
  };
  if (!_wasEmpty || !_wholeFaces || _offsetFaces.GetNumberOf() != 0)
    return notPossible();

  VyrQelStListOfObjects faces(10);
  _partition->GetComposition(VyrQelStTypeFace, faces);
  int nbBoundary = 0;
  int* sizes = nullptr;
  boundary->GetContours(nbBoundary, sizes);
  std::vector<std::vector<VyrQelStNode*>> meshContours;
  if (ComputeContourGroups(_partition, faces, meshContours) != 0)
    return notPossible();
  std::size_t nbContourNodes = 0;
  for (const auto& contour : meshContours)
    nbContourNodes += contour.size();
  // Contours are paired one to one further down, so their numbers have to agree. Nothing has been
  // changed yet, and 2 can be returned without restoring anything.
  if ((meshContours.empty() && nbBoundary == 1 && sizes && sizes[0] == 2) || meshContours.empty() ||
      nbContourNodes == 0 || nbBoundary <= 0 || static_cast<int>(meshContours.size()) != nbBoundary)
    return notPossible();
  // The rollback rebuilds the grids from this geometry, so its absence has to be found before the
  // mesh is altered.
  if (!_partition->GetGeometry())
    return 1;

  int result = 0;
  {
    Matching work;
    for (const auto& nodes : meshContours)
    {
      work.mesh.push_back({nodes, ClosedCurve(nodes)});
      work.meshNodes.insert(nodes.begin(), nodes.end());
    }
    int nbNodes = 0;
    VyrQelStNode** nodes = nullptr;
    VyrQel2DPointOnSupport* points = nullptr;
    boundary->GetNodes(nbNodes, nodes, points);
    int nbIndices = 0;
    int* indices = nullptr;
    boundary->GetContourNodeIndices(nbIndices, indices);
    int first = 0;
    // The indices of all contours lie end to end, and first moves on by the size of the contour
    // just read, before c does. Sizes of 4 and 3 give indices 0 to 3, then 4 to 6.
    for (int c = 0; c < nbBoundary && result == 0; first += sizes[c], ++c)
    {
      Contour contour;
      for (int p = 0; p < sizes[c]; ++p)
      {
        // A missing index is treated like one out of range: the result becomes 2 and the mesh is
        // left untouched.
        const int index = indices && first + p < nbIndices ? indices[first + p] : -1;
        if (index < 0 || index >= nbNodes)
          result = 2;
        else
          contour.nodes.push_back(nodes[index]);
      }
      contour.curve = result == 0 ? ClosedCurve(contour.nodes) : nullptr;
      if (!contour.curve)
        result = 2;
      work.boundaryNodes.insert(contour.nodes.begin(), contour.nodes.end());
      work.boundary.push_back(contour);
    }
    for (const Contour& contour : work.mesh)
      if (!contour.curve)
        result = 2;

    // Each mesh contour goes with the boundary contour nearest to it by centre and first point.
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    std::vector<bool> used(work.boundary.size(), false);
    for (std::size_t i = 0; i < work.mesh.size() && result == 0; ++i)
    {
      double* xyz = nullptr;
      const int n = work.mesh[i].curve->GetCoordinates(xyz);
      double centreI[3] = {0.0, 0.0, 0.0};
      VyrQelMath::Barycenter(n, xyz, centreI);
      delete[] xyz;
      const Point start = At(work.mesh[i].nodes.front());
      std::size_t chosen = work.boundary.size();
      double best = 0.0;
      for (std::size_t j = 0; j < work.boundary.size(); ++j)
      {
        double* other = nullptr;
        const int m = work.boundary[j].curve->GetCoordinates(other);
        double centreJ[3] = {0.0, 0.0, 0.0};
        VyrQelMath::Barycenter(m, other, centreJ);
        delete[] other;
        double closest[3];
        double s = 0.0;
        double d = 0.0;
        work.boundary[j].curve->ClosestPoint(start.data(), closest, s, d);
        // The centres alone cannot tell an outline from a hole with the same centre. For circles
        // of radius 10 and 2, a start point on the small one scores 8 against the large circle and
        // 0 against its own.
        const double score = VyrMathPoint(centreI).DistanceTo(centreJ) + d;
        if (chosen == work.boundary.size() || score < best)
        {
          chosen = j;
          best = score;
        }
      }
      // Two mesh contours claiming the same boundary contour stop the match here, while the mesh
      // is still the plain copy.
      if (chosen == work.boundary.size() || used[chosen])
      {
        Print("VyrQelStTessMesher::MatchMeshWithBoundary: Inconsistent corresponding contour: %u\n", tag);
        result = 2;
        break;
      }
      used[chosen] = true;
      pairs.emplace_back(i, chosen);
    }

    const double scale = VyrTolerance::ConvertScaleCategoryToScale(_studio->GetGeomSupport()->GetScale());
    // From here on the mesh is altered, so a failure is recorded as 1, which asks for the rollback
    // below. After the first failure the remaining pairs are skipped.
    for (const auto& [i, j] : pairs)
      if (result == 0 && MatchContour(work.mesh[i].nodes, work.boundary[j].nodes, work.boundaryNodes, scale) != 0)
        result = 1;

    if (result == 0)
    {
      // The border now runs through the boundary nodes.
      work.meshNodes.clear();
      // MatchContour has replaced, inserted and dropped border nodes, so the set collected earlier
      // is out of date. The ring stages use it to tell which nodes must not move.
      for (const Contour& contour : work.mesh)
        work.meshNodes.insert(contour.nodes.begin(), contour.nodes.end());
      result = CheckManifold();
    }
    if (result == 0)
    {
      Ring ring;
      CollectRing(work.boundary, work.meshNodes, ring);
      SmoothRing(ring);
      RepairOrientation(ring, work.meshNodes);
    }
  }

  if (result == 0)
  {
    // The repairs may have removed edges and faces since CheckManifold, so the main domain is
    // extracted again before the state is set and read back.
    KeepMainDomain(_partition);
    _partition->SetMeshState(VyrQelStMeshToCompute);
    const int state = static_cast<int>(_partition->GetMeshState());
    if (state >= VyrQelStMeshMeshed)
    {
      Print("VyrQelStTessMesher::MatchMeshWithBoundary successful: %u\n", tag);
      return 0;
    }
    Print("VyrQelStTessMesher::MatchMeshWithBoundary: Invalid meshStaterc=%i : %u\n", state, tag);
    result = 1;
  }
  Print("VyrQelStTessMesher::MatchMeshWithBoundary failed rc=%i : %u\n", result, tag);
  // Result 1 means that the mesh may be half changed, whereas with 2 it is still the plain copy
  // and is left as it is.
  if (result == 1)
  {
    _partition->Empty(0);
    // The grids are created before the tessellation is copied again, and a failure of either
    // leaves the result at 1.
    if (CreateGrids(dynamic_cast<VyrQelTessSurface*>(_partition->GetGeometry())) == 0 && CopyTessellation() == 0)
    {
      result = 2;
      Print("VyrQelStTessMesher::MatchMeshWithBoundary rattrap done rc=%i : %u\n", result, tag);
    }
  }
  return result;
}
