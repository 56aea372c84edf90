/*
 * Builds the analysis by handing its top manager, region and topology flag to the base analysis;
 * destruction is left to the default.
 */
#include "VyrQelMsbSweepVolAnalysis.h"

#include "VyrQelMsbSweepVol.h"
#include "VyrQelTopWire.h"

VyrQelMsbSweepVolAnalysis::VyrQelMsbSweepVolAnalysis(VyrQelTopManager* topManager, VyrQelTopRegion* region,
                                                     unsigned char respectTopology)
  : VyrQelMsbVolAnalysis(topManager, region, respectTopology)
{
}

VyrQelMsbSweepVolAnalysis::~VyrQelMsbSweepVolAnalysis() = default;
