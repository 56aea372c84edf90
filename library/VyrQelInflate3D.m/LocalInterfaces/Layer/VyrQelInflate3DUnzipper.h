// Cuts the shell open along the edges of its topology: every sector of faces around a topology edge
// gets its own copy of the edge's nodes, so that each sheet can be offset on its own. Each edge
// gets one side record a sector, each vertex one copy a sector.
//
// Quadratic shells keep their mid-side nodes: the positions of the chains' mid-side nodes are saved
// before the cut and given to the new chains after it.
#pragma once

#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>
#include <vector>

class VyrIQelMeshPart;
class VyrQelInflate3DJunction;
class VyrQelInflate3DTopology;
class VyrQelInflate3DVertex;
class VyrQelInflate3DVertexCopy;
class VyrQelPointOnSupport;
class VyrQelStEdge;
class VyrQelStFace;
class VyrQelStListOfObjects;
class VyrQelStNode;
class VyrQelStUnzip;

class VyrQelInflate3DUnzipper
{
public:
  VyrQelInflate3DUnzipper(VyrIQelMeshPart* part, VyrQelInflate3DTopology* topology, std::uint8_t quadratic);
  ~VyrQelInflate3DUnzipper();
  VyrQelInflate3DUnzipper(const VyrQelInflate3DUnzipper&) = delete;
  VyrQelInflate3DUnzipper& operator=(const VyrQelInflate3DUnzipper&) = delete;

  // The whole cut. `faceMap`, when given, maps every new face to what its replaced face mapped to.
  HRESULT Unzip(VyrQelMapPtrToPtr* faceMap);

private:
  // The topology edges whose start or end faces hold one face (four at most).
  struct FaceRecord
  {
    VyrQelInflate3DJunction* edges[4] = {};
    std::int32_t count = 0;
    VyrQelStFace* face = nullptr;
  };
  // The positions of the chains' mid-side nodes, saved before the cut (quadratic shells).
  using SavedPositions = std::vector<std::unique_ptr<VyrQelPointOnSupport>>;

  HRESULT PrepareCopies(VyrQelInflate3DJunction* edge);
  HRESULT CreateCopy(VyrQelInflate3DJunction* edge, VyrQelInflate3DVertex* vertex, VyrQelStFace* face);
  HRESULT RegisterFaces(VyrQelInflate3DJunction* edge, const VyrQelStListOfObjects& faces);
  HRESULT AddToRecord(VyrQelStFace* face, VyrQelInflate3DJunction* edge);
  HRESULT SavePositions(SavedPositions& saved) const;
  HRESULT UnzipChain(VyrQelStUnzip& unzip, VyrQelInflate3DJunction* edge, VyrQelStFace* start,
                     VyrQelStFace* end, const SavedPositions& saved, int offset);
  HRESULT UnzipSingleEdge(VyrQelStUnzip& unzip, VyrQelInflate3DJunction* edge, VyrQelStFace* start,
                          const SavedPositions& saved, int offset);
  HRESULT UnzipSingleEdgeAtStub(VyrQelStUnzip& unzip, VyrQelInflate3DJunction* edge, VyrQelStFace* start,
                                VyrQelStFace* end, const SavedPositions& saved, int offset);
  HRESULT UnzipAtCopy(VyrQelStUnzip& unzip, VyrQelInflate3DVertexCopy* copy, VyrQelInflate3DJunction* edge,
                      VyrQelStEdge* studioEdge, VyrQelStFace* face, VyrQelStNode* node, VyrQelStFace*& first);
  // Splits the node off for the fan and brings the records, chains and maps up to date.
  HRESULT SplitNode(VyrQelStUnzip& unzip, VyrQelStNode* node, VyrQelStListOfObjects& fan);
  HRESULT CollectFan(VyrQelStNode* node, VyrQelStEdge* previous, VyrQelStFace* face, VyrQelStEdge* next,
                     VyrQelStListOfObjects& fan, VyrQelInflate3DVertex*& vertex);
  HRESULT CheckFan(VyrQelStNode* node, const VyrQelStListOfObjects& fan, std::int64_t tag);
  HRESULT UpdateFaceRecords(const VyrQelStListOfObjects& oldFaces, const VyrQelStListOfObjects& newFaces);
  void ReplaceFacesInCopies(VyrQelInflate3DVertex* vertex, const VyrQelStListOfObjects& oldFaces,
                            const VyrQelStListOfObjects& newFaces);
  void UpdateChains(const VyrQelStListOfObjects* pairs);
  HRESULT CreateMidNodes(const std::vector<VyrQelStEdge*>& chain, const SavedPositions& saved, int offset);
  HRESULT CreateSide(VyrQelInflate3DJunction* edge, const std::vector<VyrQelStEdge*>& chain,
                     VyrQelInflate3DVertexCopy* start, VyrQelInflate3DVertexCopy* end);

  VyrQelInflate3DTopology* _topology = nullptr;  // borrowed
  std::uint8_t _quadratic = 0;
  std::vector<std::unique_ptr<FaceRecord>> _faces;  // entries may be empty
  VyrQelMapPtrToInt _faceIndex;                     // studio face to its record
  VyrQelMapPtrToPtr _nodeMap;                       // studio node to the topology vertex at it
  VyrIQelMeshPart* _part = nullptr;                 // receives the errors
  VyrQelCensusEntry _census{this, "VyrQelInflate3DUnzipper"};
};
