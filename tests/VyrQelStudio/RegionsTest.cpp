// Studio regions built on their faces: the kind and node order follow from the faces, their centre
// is the mean of the nodes, and face placements land at the centre of the face.
#include "VyrIQelConnectivity.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStRegion.h"
#include "VyrQelStTools.h"
#include "VyrStudioValidator.h"
#include "VyrTestDevLog.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using Corner = std::array<double, 3>;

// The corners double as the expected result: Volume::Faces picks nodes by the connectivity's local
// indices, and the first test then expects the region's composition in this same order. Two
// corners swapped here would twist the faces.
struct Solid
{
  const char* name;
  VyrQelStRegion::Connectivity kind;
  std::vector<Corner> corners;  // in the connectivity's node order
};

// Later tests pick rows by position, [1] for the pyramid and [3] for the hexahedron, so a new
// solid belongs at the end. They also rely on the coordinates: the pyramid's corners 0 to 3 go
// round its base with 4 as the apex, and the hexahedron is the unit cube whose volume is checked
// as 1.
const Solid kSolids[] = {
  {"tetrahedron", VyrQelStRegion::Te4, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
  {"pyramid", VyrQelStRegion::Py5, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}}},
  {"wedge", VyrQelStRegion::We6, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}}},
  {"hexahedron",
   VyrQelStRegion::He8,
   {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
};

// A studio with one volume partition that has no bounding partitions. The helpers are meant to run
// in the order Nodes, Faces, Region, each taking the result of the one before, and nodes and faces
// all go on the volume partition itself.
struct Volume
{
  VyrTestStudio test;
  VyrQelExtIStPartition3D* partition = nullptr;

  Volume()
  {
    partition = new VyrQelExtIStPartition3D();
    partition->SetTag(1);
    partition->Initialize(test.studio, 0, nullptr, nullptr);
    // The pointer stays in use after this call, so the fixture counts on the studio to hold the
    // partition from Initialize onwards; the fixture must not release it again.
    partition->Release();
  }

  std::vector<VyrQelStNode*> Nodes(const std::vector<Corner>& corners)
  {
    std::vector<VyrQelStNode*> nodes;
    for (const Corner& c : corners)
      nodes.push_back(test.AddNode(partition, c[0], c[1], c[2]));
    return nodes;
  }

  // The faces of the connectivity on the nodes, in its face numbering.
  std::vector<VyrQelStObject*> Faces(VyrIQelConnectivity* connectivity, const std::vector<VyrQelStNode*>& nodes)
  {
    std::vector<VyrQelStObject*> faces;
    for (int f = 0; f < connectivity->GetNumberOfFaces(); ++f)
    {
      int count = 0;
      const int* local = nullptr;
      // The indices in local refer to the solid's own numbering, so they are looked up in nodes.
      // Only the first entries, as many as the face has corners, are read, and count is left
      // unused: a triangle of the pyramid takes three, its base four.
      connectivity->GetFaceNodes(f, count, local);
      const int corners = connectivity->GetFaceConnectivity(f)->GetNumberOfCornerNodes();
      std::vector<VyrQelStNode*> around;
      for (int k = 0; k < corners; ++k)
        around.push_back(nodes[static_cast<std::size_t>(local[k])]);
      faces.push_back(test.AddFace(partition, around));
    }
    // The position in this list is the face number, and the region derives its node order from it.
    // Tests that need a misnumbered region therefore swap entries here before calling Region.
    return faces;
  }

  VyrQelStRegion* Region(const std::vector<VyrQelStObject*>& faces)
  {
    VyrQelStObject* region = nullptr;
    // The result code is dropped, so the caller has only the pointer to judge by; it starts as
    // null in case no region is made.
    partition->CreateRegion(static_cast<int>(faces.size()), faces.data(), region);
    return static_cast<VyrQelStRegion*>(region);
  }
};
}  // namespace

