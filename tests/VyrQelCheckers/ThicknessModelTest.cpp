// The thickness model of shell meshes (one layer of solids per shell part, mapped back to the shells),
// the interference checker's thickness mesh built on it, and the pairs of parts that share nodes.
#include "VyrIPolySurface.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrMapOfIntToInt.h"
#include "VyrMathTransformation.h"
#include "VyrPolyBody.h"
#include "VyrPolyMeshImpl.h"
#include "VyrPolyVertexLayer.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelInterferenceChecker.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"
#include "VyrQelSharedNodesManager.h"
#include "VyrQelThicknessModelManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{
using Point = std::array<double, 3>;

// Sheets of quadrangles in mesh parts of one manager.
struct Sheets
{
  Sheets() { VyrQelMeshManagerServices::CreateManager(manager); }
  ~Sheets()
  {
    for (VyrQelMeshDomain* domain : domains)
      domain->Release();
    for (VyrIQelMeshPart* part : parts)
      part->Release();
    manager->Release();
  }
  Sheets(const Sheets&) = delete;
  Sheets& operator=(const Sheets&) = delete;

  VyrIQelMesh* Mesh() const { return manager->GetMesh(); }

  VyrIQelMeshPart* AddPart(const char* name, const char* kind = "2D")
  {
    VyrIQelMeshPart* part = nullptr;
    manager->CreateMeshPart(name, kind, nullptr, part);
    VyrQelMeshDomain* domain = nullptr;
    Mesh()->CreateDomain(part, domain);
    parts.push_back(part);
    domains.push_back(domain);
    return part;
  }

  // An n x m sheet of unit-spaced quadrangles at origin + i u + j v; its nodes in row order.
  std::vector<VyrQelNode*> AddSheet(VyrIQelMeshPart* part, Point origin, Point u, Point v, int n, int m)
  {
    std::vector<VyrQelNode*> nodes;
    for (int j = 0; j <= m; ++j)
      for (int i = 0; i <= n; ++i)
      {
        const double xyz[3] = {origin[0] + i * u[0] + j * v[0], origin[1] + i * u[1] + j * v[1],
                               origin[2] + i * u[2] + j * v[2]};
        VyrQelNode* node = nullptr;
        Mesh()->CreateNode(part, xyz, node);
        nodes.push_back(node);
      }
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < n; ++i)
        Quad(part, {nodes[static_cast<std::size_t>(j * (n + 1) + i)], nodes[static_cast<std::size_t>(j * (n + 1) + i + 1)],
                    nodes[static_cast<std::size_t>((j + 1) * (n + 1) + i + 1)],
                    nodes[static_cast<std::size_t>((j + 1) * (n + 1) + i)]});
    return nodes;
  }

  VyrQelElement* Quad(VyrIQelMeshPart* part, std::array<VyrQelNode*, 4> corners)
  {
    VyrQelElement* element = nullptr;
    Mesh()->CreateElement(DomainOf(part), VyrQelConnectivityServices::GetConnectivity("QD4"), 4, corners.data(),
                          element);
    return element;
  }

  VyrQelMeshDomain* DomainOf(VyrIQelMeshPart* part) const
  {
    for (std::size_t i = 0; i < parts.size(); ++i)
      if (parts[i] == part)
        return domains[i];
    return nullptr;
  }

  VyrIQelMeshManager* manager = nullptr;
  std::vector<VyrIQelMeshPart*> parts;
  std::vector<VyrQelMeshDomain*> domains;
};

std::vector<VyrQelElement*> ElementsOf(VyrIQelMeshPart* part)
{
  std::vector<VyrQelElement*> elements;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    elements.push_back(element);
  return elements;
}

// The z range of an element's nodes.
std::array<double, 2> ZRange(const VyrQelElement* element)
{
  std::array<double, 2> range{std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()};
  for (int k = 0; k < element->GetNumberOfNodes(); ++k)
  {
    const double z = element->GetNode(k)->GetCoordinates()[2];
    range[0] = std::min(range[0], z);
    range[1] = std::max(range[1], z);
  }
  return range;
}

// The centre of an element's nodes in x and y.
std::array<double, 2> Centre(const VyrQelElement* element)
{
  std::array<double, 2> centre{0.0, 0.0};
  for (int k = 0; k < element->GetNumberOfNodes(); ++k)
    for (int c = 0; c < 2; ++c)
      centre[static_cast<std::size_t>(c)] += element->GetNode(k)->GetCoordinates()[c] / element->GetNumberOfNodes();
  return centre;
}

