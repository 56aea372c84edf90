// The frame on which the simplification steps stand: the step's table of operators, the binding of
// an operator to the driver, the routing of what a treatment touched, the clean-up of dangling
// micro edges, the area-aware edits and the two step lists, each run on small built sheets and
// followed by the topology validator.
#include "BuiltTopology.h"
#include "MadePart.h"
#include "VyrQelExtITopology.h"
#include "VyrIQelTopologyCheckQuality.h"
#include "VyrQelTopPrint.h"
#include "VyrFillDictionary.h"
#include "VyrBodyBuilder.h"
#include "VyrDevLog.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperMicroEdge.h"
#include "VyrQelTopAreaOperTools.h"
#include "VyrQelTopAreaOperator.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopAreaSimplificationCriteria.h"
#include "VyrQelTopAreaSimplificationServices.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseTopo.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTestBodies.h"
#include "VyrTopologyValidator.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr double kMeshSize = 5.0;
constexpr double kMinSize = 0.5;
constexpr double kCrackMinSize = 0.1;  // the sheets of the crack have a topology size near 0.22
constexpr double kMiddleRow = 0.02;  // 0.2 x the minimum size of the crack

// Two sheets 10 wide with a strip 0.4 wide between them, all 40 long: the thin strip of the tests.
VyrBody_var SliverSheets()
{
  return VyrBodyBuilder::PolygonSheets({{{0, -10, 0}, {40, -10, 0}, {40, 0, 0}, {0, 0, 0}},
                                        {{0, 0, 0}, {40, 0, 0}, {40, 0.4, 0}, {0, 0.4, 0}},
                                        {{0, 0.4, 0}, {40, 0.4, 0}, {40, 10.4, 0}, {0, 10.4, 0}}});
}

// An operator of a chosen kind that treats nothing; its modified lists are the test's.
class ProbeOperator : public VyrQelTopAreaOperator
{
public:
  ProbeOperator(int type, int kind, int size = 8) : VyrQelTopAreaOperator(type, kind), _Size(size) {}
  HRESULT Reset(void* object) override { return _Manager && object ? S_OK : E_FAIL; }
  int SizeOf() const override { return _Size; }
  void InitListToSimplify(VyrQelTopAreaSimplificationStep* step, VyrQelMapPtrToPtr&) override { _Step = step; }
  bool IsToTreat(void*, double&, int) override { return false; }
  HRESULT Execute() override { return S_OK; }
  using VyrQelTopAreaOperator::_Step;

private:
  int _Size;
};

// The lines that the developer log receives while an action runs.
template <class Action>
std::vector<std::string> DevLogOf(const char* name, Action action)
{
  const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove(path);
  VyrDevLog::Close();
  if (FAILED(VyrDevLog::OpenFile(path.string().c_str())))
    return {};
  action();
  VyrDevLog::Close();
  std::vector<std::string> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);)
    lines.push_back(line);
  std::filesystem::remove(path);
  return lines;
}

// Whether one of the lines holds every piece.
bool Logged(const std::vector<std::string>& lines, std::initializer_list<const char*> pieces)
{
  for (const std::string& line : lines)
  {
    bool all = true;
    for (const char* piece : pieces)
      all = all && line.find(piece) != std::string::npos;
    if (all)
      return true;
  }
  return false;
}

bool SetSizes(VyrTestBuiltTopology& built, double minSize = kMinSize)
{
  VyrQelTopGlobalSpecifications* specifications = built.Manager().GetMeshSpecs();
  if (!specifications)
    return false;
  specifications->SetSimplificationSize(minSize);
  return true;
}

int ActiveEdges(VyrTestBuiltTopology& built) { return built.Active(VyrQelTopologicalDimension::Edge); }

// The active edge between two points, or null.
VyrQelTopEdge* EdgeBetween(VyrQelTopManager& manager, double x0, double y0, double x1, double y1)
{
  const auto near = [](const VyrQelTopVertex* v, double x, double y) {
    double p[3];
    v->GetCoor(p);
    return std::hypot(p[0] - x, p[1] - y) < 1e-6;
  };
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if ((edge->GetStatus() & 0x3) == 0x3 && start && end &&
        ((near(start, x0, y0) && near(end, x1, y1)) || (near(start, x1, y1) && near(end, x0, y0))))
      return edge;
  }
  return nullptr;
}

VyrQelTopVertex* ActiveVertexAt(VyrQelTopManager& manager, double x, double y)
{
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    double p[3];
    vertex->GetCoor(p);
    if (vertex->IsActive() && std::hypot(p[0] - x, p[1] - y) < 1e-6)
      return vertex;
  }
  return nullptr;
}

// The thin areas found on the manager's topology, and the last of them that is not deleted; null
// when they cannot be found or all are deleted.
VyrQelTopArea* LastLiveThinArea(VyrQelTopAreaManagerSimplification& areas)
{
  VyrQelListOfTopologicalObject excluded(1);
  int active = 0;
  if (areas.Initialize() != S_OK || areas.ComputeThinAreas(&excluded, active) != S_OK)
    return nullptr;
  VyrQelTopArea* last = nullptr;
  for (VyrQelTopArea* area = areas.GetFirstArea(); area; area = area->GetNextArea())
    if (!area->IsDeleted())
      last = area;
  return last;
}

// Two columns of sheets, 10 wide, in rows of heights bottom, 0.02 and 10. With the edges at the
// top of the middle row and above it, and those at the top of the bottom row, inactivated, the
// middle line x = 10 is a crack from the bottom side up to (10, bottom + 0.02), through a flat
// vertex at (10, bottom).
struct Crack
{
  explicit Crack(double bottom) : built(Body(bottom), kMeshSize), bottom(bottom)
  {
    if (built.built != S_OK || !SetSizes(built, kCrackMinSize))
      return;
    VyrQelTopManager& manager = built.Manager();
    const double y1 = bottom;
    const double y2 = bottom + kMiddleRow;
    const double top = y2 + 10.0;
    VyrQelTopEdge* inner[] = {EdgeBetween(manager, 10, y2, 10, top), EdgeBetween(manager, 0, y2, 10, y2),
                              EdgeBetween(manager, 10, y2, 20, y2), EdgeBetween(manager, 0, y1, 10, y1),
                              EdgeBetween(manager, 10, y1, 20, y1)};
    for (VyrQelTopEdge* edge : inner)
    {
      VyrQelTopDomain* merged = nullptr;
      if (!edge || FAILED(built.modifier->InactivateEdge(edge, merged, 0, 1, nullptr)))
        return;
    }
    tip = ActiveVertexAt(manager, 10, y2);
    ready = tip && areas.Initialize() == S_OK;
  }

  static VyrBody_var Body(double bottom)
  {
    const double y1 = bottom;
    const double y2 = bottom + kMiddleRow;
    const double top = y2 + 10.0;
    std::vector<std::vector<std::array<double, 3>>> sheets;
    for (const double x : {0.0, 10.0})
      for (const auto& [low, high] : {std::pair{0.0, y1}, std::pair{y1, y2}, std::pair{y2, top}})
        sheets.push_back({{x, low, 0}, {x + 10, low, 0}, {x + 10, high, 0}, {x, high, 0}});
    return VyrBodyBuilder::PolygonSheets(sheets);
  }

  // The crack is gone when no active edge is left on the line x = 10 below its tip.
  bool CrackIsGone()
  {
    VyrQelTopManager& manager = built.Manager();
    return !EdgeBetween(manager, 10, 0, 10, bottom) && !EdgeBetween(manager, 10, bottom, 10, bottom + kMiddleRow) &&
           !EdgeBetween(manager, 10, 0, 10, bottom + kMiddleRow);
  }

  VyrTestBuiltTopology built;
  VyrQelTopAreaManagerSimplification areas{&built.algorithms};
  double bottom;
  VyrQelTopVertex* tip = nullptr;
  bool ready = false;
};
}  // namespace

// A step keeps at most 12 operators: a 13th is refused, also when it is null, and a null one is
// refused at any count; sizes and kinds are read from the stored operators.
TEST(SimplificationStep, HoldsTwelveOperatorsAndRefusesMore)
{
  std::vector<std::unique_ptr<ProbeOperator>> operators;
  for (int i = 0; i < 13; ++i)
    operators.push_back(std::make_unique<ProbeOperator>(i + 1, i % 3, 10 + i));
  VyrQelTopAreaSimplificationStep first("first", nullptr, nullptr);
  VyrQelTopAreaSimplificationStep step("second", nullptr, &first);
  EXPECT_EQ(first.GetNext(), &step);
  EXPECT_EQ(step.GetMaxOperatorSize(), 0);
  EXPECT_EQ(step.GetOperator(0), nullptr);

  // Each refusal is logged under the step's own source name and line.
  const std::vector<std::string> refusals = DevLogOf("VyrQelStepRefusals.log", [&] {
    step.AddOperator(nullptr);
    EXPECT_EQ(step.GetNumberOfOperators(), 0);
    for (int i = 0; i < 12; ++i)
      step.AddOperator(operators[static_cast<std::size_t>(i)].get());
    EXPECT_EQ(step.GetNumberOfOperators(), 12);
    step.AddOperator(operators[12].get());
    step.AddOperator(nullptr);
    EXPECT_EQ(step.GetNumberOfOperators(), 12);
  });
  EXPECT_TRUE(Logged(refusals, {"VyrQelTopAreaSimplificationStep(79): ", "\"Inalid NULL operator\""}));
  EXPECT_TRUE(
      Logged(refusals, {"VyrQelTopAreaSimplificationStep(78): ", "\"Too many number of operators in step\""}));
  EXPECT_EQ(refusals.size(), 3u);

  EXPECT_EQ(step.GetMaxOperatorSize(), 21);
  EXPECT_EQ(step.GetOperator(2), operators[2].get());
  EXPECT_EQ(step.GetOperatorTypeAt(4), 5);
  EXPECT_EQ(step.GetOperator(7), nullptr);
  EXPECT_EQ(step.SetParameters(1, 2, 3, 4, 5), S_OK);
  EXPECT_EQ(step.GetParameter(5), 5u);
}

namespace
{
// An operator whose one object stays a candidate after each treatment, as an operator that edits
// and leaves its object unchanged would.
class StubbornOperator : public VyrQelTopAreaOperator
{
public:
  StubbornOperator() : VyrQelTopAreaOperator(1, 0) {}
  HRESULT Reset(void* object) override { return object == &_object ? S_OK : E_FAIL; }
  int SizeOf() const override { return 8; }
  void InitListToSimplify(VyrQelTopAreaSimplificationStep* step, VyrQelMapPtrToPtr& candidates) override
  {
    _Step = step;
    candidates.Add(&_object, this);
  }
  bool IsToTreat(void* object, double& key, int) override
  {
    key = 1.0;
    return object == &_object;
  }
  HRESULT Execute() override
  {
    ++treated;
    return S_OK;
  }
  void GetImpactedObjects(VyrQelMapPtrToPtr* impacted) override
  {
    impacted->Reset();
    impacted->Add(&_object, this);
  }
  int treated = 0;

private:
  int _object = 0;
};
}  // namespace

// A step drains its list even when an operator keeps its object a candidate: the object is treated
// 11 times, then dropped with a trace.
TEST(SimplificationStep, AnObjectThatStaysACandidateIsDroppedAfterElevenTreatments)
{
  VyrTestBuiltTopology built(VyrBodyBuilder::Rectangle(20, 20), kMeshSize);
  ASSERT_EQ(built.built, S_OK);
  ASSERT_TRUE(SetSizes(built));
  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  StubbornOperator oper;
  ASSERT_EQ(oper.Init(&areas), S_OK);
  VyrQelTopAreaSimplificationStep step("stubborn", &areas, nullptr);
  step.AddOperator(&oper);
  step.SetSortOption(2);
  step.SetParameters(0, 0, 0, 4, 0);

  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  const HRESULT executed = areas.ExecuteStep(&step);
  const std::string printed = print->GetCapture();
  print->ClearCapture();
  print->WriteToStandardOutput();
  print->SetActive(wasActive);

  EXPECT_EQ(executed, S_OK);
  EXPECT_EQ(oper.treated, 11);
  EXPECT_NE(printed.find("object left after 11 treatments"), std::string::npos);
}

