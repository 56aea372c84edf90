// The walks over a manager's chains and a face's contours, and the topology built outside a mesh part.
#include "TopologyFixture.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopOperatorLoad.h"
#include "VyrQelTopologicalObjectIter.h"
#include "VyrQelTopologyMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Collects what the iterator yields in one direction until it returns null. The iterator is taken
// by reference and keeps its position, so a second call goes on from where the first one ended.
std::vector<VyrQelTopologicalObject*> Walk(VyrQelTopologicalObjectIter& iterator, bool forward)
{
  std::vector<VyrQelTopologicalObject*> objects;
  while (VyrQelTopologicalObject* object =
           forward ? iterator.NextTopologicaObject() : iterator.PrevTopologicaObject())
  {
    objects.push_back(object);
    // A chain linked back onto itself would never yield null. The walk gives up once it holds 1001
    // objects, so such a chain fails the size checks instead of hanging the test.
    if (objects.size() > 1000)
      break;
  }
  return objects;
}
}  // namespace

TEST(ObjectIter, WalksAChainBothWaysAndAnEmptyOneNotAtAll)
{
  VyrTestTopologyOf base(VyrTestBodies::Box());
  VyrHandle<VyrQelTopOperatorLoad> load;
  load.Attach(new VyrQelTopOperatorLoad());
  // The load needs its topology before it runs, and the walks below read the chains found in the
  // manager after Execute.
  load->SetTopology(&base.topology);
  ASSERT_EQ(load->Execute(), S_OK);
  VyrQelTopManager& manager = *base.manager;

  for (const auto dimension : {VyrQelTopologicalDimension::Vertex, VyrQelTopologicalDimension::Edge,
                               VyrQelTopologicalDimension::Face})
  {
    VyrQelTopologicalObjectIter iterator(&manager, dimension);
    const auto forward = Walk(iterator, true);
    // The forward walk has run off the end, so stepping back from there must start at the last
    // object and finish at the first. Reversed, it has to equal the forward list.
    auto backward = Walk(iterator, false);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward);
    // A box has 8 corners, 12 edges and 6 faces.
    const int expected = dimension == VyrQelTopologicalDimension::Vertex ? 8
                         : dimension == VyrQelTopologicalDimension::Edge ? 12
                                                                         : 6;
    EXPECT_EQ(static_cast<int>(forward.size()), expected);
    // Calling front() on an empty vector is undefined, so the test stops here if nothing was
    // walked.
    ASSERT_FALSE(forward.empty());
    EXPECT_EQ(forward.front(), dimension == VyrQelTopologicalDimension::Vertex ? manager.GetFirstVertex()
                               : dimension == VyrQelTopologicalDimension::Edge
                                 ? static_cast<VyrQelTopologicalObject*>(manager.GetFirstEdge())
                                 : manager.GetFirstFace());
  }
  // A manager keeps no chain of regions or contours: those kinds walk nothing either way.
  for (const auto dimension : {VyrQelTopologicalDimension::Region, VyrQelTopologicalDimension::FaceContour,
                               VyrQelTopologicalDimension::DomainContour})
  {
    VyrQelTopologicalObjectIter other(&manager, dimension);
    EXPECT_EQ(other.NextTopologicaObject(), nullptr);
    EXPECT_EQ(other.PrevTopologicaObject(), nullptr);
  }
  // The cast picks the face constructor, since a bare nullptr would fit the domain one as well.
  VyrQelTopologicalObjectIter nothing(static_cast<VyrQelTopFace*>(nullptr));
  EXPECT_EQ(nothing.NextTopologicaObject(), nullptr);

  auto* face = static_cast<VyrQelTopFace*>(manager.GetFirstFace());
  VyrQelTopologicalObjectIter contours(face);
  const auto forward = Walk(contours, true);
  auto backward = Walk(contours, false);
  std::reverse(backward.begin(), backward.end());
  // Two empty walks would also compare equal, so at least one contour is required.
  EXPECT_GE(forward.size(), 1u);
  EXPECT_EQ(forward, backward);

  // A domain with two contours, walked both ways.
  VyrQelTopDomain* domain = manager.CreateDomain(face, 1);
  ASSERT_NE(domain, nullptr);
  VyrQelTopologicalObject* first = domain->CreateContour(1);
  VyrQelTopologicalObject* second = domain->CreateContour(0);
  VyrQelTopologicalObjectIter domainContours(domain);
  const auto down = Walk(domainContours, true);
  ASSERT_EQ(down.size(), 2u);
  EXPECT_EQ(down[0], first);
  EXPECT_EQ(down[1], second);
  const auto up = Walk(domainContours, false);
  ASSERT_EQ(up.size(), 2u);
  // The backward walk starts from the contour created last.
  EXPECT_EQ(up[0], second);
}

TEST(TopologyMemory, RefusesToWorkBeforeItHasATopology)
{
  VyrQelTopologyMemory memory;
  EXPECT_EQ(memory.Build(), E_FAIL);
  VyrBody_var plate = VyrTestBodies::Plate();
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(plate.operator->(), path), S_OK);
  // Body and path are both valid here, so the refusal comes from the call being made before Init.
  EXPECT_EQ(memory.SetSupport(plate.operator->(), path, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(memory.Init(), S_OK);
  EXPECT_NE(memory.GetTopology(), nullptr);
  // With the topology in place, the null body alone is enough for the same error code.
  EXPECT_EQ(memory.SetSupport(nullptr, path, 0, nullptr), E_INVALIDARG);
  // The path from BuildFromObject is the caller's to release, after the last call that takes it.
  path->Release();
}
