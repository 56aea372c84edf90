// The face queries of the manager services on a loaded box: groups of faces between barrier
// edges, edge-connected sets, where two faces touch, the vertices of edges, the support edges and
// the domain made of a set of faces.
#include "../VyrQelTopologyBase/LoadedBox.h"
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// The group sizes of a group map, deleting its arrays.
std::vector<int> TakeGroupSizes(VyrQelMapUIntToPtr& groups)
{
  std::vector<int> sizes;
  for (int i = 0; i < groups.Size(); ++i)
  {
    unsigned number = 0;
    void* group = nullptr;
    if (!groups.GetElement(i, number, group))
      continue;
    std::unique_ptr<VyrQelArrayOfPtr> owned(static_cast<VyrQelArrayOfPtr*>(group));
    sizes.push_back(owned->Size());
  }
  groups.Reset();
  return sizes;
}

// The CAD edges that bound a face of the box.
VyrQelListOfTopologicalObject EdgesOf(LoadedBox& box, int face)
{
  VyrQelListOfTopologicalObject edges(1);
  box.faces[box.CadFace(face)]->GetBorderEdges(edges, 0);
  return edges;
}

// Two faces of the box that share no edge.
std::pair<int, int> OppositeFaces(LoadedBox& box)
{
  for (int first = 1; first <= 6; ++first)
    for (int second = first + 1; second <= 6; ++second)
    {
      const VyrQelListOfTopologicalObject edges = EdgesOf(box, first);
      const VyrQelListOfTopologicalObject others = EdgesOf(box, second);
      bool shared = false;
      for (const VyrQelTopologicalObject* edge : edges)
        shared = shared || others.Contains(edge);
      if (!shared)
        return {first, second};
    }
  return {0, 0};
}
// A strip of 50 by 10 under a comb whose three teeth stand on the strip's top side, with or without
// the two squares that fill the notches between the teeth.
VyrBody_var StripUnderComb(bool squares)
{
  std::vector<std::vector<std::array<double, 3>>> faces = {
      {{0, 0, 0}, {50, 0, 0}, {50, 10, 0}, {40, 10, 0}, {30, 10, 0}, {20, 10, 0}, {10, 10, 0}, {0, 10, 0}},
      {{0, 10, 0},
       {10, 10, 0},
       {10, 20, 0},
       {20, 20, 0},
       {20, 10, 0},
       {30, 10, 0},
       {30, 20, 0},
       {40, 20, 0},
       {40, 10, 0},
       {50, 10, 0},
       {50, 30, 0},
       {0, 30, 0}},
  };
  if (squares)
  {
    faces.push_back({{10, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 20, 0}});
    faces.push_back({{30, 10, 0}, {40, 10, 0}, {40, 20, 0}, {30, 20, 0}});
  }
  return VyrBodyBuilder::PolygonSheets(faces);
}
}  // namespace

TEST(ManagerServices, BarrierEdgesSeparateTheGroupsOfFaces)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager* manager = box.manager;

  VyrQelMapUIntToPtr groups;
  VyrQelListOfTopologicalObject barrier;
  ASSERT_EQ(VyrQelTopManagerServices::ComputeGroupOfFaces(manager, barrier, groups), S_OK);
  EXPECT_EQ(TakeGroupSizes(groups), std::vector<int>{6});  // the box is one sheet

  // The four edges round one face cut it off from the five others.
  barrier = EdgesOf(box, 1);
  ASSERT_EQ(barrier.Size(), 4);
  ASSERT_EQ(VyrQelTopManagerServices::ComputeGroupOfFaces(manager, barrier, groups), S_OK);
  std::vector<int> sizes = TakeGroupSizes(groups);
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{1, 5}));
  EXPECT_EQ(box.faces[box.CadFace(1)]->GetWorkAsInt() == box.faces[box.CadFace(2)]->GetWorkAsInt(), false);

  // Every edge a barrier: every face alone.
  barrier.RemoveAll();
  for (auto& [cadEdge, edge] : box.edges)
    barrier.Append(edge);
  ASSERT_EQ(VyrQelTopManagerServices::ComputeGroupOfFaces(manager, barrier, groups), S_OK);
  EXPECT_EQ(TakeGroupSizes(groups), std::vector<int>(6, 1));
  EXPECT_EQ(VyrQelTopManagerServices::ComputeGroupOfFaces(nullptr, barrier, groups), E_INVALIDARG);
  EXPECT_EQ(manager->IsKeyReserved(VyrQelTopologicalDimension::Edge), 0);
  ExpectTopologySound(*manager);
}

