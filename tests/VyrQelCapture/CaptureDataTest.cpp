// The capture data of a curve along a grid of quadrangles of another mesh part: the row of element
// edges on the curve is captured in curve order with its end nodes, the parallel rows and the edges
// across the curve are not, and the mesh capture services find the candidates.
#include "VyrBodyBuilder.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelCaptureData.h"
#include "VyrQelCaptureMeshTools.h"
#include "VyrQelCapturePartition.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelEdge.h"
#include "VyrQelElement.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshCaptureServices.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelStCaptures.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTessCurve.h"
#include "VyrTestStudio.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
constexpr int kColumns = 4;  // quadrangles along x, 10 wide
constexpr int kRows = 2;     // along y
constexpr double kSpacing = 10.0;

// A grid of quadrangles in a mesh part of its own, and the part that captures it.
// What the data hands back for one curve: the captured edges with their directions, the nodes to
// capture and the curve's two end nodes with their distances; the arrays go with it.
struct CapturedMesh
{
  int nbEdges = -1;
  VyrQelEdge* edges = nullptr;
  int* along = nullptr;
  int nbNodes = -1;
  VyrQelNode** nodes = nullptr;
  VyrQelNode* ends[2] = {nullptr, nullptr};
  double distances[2] = {-1.0, -1.0};

  CapturedMesh() = default;
  CapturedMesh(const CapturedMesh&) = delete;
  CapturedMesh& operator=(const CapturedMesh&) = delete;
  ~CapturedMesh()
  {
    std::free(edges);
    std::free(along);
    std::free(nodes);
  }
  HRESULT Read(VyrQelCaptureData& data, int curve, VyrIQelStudio* studio)
  {
    return data.GetCapturedMesh(curve, studio, nbEdges, edges, along, nbNodes, nodes, ends, distances);
  }
};

// A mesh part of its own, named `name`, with a new domain to make its elements in (the caller
// releases it once they are made), and the part that captures it.
struct PartToCapture
{
  explicit PartToCapture(const char* name)
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart(name, "2D", nullptr, part);
    manager->CreateMeshPart("capturing", "2D", nullptr, capturing);
    mesh = part->GetMesh();
    mesh->CreateDomain(part, domain);
  }
  PartToCapture(const PartToCapture&) = delete;
  PartToCapture& operator=(const PartToCapture&) = delete;
  ~PartToCapture()
  {
    part->Release();
    capturing->Release();
    manager->Release();
  }

  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrIQelMeshPart* capturing = nullptr;
  VyrIQelMesh* mesh = nullptr;
  VyrQelMeshDomain* domain = nullptr;
};

struct Grid : PartToCapture
{
  Grid() : PartToCapture("grid")
  {
    for (int j = 0; j <= kRows; ++j)
      for (int i = 0; i <= kColumns; ++i)
      {
        const double xyz[3] = {i * kSpacing, j * kSpacing, 0.0};
        VyrQelNode* node = nullptr;
        mesh->CreateNode(part, xyz, node);
        nodes.push_back(node);
      }
    for (int j = 0; j < kRows; ++j)
      for (int i = 0; i < kColumns; ++i)
      {
        VyrQelNode* corners[4] = {At(i, j), At(i + 1, j), At(i + 1, j + 1), At(i, j + 1)};
        VyrQelElement* quad = nullptr;
        mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("QD4"), 4, corners, quad);
      }
    domain->Release();
  }
  VyrQelNode* At(int i, int j) const { return nodes[j * (kColumns + 1) + i]; }

  std::vector<VyrQelNode*> nodes;
};

// Captures the grid on one curve, the edge partition 7 with the given orientation in its chain,
// closed or not, and reads back what the data hands back for it.
void CaptureOneCurve(Grid& grid, VyrQelTessCurve* curve, int orientation, int closed, VyrTestStudio& studio,
                     CapturedMesh& mesh)
{
  const unsigned int tags[1] = {7};
  const int chain[1] = {orientation};
  VyrQelCaptureData data(&curve, tags, 1, chain, closed);
  data.SetMeshSize(kSpacing);
  ASSERT_EQ(data.ComputeLinkMeshEdges(grid.capturing, 1.0, 0, 0, nullptr), S_OK);
  ASSERT_EQ(data.Compute(1.0, 0), S_OK);
  ASSERT_EQ(mesh.Read(data, 0, studio.studio), S_OK);
}
// An edge partition of tag 7 without fathers, as a closed edge has.
void AddEdgeWithoutFathers(VyrTestStudio& studio)
{
  auto* edge = new VyrQelExtIStPartition1D();
  edge->SetTag(7);
  edge->Initialize(studio.studio, 0, nullptr, nullptr);
  edge->Release();
}
// The ends of an element edge in the order of its orientation along the curve.
std::pair<VyrQelNode*, VyrQelNode*> Along(const VyrQelEdge& edge, int orientation)
{
  std::vector<VyrQelNode*> ends;
  VyrQelMeshModelServices::GetNodes(edge, ends);
  return orientation == 1 ? std::make_pair(ends.front(), ends.back()) : std::make_pair(ends.back(), ends.front());
}
// Vertex partitions 1 to n + 1 and, between them, the edge partitions 7 to 6 + n of a chain of n
// curves (two by default).
void AddChain(VyrTestStudio& studio, int curves = 2)
{
  std::vector<VyrIQelStPartition*> vertices;
  for (int i = 0; i <= curves; ++i)
  {
    auto* vertex = new VyrQelExtIStPartition0D();
    vertex->SetTag(1 + i);
    vertex->Initialize(studio.studio, 0, nullptr, nullptr);
    vertex->Release();
    vertices.push_back(vertex);
  }
  for (int k = 0; k < curves; ++k)
  {
    VyrIQelStPartition* fathers[2] = {vertices[k], vertices[k + 1]};
    int orientations[2] = {1, 1};
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(7 + k);
    edge->Initialize(studio.studio, 2, fathers, orientations);
    edge->Release();
  }
}
}  // namespace

