// The front's holes: the inner loops that are small round or oblong holes get their contour nodes
// turned towards the nearest heavy boundary edge (aligned, or remeshed to an even count) and are
// handed to the mesh-flow optimiser, which imposes rings of quadrangles around them; and the
// front's glue to that optimiser.
#include "VyrQelF2DFront.h"

#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMathPlane.h"
#include "VyrMathVector.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelF2DFrontComp.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DHolesMeshFlowOptimizer.h"
#include "VyrQelF2DMesh.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelMath.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrQelStSubGeometry.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// Both ends are inclusive. The upper limit has a second use in FindNearest, where a loop of at
// most this many edges does not count as boundary unless it is the longest one.
constexpr int kMinHoleEdges = 4;
constexpr int kMaxHoleEdges = 24;
// The least ratio of the nearest to the farthest node distance from the centre for a regular hole:
// 9.2 against 10 gives 0.92 and passes, 8.9 against 10 does not.
constexpr double kRegularity = 0.9;
// The least ratio of the smallest to the largest node clearance at which the hole counts as
// standing evenly inside the boundary around it.
constexpr double kConcentric = 0.95;
constexpr double kRoomInSizes = 3.0;
// About the cosine of 45 degrees: a normal whose cosine with the mean axis is smaller leans away
// from it by more than that.
constexpr double kNonPlanar = 0.707;
constexpr int kMaxLayerSizes = 4;

// The switch is a local static, so it is constructed on the first call and not during the static
// initialisation of the program.
const VyrSwitch& NoAlignment()
{
  static const VyrSwitch noDrop4("VyrQelNoMeshFlowAroundHoleDrop4");
  return noDrop4;
}

// Does nothing without a trace object. Text beyond 511 characters is cut by vsnprintf, and the
// result is passed on through "%s" so that a percent sign inside it is not read as a format again.
void Trace(const char* format, ...)
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (!print)
    return;
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  print->TraPrint("%s", text);
}

// The point must not be null, and the node overload below likewise needs a node with a point; the
// callers test both beforehand.
VyrMathVector Position(const VyrQelPointOnSupport* point)
{
  const double* xyz = point->GetCoordinates();
  return VyrMathVector(xyz[0], xyz[1], xyz[2]);
}

VyrMathVector Position(const VyrQelF2DFrontNode* node) { return Position(node->Point); }

// The count ends the walk, because the edges of a loop are linked in a ring. Next is read after
// the visit, so a visitor may change the edge but must not delete it. A return inside a visitor
// skips that one edge only.
template <class Visit>
void ForEachEdge(VyrQelF2DFrontComp* component, Visit visit)
{
  VyrQelF2DFrontEdge* edge = component->FirstEdge;
  for (int i = 0; i < component->EdgeCount && edge; ++i, edge = edge->Next)
    visit(edge);
}

// The sizes of the component's boundary layers, four at most.
double LayerSum(const VyrQelF2DFrontComp* component)
{
  double sum = 0.0;
  for (int i = 0; i < std::min(component->LayerCount, kMaxLayerSizes); ++i)
    sum += component->LayerSizes[i];
  return sum;
}

// The studio's edge partition of the loop: the partition of the studio node of its first node.
VyrIQelStPartition* ContourOf(const VyrQelF2DFrontComp* component)
{
  // A missing link on the way gives null. The answer rests on the first node alone, so
  // OptimizeHoles still checks the dimension of the partition it gets.
  const VyrQelF2DFrontEdge* first = component->FirstEdge;
  const VyrQelF2DFrontNode* start = first ? first->Start : nullptr;
  const VyrQelStNode* node = start && start->Point ? start->Point->Node : nullptr;
  return node ? node->GetPartition() : nullptr;
}

// Whether the point is among the container's first points, its boundary points.
bool IsBoundaryPoint(const VyrQelF2DMesh& mesh, const VyrQelF2DPoint* point)
{
  // A linear walk that stops at the boundary count, so it has to run before the point is unlinked
  // or the count lowered.
  int index = 0;
  for (const VyrQelF2DPoint* p = mesh.FirstPoint; p && index < mesh.BoundaryPointCount; p = p->NextPoint, ++index)
    if (p == point)
      return true;
  return false;
}

// What the studio says of a contour.
struct HoleContour
{
  // OptimizeHoles clears the oblong flag again when the oblong pattern does not fit, and a free
  // hole is then treated as a circular one.
  bool free = false;
  bool circular = false;
  bool oblong = false;
  int pointCount = 0;
  double points[VyrQelExtIStPartition1D::kMaxOblongPoints][3] = {};
};

