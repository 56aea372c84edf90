// How the tie adapter of the edit interface reaches a topology: each operation goes to the
// topology's operation of the same name (its own edits, the base's three tests and ProcessCells).
#pragma once

#include "VyrIQelTopologyEdit.h"
#include "VyrTie.h"

// Serves calls made through the edit interface by running them on the object that Target()
// returns, whose static type comes from Class. It is a partial specialization, chosen whenever the
// tie template is instantiated for this interface. The base depends on Class, so Target() is found
// only through this->; without it, the name would not be looked up in the base. The adapter
// declares no data, checks no argument and changes no result, so preconditions and failure codes
// are those of the target. A signature changed in the interface must be changed here too, or
// override stops the build.
template <class Class>
class VyrTieForward<VyrIQelTopologyEdit, Class> : public VyrTieBase<VyrIQelTopologyEdit, Class>
{
public:
  // The domain reference is handed on as it is, so what the target assigns lands directly in the
  // caller's pointer. Nothing is preset here, so after a failure the pointer holds whatever the
  // target left in it.
  HRESULT InactivateEdge(VyrQelTopEdge* edge, unsigned char remesh, VyrQelTopDomain*& domain) override
  {
    return this->Target()->InactivateEdge(edge, remesh, domain);
  }
  HRESULT ConstrainEdge(VyrQelTopEdge* edge, unsigned char constrain, int mode, unsigned char remesh) override
  {
    return this->Target()->ConstrainEdge(edge, constrain, mode, remesh);
  }
  HRESULT ActivateEdge(VyrQelTopEdge* edge) override { return this->Target()->ActivateEdge(edge); }
  HRESULT InactivateVertex(VyrQelTopVertex* vertex, unsigned char remesh, VyrQelTopEdgeWire*& wire) override
  {
    return this->Target()->InactivateVertex(vertex, remesh, wire);
  }
  HRESULT ConstrainVertex(VyrQelTopVertex* vertex, unsigned char constrain, unsigned char remesh) override
  {
    return this->Target()->ConstrainVertex(vertex, constrain, remesh);
  }
  HRESULT ActivateVertex(VyrQelTopVertex* vertex) override { return this->Target()->ActivateVertex(vertex); }
  HRESULT ActivateHole(VyrQelTopEdge* edge, unsigned char activate, unsigned char report) override
  {
    return this->Target()->ActivateHole(edge, activate, report);
  }
  // The array parameter is really a pointer, so the compiler does not enforce the length 3; the
  // caller must supply three doubles.
  HRESULT CutEdge(VyrQelTopEdge* edge, const double point[3], double tolerance, VyrQelTopVertex*& vertex,
                  VyrQelTopEdge*& first, VyrQelTopEdge*& second, int& status) override
  {
    return this->Target()->CutEdge(edge, point, tolerance, vertex, first, second, status);
  }
  HRESULT CollapseEdge(VyrQelTopEdge* edge, short mode, VyrQelTopVertex*& vertex) override
  {
    return this->Target()->CollapseEdge(edge, mode, vertex);
  }
  bool IsMergeable(VyrQelTopEdge* first, VyrQelTopEdge* second) override
  {
    return this->Target()->IsMergeable(first, second);
  }
  HRESULT MergeEdge(VyrQelTopEdge* first, VyrQelTopEdge* second, short mode, VyrQelTopDomain* domain,
                    VyrQelTopEdge*& merged) override
  {
    return this->Target()->MergeEdge(first, second, mode, domain, merged);
  }
  // The int is returned whole. Narrowing it to bool, as the vertex test returns, would turn both 2
  // and -1 into 1.
  int IsEdgeInSameDomain(VyrQelTopEdge* edge, VyrQelTopologicalObject* object) override
  {
    return this->Target()->IsEdgeInSameDomain(edge, object);
  }
  bool IsVertexInSameDomain(VyrQelTopVertex* first, VyrQelTopVertex* second) override
  {
    return this->Target()->IsVertexInSameDomain(first, second);
  }
  // The list is neither emptied nor filled here, so entries it already holds reach the target.
  HRESULT CreateEdgeInDomain(VyrQelTopVertex* first, VyrQelTopVertex* second, VyrQelTopDomain* domain,
                             VyrQelListOfTopologicalObject& created) override
  {
    return this->Target()->CreateEdgeInDomain(first, second, domain, created);
  }
  HRESULT CreateOrthogonalSplit(VyrQelTopEdge* edge, VyrQelTopVertex* vertex, const double reference[3],
                                VyrQelTopVertex*& created) override
  {
    return this->Target()->CreateOrthogonalSplit(edge, vertex, reference, created);
  }
  // With a void return, the caller gets no status from this call.
  void ActivateAllTessFace() override { this->Target()->ActivateAllTessFace(); }
  unsigned char IsVertexTopologicallyActivable(VyrQelTopVertex* vertex) override
  {
    return this->Target()->IsVertexTopologicallyActivable(vertex);
  }
  unsigned char IsVertexTopologicallyInactivable(VyrQelTopVertex* vertex) override
  {
    return this->Target()->IsVertexTopologicallyInactivable(vertex);
  }
  unsigned char IsEdgeCollapsable(VyrQelTopEdge* edge) override
  {
    return this->Target()->IsEdgeCollapsable(edge);
  }
  HRESULT ProcessCells(VyrListPtrVyrCell& cells) override { return this->Target()->ProcessCells(cells); }
};
