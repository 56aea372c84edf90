// The local operators applied at every place of small meshes on the flat plate: after each change
// the studio is sound, the nodes stay on the plate, no element is folded and the frozen boundary
// has not moved; undoing the whole sweep gives the mesh back.
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMementoServices.h"
#include "VyrQelStAnalyseElements.h"
#include "VyrQelStCombine.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMerge.h"
#include "VyrQelStMoveTriangle.h"
#include "VyrQelStNode.h"
#include "VyrQelStSplit.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStStack.h"
#include "VyrQelTessCurve.h"
#include "VyrRawColl.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace
{
const VyrQelStQualityFilter kBad{VyrQelStQualityFilter::Bad, 1.0};

// Collapses the free edge between two line nodes under its triangle, with the one-edge form of the
// free-edge condensation on bad elements, smoothing or not, the regularity checked or not.
HRESULT CollapseFreeEdge(VyrTestFlatStudio& flat, VyrQelStNode* from, VyrQelStNode* to, int smoothing,
                         unsigned char regularity, int& attempted, int& executed)
{
  VyrQelStObject* ends[2] = {from, to};
  auto* edge = static_cast<VyrQelStEdge*>(VyrQelStEdge::Find(2, ends, nullptr));
  if (!edge)
    return E_FAIL;
  VyrQelStCondensation condensation(flat.test.studio, VyrQelStOperatorModeOptimization);
  VyrQelStObject* next = nullptr;
  return VyrQelStCondensation::CondenseTrianglesFE(edge, next, &condensation, attempted, executed, &kBad, smoothing,
                                                   nullptr, regularity);
}

std::array<double, 3> At(VyrQelStNode* node)
{
  std::array<double, 3> xyz{};
  node->GetCoordinates(xyz.data());
  return xyz;
}

struct Snapshot
{
  std::map<unsigned int, std::array<double, 3>> positions;
  int nodes = 0;
  int edges = 0;
  int faces = 0;
  bool operator==(const Snapshot& other) const
  {
    return positions == other.positions && nodes == other.nodes && edges == other.edges && faces == other.faces;
  }
};

Snapshot Take(VyrQelExtIStPartition* partition)
{
  Snapshot snapshot;
  for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
    snapshot.positions[object->GetInternalTag()] = At(static_cast<VyrQelStNode*>(object));
  snapshot.nodes = partition->GetNumberOf(VyrQelStTypeNode);
  snapshot.edges = partition->GetNumberOf(VyrQelStTypeEdge);
  snapshot.faces = partition->GetNumberOf(VyrQelStTypeFace);
  return snapshot;
}

// A 4 by 3 grid of squares of side 10 on the plate; with `split`, the squares of the even
// columns are cut into two triangles along a diagonal. The outer nodes are frozen.
struct Sweep
{
  explicit Sweep(bool split)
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
        if (split && i % 2 == 0)
        {
          flat.Face({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
          flat.Face({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
        else
        {
          flat.Face({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
        }
      }
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i)
        if (i == 0 || j == 0 || i == nx || j == ny)
        {
          at(i, j)->Freeze(0);
          frozen.push_back(at(i, j));
          frozenAt.push_back(At(at(i, j)));
        }
  }

  // Runs `edit` inside one undo step, then checks that undo restores the mesh as it was.
  void RunAndUndo(const std::function<void()>& edit)
  {
    VyrQelMementoServices::ClearHistory();
    const Snapshot start = Take(flat.face);
    ASSERT_EQ(flat.test.studio->ActivateUndo(), S_OK);
    ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
    edit();
    ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
    for (std::size_t k = 0; k < frozen.size(); ++k)
    {
      EXPECT_EQ(At(frozen[k]), frozenAt[k]);
      EXPECT_TRUE(frozen[k]->IsFrozen());
    }
    EXPECT_FALSE(Take(flat.face) == start) << "the sweep changed nothing";
    ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
    EXPECT_TRUE(Take(flat.face) == start);
    Check();
    flat.test.studio->UnActivateUndo();
    VyrQelMementoServices::ClearHistory();
  }

  void Check()
  {
    ExpectStudioSound(*flat.test.studio);
    EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
    EXPECT_LT(VyrTestLargestHeight(flat.face), 1e-6);
  }

  VyrTestFlatStudio flat;
  std::vector<VyrQelStNode*> nodes;
  std::vector<VyrQelStNode*> frozen;
  std::vector<std::array<double, 3>> frozenAt;
};

// A straight line along y = 10 from x = 10 to 60 and a face partition of its own that the line
// bounds; `Add` puts an exportable face with the plate's normal on it.
struct LineBoundFace
{
  explicit LineBoundFace(VyrTestFlatStudio& on) : flat(on)
  {
    line = flat.test.AddLinePartition(7);
    const double ends[6] = {10.0, 10.0, 0.0, 60.0, 10.0, 0.0};
    auto* curve = new VyrQelTessCurve(2, ends, 1, nullptr);
    line->SetGeometry(curve);
    curve->Release();
    face = flat.test.AddFacePartition(8, line);
  }

  void Add(std::vector<VyrQelStNode*> nodes)
  {
    if (!flat.NormalIsUp())
      std::reverse(nodes.begin(), nodes.end());
    flat.test.AddFace(face, nodes)->Exportable(1);
  }

  VyrTestFlatStudio& flat;
  VyrQelExtIStPartition1D* line = nullptr;
  VyrQelExtIStPartition2D* face = nullptr;
};
}  // namespace

TEST(LocalOperatorSweep, MergeAtEveryEdge)
{
  Sweep sweep(true);
  ASSERT_TRUE(sweep.flat.IsReady());
  int executed = 0;
  sweep.RunAndUndo([&] {
    VyrQelStMerge merge(sweep.flat.test.studio, VyrQelStOperatorModeOptimization);
    VyrQelStObject* next = nullptr;
    for (VyrQelStObject* edge = sweep.flat.face->GetFirst(VyrQelStTypeEdge); edge; edge = next)
    {
      next = edge->GetNext();  // a merge removes its own edge only
      merge.SetObject(static_cast<VyrQelStEdge*>(edge));
      if (merge.GeometricalStatus(0, 1, 1, &kBad, 0) != VyrQelStOpValid)
        continue;
      int count = 0;
      ASSERT_EQ(merge.Execute(count, nullptr), S_OK);
      executed += count;
      sweep.Check();
    }
  });
  // Every split square becomes a square again.
  EXPECT_EQ(executed, 6);
}

TEST(LocalOperatorSweep, CondensationAtEveryInnerEdge)
{
  Sweep sweep(false);
  ASSERT_TRUE(sweep.flat.IsReady());
  int executed = 0;
  sweep.RunAndUndo([&] {
    VyrQelStCondensation condensation(sweep.flat.test.studio, VyrQelStOperatorModeOptimization);
    VyrQelStObject* next = nullptr;
    for (VyrQelStObject* edge = sweep.flat.face->GetFirst(VyrQelStTypeEdge); edge; edge = next)
    {
      next = edge->GetNext();
      auto* end0 = static_cast<VyrQelStEdge*>(edge)->GetStartNode();
      auto* end1 = static_cast<VyrQelStEdge*>(edge)->GetEndNode();
      for (auto [removed, kept] : {std::make_pair(end0, end1), std::make_pair(end1, end0)})
      {
        condensation.SetNodes(removed, kept);
        if (condensation.GeometricalStatus(0, 1, 1, &kBad, 0) != VyrQelStOpValid)
          continue;
        while (next && condensation.WillBeDeleted(next))
          next = next->GetNext();
        int count = 0;
        ASSERT_EQ(condensation.Execute(count, nullptr), S_OK);
        executed += count;
        sweep.Check();
        break;
      }
    }
  });
  EXPECT_GE(executed, 1);
}

TEST(LocalOperatorSweep, CombineAndMoveTriangleBatches)
{
  Sweep sweep(true);
  ASSERT_TRUE(sweep.flat.IsReady());
  sweep.RunAndUndo([&] {
    int attempted = 0;
    int executed = 0;
    ASSERT_TRUE(SUCCEEDED(VyrQelStMoveTriangle::MoveTriangles(sweep.flat.face, attempted, executed, &kBad, 1)));
    sweep.Check();
    int combined = 0;
    ASSERT_TRUE(SUCCEEDED(VyrQelStCombine::Combines(sweep.flat.face, attempted, combined, &kBad, 0, nullptr, 0)));
    sweep.Check();
    // Neither may remove a frozen node; combining changes the mesh where a quadrangle meets two
    // triangles, which the split columns offer.
    EXPECT_GE(executed + combined, 1);
  });
}

TEST(LocalOperatorSweep, SplitEdgeAtEveryEdgeInBothModes)
{
  for (std::uint32_t mode : {VyrQelStSplitEdge::TriangleSplit, VyrQelStSplitEdge::QuadSplit})
  {
    SCOPED_TRACE(mode);
    Sweep sweep(true);
    ASSERT_TRUE(sweep.flat.IsReady());
    // One face of the mixed mesh is frozen: none of its edges may be split when optimising.
    VyrQelStObject* frozenFace = sweep.flat.face->GetFirst(VyrQelStTypeFace);
    frozenFace->Freeze(0);
    std::vector<VyrQelStObject*> edges;
    for (VyrQelStObject* edge = sweep.flat.face->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
      edges.push_back(edge);
    int executed = 0;
    int refused = 0;
    sweep.RunAndUndo([&] {
      VyrQelStSplitEdge split(sweep.flat.test.studio, VyrQelStOperatorModeOptimization);
      // Without neighbours a split removes its own edge only, so the other edges stay valid.
      for (VyrQelStObject* edge : edges)
      {
        split.SetObject(static_cast<VyrQelStEdge*>(edge), nullptr);
        split.SplitMode = mode;
        if (split.GeometricalStatus(0, 1, 0, nullptr, 0) != VyrQelStOpValid)
        {
          ++refused;
          EXPECT_TRUE(frozenFace->IsAFather(edge));
          continue;
        }
        ASSERT_EQ(split.Execute(), S_OK);
        ++executed;
        sweep.Check();
      }
      EXPECT_TRUE(frozenFace->IsFrozen());
      EXPECT_EQ(frozenFace->GetPartition(), sweep.flat.face);
    });
    EXPECT_EQ(refused, static_cast<int>(frozenFace->GetNbOfFathers()));
    EXPECT_EQ(executed + refused, static_cast<int>(edges.size()));
  }
}

TEST(LocalOperatorSweep, SplitEdgeInQuadModeMergesWithTheGivenTrianglesButNotAFrozenOne)
{
  Sweep sweep(true);
  ASSERT_TRUE(sweep.flat.IsReady());
  VyrQelExtIStPartition* face = sweep.flat.face;
  VyrQelStObject* frozenFace = face->GetFirst(VyrQelStTypeFace);
  ASSERT_EQ(frozenFace->GetNbOfFathers(), 3);
  frozenFace->Freeze(0);
  const auto alive = [face](const VyrQelStObject* object, int type) {
    for (VyrQelStObject* other = face->GetFirst(type); other; other = other->GetNext())
      if (other == object)
        return true;
    return false;
  };
  std::vector<VyrQelStObject*> edges;
  for (VyrQelStObject* edge = face->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
    edges.push_back(edge);
  int executed = 0;
  int merged = 0;
  sweep.RunAndUndo([&] {
    VyrQelStSplitEdge split(sweep.flat.test.studio, VyrQelStOperatorModeOptimization);
    std::vector<const VyrQelStObject*> removed;
    for (VyrQelStObject* edge : edges)
    {
      if (std::find(removed.begin(), removed.end(), edge) != removed.end())
        continue;
      // Every triangle that does not lie on the edge may take the new triangle in.
      VyrQelStListOfObjects neighbours(10);
      for (VyrQelStObject* other = face->GetFirst(VyrQelStTypeFace); other; other = other->GetNext())
        if (other->GetNbOfFathers() == 3 && !other->IsAFather(edge))
          neighbours.Add(other);
      split.SetObject(static_cast<VyrQelStEdge*>(edge), &neighbours);
      split.SplitMode = VyrQelStSplitEdge::QuadSplit;
      if (split.GeometricalStatus(0, 1, 0, nullptr, 0) != VyrQelStOpValid)
        continue;
      const VyrQelStListOfObjects* deleted = split.GetObjectsToBeDeleted();
      ASSERT_NE(deleted, nullptr);
      EXPECT_FALSE(deleted->IsIn(frozenFace));
      removed.insert(removed.end(), deleted->begin(), deleted->end());
      for (int i = 0; i < split.GetInfos()._NbFaces; ++i)
        merged += split.GetInfos()._NbNewElements[i] == 0 ? 1 : 0;
      ASSERT_EQ(split.Execute(), S_OK);
      ++executed;
      sweep.Check();
      ASSERT_TRUE(alive(frozenFace, VyrQelStTypeFace));
    }
    EXPECT_TRUE(frozenFace->IsFrozen());
  });
  EXPECT_GE(executed, 1);
  EXPECT_GE(merged, 1);  // some new triangle was taken in by a given one
}

TEST(LocalOperatorSweep, SplitQuadAtEveryQuad)
{
  Sweep sweep(false);
  ASSERT_TRUE(sweep.flat.IsReady());
  std::vector<VyrQelStFace*> quads;
  for (VyrQelStObject* face = sweep.flat.face->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    quads.push_back(static_cast<VyrQelStFace*>(face));
  int executed = 0;
  sweep.RunAndUndo([&] {
    VyrQelStSplit split(sweep.flat.test.studio, VyrQelStOperatorModeOptimization);
    for (VyrQelStFace* quad : quads)
    {
      split.SetObject(quad);
      ASSERT_EQ(split.GeometricalStatus(0, 1, 1, &kBad, 0), VyrQelStOpValid);
      int count = 0;
      ASSERT_EQ(split.Execute(count, nullptr), S_OK);
      executed += count;
      ASSERT_NE(split.GetInfos()._NewTriangles[0], nullptr);
      ASSERT_NE(split.GetInfos()._NewTriangles[1], nullptr);
      sweep.Check();
    }
  });
  EXPECT_EQ(executed, static_cast<int>(quads.size()));
}

TEST(LocalOperatorSweep, CondenseLayerMeasuresAndCondensesTheRungsOfAStrip)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  // Two columns of three squares of side 10; the middle row of the left column is narrower.
  std::vector<VyrQelStNode*> nodes;
  for (int j = 0; j <= 3; ++j)
    for (int i = 0; i <= 2; ++i)
      nodes.push_back(flat.Node(20.0 + (i == 1 && j == 2 ? 5.0 : 10.0 * i), 10.0 + 10.0 * j));
  const auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * 3 + i)]; };
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 2; ++i)
      flat.Face({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
  VyrQelStEdge* start = flat.test.EdgeBetween(flat.face, at(0, 0), at(1, 0));
  ASSERT_NE(start, nullptr);

  // Measure only: the rungs of the left column above the start, and the shortest of them.
  double shortest = 0.0;
  VyrQelStListOfObjects rungs(10);
  ASSERT_EQ(VyrQelStCondensation::CondenseLayer(start, flat.face, nullptr, 1, &shortest, &rungs, nullptr, 0), S_OK);
  EXPECT_EQ(rungs.GetNumberOf(), 3);
  EXPECT_DOUBLE_EQ(shortest, 5.0);
  VyrRawColl<int> outer;
  outer.Append(0);
  outer.Append(2);
  rungs.Reset();
  ASSERT_EQ(VyrQelStCondensation::CondenseLayer(start, flat.face, &outer, 1, &shortest, &rungs, nullptr, 0), S_OK);
  EXPECT_EQ(rungs.GetNumberOf(), 2);
  EXPECT_DOUBLE_EQ(shortest, 10.0);
  EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeNode), 12);

  // The middle rung collapses: its two squares turn into triangles.
  VyrRawColl<int> middle;
  middle.Append(1);
  ASSERT_EQ(VyrQelStCondensation::CondenseLayer(start, flat.face, &middle, 0, nullptr, nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeNode), 11);
  int triangles = 0;
  for (VyrQelStObject* face = flat.face->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    triangles += face->GetNbOfFathers() == 3 ? 1 : 0;
  EXPECT_EQ(triangles, 2);
  EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeFace), 6);
  ExpectStudioSound(*flat.test.studio);
  EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);

  EXPECT_EQ(VyrQelStCondensation::CondenseLayer(nullptr, flat.face, nullptr, 1, &shortest, nullptr, nullptr, 0),
            E_INVALIDARG);
  EXPECT_EQ(shortest, DBL_MAX);
  // A face partition that lies in no studio can be measured but not condensed.
  auto* loose = new VyrQelExtIStPartition2D();
  EXPECT_EQ(VyrQelStCondensation::CondenseLayer(start, loose, nullptr, 1, &shortest, nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(VyrQelStCondensation::CondenseLayer(start, loose, nullptr, 0, nullptr, nullptr, nullptr, 0),
            E_UNEXPECTED);
  loose->Release();
}

TEST(LocalOperatorSweep, CondenseTrianglesTakesADirectionThatRebuildsNothingAtOnce)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  // A diamond of four triangles around `centre`; `tip` holds only the two triangles on its edge
  // to the centre, so condensing the tip rebuilds no face, while the reverse rebuilds two (and
  // would pass as well).
  VyrQelStNode* tip = flat.Node(40.0, 30.0);
  VyrQelStNode* centre = flat.Node(50.0, 30.0);
  VyrQelStNode* top = flat.Node(50.0, 40.0);
  VyrQelStNode* bottom = flat.Node(50.0, 20.0);
  VyrQelStNode* right = flat.Node(60.0, 30.0);
  flat.Face({tip, centre, top});
  flat.Face({centre, tip, bottom});
  flat.Face({centre, right, top});
  flat.Face({centre, bottom, right});
  VyrQelStEdge* edge = flat.test.EdgeBetween(flat.face, tip, centre);
  ASSERT_NE(edge, nullptr);
  // The first direction (start node removed) must be the one that rebuilds nothing.
  ASSERT_EQ(edge->GetStartNode(), tip);

  VyrQelStCondensation condensation(flat.test.studio, VyrQelStOperatorModeOptimization);
  VyrQelStObject* next = nullptr;
  int attempted = 0;
  int executed = 0;
  ASSERT_EQ(VyrQelStCondensation::CondenseTriangles(edge, next, &condensation, attempted, executed, &kBad, 0,
                                                    nullptr),
            S_OK);
  EXPECT_EQ(attempted, 1);
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeFace), 2);
  // The tip went and the centre stayed.
  bool centreStayed = false;
  bool tipStayed = false;
  for (VyrQelStObject* node = flat.face->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
  {
    centreStayed = centreStayed || node == centre;
    tipStayed = tipStayed || node == tip;
  }
  EXPECT_TRUE(centreStayed);
  EXPECT_FALSE(tipStayed);
  ExpectStudioSound(*flat.test.studio);
}

