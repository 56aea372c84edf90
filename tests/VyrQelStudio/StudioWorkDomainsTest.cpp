// Domains of a work studio built from main faces, around a hole and inside a main domain, on a
// flat plate meshed with squares of 5.
#include "VyrIQelStPartition.h"
#include "VyrError.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelList.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStudioBase.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSurface.h"
#include "VyrQelTraceServices.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Each test sets up a flat main studio, derives a work studio from it with BuildWorkStudio, asks
// BuildDomains or BuildContourDomains for domains, and then reads the result back through the
// partitions of the work studio. A domain is a partition of dimension 2, and its fathers are the
// edge and vertex partitions that bound it or lie in it. The lists of faces and nodes are passed
// for both input and output, so the tests also check what the call leaves in them. The work studio
// has to exist before domains are asked for, and is removed and then released at the end, by Plate
// or by the test itself.
class VyrIQelStSpec;

namespace
{
// These count squares, not nodes: 6 by 4 squares of 5 have 7 by 5 nodes and cover 30 by 20.
constexpr int kNx = 6;
constexpr int kNy = 4;
constexpr double kSize = 5.0;

// Owns the main studio and, once a test has built it, the work studio. The destructor body runs
// before the members are destroyed, so the work studio goes while the main studio it came from
// still exists.
struct Plate
{
  Plate()
  {
    // Without a ready studio the node list stays empty, and At or Block would index past it. A
    // constructor cannot hold ASSERT_TRUE, so the tests check IsReady themselves before they touch
    // the grid.
    if (flat.IsReady())
      nodes = flat.Grid(kNx, kNy, kSize);
  }
  ~Plate()
  {
    // A test that stops at a failed assertion before BuildWorkStudio leaves work null. Remove
    // comes first because the pointer may be dead after Release.
    if (work)
    {
      work->Remove();
      work->Release();
    }
  }
  // Nodes are stored row by row with i running fastest: At(3, 2) is index 2 * 7 + 3 = 17, the node
  // at (15, 10). Nothing checks the range, so i must stay within 0..6 and j within 0..4.
  VyrQelStNode* At(int i, int j) const { return nodes[static_cast<std::size_t>(j * (kNx + 1) + i)]; }
  // The faces of the block [i0, i1) x [j0, j1).
  VyrQelStListOfObjects Block(int i0, int i1, int j0, int j1) const
  {
    VyrQelStListOfObjects faces;
    for (int j = j0; j < j1; ++j)
      for (int i = i0; i < i1; ++i)
      {
        // Two opposite corners are enough to name a square, since no other square has both. Two
        // corners along one side would be shared by the neighbour too.
        VyrQelStObject* corners[2] = {At(i, j), At(i + 1, j + 1)};
        VyrQelStObject* face = nullptr;
        VyrQelStudioOfMeshServices::GetCommonFace(corners[0], corners[1], face);
        faces.Add(face);
      }
    return faces;
  }
  // The edges round the block, in no particular order.
  VyrQelStListOfObjects Ring(int i0, int i1, int j0, int j1) const
  {
    VyrQelStListOfObjects edges;
    // The edges are looked up, not made, so the grid must still have them when Ring is called.
    const auto add = [&](VyrQelStNode* a, VyrQelStNode* b) {
      VyrQelStObject* ends[2] = {a, b};
      edges.Add(VyrQelStEdge::Find(2, ends, nullptr));
    };
    // Here i1 and j1 are node lines that belong to the ring, not excluded ends. Ring(2, 4, 1, 3)
    // adds two edges below, two above, two on the left and two on the right: 8 in all.
    for (int i = i0; i < i1; ++i)
    {
      add(At(i, j0), At(i + 1, j0));
      add(At(i, j1), At(i + 1, j1));
    }
    for (int j = j0; j < j1; ++j)
    {
      add(At(i0, j), At(i0, j + 1));
      add(At(i1, j), At(i1, j + 1));
    }
    return edges;
  }
  // The work studio of the plate, and the domains of its block of four faces in the middle.
  std::vector<VyrIQelStPartition*> BlockDomains()
  {
    if (VyrQelStudioOfMeshServices::BuildWorkStudio(flat.test.studio, work, nullptr, nullptr) != S_OK)
      return {};
    // A named list is needed because BuildDomains may take faces out of the list it is given.
    VyrQelStListOfObjects faces = Block(2, 4, 1, 3);
    VyrQelStListOfObjects none;
    if (VyrQelStudioOfMeshServices::BuildDomains(work, faces, none) != S_OK)
      return {};
    return WorkDomains();
  }
  // The face partitions of the work studio.
  std::vector<VyrIQelStPartition*> WorkDomains() const
  {
    std::vector<VyrIQelStPartition*> domains;
    for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
      if (p->GetDimension() == 2)
        domains.push_back(p);
    return domains;
  }
  // Counts the fathers of one dimension: 1 for the edge partitions along the contour, 0 for the
  // vertex partitions given by free nodes inside it.
  static int Fathers(VyrIQelStPartition* domain, int dimension)
  {
    unsigned int n = 0;
    VyrIQelStPartition** fathers = domain->GetFathers(n);
    int count = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (unsigned int i = 0; i < n; ++i)
      count += fathers[i]->GetDimension() == dimension;
    return count;
  }
  // Sums the mesh edges over the fathers, so the total is the length of the contour in edges
  // however it was cut into sides. It would miss 8 if a side were lost or counted twice.
  int EdgesOfFathers(VyrIQelStPartition* domain) const
  {
    unsigned int n = 0;
    VyrIQelStPartition** fathers = domain->GetFathers(n);
    int count = 0;
    for (unsigned int i = 0; i < n; ++i)
      count += fathers[i]->GetNumberOf(VyrQelStTypeEdge);
    return count;
  }

