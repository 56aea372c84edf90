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
  // The ranks of the ring's edges (their steps along `Next` from `FirstEdge`) let the walks of the
  // edges count far steps at once. Every change of the ring's links, edges or count stales them.
  void StaleRanks() { RankStamp = 0; }
  // Ranks the ring when its ranks are stale; false when the ring does not close after `EdgeCount`
  // edges of this loop, and then the walks step.
  bool RankEdges();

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
  // The stamp of the last ranking, which its edges hold; 0 when stale. Stamps are never reused.
  std::uint64_t RankStamp = 0;
};