TEST(LocalOperatorSweep, OneObjectCondensationsStartTheirCountsAtZero)
{
  // A lone quadrangle: none of the one-object forms applies to it, and each must hand back counts
  // of its own, not add to what the caller's counters held.
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  VyrQelStNode* a = flat.Node(20.0, 20.0);
  VyrQelStNode* b = flat.Node(30.0, 20.0);
  VyrQelStNode* c = flat.Node(30.0, 30.0);
  VyrQelStNode* d = flat.Node(20.0, 30.0);
  VyrQelStFace* quad = flat.Face({a, b, c, d});
  ASSERT_NE(quad, nullptr);
  VyrQelStEdge* edge = flat.test.EdgeBetween(flat.face, a, b);
  ASSERT_NE(edge, nullptr);
  VyrQelStCondensation condensation(flat.test.studio, VyrQelStOperatorModeOptimization);
  VyrQelStStack* stack = nullptr;
  const std::function<HRESULT(int&, int&)> forms[] = {
      [&](int& attempted, int& executed) {
        VyrQelStObject* next = nullptr;
        return VyrQelStCondensation::CondenseTriangles(edge, next, &condensation, attempted, executed, &kBad, 0,
                                                       nullptr);
      },
      [&](int& attempted, int& executed) {
        VyrQelStObject* next = nullptr;
        return VyrQelStCondensation::CondenseTrianglesFE(edge, next, &condensation, attempted, executed, &kBad, 0,
                                                         nullptr, 0);
      },
      [&](int& attempted, int& executed) {
        VyrQelStObject* next = nullptr;
        return VyrQelStCondensation::MoveTriangles(quad, next, &condensation, stack, attempted, executed, &kBad, 0,
                                                   0);
      },
  };
  for (std::size_t i = 0; i < std::size(forms); ++i)
  {
    SCOPED_TRACE(i);
    int attempted = 7;
    int executed = 7;
    EXPECT_EQ(forms[i](attempted, executed), S_FALSE);
    EXPECT_EQ(attempted, 0);
    EXPECT_EQ(executed, 0);
  }
  EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeFace), 1);
}

