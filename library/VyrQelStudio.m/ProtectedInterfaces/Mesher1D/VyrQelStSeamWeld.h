// The node distribution of the edge partitions of a seam weld: the weld's edges are ordered into
// wires, nodes are placed by the weld's seed, moved onto the abscissas that crossings and overlaps
// with other welds impose, matched in number on partitions shared by several welds and on the nodes
// of nearby edges, then created in the studio.
#pragma once

#include "VyrQelHashPTab.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSeedData.h"
#include "VyrQelTopSeamWeld.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

#include <vector>

class VyrBaseUnknown;
class VyrQelArrayOfPtr;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelPointOnSupport;
class VyrQelStListOfObjects;
class VyrQelTessCurve;

class VyrQelStSeamWeld
{
public:
  VyrQelStSeamWeld();
  virtual ~VyrQelStSeamWeld();
  VyrQelStSeamWeld(const VyrQelStSeamWeld&) = delete;
  VyrQelStSeamWeld& operator=(const VyrQelStSeamWeld&) = delete;

  // `spec` must be a local specification (E_INVALIDARG for null, E_FAIL otherwise).
  HRESULT SetSupport(VyrBaseUnknown* spec, const VyrQelStListOfPartitions& partitions);
  HRESULT ComputePartitions(VyrBaseUnknown* spec, VyrQelStListOfPartitions& partitions,
                            VyrRawCollint& orientations, int& wireCount, int*& wireStarts);
  HRESULT ComputePartitions(VyrBaseUnknown* spec, VyrQelStListOfPartitions& partitions);
  HRESULT ComputeDistribution(VyrBaseUnknown* spec);
  HRESULT Execute(VyrBaseUnknown* spec, int exportable);
  // The partition's inner node parameters, or null.
  const double* GetAbscissas(VyrIQelStPartition* partition) const;
  VyrQelPointOnSupport* const* GetPoints(VyrIQelStPartition* partition) const;
  int GetNbEdges(VyrIQelStPartition* partition) const;
  HRESULT GetNumberOfProximityNodes(const VyrQelStListOfPartitions& partitions, int& count,
                                    VyrRawCollint* counts, VyrQelStListOfObjects* nodes) const;
  HRESULT GetDuplicatedPartitions(VyrQelStListOfPartitions& partitions) const;
  HRESULT CheckMeshCompatibility(int& compatible) const;
  HRESULT Reset();
  HRESULT UpdateSeed(const VyrQelStSeedData& seed);

  // The seam-weld specifications of the mesh part that carries `spec`, not referenced; S_FALSE when
  // the part has no local specification.
  static HRESULT GetAllSpecs(VyrBaseUnknown* spec, VyrQelArrayOfPtr& specs);
  // The seed of a seam-weld specification: its division and its imposed distributions. E_FAIL for
  // a negative size or number of elements.
  static HRESULT InitializeSeed(VyrBaseUnknown* spec, VyrQelStSeedData& seed);

private:
  friend struct VyrTestSeamWeldAccess;  // the tests of the nodes moved onto imposed abscissas

  // The node state of one wire while it is distributed.
  struct WireNodes;
  class ImposedAbscissas;  // the steps of ComputeImposedAbscissas, over the state they share