// Init binds the manager even when it fails, and copies the sizes of the specifications.
TEST(AreaOperator, InitCopiesTheSizesOfTheSpecifications)
{
  ProbeOperator unbound(1, 0);
  EXPECT_EQ(unbound.Init(nullptr), E_INVALIDARG);
  EXPECT_EQ(unbound.GetManager(), nullptr);
  EXPECT_EQ(unbound.UpdateAreas(), E_INVALIDARG);
  EXPECT_EQ(unbound.Reset(&unbound), E_FAIL);

  VyrTestBuiltTopology built(VyrTestBodies::Plate(), kMeshSize);
  ASSERT_EQ(built.built, S_OK);
  ASSERT_TRUE(SetSizes(built));
  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  ProbeOperator oper(6, 2);
  ASSERT_EQ(oper.Init(&areas), S_OK);
  EXPECT_EQ(oper.GetManager(), &areas);
  EXPECT_DOUBLE_EQ(oper.GetMinSize(), kMinSize);
  EXPECT_DOUBLE_EQ(oper.GetMeshSize(), built.Manager().GetMeshSpecs()->GetMaxSize());
  EXPECT_DOUBLE_EQ(oper.GetMaxSize(), 1.5 * oper.GetMeshSize());
  EXPECT_DOUBLE_EQ(oper.GetAngleLimit(), 120.0);
  EXPECT_EQ(oper.IsClosedSurface(), built.Manager().IsClosedSurfaceTopology());
}

// What a treatment touched goes to the step's operator of its kind, each object once; without a
// step nothing is routed.
TEST(AreaOperator, TouchedObjectsGoToTheOperatorOfTheirKind)
{
  VyrTestBuiltTopology built(VyrTestBodies::Plate(), kMeshSize);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  ProbeOperator onEdges(1, 0);
  ProbeOperator onAreas(2, 1);
  ASSERT_EQ(onEdges.Init(&areas), S_OK);
  VyrQelTopAreaSimplificationStep step("step", &areas, nullptr);
  step.AddOperator(&onEdges);
  step.AddOperator(&onAreas);
  VyrQelMapPtrToPtr candidates;
  onEdges.InitListToSimplify(&step, candidates);

  VyrQelTopEdge* edge = built.Manager().GetFirstEdge();
  ASSERT_NE(edge, nullptr);
  onEdges.GetModifiedEdges().Append(edge);
  onEdges.GetModifiedEdges().Append(edge);

  VyrQelMapPtrToPtr impacted;
  impacted.Add(&step, &step);  // emptied first
  onEdges.GetImpactedObjects(&impacted);
  ASSERT_EQ(impacted.NbElements(), 1);
  void* value = nullptr;
  EXPECT_GE(impacted.Lookup(edge, value), 0);
  EXPECT_EQ(value, &onEdges);
  onEdges.GetImpactedObjects(nullptr);

  // Without a step nothing is routed.
  ProbeOperator alone(3, 0);
  ASSERT_EQ(alone.Init(&areas), S_OK);
  alone.GetModifiedEdges().Append(edge);
  alone.GetImpactedObjects(&impacted);
  EXPECT_EQ(impacted.NbElements(), 0);
}

// A dangling edge shorter than the minimum size at a listed vertex goes, with the flat vertex
// behind it: the lengthened edge (0.06, still short) is judged again and goes too. One longer than
// twice the mesh size (12.02) stays. Both the operator's clean-up and the edits' twin do so, on a
// list without duplicates.
TEST(AreaOperator, DanglingMicroEdgesGoAndLongOnesStay)
{
  struct Case
  {
    double bottom;
    bool gone;
  };
  for (const Case row : {Case{0.04, true}, Case{12.0, false}})
    for (const bool twin : {false, true})
    {
      SCOPED_TRACE(std::to_string(row.bottom) + (twin ? " edits" : " operator"));
      Crack crack(row.bottom);
      ASSERT_TRUE(crack.ready);
      const int edges = ActiveEdges(crack.built);
      VyrQelListOfTopologicalObject vertices(1);
      vertices.Append(crack.tip);
      if (twin)
      {
        VyrQelListOfTopologicalObject work;
        VyrQelArrayOfPtr modifiedAreas;
        VyrQelListOfTopologicalObject modifiedEdges;
        const double meshSize = crack.built.Manager().GetMeshSpecs()->GetMaxSize();
        VyrQelTopAreaOperTools::InactivateSmallEdges(&crack.areas, vertices, work, 1.01 * kCrackMinSize, meshSize,
                                                     &modifiedAreas, &modifiedEdges);
      }
      else
      {
        ProbeOperator oper(1, 0);
        ASSERT_EQ(oper.Init(&crack.areas), S_OK);
        oper.CleanUpSmallEdges(vertices, 1);
      }
      EXPECT_EQ(vertices.Size(), 0);
      EXPECT_EQ(crack.CrackIsGone(), row.gone);
      // The crack is two edges; merged at the flat vertex, it is one, and then none, and the
      // bottom side is merged through the vertex where the crack ended.
      EXPECT_EQ(ActiveEdges(crack.built), row.gone ? edges - 3 : edges - 1);
      ExpectTopologySound(crack.built.Manager());
    }

  // Without the merging of flat vertices, the crack goes edge by edge from its tip down, each
  // removal listing the vertex it leaves dangling, and the vertices of two edges stay.
  Crack crack(0.04);
  ASSERT_TRUE(crack.ready);
  const int edges = ActiveEdges(crack.built);
  VyrQelListOfTopologicalObject vertices(1);
  vertices.Append(crack.tip);
  ProbeOperator oper(1, 0);
  ASSERT_EQ(oper.Init(&crack.areas), S_OK);
  oper.CleanUpSmallEdges(vertices, 0);
  EXPECT_EQ(vertices.Size(), 0);
  EXPECT_TRUE(crack.CrackIsGone());
  EXPECT_EQ(ActiveEdges(crack.built), edges - 2);
  EXPECT_NE(ActiveVertexAt(crack.built.Manager(), 10, 0), nullptr);
  ExpectTopologySound(crack.built.Manager());
}

// The flat vertex of the crack merges its two edges; a vertex of another degree, a null one and
// a limit above the angle are refused.
TEST(AreaOperator, AFlatVertexMergesItsTwoEdgesAboveTheLimit)
{
  Crack crack(0.1);
  ASSERT_TRUE(crack.ready);
  ProbeOperator oper(1, 0);
  ASSERT_EQ(oper.Init(&crack.areas), S_OK);
  VyrQelTopVertex* flat = ActiveVertexAt(crack.built.Manager(), 10, 0.1);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(oper.InactivateVtxFromAngle(nullptr, 1.0), E_INVALIDARG);
  EXPECT_EQ(oper.InactivateVtxFromAngle(crack.tip, 1.0), E_INVALIDARG);
  EXPECT_EQ(oper.InactivateVtxFromAngle(flat, 4.0), E_FAIL);
  EXPECT_TRUE(flat->IsActive());
  EXPECT_EQ(oper.InactivateVtxFromAngle(flat, 0.75 * 3.141592653589793), S_OK);
  EXPECT_FALSE(flat->IsActive());
  EXPECT_NE(EdgeBetween(crack.built.Manager(), 10, 0, 10, 0.1 + kMiddleRow), nullptr);
  ExpectTopologySound(crack.built.Manager());
}

// The area-aware edits on a sheet without areas: inactivating an inner edge merges its two
// domains, its vertex merges the edges on either side, and activating it again splits them.
TEST(AreaOperTools, EditsMergeAndSplitDomains)
{
  Crack crack(0.1);
  ASSERT_TRUE(crack.ready);
  VyrQelTopManager& manager = crack.built.Manager();
  const int domains = crack.built.Active(VyrQelTopologicalDimension::Domain);
  VyrQelArrayOfPtr modifiedAreas;
  VyrQelListOfTopologicalObject modifiedEdges(1);

  VyrQelTopDomain* merged = nullptr;
  EXPECT_EQ(VyrQelTopAreaOperTools::InactivateEdge(nullptr, nullptr, merged, nullptr, nullptr, 0.0, 0), E_INVALIDARG);
  VyrQelTopEdge* bottom = EdgeBetween(manager, 10, 0, 10, 0.1);
  ASSERT_NE(bottom, nullptr);
  // The sheet is flat: an angle limit above 180 degrees refuses the edge, 120 lets it go.
  EXPECT_EQ(VyrQelTopAreaOperTools::InactivateEdge(&crack.areas, bottom, merged, &modifiedAreas, &modifiedEdges,
                                                   190.0, 0),
            E_FAIL);
  EXPECT_TRUE(bottom->IsActive());

  VyrQelTopVertex* flat = ActiveVertexAt(manager, 10, 0.1);
  VyrQelTopEdgeWire* wire = nullptr;
  EXPECT_EQ(VyrQelTopAreaOperTools::InactivateVertex(&crack.areas, flat, wire, &modifiedAreas, &modifiedEdges, 0),
            S_OK);
  EXPECT_NE(wire, nullptr);
  EXPECT_FALSE(flat->IsActive());
  ExpectTopologySound(manager);

  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  EXPECT_EQ(VyrQelTopAreaOperTools::ActivateVertex(&crack.areas, flat, first, second, &modifiedAreas,
                                                   &modifiedEdges),
            S_OK);
  EXPECT_TRUE(flat->IsActive());
  EXPECT_EQ(VyrQelTopAreaOperTools::ActivateVertex(&crack.areas, flat, first, second, nullptr, nullptr), S_FALSE);
  ExpectTopologySound(manager);
  EXPECT_EQ(crack.built.Active(VyrQelTopologicalDimension::Domain), domains);
}

// A vertex is merged away only when it can be active and is, and joins two edges: the tip of the
// crack ends one edge and is refused without an edit, and so is a vertex that is not active; one
// that may not be active at all, as a vertex just merged away, is left alone with S_FALSE.
TEST(AreaOperTools, OnlyAnActiveVertexOfTwoEdgesIsMergedAway)
{
  Crack crack(0.1);
  ASSERT_TRUE(crack.ready);
  VyrQelTopManager& manager = crack.built.Manager();
  const int edges = ActiveEdges(crack.built);
  VyrQelArrayOfPtr modifiedAreas;
  VyrQelListOfTopologicalObject modifiedEdges(1);
  VyrQelTopEdgeWire* wire = nullptr;
  const auto inactivate = [&](VyrQelTopVertex* vertex) {
    return VyrQelTopAreaOperTools::InactivateVertex(&crack.areas, vertex, wire, &modifiedAreas, &modifiedEdges, 0);
  };
  EXPECT_EQ(inactivate(crack.tip), E_FAIL);
  EXPECT_EQ(wire, nullptr);
  EXPECT_TRUE(crack.tip->IsActive());
  EXPECT_EQ(ActiveEdges(crack.built), edges);

  VyrQelTopVertex* flat = ActiveVertexAt(manager, 10, 0.1);
  ASSERT_NE(flat, nullptr);
  flat->SetNotFlag(0x1);
  EXPECT_EQ(inactivate(flat), E_FAIL);
  flat->SetFlag(0x1);
  EXPECT_EQ(ActiveEdges(crack.built), edges);
  ASSERT_EQ(inactivate(flat), S_OK);
  ASSERT_FALSE(flat->GetStatus() & 0x2);
  EXPECT_EQ(inactivate(flat), S_FALSE);
  EXPECT_EQ(wire, nullptr);
  EXPECT_EQ(modifiedEdges.Size(), 1);
  ExpectTopologySound(manager);
}

// With the geometric check asked, a vertex that the check cannot judge is kept like one it refuses:
// the foot of the crack has three edges, so the check answers that it is not between two edges,
// and the edit stops there, before any upkeep of the areas or any attempt of the modifier.
TEST(AreaOperTools, AVertexTheGeometricCheckCannotJudgeIsKept)
{
  Crack crack(0.1);
  ASSERT_TRUE(crack.ready);
  VyrQelTopVertex* foot = ActiveVertexAt(crack.built.Manager(), 10, 0);
  ASSERT_NE(foot, nullptr);
  ASSERT_EQ(foot->GetDegree(0), 3);
  const int edges = ActiveEdges(crack.built);
  VyrQelArrayOfPtr modifiedAreas;
  VyrQelListOfTopologicalObject modifiedEdges(1);
  HRESULT result = S_OK;
  const std::vector<std::string> log = DevLogOf("VyrQelGeometricCheck.log", [&] {
    VyrQelTopEdgeWire* wire = nullptr;
    result = VyrQelTopAreaOperTools::InactivateVertex(&crack.areas, foot, wire, &modifiedAreas, &modifiedEdges, 1);
  });
  EXPECT_EQ(result, E_FAIL);
  EXPECT_TRUE(Logged(log, {"cannot be inactivated geometrically"}));
  EXPECT_TRUE(foot->IsActive());
  EXPECT_EQ(ActiveEdges(crack.built), edges);
  EXPECT_EQ(modifiedEdges.Size(), 0);
  ExpectTopologySound(crack.built.Manager());
}