TEST(LocalOperatorSweep, MoveTriangleSpreadsTwoTrianglesApartAndRefusesAQuadrangle)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  // A 5 by 5 grid of squares of side 10 whose middle square is two triangles.
  constexpr int n = 5;
  std::vector<VyrQelStNode*> nodes;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      nodes.push_back(flat.Node(20.0 + 10.0 * i, 5.0 + 8.0 * j));
  const auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (n + 1) + i)]; };
  VyrQelStFace* triangle = nullptr;
  VyrQelStFace* square = nullptr;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      if (i == 2 && j == 2)
      {
        triangle = flat.Face({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
        flat.Face({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
      }
      else
      {
        VyrQelStFace* made = flat.Face({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
        square = square ? square : made;
      }
  const Snapshot start = Take(flat.face);

  VyrQelStMoveTriangle move(flat.test.studio);
  // A quadrangle is no triangle to move: refused, nothing changes.
  move.SetFace(square);
  int count = -1;
  EXPECT_EQ(move.ExecuteNew(count, nullptr), S_FALSE);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(Take(flat.face) == start);

  // The triangle is moved one square away from the other one: the counts of triangles and
  // quadrangles stay, the two triangles share no edge any more.
  move.SetFace(triangle);
  ASSERT_EQ(move.TopologicalStatusNew(), VyrQelStOpTopologicallyValid);
  ASSERT_EQ(move.GeometricalStatusNew(2, 1, 1, &kBad, 1), VyrQelStOpValid);
  ASSERT_EQ(move.ExecuteNew(count, nullptr), S_OK);
  EXPECT_EQ(count, 1);
  std::vector<VyrQelStObject*> triangles;
  for (VyrQelStObject* face = flat.face->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    if (face->GetNbOfFathers() == 3)
      triangles.push_back(face);
  ASSERT_EQ(triangles.size(), 2u);
  EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeFace), start.faces);
  EXPECT_EQ(static_cast<VyrQelStFace*>(triangles[0])->GetCommonEdge(static_cast<VyrQelStFace*>(triangles[1]), nullptr),
            nullptr);
  ExpectStudioSound(*flat.test.studio);
  EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
  EXPECT_LT(VyrTestLargestHeight(flat.face), 1e-6);
}

TEST(LocalOperatorSweep, ElementAnalysisStacksTheEdgesOfTheWorstElementLastOrFirst)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  VyrQelStFace* square = flat.Face({flat.Node(20, 10), flat.Node(30, 10), flat.Node(30, 20), flat.Node(20, 20)});
  // A flat triangle: its largest angle is far beyond the error limit.
  VyrQelStFace* flatTriangle = flat.Face({flat.Node(50, 10), flat.Node(70, 10), flat.Node(60, 11)});
  VyrQelStListOfObjects elements(10);
  elements.Add(flatTriangle);
  elements.Add(square);
  const VyrQelStQualityFilter everything{VyrQelStQualityFilter::All, 1.0};

  for (int order : {0, 1})
  {
    SCOPED_TRACE(order);
    VyrQelStAnalyseElements analysis(flat.test.studio);
    analysis.SetElements(elements, &everything);
    VyrQelStStack* made = nullptr;
    ASSERT_EQ(flat.test.studio->CreateStack(made), S_OK);
    std::unique_ptr<VyrQelStStack> stack(made);
    ASSERT_EQ(analysis.StackEdges(made, order), S_OK);
    EXPECT_EQ(stack->GetNumberOfObjects(), 7);
    // Order 0 ends with the worst element on top; any other order with the best.
    VyrQelStObject* top = stack->PopTop();
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE((order == 0 ? flatTriangle : square)->IsAFather(top));
  }

  // Nothing selected: nothing stacked.
  VyrQelStAnalyseElements analysis(flat.test.studio);
  VyrQelStListOfObjects good(10);
  good.Add(square);
  analysis.SetElements(good, &kBad);
  VyrQelStStack* made = nullptr;
  ASSERT_EQ(flat.test.studio->CreateStack(made), S_OK);
  std::unique_ptr<VyrQelStStack> stack(made);
  ASSERT_EQ(analysis.StackEdges(made, 0), S_OK);
  EXPECT_EQ(stack->GetNumberOfObjects(), 0);
  VyrQelStStack* none = nullptr;
  EXPECT_EQ(analysis.StackEdges(none, 0), E_INVALIDARG);
}

// An element that the evaluator cannot take gives no quality information: the analysis stops there,
// stacks what it selected before it and stays to be done again.
TEST(LocalOperatorSweep, ElementAnalysisStopsAtAnElementWithoutQuality)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  VyrQelStFace* square = flat.Face({flat.Node(20, 10), flat.Node(30, 10), flat.Node(30, 20), flat.Node(20, 20)});
  VyrQelStFace* flatTriangle = flat.Face({flat.Node(50, 10), flat.Node(70, 10), flat.Node(60, 11)});
  VyrQelStNode* loose = flat.Node(80, 10);  // a node has no connectivity: no element to rate
  VyrQelStListOfObjects elements(10);
  elements.Add(flatTriangle);
  elements.Add(loose);
  elements.Add(square);
  const VyrQelStQualityFilter everything{VyrQelStQualityFilter::All, 1.0};

  VyrQelStAnalyseElements analysis(flat.test.studio);
  analysis.SetElements(elements, &everything);
  VyrQelStStack* made = nullptr;
  ASSERT_EQ(flat.test.studio->CreateStack(made), S_OK);
  std::unique_ptr<VyrQelStStack> stack(made);
  ASSERT_EQ(analysis.StackEdges(made, 0), S_OK);
  // The triangle's three edges, none of the square's.
  EXPECT_EQ(stack->GetNumberOfObjects(), 3);
  for (VyrQelStObject* edge = stack->PopTop(); edge; edge = stack->PopTop())
  {
    EXPECT_TRUE(flatTriangle->IsAFather(edge));
    EXPECT_FALSE(square->IsAFather(edge));
  }
  // Not marked done: the next stacking analyses again and stops at the same place.
  ASSERT_EQ(analysis.StackEdges(made, 0), S_OK);
  EXPECT_EQ(stack->GetNumberOfObjects(), 3);
}

TEST(LocalOperatorSweep, MoveTrianglesCondensesTheInnerEdgeOfATriangleOnTheBoundary)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  // A straight line along y = 10 holds `b`; the triangle (b, q, p) stands on it with its inner
  // edge p-q, and six faces in all touch p and q.
  LineBoundFace bound(flat);
  VyrQelExtIStPartition1D* line = bound.line;
  VyrQelExtIStPartition2D* face = bound.face;
  VyrQelStNode* b = VyrTestFlatStudio::NodeOnLine(line, 30.0, 10.0);
  ASSERT_NE(b, nullptr);
  VyrQelStNode* a = flat.NodeOn(face, 20.0, 10.0);
  VyrQelStNode* c = flat.NodeOn(face, 40.0, 10.0);
  VyrQelStNode* d = flat.NodeOn(face, 40.0, 30.0);
  VyrQelStNode* e = flat.NodeOn(face, 20.0, 30.0);
  VyrQelStNode* p = flat.NodeOn(face, 28.0, 20.0);
  VyrQelStNode* q = flat.NodeOn(face, 32.0, 20.0);
  bound.Add({a, b, p, e});
  bound.Add({b, q, p});
  bound.Add({b, c, q});
  bound.Add({c, d, q});
  bound.Add({p, q, d});
  bound.Add({p, d, e});
  ASSERT_EQ(face->GetNumberOf(VyrQelStTypeFace), 6);
  ExpectStudioSound(*flat.test.studio);

  VyrQelStStack* stack = nullptr;
  int attempted = -1;
  int executed = -1;
  EXPECT_EQ(VyrQelStCondensation::MoveTriangles(line, stack, attempted, executed, &kBad, 0), S_FALSE);
  ASSERT_EQ(VyrQelStCondensation::MoveTriangles(face, stack, attempted, executed, &kBad, 0), S_OK);
  // One of p and q went: the two triangles on the edge with it.
  EXPECT_EQ(attempted, 0);
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 4);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 5);
  EXPECT_GT(VyrTestSmallestArea(face, flat.NormalIsUp()), 0.0);
  ExpectStudioSound(*flat.test.studio);
}

