// The meshability manager on loaded solids as the partition hex mesher meets them: prisms, a
// cylinder and a tube, and every solid of the corpus at its size.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshabilityEngine.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrStepReader.h"
#include "VyrTestCorpus.h"
#include "VyrTyped.h"

#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace
{
// The processor time of the calling thread, in seconds.
double ThreadSeconds()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

std::vector<std::array<double, 3>> RegularPolygon(int corners, double radius)
{
  std::vector<std::array<double, 3>> polygon;
  for (int i = 0; i < corners; ++i)
  {
    const double angle = 2.0 * std::numbers::pi * i / corners;
    polygon.push_back({radius * std::cos(angle), radius * std::sin(angle), 0.0});
  }
  return polygon;
}

// Every guide runs from a vertex of the source side to one of the target side.
void ExpectGuidesJoinTheEnds(const VyrQelMsbSweepVol& sweep)
{
  VyrQelMsbSideDomain* source = sweep.GetSourceSide();
  VyrQelMsbSideDomain* target = sweep.GetTargetSide();
  ASSERT_TRUE(source && target);
  ASSERT_FALSE(sweep.GetGuides().IsEmpty());
  for (const VyrQelTopWire* guide : VyrTyped<VyrQelTopWire>(sweep.GetGuides()))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    guide->GetCurrentVertices(start, end);
    EXPECT_TRUE((source->HasVertex(start) && target->HasVertex(end)) ||
                (source->HasVertex(end) && target->HasVertex(start)));
  }
}

// Whether every vertex of the domains has one coordinate along the axis (0, 1, 2), and which.
bool FlatAlong(const VyrQelListOfTopologicalObject& domains, int axis, double& level)
{
  bool any = false;
  bool flat = true;
  for (VyrQelTopologicalObject* domain : domains)
  {
    VyrQelListOfTopologicalObject vertices;
    static_cast<VyrQelTopDomain*>(domain)->GetVertices(vertices);
    for (VyrQelTopologicalObject* vertex : vertices)
    {
      std::array<double, 3> xyz{};
      static_cast<VyrQelTopVertex*>(vertex)->GetCoor(xyz.data());
      if (!any)
        level = xyz[axis];
      any = true;
      flat = flat && std::fabs(xyz[axis] - level) < 1e-6;
    }
  }
  return any && flat;
}

// The ends of the sweep are flat across one axis and lie apart along it.
bool EndsAreFlatAndApart(const VyrQelMsbSweepVol& sweep, int axis, double& distance)
{
  double source = 0.0;
  double target = 0.0;
  if (!sweep.GetSourceSideFaces() || !sweep.GetTargetSideFaces() ||
      !FlatAlong(*sweep.GetSourceSideFaces(), axis, source) || !FlatAlong(*sweep.GetTargetSideFaces(), axis, target))
    return false;
  distance = std::fabs(source - target);
  return distance > 1e-6;
}
}  // namespace