// The corners of a strip 0.4 wide each join three edges, one of them a side of the strip: a refused
// corner must leave the strip where it was, on the list of its domain and of its side edges.
TEST(AreaOperTools, ACornerTheGeometricCheckCannotJudgeLeavesTheStripListed)
{
  const VyrBody_var sliver = SliverSheets();
  VyrTestBuiltTopology built(sliver, kMeshSize);
  ASSERT_EQ(built.built, S_OK);
  ASSERT_TRUE(SetSizes(built));
  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  VyrQelTopArea* strip = LastLiveThinArea(areas);
  ASSERT_NE(strip, nullptr);
  for (const double x : {0.0, 40.0})
    for (const double y : {0.0, 0.4})
    {
      SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
      VyrQelTopVertex* corner = ActiveVertexAt(built.Manager(), x, y);
      ASSERT_NE(corner, nullptr);
      ASSERT_EQ(corner->GetDegree(0), 3);
      VyrQelArrayOfPtr modifiedAreas;
      VyrQelListOfTopologicalObject modifiedEdges(1);
      VyrQelTopEdgeWire* wire = nullptr;
      EXPECT_EQ(VyrQelTopAreaOperTools::InactivateVertex(&areas, corner, wire, &modifiedAreas, &modifiedEdges, 1),
                E_FAIL);
      EXPECT_TRUE(corner->IsActive());
      EXPECT_EQ(modifiedAreas.Size(), 0);
      VyrQelArrayOfPtr* listed = nullptr;
      areas.GetAreasOnDomain(strip->GetDomain(), listed);
      EXPECT_TRUE(listed && listed->Contains(strip));
      for (int side = 1; side <= 2; ++side)
      {
        const VyrQelArrayOfPtr* onEdge = areas.GetAreasOnEdge(strip->GetEdgeUse(side)->GetEdge());
        EXPECT_TRUE(onEdge && onEdge->Contains(strip));
      }
    }
}

// On a solid, the angle at an edge is the fold of its faces: a box edge folds by 90 degrees, so a
// limit of 60 lets it go and one of 100 keeps it. An edge whose faces give no fold is kept under any
// limit.
TEST(AreaOperTools, ASolidEdgeWithoutAFoldIsKeptUnderAnyAngleLimit)
{
  VyrTestBuiltTopology box(VyrTestBodies::Box(), kMeshSize);
  ASSERT_EQ(box.built, S_OK);
  VyrQelTopManager& manager = box.Manager();
  ASSERT_EQ(manager.GetSupportDimension(), 3);
  VyrQelTopAreaManagerSimplification areas(&box.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  std::vector<VyrQelTopEdge*> edges;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->IsActive() && edge->GetDegree(0) == 2)
      edges.push_back(edge);
  ASSERT_EQ(edges.size(), 12u);
  VyrQelTopEdge* unmeasured = edges.front();
  VyrQelTopEdge* folded = edges.back();

  // A use hands its normals out once: the edge measured after it gets none from that side.
  auto* first = static_cast<VyrQelTopEdgeUseTopo*>(unmeasured->GetFirstUse());
  float* normals = nullptr;
  ASSERT_EQ(first->ComputeCurvatureData(3, normals), S_OK);
  std::free(normals);
  ASSERT_LT(unmeasured->GetAngleBetweenFaces(), 0.0);
  EXPECT_NEAR(folded->GetAngleBetweenFaces(), std::numbers::pi / 2.0, 1e-6);

  VyrQelTopDomain* merged = nullptr;
  const auto inactivate = [&](VyrQelTopEdge* edge, double limit) {
    return VyrQelTopAreaOperTools::InactivateEdge(&areas, edge, merged, nullptr, nullptr, limit, 0);
  };
  for (const double limit : {1.0, 60.0, 100.0})
  {
    SCOPED_TRACE(limit);
    EXPECT_EQ(inactivate(unmeasured, limit), E_FAIL);
    EXPECT_TRUE(unmeasured->IsActive());
  }
  EXPECT_EQ(inactivate(folded, 100.0), E_FAIL);
  EXPECT_TRUE(folded->IsActive());
  EXPECT_EQ(inactivate(folded, 60.0), S_OK);
  EXPECT_FALSE(folded->IsActive());
  EXPECT_NE(merged, nullptr);
  ExpectTopologySound(manager);
}

// The upkeep services refuse missing arguments as E_UNEXPECTED and leave a domain without areas
// as it is.
TEST(AreaUpkeep, MissingArgumentsAreRefused)
{
  using Services = VyrQelTopAreaSimplificationServices;
  VyrTestBuiltTopology built(VyrTestBodies::Plate(), kMeshSize);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  VyrQelTopDomain* domain = built.Manager().GetFirstDomain();
  VyrQelArrayOfPtr taken;
  EXPECT_EQ(Services::UpdateAreasOnDomainModification(true, nullptr, domain, &taken), E_UNEXPECTED);
  EXPECT_EQ(Services::UpdateAreasOnDomainModification(true, &areas, nullptr, &taken), E_UNEXPECTED);
  EXPECT_EQ(Services::UpdateAreasOnDomainModification(false, &areas, domain, nullptr), E_UNEXPECTED);
  EXPECT_EQ(Services::UpdateAreasOnDomainModification(true, &areas, domain, nullptr), S_OK);
  EXPECT_EQ(Services::UpdateAreasOnDomainModification(false, &areas, domain, &taken), S_OK);
  EXPECT_EQ(taken.Size(), 0);
  VyrQelTopEdge* edge = built.Manager().GetFirstEdge();
  EXPECT_EQ(Services::UpdateAreasOnEdgeInactivation(&areas, edge, nullptr), E_UNEXPECTED);
  EXPECT_EQ(Services::UpdateAreasOnEdgeCut(false, &areas, edge, 0.0, nullptr, nullptr, nullptr, nullptr, nullptr),
            E_UNEXPECTED);
  VyrQelTopVertex* vertex = built.Manager().GetFirstVertex();
  EXPECT_EQ(Services::UpdateAreasOnEdgeActivation(true, &areas, nullptr, nullptr, vertex, vertex, nullptr), S_OK);
  VyrQelListOfTopologicalObject modified(1);
  EXPECT_EQ(Services::UpdateAreasOnEdgeActivation(false, &areas, nullptr, nullptr, vertex, vertex, &modified), S_OK);
  // The vertex's active edges, each once although the vertex is given twice.
  VyrQelListOfTopologicalObject around;
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, around, 3, 0);
  EXPECT_EQ(modified.Size(), around.Size());
}

// The two lists hold their steps in order with their sorts and parameters; built twice, one list.
// A run of the default list over a strip that no operator removes goes through its 18 steps.
TEST(SimplificationSteps, TheListsHoldTheirStepsAndAShellRunsUntilNoStripIsLeft)
{
  const VyrBody_var sliver = SliverSheets();
  VyrTestBuiltTopology built(sliver, kMeshSize);
  ASSERT_EQ(built.built, S_OK);
  ASSERT_TRUE(SetSizes(built));
  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);

  struct Case
  {
    VyrQelTopAreaManagerSimplification::StepBuilder builder;
    int count;
    int sorted;  // steps sorted largest first
  };
  for (const Case row : {Case{&VyrQelTopAreaManagerSimplification::BuildSteps, 18, 5},
                         Case{&VyrQelTopAreaManagerSimplification::BuildClosedSurfaceSteps, 13, 5}})
  {
    ASSERT_EQ((areas.*row.builder)(), S_OK);
    ASSERT_EQ((areas.*row.builder)(), S_OK);
    std::vector<VyrQelTopAreaSimplificationStep*> steps;
    for (VyrQelTopAreaSimplificationStep* step = areas.GetFirstStep(); step; step = step->GetNext())
      steps.push_back(step);
    ASSERT_EQ(static_cast<int>(steps.size()), row.count);
    int descending = 0;
    for (VyrQelTopAreaSimplificationStep* step : steps)
    {
      descending += step->GetSortOption() == 4 ? 1 : 0;
      EXPECT_EQ(step->GetParameter(4), 4u);
      EXPECT_NE(step->GetParameter(2), 0u);
    }
    EXPECT_EQ(descending, row.sorted);
    EXPECT_STREQ(steps.front()->GetName(), "Simplify Guides included in thin areas");
  }

  VyrQelListOfTopologicalObject excluded(1);
  int active = 0;
  ASSERT_EQ(areas.ComputeThinAreas(&excluded, active), S_OK);
  ASSERT_EQ(active, 1);
  // The strip is bordered on one side of each long edge: the step of the edges bordered by one side
  // only, the 14th, takes one of them out, and the run ends there for want of thin areas.
  const int domains = built.Active(VyrQelTopologicalDimension::Domain);
  ASSERT_EQ(areas.RunSteps(&VyrQelTopAreaManagerSimplification::BuildSteps), S_OK);
  EXPECT_EQ(areas.GetStepNumber(), 14);
  EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), domains - 1);
  ExpectTopologySound(built.Manager());
  areas.DeleteSteps();
  areas.DeleteSteps();
  EXPECT_EQ(areas.GetFirstStep(), nullptr);
}

namespace
{
// What a run of the default list and the post steps leaves of the sliver of the test above, whose
// outer lower edge and its two ends carry the lock bits 0x40 and 0x80 beforehand.
struct SliverRun
{
  bool ready = false;
  int stepsRun = 0;           // after the steps
  int stepsWithPosts = 0;     // after the post steps
  int domainsRemoved = 0;     // by the steps
  int edgesChangedByPosts = 0;  // active edges and vertices the post steps added or took
  int liveAreas = 0;
  int locked = 0;  // edges and vertices with a lock bit at the end
  bool sound = false;
};

SliverRun RunSliver()
{
  SliverRun run;
  const VyrBody_var sliver = SliverSheets();
  VyrTestBuiltTopology built(sliver, kMeshSize);
  if (built.built != S_OK || !SetSizes(built))
    return run;
  VyrQelTopEdge* outer = EdgeBetween(built.Manager(), 0, -10, 40, -10);
  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  VyrQelListOfTopologicalObject excluded(1);
  int active = 0;
  if (!outer || FAILED(areas.Initialize()) || FAILED(areas.ComputeThinAreas(&excluded, active)) || active != 1)
    return run;
  constexpr int kLocks = 0x40 | 0x80;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  outer->GetCurrentVertices(start, end);
  for (VyrQelTopologicalObject* object : std::initializer_list<VyrQelTopologicalObject*>{outer, start, end})
    object->SetFlag(kLocks);
  const int domains = built.Active(VyrQelTopologicalDimension::Domain);
  run.ready = areas.RunSteps(&VyrQelTopAreaManagerSimplification::BuildSteps) == S_OK;
  run.stepsRun = areas.GetStepNumber();
  run.domainsRemoved = domains - built.Active(VyrQelTopologicalDimension::Domain);
  const int edges = ActiveEdges(built), vertices = built.Active(VyrQelTopologicalDimension::Vertex);
  run.ready = run.ready && areas.RunPostSteps(1) == S_OK;
  run.stepsWithPosts = areas.GetStepNumber();
  run.edgesChangedByPosts = std::abs(ActiveEdges(built) - edges) +
                            std::abs(built.Active(VyrQelTopologicalDimension::Vertex) - vertices);
  for (VyrQelTopArea* area = areas.GetFirstArea(); area; area = area->GetNextArea())
    run.liveAreas += area->IsDeleted() ? 0 : 1;
  for (VyrQelTopEdge* edge = built.Manager().GetFirstEdge(); edge; edge = edge->GetNext())
    run.locked += (edge->GetStatus() & kLocks) ? 1 : 0;
  for (VyrQelTopVertex* vertex = built.Manager().GetFirstVertex(); vertex; vertex = vertex->GetNext())
    run.locked += (vertex->GetStatus() & kLocks) ? 1 : 0;
  run.sound = static_cast<bool>(TopologyIsSound(built.Manager()));
  return run;
}

// The switches are read once per process, so each case that sets one runs in a process of its own
// and exits 0 when its checks hold.
void ExitWith(bool holds) { std::exit(holds ? 0 : 1); }
}  // namespace

// The run takes the strip out at the 14th step, the post steps go on from there, and at the end no
// edge or vertex keeps a lock bit.
TEST(SimplificationSteps, ARunEndsWithEveryLockReleased)
{
  const SliverRun run = RunSliver();
  ASSERT_TRUE(run.ready);
  EXPECT_EQ(run.stepsRun, 14);
  EXPECT_GT(run.stepsWithPosts, run.stepsRun);
  EXPECT_EQ(run.domainsRemoved, 1);
  EXPECT_EQ(run.liveAreas, 0);
  EXPECT_EQ(run.locked, 0);
  EXPECT_TRUE(run.sound);
}

// With "VyrQelTopKeepLocked" the locked edge and its two ends keep their bits.
TEST(SimplificationStepsDeathTest, TheKeepLockedSwitchKeepsTheLocks)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("VyrQelTopKeepLocked", "1", 1);
        const SliverRun run = RunSliver();
        ExitWith(run.ready && run.domainsRemoved == 1 && run.locked == 3 && run.sound);
      },
      ::testing::ExitedWithCode(0), "");
}

