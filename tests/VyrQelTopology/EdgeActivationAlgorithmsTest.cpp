// The activation of an edge inside a domain through the sub-faces of the domain's faces: the edge
// checks, the rebuilt domains and contours, and the domain that holds a point.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrRawColl.h"
#include "VyrQelTopActivateEdgeAlgorithms.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrTestDevLog.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// The choice of the use after which another is placed, called on its own over contours made by hand.
struct VyrTestActivateEdgeAlgorithmsAccess
{
  using Algorithms = VyrQelTopActivateEdgeAlgorithms;

  // A contour of the given uses, in a sub-face of its own, with its uses mapped to it.
  static Algorithms::SubFaceContour* Contour(Algorithms& algorithms, std::initializer_list<VyrQelTopEdgeUse*> uses)
  {
    Algorithms::SubFace* owner = algorithms.CreateSubFace(nullptr);
    Algorithms::SubFaceContour* contour =
        algorithms.CreateSubFaceContour(owner, Algorithms::SubFaceContour::ActiveBoundary);
    for (VyrQelTopEdgeUse* use : uses)
    {
      contour->EdgeUses.Append(use);
      algorithms.MapUse(use, contour);
    }
    return contour;
  }

  static long ChoosePrevEdgeUse(Algorithms& algorithms, Algorithms::SubFaceContour* contour,
                                VyrQelTopVertex* vertex, VyrQelTopEdgeUse* use, VyrQelTopEdgeUse*& prev)
  {
    return algorithms.ChoosePrevEdgeUse(contour, vertex, use, prev);
  }

  static long FindPrevEdgeUse(Algorithms& algorithms, VyrQelTopVertex* vertex, VyrQelTopEdgeUse* leaving,
                              std::initializer_list<Algorithms::SubFaceContour*> contours,
                              Algorithms::SubFaceContour*& chosen)
  {
    VyrQelArrayOfPtr through(0, 1);
    for (Algorithms::SubFaceContour* contour : contours)
      through.Append(contour);
    return algorithms.FindPrevEdgeUse(vertex, leaving, through, chosen);
  }

  // A contour of the given uses in a sub-face given, with its uses mapped to it.
  static Algorithms::SubFaceContour* ContourIn(Algorithms& algorithms, Algorithms::SubFace* owner,
                                               const std::vector<VyrQelTopEdgeUse*>& uses)
  {
    Algorithms::SubFaceContour* contour =
        algorithms.CreateSubFaceContour(owner, Algorithms::SubFaceContour::ActiveBoundary);
    for (VyrQelTopEdgeUse* use : uses)
    {
      contour->EdgeUses.Append(use);
      algorithms.MapUse(use, contour);
    }
    return contour;
  }

  static Algorithms::SubFace* SubFace(Algorithms& algorithms) { return algorithms.CreateSubFace(nullptr); }

  static long TransferInternalContours(Algorithms& algorithms, Algorithms::SubFace* old, Algorithms::SubFace* first,
                                       Algorithms::SubFace* second)
  {
    return algorithms.TransferInternalContours(old, first, second);
  }

  static long ActivateEdge(Algorithms& algorithms, VyrQelTopEdge* edge) { return algorithms.ActivateEdge(edge); }
  static Algorithms::SubFaceContour* ContourOf(const Algorithms& algorithms, const VyrQelTopEdgeUse* use)
  {
    return algorithms.ContourOf(use);
  }
  static bool Owns(const Algorithms& algorithms, const Algorithms::SubFace* subFace)
  {
    return algorithms._SubFaces.IsIn(subFace);
  }

  static void ReserveOwnKey(Algorithms& algorithms) { algorithms.ReserveOwnKey(); }
  static void ReleaseOwnKey(Algorithms& algorithms) { algorithms.ReleaseOwnKey(); }
  static std::uint32_t& OwnKeyCounter(Algorithms& algorithms) { return algorithms._OwnKeyCounter; }
  static bool OwnKeyReserved(const Algorithms& algorithms) { return algorithms._OwnKeyReserved != 0; }
};

namespace
{
// The inner edges of a plate: those with two uses.
std::vector<VyrQelTopEdge*> InnerEdges(VyrQelTopManager& manager)
{
  std::vector<VyrQelTopEdge*> edges;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    if (edge->IsActive() && edge->GetNumberOfEdgeUse() == 2)
      edges.push_back(edge);
  return edges;
}

VyrQelTopEdge* BorderEdge(VyrQelTopManager& manager)
{
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    if (edge->IsActive() && edge->GetNumberOfEdgeUse() == 1)
      return edge;
  return nullptr;
}

// A plate of strips whose inner edges were inactivated: one domain holding every face.
struct MergedStrips
{
  MergedStrips(int strips) : plate(VyrBodyBuilder::RectangleGrid(30.0 * strips, 30.0, strips, 1), 5.0)
  {
    if (FAILED(plate.built))
      return;
    inner = InnerEdges(plate.Manager());
    for (VyrQelTopEdge* edge : inner)
    {
      VyrQelTopDomain* merged = nullptr;
      if (plate.modifier->InactivateEdge(edge, merged, 0, 1, nullptr) != S_OK)
        return;
    }
    ready = !inner.empty();
  }

  VyrQelTopActivateEdgeAlgorithms& Algorithm() { return *plate.algorithms.GetActivateEdgeAlgorithms(); }

  VyrTestBuiltTopology plate;
  std::vector<VyrQelTopEdge*> inner;
  bool ready = false;
};

// Activates an edge by the operator, as the modifier does.
HRESULT ActivateByOperator(VyrTestBuiltTopology& plate, VyrQelTopEdge* edge)
{
  VyrHandle<VyrQelTopOperActivateEdge> activate;
  activate.Attach(new VyrQelTopOperActivateEdge());
  activate->SetTopology(&plate.topology);
  activate->SetEdge(edge, 0);
  return activate->Execute();
}

HRESULT ActivateByOperator(MergedStrips& strips, VyrQelTopEdge* edge) { return ActivateByOperator(strips.plate, edge); }

std::vector<VyrQelTopDomain*> ActiveDomains(VyrQelTopManager& manager)
{
  std::vector<VyrQelTopDomain*> domains;
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
    if (domain->IsActive())
      domains.push_back(domain);
  return domains;
}

// A 60 × 60 plate in 2 × 2 faces: the centre has an inner edge to the east, north, west and south.
struct CrossAtCentre
{
  CrossAtCentre()
  {
    if (FAILED(plate.built) || FAILED(algorithms.Initialize(&plate.Manager())))
      return;
    for (VyrQelTopEdge* edge : InnerEdges(plate.Manager()))
    {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      edge->GetCurrentVertices(a, b);
      if (!a || !b)
        return;
      const double* p = a->GetPointOnSupport()->GetCoordinates();
      VyrQelTopVertex* middle = std::abs(p[0] - 30.0) < 1e-9 && std::abs(p[1] - 30.0) < 1e-9 ? a : b;
      VyrQelTopVertex* far = middle == a ? b : a;
      if (centre && centre != middle)
        return;
      centre = middle;
      const double* q = far->GetPointOnSupport()->GetCoordinates();
      edges[q[0] > 45.0 ? 'E' : q[0] < 15.0 ? 'W' : q[1] > 45.0 ? 'N' : 'S'] = edge;
    }
    ready = edges.size() == 4;
  }

