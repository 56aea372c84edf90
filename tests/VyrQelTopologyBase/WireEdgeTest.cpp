// Wire edges: a chain of edges that answers as one edge, measured against the geometry of its
// components, grown, checked, split and undone.
#include "LoadedBox.h"
#include "SupportRecords.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdgeUseWire.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopBoundedIterator.h"
#include "VyrTestDevLog.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr double kPi = std::numbers::pi;

struct Located
{
  double xyz[3] = {0.0, 0.0, 0.0};
  double tangent[3] = {0.0, 0.0, 0.0};
};

Located At(const VyrQelTopEdge* edge, double abscissa)
{
  Located located;
  VyrQel2DPointOnSupport point;
  EXPECT_EQ(edge->LocatePoint(abscissa, &point), S_OK);
  point.GetCoordinates(located.xyz);
  EXPECT_EQ(edge->GetTangentOnTess(abscissa, located.tangent, -1.0, 0), S_OK);
  return located;
}

void ExpectSameTriple(const double a[3], const double b[3], double tolerance, double sign = 1.0)
{
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(a[k], sign * b[k], tolerance) << "coordinate " << k;
}

// The segment and the arc of the test wire body, and the vertex they share.
struct LineAndArc
{
  explicit LineAndArc(LoadedBox& body)
  {
    for (const auto& [cadEdge, edge] : body.edges)
      (std::fabs(edge->GetLengthOnTess() - 50.0) < 0.5 ? segment : arc) = edge;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    segment->GetVertices(a, b);
    VyrQelTopVertex* c = nullptr;
    VyrQelTopVertex* d = nullptr;
    arc->GetVertices(c, d);
    junction = (a == c || a == d) ? a : b;
    segmentFar = junction == a ? b : a;
    arcFar = junction == c ? d : c;
  }
  VyrQelTopEdgeTopo* segment = nullptr;
  VyrQelTopEdgeTopo* arc = nullptr;
  VyrQelTopVertex* junction = nullptr;
  VyrQelTopVertex* segmentFar = nullptr;
  VyrQelTopVertex* arcFar = nullptr;
};

short SenseFrom(const VyrQelTopEdge* edge, const VyrQelTopVertex* start)
{
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  edge->GetVertices(a, b);
  return a == start ? 1 : -1;
}
}  // namespace

