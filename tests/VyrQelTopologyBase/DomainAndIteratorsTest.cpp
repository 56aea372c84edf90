// The boundary of a domain (its contours ahead of its isolated vertices), the uses that tie domains
// to regions and faces to volumes, and the iterators that walk the box's incidences both ways.
#include "LoadedBox.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopBoundedIterator.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopFaceUse.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVolume.h"
#include "VyrTestDevLog.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace
{
// The number of references held on an object.
unsigned References(VyrQelTopologicalObject* object)
{
  const unsigned count = object->AddRef();
  object->Release();
  return count - 1;
}

struct Step
{
  VyrQelTopologicalObject* object;
  short orientation;
  short newLoop;
};

std::vector<Step> Walk(VyrQelTopBoundaryIterator* created)
{
  std::unique_ptr<VyrQelTopBoundaryIterator> iterator(created);
  std::vector<Step> steps;
  short orientation = 7;
  short newLoop = 7;
  while (VyrQelTopologicalObject* object = iterator->Next(&orientation, &newLoop))
    steps.push_back({object, orientation, newLoop});
  return steps;
}

std::vector<Step> Walk(VyrQelTopBoundedIterator* created)
{
  std::unique_ptr<VyrQelTopBoundedIterator> iterator(created);
  std::vector<Step> steps;
  short orientation = 7;
  while (VyrQelTopologicalObject* object = iterator->Next(&orientation))
    steps.push_back({object, orientation, 0});
  return steps;
}
}  // namespace

