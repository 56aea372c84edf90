// The whole optimisation of a poor mesh: a grid of quadrangles on the flat plate whose inner nodes
// were shaken comes back better, stays sound and the optimisation returns.
#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrQelDebugger.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelTraceServices.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"
#include "VyrTestTimedTrace.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The largest interior angle of a face, in degrees, seen from the side its nodes turn about.
double LargestAngle(VyrQelStObject* face, bool up)
{
  VyrQelStListOfObjects nodes(4);
  face->GetComposition(nodes);
  const int n = nodes.GetNumberOf();
  double largest = 0.0;
  for (int k = 0; k < n; ++k)
  {
    const double* a = static_cast<VyrQelStNode*>(nodes[(k + n - 1) % n])->GetCoordinates();
    const double* b = static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates();
    const double* c = static_cast<VyrQelStNode*>(nodes[(k + 1) % n])->GetCoordinates();
    const double u[2] = {a[0] - b[0], a[1] - b[1]};
    const double v[2] = {c[0] - b[0], c[1] - b[1]};
    double turn = std::atan2(u[0] * v[1] - u[1] * v[0], u[0] * v[0] + u[1] * v[1]) * 180.0 / M_PI;
    if (turn < 0.0)
      turn += 360.0;
    largest = std::max(largest, up ? 360.0 - turn : turn);
  }
  return largest;
}

struct Angles
{
  double worst = 0.0;
  double mean = 0.0;
};

Angles Measure(VyrIQelStPartition* partition, bool up)
{
  Angles angles;
  int count = 0;
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
  {
    const double angle = LargestAngle(face, up);
    angles.worst = std::max(angles.worst, angle);
    angles.mean += angle;
    ++count;
  }
  if (count)
    angles.mean /= count;
  return angles;
}

// An nx x ny grid of squares of side `size` on the flat studio's face, row by row into `nodes`: the
// boundary nodes are frozen where they belong and the inner ones shaken by up to `shaken` times the
// side, from `seed`. False when a node or a face could not be made.
bool ShakenGrid(VyrTestFlatStudio& flat, int nx, int ny, double size, std::uint64_t seed, double shaken,
                std::vector<VyrQelStNode*>& nodes)
{
  auto shake = [&seed, shaken, size]() {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return (static_cast<double>(seed >> 11) / static_cast<double>(1ULL << 53) * 2.0 - 1.0) * shaken * size;
  };
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
    {
      const bool boundary = i == 0 || j == 0 || i == nx || j == ny;
      const double dx = boundary ? 0.0 : shake();
      const double dy = boundary ? 0.0 : shake();
      VyrQelStNode* node = flat.Node(i * size + dx, j * size + dy);
      if (!node)
        return false;
      if (boundary)
        node->Freeze(0);
      nodes.push_back(node);
    }
  auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (nx + 1) + i)]; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      if (!flat.Face({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}))
        return false;
  return true;
}
}  // namespace

TEST(StudioOptimization, AShakenGridComesBackBetterAndTheOptimisationEnds)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  constexpr int nx = 20;
  constexpr int ny = 10;
  constexpr double size = 5.0;
  std::vector<VyrQelStNode*> nodes;
  ASSERT_TRUE(ShakenGrid(flat, nx, ny, size, 7, 0.35, nodes));
  auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (nx + 1) + i)]; };
  flat.face->SetMeshState(VyrQelStMeshMeshed);
  const Angles before = Measure(flat.face, flat.NormalIsUp());
  ASSERT_GT(before.worst, 130.0);

  EXPECT_TRUE(SUCCEEDED(flat.test.studio->Optimize(1, nullptr, 0)));
  const Angles after = Measure(flat.face, flat.NormalIsUp());
  EXPECT_LT(after.worst, before.worst);
  EXPECT_LT(after.mean, before.mean);
  EXPECT_LT(after.worst, 150.0);
  EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
  EXPECT_LT(VyrTestLargestHeight(flat.face), 1e-6);
  ExpectStudioSound(*flat.test.studio);
  // The boundary that was held is where it was.
  EXPECT_NEAR(at(nx, ny)->GetCoordinates()[0], nx * size, 1e-9);
  EXPECT_NEAR(at(0, ny)->GetCoordinates()[1], ny * size, 1e-9);
}

