// Offset vectors of mesh nodes: for each node, the displacement that moves every element around it
// by one unit along its normal, from the normals of those elements (a 3x3 system solved by rank).
//
// Empty, then a node list, then Compute, then Execute any number of times. A new node list discards
// the offsets computed before.
#pragma once

#include "VyrResult.h"

class VyrIQelMeshPart;
class VyrQelElement;
class VyrQelGeometricalEngine;
class VyrQelNode;
class VyrQelWorkAccess;

class VyrQelMeshOffset
{
public:
  VyrQelMeshOffset();
  virtual ~VyrQelMeshOffset();

  VyrQelMeshOffset(const VyrQelMeshOffset&) = delete;
  VyrQelMeshOffset& operator=(const VyrQelMeshOffset&) = delete;

  // The non-null nodes, in order; a count below 1 or null nodes give an empty list.
  void SetListOfNodes(int count, VyrQelNode** nodes);
  // The nodes of the given elements.
  void SetListOfElements(int count, VyrQelElement** elements);
  HRESULT Compute(VyrIQelMeshPart* meshPart, unsigned char markParts);
  // Moves every node of the list by distance times its offset.
  HRESULT Execute(double distance);
  // Zero when the node is null, not in the list, or nothing was computed.
  void GetOffset(VyrQelNode* node, double offset[3]) const;
  void GetOffset(int& count, const double (*&offsets)[3]) const;
  VyrQelNode** GetListOfNodes(int& count) const;
  int GetNbFail() const { return _nbFail; }
  void Dump() const;

  // Solves matrix . x = rhs by the rank of the matrix; both are changed in place.
  static HRESULT SolveSystem(double matrix[3][3], double rhs[3], double* solution);

protected:
  HRESULT Compute(VyrQelNode* node, int count, VyrQelElement** elements, double offset[3],
                  VyrQelWorkAccess* work);

private:
  void DiscardOffsets();
  void GrowBuffers(int count);

  double (*_normals)[3] = nullptr;
  double (*_offsets)[3] = nullptr;
  int _nbFail = 0;
  VyrQelGeometricalEngine** _engines = nullptr;
  VyrQelElement** _linkedElements = nullptr;
  VyrQelNode** _nodes = nullptr;
  int* _starts = nullptr;
  int _capacity = 0;
  int _numberOfNodes = 0;
};
