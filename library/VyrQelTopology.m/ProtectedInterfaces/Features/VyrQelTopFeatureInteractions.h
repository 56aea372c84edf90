// Keeps a band around reference wires free of stray topology: the rows of quadrangles along a
// seam-weld line, or the washer layers around a hole, need room that the edges running close to the
// wire (the side edges of fillets, typically) would cut through. The solver finds those edges,
// plans new vertices on the band border, cuts away the parts inside the band and joins the cuts
// with paths along its border; then it inactivates the reference-wire vertices not needed as corners.
//
// The band's radius is the sum of the layer heights plus a tolerance: 0.7 of the distance given to
// Initialize, 0.63 of the mesh size without one. Made on the algorithm layer, initialised once with
// the reference wires and the layer heights, optionally given wires to modify (then exactly one
// reference wire), run once, destroyed. The caller keeps and deletes the reference wires and the
// weld; every edit goes through the topology modifier.
#pragma once

#include "VyrMathVector.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrResult.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class VyrQelListOfTopologicalObject;
class VyrQelStSeedData;
class VyrQelTessCurve;
class VyrQelTessCurveInt;
class VyrQelTopEdge;
class VyrQelTopManagerAlgorithms;
class VyrQelTopSeamWeld;
class VyrQelTopVertex;
class VyrQelTopWire;

// A planned vertex position or an edge request (cut or removal) of the current reference wire.
struct VyrQelTopInteractionPosition
{
  enum Kind : int
  {
    Cut = 1,
    Removal = 2,
    Offset = 3,
    Orthogonal = 4,
    DeviationOne = 5,
    DeviationTwo = 6,
  };
  double abscissa = 0.0;               // along the wire the position was computed on
  VyrQelTopEdge* edge = nullptr;       // as ancestor edge once planned; null inside a face
  VyrQelTopVertex* vertex = nullptr;   // a vertex already made for the same place
  double edgeAbscissa = -1.0;          // on the edge; signed in a removal request
  VyrMathVector point;
  int kind = Offset;
  int inside = 0;                      // the stretch to the next position of its group is in the band
};

// What the proximity step learnt about one nearby edge of the current reference wire.
struct VyrQelTopEdgeProximity
{
  enum Status : unsigned
  {
    Grazing = 0x1,
    InsideSide = 0x2,
    OutsideSide = 0x4,
    Transverse = 0x8,
    SameDirection = 0x10,
    Treated = 0x20,
    BeyondEnds = 0x40,
  };
  VyrQelTopEdgeProximity();
  ~VyrQelTopEdgeProximity();
  VyrQelTopEdgeProximity(const VyrQelTopEdgeProximity&) = delete;
  VyrQelTopEdgeProximity& operator=(const VyrQelTopEdgeProximity&) = delete;
  std::unique_ptr<VyrQelTessCurveInt> confusions;  // reference curve first, the edge second
  std::unique_ptr<VyrQelTessCurveInt> crossings;   // where the edge crosses the band border
  unsigned status = 0;
  bool Has(Status bit) const { return (status & bit) != 0; }
};

class VyrQelTopFeatureInteractions
{
public:
  explicit VyrQelTopFeatureInteractions(VyrQelTopManagerAlgorithms* algorithms);
  virtual ~VyrQelTopFeatureInteractions();
  VyrQelTopFeatureInteractions(const VyrQelTopFeatureInteractions&) = delete;
  VyrQelTopFeatureInteractions& operator=(const VyrQelTopFeatureInteractions&) = delete;

  // E_INVALIDARG for no wire, fewer than one layer, no heights or a negative height; E_UNEXPECTED
  // without the topology's mesh specifications. weld and seed may be null (a hole); distance is the
  // reach beyond the layers, and a negative one stands for none (the band tolerance then comes from
  // the mesh size and the reach is the layers alone).
  HRESULT Initialize(const VyrQelArrayOfPtr& wires, int count, const double* heights, VyrQelTopSeamWeld* weld,
                     VyrQelStSeedData* seed, double distance);
  // Wires to modify that the caller groups itself, appended between Initialize and Run; the solver
  // takes them over and deletes them.
  VyrQelArrayOfPtr& GetFurtherWires() { return _GivenWires; }
  // S_FALSE without reference wire, E_UNEXPECTED when not initialised.
  HRESULT Run();
  // The number of topology edits the run attempted.
  int GetNumberOfInteractions() const { return _Interactions; }