// A new contour goes ahead of the isolated vertices by taking the first vertex's place; positions
// count contours and vertices together, and the iterator gives the edges of each contour, then the
// vertices.
TEST(DomainBoundary, ContoursStayAheadOfIsolatedVerticesAndAreWalkedFirst)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopFace* face = box.faces[box.CadFace(1)];
  VyrQelTopDomainContour* outer = nullptr;
  VyrQelTopDomain* domain = box.DomainOn(face, outer);
  ASSERT_NE(domain, nullptr);
  VyrQelTopVertex* first = box.vertices[box.CadVertex(1)];
  VyrQelTopVertex* second = box.vertices[box.CadVertex(2)];
  const unsigned references = References(first);
  domain->AddIsolatedVertex(first);
  domain->AddIsolatedVertex(second);
  domain->AddIsolatedVertex(first);  // already there: neither a second entry nor a second reference
  EXPECT_EQ(References(first), references + 1);

  VyrQelTopDomainContour* inner = domain->CreateContour(1);
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(domain->GetNumberOfParents(), 4);
  EXPECT_EQ(domain->GetDomainContour(0), outer);
  EXPECT_EQ(domain->GetDomainContour(1), inner);
  EXPECT_EQ(domain->GetIsolatedVertex(2), second);
  EXPECT_EQ(domain->GetIsolatedVertex(3), first);
  EXPECT_EQ(domain->GetDomainContour(2), nullptr);
  EXPECT_EQ(domain->GetIsolatedVertex(1), nullptr);
  EXPECT_EQ(domain->IsAnIsolatedVertex(first), 4);
  EXPECT_EQ(domain->GetNumberOfContour(), 2);
  EXPECT_EQ(domain->ContainsIsolatedVertices(1), 2);

  // Two active contours: none is the only one; with the inner one inactive the outer one is.
  EXPECT_EQ(domain->HasMonoContourActive(), nullptr);
  inner->SetNotActive();
  EXPECT_EQ(domain->HasMonoContourActive(), outer);
  EXPECT_EQ(domain->Check(), 0);

  // The outer contour's four edges with the first marked as a new loop, the empty contour gives
  // nothing, then each isolated vertex as a loop of its own without orientation.
  const std::vector<Step> steps = Walk(domain->CreateTopBoundaryIterator(0));
  ASSERT_EQ(steps.size(), 6u);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(steps[i].object, outer->GetEdgeAt(i));
    EXPECT_EQ(steps[i].orientation, outer->GetComponentAt(i)->IsPositive() ? 1 : -1);
    EXPECT_EQ(steps[i].newLoop, i == 0 ? 1 : 0);
  }
  EXPECT_EQ(steps[4].object, second);
  EXPECT_EQ(steps[5].object, first);
  for (int i = 4; i < 6; ++i)
  {
    EXPECT_EQ(steps[i].orientation, 0);
    EXPECT_EQ(steps[i].newLoop, 1);
  }

  // Each edge of the border between this face and its neighbours is drawn once, however often asked.
  VyrQelListOfTopologicalObject drawn;
  domain->GetListOfEdgesToVisualize(drawn);
  domain->GetListOfEdgesToVisualize(drawn);
  ASSERT_EQ(drawn.Size(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(drawn.Contains(outer->GetEdgeAt(i)));

  domain->RemoveIsolatedVertex(first);
  EXPECT_EQ(References(first), references);
  domain->RemoveIsolatedVertex(first);  // no longer a parent: nothing is released
  EXPECT_EQ(References(first), references);
}

// A domain refuses positions outside its faces and null contours or vertices, and its external
// contour is the widest active one while the domain itself is active.
TEST(DomainBoundary, RefusedArgumentsChangeNothingAndTheWidestContourIsTheExternalOne)
{
  LoadedBox box;
  VyrQelTopFace* face = nullptr;
  VyrQelTopDomainContour* outer = nullptr;
  VyrQelTopDomain* domain = nullptr;
  DomainOnBottom(box, face, outer, domain);
  if (HasFatalFailure())
    return;
  const VyrTestDevLogCapture log;
  EXPECT_EQ(domain->GetIemeFace(0), face);
  EXPECT_EQ(domain->GetIemeFace(-1), nullptr);
  EXPECT_EQ(domain->GetIemeFace(1), nullptr);
  domain->AddIsolatedVertex(nullptr);
  domain->RemoveContour(nullptr, 1, 0);
  EXPECT_EQ(log.Count("Invalid argument"), 4);
  EXPECT_EQ(domain->GetNumberOfParents(), 1);
  EXPECT_EQ(domain->CheckContours(), 0);

  EXPECT_EQ(domain->GetExternalActiveContour(), outer);
  // An empty contour beside it has no diameter: the outer one stays the widest.
  VyrQelTopDomainContour* inner = domain->CreateContour(1);
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(domain->GetNumberOfParents(), 2);
  EXPECT_EQ(domain->GetExternalActiveContour(), outer);
  domain->SetNotActive();
  EXPECT_EQ(domain->GetExternalActiveContour(), nullptr);
}

// A region holds its domains through uses of one orientation each; a domain keeps at most two.
TEST(RegionUses, FathersAreAddedAndRemovedByDomainAndOrientation)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = box.DomainOn(box.faces[box.CadFace(1)], contour);
  ASSERT_NE(domain, nullptr);
  VyrQelTopRegion* region = box.manager->CreateRegion(nullptr, 1);
  ASSERT_NE(region, nullptr);

  EXPECT_EQ(region->AddFather(nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(region->GetNumberOfDomains(), 0);
  ASSERT_EQ(region->AddFather(domain, 1), S_OK);
  VyrQelTopRegion* regions[2] = {nullptr, nullptr};
  EXPECT_EQ(domain->GetRegions(regions), 1);
  EXPECT_EQ(regions[0], region);
  short orientation = 0;
  EXPECT_EQ(region->GetDomain(0, orientation), domain);
  EXPECT_EQ(orientation, 1);
  EXPECT_EQ(domain->GetOrientation(region), 1);
  EXPECT_FALSE(domain->IsShared());  // both sides in one region at most

  // Walked both ways.
  const std::vector<Step> domains = Walk(region->CreateTopBoundaryIterator(0));
  ASSERT_EQ(domains.size(), 1u);
  EXPECT_EQ(domains[0].object, domain);
  EXPECT_EQ(domains[0].orientation, 1);
  EXPECT_EQ(domains[0].newLoop, 1);
  const std::vector<Step> around =
      Walk(domain->CreateTopBoundedIterator(VyrQelTopologicalDimension::Region, nullptr));
  ASSERT_EQ(around.size(), 1u);
  EXPECT_EQ(around[0].object, region);
  EXPECT_EQ(around[0].orientation, 1);

  // Of the three edges at a corner of the face, the region holds the two of its domain's contour;
  // a face is no context for the edges of a vertex.
  VyrQelTopVertex* corner = nullptr;
  VyrQelTopVertex* unused = nullptr;
  contour->GetComponentAt(0)->GetEdge()->GetCurrentVertices(corner, unused);
  ASSERT_NE(corner, nullptr);
  std::set<VyrQelTopologicalObject*> contourEdges;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    contourEdges.insert(contour->GetComponentAt(i)->GetEdge());
  const std::vector<Step> inRegion =
      Walk(corner->CreateTopBoundedIterator(VyrQelTopologicalDimension::Edge, region));
  ASSERT_EQ(inRegion.size(), 2u);
  for (const Step& step : inRegion)
    EXPECT_EQ(contourEdges.count(step.object), 1u);
  {
    const VyrTestDevLogCapture log;
    std::unique_ptr<VyrQelTopBoundedIterator> onFace(
        corner->CreateTopBoundedIterator(VyrQelTopologicalDimension::Edge, box.faces[box.CadFace(1)]));
    ASSERT_NE(onFace, nullptr);
    EXPECT_EQ(log.Count("invalid TopObject dimension"), 1);
    EXPECT_EQ(onFace->GetTopObject(), nullptr);
    EXPECT_EQ(onFace->Next(nullptr), nullptr);
    EXPECT_EQ(log.Count("invalid null pointer"), 1);
  }

  // Another orientation removes nothing; the matching one removes every such use.
  region->RemoveFather(domain, -1);
  EXPECT_EQ(region->GetNumberOfDomains(), 1);
  ASSERT_EQ(region->AddFather(domain, 1), S_OK);
  EXPECT_EQ(region->GetNumberOfDomains(), 2);
  EXPECT_EQ(domain->GetRegions(regions), 2);
  region->RemoveFather(domain, 1);
  EXPECT_EQ(region->GetNumberOfDomains(), 0);
  EXPECT_EQ(domain->GetRegions(regions), 0);
}

// On the box: a face is bounded by its four edges in one loop, an edge by its two vertices, a vertex
// bounds three edges and an edge two faces; a face of a volume is walked with its use's orientation,
// and a face is shared only when its two uses lie in two volumes.
TEST(TopologyIterators, TheBoxIsWalkedDownAndUpItsIncidences)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopFace* face = box.faces[box.CadFace(1)];
  const std::vector<Step> edges = Walk(face->CreateTopBoundaryIterator(0));
  ASSERT_EQ(edges.size(), 4u);
  for (std::size_t i = 0; i < edges.size(); ++i)
    EXPECT_EQ(edges[i].newLoop, i == 0 ? 1 : 0);

  auto* edge = static_cast<VyrQelTopEdge*>(edges[0].object);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  const std::vector<Step> ends = Walk(edge->CreateTopBoundaryIterator(0));
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[0].object, start);
  EXPECT_EQ(ends[0].orientation, 1);
  EXPECT_EQ(ends[1].object, end);
  EXPECT_EQ(ends[1].orientation, -1);
  EXPECT_TRUE(Walk(start->CreateTopBoundaryIterator(0)).empty());

  const std::vector<Step> faces =
      Walk(edge->CreateTopBoundedIterator(VyrQelTopologicalDimension::Face, nullptr));
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_NE(faces[0].object, faces[1].object);
  EXPECT_TRUE(faces[0].object == face || faces[1].object == face);
  const std::vector<Step> bounded =
      Walk(start->CreateTopBoundedIterator(VyrQelTopologicalDimension::Edge, nullptr));
  ASSERT_EQ(bounded.size(), 3u);
  for (const Step& step : bounded)
  {
    VyrQelTopVertex* from = nullptr;
    VyrQelTopVertex* to = nullptr;
    static_cast<VyrQelTopEdge*>(step.object)->GetCurrentVertices(from, to);
    EXPECT_EQ(step.orientation, from == start ? 1 : -1);
  }
  EXPECT_EQ(face->CreateTopBoundedIterator(VyrQelTopologicalDimension::Domain, nullptr), nullptr);

  // One face used by a volume against its sense.
  VyrQelTopVolume* volume = box.manager->CreateVolume(nullptr, 1);
  ASSERT_NE(volume, nullptr);
  VyrQelTopFaceUse* use = VyrQelTopFaceUse::CreateFaceUse(face, volume, -1);
  ASSERT_NE(use, nullptr);
  ASSERT_EQ(face->AddFaceUse(use), 0);
  short orientation = 0;
  EXPECT_EQ(volume->GetFace(0, orientation), face);
  EXPECT_EQ(orientation, -1);
  const std::vector<Step> bounding = Walk(volume->CreateTopBoundaryIterator(0));
  ASSERT_EQ(bounding.size(), 1u);
  EXPECT_EQ(bounding[0].object, face);
  EXPECT_EQ(bounding[0].orientation, -1);
  // A single use: the face answers 1 whatever its use says.
  const std::vector<Step> volumes =
      Walk(face->CreateTopBoundedIterator(VyrQelTopologicalDimension::Volume, nullptr));
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_EQ(volumes[0].object, volume);
  EXPECT_EQ(volumes[0].orientation, 1);
  EXPECT_FALSE(face->IsShared());  // one use

  // Shared only between two volumes: two uses of one volume are not a shared face.
  VyrQelTopFace* other = box.faces[box.CadFace(2)];
  ASSERT_EQ(other->AddFaceUse(VyrQelTopFaceUse::CreateFaceUse(other, volume, 1)), 0);
  ASSERT_EQ(other->AddFaceUse(VyrQelTopFaceUse::CreateFaceUse(other, volume, -1)), 1);  // the second slot
  EXPECT_FALSE(other->IsShared());
  VyrQelTopVolume* beside = box.manager->CreateVolume(nullptr, 1);
  ASSERT_NE(beside, nullptr);
  ASSERT_EQ(face->AddFaceUse(VyrQelTopFaceUse::CreateFaceUse(face, beside, 1)), 1);
  EXPECT_TRUE(face->IsShared());
  VyrQelListOfTopologicalObject none;
  EXPECT_EQ(volume->GetConnected(VyrQelTopologicalDimension::Face, none, 0, 0), E_NOTIMPL);
}

