// The composite hex manager and mesher on small hand-built shells: the thickness of the shell nodes,
// the single layer and what "LayerMode" asks, and the refusals of the mesher's checks.
#include "VyrError.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelCHMManager.h"
#include "VyrQelCHMStackingMgr.h"
#include "VyrQelCompositeHexMesherADP.h"
#include "VyrQelElement.h"
#include "VyrQelErrorServices.h"
#include "VyrQelFEEntities.h"
#include "VyrQelInflate3DThicknessMap.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrTestHandPart.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// A solid part on the shell part of `shell`'s manager, and the request's manager on it.
struct Request
{
  explicit Request(VyrTestHandPart& shell, int mode = 1)
  {
    shell.manager->CreateMeshPart("solid", "3D", nullptr, solid);
    solid->SetParameter("Mesh", "ElementOrder", 1);
    solid->SetParameter("Mesh", "LayerMode", mode);
    solid->SetParameter("Mesh", "NumberOfLayers", 1);
    solid->AddFatherMeshPart(shell.part);
    supports.Append(shell.part);
    manager = std::make_unique<VyrQelCHMManager>(solid, &supports);
  }
  ~Request()
  {
    manager.reset();
    solid->Release();
  }
  // The elements of the solid part by connectivity name.
  std::map<std::string, int> Solids() const
  {
    std::map<std::string, int> counts;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(solid))
      ++counts[std::string(element->GetConnectivity()->GetName())];
    return counts;
  }

  VyrIQelMeshPart* solid = nullptr;
  VyrQelListOfMeshPart supports;
  std::unique_ptr<VyrQelCHMManager> manager;
};

// A unit square and a triangle beside it on z = 0, both with the normal +z.
void SquareAndTriangle(VyrTestHandPart& shell)
{
  shell.Nodes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0.5, 0}});
  shell.Element("QD4", {0, 1, 2, 3});
  shell.Element("TR3", {1, 4, 2});
}

// The mesher with the thickness step a host gives it: every shell element `thickness` thick.
class Mesher : public VyrQelCompositeHexMesherADP
{
public:
  explicit Mesher(double thickness) : _thickness(thickness) {}
  HRESULT CloseEdition() override { return S_OK; }
  HRESULT Remove() override { return S_OK; }
  HRESULT IsMeshingBodies(VyrIQelMeshPart*, unsigned char& meshing) override
  {
    meshing = 0;
    return S_OK;
  }
  HRESULT GetMeshedBodies(VyrIQelMeshPart*, VyrQelListOfPath*& bodies) override
  {
    bodies = nullptr;
    return S_FALSE;
  }

protected:
  HRESULT BuildThicknessData(VyrIQelMeshPart*, VyrQelListOfMeshPart* supports, VyrQelCHMManager* manager,
                             VyrQelHashITab*) override
  {
    std::vector<VyrQelElement*> elements;
    for (VyrIQelMeshPart* shell : *supports)
      for (VyrQelElement* element : VyrQelMeshPartElementIter(shell))
        elements.push_back(element);
    const std::vector<double> thicknesses(elements.size(), _thickness);
    const std::vector<double> ratios(elements.size(), 0.0);
    return manager->SetThicknessFromElements(static_cast<int>(elements.size()), elements.data(),
                                             thicknesses.data(), ratios.data(), 0.0);
  }

private:
  double _thickness;
};

std::vector<std::string> ErrorKeys(VyrIQelMeshPart* part)
{
  std::vector<std::string> keys;
  for (int i = 0; i < part->GetNumberOfErrors(); ++i)
    if (VyrError* error = part->GetError(i))
      keys.push_back(error->GetKey());
  return keys;
}
}  // namespace

