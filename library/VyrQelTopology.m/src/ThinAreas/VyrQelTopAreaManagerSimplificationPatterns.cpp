// Two preparations of the topology before its thin areas are simplified: the corner patches of
// subdivided blends of a solid merged into one domain, and the single closed edge of tiny one-edge
// domains inactivated.
#include "VyrQelTopAreaManagerSimplification.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTimer.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <array>
#include <numbers>
#include <vector>

namespace
{
// An upper bound on the tangency angle in the specifications: above it, InactivatePatterns does
// nothing.
constexpr double kNoTangentMerge = 1e-6;               // radians: the topology merges no tangent edges
constexpr double kTangencyLimit = std::numbers::pi / 180.0;
constexpr double kInversionRatio = 5.0;                // of the topology size
constexpr double kFoldLimit = 170.0;                   // degrees at the far end of a patch edge
constexpr double kPlaneTolerance = 0.001;
constexpr int kIterations = 3;
// Lowest and highest number of contour edges for each iteration. The first two accept four-sided
// domains only; the last also takes five-sided ones.
constexpr int kContourBounds[kIterations][2] = {{4, 4}, {4, 4}, {4, 5}};
constexpr double kSmallPerimeterRatio = 4.0;           // of the simplification size
constexpr double kSharpFold = 80.0;                    // degrees: a sharper edge is kept
constexpr int kFullyActive = 0x1 | 0x2;
constexpr double kToDegrees = 180.0 / std::numbers::pi;

VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// A null list contains nothing, so callers may leave out their list of exclusions.
bool Contains(const VyrQelListOfTopologicalObject* list, const VyrQelTopologicalObject* object)
{
  return list && list->Contains(object);
}

// The single active contour of a domain, or null.
VyrQelTopDomainContour* SingleActiveContour(const VyrQelTopDomain* domain)
{
  // Inactive contours stay in the domain's indexing, so the active one has to be searched for and
  // need not be at index 0. A domain with an active outer contour and an active hole counts two
  // and gives null.
  if (domain->GetNumberOfActiveContour() != 1)
    return nullptr;
  for (int i = 0; i < domain->GetNumberOfContour(); ++i)
    if (VyrQelTopDomainContour* contour = domain->GetDomainContour(i); contour && contour->IsActive())
      return contour;
  return nullptr;
}

// The vertex where the three patches meet and the three edges leaving it. The pointers are
// borrowed from the topology.
struct Pattern
{
  VyrQelTopVertex* vertex;
  std::array<VyrQelTopEdge*, 3> edges;
};

// The search of a corner patch at one vertex, for the contour bounds of an iteration.
class PatternSearch
{
public:
  // The skip list may be null; it is kept by pointer and must outlive the search.
  PatternSearch(const VyrQelListOfTopologicalObject* skip, int lowest, int highest, double inversion)
      : _Skip(skip), _Lowest(lowest), _Highest(highest), _Inversion(inversion)
  {}

  // Accepts a vertex with exactly three edges, each passing Accepts, surrounded by exactly three
  // faces of which none is planar. The pattern is written while the tests run, so its content
  // counts only when the answer is true.
  bool Find(VyrQelTopVertex* vertex, Pattern& pattern) const
  {
    // Both status bits are required; a vertex with only one of them is refused.
    if ((vertex->GetStatus() & kFullyActive) != kFullyActive || !vertex->IsVertexType(0))
      return false;
    VyrQelListOfTopologicalObject edges;
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 3, 0);
    if (edges.Size() != 3)
      return false;
    VyrQelListOfTopologicalObject faces;
    std::vector<VyrQelTopVertex*> farEnds;
    pattern.vertex = vertex;
    for (int i = 0; i < 3; ++i)
    {
      auto* edge = static_cast<VyrQelTopEdge*>(edges.GetAt(i));
      if (!Accepts(vertex, edge, farEnds, faces))
        return false;
      pattern.edges[static_cast<std::size_t>(i)] = edge;
    }
    // Each edge brings the face of the domain on either side, six entries in all. Three domains
    // closed around the vertex appear twice each, which leaves 3; any other count means that the
    // patches do not form a corner.
    faces.RemoveDuplicate();
    if (faces.Size() != 3)
      return false;
    for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
      if (face->IsPlane(kPlaneTolerance))
        return false;
    for (VyrQelTopEdge* edge : pattern.edges)
      if (edge->IsCurvatureInverted(_Inversion) > 0)
        return false;
    return true;
  }

private:
  // Tests one edge of the star. It also adds to farEnds and faces, which carry over from one edge
  // to the next and let Find compare the three together.
  bool Accepts(VyrQelTopVertex* vertex, VyrQelTopEdge* edge, std::vector<VyrQelTopVertex*>& farEnds,
               VyrQelListOfTopologicalObject& faces) const
  {
    if (!edge || !edge->IsEdgeType(1))
      return false;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!start || !end || (start != vertex && end != vertex))
      return false;
    VyrQelTopVertex* far = start == vertex ? end : start;
    // The three edges must end at different vertices. This also turns down a closed edge at its
    // second appearance, and two edges that join the same pair of vertices.
    if (!far || std::find(farEnds.begin(), farEnds.end(), far) != farEnds.end())
      return false;
    farEnds.push_back(far);