TEST(LocalOperatorSweep, CondenseTrianglesFERefusesACollapseThatSpoilsTheRegularity)
{
  // A short free edge of a line along y = 10 (without end vertices, so it keeps five edges) under
  // one triangle. The faces that the collapse touches span some 240 degrees around the apex p,
  // which calls for three there; the collapse leaves two. The quality test takes it, the
  // regularity test does not.
  for (unsigned char regularity : {0, 1})
  {
    SCOPED_TRACE(static_cast<int>(regularity));
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    LineBoundFace bound(flat);
    VyrQelExtIStPartition1D* line = bound.line;
    VyrQelExtIStPartition2D* face = bound.face;
    std::vector<VyrQelStNode*> l;
    for (double x : {12.0, 20.0, 29.0, 31.0, 40.0, 48.0})
      l.push_back(VyrTestFlatStudio::NodeOnLine(line, x, 10.0));
    for (std::size_t k = 0; k + 1 < l.size(); ++k)
      flat.test.EdgeBetween(line, l[k], l[k + 1]);
    VyrQelStNode* a = flat.NodeOn(face, 20.0, 20.0);
    VyrQelStNode* b = flat.NodeOn(face, 40.0, 20.0);
    VyrQelStNode* p = flat.NodeOn(face, 30.0, 14.0);
    VyrQelStNode* t = flat.NodeOn(face, 30.0, 30.0);
    bound.Add({l[1], l[2], p, a});
    bound.Add({l[2], l[3], p});
    bound.Add({l[3], l[4], b, p});
    bound.Add({p, b, t, a});
    ExpectStudioSound(*flat.test.studio);

    int attempted = 0;
    int executed = 0;
    ASSERT_EQ(CollapseFreeEdge(flat, l[2], l[3], 0, regularity, attempted, executed), S_OK);
    EXPECT_EQ(attempted, 1);
    EXPECT_EQ(executed, regularity ? 0 : 1);
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), regularity ? 4 : 3);
    ExpectStudioSound(*flat.test.studio);
  }
}