// The other partition that a contour bounds, when it bounds exactly two and one is `face`.
VyrIQelStPartition* OtherFace(VyrIQelStPartition* contour, VyrIQelStPartition* face)
{
  if (contour->GetNumberOfSons() != 2)
    return nullptr;
  unsigned int n = 0;
  VyrIQelStPartition** sons = contour->GetSons(n);
  if (!sons || n != 2)
    return nullptr;
  return sons[0] == face ? sons[1] : sons[1] == face ? sons[0] : nullptr;
}

// Whether another hole contour of the face carries a specification of its own.
bool AnotherHoleHasASpec(VyrIQelStPartition* face, VyrIQelStPartition* contour)
{
  // The contour itself and edges without an active specification are passed over before the hole
  // test is made.
  unsigned int n = 0;
  VyrIQelStPartition** fathers = face->GetFathers(n);
  for (unsigned int i = 0; fathers && i < n; ++i)
  {
    VyrIQelStPartition* edge = fathers[i];
    if (!edge || edge == contour || edge->GetDimension() != 1 || !edge->GetActiveSpec())
      continue;
    bool free = false;
    bool circular = false;
    if (VyrQelExtIStPartition1D::IsHoleContour(edge, free, circular, nullptr, nullptr, nullptr))
      return true;
  }
  return false;
}

// OptimizeHoles leaves such a contour alone, because turning or remeshing it would move or replace
// its nodes.
bool HasFrozenNode(VyrIQelStPartition* contour)
{
  VyrQelStListOfObjects nodes;
  contour->GetComposition(VyrQelStTypeNode, nodes);
  for (int i = 0; i < nodes.GetNumberOf(); ++i)
    if (nodes[i] && nodes[i]->IsFrozen())
      return true;
  return false;
}

// A failure to read the sub-geometries counts as having none.
bool HasShapedSubGeometry(VyrIQelStPartition* contour)
{
  VyrQelList<VyrQelStSubGeometry> subGeometries;
  if (FAILED(contour->GetSubGeometries(subGeometries)))
    return false;
  for (int i = 0; i < subGeometries.Size(); ++i)
    if (subGeometries[i] && subGeometries[i]->GetShapeId() > 1)
      return true;
  return false;
}

// The sign tells RemeshHoleContour whether the contour's nodes must be reversed to follow the
// front loop. A contour that is not among the face's fathers gets 1.
int OrientationIn(VyrIQelStPartition* face, VyrIQelStPartition* contour)
{
  unsigned int n = 0;
  VyrIQelStPartition** fathers = face->GetFathers(n);
  for (unsigned int i = 0; fathers && i < n; ++i)
    if (fathers[i] == contour)
      return face->GetFatherOrientation(i) < 0 ? -1 : 1;
  return 1;
}

// The point turned by half the angular step of the ring from the direction d, in the plane of d and c.
VyrMathVector Target(const VyrMathVector& centre, const VyrMathVector& d, const VyrMathVector& c, int edges)
{
  // The factors are the cosine and sine of 180 degrees divided by the edge count: 45 degrees for 4
  // edges, 22.5 for 8, 15 for 12 and 9 for 20. The odd counts 5, 13 and 21 use the angle of the
  // count one below, since RemeshHoleContour drops one edge from them. Other counts take d
  // unturned. The result keeps the length of d when c is perpendicular to d and as long.
  switch (edges)
  {
  case 4:
  case 5:
    return centre + (d + c) * 0.7071067811865475;
  case 8:
    return centre + d * 0.9238795325112868 + c * 0.3826834323650898;
  case 12:
  case 13:
    return centre + d * 0.9659258262890682 + c * 0.25881904510252;
  case 20:
  case 21:
    return centre + d * 0.9876883405951377 + c * 0.15643446504023;
  default:
    return centre + d;
  }
}

// The nearest heavy edge of the boundary to a hole.
struct Nearest
{
  // All distances here are squared. The closest component and the component of the heavy edge may
  // differ, since the first goes by distance alone and the second by weight. A null heavy edge
  // means that no usable edge was found.
  VyrQelF2DFrontComp* closest = nullptr;
  double closestDistance = std::numeric_limits<double>::max();
  double minimum = std::numeric_limits<double>::max();  // over the hole nodes of their nearest squared distance
  double maximum = 0.0;
  VyrQelF2DFrontEdge* heavy = nullptr;
  VyrQelF2DFrontNode* holeNode = nullptr;
  double weight = -1.0;
};