  HRESULT OrderPartitionsByContinuity();
  HRESULT GetMaxNumberOfNodes(int& count);
  // Doubles the room of the node parameters and points, keeping the first `used` entries.
  HRESULT GrowDistribution(int used);
  HRESULT ComputePoints(const VyrQelStListOfPartitions& partitions, const VyrRawCollint& orientations,
                        int* offsets, double* parameters, VyrQelPointOnSupport** points);
  // Node distribution, projection and matching of one wire, up to the split into partitions.
  HRESULT ComputePointsLocation(const VyrQelStListOfPartitions& partitions, const VyrRawCollint& orientations,
                                WireNodes& wire);
  HRESULT GetNumWire(VyrQelArrayOfPtr* partitions, int& wire);
  bool IsComparable(int wireA, int wireB);
  HRESULT BuildSupport(const VyrQelStListOfPartitions& partitions, const VyrRawCollint* orientations,
                       VyrQelTessCurve*& curve, VyrQelStListOfPartitions& vertices, double*& lengths,
                       int& closure);
  // Whether the seed imposes a distribution on one of the wire's partitions.
  bool HasImposedDistribution(const VyrQelStListOfPartitions& partitions) const;
  bool HasOwnImposedDistribution(VyrIQelStPartition* partition) const;
  // Empties the maps of imposed abscissas and of their kinds, the lists they hold deleted.
  static void ClearImposedAbscissas(VyrQelMapPtrToPtr& abscissaMap, VyrQelMapPtrToPtr& kindMap);
  HRESULT ComputeImposedAbscissas(VyrBaseUnknown* spec, VyrQelMapPtrToPtr& abscissaMap,
                                  VyrQelMapPtrToPtr& kindMap);
  HRESULT AddImposedAbscissas(double abscissa, VyrIQelStPartition* wireKey, VyrQelMapPtrToPtr& abscissaMap,
                              VyrQelMapPtrToPtr& kindMap);
  HRESULT BuildListOf0DPartitions(const VyrQelStListOfPartitions& partitions,
                                  VyrQelStListOfPartitions& vertices);
  HRESULT UpdateWithImposedAbscissas(const VyrQelStListOfPartitions& partitions, VyrQelTessCurve* curve,
                                     int n, double* abscissas);
  HRESULT GetDuplicatedPartitions(VyrQelArrayOfPtr& specs, VyrQelHashPTab& duplicated,
                                  VyrQelStListOfPartitions& runPartitions, int& runCount, int*& runStarts,
                                  VyrBaseUnknown**& runSpecs, int*& runWires);
  HRESULT ComputeImposedNumberOfEdges(VyrBaseUnknown* spec, VyrQelMapPtrToInt& edgeMap);
  HRESULT GetComputedNumberOfEdges(const VyrQelStListOfPartitions& partitions,
                                   const VyrRawCollint& orientations, VyrRawCollint& edges);
  HRESULT ComputeNumberOfEdges(const int* locations, int n, int closure, VyrRawCollint& edges);
  HRESULT UpdateWithImposedNumberOfEdges(const VyrQelStListOfPartitions& partitions, int& n, int& capacity,
                                         int closure, const double* vertexAbscissas, std::vector<double>& abscissas,
                                         std::vector<int>& locations, VyrRawCollint& fixed);
  HRESULT MoveNode(int vertex, int m, int direction, int n, const double* vertexAbscissas, double* abscissas,
                   int* locations);
  HRESULT MoveNodeLocation(int vertex, int m, int n, const double* vertexAbscissas, double* abscissas,
                           int* locations);
  HRESULT InsertNode(int partition, int m, int& n, int& capacity, const double* vertexAbscissas,
                     std::vector<double>& abscissas, std::vector<int>& locations, VyrRawCollint& fixed);
  HRESULT RemoveNode(int partition, int m, int& n, const double* vertexAbscissas, double* abscissas,
                     int* locations, VyrRawCollint& fixed);
  HRESULT UpdateWithImposedProximityNodes(const VyrQelStListOfPartitions& partitions,
                                          const VyrRawCollint& orientations, VyrQelTessCurve* curve,
                                          int closure, int& n, double size, const double* vertexAbscissas,
                                          std::vector<double>& abscissas, VyrRawCollint& fixedNodes,
                                          VyrRawCollint& proximityNodes);

  VyrQelStListOfPartitions _partitions;
  VyrQelStListOfPartitions _junctions;
  VyrQelMapPtrToPtr _imposedAbscissas;
  VyrQelMapPtrToPtr _imposedKinds;
  VyrQelMapPtrToInt _imposedEdges;
  VyrQelMapPtrToPtr _vertexPositions;
  VyrRawCollint _orientations;
  VyrQelHashPTab _duplicated;
  VyrQelTopSeamWeld _topSeamWeld;
  int* _wireStarts = nullptr;
  int _wireCount = 0;
  int* _offsets = nullptr;
  double* _parameters = nullptr;
  VyrQelPointOnSupport** _nodePoints = nullptr;
  VyrIQelStudio* _studio = nullptr;
  int _computed = 0;
  int _capacity = 0;  // entries of _parameters and _nodePoints
  bool _outOfRoom = false;  // the last wire distributed did not fit in them
  VyrQelStSeedData _seed;
};
