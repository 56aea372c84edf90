// The condenser and the fillers on a hand-built tee of three flat strips, thickness 1: the sheets
// are already cut open along the junction and pulled back from it, as the steps before them leave
// a shell; the junction records come from the topology of the same tee before the cut.
#include "VyrIQelMeshPart.h"
#include "FillerAccess.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrMathVector.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelGeomError.h"
#include "VyrQelHashPTab.h"
#include "VyrQelInflate3DCondenser.h"
#include "VyrQelInflate3DFiller.h"
#include "VyrQelInflate3DJunction.h"
#include "VyrQelInflate3DJunctionSide.h"
#include "VyrQelInflate3DOffset.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelInflate3DThicknessMap.h"
#include "VyrQelInflate3DTopology.h"
#include "VyrQelInflate3DVertex.h"
#include "VyrQelInflate3DVertexCopy.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTraceServices.h"
#include "VyrTestMeshPart.h"
#include "VyrTrace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

// A step that the steps before the fill provide: the test is skipped while that step is not built.
#define VYR_EARLIER_STEP(expr)                                        \
  do                                                                  \
  {                                                                   \
    const HRESULT stepResult = (expr);                                \
    if (stepResult == E_NOTIMPL)                                      \
      GTEST_SKIP() << "an earlier step of the inflation is not built"; \
    ASSERT_EQ(stepResult, S_OK);                                      \
  } while (false)

namespace
{
constexpr int kRows = 3;  // chain nodes along y = 0, 1, 2

VyrQelStEdge* Edge(VyrQelStNode* a, VyrQelStNode* b)
{
  VyrQelStObject* pair[2] = {a, b};
  return VyrQelStEdge::Find(2, pair, nullptr);
}

VyrMathPoint Where(const VyrQelStNode* node) { return VyrMathPoint(node->GetCoordinates()); }

// A strip of two unit quadrangles along y, from its chain at the junction to its far row; the
// faces run the chain as the same sheet does in the tee before the cut.
struct Strip
{
  std::array<VyrQelStNode*, kRows> chain{};
  std::array<VyrQelStNode*, kRows> far{};
};

// The direction in the plane y = 0 at an angle from +x towards +z.
VyrMathVector Towards(double degrees)
{
  const double angle = degrees * std::acos(-1.0) / 180.0;
  return VyrMathVector(std::cos(angle), 0.0, std::sin(angle));
}

// The tee before the cut, in its own studio: through sheet z = 0 from x = -1 to 1, stem up to z = 1;
// without the right half of the through sheet, a fold; with a second stem down to z = -1, a cross;
// with two stems up, at 60 and 120 degrees from +x, a double tee.
struct ZippedTee
{
  VyrTestPartStudio part{"zipped"};
  VyrQelHashPTab openBoundary{64, 64};
  std::array<VyrQelStNode*, kRows> line{}, left{}, right{}, top{}, bottom{}, top2{};
  VyrQelStudioOfMesh* Studio() { return static_cast<VyrQelStudioOfMesh*>(part.test->studio); }

  ZippedTee(bool withRight, bool withDown, bool twoStems = false)
  {
    const VyrMathVector up = twoStems ? Towards(60) : VyrMathVector(0, 0, 1);
    const VyrMathVector up2 = Towards(120);
    for (int j = 0; j < kRows; ++j)
    {
      line[j] = part.test->AddNode(part.face, 0, j, 0);
      left[j] = part.test->AddNode(part.face, -1, j, 0);
      right[j] = part.test->AddNode(part.face, 1, j, 0);
      top[j] = part.test->AddNode(part.face, up.GetX(), j, up.GetZ());
      bottom[j] = part.test->AddNode(part.face, 0, j, -1);
      if (twoStems)
        top2[j] = part.test->AddNode(part.face, up2.GetX(), j, up2.GetZ());
    }
    for (int j = 0; j + 1 < kRows; ++j)
    {
      part.test->AddFace(part.face, {left[j], line[j], line[j + 1], left[j + 1]});
      if (withRight)
        part.test->AddFace(part.face, {line[j], right[j], right[j + 1], line[j + 1]});
      part.test->AddFace(part.face, {line[j], line[j + 1], top[j + 1], top[j]});
      if (withDown)
        part.test->AddFace(part.face, {line[j], line[j + 1], bottom[j + 1], bottom[j]});
      if (twoStems)
        part.test->AddFace(part.face, {line[j], line[j + 1], top2[j + 1], top2[j]});
    }
  }
};

// The same tee cut open and pulled back: the through sheet's halves end at x = -`halfEnd` and
// `halfEnd`, the stems `stemFoot` from the line; all with layer nodes 0.5 either side.
struct CutTee
{
  VyrTestPartStudio part{"cut"};
  VyrQelExtIStPartition3D* volume = nullptr;
  Strip left, right, stem, down, stem2;
  VyrQelInflate3DThicknessMap thickness{64};
  std::unique_ptr<VyrQelInflate3DOffset> offset;

  CutTee(double stemFoot, double halfEnd, bool withRight, bool withDown, bool twoStems = false)
  {
    const VyrMathVector up = twoStems ? Towards(60) : VyrMathVector(0, 0, 1);
    const VyrMathVector up2 = Towards(120);
    const auto along = [this](const VyrMathVector& d, double at, int j) {
      return part.test->AddNode(part.face, at * d.GetX(), j, at * d.GetZ());
    };
    volume = new VyrQelExtIStPartition3D();
    volume->SetTag(2);
    volume->Initialize(part.test->studio, 0, nullptr, nullptr);
    volume->Release();
    for (int j = 0; j < kRows; ++j)
    {
      left.chain[j] = part.test->AddNode(part.face, -halfEnd, j, 0);
      left.far[j] = part.test->AddNode(part.face, -halfEnd - 1, j, 0);
      right.chain[j] = part.test->AddNode(part.face, halfEnd, j, 0);
      right.far[j] = part.test->AddNode(part.face, halfEnd + 1, j, 0);
      stem.chain[j] = along(up, stemFoot, j);
      stem.far[j] = along(up, stemFoot + 1, j);
      down.chain[j] = part.test->AddNode(part.face, 0, j, -stemFoot);
      down.far[j] = part.test->AddNode(part.face, 0, j, -stemFoot - 1);
      if (twoStems)
      {
        stem2.chain[j] = along(up2, stemFoot, j);
        stem2.far[j] = along(up2, stemFoot + 1, j);
      }
    }
    for (int j = 0; j + 1 < kRows; ++j)
    {
      part.test->AddFace(part.face, {left.far[j], left.chain[j], left.chain[j + 1], left.far[j + 1]});
      if (withRight)
        part.test->AddFace(part.face, {right.chain[j], right.far[j], right.far[j + 1], right.chain[j + 1]});
      part.test->AddFace(part.face, {stem.chain[j], stem.chain[j + 1], stem.far[j + 1], stem.far[j]});
      if (withDown)
        part.test->AddFace(part.face, {down.chain[j], down.chain[j + 1], down.far[j + 1], down.far[j]});
      if (twoStems)
        part.test->AddFace(part.face, {stem2.chain[j], stem2.chain[j + 1], stem2.far[j + 1], stem2.far[j]});
    }
    for (const Strip* strip : {&left, &right, &stem, &down, &stem2})
      for (int j = 0; j < kRows; ++j)
        for (VyrQelStNode* node : {strip->chain[j], strip->far[j]})
          thickness.SetThicknessOfNode(node, 0.5, 0.5);
  }
  VyrQelStudioOfMesh* Studio() { return static_cast<VyrQelStudioOfMesh*>(part.test->studio); }

