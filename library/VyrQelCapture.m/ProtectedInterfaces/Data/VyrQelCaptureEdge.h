// An edge of a capture data's work studio between two capture nodes, with what the capture
// criterion measured of it: the direction ratio (0 when its direction test failed), the distance
// of its middle to the chain, its curve (-1 until known) and its flags.
#pragma once

#include "VyrQelStEdge.h"

#include <cstdint>

enum class VyrQelCaptureEdgeFlag : std::uint16_t
{
  ChainOrder = 0x1,      // the node order of the edge is the chain order
  CrossesClosing = 0x2,  // the edge crosses the closing point of a closed chain
  Kept = 0x4,
};

class VyrQelEdge;

class VyrQelCaptureEdge : public VyrQelStEdge
{
public:
  explicit VyrQelCaptureEdge(VyrQelExtIStPartition* partition);
  ~VyrQelCaptureEdge() override;

  const char* IsA() const override;
  bool Has(VyrQelCaptureEdgeFlag flag) const { return (Flags & static_cast<std::uint16_t>(flag)) != 0; }

  double DirectionRatio = 0.0;
  double MiddleDistance = 0.0;
  int Curve = -1;
  std::uint16_t Flags = 0;
  VyrQelEdge* Record = nullptr;  // the element edge it stands for, owned by the capture data
};
