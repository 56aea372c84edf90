// Meshes the face of a half-bead (a bead cut across): the pointed end (its tip, vertex kind 2) as a
// fan, the body as a mapped block and, where the number of layers was raised, the cut end as a strip
// of quadrangles with one or two triangles that brings the count back to that of the cut side.
#pragma once

#include "VyrQelPatBead.h"

class VyrQelPatHalfBead : public VyrQelPatBead
{
public:
  explicit VyrQelPatHalfBead(VyrIQelStPartition* support) : VyrQelPatBead(support) {}
  ~VyrQelPatHalfBead() override;

  // The codes of the bead's Mesh.
  int Mesh(std::int16_t option) override;
};
