// The topology of the sweep meshers (late types "VyrQelSweep3DTopology" and
// "VyrQelSweepRulesTopology"): its rules run with the source domains locked, its domains are
// regrouped around the source and target faces and the guides, and its objects are found from
// faces. Most edits are refused (E_NOTIMPL) or answered false.
#pragma once

#include "VyrQelExtITopology.h"
#include "VyrQelList.h"

#include <vector>

class VyrIQelRule;
class VyrQelMapPtrToPtr;
class VyrQelTopDomain;
class VyrQelTopEdgeWire;
class VyrQelTopFace;
class VyrQelTopManager;
class VyrQelTopSkin;
class VyrQelTopWire;

class VyrEQelTopologySweep3D : public VyrQelExtITopology
{
  VYR_DECLARE_CLASS(VyrEQelTopologySweep3D)

public:
  VyrEQelTopologySweep3D();
  ~VyrEQelTopologySweep3D() override;

  // VyrIQelTopology
  HRESULT Load() override;
  HRESULT LoadInitTopology() override;
  HRESULT Build() override;
  HRESULT Simplify() override;
  HRESULT Remove() override;
  HRESULT GetTopologicalObject(const VyrListPtrVyrCell& cells, VyrQelPath** paths, int mode,
                               VyrQelListOfTopologicalObject& objects) const override;

  // The base's own operations.
  HRESULT RegroupDomains() override;
  HRESULT ExecuteRules(VyrQelRuleProcessPhase phase) override;
  HRESULT GetRulesHoleEdges(VyrQelListOfTopologicalObject& edges) override;
  HRESULT VisitRulesHoleEdges(const std::function<void(VyrQelTopEdge*)>& visit) override;
  HRESULT PreProcessSimplification(VyrQelListOfTopologicalObject& objects) override;

  // The edits.
  virtual HRESULT InactivateVertex(VyrQelTopVertex* vertex, unsigned char remesh, VyrQelTopEdgeWire*& wire);
  virtual HRESULT InactivateEdge(VyrQelTopEdge* edge, unsigned char remesh, VyrQelTopDomain*& domain);
  virtual HRESULT ConstrainEdge(VyrQelTopEdge* edge, unsigned char constrain, int mode, unsigned char remesh);
  virtual HRESULT ActivateEdge(VyrQelTopEdge* edge);
  virtual HRESULT ConstrainVertex(VyrQelTopVertex* vertex, unsigned char constrain, unsigned char remesh);
  virtual HRESULT ActivateVertex(VyrQelTopVertex* vertex);
  virtual HRESULT ActivateHole(VyrQelTopEdge* edge, unsigned char activate, unsigned char report);
  virtual HRESULT CutEdge(VyrQelTopEdge* edge, const double point[3], double tolerance,
                          VyrQelTopVertex*& vertex, VyrQelTopEdge*& first, VyrQelTopEdge*& second,
                          int& status);
  virtual HRESULT CollapseEdge(VyrQelTopEdge* edge, short mode, VyrQelTopVertex*& vertex);
  virtual bool IsMergeable(VyrQelTopEdge* first, VyrQelTopEdge* second);
  virtual HRESULT MergeEdge(VyrQelTopEdge* first, VyrQelTopEdge* second, short mode, VyrQelTopDomain* domain,
                            VyrQelTopEdge*& merged);
  virtual int IsEdgeInSameDomain(VyrQelTopEdge* edge, VyrQelTopologicalObject* object);
  virtual bool IsVertexInSameDomain(VyrQelTopVertex* first, VyrQelTopVertex* second);
  virtual HRESULT CreateEdgeInDomain(VyrQelTopVertex* first, VyrQelTopVertex* second, VyrQelTopDomain* domain,
                                     VyrQelListOfTopologicalObject& created);
  virtual HRESULT CreateOrthogonalSplit(VyrQelTopEdge* edge, VyrQelTopVertex* vertex,
                                        const double reference[3], VyrQelTopVertex*& created);
  virtual void ActivateAllTessFace();
  // The edit interface's ProcessCells: E_NOTIMPL for a sweep topology.
  HRESULT ProcessCells(VyrListPtrVyrCell& cells);

  // Domain regrouping, around the source and target skins and the guide wires.
  HRESULT GroupForSweep(VyrQelTopSkin& source, VyrQelTopSkin& target, const VyrQelList<VyrQelTopWire>& guides);
  HRESULT GroupForSweepWithNewGrouping(VyrQelTopSkin& source, VyrQelTopSkin& target,
                                       const VyrQelList<VyrQelTopWire>& guides);
  // Deletes the beads and half-beads with a face off the source.
  HRESULT RemoveBeadsOutsideSource();
  // Leaves each source hole that a mesh-around-hole rule selects bounded by a single edge.
  HRESULT PrepareHolesForMeshAroundHole(const VyrQelList<VyrQelTopWire>& guides);
  void CheckSweepBoundaries(const VyrQelListOfTopologicalObject& sourceBoundary,
                            const VyrQelListOfTopologicalObject& targetBoundary,
                            const VyrQelListOfTopologicalObject& guideEdges,
                            const VyrQelListOfTopologicalObject& guideEndVertices, unsigned char skipSource);

protected:
  HRESULT BuildTopology() override;

private:
  // The domains of the faces named "Source" by the mesh part; emptied first.
  void GetSourceDomains(VyrQelListOfTopologicalObject& domains) const;
  // The single closed edge of a hole wire whose vertex's edges all reach outside the source, or null.
  static VyrQelTopEdge* HoleEdge(const VyrQelTopWire& wire, const VyrQelListOfTopologicalObject& sourceDomains);
  // The domains made of exactly the faces of a connected set, for each set of the faces.
  static HRESULT AppendDomainsOfFaces(VyrQelTopManager* manager, std::vector<VyrQelTopFace*>& faces,
                                      VyrQelListOfTopologicalObject& objects);
  // Whether a mesh-around-hole rule selects the hole that the wire bounds, by its diameter.
  static bool IsSelectedHole(const VyrQelTopWire& wire, const VyrQelList<VyrIQelRule>& rules);
  // Inactivates the flat vertices of a hole (with the guides that end there) down to one edge.
  void ReduceHole(const VyrQelTopWire& wire, const VyrQelMapPtrToPtr& guideOf);
  // Draws the topology through the host's debug drawing when "VyrQelVizualizeSweepTopo" names the phase.
  void DisplayTopology(int phase);
};