// Every iterator stands on the object it was made for, whichever way it walks; a kind that has no
// such neighbours gives none.
TEST(TopologyIterators, EachIteratorStandsOnTheObjectItWasMadeFor)
{
  LoadedBox box;
  VyrQelTopFace* face = nullptr;
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = nullptr;
  ASSERT_NO_FATAL_FAILURE(DomainOnBottom(box, face, contour, domain));
  VyrQelTopEdge* edge = contour->GetEdgeAt(0);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  VyrQelTopVolume* volume = box.manager->CreateVolume(nullptr, 1);
  VyrQelTopRegion* region = box.manager->CreateRegion(volume, 1);
  ASSERT_NE(region, nullptr);

  using Dimension = VyrQelTopologicalDimension;
  const std::pair<VyrQelTopologicalObject*, VyrQelTopBoundaryIterator*> boundaries[] = {
      {start, start->CreateTopBoundaryIterator(0)},   {edge, edge->CreateTopBoundaryIterator(0)},
      {face, face->CreateTopBoundaryIterator(0)},     {domain, domain->CreateTopBoundaryIterator(0)},
      {volume, volume->CreateTopBoundaryIterator(0)}, {region, region->CreateTopBoundaryIterator(0)},
  };
  for (const auto& [object, created] : boundaries)
  {
    SCOPED_TRACE(object->IsA());
    const std::unique_ptr<VyrQelTopBoundaryIterator> iterator(created);
    ASSERT_NE(iterator, nullptr);
    EXPECT_EQ(iterator->GetTopObject(), object);
  }
  const std::pair<VyrQelTopologicalObject*, VyrQelTopBoundedIterator*> bounded[] = {
      {start, start->CreateTopBoundedIterator(Dimension::Edge, nullptr)},
      {edge, edge->CreateTopBoundedIterator(Dimension::Domain, nullptr)},
      {edge, edge->CreateTopBoundedIterator(Dimension::Face, nullptr)},
      {face, face->CreateTopBoundedIterator(Dimension::Volume, nullptr)},
      {domain, domain->CreateTopBoundedIterator(Dimension::Region, nullptr)},
  };
  for (const auto& [object, created] : bounded)
  {
    SCOPED_TRACE(object->IsA());
    const std::unique_ptr<VyrQelTopBoundedIterator> iterator(created);
    ASSERT_NE(iterator, nullptr);
    EXPECT_EQ(iterator->GetTopObject(), object);
  }
  EXPECT_EQ(start->CreateTopBoundedIterator(Dimension::Face, nullptr), nullptr);
  EXPECT_EQ(edge->CreateTopBoundedIterator(Dimension::Region, nullptr), nullptr);
  EXPECT_EQ(domain->CreateTopBoundedIterator(Dimension::Edge, nullptr), nullptr);

  // A volume and a region answer no connection and no box of their own, and check sound.
  for (VyrQelTopologicalObject* solid :
       {static_cast<VyrQelTopologicalObject*>(volume), static_cast<VyrQelTopologicalObject*>(region)})
  {
    SCOPED_TRACE(solid->IsA());
    VyrQelListOfTopologicalObject none;
    EXPECT_EQ(solid->GetConnected(Dimension::Domain, none, 0, 0), E_NOTIMPL);
    EXPECT_EQ(none.Size(), 0);
    VyrMathBox box3D;
    EXPECT_EQ(solid->Get3DBoundingBox(box3D, 0.0), E_FAIL);
    EXPECT_EQ(solid->Check(), 0);
  }
}

