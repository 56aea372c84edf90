#include "VyrQelMsbInterface.h"

#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"

VyrQelMsbInterface::VyrQelMsbInterface(VyrQelMsbRegionMeshability* startRecord, VyrQelMsbRegionMeshability* endRecord,
                                       VyrQelTopDomain* domain, VyrQelMsbInterfaceState state)
  : _StartRecord(startRecord), _EndRecord(endRecord), _Domain(domain), _State(state)
{
  if (_StartRecord)
    _StartRecord->AddInterface(this);
  if (_EndRecord)
    _EndRecord->AddInterface(this);
  CollectCells();  // a face without geometric face leaves the list short, as the rebinding expects
}

VyrQelMsbInterface::~VyrQelMsbInterface()
{
  _StartRecord = nullptr;
  _EndRecord = nullptr;
  _Domain = nullptr;
}

const char* VyrQelMsbInterface::StateName(VyrQelMsbInterfaceState)
{
  VYR_NOT_YET("meshability analysis: computation");
  return nullptr;
}

VyrQelMsbRegionMeshability* VyrQelMsbInterface::GetOtherRecord(const VyrQelMsbRegionMeshability*) const
{
  VYR_NOT_YET("meshability analysis: computation");
  return nullptr;
}

HRESULT VyrQelMsbInterface::CollectCells()
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbInterface::RebindFromCells(VyrQelTopManager*, VyrQelPath*, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}