// Measures each node of the hole against the edges of the other components and gathers three
// results in one pass: the closest component, the spread of the node clearances and the edge of
// greatest weight with the hole node that saw it.
Nearest FindNearest(VyrQelF2DFront& front, VyrQelF2DFrontComp* hole, VyrQelF2DFrontComp* longest)
{
  Nearest found;
  ForEachEdge(hole, [&](VyrQelF2DFrontEdge* holeEdge) {
    VyrQelF2DFrontNode* node = holeEdge->Start;
    if (!node || !node->Point)
      return;
    double point[3];
    Position(node).GetCoord(point);
    double nodeNearest = std::numeric_limits<double>::max();
    for (VyrQelF2DFrontComp* other = front.FirstComp; other; other = other->Next)
    {
      // Small loops are left out, so one hole is not aligned to another. An outer boundary of 20
      // edges still counts when it is the longest component.
      if (other == hole || (other->EdgeCount <= kMaxHoleEdges && other != longest))
        continue;
      ForEachEdge(other, [&](VyrQelF2DFrontEdge* edge) {
        if (!edge->Start || !edge->End || !edge->Start->Point || !edge->End->Point)
          return;
        double a[3];
        double b[3];
        double foot[3];
        double t = 0.0;
        double u = 0.0;
        double squared = 0.0;
        Position(edge->Start).GetCoord(a);
        Position(edge->End).GetCoord(b);
        VyrQelMath::ProjectPointOnSegment(a, b, point, 0.0, t, u, foot, squared);
        if (squared < found.closestDistance)
        {
          found.closestDistance = squared;
          found.closest = other;
        }
        nodeNearest = std::min(nodeNearest, squared);
        // A node without a positive size is measured with size 1, which avoids a division by zero
        // below.
        const double size = node->Point->Size > 0.0f ? node->Point->Size : 1.0;
        const double group = edge->PriorityGroup > 0 ? edge->PriorityGroup : 1;
        // The distance counts in node sizes, at least one, and the priority group divides the
        // result. With size 10, an edge 30 away in group 2 weighs 1/3/2 = 0.167, while one 50 away
        // in group 1 weighs 0.2 and wins. Within one size only the group matters, and on a tie the
        // edge found first stays.
        const double weight = (1.0 / std::max(1.0, std::sqrt(squared) / size)) / group;
        if (weight > found.weight)
        {
          found.weight = weight;
          found.heavy = edge;
          found.holeNode = node;
        }
      });
    }
    // A node that met no edge is kept out, or it would raise the maximum to the largest double.
    if (nodeNearest < std::numeric_limits<double>::max())
    {
      found.minimum = std::min(found.minimum, nodeNearest);
      found.maximum = std::max(found.maximum, nodeNearest);
    }
  });
  return found;
}
}  // namespace

// Has to run before OptimizeHoles if holes are to be handed over, because that method skips the
// hand-over without an optimiser. A new call replaces the previous optimiser and the descriptors
// in it.
int VyrQelF2DFront::CreateHolesOptimizer(VyrQelExtIStPartition* face, VyrQelF2DMesh* mesh, VyrQelF2DGrid* grid)
{
  HolesOptimizer = std::make_unique<VyrQelF2DHolesMeshFlowOptimizer>();
  HolesOptimizer->Init(dynamic_cast<VyrQelExtIStPartition2D*>(face), this, mesh, grid);
  return 0;
}

int VyrQelF2DFront::ApplyHolesOptimizer(VyrQelExtIStPartition* face, VyrQelF2DMesh* mesh, VyrQelF2DGrid* grid,
                                        double, std::int32_t level, int& selectAgain)
{
  selectAgain = 0;
  if (!face || !mesh || !grid || !FirstComp || !HolesOptimizer)
    return 1;
  // The imposed elements are computed once per front. A current level of 0 accepts whatever level
  // is asked for; otherwise the two must agree.
  if (OptimizerApplied || (CurrentLevel != 0 && CurrentLevel != level))
    return 0;
  HolesOptimizer->ComputeImposedElements(selectAgain);
  OptimizerApplied = 1;
  return 0;
}