  // The use of the edge in a direction that arrives at the centre, or leaves it.
  VyrQelTopEdgeUse* UseOf(char direction, bool arriving)
  {
    VyrQelTopEdgeUseIterator uses(edges[direction], 0, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      use->GetCurrentVertices(start, end);
      if ((arriving ? end : start) == centre)
        return use;
    }
    return nullptr;
  }

  VyrTestBuiltTopology plate{VyrBodyBuilder::RectangleGrid(60.0, 60.0, 2, 2), 5.0};
  VyrQelTopActivateEdgeAlgorithms algorithms{100};
  VyrQelTopVertex* centre = nullptr;
  std::map<char, VyrQelTopEdge*> edges;  // by the direction it leaves the centre
  bool ready = false;
};
// A 60 × 30 rectangle cut by its diagonal, the diagonal cut in thirds at p1 = (20, 10) and
// p2 = (40, 20), and a bow below the diagonal from p1 to p2 through (30, 8): the bow and the middle
// third bound a lens, and the rectangle holds three domains.
struct DiagonalLens
{
  // Lays the diagonal, its cuts and the bow; call it under ASSERT_NO_FATAL_FAILURE.
  void Lay()
  {
    ASSERT_EQ(rectangle.built, S_OK);
    rectangle.base.topology.SetAlgorithms(&rectangle.algorithms);
    VyrQelTopManager& manager = rectangle.Manager();
    ASSERT_EQ(Join(VertexAt(manager, 0.0, 0.0), VertexAt(manager, 60.0, 30.0), 30.0, 15.0), S_OK);
    p1 = Cut(0.0, 0.0, 60.0, 30.0, 20.0, 10.0);
    p2 = Cut(20.0, 10.0, 60.0, 30.0, 40.0, 20.0);
    ASSERT_TRUE(p1 && p2);
    ASSERT_EQ(rectangle.Active(VyrQelTopologicalDimension::Domain), 2);
    ASSERT_EQ(Join(p1, p2, 30.0, 8.0), S_OK);
    ASSERT_EQ(rectangle.Active(VyrQelTopologicalDimension::Domain), 3);
  }

  // An edge from one vertex to another through the point (x, y).
  HRESULT Join(VyrQelTopVertex* from, VyrQelTopVertex* to, double x, double y)
  {
    VyrQelListOfTopologicalObject created(1);
    VyrRawColl<double> through;
    for (double value : {x, y, 0.0})
      through.Append(value);
    return rectangle.modifier->CreateEdgesFromVertices(from, to, nullptr, through, -1.0, created, nullptr);
  }

  // Cuts the active edge from (ax, ay) to (bx, by) at the point (x, y) on it.
  VyrQelTopVertex* Cut(double ax, double ay, double bx, double by, double x, double y)
  {
    VyrQelTopEdge* edge = ActiveEdgeBetween(rectangle.Manager(), ax, ay, bx, by);
    if (!edge)
      return nullptr;
    VyrQelTopVertex* from = nullptr;
    VyrQelTopVertex* to = nullptr;
    edge->GetCurrentVertices(from, to);
    const double* p = from->GetPointOnSupport()->GetCoordinates();
    VyrQelTopVertex* vertex = nullptr;
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    int kind = 0;
    return rectangle.modifier->CutEdgeNew(edge, std::hypot(x - p[0], y - p[1]), vertex, first, second, kind) == S_OK
               ? vertex
               : nullptr;
  }

  VyrTestBuiltTopology rectangle{VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0};
  VyrQelTopVertex* p1 = nullptr;
  VyrQelTopVertex* p2 = nullptr;
};
}  // namespace

