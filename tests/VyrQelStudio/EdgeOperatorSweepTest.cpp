// The swap and the split-and-merge of an edge applied at every edge of small meshes on the flat
// plate: after each change the studio is sound, the nodes stay on the plate, no element is folded
// and the frozen objects are as they were; undoing the whole sweep gives the mesh back.
#include "VyrQelMementoServices.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStSwap.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

namespace
{
std::array<double, 3> At(VyrQelStNode* node)
{
  std::array<double, 3> xyz{};
  node->GetCoordinates(xyz.data());
  return xyz;
}

struct Snapshot
{
  std::map<unsigned int, std::array<double, 3>> positions;
  std::vector<std::vector<unsigned int>> faces;
  int edges = 0;
  bool operator==(const Snapshot& other) const
  {
    return positions == other.positions && faces == other.faces && edges == other.edges;
  }
};

// The nodes of every face, by tag, each face from its smallest tag on, sorted.
Snapshot Take(VyrQelExtIStPartition* partition)
{
  Snapshot snapshot;
  for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
    snapshot.positions[object->GetInternalTag()] = At(static_cast<VyrQelStNode*>(object));
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
  {
    VyrQelStListOfObjects nodes(4);
    face->GetComposition(nodes);
    std::vector<unsigned int> tags;
    for (VyrQelStObject* node : nodes)
      tags.push_back(node->GetInternalTag());
    std::size_t low = 0;
    for (std::size_t i = 1; i < tags.size(); ++i)
      if (tags[i] < tags[low])
        low = i;
    std::vector<unsigned int> turned(tags.begin() + static_cast<std::ptrdiff_t>(low), tags.end());
    turned.insert(turned.end(), tags.begin(), tags.begin() + static_cast<std::ptrdiff_t>(low));
    snapshot.faces.push_back(turned);
  }
  std::sort(snapshot.faces.begin(), snapshot.faces.end());
  snapshot.edges = partition->GetNumberOf(VyrQelStTypeEdge);
  return snapshot;
}

// A 4 by 3 grid of squares of side 10 on the plate, its outer nodes frozen. `pattern` 0 cuts every
// square into two triangles (along alternating diagonals), 1 cuts the squares of the even columns
// only, so that triangles meet quadrangles and quadrangles meet quadrangles. The triangle of the
// lower left square is frozen.
struct Mesh
{
  explicit Mesh(int pattern)
  {
    constexpr int nx = 4;
    constexpr int ny = 3;
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i)
        nodes.push_back(flat.Node(20.0 + 10.0 * i, 10.0 + 10.0 * j));
    const auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (nx + 1) + i)]; };
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i)
      {
        const bool cut = pattern == 0 || i % 2 == 0;
        if (!cut)
        {
          flat.Face({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
        }
        else if ((i + j) % 2 == 0)
        {
          VyrQelStFace* lower = flat.Face({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
          flat.Face({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
          if (i == 0 && j == 0)
            frozenFace = lower;
        }
        else
        {
          flat.Face({at(i, j), at(i + 1, j), at(i, j + 1)});
          flat.Face({at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
        }
      }
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i)
        if (i == 0 || j == 0 || i == nx || j == ny)
          at(i, j)->Freeze(0);
    if (frozenFace)
      frozenFace->Freeze(0);
  }

  void Check(bool frozenKept)
  {
    ExpectStudioSound(*flat.test.studio);
    EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
    EXPECT_LT(VyrTestLargestHeight(flat.face), 1e-6);
    if (!frozenFace || !frozenKept)
      return;
    bool found = false;
    for (VyrQelStObject* face = flat.face->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
      found = found || face == frozenFace;
    EXPECT_TRUE(found) << "the frozen face went";
    EXPECT_TRUE(frozenFace->IsFrozen());
  }

  VyrTestFlatStudio flat;
  std::vector<VyrQelStNode*> nodes;
  VyrQelStFace* frozenFace = nullptr;
};

// Every edge of the mesh by its two nodes, so that edges made again by swaps are found.
std::vector<std::pair<VyrQelStObject*, VyrQelStObject*>> EdgeEnds(VyrQelExtIStPartition* partition)
{
  std::vector<std::pair<VyrQelStObject*, VyrQelStObject*>> ends;
  for (VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
    ends.emplace_back(static_cast<VyrQelStEdge*>(edge)->GetStartNode(), static_cast<VyrQelStEdge*>(edge)->GetEndNode());
  return ends;
}
}  // namespace

TEST(EdgeOperatorSweep, SwapsAtEveryEdgeOfTriangleAndMixedMeshesAreSoundAndUndone)
{
  struct Case
  {
    int pattern;
    VyrQelStOperatorMode mode;
  };
  for (const Case& one : {Case{0, VyrQelStOperatorModeOptimization}, Case{1, VyrQelStOperatorModeOptimization},
                          Case{1, VyrQelStOperatorModeEdition}})
  {
    SCOPED_TRACE(one.pattern * 10 + static_cast<int>(one.mode));
    Mesh mesh(one.pattern);
    ASSERT_TRUE(mesh.flat.IsReady());
    VyrQelMementoServices::ClearHistory();
    const Snapshot start = Take(mesh.flat.face);
    ASSERT_EQ(mesh.flat.test.studio->ActivateUndo(), S_OK);
    ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);

    VyrQelStSwap swap(mesh.flat.test.studio, one.mode);
    int executed = 0;
    int polygons[7] = {0, 0, 0, 0, 0, 0, 0};
    for (auto [first, second] : EdgeEnds(mesh.flat.face))
    {
      VyrQelStObject* ends[2] = {first, second};
      VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr);
      if (!edge)
        continue;
      swap.SetObject(edge);
      if (swap.TopologicalStatus() < VyrQelStOpTopologicallyValid)
        continue;
      // Every combination in turn: for the larger polygons each polygon node imposed as the
      // swaper. The orientation check refuses every combination that would fold an element.
      const VyrQelStSwap::OpInfos polygon = swap.GetInfos();
      const int nbPolygon = polygon._NbPolygonNodes;
      bool turned = false;
      for (int k = 0; k < (nbPolygon == 4 ? 1 : nbPolygon) && !turned; ++k)
      {
        swap.SetObject(edge);
        if (nbPolygon != 4)
          swap.SetSwaper(polygon._Polygon[k]);
        if (swap.GeometricalStatus() != VyrQelStOpValid)
          continue;
        int done = 0;
        ASSERT_EQ(swap.Execute(done, nullptr), S_OK);
        ASSERT_EQ(done, 1);
        ASSERT_NE(swap.GetInfos()._NewEdge, nullptr);
        EXPECT_EQ(VyrQelStEdge::Find(2, ends, nullptr), nullptr) << "the old diagonal stayed";
        turned = true;
      }
      if (!turned)
        continue;
      ++executed;
      ++polygons[nbPolygon];
      mesh.Check(one.mode == VyrQelStOperatorModeOptimization);
    }
    EXPECT_GE(executed, 1);
    // In the mixed mesh the pairs of a triangle and a quadrangle and the pairs of quadrangles
    // are turned too.
    if (one.pattern == 1)
    {
      EXPECT_GE(polygons[5], 1);
      EXPECT_GE(polygons[6], 1);
    }

    ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
    EXPECT_FALSE(Take(mesh.flat.face) == start);
    ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
    EXPECT_TRUE(Take(mesh.flat.face) == start);
    ExpectStudioSound(*mesh.flat.test.studio);
    mesh.flat.test.studio->UnActivateUndo();
    VyrQelMementoServices::ClearHistory();
  }
}

TEST(EdgeOperatorSweep, SplitAndMergeAtEveryEdgeOfTriangleAndMixedMeshesIsSoundAndUndone)
{
  for (int pattern : {0, 1})
  {
    SCOPED_TRACE(pattern);
    Mesh mesh(pattern);
    ASSERT_TRUE(mesh.flat.IsReady());
    VyrQelMementoServices::ClearHistory();
    const Snapshot start = Take(mesh.flat.face);
    const int nodesBefore = mesh.flat.face->GetNumberOf(VyrQelStTypeNode);
    ASSERT_EQ(mesh.flat.test.studio->ActivateUndo(), S_OK);
    ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);

    int split = 0;
    int refused = 0;
    for (auto [first, second] : EdgeEnds(mesh.flat.face))
    {
      VyrQelStObject* ends[2] = {first, second};
      VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr);
      if (!edge)
        continue;
      const int faces = mesh.flat.face->GetNumberOf(VyrQelStTypeFace);
      VyrQelStNode* middle = VyrQelStSplitEdge::SplitAndMerge(
          mesh.flat.test.studio, edge, static_cast<VyrQelStNode*>(first), VyrQelStOperatorModeOptimization);
      if (!middle)
      {
        // A refused split leaves the faces as they were.
        EXPECT_EQ(mesh.flat.face->GetNumberOf(VyrQelStTypeFace), faces);
        EXPECT_NE(VyrQelStEdge::Find(2, ends, nullptr), nullptr);
        ++refused;
        continue;
      }
      ++split;
      EXPECT_EQ(VyrQelStEdge::Find(2, ends, nullptr), nullptr) << "the split edge stayed";
      mesh.Check(true);
    }
    EXPECT_GE(split, 1);
    // The edges of the frozen triangle are refused at least.
    EXPECT_GE(refused, 3);
    EXPECT_EQ(mesh.flat.face->GetNumberOf(VyrQelStTypeNode), nodesBefore + split);

    ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
    ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
    EXPECT_TRUE(Take(mesh.flat.face) == start);
    ExpectStudioSound(*mesh.flat.test.studio);
    mesh.flat.test.studio->UnActivateUndo();
    VyrQelMementoServices::ClearHistory();
  }
}