// "VyrQelNewSimplificationStep"=3 stops the run after the third step, before the one that would take
// the strip out, and no post step runs after it.
TEST(SimplificationStepsDeathTest, TheStepSwitchStopsTheRunAfterThatStep)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("VyrQelNewSimplificationStep", "3", 1);
        const SliverRun run = RunSliver();
        ExitWith(run.ready && run.stepsRun == 3 && run.stepsWithPosts == 3 && run.domainsRemoved == 0 &&
                 run.edgesChangedByPosts == 0 && run.liveAreas == 1 && run.sound);
      },
      ::testing::ExitedWithCode(0), "");
}

// A whole simplification takes the step list by the topology: the closed list of 13 steps for a
// solid, a 40 x 10 box 0.4 thick whose side faces are strips, and the default list of 18 for the
// sliver sheet, which loses its strip by one long edge. Each run releases its locks and leaves the
// topology sound.
TEST(SimplificationSteps, ASolidTakesTheClosedListAndAShellTheDefaultOne)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    bool closed;
    int steps;
  };
  const Case cases[] = {
      {"box", VyrBodyBuilder::Box(40, 10, 0.4), true, 13},
      {"sliver", SliverSheets(), false, 18},
  };
  for (const Case& row : cases)
  {
    SCOPED_TRACE(row.name);
    // The hole contours count the outer contours, which tell a closed surface.
    VyrTestBuiltTopology built(row.body, kMeshSize, nullptr, true);
    ASSERT_EQ(built.built, S_OK);
    VyrQelTopGlobalSpecifications* specifications = built.Manager().GetMeshSpecs();
    ASSERT_TRUE(specifications);
    specifications->SetDebugSimplificationSize(kMinSize);
    EXPECT_EQ(built.Manager().IsClosedSurfaceTopology() != 0, row.closed);
    VyrQelTopAreaManagerSimplification areas(&built.algorithms);
    ASSERT_EQ(areas.Initialize(), S_OK);
    VyrQelTopEdge* lower = EdgeBetween(built.Manager(), 0, 0, 40, 0);
    VyrQelTopEdge* upper = EdgeBetween(built.Manager(), 0, 0.4, 40, 0.4);
    const int domains = built.Active(VyrQelTopologicalDimension::Domain);
    const double area = ActiveDomainsArea(built.Manager());
    VyrQelListOfTopologicalObject excluded(1);
    ASSERT_EQ(areas.Simplify(&excluded, 0), S_OK);
    int steps = 0;
    for (VyrQelTopAreaSimplificationStep* step = areas.GetFirstStep(); step; step = step->GetNext())
      ++steps;
    EXPECT_EQ(steps, row.steps);
    EXPECT_GT(areas.GetStepNumber(), 0);
    if (!row.closed)
    {
      // The strip goes by one of its long edges: one domain fewer over the same surface.
      ASSERT_TRUE(lower && upper);
      EXPECT_NE(lower->IsActive() != 0, upper->IsActive() != 0);
      EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), domains - 1);
      EXPECT_NEAR(ActiveDomainsArea(built.Manager()), area, 1e-6 * area);
    }
    ExpectTopologySound(built.Manager());
  }
}

