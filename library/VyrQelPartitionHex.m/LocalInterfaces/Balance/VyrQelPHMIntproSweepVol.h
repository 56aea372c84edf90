// The sweep data of the interval model for one sweep technique: the loops of partitions along the
// sweep, one per active contour of the target, and the source domains that can be map-meshed.
#pragma once

#include <memory>
#include <vector>

#include "VyrQelArrayOfPtr.h"
#include "VyrResult.h"

class VyrIQelStPartition;
class VyrQelMsbSweepVol;
class VyrQelPHMIntproSourceDomain;
class VyrQelPHMIntproSweepLoop;
class VyrQelTopDomain;
class VyrQelTopEdgeUse;
class VyrQelTopVertex;

class VyrQelPHMIntproSweepVol
{
public:
  // With `relaxedSources`, source corners down to 7 degrees and three-corner sources are accepted.
  VyrQelPHMIntproSweepVol(VyrQelMsbSweepVol* technique, double size, bool relaxedSources);
  virtual ~VyrQelPHMIntproSweepVol();

  VyrQelPHMIntproSweepVol(const VyrQelPHMIntproSweepVol&) = delete;
  VyrQelPHMIntproSweepVol& operator=(const VyrQelPHMIntproSweepVol&) = delete;

  bool IsValid() const { return _Valid != 0; }
  // The studio partition of source record `record`; null for a missing entry or an index outside.
  VyrIQelStPartition* GetSourceDomainPartition(int record) const;
  HRESULT HasSharpSourceCorner(bool& sharp) const;
  // The first loop holding exactly one partition; 0 when none, with one loop, or all loops single.
  int GetReferenceLoop() const;

  VyrQelMsbSweepVol* GetTechnique() const { return _Technique; }
  int GetNumberOfLoops() const { return _LoopCount; }
  VyrQelPHMIntproSweepLoop* GetLoop(int loop) const;
  bool AllLoopsSingle() const { return _AllLoopsSingle != 0; }
  const VyrQelArrayOfPtr& GetSourceRecords() const { return _SourceRecords; }
  int GetNumberOfRingRecords() const { return _RingRecords; }

  // The shape tests of a source domain. A mappable domain yields its side count, the edge count of
  // each side, up to kMaxSideEdges edge uses per side and, for one loop, its four corner vertices.
  static constexpr int kMaxSideEdges = 7;
  struct MappableSides
  {
    int sideCount = 0;
    int edgeCounts[4] = {0, 0, 0, 0};
    VyrQelTopEdgeUse* edgeUses[4][kMaxSideEdges] = {};
    double lengths[4] = {0.0, 0.0, 0.0, 0.0};
    VyrQelTopVertex* corners[4] = {nullptr, nullptr, nullptr, nullptr};
  };
  bool IsMappableSingleLoopDomain(VyrQelTopDomain* domain, MappableSides& sides) const;
  bool IsMappableRingDomain(VyrQelTopDomain* domain, MappableSides& sides) const;
  // Positive and negative turning (radians) of a chain of edge uses.
  static HRESULT ComputeTurning(int count, VyrQelTopEdgeUse* const* uses, bool closed, double& positive,
                                double& negative);
  // The point at half of `length` along a chain of edge uses.
  static HRESULT GetLoopMidPoint(int count, VyrQelTopEdgeUse* const* uses, double length, double point[3]);
  // A three-corner loop gets its fourth corner at the inner vertex that deviates most from straight:
  // `angles[i]` is the oriented angle (degrees) at the end of use i, `corner[i]` marks the corners.
  // False, with `corner` unchanged, when no inner vertex deviates by more than 7 degrees.
  static bool SplitSideAtSharpestVertex(const std::vector<double>& angles, std::vector<bool>& corner);

private:
  HRESULT CollectSourceDomains();
  HRESULT CollectPartitions(VyrQelPHMIntproSweepLoop& loop);

  unsigned char _Valid = 0;
  unsigned char _RelaxedSources = 0;
  double _Size = 0.0;
  int _LoopCount = 0;
  unsigned char _AllLoopsSingle = 0;
  std::vector<std::unique_ptr<VyrQelPHMIntproSweepLoop>> _Loops;
  VyrQelMsbSweepVol* _Technique = nullptr;  // not owned
  VyrQelArrayOfPtr _SourceRecords;          // owns its VyrQelPHMIntproSourceDomain entries
  int _RingRecords = 0;                     // source records with two loops
};
