// The laminate of the composite hex mesher: its plies and stacks, the relations derived from them,
// the links to a studio and the removal of drop-off solids.
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrQelCHMElemStack.h"
#include "VyrQelCHMManager.h"
#include "VyrQelCHMPlyData.h"
#include "VyrQelCHMStackingMgr.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelStFace.h"
#include "VyrQelStObject.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrTestDevLog.h"
#include "VyrTestHandPart.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr double kUp[3] = {0.0, 0.0, 1.0};

// Plies A, B, C with identifiers of their own, of one draping orientation each.
struct Laminate
{
  explicit Laminate(std::vector<std::uint8_t> orientations = {0, 0, 0})
  {
    for (std::size_t i = 0; i < orientations.size(); ++i)
      EXPECT_EQ(
          stacking.CreatePly(std::string(1, static_cast<char>('A' + i)), &ids[i], 0.5, orientations[i], 0),
          S_OK);
  }
  // A stack of plies on a shell element; the element is only compared.
  void Stack(std::vector<int> plies, std::uint8_t top = 0)
  {
    EXPECT_EQ(
        stacking.CreateElemStack(reinterpret_cast<VyrQelElement*>(&ids[8 + stacking.GetNumElemStacks()]),
                                 plies.data(), static_cast<int>(plies.size()), kUp, top),
        S_OK);
  }
  std::vector<std::string> Names(const std::vector<VyrQelCHMPlyData*>& plies) const
  {
    std::vector<std::string> names;
    for (const VyrQelCHMPlyData* ply : plies)
      names.push_back(ply ? ply->GetName().Str() : "-");
    return names;
  }

  int ids[32] = {};
  VyrQelCHMStackingMgr stacking;
};

using Names = std::vector<std::string>;
}  // namespace

TEST(StackingManager, FillsAndFindsItsPliesAndStacks)
{
  Laminate laminate({0, 1, 0});
  VyrQelCHMStackingMgr& stacking = laminate.stacking;
  EXPECT_EQ(stacking.CreatePly("D", nullptr, 1.0, 0, 1), E_INVALIDARG);
  EXPECT_EQ(stacking.GetNumOfPlies(), 3);
  EXPECT_TRUE(stacking.HasTopStacks());
  EXPECT_TRUE(stacking.HasBottomStacks());
  EXPECT_FALSE(stacking.HasCore());
  EXPECT_EQ(stacking.GetPlyIndex("B"), 1);
  EXPECT_EQ(stacking.GetPlyIndex(&laminate.ids[2]), 2);
  EXPECT_EQ(stacking.GetPlyIndex("Z"), -1);
  EXPECT_EQ(stacking.GetPlyIndex(&laminate.ids[5]), -1);
  EXPECT_EQ(stacking.GetPly("C"), stacking.GetPly(2));
  EXPECT_EQ(stacking.GetPly(3), nullptr);
  EXPECT_EQ(stacking.GetPly(-1), nullptr);
  EXPECT_EQ(stacking.GetPlyDrapingOrientation(1), 1);
  EXPECT_EQ(stacking.GetPlyDrapingOrientation(-1), 0);

  const int plies[] = {0, 1};
  auto* element = reinterpret_cast<VyrQelElement*>(&laminate.ids[9]);
  EXPECT_EQ(stacking.CreateElemStack(nullptr, plies, 2, kUp, 0), E_INVALIDARG);
  EXPECT_EQ(stacking.CreateElemStack(element, nullptr, 2, kUp, 0), E_INVALIDARG);
  EXPECT_EQ(stacking.CreateElemStack(element, plies, 2, nullptr, 0), E_INVALIDARG);
  laminate.Stack({0, 1});
  laminate.Stack({2}, /*top=*/1);
  EXPECT_EQ(stacking.GetNumElemStacks(), 2);
  EXPECT_EQ(stacking.GetNumBottomElemStacks(), 1);
  EXPECT_EQ(stacking.GetNumTopElemStacks(), 1);
  const VyrQelCHMElemStack* stack = stacking.GetStack(0);
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(std::vector<int>(stack->GetPlyIndices().begin(), stack->GetPlyIndices().end()),
            (std::vector<int>{0, 1}));
  EXPECT_EQ(stack->GetDirection().GetZ(), 1.0);
  EXPECT_EQ(stacking.GetStack(2), nullptr);
  EXPECT_EQ(stacking.GetStack(-1), nullptr);

  const Laminate core;
  EXPECT_FALSE(core.stacking.HasCore());
  VyrQelCHMStackingMgr withCore;
  int id = 0;
  withCore.CreatePly("core", &id, 4.0, 0, 1);
  EXPECT_TRUE(withCore.HasCore());
}