TEST(ManagerServices, ConnectedFacesJoinOnlyThroughFacesOfTheSet)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager* manager = box.manager;
  int* groupOf = nullptr;
  int groupCount = 0;

  EXPECT_EQ(VyrQelTopManagerServices::GetConnexFaces(manager, 0, 0, 0, nullptr, groupOf, groupCount), S_FALSE);
  EXPECT_EQ(groupOf, nullptr);
  EXPECT_EQ(groupCount, -1);

  std::vector<VyrQelTopFace*> all;
  for (int i = 1; i <= 6; ++i)
    all.push_back(box.faces[box.CadFace(i)]);
  ASSERT_EQ(VyrQelTopManagerServices::GetConnexFaces(manager, 0, 0, 6, all.data(), groupOf, groupCount), S_OK);
  EXPECT_EQ(groupCount, 1);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(groupOf[i], 0);
  delete[] groupOf;

  // Two opposite faces meet only through faces outside the set: two groups.
  const auto [first, second] = OppositeFaces(box);
  ASSERT_NE(first, 0);
  VyrQelTopFace* opposite[2] = {box.faces[box.CadFace(first)], box.faces[box.CadFace(second)]};
  ASSERT_EQ(VyrQelTopManagerServices::GetConnexFaces(manager, 0, 0, 2, opposite, groupOf, groupCount), S_OK);
  EXPECT_EQ(groupCount, 2);
  EXPECT_EQ(groupOf[0], 0);
  EXPECT_EQ(groupOf[1], 1);
  delete[] groupOf;
  EXPECT_EQ(manager->IsKeyReserved(VyrQelTopologicalDimension::Face), 0);
  EXPECT_EQ(manager->IsKeyReserved(VyrQelTopologicalDimension::Edge), 0);
  ExpectTopologySound(*manager);
}

TEST(ManagerServices, FacesOfTheBoxTouchAlongOneStretchOrNotAtAll)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  int count = -1;
  const auto [first, second] = OppositeFaces(box);
  for (int other = 2; other <= 6; ++other)
  {
    count = -1;
    EXPECT_EQ(VyrQelTopManagerServices::CheckHolesBetweenFaces(box.faces[box.CadFace(1)],
                                                              box.faces[box.CadFace(other)], count),
              S_OK);
    EXPECT_EQ(count, 0) << other;
  }
  EXPECT_EQ(VyrQelTopManagerServices::CheckHolesBetweenFaces(nullptr, box.faces[box.CadFace(first)], count),
            E_INVALIDARG);
}