// The line and the arc chained from either end: the wire measures 50 + 10π, a point and a tangent at
// an abscissa are those of the component under it, the junction lies inside the wire.
TEST(WireEdge, AChainAnswersAsItsComponents)
{
  for (const bool fromArc : {false, true})
  {
    SCOPED_TRACE(fromArc ? "from the arc's far end" : "from the segment's far end");
    LoadedBox body(VyrTestBodies::Wire());
    ASSERT_TRUE(body.Built());
    LineAndArc chain(body);
    ASSERT_NE(chain.segment, nullptr);
    ASSERT_NE(chain.arc, nullptr);
    VyrQelTopEdge* first = fromArc ? static_cast<VyrQelTopEdge*>(chain.arc) : chain.segment;
    VyrQelTopEdge* second = fromArc ? static_cast<VyrQelTopEdge*>(chain.segment) : chain.arc;
    VyrQelTopVertex* start = fromArc ? chain.arcFar : chain.segmentFar;
    VyrQelTopVertex* end = fromArc ? chain.segmentFar : chain.arcFar;
    const int edges = body.manager->GetNumberOfEdge();

    const int junctionStatus = chain.junction->GetStatus();
    VyrQelTopEdgeWire* wire = body.manager->CreateEdgeWire(0, first, SenseFrom(first, start));
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(body.manager->GetNumberOfEdge(), edges + 1);
    EXPECT_EQ(wire->AddEdge(second, nullptr), 0);
    EXPECT_EQ(wire->GetNumberOfComponents(), 2);
    {
      // The faces of a chain are those of its components: it has no walk of its own over them.
      const VyrTestDevLogCapture log;
      const std::unique_ptr<VyrQelTopBoundedIterator> faces(
          wire->CreateTopBoundedIterator(VyrQelTopologicalDimension::Face, nullptr));
      ASSERT_NE(faces, nullptr);
      short orientation = 7;
      EXPECT_EQ(faces->Next(&orientation), nullptr);
      EXPECT_EQ(orientation, 0);
      EXPECT_EQ(log.Count("edge not valid for bounded iterator"), 1);
    }
    EXPECT_TRUE(first->IsInWire());
    EXPECT_TRUE(second->IsInWire());
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    wire->GetVertices(a, b);
    EXPECT_EQ(a, start);
    EXPECT_EQ(b, end);
    EXPECT_TRUE(chain.junction->IsInWire());
    EXPECT_FALSE(chain.junction->IsActive());
    EXPECT_EQ(wire->CheckComponents(), 0);
    for (int i = 0; i < 2; ++i)
    {
      VyrQelTopEdge* component = nullptr;
      VyrQelTopVertex* from = nullptr;
      VyrQelTopVertex* to = nullptr;
      int orientation = 0;
      EXPECT_EQ(wire->GetComponentAt(i, component, from, to, orientation), S_OK);
      EXPECT_EQ(component, i == 0 ? first : second);
      EXPECT_EQ(orientation, SenseFrom(component, i == 0 ? start : chain.junction));
    }

    wire->StoreTessellation(0);
    const double length = wire->GetLengthOnTess();
    EXPECT_NEAR(length, 50.0 + 10.0 * kPi, 0.01 * length);
    const double firstLength = first->GetLengthOnTess();
    // The CAD edges under the wire give it their lengths.
    EXPECT_NEAR(wire->GetNativeLength(), firstLength + second->GetLengthOnTess(), 1e-9 * length);
    EXPECT_NEAR(length, firstLength + second->GetLengthOnTess(), 1e-6 * length);
    // On its geometry a fraction of the wire is that fraction of its length on the tessellation.
    double onGeometry[3];
    ASSERT_EQ(wire->GetTangentOnGeom(0.25, onGeometry), S_OK);
    ExpectSameTriple(onGeometry, At(wire, 0.25 * length).tangent, 1e-9);

    // Radii of curvature along the wire: the arc's part has its radius 20, the segment's none (the
    // largest double), positions run along the wire in order and name the points given back.
    {
      const double arcStart = fromArc ? 0.0 : firstLength / length;
      const double arcEnd = fromArc ? firstLength / length : 1.0;
      int count = 0;
      double* radii = nullptr;
      double* ratios = nullptr;
      double* points = nullptr;
      ASSERT_EQ(wire->ComputeRadii(count, radii, ratios, points, 0), S_OK);
      ASSERT_GT(count, 2);
      for (int k = 0; k < count; ++k)
      {
        SCOPED_TRACE(k);
        if (k > 0)
        {
          EXPECT_GE(ratios[k], ratios[k - 1] - 1e-9);
        }
        if (ratios[k] > arcStart + 1e-3 && ratios[k] < arcEnd - 1e-3)
        {
          EXPECT_NEAR(radii[k], 20.0, 1e-6);
        }
        else if (ratios[k] < arcStart - 1e-3 || ratios[k] > arcEnd + 1e-3)
        {
          EXPECT_GT(radii[k], 1e6);
        }
        ExpectSameTriple(points + 3 * k, At(wire, ratios[k] * length).xyz, 0.05);
      }
      std::free(radii);
      std::free(ratios);
      std::free(points);

      // At given positions: one on each component, answered in the order of the components.
      const double onArc = 0.5 * (arcStart + arcEnd);
      const double onSegment = fromArc ? 0.5 * (arcEnd + 1.0) : 0.5 * arcStart;
      double asked[2] = {onSegment, onArc};
      double* positions = asked;
      count = 2;
      ASSERT_EQ(wire->ComputeRadiiFromAbs(count, positions, radii, points, 0), S_OK);
      ASSERT_EQ(count, 2);
      const double inOrder[2] = {fromArc ? onArc : onSegment, fromArc ? onSegment : onArc};
      for (int k = 0; k < 2; ++k)
      {
        SCOPED_TRACE(k);
        EXPECT_NEAR(positions[k], inOrder[k], 1e-9);
        if (inOrder[k] == onArc)
        {
          EXPECT_NEAR(radii[k], 20.0, 1e-6);
        }
        else
        {
          EXPECT_GT(radii[k], 1e6);
        }
        ExpectSameTriple(points + 3 * k, At(wire, positions[k] * length).xyz, 0.05);
      }
      std::free(radii);
      std::free(points);
      count = 0;
      EXPECT_EQ(wire->ComputeRadiiFromAbs(count, positions, radii, points, 0), E_FAIL);
    }
    for (const double along : {0.3, 0.7})
    {
      // Inside the second component, and inside the first.
      for (const bool inSecond : {false, true})
      {
        const VyrQelTopEdge* component = inSecond ? second : first;
        const double onComponentLength = component->GetLengthOnTess();
        const double onWire = (inSecond ? firstLength : 0.0) + along * onComponentLength;
        const int sense = SenseFrom(component, inSecond ? chain.junction : start);
        const double onComponent = sense > 0 ? along * onComponentLength : (1.0 - along) * onComponentLength;
        double local = -1.0;
        int orientation = 0;
        EXPECT_EQ(wire->GetComponent(onWire, local, &orientation), component);
        EXPECT_NEAR(local, onComponent, 1e-3 * length);
        EXPECT_EQ(orientation, sense);
        const Located onTheWire = At(wire, onWire);
        const Located onTheComponent = At(component, onComponent);
        ExpectSameTriple(onTheWire.xyz, onTheComponent.xyz, 1e-3 * length);
        ExpectSameTriple(onTheWire.tangent, onTheComponent.tangent, 2e-2, sense);
        VyrQelTopEdge* ancestor = nullptr;
        VyrQelTopEdge* spec = nullptr;
        double onAncestor = -1.0;
        EXPECT_EQ(wire->GetAncestorEdge(onWire, ancestor, onAncestor, spec, 0, nullptr), S_OK);
        EXPECT_EQ(ancestor, component);
        EXPECT_NEAR(onAncestor, onComponent, 1e-3 * length);
      }
    }
    double position = 0.0;
    EXPECT_EQ(wire->IsInternalVertex(chain.junction, 0, &position), wire);
    EXPECT_NEAR(std::fabs(position), firstLength / length, 1e-9);
    EXPECT_EQ(position < 0.0, SenseFrom(second, chain.junction) < 0);
    VyrQelListOfTopologicalObject inner(1);
    EXPECT_EQ(wire->GetInternalVertices(inner, 1), S_OK);
    ASSERT_EQ(inner.Size(), 1);
    EXPECT_EQ(VyrQelTopLists::At(inner, 0), chain.junction);
    // The junction is the internal vertex nearest to any position, and to either end.
    double gap = 0.0;
    double projected[3];
    double nearest = 0.0;
    EXPECT_EQ(wire->SearchNearestInternalVertex(0.2 * length, gap, projected, nearest), chain.junction);
    EXPECT_NEAR(nearest, firstLength, 1e-3 * length);
    EXPECT_NEAR(gap, std::fabs(firstLength - 0.2 * length), 1e-3 * length);
    double junctionXyz[3];
    chain.junction->GetCurrentCoor(junctionXyz);
    ExpectSameTriple(projected, junctionXyz, 1e-3 * length);
    EXPECT_EQ(wire->SearchNearestInternalVertex(end, gap, projected, nearest), chain.junction);
    EXPECT_NEAR(gap, length - firstLength, 1e-3 * length);
    EXPECT_EQ(wire->SearchNearestInternalVertex(chain.junction, gap, projected, nearest), nullptr);
    EXPECT_EQ(gap, DBL_MAX);
    EXPECT_EQ(first->SearchNearestInternalVertex(0.0, gap, projected, nearest), nullptr);  // no internal vertex
    double tangent[3];
    EXPECT_EQ(wire->GetGeomTangent(chain.junction, tangent), E_FAIL);
    VyrQelListOfTopologicalObject parents(1);
    EXPECT_EQ(wire->GetParentEdges(parents), S_OK);
    EXPECT_EQ(parents.Size(), 2);
    ExpectTopologySound(*body.manager);

    // Undo takes the wire off its components, redo puts it back; the status of the junction is the
    // undo's to give back, as the memento does.
    const int inWireStatus = chain.junction->GetStatus();
    EXPECT_EQ(wire->Suppress(), S_OK);
    chain.junction->SetStatus(junctionStatus);
    EXPECT_FALSE(first->IsInWire());
    EXPECT_FALSE(second->IsInWire());
    ExpectTopologySound(*body.manager);
    EXPECT_EQ(wire->Restore(), S_OK);
    chain.junction->SetStatus(inWireStatus);
    EXPECT_EQ(first->GetChild(), wire);
    EXPECT_EQ(wire->CheckComponents(), 0);
    ExpectTopologySound(*body.manager);

    // Split at the junction: both components stand alone again.
    VyrQelTopEdge* firstPiece = nullptr;
    VyrQelTopEdge* secondPiece = nullptr;
    int firstOrientation = 0;
    int secondOrientation = 0;
    // At an end the wire is the piece on the side of the rest, and nothing is cut.
    EXPECT_EQ(wire->Split(start, 0, firstPiece, firstOrientation, secondPiece, secondOrientation), 1);
    EXPECT_EQ(firstPiece, nullptr);
    EXPECT_EQ(secondPiece, wire);
    EXPECT_EQ(secondOrientation, 1);
    EXPECT_EQ(wire->Split(end, 0, firstPiece, firstOrientation, secondPiece, secondOrientation), 2);
    EXPECT_EQ(firstPiece, wire);
    EXPECT_EQ(firstOrientation, 1);
    EXPECT_EQ(secondPiece, nullptr);
    EXPECT_TRUE(first->IsInWire());
    EXPECT_EQ(wire->Split(chain.junction, 0, firstPiece, firstOrientation, secondPiece, secondOrientation), 0);
    EXPECT_EQ(firstPiece, first);
    EXPECT_EQ(secondPiece, second);
    EXPECT_FALSE(first->IsInWire());
    EXPECT_FALSE(chain.junction->IsInWire());
  }
}

