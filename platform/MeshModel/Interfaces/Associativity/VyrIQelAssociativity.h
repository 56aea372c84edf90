// The association of a mesh with the geometry it was made on: which nodes, element edges, element
// faces, elements and domains lie on which CAD cell (vertex, edge, face, volume) of which body.
//
// A geometry is named by an identifier that the associativity gives for a (path, cell) pair; the
// same pair always gives the same identifier. Associating entities with a geometry adds them to what
// it holds; an entity may lie on several geometries.
#pragma once

#include "VyrBaseUnknown.h"

class VyrCell;
class VyrIQelMeshPart;
class VyrQelEdge;
class VyrQelElement;
class VyrQelFace;
class VyrQelListOfFEEntities;
class VyrQelMeshDomain;
class VyrQelNode;
class VyrQelPath;

extern const IID IID_VyrIQelAssociativity;

class VyrIQelAssociativity : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelAssociativity)

public:
  // The identifier of a geometry: the body's path and, within it, a cell (null: the whole body).
  // E_INVALIDARG without path.
  virtual HRESULT GetGeometryIdentifier(VyrQelPath* path, VyrCell* cell, int& identifier) = 0;

  virtual HRESULT AssociateDomain(int identifier, VyrQelMeshDomain* domain) = 0;
  virtual HRESULT AssociateNodes(int identifier, int count, VyrQelNode* const* nodes) = 0;
  virtual HRESULT AssociateElements(int identifier, int count, VyrQelElement* const* elements) = 0;
  virtual HRESULT AssociateFaces(int identifier, int count, const VyrQelFace* faces) = 0;
  virtual HRESULT AssociateEdges(int identifier, int count, const VyrQelEdge* edges) = 0;

  // The entities associated with the geometry of (path, cell): one set per kind that has any (nodes,
  // edges, faces, elements, in that order; a domain's elements count as elements). S_FALSE and nothing
  // appended when the geometry holds nothing.
  virtual HRESULT GetAssociatedEntities(VyrQelPath* path, VyrCell* cell,
                                        VyrQelListOfFEEntities& entities) = 0;

  // Forgets every association of the part's entities.
  virtual HRESULT RemoveAssociations(VyrIQelMeshPart* part) = 0;
};
