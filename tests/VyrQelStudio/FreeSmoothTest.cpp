// Free smoothing refuses what it cannot work on before it builds its work studio, and on a meshed
// plate (free contours, a support) keeps its nodes within the deviations it is given.
#include "VyrQelStFreeSmooth.h"
#include "VyrIQelStSpec.h"
#include "VyrQelExtIStSpec.h"
#include "VyrHostOptions.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelCriteriaSetServices.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestOpenStudio.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

TEST(FreeSmooth, OnlyASurfaceStudioAndOneKindOfFreedomAreAccepted)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 2);
  test.studio->SetDimension(3);
  {
    VyrQelStFreeSmooth free;
    EXPECT_EQ(free.Initialize(test.studio, 0, 1), E_INVALIDARG);
    EXPECT_EQ(free.Initialize(nullptr, 0, 1), E_INVALIDARG);
  }
  EXPECT_EQ(VyrQelStFreeSmooth::FreeSmoothing(test.studio, 1, 0.1, nullptr), E_INVALIDARG);
  EXPECT_EQ(VyrQelStFreeSmooth::FreeDistorting(test.studio, 0.1, 0.0, nullptr), E_INVALIDARG);
  EXPECT_EQ(VyrQelStFreeSmooth::FreeSmoothing(nullptr, 1, 0.1, nullptr), E_FAIL);
  EXPECT_EQ(VyrQelStFreeSmooth::FreeOffsetting(nullptr, 0.1, nullptr, nullptr, 1), E_FAIL);

  test.studio->SetDimension(2);
  VyrQelStFreeSmooth both;
  EXPECT_EQ(both.Initialize(test.studio, 1, 1), E_INVALIDARG);

  // No pass asked: nothing to do.
  VyrQelStListOfObjects list(4);
  list.Add(nodes[4]);
  const unsigned char none[3] = {0, 0, 0};
  const double deviations[3] = {0.1, 0.1, 0.1};
  EXPECT_EQ(VyrQelStFreeSmooth::FreeSmooth(test.studio, &list, none, deviations, 0, 0, nullptr), S_OK);
  VyrQelStListOfObjects empty(1);
  EXPECT_EQ(VyrQelStFreeSmooth::FreeSmooth(test.studio, &empty, none, deviations, 0, 0, nullptr), E_INVALIDARG);
}

namespace
{
struct PlateNodes
{
  std::vector<VyrQelStNode*> nodes;
  std::vector<std::array<double, 3>> at;
};

// The mesher leaves its partitions post-processed, which free smoothing keeps as they are: the
// partitions are opened again, as a free optimisation sees them.
void Reopen(VyrIQelStudio* studio)
{
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    partition->UnPostProcessed();
}

// A body meshed at `size` by the host's surface mesher, its partitions opened again.
struct ReopenedMesh
{
  ReopenedMesh(VyrBody_var made, double size) : body(made), meshed(body.Get(), OptionsOfSize(size))
  {
    if (meshed.studio)
      Reopen(meshed.studio);
  }
  static VyrHostOptions OptionsOfSize(double size)
  {
    VyrHostOptions options;
    options.Size = size;
    return options;
  }