// Two domains on neighbouring faces of the box share the one edge between the faces; each keeps the
// other three edges of its face to itself and sees the other among its active neighbours. A
// rectangle's area estimated from its contour is the area of its face.
TEST(DomainNeighbours, DomainsOnNeighbouringFacesShareTheirCommonEdge)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopFace* face = box.faces[box.CadFace(1)];
  VyrQelTopFace* neighbour = nullptr;
  VyrQelListOfTopologicalObject around(1);
  face->GetConnected(VyrQelTopologicalDimension::Face, around, 0, 0);
  for (VyrQelTopologicalObject* object : around)
    if (object != face)
      neighbour = static_cast<VyrQelTopFace*>(object);
  ASSERT_NE(neighbour, nullptr);
  EXPECT_EQ(around.Size(), 5);  // the face and its four neighbours

  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = box.DomainOn(face, contour);
  VyrQelTopDomainContour* otherContour = nullptr;
  VyrQelTopDomain* other = box.DomainOn(neighbour, otherContour);
  ASSERT_NE(domain, nullptr);
  ASSERT_NE(other, nullptr);

  VyrQelListOfTopologicalObject common(1);
  ASSERT_EQ(domain->GetCommonObjects(other, VyrQelTopologicalDimension::Edge, common, 0), S_OK);
  ASSERT_EQ(common.Size(), 1);
  EXPECT_GE(contour->IsEdgeIn(static_cast<VyrQelTopEdge*>(common.GetFastAt(0)), 0), 0);
  EXPECT_GE(otherContour->IsEdgeIn(static_cast<VyrQelTopEdge*>(common.GetFastAt(0)), 0), 0);
  VyrQelListOfTopologicalObject own(1);
  ASSERT_EQ(domain->GetCommonObjects(domain, VyrQelTopologicalDimension::Edge, own, 0), S_OK);
  EXPECT_EQ(own.Size(), 3);
  EXPECT_FALSE(own.Contains(common.GetFastAt(0)));
  EXPECT_EQ(domain->GetCommonObjects(nullptr, VyrQelTopologicalDimension::Edge, own, 0), E_FAIL);
  EXPECT_EQ(domain->GetCommonObjects(other, VyrQelTopologicalDimension::Vertex, own, 0), E_NOTIMPL);

  VyrQelListOfTopologicalObject neighbours(1);
  ASSERT_EQ(domain->GetConnectedActiveDomains(neighbours), S_OK);
  ASSERT_EQ(neighbours.Size(), 1);
  EXPECT_EQ(neighbours.GetFastAt(0), other);

  EXPECT_GT(domain->GetArea(), 0.0);
  EXPECT_NEAR(domain->EstimateArea(), domain->GetArea(), 1e-3 * domain->GetArea());
  EXPECT_EQ(domain->IsFacesEquivalent(0), 1);
  EXPECT_EQ(domain->Check(), 0);
  EXPECT_EQ(other->Check(), 0);

  // One face is plane; the two faces meeting at a right angle are not, whatever the tolerance.
  EXPECT_EQ(domain->IsOnPlane(), 1);
  VyrQelListOfTopologicalObject both;
  both.Append(face);
  both.Append(neighbour);
  EXPECT_EQ(VyrQelTopDomain::IsOnPlane(&both), 0);
  EXPECT_EQ(VyrQelTopDomain::IsOnPlaneTesselaion(&both, 0.5), 0);
  EXPECT_EQ(VyrQelTopDomain::IsOnPlaneTesselaion(&both, -0.1), 0);
  // With two active contours the domain is no lens, and both vertices stay null.
  VyrQelTopVertex* lensStart = box.vertices[box.CadVertex(1)];
  VyrQelTopVertex* lensEnd = lensStart;
  ASSERT_NE(domain->CreateContour(1), nullptr);
  EXPECT_EQ(domain->IsLens(1.0, 30.0, lensStart, lensEnd), 0);
  EXPECT_EQ(lensStart, nullptr);
  EXPECT_EQ(lensEnd, nullptr);

  // A face shared by two domains has no area from the geometry for either.
  const double geometric = domain->GetAreaFromGeom();
  EXPECT_NEAR(geometric, domain->GetArea(), 1e-3 * geometric);
  ASSERT_NE(box.manager->CreateDomain(face, 1), nullptr);
  EXPECT_EQ(domain->IsFacesEquivalent(0), 0);
  EXPECT_EQ(domain->GetAreaFromGeom(), -1.0);
}

