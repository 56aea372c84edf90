// What a quality evaluator knows of its loaded set as a whole: the mean, worst and best ratings,
// the element normals, regularity and size deviation, the flag counts and the element table.
// `VyrQelStQualityEvaluator::GetInfos` returns it; the pointers point into the evaluator.
#pragma once

#include <cstdint>

struct VyrQelStQEElement;

struct VyrQelStQEInfo
{
  double _Average = 0.0;
  double _Worst = 0.0;
  double _Best = 0.0;
  double _Spread = 0.0;             // largest minus smallest second value
  double* _Normals = nullptr;       // three doubles an element, owned by the evaluator
  double _Regularity = 0.0;         // root mean square of the node deviations (ComputeRegularity)
  double _RegularitySum = 0.0;      // their sum of squares
  double _SizeDeviation = 0.0;      // lambda (ComputeLambda)
  double _MeanLength = 0.0;
  std::int32_t _NbBad = 0;
  std::int32_t _NbWarning = 0;      // warning without bad flag
  std::int32_t _WorstIndex = -1;
  std::int32_t _BestIndex = -1;
  std::int32_t _NbElements = 0;
  std::int32_t _NbThird = 0;
  std::int32_t _NbFourth = 0;
  VyrQelStQEElement* _Elements = nullptr;
};
