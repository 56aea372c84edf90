// A node of a pattern partition: a studio node with the (u, v) parameters that the pattern gives it,
// and a tag that marks the nodes a pattern must not remove (1: it stands for a node of the source
// partition, or the pattern fixed it; 0: made inside the pattern). It comes from the studio node
// pool, like any studio node.
#pragma once

#include "VyrQelStNode.h"

class VyrQelPatStNode : public VyrQelStNode
{
public:
  explicit VyrQelPatStNode(VyrQelExtIStPartition* partition) : VyrQelStNode(partition) {}
  ~VyrQelPatStNode() override;

  double U = 0.0;
  double V = 0.0;
  int Tag = 0;
};