// An edge and a vertex of two domains find the regions that hold those domains, each once, and a
// status mask keeps only the regions that carry all its bits; a domain is connected only to faces.
TEST(RegionUses, EdgesAndVerticesOfTwoDomainsFindTheirRegionsOnceThroughTheMask)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopFace* firstFace = box.faces[box.CadFace(1)];
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* first = box.DomainOn(firstFace, contour);
  ASSERT_NE(first, nullptr);
  // The face beside the first one across the first edge of its outer contour.
  int count = 0;
  VyrQelTopEdgeUse** outer = firstFace->GetFirstContour()->GetComponents(count);
  ASSERT_GT(count, 0);
  VyrQelTopEdge* shared = outer[0]->GetEdge();
  VyrQelTopFace* otherFace = nullptr;
  for (auto& [cadFace, face] : box.faces)
    if (face != firstFace)
    {
      int n = 0;
      VyrQelTopEdgeUse** uses = face->GetFirstContour()->GetComponents(n);
      for (int i = 0; i < n; ++i)
        if (uses[i]->GetEdge() == shared)
          otherFace = face;
    }
  ASSERT_NE(otherFace, nullptr);
  VyrQelTopDomain* second = box.DomainOn(otherFace, contour);
  ASSERT_NE(second, nullptr);

  VyrQelTopRegion* both = box.manager->CreateRegion(nullptr, 1);
  VyrQelTopRegion* onlySecond = box.manager->CreateRegion(nullptr, 1);
  ASSERT_EQ(both->AddFather(first, 1), S_OK);
  ASSERT_EQ(both->AddFather(second, -1), S_OK);
  ASSERT_EQ(onlySecond->AddFather(second, 1), S_OK);
  onlySecond->SetStatus(onlySecond->GetStatus() | static_cast<int>(VyrQelTopStatus::Frozen));
  both->SetStatus(both->GetStatus() & ~static_cast<int>(VyrQelTopStatus::Frozen));

  const auto regionsOf = [](const VyrQelTopologicalObject* object, int mask) {
    VyrQelListOfTopologicalObject list;
    EXPECT_EQ(object->GetConnected(VyrQelTopologicalDimension::Region, list, mask, 0), S_OK);
    std::vector<VyrQelTopologicalObject*> found(list.begin(), list.end());
    std::sort(found.begin(), found.end());
    return found;
  };
  std::vector<VyrQelTopologicalObject*> all = {both, onlySecond};
  std::sort(all.begin(), all.end());
  EXPECT_EQ(regionsOf(shared, 0), all);
  EXPECT_EQ(regionsOf(shared, static_cast<int>(VyrQelTopStatus::Frozen)),
            std::vector<VyrQelTopologicalObject*>{onlySecond});

  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  shared->GetCurrentVertices(start, end);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(regionsOf(start, 0), all);
  EXPECT_EQ(regionsOf(start, static_cast<int>(VyrQelTopStatus::Frozen)),
            std::vector<VyrQelTopologicalObject*>{onlySecond});

  // A domain answers its faces and nothing else.
  VyrQelListOfTopologicalObject faces;
  EXPECT_EQ(first->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0), S_OK);
  ASSERT_EQ(faces.Size(), 1);
  EXPECT_EQ(faces.GetAt(0), firstFace);
  EXPECT_EQ(first->GetConnected(VyrQelTopologicalDimension::Edge, faces, 0, 0), E_NOTIMPL);
}

