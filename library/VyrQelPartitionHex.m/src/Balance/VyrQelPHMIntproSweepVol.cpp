#include "VyrQelPHMIntproSweepVol.h"

#include "VyrQelPHMIntproSourceDomain.h"
#include "VyrQelPHMIntproSweepLoop.h"

VyrQelPHMIntproSweepVol::VyrQelPHMIntproSweepVol(VyrQelMsbSweepVol* technique, double size, bool relaxedSources)
    : _RelaxedSources(relaxedSources ? 1 : 0), _Size(size), _Technique(technique)
{
  VYR_NOT_YET("partition hex: sweep data of the interval model");
}

VyrQelPHMIntproSweepVol::~VyrQelPHMIntproSweepVol()
{
  for (void* record : _SourceRecords)
    delete static_cast<VyrQelPHMIntproSourceDomain*>(record);
}

VyrIQelStPartition* VyrQelPHMIntproSweepVol::GetSourceDomainPartition(int) const
{
  VYR_NOT_YET("partition hex: sweep data of the interval model");
  return nullptr;
}

HRESULT VyrQelPHMIntproSweepVol::HasSharpSourceCorner(bool&) const
{
  return VYR_NOT_YET("partition hex: sweep data of the interval model");
}

int VyrQelPHMIntproSweepVol::GetReferenceLoop() const
{
  VYR_NOT_YET("partition hex: sweep data of the interval model");
  return 0;
}

VyrQelPHMIntproSweepLoop* VyrQelPHMIntproSweepVol::GetLoop(int) const
{
  VYR_NOT_YET("partition hex: sweep data of the interval model");
  return nullptr;
}