// Compares the surface normal at each node with the normal of the mean plane through the nodes.
// The component is non-planar when more than half of the nodes lean by over 45 degrees. If no mean
// plane can be found it counts as planar.
bool VyrQelF2DFront::IsNonPlanarComp(VyrQelF2DFrontComp* component) const
{
  if (!component || component->EdgeCount <= 0)
    return false;
  std::vector<double> points;
  std::vector<const VyrQelF2DPoint*> starts;
  ForEachEdge(component, [&](VyrQelF2DFrontEdge* edge) {
    if (!edge->Start || !edge->Start->Point)
      return;
    const double* xyz = edge->Start->Point->GetCoordinates();
    points.insert(points.end(), xyz, xyz + 3);
    starts.push_back(edge->Start->Point);
  });
  VyrMathPlane plane;
  if (FAILED(VyrQelMath::ComputeMeanPlane(static_cast<int>(starts.size()), points.data(), nullptr, plane, nullptr)))
    return false;
  const VyrMathVector& axis = plane.GetNormal();
  const double norm = axis.Norm();
  if (norm <= DBL_EPSILON)
    return false;
  int leaning = 0;
  for (const VyrQelF2DPoint* point : starts)
  {
    const VyrMathVector normal(point->Normal[0], point->Normal[1], point->Normal[2]);
    // The absolute value makes the sense of either normal irrelevant. Only the axis is divided by
    // its length, so the point normals are taken as unit vectors.
    if (std::fabs(normal * axis) / norm < kNonPlanar)
      ++leaning;
  }
  // The half is an integer division: of 8 nodes, 5 must lean, and 4 are not enough.
  return leaning > static_cast<int>(starts.size()) / 2;
}

