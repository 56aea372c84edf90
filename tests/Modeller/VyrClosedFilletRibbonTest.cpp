#include "VyrBody.h"
#include "VyrFace.h"
#include "VyrIPvqClosedFilletRibbonFinder.h"
#include "VyrListPtrVyrFace.h"
#include "VyrListValVyrMathPoint.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrStepReader.h"
#include "VyrSurface.h"
#include "VyrTestBodies.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
VyrBody_var ReadMade(const char* name)
{
  const char* source = std::getenv("VYR_SOURCE_DIR");
  const std::string file = std::string(source ? source : ".") + "/examples/made/" + name;
  VyrBody_var body;
  std::string message;
  EXPECT_EQ(VyrStepReader::Read(file.c_str(), body, &message), S_OK) << message;
  return body;
}

struct Finder
{
  explicit Finder(VyrBody& body)
  {
    configuration.Attach(new VyrSoftwareConfiguration);
    finder = VyrPvqCreateClosedFilletRibbonFinder(*body.GetFactory(), *configuration, body);
  }
  ~Finder()
  {
    if (finder)
      finder->Release();
  }
  VyrHandle<VyrSoftwareConfiguration> configuration;
  VyrIPvqClosedFilletRibbonFinder* finder = nullptr;
};
}  // namespace

// The pressed panel has two bands of blend faces that close on themselves: the bead's foot (radius 5
// all around the bead) and the collar's bend (radius 5 from the sheet up into the collar). Neither
// the collar's wall, tangent to the bend on one side only, nor the bead's crown, whose halves go on
// into one another with one curvature, is a blend.
TEST(ClosedFilletRibbonFinder, FindsTheCollarBendAndTheBeadFootOfThePressedPanel)
{
  VyrBody_var body = ReadMade("pressed-panel.step");
  ASSERT_TRUE(body);
  Finder run(*body);
  ASSERT_NE(run.finder, nullptr);
  run.finder->SetBlendSurfaces(14);
  run.finder->SetTangentJoinsOnly(1);
  run.finder->Run();
  ASSERT_EQ(run.finder->GetNumberOfRibbons(), 2);
  // The foot: the two straight runs (cylinders) and the four quarter turns of the round ends; the
  // collar's bend: one surface of revolution in two halves. Neither holds a plane.
  std::vector<int> sizes;
  for (int i = 1; i <= 2; ++i)
  {
    VyrListPtrVyrFace faces;
    ASSERT_EQ(run.finder->GetRibbonFaces(i, faces), 0);
    int cylinders = 0;
    for (VyrFace* face : faces)
    {
      EXPECT_FALSE(face->GetSurface()->IsPlane());
      cylinders += face->GetSurface()->IsATypeOf(kVyrCylinderType) ? 1 : 0;
    }
    EXPECT_EQ(cylinders, faces.Size() == 6 ? 2 : 0);
    sizes.push_back(faces.Size());
    VyrListValVyrMathPoint points;
    EXPECT_EQ(run.finder->GetRibbonPoints(i, points), 0);
    EXPECT_EQ(points.Size(), 0) << "no points were asked for";
  }
  EXPECT_EQ(sizes, (std::vector<int>{6, 2}));
  VyrListPtrVyrFace none;
  EXPECT_EQ(run.finder->GetRibbonFaces(0, none), 1);
  EXPECT_EQ(run.finder->GetRibbonFaces(3, none), 1);
  EXPECT_EQ(none.Size(), 0);

  // The collar's boundaries are two circles, 25 and 20 from the axis, without a corner; the bead's
  // foot meets the sheet along straight lines and half circles, tangent to one another.
  run.finder->SetComputeExtremityPoints(1);
  run.finder->SetPointsOnBothWires(1);
  run.finder->Run();
  ASSERT_EQ(run.finder->GetNumberOfRibbons(), 2);
  for (int i = 1; i <= 2; ++i)
  {
    VyrListValVyrMathPoint points;
    EXPECT_EQ(run.finder->GetRibbonPoints(i, points), 0);
    EXPECT_EQ(points.Size(), 0);
  }
}

// Bodies without a closed band of blends: a flat plate, the L-bracket whose one bend runs from edge
// to edge, and the hat rail whose four bends do the same.
TEST(ClosedFilletRibbonFinder, FindsNoneOnBodiesWithoutAClosedBlend)
{
  for (const char* name : {"flat-plate.step", "l-bracket.step", "hat-rail.step"})
  {
    SCOPED_TRACE(name);
    VyrBody_var body = ReadMade(name);
    ASSERT_TRUE(body);
    Finder run(*body);
    ASSERT_NE(run.finder, nullptr);
    run.finder->Run();
    EXPECT_EQ(run.finder->GetNumberOfRibbons(), 0);
  }
  // Another body's factory gives no finder.
  VyrBody_var plate = ReadMade("flat-plate.step");
  VyrBody_var other = VyrTestBodies::Box();
  VyrHandle<VyrSoftwareConfiguration> configuration;
  configuration.Attach(new VyrSoftwareConfiguration);
  EXPECT_EQ(VyrPvqCreateClosedFilletRibbonFinder(*other->GetFactory(), *configuration, *plate), nullptr);
}

// A tube is a band of one cylinder, but no blend: nothing is tangent to it.
TEST(ClosedFilletRibbonFinder, ATubeIsNoBlend)
{
  VyrBody_var tube = VyrTestBodies::Tube();
  Finder run(*tube);
  ASSERT_NE(run.finder, nullptr);
  run.finder->Run();
  EXPECT_EQ(run.finder->GetNumberOfRibbons(), 0);
}