TEST(EdgeActivationAlgorithms, RefusesWhatItCannotHandle)
{
  MergedStrips strips(2);
  ASSERT_TRUE(strips.ready);
  VyrQelTopActivateEdgeAlgorithms fresh(100);
  EXPECT_EQ(fresh.Execute(), E_UNEXPECTED);  // nothing to activate yet
  ASSERT_EQ(fresh.Initialize(&strips.plate.Manager()), S_OK);
  EXPECT_DOUBLE_EQ(fresh.GetTolerance(), 0.01 * strips.plate.Manager().GetMeshSpecs()->GetMaxSize());
  EXPECT_EQ(fresh.Execute(), E_UNEXPECTED);
  EXPECT_EQ(fresh.InitEdgeToActivate(nullptr), E_INVALIDARG);
  // A border edge has one use: there is no domain on both its sides.
  EXPECT_EQ(fresh.InitEdgeToActivate(BorderEdge(strips.plate.Manager())), E_FAIL);
  EXPECT_EQ(fresh.InitEdgeToActivate(strips.inner.front()), S_OK);
  // Between two domains the edge has nothing to cut.
  VyrTestBuiltTopology apart(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(apart.built, S_OK);
  const std::vector<VyrQelTopEdge*> between = InnerEdges(apart.Manager());
  ASSERT_EQ(between.size(), 1u);
  VyrQelTopActivateEdgeAlgorithms other(100);
  ASSERT_EQ(other.Initialize(&apart.Manager()), S_OK);
  EXPECT_EQ(other.InitEdgeToActivate(between.front()), E_FAIL);
}

TEST(EdgeActivationAlgorithms, MisusesOfItsOwnKeyAreLoggedAndTheReservationGoesOn)
{
  using Access = VyrTestActivateEdgeAlgorithmsAccess;
  VyrQelTopActivateEdgeAlgorithms algorithms(100);
  VyrTestDevLogCapture log;
  Access::ReserveOwnKey(algorithms);
  Access::ReserveOwnKey(algorithms);
  EXPECT_EQ(log.Count("\"Key already reserved\""), 1);
  EXPECT_EQ(Access::OwnKeyCounter(algorithms), 2u);
  Access::ReleaseOwnKey(algorithms);
  Access::ReleaseOwnKey(algorithms);
  EXPECT_EQ(log.Count("\"Freeing not reserved key\""), 1);
  Access::OwnKeyCounter(algorithms) = 0xFFFFFFFFu;
  Access::ReserveOwnKey(algorithms);
  EXPECT_EQ(log.Count("\"MAX key Number reached\""), 1);
  EXPECT_TRUE(Access::OwnKeyReserved(algorithms));
  EXPECT_EQ(Access::OwnKeyCounter(algorithms), 0u);
}

TEST(EdgeActivationAlgorithms, AnEdgeAcrossTheDomainCutsItInTwoDomainsOfOneFaceEach)
{
  MergedStrips strips(2);
  ASSERT_TRUE(strips.ready);
  VyrQelTopManager& manager = strips.plate.Manager();
  ASSERT_EQ(strips.plate.Active(VyrQelTopologicalDimension::Domain), 1);
  VyrQelTopEdge* edge = strips.inner.front();
  VyrQelTopDomain* initial = edge->GetFirstUse()->GetContour()->GetDomain();
  ASSERT_NE(initial, nullptr);
  const int status = initial->GetStatus();

  ASSERT_EQ(ActivateByOperator(strips, edge), S_OK);
  // The operator went through the sub-faces: a failure would have switched the algorithm off.
  EXPECT_EQ(strips.Algorithm().IsEnabled(), 1);
  ExpectTopologySound(manager);
  EXPECT_TRUE(edge->IsActive());
  EXPECT_FALSE(initial->IsActive());
  ASSERT_EQ(strips.plate.Active(VyrQelTopologicalDimension::Domain), 2);
  std::vector<VyrQelTopFace*> faces;
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
  {
    if (!domain->IsActive())
      continue;
    SCOPED_TRACE(domain->GetTag());
    EXPECT_EQ(domain->GetStatus(), status);  // the initial domain's status word
    ASSERT_EQ(domain->GetNumberOfFaces(1), 1);
    faces.push_back(domain->GetIemeFace(0));
    EXPECT_EQ(domain->GetNumberOfActiveContour(), 1);
    EXPECT_EQ(domain->CheckContours(), 0);
  }
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_NE(faces[0], faces[1]);
}

TEST(EdgeActivationAlgorithms, TheSubFacesAreKeptFromOneActivationToTheNext)
{
  // Three strips in one domain: the first activation leaves the second inner edge inside one of
  // the halves, whose sub-faces the second activation refreshes.
  MergedStrips strips(3);
  ASSERT_TRUE(strips.ready);
  ASSERT_EQ(strips.inner.size(), 2u);
  ASSERT_EQ(strips.plate.Active(VyrQelTopologicalDimension::Domain), 1);
  for (int i = 0; i < 2; ++i)
  {
    SCOPED_TRACE(i);
    ASSERT_EQ(ActivateByOperator(strips, strips.inner[static_cast<std::size_t>(i)]), S_OK);
    EXPECT_EQ(strips.Algorithm().IsEnabled(), 1);
    ExpectTopologySound(strips.plate.Manager());
    EXPECT_EQ(strips.plate.Active(VyrQelTopologicalDimension::Domain), 2 + i);
  }
  // After a reset the sub-faces are built again from the face contours.
  strips.Algorithm().Reset();
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(strips.plate.modifier->InactivateEdge(strips.inner[0], merged, 0, 1, nullptr), S_OK);
  ASSERT_EQ(ActivateByOperator(strips, strips.inner[0]), S_OK);
  EXPECT_EQ(strips.Algorithm().IsEnabled(), 1);
  ExpectTopologySound(strips.plate.Manager());
  EXPECT_EQ(strips.plate.Active(VyrQelTopologicalDimension::Domain), 3);
}

TEST(EdgeActivationAlgorithms, FindsTheDomainThatHoldsAPoint)
{
  MergedStrips strips(2);
  ASSERT_TRUE(strips.ready);
  VyrQelTopManager& manager = strips.plate.Manager();
  VyrQelTopEdge* edge = strips.inner.front();
  VyrQelTopDomain* initial = edge->GetFirstUse()->GetContour()->GetDomain();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  ASSERT_NE(start, nullptr);

  VyrQelTopActivateEdgeAlgorithms search(100);
  VyrQelTopDomain* found = reinterpret_cast<VyrQelTopDomain*>(1);
  EXPECT_EQ(search.FindDomain(nullptr, 0.1, found), E_INVALIDARG);
  EXPECT_EQ(found, nullptr);
  // A face that lies in one active domain gives that domain at once.
  const VyrQel2DPointOnSupport* point = start->GetPointOnSupport();
  ASSERT_EQ(search.FindDomain(point, 0.005 * manager.GetMeshSpecs()->GetMaxSize(), found), S_OK);
  ASSERT_NE(point->GetTessFace(), nullptr);
  ASSERT_NE(point->GetTessFace()->GetOwner(), nullptr);
  EXPECT_EQ(found, initial);
}

// A diagonal laid across a rectangle cuts its one face between two domains. A point of that face
// is then placed by the sides of the sub-faces around it: each point goes to the half that holds
// the corner on its side of the diagonal.
TEST(EdgeActivationAlgorithms, APointOfAFaceSharedByTwoDomainsGoesToTheHalfThatHoldsIt)
{
  VyrTestBuiltTopology rectangle(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(rectangle.built, S_OK);
  rectangle.base.topology.SetAlgorithms(&rectangle.algorithms);
  VyrQelTopManager& manager = rectangle.Manager();
  VyrQelTopVertex* start = VertexAt(manager, 0.0, 0.0);
  VyrQelTopVertex* end = VertexAt(manager, 60.0, 30.0);
  ASSERT_TRUE(start && end);
  VyrQelListOfTopologicalObject created(1);
  VyrRawColl<double> through;
  for (double value : {30.0, 15.0, 0.0})
    through.Append(value);
  ASSERT_EQ(rectangle.modifier->CreateEdgesFromVertices(start, end, nullptr, through, -1.0, created, nullptr), S_OK);
  ASSERT_EQ(rectangle.Active(VyrQelTopologicalDimension::Domain), 2);

  // The domain whose contours pass through the vertex at the corner.
  const auto holding = [&](double x, double y) -> VyrQelTopDomain*
  {
    VyrQelTopVertex* corner = VertexAt(manager, x, y);
    VyrQelTopDomain* found = nullptr;
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      edge->GetCurrentVertices(a, b);
      if (edge->IsActive() && edge->GetNumberOfEdgeUse() == 1 && (a == corner || b == corner))
        found = edge->GetFirstUse()->GetContour()->GetDomain();
    }
    return found;
  };
  VyrQelTopDomain* below = holding(60.0, 0.0);
  VyrQelTopDomain* above = holding(0.0, 30.0);
  ASSERT_TRUE(below && above && below != above);

  const double dist = 0.005 * manager.GetMeshSpecs()->GetMaxSize();
  struct Case
  {
    double x, y;
    VyrQelTopDomain* expected;
  };
  for (const Case& c : {Case{45.0, 5.0, below}, Case{15.0, 25.0, above}, Case{50.0, 20.0, below},
                        Case{10.0, 10.0, above}})
  {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    const double xyz[3] = {c.x, c.y, 0.0};
    VyrQel2DPointOnSupport point(manager.GetTessSupport(), xyz);
    point.LocateOnSupport(nullptr, 0);
    VyrQelTopActivateEdgeAlgorithms search(100);
    VyrQelTopDomain* found = nullptr;
    EXPECT_EQ(search.FindDomain(&point, dist, found), S_OK);
    EXPECT_EQ(found, c.expected);
  }
}

TEST(EdgeActivationAlgorithms, AHoleBoundedByAWireGoesWithTheFacesAroundIt)
{
  // A square frame of four faces round a square hole, and a plate beside it. With every inner edge
  // inactive they make one domain; three corners of the hole are inactivated, so its contour is one
  // wire. Activating the edge between frame and plate splits the domain, and the hole's contour
  // must follow the frame's faces: its one use is the wire's own use.
  using Corners = std::vector<std::array<double, 3>>;
  const std::vector<Corners> faces = {
      {{0, 0, 0}, {30, 0, 0}, {20, 10, 0}, {10, 10, 0}},     {{30, 0, 0}, {30, 30, 0}, {20, 20, 0}, {20, 10, 0}},
      {{30, 30, 0}, {0, 30, 0}, {10, 20, 0}, {20, 20, 0}},   {{0, 30, 0}, {0, 0, 0}, {10, 10, 0}, {10, 20, 0}},
      {{30, 0, 0}, {60, 0, 0}, {60, 30, 0}, {30, 30, 0}}};
  VyrTestBuiltTopology sheet(VyrBodyBuilder::PolygonSheets(faces), 5.0);
  ASSERT_TRUE(SUCCEEDED(sheet.built));
  VyrQelTopManager& manager = sheet.Manager();
  std::vector<VyrQelTopEdge*> inner = InnerEdges(manager);
  ASSERT_EQ(inner.size(), 5u);
  VyrQelTopEdge* between = nullptr;  // the side x = 30 that frame and plate share
  for (VyrQelTopEdge* edge : inner)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    ASSERT_TRUE(start && end);
    if (std::abs(start->GetPointOnSupport()->GetCoordinates()[0] - 30.0) < 1e-9 &&
        std::abs(end->GetPointOnSupport()->GetCoordinates()[0] - 30.0) < 1e-9)
      between = edge;
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(sheet.modifier->InactivateEdge(edge, merged, 0, 1, nullptr), S_OK);
  }
  ASSERT_NE(between, nullptr);
  ASSERT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 1);
  // The hole's corners: the active vertices inside the outer square.
  std::vector<VyrQelTopVertex*> corners;
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex;
       vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
  {
    const double* p = vertex->GetPointOnSupport()->GetCoordinates();
    if (vertex->IsActive() && p[0] > 5.0 && p[0] < 25.0 && p[1] > 5.0 && p[1] < 25.0)
      corners.push_back(vertex);
  }
  ASSERT_EQ(corners.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i)
  {
    VyrQelTopEdgeWire* wire = nullptr;
    ASSERT_EQ(sheet.modifier->InactivateVertex(corners[i], wire, 1, nullptr), S_OK);
  }
  ExpectTopologySound(manager);

  VyrHandle<VyrQelTopOperActivateEdge> activate;
  activate.Attach(new VyrQelTopOperActivateEdge());
  activate->SetTopology(&sheet.topology);
  activate->SetEdge(between, 0);
  ASSERT_EQ(activate->Execute(), S_OK);
  EXPECT_EQ(sheet.algorithms.GetActivateEdgeAlgorithms()->IsEnabled(), 1);
  ExpectTopologySound(manager);
  ASSERT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 2);
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
  {
    if (!domain->IsActive())
      continue;
    SCOPED_TRACE(domain->GetTag());
    const int holes = domain->GetNumberOfFaces(1) == 4 ? 1 : 0;
    EXPECT_EQ(domain->GetNumberOfActiveContour(), 1 + holes);
    EXPECT_EQ(domain->CheckContours(), 0);
  }
}