// Filters the loops, computes a target for each remaining hole, turns its nodes through
// RemeshHoleContour and registers it with the optimiser. With a mesh size of 0 the nodes are still
// aligned, but no oblong pattern is tried and nothing is registered. A hole that fails a test is
// passed over and the loop goes on.
int VyrQelF2DFront::OptimizeHoles(VyrQelExtIStPartition* face, VyrQelF2DMesh* mesh, VyrQelF2DGrid* grid,
                                  double meshSize)
{
  if (!face || !mesh || !grid)
    return 1;
  VyrIQelStudio* studio = face->GetStudio();
  if (!studio || !FirstComp)
    return 1;
  VyrQelF2DFrontComp* longest = LongestComp();
  if (!longest)
    return 1;
  double size = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  studio->GetMeshSizes(size, minSize, maxSize);
  const bool simplexOnly = studio->IsSimplexOnly() != 0;
  const bool noAlignment = NoAlignment().IsOn();
  const unsigned int faceTag = face->GetTag();

  // The first component is never treated as a hole.
  for (VyrQelF2DFrontComp* component = FirstComp->Next; component; component = component->Next)
  {
    VyrIQelStPartition* contour = ContourOf(component);
    // Only an edge partition without fathers passes, that is a closed curve with no bounding
    // vertex. AlignHoleContour relies on this when it moves nodes round past the end of the curve.
    if (!contour || contour->GetDimension() != 1 || contour->GetNumberOfFathers() != 0)
      continue;
    HoleContour hole;
    if (!VyrQelExtIStPartition1D::IsHoleContour(contour, hole.free, hole.circular, &hole.oblong, &hole.pointCount,
                                                hole.points))
      continue;
    const int edges = component->EdgeCount;

    // A hole inside the face, between it and another face, only when nothing else decides its mesh.
    if (!hole.free)
    {
      if (noAlignment)
        continue;
      VyrIQelStPartition* other = OtherFace(contour, face);
      // The contour is shared, so its nodes also belong to the face on the other side. It is
      // touched only if its edge count is even and within the limit, and no other hole of that
      // face has a specification.
      if (edges % 2 != 0 || edges > kMaxHoleEdges || !(hole.circular || hole.oblong) || component == longest ||
          !other || other->GetDimension() != 2 || AnotherHoleHasASpec(other, contour))
        continue;
      Trace("VyrQelF2DFront::OptimizeHoles: Composante interne non bord libre with %i edges for partition=%u\n",
            edges, faceTag);
    }

    // An oblong hole takes its anchors and ring from the oblong pattern.
    VyrQelF2DFrontEdge* anchors[2] = {nullptr, nullptr};
    int ringParameter = -1;
    if (hole.oblong && meshSize > 0.0)
    {
      Trace("VyrQelF2DFront::OptimizeHoles: Oblong Hole with %i edges for partition=%u\n", edges, faceTag);
      int drop = -1;
      const HRESULT analysed = AnalyseOblongHole(component, hole.pointCount, &hole.points[0][0], size, minSize,
                                                 anchors, ringParameter, drop);
      // Any code but S_OK, other success codes included, rejects the pattern. The anchors and the
      // ring are reset so that nothing of it reaches the descriptor; a free hole goes on as a
      // circular one, an inner one is dropped.
      if (analysed != S_OK)
      {
        Trace("VyrQelF2DFront::OptimizeHoles: Oblong Hole with %i edges not optimizable (ier=%i) for "
              "partition=%u\n",
              edges, static_cast<int>(analysed), faceTag);
        hole.oblong = false;
        anchors[0] = anchors[1] = nullptr;
        ringParameter = -1;
        if (!hole.free)
          continue;
      }
    }

    if (edges < kMinHoleEdges || edges > kMaxHoleEdges || IsNonPlanarComp(component) || contour->IsFrozen())
      continue;
    // An odd count would have to be remeshed with one edge fewer, so a contour with its own
    // specification keeps its mesh. An even count goes on.
    if (VyrIQelStSpec* spec = contour->GetActiveSpec(); spec && edges % 2 != 0)
    {
      if (meshSize > 0.0)
      {
        const VyrBaseUnknown* implementation = spec->GetImpl();
        Trace("VyrQelF2DFront::OptimizeHoles: Hole=%u with spec=%s with odd number of edges =%i \n", faceTag,
              implementation ? implementation->IsA() : "", edges);
      }
      continue;
    }
    if (HasShapedSubGeometry(contour) || HasFrozenNode(contour))
      continue;

    // The centre and radius of the hole, and whether its nodes stand regularly around it.
    VyrMathVector centre(0.0, 0.0, 0.0);
    int count = 0;
    ForEachEdge(component, [&](VyrQelF2DFrontEdge* edge) {
      if (edge->Start && edge->Start->Point)
      {
        centre = centre + Position(edge->Start);
        ++count;
      }
    });
    if (count == 0)
      continue;
    centre = centre * (1.0 / count);
    // The radius is taken from the first node alone. That node and its point exist, because
    // ContourOf found the contour through them.
    const double radius = (centre - Position(component->FirstEdge->Start)).Norm();
    bool regular = false;
    if (hole.free)
    {
      double nearest = std::numeric_limits<double>::max();
      double farthest = 0.0;
      ForEachEdge(component, [&](VyrQelF2DFrontEdge* edge) {
        if (!edge->Start || !edge->Start->Point)
          return;
        const double distance = (Position(edge->Start) - centre).Norm();
        nearest = std::min(nearest, distance);
        farthest = std::max(farthest, distance);
      });
      // The first test guards the division when all nodes coincide. A hole that is not free stays
      // irregular and is later registered as the other circular kind.
      regular = farthest > DBL_EPSILON && nearest / farthest > kRegularity;
    }

    const Nearest near = FindNearest(*this, component, longest);
    // Without a boundary edge to face, the method ends here and the components after this one are
    // not visited.
    if (!near.heavy)
      return 1;

    // Room for the ring between the hole and the boundary around it.
    const double dmin = std::sqrt(near.minimum);
    const double dmax = std::sqrt(near.maximum);
    // Applies to a hole alone with one other component and nearly even clearance. With clearances
    // from 9.7 to 10, layers of 2 and 3 and a mesh size of 2, the ratio is 0.97 and 5 remains,
    // less than the 6 required, so the hole is left as it is.
    if (meshSize > 0.0 && CompCount == 2 && dmax > DBL_EPSILON && dmin / dmax > kConcentric &&
        dmax - LayerSum(component) - (near.closest ? LayerSum(near.closest) : 0.0) < kRoomInSizes * meshSize)
      continue;

    // The node that faces the heavy edge: half an angular step off its direction.
    const VyrMathVector along = Position(near.heavy->End) - Position(near.heavy->Start);
    const double length = along.Norm();
    const VyrQelF2DPoint* facing = near.holeNode->Point;
    // The direction of the heavy edge, scaled to the radius so that the target lies on the circle
    // of the hole. An edge of no length gives a zero vector, and the target is then the centre.
    const VyrMathVector d = length > DBL_EPSILON ? along * (radius / length) : VyrMathVector(0.0, 0.0, 0.0);
    const VyrMathVector normal(facing->Normal[0], facing->Normal[1], facing->Normal[2]);
    double target[3];
    // The cross product with the surface normal gives the second axis, perpendicular to d. For 8
    // edges and radius 10 the target lies 9.24 along the edge direction and 3.83 across it.
    Target(centre, d, normal ^ d, edges).GetCoord(target);

    VyrQelStNode* startNode = nullptr;
    // Oblong holes keep their nodes, since their start comes from the anchors. A contour that the
    // feature recognition knows as a hole also keeps its nodes, and startNode stays null.
    if (!hole.oblong)
    {
      bool known = false;
      if (VyrIQelFeatureRecognitionServices* services = studio->GetFeatureRecognitionServices())
      {
        VyrRawCollint tags;
        tags.Append(static_cast<int>(contour->GetTag()));
        bool recognised = false;
        known = SUCCEEDED(services->IsHoleContour(tags, recognised)) && recognised;
      }
      if (!known &&
          RemeshHoleContour(dynamic_cast<VyrQelExtIStPartition*>(contour), OrientationIn(face, contour), component,
                            mesh, grid, target, startNode) != 0)
        continue;
    }

    // The hole goes to the optimiser, starting at the node that faces the boundary.
    if (meshSize > 0.0 && component->EdgeCount % 2 == 0 && near.closest && !simplexOnly && HolesOptimizer)
    {
      // The count is read again from the component, and so is the first edge, because remeshing an
      // odd loop removes one edge and replaces the first.
      VyrQelF2DFrontEdge* start = component->FirstEdge;
      if (startNode)
        ForEachEdge(component, [&](VyrQelF2DFrontEdge* edge) {
          // The comparison with the first edge keeps the first match. Without a match the
          // descriptor starts at the first edge.
          if (start == component->FirstEdge && edge->Start && edge->Start->Point &&
              edge->Start->Point->Node == startNode)
            start = edge;
        });
      const int kind = hole.oblong ? VyrQelF2DOblongHoleKind
                                   : (regular ? VyrQelF2DRegularCircularHole : VyrQelF2DOtherCircularHole);
      HolesOptimizer->AddHoleDescriptor(component, start, kind, LayerSum(component), anchors[0], anchors[1],
                                        ringParameter);
      Trace("VyrQelF2DFront::OptimizeHoles: IsValidForMeshFlow for hole (nbEdges=%i), type=%s, partition=%u\n",
            component->EdgeCount, hole.oblong ? "Oblong" : "Circular", faceTag);
    }
  }
  return 0;
}

