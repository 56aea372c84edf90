// The mesh copy between two face partitions of a part meshed by the host's surface mesher: the
// boundary match pairs nodes by a symmetry of the loops, and the copy gives the target its
// source's pattern.
#include "VyrBodyBuilder.h"
#include "VyrHostOptions.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStCopyAnalysis.h"
#include "VyrQelStCopyMesh.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStServices.h"
#include "VyrQelStSplit.h"
#include "VyrQelTraceServices.h"
#include "VyrTestOpenStudio.h"
#include "VyrTestTimedTrace.h"
#include "VyrTrace.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// A part on the body, meshed by the host's surface mesher at that size into a studio that stays
// open.
class MeshedStudio : public VyrTestOpenStudio
{
public:
  MeshedStudio(VyrBody* body, double size) : VyrTestOpenStudio(body, Options(size)) {}

private:
  static VyrHostOptions Options(double size)
  {
    VyrHostOptions options;
    options.Size = size;
    return options;
  }
};

const double* At(const VyrQelStListOfObjects& nodes, int i)
{
  return static_cast<VyrQelStNode*>(nodes[i])->GetCoordinates();
}

double Distance(const double* a, const double* b)
{
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Whether the pairing keeps every distance between matched nodes: it is then a rigid motion.
bool IsRigid(const VyrQelStListOfObjects& source, const VyrQelStListOfObjects& target)
{
  for (int i = 0; i < source.GetNumberOf(); ++i)
    for (int j = i + 1; j < source.GetNumberOf(); ++j)
      if (std::fabs(Distance(At(source, i), At(source, j)) - Distance(At(target, i), At(target, j))) > 1e-6)
        return false;
  return true;
}

std::vector<std::array<double, 3>> RegularPolygon(int n, double radius, double cx)
{
  std::vector<std::array<double, 3>> corners;
  for (int k = 0; k < n; ++k)
  {
    const double angle = 2.0 * M_PI * k / n;
    corners.push_back({cx + radius * std::cos(angle), radius * std::sin(angle), 0.0});
  }
  return corners;
}
}  // namespace

TEST(MeshCopyAnalysis, EveryCandidateOfTwoSquaresPairsTheirNodesByASymmetry)
{
  VyrBody_var body = VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}},
                                                    {{60, 0, 0}, {110, 0, 0}, {110, 50, 0}, {60, 50, 0}}});
  MeshedStudio meshed(body.Get(), 10.0);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 2u);

  VyrQelStCopyAnalysis analysis;
  VyrQelStListOfObjects untouched;
  EXPECT_EQ(analysis.GetMatchingLists(0, untouched, untouched), E_UNEXPECTED);
  EXPECT_EQ(untouched.GetNumberOf(), 0);
  VyrIQelStPartition* none = nullptr;
  EXPECT_EQ(analysis.GetMatchPossibilities(none, meshed.faces[1]), E_UNEXPECTED);

  ASSERT_EQ(analysis.InitializeAnalysis(meshed.studio), S_OK);
  ASSERT_EQ(analysis.GetMatchPossibilities(meshed.faces[0], meshed.faces[1]), S_OK);
  // A square with evenly spaced boundary nodes has the eight symmetries of the square.
  ASSERT_EQ(analysis.GetNumberOfShifts(), 8);
  std::set<std::vector<VyrQelStObject*>> pairings;
  for (int candidate = 0; candidate < analysis.GetNumberOfShifts(); ++candidate)
  {
    SCOPED_TRACE(candidate);
    VyrQelStListOfObjects source;
    VyrQelStListOfObjects target;
    ASSERT_EQ(analysis.GetMatchingLists(candidate, source, target), S_OK);
    ASSERT_EQ(source.GetNumberOf(), 20);
    ASSERT_EQ(target.GetNumberOf(), 20);
    EXPECT_TRUE(IsRigid(source, target));
    pairings.insert(std::vector<VyrQelStObject*>(target.begin(), target.end()));
    // The records are the same afterwards: a second call gives the same lists.
    VyrQelStListOfObjects again;
    VyrQelStListOfObjects againTarget;
    ASSERT_EQ(analysis.GetMatchingLists(candidate, again, againTarget), S_OK);
    EXPECT_TRUE(std::equal(target.begin(), target.end(), againTarget.begin()));
  }
  EXPECT_EQ(pairings.size(), 8u);
  // A second analysis without a reset counts on, but reads only the candidates it recorded.
  ASSERT_EQ(analysis.GetMatchPossibilities(meshed.faces[0], meshed.faces[1]), S_OK);
  EXPECT_EQ(analysis.GetNumberOfShifts(), 16);
  VyrQelStListOfObjects source;
  VyrQelStListOfObjects target;
  EXPECT_EQ(analysis.GetMatchingLists(8, source, target), E_INVALIDARG);
  EXPECT_EQ(analysis.GetMatchingLists(7, source, target), S_OK);
  EXPECT_EQ(analysis.Reset(), S_OK);
  EXPECT_EQ(analysis.GetNumberOfShifts(), 0);
}