  // Declared first, so it is destroyed last of the three members.
  VyrTestFlatStudio flat;
  std::vector<VyrQelStNode*> nodes;
  // Null until a BuildWorkStudio call fills it.
  VyrIQelStudio* work = nullptr;
};
}  // namespace

TEST(StudioWorkDomains, AGroupOfFacesBecomesADomainBoundedAtItsFourCorners)
{
  Plate plate;
  ASSERT_TRUE(plate.flat.IsReady());
  const std::vector<VyrIQelStPartition*> domains = plate.BlockDomains();
  ASSERT_EQ(domains.size(), 1u);
  VyrIQelStPartition* domain = domains[0];
  EXPECT_EQ(domain->GetNumberOf(VyrQelStTypeFace), 4);
  // GetExported leads from an object of the work studio back to the main one it stands for, here
  // the face partition the block was taken from. It gives a void pointer, hence the cast.
  EXPECT_EQ(domain->GetExported(), static_cast<void*>(plate.flat.face));
  // The square's right-angled corners split its contour into four sides of two edges.
  EXPECT_EQ(Plate::Fathers(domain, 1), 4);
  EXPECT_EQ(plate.EdgesOfFathers(domain), 8);
  // The faces need their own link back as well, not just the domain that holds them.
  for (VyrQelStObject* face = domain->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    EXPECT_NE(face->GetExported(), nullptr);
  ExpectStudioSound(*plate.work);
}

TEST(StudioWorkDomains, ADomainLiesOnTheFacesOfItsMainDomain)
{
  // The plate's face partition stands on the first face of the support: a domain made of some of its
  // faces is meshed on that face alone, as the main domain is, and not on the whole support.
  Plate plate;
  ASSERT_TRUE(plate.flat.IsReady());
  int count = 0;
  // The geometry is replaced before the domains are built, because the domain gets its geometry
  // from the main partition at that point.
  VyrQelTessFace** tessFaces = plate.flat.support->GetAllFaces(count);
  ASSERT_GT(count, 0);
  // The new surface lies on the same support but is given a count of 1, so it takes only the first
  // face of the array.
  auto* surface = new VyrQelTessSurface(plate.flat.support.get());
  surface->SetTessFaces(1, tessFaces);
  plate.flat.face->SetGeometry(surface);
  // Drops the reference from new. The pointer is still compared below, which relies on the face
  // partition holding the surface.
  surface->Release();
  const std::vector<VyrIQelStPartition*> domains = plate.BlockDomains();
  ASSERT_EQ(domains.size(), 1u);
  EXPECT_EQ(domains[0]->GetGeometry(), surface);
  // Starting with all faces current means that a face found inactive in the loop was switched off
  // by ActivateSupport and was not off beforehand.
  plate.flat.support->SetAllCurrentFaces();
  plate.work->ActivateSupport(domains[0]);
  for (int f = 0; f < count; ++f)
    EXPECT_EQ(tessFaces[f]->IsActive(), f == 0) << "face " << f;
}

TEST(StudioWorkDomains, AFreeNodeGoesToTheGroupWhoseBoxHoldsItWithinATenth)
{
  // The block spans [10, 20] x [5, 15]: a node 0.05 beyond its right side is handed to it (and,
  // lying outside its contour, gives no vertex); one 0.2 beyond stays with the caller.
  Plate plate;
  ASSERT_TRUE(plate.flat.IsReady());
  // The nodes lie at x = 20.05 and x = 20.2, either side of a limit of 20.1. The tenth is a length
  // and not a share of the box: a tenth of the block's width of 10 would be 1 and would let in
  // both nodes.
  VyrQelStNode* near = plate.flat.Node(4 * kSize + 0.05, 2 * kSize);
  VyrQelStNode* far = plate.flat.Node(4 * kSize + 0.2, 2 * kSize);
  ASSERT_EQ(VyrQelStudioOfMeshServices::BuildWorkStudio(plate.flat.test.studio, plate.work, nullptr, nullptr), S_OK);
  VyrQelStListOfObjects faces = plate.Block(2, 4, 1, 3);
  VyrQelStListOfObjects nodes;
  nodes.Add(near);
  nodes.Add(far);
  ASSERT_EQ(VyrQelStudioOfMeshServices::BuildDomains(plate.work, faces, nodes), S_OK);
  // BuildDomains removes the nodes it has handed to a group, so what remains is what the caller
  // still has to place.
  ASSERT_EQ(nodes.GetNumberOf(), 1);
  EXPECT_EQ(nodes[0], far);
  const std::vector<VyrIQelStPartition*> domains = plate.WorkDomains();
  ASSERT_EQ(domains.size(), 1u);
  EXPECT_EQ(Plate::Fathers(domains[0], 0), 0);
  ExpectStudioSound(*plate.work);
}

// Two blocks of the plate that touch at one node are two domains, which share a vertex partition at
// that node.
TEST(StudioWorkDomains, TwoGroupsTouchingAtOneNodeShareAVertexThere)
{
  Plate plate;
  ASSERT_TRUE(plate.flat.IsReady());
  ASSERT_EQ(VyrQelStudioOfMeshServices::BuildWorkStudio(plate.flat.test.studio, plate.work, nullptr, nullptr),
            S_OK);
  // The blocks cover [0, 10] x [0, 10] and [10, 20] x [10, 20] and meet at (10, 10). They go in as
  // one mixed list, and the call has to separate them: faces joined by a node alone do not form
  // one group.
  VyrQelStListOfObjects faces = plate.Block(0, 2, 0, 2);
  faces.Add(plate.Block(2, 4, 2, 4));
  VyrQelStListOfObjects none;
  ASSERT_EQ(VyrQelStudioOfMeshServices::BuildDomains(plate.work, faces, none), S_OK);
  const std::vector<VyrIQelStPartition*> domains = plate.WorkDomains();
  ASSERT_EQ(domains.size(), 2u);
  for (VyrIQelStPartition* domain : domains)
  {
    EXPECT_EQ(domain->GetNumberOf(VyrQelStTypeFace), 4);
    // No edge is shared, so each contour keeps its full 8 edges even though one of its ends is
    // common.
    EXPECT_EQ(plate.EdgesOfFathers(domain), 8);
  }
  // One vertex at the shared node, whichever domain it bounds.
  int atShared = 0;
  int vertices = 0;
  for (VyrIQelStPartition* p = plate.work->GetFirstPartition(); p; p = p->GetNext())
    if (p->GetDimension() == 0)
    {
      ++vertices;
      // A vertex partition without a node still counts in the total, but has no position to
      // compare.
      if (VyrQelStObject* node = p->GetFirst(VyrQelStTypeNode))
      {
        double at[3];
        node->GetCenter(at);
        atShared += std::fabs(at[0] - 2 * kSize) < 1e-9 && std::fabs(at[1] - 2 * kSize) < 1e-9 ? 1 : 0;
      }
    }
  EXPECT_EQ(atShared, 1);
  EXPECT_EQ(vertices, 7);  // the four corners of each block, one of them shared
  ExpectStudioSound(*plate.work);
}

TEST(StudioWorkDomains, FacesOnBothSidesOfAnEdgePartitionThroughTheirDomainAreLeftOut)
{
  // Four columns of two squares of 5 in one face partition; the line x = 10 between the second and
  // third columns belongs to an edge partition running through it. Of the first three columns, the
  // faces along the line go and the first column alone becomes a domain.
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  // The line partition has to exist before the faces, so that the edges at x = 10 can belong to
  // it. The pointer is used after Release, which relies on the studio holding the partition.
  auto* line = new VyrQelExtIStPartition1D();
  line->SetTag(2);
  line->Initialize(flat.test.studio, 0, nullptr, nullptr);
  line->Release();
  std::vector<VyrQelStNode*> nodes;
  for (int j = 0; j <= 2; ++j)
    for (int i = 0; i <= 4; ++i)
      nodes.push_back(flat.Node(kSize * i, kSize * j));
  // Rows of five nodes here, so the stride is 5 and not that of Plate.
  const auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * 5 + i)]; };
  // These two edges are made first so that the face loop finds them and builds the squares on
  // them, instead of making edges of the face partition there.
  for (int j = 0; j < 2; ++j)
    flat.test.EdgeBetween(line, at(2, j), at(2, j + 1));
  VyrQelStListOfObjects selected;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i)
    {
      std::vector<VyrQelStNode*> corners{at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
      // The corners are listed anticlockwise. When the surface normal points down they are
      // reversed, so that the faces turn the same way as their partition.
      if (!flat.NormalIsUp())
        std::reverse(corners.begin(), corners.end());
      std::vector<VyrQelStEdge*> edges;
      for (std::size_t k = 0; k < 4; ++k)
      {
        VyrQelStObject* ends[2] = {corners[k], corners[(k + 1) % 4]};
        // A side already made by a neighbouring square or by the line is reused; a missing one is
        // created in the face partition. The right side of square (1, 0), for instance, is the
        // line's edge from (10, 0) to (10, 5).
        VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr);
        edges.push_back(edge ? edge : flat.test.EdgeBetween(flat.face, corners[k], corners[(k + 1) % 4]));
      }
      VyrQelStFace* face = nullptr;
      ASSERT_EQ(flat.face->CreateFace(4, edges.data(), face), S_OK);
      face->Exportable(1);
      // Columns 0 to 2 give six faces. Columns 1 and 2 touch x = 10 from either side and lose
      // their four faces, which leaves the two of column 0.
      if (i < 3)
        selected.Add(face);
    }
  VyrIQelStudio* work = nullptr;
  ASSERT_EQ(VyrQelStudioOfMeshServices::BuildWorkStudio(flat.test.studio, work, nullptr, nullptr), S_OK);
  VyrQelStListOfObjects none;
  // Leaving faces out is not a failure: the call succeeds and shortens the list, which is how the
  // caller learns what was dropped.
  EXPECT_EQ(VyrQelStudioOfMeshServices::BuildDomains(work, selected, none), S_OK);
  ASSERT_EQ(selected.GetNumberOf(), 2);
  for (VyrQelStObject* face : selected)
  {
    double centre[3];
    face->GetCenter(centre);
    // A face of the first column has its centre at x = 2.5, one of the second at 7.5, so a limit
    // of 5 tells them apart.
    EXPECT_LT(centre[0], kSize);
  }
  std::vector<VyrIQelStPartition*> domains;
  for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
    if (p->GetDimension() == 2)
      domains.push_back(p);
  ASSERT_EQ(domains.size(), 1u);
  EXPECT_EQ(domains[0]->GetNumberOf(VyrQelStTypeFace), 2);
  work->Remove();
  work->Release();
}