namespace
{
// A debugger that keeps the kind and name of every event it is told of, and asks for a stop once it
// has heard `stopAfter` of them (never when negative).
class RecordingDebugger : public VyrQelDebugger
{
public:
  explicit RecordingDebugger(int stopAfter) : _stopAfter(stopAfter) {}

  HRESULT Notify(const VyrQelDebugEvent& record) override
  {
    events.push_back(std::to_string(record.Kind) + " " + record.Name.Str());
    if (_stopAfter >= 0 && static_cast<int>(events.size()) >= _stopAfter)
      RequestStop(true);
    return VyrQelDebugger::Notify(record);
  }

  std::vector<std::string> events;

private:
  int _stopAfter;
};
}  // namespace

// A debugger hears of every step of the optimisation in its order and of its end; a stop it asks for
// before the start runs nothing, and one asked for after the first pass of local operators ends the
// optimisation there, the partitions left unoptimised.
TEST(StudioOptimization, ADebuggerHearsOfEveryStepAndItsStopEndsTheOptimisation)
{
  struct Case
  {
    const char* name;
    bool stopFirst;
    int stopAfter;
    int mode;  // of the debugger's options
    HRESULT result;
    std::vector<std::string> events;
  };
  // Each pass of local operators, then its smoothing; the final smoothing, split of bad quadrangles
  // and smoothing of bad elements; the end.
  const std::vector<std::string> everyPass = {
      "5 Optim_Topo",           "5 Optim_Smooth_Laplacian", "5 Optim_Topo",
      "5 Optim_Smooth_Gradient", "5 Optim_Topo",             "5 Optim_Smooth_Gradient",
      "5 Optim_Smooth_Laplacian", "5 Optim_Split_Bads",      "5 Optim_Smooth_Bads",
      "6 "};
  const Case cases[] = {
      {"not stopped", false, -1, 0, S_OK, everyPass},
      {"stopped before the start", true, -1, 0, S_FALSE, {}},
      {"in stop mode", false, -1, 1, S_FALSE, {}},
      {"stopped after the first pass", false, 1, 0, S_FALSE, {"5 Optim_Topo", "6 "}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    RecordingDebugger debugger(c.stopAfter);  // outlives the studio, which holds a reference
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    std::vector<VyrQelStNode*> nodes;
    ASSERT_TRUE(ShakenGrid(flat, 4, 2, 5.0, 3, 0.3, nodes));
    flat.face->SetMeshState(VyrQelStMeshMeshed);
    debugger.RequestStop(c.stopFirst);
    VyrQelDebugOptions options;
    options.Mode = c.mode;
    debugger.SetState(options);
    flat.test.studio->SetDebugger(&debugger);
    EXPECT_EQ(flat.test.studio->Optimize(0, nullptr, 0), c.result);
    EXPECT_EQ(debugger.events, c.events);
    EXPECT_EQ(flat.face->IsOptimized() != 0, c.result == S_OK);
    flat.test.studio->SetDebugger(nullptr);
    ExpectStudioSound(*flat.test.studio);
  }
}

// A change on a vertex asks its edges and their faces to be optimised again, a change on an edge its
// faces; a face of an unchanged neighbourhood is left alone.
TEST(StudioOptimization, AChangeOnAVertexOrAnEdgeMarksThePartitionsBuiltOnIt)
{
  VyrTestStudio test;
  auto* vertex = new VyrQelExtIStPartition0D();
  vertex->SetTag(1);
  vertex->Initialize(test.studio, 0, nullptr, nullptr);
  vertex->Release();
  auto* edge = new VyrQelExtIStPartition1D();
  edge->SetTag(2);
  VyrIQelStPartition* ends[2] = {vertex, vertex};
  int orientations[2] = {-1, 1};
  edge->Initialize(test.studio, 2, ends, orientations);
  edge->Release();
  VyrQelExtIStPartition2D* face = test.AddFacePartition(3, edge);
  VyrQelExtIStPartition1D* otherEdge = test.AddLinePartition(4);
  VyrQelExtIStPartition2D* otherFace = test.AddFacePartition(5, otherEdge);
  VyrQelStudioBase& studio = *test.studio;
  const auto marked = [&] {
    std::vector<int> marks;
    for (VyrQelExtIStPartition* partition : {static_cast<VyrQelExtIStPartition*>(vertex),
                                             static_cast<VyrQelExtIStPartition*>(edge),
                                             static_cast<VyrQelExtIStPartition*>(face),
                                             static_cast<VyrQelExtIStPartition*>(otherEdge),
                                             static_cast<VyrQelExtIStPartition*>(otherFace)})
      marks.push_back(partition->GetToOptimize());
    return marks;
  };

  studio.ResetToOptim();
  studio.ResetHasBeenModified();
  EXPECT_EQ(studio.NeedsOptim(face), 0);
  vertex->SetChanged();
  EXPECT_EQ(studio.NeedsOptim(face), 1);  // through the father of its father
  EXPECT_EQ(studio.NeedsOptim(otherFace), 0);
  EXPECT_EQ(studio.NeedsOptim(otherEdge), 1);  // below faces every partition is optimised
  studio.UpdateToOptimFlags();
  EXPECT_EQ(marked(), (std::vector<int>{1, 1, 1, 0, 0}));
  EXPECT_EQ(vertex->GetModified(), 0);
  EXPECT_EQ(studio.NeedsOptim(face), 1);  // now by its own mark

  otherEdge->SetChanged();
  studio.UpdateToOptimFlags();
  EXPECT_EQ(marked(), (std::vector<int>{0, 0, 0, 1, 1}));
  EXPECT_EQ(studio.NeedsOptim(face), 0);
  EXPECT_EQ(studio.NeedsOptim(otherFace), 1);
}

namespace
{
// Recognition services that answer every question about a hole with the shapes set here, and keep
// the questions they were asked.
class ShapedHole : public VyrIQelFeatureRecognitionServices
{
public:
  bool circular = false;
  bool oblong = false;
  bool convex = false;
  bool rectangular = false;
  std::string asked;

  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (out && iid == IID_VyrIQelFeatureRecognitionServices)
    {
      AddRef();
      *out = this;
      return S_OK;
    }
    return VyrBaseUnknown::QueryInterface(iid, out);
  }
  HRESULT GetDomainHoleContours(unsigned int, VyrRawCollint&, VyrRawCollint&) override { return E_NOTIMPL; }
  HRESULT IsClosedContour(const VyrRawCollint&, bool& closed) override { return closed = true, S_OK; }
  HRESULT IsHoleContour(const VyrRawCollint&, bool& hole) override { return hole = true, S_OK; }
  HRESULT IsPlanarContour(const VyrRawCollint&, double, bool& planar) override { return planar = true, S_OK; }
  HRESULT IsCircularHole(const VyrRawCollint&, bool& answer, double&, double&) override
  {
    asked += "circular ";
    return answer = circular, S_OK;
  }
  HRESULT IsOblongHole(const VyrRawCollint&, bool& answer) override
  {
    asked += "oblong ";
    return answer = oblong, S_OK;
  }
  HRESULT IsRectangularHole(const VyrRawCollint&, bool& answer) override
  {
    asked += "rectangular ";
    return answer = rectangular, S_OK;
  }
  HRESULT IsConvexHole(const VyrRawCollint&, bool& answer) override
  {
    asked += "convex ";
    return answer = convex, S_OK;
  }
  HRESULT CheckFlangeHole(const VyrRawCollint&, bool& answer) override { return answer = false, S_OK; }
  HRESULT UpdateNbWasherLayersOnNonPlanSupport(const VyrRawCollint&, int&, std::span<const double>) override
  {
    return S_OK;
  }
  HRESULT CreateFilletRibFeatures(const VyrRawCollint&, VyrQelList<VyrQelGeometricFeature>&, int, int) override
  {
    return E_NOTIMPL;
  }
};
}  // namespace