// Loops of different node counts cannot be paired node by node: a candidate found between them
// gives no lists, and the ones given keep what they held.
TEST(MeshCopyAnalysis, ExteriorsOfDifferentNodeCountsGiveNoLists)
{
  VyrBody_var body = VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}}});
  MeshedStudio coarse(body.Get(), 10.0);
  MeshedStudio fine(body.Get(), 5.0);
  ASSERT_NE(coarse.studio, nullptr);
  ASSERT_NE(fine.studio, nullptr);
  ASSERT_EQ(coarse.faces.size(), 1u);
  ASSERT_EQ(fine.faces.size(), 1u);
  ASSERT_NE(coarse.BoundaryNodes(coarse.faces[0]).size(), fine.BoundaryNodes(fine.faces[0]).size());

  VyrQelStCopyAnalysis analysis;
  analysis.InitializeAnalysis(coarse.studio);
  ASSERT_EQ(analysis.GetMatchPossibilities(coarse.faces[0], fine.faces[0]), S_OK);
  ASSERT_GT(analysis.GetNumberOfShifts(), 0);
  for (int candidate = 0; candidate < analysis.GetNumberOfShifts(); ++candidate)
  {
    SCOPED_TRACE(candidate);
    VyrQelStListOfObjects source;
    VyrQelStListOfObjects target;
    EXPECT_EQ(analysis.GetMatchingLists(candidate, source, target), E_FAIL);
    EXPECT_EQ(source.GetNumberOf(), 0);
    EXPECT_EQ(target.GetNumberOf(), 0);
  }
}

TEST(MeshCopyAnalysis, TracesTheProcessorTimeOfItsShiftSearchAsTheTimerGivesIt)
{
  VyrBody_var body = VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}},
                                                    {{60, 0, 0}, {110, 0, 0}, {110, 50, 0}, {60, 50, 0}}});
  MeshedStudio meshed(body.Get(), 1.0);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 2u);
  VyrQelStCopyAnalysis analysis;
  ASSERT_EQ(analysis.InitializeAnalysis(meshed.studio), S_OK);
  analysis.SetDumpLevel(1);
  VyrTestExpectTimeInTimerUnit(VyrQelTraceServices::_Print, 0, "Get shifts         : cumulative CPU: ", "CPU: ", [&] {
    EXPECT_EQ(analysis.GetMatchPossibilities(meshed.faces[0], meshed.faces[1]), S_OK);
  });
}