TEST(StudioWorkDomains, AHoleBetweenTwoDomainsHasNoMainDomain)
{
  // Edges inside two different face partitions: the hole's domain cannot be told.
  Plate plate;
  ASSERT_TRUE(plate.flat.IsReady());
  // A second face partition with one edge of its own, far from the plate, so that the edges passed
  // below lie in two partitions.
  VyrQelExtIStPartition2D* other = plate.flat.test.AddFacePartition(2);
  VyrQelStNode* a = plate.flat.test.AddNode(other, 100, 0);
  VyrQelStNode* b = plate.flat.test.AddNode(other, 105, 0);
  ASSERT_EQ(VyrQelStudioOfMeshServices::BuildWorkStudio(plate.flat.test.studio, plate.work, nullptr, nullptr), S_OK);
  VyrQelStListOfObjects edges = plate.Ring(2, 4, 1, 3);
  edges.Add(plate.flat.test.EdgeBetween(other, a, b));
  VyrQelStListOfObjects nodes;
  VyrQelList<VyrIQelStSpec> specs;
  // Reported errors pile up in a list shared by the whole program. It is emptied first so that the
  // count of one below belongs to this call.
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_EQ(VyrQelStudioOfMeshServices::BuildContourDomains(plate.work, edges, nodes, 0, specs), E_FAIL);
  EXPECT_TRUE(plate.WorkDomains().empty());
  const std::vector<VyrError*> errors = VyrQelErrorServices::GetReportedErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]->GetKey(), "MeshEditing_0018");
  EXPECT_EQ(errors[0]->GetCatalog(), "VyrQelMeshEditingError");
  VyrQelErrorServices::ClearReportedErrors();
  VyrQelStListOfObjects one;
  // A single edge is refused as a bad argument, which is a different result from the E_FAIL of a
  // well formed request whose main domain is unknown.
  one.Add(edges[0]);
  EXPECT_EQ(VyrQelStudioOfMeshServices::BuildContourDomains(plate.work, one, nodes, 0, specs), E_INVALIDARG);
}

