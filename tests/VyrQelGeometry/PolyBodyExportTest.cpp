// Mesh parts turned into checked polyhedral bodies: shared element edges and faces become shared
// cells, and the body's check refuses what does not hold together.
#include "VyrIPolyCurve.h"
#include "VyrIPolySurface.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrMapOfIntToInt.h"
#include "VyrPolyBody.h"
#include "VyrPolyBodyChecker.h"
#include "VyrPolyCompactMesh.h"
#include "VyrPolyDiagnosis.h"
#include "VyrPolySurfaceVertexLine.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelGeomStudioServices.h"
#include "VyrQelHashITab.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"
#include "VyrQelPolyMeshServices.h"
#include "VyrQelPolySupport.h"
#include "VyrTestHandPart.h"

#include <array>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace
{
using Point = std::array<double, 3>;
using Part = VyrTestHandPart;

// A body reaches these tests holding one reference for the caller. The deleter gives that
// reference back instead of calling delete, so every early return from a failed ASSERT still frees
// the body.
struct BodyRelease
{
  void operator()(VyrPolyBody* body) const { body->Release(); }
};
using Body = std::unique_ptr<VyrPolyBody, BodyRelease>;

// The point where a face's vertex line puts an end of its edge.
Point LineEnd(const VyrPolyFace& face, int bound, int end)
{
  // Vertex lines are numbered from 1, so end 0 reads entry 1 and end 1 reads the last entry. On a
  // line of three vertices that is entries 1 and 3.
  const VyrPolyFace::Bound& b = face.GetBound(bound);
  Point p{};
  // The line holds vertex numbers of the face's own surface, not of the body, so the position has
  // to come from that surface's mesh.
  face.GetSurface()->GetMesh()->GetPosition(b.vertexLine->GetVertex(end == 0 ? 1 : b.vertexLine->GetNbVertices()),
                                            p.data());
  return p;
}

// Every body vertex at the point of its node, through both maps.
void ExpectVerticesOnTheirNodes(VyrPolyBody& body, VyrIQelMeshPart* part, const VyrMapOfIntToInt& vertexToNode,
                                const VyrMapOfIntToInt& nodeToVertex)
{
  // Kept in the order of the walk, because the maps give a node as its position in that order,
  // counted from 0.
  std::vector<VyrQelNode*> nodes;
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(part))
    nodes.push_back(node);
  // A vertex bounded by several faces is written several times and keeps the point of the last one
  // visited. Agreement between faces is the body checker's subject, not this helper's.
  std::map<int, Point> placed;  // vertex number -> point given by a face
  for (int f = 1; f <= body.GetNbFaces(); ++f)
    for (int b = 1; b <= body.GetFace(f)->GetNbBounds(); ++b)
      for (int end = 0; end < 2; ++end)
        placed[body.GetFace(f)->GetBound(b).edge->GetVertex(end)->GetNumber()] = LineEnd(*body.GetFace(f), b, end);
  // Equal sizes together with the round trip below make the two maps inverses of each other: no
  // node without a vertex and no vertex without a node.
  EXPECT_EQ(vertexToNode.Size(), body.GetNbVertices());
  EXPECT_EQ(nodeToVertex.Size(), body.GetNbVertices());
  for (const auto& [vertex, point] : placed)
  {
    // A failed ASSERT here leaves this helper only; the calling test carries on after it.
    int position = -1, back = -1;
    ASSERT_TRUE(vertexToNode.Find(vertex, position));
    ASSERT_TRUE(nodeToVertex.Find(position, back));
    EXPECT_EQ(back, vertex);
    // Positions count the exported nodes; with every node exported they are the part's own.
    if (position >= static_cast<int>(nodes.size()))
      continue;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(point[static_cast<std::size_t>(k)], nodes[static_cast<std::size_t>(position)]->GetCoordinates()[k],
                  1e-6);
  }
}

// Counts bounds, not faces: a face that used the edge twice would add two. Comparing by pointer
// works because a shared edge is one object in the body.
int BoundCount(const VyrPolyBody& body, const VyrPolyEdge* edge)
{
  int count = 0;
  for (int f = 1; f <= body.GetNbFaces(); ++f)
    for (int b = 1; b <= body.GetFace(f)->GetNbBounds(); ++b)
      count += body.GetFace(f)->GetBound(b).edge == edge;
  return count;
}
}  // namespace

