// The partitioning of the fillets of a topology: the cross wires of the fillets whose sizes the
// fillet rules ask for are marked as tangency cuts, which the edge inactivation refuses, so that the
// domain merges keep those fillets apart as domains of their own, cut where one rule's width range
// begins and ends. Lengths are model lengths.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrResult.h"

#include <array>
#include <memory>
#include <vector>

class VyrIQelTopology;
class VyrQelTopFillet;
class VyrQelTopManagerAlgorithms;
class VyrQelTopWire;

class VyrQelTopFilletPartitioning
{
public:
  VyrQelTopFilletPartitioning();
  VyrQelTopFilletPartitioning(const VyrQelTopFilletPartitioning&) = delete;
  VyrQelTopFilletPartitioning& operator=(const VyrQelTopFilletPartitioning&) = delete;
  virtual ~VyrQelTopFilletPartitioning();

  // Reads the fillet rules for the domains given, or for the whole topology without them: S_OK when
  // there is work for Compute, S_FALSE without rule set or fillet rule, E_FAIL when a service is
  // missing.
  HRESULT Initialize(VyrQelTopManagerAlgorithms* algorithms, const VyrQelListOfTopologicalObject* domains);
  // Marks the cross wires; S_OK, or E_FAIL when a service is missing.
  HRESULT Compute();

private:
  // Width and radius ranges of one rule.
  struct Range
  {
    double minWidth;
    double maxWidth;
    double minRadius;
    double maxRadius;
  };

  HRESULT LoadFilletRules(VyrIQelTopology* topology);
  bool IsFilletToPartition(VyrQelTopFillet* fillet);
  HRESULT GetFilletMainSides(VyrQelTopFillet* fillet, VyrQelTopWire*& first, VyrQelTopWire*& second);
  HRESULT FilterCutWires(VyrQelTopFillet* fillet, std::vector<VyrQelTopWire*>& run);
  HRESULT MeasureBetweenWires(VyrQelTopFillet* fillet, VyrQelTopWire* a, VyrQelTopWire* b, double& length,
                              double& radius);

  std::vector<Range> _Ranges;  // one a rule, in the order read
  VyrQelListOfTopologicalObject _Faces;
  double _MinSize = 0.0;
  double _TopologySize = 0.0;
  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
  VyrQelTopFillet* _CachedFillet = nullptr;
  std::array<std::unique_ptr<VyrQelTopWire>, 2> _CachedSides;
};
