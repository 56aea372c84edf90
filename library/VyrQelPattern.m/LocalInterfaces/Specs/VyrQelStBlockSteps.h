// Steps that the block specifications share on their work studio: the counts the block computation
// chose for its edges, and the number of faces that its blocks must cover.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMultiBlockComputation.h"
#include "VyrQelStPartitioningSpec.h"
#include "VyrResult.h"

namespace VyrQelStBlockSteps
{
constexpr const char* kDistributionType = "VyrQelStudioDistributionSpecObj";

// Each edge of the work studio to which the computation gave a count gets an isometric
// distribution of that many elements.
inline HRESULT SpecifyEdgeCounts(VyrQelStPartitioningSpec& owner, VyrIQelStudio* work,
                                 VyrQelStMultiBlockComputation& computation)
{
  VyrQelStListOfPartitions none(1);
  for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
  {
    if (p->GetDimension() != 1)
      continue;
    int nbElements = 0;
    computation.GetNbElements(p, nbElements);
    if (nbElements == 0)
      continue;
    VyrQelStListOfPartitions on(1);
    on.Add(p);
    VyrIQelStSpec* spec = nullptr;
    int incompatible = 0;
    VYR_TRY(owner.CreateSubSpec(work, kDistributionType, on, 0.0, nbElements, 0, 0, 0, 0, 0, 0, spec, incompatible,
                                none, 0));
  }
  return S_OK;
}

// The face partitions of the work studio.
inline int CountFaces(VyrIQelStudio* work)
{
  int nbFaces = 0;
  for (VyrIQelStPartition* p = work->GetFirstPartition(); p; p = p->GetNext())
    if (p->GetDimension() == 2)
      ++nbFaces;
  return nbFaces;
}
}  // namespace VyrQelStBlockSteps
