// The surface topology: the topology component of late types "VyrQelTopology", "VyrQelTopologyObj"
// and "VyrQelTopology_Memory". It answers the topology interface itself and the edit interface
// through a tie; it loads with hole suppression and fillet propagation, simplifies automatically,
// suppresses small edges, builds strip and point sub-geometries, and carries out the user's edits.
//
// Every operation but Remove needs the topology manager and the algorithm layer of a successful
// Initialize. Edits run one modifier operation each, so they are recorded in the topology stream;
// a refused edit is reported to the user (catalog "VyrQelTopologyErrors", severity 2) and changes
// nothing.
#pragma once

#include "VyrQelExtITopology.h"

class VyrQelTopDomain;
class VyrQelTopEdgeWire;

class VyrEQelTopology : public VyrQelExtITopology
{
  VYR_DECLARE_CLASS(VyrEQelTopology)

public:
  VyrEQelTopology();
  ~VyrEQelTopology() override;

  // VyrIQelTopology
  HRESULT Load() override;
  HRESULT Build() override;
  HRESULT Simplify() override;
  HRESULT Remove() override;

  // The base's own operations.
  HRESULT BuildStrips() override;
  HRESULT BuildPoints() override;
  HRESULT PreProcessSimplification(VyrQelListOfTopologicalObject& objects) override;

  // The edits, in the order a derived topology may replace them.
  virtual HRESULT InactivateEdge(VyrQelTopEdge* edge, unsigned char remesh, VyrQelTopDomain*& domain);
  virtual HRESULT ActivateEdge(VyrQelTopEdge* edge);
  virtual HRESULT ActivateHole(VyrQelTopEdge* edge, unsigned char activate, unsigned char report);
  virtual HRESULT InactivateVertex(VyrQelTopVertex* vertex, unsigned char remesh, VyrQelTopEdgeWire*& wire);
  virtual HRESULT ActivateVertex(VyrQelTopVertex* vertex);
  // Cuts the edge at the point of its curve closest to point, within tolerance (a length).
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

  // Constraint edits, shared with the derived topologies' ties. constrain 1 constrains.
  HRESULT ConstrainEdge(VyrQelTopEdge* edge, unsigned char constrain, int mode, unsigned char remesh);
  HRESULT ConstrainVertex(VyrQelTopVertex* vertex, unsigned char constrain, unsigned char remesh);
  // Inactivates the small external edges; with checkPartitions the studio partitions are checked.
  HRESULT SuppressSmallEdges(unsigned char checkPartitions);
  // Builds domains, wires and vertices for the cells.
  HRESULT ProcessCells(VyrListPtrVyrCell& cells);

  // Sub-geometries of the studio partitions.
  HRESULT BuildStripSubGeometries();
  HRESULT BuildFilletSubGeometries();
  HRESULT Build1DSubGeometries();

protected:
  // The end of a simplification whose operators answered `result`: the state, the meshability of a
  // meshability-based topology, the rules' phase 2 and the studio partitions brought up to date.
  // Answers `result` (the reset's own code when `result` succeeded), or the failure of the
  // meshability reset or of the partition manager.
  HRESULT EndSimplification(HRESULT result);
};