TEST(Regions, KindNodesEdgesAndCentreFollowFromTheFaces)
{
  // Where degenerate elements are allowed the kind comes from the faces and edges instead, and
  // each node from the faces that meet at it: a sound element comes out the same.
  for (const bool degenerate : {false, true})
    for (const Solid& solid : kSolids)
    {
      SCOPED_TRACE(solid.name + std::string(degenerate ? " (degenerate mode)" : ""));
      Volume volume;
      // The mode is set before any face or region exists, so it is in force whenever the region
      // works out its nodes and kind.
      volume.test.studio->SetAllowDegenerateElement(degenerate ? 1 : 0);
      VyrIQelConnectivity* connectivity = VyrQelStRegion::GetConnectivity(solid.kind);
      ASSERT_NE(connectivity, nullptr);
      const std::vector<VyrQelStNode*> nodes = volume.Nodes(solid.corners);
      VyrQelStRegion* region = volume.Region(volume.Faces(connectivity, nodes));
      ASSERT_NE(region, nullptr);

      EXPECT_EQ(region->GetConnectivity(), connectivity);
      EXPECT_EQ(region->GetKind(), solid.kind);
      VyrQelStListOfObjects composition(8);
      ASSERT_EQ(region->GetComposition(composition), S_OK);
      ASSERT_EQ(composition.GetNumberOf(), static_cast<int>(nodes.size()));
      for (std::size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(composition[static_cast<int>(i)], nodes[i]) << "node " << i;

      // Every edge of the solid exists once, between the ends the connectivity gives.
      VyrQelStListOfObjects edges(12);
      ASSERT_EQ(region->GetEdges(edges), S_OK);
      EXPECT_EQ(edges.GetNumberOf(), connectivity->GetNumberOfEdges());
      // The count is taken on both sides of this call because one count is not enough: a list with
      // one edge twice and another missing would still have the right length, and only dropping
      // the duplicates makes it come up short.
      edges.RemoveDuplicates();
      EXPECT_EQ(edges.GetNumberOf(), connectivity->GetNumberOfEdges());

      // This is the mean of the corners, not the centre of gravity of the volume. For the pyramid
      // z is 1 / 5 = 0.2, while its centre of gravity lies at 0.25, so the two cannot be confused
      // there.
      Corner centre{0, 0, 0};
      for (const Corner& c : solid.corners)
        for (int k = 0; k < 3; ++k)
          centre[static_cast<std::size_t>(k)] += c[static_cast<std::size_t>(k)] / static_cast<double>(nodes.size());
      // The starting point lies outside all the solids, so a call that returned 1 without moving
      // it would fail the comparison below.
      const double far[3] = {9, 9, 9};
      VyrQel3DPointOnSupport point(far);
      EXPECT_EQ(region->ComputePosition(&point, 0), 1);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(point.GetCoordinates()[k], centre[static_cast<std::size_t>(k)], 1e-12);
      ExpectStudioSound(*volume.test.studio);

      // The region is found from its faces, and goes with any of its nodes.
      short nbFaces = 0;
      VyrQelStObject** faces = region->GetFathers(nbFaces);
      // The faces are handed over last to first, so the search succeeds only if it does not depend
      // on the order in which the region was built.
      const std::vector<VyrQelStObject*> reversed(std::make_reverse_iterator(faces + nbFaces),
                                                  std::make_reverse_iterator(faces));
      EXPECT_EQ(VyrQelStRegion::Find(nbFaces, reversed.data()), region);
      // Neither region nor the faces array may be used after this, since the removal takes the
      // region with it.
      ASSERT_EQ(VyrQelStObject::Remove(nodes.back()), S_OK);
      EXPECT_EQ(volume.partition->GetNumberOf(VyrQelStTypeRegion), 0);
      ExpectStudioSound(*volume.test.studio);
    }
}

TEST(Regions, FacesGivenInAnotherOrderGiveAnotherNodeOrder)
{
  Volume volume;
  VyrIQelConnectivity* hexahedron = VyrQelStRegion::GetConnectivity(VyrQelStRegion::He8);
  const std::vector<VyrQelStNode*> nodes = volume.Nodes(kSolids[3].corners);
  std::vector<VyrQelStObject*> faces = volume.Faces(hexahedron, nodes);
  std::swap(faces.front(), faces.back());  // the first face and the opposite one
  VyrQelStRegion* region = volume.Region(faces);
  VyrQelStListOfObjects composition(8);
  ASSERT_EQ(region->GetComposition(composition), S_OK);
  ASSERT_EQ(composition.GetNumberOf(), 8);
  // Just one of the eight positions has to differ; the test does not fix which new order results.
  // The set of faces is unchanged, which is why the kind is still He8.
  bool same = true;
  for (int i = 0; i < 8; ++i)
    same = same && composition[i] == nodes[static_cast<std::size_t>(i)];
  EXPECT_FALSE(same);
  EXPECT_EQ(region->GetKind(), VyrQelStRegion::He8);
}

TEST(Regions, FacesThatFitNoKindAreRefused)
{
  // Four faces over five nodes: the four triangles of a pyramid without its base.
  Volume volume;
  const std::vector<VyrQelStNode*> nodes = volume.Nodes(kSolids[1].corners);
  std::vector<VyrQelStObject*> faces;
  // The last pass wraps round to nodes 3, 0 and 4 and closes the ring. Four triangles are what a
  // tetrahedron has, but it has four nodes and these touch five.
  for (int k = 0; k < 4; ++k)
    faces.push_back(volume.test.AddFace(volume.partition, {nodes[static_cast<std::size_t>(k)],
                                                           nodes[static_cast<std::size_t>((k + 1) % 4)], nodes[4]}));
  VyrQelStRegion* region = volume.Region(faces);
  ASSERT_NE(region, nullptr);
  // Creating the region succeeds even with faces that do not fit; the mismatch comes out only when
  // its nodes are asked for, and kind and connectivity then report -1 and null.
  EXPECT_EQ(region->GetNodes(), E_UNEXPECTED);
  EXPECT_EQ(region->GetConnectivity(), nullptr);
  EXPECT_EQ(region->GetKind(), -1);
}

TEST(Regions, ANodeThatFindsNoPlaceLeavesTheKindUndetermined)
{
  // A pyramid whose base is not where the face numbering wants it: the counts fit a pyramid, but
  // the corners do not meet the faces that the numbering gives them.
  Volume volume;
  VyrIQelConnectivity* pyramid = VyrQelStRegion::GetConnectivity(VyrQelStRegion::Py5);
  std::vector<VyrQelStObject*> faces = volume.Faces(pyramid, volume.Nodes(kSolids[1].corners));
  std::size_t base = 0;
  // The base is the one face with four fathers, the sides having three. The bound stops the search
  // at the end of the list, and the assertion after it catches a base that was not found.
  while (base < faces.size() && faces[base]->GetNbOfFathers() != 4)
    ++base;
  ASSERT_LT(base, faces.size());
  // The modulo lets a base in last place change with the first face. There are still one
  // quadrilateral and four triangles, so only their numbering is wrong.
  std::swap(faces[base], faces[(base + 1) % faces.size()]);
  VyrQelStRegion* region = volume.Region(faces);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->GetNodes(), E_UNEXPECTED);
  EXPECT_EQ(region->GetKind(), -1);
  EXPECT_EQ(region->GetConnectivity(), nullptr);
}

