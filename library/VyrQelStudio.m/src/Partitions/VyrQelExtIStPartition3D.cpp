// Volume partitions.
#include "VyrQelExtIStPartition3D.h"

#include "VyrQel3DPointOnSupport.h"
#include "VyrQelTraceServices.h"

VyrQelExtIStPartition3D::VyrQelExtIStPartition3D()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelExtIStPartition3D");
}

VyrQelExtIStPartition3D::~VyrQelExtIStPartition3D()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelExtIStPartition3D");
}

HRESULT VyrQelExtIStPartition3D::LocateOnSupport(int)
{
  return S_FALSE;
}

VyrQelPointOnSupport* VyrQelExtIStPartition3D::CreatePoint() const
{
  return new VyrQel3DPointOnSupport();
}