// A cut laid across a rectangle with a small square hole: the hole's contour goes with the half of
// the face that holds it, whether the boxes of the halves tell (a cut across at x = 40) or only the
// location of the hole's points on either side of the cut does (the diagonal, whose halves both
// span the whole rectangle).
TEST(EdgeActivationAlgorithms, AHoleOfAFaceCutAcrossGoesToTheHalfThatHoldsIt)
{
  struct Case
  {
    const char* name;
    std::array<double, 4> cut;     // from (x0, y0) to (x1, y1), through its middle
    double x, y;                   // the hole's centre
    std::array<double, 2> corner;  // a corner of the half that holds the hole
  };
  const std::array<double, 4> diagonal = {0.0, 0.0, 60.0, 30.0};
  const std::array<double, 4> across = {40.0, 0.0, 40.0, 30.0};
  for (const Case& c : {Case{"far below the diagonal", diagonal, 45.0, 6.0, {60.0, 0.0}},
                        Case{"far above the diagonal", diagonal, 12.0, 24.0, {0.0, 30.0}},
                        Case{"just below the diagonal", diagonal, 40.0, 16.0, {60.0, 0.0}},
                        Case{"just above the diagonal", diagonal, 20.0, 14.0, {0.0, 30.0}},
                        Case{"left of the cut across", across, 10.0, 15.0, {0.0, 0.0}},
                        Case{"right of the cut across", across, 50.0, 15.0, {60.0, 0.0}}})
  {
    SCOPED_TRACE(c.name);
    const double h = 1.5;
    VyrTestBuiltTopology rectangle(
        VyrBodyBuilder::RectangleWithPolygonHole(
            60.0, 30.0, {{c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h}, {c.x - h, c.y + h}}),
        5.0);
    ASSERT_EQ(rectangle.built, S_OK);
    rectangle.base.topology.SetAlgorithms(&rectangle.algorithms);
    VyrQelTopManager& manager = rectangle.Manager();
    // The cut's ends: a corner, or a vertex cut into the side that runs along y = 0 or y = 30.
    const auto endAt = [&](double x, double y) -> VyrQelTopVertex*
    {
      if (VyrQelTopVertex* corner = VertexAt(manager, x, y))
        return corner;
      VyrQelTopEdge* side = ActiveEdgeBetween(manager, 0.0, y, 60.0, y);
      if (!side)
        return nullptr;
      VyrQelTopVertex* from = nullptr;
      VyrQelTopVertex* to = nullptr;
      side->GetCurrentVertices(from, to);
      VyrQelTopVertex* vertex = nullptr;
      VyrQelTopEdge* first = nullptr;
      VyrQelTopEdge* second = nullptr;
      int kind = 0;
      const double abscissa = std::abs(x - from->GetPointOnSupport()->GetCoordinates()[0]);
      return rectangle.modifier->CutEdgeNew(side, abscissa, vertex, first, second, kind) == S_OK ? vertex : nullptr;
    };
    VyrQelTopVertex* start = endAt(c.cut[0], c.cut[1]);
    VyrQelTopVertex* end = endAt(c.cut[2], c.cut[3]);
    ASSERT_TRUE(start && end);
    VyrQelListOfTopologicalObject created(1);
    VyrRawColl<double> through;
    for (double value : {0.5 * (c.cut[0] + c.cut[2]), 0.5 * (c.cut[1] + c.cut[3]), 0.0})
      through.Append(value);
    ASSERT_EQ(rectangle.modifier->CreateEdgesFromVertices(start, end, nullptr, through, -1.0, created, nullptr),
              S_OK);
    ExpectTopologySound(manager);
    ASSERT_EQ(rectangle.Active(VyrQelTopologicalDimension::Domain), 2);
    VyrQelTopVertex* corner = VertexAt(manager, c.corner[0], c.corner[1]);
    ASSERT_NE(corner, nullptr);
    for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain;
         domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
    {
      if (!domain->IsActive())
        continue;
      bool holdsCorner = false;
      for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
      {
        VyrQelTopVertex* a = nullptr;
        VyrQelTopVertex* b = nullptr;
        edge->GetCurrentVertices(a, b);
        const VyrQelTopDomainContour* contour = edge->GetFirstUse() ? edge->GetFirstUse()->GetContour() : nullptr;
        holdsCorner = holdsCorner || (edge->IsActive() && edge->IsExternal() && edge->GetNumberOfEdgeUse() == 1 &&
                                      (a == corner || b == corner) && contour && contour->GetDomain() == domain);
      }
      SCOPED_TRACE(holdsCorner ? "the hole's half" : "the other half");
      EXPECT_EQ(domain->GetNumberOfActiveContour(), holdsCorner ? 2 : 1);
      EXPECT_EQ(domain->CheckContours(), 0);
    }
  }
}

