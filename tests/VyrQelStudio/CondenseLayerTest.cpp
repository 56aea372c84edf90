// Layer condensation on a flat support: the walk through a boundary layer finds its rim, the row
// of faces beyond it and the nodes one row further out; the whole operation leaves the mesh sound
// and the layer frozen.
#include "VyrIQelCriteriaSet.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMementoServices.h"
#include "VyrQelStCondenseLayer.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQEElement.h"
#include "VyrQelStQEInfo.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelTessCurve.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestStudioMeasures.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <map>
#include <vector>

struct VyrTestCondenseLayerAccess
{
  using Neighbours = VyrQelStCondenseLayer::Neighbours;
  static int Counterpart(VyrQelStQualityEvaluator& initial, const VyrQelStQEElement& element,
                         VyrQelStQualityEvaluator& simulated, const Neighbours& around, unsigned char chain,
                         int mode)
  {
    return VyrQelStCondenseLayer::RetrieveInitialQEElement(initial, element, simulated, around, chain, mode);
  }

  static HRESULT CondenseForTriangles(VyrQelStCondenseLayer& condense)
  {
    return condense.CondenseForTriangles();
  }

  // The junction nodes found between the given domains, each a run of faces.
  static std::vector<VyrQelStObject*> Junctions(VyrQelStCondenseLayer& condense,
                                                const std::vector<std::vector<VyrQelStFace*>>& domains)
  {
    condense._Candidates->Reset();
    condense._JunctionNodes->Reset();
    delete[] condense._DomainStarts;
    condense._DomainStarts = new int[domains.size() + 1];
    condense._NbDomains = static_cast<int>(domains.size());
    int at = 0;
    for (std::size_t d = 0; d < domains.size(); ++d)
    {
      condense._DomainStarts[d] = at;
      for (VyrQelStFace* face : domains[d])
        condense._Candidates->Add(face);
      at += static_cast<int>(domains[d].size());
    }
    condense._DomainStarts[domains.size()] = at;
    condense.FilterNodesByDomain();
    std::vector<VyrQelStObject*> nodes;
    for (VyrQelStObject* node : *condense._JunctionNodes)
      nodes.push_back(node);
    return nodes;
  }
};

namespace
{
// An edge partition along y = 10 from x = 10 to 50 with a node every 10 (or at the abscissas
// given); above it a layer of frozen quadrangles 2 high (or rows of the heights given), then a row
// of free quadrangles 10 high.
struct Band
{
  // A transition height gives a thin row of that height between the layer and the row beyond.
  explicit Band(double transition = 0.0, std::vector<double> xs = {10.0, 20.0, 30.0, 40.0, 50.0},
                std::vector<double> heights = {2.0})
  {
    const int n = static_cast<int>(xs.size()) - 1;
    if (!flat.IsReady())
      return;
    source = new VyrQelExtIStPartition1D();
    source->SetTag(7);
    source->Initialize(flat.test.studio, 0, nullptr, nullptr);
    source->Release();
    const double ends[6] = {10.0, 10.0, 0.0, 50.0, 10.0, 0.0};
    auto* curve = new VyrQelTessCurve(2, ends, 1, nullptr);
    source->SetGeometry(curve);
    curve->Release();
    for (int i = 0; i <= n; ++i)
    {
      double xyz[3] = {xs[static_cast<std::size_t>(i)], 10.0, 0.0};
      VyrQelStNode* node = nullptr;
      source->CreateNode(xyz, node, 1);
      base.push_back(node);
    }
    for (int i = 0; i < n; ++i)
      flat.test.EdgeBetween(source, base[static_cast<std::size_t>(i)], base[static_cast<std::size_t>(i) + 1]);
    // The face partition is bounded by the source.
    auto* target = new VyrQelExtIStPartition2D();
    target->SetTag(8);
    VyrIQelStPartition* fathers[1] = {source};
    int orientations[1] = {1};
    target->Initialize(flat.test.studio, 1, fathers, orientations);
    target->Release();
    flat.face = target;
    double top = 10.0;
    std::vector<VyrQelStNode*> below = base;
    for (double height : heights)
    {
      top += height;
      rim.clear();
      for (double x : xs)
        rim.push_back(flat.Node(x, top));
      for (int i = 0; i < n; ++i)
      {
        const auto at = static_cast<std::size_t>(i);
        VyrQelStFace* layer = Face({below[at], below[at + 1], rim[at + 1], rim[at]});
        layer->Freeze(0);
        layers.push_back(layer);
      }
      below = rim;
      rows.push_back(rim);
    }
    std::vector<VyrQelStNode*> thin;
    for (std::size_t i = 0; transition > 0.0 && i < xs.size(); ++i)
      thin.push_back(flat.Node(xs[i], top + transition));
    for (double x : xs)
      outer.push_back(flat.Node(x, top + 10.0 + transition));
    for (int i = 0; i < n; ++i)
    {
      const auto at = static_cast<std::size_t>(i);
      if (transition > 0.0)
      {
        beyond.push_back(Face({rim[at], rim[at + 1], thin[at + 1], thin[at]}));
        Face({thin[at], thin[at + 1], outer[at + 1], outer[at]});
      }
      else
        beyond.push_back(Face({rim[at], rim[at + 1], outer[at + 1], outer[at]}));
    }
    if (transition > 0.0)
      outer = thin;
  }