TEST(Regions, LoadingTheGeometryNeedsAnEngine)
{
  Volume volume;
  VyrIQelConnectivity* hexahedron = VyrQelStRegion::GetConnectivity(VyrQelStRegion::He8);
  VyrQelStRegion* region = volume.Region(volume.Faces(hexahedron, volume.Nodes(kSolids[3].corners)));
  VyrQelStListOfObjects nodes(8);
  EXPECT_EQ(region->LoadGE(nullptr, nodes), E_INVALIDARG);
  VyrQelGeometricalEngine* engine = hexahedron->GetGeometricalEngine();
  ASSERT_EQ(region->LoadGE(engine, nodes), S_OK);
  EXPECT_EQ(nodes.GetNumberOf(), 8);
  // For a solid, entry 0 of the main areas holds the volume; the face test below reads the area
  // from the same entry.
  EXPECT_NEAR(engine->GetMainAreas()[0], 1.0, 1e-9);  // the unit cube's volume
}

TEST(Faces, APointIsPlacedAtTheCentreOfTheFace)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* a = test.AddNode(face, 0, 0);
  VyrQelStNode* b = test.AddNode(face, 2, 0);
  VyrQelStNode* c = test.AddNode(face, 2, 2);
  VyrQelStNode* d = test.AddNode(face, 0, 2);
  VyrQelStFace* quad = test.AddFace(face, {a, b, c, d});
  const double far[3] = {9, 9, 9};
  for (const bool approximate : {false, true})
  {
    // A new point for each round, so the second way of placing it cannot pass on the result of the
    // first.
    VyrQel3DPointOnSupport point(far);
    const int placed = approximate ? quad->ComputePositionApprox(&point) : quad->ComputePosition(&point, 0);
    EXPECT_EQ(placed, 1);
    EXPECT_NEAR(point.GetCoordinates()[0], 1.0, 1e-12);
    EXPECT_NEAR(point.GetCoordinates()[1], 1.0, 1e-12);
    EXPECT_NEAR(point.GetCoordinates()[2], 0.0, 1e-12);
  }
  EXPECT_EQ(quad->ComputePosition(nullptr, 0), 0);

  // Given points rather than the face's own nodes: the position is taken among those alone.
  const VyrQelPointOnSupport* const side[2] = {b->GetPosition(), c->GetPosition()};
  // The mean of b (2, 0) and c (2, 2) is (2, 1), clearly apart from the face's own centre (1, 1),
  // so using the face's nodes by mistake would show in x.
  for (const int approx : {0, 1})
  {
    VyrQel3DPointOnSupport point(far);
    EXPECT_EQ(quad->ComputePosition(2, side, &point, approx), 1);
    EXPECT_NEAR(point.GetCoordinates()[0], 2.0, 1e-12);
    EXPECT_NEAR(point.GetCoordinates()[1], 1.0, 1e-12);
    EXPECT_NEAR(point.GetCoordinates()[2], 0.0, 1e-12);
  }
}