// Every criterion on the strip of a sliver, 40 long and 0.4 wide between two wide faces: its sides
// are straight, flat, shared by two faces and bordered by the strip alone over their whole length,
// and its corners lie on the straight outer sides of the sheet, at vertices of degree 3.
TEST(SimplificationCriteria, EachCriterionOnAStraightStrip)
{
  const VyrBody_var sliver = SliverSheets();
  VyrTestBuiltTopology built(sliver, kMeshSize);
  ASSERT_EQ(built.built, S_OK);
  ASSERT_TRUE(SetSizes(built));
  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  VyrQelTopArea* strip = LastLiveThinArea(areas);
  ASSERT_NE(strip, nullptr);

  // What each criterion says of the strip: the side and corner bits it evaluates, and those that
  // hold (-1: not fixed by the geometry alone).
  constexpr int kBothSides = 0x3;
  constexpr int kAllCorners = 0x3C;
  struct Row
  {
    int criterion;
    int evaluated;
    int sidesHold;    // bit 0 side 1, bit 1 side 2
    int cornersHold;  // bits in the order side 1 start, side 1 end, side 2 start, side 2 end
  };
  const Row rows[] = {
      {1, kBothSides, 0, 0},    // degree 2
      {2, kBothSides, -1, 0},   // locks and specs of the fixture
      {3, kBothSides, 0, 0},    // no fillet, sharpenable or not, beside either side
      {4, kBothSides, 0, 0},    // flat
      {5, kBothSides, 0, 0},    // straight: no inversion
      {6, kAllCorners, 0, 0},   // no dangling corner vertex
      {7, kBothSides, 0, 0},    // no other area borders the sides
      {8, kBothSides, 0, 0},
      {9, kBothSides, 3, 0},    // a radius is always measured
      {10, kBothSides, 0, 0},   // partners do not curve against each other
      {11, kBothSides, 0, 0},   // no hole edge
      {12, kBothSides, 3, 0},   // both sides have a partner use
      {13, kBothSides, 3, 0},   // the edge ratio always holds
      {14, kAllCorners, 0, 15}, // the corners lie on the straight outer sides
      {15, kAllCorners, 0, 15}, // 0.4 across, under (0.5 + topology size) / 2
      {16, kBothSides, 0, 0},   // no edge operator to prolong with
      {17, kBothSides, 0, 0},   // covered, but not ending at degree-1 vertices
      {18, kBothSides, 0, 0},   // faces of a sheet are not sampled across
      {19, kBothSides, 0, 0},
      {20, kBothSides, 0, 0},   // no fillet at all
      {21, kBothSides, -1, 0},
      {22, 0, 0, 0},  // no such criterion: nothing evaluated
  };
  VyrQelTopAreaSimplificationCriteria criteria;
  // A side is prolonged with the manager's edge operator; when the manager has none, the missing
  // operator is logged.
  const std::vector<std::string> missing =
      DevLogOf("VyrQelCriteriaRefusals.log", [&] { EXPECT_EQ(criteria.ComputeCriterion(strip, 16), S_OK); });
  if (!areas.GetOperEdgeSimplif())
  {
    EXPECT_TRUE(Logged(missing, {"VyrQelTopAreaSimplificationCriteria(88): ",
                                 "\">>>>>>>>>>> VyrQelTopAreaManagerSimplification::GetOperEdgeSimplif Failed\""}));
  }
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.criterion);
    ASSERT_EQ(criteria.ComputeCriterion(strip, row.criterion), S_OK);
    const int evaluated = static_cast<int>(criteria.GetFlags() & 0x3F);
    EXPECT_EQ(evaluated, row.evaluated);
    bool side1 = false;
    bool side2 = false;
    criteria.GetSideFlags(row.criterion, side1, side2);
    if (row.sidesHold >= 0)
    {
      EXPECT_EQ((side1 ? 1 : 0) | (side2 ? 2 : 0), row.sidesHold);
    }
    // A criterion that measures nothing of its own marks a side that holds with the value 1.
    constexpr int kUnmeasured[] = {1, 2, 3, 8, 11, 16, 17, 20, 21};
    if (std::find(std::begin(kUnmeasured), std::end(kUnmeasured), row.criterion) != std::end(kUnmeasured))
    {
      EXPECT_EQ(criteria.GetValue(0), side1 ? 1.0 : 0.0);
      EXPECT_EQ(criteria.GetValue(1), side2 ? 1.0 : 0.0);
    }
    bool corners[4];
    criteria.GetCornerFlags(row.criterion, corners);
    EXPECT_EQ((corners[0] ? 1 : 0) | (corners[1] ? 2 : 0) | (corners[2] ? 4 : 0) | (corners[3] ? 8 : 0),
              row.cornersHold);
  }
  double value1 = 0.0;
  double value2 = 0.0;
  ASSERT_EQ(criteria.ComputeCriterion(strip, 13), S_OK);
  ASSERT_EQ(criteria.GetValues(13, value1, value2), S_OK);
  EXPECT_GT(value1, 0.9);
  EXPECT_GT(value2, 0.9);
  // Criterion 0 and a deleted area are refused and leave the last results.
  const std::uint32_t flags = criteria.GetFlags();
  EXPECT_EQ(criteria.ComputeCriterion(strip, 0), E_INVALIDARG);
  EXPECT_EQ(criteria.ComputeCriterion(nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(criteria.GetValues(0, value1, value2), E_INVALIDARG);
  EXPECT_EQ(criteria.GetFlags(), flags);
}

// The dangling-edge criterion on a strip 0.4 wide between the sheet's lower side and a crack 30
// long that ends inside the sheet at both ends: the crack's side is covered by the strip and ends at
// two vertices of degree 1, so it holds there with the value 1; the lower side ends at vertices of
// degree 3 and does not.
TEST(SimplificationCriteria, TheDanglingEdgeCriterionHoldsOnACrackWithTheValueOne)
{
  const VyrBody_var sheet = VyrBodyBuilder::PolygonSheets(
      {{{0, -10, 0}, {40, -10, 0}, {40, 0, 0}, {0, 0, 0}},
       {{0, 0, 0}, {40, 0, 0}, {40, 0.4, 0}, {35, 0.4, 0}, {5, 0.4, 0}, {0, 0.4, 0}},
       {{0, 0.4, 0}, {5, 0.4, 0}, {35, 0.4, 0}, {40, 0.4, 0}, {40, 10.4, 0}, {0, 10.4, 0}}});
  VyrTestBuiltTopology built(sheet, kMeshSize);
  ASSERT_EQ(built.built, S_OK);
  ASSERT_TRUE(SetSizes(built));
  VyrQelTopManager& manager = built.Manager();
  // The two ends of the line y = 0.4 go, which leaves its middle as the crack.
  for (const auto& [x0, x1] : {std::pair{0.0, 5.0}, std::pair{35.0, 40.0}})
  {
    VyrQelTopEdge* edge = EdgeBetween(manager, x0, 0.4, x1, 0.4);
    ASSERT_NE(edge, nullptr);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(built.modifier->InactivateEdge(edge, merged, 0, 1, nullptr), S_OK);
  }
  VyrQelTopEdge* crack = EdgeBetween(manager, 5, 0.4, 35, 0.4);
  ASSERT_NE(crack, nullptr);
  for (const double x : {5.0, 35.0})
    ASSERT_EQ(ActiveVertexAt(manager, x, 0.4)->GetDegree(0), 1);

  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  VyrQelTopArea* strip = LastLiveThinArea(areas);
  ASSERT_NE(strip, nullptr);
  const int crackSide = strip->GetPtOnArea(1, 1)->GetEdgeUse()->GetEdge() == crack ? 0 : 1;
  ASSERT_EQ(strip->GetPtOnArea(crackSide + 1, 1)->GetEdgeUse()->GetEdge(), crack);

  VyrQelTopAreaSimplificationCriteria criteria;
  ASSERT_EQ(criteria.ComputeCriterion(strip, 17), S_OK);
  bool holds[2] = {false, false};
  criteria.GetSideFlags(17, holds[0], holds[1]);
  EXPECT_TRUE(holds[crackSide]);
  EXPECT_FALSE(holds[1 - crackSide]);
  EXPECT_EQ(criteria.GetValue(crackSide), 1.0);
  EXPECT_EQ(criteria.GetValue(1 - crackSide), 0.0);
}

// An area of the sliver's strip that has lost the start of its side 2: every criterion refuses it
// before reading a position, and the results of the last evaluation stay.
TEST(SimplificationCriteria, AnAreaMissingAPositionIsRefusedByEveryCriterion)
{
  const VyrBody_var sliver = SliverSheets();
  VyrTestBuiltTopology built(sliver, kMeshSize);
  ASSERT_EQ(built.built, S_OK);
  ASSERT_TRUE(SetSizes(built));
  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  VyrQelTopArea* strip = LastLiveThinArea(areas);
  ASSERT_NE(strip, nullptr);
  VyrQelTopArea partial(&areas, new VyrQelTopPositionOnArea(*strip->GetPtOnArea(1, 1)),
                        new VyrQelTopPositionOnArea(*strip->GetPtOnArea(1, 2)), nullptr,
                        new VyrQelTopPositionOnArea(*strip->GetPtOnArea(2, 2)), nullptr, VyrQelTopAreaIsOpen,
                        0);

  VyrQelTopAreaSimplificationCriteria criteria;
  ASSERT_EQ(criteria.ComputeCriterion(strip, 13), S_OK);
  const std::uint32_t flags = criteria.GetFlags();
  for (const int criterion : {1, 7, 13, 14, 15, 22})
  {
    SCOPED_TRACE(criterion);
    EXPECT_EQ(criteria.ComputeCriterion(&partial, criterion), E_FAIL);
    EXPECT_EQ(criteria.GetFlags(), flags);
  }
}

// A bent sheet, legs 20 long and 10 wide around a bend of radius 2: along the edge where a leg meets
// the bend, the angle between the faces grows with the distance from the edge at which the bend is
// sampled. A pointed area on that edge whose widths cannot be measured (it has lost a position)
// leaves that distance at half the simplification size, as an edge without areas has it.
TEST(SimplificationCriteria, APointedAreaWithoutWidthsSamplesTheFacesAtHalfTheSize)
{
  VyrTestBuiltTopology built(VyrBodyBuilder::BentSheet(20, 20, 10, 2), kMeshSize);
  ASSERT_EQ(built.built, S_OK);
  ASSERT_TRUE(SetSizes(built));
  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  VyrQelListOfTopologicalObject excluded(1);
  int active = 0;
  ASSERT_EQ(areas.ComputeThinAreas(&excluded, active), S_OK);
  using Criteria = VyrQelTopAreaSimplificationCriteria;
  const double half = 0.5 * kMinSize;
  struct Angles
  {
    double minimum = 0.0, maximum = 0.0, mean = 0.0;
  };
  const auto measure = [&](VyrQelTopEdge* edge, VyrQelTopAreaManager* manager, double offset,
                           Angles& angles) {
    return Criteria::ComputeAngleBetweenFaces(edge, manager, nullptr, nullptr, angles.minimum, angles.maximum,
                                              angles.mean, 0, offset, 0);
  };
  // The edge between a leg and the bend: sampled at half the size the faces make an angle, at the
  // edge itself none.
  VyrQelTopEdge* tangent = nullptr;
  Angles atHalf;
  for (VyrQelTopEdge* edge = built.Manager().GetFirstEdge(); edge && !tangent; edge = edge->GetNext())
    if (edge->IsActive() && edge->IsDouble() && SUCCEEDED(measure(edge, nullptr, half, atHalf)) &&
        atHalf.mean > 1.0)
      tangent = edge;
  ASSERT_NE(tangent, nullptr);
  Angles atEdge;
  ASSERT_EQ(measure(tangent, nullptr, 0.0, atEdge), S_OK);
  ASSERT_LT(atEdge.mean, 0.5 * atHalf.mean);

  VyrQelTopEdgeUse* use = tangent->GetFirstUse();
  ASSERT_TRUE(use && use->GetNextRadial());
  const double length = tangent->GetLengthOnTess();
  constexpr int kPointedOpen = 0x600 | VyrQelTopAreaIsOpen;
  VyrQelTopArea pointed(&areas, new VyrQelTopPositionOnArea(use, 0.0, nullptr, 0),
                        new VyrQelTopPositionOnArea(use, length, nullptr, 0),
                        new VyrQelTopPositionOnArea(use->GetNextRadial(), length, nullptr, 0), nullptr,
                        nullptr, kPointedOpen, 0);
  ASSERT_EQ(pointed.GetStatus() & kPointedOpen, kPointedOpen);
  ASSERT_EQ(areas.InsertInList(&pointed, tangent, nullptr), S_OK);
  ASSERT_TRUE(areas.GetAreasOnEdge(tangent) && areas.GetAreasOnEdge(tangent)->Contains(&pointed));
  Angles derived;
  EXPECT_EQ(measure(tangent, &areas, -1.0, derived), S_OK);
  EXPECT_DOUBLE_EQ(derived.minimum, atHalf.minimum);
  EXPECT_DOUBLE_EQ(derived.maximum, atHalf.maximum);
  EXPECT_DOUBLE_EQ(derived.mean, atHalf.mean);
  areas.RemoveInList(&pointed, tangent, nullptr);
}

// Two strips side by side, each 0.4 wide: neither is isolated from the other, and asking so leaves
// no chain behind and the area key free. The sides of a chain are its two long edges.
TEST(ThinAreaPropagation, AStripBesideAnotherIsNotIsolated)
{
  const VyrBody_var strips = VyrBodyBuilder::PolygonSheets({{{0, -10, 0}, {40, -10, 0}, {40, 0, 0}, {0, 0, 0}},
                                                            {{0, 0, 0}, {40, 0, 0}, {40, 0.4, 0}, {0, 0.4, 0}},
                                                            {{0, 0.4, 0}, {40, 0.4, 0}, {40, 0.8, 0}, {0, 0.8, 0}},
                                                            {{0, 0.8, 0}, {40, 0.8, 0}, {40, 10.8, 0}, {0, 10.8, 0}}});
  VyrTestBuiltTopology built(strips, kMeshSize);
  ASSERT_EQ(built.built, S_OK);
  ASSERT_TRUE(SetSizes(built));
  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  VyrQelListOfTopologicalObject excluded(1);
  int active = 0;
  ASSERT_EQ(areas.ComputeThinAreas(&excluded, active), S_OK);
  std::vector<VyrQelTopArea*> live;
  for (VyrQelTopArea* area = areas.GetFirstArea(); area; area = area->GetNextArea())
    if (!area->IsDeleted())
      live.push_back(area);
  ASSERT_GE(live.size(), 2u);

  const int chains = VyrQelTraceServices::GetCensusCount("VyrQelTopAreaPropagation");
  {
    VyrQelTopAreaPropagation chain;
    ASSERT_EQ(chain.Build(live[0], 0, 0.0), S_OK);
    EXPECT_FALSE(chain.IsPropagationIsolated(&areas, 5.0));
    EXPECT_EQ(areas.IsKeyReserved(VyrQelTopAreaManager::AreaKey), 0);
    EXPECT_NEAR(chain.GetSideLength(0), 40.0, 1e-6);
    VyrQelListOfTopologicalObject side;
    EXPECT_EQ(chain.GetSide(1, side), S_OK);
    EXPECT_EQ(side.Size(), 1);
    std::unique_ptr<VyrQelTopAreaPropagation> copy(chain.Clone());
    EXPECT_EQ(copy->GetNumberOfAreas(), 1);
    EXPECT_NE(chain.GetVertexOnPropagation(1, 1), nullptr);
    const std::vector<std::string> refusals = DevLogOf("VyrQelChainRefusals.log", [&] {
      EXPECT_EQ(chain.GetVertexOnPropagation(3, 1), nullptr);
      EXPECT_EQ(chain.GetVertexOnPropagation(0, 1), nullptr);
      EXPECT_EQ(chain.GetVertexOnPropagation(1, 3), nullptr);
    });
    EXPECT_EQ(refusals.size(), 3u);
    EXPECT_TRUE(Logged(refusals, {"VyrQelTopAreaPropagation(763): ", "==>  Invalid Side number\""}));
    EXPECT_TRUE(Logged(refusals, {"VyrQelTopAreaPropagation(764): ", "==>  Invalid DebFin number\""}));
    EXPECT_EQ(chain.UpdateExternalEdges(), S_OK);
  }
  EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelTopAreaPropagation"), chains);
  ExpectTopologySound(built.Manager());
}

// A strip 40 long and 0.4 wide whose upper side edge runs on 20 past the strip's end, where the
// face widens: asked for a length that stops short of that edge's vertex, the chain's last end
// blocks; a length that reaches the vertex exactly does not.
TEST(ThinAreaPropagation, ALengthShortOfTheEndVertexBlocks)
{
  const VyrBody_var sheets = VyrBodyBuilder::PolygonSheets(
      {{{0, -10, 0}, {40, -10, 0}, {40, 0, 0}, {0, 0, 0}},
       {{0, 0, 0}, {40, 0, 0}, {40, -10, 0}, {60, -10, 0}, {60, 0.4, 0}, {0, 0.4, 0}},
       {{0, 0.4, 0}, {60, 0.4, 0}, {60, 10.4, 0}, {0, 10.4, 0}}});
  VyrTestBuiltTopology built(sheets, kMeshSize);
  ASSERT_EQ(built.built, S_OK);
  ASSERT_TRUE(SetSizes(built));
  built.Manager().SetNumberOfExternalContours(1);  // counted: an open sheet
  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  VyrQelListOfTopologicalObject excluded(1);
  int active = 0;
  ASSERT_EQ(areas.ComputeThinAreas(&excluded, active), S_OK);
  VyrQelTopArea* strip = nullptr;
  for (VyrQelTopArea* area = areas.GetFirstArea(); area && !strip; area = area->GetNextArea())
    if (!area->IsDeleted())
      strip = area;
  ASSERT_NE(strip, nullptr);
  VyrQelTopAreaPropagation chain;
  ASSERT_EQ(chain.Build(strip, 0, 0.0), S_OK);

  // The last side looked at is side 2 of the last area, at the end opposite its side number.
  VyrQelTopArea* last = nullptr;
  int lastSide = 0;
  chain.GetAreaAt(chain.GetNumberOfAreas() - 1, last, &lastSide, nullptr);
  ASSERT_NE(last, nullptr);
  VyrQelTopVertex* vertex = nullptr;
  const double d = last->GetDistToVertex(2, 3 - lastSide, vertex);
  ASSERT_NE(vertex, nullptr);
  ASSERT_NEAR(d, 20.0, 1e-6);

  const struct
  {
    double length;
    int result;
  } cases[] = {{d - 1.0, 0}, {d - 1e-9, 0}, {d, 1}};
  for (const auto& [length, result] : cases)
  {
    VyrQelListOfTopologicalObject concerned;
    EXPECT_EQ(chain.GetListOfConcernedEdges(length, concerned), result) << "length " << length << ", d " << d;
  }

  // Past its last area the chain holds nothing; invalidated, it holds no area and concerns no edge.
  VyrQelTopArea* past = strip;
  int side = 0;
  int otherSide = 0;
  chain.GetAreaAt(chain.GetNumberOfAreas(), past, &side, &otherSide);
  EXPECT_EQ(past, nullptr);
  EXPECT_EQ(side, -1);
  EXPECT_EQ(otherSide, -1);
  ASSERT_TRUE(chain.IsUpToDate());
  chain.Invalidate();
  EXPECT_FALSE(chain.IsUpToDate());
  EXPECT_EQ(chain.GetNumberOfAreas(), 0);
  EXPECT_EQ(chain.GetArea(), nullptr);
  VyrQelListOfTopologicalObject concerned;
  EXPECT_EQ(chain.GetListOfConcernedEdges(d, concerned), E_INVALIDARG);
}

// A strip 40 long and 0.4 wide, crossed at its middle by an edge: its two areas make one chain
// from either of them, open, with the crossing edge between them, and sides 40 long.
TEST(ThinAreaPropagation, TwoAreasOfACrossedStripMakeOneChain)
{
  const VyrBody_var crossed = VyrBodyBuilder::PolygonSheets({{{0, -10, 0}, {40, -10, 0}, {40, 0, 0}, {0, 0, 0}},
                                                             {{0, 0, 0}, {20, 0, 0}, {20, 0.4, 0}, {0, 0.4, 0}},
                                                             {{20, 0, 0}, {40, 0, 0}, {40, 0.4, 0}, {20, 0.4, 0}},
                                                             {{0, 0.4, 0}, {40, 0.4, 0}, {40, 10.4, 0}, {0, 10.4, 0}}});
  VyrTestBuiltTopology built(crossed, kMeshSize);
  ASSERT_EQ(built.built, S_OK);
  ASSERT_TRUE(SetSizes(built));
  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  VyrQelListOfTopologicalObject excluded(1);
  int active = 0;
  ASSERT_EQ(areas.ComputeThinAreas(&excluded, active), S_OK);
  std::vector<VyrQelTopArea*> live;
  for (VyrQelTopArea* area = areas.GetFirstArea(); area; area = area->GetNextArea())
    if (!area->IsDeleted())
      live.push_back(area);
  ASSERT_EQ(live.size(), 2u);
  VyrQelTopEdge* crossing = EdgeBetween(built.Manager(), 20, 0, 20, 0.4);
  ASSERT_NE(crossing, nullptr);

  for (VyrQelTopArea* start : live)
  {
    VyrQelTopAreaPropagation chain;
    ASSERT_EQ(chain.Build(start, 1, 0.0), S_OK);
    EXPECT_EQ(chain.Build(start, 1, 0.0), S_OK);
    EXPECT_EQ(chain.GetNumberOfAreas(), 2);
    EXPECT_EQ(chain.IsLoop(), 0);
    EXPECT_EQ(chain.GetArea(), start);
    ASSERT_EQ(chain.GetNumberOfInternalEdges(), 1);
    EXPECT_EQ(chain.GetInternalEdgeAt(0), crossing);
    EXPECT_EQ(chain.GetInternalEdgeAt(1), nullptr);
    EXPECT_NEAR(chain.GetSideLength(1), 40.0, 1e-6);
    EXPECT_NEAR(chain.GetSideLength(2), 40.0, 1e-6);
    // Each side runs from one end of the strip to the other, on one line.
    for (int side = 1; side <= 2; ++side)
    {
      VyrQelTopVertex* ends[2] = {chain.GetVertexOnPropagation(side, 1),
                                  chain.GetVertexOnPropagation(side, 2)};
      ASSERT_TRUE(ends[0] && ends[1]) << "side " << side;
      double a[3];
      double b[3];
      ends[0]->GetCoor(a);
      ends[1]->GetCoor(b);
      EXPECT_NEAR(std::fabs(a[0] - b[0]), 40.0, 1e-6) << "side " << side;
      EXPECT_NEAR(a[1], b[1], 1e-6) << "side " << side;
    }
    // What touches the strip from outside: the ends of the wide sheets beside its two closed
    // ends, 10 long; never its sides, its ends or the crossing edge.
    ASSERT_EQ(chain.UpdateExternalEdges(), S_OK);
    EXPECT_EQ(chain.GetNumberOfExternalEdges(), 4);
    for (int i = 0; i < chain.GetNumberOfExternalEdges(); ++i)
    {
      VyrQelTopEdge* external = chain.GetExternalEdgeAt(i);
      ASSERT_NE(external, nullptr);
      EXPECT_NEAR(external->GetLengthOnTess(), 10.0, 1e-6);
    }
    // Alone, an area is a chain of one with no crossing edge.
    VyrQelTopAreaPropagation single;
    ASSERT_EQ(single.Build(start, 0, 0.0), S_OK);
    EXPECT_EQ(single.GetNumberOfAreas(), 1);
    EXPECT_EQ(single.GetNumberOfInternalEdges(), 0);
    EXPECT_NEAR(single.GetSideLength(1), 20.0, 1e-6);
    // Crossing only short edges, the chain takes the area beyond the crossing edge (0.4 long)
    // when the distance allows it.
    for (const auto& [distance, areasInChain] : {std::pair{0.5, 2}, std::pair{0.3, 1}})
    {
      VyrQelTopAreaPropagation shortOnly;
      ASSERT_EQ(shortOnly.Build(start, 2, distance), S_OK);
      EXPECT_EQ(shortOnly.GetNumberOfAreas(), areasInChain) << "distance " << distance;
      EXPECT_EQ(shortOnly.IsLoop(), 0);
    }
  }
  ExpectTopologySound(built.Manager());
}

// A square insert 0.2 wide, its corners but one merged away so that its contour is one closed
// edge: under 4 x the simplification size around, it is merged into the plate; one of 2.4 around
// (0.6 wide) stays.
TEST(SimplificationPreparation, ATinyOneEdgeDomainIsMergedIntoItsNeighbour)
{
  for (const auto& [side, merged] : {std::pair{0.2, true}, std::pair{0.6, false}})
  {
    SCOPED_TRACE(side);
    const double a = 10.0 - side / 2;
    const double b = 10.0 + side / 2;
    VyrTestBuiltTopology built(VyrBodyBuilder::RectangleWithInsert(20.0, 20.0, {{a, a}, {b, a}, {b, b}, {a, b}}),
                               kMeshSize);
    ASSERT_EQ(built.built, S_OK);
    ASSERT_TRUE(SetSizes(built));
    VyrQelTopManager& manager = built.Manager();
    for (const auto& [x, y] : {std::pair{b, a}, std::pair{b, b}, std::pair{a, b}})
    {
      VyrQelTopVertex* corner = ActiveVertexAt(manager, x, y);
      ASSERT_NE(corner, nullptr);
      VyrQelTopEdgeWire* wire = nullptr;
      ASSERT_EQ(built.modifier->InactivateVertex(corner, wire, 1, nullptr), S_OK);
    }
    const int domains = built.Active(VyrQelTopologicalDimension::Domain);
    VyrQelTopAreaManagerSimplification areas(&built.algorithms);
    ASSERT_EQ(areas.Initialize(), S_OK);
    EXPECT_EQ(areas.InactivateSmallMonoContourDomain(nullptr), S_OK);
    EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), merged ? domains - 1 : domains);
    ExpectTopologySound(manager);
  }
}