// The edges of a small hole are kept from smoothing by the shape the recognition gives it, asked in
// an order that depends on its number of edges: a few edges make it round, then oblong, then a
// convex rectangle; seven edges oblong, then a convex rectangle; eight to ten a convex rectangle.
TEST(StudioOptimization, TheShapeOfASmallHoleThatKeepsItFromSmoothingDependsOnItsNumberOfEdges)
{
  struct Case
  {
    int edges;
    bool circular, oblong, convex, rectangular;
    const char* asked;
    bool kept;
  };
  const Case cases[] = {
      {5, true, false, false, false, "circular ", true},
      {5, false, true, false, false, "circular oblong ", true},
      {5, false, false, true, true, "circular oblong convex rectangular ", true},
      {5, false, false, false, true, "circular oblong convex ", false},
      {7, true, false, false, false, "oblong convex ", false},
      {7, false, true, false, false, "oblong ", true},
      {7, false, false, true, true, "oblong convex rectangular ", true},
      {9, false, true, false, false, "convex ", false},
      {9, false, false, true, true, "convex rectangular ", true},
      {2, true, true, true, true, "", false},
      {11, true, true, true, true, "", false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.edges) + " " + c.asked);
    VyrTestStudio test;
    auto* services = new ShapedHole();
    services->circular = c.circular;
    services->oblong = c.oblong;
    services->convex = c.convex;
    services->rectangular = c.rectangular;
    test.studio->SetFeatureRecognitionServices(services);
    // The hole is one edge partition closed on a vertex, bounding the face alone.
    auto* vertex = new VyrQelExtIStPartition0D();
    vertex->SetTag(1);
    vertex->Initialize(test.studio, 0, nullptr, nullptr);
    vertex->Release();
    auto* hole = new VyrQelExtIStPartition1D();
    hole->SetTag(2);
    VyrIQelStPartition* ends[2] = {vertex, vertex};
    int orientations[2] = {-1, 1};
    hole->Initialize(test.studio, 2, ends, orientations);
    hole->Release();
    hole->SetSmoothable(1, 0);
    test.AddFacePartition(3, hole);
    std::vector<VyrQelStNode*> nodes;
    for (int i = 0; i <= c.edges; ++i)
      nodes.push_back(test.AddNode(hole, i, 0.0));
    for (int i = 0; i < c.edges; ++i)
      test.EdgeBetween(hole, nodes[static_cast<std::size_t>(i)], nodes[static_cast<std::size_t>(i + 1)]);
    ASSERT_EQ(hole->GetNumberOf(VyrQelStTypeEdge), c.edges);

    VyrQelStListOfPartitions kept;
    EXPECT_EQ(test.studio->DisableSmoothingForHoles(kept), S_OK);
    EXPECT_EQ(services->asked, c.asked);
    EXPECT_EQ(kept.GetNumberOf(), c.kept ? 1 : 0);
    EXPECT_EQ(hole->IsSmoothable() != 0, !c.kept);
    test.studio->SetFeatureRecognitionServices(nullptr);
    services->Release();
  }
}

