// A box around a hole: a quadrilateral centred on the hole, in its mean plane, that the hole
// partitioning cuts out of the face and meshes layer by layer.
#pragma once

#include "VyrQelStListOfPartitions.h"
#include "VyrRawCollint.h"

class VyrIQelStPartition;

enum VyrQelStHoleBoxState : int
{
  VyrQelStHoleBoxInvalid = 0,
  VyrQelStHoleBoxNotAdjusted = 1,
  VyrQelStHoleBoxIntersected = 2,
  VyrQelStHoleBoxValid = 3,
};

struct VyrQelStHoleBox
{
  VyrIQelStPartition* Face = nullptr;
  VyrIQelStPartition* Hole = nullptr;
  unsigned char Circular = 0;
  double GlobalSize = 0.0;
  double WasherSize = 0.0;
  int NbPoints = 0;
  double Normal[3] = {};
  double (*Points)[3] = nullptr;  // owned
  VyrQelStListOfPartitions PointPartitions{10};
  VyrRawCollint SideTypes;
  int State = VyrQelStHoleBoxInvalid;
  VyrRawCollint IntersectedBoxes;
  VyrRawCollint IntersectionCounts;
};