  // A face on the nodes (counterclockwise from +z), on the edges that join them wherever they are.
  VyrQelStFace* Face(std::vector<VyrQelStNode*> nodes)
  {
    if (!flat.NormalIsUp())
      std::reverse(nodes.begin(), nodes.end());
    std::vector<VyrQelStEdge*> edges;
    for (std::size_t k = 0; k < nodes.size(); ++k)
    {
      VyrQelStObject* ends[2] = {nodes[k], nodes[(k + 1) % nodes.size()]};
      VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr);
      edges.push_back(edge ? edge : flat.test.EdgeBetween(flat.face, nodes[k], nodes[(k + 1) % nodes.size()]));
    }
    VyrQelStFace* face = nullptr;
    flat.face->CreateFace(static_cast<int>(edges.size()), edges.data(), face);
    if (face)
      face->Exportable(1);
    return face;
  }

  VyrTestFlatStudio flat;
  VyrQelExtIStPartition1D* source = nullptr;
  std::vector<VyrQelStNode*> base;
  std::vector<VyrQelStNode*> rim;
  std::vector<std::vector<VyrQelStNode*>> rows;  // of the layer, from the source up; the last is the rim
  std::vector<VyrQelStNode*> outer;
  std::vector<VyrQelStFace*> layers;
  std::vector<VyrQelStFace*> beyond;
};

std::map<unsigned int, std::array<double, 3>> Positions(VyrQelExtIStPartition* partition)
{
  std::map<unsigned int, std::array<double, 3>> positions;
  for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
  {
    std::array<double, 3> xyz{};
    static_cast<VyrQelStNode*>(object)->GetCoordinates(xyz.data());
    positions[object->GetInternalTag()] = xyz;
  }
  return positions;
}

bool SameSet(const VyrQelStListOfObjects& list, const std::vector<VyrQelStNode*>& expected)
{
  if (list.GetNumberOf() != static_cast<int>(expected.size()))
    return false;
  for (VyrQelStNode* node : expected)
    if (!list.IsIn(node))
      return false;
  return true;
}
}  // namespace

TEST(CondenseLayer, TheWalkFindsTheRimTheRowBeyondAndTheOuterNodes)
{
  Band band;
  ASSERT_TRUE(band.flat.IsReady());
  VyrQelStCondenseLayer condense(band.flat.test.studio);
  VyrQelStListOfObjects layerFaces(10);
  VyrQelStListOfObjects external(10);
  VyrQelStListOfObjects rim(10);
  VyrQelStListOfObjects outer(10);
  ASSERT_EQ(condense.GetExternalLayer(band.source, band.flat.face, 1, layerFaces, external, rim, outer, 0), S_OK);
  EXPECT_TRUE(SameSet(rim, band.rim));
  EXPECT_TRUE(SameSet(outer, band.outer));
  EXPECT_EQ(external.GetNumberOf(), 4);
  for (VyrQelStFace* face : band.beyond)
    EXPECT_TRUE(external.IsIn(face));
  EXPECT_EQ(layerFaces.GetNumberOf(), 4);
  for (VyrQelStFace* face : band.layers)
    EXPECT_TRUE(layerFaces.IsIn(face));

  // No layer: nothing is walked.
  EXPECT_EQ(condense.GetExternalLayer(band.source, band.flat.face, 0, layerFaces, external, rim, outer, 0), S_FALSE);
  EXPECT_EQ(rim.GetNumberOf(), 0);
  EXPECT_EQ(condense.GetExternalLayer(nullptr, band.flat.face, 1, layerFaces, external, rim, outer, 0), E_INVALIDARG);
}