TEST(StudioWorkDomains, AnEmptyMainDomainIsCopiedWhole)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  VyrIQelStudio* work = nullptr;
  ASSERT_EQ(VyrQelStudioOfMeshServices::BuildWorkStudio(flat.test.studio, work, nullptr, nullptr), S_OK);
  // Marking the partition empty is what leads to the copy; a meshed main domain gets a sub-domain
  // along the contour instead, as the split line test shows.
  flat.face->SetMeshState(VyrQelStMeshEmpty);
  VyrQelStListOfObjects edges;
  VyrQelStNode* a = flat.Node(0, 0);
  VyrQelStNode* b = flat.Node(5, 0);
  VyrQelStNode* c = flat.Node(5, 5);
  // The two edges run (0, 0), (5, 0), (5, 5) and do not close, so no contour could be made from
  // them. The domain found below can only come from copying the partition.
  edges.Add(flat.test.EdgeBetween(flat.face, a, b));
  edges.Add(flat.test.EdgeBetween(flat.face, b, c));
  VyrQelStListOfObjects nodes;
  ASSERT_EQ(VyrQelStudioOfMeshServices::BuildDomains(work, flat.face, edges, nodes), S_OK);
  // FindStPartition takes a main partition and gives its copy in the work studio, or null if it
  // has none.
  EXPECT_NE(work->FindStPartition(flat.face), nullptr);
  EXPECT_EQ(work->GetNumberOfPartitions(2), 1u);
  work->Remove();
  work->Release();
}

TEST(StudioWorkDomains, AHoleGetsAnEmptyDomainWithItsFreeNode)
{
  Plate plate;
  ASSERT_TRUE(plate.flat.IsReady());
  // Both lists are collected while the mesh is whole: Block finds its faces through their corners,
  // which stops working once the faces are removed.
  VyrQelStListOfObjects hole = plate.Block(2, 4, 1, 3);
  VyrQelStListOfObjects edges = plate.Ring(2, 4, 1, 3);
  // The faces and the inner edges go; the middle node stays, free.
  for (VyrQelStObject* face : hole)
    VyrQelStObject::Remove(face);
  VyrQelStNode* centre = plate.At(3, 2);
  // The faces are gone by now, so these four edges bound nothing any more. Removing them leaves
  // the node at (15, 10) with no edge at all.
  for (VyrQelStNode* other : {plate.At(3, 1), plate.At(3, 3), plate.At(2, 2), plate.At(4, 2)})
  {
    VyrQelStObject* ends[2] = {centre, other};
    VyrQelStObject::Remove(VyrQelStEdge::Find(2, ends, nullptr));
  }
  // At (2.5, 2.5), in the first square of the plate and well away from the hole.
  VyrQelStNode* outside = plate.flat.Node(0.5 * kSize, 0.5 * kSize);
  ASSERT_EQ(VyrQelStudioOfMeshServices::BuildWorkStudio(plate.flat.test.studio, plate.work, nullptr, nullptr), S_OK);

  VyrQelStListOfObjects nodes;
  nodes.Add(centre);
  nodes.Add(outside);
  VyrQelList<VyrIQelStSpec> specs;
  ASSERT_EQ(VyrQelStudioOfMeshServices::BuildContourDomains(plate.work, edges, nodes, 0, specs), S_OK);
  // Only the node inside the hole stays.
  ASSERT_EQ(nodes.GetNumberOf(), 1);
  EXPECT_EQ(nodes[0], centre);
  const std::vector<VyrIQelStPartition*> domains = plate.WorkDomains();
  ASSERT_EQ(domains.size(), 1u);
  EXPECT_EQ(domains[0]->GetNumberOf(VyrQelStTypeFace), 0);
  EXPECT_EQ(domains[0]->GetExported(), static_cast<void*>(plate.flat.face));
  EXPECT_EQ(Plate::Fathers(domains[0], 1), 4);
  // The node kept in the hole becomes a vertex father beside the four sides, and adds no edge to
  // the total of 8.
  EXPECT_EQ(Plate::Fathers(domains[0], 0), 1);
  EXPECT_EQ(plate.EdgesOfFathers(domains[0]), 8);
  ExpectStudioSound(*plate.work);
}

