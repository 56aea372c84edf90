// Small helpers shared by the seed balancer sources: element counts, partition casts and the
// walks over regions, contours and face lists.
#pragma once

#include <cmath>
#include <vector>

#include "VyrIQelStPartition.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelIntproEdgeVariable.h"
#include "VyrQelIntproEquationSystem.h"
#include "VyrQelIntproLateralVariable.h"
#include "VyrQelIntproMappedDomain.h"
#include "VyrQelIntproVariable.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPHMIntproSourceDomain.h"
#include "VyrQelPHMIntproSweepLoop.h"
#include "VyrQelPHMIntproSweepVol.h"
#include "VyrQelPHMMidpointVolume.h"
#include "VyrQelPHMSweepVolManager.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

namespace VyrQelPHMSeedBalancerTools
{
using Kind = VyrQelIntproVariable::BoundKind;
using Parity = VyrQelIntproVariable::Parity;

inline constexpr double kMaxFinalRatio = 30.0;       // a final count above this many times the estimate is cut
inline constexpr double kCurvedTurning = 2.62;       // radians: an edge turning more is curved
inline constexpr double kCurvedTurnStep = 0.17;      // squared step of the turning sampling
inline constexpr double kCurvedChordDot = -0.26;     // chords from the midpoint closer than about 105 degrees
inline constexpr double kRelaxRatio = 1.5;           // two edges this uneven: only the longer one is raised
inline constexpr double kShortChord = 1e-10;

// Read when the library loads: setting it afterwards changes nothing in the process.
inline const VyrSwitch kIntproDebug("VyrQelIntproDebug");

inline const VyrSwitch& DebugSwitch() { return kIntproDebug; }

inline int CountOf(double length, double size) { return VyrQelMath::ComputeNumberOfNode(length, size) + 1; }

inline VyrQelExtIStPartition1D* AsEdge(VyrIQelStPartition* partition)
{
  return partition && partition->GetDimension() == 1 ? dynamic_cast<VyrQelExtIStPartition1D*>(partition->GetImpl())
                                                      : nullptr;
}

inline VyrQelExtIStPartition2D* AsFace(VyrIQelStPartition* partition)
{
  return partition && partition->GetDimension() == 2 ? dynamic_cast<VyrQelExtIStPartition2D*>(partition->GetImpl())
                                                      : nullptr;
}

inline std::vector<VyrQelTopDomain*> RegionDomains(VyrQelTopRegion* region)
{
  std::vector<VyrQelTopDomain*> domains;
  if (!region)
    return domains;
  for (int i = 0; i < region->GetNumberOfDomains(); ++i)
  {
    short orientation = 0;
    if (VyrQelTopDomain* domain = region->GetDomain(i, orientation))
      domains.push_back(domain);
  }
  return domains;
}

inline std::vector<VyrQelTopDomainContour*> ActiveContours(VyrQelTopDomain* domain)
{
  std::vector<VyrQelTopDomainContour*> contours;
  for (int c = 0; domain && c < domain->GetNumberOfContour(); ++c)
  {
    VyrQelTopDomainContour* contour = domain->GetDomainContour(c);
    if (contour && contour->IsActive())
      contours.push_back(contour);
  }
  return contours;
}

inline std::vector<VyrQelTopEdge*> ContourEdges(VyrQelTopDomainContour* contour)
{
  std::vector<VyrQelTopEdge*> edges;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    if (use && use->GetEdge())
      edges.push_back(use->GetEdge());
  }
  return edges;
}

inline std::vector<VyrQelTopDomain*> FaceDomains(const VyrQelListOfTopologicalObject* faces)
{
  std::vector<VyrQelTopDomain*> domains;
  for (int i = 0; faces && i < faces->Size(); ++i)
    if (auto* domain = static_cast<VyrQelTopDomain*>(faces->GetAt(i)))
      domains.push_back(domain);
  return domains;
}

inline VyrQelMsbMeshableVol* TechniqueAt(VyrQelArrayOfPtr& volumes, int i)
{
  return static_cast<VyrQelMsbMeshableVol*>(volumes[i + 1]);
}
}  // namespace VyrQelPHMSeedBalancerTools
