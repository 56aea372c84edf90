// The studio services: criteria sets found in the reference folders, the copy of a criteria set for
// geometry checks, lengths of edge partitions, the simple mesh of a vertex, the washer layers
// kept on a support that is not planar, and the copy of a domain's mesh into another partition.
#include "VyrError.h"
#include "VyrFileSystem.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrMathPlane.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServices.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelDebugger.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStRuleServices.h"
#include "VyrQelStServices.h"
#include "VyrQelTessCurve.h"
#include "VyrStudioValidator.h"
#include "VyrTestPrinted.h"
#include "VyrTestStudio.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
// A criteria-set file that the loader reads back.
void WriteCriteriaSet(const std::string& folder, const std::string& name, const char* setName)
{
  VyrIQelCriteriaSet* set = nullptr;
  ASSERT_EQ(VyrQelCriteriaSetServices::CreateSet(set), S_OK);
  set->SetName(setName);
  std::string text;
  ASSERT_EQ(VyrQelCriteriaSetServices::WriteSet(set, text), S_OK);
  set->Release();
  VyrFileSystem::MakeDirectory(VyrFileSystem::Join(folder.c_str(), "FEM"));  // may exist already
  ASSERT_EQ(VyrFileSystem::WriteFile(VyrFileSystem::Join(VyrFileSystem::Join(folder.c_str(), "FEM"), name.c_str()), text),
            S_OK);
}

std::string NewFolder()
{
  char pattern[] = "/tmp/vyrqel-studio-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  return made ? made : "";
}

// The name of the set loaded for `name`, or "" when none is.
std::string Loaded(const char* name)
{
  VyrIQelCriteriaSet* set = nullptr;
  if (FAILED(VyrQelStServices::BuildCriteriaSet(name, set, 0)) || !set)
    return "";
  const std::string found = set->GetName().Str();
  set->Release();
  return found;
}
}  // namespace

TEST(StudioServices, CriteriaSetsComeWithTheLibraryWithoutAnySetting)
{
  ::unsetenv("VyrReffilesPath");
  VyrIQelCriteriaSet* set = nullptr;
  ASSERT_EQ(VyrQelStServices::BuildCriteriaSet("VyrQelStMeshQuadFree", set, 0), S_OK);
  ASSERT_NE(set, nullptr);
  EXPECT_GT(set->GetNumberOfCriteria(), 0);

  VyrIQelCriteriaSet* geometry = nullptr;
  ASSERT_EQ(VyrQelStServices::BuildCriteriaSetForGeometry(set, geometry), S_OK);
  const VyrIQelCriterion* deviation = VyrQelCriterionServices::GetCriterion("VyrQelFaceDeviationCriterion");
  int active = 0;
  ASSERT_EQ(geometry->GetActivity(deviation, active), S_OK);
  EXPECT_EQ(active, 1);
  const VyrQelCriterionRecord* record = nullptr;
  ASSERT_EQ(geometry->GetRecord(deviation, VyrQelConnectivityServices::GetConnectivity("QD4"), record), S_OK);
  EXPECT_DOUBLE_EQ(record->FirstLimit, 45.0);
  EXPECT_DOUBLE_EQ(record->SecondLimit, 20.0);
  geometry->Release();
  set->Release();

  VyrIQelCriteriaSet* none = reinterpret_cast<VyrIQelCriteriaSet*>(&active);
  EXPECT_EQ(VyrQelStServices::BuildCriteriaSetForGeometry(nullptr, none), E_INVALIDARG);
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(FAILED(VyrQelStServices::BuildCriteriaSet("NoSuchSet", none, 0)));
}