// A rectangle cut by its diagonal, the diagonal cut in thirds, and a bow below it between the two
// cut points: the bow and the middle third bound a lens. With the bow inactive the face holds it
// as an inner edge whose ends lie on the diagonal, where both halves of the face meet; activating
// it again must find by location which half it lies in and cut the lens off that half only.
TEST(EdgeActivationAlgorithms, AnEdgeEndingOnACutBetweenTwoHalvesOfAFaceIsPlacedInTheHalfThatHoldsIt)
{
  DiagonalLens fixture;
  ASSERT_NO_FATAL_FAILURE(fixture.Lay());
  VyrTestBuiltTopology& rectangle = fixture.rectangle;
  VyrQelTopManager& manager = rectangle.Manager();
  VyrQelTopVertex* p1 = fixture.p1;
  VyrQelTopVertex* p2 = fixture.p2;
  VyrQelTopEdge* bow = nullptr;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    if (edge->IsActive() && ((a == p1 && b == p2) || (a == p2 && b == p1)) && edge->GetLengthOnTess() > 23.0)
      bow = edge;
  }
  ASSERT_NE(bow, nullptr);
  const double lens = bow->GetLengthOnTess() + std::hypot(20.0, 10.0);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(rectangle.modifier->InactivateEdge(bow, merged, 0, 1, nullptr), S_OK);
  ASSERT_EQ(rectangle.Active(VyrQelTopologicalDimension::Domain), 2);
  ExpectTopologySound(manager);

  ASSERT_EQ(ActivateByOperator(rectangle, bow), S_OK);
  EXPECT_EQ(rectangle.algorithms.GetActivateEdgeAlgorithms()->IsEnabled(), 1);
  ExpectTopologySound(manager);
  ASSERT_EQ(rectangle.Active(VyrQelTopologicalDimension::Domain), 3);
  // The lens is bounded by the bow and the middle third of the diagonal; the half above keeps its
  // three sides.
  std::vector<double> perimeters;
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
    if (domain->IsActive())
    {
      EXPECT_EQ(domain->CheckContours(), 0);
      ASSERT_EQ(domain->GetNumberOfActiveContour(), 1);
      perimeters.push_back(domain->GetExternalActiveContour()->GetLengthOnTess());
    }
  std::sort(perimeters.begin(), perimeters.end());
  const double diagonal = std::hypot(60.0, 30.0);
  ASSERT_EQ(perimeters.size(), 3u);
  EXPECT_NEAR(perimeters[0], lens, 1e-6);
  EXPECT_NEAR(perimeters[1], 90.0 + diagonal, 1e-6);                           // the half above
  EXPECT_NEAR(perimeters[2], 90.0 + diagonal + lens - 2.0 * std::hypot(20.0, 10.0), 1e-6);  // the rest below
}

// Where no use of a contour arrives at the vertex that a use leaves, there is nothing to follow; the
// use's own direction is measured all the same, so that a use whose tessellation has shrunk to a
// point is refused rather than taken for a free end.
TEST(EdgeActivationAlgorithms, APreviousUseIsChosenOnlyForAUseWithADirection)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopActivateEdgeAlgorithms algorithms(100);
  ASSERT_EQ(algorithms.Initialize(&plate.Manager()), S_OK);
  VyrQelTopEdge* edge = BorderEdge(plate.Manager());
  ASSERT_NE(edge, nullptr);
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  VyrQelTopEdgeUse* use = uses.Next();
  ASSERT_NE(use, nullptr);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  ASSERT_TRUE(start && end && start != end);

  using Access = VyrTestActivateEdgeAlgorithmsAccess;
  VyrQelTopActivateEdgeAlgorithms::SubFaceContour* elsewhere = Access::Contour(algorithms, {});
  Access::Contour(algorithms, {use});
  VyrQelTopEdgeUse* prev = use;
  EXPECT_EQ(Access::ChoosePrevEdgeUse(algorithms, elsewhere, start, use, prev), S_OK);
  EXPECT_EQ(prev, nullptr);

  const double* at = start->GetPointOnSupport()->GetCoordinates();
  const double point[6] = {at[0], at[1], at[2], at[0], at[1], at[2]};
  edge->SetTessellation(new VyrQelTessCurve(2, point, 1, nullptr), 1);
  EXPECT_EQ(Access::ChoosePrevEdgeUse(algorithms, elsewhere, start, use, prev), E_FAIL);
  EXPECT_EQ(prev, nullptr);
}

