// The compatibility of a specification with one of its partitions, one value per partition in
// the order of the specification's partitions. The partitions also read 2 as "active on the partition",
// 3 as "superseded" and 5 as "in force without being the active spec".
#pragma once

enum VyrQelStSpecCompatibility : int
{
  VyrQelStSpecNotExamined = 0,
  VyrQelStSpecConflict = 1,
  VyrQelStSpecAlone = 2,
  VyrQelStSpecMerged = 3,
  VyrQelStSpecDeferred = 5,
};