namespace
{
// The text written on the print channel while `run` runs.
std::string Printed(const std::function<void()>& run)
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  run();
  const std::string text = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  return text;
}

struct Report
{
  HRESULT result = E_FAIL;
  double average = -1.0;
  std::string text;
};

// The quality report of a plate holding `squares` squares of side 5 in a row and `triangles`
// right isosceles triangles beside them.
Report Analyse(int squares, int triangles)
{
  Report report;
  VyrTestFlatStudio flat;
  if (!flat.IsReady())
    return report;
  if (squares)
    flat.Grid(squares, 1, 5.0);
  for (int k = 0; k < triangles; ++k)
  {
    const double x = 60.0 + 6.0 * k;
    flat.Face({flat.Node(x, 0.0), flat.Node(x + 5.0, 0.0), flat.Node(x, 5.0)});
  }
  report.text = Printed([&] { report.result = flat.test.studio->AnalyzeQuality(report.average, nullptr); });
  return report;
}
}  // namespace

TEST(StudioOptimization, TracesItsProcessorTimeAsTheTimerGivesIt)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  flat.Grid(20, 10, 5.0);
  flat.face->SetMeshState(VyrQelStMeshMeshed);
  flat.test.studio->SetVerboseMode(1);
  VyrTestExpectTimeInTimerUnit(VyrQelTraceServices::_Perfo, 0, "Studio Update Cpu:", "Cpu:",
                               [&] { EXPECT_TRUE(SUCCEEDED(flat.test.studio->Optimize(1, nullptr, 0))); });
  // The mesh check, which runs only under the first trace type (what it counts is not looked at
  // here).
  const bool checking = VyrQelTraceServices::IsTraceActive(1);
  VyrQelTraceServices::SetTraceActive(1, true);
  VyrTestExpectTimeInTimerUnit(VyrQelTraceServices::_Perfo, 0, "CheckMesh of Studio Cpu:", "Cpu:",
                               [&] { flat.test.studio->CheckMesh(2, 0); });
  VyrQelTraceServices::SetTraceActive(1, checking);
  flat.test.studio->SetVerboseMode(0);
}