// At a vertex where several contours of a sub-face meet, the activated edge's use that leaves the
// vertex goes after the use of the contour that turns least from it, called on its own over
// contours made by hand.
TEST(EdgeActivationAlgorithms, AtAVertexOfSeveralContoursTheContourTurningLeastIsChosen)
{
  // The use of the east edge leaving the centre is placed; each contour holds a use arriving at
  // the centre and the use that follows it, as the contour of one face round the centre does.
  CrossAtCentre cross;
  ASSERT_TRUE(cross.ready);
  VyrQelTopActivateEdgeAlgorithms& algorithms = cross.algorithms;
  VyrQelTopVertex* centre = cross.centre;
  const auto useOf = [&cross](char direction, bool arriving) { return cross.UseOf(direction, arriving); };
  VyrQelTopEdgeUse* leaving = useOf('E', false);
  ASSERT_NE(leaving, nullptr);
  using Access = VyrTestActivateEdgeAlgorithmsAccess;
  using Contour = VyrQelTopActivateEdgeAlgorithms::SubFaceContour;
  // The faces north-west and south-east of the centre: from west to north the contour turns
  // away from the east edge, from east to south it runs along it.
  Contour* northWest = Access::Contour(algorithms, {useOf('W', true), useOf('N', false)});
  Contour* southEast = Access::Contour(algorithms, {useOf('E', true), useOf('S', false)});
  // The contour of the leaving use itself, round the north-east face: the use before it is never
  // a candidate, and no other arrives at the centre.
  Contour* own = Access::Contour(algorithms, {useOf('N', true), leaving});
  Contour* noneAtCentre = Access::Contour(algorithms, {useOf('N', false)});

  struct Case
  {
    const char* name;
    std::initializer_list<Contour*> contours;
    long result;
    Contour* chosen;
  };
  const Case cases[] = {
      {"the turning one first", {northWest, southEast}, S_OK, southEast},
      {"the turning one last", {southEast, northWest}, S_OK, southEast},
      {"one contour", {northWest}, S_OK, northWest},
      {"a contour without an arriving use", {southEast, noneAtCentre}, E_FAIL, nullptr},
      {"the leaving use's own contour", {own}, E_FAIL, nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Contour* chosen = noneAtCentre;
    EXPECT_EQ(Access::FindPrevEdgeUse(algorithms, centre, leaving, c.contours, chosen), c.result);
    EXPECT_EQ(chosen, c.chosen);
  }
}

// The lens of the bow test made one loop: the diagonal's outer thirds switched off, the lens's
// corner at (40, 20) goes, and the lens is an edge wire of two pieces from (20, 10) back to it, a
// vertex of no active contour. With the loop switched off and on again, the one domain is cut into
// the lens and the rest, which holds the loop as a hole.
TEST(EdgeActivationAlgorithms, ALoopOfTwoPiecesInsideTheDomainCutsItInsideAndOutsideTheLoop)
{
  DiagonalLens fixture;
  ASSERT_NO_FATAL_FAILURE(fixture.Lay());
  VyrTestBuiltTopology& rectangle = fixture.rectangle;
  VyrQelTopManager& manager = rectangle.Manager();
  VyrQelTopVertex* p1 = fixture.p1;
  VyrQelTopVertex* p2 = fixture.p2;
  VyrQelTopDomain* merged = nullptr;
  for (VyrQelTopEdge* outer : {ActiveEdgeBetween(manager, 0.0, 0.0, 20.0, 10.0),
                               ActiveEdgeBetween(manager, 40.0, 20.0, 60.0, 30.0)})
  {
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(rectangle.modifier->InactivateEdge(outer, merged, 0, 1, nullptr), S_OK);
  }
  VyrQelTopEdgeWire* wire = nullptr;
  ASSERT_EQ(rectangle.modifier->InactivateVertex(p2, wire, 1, nullptr), S_OK);
  VyrQelTopEdge* loop = nullptr;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    if (edge->IsActive() && a == p1 && b == p1)
      loop = edge;
  }
  ASSERT_NE(loop, nullptr);
  const double lens = loop->GetLengthOnTess();
  ASSERT_EQ(rectangle.modifier->InactivateEdge(loop, merged, 0, 1, nullptr), S_OK);
  ASSERT_EQ(rectangle.Active(VyrQelTopologicalDimension::Domain), 1);
  ExpectTopologySound(manager);
  // The sub-faces of the activations above know the loop's pieces as active: built again.
  rectangle.algorithms.GetActivateEdgeAlgorithms()->Reset();

  ASSERT_EQ(ActivateByOperator(rectangle, loop), S_OK);
  EXPECT_EQ(rectangle.algorithms.GetActivateEdgeAlgorithms()->IsEnabled(), 1);
  ExpectTopologySound(manager);
  ASSERT_EQ(rectangle.Active(VyrQelTopologicalDimension::Domain), 2);
  std::vector<double> perimeters;
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
    if (domain->IsActive())
    {
      EXPECT_EQ(domain->CheckContours(), 0);
      perimeters.push_back(domain->GetExternalActiveContour()->GetLengthOnTess());
      // The rest holds the loop as a hole, the lens nothing.
      EXPECT_EQ(domain->GetNumberOfActiveContour(), perimeters.back() > 100.0 ? 2 : 1);
    }
  std::sort(perimeters.begin(), perimeters.end());
  ASSERT_EQ(perimeters.size(), 2u);
  EXPECT_NEAR(perimeters[0], lens, 1e-6);
  EXPECT_NEAR(perimeters[1], 180.0, 1e-6);
}

