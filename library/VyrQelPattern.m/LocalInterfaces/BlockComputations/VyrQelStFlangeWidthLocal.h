// Helpers shared by the sources of the flange block's width cut: the loop curves, the bounds and
// tolerances both ways of cutting use, split-point records, tangents and shared edges.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelStFlangeComputation.h"
#include "VyrQelStLoopCurves.h"
#include "VyrQelStSplitPoint.h"
#include "VyrQelTessCurve.h"

#include <algorithm>
#include <limits>
#include <new>

namespace VyrQelStFlangeWidthLocal
{
using Curves = VyrQelStLoopCurves;

constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kPositionTolerance = 0.001;          // of the support's scale
constexpr double kTangentWindow = 0.001;
constexpr double kMaxProbeScore = 30.0;         // degrees: transition lines that line up this well
constexpr int kWidthStart = VyrQelStSplitPoint::WidthStart;
constexpr int kWidthEnd = VyrQelStSplitPoint::WidthEnd;

inline bool StrictlyBetween(double b, double w1, double w2) { return std::min(w1, w2) < b && b < std::max(w1, w2); }

inline VyrQelStSplitPoint* NewRecord(double abscissa, const VyrMathPoint& point, int position, VyrIQelStPartition* edge,
                              VyrQelStNode* node, int type)
{
  auto* record = new (std::nothrow) VyrQelStSplitPoint();
  if (!record)
    return nullptr;
  record->Abscissa = abscissa;
  point.GetCoord(record->Point);
  record->LoopPosition = position;
  record->LoopIndex = 0;
  record->Partition = edge;
  record->Node = node;
  record->SplitType = type;
  return record;
}

inline VyrMathVector Tangent(const VyrQelTessCurve* curve, double abscissa)
{
  VyrMathVector T;
  curve->GetTangent(abscissa, T.Data(), kTangentWindow, 0);
  return T;
}

inline bool IsShared(VyrIQelStPartition* edge)
{
  unsigned char flag = 1;
  VyrQelStMultiBlockComputation::IsSharedCurve(edge, flag);
  return flag != 0;
}
}  // namespace VyrQelStFlangeWidthLocal