// In verbose mode the start and the end of an optimisation are traced one level in, each with its
// separator one level further.
TEST(StudioOptimization, TracesItsStartAndEndOneLevelIn)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  flat.Grid(2, 2, 5.0);
  flat.face->SetMeshState(VyrQelStMeshMeshed);
  flat.test.studio->SetVerboseMode(1);
  const std::string text = Printed([&] { EXPECT_TRUE(SUCCEEDED(flat.test.studio->Optimize(1, nullptr, 0))); });
  flat.test.studio->SetVerboseMode(0);
  EXPECT_EQ(text.rfind("  Studio Update Global:1  Start\n    ---", 0), 0u) << text;
  EXPECT_NE(text.find("\n  Studio Update End\n    ---"), std::string::npos) << text;
}

TEST(StudioOptimization, TheQualityReportAveragesTheWeightedQualityOverEveryElement)
{
  const Report squares = Analyse(2, 0);
  const Report triangles = Analyse(0, 2);
  ASSERT_EQ(squares.result, S_OK);
  ASSERT_EQ(triangles.result, S_OK);
  // A right angle is ideal in a square and not in a triangle.
  ASSERT_GT(std::abs(squares.average - triangles.average), 1e-3);

  // One square and three triangles: every element weighs the same, whatever its kind.
  const Report mixed = Analyse(1, 3);
  ASSERT_EQ(mixed.result, S_OK);
  EXPECT_NEAR(mixed.average, (squares.average + 3.0 * triangles.average) / 4.0, 1e-9);
  for (const char* line : {"Number of Triangles : 3 (  75.00% )\n", "Number of Quadrangles : 1 \n",
                           "Number of Elements : 4 \n", "AnalyzeQuality CriteriaSet: "})
    EXPECT_NE(mixed.text.find(line), std::string::npos) << line << " in\n" << mixed.text;
  // The first element of a kind starts its minimum: every triangle's largest angle is 90.
  const std::size_t triangleLines = mixed.text.find("Number of Triangles");
  const std::size_t triangleCriterion = mixed.text.find("Criteria : ", triangleLines);
  ASSERT_NE(triangleCriterion, std::string::npos) << mixed.text;
  EXPECT_NE(mixed.text.find("Average : 90 Minimum 90 Maximun 90.0", triangleCriterion), std::string::npos)
      << mixed.text;

  // A plate without elements reports nothing and averages 0.
  const Report empty = Analyse(0, 0);
  EXPECT_EQ(empty.result, S_OK);
  EXPECT_EQ(empty.average, 0.0);
  EXPECT_EQ(empty.text.find("Number of Elements"), std::string::npos);
}

