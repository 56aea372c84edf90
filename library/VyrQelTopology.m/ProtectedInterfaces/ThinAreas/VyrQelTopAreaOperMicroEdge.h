// The operator that removes micro edges, active external edges that are short or small against the
// minimum size, one at a time. For each candidate it recognises the configuration of the topology
// around the edge (degrees of its ends, angles, neighbouring edges) and makes the matching edit:
// inactivates a vertex, the edge or a neighbouring edge, shifts an end along a neighbouring edge,
// or collapses the edge. One operator lives for one pass: Init once, then Reset and Execute for
// each edge the pass pops, sorted by GetMetric. Each pair of end vertices is tried at most 11
// times.
//
// The file also offers services that work without an operator: the micro-edge test, the H
// configuration that the topology layer removes when it suppresses small edges, and the count of
// the micro edges left.
#pragma once

#include "VyrQelMapBPtrToInt.h"
#include "VyrQelTopSimplificationOperator.h"
#include "VyrResult.h"

#include <cstdint>

class VyrQelHashPTab;
class VyrQelListOfTopologicalObject;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopManagerAlgorithms;
class VyrQelTopVertex;
class VyrQelTopologicalObject;

class VyrQelTopAreaOperMicroEdge : public VyrQelTopSimplificationOperator
{
public:
  // Option bits of Init: the edge itself may not be inactivated; the collapse of an edge between
  // junctions gives way to the search of edges to cut at both its ends.
  static constexpr std::uint32_t kNoEdgeInactivation = 0x1;
  static constexpr std::uint32_t kCutAtJunctions = 0x2;

  VyrQelTopAreaOperMicroEdge();
  ~VyrQelTopAreaOperMicroEdge() override;

  using VyrQelTopSimplificationOperator::Init;
  // The base's Init with the excluded domains (may be null), then the options and the limit angle
  // (radians); a fresh attempt map and counters.
  HRESULT Init(VyrQelTopManagerAlgorithms* algorithms, VyrQelHashPTab* excludedDomains, double limitAngle,
               std::uint32_t options);
  // Binds edge; E_FAIL for a null object, one that is not an edge, or an edge whose vertex pair was
  // attempted more than 10 times.
  HRESULT Reset(VyrQelTopologicalObject* object, VyrQelListOfTopologicalObject* impacted) override;
  // The length of a micro edge, -1 for any other object or an edge between two excluded domains.
  HRESULT GetMetric(VyrQelTopologicalObject* object, double& metric) override;
  // Treats the bound edge: E_UNEXPECTED without one, E_FAIL when it lost its manager or a vertex,
  // S_OK when no configuration applies.
  HRESULT Execute() override;
  VyrQelTopologicalObject* GetCurrentObject() const override;

  int GetExecutedCount() const { return static_cast<int>(_Executed); }
  int GetSucceededCount() const { return static_cast<int>(_Succeeded); }
  int GetCollapsedCount() const { return static_cast<int>(_Collapsed); }
  std::uint32_t GetEdgeOptions() const { return _EdgeOptions; }

  // The configuration of the topology around the bound edge, as a word of the edits to make (0:
  // none); sets the linked and second edges.
  std::uint32_t DetectConfiguration();
  // Makes the edits of a configuration; stops at the first failure.
  HRESULT ExecuteConfiguration(std::uint32_t configuration);

  // Whether edge is a micro edge for threshold t and size limit s: active and external, and shorter
  // than t, or no longer than 2 s with its ends or its shape within t.
  static bool IsMicroEdge(VyrQelTopEdge* edge, double threshold, double sizeLimit);
  // 1 when edge is the middle edge of an H: a double edge no longer than lengthLimit whose ends both
  // join three edges, the two others continuing each other at more than 170 degrees, and whose
  // faces meet at 80 degrees or less. It edits nothing; scratch is emptied and left filled.
  static unsigned char InactivateHConfigEdge(VyrQelTopEdge* edge, double lengthLimit,
                                             VyrQelListOfTopologicalObject& scratch);
  // The number of active external edges no longer than the minimum size, or -1 without topology or
  // specifications; label, when given, names the statistics columns; trace prints each one.
  static int WriteMicroEdgeStats(VyrQelTopManagerAlgorithms* algorithms, const char* label, int trace);

private:
  // The recognition's cases and searches; s is +1 when va, the end of lower degree, is the edge's
  // first vertex.
  bool IsClosedTopology() const;
  bool IsExcluded(VyrQelTopEdge* edge) const;
  std::uint32_t EdgeTest() const;
  std::uint32_t DetectJunctionCase(VyrQelTopVertex* va, VyrQelTopVertex* vb, int s, int da, int db);
  std::uint32_t DetectJunctionConfiguration(VyrQelTopVertex* va, VyrQelTopVertex* vb, int s);
  std::uint32_t CutAtJunctions(VyrQelTopVertex* va, VyrQelTopVertex* vb, int s);
  std::uint32_t DetectChainConfiguration(VyrQelTopVertex* va, VyrQelTopVertex* vb, int s, std::uint32_t bitA);
  std::uint32_t ChainSearch(VyrQelTopVertex* va, VyrQelTopVertex* vb, VyrQelListOfTopologicalObject& edgesAtA, int s);
  HRESULT SearchEdgeToCutAtVertex(VyrQelTopVertex* vertex, double maxAngle, double tangency, VyrQelTopEdge*& edge);
  std::uint32_t ShiftCode(VyrQelTopEdge* edge, const char* name) const;
  std::uint32_t ChooseEdgeToCut(VyrQelTopVertex* va, VyrQelTopVertex* vb, VyrQelTopEdge* first, VyrQelTopEdge* second,
                                int s);
  std::uint32_t SearchEdgeInHoleContour(VyrQelTopVertex* va, VyrQelTopVertex* vb);
  std::uint32_t GetCollapseConfiguration();
  bool IsCollapseCandidate(VyrQelTopEdge* edge, double size);
  bool HasMatterReversal(VyrQelTopEdgeUse* previous, VyrQelTopEdgeUse* use, VyrQelTopEdgeUse* next);
  // Moves an end of the edge along the linked edge and splits the domain there.
  HRESULT Shift(std::uint32_t configuration, VyrQelTopVertex* start, VyrQelTopVertex* end, double length, bool closed);

  VyrQelHashPTab* ExcludedDomains() const { return static_cast<VyrQelHashPTab*>(_Context); }
  // The number of uses of edge whose domain is excluded.
  int CountExcludedUses(VyrQelTopEdge* edge) const;

  VyrQelMapBPtrToInt _Attempts;  // ordered pair of end vertices to the number of attempts
  double _LimitAngle = 0.0;      // radians
  VyrQelTopEdge* _Edge = nullptr;
  VyrQelTopEdge* _LinkedEdge = nullptr;
  VyrQelTopEdge* _SecondEdge = nullptr;
  std::uint32_t _Options = 0;
  std::uint32_t _EdgeOptions = 0;
  int _MaxAttempts = 0;
  std::uint32_t _Executed = 0;
  std::uint32_t _Succeeded = 0;
  std::uint32_t _Collapsed = 0;
};
