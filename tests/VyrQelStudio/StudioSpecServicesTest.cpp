// The share of elements over a contour's edges that the specification services compute from the edges'
// lengths, and the arguments that the services refuse.
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStudioSpecServices.h"
#include "VyrQelTessCurve.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
VyrQelExtIStPartition* AddVertex(VyrTestStudio& test, unsigned int tag)
{
  auto* vertex = new VyrQelExtIStPartition0D();
  vertex->SetTag(tag);
  vertex->Initialize(test.studio, 0, nullptr, nullptr);
  vertex->Release();
  return vertex;
}

// A straight edge partition from a to b, of the given length along x.
void AddEdge(VyrTestStudio& test, unsigned int tag, VyrIQelStPartition* a, VyrIQelStPartition* b, double length)
{
  auto* edge = new VyrQelExtIStPartition1D();
  edge->SetTag(tag);
  VyrIQelStPartition* ends[2] = {a, b};
  int orientations[2] = {1, 1};
  edge->Initialize(test.studio, 2, ends, orientations);
  edge->Release();
  const double xyz[6] = {0.0, 0.0, 0.0, length, 0.0, 0.0};
  auto* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
  edge->SetGeometry(curve);
  curve->Release();
}

std::vector<int> Values(const VyrRawCollint& list)
{
  std::vector<int> values;
  for (int i = 1; i <= list.Size(); ++i)
    values.push_back(list[i]);
  return values;
}
}  // namespace

TEST(StudioSpecServices, ElementsGoToTheEdgeWithTheLongestSegments)
{
  VyrTestStudio test;
  VyrQelExtIStPartition* a = AddVertex(test, 1);
  VyrQelExtIStPartition* b = AddVertex(test, 2);
  VyrQelExtIStPartition* c = AddVertex(test, 3);
  AddEdge(test, 10, a, b, 10.0);
  AddEdge(test, 11, b, c, 5.0);

  const struct
  {
    std::vector<int> tags;
    int wanted;
    std::vector<int> counts;
  } cases[] = {
      {{10, 11}, 4, {3, 1}},        // the tie at segments of 5 goes to the first edge
      {{10, 11}, 1, {1, 1}},        // fewer wanted than edges: one each
      {{11, 10}, 6, {2, 4}},        // ties go to the first in tag order
      {{1, 2, 3}, 9, {1, 1, 1}},    // vertices have no length
      {{10, 1}, 5, {4, 1}},         // a partition of no length keeps its one element
  };
  for (const auto& c : cases)
  {
    VyrRawCollint tags(std::vector<int>(c.tags));
    VyrRawCollint counts;
    ASSERT_EQ(VyrQelStudioSpecServices::ComputeDistribution(test.studio, tags, c.wanted, counts), S_OK);
    EXPECT_EQ(Values(counts), c.counts) << "wanted " << c.wanted;
  }

  // A tag without partition fails the whole share, and leaves no counts.
  VyrRawCollint missing({10, 99});
  VyrRawCollint counts({7});
  EXPECT_EQ(VyrQelStudioSpecServices::ComputeDistribution(test.studio, missing, 4, counts), E_FAIL);
  EXPECT_EQ(counts.Size(), 0);
}

TEST(StudioSpecServices, ANullStudioOrAnObjectThatIsNoSpecIsRefused)
{
  VyrRawCollint tags({1});
  VyrRawCollint counts({5});
  EXPECT_EQ(VyrQelStudioSpecServices::ComputeDistribution(nullptr, tags, 3, counts), E_INVALIDARG);
  EXPECT_EQ(counts.Size(), 0);
  VyrBaseUnknown* created = reinterpret_cast<VyrBaseUnknown*>(&tags);
  EXPECT_EQ(VyrQelStudioSpecServices::CreateSpecification(nullptr, "VyrQelDistributionLocalSpec", created, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(created, nullptr);

  VyrTestStudio test;
  VyrBaseUnknown* notASpec = AddVertex(test, 1);
  VyrListValVyrBaseUnknown_var conflicting;
  VyrListValVyrBaseUnknown_var others;
  VyrRawCollint frozen;
  EXPECT_EQ(VyrQelStudioSpecServices::CheckSpecification(test.studio, notASpec, conflicting, others, frozen),
            E_INVALIDARG);
  EXPECT_EQ(VyrQelStudioSpecServices::RemoveSpecification(test.studio, notASpec), E_INVALIDARG);
  EXPECT_EQ(VyrQelStudioSpecServices::ModifySpecification(test.studio, nullptr, 0), E_INVALIDARG);
  VyrListValVyrBaseUnknown_var none;
  EXPECT_EQ(VyrQelStudioSpecServices::UpdateSpecifications(test.studio, none, 0), S_FALSE);
  VyrRawColldouble coordinates;
  EXPECT_EQ(VyrQelStudioSpecServices::ComputeNodesDistribution(test.studio, 0, coordinates), E_INVALIDARG);
  EXPECT_EQ(VyrQelStudioSpecServices::ComputeNodesDistribution(test.studio, 99, coordinates), E_FAIL);
}