TEST(MeshCopyAnalysis, ALoopOfEqualValuesKeepsEveryShiftOfBothSenses)
{
  // Two regular 12-gons with one element edge a side: every node lies at the same distance from
  // the centre, so all 24 shifts score 0, more than the loop has nodes.
  const double radius = 20.0;
  const double side = 2.0 * radius * std::sin(M_PI / 12.0);
  VyrBody_var body = VyrBodyBuilder::PolygonSheets({RegularPolygon(12, radius, 0.0), RegularPolygon(12, radius, 60.0)});
  MeshedStudio meshed(body.Get(), side);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 2u);

  VyrQelStCopyAnalysis analysis;
  analysis.InitializeAnalysis(meshed.studio);
  ASSERT_EQ(analysis.GetMatchPossibilities(meshed.faces[0], meshed.faces[1]), S_OK);
  ASSERT_EQ(analysis.GetNumberOfShifts(), 24);
  std::set<std::vector<VyrQelStObject*>> pairings;
  for (int candidate = 0; candidate < 24; ++candidate)
  {
    VyrQelStListOfObjects source;
    VyrQelStListOfObjects target;
    ASSERT_EQ(analysis.GetMatchingLists(candidate, source, target), S_OK);
    ASSERT_EQ(target.GetNumberOf(), 12);
    EXPECT_TRUE(IsRigid(source, target)) << candidate;
    pairings.insert(std::vector<VyrQelStObject*>(target.begin(), target.end()));
  }
  EXPECT_EQ(pairings.size(), 24u);
  VyrQelStListOfObjects source;
  VyrQelStListOfObjects target;
  EXPECT_EQ(analysis.GetMatchingLists(24, source, target), E_INVALIDARG);
}

TEST(MeshCopyAnalysis, TheHolesOfTwoEqualPlatesArePairedAfterTheirExteriors)
{
  // The same plate with a round hole meshed twice: exactly one candidate leaves every node in
  // place, the hole's nodes after the exterior's included.
  VyrBody_var body = VyrBodyBuilder::RectangleWithHole(50.0, 50.0, 10.0);
  MeshedStudio first(body.Get(), 5.0);
  MeshedStudio second(body.Get(), 5.0);
  ASSERT_NE(first.studio, nullptr);
  ASSERT_NE(second.studio, nullptr);
  ASSERT_EQ(first.faces.size(), 1u);
  ASSERT_EQ(second.faces.size(), 1u);

  VyrQelStCopyAnalysis analysis;
  analysis.InitializeAnalysis(first.studio);
  ASSERT_EQ(analysis.GetMatchPossibilities(first.faces[0], second.faces[0]), S_OK);
  ASSERT_GT(analysis.GetNumberOfShifts(), 1);
  int inPlace = 0;
  for (int candidate = 0; candidate < analysis.GetNumberOfShifts(); ++candidate)
  {
    SCOPED_TRACE(candidate);
    VyrQelStListOfObjects source;
    VyrQelStListOfObjects target;
    ASSERT_EQ(analysis.GetMatchingLists(candidate, source, target), S_OK);
    ASSERT_EQ(source.GetNumberOf(), target.GetNumberOf());
    ASSERT_EQ(source.GetNumberOf(), static_cast<int>(first.BoundaryNodes(first.faces[0]).size()));
    bool same = true;
    for (int i = 0; i < source.GetNumberOf() && same; ++i)
      same = Distance(At(source, i), At(target, i)) < 1e-6;
    inPlace += same ? 1 : 0;
  }
  EXPECT_EQ(inPlace, 1);
}

namespace
{
int Faces(VyrIQelStPartition* partition, int nodes)
{
  VyrQelStListOfObjects faces;
  partition->GetComposition(VyrQelStTypeFace, faces);
  int count = 0;
  VyrQelStListOfObjects corners;
  for (VyrQelStObject* face : faces)
  {
    corners.Reset();
    face->GetComposition(corners);
    if (nodes == 0 || corners.GetNumberOf() == nodes)
      ++count;
  }
  return count;
}

// The summed area of the partition's faces, each split into triangles from its first node.
double Area(VyrIQelStPartition* partition)
{
  VyrQelStListOfObjects faces;
  partition->GetComposition(VyrQelStTypeFace, faces);
  double area = 0.0;
  VyrQelStListOfObjects corners;
  for (VyrQelStObject* face : faces)
  {
    corners.Reset();
    face->GetComposition(corners);
    for (int i = 1; i + 1 < corners.GetNumberOf(); ++i)
    {
      const double* a = At(corners, 0);
      const double* b = At(corners, i);
      const double* c = At(corners, i + 1);
      area += 0.5 * std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
    }
  }
  return area;
}
}  // namespace

