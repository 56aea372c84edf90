// One closed loop of the front: a ring of front edges with the boundary-layer data of the loop.
#pragma once

#include "VyrResult.h"

#include <cstdint>

class VyrQelF2DFrontEdge;

enum class VyrQelF2DFrontCompFlag : std::uint32_t {
  ImposedElements = 0x1,  // elements imposed around holes are still to be placed on this loop
};

class VyrQelF2DFrontComp
{
public:
  explicit VyrQelF2DFrontComp(std::int32_t identifier);
  virtual ~VyrQelF2DFrontComp();

  // Minimum, maximum and mean edge length of the loop; E_FAIL without edge.
  HRESULT GetEdgeLengthStats(double& minimum, double& maximum, double& mean) const;
  bool Has(VyrQelF2DFrontCompFlag flag) const { return (Flags & static_cast<std::uint32_t>(flag)) != 0; }

  VyrQelF2DFrontEdge* FirstEdge = nullptr;
  VyrQelF2DFrontComp* Previous = nullptr;
  VyrQelF2DFrontComp* Next = nullptr;
  float LayerSizes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  std::int32_t LayerCount = 0;
  std::int32_t Identifier = 0;
  std::int32_t EdgeCount = 0;
  std::uint32_t Flags = 0;
  // Edges of the ring in the front's counted priority group (`VyrQelF2DFront::CountedGroup`).
  std::int32_t CountedGroupEdges = 0;
};
