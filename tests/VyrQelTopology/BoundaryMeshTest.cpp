// The boundary mesh of a domain: the nodes of its contours in the order of their edge uses, one
// contour per active contour, the index table counting through them, and a refusal without the face
// partition.
#include "StudioOnTopology.h"
#include "VyrEQelTopologyPartitionManager.h"
#include "VyrIQelBoundaryMesh.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrMathBox.h"
#include "VyrObject.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTop1DPointOnSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTestStudio.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <vector>

namespace
{
// A built topology whose partitions are made in a studio, every vertex with a node and every edge
// with evenly spaced own nodes (one half-way by default) and the studio edges between its nodes: a
// boundary meshed in 1D.
struct MeshedBoundary : StudioOnTopology
{
  // edit, when given, changes the built topology before its partitions are made.
  explicit MeshedBoundary(VyrBody_var body, bool (*edit)(VyrTestBuiltTopology&) = nullptr, int ownNodes = 1)
      : StudioOnTopology(body, edit)
  {
    const bool bound = ready;
    ready = false;
    if (!bound || FAILED(partitions->UpdatePartitions(nullptr)))
      return;
    VyrQelTopManager& manager = built.Manager();
    for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
      if (vertex->IsActive() && vertex->IsExternal())
        if (VyrIQelStPartition* partition = partitions->CreatePartition0D(vertex))
        {
          VyrQel2DPointOnSupport point(*vertex->GetPointOnSupport());
          VyrQelStNode* node = nullptr;
          if (FAILED(partition->CreateNode(&point, node)) || !node)
            return;
        }
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    {
      if (!edge->IsActive() || !edge->IsExternal())
        continue;
      VyrIQelStPartition* partition = partitions->CreatePartition1D(edge);
      if (!partition)
        return;
      const double length = edge->GetLengthOnTess();
      for (int k = 1; k <= ownNodes; ++k)
      {
        VyrQelTop1DPointOnSupport point(edge, built.base.support.get());
        point.SetAbscissa(k * length / (ownNodes + 1));
        VyrQelStNode* node = nullptr;
        if (FAILED(edge->LocatePoint(k * length / (ownNodes + 1), &point)) ||
            FAILED(partition->CreateNode(&point, node)) || !node)
          return;
      }
      // A closed edge without vertex partition closes its chain on its first own node.
      VyrQelStListOfObjects nodes;
      if (FAILED(VyrQelExtIStPartition1D::GetAllNodes(partition, nodes)) ||
          (nodes.GetNumberOf() != ownNodes + 2 && nodes[0] != nodes[nodes.GetNumberOf() - 1]))
        return;
      auto* edgePartition = dynamic_cast<VyrQelExtIStPartition*>(partition);
      for (int i = 1; i < nodes.GetNumberOf(); ++i)
        if (nodes[i - 1] != nodes[i] && !studio.EdgeBetween(edgePartition, static_cast<VyrQelStNode*>(nodes[i - 1]),
                                static_cast<VyrQelStNode*>(nodes[i])))
          return;
    }
    if (FAILED(host->QueryInterface(IID_VyrIQelBoundaryMesh, reinterpret_cast<void**>(&boundary))) || !boundary)
      return;
    ready = SUCCEEDED(boundary->SetStudio(studio.studio));
  }
  ~MeshedBoundary()
  {
    if (boundary)
    {
      boundary->Reset();
      boundary->Release();
    }
  }

  VyrIQelBoundaryMesh* boundary = nullptr;
};

double Distance(const double* a, const double* b)
{
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}
}  // namespace

