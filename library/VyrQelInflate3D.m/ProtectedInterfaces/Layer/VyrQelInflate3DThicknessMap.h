// How far the solid reaches on either side of the shell: d+ along the normal and d- against it.
//
// Mode 1 keys the entries by the vertices of a tessellated support (the vertex's own index) and may
// hold values per support triangle too; mode 2 keys them by any object, up to a capacity fixed at
// construction. While the nearest flag is set, a point takes the values of the first vertex of its
// triangle that has values instead of interpolating.
#pragma once

#include "VyrResult.h"

#include <cstdint>
#include <memory>
#include <vector>

class VyrQelMapPtrToInt;
class VyrQelPointOnSupport;
class VyrQelTessSupport;
class VyrQelTessTriangle;

class VyrQelInflate3DThicknessMap
{
public:
  // Mode 1: one entry a vertex of the support (none without support).
  explicit VyrQelInflate3DThicknessMap(VyrQelTessSupport* support);
  // Mode 2: room for `capacity` keys.
  explicit VyrQelInflate3DThicknessMap(int capacity);
  ~VyrQelInflate3DThicknessMap();
  VyrQelInflate3DThicknessMap(const VyrQelInflate3DThicknessMap&) = delete;
  VyrQelInflate3DThicknessMap& operator=(const VyrQelInflate3DThicknessMap&) = delete;

  // Entries by index: E_INVALIDARG outside [0, entry count).
  HRESULT SetThickness(int index, double upper, double lower);
  // E_FAIL when the entry holds no values.
  HRESULT GetThickness(int index, double& upper, double& lower) const;
  // The entry's values are no longer read.
  HRESULT ResetThickness(int index);
  HRESULT SetUniformThickness(double upper, double lower);
  // Values of one support triangle; the triangle store is made on first use.
  HRESULT SetTriangleThickness(VyrQelTessTriangle* triangle, int index, double upper, double lower);
  HRESULT GetThicknessAtPoint(VyrQelPointOnSupport* point, double& upper, double& lower) const;
  // Mode 2, by key: a new key takes the next entry; E_OUTOFMEMORY, nothing written, when all are taken.
  HRESULT SetThicknessOfNode(const void* key, double upper, double lower);
  HRESULT GetThicknessOfNode(const void* key, double& upper, double& lower) const;

  int GetMode() const { return _mode; }
  int GetEntryCount() const { return _entryCount; }
  void SetNearest(bool nearest) { _nearest = nearest ? 1 : 0; }
  bool IsNearest() const { return _nearest != 0; }

private:
  VyrQelTessSupport* _support = nullptr;  // borrowed; null in mode 2
  std::vector<double> _upper;             // per entry
  std::vector<double> _lower;
  std::vector<std::uint8_t> _set;                   // 1 when the entry holds values
  std::unique_ptr<VyrQelMapPtrToInt> _triangleMap;  // support triangle to its index
  std::vector<double> _triangleUpper;
  std::vector<double> _triangleLower;
  std::vector<std::uint8_t> _triangleSet;
  std::int32_t _entryCount = 0;  // mode 1: the support's vertices; mode 2: the capacity
  std::uint8_t _nearest = 1;
  std::unique_ptr<VyrQelMapPtrToInt> _nodeMap;  // mode 2: key to entry
  std::int32_t _nextNode = 0;
  std::int32_t _mode = 1;
};
