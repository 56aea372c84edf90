// The node grid of one hexahedral block: ni x nj x nk slots for studio nodes (not owned), with the
// index triples of its 8 corners and 12 edges. The node of (i, j, k) is in slot (k nj + j) ni + i.
//
// Corners, with I = ni - 1, J = nj - 1, K = nk - 1: (0,0,0), (I,0,0), (I,J,0), (0,J,0), (0,0,K),
// (I,0,K), (I,J,K), (0,J,K). Edges 0 to 3 bound the face k = 0, 4 to 7 the face k = K, 8 to 11 run
// along k; -1 marks an edge's running index.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "VyrResult.h"

class VyrIQelStPartition;
class VyrQelStNode;

class VyrQelStStructuredGrid3D
{
public:
  using Index = std::array<int, 3>;

  VyrQelStStructuredGrid3D(int ni, int nj, int nk);
  virtual ~VyrQelStStructuredGrid3D();

  // E_OUTOFMEMORY when the slots could not be had.
  HRESULT IsValid() const;

  int GetNi() const { return _Ni; }
  int GetNj() const { return _Nj; }
  int GetNk() const { return _Nk; }
  const Index& GetCorner(int corner) const { return _Corners[corner]; }
  const Index& GetEdge(int edge) const { return _Edges[edge]; }

  // E_INVALIDARG for an index outside its count, E_FAIL for an empty slot (node null).
  HRESULT GetNode(const Index& index, VyrQelStNode*& node) const;
  HRESULT SetNode(const Index& index, VyrQelStNode* node);
  // The coordinates of the slot's node, or null when there is none.
  const double* GetCoordinates(int i, int j, int k) const;
  const double* GetCoordinates(const Index& index) const;
  int GetMaxDimension() const;

  HRESULT ComputeInteriorPosition(const Index& index, double position[3]) const;
  HRESULT CreateInteriorNodes(VyrIQelStPartition* partition);
  HRESULT CreateHexahedra(VyrIQelStPartition* partition);

private:
  int _Ni = 0;
  int _Nj = 0;
  int _Nk = 0;
  std::int64_t _SlotCount = 0;
  std::vector<VyrQelStNode*> _Slots;
  std::array<Index, 8> _Corners{};
  std::array<Index, 12> _Edges{};
};