    VyrQelListOfTopologicalObject domains;
    edge->GetConnected(VyrQelTopologicalDimension::Domain, domains, 1, 0);
    // The edge has to separate two different domains, since its inactivation is meant to merge
    // them.
    if (domains.Size() != 2)
      return false;
    VyrQelListOfTopologicalObject continuing;
    for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(domains))
    {
      if (!domain || Contains(_Skip, domain))
        return false;
      VyrQelTopDomainContour* contour = SingleActiveContour(domain);
      const int size = contour ? contour->GetNumberOfComponents() : 0;
      // Besides the number of sides, each domain must hold a single face; that face stands for the
      // domain in the count made by Find.
      if (!contour || size < _Lowest || size > _Highest || domain->GetNumberOfFaces(1) != 1)
        return false;
      faces.Append(domain->GetFaces().GetAt(0));
      for (int i = 0; i < size; ++i)
      {
        VyrQelTopEdge* other = contour->GetEdgeAt(i);
        if (!other || other == edge)
          continue;
        VyrQelTopVertex* a = nullptr;
        VyrQelTopVertex* b = nullptr;
        other->GetCurrentVertices(a, b);
        // Collects the edges by which the two contours go on beyond the far end. Each domain
        // normally gives one, so two in total form the line that the pattern edge runs into.
        if (a == far || b == far)
          continuing.Append(other);
      }
    }
    if (continuing.Size() != 2)
      return false;
    const double between = edge->GetAngleBetweenFaces();
    // The angle is in radians here, and the faces must join within one degree, about 0.01745. A
    // negative angle refuses the edge.
    if (between < 0.0 || between > kTangencyLimit)
      return false;
    const double fold = far->GetAngle(static_cast<VyrQelTopEdge*>(continuing.GetAt(0)),
                                      static_cast<VyrQelTopEdge*>(continuing.GetAt(1)), -1.0, 0, 0, 0) *
                        kToDegrees;
    // The two continuing edges must run nearly straight through the far end, so that the vertex
    // can go once the pattern edge is gone. A fold of 175 degrees passes and one of 120 is
    // refused; zero or a negative answer does not refuse.
    return !(fold > 0.0 && fold < kFoldLimit);
  }

  const VyrQelListOfTopologicalObject* _Skip;
  int _Lowest;
  int _Highest;
  double _Inversion;
};
}  // namespace