// A wire that a specification made names itself the nearest such edge on the climb, which its component
// under the position finishes; off the wire nothing climbs.
TEST(WireEdge, AWireFromASpecificationClimbsThroughTheComponentUnderThePosition)
{
  LoadedBox body(VyrTestBodies::Wire());
  ASSERT_TRUE(body.Built());
  LineAndArc chain(body);
  ASSERT_NE(chain.arc, nullptr);
  VyrQelTopEdgeWire* wire = body.manager->CreateEdgeWire(0, chain.segment, SenseFrom(chain.segment, chain.segmentFar));
  ASSERT_NE(wire, nullptr);
  ASSERT_EQ(wire->AddEdge(chain.arc, nullptr), 0);
  wire->StoreTessellation(0);
  const double length = wire->GetLengthOnTess();
  const double segmentLength = chain.segment->GetLengthOnTess();
  wire->SetFlag(VyrQelTopEdgeStatus::FromSpecExternal);
  chain.arc->SetFlag(VyrQelTopEdgeStatus::FromSpecExternal);

  // 10 along the arc from the junction.
  const double onWire = segmentLength + 10.0;
  const double onArc = SenseFrom(chain.arc, chain.junction) > 0 ? 10.0 : chain.arc->GetLengthOnTess() - 10.0;
  VyrQelTopEdge* ancestor = nullptr;
  VyrQelTopEdge* spec = nullptr;
  double onAncestor = -1.0;
  VyrQelListOfTopologicalObject specs(1);
  EXPECT_EQ(wire->GetAncestorEdge(onWire, ancestor, onAncestor, spec, 1, &specs), S_OK);
  EXPECT_EQ(ancestor, chain.arc);
  EXPECT_NEAR(onAncestor, onArc, 1e-3 * length);
  EXPECT_EQ(spec, wire);
  EXPECT_GE(VyrQelTopLists::Find(&specs, chain.arc), 0);
  double linked = 0.0;
  VyrQelTopEdge* linkedSpec = nullptr;
  EXPECT_EQ(wire->GetLinkedObject(onWire, 0, linked, linkedSpec), chain.arc);
  EXPECT_NEAR(linked, onArc, 1e-3 * length);
  EXPECT_EQ(linkedSpec, wire);

  spec = wire;
  EXPECT_EQ(wire->GetAncestorEdge(length + 1.0, ancestor, onAncestor, spec, 1, nullptr), S_OK);
  EXPECT_EQ(ancestor, nullptr);
  EXPECT_EQ(onAncestor, length + 1.0);
  EXPECT_EQ(spec, nullptr);
  linkedSpec = nullptr;
  EXPECT_EQ(wire->GetLinkedObject(-1.0, 0, linked, linkedSpec), nullptr);
  EXPECT_EQ(linked, -1.0);
  EXPECT_EQ(linkedSpec, wire);

  // Either way the wire is the current edge (its components' child); an internal wire walks through
  // its components and names them on the way, an external one answers alone.
  ASSERT_TRUE(wire->HasStatus(VyrQelTopStatus::External));
  for (const bool external : {true, false})
  {
    SCOPED_TRACE(external ? "external" : "internal");
    if (!external)
      wire->SetNotFlag(VyrQelTopStatus::External);
    VyrQelListOfTopologicalObject current(1);
    VyrQelListOfTopologicalObject crossed(1);
    EXPECT_EQ(wire->GetCurrentEdges(0, current, &crossed), S_OK);
    ASSERT_EQ(current.Size(), 1);
    EXPECT_EQ(VyrQelTopLists::At(current, 0), wire);
    EXPECT_EQ(VyrQelTopLists::Find(&crossed, chain.segment) >= 0, !external);
    EXPECT_EQ(VyrQelTopLists::Find(&crossed, chain.arc) >= 0, !external);
  }
  wire->SetFlag(VyrQelTopStatus::External);
}

