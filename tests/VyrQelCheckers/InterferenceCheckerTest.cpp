// The interference checker on small host meshes: crossing sheets intersect, a sound mesh does not,
// sheets closer than the clearance interfere, placed instances meet, and edits followed as a mesh
// listener bring the result up to date.
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathBox.h"
#include "VyrMathLine.h"
#include "VyrMathTransformation.h"
#include "VyrQelCheckerServices.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelEventsServices.h"
#include "VyrQelInterferenceChecker.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshServices.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelWorkAccess.h"
#include "VyrIPolyMesh.h"
#include "VyrListPtrVyrMathTransformation.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrRawCollint.h"
#include "VyrTestMeshParts.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <vector>

namespace
{
using Point = std::array<double, 3>;

// Host meshes built in code: sheets of quadrangles or triangles in mesh parts of one manager.
struct HostMeshes : VyrTestMeshParts
{
  VyrIQelMeshPart* AddPart(const char* name, const char* kind = "2D")
  {
    AddDomain(name, kind);
    return parts.back();
  }

  // An n x m sheet of quadrangles (or of two triangles each) at origin + i u + j v.
  std::vector<VyrQelElement*> AddSheet(VyrIQelMeshPart* part, Point origin, Point u, Point v, int n, int m,
                                       bool triangles = false)
  {
    return VyrTestMeshParts::AddSheet(part, origin, u, v, n, m, triangles).elements;
  }

  // A unit hexahedron with its lowest corner at `low`, on new nodes.
  VyrQelElement* AddCube(VyrIQelMeshPart* part, Point low, std::vector<VyrQelNode*>* reuse = nullptr)
  {
    VyrQelMeshDomain* domain = DomainOf(part);
    const int corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    VyrQelNode* nodes[8];
    for (int c = 0; c < 8; ++c)
    {
      const double xyz[3] = {low[0] + corners[c][0], low[1] + corners[c][1], low[2] + corners[c][2]};
      nodes[c] = nullptr;
      if (reuse)
        for (VyrQelNode* known : *reuse)
          if (std::fabs(known->GetCoordinates()[0] - xyz[0]) + std::fabs(known->GetCoordinates()[1] - xyz[1]) +
                  std::fabs(known->GetCoordinates()[2] - xyz[2]) <
              1e-12)
            nodes[c] = known;
      if (!nodes[c])
      {
        Mesh()->CreateNode(part, xyz, nodes[c]);
        if (reuse)
          reuse->push_back(nodes[c]);
      }
    }
    VyrQelElement* element = nullptr;
    Mesh()->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("HE8"), 8, nodes, element);
    return element;
  }
};

// A checker on the manager's one mesh, quiet.
std::unique_ptr<VyrQelInterferenceChecker> MakeChecker(HostMeshes& host, double clearance = 0.0)
{
  VyrIQelMeshManager* managers[1] = {host.manager};
  auto checker = std::make_unique<VyrQelInterferenceChecker>(1, managers, nullptr);
  checker->SetVerboseMode(0);
  checker->SetDistance(clearance);
  return checker;
}

std::set<VyrQelElement*> Listed(VyrQelInterferenceChecker& checker, int kind)
{
  int count = 0;
  VyrQelElement** elements = nullptr;
  EXPECT_EQ(checker.GetIntersectionElements(count, elements, kind), S_OK);
  std::set<VyrQelElement*> listed(elements, elements + count);
  delete[] elements;
  return listed;
}

struct ZoneLists
{
  int reported = 0;
  std::vector<std::vector<VyrQelElement*>> zones;
};

ZoneLists Zones(VyrQelInterferenceChecker& checker)
{
  ZoneLists lists;
  int nbZones = 0;
  int* counts = nullptr;
  VyrQelElement*** elements = nullptr;
  unsigned int** numbers = nullptr;
  EXPECT_EQ(checker.GetIntersectionElements(lists.reported, nbZones, counts, elements, numbers), S_OK);
  for (int z = 0; z < nbZones; ++z)
  {
    lists.zones.emplace_back(elements[z], elements[z] + counts[z]);
    for (int e = 0; e < counts[z]; ++e)
      EXPECT_EQ(numbers[z][e], static_cast<unsigned>(elements[z][e]->GetTag()));
    delete[] elements[z];
    delete[] numbers[z];
  }
  delete[] counts;
  delete[] elements;
  delete[] numbers;
  return lists;
}

// A flat 2 x 2 sheet in z = 0 and a vertical 2 x 2 sheet in x = 1.5 that cuts it: the two elements of
// the flat sheet between x = 1 and 2, and the two of the vertical sheet that straddle z = 0, intersect.
struct CrossingSheets : HostMeshes
{
  explicit CrossingSheets(bool triangles = false)
  {
    flatPart = AddPart("flat");
    standingPart = AddPart("standing");
    flat = AddSheet(flatPart, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 2, triangles);
    standing = AddSheet(standingPart, {1.5, 0, -0.5}, {0, 1, 0}, {0, 0, 1}, 2, 2, triangles);
  }
  std::set<VyrQelElement*> Expected() const
  {
    std::set<VyrQelElement*> expected;
    for (VyrQelElement* element : flat)
      if (Low(element, 0) >= 1.0 - 1e-12)
        expected.insert(element);
    for (VyrQelElement* element : standing)
      if (Low(element, 2) < 0.0)
        expected.insert(element);
    return expected;
  }
  static double Low(const VyrQelElement* element, int axis)
  {
    double box[6];
    VyrQelElementServices::ComputeElementBox(element, box);
    return box[axis];
  }
  VyrIQelMeshPart* flatPart = nullptr;
  VyrIQelMeshPart* standingPart = nullptr;
  std::vector<VyrQelElement*> flat;
  std::vector<VyrQelElement*> standing;
};
}  // namespace