TEST(StackingManager, DerivesActivePliesDependenciesAndSides)
{
  {
    // Every ply of one orientation goes to its side, in ply order, whatever the stacks say.
    Laminate laminate;
    laminate.Stack({2, 0});
    laminate.Stack({1}, /*top=*/1);
    laminate.stacking.SetActivePlies();
    laminate.stacking.BuildPlyDependencies();
    EXPECT_EQ(laminate.stacking.IdentifyTopBottomPlies(), S_OK);
    EXPECT_EQ(laminate.Names(laminate.stacking.GetBottomPlies()), (Names{"A", "B", "C"}));
    EXPECT_TRUE(laminate.stacking.GetTopPlies().empty());
    EXPECT_EQ(laminate.Names(laminate.stacking.GetPly(0)->GetDependencies()), (Names{"C"}));
  }
  {
    // Both orientations: a ply belongs to the side of the first stack naming it. Ply B lies directly
    // on A in two stacks and depends on A once; a stack whose first index is out of range gives
    // nothing; C, named by no valid index, is inactive.
    Laminate laminate({0, 1, 0});
    laminate.Stack({1, 0}, /*top=*/1);
    laminate.Stack({0, 1});
    laminate.Stack({0, 1});
    laminate.Stack({7, 2});
    laminate.stacking.SetActivePlies();
    laminate.stacking.BuildPlyDependencies();
    EXPECT_EQ(laminate.stacking.IdentifyTopBottomPlies(), S_OK);
    EXPECT_EQ(laminate.Names(laminate.stacking.GetTopPlies()), (Names{"B", "A"}));
    EXPECT_EQ(laminate.Names(laminate.stacking.GetBottomPlies()), (Names{"-", "C"}));
    EXPECT_EQ(laminate.Names(laminate.stacking.GetPly(1)->GetDependencies()), (Names{"A"}));
    EXPECT_EQ(laminate.Names(laminate.stacking.GetPly(0)->GetDependencies()), (Names{"B"}));
    EXPECT_TRUE(laminate.stacking.GetPly(2)->GetDependencies().empty());
    EXPECT_TRUE(laminate.stacking.GetPly(0)->IsActive());
    EXPECT_TRUE(laminate.stacking.GetPly(2)->IsActive());  // the stack {7, 2} names it after the bad index
  }
  {
    // A side flag that the host sets to any non-zero value is set: with both sides set, a ply goes
    // to the side of its stack.
    Laminate laminate;
    laminate.Stack({0});
    laminate.Stack({1}, /*top=*/1);
    laminate.stacking.SetHasTopStacks(2);
    EXPECT_EQ(laminate.stacking.IdentifyTopBottomPlies(), S_OK);
    EXPECT_EQ(laminate.Names(laminate.stacking.GetTopPlies()), (Names{"B"}));
    EXPECT_EQ(laminate.Names(laminate.stacking.GetBottomPlies()), (Names{"A"}));
  }
  {
    Laminate laminate;
    laminate.Stack({0});
    laminate.stacking.SetActivePlies();
    EXPECT_TRUE(laminate.stacking.GetPly(0)->IsActive());
    EXPECT_FALSE(laminate.stacking.GetPly(1)->IsActive());
    EXPECT_FALSE(laminate.stacking.GetPly(2)->IsActive());
  }
  {
    // The walk stops at the index that activates the last ply: the bad index before it is reported,
    // the one after it, in the same stack, is never read.
    Laminate laminate;
    laminate.Stack({7, 0});
    laminate.Stack({1, 2, 9});
    const VyrTestDevLogCapture log;
    laminate.stacking.SetActivePlies();
    EXPECT_EQ(log.Count("Invalid argument"), 1) << log.Text();
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(laminate.stacking.GetPly(i)->IsActive());
  }
}