TEST(MeshCopy, ACopiedMeshHasItsSourcesPattern)
{
  // Two 50 x 50 squares meshed with 5 x 5 quadrangles; one quadrangle of the source is then split
  // into two triangles, so that its pattern is its own.
  VyrBody_var body = VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}},
                                                    {{70, 0, 0}, {120, 0, 0}, {120, 50, 0}, {70, 50, 0}}});
  MeshedStudio meshed(body.Get(), 10.0);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 2u);
  VyrIQelStPartition* source = meshed.faces[0];
  VyrIQelStPartition* target = meshed.faces[1];
  ASSERT_EQ(Faces(source, 4), 25);
  ASSERT_EQ(Faces(target, 4), 25);
  VyrQelStListOfObjects quads;
  source->GetComposition(VyrQelStTypeFace, quads);
  const VyrQelStQualityFilter any{VyrQelStQualityFilter::Bad, 1.0};
  VyrQelStSplit split(meshed.studio, VyrQelStOperatorModeOptimization);
  split.SetObject(static_cast<VyrQelStFace*>(quads[12]));
  ASSERT_EQ(split.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  ASSERT_EQ(split.GeometricalStatus(0, 1, 1, &any, 0), VyrQelStOpValid);
  int count = 0;
  ASSERT_EQ(split.Execute(count, nullptr), S_OK);
  ASSERT_EQ(Faces(source, 3), 2);
  ASSERT_EQ(Faces(source, 4), 24);

  VyrQelStCopyMesh copy(meshed.studio);
  ASSERT_EQ(copy.InitializeCopyMesh(source, target), S_OK);
  EXPECT_EQ(copy.InitializeCopyMesh(source, target), S_FALSE);
  EXPECT_EQ(copy.TopologicalStatus(), VyrQelStCopyMesh::TopologicallyValid);
  // In the editing order the shift is chosen before the copy is made; a choice asked again
  // chooses again from scratch.
  EXPECT_EQ(copy.GeometricalStatus(), VyrQelStCopyMesh::GeometricallyValid);
  EXPECT_EQ(copy.GeometricalStatus(), VyrQelStCopyMesh::GeometricallyValid);
  ASSERT_EQ(copy.Execute(), S_OK);

  // The target now has the source's 24 quadrangles and 2 triangles, and still covers its square.
  EXPECT_EQ(Faces(target, 4), 24);
  EXPECT_EQ(Faces(target, 3), 2);
  EXPECT_NEAR(Area(target), 2500.0, 1e-6 * 2500.0);
  EXPECT_EQ(target->GetNumberOf(VyrQelStTypeNode), source->GetNumberOf(VyrQelStTypeNode));
  int status = -1;
  EXPECT_EQ(copy.Check(status), S_OK);
  EXPECT_EQ(status, 0);
}

TEST(MeshCopy, FacesOfDifferentLoopCountsCannotBeCopied)
{
  // A plain square beside a square with a hole: one loop against two.
  VyrBody_var body = VyrBodyBuilder::RectangleGridWithHole(100.0, 50.0, 2, 1, 10.0);
  MeshedStudio meshed(body.Get(), 10.0);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 2u);
  const int before = Faces(meshed.faces[1], 0);

  VyrQelStCopyMesh copy(meshed.studio);
  ASSERT_EQ(copy.InitializeCopyMesh(meshed.faces[0], meshed.faces[1]), S_OK);
  EXPECT_EQ(copy.TopologicalStatus(), VyrQelStCopyMesh::TopologicallyInvalid);
  EXPECT_EQ(copy.Execute(), E_FAIL);
  int status = -1;
  EXPECT_EQ(copy.Check(status), S_OK);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(Faces(meshed.faces[1], 0), before);
}