TEST(MeshabilityShow, PrismsCylindersAndTubesGetTheirTechniques)
{
  enum class Expect
  {
    Midpoint,
    Mapped,
    Sweep
  };
  struct Case
  {
    const char* name;
    VyrBody_var body;
    Expect technique;
    int sides;  // of a structured technique
  };
  const Case cases[] = {
    {"triangular prism", VyrBodyBuilder::Prism(RegularPolygon(3, 10.0), 30.0), Expect::Midpoint, 5},
    {"pentagonal prism", VyrBodyBuilder::Prism(RegularPolygon(5, 10.0), 30.0), Expect::Midpoint, 7},
    {"square prism", VyrBodyBuilder::Prism(RegularPolygon(4, 10.0), 30.0), Expect::Mapped, 6},
    {"cylinder", VyrBodyBuilder::Cylinder(5.0, 20.0), Expect::Sweep, 0},
    {"tube", VyrBodyBuilder::HollowCylinder(10.0, 5.0, 20.0), Expect::Sweep, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestRegionTopology solid{c.body};
    ASSERT_EQ(solid.built, S_OK);
    VyrQelMsbMeshabilityMgr manager(&solid.Manager(), 0, 2.0);
    ASSERT_EQ(manager.ComputeMeshability(0, 0), S_OK);
    VyrQelMsbMeshableVol* active = manager.GetActiveMeshTech(solid.Region());
    ASSERT_NE(active, nullptr);
    switch (c.technique)
    {
    case Expect::Midpoint:
    {
      // The midpoint block is a candidate; a sweep between the caps, at a better status, may lead.
      ASSERT_NE(manager.GetEngine(), nullptr);
      const VyrQelMsbRegionMeshability* record = manager.GetEngine()->GetRecord(solid.Region());
      ASSERT_NE(record, nullptr);
      const VyrQelMsbStructuredVol* midpoint = nullptr;
      for (const VyrQelMsbMeshableVol* candidate : VyrTyped<VyrQelMsbMeshableVol>(record->_Candidates))
        if (candidate && candidate->IsMidpoint())
          midpoint = static_cast<const VyrQelMsbStructuredVol*>(candidate);
      ASSERT_NE(midpoint, nullptr);
      EXPECT_EQ(midpoint->GetNumberOfSides(), c.sides);
      EXPECT_TRUE(active->IsMidpoint() || active->GetKind() == VyrQelMsbTechKind::Sweep);
      break;
    }
    case Expect::Mapped:
      ASSERT_TRUE(active->IsMapped());
      EXPECT_EQ(static_cast<VyrQelMsbStructuredVol*>(active)->GetNumberOfSides(), c.sides);
      break;
    case Expect::Sweep:
    {
      ASSERT_EQ(active->GetKind(), VyrQelMsbTechKind::Sweep);
      const auto& sweep = static_cast<const VyrQelMsbSweepVol&>(*active);
      // From one disc or annulus to the other: each end is one flat face, 20 apart.
      ASSERT_TRUE(sweep.GetSourceSideFaces() && sweep.GetTargetSideFaces());
      EXPECT_EQ(sweep.GetSourceSideFaces()->Size(), 1);
      EXPECT_EQ(sweep.GetTargetSideFaces()->Size(), 1);
      double distance = 0.0;
      EXPECT_TRUE(EndsAreFlatAndApart(sweep, 2, distance));
      EXPECT_NEAR(distance, 20.0, 1e-6);
      ExpectGuidesJoinTheEnds(sweep);
      break;
    }
    }
  }
}

// Every solid of the corpus, at its size: the analysis ends in under 10 s without a crash, and the
// slotted extrusion is a sweep between its two end faces.
TEST(MeshabilityShow, EveryCorpusSolidEndsAndTheSlottedExtrusionSweepsBetweenItsEnds)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the times are the release build's; the sanitized build is many times slower";
#endif
  const char* shared = std::getenv("VYR_SHARED_DIR");
  const char* corpus = std::getenv("VYR_CORPUS");
  const std::string folder = corpus ? std::string(corpus) : std::string(shared ? shared : "../shared") + "/corpus";
  std::vector<VyrTestCorpusPart> index;
  if (!VyrTestReadCorpusIndex(folder, index))
    GTEST_SKIP() << "no index.tsv in " << folder;
  int solids = 0;
  int analysed = 0;
  bool slottedSeen = false;
  double slowest = 0.0;
  std::string slowestPart;
  for (const VyrTestCorpusPart& part : index)
  {
    if (part.kind != "solid")
      continue;
    SCOPED_TRACE(part.file);
    ++solids;
    VyrBody_var body;
    std::string message;
    ASSERT_EQ(VyrStepReader::Read((folder + "/" + part.file).c_str(), body, &message), S_OK) << message;
    const double size = std::stod(part.size);
    VyrTestRegionTopology solid{body, 0.01 * size, size};
    if (FAILED(solid.built))
      continue;  // a topology that cannot be built has no regions to analyse
    // The analysis's own processor time, so that other work on a loaded machine does not count.
    const double start = ThreadSeconds();
    VyrQelMsbMeshabilityMgr manager(&solid.Manager(), 0, size);
    const HRESULT computed = manager.ComputeMeshability(0, 0);
    const double seconds = ThreadSeconds() - start;
    EXPECT_LT(seconds, 10.0);
    ++analysed;
    if (seconds > slowest)
    {
      slowest = seconds;
      slowestPart = part.file;
    }
    if (part.file != "real/slotted-extrusion.step")
      continue;
    slottedSeen = true;
    ASSERT_EQ(computed, S_OK);
    VyrQelMsbMeshableVol* active = manager.GetActiveMeshTech(solid.Region());
    ASSERT_NE(active, nullptr);
    ASSERT_EQ(active->GetKind(), VyrQelMsbTechKind::Sweep);
    const auto& sweep = static_cast<const VyrQelMsbSweepVol&>(*active);
    ASSERT_TRUE(sweep.GetSourceSideFaces() && sweep.GetTargetSideFaces());
    EXPECT_EQ(sweep.GetSourceSideFaces()->Size(), 1);
    EXPECT_EQ(sweep.GetTargetSideFaces()->Size(), 1);
    double distance = 0.0;
    EXPECT_TRUE(EndsAreFlatAndApart(sweep, 0, distance) || EndsAreFlatAndApart(sweep, 1, distance) ||
                EndsAreFlatAndApart(sweep, 2, distance));
    ExpectGuidesJoinTheEnds(sweep);
  }
  std::printf("%d of %d corpus solids analysed; the slowest, %s, in %.2f s\n", analysed, solids,
              slowestPart.c_str(), slowest);
  EXPECT_GT(solids, 0);
  EXPECT_TRUE(slottedSeen);
}