TEST(BoundaryMesh, GivesEachContourItsNodesInOrderAndCountsThroughThem)
{
  struct Case
  {
    const char* name;
    VyrBody_var (*body)();
  };
  for (const Case& test : {Case{"plate", VyrTestBodies::Plate}, Case{"plate with a hole", VyrTestBodies::PlateWithHole}})
  {
    SCOPED_TRACE(test.name);
    MeshedBoundary fixture(test.body());
    ASSERT_TRUE(fixture.ready);
    VyrQelTopDomain* domain = fixture.built.Manager().GetFirstDomain();
    ASSERT_NE(domain, nullptr);
    // The check of the computed boundary finds nothing to report on a sound one.
    VyrTrace* print = VyrQelTraceServices::_Print;
    const bool wasActive = print->IsActive();
    print->SetActive(true);
    print->StartCapture();
    print->ClearCapture();
    int status = -1;
    const HRESULT computed = fixture.boundary->Compute(domain->GetTag(), status);
    const std::string traced = print->GetCapture();
    print->ClearCapture();
    print->WriteToStandardOutput();
    print->SetActive(wasActive);
    ASSERT_EQ(computed, S_OK);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(traced.find("ERROR"), std::string::npos) << traced;
    EXPECT_EQ(traced.find("Erreur au check"), std::string::npos) << traced;

    // Every edge brings its start vertex and its middle node: two nodes an edge.
    const int contours = domain->GetNumberOfActiveContour();
    int nodeCount = 0;
    VyrQelStNode** nodes = nullptr;
    VyrQel2DPointOnSupport* points = nullptr;
    fixture.boundary->GetNodes(nodeCount, nodes, points);
    int contourCount = 0;
    int* sizes = nullptr;
    fixture.boundary->GetContours(contourCount, sizes);
    ASSERT_EQ(contourCount, contours);
    int edges = 0;
    for (VyrQelTopEdge* edge = fixture.built.Manager().GetFirstEdge(); edge;
         edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
      edges += edge->IsActive() && edge->IsExternal() ? 1 : 0;
    EXPECT_EQ(nodeCount, 2 * edges);
    EXPECT_EQ(fixture.boundary->GetNumberOfNodes(), nodeCount);
    EXPECT_EQ(std::accumulate(sizes, sizes + contourCount, 0), nodeCount);

    int indexCount = 0;
    int* indices = nullptr;
    fixture.boundary->GetContourNodeIndices(indexCount, indices);
    ASSERT_EQ(indexCount, nodeCount);
    for (int i = 0; i < indexCount; ++i)
      EXPECT_EQ(indices[i], i);

    // Consecutive nodes of a contour, the last with the first, are never farther apart than an edge,
    // and every node is met once.
    double longest = 0.0;
    for (VyrQelTopEdge* edge = fixture.built.Manager().GetFirstEdge(); edge;
         edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
      longest = std::max(longest, edge->GetLengthOnTess());
    int start = 0;
    for (int c = 0; c < contourCount; ++c)
    {
      for (int k = 0; k < sizes[c]; ++k)
      {
        const int next = start + (k + 1) % sizes[c];
        EXPECT_LT(Distance(nodes[start + k]->GetCoordinates(), nodes[next]->GetCoordinates()), 0.5 * longest + 1e-6);
        EXPECT_NE(nodes[start + k], nodes[next]);
      }
      start += sizes[c];
    }

    // The box of the nodes is the box of the boundary.
    VyrMathBox box;
    fixture.boundary->ComputeBox(box);
    VyrMathBox expected;
    domain->Get3DBoundingBox(expected, 0.0);
    EXPECT_NEAR(box.GetDiagonal(), expected.GetDiagonal(), 1e-6 * expected.GetDiagonal());

    int layers = 0;
    int* layerCounts = nullptr;
    double* layerSizes = nullptr;
    fixture.boundary->GetContourLayers(layers, layerCounts, layerSizes);
    EXPECT_EQ(layers, contourCount);
    fixture.boundary->GetNodeLayers(layers, layerCounts, layerSizes);
    EXPECT_EQ(layers, nodeCount);
  }
}

TEST(BoundaryMesh, EveryNodeOfAJunctionStandsOnTheFaceOfItsOwnDomain)
{
  // Three sheets meet at one edge: its nodes are shared by three domains, and each domain's boundary
  // mesh places them on its own face, whichever face they were first located on.
  MeshedBoundary fixture(VyrTestBodies::TJunction());
  ASSERT_TRUE(fixture.ready);
  int domains = 0;
  for (VyrQelTopDomain* domain = fixture.built.Manager().GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
  {
    if (!domain->IsActive())
      continue;
    ++domains;
    int status = -1;
    ASSERT_EQ(fixture.boundary->Compute(domain->GetTag(), status), S_OK);
    ASSERT_EQ(status, 0);
    std::vector<const VyrQelTessFace*> own;
    for (VyrQelTopologicalObject* face : domain->GetFaces())
      own.push_back(static_cast<VyrQelTopFace*>(face)->GetTessFace());
    int nodeCount = 0;
    VyrQelStNode** nodes = nullptr;
    VyrQel2DPointOnSupport* points = nullptr;
    fixture.boundary->GetNodes(nodeCount, nodes, points);
    ASSERT_GT(nodeCount, 0);
    for (int i = 0; i < nodeCount; ++i)
      EXPECT_NE(std::find(own.begin(), own.end(), points[i].GetTessFace()), own.end())
          << "domain " << domain->GetTag() << " node " << i;
  }
  EXPECT_EQ(domains, 3);
}

TEST(BoundaryMesh, ANodeThatItsOwnFaceDoesNotReachIsLocatedWhereTheSupportHoldsIt)
{
  // One sheet of the junction has a tessellation shrunk to one of its points, every triangle flat
  // there, as a sliver face's: its domain's nodes located on it alone would all stand at that point.
  // The nodes of the edge it shares with the other sheets are found on them instead.
  MeshedBoundary fixture(VyrTestBodies::TJunction());
  ASSERT_TRUE(fixture.ready);
  VyrQelTopDomain* domain = fixture.built.Manager().GetFirstDomain();
  while (domain && !domain->IsActive())
    domain = static_cast<VyrQelTopDomain*>(domain->GetNext());
  ASSERT_NE(domain, nullptr);
  ASSERT_EQ(domain->GetFaces().Size(), 1);
  VyrQelTessFace* sheet = static_cast<VyrQelTopFace*>(domain->GetFaces().GetAt(0))->GetTessFace();
  ASSERT_NE(sheet, nullptr);
  ASSERT_GT(sheet->GetNumberOfTriangles(), 0);
  const VyrQelTessNode* first = sheet->GetTriangles()[0].nodes[0];
  const float point[3] = {first->xyz[0], first->xyz[1], first->xyz[2]};
  for (int t = 0; t < sheet->GetNumberOfTriangles(); ++t)
    for (VyrQelTessNode* node : sheet->GetTriangles()[t].nodes)
      std::copy(point, point + 3, node->xyz);
  sheet->NoteChange();

  int status = -1;
  ASSERT_EQ(fixture.boundary->Compute(domain->GetTag(), status), S_OK);
  ASSERT_EQ(status, 0);
  int nodeCount = 0;
  VyrQelStNode** nodes = nullptr;
  VyrQel2DPointOnSupport* points = nullptr;
  fixture.boundary->GetNodes(nodeCount, nodes, points);
  ASSERT_GT(nodeCount, 0);
  int held = 0;
  for (int i = 0; i < nodeCount; ++i)
  {
    ASSERT_TRUE(points[i].IsLocatedOnSupport()) << "node " << i;
    double located[3];
    points[i].GetGlobalCoordinates(located);
    if (Distance(located, points[i].GetCoordinates()) < 1e-4)
      ++held;
  }
  // The shared edge's two vertices and its own node, at least.
  EXPECT_GE(held, 3);
}

TEST(BoundaryMesh, RefusesATagWithoutDomainOrFacePartition)
{
  MeshedBoundary fixture(VyrTestBodies::Plate());
  ASSERT_TRUE(fixture.ready);
  const unsigned edgeTag = fixture.built.Manager().GetFirstEdge()->GetTag();
  int status = -1;
  EXPECT_EQ(fixture.boundary->Compute(edgeTag, status), E_FAIL);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(fixture.boundary->GetNumberOfNodes(), 0);
  EXPECT_EQ(fixture.boundary->SetStudio(nullptr), E_INVALIDARG);
}


// The first `count` corners of a plate inactivated: its contour keeps 4 - count edges, one closed
// edge through the last corner when three go.
template <int count>
bool InactivateCorners(VyrTestBuiltTopology& built)
{
  std::vector<VyrQelTopVertex*> corners;
  for (VyrQelTopVertex* vertex = built.Manager().GetFirstVertex(); vertex; vertex = vertex->GetNext())
    if (vertex->IsActive())
      corners.push_back(vertex);
  if (corners.size() != 4)
    return false;
  for (std::size_t i = 0; i < count; ++i)
  {
    VyrQelTopEdgeWire* wire = nullptr;
    if (FAILED(built.modifier->InactivateVertex(corners[i], wire, 1, nullptr)))
      return false;
  }
  return true;
}

TEST(BoundaryMesh, ASingleClosedEdgeNeedsTwoOwnNodes)
{
  // The closed edge's partition has no vertex node: one own node cannot bound a face, two can.
  for (int own : {1, 2})
  {
    SCOPED_TRACE(own);
    MeshedBoundary fixture(VyrTestBodies::Plate(), InactivateCorners<3>, own);
    ASSERT_TRUE(fixture.ready);
    VyrQelTopDomain* domain = fixture.built.Manager().GetFirstDomain();
    ASSERT_NE(domain, nullptr);
    ASSERT_EQ(domain->GetNumberOfActiveContour(), 1);
    int status = -1;
    const HRESULT computed = fixture.boundary->Compute(domain->GetTag(), status);
    if (own == 1)
    {
      EXPECT_EQ(computed, E_FAIL);
      EXPECT_EQ(status, 1);
      continue;
    }
    ASSERT_EQ(computed, S_OK);
    EXPECT_EQ(status, 0);
    int contourCount = 0;
    int* sizes = nullptr;
    fixture.boundary->GetContours(contourCount, sizes);
    ASSERT_EQ(contourCount, 1);
    EXPECT_EQ(sizes[0], 2);
    EXPECT_EQ(fixture.boundary->GetNumberOfNodes(), 2);
  }
}

// A contour of two edges without own node has only its two vertex nodes and cannot bound a face;
// with a node half-way along each edge it can, and so can three edges between three vertex nodes.
TEST(BoundaryMesh, AContourOfTwoEdgesNeedsOwnNodesAndOneOfThreeDoesNot)
{
  const struct
  {
    const char* name;
    bool (*edit)(VyrTestBuiltTopology&);
    int own;
    bool refused;
  } cases[] = {
      {"two edges, no own node", InactivateCorners<2>, 0, true},
      {"two edges, a node each", InactivateCorners<2>, 1, false},
      {"three edges, no own node", InactivateCorners<1>, 0, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    MeshedBoundary fixture(VyrTestBodies::Plate(), c.edit, c.own);
    ASSERT_TRUE(fixture.ready);
    VyrQelTopDomain* domain = fixture.built.Manager().GetFirstDomain();
    ASSERT_NE(domain, nullptr);
    ASSERT_EQ(domain->GetNumberOfActiveContour(), 1);
    int status = -1;
    const HRESULT computed = fixture.boundary->Compute(domain->GetTag(), status);
    EXPECT_EQ(computed, c.refused ? E_FAIL : S_OK);
    EXPECT_EQ(status, c.refused ? 1 : 0);
  }
}

// A contour of two edges with one own node in all bounds a face, unless that node lies on a vertex
// node; with an own node on each edge it cannot when the two lie on one point.
TEST(BoundaryMesh, AContourOfTwoEdgesIsRefusedWhenItsOwnNodesFallOnAVertexOrTogether)
{
  const struct
  {
    const char* name;
    bool onSecond;  // a node on the second edge too, on the first one's
    double along;   // where the first edge's node lies, as a share of its length
    bool refused;
  } cases[] = {
      {"one node half-way", false, 0.5, false},
      {"one node on the start vertex", false, 0.0, true},
      {"two nodes together", true, 0.0, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    MeshedBoundary fixture(VyrTestBodies::Plate(), InactivateCorners<2>, 0);
    ASSERT_TRUE(fixture.ready);
    VyrQelTopManager& manager = fixture.built.Manager();
    std::vector<VyrQelTopEdge*> edges;
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
      if (edge->IsActive() && edge->IsExternal())
        edges.push_back(edge);
    ASSERT_EQ(edges.size(), 2u);

    // An own node on that edge at that abscissa, and the studio edges between the edge's nodes.
    const auto addNode = [&fixture](VyrQelTopEdge* edge, double abscissa, double* at) {
      VyrIQelStPartition* partition = fixture.partitions->CreatePartition1D(edge);
      ASSERT_NE(partition, nullptr);
      VyrQelTop1DPointOnSupport point(edge, fixture.built.base.support.get());
      point.SetAbscissa(abscissa);
      ASSERT_EQ(edge->LocatePoint(abscissa, &point), S_OK);
      VyrQelStNode* node = nullptr;
      ASSERT_EQ(partition->CreateNode(&point, node), S_OK);
      ASSERT_NE(node, nullptr);
      std::copy(node->GetCoordinates(), node->GetCoordinates() + 3, at);
      VyrQelStListOfObjects nodes;
      ASSERT_EQ(VyrQelExtIStPartition1D::GetAllNodes(partition, nodes), S_OK);
      ASSERT_EQ(nodes.GetNumberOf(), 3);
      auto* edgePartition = dynamic_cast<VyrQelExtIStPartition*>(partition);
      for (int i = 1; i < nodes.GetNumberOf(); ++i)
        ASSERT_NE(fixture.studio.EdgeBetween(edgePartition, static_cast<VyrQelStNode*>(nodes[i - 1]),
                                             static_cast<VyrQelStNode*>(nodes[i])),
                  nullptr);
    };
    double first[3] = {0.0, 0.0, 0.0};
    addNode(edges[0], c.along * edges[0]->GetLengthOnTess(), first);
    if (c.onSecond)
    {
      // At the end of the second edge where the first node lies.
      const double length = edges[1]->GetLengthOnTess();
      VyrQelTop1DPointOnSupport start(edges[1], fixture.built.base.support.get());
      ASSERT_EQ(edges[1]->LocatePoint(0.0, &start), S_OK);
      double second[3] = {0.0, 0.0, 0.0};
      addNode(edges[1], Distance(start.GetCoordinates(), first) < 1e-6 ? 0.0 : length, second);
      EXPECT_LT(Distance(first, second), 1e-6);
    }

    VyrQelTopDomain* domain = manager.GetFirstDomain();
    ASSERT_NE(domain, nullptr);
    int status = -1;
    const HRESULT computed = fixture.boundary->Compute(domain->GetTag(), status);
    EXPECT_EQ(computed, c.refused ? E_FAIL : S_OK);
    EXPECT_EQ(status, c.refused ? 1 : 0);
  }
}

namespace
{
// A boundary-layer spec with the given layer sizes, set active on an edge partition.
VyrIQelStSpec* LayerSpecOn(VyrQelStSpecsManager* manager, VyrIQelStPartition* partition, std::vector<double> sizes)
{
  VyrIQelStSpec* spec = nullptr;
  auto* edge = dynamic_cast<VyrQelExtIStPartition*>(partition);
  if (!edge || FAILED(manager->CreateSpec("VyrQelStudioBoundaryLayerSpecObj", spec)) || !spec)
    return nullptr;
  VyrQelStListOfPartitions on(4);
  on.Add(partition);
  if (FAILED(spec->SetLocalSpecification(VyrUnicodeString("SizeLayers"), static_cast<int>(sizes.size()), sizes.data())) ||
      FAILED(spec->SetPartitions(on)) || FAILED(edge->AddSpec(spec)) || FAILED(edge->ActiveSpec(spec)))
    return nullptr;
  return spec;
}
}  // namespace

TEST(BoundaryMesh, NodesTakeTheLayerSizesOfTheirEdgesAtMostFourOfThem)
{
  MeshedBoundary fixture(VyrTestBodies::Plate());
  ASSERT_TRUE(fixture.ready);
  VyrQelTopManager& manager = fixture.built.Manager();
  auto* specs = new VyrQelStSpecsManager();
  ASSERT_EQ(specs->Initialize(fixture.studio.studio), S_OK);
  specs->Release();

  // Two edges that meet at a corner: one asks for five layer sizes, the other for two.
  std::vector<VyrQelTopEdge*> edges;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    if (edge->IsActive() && edge->IsExternal())
      edges.push_back(edge);
  ASSERT_GE(edges.size(), 2u);
  VyrQelTopEdge* many = edges[0];
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  many->GetCurrentVertices(a, b);
  VyrQelTopEdge* few = nullptr;
  for (VyrQelTopEdge* edge : edges)
  {
    VyrQelTopVertex* c = nullptr;
    VyrQelTopVertex* d = nullptr;
    edge->GetCurrentVertices(c, d);
    if (edge != many && (c == a || c == b || d == a || d == b))
      few = edge;
  }
  ASSERT_NE(few, nullptr);
  VyrIQelStPartition* manyPartition = manager.GetPartitionFromTag(*many->GetStreamNumber());
  VyrIQelStPartition* fewPartition = manager.GetPartitionFromTag(*few->GetStreamNumber());
  VyrIQelStSpec* five = LayerSpecOn(specs, manyPartition, {1.0, 1.5, 2.0, 2.5, 3.0});
  VyrIQelStSpec* two = LayerSpecOn(specs, fewPartition, {4.0, 4.5});
  ASSERT_NE(five, nullptr);
  ASSERT_NE(two, nullptr);
  VyrQelStListOfObjects manyNodes;
  VyrQelStListOfObjects fewNodes;
  ASSERT_EQ(VyrQelExtIStPartition1D::GetAllNodes(manyPartition, manyNodes), S_OK);
  ASSERT_EQ(VyrQelExtIStPartition1D::GetAllNodes(fewPartition, fewNodes), S_OK);
  const auto holds = [](VyrQelStListOfObjects& list, VyrQelStNode* node) {
    for (int i = 0; i < list.GetNumberOf(); ++i)
      if (list[i] == node)
        return true;
    return false;
  };

  VyrQelTopDomain* domain = manager.GetFirstDomain();
  ASSERT_NE(domain, nullptr);
  int status = -1;
  ASSERT_EQ(fixture.boundary->Compute(domain->GetTag(), status), S_OK);
  int nodeCount = 0;
  VyrQelStNode** nodes = nullptr;
  VyrQel2DPointOnSupport* points = nullptr;
  fixture.boundary->GetNodes(nodeCount, nodes, points);
  int layered = 0;
  int* counts = nullptr;
  double* sizes = nullptr;
  fixture.boundary->GetNodeLayers(layered, counts, sizes);
  ASSERT_EQ(layered, nodeCount);
  int onMany = 0;
  int onFewOnly = 0;
  for (int i = 0; i < layered; ++i)
  {
    SCOPED_TRACE(i);
    const double* row = sizes + 4 * i;
    if (holds(manyNodes, nodes[i]))
    {
      // The corner both edges meet at takes the specification with more sizes; only four of them are kept.
      ++onMany;
      EXPECT_EQ(counts[i], 4);
      EXPECT_EQ(std::vector<double>(row, row + 4), (std::vector<double>{1.0, 1.5, 2.0, 2.5}));
    }
    else if (holds(fewNodes, nodes[i]))
    {
      ++onFewOnly;
      EXPECT_EQ(counts[i], 2);
      EXPECT_EQ(std::vector<double>(row, row + 4), (std::vector<double>{4.0, 4.5, 0.0, 0.0}));
    }
    else
    {
      EXPECT_EQ(counts[i], 0);
      EXPECT_EQ(std::vector<double>(row, row + 4), std::vector<double>(4, 0.0));
    }
  }
  EXPECT_EQ(onMany, 3);
  EXPECT_EQ(onFewOnly, 2);
  five->Release();
  two->Release();
}