TEST(StudioWorkDomains, ASplitLineMakesAnEmptySubDomainOfTheMainDomain)
{
  Plate plate;
  ASSERT_TRUE(plate.flat.IsReady());
  ASSERT_EQ(VyrQelStudioOfMeshServices::BuildWorkStudio(plate.flat.test.studio, plate.work, nullptr, nullptr), S_OK);
  // The contour runs round [5, 25] x [5, 15], with sides of 4, 2, 4 and 2 edges, 12 in all.
  VyrQelStListOfObjects edges = plate.Ring(1, 5, 1, 3);
  VyrQelStListOfObjects nodes;
  ASSERT_EQ(VyrQelStudioOfMeshServices::BuildDomains(plate.work, plate.flat.face, edges, nodes), S_OK);
  const std::vector<VyrIQelStPartition*> domains = plate.WorkDomains();
  ASSERT_EQ(domains.size(), 1u);
  // The main domain has eight squares inside this contour, but none is copied: the sub-domain
  // starts empty and has only its boundary.
  EXPECT_EQ(domains[0]->GetNumberOf(VyrQelStTypeFace), 0);
  EXPECT_EQ(Plate::Fathers(domains[0], 1), 4);
  EXPECT_EQ(plate.EdgesOfFathers(domains[0]), 12);
  ExpectStudioSound(*plate.work);
}

TEST(StudioWorkDomains, CurvesTouchingAtOneNodeFailWithThatMultipleNode)
{
  // Two squares of the plate that meet at one corner only: the corner lies on both contours.
  Plate plate;
  ASSERT_TRUE(plate.flat.IsReady());
  ASSERT_EQ(VyrQelStudioOfMeshServices::BuildWorkStudio(plate.flat.test.studio, plate.work, nullptr, nullptr),
            S_OK);
  // The squares [5, 10] x [5, 10] and [10, 15] x [10, 15] meet at (10, 10), where four contour
  // edges come together. Groups of faces may touch like this, but a contour given as edges alone
  // cannot be followed through such a node.
  VyrQelStListOfObjects edges = plate.Ring(1, 2, 1, 2);
  edges.Add(plate.Ring(2, 3, 2, 3));
  VyrQelStListOfObjects nodes;
  // This trace is shared by the whole program. Its state is noted, the call is captured, and
  // output and state are put back before any check is made, so later tests find it as it was.
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  print->ClearCapture();
  const HRESULT built = VyrQelStudioOfMeshServices::BuildDomains(plate.work, plate.flat.face, edges, nodes);
  // The text is copied into a string before the capture is cleared.
  const std::string traced = print->GetCapture();
  print->ClearCapture();
  print->WriteToStandardOutput();
  print->SetActive(wasActive);
  EXPECT_EQ(built, E_FAIL);
  // The count is padded to three characters, so the two spaces before the 1 are part of the text
  // looked for.
  EXPECT_NE(traced.find("Invalid contour (  1 multiple nodes) !!!\n"), std::string::npos) << traced;
  EXPECT_TRUE(plate.WorkDomains().empty());
}

TEST(StudioWorkDomains, ARoundHoleIsOneClosedEdgeAndOneCornerClosesItOnItself)
{
  // A ring of eight quadrangles round an octagonal hole: the contour turns by 45 degrees at each
  // node, too little for a corner.
  for (bool withCorner : {false, true})
  {
    SCOPED_TRACE(withCorner);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    std::vector<VyrQelStNode*> inner;
    std::vector<VyrQelStNode*> outer;
    for (int k = 0; k < 8; ++k)
    {
      // Inner nodes lie at radius 5 and outer ones at radius 10 round (50, 25), 45 degrees apart,
      // so node 0 is at (55, 25) inside and (60, 25) outside.
      const double angle = k * M_PI / 4.0;
      inner.push_back(flat.Node(50.0 + 5.0 * std::cos(angle), 25.0 + 5.0 * std::sin(angle)));
      outer.push_back(flat.Node(50.0 + 10.0 * std::cos(angle), 25.0 + 10.0 * std::sin(angle)));
    }
    for (std::size_t k = 0; k < 8; ++k)
      flat.Face({inner[k], outer[k], outer[(k + 1) % 8], inner[(k + 1) % 8]});
    VyrQelStListOfObjects edges;
    for (std::size_t k = 0; k < 8; ++k)
    {
      VyrQelStObject* ends[2] = {inner[k], inner[(k + 1) % 8]};
      edges.Add(VyrQelStEdge::Find(2, ends, nullptr));
    }
    if (withCorner)
      inner[3]->SetExternalBit();  // a node of the mesh beyond: it must stay a vertex
    VyrIQelStudio* work = nullptr;
    ASSERT_EQ(VyrQelStudioOfMeshServices::BuildWorkStudio(flat.test.studio, work, nullptr, nullptr), S_OK);
    VyrQelStListOfObjects nodes;
    VyrQelList<VyrIQelStSpec> specs;
    ASSERT_EQ(VyrQelStudioOfMeshServices::BuildContourDomains(work, edges, nodes, 0, specs), S_OK);
    VyrIQelStPartition* domain = nullptr;
    for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
      if (p->GetDimension() == 2)
        domain = p;
    ASSERT_NE(domain, nullptr);
    unsigned int n = 0;
    VyrIQelStPartition** fathers = domain->GetFathers(n);
    // One father holding all eight edges: with no corner to cut at, the contour stays a single
    // edge partition.
    ASSERT_EQ(n, 1u);
    ASSERT_EQ(fathers[0]->GetDimension(), 1);
    EXPECT_EQ(fathers[0]->GetNumberOf(VyrQelStTypeEdge), 8);
    unsigned int ends = 0;
    VyrIQelStPartition** vertices = fathers[0]->GetFathers(ends);
    // A closed edge cut at one vertex starts and ends there, so its fathers list that vertex
    // twice. Without a corner it has no ends and no fathers. Code that expects two distinct ends
    // would fail on both forms.
    if (withCorner)
    {
      ASSERT_EQ(ends, 2u);
      EXPECT_EQ(vertices[0], vertices[1]);
      EXPECT_EQ(vertices[0]->GetDimension(), 0);
    }
    else
      EXPECT_EQ(ends, 0u);
    // Asked again, the hole's domain is bounded by the closed edge already made along it.
    VyrIQelStPartition* loop = fathers[0];
    ASSERT_EQ(VyrQelStudioOfMeshServices::BuildContourDomains(work, edges, nodes, 0, specs), S_OK);
    VyrIQelStPartition* again = nullptr;
    // The first domain is still in the studio, so it has to be skipped to find the new one.
    for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
      if (p->GetDimension() == 2 && p != domain)
        again = p;
    ASSERT_NE(again, nullptr);
    VyrIQelStPartition** reused = again->GetFathers(n);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(reused[0], loop);
    // Still one edge partition after two calls: the second added a face partition but no second
    // loop along the same edges.
    EXPECT_EQ(work->GetNumberOfPartitions(1), 1u);
    // This reference is counted separately and is given back before the work studio is removed and
    // released.
    VyrQelStudioBase* studio = work->GetImplementation();
    ExpectStudioSound(*studio);
    studio->Release();
    work->Remove();
    work->Release();
  }
}

