// What a specification or a meshed partition demands of a partition's mesh: a kind (0 none,
// 1 exclusive, 2 not exclusive, 3 the specification stands back, 4 must wait), an imposed element size
// (-1 for none), a count merged by the largest value, a number of elements imposed on an edge
// (0 = free) and, for a vertex partition, the number of nodes it must carry.
#pragma once

#include <cstdint>

enum VyrQelStSpecConditionKind : std::int32_t
{
  VyrQelStConditionNone = 0,
  VyrQelStConditionExclusive = 1,
  VyrQelStConditionShared = 2,
  VyrQelStConditionStandBack = 3,
  VyrQelStConditionWait = 4,
};

class VyrQelStSpecCondition
{
public:
  void Initialize() { *this = VyrQelStSpecCondition(); }
  void Remove() { *this = VyrQelStSpecCondition(); }

  std::int32_t Kind = VyrQelStConditionNone;
  float Size = -1.0f;
  std::int32_t Count = 0;
  std::int32_t NbElements = 0;
  std::int32_t VertexValue = 0;
};