// The folders are read once per process, so each case runs in a process of its own.
TEST(StudioServicesDeathTest, TheFirstReferenceFolderWithTheExactFileNameWins)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string a = NewFolder();
  const std::string b = NewFolder();
  ASSERT_FALSE(a.empty() || b.empty());
  WriteCriteriaSet(b, "Mine_Optim.xml", "FromB");
  WriteCriteriaSet(a, "Upper_Optim.XML", "Upper");
  const std::string list = a + ";" + b;
  EXPECT_EXIT(
      {
        ::setenv("VyrReffilesPath", list.c_str(), 1);
        std::exit(Loaded("Mine") == "FromB" && Loaded("Upper").empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  WriteCriteriaSet(a, "Mine_Optim.xml", "FromA");
  EXPECT_EXIT(
      {
        ::setenv("VyrReffilesPath", list.c_str(), 1);
        std::exit(Loaded("Mine") == "FromA" ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

namespace
{
// The text of a set, "" for none.
std::string TextOf(const VyrIQelCriteriaSet* set)
{
  std::string text;
  if (!set || FAILED(VyrQelCriteriaSetServices::WriteSet(set, text)))
    return "";
  return text;
}

// The text of the set that a plain read of the file gives.
std::string ReadAsItStands(const std::string& path)
{
  VyrIQelCriteriaSet* set = nullptr;
  VyrQelCriteriaSetServices::LoadSet(path.c_str(), set, 0);
  const std::string text = TextOf(set);
  if (set)
    set->Release();
  return text;
}

// The text of the set that the studio services give for a name, "" when none.
std::string Built(const char* name)
{
  VyrIQelCriteriaSet* set = nullptr;
  VyrQelStServices::BuildCriteriaSet(name, set, 0);
  const std::string text = TextOf(set);
  if (set)
    set->Release();
  return text;
}

// Sets the last write time of a file or folder `minutes` into the past, as if written long ago.
void WrittenAgo(const std::string& path, int minutes)
{
  const auto then = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(minutes);
  std::filesystem::last_write_time(path, then);
}

// Whether a set read again and again stays the value a fresh read of the file gives, through a
// change of the set handed out, an edit of the file and a new file in an earlier folder.
bool EveryReadIsTheFileAsItStands()
{
  const std::string a = NewFolder();
  const std::string b = NewFolder();
  ::setenv("VyrReffilesPath", (a + ";" + b).c_str(), 1);
  // The shipped sets still come first, from the library's own folder.
  VyrIQelCriteriaSet* quadrangles = nullptr;
  VyrIQelCriteriaSet* triangles = nullptr;
  if (a.empty() || b.empty() ||
      FAILED(VyrQelStServices::BuildCriteriaSet("VyrQelStMeshQuadFree", quadrangles, 0)) ||
      FAILED(VyrQelStServices::BuildCriteriaSet("VyrQelStMeshTriaFree", triangles, 0)))
    return false;
  const std::string first = TextOf(quadrangles);
  const std::string second = TextOf(triangles);
  quadrangles->Release();
  triangles->Release();
  if (first.empty() || second.empty() || first == second)
    return false;

  std::filesystem::create_directories(a + "/FEM");
  std::filesystem::create_directories(b + "/FEM");
  const std::string inB = b + "/FEM/Mine_Optim.xml";
  if (FAILED(VyrFileSystem::WriteFile(inB.c_str(), first)))
    return false;
  WrittenAgo(inB, 60);
  WrittenAgo(b + "/FEM", 60);
  WrittenAgo(a + "/FEM", 60);

  // A set handed out is the caller's own: changing it changes no later one.
  if (Built("Mine") != ReadAsItStands(inB))
    return false;
  VyrIQelCriteriaSet* mine = nullptr;
  if (FAILED(VyrQelStServices::BuildCriteriaSet("Mine", mine, 0)) || TextOf(mine) != ReadAsItStands(inB))
    return false;
  mine->SetActivity(mine->GetCriterion(1), 0);
  mine->RemoveCriterion(mine->GetCriterion(2));
  mine->Release();
  if (Built("Mine") != ReadAsItStands(inB) || Built("Mine") != first)
    return false;

  // The file edited in place.
  if (FAILED(VyrFileSystem::WriteFile(inB.c_str(), second)))
    return false;
  WrittenAgo(inB, 30);
  if (Built("Mine") != ReadAsItStands(inB) || Built("Mine") != second)
    return false;

  // Rewritten in place to the same size, its write time put back as a copy that keeps times does.
  std::string switched = second;
  const std::size_t on = switched.find("active=\"1\"");
  if (on == std::string::npos)
    return false;
  switched.replace(on, 10, "active=\"0\"");
  const auto written = std::filesystem::last_write_time(inB);
  if (FAILED(VyrFileSystem::WriteFile(inB.c_str(), switched)))
    return false;
  std::filesystem::last_write_time(inB, written);
  if (Built("Mine") != ReadAsItStands(inB) || Built("Mine") != switched)
    return false;

  // A file of that name in the earlier folder wins from now on.
  const std::string inA = a + "/FEM/Mine_Optim.xml";
  if (FAILED(VyrFileSystem::WriteFile(inA.c_str(), first)))
    return false;
  WrittenAgo(inA, 20);
  WrittenAgo(a + "/FEM", 20);
  return Built("Mine") == ReadAsItStands(inA) && Built("Mine") == first;
}
}  // namespace

TEST(StudioServicesDeathTest, ASetReadAgainIsTheFileAsItStands)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(EveryReadIsTheFileAsItStands() ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(StudioServices, LengthsAreOfEdgePartitionsAndAVertexWithANodeIsLeftAlone)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  double length = -1.0;
  EXPECT_EQ(VyrQelStServices::ComputeLength(face, length), E_UNEXPECTED);
  EXPECT_EQ(VyrQelStServices::ComputeLength(nullptr, length), E_INVALIDARG);
  EXPECT_EQ(VyrQelStServices::Mesh0D(face), E_UNEXPECTED);
  EXPECT_EQ(VyrQelStServices::Mesh0D(nullptr), E_INVALIDARG);

  auto* vertex = new VyrQelExtIStPartition0D();
  vertex->SetTag(2);
  vertex->Initialize(test.studio, 0, nullptr, nullptr);
  vertex->Release();
  test.AddNode(vertex, 1.0, 2.0, 3.0);
  EXPECT_EQ(VyrQelStServices::Mesh0D(vertex), S_FALSE);
  EXPECT_EQ(vertex->GetNumberOf(0), 1);
}

TEST(StudioServices, WasherLayersOutsideOneToThreeAreRefusedAndOneLayerStays)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  double widths[4] = {1.0, 1.0, 1.0, 1.0};
  EXPECT_EQ(VyrQelStRuleServices::UpdateWasherOnNonPlanarSupport(face, 4, widths), -1);
  EXPECT_EQ(VyrQelStRuleServices::UpdateWasherOnNonPlanarSupport(face, -1, widths), -1);
  EXPECT_EQ(VyrQelStRuleServices::UpdateWasherOnNonPlanarSupport(nullptr, 2, widths), -1);
  EXPECT_EQ(VyrQelStRuleServices::UpdateWasherOnNonPlanarSupport(face, 1, widths), 1);
  EXPECT_EQ(VyrQelStRuleServices::UpdateWasherOnNonPlanarSupport(face, 0, widths), 0);
}

namespace
{
// A face whose support around its holes is flat up to `flatUpTo` and beyond turns by `degrees`
// between the mean plane at the contours and the one at any wider offset.
class WasherFace : public VyrQelExtIStPartition2D
{
public:
  WasherFace(double flatUpTo, double degrees, bool planesFail = false)
      : _FlatUpTo(flatUpTo), _Degrees(degrees), _PlanesFail(planesFail)
  {
  }
  int IsOnPlanarSupportAroundHoleContour(int, double width, double) override
  {
    asked.push_back(width);
    return width <= _FlatUpTo ? 1 : 0;
  }
  HRESULT GetMeanPlaneAroundHoleContour(int, double offset, double, VyrMathPlane& plane) override
  {
    if (_PlanesFail)
      return E_FAIL;
    const double turn = offset > 0.0 ? _Degrees * std::numbers::pi / 180.0 : 0.0;
    plane = VyrMathPlane(VyrMathPoint(0.0, 0.0, 0.0), VyrMathVector(std::sin(turn), 0.0, std::cos(turn)));
    return S_OK;
  }
  std::vector<double> asked;

private:
  double _FlatUpTo;
  double _Degrees;
  bool _PlanesFail;
};
}  // namespace

TEST(StudioServices, WasherLayersGoOneByOneWhileTheSupportTurnsAroundTheHoles)
{
  struct Case
  {
    int layers;
    double flatUpTo;
    double degrees;
    bool planesFail;
    int kept;
    std::vector<double> asked;  // the widths the planar test is asked about
  };
  // Widths 1, 2 and 4: three layers span 7, two span 3.
  const Case cases[] = {
      {3, 0.0, 10.0, false, 1, {7.0, 3.0}},   // turning at every width: down to one layer
      {2, 0.0, 10.0, false, 1, {3.0}},
      {3, 3.0, 10.0, false, 2, {7.0, 3.0}},   // flat over two layers: those two stay
      {3, 10.0, 10.0, false, 3, {7.0}},       // flat over all three
      {3, 0.0, 1.0, false, 3, {7.0}},         // planes within 2 degrees
      {3, 0.0, 179.0, false, 3, {7.0}},       // or beyond 178
      {3, 0.0, 10.0, true, 3, {7.0, 7.0}},    // no mean plane: the passes change nothing
  };
  double widths[3] = {1.0, 2.0, 4.0};
  for (const Case& c : cases)
  {
    auto* face = new WasherFace(c.flatUpTo, c.degrees, c.planesFail);
    EXPECT_EQ(VyrQelStRuleServices::UpdateWasherOnNonPlanarSupport(face, c.layers, widths), c.kept)
        << c.layers << " layers, flat up to " << c.flatUpTo << ", " << c.degrees << " degrees";
    EXPECT_EQ(face->asked, c.asked) << c.layers << " layers, flat up to " << c.flatUpTo;
    face->Release();
  }
}

// A domain's mesh carried into a new partition, as when an edge between two meshed domains goes:
// the faces keep their inner edges and stand on the nodes of the boundary, which stays as it is.
TEST(StudioServices, TheCopyOfAMeshedDomainSharesTheNodesOfTheBoundaryThatStays)
{
  VyrTestStudio test;
  auto* boundary = test.AddLinePartition(2);
  // Two face partitions bounded by the edge partition: the old domain and the one that takes its mesh.
  const auto bounded = [&test, boundary](unsigned int tag) {
    auto* face = test.AddFacePartition(tag, boundary);
    return face;
  };
  VyrQelExtIStPartition2D* domain = bounded(1);
  VyrQelExtIStPartition2D* target = bounded(3);

  // A 2 × 2 grid of unit squares whose bottom row of nodes lies on the boundary partition.
  std::vector<VyrQelStNode*> nodes;
  for (int j = 0; j <= 2; ++j)
    for (int i = 0; i <= 2; ++i)
      nodes.push_back(j == 0 ? test.AddNode(boundary, i, j) : test.AddNode(domain, i, j));
  const auto at = [&nodes](int i, int j) { return nodes[static_cast<std::size_t>(3 * j + i)]; };
  for (int i = 0; i < 2; ++i)
    test.EdgeBetween(boundary, at(i, 0), at(i + 1, 0));
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i)
      test.AddFace(domain, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
  ASSERT_EQ(domain->GetNumberOf(2), 4);
  const int boundaryNodes = boundary->GetNumberOf(0);
  // A frozen node, a node with the first user flag and a frozen face keep these marks in the copy.
  at(1, 1)->Freeze(0);
  at(2, 2)->FlagOn(0);
  domain->GetFirst(2)->Freeze(0);

  VyrQelStListOfPartitions sources;
  sources.Add(domain);
  VyrQelStListOfPartitions targets;
  targets.Add(target);
  ASSERT_EQ(VyrQelStServices::CopyPartitions(sources, targets, 1), S_OK);

  EXPECT_EQ(target->GetNumberOf(2), 4);
  EXPECT_EQ(target->GetNumberOf(0), domain->GetNumberOf(0));
  EXPECT_EQ(boundary->GetNumberOf(0), boundaryNodes);
  std::vector<std::pair<double, double>> frozen;
  std::vector<std::pair<double, double>> flagged;
  for (VyrQelStObject* object = target->GetFirst(0); object; object = object->GetNext())
  {
    const double* xyz = static_cast<VyrQelStNode*>(object)->GetCoordinates();
    if (object->IsFrozen())
      frozen.emplace_back(xyz[0], xyz[1]);
    if (object->Flag(0))
      flagged.emplace_back(xyz[0], xyz[1]);
  }
  EXPECT_EQ(frozen, (std::vector<std::pair<double, double>>{{1.0, 1.0}}));
  EXPECT_EQ(flagged, (std::vector<std::pair<double, double>>{{2.0, 2.0}}));
  int frozenFaces = 0;
  for (VyrQelStObject* face = target->GetFirst(2); face; face = face->GetNext())
    frozenFaces += face->IsFrozen() ? 1 : 0;
  EXPECT_EQ(frozenFaces, 1);
  // Each copied face has four corners, and the bottom ones are the boundary's own nodes.
  int onBoundary = 0;
  for (VyrQelStObject* face = target->GetFirst(2); face; face = face->GetNext())
  {
    short n = 0;
    VyrQelStObject** sides = face->GetFathers(n);
    ASSERT_EQ(n, 4);
    for (short k = 0; k < n; ++k)
    {
      short m = 0;
      VyrQelStObject** ends = sides[k]->GetFathers(m);
      for (short e = 0; e < m; ++e)
        onBoundary += ends[e]->GetPartition() == boundary ? 1 : 0;
    }
  }
  // The two bottom faces meet the boundary at two corners each, every corner on two sides.
  EXPECT_EQ(onBoundary, 2 * 2 * 2);
  // The old domain goes, as the partitions are brought up to date after an edge is inactivated.
  domain->Empty(0);
  EXPECT_EQ(target->GetNumberOf(2), 4);
  for (const std::string& fault : VyrValidateStudio(*test.studio))
    ADD_FAILURE() << fault;
}

TEST(StudioServices, TheCopyOfAClosedEdgeEndsItsClosingEdgeAtTheVertex)
{
  // Two edge partitions on one circle of radius 1, both closed on the vertex at (1, 0); the first is
  // meshed with the vertex node and two nodes at a third and two thirds of the way round.
  VyrTestStudio test;
  auto* vertex = new VyrQelExtIStPartition0D();
  vertex->SetTag(1);
  vertex->Initialize(test.studio, 0, nullptr, nullptr);
  vertex->Release();
  VyrQelStNode* start = test.AddNode(vertex, 1.0, 0.0);
  ASSERT_NE(start, nullptr);
  std::vector<double> xyz;
  const int nbPoints = 61;
  for (int i = 0; i < nbPoints; ++i)
  {
    const double angle = 2.0 * std::numbers::pi * static_cast<double>(i % (nbPoints - 1)) / (nbPoints - 1);
    xyz.insert(xyz.end(), {std::cos(angle), std::sin(angle), 0.0});
  }
  auto* curve = new VyrQelTessCurve(nbPoints, xyz.data(), 1, nullptr);
  const auto closed = [&](unsigned int tag) {
    auto* made = new VyrQelExtIStPartition1D();
    made->SetTag(tag);
    VyrIQelStPartition* ends[2] = {vertex, vertex};
    int orientations[2] = {1, 1};
    made->Initialize(test.studio, 2, ends, orientations);
    made->SetGeometry(curve);
    made->Release();
    return made;
  };
  VyrQelExtIStPartition1D* source = closed(2);
  VyrQelExtIStPartition1D* target = closed(3);
  curve->Release();
  const double third = 2.0 * std::numbers::pi / 3.0;
  VyrQelStNode* a = test.AddNode(source, std::cos(third), std::sin(third));
  VyrQelStNode* b = test.AddNode(source, std::cos(2.0 * third), std::sin(2.0 * third));
  test.EdgeBetween(source, start, a);
  test.EdgeBetween(source, a, b);
  test.EdgeBetween(source, b, start);
  ASSERT_EQ(source->GetNumberOf(1), 3);
  source->GetFirst(1)->Freeze(0);

  VyrQelStListOfPartitions sources;
  sources.Add(source);
  VyrQelStListOfPartitions targets;
  targets.Add(target);
  ASSERT_EQ(VyrQelStServices::CopyPartitions(sources, targets, 1), S_OK);
  ASSERT_EQ(target->GetNumberOf(1), 3);
  // The copied edges run round the circle as the curve does: one leaves the vertex, one comes back
  // to it (the closing edge once started there, and was measured along the whole circle but itself).
  int leaving = 0;
  int arriving = 0;
  for (VyrQelStObject* object = target->GetFirst(1); object; object = object->GetNext())
  {
    auto* edge = static_cast<VyrQelStEdge*>(object);
    leaving += edge->GetStartNode() == start ? 1 : 0;
    arriving += edge->GetEndNode() == start ? 1 : 0;
    if (edge->GetEndNode() == start)
    {
      const double* from = edge->GetStartNode()->GetCoordinates();
      EXPECT_NEAR(from[0], std::cos(2.0 * third), 1e-2);
      EXPECT_NEAR(from[1], std::sin(2.0 * third), 1e-2);
    }
  }
  EXPECT_EQ(leaving, 1);
  EXPECT_EQ(arriving, 1);
  int frozenEdges = 0;
  for (VyrQelStObject* object = target->GetFirst(1); object; object = object->GetNext())
    frozenEdges += object->IsFrozen() ? 1 : 0;
  EXPECT_EQ(frozenEdges, 1);  // the copy of the frozen edge
}

TEST(StudioServices, AWorkStudioTakesThePartitionsLowestDimensionFirst)
{
  VyrTestStudio test;
  auto* boundary = test.AddLinePartition(2);
  auto* face = test.AddFacePartition(1, boundary);

  VyrIQelStudio* work = nullptr;
  VyrQelStListOfPartitions none;
  EXPECT_EQ(VyrQelStServices::BuildWorkStudio(nullptr, none, work), E_INVALIDARG);
  EXPECT_EQ(work, nullptr);
  VyrQelStListOfPartitions partitions;
  partitions.Add(face);
  partitions.Add(boundary);
  ASSERT_EQ(VyrQelStServices::BuildWorkStudio(test.studio, partitions, work), S_OK);
  ASSERT_NE(work, nullptr);
  std::vector<int> dimensions;
  for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
    dimensions.push_back(p->GetDimension());
  EXPECT_EQ(dimensions, (std::vector<int>{1, 2}));
  const std::vector<VyrIQelStPartition*> sources = {face, boundary};
  for (VyrIQelStPartition* source : sources)
  {
    VyrIQelStPartition* copy = work->FindStPartition(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetExported(), source);
    EXPECT_EQ(copy->GetTag(), source->GetTag());
  }
  work->Remove();
  work->Release();
}

TEST(StudioServices, RunningOutOfMemoryReportsOnceOnTheBaseAndIsRemembered)
{
  VyrQelErrorServices::ClearReportedErrors();
  VyrTestStudio test;
  const auto reported = []()
  {
    int count = 0;
    for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
      count += error->GetKey() == std::string("StudioERR_0005") ? 1 : 0;
    return count;
  };
  EXPECT_EQ(test.studio->IsOutOfMemory(), 0);
  EXPECT_EQ(test.studio->OutOfMemory(), E_OUTOFMEMORY);
  EXPECT_NE(test.studio->IsOutOfMemory(), 0);
  EXPECT_EQ(reported(), 1);
  // The reserve is gone: a second shortage says so and reports nothing more.
  HRESULT again = S_OK;
  const std::string printed = VyrTestPrinted([&] { again = test.studio->OutOfMemory(); });
  EXPECT_EQ(again, E_OUTOFMEMORY);
  EXPECT_NE(printed.find("Studio is already out of memory !!!"), std::string::npos) << printed;
  EXPECT_EQ(reported(), 1);
  VyrQelErrorServices::ClearReportedErrors();
}

TEST(StudioServices, TheStudioKeepsItsDebuggerUntilItIsReplaced)
{
  VyrTestStudio test;
  auto* debugger = new VyrQelDebugger();
  ASSERT_EQ(test.studio->SetDebugger(debugger), S_OK);
  // The host lets its own reference go: the studio's keeps the debugger alive.
  ASSERT_EQ(debugger->Release(), 1u);
  EXPECT_EQ(test.studio->GetDebugger(), debugger);
  EXPECT_EQ(debugger->AddRef(), 2u);
  test.studio->SetDebugger(nullptr);
  EXPECT_EQ(debugger->Release(), 0u);
}
