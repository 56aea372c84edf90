// The generalised sweep spec meshing a box as the partition hex mesher hands it over: the surface
// mesh of the part's faces in a studio, the source face kept, the target and lateral faces emptied,
// the volume partition made over them and the spec's attributes written.
#include "VyrEQelGenSweepStSpec.h"
#include "VyrHostOptions.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStudioBase.h"
#include "VyrTestStudio.h"
#include "VyrTestBodies.h"
#include "VyrTestOpenStudio.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr double kSize = 5.0;

VyrHostOptions Quadrangles()
{
  VyrHostOptions options;
  options.Size = kSize;
  options.Shape = VyrHostShape::Quadrangles;
  return options;
}

double CentreZ(VyrIQelStPartition* face)
{
  double centre[3] = {0, 0, 0};
  (void)face->EstimateCenter(centre);
  return centre[2];
}

// The distinct vertices of a face's edges.
std::vector<VyrIQelStPartition*> Corners(VyrIQelStPartition* face)
{
  std::vector<VyrIQelStPartition*> corners;
  unsigned int n = 0;
  VyrIQelStPartition** edges = face->GetFathers(n);
  for (unsigned int i = 0; i < n; ++i)
  {
    unsigned int m = 0;
    VyrIQelStPartition** ends = edges[i]->GetFathers(m);
    for (unsigned int j = 0; j < m; ++j)
      if (std::find(corners.begin(), corners.end(), ends[j]) == corners.end())
        corners.push_back(ends[j]);
  }
  return corners;
}

// Every corner of every hexahedron spans its three edges right-handed: bottom corners towards the
// next and the previous corner and up, top corners towards the previous and the next and down.
void ExpectPositiveCorners(VyrIQelStPartition* volume)
{
  VyrQelStListOfObjects regions;
  ASSERT_EQ(volume->GetComposition(VyrQelStTypeRegion, regions), S_OK);
  int checked = 0;
  for (int r = 0; r < regions.GetNumberOf(); ++r)
  {
    VyrQelStListOfObjects nodes;
    ASSERT_EQ(regions[r]->GetComposition(nodes), S_OK);
    ASSERT_EQ(nodes.GetNumberOf(), 8);
    auto at = [&](int i) { return VyrMathVector(static_cast<VyrQelStNode*>(nodes[i])->GetCoordinates()); };
    for (int k = 0; k < 4; ++k)
    {
      const VyrMathVector bottom = at(k);
      const VyrMathVector top = at(4 + k);
      const double below = ((at((k + 1) % 4) - bottom) ^ (at((k + 3) % 4) - bottom)) * (top - bottom);
      const double above = ((at(4 + (k + 3) % 4) - top) ^ (at(4 + (k + 1) % 4) - top)) * (bottom - top);
      EXPECT_GT(below, 0.0) << "element " << r << " corner " << k;
      EXPECT_GT(above, 0.0) << "element " << r << " corner " << 4 + k;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

// The box [0, 10] × [0, 20] × [0, 30] swept from z = 0 to z = 30.
struct SweptBox
{
  SweptBox() : open(VyrTestBodies::Box(), Quadrangles()) {}

  void Prepare()
  {
    ASSERT_NE(open.studio, nullptr);
    ASSERT_EQ(open.faces.size(), 6U);
    for (VyrIQelStPartition* face : open.faces)
    {
      const double z = CentreZ(face);
      if (std::fabs(z) < 1e-6)
        source = face;
      else if (std::fabs(z - 30.0) < 1e-6)
        target = face;
      else
        laterals.push_back(face);
    }
    ASSERT_TRUE(source && target && laterals.size() == 4);
    std::vector<VyrIQelStPartition*> fathers = open.faces;
    std::vector<int> orientations(fathers.size(), 1);
    auto* made = new VyrQelExtIStPartition3D();
    made->SetTag(100000);
    ASSERT_EQ(made->Initialize(open.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                               orientations.data()),
              S_OK);
    made->Release();  // the studio keeps it
    volume = made;
    target->Empty(0);
    for (VyrIQelStPartition* face : laterals)
      face->Empty(0);

    spec = open.MakeSpec(volume, kSize, "VyrQelGenSweepSpecObj");
    ASSERT_NE(spec, nullptr);
    VyrQelStListOfPartitions sources;
    sources.Add(source);
    VyrQelStListOfPartitions targets;
    targets.Add(target);
    VyrQelStListOfPartitions lateral;
    for (VyrIQelStPartition* face : laterals)
    {
      lateral.Add(face);
      for (VyrIQelStPartition* corner : Corners(face))
        lateral.Add(corner);
    }
    ASSERT_EQ(spec->SetLocalSpecification("Source", sources), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("Target", targets), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("Lateral", lateral), S_OK);
    const double areas = 200.0;
    ASSERT_EQ(spec->SetLocalSpecification("SourceArea", 1, &areas), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("TargetArea", 1, &areas), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("MaxHeight", 1, &kSize), S_OK);
  }
  ~SweptBox()
  {
    if (spec)
      spec->Release();
  }

  VyrTestOpenStudio open;
  VyrIQelStPartition* source = nullptr;
  VyrIQelStPartition* target = nullptr;
  VyrIQelStPartition* volume = nullptr;
  std::vector<VyrIQelStPartition*> laterals;
  VyrIQelStSpec* spec = nullptr;
};
}  // namespace

TEST(GenSweepMesh, BoxSweptByLayersWhenTheRevolutionDoesNotFitItsLayers)
{
  SweptBox box;
  ASSERT_NO_FATAL_FAILURE(box.Prepare());
  // Revolution attributes for three node layers where the laterals hold seven: the layer sweep runs.
  const int one = 1;
  const int three = 3;
  const double axis[3] = {0, 0, 1};
  const double angles[3] = {0.0, 0.1, 0.2};
  ASSERT_EQ(box.spec->SetLocalSpecification("RevolvedGuides", 1, &one), S_OK);
  ASSERT_EQ(box.spec->SetLocalSpecification("AxisOfRevolution", 3, axis), S_OK);
  ASSERT_EQ(box.spec->SetLocalSpecification("CenterOfRevolution", 3, axis), S_OK);
  ASSERT_EQ(box.spec->SetLocalSpecification("AngleOfRevolution", 1, angles + 2), S_OK);
  ASSERT_EQ(box.spec->SetLocalSpecification("NumRevolvedLayers", 1, &three), S_OK);
  ASSERT_EQ(box.spec->SetLocalSpecification("LayerRevolutionAngles", 3, angles), S_OK);

  const int faces = box.source->GetNumberOf(VyrQelStTypeFace);
  ASSERT_EQ(box.spec->UpdateMesh(box.volume), S_OK);
  const int layers = 6;  // 30 / 5
  EXPECT_EQ(box.volume->GetNumberOf(VyrQelStTypeRegion), layers * faces);
  EXPECT_EQ(box.target->GetNumberOf(VyrQelStTypeFace), faces);
  EXPECT_EQ(box.volume->GetMeshState(), VyrQelStMeshMeshed);
  for (const std::string& fault : VyrValidateStudio(*static_cast<VyrQelStudioBase*>(box.open.studio)))
    ADD_FAILURE() << fault;
  ExpectPositiveCorners(box.volume);
}