// Applies only to a topology of support dimension 3 whose specifications merge practically no
// tangent edges; otherwise it returns without a trace. Each iteration first collects all patterns,
// then inactivates their edges, and finally the far vertices that this leaves unnecessary.
void VyrQelTopAreaManagerSimplification::InactivatePatterns(VyrQelTopManagerAlgorithms* algorithms,
                                                            VyrQelListOfTopologicalObject* skip)
{
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!manager || !modifier || manager->GetSupportDimension() != 3 || !specifications ||
      specifications->GetMaxEdgeTangencyAngle() > kNoTangentMerge)
    return;
  // The limit handed to the curvature test follows the mesh size: a maximum size of 10 gives 50.
  const double inversion = kInversionRatio * specifications->GetMaxSize();
  if (VyrTrace* print = Print())
    print->TraPrint("\nBegin pattern inactivation\n");
  const double start = VyrQelTimer(0);

  for (int iteration = 0; iteration < kIterations; ++iteration)
  {
    const PatternSearch search(skip, kContourBounds[iteration][0], kContourBounds[iteration][1], inversion);
    std::vector<Pattern> patterns;
    // Nothing is modified during this walk, so the chain of vertices stays stable and all patterns
    // are judged on the same state.
    for (VyrQelTopVertex* vertex = manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
    {
      Pattern pattern{};
      if (search.Find(vertex, pattern))
        patterns.push_back(pattern);
    }
    if (VyrTrace* print = Print())
    {
      print->TraPrint("\nIteration %d\n", iteration);
      print->TraPrint("Number of subdivision pattern : %d\n", static_cast<int>(patterns.size()));
    }
    // An empty search ends all the iterations, so the five-sided bounds are tried only after both
    // earlier iterations have found something. The second one repeats the bounds of the first, on
    // the topology that the first has changed.
    if (patterns.empty())
      break;

    int edgesDone = 0;
    int verticesDone = 0;
    std::vector<VyrQelTopVertex*> farEnds;
    for (const Pattern& pattern : patterns)
      for (VyrQelTopEdge* edge : pattern.edges)
      {
        // Neighbouring patterns can share domains or edges, so what was possible during the search
        // may no longer be after earlier inactivations. Each edge is therefore checked again.
        if (!VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0))
          continue;
        VyrQelTopVertex* a = nullptr;
        VyrQelTopVertex* b = nullptr;
        edge->GetCurrentVertices(a, b);
        // The far end is noted before the edge is inactivated, while its vertices can still be
        // asked for. A closed edge has no far end to note.
        if (a && b && a != b)
          farEnds.push_back(a == pattern.vertex ? b : a);
        VyrQelTopDomain* merged = nullptr;
        if (SUCCEEDED(modifier->InactivateEdge(edge, merged, 0, 1, nullptr)))
          ++edgesDone;
      }
    // The vertices wait until all pattern edges are done, since an edge still ending at a vertex
    // would keep it necessary. A vertex noted twice, or still needed, is left to the check.
    for (VyrQelTopVertex* far : farEnds)
    {
      if (!VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(far, 1, 1))
        continue;
      VyrQelTopEdgeWire* wire = nullptr;
      if (SUCCEEDED(modifier->InactivateVertex(far, wire, 1, nullptr)))
        ++verticesDone;
    }
    if (VyrTrace* print = Print())
    {
      print->TraPrint("Number of inactivated edges   : %d\n", edgesDone);
      print->TraPrint("Number of inactivated vertices: %d\n", verticesDone);
    }
  }
  if (VyrTrace* print = Print())
    print->TraPrint("\nEnd pattern inactivation Cpu:%8.3f (ms)\n", VyrQelTimer(0) - start);
}

// Looks for domains whose only active contour is one closed edge shorter than four times the
// simplification size, and inactivates that edge when the faces across it are not too sharply
// folded. Excluded domains are passed over, and a null list excludes none. An edge that cannot be
// inactivated does not change the result.
HRESULT VyrQelTopAreaManagerSimplification::InactivateSmallMonoContourDomain(
    const VyrQelListOfTopologicalObject* excluded)
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return VYR_FAIL("the simplification has no topology");
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!modifier || !specifications)
    return E_UNEXPECTED;
  // With a simplification size of 0.5 the bound is 2; a contour of exactly that length is not
  // small.
  const double perimeter = kSmallPerimeterRatio * specifications->GetSimplificationSize();

  // The second pass takes the one-edge domains that the first one made.
  for (unsigned pass = 0; pass < 2; ++pass)
  {
    // Edges are collected first and inactivated afterwards, because inactivation merges domains
    // and would disturb the walk over their chain.
    VyrQelListOfTopologicalObject edges;
    for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain; domain = domain->GetNext())
    {
      VyrQelTopDomainContour* contour = SingleActiveContour(domain);
      if (!contour || Contains(excluded, domain) || contour->GetNumberOfComponents() != 1 ||
          contour->GetLengthOnTess() >= perimeter)
        continue;
      VyrQelTopEdge* edge = contour->GetEdgeAt(0);
      if (!edge)
        continue;
      const double fold = edge->GetAngleBetweenFaces() * kToDegrees;
      // A fold of 45 degrees is accepted and one of 90 keeps the edge. A negative angle is refused
      // too.
      if (fold >= 0.0 && fold <= kSharpFold)
        edges.Append(edge);
    }
    // One closed edge can be the whole contour of the domains on both its sides and is then
    // collected twice.
    edges.RemoveDuplicate();
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      // An earlier inactivation in this loop may already have taken the edge.
      if (!edge || !edge->IsActive())
        continue;
      VyrQelTopDomain* merged = nullptr;
      modifier->InactivateEdge(edge, merged, 0, 1, nullptr);
      if (VyrQelTopPrint::Get())
        if (VyrTrace* print = Print())
          print->TraPrint("InactivateSmallMonoContourDomain Pass %u, inactivate Edge=%u\n", pass, edge->GetTag());
    }
  }
  return S_OK;
}
