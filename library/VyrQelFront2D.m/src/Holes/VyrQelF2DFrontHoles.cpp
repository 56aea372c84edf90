// The front's glue to its mesh-flow optimiser around holes: making it, and letting it impose its
// elements once, at the level where the front stands.
#include "VyrQelF2DFront.h"

#include "VyrQelExtIStPartition2D.h"
#include "VyrQelF2DHolesMeshFlowOptimizer.h"

#include <memory>

int VyrQelF2DFront::CreateHolesOptimizer(VyrQelExtIStPartition* face, VyrQelF2DMesh* mesh, VyrQelF2DGrid* grid)
{
  HolesOptimizer = std::make_unique<VyrQelF2DHolesMeshFlowOptimizer>();
  HolesOptimizer->Init(dynamic_cast<VyrQelExtIStPartition2D*>(face), this, mesh, grid);
  return 0;
}

int VyrQelF2DFront::ApplyHolesOptimizer(VyrQelExtIStPartition* face, VyrQelF2DMesh* mesh, VyrQelF2DGrid* grid,
                                        double, std::int32_t level, int& selectAgain)
{
  selectAgain = 0;
  if (!face || !mesh || !grid || !FirstComp || !HolesOptimizer)
    return 1;
  if (OptimizerApplied || (CurrentLevel != 0 && CurrentLevel != level))
    return 0;
  HolesOptimizer->ComputeImposedElements(selectAgain);
  OptimizerApplied = 1;
  return 0;
}
