// The free edge checker on meshes of corpus parts and small meshes built here: the free edges are the
// edges that one shell element alone uses, except on the skin of a solid, their loops are the plate's
// outline and holes, boxes follow the placement, and the elements keep their other marks.
#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrCrvLimits.h"
#include "VyrCrvParam.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrPvqDistanceMinPtCrv.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelEventsServices.h"
#include "VyrQelFreeEdgeChecker.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWorkAccess.h"
#include "VyrTestHostPart.h"
#include "VyrTestMeshParts.h"

#include <array>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace
{
using Edge = std::pair<const VyrQelNode*, const VyrQelNode*>;

Edge Sorted(const VyrQelNode* a, const VyrQelNode* b)
{
  return a->GetTag() < b->GetTag() ? Edge{a, b} : Edge{b, a};
}

// The edges (end nodes) that exactly one shell element of the part uses, counted here.
std::set<Edge> EdgesUsedOnce(VyrIQelMeshPart* part)
{
  std::map<Edge, int> uses;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
  {
    const VyrIQelConnectivity* connectivity = element->GetConnectivity();
    if (connectivity->GetDimension() != 2)
      continue;
    for (int e = 0; e < connectivity->GetNumberOfEdges(); ++e)
    {
      int count = 0;
      const int* nodes = nullptr;
      connectivity->GetEdgeNodes(e, count, nodes);
      ++uses[Sorted(element->GetNode(nodes[0]), element->GetNode(nodes[count - 1]))];
    }
  }
  std::set<Edge> once;
  for (const auto& [edge, count] : uses)
    if (count == 1)
      once.insert(edge);
  return once;
}

// What the checker gives for the mesh of a manager placed by `placement`.
struct FreeEdges
{
  HRESULT edgesResult = E_FAIL;
  HRESULT componentsResult = E_FAIL;
  std::set<Edge> edges;
  std::vector<int> components;               // of each edge, in the checker's order
  std::vector<std::array<double, 6>> boxes;  // x, y, z minima then maxima
  std::vector<double> longest;               // the longest edge of each component
  std::vector<std::vector<VyrMathPoint>> middles;  // of the edges of each component
};

FreeEdges Check(VyrIQelMeshManager* manager, const VyrMathTransformation* placement = nullptr,
                VyrQelWorkAccess* access = nullptr)
{
  auto* path = new VyrQelPath({manager});
  if (placement)
    path->SetTransformation(*placement);
  FreeEdges result;
  {
    VyrQelFreeEdgeChecker checker(path, access);
    int nbEdges = 0;
    VyrQelFreeEdge* edges = nullptr;
    float* coordinates = nullptr;
    result.edgesResult = checker.GetFreeEdges(nbEdges, edges, coordinates, 1);
    for (int e = 0; e < nbEdges; ++e)
    {
      result.edges.insert(Sorted(edges[e].node1, edges[e].node2));
      for (int k = 0; k < 3; ++k)
      {
        EXPECT_EQ(coordinates[6 * e + k], static_cast<float>(edges[e].node1->GetCoordinates()[k]));
        EXPECT_EQ(coordinates[6 * e + 3 + k], static_cast<float>(edges[e].node2->GetCoordinates()[k]));
      }
    }
    std::free(coordinates);
    int nbBoxes = 0;
    int nbComponents = 0;
    VyrMathBox** boxes = nullptr;
    result.componentsResult = checker.GetComponents(nbEdges, edges, nbBoxes, boxes, nbComponents);
    EXPECT_EQ(nbBoxes, nbComponents);
    for (int e = 0; e < nbEdges; ++e)
      result.components.push_back(edges[e].component);
    result.longest.assign(static_cast<std::size_t>(nbBoxes), 0.0);
    result.middles.resize(static_cast<std::size_t>(nbBoxes));
    for (int e = 0; e < nbEdges; ++e)
      if (edges[e].component >= 0 && edges[e].component < nbBoxes)
      {
        const auto c = static_cast<std::size_t>(edges[e].component);
        const VyrMathPoint a(edges[e].node1->GetCoordinates());
        const VyrMathPoint b(edges[e].node2->GetCoordinates());
        result.longest[c] = std::max(result.longest[c], (b - a).Norm());
        result.middles[c].push_back(a + 0.5 * (b - a));
      }
    for (int c = 0; c < nbBoxes; ++c)
    {
      std::array<double, 6> l{};
      boxes[c]->GetLimits(l[0], l[3], l[1], l[4], l[2], l[5]);
      result.boxes.push_back(l);
      delete boxes[c];
    }
    delete[] boxes;
    delete[] edges;
  }
  path->Release();
  return result;
}

// The box of an edge's curve over its limits, from points along it: a cell's own box carries the
// modeller's margin, which would hide the sag.
std::array<double, 6> CurveBox(const VyrEdge& edge)
{
  constexpr int kSamples = 10000;  // short of the box of a 20 mm circle by about 1e-6
  VyrCrvLimits limits;
  edge.GetLimits(limits);
  std::array<double, 6> box{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  for (int i = 0; i <= kSamples; ++i)
  {
    const double t = limits.GetLowParam() + (limits.GetHighParam() - limits.GetLowParam()) * i / kSamples;
    VyrMathPoint point;
    edge.GetCurve()->EvalPoint(VyrCrvParam(t, nullptr), point);
    for (std::size_t k = 0; k < 3; ++k)
    {
      box[k] = std::min(box[k], point[static_cast<int>(k)]);
      box[k + 3] = std::max(box[k + 3], point[static_cast<int>(k)]);
    }
  }
  return box;
}

// The chord error of each loop: the largest distance from the middle of one of its edges to the
// nearest CAD edge of the body.
std::vector<double> SagOfLoops(VyrBody& body, const std::vector<std::vector<VyrMathPoint>>& middles)
{
  std::vector<double> sags;
  for (const std::vector<VyrMathPoint>& loop : middles)
  {
    double sag = 0.0;
    for (const VyrMathPoint& middle : loop)
    {
      double nearest = 1e300;
      for (int i = 1; i <= body.GetNumberOfCells(1); ++i)
      {
        const auto* edge = static_cast<const VyrEdge*>(body.GetCell(1, i));
        const std::unique_ptr<VyrPvqDistanceMinPtCrv> distance(
            VyrPvqCreateDistanceMin(body.GetFactory(), nullptr, middle, edge->GetCurve()));
        if (!distance)
          continue;
        VyrCrvLimits limits;
        edge->GetLimits(limits);
        distance->SetLimits(limits);
        if (distance->Run() == 0 && distance->IsFound())
          nearest = std::min(nearest, distance->GetDistance());
      }
      sag = std::max(sag, nearest);
    }
    sags.push_back(sag);
  }
  return sags;
}

void ExpectBox(const std::array<double, 6>& box, const std::array<double, 6>& expected, double tolerance)
{
  for (std::size_t k = 0; k < 6; ++k)
    EXPECT_NEAR(box[k], expected[k], tolerance) << "limit " << k;
}

TEST(FreeEdges, ThePlateOutlineIsOneLoopWhereverItIsPlaced)
{
  const auto plate = VyrTestMeshedCorpusPart("made/flat-plate.step", 2.5);
  VyrIQelMeshManager* manager = plate->Part()->GetMeshManager();
  const FreeEdges found = Check(manager);
  ASSERT_EQ(found.edgesResult, S_OK);
  ASSERT_EQ(found.componentsResult, S_OK);
  EXPECT_EQ(found.edges, EdgesUsedOnce(plate->Part()));
  EXPECT_EQ(found.edges.size(), 2u * (80 + 40));
  ASSERT_EQ(found.boxes.size(), 1u);
  ExpectBox(found.boxes[0], {0.0, 0.0, 0.0, 200.0, 100.0, 0.0}, 1e-9);

  const VyrMathTransformation lifted(VyrMathVector(0.0, 0.0, 10.0));
  const FreeEdges placed = Check(manager, &lifted);
  ASSERT_EQ(placed.boxes.size(), 1u);
  ExpectBox(placed.boxes[0], {0.0, 0.0, 10.0, 200.0, 100.0, 10.0}, 1e-9);
}

TEST(FreeEdges, APlateWithNineHolesHasTenLoops)
{
  const auto plate = VyrTestMeshedCorpusPart("made/plate-with-holes.step", 2.5);
  const FreeEdges found = Check(plate->Part()->GetMeshManager());
  ASSERT_EQ(found.edgesResult, S_OK);
  EXPECT_EQ(found.edges, EdgesUsedOnce(plate->Part()));
  ASSERT_EQ(found.boxes.size(), 10u);
  // Each loop's box is that of the CAD edges it follows (the outline, a circle, a slot) within the
  // chord error: inside it, since the nodes lie on the curves, and short of it by no more than the
  // loop's sag, the largest distance from the middle of one of its edges to the CAD. A curve's extreme
  // lies on the arc of one edge, whose nearer end is short of it by less than that edge's sag. Every
  // CAD edge goes to the smallest loop box that holds its middle.
  constexpr double kOnCurve = 1e-5;  // nodes on the curves, and the curves' boxes from their points
  const auto area = [](const std::array<double, 6>& b) { return (b[3] - b[0]) * (b[4] - b[1]); };
  std::vector<std::array<double, 6>> cad(found.boxes.size(), {1e300, 1e300, 1e300, -1e300, -1e300, -1e300});
  VyrBody* body = plate->Body();
  for (int i = 1; i <= body->GetNumberOfCells(1); ++i)
  {
    const std::array<double, 6> e = CurveBox(*static_cast<const VyrEdge*>(body->GetCell(1, i)));
    int loop = -1;
    for (std::size_t c = 0; c < found.boxes.size(); ++c)
    {
      const auto& b = found.boxes[c];
      bool holds = true;
      for (std::size_t k = 0; k < 3; ++k)
        holds = holds && 0.5 * (e[k] + e[k + 3]) >= b[k] - found.longest[c] &&
                0.5 * (e[k] + e[k + 3]) <= b[k + 3] + found.longest[c];
      if (holds && (loop < 0 || area(b) < area(found.boxes[static_cast<std::size_t>(loop)])))
        loop = static_cast<int>(c);
    }
    ASSERT_GE(loop, 0) << "edge " << i;
    for (std::size_t k = 0; k < 3; ++k)
    {
      cad[static_cast<std::size_t>(loop)][k] = std::min(cad[static_cast<std::size_t>(loop)][k], e[k]);
      cad[static_cast<std::size_t>(loop)][k + 3] =
          std::max(cad[static_cast<std::size_t>(loop)][k + 3], e[k + 3]);
    }
  }
  const std::vector<double> sags = SagOfLoops(*body, found.middles);
  for (std::size_t c = 0; c < found.boxes.size(); ++c)
  {
    SCOPED_TRACE(testing::Message() << "loop " << c << ", sag " << sags[c]);
    EXPECT_LT(sags[c], 0.5 * found.longest[c]);
    for (std::size_t k = 0; k < 3; ++k)
    {
      EXPECT_GE(found.boxes[c][k], cad[c][k] - kOnCurve);
      EXPECT_LE(found.boxes[c][k + 3], cad[c][k + 3] + kOnCurve);
      EXPECT_LE(found.boxes[c][k] - cad[c][k], sags[c] + kOnCurve);
      EXPECT_LE(cad[c][k + 3] - found.boxes[c][k + 3], sags[c] + kOnCurve);
    }
  }
}

TEST(FreeEdges, AJunctionOfThreeSheetsIsNotFree)
{
  const auto junction = VyrTestMeshedCorpusPart("made/t-junction.step", 3.0);
  const FreeEdges found = Check(junction->Part()->GetMeshManager());
  ASSERT_EQ(found.edgesResult, S_OK);
  EXPECT_EQ(found.edges, EdgesUsedOnce(junction->Part()));
  // Each sheet's other three sides, joined at the junction's ends into one loop or more: never the
  // junction's own edges, which three sheets use.
  EXPECT_FALSE(found.boxes.empty());
}

TEST(FreeEdges, KeepTheElementsOtherMarksAndGiveTheirSlotsBack)
{
  const auto plate = VyrTestMeshedCorpusPart("made/flat-plate.step", 2.5);
  VyrIQelMeshPart* part = plate->Part();
  VyrQelElement* first = *VyrQelMeshPartElementIter(part).begin();
  VyrQelElementServices::SetQuality(first, VyrQelElementServices::kBad);
  VyrQelElementServices::SetInterference(first, VyrQelElementServices::kIntersection);

  ASSERT_EQ(Check(part->GetMeshManager()).edgesResult, S_OK);
  EXPECT_EQ(first->GetQuality(), VyrQelElementServices::kBad);
  EXPECT_EQ(first->GetInterference(), VyrQelElementServices::kIntersection);

  // A slot held by another tool: refused, and nothing of it kept.
  {
    VyrQelWorkAccess held(part->GetMesh(), VyrQelMeshPartWork);
    EXPECT_EQ(Check(part->GetMeshManager()).edgesResult, E_FAIL);
  }
  for (VyrQelWorkType slot : {VyrQelNodeWork, VyrQelElementWork, VyrQelMeshPartWork})
    EXPECT_TRUE(VyrQelWorkAccess::IsAvailable(part->GetMesh(), slot));
  EXPECT_EQ(Check(part->GetMeshManager()).edges.size(), 2u * (80 + 40));
}

TEST(FreeEdges, AShellOnTheSkinOfASolidHasNoFreeEdge)
{
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart("mixed", "3D", nullptr, part);
  VyrIQelMesh* mesh = manager->GetMesh();
  VyrQelMeshDomain* domain = nullptr;
  mesh->CreateDomain(part, domain);
  const double corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  VyrQelNode* nodes[8];
  for (int c = 0; c < 8; ++c)
    mesh->CreateNode(part, corners[c], nodes[c]);
  VyrQelElement* cube = nullptr;
  mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("HE8"), 8, nodes, cube);
  VyrQelElement* shell = nullptr;
  mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("QD4"), 4, nodes, shell);

  EXPECT_TRUE(Check(manager).edges.empty());
  // Every face along the shell's edges hidden by the host (all but the top): no skin there, the
  // shell's edges are free.
  const VyrIQelConnectivity* hexahedron = cube->GetConnectivity();
  std::uint8_t hidden = 0;
  for (int f = 0; f < hexahedron->GetNumberOfFaces(); ++f)
  {
    int count = 0;
    const int* faceNodes = nullptr;
    hexahedron->GetFaceNodes(f, count, faceNodes);
    if (std::set<int>(faceNodes, faceNodes + 4) != std::set<int>{4, 5, 6, 7})
      hidden = static_cast<std::uint8_t>(hidden | (1u << f));
  }
  cube->SetFaceMask(hidden);
  const FreeEdges found = Check(manager);
  EXPECT_EQ(found.edges.size(), 4u);
  EXPECT_EQ(found.boxes.size(), 1u);
  domain->Release();
  part->Release();
  manager->Release();
}
// A mesh built here: parts of shell elements on nodes placed by hand.
struct Small : VyrTestMeshParts
{
  VyrQelMeshDomain* Add(const std::string& name) { return AddDomain(name); }
  VyrQelNode* Node(double x, double y, double z = 0.0)
  {
    const double xyz[3] = {x, y, z};
    VyrQelNode* node = nullptr;
    Mesh()->CreateNode(parts.front(), xyz, node);
    return node;
  }
  VyrQelElement* Element(VyrQelMeshDomain* domain, VyrIQelConnectivity* connectivity,
                         std::vector<VyrQelNode*> nodes)
  {
    VyrQelElement* element = nullptr;
    EXPECT_EQ(Mesh()->CreateElement(domain, connectivity, static_cast<int>(nodes.size()), nodes.data(), element),
              S_OK);
    return element;
  }
  VyrQelElement* Element(VyrQelMeshDomain* domain, const char* type, std::vector<VyrQelNode*> nodes)
  {
    return Element(domain, VyrQelConnectivityServices::GetConnectivity(type), std::move(nodes));
  }
};