  // A mid-side node at the middle of every edge of the sheets.
  void MakeQuadratic()
  {
    std::vector<VyrQelStEdge*> edges;
    for (VyrQelStObject* edge = part.face->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
      edges.push_back(static_cast<VyrQelStEdge*>(edge));
    for (VyrQelStEdge* edge : edges)
    {
      const VyrMathPoint middle = Where(edge->GetStartNode()) + 0.5 * (Where(edge->GetEndNode()) - Where(edge->GetStartNode()));
      const double xyz[3] = {middle.GetX(), middle.GetY(), middle.GetZ()};
      VyrQel3DPointOnSupport point(xyz);
      VyrQelStIntNode* mid = nullptr;
      ASSERT_EQ(part.face->CreateIntNode(edge, &point, mid), S_OK);
    }
  }
};

// The strip of the cut tee whose sheet holds the zipped face.
const Strip* StripOf(VyrQelStFace* face, const ZippedTee& zipped, const CutTee& cut)
{
  VyrQelStListOfObjects nodes(4);
  face->GetComposition(nodes);
  if (nodes.IsIn(zipped.left[0]) || nodes.IsIn(zipped.left[1]))
    return &cut.left;
  if (nodes.IsIn(zipped.right[0]) || nodes.IsIn(zipped.right[1]))
    return &cut.right;
  if (nodes.IsIn(zipped.bottom[0]) || nodes.IsIn(zipped.bottom[1]))
    return &cut.down;
  if (zipped.top2[0] && (nodes.IsIn(zipped.top2[0]) || nodes.IsIn(zipped.top2[1])))
    return &cut.stem2;
  return &cut.stem;
}

// Sides on the cut strips in the junction's face order, each with its in-face direction, and one
// vertex copy a sector at both ends.
void AttachSides(VyrQelInflate3DJunction* junction, const ZippedTee& zipped, const CutTee& cut)
{
  for (VyrQelStObject* face : junction->GetFirstFaces())
  {
    const Strip* strip = StripOf(static_cast<VyrQelStFace*>(face), zipped, cut);
    auto* side = new VyrQelInflate3DJunctionSide(junction);
    std::vector<VyrQelStEdge*> edges;
    for (int j = 0; j + 1 < kRows; ++j)
      edges.push_back(Edge(strip->chain[j], strip->chain[j + 1]));
    VYR_EARLIER_STEP(side->SetEdges(edges, strip->chain[0], strip->chain[kRows - 1]));
    const VyrMathVector away = Where(strip->far[0]) - Where(strip->chain[0]);
    for (int j = 0; j < kRows; ++j)
      VYR_EARLIER_STEP(side->SetVector(j, away.GetX(), away.GetY(), away.GetZ()));
    auto* start = new VyrQelInflate3DVertexCopy(strip->chain[0], junction->GetStart()->GetInflateVertex());
    auto* end = new VyrQelInflate3DVertexCopy(strip->chain[kRows - 1], junction->GetEnd()->GetInflateVertex());
    VYR_EARLIER_STEP(start->AttachSide(side));
    VYR_EARLIER_STEP(end->AttachSide(side));
    side->SetRecords(start, end);
  }
}

// Every corner of every solid turns the right way.
void ExpectPositiveCorners(const VyrQelStListOfObjects& elements)
{
  for (VyrQelStObject* element : elements)
  {
    VyrQelStListOfObjects nodes(8);
    ASSERT_EQ(element->GetComposition(nodes), S_OK);
    const int n = nodes.GetNumberOf();
    ASSERT_TRUE(n == 8 || n == 6);
    const int base = n / 2;
    auto p = [&](int k) { return Where(static_cast<VyrQelStNode*>(nodes[k])); };
    for (int k = 0; k < base; ++k)
    {
      const int next = (k + 1) % base;
      const int prev = (k + base - 1) % base;
      const double bottom = ((p(next) - p(k)) ^ (p(prev) - p(k))) * (p(k + base) - p(k));
      const double up = ((p(prev + base) - p(k + base)) ^ (p(next + base) - p(k + base))) * (p(k) - p(k + base));
      EXPECT_GT(bottom, 1e-9) << "bottom corner " << k;
      EXPECT_GT(up, 1e-9) << "top corner " << k;
    }
  }
}

// The node lists of the element's faces.
std::vector<std::vector<const void*>> FacesOfElement(VyrQelStObject* element)
{
  VyrQelStListOfObjects nodes(8);
  element->GetComposition(nodes);
  const std::vector<std::vector<int>> tables =
      nodes.GetNumberOf() == 8
          ? std::vector<std::vector<int>>{{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                          {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}
          : std::vector<std::vector<int>>{{0, 1, 2}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}};
  std::vector<std::vector<const void*>> faces;
  for (const auto& table : tables)
  {
    std::vector<const void*> face;
    for (int k : table)
      face.push_back(nodes[k]);
    faces.push_back(face);
  }
  return faces;
}

std::vector<const void*> Sorted(std::vector<const void*> nodes)
{
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

// No face of the solids is used three times, and the faces used once close up: each of their
// edges is on exactly two of them.
void ExpectClosedConformingSkin(const std::vector<const VyrQelStListOfObjects*>& lists)
{
  std::map<std::vector<const void*>, int> uses;
  for (const VyrQelStListOfObjects* list : lists)
    for (VyrQelStObject* element : *list)
      for (const auto& face : FacesOfElement(element))
        ++uses[Sorted(face)];
  for (const auto& [face, count] : uses)
    EXPECT_LE(count, 2);
  std::map<std::pair<const void*, const void*>, int> skinEdges;
  for (const VyrQelStListOfObjects* list : lists)
    for (VyrQelStObject* element : *list)
      for (const auto& face : FacesOfElement(element))
        if (uses[Sorted(face)] == 1)
          for (std::size_t k = 0; k < face.size(); ++k)
            ++skinEdges[std::minmax(face[k], face[(k + 1) % face.size()])];
  for (const auto& [edge, count] : skinEdges)
    EXPECT_EQ(count, 2);
}

struct FilledTee
{
  bool fold = false;
  bool cross = false;
  bool doubleTee = false;
  ZippedTee zipped;
  // A fold alone has no vertex of the topology to trace it from: its edge is made on these ends.
  std::unique_ptr<VyrQelInflate3DVertex> foldStart;
  std::unique_ptr<VyrQelInflate3DVertex> foldEnd;
  CutTee cut;
  VyrQelInflate3DTopology topology{nullptr, zipped.Studio()};
  VyrQelInflate3DJunction* junction = nullptr;
  // Made by PrepareCondensed.
  std::unique_ptr<VyrQelInflate3DCondenser> condenser;

  // A tee whose stem stands `stemFoot` above the through sheet, a fold of its left half and stem,
  // a cross with a second stem as far below, or a double tee whose two stems start `stemFoot` from
  // the line and whose through sheet's halves end 0.9 from it; a tee's halves end `halfEnd` from it.
  enum class Shape { Tee, Fold, Cross, DoubleTee };
  explicit FilledTee(double stemFoot, Shape shape = Shape::Tee, double halfEnd = 0.5)
      : fold(shape == Shape::Fold),
        cross(shape == Shape::Cross),
        doubleTee(shape == Shape::DoubleTee),
        zipped(!fold, cross, doubleTee),
        cut(stemFoot, fold ? 0.0 : (doubleTee ? 0.9 : halfEnd), !fold, cross, doubleTee)
  {
  }

  void Prepare(bool quadratic = false)
  {
    VYR_EARLIER_STEP(VyrQelInflate3DServices::CollectOpenBoundaryNodes(zipped.Studio(), zipped.openBoundary));
    if (fold)
    {
      foldStart = std::make_unique<VyrQelInflate3DVertex>(zipped.line[0]);
      foldEnd = std::make_unique<VyrQelInflate3DVertex>(zipped.line[kRows - 1]);
      std::vector<VyrQelStEdge*> edges;
      for (int j = 0; j + 1 < kRows; ++j)
        edges.push_back(Edge(zipped.line[j], zipped.line[j + 1]));
      junction = topology.CreateEdge(edges, foldStart.get(), foldEnd.get());
      if (!junction)
        GTEST_SKIP() << "an earlier step of the inflation is not built";
      VYR_EARLIER_STEP(junction->CollectFaces());
      VYR_EARLIER_STEP(junction->ComputeType());
    }
    else
    {
      VYR_EARLIER_STEP(topology.Build(zipped.openBoundary));
      ASSERT_EQ(topology.GetEdges().size(), 1u);
      junction = topology.GetEdges()[0].get();
    }
    using Type = VyrQelInflate3DJunctionType;
    ASSERT_EQ(junction->GetType(),
              fold ? Type::Sharp : (cross ? Type::Cross : (doubleTee ? Type::OneSided : Type::Tee)));
    // The faces around the junction in their order, with their orientations, as the cut needs them.
    VYR_EARLIER_STEP(junction->ComputeFaces(/*order=*/true));
    const int faces = fold ? 2 : (cross || doubleTee ? 4 : 3);
    ASSERT_EQ(junction->GetFirstFaces().GetNumberOf(), faces);
    ASSERT_EQ(static_cast<int>(junction->GetOrientations().size()), faces);
    VYR_EARLIER_STEP(junction->ComputeFacingSides(0, 1));
    // The stem comes between the two halves of the through sheet.
    if (!fold && !cross && !doubleTee)
    {
      ASSERT_EQ(StripOf(static_cast<VyrQelStFace*>(junction->GetFirstFaces()[1]), zipped, cut), &cut.stem);
    }
    ASSERT_NO_FATAL_FAILURE(AttachSides(junction, zipped, cut));
    if (testing::Test::IsSkipped())
      return;
    if (quadratic)
    {
      ASSERT_NO_FATAL_FAILURE(cut.MakeQuadratic());
    }
    cut.offset = std::make_unique<VyrQelInflate3DOffset>(cut.Studio(), cut.part.part, &cut.thickness, quadratic);
    VYR_EARLIER_STEP(cut.offset->CreateLayerNodes());
  }

  // Prepares the tee, condenses its junction with `condenser` and makes the layer elements.
  void PrepareCondensed()
  {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    if (testing::Test::IsSkipped())
      return;
    condenser = std::make_unique<VyrQelInflate3DCondenser>(cut.Studio(), cut.part.part, &topology, 0, 0);
    ASSERT_EQ(condenser->Condense(cut.offset.get()), S_OK);
    VYR_EARLIER_STEP(cut.offset->CreateLayerElements());
  }

  // The distinct layer nodes of all three sides at chain index j.
  std::set<VyrQelStNode*> LayerNodesAt(int j) const
  {
    std::set<VyrQelStNode*> nodes;
    for (const auto& side : junction->GetSides())
    {
      nodes.insert(cut.offset->GetTopNode(side->GetNodes()[j]));
      nodes.insert(cut.offset->GetBottomNode(side->GetNodes()[j]));
    }
    return nodes;
  }

  // The side whose two layers, at the element's two chain nodes, make the element's first face, or
  // -1; `lower` tells whether that face holds a lower layer node of the side `of`.
  int StartSide(VyrQelStObject* element, int of, bool& lower) const
  {
    VyrQelStListOfObjects nodes(8);
    element->GetComposition(nodes);
    std::set<VyrQelStObject*> first;
    for (int k = 0; k < 4 && k < nodes.GetNumberOf(); ++k)
      first.insert(nodes[k]);
    const auto& sides = junction->GetSides();
    lower = false;
    for (VyrQelStNode* node : sides[static_cast<std::size_t>(of)]->GetNodes())
      lower = lower || first.count(cut.offset->GetBottomNode(node)) > 0;
    for (std::size_t s = 0; s < sides.size(); ++s)
    {
      std::size_t held = 0;
      for (VyrQelStNode* node : sides[s]->GetNodes())
        held += first.count(cut.offset->GetTopNode(node)) + first.count(cut.offset->GetBottomNode(node));
      if (held == 4)
        return static_cast<int>(s);
    }
    return -1;
  }
};
}  // namespace

// The stem's layer nodes stand 0.1 above the through sheet's: each chain node's facing pairs merge
// where the layers meet, 0.5 from both sheets, and the through sheet keeps its outer layer.
TEST(InflateJunctionFill, TeeOfThreeStripsCondensesToFourNodesAndFillsItsCore)
{
  FilledTee tee(0.6);
  ASSERT_NO_FATAL_FAILURE(tee.Prepare());
  if (IsSkipped())
    return;
  for (int j = 0; j < kRows; ++j)
    ASSERT_EQ(tee.LayerNodesAt(j).size(), 6u);

  VyrQelInflate3DCondenser condenser(tee.cut.Studio(), tee.cut.part.part, &tee.topology, 0, 0);
  ASSERT_EQ(condenser.Condense(tee.cut.offset.get()), S_OK);
  for (int j = 0; j < kRows; ++j)
  {
    const std::set<VyrQelStNode*> nodes = tee.LayerNodesAt(j);
    ASSERT_EQ(nodes.size(), 4u) << "chain node " << j;
    int inCorners = 0;
    for (VyrQelStNode* node : nodes)
    {
      const VyrMathPoint p = Where(node);
      EXPECT_NEAR(p.GetY(), j, 1e-12);
      // Two merged nodes at (+-0.5, 0.5), the through sheet's outer ones at (+-0.5, -0.5).
      EXPECT_NEAR(std::fabs(p.GetX()), 0.5, 1e-9);
      EXPECT_NEAR(std::fabs(p.GetZ()), 0.5, 1e-9);
      inCorners += p.GetZ() > 0 ? 1 : 0;
    }
    EXPECT_EQ(inCorners, 2);
  }

  VYR_EARLIER_STEP(tee.cut.offset->CreateLayerElements());
  EXPECT_EQ(condenser.CheckCondensedNodes(tee.cut.offset.get()), S_OK);
  VyrQelInflate3DFiller filler(tee.cut.Studio(), tee.cut.part.part, &tee.topology, tee.cut.offset.get());
  ASSERT_EQ(filler.Fill(), S_OK);
  EXPECT_EQ(filler.GetFailedJunctions(), 0);
  EXPECT_EQ(filler.GetPartiallyFailedJunctions(), 0);
  EXPECT_EQ(filler.GetLayerElements().GetNumberOf(), 6);
  EXPECT_EQ(filler.GetJunctionElements().GetNumberOf(), 2);  // one hexahedron a junction edge
  ExpectPositiveCorners(filler.GetLayerElements());
  ExpectPositiveCorners(filler.GetJunctionElements());
  ExpectClosedConformingSkin({&filler.GetLayerElements(), &filler.GetJunctionElements()});
}

// With the stem's in-face direction turned along the through sheet, the lines to meet on are
// parallel: each facing pair merges halfway between its two nodes, 0.05 above the sheet's layer.
TEST(InflateJunctionFill, ParallelInFaceDirectionsMergeAPairHalfway)
{
  FilledTee tee(0.6);
  ASSERT_NO_FATAL_FAILURE(tee.Prepare());
  if (IsSkipped())
    return;
  VyrQelInflate3DJunctionSide* stem = tee.junction->GetSides()[1].get();
  for (int j = 0; j < kRows; ++j)
    ASSERT_EQ(stem->SetVector(j, 1.0, 0.0, 0.0), S_OK);
  VyrQelInflate3DCondenser condenser(tee.cut.Studio(), tee.cut.part.part, &tee.topology, 0, 0);
  ASSERT_EQ(condenser.Condense(tee.cut.offset.get()), S_OK);
  const std::set<VyrQelStNode*> nodes = tee.LayerNodesAt(1);
  ASSERT_EQ(nodes.size(), 4u);
  int merged = 0;
  for (VyrQelStNode* node : nodes)
  {
    const VyrMathPoint p = Where(node);
    EXPECT_NEAR(std::fabs(p.GetX()), 0.5, 1e-9);
    EXPECT_NEAR(p.GetY(), 1.0, 1e-12);
    if (p.GetZ() > 0)
    {
      EXPECT_NEAR(p.GetZ(), 0.55, 1e-9);
      ++merged;
    }
  }
  EXPECT_EQ(merged, 2);
}

// A merged node pushed through the sheet turns the elements around it inside out: the check keeps
// going and reports every node it finds around them in one error, numbered by the thickness kind
// and sized by their spread.
TEST(InflateJunctionFill, InvertedElementsAroundACondensedNodeAreReportedOnce)
{
  FilledTee tee(0.6);
  ASSERT_NO_FATAL_FAILURE(tee.PrepareCondensed());
  if (IsSkipped())
    return;
  VyrQelInflate3DCondenser& condenser = *tee.condenser;
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_EQ(condenser.CheckCondensedNodes(tee.cut.offset.get()), S_OK);
  EXPECT_TRUE(VyrQelErrorServices::GetReportedErrors().empty());

  VyrQelStNode* merged = nullptr;
  for (VyrQelStNode* node : tee.LayerNodesAt(1))
    if (Where(node).GetZ() > 0)
      merged = node;
  ASSERT_NE(merged, nullptr);
  const double through[3] = {Where(merged).GetX(), 1.0, -3.0};
  VyrQel3DPointOnSupport below(through);
  merged->SetPosition(&below);

  for (const auto& [variable, number] : {std::pair{0, 12}, std::pair{1, 11}})
  {
    SCOPED_TRACE(variable);
    VyrQelInflate3DCondenser checker(tee.cut.Studio(), tee.cut.part.part, &tee.topology, 0,
                                     static_cast<std::uint8_t>(variable));
    VyrQelErrorServices::ClearReportedErrors();
    EXPECT_EQ(checker.CheckCondensedNodes(tee.cut.offset.get()), S_OK);  // poor quality is no failure
    const std::vector<VyrError*> errors = VyrQelErrorServices::GetReportedErrors();
    ASSERT_EQ(errors.size(), 1u);
    const auto* error = dynamic_cast<const VyrQelGeomError*>(errors.front());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetNumber(), number);
    EXPECT_EQ(error->GetKey(), number == 12 ? "InflateERR_0012" : "InflateERR_0011");
    const std::vector<VyrMathPoint>& points = error->GetPositions();
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(std::count_if(points.begin(), points.end(),
                            [&](const VyrMathPoint& p) { return (p - Where(merged)).Norm() < 1e-12; }),
              1);
    double spread = 0.0;
    for (const VyrMathPoint& p : points)
      spread = std::max(spread, (p - points.front()).SquareNorm());
    // The test studio's partitions give no box, so the topology's length stands for the model.
    VyrMathBox box;
    ASSERT_EQ(tee.cut.Studio()->ComputeBox(box), S_OK);
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_NEAR(error->GetSize(), std::min(tee.topology.GetCharacteristicLength(), 5.0 * std::sqrt(spread)),
                1e-12);
    EXPECT_GT(error->GetSize(), 0.0);
  }
}

// Captures what the print and the mesh-reference channels write while it lives.
struct CapturedChannels
{
  VyrTrace* channels[2] = {VyrQelTraceServices::_Print, VyrQelTraceServices::_MshRef};
  bool wasActive[2] = {false, false};
  CapturedChannels()
  {
    for (int i = 0; i < 2; ++i)
    {
      wasActive[i] = channels[i]->IsActive();
      channels[i]->SetActive(true);
      channels[i]->StartCapture();
      channels[i]->ClearCapture();
    }
  }
  ~CapturedChannels()
  {
    for (int i = 0; i < 2; ++i)
    {
      channels[i]->ClearCapture();
      channels[i]->WriteToStandardOutput();
      channels[i]->SetActive(wasActive[i]);
    }
  }
  std::string Print() const { return channels[0]->GetCapture(); }
  std::string MeshReference() const { return channels[1]->GetCapture(); }
};

// Mirrored through z = 0 the condensed tee keeps every face flat, yet every layer element turns
// inside out: the corner test alone finds them, and every layer node of the junction is reported.
TEST(InflateJunctionFill, MirroredElementsWithFlatFacesAreFoundByTheirCorners)
{
  FilledTee tee(0.6);
  ASSERT_NO_FATAL_FAILURE(tee.PrepareCondensed());
  if (IsSkipped())
    return;
  std::vector<VyrQelStNode*> nodes;
  const auto collect = [&](auto* partition) {
    for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
      nodes.push_back(static_cast<VyrQelStNode*>(node));
  };
  collect(tee.cut.part.face);
  collect(tee.cut.volume);
  ASSERT_FALSE(nodes.empty());
  for (VyrQelStNode* node : nodes)
  {
    const VyrMathPoint p = Where(node);
    const double mirrored[3] = {p.GetX(), p.GetY(), -p.GetZ()};
    VyrQel3DPointOnSupport at(mirrored);
    node->SetPosition(&at);
  }
  std::set<VyrQelStNode*> layer;
  for (int j = 0; j < kRows; ++j)
    for (VyrQelStNode* node : tee.LayerNodesAt(j))
      layer.insert(node);
  ASSERT_EQ(layer.size(), 4u * kRows);

  VyrQelErrorServices::ClearReportedErrors();
  {
    CapturedChannels captured;
    EXPECT_EQ(tee.condenser->CheckCondensedNodes(tee.cut.offset.get()), S_OK);
    EXPECT_EQ(captured.MeshReference(), "Poor quality elements were detected at 12 condensed nodes\n");
  }
  const std::vector<VyrError*> errors = VyrQelErrorServices::GetReportedErrors();
  ASSERT_EQ(errors.size(), 1u);
  const auto* error = dynamic_cast<const VyrQelGeomError*>(errors.front());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetNumber(), 12);
  const std::vector<VyrMathPoint>& points = error->GetPositions();
  ASSERT_EQ(points.size(), layer.size());
  for (VyrQelStNode* node : layer)
    EXPECT_EQ(std::count_if(points.begin(), points.end(),
                            [&](const VyrMathPoint& p) { return (p - Where(node)).Norm() < 1e-12; }),
              1);
}

// Corners by vertex kind on the tee's two open ends: kinds 7 to 9 need nothing, a kind that no
// fill closes fails, and so does a kind whose junctions are missing; each failure reports the
// vertex node as error 6.
TEST(InflateJunctionFill, CornerKindsOnTheOpenEndsOfATee)
{
  FilledTee tee(0.5);
  ASSERT_NO_FATAL_FAILURE(tee.Prepare());
  if (IsSkipped())
    return;
  VyrQelInflate3DFiller filler(tee.cut.Studio(), tee.cut.part.part, &tee.topology, tee.cut.offset.get());
  struct Case
  {
    std::int32_t kind;
    bool fails;
  };
  for (const Case c : {Case{7, false}, Case{8, false}, Case{9, false}, Case{6, true}, Case{10, true},
                       Case{1, true}, Case{0, true}, Case{4, true}, Case{5, true}})
  {
    for (const auto& vertex : tee.topology.GetVertices())
      vertex->SetKind(c.kind);
    VyrQelErrorServices::ClearReportedErrors();
    const HRESULT result = filler.FillCorners();
    EXPECT_EQ(FAILED(result), c.fails) << "kind " << c.kind;
    const int vertices = static_cast<int>(tee.topology.GetVertices().size());
    EXPECT_EQ(filler.GetFailedCorners(), c.fails ? vertices : 0) << "kind " << c.kind;
    const std::vector<VyrError*> errors = VyrQelErrorServices::GetReportedErrors();
    ASSERT_EQ(static_cast<int>(errors.size()), c.fails ? vertices : 0) << "kind " << c.kind;
    if (c.fails)
    {
      const auto* error = dynamic_cast<const VyrQelGeomError*>(errors.back());
      ASSERT_NE(error, nullptr);
      EXPECT_EQ(error->GetNumber(), 6);
      EXPECT_EQ(error->GetPositions().size(), 1u);
    }
  }
  EXPECT_EQ(filler.GetCornerElements().GetNumberOf(), 0);

  // A vertex that has lost its junctions fails as a chain corner and is still reported.
  VyrQelInflate3DVertex* alone = tee.topology.GetVertices().front().get();
  const std::vector<VyrQelInflate3DJunction*> edges = alone->GetEdges();
  for (const auto& vertex : tee.topology.GetVertices())
    vertex->SetKind(7);
  alone->SetEdges({});
  alone->SetKind(1);
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_TRUE(FAILED(filler.FillCorners()));
  EXPECT_EQ(filler.GetFailedCorners(), 1);
  const std::vector<VyrError*> errors = VyrQelErrorServices::GetReportedErrors();
  ASSERT_EQ(errors.size(), 1u);
  const auto* error = dynamic_cast<const VyrQelGeomError*>(errors.front());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetNumber(), 6);
  alone->SetEdges(edges);
}