namespace
{
// Three unit squares in a row on z = 0, meshed as one solid layer of thickness 2 by a manager.
struct ThreeSolids
{
  ThreeSolids()
  {
    shell.Nodes({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}});
    for (int i = 0; i < 3; ++i)
      shell.Element("QD4", {i, i + 1, i + 5, i + 4});
    shell.manager->CreateMeshPart("solid", "3D", nullptr, solid);
    solid->SetParameter("Mesh", "ElementOrder", 1);
    solid->SetParameter("Mesh", "LayerMode", 1);
    supports.Append(shell.part);
    manager = std::make_unique<VyrQelCHMManager>(solid, &supports);
  }
  ~ThreeSolids()
  {
    manager.reset();
    solid->Release();
  }
  HRESULT Generate()
  {
    VYR_TRY(manager->Initialize(nullptr));
    const double thicknesses[] = {2.0, 2.0, 2.0};
    const double ratios[] = {0.0, 0.0, 0.0};
    VYR_TRY(manager->SetThicknessFromElements(3, shell.elements.data(), thicknesses, ratios, 0.0));
    return manager->GenerateMesh(nullptr);
  }
  // The solids of the studio's volume partition, in their order.
  std::vector<VyrQelStObject*> Solids() const
  {
    std::vector<VyrQelStObject*> found;
    for (VyrIQelStPartition* p = manager->GetStudio()->GetFirstPartition(); p; p = p->GetNext())
      if (p->GetDimension() == 3)
        for (VyrQelStObject* r = static_cast<VyrQelExtIStPartition*>(p)->GetFirst(3); r; r = r->GetNext())
          found.push_back(r);
    return found;
  }

  VyrTestHandPart shell{"2D"};
  VyrIQelMeshPart* solid = nullptr;
  VyrQelListOfMeshPart supports;
  std::unique_ptr<VyrQelCHMManager> manager;
};
}  // namespace

TEST(StackingManager, LinksItsStacksToTheStudioFaces)
{
  ThreeSolids three;
  ASSERT_EQ(three.manager->Initialize(nullptr), S_OK);
  VyrQelStudioOfMesh* studio = three.manager->GetStudio();
  VyrQelCHMStackingMgr stacking;
  int id = 0;
  stacking.CreatePly("A", &id, 1.0, 0, 0);
  const int plies[] = {0};
  for (VyrQelElement* element : three.shell.elements)
    stacking.CreateElemStack(element, plies, 1, kUp, 0);
  EXPECT_EQ(stacking.SetStudioFaces(nullptr), E_INVALIDARG);
  ASSERT_EQ(stacking.SetStudioFaces(studio), S_OK);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(static_cast<VyrQelStObject*>(stacking.GetStack(i)->GetFace()),
              studio->FindElement(three.shell.elements[static_cast<std::size_t>(i)]));
  VyrQelHashPTab active;
  EXPECT_EQ(stacking.GetActiveQelElements(active), S_OK);
  EXPECT_EQ(active.Size(), 3);

  // An element that is not in the studio has no face: the stacks before it keep theirs.
  VyrTestHandPart other("2D");
  other.Nodes({{0, 0, 5}, {1, 0, 5}, {1, 1, 5}});
  VyrQelCHMStackingMgr stray;
  stray.CreatePly("A", &id, 1.0, 0, 0);
  stray.CreateElemStack(three.shell.elements[0], plies, 1, kUp, 0);
  stray.CreateElemStack(other.Element("TR3", {0, 1, 2}), plies, 1, kUp, 0);
  EXPECT_EQ(stray.SetStudioFaces(studio), E_FAIL);
  EXPECT_NE(stray.GetStack(0)->GetFace(), nullptr);
  EXPECT_EQ(stray.GetStack(1)->GetFace(), nullptr);
}

