// The orphan mesher along the feature lines of its mesh (the improvement switch is on in this
// program): a triangulated cube is cut at its twelve edges into six sides and remeshed.
#include "VyrEQelOrphanMesherMemory.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelMeshTopo.h"
#include "VyrQelNode.h"
#include "VyrTestOrphanPart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

namespace
{
struct Switch
{
  Switch() { setenv("VyrQelMeshTopoImpprovement", "1", 1); }
};
const Switch switchOn;

// The sides of the unit cube that the point lies on (0 to 5: x = 0, x = 1, y = 0 ...).
std::set<int> SidesOf(const double* p)
{
  std::set<int> sides;
  for (int axis = 0; axis < 3; ++axis)
  {
    if (std::fabs(p[axis]) < 1e-6)
      sides.insert(2 * axis);
    if (std::fabs(p[axis] - 1.0) < 1e-6)
      sides.insert(2 * axis + 1);
  }
  return sides;
}
}  // namespace

TEST(OrphanFeatureLines, ACubeIsCutAtItsTwelveEdgesAndRemeshed)
{
  ASSERT_TRUE(VyrQelMeshTopo::IsImprovementOn());
  VyrTestOrphanPart orphan(VyrTestCubeMesh(2), 0.2);
  VyrIQelMesher* mesher = orphan.Mesher();
  ASSERT_NE(mesher, nullptr);
  auto* impl = dynamic_cast<VyrEQelOrphanMesherMemory*>(mesher->GetImpl());
  ASSERT_NE(impl, nullptr);

  ASSERT_EQ(impl->Init(orphan.part), S_OK);
  ASSERT_EQ(impl->Initialize(), S_OK);
  int counts[3] = {0, 0, 0};
  for (VyrIQelStPartition* p = impl->GetStudio()->GetFirstPartition(); p; p = p->GetNext())
  {
    ++counts[p->GetDimension()];
    if (p->GetDimension() == 2)
    {
      EXPECT_EQ(p->GetNumberOfFathers(), 4u);
    }
  }
  EXPECT_EQ(counts[0], 8);
  EXPECT_EQ(counts[1], 12);
  EXPECT_EQ(counts[2], 6);
  ASSERT_EQ(impl->GlobalMesh(), S_OK);
  impl->Remove();

  // The new mesh alone covers the cube, every element on one side, with a node at every corner.
  EXPECT_NEAR(orphan.ElementArea(), 6.0, 1e-6);
  EXPECT_TRUE(orphan.NodesOnSurface(1e-9));
  int elements = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(orphan.part))
  {
    ++elements;
    std::set<int> common = SidesOf(element->GetNode(0)->GetCoordinates());
    for (int n = 1; n < element->GetNumberOfNodes(); ++n)
    {
      const std::set<int> sides = SidesOf(element->GetNode(n)->GetCoordinates());
      std::set<int> kept;
      for (const int side : common)
        if (sides.count(side))
          kept.insert(side);
      common = kept;
    }
    EXPECT_FALSE(common.empty()) << "an element folds over a cube edge";
  }
  EXPECT_GT(elements, 6 * 2 * 4);  // finer than the imported mesh
  int corners = 0;
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(orphan.part))
    corners += SidesOf(node->GetCoordinates()).size() == 3;
  EXPECT_EQ(corners, 8);

  // Through the host's request, the same.
  VyrTestOrphanPart again(VyrTestCubeMesh(2), 0.2);
  VyrIQelMesher* hostMesher = again.Mesher();
  EXPECT_EQ(hostMesher->Check(again.part), S_OK);
  EXPECT_EQ(hostMesher->Mesh(again.part), S_OK);
  EXPECT_NEAR(again.ElementArea(), 6.0, 1e-6);
  hostMesher->Release();
  mesher->Release();
}