// A strip under a comb: the comb's three teeth stand on the strip's top side, the two squares
// between the teeth stand on it too. Seen from the strip, the comb touches it along three stretches
// (two gaps) and each square along one; seen from the comb, the strip touches it three times.
TEST(ManagerServices, FacesTouchingAlongSeparateStretchesCountTheGapsBetweenThem)
{
  VyrTestBuiltTopology sheet(StripUnderComb(true));
  ASSERT_EQ(sheet.built, S_OK);
  VyrQelTopFace* strip = nullptr;
  VyrQelTopFace* comb = nullptr;
  std::vector<VyrQelTopFace*> squares;
  for (VyrQelTopFace* face = sheet.Manager().GetFirstFace(); face;
       face = static_cast<VyrQelTopFace*>(face->GetNext()))
  {
    const int sides = face->GetFirstContour() ? face->GetFirstContour()->GetNumberOfComponents() : 0;
    if (sides == 8)
      strip = face;
    else if (sides == 12)
      comb = face;
    else if (sides == 4)
      squares.push_back(face);
  }
  ASSERT_TRUE(strip && comb);
  ASSERT_EQ(squares.size(), 2u);
  // The walk along the strip's contour starts on a side that the comb does not touch, so no
  // stretch is cut in two by the start of the contour.
  const VyrQelTopEdge* first = strip->GetFirstContour()->GetComponentAt(0)->GetEdge();
  double middle[3];
  int segment = 0;
  first->GetCurveOnSupport()->GetCoorOnTess(0.5 * first->GetLengthOnTess(), segment, middle);
  ASSERT_LT(middle[1], 10.0 - 1e-6);

  int count = -1;
  EXPECT_EQ(VyrQelTopManagerServices::CheckHolesBetweenFaces(strip, comb, count), S_OK);
  EXPECT_EQ(count, 2);
  for (VyrQelTopFace* square : squares)
  {
    count = -1;
    EXPECT_EQ(VyrQelTopManagerServices::CheckHolesBetweenFaces(strip, square, count), S_OK);
    EXPECT_EQ(count, 0);
  }
  const VyrQelTopEdge* combFirst = comb->GetFirstContour()->GetComponentAt(0)->GetEdge();
  combFirst->GetCurveOnSupport()->GetCoorOnTess(0.5 * combFirst->GetLengthOnTess(), segment, middle);
  // The comb's walk starts on the foot of its first tooth.
  ASSERT_NEAR(middle[1], 10.0, 1e-6);
  ASSERT_LT(middle[0], 10.0);
  count = -1;
  EXPECT_EQ(VyrQelTopManagerServices::CheckHolesBetweenFaces(comb, strip, count), S_OK);
  EXPECT_EQ(count, 2);
}

// The same strip and comb with nothing between the teeth: the strip's top side and the comb's
// notches are free edges there, which part the stretches where the two faces touch just as well.
TEST(ManagerServices, FreeEdgesBetweenTheStretchesAreGapsToo)
{
  VyrTestBuiltTopology sheet(StripUnderComb(false));
  ASSERT_EQ(sheet.built, S_OK);
  VyrQelTopFace* strip = nullptr;
  VyrQelTopFace* comb = nullptr;
  for (VyrQelTopFace* face = sheet.Manager().GetFirstFace(); face;
       face = static_cast<VyrQelTopFace*>(face->GetNext()))
  {
    const int sides = face->GetFirstContour() ? face->GetFirstContour()->GetNumberOfComponents() : 0;
    if (sides == 8)
      strip = face;
    else if (sides == 12)
      comb = face;
  }
  ASSERT_TRUE(strip && comb);
  for (const auto& [from, to] : {std::pair{strip, comb}, std::pair{comb, strip}})
  {
    int count = -1;
    EXPECT_EQ(VyrQelTopManagerServices::CheckHolesBetweenFaces(from, to, count), S_OK);
    EXPECT_EQ(count, 2) << (from == strip ? "from the strip" : "from the comb");
  }
}