  VyrBody_var body;
  VyrTestOpenStudio meshed;
};

PlateNodes NodesOf(VyrIQelStudio* studio)
{
  PlateNodes plate;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
    {
      auto* node = static_cast<VyrQelStNode*>(object);
      const double* xyz = node->GetCoordinates();
      plate.nodes.push_back(node);
      plate.at.push_back({xyz[0], xyz[1], xyz[2]});
    }
  return plate;
}

// The node nearest to (x, y), moved by (dx, dy) in the plate.
VyrQelStNode* Pull(const PlateNodes& plate, double x, double y, double dx, double dy)
{
  VyrQelStNode* nearest = nullptr;
  double best = 1e300;
  for (std::size_t i = 0; i < plate.nodes.size(); ++i)
    if (const double d = std::hypot(plate.at[i][0] - x, plate.at[i][1] - y); d < best)
    {
      best = d;
      nearest = plate.nodes[i];
    }
  std::unique_ptr<VyrQelPointOnSupport> moved(nearest->GetPosition()->Clone());
  const double* xyz = nearest->GetCoordinates();
  const double to[3] = {xyz[0] + dx, xyz[1] + dy, xyz[2]};
  moved->SetCoordinates(to);
  nearest->SetPosition(moved.get());
  return nearest;
}

int BadAround(VyrIQelStudio* studio, VyrQelStNode* node)
{
  VyrQelStQualityEvaluator evaluator(studio);
  VyrQelStListOfObjects around(8);
  node->GetAllElements(around);
  evaluator.Init();
  for (VyrQelStObject* element : around)
    evaluator.AddElement(element);
  evaluator.Evaluate();
  return evaluator.GetInfos()->_NbBad;
}

double LargestHeight(const PlateNodes& plate)
{
  double largest = 0.0;
  for (VyrQelStNode* node : plate.nodes)
    largest = std::max(largest, std::abs(node->GetCoordinates()[2]));
  return largest;
}

// How far the nodes on the plate's outline went from it.
double LargestBoundaryDeparture(const PlateNodes& plate)
{
  double largest = 0.0;
  for (std::size_t i = 0; i < plate.nodes.size(); ++i)
  {
    const double x = plate.at[i][0], y = plate.at[i][1];
    if (x > 1e-9 && x < 100.0 - 1e-9 && y > 1e-9 && y < 50.0 - 1e-9)
      continue;
    const double* now = plate.nodes[i]->GetCoordinates();
    largest = std::max(largest, std::hypot(now[0] - x, now[1] - y));
  }
  return largest;
}
}  // namespace

TEST(FreeSmooth, DistortingAndOffsettingAMeshedPlateStayWithinTheirDeviations)
{
  VyrHostOptions options;
  options.Size = 10.0;
  VyrBody_var body = VyrTestBodies::Plate();
  VyrTestOpenStudio meshed(body.Get(), options);
  ASSERT_NE(meshed.studio, nullptr);
  VyrIQelStudio* studio = meshed.studio;
  ASSERT_TRUE(studio->GetCriteriaSet() && studio->GetCriteriaSet()->HasCriterion("WarpAngle"));
  const unsigned int faces = studio->GetNumberOf(VyrQelStTypeFace);

  Reopen(studio);
  PlateNodes plate = NodesOf(studio);
  VyrQelStNode* pulled = Pull(plate, 50.0, 20.0, 8.0, 8.5);
  plate = NodesOf(studio);
  ASSERT_EQ(BadAround(studio, pulled), 4);

  // A set without a warp angle: offsetting moves nothing.
  VyrIQelCriteriaSet* read = nullptr;
  ASSERT_EQ(VyrQelCriteriaSetServices::ReadSet(R"(<CriteriaSet name="Angles">
  <Criterion name="MaxAngle"><Limits error="150" warning="120"/></Criterion>
</CriteriaSet>)",
                                               "test", read),
            S_OK);
  VyrIQelCriteriaSet_var angles;
  angles.Attach(read);
  EXPECT_EQ(VyrQelStFreeSmooth::FreeOffsetting(studio, 0.5, angles.Get(), nullptr, 1), S_FALSE);
  for (std::size_t i = 0; i < plate.nodes.size(); ++i)
    EXPECT_EQ(plate.nodes[i]->GetCoordinates()[0], plate.at[i][0]);
  // Nor does distorting out of the surface with it: the smoothing refuses, and nothing moved.
  EXPECT_EQ(VyrQelStFreeSmooth::FreeDistorting(studio, 0.5, 0.0, angles.Get()), S_OK);
  for (std::size_t i = 0; i < plate.nodes.size(); ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(plate.nodes[i]->GetCoordinates()[k], plate.at[i][k]);

  // Out of the plate by at most the surface deviation, along its outline by at most the boundary's.
  EXPECT_EQ(VyrQelStFreeSmooth::FreeDistorting(studio, 0.5, 2.0, nullptr), S_OK);
  ExpectStudioSound(*studio);
  EXPECT_EQ(studio->GetNumberOf(VyrQelStTypeFace), faces);
  EXPECT_LE(LargestHeight(plate), 0.5 + 1e-9);
  EXPECT_LE(LargestBoundaryDeparture(plate), 2.0 + 1e-9);
  // The pulled node, whose four quadrangles were bad, went back most of the way, and they are no
  // longer bad. It stops where its worst element stops improving, not necessarily at its place.
  EXPECT_LT(std::hypot(pulled->GetCoordinates()[0] - 50.0, pulled->GetCoordinates()[1] - 20.0), options.Size / 3.0);
  EXPECT_EQ(BadAround(studio, pulled), 0);

  // Offsetting the pulled node alone, with the studio's own set.
  VyrQelStListOfObjects one(1);
  one.Add(pulled);
  EXPECT_EQ(VyrQelStFreeSmooth::FreeOffsetting(studio, 0.5, nullptr, &one, 1), S_OK);
  ExpectStudioSound(*studio);
  EXPECT_LE(LargestHeight(plate), 0.5 + 1e-9);
}