TEST(CondenseLayer, ExecuteLeavesTheMeshSoundAndTheLayerFrozen)
{
  for (int nbLayers : {-1, 0, 1})
  {
    SCOPED_TRACE(nbLayers);
    Band band;
    ASSERT_TRUE(band.flat.IsReady());
    VyrQelStCondenseLayer condense(band.flat.test.studio);
    EXPECT_EQ(condense.SetSupport(nullptr, band.flat.face, 1, nullptr), E_INVALIDARG);
    const double sizes[1] = {2.0};
    ASSERT_EQ(condense.SetSupport(band.source, band.flat.face, nbLayers, sizes), S_OK);
    const int faces = band.flat.face->GetNumberOf(VyrQelStTypeFace);
    std::map<VyrQelStNode*, std::array<double, 3>> fixed;
    for (VyrQelStNode* node : band.base)
    {
      std::array<double, 3> xyz{};
      node->GetCoordinates(xyz.data());
      fixed[node] = xyz;
    }
    EXPECT_EQ(condense.Execute(), S_OK);
    ExpectStudioSound(*band.flat.test.studio);
    EXPECT_GT(VyrTestSmallestArea(band.flat.face, band.flat.NormalIsUp()), 0.0);
    EXPECT_LT(VyrTestLargestHeight(band.flat.face), 1e-6);
    EXPECT_EQ(band.flat.face->GetNumberOf(VyrQelStTypeFace), faces);  // nothing is thinner than the minimum size
    for (VyrQelStFace* face : band.layers)
      EXPECT_TRUE(face->IsFrozen());
    for (const auto& [node, xyz] : fixed)
    {
      std::array<double, 3> now{};
      node->GetCoordinates(now.data());
      EXPECT_EQ(now, xyz);
    }
  }
}

TEST(CondenseLayer, AThinRowBeyondTheLayerIsCondensedIntoItAndTheMeshStaysSound)
{
  // Rows 0.6 high beyond a layer whose rim and outer nodes the specification froze, in a studio
  // whose minimum size is 2 and which finds elements longer than ten times their width bad.
  Band band(0.6);
  ASSERT_TRUE(band.flat.IsReady());
  const char* names[] = {"AspectRatio"};
  const double errors[] = {10.0};
  const double warnings[] = {5.0};
  VyrIQelCriteriaSet* made = nullptr;
  ASSERT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(1, names, errors, warnings, nullptr, made), S_OK);
  VyrIQelCriteriaSet_var aspect;
  aspect.Attach(made);
  band.flat.test.studio->SetCriteriaSet(aspect);
  band.flat.test.studio->SetCriteriaSetForShape(aspect);
  band.flat.test.studio->SetMeshSizes(10.0, 2.0, 20.0);
  for (VyrQelStNode* node : band.rim)
    node->Freeze(0);
  for (VyrQelStNode* node : band.outer)
    node->Freeze(0);
  const int faces = band.flat.face->GetNumberOf(VyrQelStTypeFace);
  const auto before = Positions(band.flat.face);
  VyrQelMementoServices::ClearHistory();
  ASSERT_EQ(band.flat.test.studio->ActivateUndo(), S_OK);
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  VyrQelStCondenseLayer condense(band.flat.test.studio);
  const double sizes[1] = {2.0};
  ASSERT_EQ(condense.SetSupport(band.source, band.flat.face, 1, sizes), S_OK);
  const HRESULT executed = condense.Execute();
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  EXPECT_EQ(executed, S_OK);
  EXPECT_EQ(band.flat.face->GetNumberOf(VyrQelStTypeFace), faces - 4);  // the thin row is gone
  // The kept nodes stay at 12.6: halfway towards the removed rim the faces of the layer would be
  // flatter (10 by 2.3) than where they stand (10 by 2.6).
  for (const auto& [tag, xyz] : Positions(band.flat.face))
    EXPECT_FALSE(xyz[1] > 12.0 + 1e-9 && xyz[1] < 12.6 - 1e-9) << xyz[0] << ", " << xyz[1];
  ExpectStudioSound(*band.flat.test.studio);
  EXPECT_GT(VyrTestSmallestArea(band.flat.face, band.flat.NormalIsUp()), 0.0);
  EXPECT_LT(VyrTestLargestHeight(band.flat.face), 1e-6);
  // What is left of the layer below y = 12 stays frozen.
  for (VyrQelStObject* face = band.flat.face->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
  {
    double centre[3];
    face->GetCenter(centre);
    if (centre[1] < 11.5)
    {
      EXPECT_TRUE(face->IsFrozen()) << centre[0] << ", " << centre[1];
    }
  }

  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  EXPECT_EQ(band.flat.face->GetNumberOf(VyrQelStTypeFace), faces);
  EXPECT_EQ(Positions(band.flat.face), before);
  ExpectStudioSound(*band.flat.test.studio);
  band.flat.test.studio->UnActivateUndo();
  VyrQelMementoServices::ClearHistory();
}

