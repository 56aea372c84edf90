// What the grouping's samplers have already asked the topology while it stays unchanged: the point
// and normal of an edge use at an abscissa, the oriented angle between two edge uses and the angles
// at the internal vertices of a use's edge. The
// simulations of the optimiser sample the same boundaries again and again between two edits.
//
// Entries name edge uses by address and by their edge's tag, so that a use created at a freed
// address on a new edge is not taken for the one that lived there. The owner turns the cache on only while no edit can happen
// unnoticed, and clears it before each edit (Clear): entries do not follow the topology.
#pragma once

#include "VyrResult.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class VyrQelMapOfTopologicalObject;
class VyrQelTopEdgeUse;
class VyrQelTopologicalObject;

class VyrQelTopGroupingSampleCache
{
public:
  bool IsEnabled() const { return _Enabled; }
  // Turning the cache on or off empties it.
  void Enable(bool on);
  void Clear();
  std::size_t Size() const { return _Samples.size() + _Angles.size() + _Corners.size(); }

  // The point of use's edge at abscissa (already clamped to its curve) and the use's normal there,
  // as VyrQelTopGroupingSamples::AddSample places them; computed once while the cache is on.
  HRESULT Sample(VyrQelTopEdgeUse* use, double abscissa, double point[3], double normal[3]);
  // use->GetOriented3DAngle(next, sameContour, step, mode), kept while the cache is on once found;
  // no angle (a negative one) is asked for again each time.
  double Oriented3DAngle(VyrQelTopEdgeUse* use, VyrQelTopEdgeUse* next, unsigned char sameContour, double step,
                         unsigned char mode);
  // VyrQelTopGrouping::GetCornerAnglesAtInternalVertices(use, angles, tolerance, flag): the angles it
  // records, in its order, worked out once while the cache is on; a call that fails is made again.
  HRESULT CornerAnglesAtInternalVertices(VyrQelTopEdgeUse* use, VyrQelMapOfTopologicalObject& angles,
                                         double tolerance, unsigned char flag);

private:
  struct SampleKey
  {
    const VyrQelTopEdgeUse* use;
    std::uint32_t edgeTag;
    std::uint64_t abscissa;  // the bits of the double
    bool operator==(const SampleKey&) const = default;
  };
  struct AngleKey
  {
    const VyrQelTopEdgeUse* use;
    const VyrQelTopEdgeUse* next;
    std::uint32_t edgeTag;
    std::uint32_t nextEdgeTag;
    std::uint64_t step;
    unsigned char sameContour;
    unsigned char mode;
    bool operator==(const AngleKey&) const = default;
  };
  struct CornerKey
  {
    const VyrQelTopEdgeUse* use;
    std::uint32_t edgeTag;
    std::uint64_t tolerance;
    unsigned char flag;
    bool operator==(const CornerKey&) const = default;
  };
  struct Hash
  {
    std::size_t operator()(const SampleKey& key) const;
    std::size_t operator()(const AngleKey& key) const;
    std::size_t operator()(const CornerKey& key) const;
  };
  struct CornerValue
  {
    HRESULT result;
    std::vector<std::pair<const VyrQelTopologicalObject*, double>> angles;
  };
  struct SampleValue
  {
    double point[3];
    double normal[3];
  };

  bool _Enabled = false;
  std::unordered_map<SampleKey, SampleValue, Hash> _Samples;
  std::unordered_map<AngleKey, double, Hash> _Angles;
  std::unordered_map<CornerKey, CornerValue, Hash> _Corners;
};