TEST(StudioOptimization, TheQualityReportNeedsACriteriaSet)
{
  VyrTestStudio bare;
  VyrQelExtIStPartition2D* partition = bare.AddFacePartition(1);
  bare.MakeQuadGrid(partition, 2, 2);
  double average = -1.0;
  EXPECT_EQ(bare.studio->AnalyzeQuality(average, nullptr), E_UNEXPECTED);
  EXPECT_EQ(average, 0.0);
  // The set passed in serves when the studio has none.
  const VyrIQelCriteriaSet_var criteria = VyrTestMaxAngleCriteria();
  HRESULT result = E_FAIL;
  const std::string text = Printed([&] { result = bare.studio->AnalyzeQuality(average, criteria); });
  EXPECT_EQ(result, S_OK);
  EXPECT_NE(text.find("Number of Quadrangles : 4 \n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Number of Triangles"), std::string::npos) << text;
}

namespace
{
// The node coordinates of a 6 x 4 grid of squares of side 5 whose inner nodes were shaken, after a
// whole optimisation; `trace` receives what the optimisation printed in verbose mode.
std::vector<double> OptimizedShakenGrid(std::string& trace)
{
  VyrTestFlatStudio flat;
  if (!flat.IsReady())
    return {};
  std::vector<VyrQelStNode*> nodes;
  if (!ShakenGrid(flat, 6, 4, 5.0, 11, 0.3, nodes))
    return {};
  flat.face->SetMeshState(VyrQelStMeshMeshed);
  flat.test.studio->SetVerboseMode(1);
  HRESULT optimized = E_FAIL;
  trace = Printed([&] { optimized = flat.test.studio->Optimize(1, nullptr, 0); });
  flat.test.studio->SetVerboseMode(0);
  if (FAILED(optimized))
    return {};
  std::vector<double> coordinates;
  for (VyrQelStNode* node : nodes)
    coordinates.insert(coordinates.end(), node->GetCoordinates(), node->GetCoordinates() + 3);
  return coordinates;
}

// The count of the final smoothing comes from "VyrQelLaplacianConvergence" as it stood at the first
// optimisation of the process (so in a process of its own): that smoothing runs 40 iterations, and a
// later change of the variable leaves the same grid optimised the same way. 0 when it does.
int TheSmoothingCountIsReadOnce()
{
  // The other smoothings of an optimisation run one iteration each.
  const std::string finalSmoothing = "Nombre d iteration 40 Mode 1 Total";
  std::string firstTrace;
  std::string secondTrace;
  ::setenv("VyrQelLaplacianConvergence", "40", 1);
  const std::vector<double> first = OptimizedShakenGrid(firstTrace);
  ::setenv("VyrQelLaplacianConvergence", "1", 1);
  const std::vector<double> second = OptimizedShakenGrid(secondTrace);
  if (first.empty() || first.size() != second.size())
    return 1;
  for (std::size_t k = 0; k < first.size(); ++k)
    if (std::fabs(first[k] - second[k]) > 1e-12)
      return 2;
  if (firstTrace.find(finalSmoothing) == std::string::npos)
    return 3;
  if (secondTrace.find(finalSmoothing) == std::string::npos)
    return 4;
  return 0;
}
}  // namespace

TEST(StudioOptimizationDeathTest, TheSmoothingCountIsReadOncePerProcess)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(TheSmoothingCountIsReadOnce()), testing::ExitedWithCode(0), "");
}
