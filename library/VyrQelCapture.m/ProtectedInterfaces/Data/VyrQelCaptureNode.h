// A node of a capture data's work studio: it stands at a mesh node (its reference) and knows its
// abscissa along the chain and on its curve, its distance to the chain, its curve (-1 = none) and
// the chain vertex it is attached to (0 = none).
#pragma once

#include "VyrQelStNode.h"

class VyrQelNode;

class VyrQelCaptureNode : public VyrQelStNode
{
public:
  explicit VyrQelCaptureNode(VyrQelExtIStPartition* partition);
  ~VyrQelCaptureNode() override;

  VyrQelNode* GetMeshNode() const { return static_cast<VyrQelNode*>(GetExported()); }

  double Abscissa = 0.0;
  double LocalAbscissa = 0.0;
  double Distance = 0.0;
  int Curve = -1;
  int Vertex = 0;
};
