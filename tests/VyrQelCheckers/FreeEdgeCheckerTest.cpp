// The free edge checker on meshes of corpus parts and small meshes built here: the free edges are the
// edges that one shell element alone uses, except on the skin of a solid, their loops are the plate's
// outline and holes, boxes follow the placement, and the elements keep their other marks.
#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathBox.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelFreeEdgeChecker.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelWorkAccess.h"
#include "VyrStepReader.h"
#include "VyrTestHostPart.h"

#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace
{
using Edge = std::pair<const VyrQelNode*, const VyrQelNode*>;

std::string CorpusPath(const std::string& name)
{
  const char* shared = std::getenv("VYR_SHARED_DIR");
  const char* source = std::getenv("VYR_SOURCE_DIR");
  const std::string folder = shared ? std::string(shared) : std::string(source ? source : ".") + "/../shared";
  return folder + "/corpus/" + name;
}

std::unique_ptr<VyrTestHostPart> Meshed(const std::string& name, double size)
{
  VyrBody_var body;
  std::string message;
  EXPECT_EQ(VyrStepReader::Read(CorpusPath(name).c_str(), body, &message), S_OK) << message;
  auto part = std::make_unique<VyrTestHostPart>(body, name.c_str(), size);
  EXPECT_TRUE(SUCCEEDED(part->Mesh())) << name;
  return part;
}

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
  std::vector<std::array<double, 6>> boxes;  // x, y, z minima then maxima
  std::vector<double> longest;               // the longest edge of each component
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
        EXPECT_EQ(coordinates[6 * e + k], static_cast<float>(edges[e].node1->GetCoordinates()[k]));
    }
    std::free(coordinates);
    int nbBoxes = 0;
    int nbComponents = 0;
    VyrMathBox** boxes = nullptr;
    result.componentsResult = checker.GetComponents(nbEdges, edges, nbBoxes, boxes, nbComponents);
    EXPECT_EQ(nbBoxes, nbComponents);
    result.longest.assign(static_cast<std::size_t>(nbBoxes), 0.0);
    for (int e = 0; e < nbEdges; ++e)
      if (edges[e].component >= 0 && edges[e].component < nbBoxes)
      {
        double& longest = result.longest[static_cast<std::size_t>(edges[e].component)];
        const double* a = edges[e].node1->GetCoordinates();
        const double* b = edges[e].node2->GetCoordinates();
        longest = std::max(longest, std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]));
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

void ExpectBox(const std::array<double, 6>& box, const std::array<double, 6>& expected, double tolerance)
{
  for (std::size_t k = 0; k < 6; ++k)
    EXPECT_NEAR(box[k], expected[k], tolerance) << "limit " << k;
}

TEST(FreeEdges, ThePlateOutlineIsOneLoopWhereverItIsPlaced)
{
  const auto plate = Meshed("made/flat-plate.step", 2.5);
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
  const auto plate = Meshed("made/plate-with-holes.step", 2.5);
  const FreeEdges found = Check(plate->Part()->GetMeshManager());
  ASSERT_EQ(found.edgesResult, S_OK);
  EXPECT_EQ(found.edges, EdgesUsedOnce(plate->Part()));
  ASSERT_EQ(found.boxes.size(), 10u);
  // Each loop's box is that of the CAD edges it follows (the outline, a circle, a slot) within the
  // chord error: inside it, since the nodes lie on the curves, and short of it by no more than half
  // the loop's longest edge. Every CAD edge goes to the smallest loop box that holds its middle.
  constexpr double kOnCurve = 1e-3;
  const auto area = [](const std::array<double, 6>& b) { return (b[3] - b[0]) * (b[4] - b[1]); };
  std::vector<std::array<double, 6>> cad(found.boxes.size(), {1e300, 1e300, 1e300, -1e300, -1e300, -1e300});
  VyrBody* body = plate->Body();
  for (int i = 1; i <= body->GetNumberOfCells(1); ++i)
  {
    VyrMathBox edgeBox;
    body->GetCell(1, i)->GetBoundingBox(edgeBox);
    std::array<double, 6> e{};
    edgeBox.GetLimits(e[0], e[3], e[1], e[4], e[2], e[5]);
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
  for (std::size_t c = 0; c < found.boxes.size(); ++c)
  {
    SCOPED_TRACE(c);
    for (std::size_t k = 0; k < 3; ++k)
    {
      EXPECT_GE(found.boxes[c][k], cad[c][k] - kOnCurve);
      EXPECT_LE(found.boxes[c][k + 3], cad[c][k + 3] + kOnCurve);
      EXPECT_LE(found.boxes[c][k] - cad[c][k], 0.5 * found.longest[c] + kOnCurve);
      EXPECT_LE(cad[c][k + 3] - found.boxes[c][k + 3], 0.5 * found.longest[c] + kOnCurve);
    }
  }
}

TEST(FreeEdges, AJunctionOfThreeSheetsIsNotFree)
{
  const auto junction = Meshed("made/t-junction.step", 3.0);
  const FreeEdges found = Check(junction->Part()->GetMeshManager());
  ASSERT_EQ(found.edgesResult, S_OK);
  EXPECT_EQ(found.edges, EdgesUsedOnce(junction->Part()));
  // Each sheet's other three sides, joined at the junction's ends into one loop or more: never the
  // junction's own edges, which three sheets use.
  EXPECT_FALSE(found.boxes.empty());
}

TEST(FreeEdges, KeepTheElementsOtherMarksAndGiveTheirSlotsBack)
{
  const auto plate = Meshed("made/flat-plate.step", 2.5);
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
}  // namespace