TEST(FreeSmooth, EveryPassAndTheProgressiveStepsKeepTheMeshSound)
{
  VyrHostOptions options;
  options.Size = 10.0;
  VyrBody_var body = VyrTestBodies::Plate();
  VyrTestOpenStudio meshed(body.Get(), options);
  ASSERT_NE(meshed.studio, nullptr);
  VyrIQelStudio* studio = meshed.studio;
  const unsigned int faces = studio->GetNumberOf(VyrQelStTypeFace);
  Reopen(studio);
  PlateNodes plate = NodesOf(studio);
  VyrQelStNode* pulled = Pull(plate, 50.0, 20.0, 8.0, 8.5);
  plate = NodesOf(studio);
  VyrQelStListOfObjects all(static_cast<int>(plate.nodes.size()));
  for (VyrQelStNode* node : plate.nodes)
    all.Add(node);
  const unsigned char every[3] = {1, 1, 1};
  const double deviations[3] = {1.0, 0.5, 1.0};
  // The minimum size 2 is below 0.57 times the size 10: five progressive steps of 0.4 follow the
  // passes, so the deviations grow to 2.5 from the surface and 3 along the outline.
  ASSERT_LE(studio->GetMinMeshSize(1), 0.57 * studio->GetMeshSize());
  EXPECT_EQ(VyrQelStFreeSmooth::FreeSmooth(studio, &all, every, deviations, 1, 1, nullptr), S_OK);
  ExpectStudioSound(*studio);
  EXPECT_EQ(studio->GetNumberOf(VyrQelStTypeFace), faces);
  EXPECT_LE(LargestHeight(plate), 0.5 + 5 * 0.2 * studio->GetMinMeshSize(1) + 1e-9);
  EXPECT_LE(LargestBoundaryDeparture(plate), 1.0 + 5 * 0.2 * studio->GetMinMeshSize(1) + 1e-9);
  EXPECT_LT(std::hypot(pulled->GetCoordinates()[0] - 50.0, pulled->GetCoordinates()[1] - 20.0), options.Size / 3.0);
  EXPECT_EQ(BadAround(studio, pulled), 0);
}

TEST(FreeSmooth, ABendNodeLeavesItsConstraintEdgeByNoMoreThanTheDeviation)
{
  // Unbounded, the node leaves its edge by about 0.46 on its way back: the smaller deviations bound
  // it, measured from the edge of the given studio that the working node stands for.
  for (const double deviation : {1.0, 0.3, 0.1})
  {
    SCOPED_TRACE(deviation);
    const ReopenedMesh mesh(VyrTestBodies::LBracket(), 5.0);
    ASSERT_NE(mesh.meshed.studio, nullptr);
    VyrIQelStudio* studio = mesh.meshed.studio;
    // A node of the edge between the flat leg and the bend (x = 40, z = 0), slid along it.
    PlateNodes plate = NodesOf(studio);
    VyrQelStNode* slid = Pull(plate, 40.0, 10.0, 0.0, 4.5);
    ASSERT_GT(BadAround(studio, slid), 0);
    const double pulled = slid->GetCoordinates()[1];

    // No deviation: no phase runs and the node stays.
    EXPECT_EQ(VyrQelStFreeSmooth::FreeSmoothing(studio, 1, 0.0, nullptr), S_OK);
    EXPECT_EQ(slid->GetCoordinates()[1], pulled);

    // The node slides back along its edge, leaving it by no more than the deviation.
    EXPECT_EQ(VyrQelStFreeSmooth::FreeSmoothing(studio, 1, deviation, nullptr), S_OK);
    ExpectStudioSound(*studio);
    const double* now = slid->GetCoordinates();
    EXPECT_LT(now[1], pulled - 0.1 * 4.5);
    EXPECT_LE(std::hypot(now[0] - 40.0, now[2]), deviation + 1e-9);
    EXPECT_EQ(BadAround(studio, slid), 0);
  }
}