// A component that another wire has taken breaks the chain, and the check names it by its place; a
// wire that is not external is not checked.
TEST(WireEdge, TheCheckNamesAComponentThatAnotherWireTook)
{
  LoadedBox body(VyrTestBodies::Wire());
  ASSERT_TRUE(body.Built());
  LineAndArc chain(body);
  ASSERT_NE(chain.arc, nullptr);
  VyrQelTopEdgeWire* wire = body.manager->CreateEdgeWire(0, chain.segment, SenseFrom(chain.segment, chain.segmentFar));
  ASSERT_NE(wire, nullptr);
  ASSERT_EQ(wire->AddEdge(chain.arc, nullptr), 0);
  ASSERT_EQ(wire->CheckComponents(), 0);
  VyrQelTopEdgeWire* other = body.manager->CreateEdgeWire(0, chain.arc, SenseFrom(chain.arc, chain.junction));
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(chain.arc->GetChild(), other);
  ASSERT_TRUE(wire->HasStatus(VyrQelTopStatus::External));
  const std::string printed = VyrTestPrinted([&] { EXPECT_EQ(wire->CheckComponents(), 2001); });
  EXPECT_NE(printed.find("Pb sur Composante(1/2) "), std::string::npos) << printed;
  wire->SetNotFlag(VyrQelTopStatus::External);
  EXPECT_EQ(wire->CheckComponents(), 0);
}