// A contour that passes twice through the centre has several uses arriving there: the use leaving
// the centre eastwards goes after the one reached first turning counter-clockwise about the face
// normal from it, so that north comes before west, and west before south.
TEST(EdgeActivationAlgorithms, AtAPinchedVertexTheUseFirstReachedCounterClockwiseIsChosen)
{
  CrossAtCentre cross;
  ASSERT_TRUE(cross.ready);
  using Access = VyrTestActivateEdgeAlgorithmsAccess;
  const auto arriving = [&cross](char direction) { return cross.UseOf(direction, true); };
  struct Case
  {
    const char* name;
    std::initializer_list<char> arrivals;
    char chosen;
  };
  for (const Case& c : {Case{"west before south", {'S', 'W'}, 'W'}, Case{"north before south", {'S', 'N'}, 'N'},
                        Case{"north first of three", {'W', 'S', 'N'}, 'N'},
                        Case{"back along the edge itself", {'S', 'E'}, 'E'}})
  {
    SCOPED_TRACE(c.name);
    VyrQelTopActivateEdgeAlgorithms::SubFaceContour* pinched = Access::Contour(cross.algorithms, {});
    for (char direction : c.arrivals)
    {
      pinched->EdgeUses.Append(arriving(direction));
      pinched->EdgeUses.Append(cross.UseOf(direction, false));
    }
    // The use placed is in a contour of its own, made last so that it maps to it.
    VyrQelTopEdgeUse* leaving = cross.UseOf('E', false);
    Access::Contour(cross.algorithms, {leaving});
    VyrQelTopEdgeUse* prev = nullptr;
    EXPECT_EQ(Access::ChoosePrevEdgeUse(cross.algorithms, pinched, cross.centre, leaving, prev), S_OK);
    EXPECT_EQ(prev, arriving(c.chosen));
  }
}

// When a sub-face is cut in two, its other contours go to the half whose first contour shares a
// vertex with them, before any location, pass after pass as placed contours bring their vertices.
TEST(EdgeActivationAlgorithms, TheContoursOfACutSubFaceFollowTheHalfTheyShareAVertexWith)
{
  CrossAtCentre cross;
  ASSERT_TRUE(cross.ready);
  VyrQelTopManager& manager = cross.plate.Manager();
  // The uses round the face at a corner of the plate, from its domain's contour.
  const auto usesAround = [&manager](double x, double y) {
    for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain;
         domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
    {
      VyrQelTopDomainContour* contour = domain->IsActive() ? domain->GetDomainContour(0) : nullptr;
      std::vector<VyrQelTopEdgeUse*> uses;
      bool atCorner = false;
      for (int i = 0; contour && i < contour->GetNumberOfComponents(); ++i)
      {
        VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        use->GetCurrentVertices(start, end);
        const double* p = start->GetPointOnSupport()->GetCoordinates();
        atCorner = atCorner || (std::abs(p[0] - x) < 1e-9 && std::abs(p[1] - y) < 1e-9);
        uses.push_back(use);
      }
      if (atCorner)
        return std::pair{domain, uses};
    }
    return std::pair{static_cast<VyrQelTopDomain*>(nullptr), std::vector<VyrQelTopEdgeUse*>{}};
  };
  // The uses round a face from the one that starts at (x, y).
  const auto from = [](const std::vector<VyrQelTopEdgeUse*>& around, double x, double y) {
    std::vector<VyrQelTopEdgeUse*> uses;
    for (std::size_t i = 0; i < around.size() && uses.empty(); ++i)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      around[i]->GetCurrentVertices(start, end);
      const double* p = start->GetPointOnSupport()->GetCoordinates();
      if (std::abs(p[0] - x) < 1e-9 && std::abs(p[1] - y) < 1e-9)
        for (std::size_t k = 0; k < around.size(); ++k)
          uses.push_back(around[(i + k) % around.size()]);
    }
    return uses;
  };
  const auto [northWest, aroundNorthWest] = usesAround(0.0, 60.0);
  // From the middle of the north side: to the north-west corner, the middle of the west side, the
  // centre and back.
  const std::vector<VyrQelTopEdgeUse*> fromNorth = from(aroundNorthWest, 30.0, 60.0);
  ASSERT_EQ(fromNorth.size(), 4u);
  // From the middle of the south side round the south-east face: to the south-east corner, the
  // middle of the east side, the centre and back.
  const std::vector<VyrQelTopEdgeUse*> fromSouth = from(usesAround(60.0, 0.0).second, 30.0, 0.0);
  ASSERT_EQ(fromSouth.size(), 4u);

  using Access = VyrTestActivateEdgeAlgorithmsAccess;
  struct Case
  {
    const char* name;
    std::vector<std::vector<VyrQelTopEdgeUse*>> contours;  // of the old sub-face, in order
    long result;
    int inFirst;   // contours moved to the half of the north-east face
    int inSecond;  // and to the half of the south-west face
  };
  const Case cases[] = {
      // The first contour starts at the north-west corner, which only the second brings.
      {"in two passes", {{fromNorth[1]}, {fromNorth[0], fromNorth[1]}}, S_OK, 2, 0},
      // The south side of the south-east face lies outside the south-west half, which location
      // would tell, but it starts at a vertex of that half.
      {"by a vertex before location", {{fromSouth[0]}}, S_OK, 0, 1},
      {"one contour each", {{fromNorth[0]}, {fromNorth[2]}}, S_OK, 1, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelTopActivateEdgeAlgorithms& algorithms = cross.algorithms;
    algorithms.Reset();
    VyrQelTopActivateEdgeAlgorithms::SubFace* first = Access::SubFace(algorithms);
    VyrQelTopActivateEdgeAlgorithms::SubFace* second = Access::SubFace(algorithms);
    VyrQelTopActivateEdgeAlgorithms::SubFace* old = Access::SubFace(algorithms);
    const auto [northEast, aroundNorthEast] = usesAround(60.0, 60.0);
    const auto [southWest, aroundSouthWest] = usesAround(0.0, 0.0);
    ASSERT_TRUE(northEast && southWest);
    Access::ContourIn(algorithms, first, aroundNorthEast);
    Access::ContourIn(algorithms, second, aroundSouthWest);
    first->Faces.Append(northEast->GetIemeFace(0));
    second->Faces.Append(southWest->GetIemeFace(0));
    old->Faces.Append(northWest->GetIemeFace(0));
    for (const std::vector<VyrQelTopEdgeUse*>& uses : c.contours)
      Access::ContourIn(algorithms, old, uses);

    EXPECT_EQ(Access::TransferInternalContours(algorithms, old, first, second), c.result);
    EXPECT_EQ(first->Contours.Size(), 1 + c.inFirst);
    EXPECT_EQ(second->Contours.Size(), 1 + c.inSecond);
    EXPECT_EQ(old->Contours.Size(), 0);
    // Both halves lie on the faces of the old sub-face too.
    EXPECT_TRUE(first->Faces.Contains(northWest->GetIemeFace(0)));
    EXPECT_TRUE(second->Faces.Contains(northWest->GetIemeFace(0)));
  }
}