// A touched area goes to the step's area operator while it lives; once deleted it is dropped.
TEST(AreaOperator, DeletedAreasAreNeverRatedAgain)
{
  const VyrBody_var sliver = SliverSheets();
  VyrTestBuiltTopology built(sliver, kMeshSize);
  ASSERT_EQ(built.built, S_OK);
  ASSERT_TRUE(SetSizes(built));
  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  VyrQelListOfTopologicalObject excluded(1);
  int active = 0;
  ASSERT_EQ(areas.ComputeThinAreas(&excluded, active), S_OK);
  VyrQelTopArea* strip = areas.GetFirstArea();
  while (strip && strip->IsDeleted())
    strip = strip->GetNextArea();
  ASSERT_NE(strip, nullptr);

  ProbeOperator onEdges(1, 0);
  ProbeOperator onAreas(2, 1);
  ASSERT_EQ(onEdges.Init(&areas), S_OK);
  VyrQelTopAreaSimplificationStep step("step", &areas, nullptr);
  step.AddOperator(&onAreas);
  VyrQelMapPtrToPtr candidates;
  onEdges.InitListToSimplify(&step, candidates);
  onEdges.GetModifiedAreas().Append(strip);
  onEdges.GetModifiedEdges().Append(built.Manager().GetFirstEdge());

  VyrQelMapPtrToPtr impacted;
  onEdges.GetImpactedObjects(&impacted);
  // The edge has no edge operator in this step: only the area is routed.
  ASSERT_EQ(impacted.NbElements(), 1);
  void* value = nullptr;
  EXPECT_GE(impacted.Lookup(strip, value), 0);
  EXPECT_EQ(value, &onAreas);
  strip->SetDeleted();
  onEdges.GetImpactedObjects(&impacted);
  EXPECT_EQ(impacted.NbElements(), 0);
}

namespace
{
// No deleted area is on an edge's or a domain's list, and every live area is on the lists of the
// edges its sides lie on.
::testing::AssertionResult ListsHoldLiveAreasOnly(VyrQelTopAreaManager& areas, VyrQelTopManager& topology)
{
  for (VyrQelTopEdge* edge = topology.GetFirstEdge(); edge; edge = edge->GetNext())
    if (const VyrQelArrayOfPtr* list = areas.GetAreasOnEdge(edge))
      for (void* entry : *list)
        if (!entry || static_cast<VyrQelTopArea*>(entry)->IsDeleted())
          return ::testing::AssertionFailure() << "edge " << edge->GetTag() << " lists a deleted area";
  for (const auto& entry : *areas.GetDomainsMap())
    if (const auto* list = static_cast<const VyrQelArrayOfPtr*>(entry.value))
      for (void* item : *list)
        if (!item || static_cast<VyrQelTopArea*>(item)->IsDeleted())
          return ::testing::AssertionFailure() << "a domain lists a deleted area";
  for (VyrQelTopArea* area = areas.GetFirstArea(); area; area = area->GetNextArea())
  {
    if (area->IsDeleted())
      continue;
    for (int side = 1; side <= 2; ++side)
    {
      VyrQelTopEdgeUse* use = area->GetEdgeUse(side);
      const VyrQelArrayOfPtr* list = use && use->GetEdge() ? areas.GetAreasOnEdge(use->GetEdge()) : nullptr;
      if (!list || !list->Contains(area))
        return ::testing::AssertionFailure() << "area " << area->GetTag() << " is missing from a side edge";
    }
  }
  return ::testing::AssertionSuccess();
}

// Every live area is on the lists of the edges its sides lie on.
bool LiveAreasAreListed(VyrQelTopAreaManager& areas)
{
  for (VyrQelTopArea* area = areas.GetFirstArea(); area; area = area->GetNextArea())
    for (int side = 1; side <= 2 && !area->IsDeleted(); ++side)
    {
      VyrQelTopEdgeUse* use = area->GetEdgeUse(side);
      const VyrQelArrayOfPtr* list = use && use->GetEdge() ? areas.GetAreasOnEdge(use->GetEdge()) : nullptr;
      if (!list || !list->Contains(area))
        return false;
    }
  return true;
}

int LiveAreaCount(const VyrQelTopAreaManager& areas)
{
  int count = 0;
  for (VyrQelTopArea* area = areas.GetFirstArea(); area; area = area->GetNextArea())
    count += area->IsDeleted() ? 0 : 1;
  return count;
}
}  // namespace

// A cut of a side of the strip: refused off the edge or with a negative tolerance; made, it splits
// the strip's area in two, and refused by the modifier, the area is back on its domain's list. Either
// way no deleted area stays listed.
TEST(AreaOperTools, ACutOfAStripSideKeepsItsAreasListed)
{
  const VyrBody_var sliver = SliverSheets();
  VyrTestBuiltTopology built(sliver, kMeshSize);
  ASSERT_EQ(built.built, S_OK);
  ASSERT_TRUE(SetSizes(built));
  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  VyrQelListOfTopologicalObject excluded(1);
  int active = 0;
  ASSERT_EQ(areas.ComputeThinAreas(&excluded, active), S_OK);
  ASSERT_EQ(LiveAreaCount(areas), 1);
  VyrQelTopManager& manager = built.Manager();
  VyrQelTopEdge* bottom = EdgeBetween(manager, 0, 0, 40, 0);
  ASSERT_NE(bottom, nullptr);

  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* pieces[2] = {};
  VyrQelArrayOfPtr modifiedAreas(0, 1);
  VyrQelListOfTopologicalObject modifiedEdges(1);
  EXPECT_EQ(VyrQelTopAreaOperTools::CreateVertexOnEdge(&areas, bottom, 41.0, 0.0, vertex, pieces, &modifiedAreas,
                                                       &modifiedEdges),
            E_INVALIDARG);
  EXPECT_EQ(VyrQelTopAreaOperTools::CreateVertexOnEdge(&areas, bottom, 20.0, -1.0, vertex, pieces, &modifiedAreas,
                                                       &modifiedEdges),
            E_INVALIDARG);
  const double length = bottom->GetLengthOnTess();
  VyrQelTopDomain* stripDomain = nullptr;
  for (VyrQelTopArea* area = areas.GetFirstArea(); area; area = area->GetNextArea())
    if (!area->IsDeleted())
      stripDomain = area->GetDomain();
  const HRESULT cut = VyrQelTopAreaOperTools::CreateVertexOnEdge(&areas, bottom, 0.5 * length, 0.001, vertex, pieces,
                                                                 &modifiedAreas, &modifiedEdges);
  if (SUCCEEDED(cut))
  {
    ASSERT_TRUE(vertex && pieces[0] && pieces[1]);
    EXPECT_NEAR(pieces[0]->GetLengthOnTess() + pieces[1]->GetLengthOnTess(), length, 1e-6);
    EXPECT_EQ(LiveAreaCount(areas), 2);
  }
  else
  {
    EXPECT_EQ(LiveAreaCount(areas), 1);
    VyrQelArrayOfPtr* onDomain = nullptr;
    ASSERT_TRUE(areas.GetAreasOnDomain(stripDomain, onDomain));
    ASSERT_NE(onDomain, nullptr);
    EXPECT_EQ(onDomain->Size(), 1);
  }
  EXPECT_TRUE(ListsHoldLiveAreasOnly(areas, manager));
  ExpectTopologySound(manager);
}

