// Propagation of domains across shared edges: within an angle between the faces and, unless the
// propagation is free, across tangent edges only and into domains curved less than the limit.
#include "BuiltTopology.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainPropagator.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// The number of domains propagated from each domain of the topology, in increasing order.
std::vector<int> PropagatedCounts(VyrQelTopManager& manager, unsigned char freePropagation, double limit)
{
  std::vector<int> counts;
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
  {
    if (!domain->IsActive())
      continue;
    VyrQelTopDomainPropagator propagator(domain, freePropagation, limit);
    VyrQelListOfTopologicalObject domains;
    EXPECT_EQ(propagator.GetListOfDomains(domains), S_OK);
    EXPECT_EQ(domains.Size() > 0 ? domains.GetFastAt(0) : nullptr, domain);
    counts.push_back(domains.Size());
  }
  std::sort(counts.begin(), counts.end());
  return counts;
}
}  // namespace

TEST(DomainPropagator, CrossesTangentEdgesIntoDomainsCurvedLessThanTheLimit)
{
  // Two flat legs joined tangentially by a bend of radius 5 (curvature 0.2).
  VyrTestBuiltTopology bracket(VyrTestBodies::LBracket(), 5.0);
  ASSERT_EQ(bracket.built, S_OK);
  ASSERT_EQ(bracket.Active(VyrQelTopologicalDimension::Domain), 3);
  // Above the bend's curvature everything is reached from anywhere.
  EXPECT_EQ(PropagatedCounts(bracket.Manager(), 0, 0.5), (std::vector<int>{3, 3, 3}));
  // Below it a leg stays alone, while the bend reaches both flat legs.
  EXPECT_EQ(PropagatedCounts(bracket.Manager(), 0, 0.1), (std::vector<int>{1, 1, 3}));
  // Free propagation does not look at the curvature.
  EXPECT_EQ(PropagatedCounts(bracket.Manager(), 1, 0.1), (std::vector<int>{3, 3, 3}));
  bracket.algorithms.Remove();
}

TEST(DomainPropagator, FreePropagationCrossesFoldsBelowTheAngleLimitOnly)
{
  VyrTestBuiltTopology box(VyrTestBodies::Box(), 5.0);
  ASSERT_EQ(box.built, S_OK);
  ASSERT_EQ(box.Active(VyrQelTopologicalDimension::Domain), 6);
  // The box's edges fold by a right angle (1.5708 rad).
  EXPECT_EQ(PropagatedCounts(box.Manager(), 1, 1.6), std::vector<int>(6, 6));
  EXPECT_EQ(PropagatedCounts(box.Manager(), 1, 1.5), std::vector<int>(6, 1));
  // Without free propagation a fold is no tangent crossing.
  EXPECT_EQ(PropagatedCounts(box.Manager(), 0, 1.6), std::vector<int>(6, 1));
  box.algorithms.Remove();

  VyrQelTopDomainPropagator none(nullptr, 1, 1.0);
  VyrQelListOfTopologicalObject domains;
  EXPECT_EQ(none.GetListOfDomains(domains), E_INVALIDARG);
  EXPECT_EQ(domains.Size(), 0);
}