TEST(StudioWorkDomains, AHexagonalHoleTurnsBySixtyDegreesAndIsCutAtEachNode)
{
  // A ring of six quadrangles round a hexagonal hole: the contour turns by 60 degrees at each
  // node, the least turn that still makes a corner.
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  std::vector<VyrQelStNode*> inner;
  std::vector<VyrQelStNode*> outer;
  for (int k = 0; k < 6; ++k)
  {
    // The nodes come from rounded sines and cosines, so a turn may fall a hair short of 60
    // degrees. The corner limit has to allow for that, or some of the six corners would be missed.
    const double angle = k * M_PI / 3.0;
    inner.push_back(flat.Node(50.0 + 5.0 * std::cos(angle), 25.0 + 5.0 * std::sin(angle)));
    outer.push_back(flat.Node(50.0 + 10.0 * std::cos(angle), 25.0 + 10.0 * std::sin(angle)));
  }
  for (std::size_t k = 0; k < 6; ++k)
    flat.Face({inner[k], outer[k], outer[(k + 1) % 6], inner[(k + 1) % 6]});
  VyrQelStListOfObjects edges;
  for (std::size_t k = 0; k < 6; ++k)
  {
    VyrQelStObject* ends[2] = {inner[k], inner[(k + 1) % 6]};
    edges.Add(VyrQelStEdge::Find(2, ends, nullptr));
  }
  VyrIQelStudio* work = nullptr;
  ASSERT_EQ(VyrQelStudioOfMeshServices::BuildWorkStudio(flat.test.studio, work, nullptr, nullptr), S_OK);
  VyrQelStListOfObjects nodes;
  VyrQelList<VyrIQelStSpec> specs;
  ASSERT_EQ(VyrQelStudioOfMeshServices::BuildContourDomains(work, edges, nodes, 0, specs), S_OK);
  VyrIQelStPartition* domain = nullptr;
  int vertices = 0;
  for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
  {
    if (p->GetDimension() == 2)
      domain = p;
    // Counts all vertex partitions of the studio, so a vertex made twice at one node would show as
    // more than 6.
    vertices += p->GetDimension() == 0;
  }
  ASSERT_NE(domain, nullptr);
  EXPECT_EQ(vertices, 6);
  unsigned int n = 0;
  VyrIQelStPartition** fathers = domain->GetFathers(n);
  // Six corners cut six edges into sides of one edge each. Unlike the closed loop of the octagon,
  // each side has two different ends.
  ASSERT_EQ(n, 6u);
  for (unsigned int i = 0; i < n; ++i)
  {
    EXPECT_EQ(fathers[i]->GetDimension(), 1);
    EXPECT_EQ(fathers[i]->GetNumberOf(VyrQelStTypeEdge), 1);
    unsigned int ends = 0;
    VyrIQelStPartition** corners = fathers[i]->GetFathers(ends);
    ASSERT_EQ(ends, 2u);
    EXPECT_NE(corners[0], corners[1]);
  }
  VyrQelStudioBase* studio = work->GetImplementation();
  ExpectStudioSound(*studio);
  studio->Release();
  work->Remove();
  work->Release();
}

namespace
{
// A spec that meshes nothing, for what follows the faces into a work studio.
class PlainSpec : public VyrQelExtIStSpec
{
public:
  HRESULT UpdateMesh(VyrIQelStPartition*) override { return S_OK; }
};

// Ties spec and partition together from both sides, since neither SetPartitions nor AddSpec is
// relied on to do the other's part. The caller owns the returned spec and must release it.
PlainSpec* SpecOn(VyrQelStudioBase* studio, VyrQelExtIStPartition* partition)
{
  auto* spec = new PlainSpec();
  spec->SetStudio(studio);
  VyrQelStListOfPartitions list(1);
  list.Add(partition);
  spec->SetPartitions(list);
  partition->AddSpec(spec);
  partition->ActiveSpec(spec);
  // UpdateMesh is never run here, so the state is set by hand to match the faces already there.
  partition->SetMeshState(VyrQelStMeshMeshed);
  return spec;
}
}  // namespace