// Each node takes the mean reach of its elements: a node of elements 1 and 3 thick reaches 1 each
// way, one of the thin element alone 0.5, of the thick one alone 1.5. An element that is not in the
// studio is passed over and the rest still get their thickness, but the call fails.
TEST(CompositeHexManager, ANodeTakesTheMeanThicknessOfItsElements)
{
  VyrTestHandPart shell("2D");
  shell.Nodes({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
  shell.Element("QD4", {0, 1, 4, 3});
  shell.Element("QD4", {1, 2, 5, 4});
  VyrTestHandPart elsewhere("2D");
  elsewhere.Nodes({{0, 0, 9}, {1, 0, 9}, {1, 1, 9}});
  elsewhere.Element("TR3", {0, 1, 2});
  Request request(shell);
  ASSERT_EQ(request.manager->Initialize(nullptr), S_OK);

  VyrQelElement* const elements[] = {shell.elements[0], elsewhere.elements[0], shell.elements[1]};
  const double thicknesses[] = {1.0, 5.0, 3.0};
  const double ratios[] = {0.0, 0.0, 0.0};
  EXPECT_EQ(request.manager->SetThicknessFromElements(3, elements, thicknesses, ratios, 0.0), E_FAIL);
  const VyrQelInflate3DThicknessMap* map = request.manager->GetThicknessMap();
  ASSERT_NE(map, nullptr);
  VyrQelStudioOfMesh* studio = request.manager->GetStudio();
  const double expected[] = {0.5, 1.0, 1.5, 0.5, 1.0, 1.5};
  for (int i = 0; i < 6; ++i)
  {
    SCOPED_TRACE(i);
    double upper = 0.0;
    double lower = 0.0;
    ASSERT_EQ(
        map->GetThicknessOfNode(studio->FindStNode(shell.nodes[static_cast<std::size_t>(i)]), upper, lower),
        S_OK);
    EXPECT_DOUBLE_EQ(upper, expected[i]);
    EXPECT_DOUBLE_EQ(lower, expected[i]);
  }

  // The offset ratio and the offset move the reach: all below the shell at ratio 0.5, shifted down.
  const double half[] = {0.5, 0.5};
  VyrQelElement* const both[] = {shell.elements[0], shell.elements[1]};
  const double two[] = {2.0, 2.0};
  ASSERT_EQ(request.manager->SetThicknessFromElements(2, both, two, half, 0.25), S_OK);
  double upper = 0.0;
  double lower = 0.0;
  ASSERT_EQ(request.manager->GetThicknessMap()->GetThicknessOfNode(studio->FindStNode(shell.nodes[1]), upper,
                                                                   lower),
            S_OK);
  EXPECT_DOUBLE_EQ(upper, -0.25);
  EXPECT_DOUBLE_EQ(lower, 2.25);
  EXPECT_EQ(request.manager->SetThicknessFromElements(0, both, two, half, 0.0), E_UNEXPECTED);
}

// One hexahedron on the square, one wedge on the triangle, their nodes at z = +-1, also when
// "LayerMode" 2 asks for one layer or fewer; an element of zero thickness leaves a gap; "LayerMode"
// 0 and 4 make nothing and succeed; without a thickness
// the single layer is refused before anything is made.
TEST(CompositeHexManager, OneLayerIsOneSolidAShellElement)
{
  struct Case
  {
    const char* name;
    int mode;
    double triangleThickness;
    std::map<std::string, int> solids;
    int layers = 1;
  };
  const Case cases[] = {
      {"one layer", 1, 2.0, {{"HE8", 1}, {"WE6", 1}}},
      {"a shell element without thickness", 1, 0.0, {{"HE8", 1}}},
      {"layer mode 2 with 1 layer", 2, 2.0, {{"HE8", 1}, {"WE6", 1}}, 1},
      {"layer mode 2 with 0 layers", 2, 2.0, {{"HE8", 1}, {"WE6", 1}}, 0},
      {"layer mode 2 with -3 layers", 2, 2.0, {{"HE8", 1}, {"WE6", 1}}, -3},
      {"layer mode 0", 0, 2.0, {}},
      {"layer mode 4", 4, 2.0, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestHandPart shell("2D");
    SquareAndTriangle(shell);
    Request request(shell, c.mode);
    request.solid->SetParameter("Mesh", "NumberOfLayers", c.layers);
    ASSERT_EQ(request.manager->Initialize(nullptr), S_OK);
    const double thicknesses[] = {2.0, c.triangleThickness};
    const double ratios[] = {0.0, 0.0};
    ASSERT_EQ(request.manager->SetThicknessFromElements(2, shell.elements.data(), thicknesses, ratios, 0.0),
              S_OK);
    ASSERT_EQ(request.manager->GenerateMesh(nullptr), S_OK);
    EXPECT_EQ(request.Solids(), c.solids);
    for (VyrQelElement* element : VyrQelMeshPartElementIter(request.solid))
      for (int k = 0; k < element->GetNumberOfNodes(); ++k)
        EXPECT_NEAR(std::abs(element->GetNode(k)->GetCoordinates()[2]), 1.0, 1e-12);
  }

  VyrTestHandPart shell("2D");
  SquareAndTriangle(shell);
  Request request(shell);
  ASSERT_EQ(request.manager->Initialize(nullptr), S_OK);
  EXPECT_EQ(request.manager->GenerateMesh(nullptr), E_UNEXPECTED);
  EXPECT_TRUE(request.Solids().empty());
}

// Three uniform layers replace each single-layer solid by three stacked ones: the one-layer solids
// are gone, and the nodes stand on four levels a third of the thickness apart, five on each.
TEST(CompositeHexManager, ThreeUniformLayersStackThreeSolidsOnEachShellElement)
{
  VyrTestHandPart shell("2D");
  SquareAndTriangle(shell);
  Request request(shell, 2);
  request.solid->SetParameter("Mesh", "NumberOfLayers", 3);
  ASSERT_EQ(request.manager->Initialize(nullptr), S_OK);
  const double thicknesses[] = {2.0, 2.0};
  const double ratios[] = {0.0, 0.0};
  ASSERT_EQ(request.manager->SetThicknessFromElements(2, shell.elements.data(), thicknesses, ratios, 0.0),
            S_OK);
  ASSERT_EQ(request.manager->GenerateMesh(nullptr), S_OK);
  EXPECT_EQ(request.Solids(), (std::map<std::string, int>{{"HE8", 3}, {"WE6", 3}}));
  std::map<long, std::set<const VyrQelNode*>> levels;  // nodes by height, in thousandths
  for (VyrQelElement* element : VyrQelMeshPartElementIter(request.solid))
    for (int k = 0; k < element->GetNumberOfNodes(); ++k)
    {
      const VyrQelNode* node = element->GetNode(k);
      levels[std::lround(node->GetCoordinates()[2] * 3000.0)].insert(node);
    }
  const std::map<long, std::size_t> expected = {{-3000, 5}, {-1000, 5}, {1000, 5}, {3000, 5}};
  std::map<long, std::size_t> found;
  for (const auto& [height, nodes] : levels)
    found[height] = nodes.size();
  EXPECT_EQ(found, expected);
}

// The generation says on the channel it is given what it made, or that it failed (the failure line
// has no line end).
TEST(CompositeHexManager, TracesWhatItMadeOnTheChannelGiven)
{
  VyrTrace channel("composite hex test");
  channel.SetActive(true);
  channel.StartCapture();
  {
    VyrTestHandPart shell("2D");
    SquareAndTriangle(shell);
    Request request(shell);
    ASSERT_EQ(request.manager->Initialize(nullptr), S_OK);
    EXPECT_EQ(request.manager->GenerateMesh(&channel), E_UNEXPECTED);  // no thickness given
    EXPECT_EQ(channel.GetCapture(),
              "Creating single layer using the CHM mesher ...\nCHM Failed to create a mesh");
  }
  channel.ClearCapture();
  VyrTestHandPart shell("2D");
  SquareAndTriangle(shell);
  Request request(shell);
  ASSERT_EQ(request.manager->Initialize(nullptr), S_OK);
  const double thicknesses[] = {2.0, 2.0};
  const double ratios[] = {0.0, 0.0};
  ASSERT_EQ(request.manager->SetThicknessFromElements(2, shell.elements.data(), thicknesses, ratios, 0.0),
            S_OK);
  ASSERT_EQ(request.manager->GenerateMesh(&channel), S_OK);
  // A top and a bottom node for each of the five shell nodes.
  EXPECT_EQ(channel.GetCapture(), "Creating single layer using the CHM mesher ...\nCHM succeeded!\n"
                                  "    2 elements have been created\n    10 nodes have been created\n"
                                  "    Number of drop-off elements: 0\n");
}

// A part that does not say which layers it wants, or how many in the uniform mode, gets no solid and
// the generation fails instead of meshing nothing as if it had succeeded.
TEST(CompositeHexManager, APartWithoutItsLayerParametersIsRefused)
{
  const struct
  {
    const char* name;
    int mode;
    const char* missing;
  } cases[] = {
      {"no layer mode", 1, "LayerMode"},
      {"uniform layers without their number", 2, "NumberOfLayers"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestHandPart shell("2D");
    SquareAndTriangle(shell);
    Request request(shell, c.mode);
    ASSERT_EQ(request.solid->RemoveParameter("Mesh", c.missing), S_OK);
    ASSERT_EQ(request.manager->Initialize(nullptr), S_OK);
    const double thicknesses[] = {2.0, 2.0};
    const double ratios[] = {0.0, 0.0};
    ASSERT_EQ(request.manager->SetThicknessFromElements(2, shell.elements.data(), thicknesses, ratios, 0.0),
              S_OK);
    EXPECT_EQ(request.manager->GenerateMesh(nullptr), E_FAIL);
    EXPECT_TRUE(request.Solids().empty());
  }
}

// A part that does not give its element order is not started on, and a shell without a face has no
// node to take a thickness.
TEST(CompositeHexManager, NeedsAnElementOrderAndAShellFace)
{
  {
    VyrTestHandPart shell("2D");
    SquareAndTriangle(shell);
    Request request(shell);
    ASSERT_EQ(request.solid->RemoveParameter("Mesh", "ElementOrder"), S_OK);
    EXPECT_EQ(request.manager->Initialize(nullptr), E_FAIL);
  }
  VyrTestHandPart empty("2D");
  Request request(empty);
  ASSERT_EQ(request.manager->Initialize(nullptr), S_OK);
  VyrQelElement* const none[] = {nullptr};
  const double thicknesses[] = {2.0};
  const double ratios[] = {0.0};
  EXPECT_EQ(request.manager->SetThicknessFromElements(1, none, thicknesses, ratios, 0.0), E_FAIL);
  EXPECT_EQ(request.manager->GenerateMesh(nullptr), E_UNEXPECTED);  // still no thickness
  EXPECT_TRUE(request.Solids().empty());
}

TEST(CompositeHexManager, PlyQueriesNeedALaminateAndAPlyOfIt)
{
  VyrTestHandPart shell("2D");
  SquareAndTriangle(shell);
  Request request(shell, 3);
  VyrQelListOfFEEntities list;
  VyrUnicodeString name;
  EXPECT_EQ(request.manager->GetPlyModelData(0, list, name), E_UNEXPECTED);
  EXPECT_EQ(request.manager->GetDropOffElemList(list), E_UNEXPECTED);
  auto stacking = std::make_unique<VyrQelCHMStackingMgr>();
  int id = 0;
  stacking->CreatePly("only", &id, 1.0, 0, 0);
  request.manager->SetStackingMgr(std::move(stacking));
  request.manager->SetStackingMgr(nullptr);  // changes nothing
  EXPECT_EQ(request.manager->GetNumOfPlies(), 1);
  EXPECT_EQ(request.manager->GetPlyModelData(-1, list, name), E_INVALIDARG);
  EXPECT_EQ(request.manager->GetPlyModelData(1, list, name), E_INVALIDARG);
  EXPECT_EQ(request.manager->GetPlyModelData(0, list, name), S_OK);  // no solid yet: nothing appended
  EXPECT_EQ(name, VyrUnicodeString("only"));
  EXPECT_EQ(request.manager->GetDropOffElemList(list), S_OK);
  EXPECT_EQ(list.Size(), 0);
}

// The shell's faults name themselves on the part, first failing check only, and nothing is made;
// supports must be shells with one offset.
TEST(CompositeHexMesher, RefusesShellsItCannotInflate)
{
  struct Case
  {
    const char* name;
    void (*build)(VyrTestHandPart&);
    const char* key;
  };
  const Case cases[] = {
      {"linear and quadratic edges",
       [](VyrTestHandPart& shell) {
         shell.Nodes({{0, 0, 0},
                      {1, 0, 0},
                      {1, 1, 0},
                      {0, 1, 0},
                      {3, 0, 0},
                      {4, 0, 0},
                      {4, 1, 0},
                      {3, 1, 0},
                      {3.5, 0, 0},
                      {4, 0.5, 0},
                      {3.5, 1, 0},
                      {3, 0.5, 0}});
         shell.Element("QD4", {0, 1, 2, 3});
         shell.Element("QD8", {4, 5, 6, 7, 8, 9, 10, 11});
       },
       "CompositeHexMeshERR_0001"},
      {"a solid among the shells",
       [](VyrTestHandPart& shell) {
         shell.Nodes(
             {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
         shell.Element("QD4", {0, 1, 2, 3});
         shell.Element("HE8", {0, 1, 2, 3, 4, 5, 6, 7});
       },
       "CompositeHexMeshERR_0002"},
      {"neighbours of opposite normals",
       [](VyrTestHandPart& shell) {
         shell.Nodes({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
         shell.Element("QD4", {0, 1, 4, 3});
         shell.Element("QD4", {1, 4, 5, 2});
       },
       "CompositeHexMeshERR_0003"},
      {"opposite normals and mixed orders",
       [](VyrTestHandPart& shell) {
         shell.Nodes({{0, 0, 0},
                      {1, 0, 0},
                      {2, 0, 0},
                      {0, 1, 0},
                      {1, 1, 0},
                      {2, 1, 0},
                      {5, 0, 0},
                      {6, 0, 0},
                      {5, 1, 0},
                      {5.5, 0, 0},
                      {5.5, 0.5, 0},
                      {5, 0.5, 0}});
         shell.Element("QD4", {0, 1, 4, 3});
         shell.Element("QD4", {1, 4, 5, 2});
         shell.Element("TR6", {6, 7, 8, 9, 10, 11});
       },
       "CompositeHexMeshERR_0001"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestHandPart shell("2D");
    c.build(shell);
    Request request(shell);
    Mesher mesher(2.0);
    const int elements = shell.mesh->GetNumberOfElements();
    EXPECT_EQ(mesher.Mesh(request.solid), E_FAIL);
    EXPECT_EQ(ErrorKeys(request.solid), std::vector<std::string>{c.key});
    EXPECT_EQ(shell.mesh->GetNumberOfElements(), elements);
    // A second request starts from a part without the errors of the first.
    EXPECT_EQ(mesher.Mesh(request.solid), E_FAIL);
    EXPECT_EQ(ErrorKeys(request.solid), std::vector<std::string>{c.key});
    VyrQelErrorServices::ClearReportedErrors();
  }

  VyrTestHandPart shell("2D");
  SquareAndTriangle(shell);
  Request request(shell);
  Mesher mesher(2.0);
  EXPECT_EQ(mesher.Check(request.solid), S_OK);
  EXPECT_EQ(mesher.Check(nullptr), E_INVALIDARG);
  EXPECT_EQ(mesher.Mesh(nullptr), E_INVALIDARG);
  VyrIQelMeshPart* other = nullptr;
  shell.manager->CreateMeshPart("other", "2D", nullptr, other);
  request.solid->AddFatherMeshPart(other);
  shell.part->SetParameter("Topology", "OffsetValue", 0.5);
  other->SetParameter("Topology", "OffsetValue", 0.5);
  EXPECT_EQ(mesher.Check(request.solid), S_OK);
  other->SetParameter("Topology", "OffsetValue", 0.25);
  EXPECT_EQ(mesher.Check(request.solid), E_FAIL);
  VyrIQelMeshPart* block = nullptr;
  shell.manager->CreateMeshPart("block", "3D", nullptr, block);
  VyrIQelMeshPart* onBlock = nullptr;
  shell.manager->CreateMeshPart("on block", "3D", nullptr, onBlock);
  onBlock->AddFatherMeshPart(block);
  EXPECT_EQ(mesher.Check(onBlock), E_FAIL);
  VyrIQelMeshPart* alone = nullptr;
  shell.manager->CreateMeshPart("alone", "3D", nullptr, alone);
  EXPECT_EQ(mesher.Check(alone), E_FAIL);
  EXPECT_EQ(mesher.Mesh(alone), E_FAIL);
  alone->Release();
  onBlock->Release();
  block->Release();
  other->Release();

  // Meshed, the shell gives its two solids.
  EXPECT_EQ(mesher.Mesh(request.solid), S_OK);
  EXPECT_EQ(request.Solids(), (std::map<std::string, int>{{"HE8", 1}, {"WE6", 1}}));
}

// One layer a ply through the mesher: the host hands over its laminate before the generation and
// reads the plies' solids after it; the groups it builds then do not decide the request.
TEST(CompositeHexMesher, OneLayerAPlyHandsThePliesSolidsToTheHost)
{
  class PlyMesher : public Mesher
  {
  public:
    PlyMesher() : Mesher(2.0) {}
    int groupCalls = 0;
    int solidsOfPly = -1;

  protected:
    HRESULT BuildThicknessData(VyrIQelMeshPart* part, VyrQelListOfMeshPart* supports,
                               VyrQelCHMManager* manager, VyrQelHashITab* filter) override
    {
      auto stacking = std::make_unique<VyrQelCHMStackingMgr>();
      VYR_TRY(stacking->CreatePly("only", &_identifier, 2.0, 0, 0));
      const int plies[] = {0};
      const double up[] = {0.0, 0.0, 1.0};
      for (VyrIQelMeshPart* shell : *supports)
        for (VyrQelElement* element : VyrQelMeshPartElementIter(shell))
          VYR_TRY(stacking->CreateElemStack(element, plies, 1, up, 0));
      stacking->SetHasBottomStacks(1);
      manager->SetStackingMgr(std::move(stacking));
      return Mesher::BuildThicknessData(part, supports, manager, filter);
    }
    HRESULT BuildElemGroups(VyrIQelMeshPart*, VyrQelCHMManager* manager) override
    {
      ++groupCalls;
      VyrQelListOfFEEntities list;
      VyrUnicodeString name;
      if (manager->GetNumOfPlies() == 1 && SUCCEEDED(manager->GetPlyModelData(0, list, name)))
      {
        solidsOfPly = 0;
        for (const VyrQelFEEntities* set : list)
          solidsOfPly += set->GetNumberOfEntities();
      }
      return E_FAIL;
    }

  private:
    int _identifier = 0;
  };

  VyrTestHandPart shell("2D");
  SquareAndTriangle(shell);
  Request request(shell, 3);
  request.solid->SetParameter("Mesh", "LengthToThicknessRatio", 10.0);
  request.solid->SetParameter("Mesh", "ConstantInflationDirection", 1);
  PlyMesher mesher;
  EXPECT_EQ(mesher.Mesh(request.solid), S_OK);
  EXPECT_EQ(mesher.groupCalls, 1);
  EXPECT_EQ(mesher.solidsOfPly, 2);
  EXPECT_EQ(request.Solids(), (std::map<std::string, int>{{"HE8", 1}, {"WE6", 1}}));
}

// A ply that ends inside the laminate: the host reads the drop-off solids beside its end as one set of
// its own elements, apart from every ply's solids, and together they are all the solids it gets.
TEST(CompositeHexMesher, TheHostGetsTheDropOffSolidsApartFromThePlies)
{
  constexpr int kColumns = 8;
  constexpr int kPlyEnd = 3;  // the ended ply covers x in [0, 3]
  class DropOffMesher : public Mesher
  {
  public:
    DropOffMesher() : Mesher(1.8) {}
    std::set<const VyrQelElement*> dropOffs;
    std::set<const VyrQelElement*> plySolids;
    int handed = 0;  // drop-off entities handed over, counted with repeats

  protected:
    HRESULT BuildThicknessData(VyrIQelMeshPart* part, VyrQelListOfMeshPart* supports,
                               VyrQelCHMManager* manager, VyrQelHashITab* filter) override
    {
      auto stacking = std::make_unique<VyrQelCHMStackingMgr>();
      VYR_TRY(stacking->CreatePly("base", &_identifiers[0], 1.0, 0, 0));
      VYR_TRY(stacking->CreatePly("ended", &_identifiers[1], 0.3, 0, 0));
      VYR_TRY(stacking->CreatePly("cover", &_identifiers[2], 0.5, 0, 0));
      const int all[] = {0, 1, 2};
      const int beyond[] = {0, 2};
      const double up[] = {0.0, 0.0, 1.0};
      int column = 0;
      for (VyrIQelMeshPart* shell : *supports)
        for (VyrQelElement* element : VyrQelMeshPartElementIter(shell))
        {
          const bool covered = column++ < kPlyEnd;
          VYR_TRY(stacking->CreateElemStack(element, covered ? all : beyond, covered ? 3 : 2, up, 0));
        }
      stacking->SetHasBottomStacks(1);
      manager->SetStackingMgr(std::move(stacking));
      return Mesher::BuildThicknessData(part, supports, manager, filter);
    }
    HRESULT BuildElemGroups(VyrIQelMeshPart*, VyrQelCHMManager* manager) override
    {
      VyrQelListOfFEEntities list;
      VYR_TRY(manager->GetDropOffElemList(list));
      for (const VyrQelFEEntities* set : list)
        for (int i = 0; i < set->GetNumberOfEntities(); ++i)
        {
          dropOffs.insert(set->GetElements()[i]);
          ++handed;
        }
      for (int ply = 0; ply < manager->GetNumOfPlies(); ++ply)
      {
        VyrQelListOfFEEntities solids;
        VyrUnicodeString name;
        VYR_TRY(manager->GetPlyModelData(ply, solids, name));
        for (const VyrQelFEEntities* set : solids)
          for (int i = 0; i < set->GetNumberOfEntities(); ++i)
            plySolids.insert(set->GetElements()[i]);
      }
      return S_OK;
    }

  private:
    std::array<int, 3> _identifiers{};
  };

  VyrTestHandPart shell("2D");
  for (int x = 0; x <= kColumns; ++x)
    shell.Nodes({{double(x), 0, 0}, {double(x), 1, 0}});
  for (int x = 0; x < kColumns; ++x)
    shell.Element("QD4", {2 * x, 2 * x + 2, 2 * x + 3, 2 * x + 1});
  Request request(shell, 3);
  request.solid->SetParameter("Mesh", "LengthToThicknessRatio", 10.0);
  request.solid->SetParameter("Mesh", "ConstantInflationDirection", 1);
  DropOffMesher mesher;
  ASSERT_EQ(mesher.Mesh(request.solid), S_OK);

  // The zone is ten times the ended ply's 0.3 long: the column at its end and the two lifted beyond.
  EXPECT_EQ(mesher.handed, 3);
  EXPECT_EQ(mesher.dropOffs.size(), 3u);
  EXPECT_EQ(mesher.plySolids.size(), static_cast<std::size_t>(2 * kColumns + kPlyEnd));
  std::set<const VyrQelElement*> all;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(request.solid))
    all.insert(element);
  std::set<const VyrQelElement*> handedOver = mesher.plySolids;
  handedOver.insert(mesher.dropOffs.begin(), mesher.dropOffs.end());
  EXPECT_EQ(handedOver.size(), mesher.plySolids.size() + mesher.dropOffs.size());  // no solid in both
  EXPECT_EQ(handedOver, all);
  for (const VyrQelElement* dropOff : mesher.dropOffs)
    EXPECT_EQ(std::string(dropOff->GetConnectivity()->GetName()), "HE8");
}
