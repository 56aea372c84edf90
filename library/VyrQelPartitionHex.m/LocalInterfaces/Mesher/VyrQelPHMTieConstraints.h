// Ties one interface between two volume meshes that do not conform: the faces of the interface as
// seen from each side are sorted, the slave side is chosen and its faces (or nodes) are tied to the
// master faces in the mesh part.
#pragma once

#include <span>

#include "VyrQelStListOfObjects.h"
#include "VyrResult.h"

class VyrIQelMeshPart;
class VyrQelHashPTab;
class VyrQelListOfFEEntities;
class VyrQelNode;
class VyrQelTopDomain;

class VyrQelPHMTieConstraints
{
public:
  explicit VyrQelPHMTieConstraints(VyrIQelMeshPart* part);
  virtual ~VyrQelPHMTieConstraints();

  VyrQelPHMTieConstraints(const VyrQelPHMTieConstraints&) = delete;
  VyrQelPHMTieConstraints& operator=(const VyrQelPHMTieConstraints&) = delete;

  // S_FALSE when there is nothing to tie.
  HRESULT BuildInterfaceTie(VyrQelTopDomain* domain);
  // Whether the last interface handled counts as tied.
  bool IsCreated() const { return _Created != 0; }

private:
  // Sorts the faces of the interface partition into the lists of sides A and B.
  HRESULT CollectSideFaces();
  // Adds the nodes of the faces to the table.
  HRESULT CollectFaceNodes(VyrQelStListOfObjects& faces, VyrQelHashPTab& nodes);
  // S_FALSE when a side has no face.
  HRESULT ClassifyInterface();
  HRESULT SelectSlavePairs();
  // A face set of the faces, seen from their elements; none for an empty list.
  HRESULT BuildFaceEntities(VyrQelStListOfObjects& faces, VyrQelStListOfObjects& elements,
                            VyrQelListOfFEEntities& entities);
  // A node set of the exported nodes; none for an empty array.
  HRESULT BuildNodeEntities(std::span<VyrQelNode* const> nodes, VyrQelListOfFEEntities& entities);

  VyrIQelMeshPart* _Part = nullptr;  // not owned
  VyrQelTopDomain* _Domain = nullptr;
  VyrQelStListOfObjects _FacesA{32};
  VyrQelStListOfObjects _ElementsA{32};
  VyrQelStListOfObjects _FacesB{32};
  VyrQelStListOfObjects _ElementsB{32};
  unsigned char _SlaveIsB = 1;
  VyrQelStListOfObjects _SlaveFaces{32};
  VyrQelStListOfObjects _SlaveElements{32};
  unsigned char _Created = 1;
};