// On the plate's outer loop, whose corners each join two edges.
TEST(WireEdge, GrowsOnlyAtItsEnds)
{
  LoadedBox plate(VyrTestBodies::Plate());
  ASSERT_TRUE(plate.Built());
  VyrQelTopEdgeTopo* edge = plate.edges[plate.CadEdge(1)];
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetVertices(start, end);
  EXPECT_EQ(plate.manager->CreateEdgeWire(0, nullptr, 1), nullptr);
  VyrQelTopEdgeWire* wire = plate.manager->CreateEdgeWire(0, edge, 1);
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(wire->AddEdge(nullptr, nullptr), -3);
  VyrQelTopEdge* apart = nullptr;   // the opposite side, which touches neither end
  VyrQelTopEdge* before = nullptr;  // the side that ends at the wire's start
  for (const auto& [cadEdge, other] : plate.edges)
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    other->GetVertices(a, b);
    if (a != start && a != end && b != start && b != end)
      apart = other;
    else if (other != edge && (a == start || b == start))
      before = other;
  }
  ASSERT_NE(apart, nullptr);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(wire->AddEdge(apart, nullptr), -2);
  EXPECT_EQ(wire->GetNumberOfComponents(), 1);
  EXPECT_FALSE(apart->IsInWire());

  // The side at the start goes in front: the wire then starts at its far end.
  EXPECT_EQ(wire->AddEdge(before, start), 0);
  VyrQelTopEdge* component = nullptr;
  VyrQelTopVertex* from = nullptr;
  VyrQelTopVertex* to = nullptr;
  int orientation = 0;
  wire->GetComponentAt(0, component, from, to, orientation);
  EXPECT_EQ(component, before);
  EXPECT_EQ(wire->CheckComponents(), 0);
  EXPECT_FALSE(start->IsActive());
  wire->StoreTessellation(0);
  EXPECT_NEAR(wire->GetLengthOnTess(), edge->GetLengthOnTess() + before->GetLengthOnTess(), 1e-6);

  // A vertex that is not in the wire cannot split it.
  VyrQelTopVertex* wireStart = nullptr;
  VyrQelTopVertex* wireEnd = nullptr;
  wire->GetCurrentVertices(wireStart, wireEnd);
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  apart->GetVertices(a, b);
  VyrQelTopVertex* outside = a != wireStart && a != wireEnd ? a : b;
  VyrQelTopEdge* firstPiece = nullptr;
  VyrQelTopEdge* secondPiece = nullptr;
  int firstOrientation = 0;
  int secondOrientation = 0;
  EXPECT_EQ(wire->Split(outside, 0, firstPiece, firstOrientation, secondPiece, secondOrientation), -3);
  ExpectTopologySound(*plate.manager);

  // The two other sides close the loop: a closed wire of four components.
  for (const auto& [cadEdge, other] : plate.edges)
    if (!other->IsInWire() && other != apart)
    {
      EXPECT_EQ(wire->AddEdge(other, nullptr), 0);
    }
  EXPECT_EQ(wire->AddEdge(apart, nullptr), 0);
  wire->GetCurrentVertices(wireStart, wireEnd);
  EXPECT_EQ(wireStart, wireEnd);
  EXPECT_EQ(wire->CheckComponents(), 0);
  wire->StoreTessellation(0);
  EXPECT_NEAR(wire->GetLengthOnTess(), 300.0, 0.01);
  double local = -1.0;
  EXPECT_NE(wire->GetComponent(wire->GetLengthOnTess(), local, nullptr), nullptr);
  ExpectTopologySound(*plate.manager);
}