TEST(ManagerServices, VerticesOfEdgesAndSupportEdgesOfTheBox)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager* manager = box.manager;

  VyrQelListOfTopologicalObject edges = EdgesOf(box, 1);
  VyrQelListOfTopologicalObject vertices;
  ASSERT_EQ(VyrQelTopManagerServices::GetAllVertices(manager, edges, 1, vertices), S_OK);
  EXPECT_EQ(vertices.Size(), 4);  // a quadrilateral face
  edges.RemoveAll();
  for (auto& [cadEdge, edge] : box.edges)
    edges.Append(edge);
  ASSERT_EQ(VyrQelTopManagerServices::GetAllVertices(manager, edges, 0, vertices), S_OK);
  EXPECT_EQ(vertices.Size(), 8);
  EXPECT_EQ(manager->IsKeyReserved(VyrQelTopologicalDimension::Vertex), 0);
  {
    const VyrQelTopKeyReservation busy(manager, VyrQelTopologicalDimension::Vertex);
    EXPECT_EQ(VyrQelTopManagerServices::GetAllVertices(manager, edges, 0, vertices), E_FAIL);
  }
  edges.RemoveAll();
  EXPECT_EQ(VyrQelTopManagerServices::GetAllVertices(manager, edges, 0, vertices), E_UNEXPECTED);

  // A closed box has no free edge; its active edges all support the mesh.
  VyrQelListOfTopologicalObject support(1);
  ASSERT_EQ(VyrQelTopManagerServices::GetSupportEdges(manager, support, 0, 1), S_OK);
  EXPECT_EQ(support.Size(), 0);
  ASSERT_EQ(VyrQelTopManagerServices::GetSupportEdges(manager, support, 0, 0), S_OK);
  int active = 0;
  for (auto& [cadEdge, edge] : box.edges)
    active += edge->IsActive() ? 1 : 0;
  EXPECT_EQ(support.Size(), active);
  EXPECT_EQ(VyrQelTopManagerServices::GetSupportEdges(nullptr, support, 0, 0), E_UNEXPECTED);
  ExpectTopologySound(*manager);
}

// The rim of a plate's hole supports the mesh while the hole is open; once the hole is cleaned (its
// face active), the rim lies inside the surface and supports nothing.
TEST(ManagerServices, TheRimOfACleanedHoleIsNoSupportEdge)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithHole(60.0, 30.0, 5.0), 2.5, nullptr, true);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopFace* hole = nullptr;
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = face->GetNext())
    if (face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole))
      hole = face;
  ASSERT_NE(hole, nullptr);
  ASSERT_FALSE(hole->IsActive());
  VyrQelListOfTopologicalObject rim(1);
  hole->GetBorderEdges(rim, 0);
  ASSERT_GT(rim.Size(), 0);
  const auto onRim = [&rim](const VyrQelListOfTopologicalObject& edges) {
    int count = 0;
    for (const VyrQelTopologicalObject* edge : edges)
      count += rim.Contains(edge) ? 1 : 0;
    return count;
  };

  VyrQelListOfTopologicalObject support(1);
  ASSERT_EQ(VyrQelTopManagerServices::GetSupportEdges(&manager, support, 0, 0), S_OK);
  EXPECT_EQ(onRim(support), rim.Size());
  hole->SetFlag(VyrQelTopStatus::Active);
  ASSERT_EQ(VyrQelTopManagerServices::GetSupportEdges(&manager, support, 0, 0), S_OK);
  EXPECT_EQ(onRim(support), 0);
  EXPECT_GT(support.Size(), 0);
  hole->SetNotFlag(VyrQelTopStatus::Active);
}

TEST(ManagerServices, TheDomainOfAFaceIsIdentifiedByItsFacesAndBoundary)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager* manager = box.manager;
  VyrQelTopFace* face = box.faces[box.CadFace(1)];
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = box.DomainOn(face, contour);
  ASSERT_NE(domain, nullptr);
  ExpectTopologySound(*manager);

  VyrQelListOfTopologicalObject faces;
  faces.Append(face);
  EXPECT_EQ(VyrQelTopManagerServices::IdentifyDomain(manager, &faces), domain);
  faces.Append(box.faces[box.CadFace(2)]);  // not a face of the domain
  EXPECT_EQ(VyrQelTopManagerServices::IdentifyDomain(manager, &faces), nullptr);
  faces.RemoveAll();
  EXPECT_EQ(VyrQelTopManagerServices::IdentifyDomain(manager, &faces), nullptr);
  faces.Append(box.faces[box.CadFace(2)]);  // a face without domain
  EXPECT_EQ(VyrQelTopManagerServices::IdentifyDomain(manager, &faces), nullptr);
  EXPECT_EQ(manager->IsKeyReserved(VyrQelTopologicalDimension::Edge), 0);
  ExpectTopologySound(*manager);
}