TEST(StudioWorkDomains, ASpecFollowsTheFacesOnlyWhenAllItCoversIsSelected)
{
  Plate plate;
  ASSERT_TRUE(plate.flat.IsReady());
  // A second domain of one square away from the grid, wholly selected.
  VyrQelExtIStPartition2D* other = plate.flat.test.AddFacePartition(2);
  VyrQelStNode* corners[4] = {};
  // The plate ends at (30, 20), so this square touches none of its faces and forms a group of its
  // own.
  const double xy[4][2] = {{80, 40}, {85, 40}, {85, 45}, {80, 45}};
  for (int k = 0; k < 4; ++k)
    corners[k] = plate.flat.test.AddNode(other, xy[k][0], xy[k][1]);
  VyrQelStFace* alone = plate.flat.test.AddFace(other, {corners[0], corners[1], corners[2], corners[3]});
  ASSERT_NE(alone, nullptr);
  alone->Exportable(1);
  // This spec covers all 24 faces of the plate, of which four are selected; the other covers one
  // face, and that one is selected.
  PlainSpec* partial = SpecOn(plate.flat.test.studio, plate.flat.face);
  PlainSpec* whole = SpecOn(plate.flat.test.studio, other);
  ASSERT_EQ(VyrQelStudioOfMeshServices::BuildWorkStudio(plate.flat.test.studio, plate.work, nullptr, nullptr), S_OK);

  VyrQelStListOfObjects faces = plate.Block(2, 4, 1, 3);
  faces.Add(alone);
  VyrQelStListOfObjects nodes;
  VyrQelStListOfPartitions apart;
  VyrQelList<VyrIQelStSpec> specs;
  ASSERT_EQ(VyrQelStudioOfMeshServices::BuildDomains(plate.work, faces, nodes, apart, specs), S_OK);
  // Carrying over the partly selected spec would apply it to a piece of what it was defined on, so
  // just the wholly selected one is returned.
  ASSERT_EQ(specs.Size(), 1);
  EXPECT_EQ(specs[0], static_cast<VyrIQelStSpec*>(whole));
  // The block's spec covers more than the block: its faces make the first domain, reported apart.
  ASSERT_EQ(apart.GetNumberOf(), 1);
  EXPECT_EQ(apart[0]->GetNumberOf(VyrQelStTypeFace), 4);
  EXPECT_EQ(apart[0]->GetExported(), static_cast<void*>(plate.flat.face));
  // Both groups become domains; the list of those set apart holds one of them, not both.
  EXPECT_EQ(plate.WorkDomains().size(), 2u);
  ExpectStudioSound(*plate.work);
  // The references from SpecOn are given back while the main studio still exists.
  partial->Release();
  whole->Release();
}

namespace
{
// A spec that holds its face partitions until its condition on them can no longer be computed.
class FailingSpec : public PlainSpec
{
public:
  // With the flag off the inherited answer applies, so the same class serves as the control case.
  // With it on, the error means that the condition is unknown, not that it is false.
  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override
  {
    return failing ? E_FAIL : PlainSpec::ComputeMeshCondition(partition, condition);
  }

  bool failing = false;
};
}  // namespace

// An empty main domain is copied with the specs that hold it; a spec whose condition on the domain
// cannot be computed does not follow.
// Edges of a line partition with a meshed face on one side only: the hole lies on the other side,
// in the face partition the line bounds besides the meshed one; two such partitions leave it unknown.
TEST(StudioWorkDomains, AHoleAlongALineLiesInTheFacePartitionAcrossIt)
{
  for (const bool third : {false, true})
  {
    SCOPED_TRACE(third ? "two partitions across" : "one partition across");
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    VyrQelExtIStPartition1D* line = flat.test.AddLinePartition(7);
    VyrQelExtIStPartition2D* left = flat.test.AddFacePartition(8, line);
    VyrQelExtIStPartition2D* right = flat.test.AddFacePartition(9, line);
    if (third)
      flat.test.AddFacePartition(10, line);
    // The line runs up x = 10 from y = 0 to 10, and the two squares of the left partition fill [5,
    // 10] beside it.
    VyrQelStNode* a = flat.test.AddNode(line, 10, 0);
    VyrQelStNode* b = flat.test.AddNode(line, 10, 5);
    VyrQelStNode* c = flat.test.AddNode(line, 10, 10);
    VyrQelStEdge* lower = flat.test.EdgeBetween(line, a, b);
    VyrQelStEdge* upper = flat.test.EdgeBetween(line, b, c);
    VyrQelStNode* d = flat.test.AddNode(left, 5, 0);
    VyrQelStNode* e = flat.test.AddNode(left, 5, 5);
    VyrQelStNode* f = flat.test.AddNode(left, 5, 10);
    VyrQelStEdge* first[4] = {flat.test.EdgeBetween(left, d, a), lower, flat.test.EdgeBetween(left, b, e),
                              flat.test.EdgeBetween(left, e, d)};
    VyrQelStEdge* second[4] = {flat.test.EdgeBetween(left, e, b), upper, flat.test.EdgeBetween(left, c, f),
                               flat.test.EdgeBetween(left, f, e)};
    VyrQelStFace* made = nullptr;
    ASSERT_EQ(left->CreateFace(4, first, made), S_OK);
    ASSERT_EQ(left->CreateFace(4, second, made), S_OK);
    // The right partition has no faces and so counts as empty, which is why it can be copied whole
    // from two edges that do not close.
    ASSERT_EQ(right->GetMeshState(), VyrQelStMeshEmpty);

    VyrIQelStudio* work = nullptr;
    ASSERT_EQ(VyrQelStudioOfMeshServices::BuildWorkStudio(flat.test.studio, work, nullptr, nullptr), S_OK);
    VyrQelStListOfObjects edges;
    edges.Add(lower);
    edges.Add(upper);
    VyrQelStListOfObjects nodes;
    VyrQelList<VyrIQelStSpec> specs;
    VyrQelErrorServices::ClearReportedErrors();
    const HRESULT built = VyrQelStudioOfMeshServices::BuildContourDomains(work, edges, nodes, 0, specs);
    if (third)
    {
      EXPECT_EQ(built, E_FAIL);
      const std::vector<VyrError*> errors = VyrQelErrorServices::GetReportedErrors();
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0]->GetKey(), "MeshEditing_0018");
      // The failure must leave no half made domain in the work studio.
      EXPECT_EQ(work->GetNumberOfPartitions(2), 0u);
    }
    else
    {
      EXPECT_EQ(built, S_OK);
      EXPECT_NE(work->FindStPartition(right), nullptr);
      // The meshed side must not be taken for the hole, although its faces use the very edges that
      // were passed.
      EXPECT_EQ(work->FindStPartition(left), nullptr);
    }
    VyrQelErrorServices::ClearReportedErrors();
    work->Remove();
    work->Release();
  }
}

