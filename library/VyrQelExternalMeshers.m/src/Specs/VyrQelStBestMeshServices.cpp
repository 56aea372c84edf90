/*
 * Shared helpers for choosing and tracing surface mesh methods: method names, conditional trace
 * output, access to a partition's objects, and a threshold read from the studio's default spec.
 */
#include "VyrQelStBestMeshServices.h"

#include "VyrQelExtIStPartition.h"
#include "VyrQelOutsideSpecServices.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

const char* VyrQelStBestMeshServices::MethodName(int kind)
{
  switch (kind)
  {
  case Frontal: return "Frontal";
  case InstantMesh: return "InstantMesh";
  case Planyx: return "Planyx";
  case NewFrontal: return "NewFrontal";
  // An unknown kind gives an empty string, never null, so the result can be printed directly.
  default: return "";
  }
}

void VyrQelStBestMeshServices::Trace(VyrIQelStudio* studio, const char* format, int a, int b)
{
  if (IsVerbose(studio) && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, a, b);
}

void VyrQelStBestMeshServices::RemoveObjects(VyrIQelStPartition* partition)
{
  // A partition of another class, or a null one, is left as it is.
  if (auto* impl = dynamic_cast<VyrQelExtIStPartition*>(partition))
    impl->RemoveObjects();
}

VyrQelStListOfObjects VyrQelStBestMeshServices::Objects(VyrIQelStPartition* partition, VyrQelStTypeOfObject type)
{
  VyrQelStListOfObjects objects(10);
  partition->GetComposition(type, objects);
  return objects;
}

bool VyrQelStBestMeshServices::ReadThreshold(VyrIQelStudio* studio, int& threshold)
{
  VyrQelStSpecsManager* manager = studio ? studio->GetSpecManager() : nullptr;
  VyrIQelStSpec* defaultSpec = manager ? manager->GetDefaultSpec() : nullptr;
  if (!defaultSpec)
    return false;
  threshold = -1;
  // True means that a default spec exists, not that it holds the threshold. When the read fails
  // the value is put back to -1, whatever the failed call may have left in it.
  if (!VyrQelOutsideSpecServices::ReadInt(defaultSpec, "SigmaSqrdThreshKWB", threshold))
    threshold = -1;
  return true;
}