TEST(InterferenceChecker, CrossingSheetsAreReportedAsIntersecting)
{
  for (const bool triangles : {false, true})
  {
    SCOPED_TRACE(triangles ? "triangles" : "quadrangles");
    CrossingSheets host(triangles);
    auto checker = MakeChecker(host);
    ASSERT_EQ(checker->IsPossible(), 1);
    ASSERT_EQ(checker->Initialize(0, nullptr), 0);
    EXPECT_EQ(checker->GetNumberOfElements(), static_cast<int>(host.flat.size() + host.standing.size()));
    EXPECT_NEAR(checker->GetMinSize(), 1.0, 1e-12);
    ASSERT_EQ(checker->Check(), S_OK);

    const std::set<VyrQelElement*> expected = host.Expected();
    EXPECT_EQ(checker->GetNbIntersectionElements(), static_cast<int>(expected.size()));
    EXPECT_EQ(checker->GetNbInterferenceElements(), 0);
    EXPECT_EQ(Listed(*checker, 2), expected);
    EXPECT_EQ(Listed(*checker, 5), expected);
    EXPECT_TRUE(Listed(*checker, 1).empty());
    EXPECT_TRUE(Listed(*checker, 6).empty());
    for (VyrQelElement* element : expected)
      EXPECT_EQ(VyrQelElementServices::GetInterference(element), 3);

    // One crossing, one zone holding every intersecting element.
    const ZoneLists zones = Zones(*checker);
    EXPECT_EQ(zones.reported, static_cast<int>(expected.size()));
    ASSERT_EQ(zones.zones.size(), 1u);
    EXPECT_EQ(std::set<VyrQelElement*>(zones.zones[0].begin(), zones.zones[0].end()), expected);
  }
}

TEST(InterferenceChecker, ASoundMeshIsNotReported)
{
  // Neighbours share edges and corners, a closed box of sheets meets itself only along its edges.
  HostMeshes host;
  VyrIQelMeshPart* part = host.AddPart("plate");
  host.AddSheet(part, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4, 3);
  host.AddSheet(host.AddPart("triangles"), {0, 0, 2}, {0.5, 0, 0}, {0, 0.5, 0}, 4, 4, true);
  for (const double clearance : {0.0, 0.2})
  {
    SCOPED_TRACE(clearance);
    auto checker = MakeChecker(host, clearance);
    ASSERT_EQ(checker->Initialize(0, nullptr), 0);
    ASSERT_EQ(checker->Check(), S_OK);
    EXPECT_EQ(checker->GetNbIntersectionElements(), 0);
    EXPECT_EQ(checker->GetNbInterferenceElements(), 0);
    EXPECT_EQ(checker->GetNbPenetrationElements(), 0);
    EXPECT_TRUE(Listed(*checker, 5).empty());
    EXPECT_TRUE(Zones(*checker).zones.empty());
  }
}

TEST(InterferenceChecker, SheetsCloserThanTheClearanceInterfere)
{
  HostMeshes host;
  const auto lower = host.AddSheet(host.AddPart("lower"), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 2);
  const auto upper = host.AddSheet(host.AddPart("upper"), {0.25, 0.25, 0.1}, {1, 0, 0}, {0, 1, 0}, 2, 2);
  struct Case
  {
    double clearance;
    int interferences;
  };
  for (const Case& c : {Case{0.05, 0}, Case{0.2, 8}})
  {
    SCOPED_TRACE(c.clearance);
    auto checker = MakeChecker(host, c.clearance);
    ASSERT_EQ(checker->Initialize(0, nullptr), 0);
    ASSERT_EQ(checker->Check(), S_OK);
    EXPECT_EQ(checker->GetNbIntersectionElements(), 0);
    EXPECT_EQ(checker->GetNbInterferenceElements(), c.interferences);
    EXPECT_EQ(static_cast<int>(Listed(*checker, 1).size()), c.interferences);
  }
}