// A body on an empty surface, enough for the shared-node records.
struct Body
{
  Body()
  {
    surface = new VyrIPolySurface(std::make_unique<VyrPolyMeshImpl>(), std::make_unique<VyrPolyVertexLayer>(3),
                                  nullptr, nullptr);
    body = VyrPolyBody::NewNative(false);
  }
  ~Body()
  {
    surface->Release();
    body->Release();
  }
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;
  VyrIPolySurface* surface = nullptr;
  VyrPolyBody* body = nullptr;
};
}  // namespace

TEST(ThicknessModel, TwoShellPartsOfOneMeshMakeOneSolidMeshOfTheirThickness)
{
  Sheets sheets;
  VyrIQelMeshPart* lower = sheets.AddPart("lower");
  VyrIQelMeshPart* upper = sheets.AddPart("upper");
  sheets.AddSheet(lower, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 2);
  sheets.AddSheet(upper, {0, 0, 5}, {1, 0, 0}, {0, 1, 0}, 2, 2);
  VyrIQelMesh* meshes[1] = {sheets.Mesh()};
  VyrMathTransformation* placements[1] = {nullptr};

  VyrQelThicknessModelManager model;
  ASSERT_EQ(model.Initialize(1, meshes, placements), S_OK);
  ASSERT_EQ(model.AddMeshPart(lower, 2.0, 1.0, nullptr, 1), S_OK);
  ASSERT_EQ(model.AddMeshPart(upper, 2.0, 1.0, nullptr, 1), S_OK);

  int count = 0;
  VyrIQelMesh** solids = nullptr;
  VyrMathTransformation** copies = nullptr;
  ASSERT_EQ(model.GetMeshes(count, solids, copies), S_OK);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(copies[0], nullptr);
  VyrIQelMesh* solidMesh = solids[0];
  delete[] solids;
  delete[] copies;

  for (VyrIQelMeshPart* shell : {lower, upper})
  {
    VyrIQelMeshPart* solid = model.Get3DMeshPart(shell);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->GetMesh(), solidMesh);
    const std::vector<VyrQelElement*> shells = ElementsOf(shell);
    const std::vector<VyrQelElement*> layer = ElementsOf(solid);
    ASSERT_EQ(layer.size(), shells.size());
    for (VyrQelElement* element : layer)
    {
      // Each solid stands on its own shell, as thick as asked.
      VyrQelElement* found[1] = {nullptr};
      VyrQelElement** behind = found;
      ASSERT_EQ(model.GetShellElements(element, behind), 1);
      ASSERT_EQ(behind[0]->GetMeshPart(), shell);
      const std::array<double, 2> z = ZRange(element);
      EXPECT_NEAR(z[1] - z[0], 2.0, 1e-9);
      EXPECT_NEAR(Centre(element)[0], Centre(behind[0])[0], 1e-9);
      EXPECT_NEAR(Centre(element)[1], Centre(behind[0])[1], 1e-9);
    }
    solid->Release();
  }
  solidMesh->Release();

  // A shell element is not a solid of the model; an element of no model mesh has no mapping.
  VyrQelElement* found[1] = {nullptr};
  VyrQelElement** behind = found;
  EXPECT_EQ(model.GetShellElements(ElementsOf(lower).front(), behind), 0);
  EXPECT_EQ(model.GetShellElements(nullptr, behind), 0);
}