// Works in three stages: the studio contour gets its new nodes, an odd front loop is shortened by
// one edge to match, and the front nodes and edges take over the new positions. The caller
// registers the hole only on a return of 0.
int VyrQelF2DFront::RemeshHoleContour(VyrQelExtIStPartition* contour, int orientation,
                                      VyrQelF2DFrontComp* component, VyrQelF2DMesh* mesh, VyrQelF2DGrid* grid,
                                      const double target[3], VyrQelStNode*& startNode)
{
  startNode = nullptr;
  if (!contour || contour->GetDimension() != 1 || !component || !mesh || !grid || !component->FirstEdge)
    return 1;
  const int edges = component->EdgeCount;
  const bool odd = edges % 2 != 0;

  // An even contour only turns its nodes; otherwise it is meshed again from a node at the target.
  if (NoAlignment().IsOn() || odd || AlignHoleContour(contour, target, startNode) != 0)
  {
    // Reached at once for an odd loop or with alignment switched off, and otherwise when the
    // alignment failed. The old mesh is emptied first; a reference point of the contour takes
    // precedence over the target as the place of the first node.
    startNode = nullptr;
    contour->Empty(0);
    VyrQelStNode* created = nullptr;
    if (VyrQelPointOnSupport* reference = contour->GetReferencePoint())
      contour->CreateNode(reference, created);
    else if (VyrQelPointOnSupport* work = contour->GetWorkPoint())
    {
      work->SetCoordinates(target);
      work->LocateOnSupport(nullptr, 0);
      contour->CreateNode(work, created);
    }
    if (!created)
      return 1;
    startNode = created;
    VyrQelStIsoDistribution distribution;
    // A loop of 13 edges is meshed with 12, since the optimiser is given only even loops.
    distribution.NbEdges = odd ? edges - 1 : edges;
    if (FAILED(VyrQelStMesher1D::Mesh(contour, distribution, 0)))
      return 1;
  }

  if (VyrIQelStSpec* spec = contour->GetActiveSpec())
  {
    spec->OffsetBoundaryMesh(nullptr);
    spec->SetState(VyrQelStSpecMeshed);
  }
  int projected = 0;
  contour->ProjectOnSupport(projected);
  contour->SetTopoOptimizable(0, 0);
  VyrQelStListOfObjects nodes;
  contour->GetComposition(VyrQelStTypeNode, nodes);
  // The nodes are paired with the front edges by index further down, so they must run in the
  // direction of the loop.
  if (orientation < 0)
    nodes.Invert();

  // An odd loop meshed with one edge fewer loses its first edge and that edge's start node.
  if (odd && nodes.GetNumberOf() == edges - 1)
  {
    VyrQelF2DFrontEdge* first = component->FirstEdge;
    VyrQelF2DFrontEdge* previous = first->Previous;
    VyrQelF2DFrontEdge* next = first->Next;
    VyrQelF2DFrontNode* gone = first->Start;
    VyrQelF2DFrontNode* end = first->End;
    // Both edges leave the grid while they still have their old ends. The previous edge is then
    // stretched over the gap, and the last pass of this method puts it back with its new geometry.
    grid->RemoveEdge(previous);
    grid->RemoveEdge(first);
    component->StaleRanks();
    previous->End = end;
    previous->Next = next;
    next->Previous = previous;
    end->Incoming = previous;
    component->FirstEdge = next;
    // Three counters follow the removal: the edges of the component, those of the counted priority
    // group, and the edges of the whole front.
    --component->EdgeCount;
    if (CountedGroup != 0 && first->PriorityGroup == CountedGroup)
      --component->CountedGroupEdges;
    --EdgeCount;
    delete first;
    if (gone)
    {
      // The optimiser, the grid and the front must all let go of the node before it is deleted, or
      // they would keep a dangling pointer.
      if (HolesOptimizer)
        HolesOptimizer->RemoveImposedElementsOfNode(gone);
      grid->RemoveNode(gone);
      RemoveNode(gone);
      // The boundary test walks the mesh's point list, so it comes before the point is unlinked,
      // and the point is deleted last.
      if (VyrQelF2DPoint* point = gone->Point)
      {
        // The container's first points are its boundary points, and only those after them get
        // new studio nodes when the mesh is written: a boundary point that goes lowers their count.
        if (IsBoundaryPoint(*mesh, point))
          --mesh->BoundaryPointCount;
        mesh->RemovePoint(point);
        delete point;
      }
      gone->Point = nullptr;
      delete gone;
    }
  }

  // The loop's nodes take the contour's nodes in order.
  int i = 0;
  // The index advances even for an edge that is skipped, which keeps the later pairs in step.
  ForEachEdge(component, [&](VyrQelF2DFrontEdge* edge) {
    auto* studioNode = static_cast<VyrQelStNode*>(nodes[i++]);
    VyrQelF2DFrontNode* node = edge->Start;
    if (!studioNode || !node || !node->Point)
      return;
    // The node leaves the grid before its point moves and returns once position and normal are up
    // to date, so that the grid files it under the new place.
    grid->RemoveNode(node);
    VyrQelF2DPoint* point = node->Point;
    point->Node = studioNode;
    if (const VyrQelPointOnSupport* position = studioNode->GetPosition())
      point->Copy(position);
    point->LocateOnSupport(nullptr, 0);
    point->UpdateNormal();
    grid->InsertNode(node);
  });
  // A separate pass, because an angle depends on both neighbours and these must have moved
  // already. The two angles add up to 360: a front angle of 210 leaves 150 covered. With boundary
  // layers, the node size follows from the angle and the first layer.
  ForEachEdge(component, [&](VyrQelF2DFrontEdge* edge) {
    VyrQelF2DFrontNode* node = edge->Start;
    if (!node || !node->Incoming || !node->Outgoing)
      return;
    node->CoveredAngle = 0.0;
    node->FrontAngle = VyrQelF2DFrontNode::ComputeAngle(node, node->Outgoing->End, node->Incoming->Start);
    node->CoveredAngle = 360.0 - node->FrontAngle;
    if (component->LayerCount > 0)
      node->Point->Size =
          static_cast<float>(VyrQelMath::HeightToLength(node->FrontAngle) * component->LayerSizes[0]);
  });
  // Edge geometry comes last, when both ends of each edge are final; each edge is taken out of the
  // grid before it changes.
  ForEachEdge(component, [&](VyrQelF2DFrontEdge* edge) {
    grid->RemoveEdge(edge);
    edge->UpdateGeometry();
    grid->InsertEdge(edge);
  });
  return 0;
}