// A chain vertex between two junctions closes itself when they are plain junctions and needs no
// element; one of them a double tee, the vertex fails and is reported.
TEST(InflateJunctionFill, AChainVertexClosesItselfBetweenPlainJunctionsOnly)
{
  for (const auto shape : {FilledTee::Shape::Tee, FilledTee::Shape::DoubleTee})
  {
    const bool plain = shape == FilledTee::Shape::Tee;
    SCOPED_TRACE(plain ? "tee" : "double tee");
    FilledTee tee(plain ? 0.5 : 1.0, shape);
    ASSERT_NO_FATAL_FAILURE(tee.Prepare());
    if (IsSkipped())
      return;
    VyrQelInflate3DFiller filler(tee.cut.Studio(), tee.cut.part.part, &tee.topology, tee.cut.offset.get());
    for (const auto& vertex : tee.topology.GetVertices())
      vertex->SetKind(7);
    VyrQelInflate3DVertex* chain = tee.topology.GetVertices().front().get();
    const std::vector<VyrQelInflate3DJunction*> edges = chain->GetEdges();
    chain->SetEdges({tee.junction, tee.junction});
    chain->SetKind(1);
    VyrQelErrorServices::ClearReportedErrors();
    EXPECT_EQ(FAILED(filler.FillCorners()), !plain);
    EXPECT_EQ(filler.GetFailedCorners(), plain ? 0 : 1);
    EXPECT_EQ(VyrQelErrorServices::GetReportedErrors().size(), plain ? 0u : 1u);
    EXPECT_EQ(filler.GetCornerElements().GetNumberOf(), 0);
    chain->SetEdges(edges);
  }
}