// A closed edge activated inside a sub-face cuts it into the side inside the loop and the side
// outside: each use of the edge becomes a contour of its own in a new sub-face, whether the two uses
// start in one back-and-forth contour or already in two, and the old sub-face is deleted.
TEST(EdgeActivationAlgorithms, AClosedEdgeGivesEachOfItsUsesASubFaceOfItsOwn)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithDiscGrid(1, 40.0, 20.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  // The circle between the plate and the disc comes in two halves: switching off one of its two
  // vertices makes it one loop edge.
  VyrQelTopVertex* onCircle = nullptr;
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex && !onCircle;
       vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
  {
    const double* p = vertex->GetPointOnSupport()->GetCoordinates();
    if (vertex->IsActive() && std::abs(std::hypot(p[0] - 20.0, p[1] - 20.0) - 10.0) < 1e-6)
      onCircle = vertex;
  }
  ASSERT_NE(onCircle, nullptr);
  VyrQelTopEdgeWire* wire = nullptr;
  ASSERT_EQ(plate.modifier->InactivateVertex(onCircle, wire, 1, nullptr), S_OK);
  VyrQelTopEdge* circle = nullptr;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    if (edge->IsActive() && a && a == b && edge->GetNumberOfEdgeUse() == 2)
      circle = edge;
  }
  ASSERT_NE(circle, nullptr);
  VyrQelTopEdgeUseIterator iterator(circle, 0, nullptr);
  VyrQelTopEdgeUse* first = iterator.Next();
  VyrQelTopEdgeUse* second = iterator.Next();
  ASSERT_TRUE(first && second);
  VyrQelTopFace* face = first->GetFace();
  ASSERT_NE(face, nullptr);

  using Access = VyrTestActivateEdgeAlgorithmsAccess;
  using Algorithms = VyrQelTopActivateEdgeAlgorithms;
  struct Case
  {
    const char* name;
    bool apart;  // the uses in two contours of the sub-face rather than one
  };
  for (const Case& c : {Case{"one back-and-forth contour", false}, Case{"two contours already", true}})
  {
    SCOPED_TRACE(c.name);
    Algorithms algorithms(100);
    ASSERT_EQ(algorithms.Initialize(&manager), S_OK);
    // Uses that no contour holds yet are refused.
    EXPECT_EQ(Access::ActivateEdge(algorithms, nullptr), E_INVALIDARG);
    EXPECT_EQ(Access::ActivateEdge(algorithms, circle), E_FAIL);

    Algorithms::SubFace* old = Access::SubFace(algorithms);
    old->Faces.Append(face);
    if (c.apart)
    {
      Access::ContourIn(algorithms, old, {first});
      Access::ContourIn(algorithms, old, {second});
    }
    else
      Access::ContourIn(algorithms, old, {first, second});

    ASSERT_EQ(Access::ActivateEdge(algorithms, circle), S_OK);
    EXPECT_FALSE(Access::Owns(algorithms, old));
    Algorithms::SubFaceContour* inFirst = Access::ContourOf(algorithms, first);
    Algorithms::SubFaceContour* inSecond = Access::ContourOf(algorithms, second);
    ASSERT_TRUE(inFirst && inSecond);
    ASSERT_NE(inFirst, inSecond);
    for (Algorithms::SubFaceContour* contour : {inFirst, inSecond})
    {
      ASSERT_EQ(contour->EdgeUses.Size(), 1);
      EXPECT_TRUE(contour->Flags & Algorithms::SubFaceContour::ActiveBoundary);
      ASSERT_NE(contour->Owner, nullptr);
      EXPECT_TRUE(Access::Owns(algorithms, contour->Owner));
      EXPECT_EQ(contour->Owner->Contours.Size(), 1);
      // Both sides lie on the face of the old sub-face.
      EXPECT_TRUE(contour->Owner->Faces.Contains(face));
    }
    EXPECT_EQ(inFirst->EdgeUses[1], first);
    EXPECT_EQ(inSecond->EdgeUses[1], second);
    EXPECT_NE(inFirst->Owner, inSecond->Owner);
  }
}

// The centre of a 2 × 2 plate whose inner edges are all switched off, kept as a hard point of the one
// domain. The east edge hangs from the border to it; the west edge then cuts the domain along
// y = 30 through the centre, which both halves reach, so both keep it.
TEST(EdgeActivationAlgorithms, AVertexOfTheDomainOnTheCutGoesToBothHalves)
{
  CrossAtCentre cross;
  ASSERT_TRUE(cross.ready);
  VyrTestBuiltTopology& plate = cross.plate;
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopDomain* merged = nullptr;
  for (char direction : {'E', 'N', 'W', 'S'})
    ASSERT_EQ(plate.modifier->InactivateEdge(cross.edges[direction], merged, 0, 1, nullptr), S_OK);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  ASSERT_EQ(plate.modifier->ActivateVertex(cross.centre, first, second), S_OK);
  VyrQelTopDomain* initial = ActiveDomains(manager).front();
  initial->AddIsolatedVertex(cross.centre);

  const auto isolated = [](const VyrQelTopDomain* domain) {
    std::vector<VyrQelTopVertex*> vertices;
    for (int i = 0; i < domain->GetNumberOfParents(); ++i)
      if (VyrQelTopVertex* vertex = domain->GetIsolatedVertex(i))
        vertices.push_back(vertex);
    return vertices;
  };
  ASSERT_EQ(ActivateByOperator(plate, cross.edges['E']), S_OK);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
  EXPECT_EQ(isolated(initial), std::vector<VyrQelTopVertex*>{cross.centre});
  ASSERT_EQ(ActivateByOperator(plate, cross.edges['W']), S_OK);
  EXPECT_EQ(plate.algorithms.GetActivateEdgeAlgorithms()->IsEnabled(), 1);
  ExpectTopologySound(manager);
  EXPECT_FALSE(initial->IsActive());
  const std::vector<VyrQelTopDomain*> halves = ActiveDomains(manager);
  ASSERT_EQ(halves.size(), 2u);
  for (VyrQelTopDomain* half : halves)
  {
    SCOPED_TRACE(half->GetTag());
    EXPECT_EQ(half->GetNumberOfFaces(1), 2);
    EXPECT_EQ(half->GetNumberOfActiveContour(), 1);
    EXPECT_EQ(isolated(half), std::vector<VyrQelTopVertex*>{cross.centre});
  }
}
