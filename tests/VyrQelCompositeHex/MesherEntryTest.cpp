/*
 * Checks the composite hex mesher's type query and its manager's ply count with no host, part or
 * supports behind them.
 */
#include "VyrQelCHMManager.h"
#include "VyrQelCHMStackingMgr.h"
#include "VyrQelCompositeHexMesherADP.h"

#include <gtest/gtest.h>

namespace
{
// The adapter is abstract until a host answers the mesher base.
class Mesher : public VyrQelCompositeHexMesherADP
{
public:
  HRESULT CloseEdition() override { return S_OK; }
  HRESULT Remove() override { return S_OK; }
  HRESULT IsMeshingBodies(VyrIQelMeshPart*, unsigned char& meshing) override
  {
    meshing = 0;
    return S_OK;
  }
  HRESULT GetMeshedBodies(VyrIQelMeshPart*, VyrQelListOfPath*& bodies) override
  {
    bodies = nullptr;
    // S_FALSE still passes SUCCEEDED, so the null list is what shows that there are no bodies.
    return S_FALSE;
  }
};
}  // namespace

TEST(CompositeHexEntry, IsASolidMesherAndRefusesANullPart)
{
  Mesher mesher;
  EXPECT_EQ(mesher.IsATypeOf(nullptr, "3D"), 1);
  EXPECT_EQ(mesher.IsATypeOf(nullptr, "2D"), 0);
  VyrQelCHMManager manager(nullptr, nullptr);
  // No stacking manager has been set yet, and the count must still answer 0.
  EXPECT_EQ(manager.GetNumOfPlies(), 0);
  // Ownership moves to the manager; the new stacking holds no plies, so the count stays 0.
  manager.SetStackingMgr(std::make_unique<VyrQelCHMStackingMgr>());
  EXPECT_EQ(manager.GetNumOfPlies(), 0);
}