// With the modifier reachable, the cut in the middle of the strip's bottom side is made: the strip's
// area splits into two, each with its bottom side on one piece, the two spans making up the side.
// Merging the two pieces again at the cut vertex keeps both areas, now on the merged edge, and drops
// an area that is a point at that vertex. Every list holds live areas only, and the topology stays
// sound after each edit.
TEST(AreaUpkeep, ACutSplitsTheStripAreaAndTheMergeBackKeepsBothHalves)
{
  const VyrBody_var sliver = SliverSheets();
  VyrTestBuiltTopology built(sliver, kMeshSize);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  ASSERT_TRUE(SetSizes(built));
  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  VyrQelListOfTopologicalObject excluded(1);
  int active = 0;
  ASSERT_EQ(areas.ComputeThinAreas(&excluded, active), S_OK);
  ASSERT_EQ(LiveAreaCount(areas), 1);
  VyrQelTopManager& manager = built.Manager();
  VyrQelTopEdge* bottom = EdgeBetween(manager, 0, 0, 40, 0);
  ASSERT_NE(bottom, nullptr);
  const double length = bottom->GetLengthOnTess();

  // The span of each live area along the side that lies on one of these edges.
  const auto spansOn = [&areas](std::initializer_list<const VyrQelTopEdge*> edges) {
    std::vector<double> spans;
    for (VyrQelTopArea* area = areas.GetFirstArea(); area; area = area->GetNextArea())
      for (int side = 1; side <= 2 && !area->IsDeleted(); ++side)
      {
        VyrQelTopEdgeUse* use = area->GetEdgeUse(side);
        if (!use || std::find(edges.begin(), edges.end(), use->GetEdge()) == edges.end())
          continue;
        spans.push_back(
            std::fabs(area->GetPtOnArea(side, 2)->GetAbscissa() - area->GetPtOnArea(side, 1)->GetAbscissa()));
      }
    return spans;
  };
  ASSERT_EQ(spansOn({bottom}).size(), 1u);
  const double span = spansOn({bottom})[0];

  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* pieces[2] = {};
  VyrQelArrayOfPtr modifiedAreas(0, 1);
  VyrQelListOfTopologicalObject modifiedEdges(1);
  ASSERT_EQ(VyrQelTopAreaOperTools::CreateVertexOnEdge(&areas, bottom, 0.5 * length, 0.001, vertex, pieces,
                                                       &modifiedAreas, &modifiedEdges),
            S_OK);
  ASSERT_TRUE(vertex && pieces[0] && pieces[1]);
  EXPECT_EQ(LiveAreaCount(areas), 2);
  const std::vector<double> halves = spansOn({pieces[0], pieces[1]});
  ASSERT_EQ(halves.size(), 2u);
  EXPECT_NEAR(halves[0] + halves[1], span, 1e-6 * length);
  EXPECT_TRUE(ListsHoldLiveAreasOnly(areas, manager));
  ExpectTopologySound(manager);

  // An area shrunk to a point at the cut vertex, across the first piece: the merge deletes it and
  // lists it nowhere.
  VyrQelTopVertex* pieceStart = nullptr;
  VyrQelTopVertex* pieceEnd = nullptr;
  pieces[0]->GetCurrentVertices(pieceStart, pieceEnd);
  const double atVertex = pieceEnd == vertex ? pieces[0]->GetLengthOnTess() : 0.0;
  VyrQelTopEdgeUse* across[2] = {pieces[0]->GetFirstUse(), nullptr};
  ASSERT_NE(across[0], nullptr);
  across[1] = across[0]->GetNextRadial();
  ASSERT_NE(across[1], nullptr);
  VyrQelTopPositionOnArea onFirst(across[0], atVertex, vertex, 0);
  VyrQelTopPositionOnArea onSecond(across[1], atVertex, vertex, 0);
  VyrQelTopArea* point = areas.CreateArea(&onFirst, &onFirst, &onSecond, &onSecond, 0);
  ASSERT_NE(point, nullptr);
  ASSERT_FALSE(point->IsDeleted());
  ASSERT_EQ(LiveAreaCount(areas), 3);

  VyrQelTopEdgeWire* merged = nullptr;
  ASSERT_EQ(
      VyrQelTopAreaOperTools::InactivateVertex(&areas, vertex, merged, &modifiedAreas, &modifiedEdges, 0),
      S_OK);
  ASSERT_NE(merged, nullptr);
  EXPECT_TRUE(point->IsDeleted());
  EXPECT_EQ(LiveAreaCount(areas), 2);
  const std::vector<double> along = spansOn({merged});
  ASSERT_EQ(along.size(), 2u);
  EXPECT_NEAR(along[0] + along[1], span, 1e-6 * length);
  EXPECT_TRUE(ListsHoldLiveAreasOnly(areas, manager));
  ExpectTopologySound(manager);

  // The vertex upkeep refuses an after-call on a vertex that is still current, and the edge
  // upkeep ends at once on an edge without areas.
  VyrQelTopEdge* far = EdgeBetween(manager, 0, -10, 40, -10);
  ASSERT_NE(far, nullptr);
  VyrQelTopVertex* corner = ActiveVertexAt(manager, 0, -10);
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(VyrQelTopAreaSimplificationServices::UpdateAreasOnVertexInactivation(
                false, &areas, far, far, corner, &modifiedEdges, &modifiedAreas),
            E_UNEXPECTED);
  const int listed = modifiedAreas.Size();
  EXPECT_EQ(VyrQelTopAreaSimplificationServices::UpdateAreasOnEdgeInactivation(&areas, far, &modifiedAreas),
            S_OK);
  EXPECT_EQ(modifiedAreas.Size(), listed);
}

// Two 0.4 wide strips side by side: the edge between them goes, so that one area spans the merged
// domain, and comes back through the area-aware activation with the contour's uses at its two ends.
// The upkeep then re-seats the areas of the domain it cuts in two: the domains are as before, every
// live area is on the lists of its side edges and the topology is sound after each edit.
TEST(AreaUpkeep, AnEdgeActivatedAcrossADomainKeepsItsAreasListed)
{
  const VyrBody_var strips =
      VyrBodyBuilder::PolygonSheets({{{0, -10.4, 0}, {20, -10.4, 0}, {20, -0.4, 0}, {0, -0.4, 0}},
                                     {{0, -0.4, 0}, {20, -0.4, 0}, {20, 0, 0}, {0, 0, 0}},
                                     {{0, 0, 0}, {20, 0, 0}, {20, 0.4, 0}, {0, 0.4, 0}},
                                     {{0, 0.4, 0}, {20, 0.4, 0}, {20, 10.4, 0}, {0, 10.4, 0}}});
  VyrTestBuiltTopology built(strips, kMeshSize);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  ASSERT_TRUE(SetSizes(built));
  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  VyrQelListOfTopologicalObject excluded(1);
  int active = 0;
  ASSERT_EQ(areas.ComputeThinAreas(&excluded, active), S_OK);
  ASSERT_GE(LiveAreaCount(areas), 2);
  VyrQelTopManager& manager = built.Manager();
  const int domains = built.Active(VyrQelTopologicalDimension::Domain);
  VyrQelTopEdge* middle = EdgeBetween(manager, 0, 0, 20, 0);
  ASSERT_NE(middle, nullptr);

  VyrQelArrayOfPtr modifiedAreas(0, 1);
  VyrQelListOfTopologicalObject modifiedEdges(1);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(
      VyrQelTopAreaOperTools::InactivateEdge(&areas, middle, merged, &modifiedAreas, &modifiedEdges, 0.0, 0),
      S_OK);
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), domains - 1);
  ASSERT_EQ(areas.UpdateAreasAfterModification(modifiedAreas, modifiedEdges), S_OK);
  // The strips' areas across the edge that went became one across the merged domain.
  VyrQelArrayOfPtr* onMerged = nullptr;
  ASSERT_TRUE(areas.GetAreasOnDomain(merged, onMerged) && onMerged);
  EXPECT_GE(onMerged->Size(), 1);
  EXPECT_TRUE(LiveAreasAreListed(areas));
  ExpectTopologySound(manager);

  // The merged domain's uses of the left and right sides of the lower strip, which end at the
  // middle edge's two vertices.
  const auto useIn = [merged](VyrQelTopEdge* edge) -> VyrQelTopEdgeUse* {
    for (VyrQelTopEdgeUse* use = edge ? edge->GetFirstUse() : nullptr; use; use = use->GetNextRadial())
      if (use->GetDomain() == merged)
        return use;
    return nullptr;
  };
  VyrQelTopEdgeUse* uses[2] = {useIn(EdgeBetween(manager, 0, -0.4, 0, 0)),
                               useIn(EdgeBetween(manager, 20, -0.4, 20, 0))};
  ASSERT_TRUE(uses[0] && uses[1]);
  modifiedAreas.RemoveAll();
  modifiedEdges.RemoveAll();
  ASSERT_EQ(VyrQelTopAreaOperTools::ActivateEdge(&areas, middle, uses, &modifiedAreas, &modifiedEdges), S_OK);
  EXPECT_TRUE(middle->IsActive());
  EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), domains);
  EXPECT_TRUE(modifiedEdges.Contains(middle));
  EXPECT_TRUE(LiveAreasAreListed(areas));
  ExpectTopologySound(manager);
}

// A 40 x 20 plate of two faces whose middle edge went: one domain, with the middle edge's ends v1 =
// (20, 0) and v2 = (20, 20) on its contour. Before the edge comes back across the domain, the areas
// with a side reduced to a point at v1 or v2 move that side onto the contour use the new edge leaves
// beside it, when their other side faces it across the new edge; one whose sides face otherwise
// stays. An area reduced to a point at a corner whose two sides lie in the two halves the new edge
// makes has its point moved onto the neighbouring use of its contour. Each one moved is listed on
// its new side edge only.
TEST(AreaUpkeep, APointedSideAtAnEndOfAnEdgeToActivateMovesBesideIt)
{
  // The uses given are those arriving at the ends, or others of the contour that touch neither end.
  for (const bool givenAtEnds : {true, false})
  {
    SCOPED_TRACE(givenAtEnds ? "uses at the ends" : "uses away from the ends");
    VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(40.0, 20.0, 2, 1), kMeshSize);
    ASSERT_EQ(plate.built, S_OK);
    VyrQelTopManager& manager = plate.Manager();
    VyrQelTopEdge* inner = EdgeBetween(manager, 20, 0, 20, 20);
    ASSERT_NE(inner, nullptr);
    VyrQelTopDomain* domain = nullptr;
    ASSERT_EQ(plate.modifier->InactivateEdge(inner, domain, 0, 1, nullptr), S_OK);
    ASSERT_NE(domain, nullptr);
    VyrQelTopVertex* v1 = ActiveVertexAt(manager, 20, 0);
    VyrQelTopVertex* v2 = ActiveVertexAt(manager, 20, 20);
    ASSERT_TRUE(v1 && v2);
    VyrQelTopAreaManagerSimplification areas(&plate.algorithms);
    ASSERT_EQ(areas.Initialize(), S_OK);
    VyrQelListOfTopologicalObject excluded(1);
    int active = 0;
    ASSERT_EQ(areas.ComputeThinAreas(&excluded, active), S_OK);
    ASSERT_EQ(LiveAreaCount(areas), 0);

    // The contour uses arriving at and leaving each end.
    const auto useOf = [](VyrQelTopEdge* edge) { return edge ? edge->GetFirstUse() : nullptr; };
    VyrQelTopEdgeUse* const halves[4] = {
        useOf(EdgeBetween(manager, 0, 0, 20, 0)), useOf(EdgeBetween(manager, 20, 0, 40, 0)),
        useOf(EdgeBetween(manager, 40, 20, 20, 20)), useOf(EdgeBetween(manager, 20, 20, 0, 20))};
    VyrQelTopEdgeUse* in1 = nullptr;
    VyrQelTopEdgeUse* out1 = nullptr;
    VyrQelTopEdgeUse* in2 = nullptr;
    VyrQelTopEdgeUse* out2 = nullptr;
    for (VyrQelTopEdgeUse* use : halves)
    {
      ASSERT_NE(use, nullptr);
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      use->GetCurrentVertices(start, end);
      (end == v1 ? in1 : start == v1 ? out1 : end == v2 ? in2 : out2) = use;
    }
    ASSERT_TRUE(in1 && out1 && in2 && out2);
    // The abscissa of a vertex on an edge.
    const auto placeOf = [](VyrQelTopEdge* edge, const VyrQelTopVertex* vertex) {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      return start == vertex ? 0.0 : edge->GetLengthOnTess();
    };
    // An area whose side 1 is a point at the vertex on the main use and whose side 2 is the middle
    // half of the other use.
    const auto pointed = [&](VyrQelTopEdgeUse* main, VyrQelTopVertex* vertex, VyrQelTopEdgeUse* other) {
      VyrQelTopPositionOnArea point(main, placeOf(main->GetEdge(), vertex), vertex, 0);
      const double length = other->GetEdge()->GetLengthOnTess();
      VyrQelTopPositionOnArea from(other, 0.25 * length, nullptr, 0);
      VyrQelTopPositionOnArea to(other, 0.75 * length, nullptr, 0);
      return areas.CreateArea(&point, &point, &from, &to, 0);
    };

    struct Case
    {
      VyrQelTopEdgeUse* main;
      VyrQelTopVertex* vertex;
      VyrQelTopEdgeUse* other;
      VyrQelTopEdgeUse* target;  // the main use itself when the area stays
      VyrQelTopArea* area = nullptr;
    };
    VyrQelTopVertex* corner = ActiveVertexAt(manager, 0, 0);
    VyrQelTopEdge* left = EdgeBetween(manager, 0, 0, 0, 20);
    VyrQelTopEdge* right = EdgeBetween(manager, 40, 0, 40, 20);
    ASSERT_TRUE(corner && left && right);
    Case cases[] = {{in1, v1, in2, out1},  {out1, v1, out2, in1}, {in2, v2, in1, out2},
                    {out2, v2, out1, in2}, {in1, v1, out2, in1},  {in1, corner, in2, left->GetFirstUse()}};
    for (Case& c : cases)
    {
      c.area = pointed(c.main, c.vertex, c.other);
      ASSERT_NE(c.area, nullptr);
      ASSERT_TRUE(c.area->GetStatus() & 0x2);
    }

    ASSERT_EQ(VyrQelTopAreaSimplificationServices::UpdateAreasOnEdgeActivation(
                  true, &areas, givenAtEnds ? in1 : left->GetFirstUse(),
                  givenAtEnds ? in2 : right->GetFirstUse(), v1, v2, nullptr),
              S_OK);
    for (const Case& c : cases)
    {
      SCOPED_TRACE(&c - cases);
      EXPECT_FALSE(c.area->IsDeleted());
      EXPECT_EQ(c.area->GetEdgeUse(1), c.target);
      EXPECT_EQ(c.area->GetEdgeUse(2), c.other);
      for (int end = 1; end <= 2; ++end)
      {
        EXPECT_EQ(c.area->GetVertexOnArea(1, end), c.vertex);
        EXPECT_NEAR(c.area->GetPtOnArea(1, end)->GetAbscissa(), placeOf(c.target->GetEdge(), c.vertex), 1e-9);
      }
      const VyrQelArrayOfPtr* onTarget = areas.GetAreasOnEdge(c.target->GetEdge());
      EXPECT_TRUE(onTarget && onTarget->Contains(c.area));
      if (c.target != c.main)
      {
        const VyrQelArrayOfPtr* onMain = areas.GetAreasOnEdge(c.main->GetEdge());
        EXPECT_FALSE(onMain && onMain->Contains(c.area));
      }
    }
  }
}

