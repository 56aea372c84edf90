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
class VyrQelStFace;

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

  VyrQelInflate3DTopology* _topology = nullptr;  // borrowed
  std::uint8_t _quadratic = 0;
  std::vector<std::unique_ptr<FaceRecord>> _faces;  // entries may be empty
  VyrQelMapPtrToInt _faceIndex;                     // studio face to its record
  VyrQelMapPtrToPtr _nodeMap;                       // studio node to the topology vertex at it
  VyrIQelMeshPart* _part = nullptr;                 // receives the errors
  VyrQelCensusEntry _census{this, "VyrQelInflate3DUnzipper"};
};