TEST(ManagerServices, ALoopIsCutIntoTheStretchesBetweenItsCuts)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopManager* manager = box.manager;
  VyrQelListOfTopologicalObject edges(1);
  const VyrQelTopFaceContour* contour = box.faces[box.CadFace(1)]->GetFirstContour();
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    edges.Append(contour->GetEdgeAt(i));
  std::unique_ptr<VyrQelTopWire> loop(VyrQelTopWire::CreateWire(edges));
  ASSERT_NE(loop, nullptr);
  VyrQelListOfTopologicalObject corners(1);
  loop->GetAllVertices(corners, 0);
  ASSERT_EQ(corners.Size(), 4);
  auto* first = static_cast<VyrQelTopVertex*>(corners.GetAt(0));
  auto* opposite = static_cast<VyrQelTopVertex*>(corners.GetAt(2));

  // One cut at the given vertex: the forward stretch is the whole loop, the backward one is empty.
  VyrQelListOfTopologicalObject cuts;
  cuts.Append(first);
  VyrQelTopVertex* given[2] = {first, first};
  VyrQelTopWire* pieces[2] = {nullptr, nullptr};
  ASSERT_EQ(VyrQelTopManagerServices::DisAssembleWire(manager, loop.get(), &cuts, 0, given, pieces), S_OK);
  ASSERT_NE(pieces[0], nullptr);
  EXPECT_EQ(pieces[0]->GetNbEdge(), 4);
  EXPECT_EQ(pieces[1], nullptr);
  delete pieces[0];

  // Two opposite corners: two stretches of two sides each, both starting at the given vertex.
  cuts.Append(opposite);
  ASSERT_EQ(VyrQelTopManagerServices::DisAssembleWire(manager, loop.get(), &cuts, 0, given, pieces), S_OK);
  ASSERT_TRUE(pieces[0] && pieces[1]);
  EXPECT_EQ(pieces[0]->GetNbEdge(), 2);
  EXPECT_EQ(pieces[1]->GetNbEdge(), 2);
  EXPECT_NEAR(pieces[0]->GetLength() + pieces[1]->GetLength(), loop->GetLength(), 1e-9);
  delete pieces[0];
  delete pieces[1];
  ASSERT_EQ(VyrQelTopManagerServices::DisAssembleWire(manager, loop.get(), &cuts, 1, given, pieces), S_OK);
  ASSERT_NE(pieces[0], nullptr);
  EXPECT_EQ(pieces[0]->GetNbEdge(), 2);
  EXPECT_EQ(pieces[1], nullptr);
  delete pieces[0];

  // An open wire is refused, as is a direction out of range.
  VyrQelListOfTopologicalObject two(1);
  two.Append(contour->GetEdgeAt(0));
  two.Append(contour->GetEdgeAt(1));
  std::unique_ptr<VyrQelTopWire> side(VyrQelTopWire::CreateWire(two));
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(VyrQelTopManagerServices::DisAssembleWire(manager, side.get(), &cuts, 0, given, pieces), E_INVALIDARG);
  EXPECT_EQ(VyrQelTopManagerServices::DisAssembleWire(manager, loop.get(), &cuts, 2, given, pieces), E_INVALIDARG);
  EXPECT_EQ(manager->IsKeyReserved(VyrQelTopologicalDimension::Edge), 0);
  EXPECT_EQ(manager->IsKeyReserved(VyrQelTopologicalDimension::Vertex), 0);
  ExpectTopologySound(*manager);
}