// The corner patches are only looked for on solids: a sheet is left as it is, and so is a box,
// whose corners join three sharp edges.
TEST(SimplificationPreparation, CornerPatchesAreOnlyThoseOfTangentBlends)
{
  for (const auto& [name, body] : {std::pair{"sheet", VyrTestBodies::Plate()}, std::pair{"box", VyrTestBodies::Box()}})
  {
    SCOPED_TRACE(name);
    VyrTestBuiltTopology built(body, kMeshSize);
    ASSERT_EQ(built.built, S_OK);
    const int edges = ActiveEdges(built);
    const int domains = built.Active(VyrQelTopologicalDimension::Domain);
    VyrQelTopAreaManagerSimplification::InactivatePatterns(&built.algorithms, nullptr);
    VyrQelTopAreaManagerSimplification::InactivatePatterns(nullptr, nullptr);
    EXPECT_EQ(ActiveEdges(built), edges);
    EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), domains);
    ExpectTopologySound(built.Manager());
  }
}

namespace
{
// On the sliver between two wide faces: the narrow domain whose free length is its two ends goes, with
// those ends, and the wide ones stay. The exit code names the first fault.
int RemoveTheSliversDomain()
{
  setenv("VyrQelRemoveThinDomains", "1", 1);
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::PolygonSheets(
                                           {{{0, -10, 0}, {40, -10, 0}, {40, 0, 0}, {0, 0, 0}},
                                            {{0, 0, 0}, {40, 0, 0}, {40, 0.4, 0}, {0, 0.4, 0}},
                                            {{0, 0.4, 0}, {40, 0.4, 0}, {40, 10.4, 0}, {0, 10.4, 0}}}),
                                       2.0);
  auto* topology = dynamic_cast<VyrQelExtITopology*>(part.topology);
  if (FAILED(part.built) || !topology)
    return 2;
  VyrQelTopManager& manager = *part.Manager();
  if (manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain) != 3)
    return 3;
  if (topology->RemoveThinDomains() != S_OK)
    return 4;
  if (manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain) != 2)
    return 5;
  // The sliver's ends, 0.4 long, go; its long sides, shared with the wide faces, stay.
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
  {
    const double length = edge->GetLengthOnTess();
    if (std::abs(length - 0.4) < 1e-6 && edge->IsActive())
      return 6;
    if (std::abs(length - 40.0) < 1e-6 && edge->GetNumberOfEdgeUse() == 2 && !edge->IsActive())
      return 7;
  }
  return 0;
}
}  // namespace

namespace
{
// Asked for, the trial of the point-based thin areas at the end of the build runs on every domain
// and keeps nothing: the sliver's topology is built as without it.
int TryThePointBasedThinAreas()
{
  setenv("VyrQelNewThinArea", "1", 1);
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::PolygonSheets(
                                           {{{0, -10, 0}, {40, -10, 0}, {40, 0, 0}, {0, 0, 0}},
                                            {{0, 0, 0}, {40, 0, 0}, {40, 0.4, 0}, {0, 0.4, 0}},
                                            {{0, 0.4, 0}, {40, 0.4, 0}, {40, 10.4, 0}, {0, 10.4, 0}}}),
                                       2.0);
  if (FAILED(part.built) || !part.Manager())
    return 2;
  VyrQelTopManager& manager = *part.Manager();
  if (manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain) != 3 ||
      manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge) != 10 ||
      manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Vertex) != 8)
    return 3;
  return TopologyIsSound(manager) ? 0 : 4;
}
}  // namespace

TEST(ThinDomainsDeathTest, ANarrowDomainAlongAFreeBoundaryGoesWhenAsked)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(RemoveTheSliversDomain()), ::testing::ExitedWithCode(0), "");
}

namespace
{
// A domain of two contours, one of them on the hole of a face, goes whatever its shape, with the
// hole's edges and the vertices they leave without edge; the other domains stay. The exit code
// names the first fault.
int RemoveTheDomainAroundAHole()
{
  setenv("VyrQelRemoveThinDomains", "1", 1);
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::RectangleWithHole(40.0, 20.0, 4.0), 2.0);
  auto* topology = dynamic_cast<VyrQelExtITopology*>(part.topology);
  if (FAILED(part.built) || !topology)
    return 2;
  VyrQelTopManager& manager = *part.Manager();
  VyrQelTopDomain* ring = nullptr;
  int domains = 0;
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
  {
    if (!domain->IsActive())
      continue;
    ++domains;
    int contours = 0;
    for (int i = 0; i < domain->GetNumberOfParents(); ++i)
      if (VyrQelTopDomainContour* contour = domain->GetDomainContour(i); contour && contour->IsActive())
        ++contours;
    if (contours == 2)
      ring = domain;
  }
  if (!ring)
    return 3;
  // The hole's edges: those on a hole contour of a face.
  std::vector<VyrQelTopEdge*> holeEdges;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->IsActive() && manager.GetHoleContourContaining(edge, 0))
      holeEdges.push_back(edge);
  if (holeEdges.empty())
    return 4;
  if (topology->RemoveThinDomains() != S_OK)
    return 5;
  if (ring->IsActive() ||
      manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain) != domains - 1)
    return 6;
  for (VyrQelTopEdge* edge : holeEdges)
  {
    if (edge->IsActive())
      return 7;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    for (VyrQelTopVertex* vertex : {start, end})
      if (vertex && vertex->IsActive() && vertex->GetDegree(0) == 0)
        return 8;
  }
  return 0;
}
}  // namespace

TEST(ThinDomainsDeathTest, ADomainAroundAHoleGoesWhenAsked)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(RemoveTheDomainAroundAHole()), ::testing::ExitedWithCode(0), "");
}

TEST(ThinDomainsDeathTest, ThePointBasedThinAreasAreTriedAndNothingOfThemIsKept)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(TryThePointBasedThinAreas()), ::testing::ExitedWithCode(0), "");
}

namespace
{
std::vector<std::string> gChecksRun;  // the quality checks asked of the test topology, in order
}  // namespace

// The host's quality checks of a topology, on a late type of the test's own: each records its call.
class VyrTestTopologyChecks : public VyrIQelTopologyCheckQuality
{
  VYR_DECLARE_CLASS(VyrTestTopologyChecks)

public:
  HRESULT CheckContours() override { return Run("contours"); }
  HRESULT CheckEdges() override { return Run("edges"); }
  HRESULT CheckSmallEdges() override { return Run("small edges"); }
  HRESULT CheckVertices() override { return Run("vertices"); }
  HRESULT CheckDomains() override { return Run("domains"); }
  HRESULT CheckAngles() override { return Run("angles"); }
  HRESULT CheckKind(int kind) override { return Run("kind " + std::to_string(kind)); }
  HRESULT Report() override { return Run("report"); }
  HRESULT CheckThinAreas() override { return Run("thin areas"); }

private:
  static HRESULT Run(std::string check)
  {
    gChecksRun.push_back(std::move(check));
    return S_OK;
  }
};

VYR_DEFINE_EXTENSION(VyrTestTopologyChecks, VyrIQelTopologyCheckQuality, "VyrTestCheckedTopologyObj");
VYR_REGISTER_BOA(VyrIQelTopologyCheckQuality, VyrTestTopologyChecks);

namespace
{
// With topology printing on, the post-processing of a simplification runs the host's six plain
// checks, the check of each kind and the report, once each and in that order.
int RunTheQualityChecksAfterTheSimplification()
{
  static VyrQelTopPrint* print = new VyrQelTopPrint();
  if (VyrQelTopPrint::Get() != print)
    return 2;
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {0, 10, 0}}}),
                                       2.0, nullptr, "VyrTestCheckedTopologyObj");
  auto* topology = dynamic_cast<VyrQelExtITopology*>(part.topology);
  if (FAILED(part.built) || !topology)
    return 3;
  gChecksRun.clear();
  if (topology->PostProcessSimplification() != S_OK)
    return 4;
  const std::vector<std::string> expected = {"contours", "edges",  "small edges", "vertices", "domains",
                                             "angles",   "kind 2", "kind 4",      "kind 8",   "kind 16",
                                             "kind 8192", "report"};
  return gChecksRun == expected ? 0 : 5;
}
}  // namespace

TEST(SimplificationPostProcessDeathTest, RunsTheHostsQualityChecksWhenTopologyPrintingIsOn)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(RunTheQualityChecksAfterTheSimplification()), ::testing::ExitedWithCode(0), "");
}

// A block whose corner at (40, 10) is cut by a face `cut` wide leaning `lean` off the side x = 40.
// Under 0.005 x the topology size (0.458 here) the cut face is a sliver between two long edges:
// the post-processing takes out the long edge that is nearly flat (under 10 degrees) when the other
// one is sharp (over 80), and leaves it otherwise. Only a closed topology loses its slivers: the
// block's skin read as a surface is closed when its external contours were never counted, and left
// alone when it is counted open.
TEST(SimplificationPostProcess, ASliverFaceLosesItsFlatLongEdgeWhenTheOtherIsSharp)
{
  const struct
  {
    const char* name;
    double cut;
    double lean;  // degrees
    int surfaceExternalContours;  // read as a surface with this count; 0: left a solid
    bool removed;
  } cases[] = {
      {"flat against sharp", 0.001, 5.0, 0, true},
      {"two middling edges", 0.001, 45.0, 0, false},
      {"too wide for a sliver", 0.01, 5.0, 0, false},
      {"a surface whose external contours were never counted", 0.001, 5.0, -1, true},
      {"an open surface", 0.001, 5.0, 1, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const double lean = c.lean * std::numbers::pi / 180.0;
    const double across = c.cut * std::cos(lean);
    BuiltPart part = BuiltPart::FromBody(
        VyrBodyBuilder::ExtrudedPolygon(
            {{0, 0, 0}, {40, 0, 0}, {40, 10 - across, 0}, {40 - c.cut * std::sin(lean), 10, 0}, {0, 10, 0}}, {}, 20.0),
        10.0);
    ASSERT_EQ(part.built, S_OK);
    auto* topology = dynamic_cast<VyrQelExtITopology*>(part.topology);
    ASSERT_TRUE(topology);
    VyrQelTopManager& manager = *part.Manager();
    ASSERT_NEAR(manager.GetMeshSpecs()->GetMaxSize(), 0.458, 1e-3);
    // The long edge on the side x = 40, which meets the cut face at `lean`.
    VyrQelTopEdge* flat = nullptr;
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      double a[3], b[3];
      if (!edge->IsActive() || !start || !end)
        continue;
      start->GetCurrentCoor(a);
      end->GetCurrentCoor(b);
      if (std::hypot(a[0] - 40, a[1] - (10 - across)) < 1e-6 && std::hypot(b[0] - 40, b[1] - (10 - across)) < 1e-6)
        flat = edge;
    }
    ASSERT_NE(flat, nullptr);
    if (c.surfaceExternalContours != 0)
    {
      manager.SetSupportDimension(2);
      manager.SetNumberOfExternalContours(c.surfaceExternalContours);
    }
    const int domains = manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain);
    EXPECT_EQ(topology->PostProcessSimplification(), S_OK);
    EXPECT_EQ(flat->IsActive(), !c.removed);
    EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain),
              domains - (c.removed ? 1 : 0));
    ExpectTopologySound(manager);
  }
}