// The flat lists by kind: interferences, intersections, both, penetrations (none here), all.
TEST(InterferenceChecker, FlatListsByKind)
{
  HostMeshes host;
  host.AddSheet(host.AddPart("lower"), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 2);
  host.AddSheet(host.AddPart("upper"), {0.25, 0.25, 0.1}, {1, 0, 0}, {0, 1, 0}, 2, 2);
  host.AddSheet(host.AddPart("flat"), {10, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1);
  host.AddSheet(host.AddPart("standing"), {10.5, 0, -0.5}, {0, 1, 0}, {0, 0, 1}, 1, 1);
  auto checker = MakeChecker(host, 0.2);
  ASSERT_EQ(checker->Initialize(0, nullptr), 0);
  ASSERT_EQ(checker->Check(), S_OK);
  ASSERT_EQ(checker->GetNbInterferenceElements(), 8);
  ASSERT_EQ(checker->GetNbIntersectionElements(), 2);
  const std::set<VyrQelElement*> interfering = Listed(*checker, 1);
  const std::set<VyrQelElement*> intersecting = Listed(*checker, 2);
  EXPECT_EQ(interfering.size(), 8u);
  EXPECT_EQ(intersecting.size(), 2u);
  std::set<VyrQelElement*> both = interfering;
  both.insert(intersecting.begin(), intersecting.end());
  EXPECT_EQ(both.size(), 10u);
  EXPECT_EQ(Listed(*checker, 3), both);
  EXPECT_TRUE(Listed(*checker, 4).empty());
  EXPECT_EQ(Listed(*checker, 5), both);
  EXPECT_TRUE(Listed(*checker, 0).empty());
}

// Each crossing is one zone whether its two elements come one after the other or alternate with
// those of the other crossing (then only the merge pass over the boxes joins them).
TEST(InterferenceChecker, TwoCrossingsFarApartMakeTwoZones)
{
  for (const bool alternate : {false, true})
  {
    SCOPED_TRACE(alternate ? "alternating" : "in turn");
    HostMeshes host;
    host.AddSheet(host.AddPart("a"), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1);
    if (!alternate)
      host.AddSheet(host.AddPart("b"), {0.5, 0, -0.5}, {0, 1, 0}, {0, 0, 1}, 1, 1);
    host.AddSheet(host.AddPart("c"), {10, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1);
    if (alternate)
      host.AddSheet(host.AddPart("b"), {0.5, 0, -0.5}, {0, 1, 0}, {0, 0, 1}, 1, 1);
    host.AddSheet(host.AddPart("d"), {10.5, 0, -0.5}, {0, 1, 0}, {0, 0, 1}, 1, 1);
    auto checker = MakeChecker(host);
    ASSERT_EQ(checker->Initialize(0, nullptr), 0);
    ASSERT_EQ(checker->Check(), S_OK);
    EXPECT_EQ(checker->GetNbIntersectionElements(), 4);
    const ZoneLists zones = Zones(*checker);
    ASSERT_EQ(zones.zones.size(), 2u);
    EXPECT_EQ(zones.zones[0].size(), 2u);
    EXPECT_EQ(zones.zones[1].size(), 2u);

    int nbZones = 0;
    int nbBoxes = 0;
    double* boxes = nullptr;
    VyrMathBox** objects = nullptr;
    checker->BuildZones(nbZones, boxes, nbBoxes, objects);
    ASSERT_EQ(nbZones, 2);
    EXPECT_NEAR(boxes[0], 0.0, 1e-12);
    EXPECT_NEAR(boxes[3], 1.0, 1e-12);
    EXPECT_NEAR(boxes[6], 10.0, 1e-12);
    for (int i = 0; i < nbBoxes; ++i)
      delete objects[i];
    delete[] objects;
    delete[] boxes;
  }
}

TEST(InterferenceChecker, OnlyTheGivenPartsAreCheckedAndHiddenPartsAreObstacles)
{
  CrossingSheets host;
  VyrIQelMeshPart* other = host.AddPart("far");
  host.AddSheet(other, {20, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1);
  {
    // The flat sheet alone is sound.
    auto checker = MakeChecker(host);
    ASSERT_EQ(checker->Initialize(1, &host.flatPart), 0);
    EXPECT_EQ(checker->GetNumberOfElements(), static_cast<int>(host.flat.size()));
    ASSERT_EQ(checker->Check(), S_OK);
    EXPECT_EQ(checker->GetNbIntersectionElements(), 0);
  }
  VyrQelEventsServices::SetShowMode(host.standingPart, 0);
  {
    auto checker = MakeChecker(host);
    ASSERT_EQ(checker->Initialize(0, nullptr), 0);
    ASSERT_EQ(checker->Check(), S_OK);
    // Every crossing element gets its state and is counted, but the hidden sheet is not reported.
    EXPECT_EQ(checker->GetNbIntersectionElements(), 4);
    const ZoneLists zones = Zones(*checker);
    ASSERT_EQ(zones.zones.size(), 1u);
    EXPECT_EQ(zones.zones[0].size(), 2u);
    for (VyrQelElement* element : zones.zones[0])
      EXPECT_EQ(element->GetMeshPart(), host.flatPart);
  }
  VyrQelEventsServices::SetShowMode(host.standingPart, 1);

  // A deactivated part is left out of an active-only check, and checked as any other without it.
  host.standingPart->SetActive(0);
  for (const short activeOnly : {short(1), short(0)})
  {
    SCOPED_TRACE(activeOnly);
    auto checker = MakeChecker(host);
    checker->SetActiveOnly(activeOnly);
    ASSERT_EQ(checker->Initialize(0, nullptr), 0);
    const std::size_t checked = host.flat.size() + 1 + (activeOnly ? 0 : host.standing.size());
    EXPECT_EQ(checker->GetNumberOfElements(), static_cast<int>(checked));
    ASSERT_EQ(checker->Check(), S_OK);
    EXPECT_EQ(checker->GetNbIntersectionElements(), activeOnly ? 0 : 4);
  }
  host.standingPart->SetActive(1);
}

TEST(InterferenceChecker, ConnectionsAreSelectedByTheOption)
{
  HostMeshes host;
  host.AddSheet(host.AddPart("plate"), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1);
  host.AddSheet(host.AddPart("weld", "Connection"), {0.5, 0, -0.5}, {0, 1, 0}, {0, 0, 1}, 1, 1);
  struct Case
  {
    short connections;
    int elements;
    int intersections;
  };
  for (const Case& c : {Case{0, 3, 2}, Case{1, 2, 0}, Case{2, 1, 0}})
  {
    SCOPED_TRACE(c.connections);
    auto checker = MakeChecker(host);
    checker->SetConnections(c.connections);
    ASSERT_EQ(checker->Initialize(0, nullptr), 0);
    EXPECT_EQ(checker->GetNumberOfElements(), c.elements);
    ASSERT_EQ(checker->Check(), S_OK);
    EXPECT_EQ(checker->GetNbIntersectionElements(), c.intersections);
  }
}

TEST(InterferenceChecker, RefusesWhatCannotBeChecked)
{
  HostMeshes host;
  VyrIQelMeshPart* bars = host.AddPart("bars", "1D");
  const double a[3] = {0, 0, 0};
  const double b[3] = {1, 0, 0};
  VyrQelNode* nodes[2] = {nullptr, nullptr};
  host.Mesh()->CreateNode(bars, a, nodes[0]);
  host.Mesh()->CreateNode(bars, b, nodes[1]);
  VyrQelElement* bar = nullptr;
  host.Mesh()->CreateElement(host.domains[0], VyrQelConnectivityServices::GetConnectivity("BAR"), 2, nodes, bar);
  auto checker = MakeChecker(host);
  // Bars only: no edge of dimension 2 is measured, so the sizes are out of order.
  EXPECT_EQ(checker->Initialize(0, nullptr), -1);
  EXPECT_EQ(checker->Check(), S_OK);

  VyrQelWorkAccess taken(host.Mesh(), VyrQelNodeWork);
  EXPECT_EQ(checker->IsPossible(), 0);
  EXPECT_EQ(checker->Initialize(0, nullptr), -1);
}

TEST(InterferenceChecker, SolidsSharingFacesAreSoundAndOverlappingSolidsIntersect)
{
  HostMeshes host;
  VyrIQelMeshPart* part = host.AddPart("bricks", "3D");
  std::vector<VyrQelNode*> shared;
  host.AddCube(part, {0, 0, 0}, &shared);
  host.AddCube(part, {1, 0, 0}, &shared);
  host.AddCube(part, {0, 1, 0}, &shared);
  {
    auto checker = MakeChecker(host);
    ASSERT_EQ(checker->Initialize(0, nullptr), 0);
    ASSERT_EQ(checker->Check(), S_OK);
    EXPECT_EQ(checker->GetNbIntersectionElements(), 0);
  }
  VyrQelElement* intruder = host.AddCube(host.AddPart("intruder", "3D"), {1.5, 0.25, 0.25});
  // With the shared-face check each free face is drawn once, and every element keeps its face mask.
  for (const unsigned char sharedFaces : {0, 1})
  {
    SCOPED_TRACE(int(sharedFaces));
    auto checker = MakeChecker(host);
    checker->SetSharedFaceCheck(sharedFaces);
    ASSERT_EQ(checker->Initialize(0, nullptr), 0);
    std::vector<int> masks;
    for (VyrQelElement* element : VyrQelMeshElementIter(host.Mesh()))
      masks.push_back(element->GetFaceMask());
    ASSERT_EQ(checker->Check(), S_OK);
    EXPECT_EQ(VyrQelElementServices::GetInterference(intruder), 3);
    EXPECT_EQ(checker->GetNbIntersectionElements(), 2);
    std::vector<int> after;
    for (VyrQelElement* element : VyrQelMeshElementIter(host.Mesh()))
      after.push_back(element->GetFaceMask());
    EXPECT_EQ(after, masks);
  }
}

TEST(InterferenceChecker, PlacedInstancesOfOneMeshAreCheckedAgainstEachOther)
{
  HostMeshes host;
  const auto sheet = host.AddSheet(host.AddPart("plate"), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 2);
  // The second instance stands up: turned a quarter about the line y = 1.5, z = 0, along x.
  VyrQelListOfPath placements;
  auto* still = new VyrQelPath();
  auto* turned = new VyrQelPath();
  const VyrMathTransformation quarter(std::acos(0.0), VyrMathLine(VyrMathPoint(0, 1.5, 0), VyrMathVector(1, 0, 0)));
  turned->SetTransformation(VyrMathTransformation(VyrMathVector(0.5, 0, 0)) * quarter);
  placements.Append(still);
  placements.Append(turned);
  still->Release();
  turned->Release();
  VyrIQelMeshManager* managers[2] = {host.manager, host.manager};
  VyrQelInterferenceChecker checker(2, managers, &placements);
  checker.SetVerboseMode(0);
  ASSERT_EQ(checker.Initialize(0, nullptr), 0);
  ASSERT_EQ(checker.Check(), S_OK);
  // The standing copy, half an element along x, cuts the plate along y = 1.5: the copy of the first
  // element between y = 1 and 2 crosses the second, so both are intersecting (an element is never
  // compared with its own copy).
  std::set<VyrQelElement*> expected;
  for (VyrQelElement* element : sheet)
    if (CrossingSheets::Low(element, 1) >= 1.0 - 1e-12)
      expected.insert(element);
  EXPECT_EQ(Listed(checker, 2), expected);
  EXPECT_EQ(checker.GetNbIntersectionElements(), static_cast<int>(expected.size()));

  // The polyhedral form draws the intersecting elements in both places: flat, and standing up.
  VyrIPolyMesh* interferences = nullptr;
  VyrIPolyMesh* penetrations = nullptr;
  VyrIPolyMesh* intersections = nullptr;
  ASSERT_EQ(checker.GetIntersectionElements(interferences, penetrations, intersections), S_OK);
  ASSERT_NE(intersections, nullptr);
  EXPECT_EQ(intersections->GetNbTriangles(), static_cast<int>(2 * 2 * expected.size()));
  double highest = -1.0;
  for (int v = 1; v <= intersections->GetNbVertices(); ++v)
  {
    double xyz[3];
    ASSERT_TRUE(intersections->GetPosition(v, xyz));
    highest = std::max(highest, xyz[2]);
  }
  EXPECT_GT(highest, 0.4);
  delete interferences;
  delete penetrations;
  delete intersections;

  // One box holds the two elements, where the check met their mesh last: the standing copy, whose
  // elements run from x = 0.5 to 2.5 in the plane y = 1.5 and from z = -0.5 to 0.5.
  int nbZones = 0;
  int nbBoxes = 0;
  double* boxes = nullptr;
  VyrMathBox** objects = nullptr;
  checker.BuildZones(nbZones, boxes, nbBoxes, objects);
  ASSERT_EQ(nbZones, 1);
  const double standing[6] = {0.5, 1.5, -0.5, 2.5, 1.5, 0.5};
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(boxes[k], standing[k], 1e-9) << k;
  for (int i = 0; i < nbBoxes; ++i)
    delete objects[i];
  delete[] objects;
  delete[] boxes;
  const ZoneLists zones = Zones(checker);
  ASSERT_EQ(zones.zones.size(), 1u);
  EXPECT_EQ(zones.zones[0].size(), expected.size());
}

// A unit cube at the origin, and a block of 2 x 2 x 2 cubes made at (10, 10, 10) and placed back
// onto the cube's far corner: the cube and the block's first cube, whose inner corner is the block's
// middle node, intersect. The zone lies where the two placed cubes are, the middle node moved with
// its block like every other node, and it holds both cubes.
TEST(InterferenceChecker, TheZoneOfAPlacedSolidLiesWhereItsInnerNodesArePlaced)
{
  HostMeshes cube;
  cube.AddCube(cube.AddPart("cube", "3D"), {0, 0, 0});
  HostMeshes block;
  block.AddBlock(block.AddPart("block", "3D"), {10, 10, 10}, 2, 2, 2);
  VyrQelListOfPath placements;
  auto* still = new VyrQelPath();
  auto* moved = new VyrQelPath();
  moved->SetTransformation(VyrMathTransformation(VyrMathVector(-9.5, -9.75, -9.75)));
  placements.Append(still);
  placements.Append(moved);
  still->Release();
  moved->Release();
  VyrIQelMeshManager* managers[2] = {cube.manager, block.manager};
  VyrQelInterferenceChecker checker(2, managers, &placements);
  checker.SetVerboseMode(0);
  ASSERT_EQ(checker.Initialize(0, nullptr), 0);
  ASSERT_EQ(checker.Check(), S_OK);
  ASSERT_EQ(checker.GetNbIntersectionElements(), 2);

  int nbZones = 0;
  int nbBoxes = 0;
  double* boxes = nullptr;
  VyrMathBox** objects = nullptr;
  checker.BuildZones(nbZones, boxes, nbBoxes, objects);
  ASSERT_EQ(nbZones, 1);
  const double expected[6] = {0.0, 0.0, 0.0, 1.5, 1.25, 1.25};
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(boxes[k], expected[k], 1e-9) << k;
  for (int i = 0; i < nbBoxes; ++i)
    delete objects[i];
  delete[] objects;
  delete[] boxes;
  const ZoneLists zones = Zones(checker);
  ASSERT_EQ(zones.zones.size(), 1u);
  EXPECT_EQ(zones.zones[0].size(), 2u);
}

TEST(InterferenceChecker, FollowsEditsAsAMeshListener)
{
  CrossingSheets host;
  auto checker = MakeChecker(host);
  ASSERT_EQ(checker->Initialize(0, nullptr), 0);
  ASSERT_EQ(checker->Check(), S_OK);
  ASSERT_EQ(checker->GetNbIntersectionElements(), 4);
  // The host reaches the listener through its interface, which is the checker itself; it cannot
  // make a checker by name.
  void* listener = nullptr;
  ASSERT_EQ(checker->QueryInterface(IID_VyrIQelMeshListener, &listener), S_OK);
  EXPECT_EQ(listener, static_cast<VyrIQelMeshListener*>(checker.get()));
  static_cast<VyrIQelMeshListener*>(listener)->Release();
  EXPECT_EQ(checker->CreateItself(), nullptr);
  ASSERT_EQ(VyrQelMeshServices::AddListener(host.Mesh(), checker.get()), S_OK);
  // The first update recomputes everything and starts the incremental state.
  host.Mesh()->EndBatch();
  ASSERT_EQ(checker->IsListening(), 1);
  EXPECT_EQ(checker->GetNbIntersectionElements(), 4);

  // The standing sheet moves up out of the flat one.
  std::set<VyrQelNode*> moved;
  for (VyrQelElement* element : host.standing)
    for (int n = 0; n < element->GetNumberOfNodes(); ++n)
      moved.insert(element->GetNode(n));
  for (VyrQelNode* node : moved)
  {
    const double* xyz = node->GetCoordinates();
    const double up[3] = {xyz[0], xyz[1], xyz[2] + 1.0};
    host.Mesh()->SetCoordinates(node, up);
  }
  for (VyrQelElement* element : host.standing)
    host.Mesh()->NodesMoved(element);
  host.Mesh()->EndBatch();
  EXPECT_EQ(checker->IsListening(), 1);
  EXPECT_EQ(checker->GetNbIntersectionElements(), 0);
  for (VyrQelElement* element : host.flat)
    EXPECT_EQ(VyrQelElementServices::GetInterference(element), 0);

  // A new element through the flat sheet intersects it again; deleting it clears the sheet again.
  VyrQelNode* nodes[3];
  const double corners[3][3] = {{0.5, 0.5, -0.5}, {0.5, 1.5, -0.5}, {0.5, 1.0, 0.5}};
  for (int c = 0; c < 3; ++c)
    host.Mesh()->CreateNode(host.standingPart, corners[c], nodes[c]);
  VyrQelElement* pin = nullptr;
  host.Mesh()->CreateElement(host.domains[1], VyrQelConnectivityServices::GetConnectivity("TR3"), 3, nodes, pin);
  host.Mesh()->EndBatch();
  EXPECT_EQ(VyrQelElementServices::GetInterference(pin), 3);
  EXPECT_EQ(checker->GetNbIntersectionElements(), 3);  // the pin and the two flat elements it pierces
  host.Mesh()->DeleteElement(pin);
  host.Mesh()->EndBatch();
  EXPECT_EQ(checker->GetNbIntersectionElements(), 0);
  EXPECT_EQ(checker->IsListening(), 1);

  // A new pin, then the host clears the standing part: every element of the part disappears from the
  // checker with it, and the flat sheet is clear again.
  for (int c = 0; c < 3; ++c)
    host.Mesh()->CreateNode(host.standingPart, corners[c], nodes[c]);
  host.Mesh()->CreateElement(host.domains[1], VyrQelConnectivityServices::GetConnectivity("TR3"), 3, nodes, pin);
  host.Mesh()->EndBatch();
  ASSERT_EQ(checker->GetNbIntersectionElements(), 3);
  ASSERT_EQ(host.Mesh()->ClearMeshPart(host.standingPart), S_OK);
  host.Mesh()->EndBatch();
  EXPECT_EQ(checker->IsListening(), 1);
  EXPECT_EQ(checker->GetNbIntersectionElements(), 0);
  for (VyrQelElement* element : host.flat)
    EXPECT_EQ(VyrQelElementServices::GetInterference(element), 0);

  // Undoing a deletion brings the element back; the host would restore it first.
  EXPECT_EQ(VyrQelMeshServices::RemoveListener(host.Mesh(), checker.get()), S_OK);
  EXPECT_EQ(VyrQelMeshServices::RemoveListener(host.Mesh(), checker.get()), S_FALSE);
}

// Elements that interfere and are then moved away give their count back. Moved where the search grid
// does not reach, they cannot be followed: the checker stops listening and its next update checks
// everything again, with the same result.
TEST(InterferenceChecker, MovingInterferingSheetsApartClearsTheirCount)
{
  for (const bool withinGrid : {true, false})
  {
    SCOPED_TRACE(withinGrid ? "within the grid" : "beyond the grid");
    HostMeshes host;
    host.AddSheet(host.AddPart("lower"), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 2);
    const auto upper = host.AddSheet(host.AddPart("upper"), {0.25, 0.25, 0.1}, {1, 0, 0}, {0, 1, 0}, 2, 2);
    // A sheet far above keeps the place the upper sheet moves to inside the checker's search grid.
    if (withinGrid)
      host.AddSheet(host.AddPart("far"), {0, 0, 4}, {1, 0, 0}, {0, 1, 0}, 2, 2);
    auto checker = MakeChecker(host, 0.2);
    ASSERT_EQ(checker->Initialize(0, nullptr), 0);
    ASSERT_EQ(checker->Check(), S_OK);
    ASSERT_EQ(VyrQelMeshServices::AddListener(host.Mesh(), checker.get()), S_OK);
    host.Mesh()->EndBatch();
    ASSERT_EQ(checker->IsListening(), 1);
    ASSERT_EQ(checker->GetNbInterferenceElements(), 8);

    // The upper sheet rises halfway to the far sheet, or well above the two sheets without it: nothing
    // interferes any more.
    const double rise = withinGrid ? 1.9 : 5.0;
    std::set<VyrQelNode*> moved;
    for (VyrQelElement* element : upper)
      for (int n = 0; n < element->GetNumberOfNodes(); ++n)
        moved.insert(element->GetNode(n));
    for (VyrQelNode* node : moved)
    {
      const double* xyz = node->GetCoordinates();
      const double up[3] = {xyz[0], xyz[1], xyz[2] + rise};
      host.Mesh()->SetCoordinates(node, up);
    }
    for (VyrQelElement* element : upper)
      host.Mesh()->NodesMoved(element);
    EXPECT_EQ(checker->IsListening(), withinGrid ? 1 : 0);
    host.Mesh()->EndBatch();
    EXPECT_EQ(checker->IsListening(), 1);
    EXPECT_EQ(checker->GetNbInterferenceElements(), 0);
    for (VyrQelElement* element : VyrQelMeshElementIter(host.Mesh()))
      EXPECT_EQ(VyrQelElementServices::GetInterference(element), 0);
    EXPECT_EQ(VyrQelMeshServices::RemoveListener(host.Mesh(), checker.get()), S_OK);
  }
}

// A new element followed as a mesh listener that comes within the clearance of one element and
// crosses others counts once, as an intersection, whichever pair is met first.
TEST(InterferenceChecker, ANewElementThatComesCloseAndCrossesCountsOnce)
{
  HostMeshes host;
  VyrIQelMeshPart* flat = host.AddPart("flat");
  host.AddSheet(flat, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 2);
  VyrIQelMeshPart* near = host.AddPart("near");
  const auto beside = host.AddSheet(near, {0.6, 0.8, 0.3}, {0, 0.4, 0}, {0, 0, 0.3}, 1, 1);
  VyrIQelMeshPart* pins = host.AddPart("pins");
  // A corner far off gives the search grid room for the pin.
  host.AddSheet(pins, {3, 3, 1}, {0.5, 0, 0}, {0, 0.5, 0}, 1, 1);
  auto checker = MakeChecker(host, 0.2);
  ASSERT_EQ(checker->Initialize(0, nullptr), 0);
  ASSERT_EQ(checker->Check(), S_OK);
  ASSERT_EQ(checker->GetNbInterferenceElements() + checker->GetNbIntersectionElements(), 0);
  ASSERT_EQ(VyrQelMeshServices::AddListener(host.Mesh(), checker.get()), S_OK);
  host.Mesh()->EndBatch();
  ASSERT_EQ(checker->IsListening(), 1);

  // The pin stands in x = 0.5 through the two flat elements at x < 1, 0.1 from the near quadrangle.
  VyrQelNode* nodes[3];
  const double corners[3][3] = {{0.5, 0.5, -0.5}, {0.5, 1.5, -0.5}, {0.5, 1.0, 0.5}};
  for (int c = 0; c < 3; ++c)
    host.Mesh()->CreateNode(pins, corners[c], nodes[c]);
  VyrQelElement* pin = nullptr;
  host.Mesh()->CreateElement(host.DomainOf(pins), VyrQelConnectivityServices::GetConnectivity("TR3"), 3, nodes, pin);
  host.Mesh()->EndBatch();
  ASSERT_EQ(checker->IsListening(), 1);
  EXPECT_EQ(VyrQelElementServices::GetInterference(pin), 3);
  EXPECT_EQ(VyrQelElementServices::GetInterference(beside.front()), 1);
  EXPECT_EQ(checker->GetNbIntersectionElements(), 3);  // the pin and the two flat elements
  EXPECT_EQ(checker->GetNbInterferenceElements(), 1);  // the near quadrangle
  EXPECT_EQ(VyrQelMeshServices::RemoveListener(host.Mesh(), checker.get()), S_OK);
}

TEST(InterferenceChecker, ResetComputationClearsEveryState)
{
  CrossingSheets host;
  auto checker = MakeChecker(host);
  ASSERT_EQ(checker->Initialize(0, nullptr), 0);
  ASSERT_EQ(checker->Check(), S_OK);
  checker->ResetComputation();
  for (VyrQelElement* element : host.flat)
    EXPECT_EQ(VyrQelElementServices::GetInterference(element), 0);
  // Check recomputes everything.
  ASSERT_EQ(checker->Check(), S_OK);
  EXPECT_EQ(checker->GetNbIntersectionElements(), 4);
}

TEST(CheckerServices, BoxesGrowUniteAndOverlap)
{
  double box[6];
  VyrQelCheckerServices::ResetBox(box);
  EXPECT_EQ(box[0], std::numeric_limits<double>::max());
  EXPECT_EQ(box[3], -std::numeric_limits<double>::max());
  const double p[3] = {1, 2, 3};
  VyrQelCheckerServices::UpdateBox(box, p, 0.5);
  EXPECT_EQ(box[0], 0.5);
  EXPECT_EQ(box[5], 3.5);

  const double a[6] = {0, 0, 0, 1, 1, 1};
  struct Case
  {
    double b[6];
    int overlap;
  };
  const Case cases[] = {{{1, 0, 0, 2, 1, 1}, 1},       // a face
                        {{1, 1, 1, 2, 2, 2}, 1},       // a corner
                        {{1.1, 0, 0, 2, 1, 1}, 0},     // a gap in x
                        {{0, 0, 1.001, 1, 1, 2}, 0}};  // a gap in z
  for (const Case& c : cases)
    EXPECT_EQ(VyrQelCheckerServices::InterBoxes(a, c.b), c.overlap);
  double b[6] = {2, -1, 0, 3, 0.5, 0.5};
  VyrQelCheckerServices::AddBoxes(a, b, b);
  EXPECT_EQ(b[0], 0.0);
  EXPECT_EQ(b[1], -1.0);
  EXPECT_EQ(b[3], 3.0);
  EXPECT_EQ(b[4], 1.0);

  VyrMathBox* none = nullptr;
  VyrQelCheckerServices::UpdateBox(none, p, 1.0);
  EXPECT_EQ(none, nullptr);
  float nodeBox[6];
  EXPECT_EQ(VyrQelCheckerServices::GetNodeBox(nullptr, nodeBox), E_INVALIDARG);
}

TEST(CheckerServices, MeshBoxAndEdgeSizes)
{
  HostMeshes host;
  host.AddSheet(host.AddPart("plate"), {0, 0, 0}, {1, 0, 0}, {0, 2, 0}, 3, 1);
  VyrIQelMesh* meshes[2] = {host.Mesh(), host.Mesh()};
  double minimum = 0.0;
  double maximum = 0.0;
  double average = 0.0;
  ASSERT_EQ(VyrQelCheckerServices::GetMeshSizes(1, meshes, minimum, maximum, average, 2, 0), S_OK);
  // Three 1 x 2 quadrangles: each measures 1, 2, 1, 2.
  EXPECT_DOUBLE_EQ(minimum, 1.0);
  EXPECT_DOUBLE_EQ(maximum, 2.0);
  EXPECT_DOUBLE_EQ(average, 1.5);
  ASSERT_EQ(VyrQelCheckerServices::GetMeshSizes(1, meshes, minimum, maximum, average, 3, 0), S_OK);
  EXPECT_EQ(minimum, std::numeric_limits<double>::max());
  EXPECT_EQ(average, 0.0);
  EXPECT_EQ(VyrQelCheckerServices::GetMeshSizes(0, meshes, minimum, maximum, average, 2, 0), E_INVALIDARG);

  double box[6];
  const VyrMathTransformation shift(VyrMathVector(10, 0, 0));
  VyrMathTransformation* placements[2] = {nullptr, const_cast<VyrMathTransformation*>(&shift)};
  ASSERT_EQ(VyrQelCheckerServices::GetMeshBox(2, meshes, box, placements), S_OK);
  EXPECT_DOUBLE_EQ(box[0], 0.0);
  EXPECT_DOUBLE_EQ(box[3], 13.0);
  EXPECT_DOUBLE_EQ(box[4], 2.0);
  EXPECT_EQ(VyrQelCheckerServices::GetMeshBox(0, meshes, box), E_INVALIDARG);
  // Without placements both entries are the one sheet of 3 by 2.
  ASSERT_EQ(VyrQelCheckerServices::GetMeshBox(2, meshes, box), S_OK);
  const double sheet[6] = {0.0, 0.0, 0.0, 3.0, 2.0, 0.0};
  for (int k = 0; k < 6; ++k)
    EXPECT_DOUBLE_EQ(box[k], sheet[k]) << k;
}

// A mesh without nodes adds nothing to the box of the others (its empty box would otherwise
// spread the union to the whole range of doubles); a node's box is its point.
TEST(CheckerServices, MeshBoxSkipsAMeshWithoutNodes)
{
  HostMeshes host;
  const VyrTestSheet sheet =
      host.VyrTestMeshParts::AddSheet(host.AddPart("plate"), {0, 0, 0}, {1, 0, 0}, {0, 2, 0}, 3, 1);
  HostMeshes empty;
  VyrIQelMesh* meshes[2] = {empty.Mesh(), host.Mesh()};
  const VyrMathTransformation shift(VyrMathVector(10, 0, 0));
  VyrMathTransformation* placements[2] = {nullptr, const_cast<VyrMathTransformation*>(&shift)};
  double box[6];
  ASSERT_EQ(VyrQelCheckerServices::GetMeshBox(2, meshes, box, placements), S_OK);
  const double moved[6] = {10.0, 0.0, 0.0, 13.0, 2.0, 0.0};
  for (int k = 0; k < 6; ++k)
    EXPECT_DOUBLE_EQ(box[k], moved[k]) << k;

  VyrQelNode* node = sheet.nodes.back();
  float nodeBox[6];
  ASSERT_EQ(VyrQelCheckerServices::GetNodeBox(node, nodeBox), S_OK);
  const float corner[6] = {3.0F, 2.0F, 0.0F, 3.0F, 2.0F, 0.0F};
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(nodeBox[k], corner[k]) << k;
}

TEST(InterferenceChecker, ResultsComeAsMeshesPartsAndMoveData)
{
  CrossingSheets host;
  auto checker = MakeChecker(host);
  ASSERT_EQ(checker->Initialize(0, nullptr), 0);
  ASSERT_EQ(checker->Check(), S_OK);

  // The polyhedral form draws the four intersecting quadrangles: two triangles each.
  VyrIPolyMesh* interferences = nullptr;
  VyrIPolyMesh* penetrations = nullptr;
  VyrIPolyMesh* intersections = nullptr;
  ASSERT_EQ(checker->GetIntersectionElements(interferences, penetrations, intersections), S_OK);
  ASSERT_NE(intersections, nullptr);
  EXPECT_EQ(intersections->GetNbTriangles(), 8);
  EXPECT_EQ(interferences->GetNbTriangles(), 0);
  delete interferences;
  delete penetrations;
  delete intersections;

  // Move data on the triangle road: one zone, its elements' nodes, and no vector to move them by.
  int nbZones = 0;
  int* elementCounts = nullptr;
  VyrQelElement*** elements = nullptr;
  int* nodeCounts = nullptr;
  VyrQelNode*** nodes = nullptr;
  double** vectors = nullptr;
  ASSERT_EQ(checker->GetInterferenceVectors(nbZones, elementCounts, elements, nodeCounts, nodes, vectors, 0), S_OK);
  ASSERT_EQ(nbZones, 1);
  EXPECT_EQ(elementCounts[0], 4);
  EXPECT_EQ(nodeCounts[0], 12);  // two 1 x 2 strips of quadrangles, 6 nodes each
  for (int n = 0; n < 3 * nodeCounts[0]; ++n)
    EXPECT_EQ(vectors[0][n], 0.0);
  delete[] elements[0];
  delete[] nodes[0];
  delete[] vectors[0];
  delete[] elementCounts;
  delete[] elements;
  delete[] nodeCounts;
  delete[] nodes;
  delete[] vectors;

  VyrQelListOfMeshPart parts;
  VyrListPtrVyrMathTransformation placements;
  VyrRawCollint works;
  ASSERT_EQ(checker->GetMeshParts(parts, placements, nullptr, &works), S_OK);
  ASSERT_EQ(parts.Size(), 2);
  EXPECT_EQ(parts[1], host.flatPart);
  EXPECT_EQ(works[1], 2);
  EXPECT_EQ(placements[1], nullptr);
  int count = 0;
  VyrIQelMesh** meshes = nullptr;
  VyrMathTransformation** copies = nullptr;
  ASSERT_EQ(checker->GetMeshes(count, meshes, copies), S_OK);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(meshes[0], host.Mesh());
  meshes[0]->Release();
  delete copies[0];
  delete[] meshes;
  delete[] copies;
}

TEST(InterferenceChecker, AnUndoneCreationTakesTheElementOut)
{
  CrossingSheets host;
  auto checker = MakeChecker(host);
  ASSERT_EQ(checker->Initialize(0, nullptr), 0);
  ASSERT_EQ(checker->Check(), S_OK);
  checker->Update();  // a full check that starts the incremental state
  ASSERT_EQ(checker->IsListening(), 1);
  // Undoing the creation of the standing elements is their disappearance: the flat sheet is clear.
  for (VyrQelElement* element : host.standing)
    checker->ReceiveUndoEvent(element, VyrQelMeshEventAppeared);
  checker->Update();
  EXPECT_EQ(checker->GetNbIntersectionElements(), 0);
  // Undoing their deletion brings them back.
  for (VyrQelElement* element : host.standing)
    checker->ReceiveUndoEvent(element, VyrQelMeshEventDisappeared);
  checker->Update();
  EXPECT_EQ(checker->GetNbIntersectionElements(), 4);
  // A node undo once a region has been re-checked keeps the incremental state.
  checker->ReceiveUndoEvent(host.flat[0]->GetNode(0), VyrQelMeshEventChanged);
  EXPECT_EQ(checker->IsListening(), 1);
}

// A redone creation is a creation again and a redone deletion a deletion: the incremental result
// follows both as it followed the edits themselves.
TEST(InterferenceChecker, RedoneEditsAreFollowedAsTheEditsWere)
{
  CrossingSheets host;
  auto checker = MakeChecker(host);
  ASSERT_EQ(checker->Initialize(0, nullptr), 0);
  ASSERT_EQ(checker->Check(), S_OK);
  checker->Update();
  ASSERT_EQ(checker->IsListening(), 1);
  for (VyrQelElement* element : host.standing)
    checker->ReceiveRedoEvent(element, VyrQelMeshEventDisappeared);
  checker->Update();
  EXPECT_EQ(checker->GetNbIntersectionElements(), 0);
  for (VyrQelElement* element : host.standing)
    checker->ReceiveRedoEvent(element, VyrQelMeshEventAppeared);
  checker->Update();
  EXPECT_EQ(checker->GetNbIntersectionElements(), 4);
  EXPECT_EQ(checker->IsListening(), 1);
}

// With a reference map an instance mesh answers for its parts through the parts of its reference
// mesh at the same positions: "active only" reads their activity, and they are the reference parts
// that the checker hands out. A map whose reference mesh has other parts gives no reference.
TEST(InterferenceChecker, TheReferenceMapGivesTheReferencePartsOfAnInstance)
{
  CrossingSheets instance;
  CrossingSheets reference;
  reference.standingPart->SetActive(0);
  VyrQelMapPtrToPtr map;
  map.Add(instance.Mesh(), reference.manager);

  struct Case
  {
    const char* name;
    bool mapped;
    short activeOnly;
    int checked;        // parts checked
    int intersections;  // elements reported
  };
  const Case cases[] = {{"no map", false, 1, 2, 4}, {"mapped, all parts", true, 0, 2, 4}, {"mapped, active only", true, 1, 1, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto checker = MakeChecker(instance);
    checker->SetMap(c.mapped ? &map : nullptr);
    checker->SetActiveOnly(c.activeOnly);
    ASSERT_EQ(checker->Initialize(0, nullptr), 0);
    ASSERT_EQ(checker->Check(), S_OK);
    EXPECT_EQ(checker->GetNbIntersectionElements(), c.intersections);
    VyrQelListOfMeshPart parts;
    VyrQelListOfMeshPart references;
    VyrListPtrVyrMathTransformation placements;
    ASSERT_EQ(checker->GetMeshParts(parts, placements, &references, nullptr), S_OK);
    ASSERT_EQ(parts.Size(), c.checked);
    ASSERT_EQ(references.Size(), c.checked);
    EXPECT_EQ(parts[1], instance.flatPart);
    EXPECT_EQ(references[1], c.mapped ? reference.flatPart : instance.flatPart);
    if (c.checked == 2)
    {
      EXPECT_EQ(references[2], c.mapped ? reference.standingPart : instance.standingPart);
    }
  }

  // A reference mesh with one part more stands for no part.
  reference.AddPart("extra");
  auto checker = MakeChecker(instance);
  checker->SetMap(&map);
  checker->SetActiveOnly(1);
  ASSERT_EQ(checker->Initialize(0, nullptr), 0);
  ASSERT_EQ(checker->Check(), S_OK);
  EXPECT_EQ(checker->GetNbIntersectionElements(), 4);
}

// The re-check of chosen elements: bad arguments are refused, and the states of the elements are
// only reported, never written, when they are to be kept. The zone nodes need a zone.
TEST(InterferenceChecker, ChosenElementsAreReCheckedWithTheirStatesKeptWhenAsked)
{
  CrossingSheets host;
  auto checker = MakeChecker(host);
  ASSERT_EQ(checker->Initialize(0, nullptr), 0);
  ASSERT_EQ(checker->Check(), S_OK);
  ASSERT_EQ(checker->GetNbIntersectionElements(), 4);

  int* states = nullptr;
  int interferences = -1;
  int penetrations = -1;
  int intersections = -1;
  VyrQelElement* none[2] = {nullptr, nullptr};
  EXPECT_EQ(checker->UpdateInterferences(0, host.flat.data(), states, interferences, penetrations, intersections, 1),
            E_INVALIDARG);
  EXPECT_EQ(checker->UpdateInterferences(2, nullptr, states, interferences, penetrations, intersections, 1),
            E_INVALIDARG);
  EXPECT_EQ(checker->UpdateInterferences(2, none, states, interferences, penetrations, intersections, 1), E_FAIL);
  EXPECT_EQ(states, nullptr);
  EXPECT_EQ(intersections, 0);

  // Each element given twice, from both parts: one state for each distinct element.
  std::vector<VyrQelElement*> chosen = host.flat;
  chosen.insert(chosen.end(), host.standing.begin(), host.standing.end());
  chosen.insert(chosen.end(), host.flat.begin(), host.flat.end());
  ASSERT_EQ(checker->UpdateInterferences(static_cast<int>(chosen.size()), chosen.data(), states, interferences,
                                         penetrations, intersections, 1),
            S_OK);
  ASSERT_NE(states, nullptr);
  delete[] states;
  const std::set<VyrQelElement*> expected = host.Expected();
  for (VyrQelElement* element : chosen)
    EXPECT_EQ(VyrQelElementServices::GetInterference(element), expected.count(element) ? 3 : 0);
  EXPECT_EQ(checker->GetNbIntersectionElements(), 4);

  int nbNodes = -1;
  VyrQelNode** nodes = nullptr;
  unsigned int* numbers = nullptr;
  double* vectors = nullptr;
  for (int zone : {-1, 0})
    EXPECT_EQ(checker->GetInterferenceNodes(zone, nbNodes, nodes, numbers, vectors, 1), E_INVALIDARG);
  EXPECT_EQ(nbNodes, 0);
  EXPECT_EQ(nodes, nullptr);

  // Not kept: a re-check of the flat sheet alone finds nothing to cross it, writes that onto its
  // elements, and the counters are recounted over every mesh: the standing sheet's crossing
  // elements still count, although the re-check itself counted none.
  ASSERT_EQ(checker->UpdateInterferences(static_cast<int>(host.flat.size()), host.flat.data(), states,
                                         interferences, penetrations, intersections, 1),
            S_OK);
  delete[] states;
  EXPECT_EQ(intersections, 0);
  ASSERT_EQ(checker->UpdateInterferences(static_cast<int>(host.flat.size()), host.flat.data(), states,
                                         interferences, penetrations, intersections, 0),
            S_OK);
  delete[] states;
  for (VyrQelElement* element : host.flat)
    EXPECT_EQ(VyrQelElementServices::GetInterference(element), 0);
  for (VyrQelElement* element : host.standing)
    EXPECT_EQ(VyrQelElementServices::GetInterference(element), expected.count(element) ? 3 : 0);
  EXPECT_EQ(intersections, 2);
  EXPECT_EQ(checker->GetNbIntersectionElements(), 2);
}
