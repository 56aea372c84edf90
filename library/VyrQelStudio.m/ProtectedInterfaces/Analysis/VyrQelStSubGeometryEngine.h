// Measures the sub-geometries (strips) of a studio's mesh against four criteria (length ratio,
// minimum width, maximum height, distortion), counts them by shape, groups the good ones into sets
// and reports them, also as the "MESH_STRIPS" statistics rows.
#pragma once

#include "VyrQelList.h"
#include "VyrResult.h"
#include "VyrString.h"

#include <cstdint>
#include <vector>

// Rates a studio's strips and keeps the outcome as tables, counters and sets inside one object.
// Compute is the public entry for the measuring, private helpers build the tables, rate single
// strips and form the sets, and the other public methods hand out or report what is stored.
// Results live in members rather than in return values, so they last no longer than the engine.
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelStListOfPartitions;
class VyrQelStSubGeometry;
struct VyrQelStSubGeometrySet;

class VyrQelStSubGeometryEngine
{
public:
  struct Criterion
  {
    VyrString _Name;
    double _Threshold = 0.0;
    double _Bound = 0.0;
    std::int32_t _Active = 0;
  };

  struct CriterionStats
  {
    // A borrowed pointer: if it refers to an entry of _Criteria, growing that vector can move the
    // entry and leave this one dangling.
    const Criterion* _Criterion = nullptr;
    double _Worst = 0.0;
    double _Mean = 0.0;
    std::int32_t _NbBad = 0;
    std::int32_t _NbGood = 0;
    std::int32_t _NbRated = 0;
  };

  struct Shape
  {
    VyrString _Name;
    std::int32_t _Type = 0;
    std::int32_t _Analysed = 0;
  };

  struct ShapeCount
  {
    const Shape* _Shape = nullptr;
    std::int32_t _Count = 0;
  };

  // Sizes _Values and _Failures, so a criterion index runs from 0 to 3.
  static constexpr int kNbCriteria = 4;
  static constexpr int kNbShapes = 4;

  explicit VyrQelStSubGeometryEngine(VyrIQelStudio* studio);
  virtual ~VyrQelStSubGeometryEngine();
  VyrQelStSubGeometryEngine(const VyrQelStSubGeometryEngine&) = delete;
  VyrQelStSubGeometryEngine& operator=(const VyrQelStSubGeometryEngine&) = delete;

  HRESULT Compute(std::int32_t mode);
  VyrQelStSubGeometrySet* GetSubGeometrySet(int index) const;
  HRESULT Dump();
  void WriteStats();

private:
  HRESULT BuildShapes();
  HRESULT BuildCriteria();
  HRESULT ComputeQuality(VyrQelStSubGeometry* subGeometry);
  // Yields three of the four criterion values; ComputeAngleCriteria yields the fourth, so 3 + 1
  // matches kNbCriteria.
  HRESULT ComputeLengthCriteria(VyrIQelStPartition* first, VyrIQelStPartition* third, double& lengthRatio,
                                double& minWidth, double& maxHeight);
  HRESULT ComputeAngleCriteria(VyrIQelStPartition* first, VyrIQelStPartition* third, double& distortion);
  HRESULT ComputeSubGeometrySet();
  void FreeSets();

  double _Values[kNbCriteria] = {};
  double _MeshSize = 0.0;
  const double* _Corners[4] = {nullptr, nullptr, nullptr, nullptr};
  std::int32_t _Failures[kNbCriteria] = {};
  VyrQelStListOfPartitions* _Partitions = nullptr;  // owned
  VyrIQelStudio* _Studio = nullptr;
  std::int32_t _NbBad = 0;
  std::int32_t _NbGood = 0;
  std::int32_t _NbRated = 0;
  std::vector<CriterionStats> _CriterionStats;
  std::vector<Criterion> _Criteria;
  std::vector<Shape> _Shapes;
  std::vector<ShapeCount> _ShapeCounts;
  VyrQelList<VyrQelStSubGeometry> _Good;
  VyrQelList<VyrQelStSubGeometrySet> _Sets;
  // A vector of raw pointers deletes nothing on clear, so each record needs its own delete first.
  std::vector<VyrQelStSubGeometrySet*> _SetRecords;  // owned
  std::int32_t _NbCriteria = 0;
  std::int32_t _NbShapes = 0;
  std::int32_t _NbSetRecords = 0;
};