TEST(MeshCopy, AnUnmeshedSourceCannotBeCopiedAndTheTargetKeepsItsMesh)
{
  VyrBody_var body = VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}},
                                                    {{70, 0, 0}, {120, 0, 0}, {120, 50, 0}, {70, 50, 0}}});
  MeshedStudio meshed(body.Get(), 10.0);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 2u);
  VyrIQelStPartition* source = meshed.faces[0];
  VyrIQelStPartition* target = meshed.faces[1];
  source->Empty(0);
  ASSERT_EQ(Faces(source, 0), 0);

  VyrQelStCopyMesh copy(meshed.studio);
  ASSERT_EQ(copy.InitializeCopyMesh(source, target), S_OK);
  EXPECT_EQ(copy.TopologicalStatus(), VyrQelStCopyMesh::TopologicallyInvalid);
  EXPECT_EQ(copy.GeometricalStatus(), VyrQelStCopyMesh::TopologicallyInvalid);
  EXPECT_EQ(copy.Execute(), E_FAIL);
  int status = -1;
  EXPECT_EQ(copy.Check(status), S_OK);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(Faces(target, 4), 25);
  EXPECT_NEAR(Area(target), 2500.0, 1e-6 * 2500.0);
}

TEST(MeshCopy, ATargetContourOfAnotherNodeCountIsRemeshedToTheSources)
{
  VyrBody_var body = VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}},
                                                    {{70, 0, 0}, {120, 0, 0}, {120, 50, 0}, {70, 50, 0}}});
  MeshedStudio meshed(body.Get(), 10.0);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 2u);
  VyrIQelStPartition* source = meshed.faces[0];
  VyrIQelStPartition* target = meshed.faces[1];
  // One side of the target gets 7 elements: its loop has 22 nodes against the source's 20.
  target->Empty(0);
  VyrQelStListOfPartitions fathers;
  target->GetAllFathers(fathers);
  VyrIQelStPartition* side = nullptr;
  for (VyrIQelStPartition* father : fathers)
    if (father->GetDimension() == 1 && !side)
      side = father;
  ASSERT_NE(side, nullptr);
  side->Empty(0);
  ASSERT_EQ(VyrQelStServices::Mesh1D(side, 7), S_OK);
  ASSERT_EQ(side->GetNumberOf(VyrQelStTypeEdge), 7);

  VyrQelStCopyMesh copy(meshed.studio);
  ASSERT_EQ(copy.InitializeCopyMesh(source, target), S_OK);
  EXPECT_EQ(copy.TopologicalStatus(), VyrQelStCopyMesh::TopologicallyValid);
  ASSERT_EQ(copy.Execute(), S_OK);

  // The four equal sides share the 20 elements evenly again, and the target takes the square's mesh.
  EXPECT_EQ(side->GetNumberOf(VyrQelStTypeEdge), 5);
  EXPECT_EQ(Faces(target, 4), 25);
  EXPECT_NEAR(Area(target), 2500.0, 1e-6 * 2500.0);
}

