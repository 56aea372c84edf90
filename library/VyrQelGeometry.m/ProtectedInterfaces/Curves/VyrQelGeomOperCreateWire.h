// Orders a set of CAD edges into wires: chains of edges that meet at shared vertices, each with its
// orientations and whether it closes.
//
// Initialize, Compute once, read the wires, destroy; the operator owns the wires it made (callers that
// keep one take their own reference).
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

class VyrQelGeomWire;
class VyrSoftwareConfiguration;
class VyrVertex;

class VyrQelGeomOperCreateWire
{
public:
  VyrQelGeomOperCreateWire();
  virtual ~VyrQelGeomOperCreateWire();

  VyrQelGeomOperCreateWire(const VyrQelGeomOperCreateWire&) = delete;
  VyrQelGeomOperCreateWire& operator=(const VyrQelGeomOperCreateWire&) = delete;

  // E_INVALIDARG when the lists differ in size; edges that do not exist, are not of dimension 1 or
  // have no path are skipped.
  HRESULT Initialize(VyrListPtrVyrCell& edges, VyrQelListOfPath& paths,
                     VyrSoftwareConfiguration* configuration);
  HRESULT Compute(double tolerance);
  int GetNumberOfWires() const { return _numberOfWires; }
  // Wire i (0-based), null outside; still owned by the operator.
  VyrQelGeomWire* GetWireAt(int i) const;

private:
  // The accepted edges in chains: cells, paths and orientations in chain order, the 0-based start of
  // each chain followed by the total count, and a loop flag per chain.
  HRESULT OrderEdges(double tolerance, VyrListPtrVyrCell& cells, VyrQelListOfPath& paths,
                     VyrRawCollint& orientations, VyrRawCollint& wireStarts, VyrRawCollint& loops);
  HRESULT GetCoordinates(VyrVertex* vertex, double* xyz) const;
  void Remove();

  VyrListPtrVyrCell _edges;
  VyrQelListOfPath _paths;
  VyrQelMapPtrToPtr _vertexPaths;
  VyrQelArrayOfPtr _wires;
  int _numberOfWires = 0;
  VyrSoftwareConfiguration* _configuration = nullptr;
};