TEST(MeshCaptureServices, TheProximitySearchTakesTheOtherPartsEdgesNearTheCurves)
{
  Grid grid;
  int count = 0;
  VyrQelEdge* edges = nullptr;
  ASSERT_EQ(VyrQelMeshCaptureServices::GetMeshEdgesByProximity(grid.capturing, 0.0, 0, nullptr, 0, nullptr, count,
                                                               edges, 1),
            S_OK);
  // Every distinct edge of the grid: rows and columns of unit segments.
  EXPECT_EQ(count, kColumns * (kRows + 1) + kRows * (kColumns + 1));
  std::free(edges);

  // The part being meshed is never a source.
  ASSERT_EQ(VyrQelMeshCaptureServices::GetMeshEdgesByProximity(grid.part, 0.0, 0, nullptr, 0, nullptr, count, edges,
                                                               1),
            S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(edges, nullptr);

  // Near a short curve on the bottom row: the edges with a node in the box around it.
  const double xyz[6] = {0.0, 0.0, 0.0, 10.0, 0.0, 0.0};
  VyrQelTessCurve* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
  ASSERT_EQ(VyrQelMeshCaptureServices::GetMeshEdgesByProximity(grid.capturing, 1.0, 1, &curve, 0, nullptr, count,
                                                               edges, 1),
            S_OK);
  EXPECT_EQ(count, 4);  // the bottom edge, the two columns at x = 0 and 10, the next bottom edge
  std::free(edges);
  curve->Release();
}

TEST(MeshCaptureServices, TheAssociativitySearchWalksTheAssociatedEdgesAndBars)
{
  Grid grid;
  VyrIQelAssociativity* associativity = grid.manager->GetAssociativity();
  ASSERT_NE(associativity, nullptr);
  // The bottom row and the top row of the grid on two geometries; the first bottom edge on both.
  auto* bottomPath = new VyrQelPath();
  auto* topPath = new VyrQelPath();
  topPath->AddObject(grid.part);
  int bottom = 0;
  int top = 0;
  ASSERT_EQ(associativity->GetGeometryIdentifier(bottomPath, nullptr, bottom), S_OK);
  ASSERT_EQ(associativity->GetGeometryIdentifier(topPath, nullptr, top), S_OK);
  std::vector<VyrQelEdge> bottomEdges;
  std::vector<VyrQelEdge> topEdges;
  for (VyrQelMeshDomain* domain : [&] {
         std::vector<VyrQelMeshDomain*> domains;
         grid.part->GetDomains(domains);
         return domains;
       }())
    for (VyrQelElement* element : domain->GetElements())
    {
      if (element->GetNode(0)->GetCoordinates()[1] == 0.0)
        bottomEdges.emplace_back(element, 0);
      if (element->GetNode(3)->GetCoordinates()[1] == kRows * kSpacing)
        topEdges.emplace_back(element, 2);
    }
  ASSERT_EQ(static_cast<int>(bottomEdges.size()), kColumns);
  ASSERT_EQ(associativity->AssociateEdges(bottom, kColumns, bottomEdges.data()), S_OK);
  ASSERT_EQ(associativity->AssociateEdges(top, kColumns, topEdges.data()), S_OK);
  ASSERT_EQ(associativity->AssociateEdges(top, 1, bottomEdges.data()), S_OK);
  // A bar of the grid part along the left side, associated with the bottom geometry.
  VyrQelMeshDomain* bars = nullptr;
  grid.part->GetMesh()->CreateDomain(grid.part, bars);
  VyrQelNode* ends[2] = {grid.At(0, 0), grid.At(0, 1)};
  VyrQelElement* bar = nullptr;
  grid.part->GetMesh()->CreateElement(bars, VyrQelConnectivityServices::GetConnectivity("BAR2"), 2, ends, bar);
  bars->Release();
  ASSERT_EQ(associativity->AssociateElements(bottom, 1, &bar), S_OK);

  struct Case
  {
    const char* name;
    VyrIQelMeshPart* meshing;
    double tolerance;
    bool withCurve;
    int includeCurrent;
    int expected;
  };
  // Without a curve: every associated edge once and the bar; near the first bottom edge: the two
  // bottom edges with a node in the box and the bar; the part being meshed only when asked.
  const Case cases[] = {
      {"every associated edge", grid.capturing, 0.0, false, 0, 2 * kColumns + 1},
      {"near the curve", grid.capturing, 1.0, true, 0, 3},
      {"the part being meshed", grid.part, 0.0, false, 0, 0},
      {"the part being meshed, included", grid.part, 0.0, false, 1, 2 * kColumns + 1},
  };
  const double xyz[6] = {0.0, 0.0, 0.0, 10.0, 0.0, 0.0};
  VyrQelTessCurve* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    int count = -1;
    VyrQelEdge* edges = nullptr;
    ASSERT_EQ(VyrQelMeshCaptureServices::GetMeshEdgesByAssociativity(c.meshing, c.tolerance, c.withCurve ? 1 : 0,
                                                                     c.withCurve ? &curve : nullptr, 0, nullptr,
                                                                     count, edges, c.includeCurrent),
              S_OK);
    EXPECT_EQ(count, c.expected);
    EXPECT_EQ(edges == nullptr, c.expected == 0);
    std::free(edges);
  }
  // A source list without the grid leaves nothing to capture.
  int count = -1;
  VyrQelEdge* edges = nullptr;
  VyrIQelMeshPart* sources[1] = {grid.capturing};
  ASSERT_EQ(VyrQelMeshCaptureServices::GetMeshEdgesByAssociativity(grid.capturing, 0.0, 0, nullptr, 1, sources, count,
                                                                   edges, 0),
            S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(VyrQelMeshCaptureServices::GetMeshEdgesByAssociativity(nullptr, 0.0, 0, nullptr, 0, nullptr, count,
                                                                   edges, 0),
            E_FAIL);

  // Asked by CAD edge: the bottom row associated with an edge of a body under the bottom path gives
  // its element edges, from the other parts only; an entry without its edge gives nothing.
  VyrBody_var body = VyrBodyBuilder::Rectangle(kColumns * kSpacing, kRows * kSpacing);
  VyrCell* cadEdge = body->GetCell(1, 1);
  ASSERT_NE(cadEdge, nullptr);
  int onEdge = 0;
  ASSERT_EQ(associativity->GetGeometryIdentifier(bottomPath, cadEdge, onEdge), S_OK);
  ASSERT_EQ(associativity->AssociateEdges(onEdge, kColumns, bottomEdges.data()), S_OK);
  VyrCell* const cells[1] = {cadEdge};
  VyrCell* const noCells[1] = {nullptr};
  VyrQelPath* const paths[1] = {bottomPath};
  struct ByEdge
  {
    const char* name;
    VyrIQelMeshPart* meshing;
    VyrCell* const* cells;
    int expected;
  };
  for (const ByEdge& c : {ByEdge{"the bottom edge", grid.capturing, cells, kColumns},
                          ByEdge{"from the part being meshed", grid.part, cells, 0},
                          ByEdge{"no edge given", grid.capturing, noCells, 0}})
  {
    SCOPED_TRACE(c.name);
    count = -1;
    edges = nullptr;
    ASSERT_EQ(VyrQelMeshCaptureServices::GetMeshEdgesByAssociativity(c.meshing, 1, c.cells, paths, 0, nullptr, count,
                                                                     edges),
              S_OK);
    EXPECT_EQ(count, c.expected);
    EXPECT_EQ(edges == nullptr, c.expected == 0);
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(edges[i].GetElement()->GetNode(0)->GetCoordinates()[1], 0.0);
    std::free(edges);
  }
  EXPECT_EQ(VyrQelMeshCaptureServices::GetMeshEdgesByAssociativity(nullptr, 1, cells, paths, 0, nullptr, count, edges),
            E_FAIL);
  curve->Release();
  bottomPath->Release();
  topPath->Release();
}

TEST(MeshCaptureServices, FilteringKeepsTheEdgesOfTheOtherCapturablePartsOnce)
{
  Grid grid;
  std::vector<VyrQelEdge> edges;
  std::vector<VyrQelMeshDomain*> domains;
  grid.part->GetDomains(domains);
  for (VyrQelElement* element : domains[0]->GetElements())
    edges.emplace_back(element, 0);
  edges.push_back(edges.front());  // a duplicate
  struct Case
  {
    const char* name;
    VyrIQelMeshPart* current;
    std::vector<VyrIQelMeshPart*> sources;
    int expected;
  };
  const Case cases[] = {
      {"another part", grid.capturing, {}, kColumns * kRows},
      {"the grid among the sources", grid.capturing, {grid.capturing, grid.part}, kColumns * kRows},
      {"the grid not among the sources", grid.capturing, {grid.capturing}, 0},
      {"the grid being meshed", grid.part, {}, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<VyrQelEdge> kept = edges;
    int count = static_cast<int>(kept.size());
    EXPECT_EQ(VyrQelMeshCaptureServices::FilterMeshEdges(count, kept.data(), c.current,
                                                         static_cast<int>(c.sources.size()), c.sources.data()),
              S_OK);
    EXPECT_EQ(count, c.expected);
  }
  int none = 0;
  EXPECT_EQ(VyrQelMeshCaptureServices::FilterMeshEdges(none, nullptr, grid.capturing, 0, nullptr), S_OK);
  int some = 1;
  EXPECT_EQ(VyrQelMeshCaptureServices::FilterMeshEdges(some, nullptr, grid.capturing, 0, nullptr), E_INVALIDARG);
}

TEST(MeshCaptureServices, TheSmallestEdgeSizeLeavesBarsOut)
{
  Grid grid;
  VyrQelListOfMeshPart parts;
  parts.Append(grid.part);
  double minimum = 0.0;
  EXPECT_EQ(VyrQelMeshCaptureServices::ComputeMinEdgeSize(&parts, minimum, 1), S_OK);
  EXPECT_DOUBLE_EQ(minimum, kSpacing);

  // A part of bars alone has no size; one without elements none either.
  VyrIQelMeshPart* bars = nullptr;
  grid.manager->CreateMeshPart("bars", "1D", nullptr, bars);
  VyrQelMeshDomain* domain = nullptr;
  bars->GetMesh()->CreateDomain(bars, domain);
  VyrQelNode* ends[2] = {grid.At(0, 0), grid.At(1, 0)};
  VyrQelElement* bar = nullptr;
  bars->GetMesh()->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("BAR2"), 2, ends, bar);
  domain->Release();
  VyrQelListOfMeshPart barParts;
  barParts.Append(bars);
  EXPECT_EQ(VyrQelMeshCaptureServices::ComputeMinEdgeSize(&barParts, minimum, 0), E_FAIL);
  EXPECT_EQ(minimum, std::numeric_limits<double>::max());
  VyrQelListOfMeshPart empty;
  empty.Append(grid.capturing);
  EXPECT_EQ(VyrQelMeshCaptureServices::ComputeMinEdgeSize(&empty, minimum, 0), E_FAIL);
  EXPECT_EQ(minimum, 0.0);
  VyrQelListOfMeshPart nothing;
  EXPECT_EQ(VyrQelMeshCaptureServices::ComputeMinEdgeSize(&nothing, minimum, 0), E_INVALIDARG);
  bars->Release();
}

TEST(CaptureData, TheRowOnTheCurveIsCapturedInCurveOrderWithItsEndNodes)
{
  struct Case
  {
    const char* name;
    int orientation;  // of the curve in the chain
  };
  const Case cases[] = {{"along the chain", 1}, {"against the chain", -1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Grid grid;
    // The curve runs along the bottom row, from x = 0 to 40 in its own direction.
    const double forward[6] = {0.0, 0.0, 0.0, kColumns * kSpacing, 0.0, 0.0};
    const double backward[6] = {kColumns * kSpacing, 0.0, 0.0, 0.0, 0.0, 0.0};
    VyrQelTessCurve* curve = new VyrQelTessCurve(2, c.orientation == 1 ? forward : backward, 1, nullptr);

    VyrTestStudio studio;
    auto* v0 = new VyrQelExtIStPartition0D();
    v0->SetTag(1);
    v0->Initialize(studio.studio, 0, nullptr, nullptr);
    auto* v1 = new VyrQelExtIStPartition0D();
    v1->SetTag(2);
    v1->Initialize(studio.studio, 0, nullptr, nullptr);
    VyrIQelStPartition* fathers[2] = {v0, v1};
    int orientations[2] = {1, 1};
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(7);
    edge->Initialize(studio.studio, 2, fathers, orientations);
    v0->Release();
    v1->Release();
    edge->Release();

    const unsigned int tags[1] = {7};
    const int chain[1] = {c.orientation};
    VyrQelCaptureData data(&curve, tags, 1, chain, 0);
    data.SetMeshSize(kSpacing);
    ASSERT_EQ(data.ComputeLinkMeshEdges(grid.capturing, 1.0, 0, 0, nullptr), S_OK);
    ASSERT_EQ(data.Compute(1.0, 0), S_OK);
    EXPECT_EQ(data.GetOrientation(0), c.orientation);
    EXPECT_EQ(data.GetOrientation(1), 0);  // no such curve
    // The link edges kept by the capture are the bottom row's, each on the curve.
    int included = 0;
    for (int i = 0; i < data.GetNumberOfLinkMeshEdges(); ++i)
    {
      int on = -1;
      const bool in = data.IsMeshEdgeIncluded(i, on);
      if (in)
      {
        ++included;
        EXPECT_EQ(on, 0);
      }
      EXPECT_NE(data.IsMeshEdgeExcluded(i), in);
    }
    EXPECT_EQ(included, kColumns);
    EXPECT_EQ(data.GetNumberOfLinkMeshEdges(), kColumns);
    EXPECT_FALSE(data.IsMeshEdgeExcluded(-1));
    EXPECT_FALSE(data.IsMeshEdgeExcluded(data.GetNumberOfLinkMeshEdges()));

    int nbEdges = 0;
    VyrQelEdge* edges = nullptr;
    int* along = nullptr;
    int nbNodes = 0;
    VyrQelNode** nodes = nullptr;
    VyrQelNode* ends[2] = {nullptr, nullptr};
    double distances[2] = {0.0, 0.0};
    ASSERT_EQ(data.GetCapturedMesh(0, studio.studio, nbEdges, edges, along, nbNodes, nodes, ends, distances), S_OK);
    ASSERT_EQ(nbEdges, kColumns);
    EXPECT_EQ(nbNodes, 0);
    // In the curve's own direction, the edges follow each other along the bottom row.
    const int first = c.orientation == 1 ? 0 : kColumns;
    const int step = c.orientation == 1 ? 1 : -1;
    for (int i = 0; i < nbEdges; ++i)
    {
      SCOPED_TRACE(i);
      const auto [from, to] = Along(edges[i], along[i]);
      EXPECT_EQ(from, grid.At(first + step * i, 0));
      EXPECT_EQ(to, grid.At(first + step * (i + 1), 0));
    }
    EXPECT_EQ(ends[0], grid.At(first, 0));
    EXPECT_EQ(ends[1], grid.At(first + step * kColumns, 0));
    EXPECT_DOUBLE_EQ(distances[0], 0.0);
    std::free(edges);
    std::free(along);
    std::free(nodes);
    curve->Release();
  }
  EXPECT_EQ(VyrQelCaptureData::GetNumberOfLiving(), 0);
}

// The nodes at the curve's vertices that its captured edges give are handed back even when the
// curve's edge partition cannot give vertex nodes of its own: when it has no fathers (a closed
// edge has no vertex partitions) or when the studio has no partition with the curve's tag.
TEST(CaptureData, TheEdgesGiveTheVertexNodesOfACurveWhosePartitionGivesNone)
{
  for (const bool inStudio : {true, false})
  {
    SCOPED_TRACE(inStudio ? "edge partition without fathers" : "no edge partition");
    Grid grid;
    const double xyz[6] = {0.0, 0.0, 0.0, kColumns * kSpacing, 0.0, 0.0};
    VyrQelTessCurve* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
    VyrTestStudio studio;
    if (inStudio)
      AddEdgeWithoutFathers(studio);
    CapturedMesh mesh;
    ASSERT_NO_FATAL_FAILURE(CaptureOneCurve(grid, curve, 1, 0, studio, mesh));
    EXPECT_EQ(mesh.nbEdges, kColumns);
    EXPECT_EQ(mesh.nbNodes, 0);
    EXPECT_EQ(mesh.ends[0], grid.At(0, 0));
    EXPECT_EQ(mesh.ends[1], grid.At(kColumns, 0));
    EXPECT_DOUBLE_EQ(mesh.distances[0], 0.0);
    EXPECT_DOUBLE_EQ(mesh.distances[1], 0.0);
    curve->Release();
  }
  EXPECT_EQ(VyrQelCaptureData::GetNumberOfLiving(), 0);
}

// A closed curve through nodes only, on an edge partition without fathers: the node at the chain's
// closing vertex holds that vertex, but with no vertex partition to go to it stays one of the
// curve's internal nodes instead of being dropped.
TEST(CaptureData, AClosedEdgeWithoutFathersKeepsTheNodeAtItsVertexInside)
{
  Grid grid;
  // A diamond across four quadrangles, through the grid nodes (2, 0), (3, 1), (2, 2) and (1, 1).
  const double xyz[15] = {2 * kSpacing, 0.0, 0.0, 3 * kSpacing, kSpacing, 0.0, 2 * kSpacing, 2 * kSpacing, 0.0,
                          kSpacing, kSpacing, 0.0, 2 * kSpacing, 0.0, 0.0};
  VyrQelTessCurve* curve = new VyrQelTessCurve(5, xyz, 1, nullptr);
  VyrTestStudio studio;
  AddEdgeWithoutFathers(studio);
  {
    CapturedMesh mesh;
    ASSERT_NO_FATAL_FAILURE(CaptureOneCurve(grid, curve, 1, 1, studio, mesh));
    EXPECT_EQ(mesh.nbEdges, 0);
    ASSERT_EQ(mesh.nbNodes, 4);
    const std::vector<VyrQelNode*> inside(mesh.nodes, mesh.nodes + mesh.nbNodes);
    for (VyrQelNode* corner : {grid.At(2, 0), grid.At(3, 1), grid.At(2, 2), grid.At(1, 1)})
      EXPECT_NE(std::find(inside.begin(), inside.end(), corner), inside.end());
    EXPECT_EQ(mesh.ends[0], nullptr);
    EXPECT_EQ(mesh.ends[1], nullptr);
  }
  curve->Release();
  EXPECT_EQ(VyrQelCaptureData::GetNumberOfLiving(), 0);
}

// A curve across the grid's diagonal meets no element edge along it, only nodes: the middle one is
// captured inside the curve and the corner nodes at its vertices, in the curve's direction.
TEST(CaptureData, ACurveThroughNodesOnlyCapturesThemInsideAndAtItsVertices)
{
  for (int orientation : {1, -1})
  {
    SCOPED_TRACE(orientation);
    Grid grid;
    const double forward[6] = {0.0, 0.0, 0.0, 2 * kSpacing, 2 * kSpacing, 0.0};
    const double backward[6] = {2 * kSpacing, 2 * kSpacing, 0.0, 0.0, 0.0, 0.0};
    VyrQelTessCurve* curve = new VyrQelTessCurve(2, orientation == 1 ? forward : backward, 1, nullptr);
    VyrTestStudio studio;
    auto* v0 = new VyrQelExtIStPartition0D();
    v0->SetTag(1);
    v0->Initialize(studio.studio, 0, nullptr, nullptr);
    auto* v1 = new VyrQelExtIStPartition0D();
    v1->SetTag(2);
    v1->Initialize(studio.studio, 0, nullptr, nullptr);
    VyrIQelStPartition* fathers[2] = {v0, v1};
    int orientations[2] = {1, 1};
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(7);
    edge->Initialize(studio.studio, 2, fathers, orientations);
    v0->Release();
    v1->Release();
    edge->Release();

    CapturedMesh mesh;
    ASSERT_NO_FATAL_FAILURE(CaptureOneCurve(grid, curve, orientation, 0, studio, mesh));
    EXPECT_EQ(mesh.nbEdges, 0);
    ASSERT_EQ(mesh.nbNodes, 1);
    EXPECT_EQ(mesh.nodes[0], grid.At(1, 1));
    EXPECT_EQ(mesh.ends[0], orientation == 1 ? grid.At(0, 0) : grid.At(2, 2));
    EXPECT_EQ(mesh.ends[1], orientation == 1 ? grid.At(2, 2) : grid.At(0, 0));
    EXPECT_DOUBLE_EQ(mesh.distances[0], 0.0);
    EXPECT_DOUBLE_EQ(mesh.distances[1], 0.0);
    curve->Release();
  }
  EXPECT_EQ(VyrQelCaptureData::GetNumberOfLiving(), 0);
}

// A candidate edge whose first end lies far from every curve is not captured, but its second end,
// on the curve, is still a node to capture.
TEST(CaptureData, AnEndOnTheCurveIsCapturedThoughTheOtherEndIsFarFromEveryCurve)
{
  Grid grid;
  // Across the bottom row at x = 10: the node (10, 0) lies in the middle of the curve.
  const double xyz[6] = {kSpacing, -4.0, 0.0, kSpacing, 4.0, 0.0};
  VyrQelTessCurve* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
  VyrTestStudio studio;
  AddChain(studio, 1);

  // The one candidate: the first bottom edge, from (0, 0), outside the curve's box, to (10, 0).
  std::vector<VyrQelMeshDomain*> domains;
  grid.part->GetDomains(domains);
  ASSERT_FALSE(domains.empty());
  VyrQelElement* first = nullptr;
  for (VyrQelElement* element : domains.front()->GetElements())
    if (element->GetNode(0) == grid.At(0, 0))
      first = element;
  ASSERT_NE(first, nullptr);
  auto** candidates = static_cast<VyrQelEdge**>(std::malloc(sizeof(VyrQelEdge*)));
  candidates[0] = new VyrQelEdge(first, 0);

  const unsigned int tags[1] = {7};
  const int chain[1] = {1};
  VyrQelCaptureData data(&curve, tags, 1, chain, 0);
  data.SetMeshSize(kSpacing);
  ASSERT_EQ(data.SetLinkMeshEdges(1, candidates), S_OK);
  ASSERT_EQ(data.Compute(1.0, 0), S_OK);
  {
    CapturedMesh mesh;
    ASSERT_EQ(mesh.Read(data, 0, studio.studio), S_OK);
    EXPECT_EQ(mesh.nbEdges, 0);
    ASSERT_EQ(mesh.nbNodes, 1);
    EXPECT_EQ(mesh.nodes[0], grid.At(1, 0));
  }
  curve->Release();
}

TEST(CaptureData, AChainOfTwoCurvesSharesTheNodeAtItsMiddleVertex)
{
  Grid grid;
  const double left[6] = {0.0, 0.0, 0.0, 20.0, 0.0, 0.0};
  const double right[6] = {20.0, 0.0, 0.0, 40.0, 0.0, 0.0};
  VyrQelTessCurve* curves[2] = {new VyrQelTessCurve(2, left, 1, nullptr), new VyrQelTessCurve(2, right, 1, nullptr)};

  VyrTestStudio studio;
  AddChain(studio);

  const unsigned int tags[2] = {7, 8};
  const int chain[2] = {1, 1};
  VyrQelCaptureData data(curves, tags, 2, chain, 0);
  data.SetMeshSize(kSpacing);
  ASSERT_EQ(data.ComputeLinkMeshEdges(grid.capturing, 1.0, 0, 0, nullptr), S_OK);
  ASSERT_EQ(data.Compute(1.0, 0), S_OK);

  VyrQelNode* const expectedEnds[2][2] = {{grid.At(0, 0), grid.At(2, 0)}, {grid.At(2, 0), grid.At(4, 0)}};
  for (int k = 0; k < 2; ++k)
  {
    SCOPED_TRACE(k);
    int nbEdges = 0;
    VyrQelEdge* edges = nullptr;
    int* along = nullptr;
    int nbNodes = 0;
    VyrQelNode** nodes = nullptr;
    VyrQelNode* ends[2] = {nullptr, nullptr};
    double distances[2] = {0.0, 0.0};
    ASSERT_EQ(data.GetCapturedMesh(k, studio.studio, nbEdges, edges, along, nbNodes, nodes, ends, distances), S_OK);
    EXPECT_EQ(nbEdges, 2);  // two 10-long edges on each 20-long curve
    EXPECT_EQ(ends[0], expectedEnds[k][0]);
    EXPECT_EQ(ends[1], expectedEnds[k][1]);
    std::free(edges);
    std::free(along);
    std::free(nodes);
  }
  curves[0]->Release();
  curves[1]->Release();
}

namespace
{
// A path of the capture filter between two nodes, kept (quality 1) and dominated by itself, the
// path at `index` of the list.
VyrQelCapturePartition::Path KeptPath(double criterion, double start, double end, double length, double shortest,
                                      int nbEdges, VyrQelCaptureNode* first, VyrQelCaptureNode* last, int index)
{
  VyrQelCapturePartition::Path path;
  path.Criterion = criterion;
  path.StartAbscissa = start;
  path.EndAbscissa = end;
  path.Length = length;
  path.ShortestEdge = shortest;
  path.NbEdges = nbEdges;
  path.FirstNode = first;
  path.LastNode = last;
  path.Quality = 1;
  path.DominatedBy = index;
  return path;
}
}  // namespace

// Two paths overlap when the second starts within a thousandth of the shortest edge of all the
// paths after the first ends: the nearer one stays. The first path has five edges, the shortest
// 1 long, so its mean edge (2) would widen the margin and make a gap of 0.0015 an overlap.
TEST(CapturePartition, PathsOverlapWithinAThousandthOfTheShortestEdge)
{
  struct Case
  {
    const char* name;
    double gap;  // between the first path's end and the second's start
    int kept;
  };
  const Case cases[] = {{"a gap beyond the margin", 0.0015, 2}, {"a gap within the margin", 0.0005, 1}};
  std::max_align_t marks[4] = {};  // distinct nodes; the filter only compares them
  auto node = [&marks](int i) { return reinterpret_cast<VyrQelCaptureNode*>(&marks[i]); };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelCapturePartition::Path paths[2] = {
        KeptPath(1.0, 0.0, 10.0, 10.0, 1.0, 5, node(0), node(1), 0),
        KeptPath(2.0, 10.0 + c.gap, 20.0, 10.0, 10.0, 1, node(2), node(3), 1)};
    auto* partition = new VyrQelCapturePartition();
    int count = 2;
    EXPECT_EQ(partition->FilterAllPath(count, paths, 0), S_OK);
    EXPECT_EQ(count, c.kept);
    EXPECT_EQ(paths[0].DominatedBy, 0);  // the nearer path, by its own index
    partition->Release();
  }
}

// On a closed chain the kept path that comes last is bridged to the first one, also when they are
// one path: its end and its start are joined by the edge across the closing point whose direction
// test failed, which is then kept as a connection.
TEST(CapturePartition, OnAClosedChainASingleKeptPathIsBridgedToItself)
{
  std::max_align_t marks[2] = {};  // distinct nodes; the filter only compares them
  auto node = [&marks](int i) { return reinterpret_cast<VyrQelCaptureNode*>(&marks[i]); };
  VyrQelCapturePartition::Path paths[2] = {KeptPath(1.0, 0.0, 9.0, 9.0, 1.0, 9, node(0), node(1), 0),
                                           // The edge across the closing point, from the path's end
                                           // back to its start: its direction test failed.
                                           KeptPath(3.0, 9.0, 0.0, 1.0, 1.0, 1, node(1), node(0), 1)};
  paths[1].Crossing = 1;
  paths[1].Quality = 0;
  auto* partition = new VyrQelCapturePartition();
  int count = 2;
  EXPECT_EQ(partition->FilterAllPath(count, paths, 1), S_OK);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(paths[1].DominatedBy, 1);  // the bridge, by its own index
  EXPECT_EQ(paths[1].Quality, 2);
  EXPECT_EQ(paths[1].Reversed, 0);
  partition->Release();
}

// A chain of two curves, x = 0 to 20 and 20 to 40, along one row of quadrangles with a gap between
// x = 19 and 28: the node at 19 is the one nearest to the vertex between the curves (at 20), the
// next captured edge starting 8 beyond it, so it holds that vertex and ends the first curve's capture.
TEST(CaptureData, TheNodeNearestToAVertexBeforeAGapHoldsIt)
{
  PartToCapture strip("strip");
  const double xs[6] = {0.0, 10.0, 19.0, 28.0, 38.0, 40.0};
  VyrQelNode* bottom[6] = {};
  VyrQelNode* top[6] = {};
  for (int i = 0; i < 6; ++i)
  {
    const double low[3] = {xs[i], 0.0, 0.0};
    const double high[3] = {xs[i], kSpacing, 0.0};
    strip.mesh->CreateNode(strip.part, low, bottom[i]);
    strip.mesh->CreateNode(strip.part, high, top[i]);
  }
  for (int i : {0, 1, 3, 4})
  {
    VyrQelNode* corners[4] = {bottom[i], bottom[i + 1], top[i + 1], top[i]};
    VyrQelElement* quad = nullptr;
    strip.mesh->CreateElement(strip.domain, VyrQelConnectivityServices::GetConnectivity("QD4"), 4, corners,
                              quad);
  }
  strip.domain->Release();

  const double left[6] = {0.0, 0.0, 0.0, 20.0, 0.0, 0.0};
  const double right[6] = {20.0, 0.0, 0.0, 40.0, 0.0, 0.0};
  VyrQelTessCurve* curves[2] = {new VyrQelTessCurve(2, left, 1, nullptr), new VyrQelTessCurve(2, right, 1, nullptr)};
  VyrTestStudio studio;
  AddChain(studio);

  {
    const unsigned int tags[2] = {7, 8};
    const int chain[2] = {1, 1};
    VyrQelCaptureData data(curves, tags, 2, chain, 0);
    data.SetMeshSize(kSpacing);
    ASSERT_EQ(data.ComputeLinkMeshEdges(strip.capturing, 1.0, 0, 0, nullptr), S_OK);
    ASSERT_EQ(data.Compute(1.0, 0), S_OK);

    VyrQelNode* const expectedEnds[2][2] = {{bottom[0], bottom[2]}, {nullptr, bottom[5]}};
    const int expectedEdges[2] = {2, 2};
    for (int k = 0; k < 2; ++k)
    {
      SCOPED_TRACE(k);
      int nbEdges = 0;
      VyrQelEdge* edges = nullptr;
      int* along = nullptr;
      int nbNodes = 0;
      VyrQelNode** nodes = nullptr;
      VyrQelNode* ends[2] = {nullptr, nullptr};
      double distances[2] = {0.0, 0.0};
      ASSERT_EQ(data.GetCapturedMesh(k, studio.studio, nbEdges, edges, along, nbNodes, nodes, ends, distances),
                S_OK);
      EXPECT_EQ(nbEdges, expectedEdges[k]);
      EXPECT_EQ(ends[0], expectedEnds[k][0]);
      EXPECT_EQ(ends[1], expectedEnds[k][1]);
      std::free(edges);
      std::free(along);
      std::free(nodes);
    }
  }
  curves[0]->Release();
  curves[1]->Release();
}

// A 10-long mesh edge across the vertices of short curves, on a chain of three curves along the
// bottom row: the ends of the edge take the vertices by where they lie on their curves, and a
// curve gets the edges between the vertices its ends hold.
TEST(CaptureData, AMeshEdgeAcrossShortCurvesGoesToTheCurveBetweenTheVerticesItsEndsTake)
{
  using Edges = std::vector<std::pair<double, double>>;  // the x of each edge's ends, along the curve
  struct Case
  {
    const char* name;
    double vertices[4];  // the x of the chain's vertices
    Edges captured[3];
  };
  const Case cases[] = {
      // Node 10 takes the end of the first curve from the edge before; node 20 then the start of the
      // third: the 4-long middle curve gets the edge.
      {"a short curve inside the edge, its start held",
       {0.0, 12.0, 16.0, 40.0},
       {{{0, 10}}, {{10, 20}}, {{20, 30}, {30, 40}}}},
      // Node 10 lies 6 from the first curve's end, beyond half the edges beside it: both ends are
      // still free and take the vertices on either side of the middle curve.
      {"a short curve inside the edge, both ends free",
       {0.0, 16.0, 18.0, 40.0},
       {{{0, 10}}, {{10, 20}}, {{20, 30}, {30, 40}}}},
      // Node 10 starts the chain and node 20 lies nearer the second curve's end than its start:
      // node 10 keeps the chain's start, the vertex at 14 goes to nobody, and the two short curves
      // get nothing.
      {"the ends nearer the far vertices", {10.0, 14.0, 22.0, 40.0}, {{}, {}, {{20, 30}, {30, 40}}}},
      // The vertex at 4 lies nearest node 0, which keeps the chain's start; node 10, 6 beyond it and so
      // farther than half an edge, takes it from the first edge, and node 20 the vertex at 25.
      {"a vertex past half an edge from its node", {0.0, 4.0, 25.0, 40.0},
       {{{0, 10}}, {{10, 20}}, {{20, 30}, {30, 40}}}},
      // Node 10 lies 6 from the vertex at 16, too far for the first edge to give it, and node 20 lies 2
      // before the vertex at 22: node 20 takes that one, and node 10 then the vertex at 16 behind it.
      {"the far end held first", {0.0, 16.0, 22.0, 40.0}, {{{0, 10}}, {{10, 20}}, {{20, 30}, {30, 40}}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Grid grid;
    VyrQelTessCurve* curves[3] = {};
    for (int k = 0; k < 3; ++k)
    {
      const double points[6] = {c.vertices[k], 0.0, 0.0, c.vertices[k + 1], 0.0, 0.0};
      curves[k] = new VyrQelTessCurve(2, points, 1, nullptr);
    }
    VyrTestStudio studio;
    AddChain(studio, 3);
    const unsigned int tags[3] = {7, 8, 9};
    const int chain[3] = {1, 1, 1};
    VyrQelCaptureData data(curves, tags, 3, chain, 0);
    data.SetMeshSize(kSpacing);
    ASSERT_EQ(data.ComputeLinkMeshEdges(grid.capturing, 1.0, 0, 0, nullptr), S_OK);
    ASSERT_EQ(data.Compute(1.0, 0), S_OK);
    for (int k = 0; k < 3; ++k)
    {
      SCOPED_TRACE(k);
      int nbEdges = 0;
      VyrQelEdge* edges = nullptr;
      int* along = nullptr;
      int nbNodes = 0;
      VyrQelNode** nodes = nullptr;
      VyrQelNode* ends[2] = {nullptr, nullptr};
      double distances[2] = {0.0, 0.0};
      ASSERT_EQ(
          data.GetCapturedMesh(k, studio.studio, nbEdges, edges, along, nbNodes, nodes, ends, distances),
          S_OK);
      Edges captured;
      for (int e = 0; e < nbEdges; ++e)
      {
        const auto [from, to] = Along(edges[e], along[e]);
        captured.emplace_back(from->GetCoordinates()[0], to->GetCoordinates()[0]);
      }
      EXPECT_EQ(captured, c.captured[k]);
      EXPECT_EQ(nbNodes, 0);
      if (!captured.empty())
      {
        EXPECT_EQ(ends[0], grid.At(static_cast<int>(captured.front().first / kSpacing), 0));
        EXPECT_EQ(ends[1], grid.At(static_cast<int>(captured.back().second / kSpacing), 0));
      }
      std::free(edges);
      std::free(along);
      std::free(nodes);
    }
    for (VyrQelTessCurve* curve : curves)
      curve->Release();
  }
}

// A closed curve whose start is kept as a vertex: its edge partition has that one vertex partition as
// both fathers. The curve runs round the grid's border from one of its corners; a node of
// another quadrangle lies just off the curve, within the tolerance but farther than the border's
// nodes. The vertex takes the corner's node, the curve the other border nodes and no more, and the
// edges between them close the ring, the two at the corner included.
TEST(CaptureProximity, AClosedCurveOnAKeptVertexTakesItsRingAndStopsWhenItCloses)
{
  struct Case
  {
    const char* name;
    int corner;  // of the grid where the curve starts, counted anticlockwise from the origin
  };
  // From the origin, the node next to the start is the first candidate; from the opposite corner,
  // the nodes next to the start come last.
  const Case cases[] = {{"from the origin", 0}, {"from the opposite corner", 2}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Grid grid;
    VyrIQelMesh* mesh = grid.part->GetMesh();
    VyrQelMeshDomain* domain = nullptr;
    mesh->CreateDomain(grid.part, domain);
    const double strayAt[4][3] = {
        {20.0, -0.3, 0.0}, {10.0, -6.0, 0.0}, {20.0, -10.0, 0.0}, {30.0, -6.0, 0.0}};
    VyrQelNode* stray[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int i = 0; i < 4; ++i)
      mesh->CreateNode(grid.part, strayAt[i], stray[i]);
    VyrQelElement* strayQuad = nullptr;
    mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("QD4"), 4, stray, strayQuad);
    domain->Release();

    const double width = kColumns * kSpacing;
    const double height = kRows * kSpacing;
    const double corners[4][2] = {{0.0, 0.0}, {width, 0.0}, {width, height}, {0.0, height}};
    double border[15];
    for (int i = 0; i < 5; ++i)
    {
      border[3 * i] = corners[(c.corner + i) % 4][0];
      border[3 * i + 1] = corners[(c.corner + i) % 4][1];
      border[3 * i + 2] = 0.0;
    }
    const double* start = border;
    VyrQelTessCurve* curve = new VyrQelTessCurve(5, border, 1, nullptr);
    curve->SetClose();
    VyrTestStudio studio;
    auto* vertex = new VyrQelExtIStPartition0D();
    vertex->SetTag(1);
    vertex->SetGeometry(start, nullptr);
    ASSERT_EQ(vertex->Initialize(studio.studio, 0, nullptr, nullptr), S_OK);
    VyrIQelStPartition* fathers[2] = {vertex, vertex};
    int orientations[2] = {-1, 1};
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(7);
    edge->SetGeometry(curve);
    ASSERT_EQ(edge->Initialize(studio.studio, 2, fathers, orientations), S_OK);
    curve->Release();

    auto* captured = new VyrQelStudioOfMesh(grid.manager);
    captured->SetDimension(2);
    VyrIQelStPartition* work = nullptr;
    captured->CreateWorkPartition(2, work);
    ASSERT_NE(work, nullptr);
    std::vector<VyrQelElement*> elements;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(grid.part))
      elements.push_back(element);
    for (VyrQelElement* element : elements)
    {
      VyrQelStFace* face = nullptr;
      ASSERT_EQ(captured->CreateStFace(work, element, 0, face), S_OK);
    }
    auto* captures = new VyrQelStCaptures();
    ASSERT_EQ(captures->Initialize(0.5, studio.studio, captured, nullptr), S_OK);
    EXPECT_EQ(captures->CaptureByProximity(), S_OK);

    // The mesh nodes behind the captured studio's nodes, by where they stand.
    auto onBorder = [&](const double* at) {
      return at[1] == 0.0 || at[1] == height || at[0] == 0.0 || at[0] == width;
    };
    VyrQelStListOfObjects nodes;
    ASSERT_EQ(captures->GetCapturedMesh(vertex, VyrQelStTypeNode, nodes), S_OK);
    ASSERT_EQ(nodes.GetNumberOf(), 1);
    const double* corner = static_cast<VyrQelStNode*>(nodes[0])->GetCoordinates();
    EXPECT_EQ(corner[0], start[0]);
    EXPECT_EQ(corner[1], start[1]);
    VyrQelStListOfObjects inner;
    ASSERT_EQ(captures->GetCapturedMesh(edge, VyrQelStTypeNode, inner), S_OK);
    const int ring = 2 * (kColumns + kRows);
    EXPECT_EQ(inner.GetNumberOf(), ring - 1);
    for (VyrQelStObject* node : inner)
    {
      const double* at = static_cast<VyrQelStNode*>(node)->GetCoordinates();
      EXPECT_TRUE(onBorder(at) && !(at[0] == start[0] && at[1] == start[1])) << at[0] << " " << at[1];
    }
    VyrQelStListOfObjects edges;
    ASSERT_EQ(captures->GetCapturedMesh(edge, VyrQelStTypeEdge, edges), S_OK);
    EXPECT_EQ(edges.GetNumberOf(), ring);
    int atCorner = 0;
    for (VyrQelStObject* capturedEdge : edges)
    {
      short n = 0;
      VyrQelStObject** ends = capturedEdge->GetFathers(n);
      ASSERT_EQ(n, 2);
      for (short i = 0; i < n; ++i)
      {
        const double* at = static_cast<VyrQelStNode*>(ends[i])->GetCoordinates();
        EXPECT_TRUE(onBorder(at)) << at[0] << " " << at[1];
        if (at[0] == start[0] && at[1] == start[1])
          ++atCorner;
      }
    }
    EXPECT_EQ(atCorner, 2);
    captures->Release();
    captured->Remove();
    captured->Release();
    vertex->Release();
    edge->Release();
  }
}

// Two isolated nodes on a curve shorter than twice the vertex limit (a tenth of the mesh size), both
// nearer its start and far enough apart to be both kept (an eleventh of the mesh size): the nearer
// one takes the start, and the other takes the end in the next pass.
TEST(CaptureData, AnIsolatedNodeThatLosesItsNearerVertexTakesTheOtherOne)
{
  PartToCapture diamonds("diamonds");
  // A diamond below each node, so that no element edge runs along the curve.
  VyrQelNode* onCurve[2] = {};
  const double xs[2] = {0.02, 0.95};
  for (int n = 0; n < 2; ++n)
  {
    const double offsets[4][2] = {{0.0, 0.0}, {-0.2, -0.4}, {0.0, -0.8}, {0.2, -0.4}};
    VyrQelNode* corners[4] = {};
    for (int c = 0; c < 4; ++c)
    {
      const double xyz[3] = {xs[n] + offsets[c][0], offsets[c][1], 0.0};
      diamonds.mesh->CreateNode(diamonds.part, xyz, corners[c]);
    }
    onCurve[n] = corners[0];
    VyrQelElement* quad = nullptr;
    diamonds.mesh->CreateElement(diamonds.domain, VyrQelConnectivityServices::GetConnectivity("QD4"), 4,
                                 corners, quad);
  }
  diamonds.domain->Release();

  const double line[6] = {0.0, 0.0, 0.0, 1.92, 0.0, 0.0};
  VyrQelTessCurve* curve = new VyrQelTessCurve(2, line, 1, nullptr);
  VyrTestStudio studio;
  AddChain(studio, 1);
  {
    const unsigned int tags[1] = {7};
    const int chain[1] = {1};
    VyrQelCaptureData data(&curve, tags, 1, chain, 0);
    data.SetMeshSize(kSpacing);
    ASSERT_EQ(data.ComputeLinkMeshEdges(diamonds.capturing, 0.05, 0, 0, nullptr), S_OK);
    ASSERT_EQ(data.Compute(0.05, 0), S_OK);
    CapturedMesh captured;
    ASSERT_EQ(captured.Read(data, 0, studio.studio), S_OK);
    EXPECT_EQ(captured.nbEdges, 0);
    EXPECT_EQ(captured.nbNodes, 0);
    EXPECT_EQ(captured.ends[0], onCurve[0]);
    EXPECT_EQ(captured.ends[1], onCurve[1]);
    EXPECT_NEAR(captured.distances[0], 0.0, 1e-6);  // both lie on the curve
    EXPECT_NEAR(captured.distances[1], 0.0, 1e-6);
  }
  curve->Release();
  EXPECT_EQ(VyrQelCaptureData::GetNumberOfLiving(), 0);
}

// The runs of link edges that the chain vertices are given from.
struct VyrTestCaptureDataAccess
{
  static std::vector<std::pair<int, int>> Ranges(const VyrQelCaptureData& data)
  {
    std::vector<std::pair<int, int>> ranges;
    data.GetConnectionRanges(ranges);
    return ranges;
  }
};

// A closed curve round the two middle quadrangles of the bottom row, closing at x = 15 in the
// middle of a grid edge: that edge comes last and crosses the closing point, and the first edge,
// which follows it along the chain and lies on the curve with its neighbours, is regular, so the
// crossing edge is the only run. An open chain begins with a run of its first edge.
TEST(CaptureData, TheFirstEdgeOfAChainWrappingRoundItsClosingPointCanBeRegular)
{
  struct Case
  {
    const char* name;
    int closed;
    std::vector<double> points;
    std::vector<std::pair<int, int>> ranges;
  };
  const Case cases[] = {
      {"closed across a grid edge", 1, {15, 0, 0, 30, 0, 0, 30, 20, 0, 10, 20, 0, 10, 0, 0, 15, 0, 0}, {{7, 7}}},
      {"open along the bottom row", 0, {0, 0, 0, 40, 0, 0}, {{0, 0}, {3, 3}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Grid grid;
    VyrQelTessCurve* curve =
        new VyrQelTessCurve(static_cast<int>(c.points.size() / 3), c.points.data(), 1, nullptr);
    VyrTestStudio studio;
    if (c.closed)
      AddEdgeWithoutFathers(studio);
    else
      AddChain(studio, 1);
    {
      const unsigned int tags[1] = {7};
      const int chain[1] = {1};
      VyrQelCaptureData data(&curve, tags, 1, chain, static_cast<short>(c.closed));
      data.SetMeshSize(kSpacing);
      ASSERT_EQ(data.ComputeLinkMeshEdges(grid.capturing, 1.0, 0, 0, nullptr), S_OK);
      ASSERT_EQ(data.Compute(1.0, 0), S_OK);
      const int count = data.GetNumberOfLinkMeshEdges();
      ASSERT_EQ(count, c.closed ? 8 : 4);
      int crossing = 0;
      ASSERT_NE(data.GetStEdge(count - 1, crossing), nullptr);
      EXPECT_EQ(crossing, c.closed);
      EXPECT_EQ(VyrTestCaptureDataAccess::Ranges(data), c.ranges);
    }
    curve->Release();
  }
  EXPECT_EQ(VyrQelCaptureData::GetNumberOfLiving(), 0);
}

// For a 1D studio a bottom grid edge is kept only when the chain does not bow away from it: its
// middle no farther than 0.6 of its length from the edge, and no junction of two curves within
// its span farther than five tolerances. A surface studio keeps it either way.
TEST(CaptureData, InA1DStudioAnEdgeFromWhichTheChainBowsAwayIsNotCaptured)
{
  struct Case
  {
    const char* name;
    double bow;  // height of the chain's apex over the middle of the edge
    int curves;  // one curve through the apex, or two meeting there
    int oneD;
    int kept;
  };
  const Case cases[] = {
      {"a high bow, surface studio", 7.0, 1, 0, 1},
      {"a high bow, 1D studio", 7.0, 1, 1, 0},
      {"a low bow, 1D studio", 5.5, 1, 1, 1},
      {"a low bow with a junction at its apex, surface studio", 5.5, 2, 0, 1},
      {"a low bow with a junction at its apex, 1D studio", 5.5, 2, 1, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Grid grid;
    const double points[9] = {0.0, 0.0, 0.0, 5.0, c.bow, 0.0, 10.0, 0.0, 0.0};
    std::vector<VyrQelTessCurve*> curves;
    if (c.curves == 1)
      curves.push_back(new VyrQelTessCurve(3, points, 1, nullptr));
    else
    {
      curves.push_back(new VyrQelTessCurve(2, points, 1, nullptr));
      curves.push_back(new VyrQelTessCurve(2, points + 3, 1, nullptr));
    }
    const unsigned int tags[2] = {7, 8};
    const int chain[2] = {1, 1};
    {
      VyrQelCaptureData data(curves.data(), tags, c.curves, chain, 0);
      data.SetMeshSize(kSpacing);
      data.Set1DStudio(c.oneD);
      ASSERT_EQ(data.ComputeLinkMeshEdges(grid.capturing, 1.0, 0, 0, nullptr), S_OK);
      ASSERT_EQ(data.Compute(1.0, 0), S_OK);
      EXPECT_EQ(data.GetNumberOfLinkMeshEdges(), c.kept);
    }
    for (VyrQelTessCurve* curve : curves)
      curve->Release();
  }
}

struct VyrTestCaptureMeshToolsAccess
{
  // Fills the tools' maps: the vertex partitions with the nodes they hold, and the nodes captured by
  // partitions; then builds the invalid nodes within that distance.
  static HRESULT Build(VyrQelCaptureMeshTools& tools,
                       const std::vector<std::pair<VyrIQelStPartition*, VyrQelNode*>>& vertices,
                       const std::vector<std::pair<VyrQelNode*, VyrIQelStPartition*>>& nodes, double distance)
  {
    tools._GlobalCaptureVertexMap = std::make_unique<std::unordered_map<VyrIQelStPartition*, VyrQelNode*>>();
    tools._GlobalCaptureNodeMap = std::make_unique<std::unordered_map<VyrQelNode*, VyrIQelStPartition*>>();
    for (const auto& [vertex, node] : vertices)
      (*tools._GlobalCaptureVertexMap)[vertex] = node;
    for (const auto& [node, partition] : nodes)
      (*tools._GlobalCaptureNodeMap)[node] = partition;
    return tools.BuildInvalidCaptureNode(distance);
  }
  static bool IsInvalid(const VyrQelCaptureMeshTools& tools, VyrQelNode* node)
  {
    return tools._InvalidCaptureNodes && tools._InvalidCaptureNodes->IsIn(node);
  }
  // Records that the edge partition of `tag` captures the local edge of the element.
  static void GiveEdge(VyrQelCaptureMeshTools& tools, int element, int localEdge, unsigned int tag)
  {
    if (!tools._GlobalCaptureEdgeMap)
      tools._GlobalCaptureEdgeMap = std::make_unique<std::map<VyrQelCaptureMeshTools::EdgeKey, unsigned int>>();
    (*tools._GlobalCaptureEdgeMap)[{element, localEdge}] = tag;
  }
  static VyrQelNode* HeldBy(const VyrQelCaptureMeshTools& tools, VyrIQelStPartition* vertex)
  {
    const auto found = tools._GlobalCaptureVertexMap->find(vertex);
    return found == tools._GlobalCaptureVertexMap->end() ? nullptr : found->second;
  }
};

// A capture that would collapse the edge partition between two vertices 1 apart invalidates the
// nodes that make it: ends held less than the distance and a tenth of the edge apart, or a node held
// by one end less than that from the other end; a node captured on the edge less than a tenth of
// the distance from an end. Nodes farther apart stay.
TEST(CaptureMeshTools, NodesThatWouldCollapseAnEdgePartitionAreInvalid)
{
  struct Case
  {
    const char* name;
    double a;      // x of the node held by the first vertex, none when negative
    double b;      // x of the node held by the second vertex, none when negative
    double inner;  // x of a node captured on the edge, none when negative
    double distance;
    bool aInvalid;
    bool bInvalid;
    bool innerInvalid;
  };
  const Case cases[] = {
      {"both ends held 0.05 apart", 0.0, 0.05, -1.0, 0.1, true, true, false},
      {"both ends held 0.05 apart, beyond the distance", 0.0, 0.05, -1.0, 0.04, false, false, false},
      {"both ends held 0.5 apart, not a tenth of the edge", 0.0, 0.5, -1.0, 1.0, false, false, false},
      {"the second end's node 0.03 from the first vertex", -1.0, 0.03, -1.0, 0.1, false, true, false},
      {"a node on the edge 0.005 from the first end", 0.0, 1.0, 0.005, 0.1, false, false, true},
      {"a node on the edge 0.02 from the first end", 0.0, 1.0, 0.02, 0.1, false, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    PartToCapture host("nodes");
    host.domain->Release();
    auto node = [&host](double x) -> VyrQelNode* {
      if (x < 0.0)
        return nullptr;
      const double xyz[3] = {x, 0.0, 0.0};
      VyrQelNode* made = nullptr;
      host.mesh->CreateNode(host.part, xyz, made);
      return made;
    };
    VyrTestStudio studio;
    VyrIQelStPartition* ends[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k)
    {
      auto* vertex = new VyrQelExtIStPartition0D();
      const double xyz[3] = {double(k), 0.0, 0.0};
      vertex->SetGeometry(xyz, nullptr);
      vertex->SetTag(1 + k);
      vertex->Initialize(studio.studio, 0, nullptr, nullptr);
      vertex->Release();
      ends[k] = vertex;
    }
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(7);
    int orientations[2] = {1, 1};
    edge->Initialize(studio.studio, 2, ends, orientations);
    edge->Release();

    VyrQelNode* a = node(c.a);
    VyrQelNode* b = node(c.b);
    VyrQelNode* inner = node(c.inner);
    std::vector<std::pair<VyrIQelStPartition*, VyrQelNode*>> vertices;
    if (a)
      vertices.emplace_back(ends[0], a);
    if (b)
      vertices.emplace_back(ends[1], b);
    std::vector<std::pair<VyrQelNode*, VyrIQelStPartition*>> captured;
    if (inner)
      captured.emplace_back(inner, edge);
    VyrQelCaptureMeshTools tools(studio.studio);
    ASSERT_EQ(VyrTestCaptureMeshToolsAccess::Build(tools, vertices, captured, c.distance), S_OK);
    if (a)
    {
      EXPECT_EQ(VyrTestCaptureMeshToolsAccess::IsInvalid(tools, a), c.aInvalid);
      EXPECT_EQ(VyrTestCaptureMeshToolsAccess::HeldBy(tools, ends[0]) == nullptr, c.aInvalid);
    }
    if (b)
    {
      EXPECT_EQ(VyrTestCaptureMeshToolsAccess::IsInvalid(tools, b), c.bInvalid);
      EXPECT_EQ(VyrTestCaptureMeshToolsAccess::HeldBy(tools, ends[1]) == nullptr, c.bInvalid);
    }
    if (inner)
    {
      EXPECT_EQ(VyrTestCaptureMeshToolsAccess::IsInvalid(tools, inner), c.innerInvalid);
    }
  }
}

// A node is coherent with the partition that already holds it: in the work table first, then in the
// tools' maps of captured nodes and of vertices; a vertex partition listed in the work table holds a
// node already and takes no other.
TEST(CaptureMeshTools, ANodeIsCoherentOnlyWithThePartitionThatHoldsIt)
{
  PartToCapture host("nodes");
  host.domain->Release();
  std::vector<VyrQelNode*> nodes;
  for (int i = 0; i < 4; ++i)
  {
    const double xyz[3] = {double(i), 1.0, 0.0};
    VyrQelNode* made = nullptr;
    host.mesh->CreateNode(host.part, xyz, made);
    nodes.push_back(made);
  }
  VyrQelNode* const onFirst = nodes[0];   // held by the first vertex in the tools' maps
  VyrQelNode* const onEdge = nodes[1];    // captured by the edge in the tools' maps
  VyrQelNode* const inWork = nodes[2];    // held by the second vertex in the work table
  VyrQelNode* const fresh = nodes[3];
  VyrTestStudio studio;
  AddChain(studio, 1);
  VyrIQelStPartition* first = studio.studio->GetPartition(1);
  VyrIQelStPartition* second = studio.studio->GetPartition(2);
  VyrIQelStPartition* edge = studio.studio->GetPartition(7);
  ASSERT_TRUE(first && second && edge);
  VyrQelCaptureMeshTools tools(studio.studio);
  ASSERT_EQ(VyrTestCaptureMeshToolsAccess::Build(tools, {{first, onFirst}}, {{onEdge, edge}}, 0.0), S_OK);
  VyrQelHashPTab table(10, 10);
  VyrQelStListOfPartitions partitions;
  ASSERT_GE(table.FindOrAdd(inWork), 0);
  ASSERT_EQ(table.Find(inWork), 0);
  ASSERT_EQ(partitions.Add(second), S_OK);

  struct Case
  {
    const char* name;
    VyrQelNode* node;
    VyrIQelStPartition* partition;
    bool withTable;
    int coherent;
  };
  const Case cases[] = {
      {"no node", nullptr, edge, true, 0},
      {"no partition", fresh, nullptr, true, 0},
      {"no work table", onEdge, first, false, 1},
      {"held in the work table by it", inWork, second, true, 1},
      {"held in the work table by another", inWork, edge, true, 0},
      {"captured by another", onEdge, first, true, 0},
      {"captured by it", onEdge, edge, true, 1},
      {"a vertex that holds another node", fresh, first, true, 0},
      {"the vertex that holds it", onFirst, first, true, 1},
      {"a vertex listed in the work table", fresh, second, true, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tools.IsNodeCaptureCoherent(c.node, c.partition, 3, c.withTable ? &table : nullptr,
                                          c.withTable ? &partitions : nullptr),
              c.coherent);
  }
}

// An element edge is coherent with the edge partition that the tools' map gives it, and with any
// partition when the map has no entry for it or there is no map.
TEST(CaptureMeshTools, AnElementEdgeIsCoherentOnlyWithThePartitionThatCapturedIt)
{
  PartToCapture host("quad");
  VyrQelNode* corners[4] = {};
  for (int c = 0; c < 4; ++c)
  {
    const double xyz[3] = {c == 1 || c == 2 ? 10.0 : 0.0, c >= 2 ? 10.0 : 0.0, 0.0};
    host.mesh->CreateNode(host.part, xyz, corners[c]);
  }
  VyrQelElement* quad = nullptr;
  host.mesh->CreateElement(host.domain, VyrQelConnectivityServices::GetConnectivity("QD4"), 4, corners, quad);
  host.domain->Release();
  ASSERT_NE(quad, nullptr);
  VyrTestStudio studio;
  AddChain(studio);
  VyrIQelStPartition* first = studio.studio->GetPartition(7);
  VyrIQelStPartition* second = studio.studio->GetPartition(8);
  ASSERT_TRUE(first && second);
  VyrQelCaptureMeshTools tools(studio.studio);
  EXPECT_EQ(tools.IsEdgeCaptureCoherent(quad, 0, second), 1);  // no map yet
  VyrTestCaptureMeshToolsAccess::GiveEdge(tools, static_cast<int>(quad->GetTag()), 0, 7);
  EXPECT_EQ(tools.IsEdgeCaptureCoherent(quad, 0, first), 1);
  EXPECT_EQ(tools.IsEdgeCaptureCoherent(quad, 0, second), 0);
  EXPECT_EQ(tools.IsEdgeCaptureCoherent(quad, 1, second), 1);  // another edge of the element
  EXPECT_EQ(tools.IsEdgeCaptureCoherent(nullptr, 0, first), 0);
  EXPECT_EQ(tools.IsEdgeCaptureCoherent(quad, 0, nullptr), 0);
}