// The check compares the qualities of the two meshes after the copy: a source whose average or
// worst quality value is more than a tenth above the target's is reported as not similar.
TEST(MeshCopy, TheCheckReportsASourceOfWorseQualityThanTheCopyAsNotSimilar)
{
  VyrBody_var body = VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}},
                                                    {{70, 0, 0}, {120, 0, 0}, {120, 50, 0}, {70, 50, 0}}});
  MeshedStudio meshed(body.Get(), 10.0);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 2u);
  VyrIQelStPartition* source = meshed.faces[0];
  VyrIQelStPartition* target = meshed.faces[1];
  VyrQelStCopyMesh copy(meshed.studio);
  ASSERT_EQ(copy.InitializeCopyMesh(source, target), S_OK);
  ASSERT_EQ(copy.Execute(), S_OK);
  int status = -1;
  ASSERT_EQ(copy.Check(status), S_OK);
  ASSERT_EQ(status, 0);

  // The source's inner node nearest to (20, 20) is pulled by 7 towards (30, 30): the quadrangles
  // around it are distorted, the copy's are not.
  VyrQelStNode* pulled = nullptr;
  double best = 1e300;
  for (VyrQelStObject* object = source->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
  {
    auto* node = static_cast<VyrQelStNode*>(object);
    const double* xyz = node->GetCoordinates();
    if (const double d = std::hypot(xyz[0] - 20.0, xyz[1] - 20.0); d < best)
    {
      best = d;
      pulled = node;
    }
  }
  ASSERT_NE(pulled, nullptr);
  ASSERT_LT(best, 1e-6);
  std::unique_ptr<VyrQelPointOnSupport> moved(pulled->GetPosition()->Clone());
  const double to[3] = {27.0, 27.0, 0.0};
  moved->SetCoordinates(to);
  pulled->SetPosition(moved.get());
  status = -1;
  EXPECT_EQ(copy.Check(status), S_OK);
  EXPECT_EQ(status, 2);
}

TEST(MeshCopy, ACopyOntoASliverIsGeometricallyInvalid)
{
  // The source's square pattern on a strip 50 long and 4 wide: every candidate's quadrangles are
  // flattened, so no shift is good enough and nothing is written into the target.
  VyrBody_var body = VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}},
                                                    {{70, 0, 0}, {120, 0, 0}, {120, 4, 0}, {70, 4, 0}}});
  MeshedStudio meshed(body.Get(), 10.0);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 2u);
  VyrIQelStPartition* source = meshed.faces[0];
  VyrIQelStPartition* target = meshed.faces[1];
  const int before = Faces(target, 0);
  VyrQelStCopyMesh copy(meshed.studio);
  ASSERT_EQ(copy.InitializeCopyMesh(source, target), S_OK);
  EXPECT_EQ(copy.TopologicalStatus(), VyrQelStCopyMesh::TopologicallyValid);
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  EXPECT_EQ(copy.GeometricalStatus(), VyrQelStCopyMesh::GeometricallyInvalid);
  EXPECT_EQ(copy.Execute(), E_FAIL);
  const std::string trace = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  EXPECT_NE(trace.find("POSSIBLE SOLUTIONS ALL HAVE HIGH AVERAGE AND HIGH WORST"), std::string::npos) << trace;
  EXPECT_NE(trace.find("GEOMETRICAL INVALID !"), std::string::npos) << trace;
  int status = -1;
  EXPECT_EQ(copy.Check(status), S_OK);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(Faces(target, 0), before);

  // Asked straight away, the copy makes the same choice itself and refuses in the same words.
  VyrQelStCopyMesh direct(meshed.studio);
  ASSERT_EQ(direct.InitializeCopyMesh(source, target), S_OK);
  print->SetActive(true);
  print->StartCapture();
  EXPECT_EQ(direct.Execute(), E_FAIL);
  const std::string directTrace = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  EXPECT_NE(directTrace.find("GEOMETRICAL INVALID !"), std::string::npos) << directTrace;
  EXPECT_EQ(directTrace.find("TOPOLOGICAL INVALID !"), std::string::npos) << directTrace;
  EXPECT_EQ(Faces(target, 0), before);
}