// The counterpart of a simulated element is the first initial element sharing more than all but two
// of its nodes, a and b (the pair condensed) not counting. Beyond the layer of the band, rows r and o
// (rim and outer) hold the initial quadrangles [r0 r1 o1 o0], [r1 r2 o2 o1], [r2 r3 o3 o2]; the pair
// is a = r1 onto b = o1, the one before it r0 onto o0 and the one after it r2 onto o2.
TEST(CondenseLayer, ASimulatedElementFindsTheInitialElementItComesFrom)
{
  Band band;
  ASSERT_TRUE(band.flat.IsReady());
  const auto& r = band.rim;
  const auto& o = band.outer;
  VyrQelStQualityEvaluator initial(band.flat.test.studio);
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(initial.AddElement(band.beyond[static_cast<std::size_t>(i)]), S_OK);
  VyrTestCondenseLayerAccess::Neighbours around;
  around.a = r[1];
  around.b = o[1];
  around.pa = r[0];
  around.pb = o[0];
  around.na = r[2];
  around.nb = o[2];
  struct Case
  {
    const char* what;
    std::vector<VyrQelStNode*> nodes;
    unsigned char chain;
    int mode;
    int expected;
  };
  const Case cases[] = {
      {"the triangle left of the pair", {r[0], o[1], o[0]}, 0, 0, 0},
      {"a and b alone are shared with the first", {o[1], r[2], o[2]}, 0, 0, 1},
      {"a quadrangle keeping two other nodes", {r[1], r[2], o[2], o[1]}, 0, 0, -1},
      {"the previous pair counts in a chain", {o[0], o[1], o[2]}, 1, 0, 0},
      {"the previous pair does not count alone", {o[0], o[1], o[2]}, 0, 0, -1},
      {"the next pair counts in mode 1", {o[1], o[2], o[3]}, 0, 1, 1},
      {"without mode 1 the next element", {o[1], o[2], o[3]}, 0, 0, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    VyrQelStQualityEvaluator simulated(band.flat.test.studio);
    const char* shape = c.nodes.size() == 3 ? "TR3" : "QD4";
    ASSERT_EQ(simulated.AddElement(VyrQelConnectivityServices::GetConnectivity(shape),
                                   static_cast<int>(c.nodes.size()), c.nodes.data(), band.flat.face),
              S_OK);
    const VyrQelStQEElement& element = simulated.GetInfos()->_Elements[0];
    EXPECT_EQ(VyrTestCondenseLayerAccess::Counterpart(initial, element, simulated, around, c.chain, c.mode),
              c.expected);
  }
}

// Two domains of the row beyond the layer meet at a junction node where an end face of one touches an
// end face of the other at that node alone; faces that share an edge, or a single domain, give none.
TEST(CondenseLayer, DomainsTouchingAtOneNodeOfTheirEndFacesGiveAJunction)
{
  Band band;
  ASSERT_TRUE(band.flat.IsReady());
  const auto& beyond = band.beyond;
  const auto& layers = band.layers;
  VyrQelStCondenseLayer condense(band.flat.test.studio);
  // The last face of the first domain, [r1 r2 o2 o1], and the layer face [b2 b3 r3 r2] share r2.
  const std::vector<VyrQelStObject*> touching =
      VyrTestCondenseLayerAccess::Junctions(condense, {{beyond[0], beyond[1]}, {layers[2]}});
  ASSERT_FALSE(touching.empty());
  for (VyrQelStObject* node : touching)
    EXPECT_EQ(node, band.rim[2]);
  EXPECT_TRUE(VyrTestCondenseLayerAccess::Junctions(condense, {{beyond[0]}, {beyond[1]}}).empty());
  EXPECT_TRUE(VyrTestCondenseLayerAccess::Junctions(condense, {{beyond[1], layers[2]}}).empty());
  EXPECT_TRUE(VyrTestCondenseLayerAccess::Junctions(condense, {{beyond[0]}, {beyond[3]}}).empty());
}

// A narrow column of the layer, 1 wide, under a quadrangle of the row beyond it 1 by 10: that
// quadrangle is bad, and its rim edge, shorter than the minimum size 2, is collapsed. The
// quadrangle of the layer on that edge becomes a triangle and is freed, as is every triangle at
// the kept node; the other faces of the layer and the kept rim node stay frozen.
TEST(CondenseLayer, AShortRimEdgeOfABadFaceBeyondTheLayerIsCollapsed)
{
  Band band(0.0, {10.0, 20.0, 29.75, 30.25, 40.0, 50.0});
  ASSERT_TRUE(band.flat.IsReady());
  const char* names[] = {"AspectRatio"};
  const double errors[] = {10.0};
  const double warnings[] = {5.0};
  VyrIQelCriteriaSet* made = nullptr;
  ASSERT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(1, names, errors, warnings, nullptr, made),
            S_OK);
  VyrIQelCriteriaSet_var aspect;
  aspect.Attach(made);
  band.flat.test.studio->SetCriteriaSet(aspect);
  band.flat.test.studio->SetCriteriaSetForShape(aspect);
  band.flat.test.studio->SetMeshSizes(10.0, 2.0, 20.0);
  VyrQelStNode* r2 = band.rim[2];
  VyrQelStNode* r3 = band.rim[3];
  r2->Freeze(0);
  r3->Freeze(0);
  const int faces = band.flat.face->GetNumberOf(VyrQelStTypeFace);

  VyrQelStCondenseLayer condense(band.flat.test.studio);
  const double sizes[1] = {2.0};
  ASSERT_EQ(condense.SetSupport(band.source, band.flat.face, 1, sizes), S_OK);
  ASSERT_EQ(VyrTestCondenseLayerAccess::CondenseForTriangles(condense), S_OK);
  EXPECT_EQ(band.flat.face->GetNumberOf(VyrQelStTypeFace), faces);
  EXPECT_EQ(band.flat.face->GetNumberOf(VyrQelStTypeNode) + 1,
            static_cast<int>(band.rim.size() + band.outer.size()));
  // One of the two rim nodes went; the other is frozen again.
  VyrQelStNode* kept = nullptr;
  for (VyrQelStObject* node = band.flat.face->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    if (node == r2 || node == r3)
      kept = static_cast<VyrQelStNode*>(node);
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->IsFrozen());
  int triangles = 0;
  for (VyrQelStObject* face = band.flat.face->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
  {
    double centre[3];
    face->GetCenter(centre);
    if (face->GetNbOfFathers() == 3)
    {
      ++triangles;
      EXPECT_FALSE(face->IsFrozen()) << centre[0] << ", " << centre[1];
    }
    else if (centre[1] < 12.0)
    {
      EXPECT_TRUE(face->IsFrozen()) << centre[0] << ", " << centre[1];
    }
  }
  EXPECT_EQ(triangles, 2);
  ExpectStudioSound(*band.flat.test.studio);
  EXPECT_GT(VyrTestSmallestArea(band.flat.face, band.flat.NormalIsUp()), 0.0);
}

TEST(CondenseLayer, ShortEdgesOfTheLayerAtTheRimAreUnfrozenForTheOptimisation)
{
  // The layer's edges from the base to the rim are 2 long. They and their rim nodes are unfrozen
  // when they are no longer than the minimum size and than half the last layer size, and only
  // then; the edges along the rim and the faces of the layer stay frozen.
  struct Case
  {
    double minSize;
    double lastLayer;
    bool unfrozen;
  };
  for (const Case& c : {Case{3.0, 4.2, true}, Case{3.0, 3.8, false}, Case{1.9, 4.2, false}})
  {
    SCOPED_TRACE(testing::Message() << c.minSize << ", " << c.lastLayer);
    Band band;
    ASSERT_TRUE(band.flat.IsReady());
    band.flat.test.studio->SetMeshSizes(10.0, c.minSize, 20.0);
    std::vector<VyrQelStEdge*> across;
    for (std::size_t i = 0; i < band.rim.size(); ++i)
    {
      band.rim[i]->Freeze(0);
      across.push_back(VyrTestJoining(band.base[i], band.rim[i]));
      ASSERT_NE(across.back(), nullptr);
      across.back()->Freeze(0);
    }
    VyrQelStEdge* along = VyrTestJoining(band.rim[0], band.rim[1]);
    along->Freeze(0);
    VyrQelStCondenseLayer condense(band.flat.test.studio);
    const double sizes[1] = {c.lastLayer};
    ASSERT_EQ(condense.SetSupport(band.source, band.flat.face, 1, sizes), S_OK);
    EXPECT_EQ(condense.Execute(), S_OK);
    for (std::size_t i = 0; i < band.rim.size(); ++i)
    {
      EXPECT_EQ(!band.rim[i]->IsFrozen(), c.unfrozen) << i;
      EXPECT_EQ(!across[i]->IsFrozen(), c.unfrozen) << i;
    }
    EXPECT_TRUE(along->IsFrozen());
    for (VyrQelStFace* face : band.layers)
      EXPECT_TRUE(face->IsFrozen());
    ExpectStudioSound(*band.flat.test.studio);
  }
}

TEST(CondenseLayer, TheLayerCheckSendsAFaceOfTheLastRowTooThinForTheCheckSizeBeyondTheRim)
{
  // Two frozen rows 2 high; the rim node at x = 30 stands 1 above the row below. The check size is
  // the smaller of the minimum size (3) and the last layer size (2): with the check, the two faces
  // of the last row at that node are thinner than 0.9 times it, so they leave the band. They are
  // unfrozen and join the faces beyond, their nodes below become rim nodes and their nodes above
  // outer nodes. Without the check the band is walked as it stands.
  for (const unsigned char check : {0, 1})
  {
    SCOPED_TRACE(static_cast<int>(check));
    Band band(0.0, {10.0, 20.0, 30.0, 40.0, 50.0}, {2.0, 2.0});
    ASSERT_TRUE(band.flat.IsReady());
    band.flat.test.studio->SetMeshSizes(10.0, 3.0, 20.0);
    const std::vector<VyrQelStNode*>& middle = band.rows[0];
    const double low[3] = {30.0, 13.0, 0.0};
    VyrQel2DPointOnSupport point(band.flat.support.get(), low);
    ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
    band.rim[2]->SetPosition(&point);
    // The faces of the last row at x = 20 to 40.
    VyrQelStFace* thin[2] = {band.layers[5], band.layers[6]};

    VyrQelStCondenseLayer condense(band.flat.test.studio);
    const double sizes[2] = {2.0, 2.0};
    ASSERT_EQ(condense.SetSupport(band.source, band.flat.face, 2, sizes), S_OK);
    VyrQelStListOfObjects layerFaces(10);
    VyrQelStListOfObjects external(10);
    VyrQelStListOfObjects rim(10);
    VyrQelStListOfObjects outer(10);
    ASSERT_EQ(condense.GetExternalLayer(band.source, band.flat.face, 2, layerFaces, external, rim, outer, check),
              S_OK);
    for (VyrQelStFace* face : band.beyond)
      EXPECT_TRUE(external.IsIn(face));
    for (VyrQelStFace* face : thin)
    {
      EXPECT_EQ(face->IsFrozen(), !check);
      EXPECT_EQ(external.IsIn(face), check != 0);
      EXPECT_EQ(layerFaces.IsIn(face), !check);
    }
    for (VyrQelStFace* face : band.layers)
      if (face != thin[0] && face != thin[1])
      {
        EXPECT_TRUE(face->IsFrozen());
        EXPECT_TRUE(layerFaces.IsIn(face));
      }
    for (VyrQelStNode* node : band.outer)
      EXPECT_TRUE(outer.IsIn(node));
    if (check)
    {
      EXPECT_TRUE(SameSet(rim, {band.rim[0], middle[1], middle[2], middle[3], band.rim[4]}));
      for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(outer.IsIn(band.rim[static_cast<std::size_t>(i)])) << i;
    }
    else
    {
      EXPECT_TRUE(SameSet(rim, band.rim));
      EXPECT_EQ(outer.GetNumberOf(), static_cast<int>(band.outer.size()));
    }
  }
}