TEST(ThicknessModel, PartsThatCannotBeModelledAreRefusedOrPassedOver)
{
  Sheets sheets;
  VyrIQelMeshPart* shell = sheets.AddPart("shell");
  sheets.AddSheet(shell, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1);
  VyrIQelMeshPart* empty = sheets.AddPart("empty");
  VyrIQelMeshPart* solid = sheets.AddPart("solid", "3D");
  sheets.AddSheet(solid, {0, 0, 3}, {1, 0, 0}, {0, 1, 0}, 1, 1);
  VyrIQelMeshPart* beams = sheets.AddPart("beams", "Connection");
  {
    VyrQelNode* ends[2] = {nullptr, nullptr};
    const double a[3] = {0, 0, 9};
    const double b[3] = {1, 0, 9};
    sheets.Mesh()->CreateNode(beams, a, ends[0]);
    sheets.Mesh()->CreateNode(beams, b, ends[1]);
    VyrQelElement* bar = nullptr;
    sheets.Mesh()->CreateElement(sheets.DomainOf(beams), VyrQelConnectivityServices::GetConnectivity("BAR2"), 2, ends,
                                 bar);
  }
  Sheets other;
  VyrIQelMeshPart* foreign = other.AddPart("foreign");
  other.AddSheet(foreign, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1);

  VyrQelThicknessModelManager model;
  EXPECT_EQ(model.AddMeshPart(shell, 1.0, 1.0, nullptr, 1), E_FAIL);  // not initialised
  VyrIQelMesh* meshes[1] = {sheets.Mesh()};
  VyrMathTransformation* placements[1] = {nullptr};
  EXPECT_EQ(model.Initialize(0, meshes, placements), E_INVALIDARG);
  ASSERT_EQ(model.Initialize(1, meshes, placements), S_OK);
  EXPECT_EQ(model.AddMeshPart(nullptr, 1.0, 1.0, nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(model.AddMeshPart(empty, 1.0, 1.0, nullptr, 1), S_FALSE);
  EXPECT_EQ(model.AddMeshPart(solid, 1.0, 1.0, nullptr, 1), S_FALSE);
  EXPECT_EQ(model.AddMeshPart(beams, 1.0, 1.0, nullptr, 1), S_OK);
  EXPECT_EQ(model.Get3DMeshPart(beams), nullptr);
  EXPECT_EQ(model.Get3DMesh(sheets.Mesh()), nullptr);  // nothing was modelled yet
  EXPECT_EQ(model.AddMeshPart(foreign, 1.0, 1.0, nullptr, 1), E_FAIL);

  // Without the mapping the part is made but its solids answer for no shell.
  ASSERT_EQ(model.AddMeshPart(shell, 1.0, 1.0, nullptr, 0), S_OK);
  VyrIQelMeshPart* inflated = model.Get3DMeshPart(shell);
  ASSERT_NE(inflated, nullptr);
  int value = 0;
  EXPECT_EQ(inflated->GetParameter("Mesh", "NbLayers", value), S_OK);
  EXPECT_EQ(value, 1);
  for (VyrQelElement* element : ElementsOf(inflated))
  {
    VyrQelElement* found[1] = {nullptr};
    VyrQelElement** behind = found;
    EXPECT_EQ(model.GetShellElements(element, behind), -1);
  }
  inflated->Release();
}

TEST(ThicknessModel, ManyPartsKeepEachSolidOnItsOwnShell)
{
  // Every insertion that grows the tables must leave the earlier solids' answers as they were.
  Sheets sheets;
  std::vector<VyrIQelMeshPart*> shells;
  for (int k = 0; k < 6; ++k)
  {
    shells.push_back(sheets.AddPart("shell"));
    sheets.AddSheet(shells.back(), {0, 0, 10.0 * k}, {1, 0, 0}, {0, 1, 0}, 4 + k, 3);
  }
  VyrIQelMesh* meshes[1] = {sheets.Mesh()};
  VyrMathTransformation* placements[1] = {nullptr};
  VyrQelThicknessModelManager model;
  ASSERT_EQ(model.Initialize(1, meshes, placements), S_OK);
  for (VyrIQelMeshPart* shell : shells)
    ASSERT_EQ(model.AddMeshPart(shell, 1.0, 1.0, nullptr, 1), S_OK);
  for (VyrIQelMeshPart* shell : shells)
  {
    VyrIQelMeshPart* solid = model.Get3DMeshPart(shell);
    ASSERT_NE(solid, nullptr);
    for (VyrQelElement* element : ElementsOf(solid))
    {
      VyrQelElement* found[1] = {nullptr};
      VyrQelElement** behind = found;
      ASSERT_EQ(model.GetShellElements(element, behind), 1);
      EXPECT_EQ(behind[0]->GetMeshPart(), shell);
      EXPECT_EQ(behind, found);
    }
    solid->Release();
  }
}

TEST(ThicknessModel, TheInterferenceCheckerAppendsTheSolidMeshesOfItsShells)
{
  Sheets sheets;
  VyrIQelMeshPart* plate = sheets.AddPart("plate");
  sheets.AddSheet(plate, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 3);
  VyrIQelMeshManager* managers[1] = {sheets.manager};

  for (const bool thickness : {false, true})
  {
    SCOPED_TRACE(thickness);
    VyrQelInterferenceChecker checker(1, managers, nullptr);
    checker.SetVerboseMode(0);
    checker.SetThicknessCheck(thickness ? 1 : 0);
    checker.SetThicknessValue(1.5);
    ASSERT_EQ(checker.Initialize(0, nullptr), 0);
    int count = 0;
    VyrIQelMesh** meshes = nullptr;
    VyrMathTransformation** placements = nullptr;
    ASSERT_EQ(checker.GetMeshes(count, meshes, placements), S_OK);
    ASSERT_EQ(count, thickness ? 2 : 1);
    EXPECT_EQ(meshes[0], sheets.Mesh());
    VyrIQelMesh* solidMesh = count > 1 ? meshes[1] : nullptr;  // the checker keeps its own reference
    for (int i = 0; i < count; ++i)
    {
      meshes[i]->Release();
      delete placements[i];
    }
    delete[] meshes;
    delete[] placements;

    VyrIQelMeshPart* solid = checker.Get3DMeshPart(plate);
    ASSERT_EQ(solid != nullptr, thickness);
    if (!solid)
      continue;
    // The new penetration road inflates in its own checker: this model's part is made with its
    // thickness but not meshed, and receives the penetrating solids later.
    EXPECT_EQ(solid->GetMesh(), solidMesh);
    double value = 0.0;
    EXPECT_EQ(solid->GetParameter("Mesh", "ThicknessValue", value), S_OK);
    EXPECT_EQ(value, 1.5);
    EXPECT_TRUE(ElementsOf(solid).empty());
    EXPECT_EQ(checker.GetNumberOfElements(), static_cast<int>(ElementsOf(plate).size()));
    solid->Release();
  }
}

namespace
{
// In a process of its own (the checker reads its switches once a process): with the penetration
// checker switched off, the thickness mesh is meshed with its map, so every solid answers for its
// shell and takes the shell's state.
[[noreturn]] void CheckOnTheMappedThicknessMesh()
{
  setenv("VyrQelNewPenetrationCheckOFF", "1", 1);
  auto fail = [](const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::exit(1);
  };
  Sheets sheets;
  VyrIQelMeshPart* lower = sheets.AddPart("lower");
  VyrIQelMeshPart* upper = sheets.AddPart("upper");
  sheets.AddSheet(lower, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 2);
  sheets.AddSheet(upper, {0, 0, 5}, {1, 0, 0}, {0, 1, 0}, 3, 2);
  VyrIQelMeshManager* managers[1] = {sheets.manager};
  VyrQelInterferenceChecker checker(1, managers, nullptr);
  checker.SetVerboseMode(0);
  checker.SetThicknessCheck(1);
  checker.SetThicknessValue(2.0);
  if (checker.GetNewPenetrationCheck() != 0)
    fail("the switch did not turn the penetration checker off");
  if (checker.Initialize(0, nullptr) != 0)
    fail("the checker did not start");
  VyrQelElement* marked = ElementsOf(lower).front();
  VyrQelElementServices::SetInterference(marked, 2);
  VyrIQelMeshPart* solid = checker.Get3DMeshPart(lower);
  if (!solid || ElementsOf(solid).size() != ElementsOf(lower).size())
    fail("the shell part has no solid layer of its elements");
  int taken = 0;
  for (VyrQelElement* element : ElementsOf(solid))
    taken += VyrQelElementServices::GetInterference(element) == 2 ? 1 : 0;
  solid->Release();
  if (taken != 1)
    fail("the solids do not take their shells' states");
  std::exit(0);
}
}  // namespace

TEST(ThicknessModel, WithoutThePenetrationCheckerTheSolidsAreMappedToTheirShells)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CheckOnTheMappedThicknessMesh(), testing::ExitedWithCode(0), "");
}