// A unit square of four nodes at (x, y), counterclockwise.
std::vector<VyrQelNode*> Square(Small& mesh, double x, double y)
{
  return {mesh.Node(x, y), mesh.Node(x + 1, y), mesh.Node(x + 1, y + 1), mesh.Node(x, y + 1)};
}

TEST(FreeEdges, SmallMeshesListTheEdgesThatOneElementUses)
{
  struct Case
  {
    const char* name;
    std::function<void(Small&, VyrQelMeshDomain*)> build;
    std::size_t edges;
    std::vector<int> components;  // of each edge, in the checker's order
    std::vector<std::array<double, 6>> boxes;
  };
  const std::vector<Case> cases = {
      {"two quadrangles on one edge",
       [](Small& m, VyrQelMeshDomain* d) {
         auto a = Square(m, 0, 0);
         m.Element(d, "QD4", a);
         m.Element(d, "QD4", {a[1], m.Node(2, 0), m.Node(2, 1), a[2]});
       },
       6,
       {0, 0, 0, 0, 0, 0},
       {{0, 0, 0, 2, 1, 0}}},
      {"three quadrangles on one edge",
       [](Small& m, VyrQelMeshDomain* d) {
         auto a = Square(m, 0, 0);
         m.Element(d, "QD4", a);
         m.Element(d, "QD4", {a[1], m.Node(2, 0), m.Node(2, 1), a[2]});
         m.Element(d, "QD4", {a[1], m.Node(1, 0, 1), m.Node(1, 1, 1), a[2]});
       },
       9,
       std::vector<int>(9, 0),
       {{0, 0, 0, 2, 1, 1}}},
      // Three edges on one element: the coordinates outgrow their first room.
      {"a triangle",
       [](Small& m, VyrQelMeshDomain* d) {
         m.Element(d, "TR3", {m.Node(0, 0), m.Node(1, 0), m.Node(0, 1)});
       },
       3,
       {0, 0, 0},
       {{0, 0, 0, 1, 1, 0}}},
      {"two quadratic quadrangles on one edge",
       [](Small& m, VyrQelMeshDomain* d) {
         auto a = Square(m, 0, 0);
         VyrQelNode* middle = m.Node(1, 0.5);
         m.Element(d, "QD8", {a[0], a[1], a[2], a[3], m.Node(0.5, 0), middle, m.Node(0.5, 1), m.Node(0, 0.5)});
         VyrQelNode* b1 = m.Node(2, 0);
         VyrQelNode* b2 = m.Node(2, 1);
         m.Element(d, "QD8", {a[1], b1, b2, a[2], m.Node(1.5, 0), m.Node(2, 0.5), m.Node(1.5, 1), middle});
       },
       6,
       {0, 0, 0, 0, 0, 0},
       {{0, 0, 0, 2, 1, 0}}},
      // Beams are no shells: one along an edge and one off the sheet list nothing.
      {"a quadrangle with beams",
       [](Small& m, VyrQelMeshDomain* d) {
         auto a = Square(m, 0, 0);
         m.Element(d, "QD4", a);
         m.Element(d, "BAR", {a[0], a[1]});
         m.Element(d, "BAR", {m.Node(5, 5), m.Node(6, 5)});
       },
       4,
       {0, 0, 0, 0},
       {{0, 0, 0, 1, 1, 0}}},
      // Numbered in the order of their first edges: the second square's element comes first.
      {"two squares apart",
       [](Small& m, VyrQelMeshDomain* d) {
         auto far = Square(m, 5, 0);
         auto near = Square(m, 0, 0);
         m.Element(d, "QD4", far);
         m.Element(d, "QD4", near);
       },
       8,
       {0, 0, 0, 0, 1, 1, 1, 1},
       {{5, 0, 0, 6, 1, 0}, {0, 0, 0, 1, 1, 0}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Small mesh;
    c.build(mesh, mesh.Add("sheet"));
    const FreeEdges found = Check(mesh.manager);
    ASSERT_EQ(found.edgesResult, S_OK);
    ASSERT_EQ(found.componentsResult, S_OK);
    EXPECT_EQ(found.edges, EdgesUsedOnce(mesh.parts[0]));
    EXPECT_EQ(found.edges.size(), c.edges);
    EXPECT_EQ(found.components, c.components);
    ASSERT_EQ(found.boxes.size(), c.boxes.size());
    for (std::size_t b = 0; b < c.boxes.size(); ++b)
      ExpectBox(found.boxes[b], c.boxes[b], 1e-12);
  }
}

TEST(FreeEdges, TheEdgeBitsOfATriangleAreItsThree)
{
  Small mesh;
  VyrQelMeshDomain* sheet = mesh.Add("sheet");
  auto a = Square(mesh, 0, 0);
  VyrQelElement* quadrangle = mesh.Element(sheet, "QD4", a);
  VyrQelElement* triangle = mesh.Element(sheet, "TR3", {a[1], mesh.Node(2, 0), a[2]});
  ASSERT_EQ(Check(mesh.manager).edges.size(), 5u);
  // The quadrangle's second edge (nodes 1 and 2) and the triangle's third (nodes 2 and 0) have a
  // partner; a triangle has no fourth edge, so its bit stays set.
  EXPECT_EQ(quadrangle->GetEdgeFlags(), 0x80);
  EXPECT_EQ(triangle->GetEdgeFlags(), 0x100 | 0x200);
}

TEST(FreeEdges, AHiddenPartPairsWithItsNeighboursButListsNothing)
{
  Small mesh;
  VyrQelMeshDomain* shown = mesh.Add("shown");
  VyrQelMeshDomain* hidden = mesh.Add("hidden");
  auto a = Square(mesh, 0, 0);
  mesh.Element(shown, "QD4", a);
  VyrQelElement* other = mesh.Element(hidden, "QD4", {a[1], mesh.Node(2, 0), mesh.Node(2, 1), a[2]});
  VyrQelEventsServices::SetShowMode(mesh.parts[1], 0);
  EXPECT_EQ(Check(mesh.manager).edges.size(), 3u);
  VyrQelEventsServices::SetShowMode(mesh.parts[1], 1);

  // With the caller's selection: the element of the second part alone, all of its edges free.
  VyrQelWorkAccess selection(mesh.Mesh(), VyrQelElementWork);
  selection.InitializeAsInt(0);
  selection.SetWork(other, 1);
  const FreeEdges selected = Check(mesh.manager, nullptr, &selection);
  EXPECT_EQ(selected.edges.size(), 4u);
  ASSERT_EQ(selected.boxes.size(), 1u);
  ExpectBox(selected.boxes[0], {1, 0, 0, 2, 1, 0}, 1e-12);
}

// A triangle's connectivity that can lose its description, as a damaged element would show it.
class FlakyTriangle : public VyrIQelConnectivity
{
public:
  std::string_view GetName() const override { return _real->GetName(); }
  const int* GetDescription(int nodeCount) const override
  {
    return broken ? nullptr : _real->GetDescription(nodeCount);
  }
  const int* GetNodeKinds() const override { return _real->GetNodeKinds(); }
  HRESULT GetEdgeNodes(int e, int& count, const int*& nodes) const override
  {
    return _real->GetEdgeNodes(e, count, nodes);
  }
  void GetEdgeTable(int& count, const int*& offsets, const int*& indices) const override
  {
    _real->GetEdgeTable(count, offsets, indices);
  }
  HRESULT GetFaceNodes(int f, int& count, const int*& nodes) const override
  {
    return _real->GetFaceNodes(f, count, nodes);
  }
  HRESULT GetFaceEdges(int f, int& count, const int*& edges) const override
  {
    return _real->GetFaceEdges(f, count, edges);
  }
  HRESULT GetEdgeFaces(int e, int& count, const int*& faces) const override
  {
    return _real->GetEdgeFaces(e, count, faces);
  }
  HRESULT GetNodeFaces(int n, int& count, const int*& faces) const override
  {
    return _real->GetNodeFaces(n, count, faces);
  }
  VyrIQelConnectivity* GetFaceConnectivity(int f) const override { return _real->GetFaceConnectivity(f); }
  VyrIQelConnectivity* GetEdgeConnectivity(int e) const override { return _real->GetEdgeConnectivity(e); }
  VyrIQelConnectivity* GetLinearConnectivity() const override { return _real->GetLinearConnectivity(); }
  VyrIQelConnectivity* GetQuadraticConnectivity() const override { return _real->GetQuadraticConnectivity(); }
  VyrIQelShapeFunction* GetShapeFunction() const override { return _real->GetShapeFunction(); }
  VyrQelGeometricalEngine* CreateGeometricalEngine() const override { return _real->CreateGeometricalEngine(); }
  VyrQelGeometricalEnginePub* CreateGeometricalEnginePub() const override
  {
    return _real->CreateGeometricalEnginePub();
  }
  VyrQelGeometricalEngine* GetGeometricalEngine() const override { return _real->GetGeometricalEngine(); }
  HRESULT Tessellate(const VyrQelGeometricalEngine& engine, double scale, VyrQelElementTessellation& out,
                     unsigned hiddenFaces) const override
  {
    return _real->Tessellate(engine, scale, out, hiddenFaces);
  }
  void Print(char* buffer, int size) const override { _real->Print(buffer, size); }

  bool broken = false;

private:
  VyrIQelConnectivity* _real = VyrQelConnectivityServices::GetConnectivity("TR3");
};

TEST(FreeEdges, RefusesWhatItCannotReadAndGivesTheSlotsBack)
{
  FlakyTriangle flaky;  // outlives the mesh that uses it
  Small mesh;
  VyrQelMeshDomain* sheet = mesh.Add("sheet");
  VyrQelMeshDomain* hidden = mesh.Add("hidden");
  mesh.Element(sheet, "QD4", Square(mesh, 0, 0));
  mesh.Element(sheet, "TR3", {mesh.Node(5, 0), mesh.Node(6, 0), mesh.Node(5, 1)});
  mesh.Element(hidden, &flaky, {mesh.Node(8, 0), mesh.Node(9, 0), mesh.Node(8, 1)});
  VyrQelEventsServices::SetShowMode(mesh.parts[1], 0);
  ASSERT_EQ(Check(mesh.manager).edges.size(), 7u);

  // A damaged element: the failure comes back, also when the element lies in a hidden part whose
  // edges are not listed, and no slot stays taken.
  flaky.broken = true;
  EXPECT_EQ(Check(mesh.manager).edgesResult, E_UNEXPECTED);
  for (VyrQelWorkType slot : {VyrQelNodeWork, VyrQelElementWork, VyrQelMeshPartWork})
    EXPECT_TRUE(VyrQelWorkAccess::IsAvailable(mesh.Mesh(), slot));
  flaky.broken = false;
  VyrQelEventsServices::SetShowMode(mesh.parts[1], 1);

  // No edge: nothing to number. The node slot taken: refused.
  auto* path = new VyrQelPath({mesh.manager});
  const int census = VyrQelTraceServices::GetCensusCount("VyrQelFreeEdgeChecker");
  {
    VyrQelFreeEdgeChecker checker(path, nullptr);
    EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelFreeEdgeChecker"), census + 1);
    int nbBoxes = -1;
    int nbComponents = -1;
    VyrMathBox** boxes = nullptr;
    EXPECT_EQ(checker.GetComponents(0, nullptr, nbBoxes, boxes, nbComponents), S_OK);
    EXPECT_EQ(nbBoxes, 0);
    EXPECT_EQ(nbComponents, 0);
    EXPECT_EQ(boxes, nullptr);
    VyrQelFreeEdge edge{mesh.Node(0, 0), mesh.Node(1, 0), -1};
    VyrQelWorkAccess held(mesh.Mesh(), VyrQelNodeWork);
    EXPECT_EQ(checker.GetComponents(1, &edge, nbBoxes, boxes, nbComponents), E_FAIL);
  }
  path->Release();
  EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelFreeEdgeChecker"), census);

  // A path that leads to no mesh manager: no mesh.
  auto* stray = new VyrQelPath({mesh.parts[0]});
  {
    VyrQelFreeEdgeChecker checker(stray, nullptr);
    int nbEdges = -1;
    VyrQelFreeEdge* edges = nullptr;
    float* coordinates = nullptr;
    EXPECT_EQ(checker.GetFreeEdges(nbEdges, edges, coordinates, 1), E_UNEXPECTED);
    EXPECT_EQ(nbEdges, 0);
    EXPECT_EQ(edges, nullptr);
    int nbBoxes = 0;
    int nbComponents = 0;
    VyrMathBox** boxes = nullptr;
    VyrQelFreeEdge edge{nullptr, nullptr, -1};
    EXPECT_EQ(checker.GetComponents(1, &edge, nbBoxes, boxes, nbComponents), E_FAIL);
  }
  stray->Release();
}
}  // namespace
