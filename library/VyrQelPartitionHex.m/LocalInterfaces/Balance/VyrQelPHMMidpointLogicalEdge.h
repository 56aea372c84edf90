// A logical edge shared by midpoint volumes: the volumes it occurs in, its position in each, and the
// pairs of face offset variables whose sum its element count must equal.
#pragma once

#include "VyrRawCollint.h"

class VyrQelTopWire;

class VyrQelPHMMidpointLogicalEdge
{
public:
  explicit VyrQelPHMMidpointLogicalEdge(VyrQelTopWire* wire) : _Wire(wire) {}
  virtual ~VyrQelPHMMidpointLogicalEdge() = default;

  VyrQelTopWire* GetWire() const { return _Wire; }
  VyrRawCollint& GetVolumes() { return _Volumes; }
  VyrRawCollint& GetLocalEdges() { return _LocalEdges; }
  VyrRawCollint& GetOffsetsA() { return _OffsetsA; }
  VyrRawCollint& GetOffsetsB() { return _OffsetsB; }
  bool IsActive() const { return _Active != 0; }
  void SetActive(bool active) { _Active = active ? 1 : 0; }

private:
  VyrQelTopWire* _Wire = nullptr;  // not owned
  VyrRawCollint _Volumes;          // one-based positions of the midpoint volumes
  VyrRawCollint _LocalEdges;       // the matching logical edge positions
  VyrRawCollint _OffsetsA;
  VyrRawCollint _OffsetsB;
  int _Active = 1;
};
