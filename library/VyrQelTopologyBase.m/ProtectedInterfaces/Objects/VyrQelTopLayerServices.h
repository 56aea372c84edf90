// What the data model asks of the topology built on it: the lens and point-outside tests of the
// domains, the curvature of CAD edges, the skins of projected curves, the operator manager that a
// topology manager owns and its stream numbers, the deletion and matching of its stream results,
// the recording of the current undo transaction, the cutting of closed wires, dummy edges made by
// the modifier and the nodal deviations of the rule set. The topology implements it
// and registers its implementation when it is loaded, so that the data model includes nothing of
// the module above it.
#pragma once

#include "VyrResult.h"

#include <cstdint>
#include <functional>

class VyrCrvParam;
class VyrEdge;
class VyrIQelTopology;
class VyrMathTransformation;
class VyrQel2DPointOnSupport;
class VyrQelListOfTopologicalObject;
class VyrQelMemento;
class VyrQelTessCurve;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopFace;
class VyrQelTopManager;
class VyrQelTopManagerAlgorithms;
class VyrQelTopOperStream;
class VyrQelTopOperatorManager;
class VyrQelTopVertex;
class VyrQelTopWire;
class VyrQelTopologicalObject;
class VyrQelTopologyMemento;
class VyrQelTopologyStreamResult;

class VyrQelTopLayerServices
{
public:
  virtual ~VyrQelTopLayerServices() = default;

  // The registered services; null until the topology is loaded.
  static VyrQelTopLayerServices* Get();
  // Makes services the registered ones; the caller keeps them alive for the process.
  static void Register(VyrQelTopLayerServices* services);

  // Domains and contours.
  virtual double GetLensMaxDistance(const VyrQelTessCurve* first, const VyrQelTessCurve* second, double size,
                                    double limit) = 0;
  virtual short IsPointOutsideNew(const VyrQelTopDomain* domain, const VyrQel2DPointOnSupport* point,
                                  const VyrQelTopEdgeUse* use, double abscissa, unsigned char check) = 0;

  // Edges.
  virtual HRESULT ComputeCurvature(VyrEdge* edge, const VyrMathTransformation* transformation,
                                   const VyrCrvParam& parameter, double& curvature, double* point) = 0;

  // Projected curves: calls visit with the boundary edges of the skin of faces, while that skin lives.
  using BoundaryVisit = std::function<void(VyrQelListOfTopologicalObject& boundary)>;
  virtual void VisitSkinBoundary(VyrQelTopManagerAlgorithms* algorithms,
                                 const VyrQelListOfTopologicalObject& faces, const BoundaryVisit& visit) = 0;

  // The operator manager: made for a topology manager when it is initialised, deleted when it is
  // removed; `CreateStreamNumber` gives 0 when no number could be made.
  virtual VyrQelTopOperatorManager* NewOperatorManager(VyrQelTopManager* manager) = 0;
  virtual void DeleteOperatorManager(VyrQelTopOperatorManager* operators) = 0;
  virtual std::uint32_t CreateStreamNumber(VyrQelTopOperatorManager* operators,
                                           VyrQelTopologicalObject* object) = 0;
  virtual void SetObjectFromStreamNumber(VyrQelTopOperatorManager* operators, std::uint32_t number,
                                         VyrQelTopologicalObject* object) = 0;

  // The stream results of a replayed topology, which its manager owns.
  virtual HRESULT UpdateStreamResultMap(VyrQelTopologyStreamResult* result) = 0;
  virtual void DeleteStreamResult(VyrQelTopologyStreamResult* result) = 0;

  // The undo transaction: the topology memento that memento is, or null.
  virtual VyrQelTopologyMemento* TopologyMementoOf(VyrQelMemento* memento) = 0;
  virtual HRESULT RegisterObjectCreation(VyrQelTopologyMemento* memento, VyrQelTopologicalObject* object) = 0;
  virtual HRESULT RegisterObjectModification(VyrQelTopologyMemento* memento, VyrQelTopologicalObject* object,
                                             std::int32_t status) = 0;
  virtual HRESULT RegisterObjectDeletion(VyrQelTopologyMemento* memento, VyrQelTopologicalObject* object,
                                         unsigned char& deleted) = 0;
  virtual HRESULT SaveDomainRegions(VyrQelTopologyMemento* memento, VyrQelTopDomain* domain) = 0;
  virtual HRESULT RegisterStream(VyrQelTopologyMemento* memento, VyrQelTopOperStream* preceding,
                                 VyrQelTopOperStream* record, std::uint32_t recordCount) = 0;
  virtual HRESULT RegisterStreamNumber(VyrQelTopologyMemento* memento, std::uint32_t number) = 0;

  // The manager services that work on wires and through the modifier, as those services declare them.
  virtual HRESULT DisAssembleWire(VyrQelTopManager* manager, VyrQelTopWire* wire,
                                  VyrQelListOfTopologicalObject* cuts, int direction,
                                  VyrQelTopVertex* vertices[2], VyrQelTopWire* pieces[2]) = 0;
  virtual VyrQelTopEdge* CreateDummyEdgeBetweenVertices(VyrQelTopVertex* first, VyrQelTopVertex* second,
                                                        VyrQelTopFace* face) = 0;

  // The largest nodal displacements from constraints, surfaces and boundaries that the rule set of
  // the topology asks for; -1 for each that no rule asks for.
  virtual void GetNodalDeviations(VyrIQelTopology* topology, double& fromConstraint, double& fromSurface,
                                  double& fromBoundary) = 0;
};