// A wire of one edge of a face in a domain contour: its uses take the place of the edge's in the contour
// and gather them.
TEST(WireEdge, UsesTakeThePlaceOfTheComponentUsesInTheContour)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopFace* face = box.faces[box.CadFace(1)];
  int count = 0;
  VyrQelTopDomainContour* contour = nullptr;
  ASSERT_NE(box.DomainOn(face, contour), nullptr);
  // Every use of the edge lies in a domain contour, as after the building of the domains.
  for (VyrQelTopEdgeUse* other = contour->GetComponents(count)[0]->GetEdge()->GetFirstUse(); other;
       other = other->GetNextRadial())
    if (!other->GetContour())
    {
      VyrQelTopDomainContour* otherContour = nullptr;
      ASSERT_NE(box.DomainOn(other->GetFace(), otherContour), nullptr);
    }
  VyrQelTopEdgeUse** uses = contour->GetComponents(count);
  ASSERT_GT(count, 0);
  VyrQelTopEdgeUse* use = uses[0];
  VyrQelTopEdge* edge = use->GetEdge();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetVertices(start, end);
  VyrQelTopEdgeWire* wire = box.manager->CreateEdgeWire(0, edge, 1);
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(wire->CreateEdgeUses(), 0);
  EXPECT_EQ(wire->CreateEdgeUses(), 65534);  // it has its uses already
  VyrQelTopEdgeUse* wireUse = nullptr;
  for (VyrQelTopEdgeUse* candidate = wire->GetFirstUse(); candidate; candidate = candidate->GetNextRadial())
    if (candidate->GetContour() == contour)
      wireUse = candidate;
  ASSERT_NE(wireUse, nullptr);
  EXPECT_EQ(use->GetEdgeUseWire(), wireUse);
  EXPECT_TRUE(use->IsInWire());
  auto* gathered = static_cast<VyrQelTopEdgeUseWire*>(wireUse);
  EXPECT_EQ(gathered->GetInnerEdgeUse(edge), use);
  EXPECT_EQ(gathered->Check(), 0);
  EXPECT_EQ(wire->CheckComponents(), 0);
  EXPECT_EQ(wireUse->GetFace(start), use->GetFace(start));
  EXPECT_EQ(wireUse->IsPositive() != 0, use->IsPositive() != 0);

  // The check names a component use that has let go of its wire use, and one that has lost its edge.
  use->SetEdgeUseWire(nullptr);
  EXPECT_EQ(gathered->Check(), 1);
  use->SetEdgeUseWire(gathered);
  use->SetEdge(nullptr);
  EXPECT_EQ(gathered->Check(), 3);
  use->SetEdge(edge);
  EXPECT_EQ(gathered->Check(), 0);
  // A use without component edge is refused; a wire use that gathers nothing has nothing to check.
  EXPECT_EQ(gathered->AddComponent(nullptr), 65535);
  VyrQelTopEdgeUseWire* empty = VyrQelTopEdgeUseWire::Create(wire, 1);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Check(), -1);
  empty->Release();
  // A vertex off the wire has no component before it, hence no face.
  VyrQelTopVertex* away = nullptr;
  for (const auto& [cadVertex, vertex] : box.vertices)
    if (vertex != start && vertex != end)
      away = vertex;
  ASSERT_NE(away, nullptr);
  VyrQelTopFace* none = face;
  const std::string printed = VyrTestPrinted([&] { none = wireUse->GetFace(away); });
  EXPECT_EQ(none, nullptr);
  EXPECT_NE(printed.find("->GetCompBefore(curVertex"), std::string::npos) << printed;
  ExpectTopologySound(*box.manager);
}

