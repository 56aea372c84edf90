// Studio regions: their class-wide connectivities and identity.
#include "VyrQelStRegion.h"

#include "VyrIQelConnectivity.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelStListOfObjects.h"

VYR_DEFINE_POOL(VyrQelStRegion);

namespace
{
VyrIQelConnectivity* gConnectivities[8] = {};
}  // namespace

VyrQelStRegion::VyrQelStRegion(VyrQelExtIStPartition* partition) : VyrQelStObject(partition)
{
}

VyrQelStRegion::~VyrQelStRegion() = default;

const char* VyrQelStRegion::IsA() const
{
  return "Region";
}

void VyrQelStRegion::Init(VyrIQelStudio*)
{
  static const char* const names[8] = {"TE4", "TE10", "PY5", "PY13", "WE6", "WE15", "HE8", "HE20"};
  for (int i = 0; i < 8; ++i)
    gConnectivities[i] = VyrQelConnectivityServices::GetConnectivity(names[i]);
}

VyrIQelConnectivity* VyrQelStRegion::GetConnectivity(Connectivity which)
{
  return which >= Te4 && which <= He20 ? gConnectivities[which] : nullptr;
}

std::size_t VyrQelStRegion::SizeOf() const
{
  return VyrQelStObject::SizeOf() + sizeof(VyrQelStRegion) - sizeof(VyrQelStObject);
}

HRESULT VyrQelStRegion::Initialize(int n, VyrQelStObject* const* faces)
{
  VYR_TRY(SetFathers(n, faces, 2));
  for (int i = 0; i < n; ++i)
    if (faces[i])
      VYR_TRY(faces[i]->AddSon(this, 2));
  return S_OK;
}

VyrQelStRegion* VyrQelStRegion::Find(int n, VyrQelStObject* const* faces)
{
  return static_cast<VyrQelStRegion*>(FindSon(n, faces, nullptr));
}

int VyrQelStRegion::FindOrAddNode(VyrQelStNode* node)
{
  for (int i = 0; i < _NbNodes; ++i)
    if (_Nodes[i] == node)
      return i;
  if (_NbNodes >= 8)
    return -1;
  _Nodes[_NbNodes] = node;
  return _NbNodes++;
}

int VyrQelStRegion::IsSame(int n, const int* a, const int* b)
{
  for (int i = 0; i < n; ++i)
  {
    bool found = false;
    for (int j = 0; j < n && !found; ++j)
      found = a[i] == b[j];
    if (!found)
      return 0;
  }
  return 1;
}
