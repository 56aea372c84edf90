// Divides the one-layer solids of an inflation into n conforming layers: every hexahedron into n
// hexahedra, every wedge into n wedges, sharing the nodes made on the edges and faces they share.
#pragma once

#include "VyrQelMapPtrToInt.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>
#include <vector>

class VyrIQelMeshPart;
class VyrQelExtIStPartition;
class VyrQelInflate3DFiller;
class VyrQelPointOnSupport;
class VyrQelStNode;
class VyrQelStudioOfMesh;

class VyrQelInflate3DSplitter
{
public:
  VyrQelInflate3DSplitter(VyrQelStudioOfMesh* studio, VyrIQelMeshPart* part, std::uint8_t quadratic);
  ~VyrQelInflate3DSplitter();
  VyrQelInflate3DSplitter(const VyrQelInflate3DSplitter&) = delete;
  VyrQelInflate3DSplitter& operator=(const VyrQelInflate3DSplitter&) = delete;

  // Divides the filler's elements into `layers` layers.
  HRESULT Split(VyrQelInflate3DFiller* filler, int layers);

  const VyrQelStListOfObjects& GetDomainElements() const { return _domain; }
  const VyrQelStListOfObjects& GetFirstJunctionElements() const { return _firstJunction; }
  const VyrQelStListOfObjects& GetSecondJunctionElements() const { return _secondJunction; }

private:
  // A store of nodes per divided studio object: the map gives the index of the object's first node.
  struct NodeStore
  {
    VyrQelMapPtrToInt index;
    std::vector<VyrQelStNode*> nodes;
    int count = 0;
  };

  VyrQelStudioOfMesh* _studio = nullptr;
  VyrQelExtIStPartition* _volume = nullptr;  // every node and element is made in it
  VyrIQelMeshPart* _part = nullptr;
  std::uint8_t _quadratic = 0;
  std::unique_ptr<VyrQelPointOnSupport> _point;
  VyrQelStListOfObjects _domain;
  VyrQelStListOfObjects _firstJunction;
  VyrQelStListOfObjects _secondJunction;
  NodeStore _edgeNodes;     // n + 1 nodes an edge, from start to end
  NodeStore _faceNodes;     // the node grid of a face in its own frame
  NodeStore _edgeMidNodes;  // quadratic: the n mid nodes of an edge's pieces
  NodeStore _faceMidNodes;  // quadratic: the n - 1 mid nodes across a lateral face, bottom to top
  VyrQelCensusEntry _census{this, "VyrQelInflate3DSplitter"};
};