// Over a CAD edge the wire measures the opening of the material on the geometry first, as a cut edge
// does: with the domain on one side switched off, the tessellation would refuse for want of two
// active uses, while the geometry still gives the quarter turn of the box edge at every sample.
TEST(WireEdge, MeasuresTheMaterialAngleOnTheGeometryFirst)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopFace* face = box.faces[box.CadFace(1)];
  VyrQelTopDomainContour* contour = nullptr;
  ASSERT_NE(box.DomainOn(face, contour), nullptr);
  int count = 0;
  VyrQelTopEdge* edge = contour->GetComponents(count)[0]->GetEdge();
  // Both uses of the edge lie in domain contours, as after the building of the domains.
  for (VyrQelTopEdgeUse* other = edge->GetFirstUse(); other; other = other->GetNextRadial())
    if (!other->GetContour())
    {
      VyrQelTopDomainContour* otherContour = nullptr;
      ASSERT_NE(box.DomainOn(other->GetFace(), otherContour), nullptr);
    }
  VyrQelTopEdgeWire* wire = box.manager->CreateEdgeWire(0, edge, 1);
  ASSERT_NE(wire, nullptr);
  ASSERT_EQ(wire->CreateEdgeUses(), 0);
  wire->StoreTessellation(0);
  ASSERT_GT(wire->GetLengthOnTess(), 0.0);
  double minimum = -1.0;
  double maximum = -1.0;
  double mean = -1.0;
  ASSERT_EQ(wire->GetMaterialAngle(4, minimum, maximum, mean, 0, nullptr), S_OK);
  EXPECT_NEAR(mean, kPi / 2.0, 1e-6);

  VyrQelTopDomainContour* sideContour = wire->GetFirstUse()->GetContour();
  VyrQelTopDomain* side = sideContour ? sideContour->GetDomain() : nullptr;
  ASSERT_NE(side, nullptr);
  side->SetNotActive();
  minimum = maximum = mean = -1.0;
  EXPECT_EQ(wire->GetMaterialAngle(4, minimum, maximum, mean, 0, nullptr), S_OK);
  EXPECT_NEAR(minimum, kPi / 2.0, 1e-6);
  EXPECT_NEAR(maximum, kPi / 2.0, 1e-6);
  EXPECT_NEAR(mean, kPi / 2.0, 1e-6);
  side->SetActive();
  ExpectTopologySound(*box.manager);
}

namespace
{
// Three sides of the plate chained from the corner where the first side starts; the fourth is left.
struct ThreeSides
{
  explicit ThreeSides(LoadedBox& plate)
  {
    sides.push_back(plate.edges[plate.CadEdge(1)]);
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    sides[0]->GetVertices(a, b);
    VyrQelTopVertex* at = b;
    while (sides.size() < 3)
      for (const auto& [cadEdge, edge] : plate.edges)
      {
        VyrQelTopVertex* s = nullptr;
        VyrQelTopVertex* e = nullptr;
        edge->GetVertices(s, e);
        if (std::find(sides.begin(), sides.end(), edge) == sides.end() && (s == at || e == at))
        {
          sides.push_back(edge);
          at = s == at ? e : s;
          break;
        }
      }
    start = a;
  }
  std::vector<VyrQelTopEdge*> sides;
  VyrQelTopVertex* start = nullptr;
};
}  // namespace

// Split at the end of the first component: that component alone, and a new wire of the other two.
TEST(WireEdge, SplitAfterTheFirstComponentMakesANewWireOfTheRest)
{
  LoadedBox plate(VyrTestBodies::Plate());
  ASSERT_TRUE(plate.Built());
  ThreeSides three(plate);
  ASSERT_EQ(three.sides.size(), 3u);
  VyrQelTopEdgeWire* wire = plate.manager->CreateEdgeWire(0, three.sides[0], 1);
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(wire->AddEdge(three.sides[1], nullptr), 0);
  EXPECT_EQ(wire->AddEdge(three.sides[2], nullptr), 0);
  EXPECT_EQ(wire->CheckComponents(), 0);
  wire->StoreTessellation(0);
  VyrQelTopEdge* component = nullptr;
  VyrQelTopVertex* from = nullptr;
  VyrQelTopVertex* to = nullptr;
  int orientation = 0;
  wire->GetComponentAt(0, component, from, to, orientation);
  VyrQelTopVertex* cut = to;
  VyrQelTopEdge* firstPiece = nullptr;
  VyrQelTopEdge* secondPiece = nullptr;
  int firstOrientation = 0;
  int secondOrientation = 0;
  EXPECT_EQ(wire->Split(cut, 0, firstPiece, firstOrientation, secondPiece, secondOrientation), 0);
  EXPECT_EQ(firstPiece, three.sides[0]);
  EXPECT_EQ(firstOrientation, 1);
  ASSERT_NE(secondPiece, nullptr);
  EXPECT_TRUE(secondPiece->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Wire)));
  EXPECT_EQ(secondPiece->GetNumberOfComponents(), 2);
  EXPECT_EQ(three.sides[1]->GetChild(), secondPiece);
  EXPECT_NEAR(secondPiece->GetLengthOnTess(),
              three.sides[1]->GetLengthOnTess() + three.sides[2]->GetLengthOnTess(), 1e-6);
  EXPECT_FALSE(cut->IsInWire());
  EXPECT_EQ(static_cast<VyrQelTopEdgeWire*>(secondPiece)->CheckComponents(), 0);
}

