// The node grid of one quadrangular patch of a face: ni x nj studio nodes (not owned); the inner
// nodes and the quadrangles are created in the face partition.
#pragma once

#include <vector>

#include "VyrResult.h"

class VyrIQelStPartition;
class VyrQelStNode;

class VyrQelStStructuredGrid2D
{
public:
  VyrQelStStructuredGrid2D(VyrIQelStPartition* partition, int ni, int nj);
  virtual ~VyrQelStStructuredGrid2D();

  bool IsValid() const { return _Valid != 0; }
  int GetNi() const { return _Ni; }
  int GetNj() const { return _Nj; }
  // Node (i, j), or null.
  VyrQelStNode* GetNode(int i, int j) const;

  // E_INVALIDARG for a null node or an index outside.
  HRESULT SetNode(int i, int j, VyrQelStNode* node);
  HRESULT CreateInteriorNodes();
  HRESULT CreateQuadrangles();

private:
  VyrIQelStPartition* _Partition = nullptr;  // not owned
  int _Ni = 0;
  int _Nj = 0;
  std::vector<std::vector<VyrQelStNode*>> _Columns;  // node (i, j) is entry j of column i
  int _Valid = 0;
};