TEST(LocalOperatorSweep, CondenseTrianglesFEKeepsTheSmoothedNodeUnderTheRegularityTest)
{
  // A free edge l2-l3 of a line along y = 10 under one triangle of a fan round p, low over the line.
  // Moving l2 onto l3 leaves a flat triangle, so l3 is smoothed along the line; p keeps a better
  // count of faces, so the regularity test takes the collapse too. The collapse must move l3 where
  // the smoothing put it whether the regularity is checked or not.
  double keptX[2] = {0.0, 0.0};
  for (unsigned char regularity : {0, 1})
  {
    SCOPED_TRACE(static_cast<int>(regularity));
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    LineBoundFace bound(flat);
    VyrQelExtIStPartition1D* line = bound.line;
    std::vector<VyrQelStNode*> l;
    for (double x : {12.0, 20.0, 26.0, 34.0, 40.0, 48.0})
      l.push_back(VyrTestFlatStudio::NodeOnLine(line, x, 10.0));
    for (std::size_t k = 0; k + 1 < l.size(); ++k)
      flat.test.EdgeBetween(line, l[k], l[k + 1]);
    VyrQelExtIStPartition2D* face = bound.face;
    VyrQelStNode* p = flat.NodeOn(face, 30.0, 12.0);
    VyrQelStNode* a = flat.NodeOn(face, 14.0, 22.0);
    VyrQelStNode* c = flat.NodeOn(face, 22.0, 28.0);
    VyrQelStNode* m = flat.NodeOn(face, 30.0, 30.0);
    VyrQelStNode* d = flat.NodeOn(face, 38.0, 28.0);
    VyrQelStNode* b = flat.NodeOn(face, 46.0, 22.0);
    for (const auto& corners : std::vector<std::vector<VyrQelStNode*>>{{l[1], l[2], p},
                                                                       {l[2], l[3], p},
                                                                       {l[3], l[4], p},
                                                                       {l[4], b, p},
                                                                       {b, d, p},
                                                                       {d, m, p},
                                                                       {m, c, p},
                                                                       {c, a, p},
                                                                       {a, l[1], p}})
      bound.Add(corners);
    ExpectStudioSound(*flat.test.studio);

    int attempted = 0;
    int executed = 0;
    ASSERT_EQ(CollapseFreeEdge(flat, l[2], l[3], 1, regularity, attempted, executed), S_OK);
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 8);
    double xyz[3];
    l[3]->GetCoordinates(xyz);
    keptX[regularity] = xyz[0];
    EXPECT_LT(xyz[0], 33.0);  // smoothed towards the middle of its two triangles on the line
    EXPECT_GT(VyrTestSmallestArea(face, flat.NormalIsUp()), 0.0);
    ExpectStudioSound(*flat.test.studio);
  }
  EXPECT_DOUBLE_EQ(keptX[1], keptX[0]);
}