// A wire that holds another wire as a component takes that wire's components in its place.
TEST(WireEdge, ExpandFlattensAWireComponent)
{
  LoadedBox plate(VyrTestBodies::Plate());
  ASSERT_TRUE(plate.Built());
  ThreeSides three(plate);
  ASSERT_EQ(three.sides.size(), 3u);
  VyrQelTopEdgeWire* inner = plate.manager->CreateEdgeWire(0, three.sides[1], 1);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->AddEdge(three.sides[2], nullptr), 0);
  inner->StoreTessellation(0);
  VyrQelTopEdgeWire* single = plate.manager->CreateEdgeWire(0, three.sides[0], 1);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->Expand(single), 0);  // a wire of one component is left as it is
  VyrQelTopEdgeWire* outer = single;
  EXPECT_EQ(outer->AddEdge(inner, nullptr), 0);
  EXPECT_EQ(outer->GetNumberOfComponents(), 2);
  EXPECT_EQ(outer->Expand(nullptr), static_cast<unsigned short>(-1));
  EXPECT_EQ(outer->Expand(inner), 0);
  EXPECT_EQ(outer->GetNumberOfComponents(), 3);
  for (int i = 0; i < 3; ++i)
  {
    VyrQelTopEdge* component = nullptr;
    VyrQelTopVertex* from = nullptr;
    VyrQelTopVertex* to = nullptr;
    int orientation = 0;
    outer->GetComponentAt(i, component, from, to, orientation);
    EXPECT_EQ(component, three.sides[i]);
    EXPECT_EQ(component->GetChild(), outer);
  }
  EXPECT_EQ(outer->CheckComponents(), 0);
}

// The records of a wire are those of its components in chain order, one each; a wire of two CAD
// edges, each free at both ends, limits neither of its own ends. The records lead back to the wire.
TEST(WireEdge, ItsSupportsAreItsComponentsRecordsInChainOrder)
{
  for (const bool arcFirst : {false, true})
  {
    SCOPED_TRACE(arcFirst);
    LoadedBox body(VyrTestBodies::Wire());
    ASSERT_TRUE(body.Built());
    const LineAndArc chain(body);
    VyrQelTopEdge* const pair[2] = {chain.segment, chain.arc};
    VyrQelTopEdge* first = pair[arcFirst ? 1 : 0];
    VyrQelTopEdge* second = pair[arcFirst ? 0 : 1];
    VyrQelTopEdgeWire* wire =
      body.manager->CreateEdgeWire(0, first, SenseFrom(first, arcFirst ? chain.arcFar : chain.segmentFar));
    ASSERT_NE(wire, nullptr);
    ASSERT_EQ(wire->AddEdge(second, nullptr), 0);
    wire->StoreTessellation(0);

    VyrQelArrayOfPtr array;
    VyrQelTopGeometryLimitStatus limits = VyrQelTopBothEndsLimited;
    ASSERT_EQ(wire->GetSupports(1, array, limits, 0), S_OK);
    EXPECT_EQ(limits, VyrQelTopNoEndLimited);
    const OwnedRecords records = Owned(array);
    ASSERT_EQ(records.size(), 2u);
    for (int i = 0; i < 2; ++i)
    {
      EXPECT_TRUE(records[i]->IsValid());
      EXPECT_EQ(records[i]->GetCell(), (i == 0 ? first : second)->GetVyrCell(0.0)) << i;
    }
    DeleteRecords({&records});
    const std::vector<VyrCell*> cells = CellsOf(wire);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0], first->GetVyrCell(0.0));
    EXPECT_EQ(cells[1], second->GetVyrCell(0.0));

    VyrQelArrayOfPtr supports;
    short partial = -1;
    int endIndices[2] = {-1, -1};
    int endCounts[2] = {-1, -1};
    int orientation = 1;
    VyrQelTopEdge* asEdge = wire;
    ASSERT_EQ(body.manager->GetSupports(1, &asEdge, &orientation, 0, 0, supports, limits, partial, endIndices,
                                        endCounts),
              S_OK);
    EXPECT_EQ(supports.Size(), 2);
    int count = 0;
    VyrQelTopologicalObject** objects = nullptr;
    EXPECT_EQ(body.manager->GetTopEdge(supports, 0, 0, nullptr, endCounts, endIndices, count, objects, 0),
              S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(objects[0], wire);
    std::free(objects);
    const OwnedRecords found = Owned(supports);
    DeleteRecords({&found});
  }
}