TEST(FreeSmooth, NodesOfAnEdgeOfThreeFacesNeverMove)
{
  const ReopenedMesh mesh(VyrTestBodies::TJunction(), 5.0);
  ASSERT_NE(mesh.meshed.studio, nullptr);
  VyrIQelStudio* studio = mesh.meshed.studio;
  // The middle node of the edge the three sheets share, slid along it: the elements there are bad.
  PlateNodes plate = NodesOf(studio);
  VyrQelStNode* slid = Pull(plate, 0.0, 5.0, 0.0, 4.8);
  plate = NodesOf(studio);
  ASSERT_GT(BadAround(studio, slid), 0);
  const auto expectJunctionKept = [&plate] {
    int onJunction = 0;
    for (std::size_t i = 0; i < plate.nodes.size(); ++i)
      if (std::abs(plate.at[i][0]) < 1e-9 && std::abs(plate.at[i][2]) < 1e-9)
      {
        ++onJunction;
        const double* now = plate.nodes[i]->GetCoordinates();
        EXPECT_EQ(std::hypot(now[0] - plate.at[i][0], now[1] - plate.at[i][1], now[2] - plate.at[i][2]), 0.0);
      }
    EXPECT_EQ(onJunction, 3);
  };

  EXPECT_EQ(VyrQelStFreeSmooth::FreeDistorting(studio, 0.5, 2.0, nullptr), S_OK);
  expectJunctionKept();
  const unsigned char constraint[3] = {1, 0, 0};
  const double deviations[3] = {1.0, 0.0, 0.0};
  VyrQelStListOfObjects all(static_cast<int>(plate.nodes.size()));
  for (VyrQelStNode* node : plate.nodes)
    all.Add(node);
  EXPECT_EQ(VyrQelStFreeSmooth::FreeSmooth(studio, &all, constraint, deviations, 0, 0, nullptr), S_OK);
  expectJunctionKept();
  ExpectStudioSound(*studio);
}

TEST(FreeSmooth, NodesOfAPartitionWithAnExternalSpecNeverMove)
{
  for (const int external : {1, 0})
  {
    SCOPED_TRACE(external);
    const ReopenedMesh mesh(VyrTestBodies::Plate(), 10.0);
    ASSERT_NE(mesh.meshed.studio, nullptr);
    VyrIQelStudio* studio = mesh.meshed.studio;
    PlateNodes plate = NodesOf(studio);
    VyrQelStNode* pulled = Pull(plate, 50.0, 20.0, 8.0, 8.5);
    ASSERT_GT(BadAround(studio, pulled), 0);
    auto* face = static_cast<VyrQelExtIStPartition*>(pulled->GetPartition());
    VyrIQelStSpec_var spec;
    spec.Attach(mesh.meshed.MakeSpec(face, 10.0, "VyrQelStudioFrontTriaSpecObj"));
    ASSERT_NE(spec.Get(), nullptr);
    ASSERT_EQ(face->AddSpec(spec.Get()), S_OK);
    ASSERT_EQ(face->ActiveSpec(spec.Get()), S_OK);
    auto* implementation = dynamic_cast<VyrQelExtIStSpec*>(spec->GetImpl());
    ASSERT_NE(implementation, nullptr);
    implementation->SetExternal(external);
    const std::array<double, 3> before{pulled->GetCoordinates()[0], pulled->GetCoordinates()[1],
                                       pulled->GetCoordinates()[2]};

    EXPECT_EQ(VyrQelStFreeSmooth::FreeDistorting(studio, 0.5, 2.0, nullptr), S_OK);
    const double* now = pulled->GetCoordinates();
    const double moved = std::hypot(now[0] - before[0], now[1] - before[1], now[2] - before[2]);
    if (external)
      EXPECT_EQ(moved, 0.0);
    else
      EXPECT_GT(moved, 1.0);
    ExpectStudioSound(*studio);
  }
}