namespace
{
// Whether the holes of a matched list come in increasing distance to its first node (the
// exterior's characteristic node), each starting at its node nearest that one. The holes are
// told apart by their centres; the exterior's nodes come first.
bool HolesInOrderOfDistance(const VyrQelStListOfObjects& nodes, const std::vector<std::array<double, 2>>& centres,
                            double radius)
{
  const double* p = At(nodes, 0);
  const auto holeOf = [&](int i)
  {
    for (std::size_t h = 0; h < centres.size(); ++h)
      if (std::fabs(std::hypot(At(nodes, i)[0] - centres[h][0], At(nodes, i)[1] - centres[h][1]) - radius) < 1e-6)
        return static_cast<int>(h);
    return -1;
  };
  int exterior = 0;
  while (exterior < nodes.GetNumberOf() && holeOf(exterior) < 0)
    ++exterior;
  double last = 0.0;
  for (int i = exterior; i < nodes.GetNumberOf();)
  {
    const int hole = holeOf(i);
    if (hole < 0)
      return false;
    const double first = Distance(At(nodes, i), p);
    int end = i;
    for (; end < nodes.GetNumberOf() && holeOf(end) == hole; ++end)
      if (Distance(At(nodes, end), p) < first - 1e-9)
        return false;
    if (first < last - 1e-9)
      return false;
    last = first;
    i = end;
  }
  return true;
}
}  // namespace

TEST(MeshCopyAnalysis, TheHolesOfACandidateArePairedByTheirDistanceToItsCharacteristicNode)
{
  // A square plate with a 2 x 2 grid of holes, meshed twice. Each candidate moves the target's
  // characteristic node; on both sides the holes follow the exterior nearest first, each from its
  // node nearest the characteristic one.
  VyrBody_var body = VyrBodyBuilder::RectangleWithHoleGrid(2, 25.0, 8.0);
  MeshedStudio first(body.Get(), 5.0);
  MeshedStudio second(body.Get(), 5.0);
  ASSERT_NE(first.studio, nullptr);
  ASSERT_NE(second.studio, nullptr);
  ASSERT_EQ(first.faces.size(), 1u);
  ASSERT_EQ(second.faces.size(), 1u);
  const int boundary = static_cast<int>(first.BoundaryNodes(first.faces[0]).size());
  const std::vector<std::array<double, 2>> centres{{12.5, 12.5}, {37.5, 12.5}, {12.5, 37.5}, {37.5, 37.5}};

  VyrQelStCopyAnalysis analysis;
  analysis.InitializeAnalysis(first.studio);
  ASSERT_EQ(analysis.GetMatchPossibilities(first.faces[0], second.faces[0]), S_OK);
  ASSERT_GT(analysis.GetNumberOfShifts(), 1);
  int matched = 0;
  int rigid = 0;
  for (int candidate = 0; candidate < analysis.GetNumberOfShifts(); ++candidate)
  {
    SCOPED_TRACE(candidate);
    VyrQelStListOfObjects source;
    VyrQelStListOfObjects target;
    // A candidate that pairs holes of different node counts has no lists.
    if (analysis.GetMatchingLists(candidate, source, target) != S_OK)
      continue;
    ++matched;
    ASSERT_EQ(source.GetNumberOf(), boundary);
    ASSERT_EQ(target.GetNumberOf(), boundary);
    EXPECT_EQ(std::set<VyrQelStObject*>(target.begin(), target.end()).size(), static_cast<std::size_t>(boundary));
    EXPECT_TRUE(HolesInOrderOfDistance(source, centres, 4.0));
    EXPECT_TRUE(HolesInOrderOfDistance(target, centres, 4.0));
    rigid += IsRigid(source, target) ? 1 : 0;
  }
  EXPECT_GT(matched, 1);
  EXPECT_EQ(rigid, 1);
}