TEST(PolyBodyExport, TwoQuadranglesShareTheirCommonEdge)
{
  // Element corners are indexes from 0 into the list given to Nodes. The two squares have nodes 1
  // and 4 in common.
  Part part("2D");
  part.Nodes({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
  part.Element("QD4", {0, 1, 4, 3});
  part.Element("QD4", {1, 2, 5, 4});

  VyrPolyBody* made = nullptr;
  VyrMapOfIntToInt vertexToNode, nodeToVertex;
  ASSERT_EQ(VyrQelPolyMeshServices::ExportMesh(part.part, made, &vertexToNode, &nodeToVertex, nullptr), S_OK);
  Body body(made);
  // Two separate squares would have 8 vertices and 8 edges. Sharing nodes 1 and 4 leaves 6
  // vertices, and sharing the edge between them leaves 7 edges.
  EXPECT_EQ(body->GetNbVertices(), 6);
  EXPECT_EQ(body->GetNbEdges(), 7);
  EXPECT_EQ(body->GetNbFaces(), 2);
  EXPECT_EQ(body->GetNbVolumes(), 0);
  int shared = 0;
  for (int e = 1; e <= body->GetNbEdges(); ++e)
  {
    // An edge that bounds no face would be a leftover of the export, hence the lower limit of one.
    const int bounds = BoundCount(*body, body->GetEdge(e));
    EXPECT_GE(bounds, 1);
    shared += bounds == 2;
  }
  EXPECT_EQ(shared, 1);
  for (int f = 1; f <= 2; ++f)
    EXPECT_EQ(body->GetFace(f)->GetNbBounds(), 4);
  ExpectVerticesOnTheirNodes(*body, part.part, vertexToNode, nodeToVertex);
}

TEST(PolyBodyExport, TinyElementsAndFilteredOnesStayOut)
{
  Part part("2D");
  // The last four nodes belong to the narrow element alone, so the counts below also show whether
  // its nodes stay out with it.
  part.Nodes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 0, 0}, {5.0005, 0, 0}, {5.0005, 1, 0}, {5, 1, 0}});
  part.Element("QD4", {0, 1, 2, 3});
  part.Element("QD4", {4, 5, 6, 7});  // its short side is 0.0005

  VyrPolyBody* made = nullptr;
  // Both maps and the filter are optional; null leaves them out.
  ASSERT_EQ(VyrQelPolyMeshServices::ExportMesh(part.part, made, nullptr, nullptr, nullptr), S_OK);
  Body body(made);
  EXPECT_EQ(body->GetNbFaces(), 1);
  // Four vertices, not eight: the nodes of the element left out give no vertices either.
  EXPECT_EQ(body->GetNbVertices(), 4);

  Part two("2D");
  two.Nodes({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
  two.Element("QD4", {0, 1, 4, 3});
  two.Element("TR3", {1, 2, 5});
  // The filter names the elements to keep by their position from 0, so 1 picks the triangle and
  // drops the quadrangle.
  VyrQelHashITab secondOnly;
  secondOnly.Insert(1);
  VyrMapOfIntToInt vertexToNode, nodeToVertex;
  // Reusing the pointer loses nothing, since the first body already belongs to its own holder.
  ASSERT_EQ(VyrQelPolyMeshServices::ExportMesh(two.part, made, &vertexToNode, &nodeToVertex, &secondOnly), S_OK);
  Body filtered(made);
  EXPECT_EQ(filtered->GetNbFaces(), 1);
  EXPECT_EQ(filtered->GetNbVertices(), 3);
  EXPECT_EQ(filtered->GetNbEdges(), 3);
  EXPECT_EQ(filtered->GetFace(1)->GetNbBounds(), 3);
  // The exported nodes are counted among themselves: positions 0 to 2, one each.
  std::set<int> positions;
  // Body vertices count from 1 while node positions count from 0. The triangle stands on nodes 1,
  // 2 and 5 of the part, yet its positions must be 0, 1 and 2.
  for (int v = 1; v <= 3; ++v)
  {
    int position = -1;
    ASSERT_TRUE(vertexToNode.Find(v, position));
    positions.insert(position);
  }
  // A set drops duplicates, so two vertices mapped to the same position would leave it short and
  // fail here.
  EXPECT_EQ(positions, (std::set<int>{0, 1, 2}));
}

TEST(PolyBodyExport, TwoHexahedraShareOneFaceWithOppositeSides)
{
  Part part("3D");
  part.TwoHexahedra();

  VyrPolyBody* made = nullptr;
  VyrMapOfIntToInt vertexToNode, nodeToVertex;
  ASSERT_EQ(VyrQelPolyMeshServices::ExportMesh(part.part, made, &vertexToNode, &nodeToVertex, nullptr), S_OK);
  Body body(made);
  // Each hexahedron has 8 corners, 12 edges and 6 faces. The common face takes away 4 corners, 4
  // edges and 1 face: 16 - 4 = 12, 24 - 4 = 20 and 12 - 1 = 11.
  EXPECT_EQ(body->GetNbVertices(), 12);
  EXPECT_EQ(body->GetNbEdges(), 20);
  EXPECT_EQ(body->GetNbFaces(), 11);
  ASSERT_EQ(body->GetNbVolumes(), 2);
  // Orientations are gathered per face in volume order, so the list of a shared face starts with
  // the side seen by volume 1.
  std::map<const VyrPolyFace*, std::vector<int>> sides;
  for (int v = 1; v <= 2; ++v)
  {
    EXPECT_EQ(body->GetVolume(v)->GetNbBounds(), 6);
    for (int b = 1; b <= body->GetVolume(v)->GetNbBounds(); ++b)
      sides[body->GetVolume(v)->GetBound(b).face].push_back(body->GetVolume(v)->GetBound(b).orientation);
  }
  int shared = 0;
  for (const auto& [face, orientations] : sides)
    if (orientations.size() == 2)
    {
      ++shared;
      // The first volume takes the shared face as it is and the second takes it reversed. A face
      // with a single volume must have orientation 1.
      EXPECT_EQ(orientations, (std::vector<int>{1, -1}));
    }
    else
      EXPECT_EQ(orientations, (std::vector<int>{1}));
  EXPECT_EQ(shared, 1);
  ExpectVerticesOnTheirNodes(*body, part.part, vertexToNode, nodeToVertex);
}

TEST(PolyBodyExport, NoPartIsRefusedAndAnEmptyPartGivesAnEmptyBody)
{
  // The pointer starts as a value that is not null, so the check below proves that a refused call
  // clears it. A caller that releases any non-null result depends on that.
  VyrPolyBody* made = reinterpret_cast<VyrPolyBody*>(0x1);
  EXPECT_EQ(VyrQelPolyMeshServices::ExportMesh(nullptr, made, nullptr, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(made, nullptr);
  Part empty("2D");
  // An empty part is a success with a body to release, unlike the triangle mesh export, which
  // answers S_FALSE for one.
  ASSERT_EQ(VyrQelPolyMeshServices::ExportMesh(empty.part, made, nullptr, nullptr, nullptr), S_OK);
  Body body(made);
  EXPECT_EQ(body->GetNbVertices() + body->GetNbFaces(), 0);
}

// The cells a body shares are found by the studio's services: with none registered the export
// fails and hands out no body, and it works again once they are back.
TEST(PolyBodyExport, WithoutTheStudioServicesNoBodyIsMade)
{
  // Kept so that the same services can be put back; the later tests in this process need them.
  const VyrQelGeomStudioServices* registered = VyrQelGeomStudioServices::Get();
  ASSERT_NE(registered, nullptr);
  Part empty("2D");
  VyrPolyBody* made = reinterpret_cast<VyrPolyBody*>(0x1);
  VyrQelGeomStudioServices::Register(nullptr);
  // The result is stored and checked only after the services are registered again, so that no
  // check can end the test while they are missing.
  const HRESULT without = VyrQelPolyMeshServices::ExportMesh(empty.part, made, nullptr, nullptr, nullptr);
  VyrQelGeomStudioServices::Register(registered);
  EXPECT_EQ(without, E_FAIL);
  EXPECT_EQ(made, nullptr);
  ASSERT_EQ(VyrQelPolyMeshServices::ExportMesh(empty.part, made, nullptr, nullptr, nullptr), S_OK);
  Body body(made);
}

// A face whose surface export fails after it has begun the surface gets no polyhedral face; the
// edges of the elements are built all the same.
TEST(PolyBodyExport, AFaceWhoseSurfaceFailsGetsNoFace)
{
  Part part("2D");
  part.Nodes({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
  part.Element("QD4", {0, 1, 4, 3});
  part.Element("QD4", {1, 2, 5, 4});
  const VyrQelGeomStudioServices* services = VyrQelGeomStudioServices::Get();
  ASSERT_NE(services, nullptr);
  // The argument true makes a body that keeps a diagnosis; one made with false has none to return.
  Body body(VyrPolyBody::NewNative(true));
  // Fills in the surface and then fails, so the caller has to go by the returned code: a test of
  // the surface pointer alone would take this face as good.
  const auto failing = [](VyrQelGeometricalEngine*, VyrQelPolySupport& record) -> HRESULT {
    VyrPolyCompactMesh* mesh = VyrPolyCompactMesh::New(1, 10, 10);
    record.surface = new VyrIPolySurface(std::unique_ptr<VyrIPolyMesh>(mesh), nullptr, nullptr, nullptr);
    return E_FAIL;
  };
  // A failing face does not fail the whole call. The counts below match the plain export of the
  // same two squares, except that there are no faces.
  ASSERT_EQ(services->FillPolyBody(part.part, body.get(), nullptr, nullptr, nullptr, failing), S_OK);
  EXPECT_EQ(body->GetNbFaces(), 0);
  EXPECT_EQ(body->GetNbVertices(), 6);
  EXPECT_EQ(body->GetNbEdges(), 7);
}

namespace
{
// A triangle surface of three vertices, one reference for the caller.
VyrIPolySurface* Triangle(const std::array<Point, 3>& corners)
{
  // The mesh numbers its vertices from 1 in the order they are added, so corner 0 of the array
  // becomes vertex 1. The surface then takes over the mesh through the unique_ptr.
  VyrPolyCompactMesh* mesh = VyrPolyCompactMesh::New(1, 3, 1);
  for (const Point& corner : corners)
    mesh->AddVertex(corner.data());
  mesh->AddTriangle(1, 2, 3);
  return new VyrIPolySurface(std::unique_ptr<VyrIPolyMesh>(mesh), nullptr, nullptr, nullptr);
}

// Bounds face `face` by `edge` along surface vertices a then b.
void Bound(VyrPolyBody& body, VyrPolyFace* face, VyrPolyEdge* edge, int a, int b)
{
  VyrPolySurfaceVertexLine* line = VyrPolySurfaceVertexLine::New(face->GetSurface(), a, b);
  body.FaceAddEdge(face, edge, line, 0);
  // Gives up the reference from New. The checks run after this, so the face must hold the line
  // itself.
  line->Release();
}
}  // namespace

TEST(PolyBodyChecker, FindsTheFaultsOfABody)
{
  // Two triangles sharing edge 2-3, each on its own surface.
  struct Case
  {
    // Shown by SCOPED_TRACE when a check in the loop fails.
    const char* name;
    Point apex;          // the second triangle's far corner
    int sharedFrom;      // where the second face's line along the shared edge starts (1 or 2)
    int volumeSide;      // orientation of the second face in a volume
    bool twiceInVolume;  // the first face bounds the volume twice
    // Read only for the cases that are not sound; the first row has to name some fault all the
    // same.
    VyrPolyDiagnosis::Fault fault;
    bool sound;
  };
  // Each faulty row differs from the sound one in a single field, so the fault reported can come
  // only from that change. The sound volume has just two coplanar faces, so the check does not ask
  // a volume to be closed.
  const Case cases[] = {
      {"sound", {1, 1, 0}, 1, -1, false, VyrPolyDiagnosis::Fault::EdgeWithoutVertex, true},
      {"shared edge followed backwards", {1, 1, 0}, 2, -1, false, VyrPolyDiagnosis::Fault::VertexPositionsDiffer,
       false},
      {"face oriented 2", {1, 1, 0}, 1, 2, false, VyrPolyDiagnosis::Fault::BadOrientation, false},
      {"face twice in a volume", {1, 1, 0}, 1, -1, true, VyrPolyDiagnosis::Fault::FaceTwiceInVolume, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Body body(VyrPolyBody::NewNative(true));
    // By the lines below, v[0] lies at the origin, v[1] at (1, 0, 0), v[2] at (0, 1, 0) and v[3]
    // at the apex.
    VyrPolyVertex* v[4] = {body->MakeVertex(), body->MakeVertex(), body->MakeVertex(), body->MakeVertex()};
    VyrPolyEdge* e01 = body->MakeEdge(v[0], v[1]);
    VyrPolyEdge* e12 = body->MakeEdge(v[1], v[2]);
    VyrPolyEdge* e20 = body->MakeEdge(v[2], v[0]);
    VyrPolyEdge* e23 = body->MakeEdge(v[2], v[3]);
    VyrPolyEdge* e31 = body->MakeEdge(v[3], v[1]);
    VyrIPolySurface* first = Triangle({Point{0, 0, 0}, Point{1, 0, 0}, Point{0, 1, 0}});
    // The shared corners are vertices 2 and 3 on the first surface but 1 and 2 on this one. Only
    // their coordinates tie the two faces together.
    VyrIPolySurface* second = Triangle({Point{1, 0, 0}, Point{0, 1, 0}, c.apex});
    VyrPolyFace* f1 = body->MakeFace(first);
    VyrPolyFace* f2 = body->MakeFace(second);
    first->Release();
    second->Release();
    // The three bounds follow the surface's vertices 1, 2, 3 and back to 1, closing the outline.
    Bound(*body, f1, e01, 1, 2);
    Bound(*body, f1, e12, 2, 3);
    Bound(*body, f1, e20, 3, 1);
    // Edge 1-2 runs from the second surface's vertex 1 (at 1, 0, 0) to its vertex 2.
    Bound(*body, f2, e12, c.sharedFrom, 3 - c.sharedFrom);
    Bound(*body, f2, e23, 2, 3);
    Bound(*body, f2, e31, 3, 1);
    VyrPolyVolume* volume = body->MakeVolume();
    body->VolumeAddFace(volume, f1, 1, 0);
    body->VolumeAddFace(volume, f2, c.volumeSide, 0);
    if (c.twiceInVolume)
      body->VolumeAddFace(volume, f1, 1, 0);

    // S_FALSE means that the check ran and found faults. It passes a SUCCEEDED test, so callers
    // have to compare with S_OK.
    EXPECT_EQ(VyrPolyBodyChecker::FullCheck(body.get()), c.sound ? S_OK : S_FALSE);
    const VyrPolyDiagnosis* diagnosis = Poly::GetDiagnosis(body.get());
    ASSERT_NE(diagnosis, nullptr);
    auto errors = diagnosis->CreateErrorIterator();
    const VyrPolyDiagnosis::Error* error = errors.Next();
    if (c.sound)
      EXPECT_EQ(error, nullptr);
    else
    {
      ASSERT_NE(error, nullptr);
      // Only the first error is compared; a faulty body may report more.
      EXPECT_EQ(error->fault, c.fault);
    }
  }
}

TEST(PolyBodyChecker, RefusesLinesOffTheirSurfaceAndCellsOfAnotherBody)
{
  Body body(VyrPolyBody::NewNative(true));
  Body other(VyrPolyBody::NewNative(false));
  VyrPolyVertex* a = body->MakeVertex();
  VyrPolyVertex* b = body->MakeVertex();
  VyrPolyVertex* foreign = other->MakeVertex();
  // An edge cannot join vertices of two bodies, and the refusal is a null pointer, not an error
  // code.
  EXPECT_EQ(body->MakeEdge(a, foreign), nullptr);
  VyrPolyEdge* edge = body->MakeEdge(a, b);
  VyrIPolySurface* surface = Triangle({Point{0, 0, 0}, Point{1, 0, 0}, Point{0, 1, 0}});
  VyrPolyFace* face = body->MakeFace(surface);
  surface->Release();
  Bound(*body, face, edge, 1, 0);  // an unmatched node gives the vertex number 0
  // The edge here is a proper one of the other body, so the refusal is due to its owner. It stays
  // in that body, which is checked further down.
  EXPECT_EQ(body->FaceAddEdge(face, other->MakeEdge(foreign, other->MakeVertex()), nullptr, 0), E_INVALIDARG);

  EXPECT_EQ(VyrPolyBodyChecker::FullCheck(body.get()), S_FALSE);
  auto errors = Poly::GetDiagnosis(body.get())->CreateErrorIterator();
  const VyrPolyDiagnosis::Error* error = errors.Next();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->fault, VyrPolyDiagnosis::Fault::BadVertexLine);
  // Exactly one error: the refused edge left no trace, and a face with a single bound is not
  // reported for being open.
  EXPECT_EQ(errors.Next(), nullptr);

  EXPECT_EQ(VyrPolyBodyChecker::FullCheck(other.get()), S_OK);
  EXPECT_EQ(Poly::GetDiagnosis(other.get()), nullptr);  // made without a diagnosis to keep
  // Without a body there is nothing to check, which is an argument error and not S_FALSE.
  EXPECT_EQ(VyrPolyBodyChecker::FullCheck(nullptr), E_INVALIDARG);
}