// A list is of the kind of its first element: face and domain contours are both contours, a volume is
// of no kind, and a later element of another kind makes it mixed. A list united with itself has every
// object in common; an insertion past the end leaves the slots between null, and a bad one inserts
// nothing.
TEST(ListOfTopologicalObject, KindsOfEveryDimensionUnionWithItselfAndInsertions)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager& manager = *box.manager;
  VyrQelTopFace* face = box.faces[box.CadFace(1)];
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = box.DomainOn(face, contour);
  ASSERT_NE(domain, nullptr);
  VyrQelTopVolume* volume = manager.CreateVolume(nullptr, 1);
  ASSERT_NE(volume, nullptr);
  VyrQelTopRegion* region = manager.CreateRegion(volume, 1);
  ASSERT_NE(region, nullptr);

  using Kind = VyrQelListOfTopologicalObject::ListType;
  struct Case
  {
    std::vector<VyrQelTopologicalObject*> objects;
    Kind kind;
  };
  const Case cases[] = {
      {{domain, domain}, Kind::Domains},
      {{face->GetFirstContour(), contour}, Kind::Contours},
      {{face, nullptr, box.faces[box.CadFace(2)]}, Kind::Faces},
      {{region}, Kind::Regions},
      {{volume}, Kind::Undefined},
      {{face, domain}, Kind::Mixed},
  };
  for (const Case& c : cases)
  {
    VyrQelListOfTopologicalObject list;
    for (VyrQelTopologicalObject* object : c.objects)
      list.VyrQelArrayOfPtr::Append(object);
    EXPECT_EQ(list.GetTopologyListType(), c.kind) << static_cast<int>(c.kind);
  }

  VyrQelListOfTopologicalObject list;
  list.Append(face);
  list.Append(domain);
  for (const unsigned char exclusive : {0, 1})
  {
    unsigned char common = 0;
    VyrQelListOfTopologicalObject result;
    result.Append(region);
    list.Union(list, exclusive, common, result);
    EXPECT_EQ(common, 1);
    // United, the list's objects follow what the result held; exclusive, the result is untouched.
    const std::vector<VyrQelTopologicalObject*> expected =
        exclusive ? std::vector<VyrQelTopologicalObject*>{region}
                  : std::vector<VyrQelTopologicalObject*>{region, face, domain};
    EXPECT_EQ(std::vector<VyrQelTopologicalObject*>(result.begin(), result.end()), expected);
  }

  const VyrQelTopologicalObject* inserted[1] = {region};
  list.InsertAt(4, inserted, 1);
  ASSERT_EQ(list.Size(), 5);
  EXPECT_EQ(list.GetFastAt(2), nullptr);
  EXPECT_EQ(list.GetFastAt(3), nullptr);
  EXPECT_EQ(list.GetFastAt(4), region);
  {
    const VyrTestDevLogCapture log;
    list.InsertAt(-1, inserted, 1);
    list.InsertAt(0, nullptr, 1);
    EXPECT_EQ(log.Count("Invalid argument"), 2);
  }
  EXPECT_EQ(list.Size(), 5);
}