// A stack on an element that the studio holds as an edge, not a face, fails: the face before it stays.
TEST(StackingManager, RefusesAStackWhoseElementIsNoStudioFace)
{
  VyrTestHandPart shell("2D");
  shell.Nodes({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  VyrQelElement* square = shell.Element("QD4", {0, 1, 2, 3});
  VyrQelElement* bar = shell.Element("BAR", {0, 1});
  VyrIQelMeshPart* solid = nullptr;
  shell.manager->CreateMeshPart("solid", "3D", nullptr, solid);
  solid->SetParameter("Mesh", "ElementOrder", 1);
  VyrQelListOfMeshPart supports;
  supports.Append(shell.part);
  {
    VyrQelCHMManager manager(solid, &supports);
    ASSERT_EQ(manager.Initialize(nullptr), S_OK);
    VyrQelStudioOfMesh* studio = manager.GetStudio();
    const VyrQelStObject* object = studio->FindElement(bar);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->GetType(), 2);
    VyrQelCHMStackingMgr stacking;
    int id = 0;
    stacking.CreatePly("A", &id, 1.0, 0, 0);
    const int plies[] = {0};
    stacking.CreateElemStack(square, plies, 1, kUp, 0);
    stacking.CreateElemStack(bar, plies, 1, kUp, 0);
    EXPECT_EQ(stacking.SetStudioFaces(studio), E_FAIL);
    EXPECT_NE(stacking.GetStack(0)->GetFace(), nullptr);
    EXPECT_EQ(stacking.GetStack(1)->GetFace(), nullptr);
  }
  solid->Release();
}

TEST(StackingManager, RemovesTheFirstLayerDropOffSolidsOnly)
{
  ThreeSolids three;
  ASSERT_EQ(three.Generate(), S_OK);
  std::vector<VyrQelStObject*> solids = three.Solids();
  ASSERT_EQ(solids.size(), 3u);

  VyrQelCHMStackingMgr stacking;
  stacking.InitializeDropOffSolidElements(3);
  EXPECT_EQ(stacking.RemoveExteriorDropOffElements(), S_OK);  // nothing recorded: nothing happens
  for (VyrQelStObject* solid : solids)
    EXPECT_EQ(stacking.AppendDropOffElement(solid), S_OK);
  EXPECT_EQ(stacking.AppendDropOffElement(solids[0]), S_OK);  // once only
  EXPECT_EQ(stacking.RemoveExteriorDropOffElements(), S_OK);  // no first-layer solid
  EXPECT_EQ(three.Solids().size(), 3u);

  // The neighbour of a removed layer that is a drop-off solid is reported.
  VyrQelHashPTab layer;
  layer.Insert(solids[0]);
  VyrQelHashPTab next;
  ASSERT_EQ(stacking.RemoveExteriorLayerDropOffElements(layer, next), S_OK);
  EXPECT_EQ(next.Size(), 1);
  EXPECT_TRUE(next.IsIn(solids[1]));
  EXPECT_EQ(three.Solids(), (std::vector<VyrQelStObject*>{solids[1], solids[2]}));
  EXPECT_EQ(stacking.GetDropOffElements().Size(), 2);

  EXPECT_EQ(stacking.AppendFirstLayerDropOffElement(solids[2]), S_OK);
  ASSERT_EQ(stacking.RemoveExteriorDropOffElements(), S_OK);
  EXPECT_EQ(three.Solids(), (std::vector<VyrQelStObject*>{solids[1]}));
  EXPECT_EQ(stacking.GetDropOffElements().Size(), 1);
  EXPECT_TRUE(stacking.IsDropOffElement(solids[1]));
  EXPECT_TRUE(stacking.GetFirstLayerDropOffElements().IsEmpty());
}
