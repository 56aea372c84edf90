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

private:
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