TEST(MeshCopy, ATargetWhoseBestWorstIsNearOneIsGeometricallyInvalid)
{
  // The square's pattern on a parallelogram sheared by 34 over its height of 50: the candidates
  // are good on average but the best of their worst faces is rated within 1.08 of 1. The shift is
  // chosen without the topological check asked first.
  VyrBody_var body = VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}},
                                                    {{70, 0, 0}, {120, 0, 0}, {154, 50, 0}, {104, 50, 0}}});
  MeshedStudio meshed(body.Get(), 10.0);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 2u);
  VyrIQelStPartition* target = meshed.faces[1];
  const int before = Faces(target, 0);
  VyrQelStCopyMesh copy(meshed.studio);
  ASSERT_EQ(copy.InitializeCopyMesh(meshed.faces[0], target), S_OK);
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  EXPECT_EQ(copy.GeometricalStatus(), VyrQelStCopyMesh::GeometricallyInvalid);
  EXPECT_EQ(copy.Execute(), E_FAIL);
  const std::string trace = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  EXPECT_NE(trace.find("/!\\  Best worst is close to 1 /!\\"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("POSSIBLE SOLUTIONS"), std::string::npos) << trace;
  EXPECT_NE(trace.find("GEOMETRICAL INVALID !"), std::string::npos) << trace;
  EXPECT_EQ(Faces(target, 0), before);
}

// The check rates the source against the copy on average first, then on the worst face: the
// source's inner node at (20, 20) is pulled along the diagonal by a little, by enough to spoil only
// its worst faces, and by enough to spoil their average too.
TEST(MeshCopy, TheCheckComparesTheAverageFirstThenTheWorst)
{
  struct Case
  {
    double pull;
    int status;
    const char* message;
  };
  for (const Case& c : {Case{0.5, 0, nullptr}, Case{2.0, 2, "Target worst not similar to source worst"},
                        Case{4.0, 2, "Target average not similar to source average"}})
  {
    SCOPED_TRACE(c.pull);
    VyrBody_var body = VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}},
                                                      {{70, 0, 0}, {120, 0, 0}, {120, 50, 0}, {70, 50, 0}}});
    MeshedStudio meshed(body.Get(), 10.0);
    ASSERT_NE(meshed.studio, nullptr);
    ASSERT_EQ(meshed.faces.size(), 2u);
    VyrIQelStPartition* source = meshed.faces[0];
    VyrQelStCopyMesh copy(meshed.studio);
    copy.SetDumpLevel(1);
    ASSERT_EQ(copy.InitializeCopyMesh(source, meshed.faces[1]), S_OK);
    ASSERT_EQ(copy.Execute(), S_OK);
    VyrQelStNode* pulled = nullptr;
    for (VyrQelStObject* object = source->GetFirst(VyrQelStTypeNode); object && !pulled; object = object->GetNext())
    {
      const double* xyz = static_cast<VyrQelStNode*>(object)->GetCoordinates();
      if (std::hypot(xyz[0] - 20.0, xyz[1] - 20.0) < 1e-6)
        pulled = static_cast<VyrQelStNode*>(object);
    }
    ASSERT_NE(pulled, nullptr);
    std::unique_ptr<VyrQelPointOnSupport> moved(pulled->GetPosition()->Clone());
    const double to[3] = {20.0 + c.pull, 20.0 + c.pull, 0.0};
    moved->SetCoordinates(to);
    pulled->SetPosition(moved.get());

    VyrTrace* print = VyrQelTraceServices::_Print;
    const bool wasActive = print->IsActive();
    print->SetActive(true);
    print->StartCapture();
    int status = -1;
    EXPECT_EQ(copy.Check(status), S_OK);
    const std::string trace = print->GetCapture();
    print->ClearCapture();
    print->SetActive(wasActive);
    EXPECT_EQ(status, c.status);
    EXPECT_NE(trace.find("Source worst   : "), std::string::npos) << trace;
    EXPECT_NE(trace.find("Target average : "), std::string::npos) << trace;
    if (c.message)
    {
      EXPECT_NE(trace.find(c.message), std::string::npos) << trace;
    }
    EXPECT_EQ(trace.find("not similar") == std::string::npos, c.message == nullptr) << trace;
  }
}