// A chain along one sheet only is of no kind a fill knows: the filler leaves it open, counts it,
// reports its chain nodes as error 4 and, with no junction solid made, returns the failure.
TEST(InflateJunctionFill, AJunctionOfNoFillableKindFailsAndIsReported)
{
  ZippedTee zipped(true, false);
  VyrQelInflate3DTopology topology{nullptr, zipped.Studio()};
  VyrQelInflate3DVertex start(zipped.left[0]);
  VyrQelInflate3DVertex end(zipped.left[kRows - 1]);
  std::vector<VyrQelStEdge*> edges;
  for (int j = 0; j + 1 < kRows; ++j)
    edges.push_back(Edge(zipped.left[j], zipped.left[j + 1]));
  VyrQelInflate3DJunction* junction = topology.CreateEdge(edges, &start, &end);
  if (!junction)
    GTEST_SKIP() << "an earlier step of the inflation is not built";
  VYR_EARLIER_STEP(junction->CollectFaces());
  VYR_EARLIER_STEP(junction->ComputeType());
  ASSERT_EQ(junction->GetType(), VyrQelInflate3DJunctionType::Other);

  VyrQelInflate3DFiller filler(zipped.Studio(), zipped.part.part, &topology, nullptr);
  VyrQelErrorServices::ClearReportedErrors();
  {
    CapturedChannels captured;
    EXPECT_EQ(filler.Fill(), E_FAIL);
    // The junction's ends follow on the print channel.
    EXPECT_NE(captured.Print().find(" 1 Failed Junction: 0\n    Start Vertex: -1.000000,"), std::string::npos)
        << captured.Print();
    EXPECT_NE(captured.MeshReference().find(" 1 Failed Junction: 0\n"), std::string::npos)
        << captured.MeshReference();
  }
  EXPECT_EQ(filler.GetFailedJunctions(), 1);
  EXPECT_EQ(filler.GetPartiallyFailedJunctions(), 0);
  EXPECT_EQ(filler.GetJunctionElements().GetNumberOf(), 0);
  const std::vector<VyrError*> errors = VyrQelErrorServices::GetReportedErrors();
  ASSERT_EQ(errors.size(), 1u);
  const auto* error = dynamic_cast<const VyrQelGeomError*>(errors.front());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetNumber(), 4);
  EXPECT_EQ(error->GetKey(), "InflateERR_0004");
  const std::vector<VyrMathPoint>& points = error->GetPositions();
  ASSERT_EQ(points.size(), static_cast<std::size_t>(kRows));
  for (int j = 0; j < kRows; ++j)
    EXPECT_LT((points[static_cast<std::size_t>(j)] - Where(zipped.left[j])).Norm(), 1e-12) << j;
}