TEST(SharedNodes, PartsUsingOneNodeObjectMakeOneGroupPerPair)
{
  Sheets sheets;
  VyrIQelMeshPart* a = sheets.AddPart("a");
  VyrIQelMeshPart* b = sheets.AddPart("b");
  VyrIQelMeshPart* c = sheets.AddPart("c");
  const std::vector<VyrQelNode*> row = sheets.AddSheet(a, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1);
  // b stands on a's top row (nodes 3, 4, 5 of a); c uses a's last node only.
  std::vector<VyrQelNode*> top;
  for (int i = 0; i <= 2; ++i)
  {
    const double xyz[3] = {static_cast<double>(i), 2.0, 0.0};
    VyrQelNode* node = nullptr;
    sheets.Mesh()->CreateNode(b, xyz, node);
    top.push_back(node);
  }
  sheets.Quad(b, {row[3], row[4], top[1], top[0]});
  sheets.Quad(b, {row[4], row[5], top[2], top[1]});
  VyrQelNode* own[3] = {nullptr, nullptr, nullptr};
  for (int k = 0; k < 3; ++k)
  {
    const double xyz[3] = {3.0 + k, 1.0 + (k == 1), 0.0};
    sheets.Mesh()->CreateNode(c, xyz, own[k]);
  }
  sheets.Quad(c, {row[5], own[0], own[1], own[2]});
  sheets.Quad(c, {top[2], own[0], own[1], own[2]});

  VyrQelListOfMeshPart parts;
  for (VyrIQelMeshPart* part : {a, b, c})
    parts.Append(part);
  VyrQelSharedNodesManager shared;
  EXPECT_EQ(shared.ComputeSharedNodes(nullptr), E_INVALIDARG);
  ASSERT_EQ(shared.ComputeSharedNodes(&parts), S_OK);
  // a with b (its top row), a with c (its last node), b with c (b's last node).
  ASSERT_EQ(shared.GetNumberOfGroups(), 3);

  Body bodyA, bodyB, bodyC;
  VyrMapOfIntToInt vertices;  // node position to vertex: position + 10, position 5 missing
  for (int p = 0; p < 5; ++p)
    vertices.Insert(p, p + 10);
  VyrMapOfIntToInt other;
  other.Insert(3, 99);
  ASSERT_EQ(shared.AddPolyData(a, 1, bodyA.body, bodyA.surface, &vertices), S_OK);
  ASSERT_EQ(shared.AddPolyData(a, 1, bodyA.body, bodyA.surface, &other), S_OK);  // the first map stays
  EXPECT_EQ(shared.AddPolyData(b, -1, bodyB.body, bodyB.surface, nullptr), E_INVALIDARG);
  ASSERT_EQ(shared.AddPolyData(b, 2, bodyB.body, bodyB.surface, nullptr), S_OK);

  std::vector<int> keys1, keys2;
  std::vector<VyrPolyBody*> bodies1, bodies2;
  std::vector<VyrIPolySurface*> surfaces1, surfaces2;
  VyrRawCollint vertices1, vertices2;
  ASSERT_EQ(shared.GetPolyData(0, keys1, bodies1, surfaces1, vertices1, keys2, bodies2, surfaces2, vertices2), S_OK);
  EXPECT_EQ(keys1, (std::vector<int>{1, 1}));
  EXPECT_EQ(bodies1, (std::vector<VyrPolyBody*>{bodyA.body, bodyA.body}));
  EXPECT_EQ(keys2, (std::vector<int>{2}));
  // a's top row at its positions 3, 4, 5 through a's map (5 is not in it); b's own node order does
  // not hold them.
  EXPECT_EQ(std::vector<int>(vertices1.begin(), vertices1.end()), (std::vector<int>{13, 14}));
  EXPECT_EQ(std::vector<int>(vertices2.begin(), vertices2.end()), (std::vector<int>{-1, -1, -1}));

  // c has no body: its groups cannot answer.
  EXPECT_EQ(shared.GetPolyData(1, keys1, bodies1, surfaces1, vertices1, keys2, bodies2, surfaces2, vertices2), E_FAIL);
  EXPECT_EQ(shared.GetPolyData(3, keys1, bodies1, surfaces1, vertices1, keys2, bodies2, surfaces2, vertices2),
            E_INVALIDARG);
}