TEST(Faces, LoadingTheGeometryNeedsAnEngineAndTakesTheFacesNodes)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* a = test.AddNode(face, 0, 0);
  VyrQelStNode* b = test.AddNode(face, 2, 0);
  VyrQelStNode* c = test.AddNode(face, 2, 2);
  VyrQelStNode* d = test.AddNode(face, 0, 2);
  VyrQelStFace* quad = test.AddFace(face, {a, b, c, d});
  VyrQelStListOfObjects nodes(4);
  nodes.Add(a);
  // A face answers a null engine with E_FAIL where a region gives E_INVALIDARG. The node added
  // beforehand shows that the list is emptied even when the call fails.
  EXPECT_EQ(quad->LoadGE(nullptr, nodes), E_FAIL);
  EXPECT_EQ(nodes.GetNumberOf(), 0);
  VyrIQelConnectivity* connectivity = quad->GetConnectivity();
  ASSERT_NE(connectivity, nullptr);
  VyrQelGeometricalEngine* engine = connectivity->GetGeometricalEngine();
  ASSERT_NE(engine, nullptr);
  ASSERT_EQ(quad->LoadGE(engine, nodes), S_OK);
  ASSERT_EQ(nodes.GetNumberOf(), 4);
  EXPECT_EQ(nodes[0], a);
  EXPECT_EQ(nodes[2], c);
  EXPECT_NEAR(engine->GetMainAreas()[0], 4.0, 1e-9);  // the 2 x 2 square's area
}

TEST(Faces, InDebugModeATurnedOverFaceIsReportedAndKept)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  flat.test.studio->SetDebugMode(1);
  // Taken as a, b, c the three nodes turn counter-clockwise in the plane: the cross product of ab
  // and ac is 10 * 10 - 0 * 0 = 100, which is positive. Swapping b and c reverses the turn.
  VyrQelStNode* a = flat.Node(10, 10);
  VyrQelStNode* b = flat.Node(20, 10);
  VyrQelStNode* c = flat.Node(10, 20);
  // Clockwise about the plate's normal: against the support.
  std::vector<VyrQelStNode*> around = flat.NormalIsUp() ? std::vector<VyrQelStNode*>{a, c, b}
                                                        : std::vector<VyrQelStNode*>{a, b, c};
  VyrQelStFace* turned = flat.test.AddFace(flat.face, around);
  ASSERT_NE(turned, nullptr);
  double value = 0.0;
  // The criterion grows as the face turns away from its support, so a value near 1 confirms that
  // the face really was built upside down.
  ASSERT_EQ(VyrQelStFollowUpComputeCriterion(turned, VyrQelStFollowUpCentreNormal, value), S_OK);
  EXPECT_GT(value, 0.95);
  EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeFace), 1);
  flat.test.studio->SetDebugMode(0);
}