// A corner's new node goes to the midpoint of the one pair of line midpoints that lie less than a
// third as far apart as both other pairs, else to their centroid taken with the factor 0.333333.
TEST(InflateJunctionFill, ACornerNodeGoesBetweenTheClosestPairOrToTheCentroid)
{
  CutTee cut(0.6, 0.5, true, false);
  VyrQelInflate3DFiller filler(cut.Studio(), cut.part.part, nullptr, nullptr);
  const VyrMathPoint near1(0, 0, 0);
  const VyrMathPoint near2(0.1, 0, 0);
  const VyrMathPoint far(0, 1, 0);
  struct Case
  {
    const char* name;
    VyrMathPoint p1, p2, p3, expected;
  };
  const std::vector<Case> cases = {
      {"first and second", near1, near2, far, VyrMathPoint(0.05, 0, 0)},
      {"second and third", far, near1, near2, VyrMathPoint(0.05, 0, 0)},
      {"first and third", near1, far, near2, VyrMathPoint(0.05, 0, 0)},
      {"spread alike", VyrMathPoint(3, 0, 0), VyrMathPoint(0, 3, 0), VyrMathPoint(0, 0, 3),
       VyrMathPoint(0.999999, 0.999999, 0.999999)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelStNode* node = VyrTestInflate3DFillerAccess::CreateCornerNode(filler, c.p1, c.p2, c.p3);
    ASSERT_NE(node, nullptr);
    EXPECT_LT((Where(node) - c.expected).Norm(), 1e-12);
  }
}

// A double tee's middle node stands where its stems' row projects between the two outer rows, at
// their midpoint when the projection falls outside them, and none when the outer rows meet.
TEST(InflateJunctionFill, ADoubleTeeMiddleNodeStaysBetweenItsOuterRows)
{
  CutTee cut(0.6, 0.5, true, false);
  VyrQelInflate3DFiller filler(cut.Studio(), cut.part.part, nullptr, nullptr);
  const auto node = [&](double x, double z) { return cut.part.test->AddNode(cut.part.face, x, 5, z); };
  VyrQelStNode* r0 = node(-1, 0);
  VyrQelStNode* r4 = node(1, 0);
  struct Case
  {
    const char* name;
    VyrQelStNode* r2;
    VyrQelStNode* r4;
    HRESULT result;
    VyrMathPoint expected;
  };
  const std::vector<Case> cases = {
      {"projects between", node(0.5, 2), r4, S_OK, VyrMathPoint(0.5, 5, 0)},
      {"projects outside", node(1.5, 2), r4, S_OK, VyrMathPoint(0, 5, 0)},
      {"outer rows meet", node(0.5, 2), node(-1, 0), E_FAIL, VyrMathPoint()},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrMathPoint point;
    EXPECT_EQ(VyrTestInflate3DFillerAccess::ComputeDoubleTMidPoint(filler, c.r2, r0, c.r4, point), c.result);
    if (SUCCEEDED(c.result))
    {
      EXPECT_LT((point - c.expected).Norm(), 1e-12);
    }
  }
}

// The condenser refuses two sides of different node counts instead of reading past the shorter.
TEST(InflateJunctionFill, SidesOfDifferentLengthsAreNotCondensed)
{
  FilledTee tee(0.6);
  ASSERT_NO_FATAL_FAILURE(tee.Prepare());
  if (IsSkipped())
    return;
  // The stem's side loses its last edge.
  VyrQelInflate3DJunctionSide* stem = tee.junction->GetSides()[1].get();
  const std::vector<VyrQelStNode*> nodes = stem->GetNodes();
  ASSERT_EQ(stem->SetEdges({stem->GetEdges()[0]}, nodes[0], nodes[1]), S_OK);
  VyrQelInflate3DCondenser condenser(tee.cut.Studio(), tee.cut.part.part, &tee.topology, 0, 0);
  EXPECT_EQ(condenser.Condense(tee.cut.offset.get()), E_FAIL);
}

// A core quadrangle that collapses at the junction's first node is skipped and reported with its
// eight nodes; the rest of the strip is filled and the junction counts as partly failed.
TEST(InflateJunctionFill, CollapsedEndQuadrangleIsSkippedAndReported)
{
  FilledTee tee(0.6);
  ASSERT_NO_FATAL_FAILURE(tee.PrepareCondensed());
  if (IsSkipped())
    return;
  // Both halves of the through sheet take one node where they meet the stem at the first row.
  const auto& sides = tee.junction->GetSides();
  VyrQelStNode* first = sides[0]->GetNodes()[0];
  VyrQelStNode* last = sides[2]->GetNodes()[0];
  VyrQelInflate3DOffset& offset = *tee.cut.offset;
  const bool firstUp = Where(offset.GetTopNode(first)).GetZ() > 0;
  const bool lastUp = Where(offset.GetTopNode(last)).GetZ() > 0;
  VyrQelStNode* merged = firstUp ? offset.GetTopNode(first) : offset.GetBottomNode(first);
  ASSERT_EQ(lastUp ? offset.ReplaceTopNode(last, merged) : offset.ReplaceBottomNode(last, merged), S_OK);

  VyrQelErrorServices::ClearReportedErrors();
  VyrQelInflate3DFiller filler(tee.cut.Studio(), tee.cut.part.part, &tee.topology, &offset);
  EXPECT_EQ(filler.Fill(), S_OK);
  EXPECT_EQ(filler.GetFailedJunctions(), 0);
  EXPECT_EQ(filler.GetPartiallyFailedJunctions(), 1);
  EXPECT_EQ(filler.GetJunctionElements().GetNumberOf(), 1);
  // Error 5 names the quadrangle's eight nodes, the merged one twice.
  int reported = 0;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    if (const auto* placed = dynamic_cast<const VyrQelGeomError*>(error); placed && placed->GetNumber() == 5)
    {
      ++reported;
      EXPECT_EQ(error->GetKey(), "InflateERR_0005");
      ASSERT_EQ(placed->GetPositions().size(), 8u);
      const VyrMathPoint at = Where(merged);
      EXPECT_EQ(std::count_if(placed->GetPositions().begin(), placed->GetPositions().end(),
                              [&at](const VyrMathPoint& p) { return (p - at).Norm() < 1e-12; }),
                2);
    }
  EXPECT_EQ(reported, 1);
}

// A right-angled fold: the inner layer nodes merge at the inner corner, 0.5 from both sheets, and
// the gap at the outer corner is closed by one hexahedron a chain edge over a new row of nodes.
TEST(InflateJunctionFill, FoldMergesItsInnerLayerAndFillsItsOuterCorner)
{
  FilledTee fold(0.0, FilledTee::Shape::Fold);
  ASSERT_NO_FATAL_FAILURE(fold.Prepare());
  if (IsSkipped())
    return;
  VyrQelInflate3DCondenser condenser(fold.cut.Studio(), fold.cut.part.part, &fold.topology, 0, 0);
  ASSERT_EQ(condenser.Condense(fold.cut.offset.get()), S_OK);
  for (int j = 0; j < kRows; ++j)
  {
    const std::set<VyrQelStNode*> nodes = fold.LayerNodesAt(j);
    ASSERT_EQ(nodes.size(), 3u) << "chain node " << j;
    int inner = 0;
    for (VyrQelStNode* node : nodes)
    {
      const VyrMathPoint p = Where(node);
      if (std::fabs(p.GetX() + 0.5) < 1e-9 && std::fabs(p.GetZ() - 0.5) < 1e-9)
        ++inner;
    }
    EXPECT_EQ(inner, 1) << "chain node " << j;
  }
  VYR_EARLIER_STEP(fold.cut.offset->CreateLayerElements());
  VyrQelInflate3DFiller filler(fold.cut.Studio(), fold.cut.part.part, &fold.topology, fold.cut.offset.get());
  ASSERT_EQ(filler.Fill(), S_OK);
  EXPECT_EQ(filler.GetFailedJunctions(), 0);
  EXPECT_EQ(filler.GetPartiallyFailedJunctions(), 0);
  EXPECT_EQ(filler.GetFailedCorners(), 0);
  ASSERT_EQ(filler.GetJunctionElements().GetNumberOf(), 2);
  ExpectPositiveCorners(filler.GetLayerElements());
  ExpectPositiveCorners(filler.GetJunctionElements());
  ExpectClosedConformingSkin({&filler.GetLayerElements(), &filler.GetJunctionElements()});
  // The new row stands beyond the outer corner of both sheets' layers.
  for (VyrQelStObject* element : filler.GetJunctionElements())
  {
    VyrQelStListOfObjects nodes(8);
    element->GetComposition(nodes);
    double farthest = 0.0;
    for (VyrQelStObject* node : nodes)
      farthest = std::max(farthest, Where(static_cast<VyrQelStNode*>(node)).GetX());
    EXPECT_GE(farthest, 0.5 - 1e-9);
  }
}

// A cross of four strips, the stems 0.1 off the through sheet: around the junction every facing
// pair merges, so each chain node keeps four layer nodes of eight, at (+-0.5, +-0.5), and the core
// is one hexahedron a chain edge.
TEST(InflateJunctionFill, CrossCondensesAllAroundAndFillsItsCore)
{
  FilledTee cross(0.6, FilledTee::Shape::Cross);
  ASSERT_NO_FATAL_FAILURE(cross.Prepare());
  if (IsSkipped())
    return;
  VyrQelInflate3DCondenser condenser(cross.cut.Studio(), cross.cut.part.part, &cross.topology, 0, 0);
  ASSERT_EQ(condenser.Condense(cross.cut.offset.get()), S_OK);
  for (int j = 0; j < kRows; ++j)
  {
    const std::set<VyrQelStNode*> nodes = cross.LayerNodesAt(j);
    ASSERT_EQ(nodes.size(), 4u) << "chain node " << j;
    for (VyrQelStNode* node : nodes)
    {
      EXPECT_NEAR(std::fabs(Where(node).GetX()), 0.5, 1e-9);
      EXPECT_NEAR(std::fabs(Where(node).GetZ()), 0.5, 1e-9);
    }
  }
  VYR_EARLIER_STEP(cross.cut.offset->CreateLayerElements());
  VyrQelInflate3DFiller filler(cross.cut.Studio(), cross.cut.part.part, &cross.topology, cross.cut.offset.get());
  ASSERT_EQ(filler.Fill(), S_OK);
  EXPECT_EQ(filler.GetFailedJunctions(), 0);
  EXPECT_EQ(filler.GetJunctionElements().GetNumberOf(), 2);
  ExpectPositiveCorners(filler.GetLayerElements());
  ExpectPositiveCorners(filler.GetJunctionElements());
  ExpectClosedConformingSkin({&filler.GetLayerElements(), &filler.GetJunctionElements()});
  // No sheet is thinner than another, so the core is read through the near stem against a row that
  // is not its own: each core solid starts on the end face of the first side, between its layers.
  for (VyrQelStObject* element : filler.GetJunctionElements())
  {
    bool lower = false;
    EXPECT_EQ(cross.StartSide(element, 0, lower), 0);
  }
}

// The same cross with one sheet thinner than the three others, each in turn: the core still fills
// the gap, and which face its solids start on follows the thinnest sheet. The first or the third
// side (the through sheet) starts them on a neighbour's end face, the first on the one that holds
// its lower layer, the third on the one that holds its upper layer; the second or the fourth (a
// stem) starts them on the first side's end face.
TEST(InflateJunctionFill, TheThinnestSheetOfACrossDecidesWhereItsCoreStarts)
{
  struct Case
  {
    const char* strip;
    int side;    // the thin sheet's place around the junction
    int start;   // the side whose end face the core solids start on
    bool lower;  // whether that face holds the thin sheet's lower layer
  };
  for (const Case c : {Case{"left", 0, 3, true}, Case{"stem", 1, 0, true}, Case{"right", 2, 1, false},
                       Case{"down", 3, 0, false}})
  {
    SCOPED_TRACE(c.strip);
    FilledTee cross(0.6, FilledTee::Shape::Cross);
    const std::map<std::string, const Strip*> strips{{"left", &cross.cut.left},
                                                     {"right", &cross.cut.right},
                                                     {"stem", &cross.cut.stem},
                                                     {"down", &cross.cut.down}};
    const Strip& thin = *strips.at(c.strip);
    for (int j = 0; j < kRows; ++j)
      for (VyrQelStNode* node : {thin.chain[j], thin.far[j]})
        cross.cut.thickness.SetThicknessOfNode(node, 0.3, 0.3);
    ASSERT_NO_FATAL_FAILURE(cross.PrepareCondensed());
    if (IsSkipped())
      return;
    ASSERT_EQ(cross.junction->GetSides()[static_cast<std::size_t>(c.side)]->GetNodes()[0], thin.chain[0]);
    VyrQelInflate3DFiller filler(cross.cut.Studio(), cross.cut.part.part, &cross.topology,
                                 cross.cut.offset.get());
    ASSERT_EQ(filler.Fill(), S_OK);
    EXPECT_EQ(filler.GetFailedJunctions(), 0);
    EXPECT_EQ(filler.GetPartiallyFailedJunctions(), 0);
    ASSERT_EQ(filler.GetJunctionElements().GetNumberOf(), 2);
    ExpectPositiveCorners(filler.GetLayerElements());
    ExpectPositiveCorners(filler.GetJunctionElements());
    ExpectClosedConformingSkin({&filler.GetLayerElements(), &filler.GetJunctionElements()});
    for (VyrQelStObject* element : filler.GetJunctionElements())
    {
      bool lower = false;
      EXPECT_EQ(cross.StartSide(element, c.side, lower), c.start);
      EXPECT_EQ(lower, c.lower);
    }
  }
}

// The same tee with mid-side nodes: the mid-side layer nodes merge as the corner ones do, and every
// chain node's through-thickness mid node ends at the middle of its two layer nodes, on an edge
// between them.
TEST(InflateJunctionFill, QuadraticTeeKeepsItsThroughThicknessMidNodesBetweenTheLayers)
{
  FilledTee tee(0.6);
  ASSERT_NO_FATAL_FAILURE(tee.Prepare(/*quadratic=*/true));
  if (IsSkipped())
    return;
  VyrQelInflate3DOffset& offset = *tee.cut.offset;
  VyrQelInflate3DCondenser condenser(tee.cut.Studio(), tee.cut.part.part, &tee.topology, 1, 0);
  ASSERT_EQ(condenser.Condense(&offset), S_OK);
  for (int j = 0; j < kRows; ++j)
    EXPECT_EQ(tee.LayerNodesAt(j).size(), 4u) << "chain node " << j;
  for (int e = 0; e + 1 < kRows; ++e)
  {
    std::set<VyrQelStNode*> mids;
    for (const auto& side : tee.junction->GetSides())
    {
      auto* mid = static_cast<VyrQelStNode*>(side->GetEdges()[e]->GetInter());
      ASSERT_NE(mid, nullptr);
      mids.insert(offset.GetTopNode(mid));
      mids.insert(offset.GetBottomNode(mid));
    }
    EXPECT_EQ(mids.size(), 4u) << "chain edge " << e;
  }
  for (const auto& side : tee.junction->GetSides())
    for (VyrQelStNode* node : side->GetNodes())
    {
      VyrQelStNode* top = offset.GetTopNode(node);
      VyrQelStNode* bottom = offset.GetBottomNode(node);
      VyrQelStNode* middle = offset.GetMiddleNode(node);
      ASSERT_TRUE(top && bottom && middle);
      const VyrMathPoint half = Where(top) + 0.5 * (Where(bottom) - Where(top));
      EXPECT_LT((Where(middle) - half).Norm(), 1e-9);
      VyrQelStEdge* through = Edge(top, bottom);
      ASSERT_NE(through, nullptr);
      EXPECT_EQ(through->GetInter(), middle);
    }
}

// The through sheet's halves end 0.9 from the line, so their inner layer nodes slide 0.4 to meet
// the stem's, more than a quarter of the thickness: the outer layer nodes follow, at chain nodes
// and, on a quadratic sheet, at the mid-side nodes of the chain edges, and the through-thickness
// mid node of a chain node stays halfway.
TEST(InflateJunctionFill, ThroughSheetOuterLayerFollowsItsMovedInnerLayer)
{
  for (const bool quadratic : {false, true})
  {
    SCOPED_TRACE(quadratic ? "quadratic" : "linear");
    FilledTee tee(0.6, FilledTee::Shape::Tee, 0.9);
    ASSERT_NO_FATAL_FAILURE(tee.Prepare(quadratic));
    if (IsSkipped())
      return;
    VyrQelInflate3DOffset& offset = *tee.cut.offset;
    VyrQelInflate3DCondenser condenser(tee.cut.Studio(), tee.cut.part.part, &tee.topology, quadratic, 0);
    ASSERT_EQ(condenser.Condense(&offset), S_OK);
    const auto& sides = tee.junction->GetSides();
    ASSERT_EQ(sides.size(), 3u);
    // Both layer nodes of a through sheet's node stand at 0.5 from the line, 1 apart across the sheet.
    const auto expectColumn = [&](VyrQelStNode* node, double y, bool chainNode) {
      const char* what = chainNode ? "chain node" : "mid-side node";
      VyrQelStNode* top = offset.GetTopNode(node);
      VyrQelStNode* bottom = offset.GetBottomNode(node);
      ASSERT_TRUE(top && bottom) << what;
      for (VyrQelStNode* layer : {top, bottom})
      {
        EXPECT_NEAR(std::fabs(Where(layer).GetX()), 0.5, 1e-9) << what << " at y " << y;
        EXPECT_NEAR(Where(layer).GetY(), y, 1e-9) << what;
        EXPECT_NEAR(std::fabs(Where(layer).GetZ()), 0.5, 1e-9) << what << " at y " << y;
      }
      EXPECT_NEAR((Where(top) - Where(bottom)).Norm(), 1.0, 1e-9) << what << " at y " << y;
      if (VyrQelStNode* middle = quadratic && chainNode ? offset.GetMiddleNode(node) : nullptr)
      {
        EXPECT_LT((Where(middle) - (Where(top) + 0.5 * (Where(bottom) - Where(top)))).Norm(), 1e-9)
            << what << " at y " << y;
      }
    };
    for (const std::size_t s : {std::size_t{0}, std::size_t{2}})
    {
      for (int j = 0; j < kRows; ++j)
        expectColumn(sides[s]->GetNodes()[j], j, true);
      if (quadratic)
        for (int e = 0; e + 1 < kRows; ++e)
          expectColumn(static_cast<VyrQelStNode*>(sides[s]->GetEdges()[e]->GetInter()), e + 0.5, false);
    }
  }
}

// A fold whose outer layer touches its shared one at a middle chain node: the corner row cannot be
// placed there, so the fold is left open and reported, and the nodes the row had made already are
// gone again instead of being left free in the solid.
TEST(InflateJunctionFill, AFoldCornerRowThatFailsPartWayLeavesNoNode)
{
  FilledTee fold(0.0, FilledTee::Shape::Fold);
  ASSERT_NO_FATAL_FAILURE(fold.Prepare());
  if (IsSkipped())
    return;
  VyrQelInflate3DCondenser condenser(fold.cut.Studio(), fold.cut.part.part, &fold.topology, 0, 0);
  ASSERT_EQ(condenser.Condense(fold.cut.offset.get()), S_OK);
  VYR_EARLIER_STEP(fold.cut.offset->CreateLayerElements());
  VyrQelInflate3DOffset& offset = *fold.cut.offset;
  const auto& sides = fold.junction->GetSides();
  VyrQelStNode* node = sides[0]->GetNodes()[1];
  VyrQelStNode* other = sides[1]->GetNodes()[1];
  const bool topShared = offset.GetTopNode(node) == offset.GetTopNode(other) ||
                         offset.GetTopNode(node) == offset.GetBottomNode(other);
  VyrQelStNode* shared = topShared ? offset.GetTopNode(node) : offset.GetBottomNode(node);
  VyrQelStNode* outer = topShared ? offset.GetBottomNode(node) : offset.GetTopNode(node);
  VyrQel3DPointOnSupport onShared(shared->GetCoordinates());
  outer->SetPosition(&onShared);

  const int nodes = fold.cut.volume->GetNumberOf(VyrQelStTypeNode);
  VyrQelErrorServices::ClearReportedErrors();
  VyrQelInflate3DFiller filler(fold.cut.Studio(), fold.cut.part.part, &fold.topology, &offset);
  EXPECT_TRUE(FAILED(filler.Fill()));
  EXPECT_EQ(filler.GetFailedJunctions(), 1);
  EXPECT_EQ(filler.GetJunctionElements().GetNumberOf(), 0);
  EXPECT_EQ(fold.cut.volume->GetNumberOf(VyrQelStTypeNode), nodes);
  bool reported = false;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    if (const auto* placed = dynamic_cast<const VyrQelGeomError*>(error); placed && placed->GetNumber() == 4)
      reported = true;
  EXPECT_TRUE(reported);
}

// A double tee: the through sheet z = 0 with both stems above it, at 60 and 120 degrees, one half of
// the through sheet thinner than the other. Every pair of neighbouring sheets merges its facing
// layer nodes, and the core is two hexahedra a chain edge, which meet on a new row in the through
// sheet's outer layer under the stems' merged node. Which face a core hexahedron starts on depends
// on which half is the thinner: when the junction's first side is, the first side's lower layer
// decides, and here that is the outer face; otherwise the near stem decides against the last
// side's outer row, which is not one of its own, and the hexahedra start on the stems' end faces.
TEST(InflateJunctionFill, DoubleTeeFillsItsCoreWithTwoHexahedraAChainEdge)
{
  for (const bool rightThinner : {true, false})
  {
    SCOPED_TRACE(rightThinner ? "right half thinner" : "left half thinner");
    FilledTee tee(1.0, FilledTee::Shape::DoubleTee);
    const Strip& thin = rightThinner ? tee.cut.right : tee.cut.left;
    for (int j = 0; j < kRows; ++j)
      for (VyrQelStNode* node : {thin.chain[j], thin.far[j]})
        tee.cut.thickness.SetThicknessOfNode(node, 0.3, 0.3);
    ASSERT_NO_FATAL_FAILURE(tee.PrepareCondensed());
    if (IsSkipped())
      return;
    const auto& sides = tee.junction->GetSides();
    ASSERT_EQ(sides.size(), 4u);
    // Through sheet, near stem, far stem, through sheet; seven layer nodes of eight are merged in
    // pairs at every chain node.
    for (int k : {1, 2})
      EXPECT_GT(Where(sides[static_cast<std::size_t>(k)]->GetNodes()[0]).GetZ(), 0.5);
    for (int k : {0, 3})
      EXPECT_NEAR(Where(sides[static_cast<std::size_t>(k)]->GetNodes()[0]).GetZ(), 0.0, 1e-12);
    for (int j = 0; j < kRows; ++j)
      EXPECT_EQ(tee.LayerNodesAt(j).size(), 5u) << "chain node " << j;
    const bool firstThinner = sides[0]->GetNodes()[0] == thin.chain[0];

    VyrQelInflate3DFiller filler(tee.cut.Studio(), tee.cut.part.part, &tee.topology, tee.cut.offset.get());
    ASSERT_EQ(filler.Fill(), S_OK);
    EXPECT_EQ(filler.GetFailedJunctions(), 0);
    EXPECT_EQ(filler.GetPartiallyFailedJunctions(), 0);
    EXPECT_EQ(filler.GetLayerElements().GetNumberOf(), 8);
    ASSERT_EQ(filler.GetJunctionElements().GetNumberOf(), 4);
    ExpectPositiveCorners(filler.GetLayerElements());
    ExpectPositiveCorners(filler.GetJunctionElements());
    ExpectClosedConformingSkin({&filler.GetLayerElements(), &filler.GetJunctionElements()});
    for (VyrQelStObject* element : filler.GetJunctionElements())
    {
      VyrQelStListOfObjects nodes(8);
      ASSERT_EQ(element->GetComposition(nodes), S_OK);
      ASSERT_EQ(nodes.GetNumberOf(), 8);
      int below = 0;
      for (int k = 0; k < 4; ++k)
        below += Where(static_cast<VyrQelStNode*>(nodes[k])).GetZ() < 0 ? 1 : 0;
      EXPECT_EQ(below, firstThinner ? 4 : 0) << "first side thinner: " << firstThinner;
    }
  }
}

// The fold's corner row ends flush with the chain's first node (y = 0) when the fold is alone; when
// its start vertex has three junctions, that end node is pushed along the chain by a tenth of the
// thinner sheet until it lies inside, here one push.
TEST(InflateJunctionFill, AFoldEndAtABranchingVertexIsPushedInsideTheChain)
{
  for (const bool branching : {false, true})
  {
    SCOPED_TRACE(branching ? "three junctions at the start" : "the fold alone");
    FilledTee fold(0.0, FilledTee::Shape::Fold);
    ASSERT_NO_FATAL_FAILURE(fold.Prepare());
    if (IsSkipped())
      return;
    VyrQelInflate3DJunction other[2];
    if (branching)
    {
      for (VyrQelInflate3DJunction& junction : other)
        ASSERT_EQ(fold.foldStart->AddEdge(&junction), S_OK);
    }
    VyrQelInflate3DCondenser condenser(fold.cut.Studio(), fold.cut.part.part, &fold.topology, 0, 0);
    ASSERT_EQ(condenser.Condense(fold.cut.offset.get()), S_OK);
    VYR_EARLIER_STEP(fold.cut.offset->CreateLayerElements());
    VyrQelInflate3DFiller filler(fold.cut.Studio(), fold.cut.part.part, &fold.topology,
                                 fold.cut.offset.get());
    ASSERT_EQ(filler.Fill(), S_OK);
    std::set<VyrQelStObject*> layer;
    for (VyrQelStObject* element : filler.GetLayerElements())
    {
      VyrQelStListOfObjects nodes(8);
      element->GetComposition(nodes);
      for (VyrQelStObject* node : nodes)
        layer.insert(node);
    }
    double first = 1e9;
    for (VyrQelStObject* element : filler.GetJunctionElements())
    {
      VyrQelStListOfObjects nodes(8);
      element->GetComposition(nodes);
      for (VyrQelStObject* node : nodes)
        if (!layer.count(node))
          first = std::min(first, Where(static_cast<VyrQelStNode*>(node)).GetY());
    }
    if (!branching)
    {
      EXPECT_NEAR(first, 0.0, 1e-9);
      continue;
    }
    VyrQelInflate3DOffset& offset = *fold.cut.offset;
    const auto& sides = fold.junction->GetSides();
    VyrQelStNode* node = sides[0]->GetNodes()[0];
    VyrQelStNode* other0 = sides[1]->GetNodes()[0];
    const bool topShared = offset.GetTopNode(node) == offset.GetTopNode(other0) ||
                           offset.GetTopNode(node) == offset.GetBottomNode(other0);
    const VyrMathPoint shared = Where(topShared ? offset.GetTopNode(node) : offset.GetBottomNode(node));
    const VyrMathPoint outer0 = Where(topShared ? offset.GetBottomNode(node) : offset.GetTopNode(node));
    const bool topShared1 = offset.GetTopNode(other0) == offset.GetTopNode(node) ||
                            offset.GetTopNode(other0) == offset.GetBottomNode(node);
    const VyrMathPoint outer1 = Where(topShared1 ? offset.GetBottomNode(other0) : offset.GetTopNode(other0));
    const double step = 0.1 * std::min((outer0 - shared).Norm(), (outer1 - shared).Norm());
    EXPECT_NEAR(first, step, 1e-9);
  }
}