TEST(StudioWorkDomains, AnEmptyMainDomainTakesOnlyTheSpecsKnownToHoldIt)
{
  for (const bool failing : {false, true})
  {
    SCOPED_TRACE(failing ? "condition fails" : "domain held");
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    VyrQelExtIStPartition1D* line = flat.test.AddLinePartition(7);
    VyrQelExtIStPartition2D* hole = flat.test.AddFacePartition(8, line);
    auto* spec = new FailingSpec();
    spec->SetStudio(flat.test.studio);
    VyrQelStListOfPartitions on(1);
    on.Add(hole);
    ASSERT_EQ(spec->SetPartitions(on), S_OK);
    hole->AddSpec(spec);
    hole->ActiveSpec(spec);
    // Set before the domain is built, because the condition is asked for during that call.
    spec->failing = failing;
    VyrQelStNode* a = flat.test.AddNode(hole, 10, 10);
    VyrQelStNode* b = flat.test.AddNode(hole, 15, 10);
    VyrQelStNode* c = flat.test.AddNode(hole, 15, 15);
    VyrQelStListOfObjects edges;
    // Both edges belong to the empty partition itself, so its domain is known directly and the
    // line plays no part in finding it.
    edges.Add(flat.test.EdgeBetween(hole, a, b));
    edges.Add(flat.test.EdgeBetween(hole, b, c));
    ASSERT_EQ(hole->GetMeshState(), VyrQelStMeshEmpty);

    VyrIQelStudio* work = nullptr;
    ASSERT_EQ(VyrQelStudioOfMeshServices::BuildWorkStudio(flat.test.studio, work, nullptr, nullptr), S_OK);
    VyrQelStListOfObjects nodes;
    VyrQelList<VyrIQelStSpec> specs;
    EXPECT_EQ(VyrQelStudioOfMeshServices::BuildContourDomains(work, edges, nodes, 0, specs), S_OK);
    // The domain is copied in both cases; the failed condition costs the spec its place in the
    // list, not the call its success.
    EXPECT_NE(work->FindStPartition(hole), nullptr);
    ASSERT_EQ(specs.Size(), failing ? 0 : 1);
    if (!failing)
    {
      EXPECT_EQ(specs[0], static_cast<VyrIQelStSpec*>(spec));
    }
    work->Remove();
    work->Release();
    spec->Release();
  }
}

// A ring of faces round a hole of the plate has two contours: a free node in the hole lies inside
// both and gives no vertex, one on the ring's faces lies inside the outer one only and does.
TEST(StudioWorkDomains, AFreeNodeInTheHoleOfARingOfFacesGivesNoVertex)
{
  Plate plate;
  ASSERT_TRUE(plate.flat.IsReady());
  // The nodes lie at (6, 1) and (16, 11), both within the ring's box of [5, 25] x [0, 20]. The box
  // alone cannot separate them, so the contours have to decide.
  VyrQelStNode* onRing = plate.flat.Node(1 * kSize + 1.0, 0 * kSize + 1.0);
  VyrQelStNode* inHole = plate.flat.Node(3 * kSize + 1.0, 2 * kSize + 1.0);
  ASSERT_EQ(VyrQelStudioOfMeshServices::BuildWorkStudio(plate.flat.test.studio, plate.work, nullptr, nullptr), S_OK);
  const VyrQelStListOfObjects hole = plate.Block(2, 4, 1, 3);
  VyrQelStListOfObjects faces;
  // The 16 faces of the larger block less the 4 of the hole leave 12.
  for (VyrQelStObject* face : plate.Block(1, 5, 0, 4))
    if (!hole.IsIn(face))
      faces.Add(face);
  ASSERT_EQ(faces.GetNumberOf(), 12);
  VyrQelStListOfObjects nodes;
  nodes.Add(inHole);
  nodes.Add(onRing);
  ASSERT_EQ(VyrQelStudioOfMeshServices::BuildDomains(plate.work, faces, nodes), S_OK);
  const std::vector<VyrIQelStPartition*> domains = plate.WorkDomains();
  ASSERT_EQ(domains.size(), 1u);
  EXPECT_EQ(domains[0]->GetNumberOf(VyrQelStTypeFace), 12);
  unsigned int n = 0;
  VyrIQelStPartition** fathers = domains[0]->GetFathers(n);
  std::vector<VyrQelStObject*> vertexNodes;
  for (unsigned int i = 0; i < n; ++i)
    if (fathers[i]->GetDimension() == 0)
      if (VyrQelStObject* node = fathers[i]->GetFirst(VyrQelStTypeNode))
        vertexNodes.push_back(static_cast<VyrQelStObject*>(node->GetExported()));
  // Comparing whole lists checks at once that onRing gave a vertex, that inHole did not, and that
  // there is no other.
  EXPECT_EQ(vertexNodes, std::vector<VyrQelStObject*>{onRing});
  ExpectStudioSound(*plate.work);
}
