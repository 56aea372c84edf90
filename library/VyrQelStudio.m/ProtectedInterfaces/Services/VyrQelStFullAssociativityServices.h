// Prepares what the full associativity needs to associate an exported element with the CAD
// geometry: for each edge partition around a partition, the curve to use and a flag
// (`ComputePartitionCurve`), and for one element its corner points, side curves and flags
// (`SetObject`).
#pragma once

#include "VyrResult.h"

class VyrIQelStPartition;
class VyrQelFullAssociativity;
class VyrQelMapPtrToInt;
class VyrQelMapPtrToPtr;
class VyrQelPointOnSupport;
class VyrQelStObject;

class VyrQelStFullAssociativityServices
{
public:
  static HRESULT ComputePartitionCurve(VyrIQelStPartition* partition, VyrQelPointOnSupport* point, double tolerance,
                                       VyrQelMapPtrToPtr& curves, VyrQelMapPtrToInt& flags);
  static HRESULT SetObject(VyrQelFullAssociativity& associativity, VyrQelStObject* element,
                           VyrQelMapPtrToPtr& curves, VyrQelMapPtrToInt& flags, int& nbCorners,
                           VyrQelPointOnSupport* corners[4]);
};