TEST(SharedNodes, NodesThatAreNotToBeSharedJoinNothing)
{
  Sheets sheets;
  VyrIQelMeshPart* a = sheets.AddPart("a");
  VyrIQelMeshPart* b = sheets.AddPart("b");
  const std::vector<VyrQelNode*> nodes = sheets.AddSheet(a, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1);
  sheets.Quad(b, {nodes[0], nodes[1], nodes[3], nodes[2]});
  for (VyrQelNode* node : nodes)
    node->SetFlags(static_cast<std::uint16_t>(VyrQelNodeFlag::NotShared));
  VyrQelListOfMeshPart parts;
  parts.Append(a);
  parts.Append(b);
  VyrQelSharedNodesManager shared;
  ASSERT_EQ(shared.ComputeSharedNodes(&parts), S_OK);
  EXPECT_EQ(shared.GetNumberOfGroups(), 0);
  Body body;
  EXPECT_EQ(shared.AddPolyData(a, 1, body.body, body.surface, nullptr), S_OK);
  std::vector<int> keys1, keys2;
  std::vector<VyrPolyBody*> bodies1, bodies2;
  std::vector<VyrIPolySurface*> surfaces1, surfaces2;
  VyrRawCollint vertices1, vertices2;
  EXPECT_EQ(shared.GetPolyData(0, keys1, bodies1, surfaces1, vertices1, keys2, bodies2, surfaces2, vertices2), S_OK);
  EXPECT_TRUE(keys1.empty());
}