  // The records of the planning, under their short names.
  using Position = VyrQelTopInteractionPosition;
  using Proximity = VyrQelTopEdgeProximity;

  // The proximity records by edge, in the order they were made.
  class ProximityMap
  {
  public:
    Proximity* Find(const VyrQelTopEdge* edge) const;
    Proximity* Add(VyrQelTopEdge* edge);
    std::vector<std::pair<VyrQelTopEdge*, std::unique_ptr<Proximity>>>& Entries() { return _Entries; }

  private:
    std::vector<std::pair<VyrQelTopEdge*, std::unique_ptr<Proximity>>> _Entries;
    std::unordered_map<const VyrQelTopEdge*, std::size_t> _Index;
  };

  using WireSet = std::unordered_set<const VyrQelTopVertex*>;

private:
  // The analysis of one reference wire.
  HRESULT ComputeTransverseEdges(const std::vector<VyrQelTopWire*>& wires);
  bool IsTransverse(const VyrQelTopEdge* edge) const { return _Transverse.count(edge) != 0; }
  HRESULT ComputeNearbyEdges(VyrQelTopWire* wire, std::vector<VyrQelTopEdge*>& edges);
  HRESULT ComputeProximities(VyrQelTessCurve* reference, const std::vector<VyrQelTopEdge*>& edges,
                             ProximityMap& map);
  // The abscissa intervals of wire (along it) inside the band, and the side of the reference curve
  // it lies on (+1, -1, or 0 when unknown).
  HRESULT ComputeWireIntervals(VyrQelTessCurve* reference, VyrQelTopWire* wire, ProximityMap& map,
                               std::vector<double>& starts, std::vector<double>& ends, int& side);

  // Planning for one reference wire.
  HRESULT ComputeModifications(VyrQelTopWire* wire, const std::vector<VyrQelTopEdge*>& nearby,
                               const WireSet& vertices);
  HRESULT ComputeWiresToModify(VyrQelTopWire* wire, VyrQelTessCurve* reference,
                               const std::vector<VyrQelTopEdge*>& nearby, ProximityMap& map,
                               const WireSet& vertices, std::vector<VyrQelTopWire*>& toModify);
  HRESULT ComputeOffsetPositions(VyrQelTessCurve* reference, const std::vector<VyrQelTopWire*>& toModify,
                                 ProximityMap& map);
  HRESULT UpdateConfusions(VyrQelTessCurve* reference, VyrQelTopWire* wire, ProximityMap& map);
  HRESULT PropagateBand(VyrQelTessCurve* reference, VyrQelTopWire* wire, ProximityMap& map);
  HRESULT ComputeEdgeRequests(VyrQelTopWire* wire, ProximityMap& map);

  // The topology edits for one reference wire, and the final vertex inactivation.
  HRESULT ExecuteTopologyModification(VyrQelTopWire* wire);
  struct Reconnection;
  HRESULT ReconnectedVertices(VyrQelTopWire* wire, VyrQelTessCurve* curve,
                              const std::vector<VyrQelTopVertex*>& candidates, double angle, double meshSize,
                              double height);
  HRESULT InactivateVertices();

  double MeshSize() const;
  // The band radius R and the reach D.
  double BandRadius() const { return _Height + _Tolerance; }
  double Reach() const { return _Height + _Distance; }

  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
  double _Height = 0.0;     // the sum of the layer heights
  double _Distance = 0.0;   // the reach beyond the layers
  double _Tolerance = 0.0;  // the band tolerance
  VyrQelTopSeamWeld* _Weld = nullptr;
  VyrQelStSeedData* _Seed = nullptr;
  std::vector<double> _Heights;
  int _Interactions = 0;
  std::vector<VyrQelTopWire*> _Wires;
  VyrQelArrayOfPtr _GivenWires;
  std::vector<Position> _Requests;
  std::vector<int> _GroupSizes;
  std::vector<int> _GroupDirections;
  std::vector<Position> _Positions;
  std::unordered_set<const VyrQelTopEdge*> _Transverse;
  std::vector<std::pair<VyrQelTopVertex*, VyrQelTopWire*>> _WireVertices;
  std::unordered_set<const VyrQelTopVertex*> _WireVertexSet;
  std::unordered_map<const VyrQelTopVertex*, double> _VertexAbscissas;
};
