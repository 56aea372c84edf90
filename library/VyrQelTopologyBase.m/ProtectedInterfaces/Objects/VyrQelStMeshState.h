// The mesh state of a partition. Callers treat a state below Meshed as not meshed.
#pragma once

enum VyrQelStMeshState : int
{
  VyrQelStMeshToCompute = 0,
  VyrQelStMeshEmpty = 1,
  VyrQelStMeshIncomplete = 2,
  VyrQelStMeshInvalid = 3,
  VyrQelStMeshMeshed = 4,
};
