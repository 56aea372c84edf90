// The edits of a topology that the host offers its users: inactivate, activate, constrain, cut,
// collapse and merge topological objects, and lay new edges.
//
// The topology extensions answer it through a tie adapter (VyrTieForward, written with the
// extension) that forwards each operation to the extension's operation of the same name, except
// ConstrainEdge and ConstrainVertex, which the adapter carries out itself on the manager's
// modifier. Every edit runs as a recorded topology operator. Null objects are E_INVALIDARG.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrListPtrVyrCell.h"

class VyrQelListOfTopologicalObject;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopEdgeWire;
class VyrQelTopologicalObject;
class VyrQelTopVertex;

extern const IID IID_VyrIQelTopologyEdit;

class VyrIQelTopologyEdit : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelTopologyEdit)

public:
  // With remesh set, the topology manager asks for a remesh while the edit runs.
  virtual HRESULT InactivateEdge(VyrQelTopEdge* edge, unsigned char remesh, VyrQelTopDomain*& domain) = 0;
  // Records the constraint state of the edge and its vertices, then activates the edge (constrain
  // 1) or inactivates it.
  virtual HRESULT ConstrainEdge(VyrQelTopEdge* edge, unsigned char constrain, int mode,
                                unsigned char remesh) = 0;
  virtual HRESULT ActivateEdge(VyrQelTopEdge* edge) = 0;
  virtual HRESULT InactivateVertex(VyrQelTopVertex* vertex, unsigned char remesh,
                                   VyrQelTopEdgeWire*& wire) = 0;
  virtual HRESULT ConstrainVertex(VyrQelTopVertex* vertex, unsigned char constrain, unsigned char remesh) = 0;
  virtual HRESULT ActivateVertex(VyrQelTopVertex* vertex) = 0;
  virtual HRESULT ActivateHole(VyrQelTopEdge* edge, unsigned char activate, unsigned char report) = 0;
  // Cuts the edge at the point of its curve closest to point (within tolerance, a length).
  virtual HRESULT CutEdge(VyrQelTopEdge* edge, const double point[3], double tolerance,
                          VyrQelTopVertex*& vertex, VyrQelTopEdge*& first, VyrQelTopEdge*& second,
                          int& status) = 0;
  virtual HRESULT CollapseEdge(VyrQelTopEdge* edge, short mode, VyrQelTopVertex*& vertex) = 0;
  virtual bool IsMergeable(VyrQelTopEdge* first, VyrQelTopEdge* second) = 0;
  virtual HRESULT MergeEdge(VyrQelTopEdge* first, VyrQelTopEdge* second, short mode, VyrQelTopDomain* domain,
                            VyrQelTopEdge*& merged) = 0;
  // 1 when the edge and the object lie in one domain, else 0.
  virtual int IsEdgeInSameDomain(VyrQelTopEdge* edge, VyrQelTopologicalObject* object) = 0;
  virtual bool IsVertexInSameDomain(VyrQelTopVertex* first, VyrQelTopVertex* second) = 0;
  virtual HRESULT CreateEdgeInDomain(VyrQelTopVertex* first, VyrQelTopVertex* second, VyrQelTopDomain* domain,
                                     VyrQelListOfTopologicalObject& created) = 0;
  virtual HRESULT CreateOrthogonalSplit(VyrQelTopEdge* edge, VyrQelTopVertex* vertex,
                                        const double reference[3], VyrQelTopVertex*& created) = 0;
  virtual void ActivateAllTessFace() = 0;
  virtual unsigned char IsVertexTopologicallyActivable(VyrQelTopVertex* vertex) = 0;
  virtual unsigned char IsVertexTopologicallyInactivable(VyrQelTopVertex* vertex) = 0;
  virtual unsigned char IsEdgeCollapsable(VyrQelTopEdge* edge) = 0;
  virtual HRESULT ProcessCells(VyrListPtrVyrCell& cells) = 0;
};

using VyrIQelTopologyEdit_var = VyrHandle<VyrIQelTopologyEdit>;
