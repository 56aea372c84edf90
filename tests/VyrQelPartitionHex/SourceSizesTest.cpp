// The studio sizes moved toward the element sizes already on a sweep source's boundary edges.
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStSpecsManager.h"
#include "VyrTestEdgeStudio.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The default spec the mesh size is written on; it meshes nothing.
class SizeSpec : public VyrQelExtIStSpec
{
public:
  HRESULT UpdateMesh(VyrIQelStPartition*) override { return S_OK; }
};

struct SourceSizes : VyrQelPartitionHexMesherADP
{
  explicit SourceSizes(VyrIQelStudio* studio) { _studio = studio; }
  ~SourceSizes() override { _studio = nullptr; }

  using VyrQelPartitionHexMesherADP::AdjustMeshSizeOnSource;
};

// A studio with a default spec and straight boundary edges, each meshed with one element.
struct SourceBoundary
{
  explicit SourceBoundary(const std::vector<double>& lengths)
  {
    VyrQelStudioBase* studio = edges.test.studio;
    auto* specs = new VyrQelStSpecsManager();
    specs->Initialize(studio);
    specs->Release();  // the studio keeps it
    auto* spec = new SizeSpec();
    spec->SetStudio(studio);
    specs->SetDefaultSpec(spec);
    spec->Release();
    unsigned int tag = 1;
    for (double length : lengths)
    {
      const double y = 10.0 * tag;
      VyrQelExtIStPartition1D* edge = edges.Segment(tag++, {0.0, y, 0.0}, {length, y, 0.0});
      VyrQelStIsoDistribution one;
      one.Size = -1.0;
      one.NbEdges = 1;
      one.MinNbEdges = 1;
      meshed = meshed && SUCCEEDED(VyrQelStMesher1D::Mesh(edge, one, 0));
      boundary.Add(edge);
    }
  }
  ~SourceBoundary() { edges.test.studio->Remove(); }

  VyrTestEdgeStudio edges;
  VyrQelStListOfPartitions boundary;
  bool meshed = true;
};
}  // namespace

TEST(PartitionHexSourceSizes, TheStudioSizesFollowTheSourceBoundary)
{
  struct Case
  {
    const char* what;
    std::vector<double> lengths;
    double askedMin, askedMax;     // as given to the studio
    double size, minimum, maximum;  // after the adjustment
  };
  const Case cases[] = {
      {"all below the mesh size", {4.0, 6.0}, 1.0, 20.0, 6.6635, 3.33175, 13.327},
      // One edge near the mesh size among short ones: the maximum keeps above it.
      {"all below, the longest above twice the new size",
       {0.25, 0.25, 0.25, 0.25, 0.25, 9.75},
       1.0, 20.0, 4.5522833333, 0.2375, 10.2375},
      {"all above the mesh size", {16.0, 24.0}, 1.0, 20.0, 16.664, 8.332, 33.328},
      // The shortest lies far below half the new size: the minimum follows it.
      {"all above, the shortest far below the new size", {11.0, 100.0}, 1.0, 20.0, 40.33185, 10.45, 105.0},
      {"within the spread ratio", {8.0, 12.0}, 1.0, 20.0, 10.0, 1.0, 20.0},
      // The studio meshes with 5 and 15 where 20 and 5 were asked: only the maximum moves.
      {"either side, asked sizes set aside", {9.5, 16.0}, 20.0, 5.0, 10.0, 5.0, 16.8},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    SourceBoundary source(c.lengths);
    ASSERT_TRUE(source.meshed);
    VyrQelStudioBase* studio = source.edges.test.studio;
    studio->SetMeshSizes(10.0, c.askedMin, c.askedMax);
    SourceSizes mesher(studio);
    VyrQelStListOfPartitions unused;
    EXPECT_EQ(mesher.AdjustMeshSizeOnSource(unused, source.boundary), S_OK);
    EXPECT_NEAR(studio->GetMeshSize(), c.size, 1e-9);
    EXPECT_NEAR(studio->GetMinMeshSize(1), c.minimum, 1e-9);
    EXPECT_NEAR(studio->GetMaxMeshSize(1), c.maximum, 1e-9);
  }
}