TEST(VolumePartitions, AreMeshedWhenEveryRegionFaceLiesOnTheirBoundaryOrBetweenTwoRegions)
{
  // Two tetrahedra on either side of the triangle abc, their other faces on the bounding face
  // partition; with `emptyFather` a second bounding face partition is still empty.
  for (const bool emptyFather : {false, true})
  {
    SCOPED_TRACE(emptyFather ? "with an empty bounding face" : "bounded by its faces");
    VyrTestStudio test;
    VyrQelExtIStPartition2D* boundary = test.AddFacePartition(1);
    VyrQelExtIStPartition2D* empty = test.AddFacePartition(2);
    auto* volume = new VyrQelExtIStPartition3D();
    volume->SetTag(3);
    VyrIQelStPartition* fathers[2] = {boundary, empty};
    int orientations[2] = {1, 1};
    // With a count of 1 only boundary bounds the volume; the partition empty still exists in the
    // studio but has no bearing on the volume's state.
    volume->Initialize(test.studio, emptyFather ? 2 : 1, fathers, orientations);
    volume->Release();
    auto state = [volume] {
      // Resetting the state first makes the getter work it out again, so each call reflects the
      // regions present at that moment and not an earlier answer.
      volume->SetMeshState(VyrQelStMeshToCompute);
      return volume->GetMeshState();
    };
    EXPECT_EQ(state(), VyrQelStMeshEmpty);

    VyrQelStNode* a = test.AddNode(volume, 0, 0, 0);
    VyrQelStNode* b = test.AddNode(volume, 1, 0, 0);
    VyrQelStNode* c = test.AddNode(volume, 0, 1, 0);
    VyrQelStNode* d = test.AddNode(volume, 0, 0, 1);
    VyrQelStNode* e = test.AddNode(volume, 0, 0, -1);
    VyrQelStObject* middle = test.AddFace(volume, {a, b, c});
    // Builds the tetrahedron from the shared face middle and one new triangle per side of abc, for
    // d: abd, bcd and cad. Both calls must pass the same middle object, as that is what puts it
    // between two regions after the second.
    auto tetrahedron = [&](VyrQelStNode* apex) {
      std::vector<VyrQelStObject*> faces = {middle};
      for (const auto& side : {std::array<VyrQelStNode*, 2>{a, b}, {b, c}, {c, a}})
        faces.push_back(test.AddFace(boundary, {side[0], side[1], apex}));
      VyrQelStObject* region = nullptr;
      volume->CreateRegion(static_cast<int>(faces.size()), faces.data(), region);
      return region;
    };
    ASSERT_NE(tetrahedron(d), nullptr);
    // abc has a region on one side only and is no bounding face: a hole.
    EXPECT_EQ(state(), VyrQelStMeshIncomplete);
    ASSERT_NE(tetrahedron(e), nullptr);
    // By now no region face is left open, so the empty bounding partition alone keeps the volume
    // incomplete.
    EXPECT_EQ(state(), emptyFather ? VyrQelStMeshIncomplete : VyrQelStMeshMeshed);
  }
}

TEST(Nodes, InDebugModeAMoveThatTurnsAFaceOverIsReportedAndStands)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  VyrQelStNode* a = flat.Node(10, 10);
  VyrQelStNode* b = flat.Node(20, 10);
  VyrQelStNode* c = flat.Node(10, 20);
  ASSERT_NE(flat.Face({a, b, c}), nullptr);
  // The node serves only as a source of a position. With c at y = 1 the cross product of ab and ac
  // goes from 100 to 10 * -9 = -90, and the change of sign is what turns the face over.
  VyrQelStNode* mirror = flat.Node(10, 1);  // c across the edge ab
  for (const int debug : {0, 1})
  {
    SCOPED_TRACE(debug);
    flat.test.studio->SetDebugMode(debug);
    // The capture begins before the move and is made anew in each round, so a message from one
    // round cannot count in the other.
    const VyrTestDevLogCapture log;
    c->SetPosition(mirror->GetPosition());
    EXPECT_EQ(log.Holds("Inverted face !!!"), debug == 1);
    EXPECT_DOUBLE_EQ(c->GetCoordinates()[1], 1.0);
    // Back where it was, for the next round.
    VyrQelStNode* home = flat.Node(10, 20);
    // Without this the second round would begin with the face already turned over, and the move
    // under test would change nothing.
    c->SetPosition(home->GetPosition());
  }
  flat.test.studio->SetDebugMode(0);
}