// Keeps the studio nodes and their number and only changes their positions. A return of 1 makes
// RemeshHoleContour mesh the contour anew.
int VyrQelF2DFront::AlignHoleContour(VyrQelExtIStPartition* contour, const double target[3],
                                     VyrQelStNode*& studioNode)
{
  studioNode = nullptr;
  auto* edge = dynamic_cast<VyrQelExtIStPartition1D*>(contour);
  VyrQelTessCurve* curve = edge ? edge->GetCurve() : nullptr;
  if (!curve || curve->GetNumberOfPoints() < 2 || !curve->GetAbscissa())
    return 1;
  // The last abscissa of the tessellation is the length of the whole curve.
  const double length = curve->GetAbscissa()[curve->GetNumberOfPoints() - 1];
  VyrQelStListOfObjects nodes;
  contour->GetComposition(VyrQelStTypeNode, nodes);
  const int count = nodes.GetNumberOf();
  if (count == 0 || length <= 0.0)
    return 1;

  // The node nearest to the target moves along the closed curve by the shortest way there.
  int nearest = -1;
  double best = std::numeric_limits<double>::max();
  for (int i = 0; i < count; ++i)
  {
    double centre[3];
    nodes[i]->GetCenter(centre);
    const double squared = (VyrMathVector(centre[0], centre[1], centre[2]) -
                            VyrMathVector(target[0], target[1], target[2]))
                               .SquareNorm();
    if (squared < best)
    {
      // The strict comparison keeps the first of several equally near nodes.
      best = squared;
      nearest = i;
    }
  }
  auto* moved = static_cast<VyrQelStNode*>(nodes[nearest]);
  double centre[3];
  moved->GetCenter(centre);
  double closest[3];
  double s1 = 0.0;
  double s2 = 0.0;
  double distance = 0.0;
  curve->ClosestPoint(centre, closest, s1, distance);
  curve->ClosestPoint(target, closest, s2, distance);
  const double gap = std::fabs(s1 - s2);
  // On a closed curve there are two ways round, and the shorter one is taken. With length 100,
  // going from 95 to 5 gives a gap of 90, so the shift is 10 and stays positive; from 30 to 20 it
  // becomes -10.
  double shift = gap < length - gap ? gap : length - gap;
  // Towards smaller abscissas the shift is negative.
  if ((gap < length - gap) == (s2 < s1))
    shift = -shift;
  // Brings the abscissa back into the range from 0 to the length: 95 + 10 becomes 5, and 5 - 10
  // becomes -5 and then 95.
  double s = std::fmod(s1 + shift, length);
  if (s < 0.0)
    s += length;
  int segment = 0;
  double xyz[3];
  curve->GetCoorOnTess(s, segment, xyz);
  VyrQelPointOnSupport* work = contour->GetWorkPoint();
  if (!work)
    return 1;
  work->SetCoordinates(xyz);
  work->LocateOnSupport(nullptr, 0);
  moved->SetPosition(work);

  // A fresh isometric distribution from the moved node round to it again.
  VyrQelStMesher1D mesher;
  // The same node at both ends makes the distribution go once round the loop, where the number of
  // edges equals the number of nodes.
  VyrQelStNode* limits[2] = {moved, moved};
  VyrQelStIsoDistribution distribution;
  distribution.NbEdges = count;
  if (FAILED(mesher.SetSupport(contour)) || FAILED(mesher.SetLimits(limits)) ||
      FAILED(mesher.Compute(distribution)))
    return 1;
  int n = 0;
  VyrQelPointOnSupport** points = nullptr;
  if (FAILED(mesher.GetComputedPoints(n, points)) || !points)
    return 1;
  // Frees the array of pointers on each way out, but not the points it refers to.
  const std::unique_ptr<VyrQelPointOnSupport*[]> owned(points);
  // Index 0 is the moved node itself and is skipped. The others wrap round the list: with 8 nodes
  // and the moved one at 6, the computed points 1, 2 and 7 go to nodes 7, 0 and 5.
  for (int k = 1; k < count && k < n; ++k)
    if (points[k])
      if (VyrQelStObject* node = nodes[(nearest + k) % count])
        node->SetPosition(points[k]);
  // Set only after everything succeeded, so on failure the caller gets null.
  studioNode = moved;
  return 0;
}
