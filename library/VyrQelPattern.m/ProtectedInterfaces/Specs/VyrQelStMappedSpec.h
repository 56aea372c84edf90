// The base of the mapped specification: a structured grid of quadrangles between four sides cut by
// four corners, or, on a face with two contours, the mapped-circular pattern of its base. Opposite
// sides get equal totals; the node distributions of the two long sides of an elongated face can be
// evened out before meshing.
#pragma once

#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMappedCircularSpec.h"

#include <array>

class VyrIQelStPartition;

class VyrQelStMappedSpec : public VyrQelStMappedCircularSpec
{
  VYR_DECLARE_CLASS(VyrQelStMappedSpec)

public:
  VyrQelStMappedSpec();
  ~VyrQelStMappedSpec() override;

  // Meshes the spec's face; the partition must be null.
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  // Four-sided or circular mode from the face's contours, then the pattern base's state.
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  // The counts of the four sides (or of the two loops).
  HRESULT ComputeNumberOfEdges() override;

  // The face meshed once its boundary is meshed.
  HRESULT Mesh2D(VyrIQelStPartition* face, int nbBoundaryNodes);
  // Evens out the distributions of the two long sides; S_FALSE when there is nothing to do.
  HRESULT SmoothSideDistributions(VyrIQelStPartition* face);
  // On the face's copy in a work studio, with each side's edge copies and node row (corner to
  // corner, in loop order); exported: the side edges whose improved distribution went back into the
  // studio.
  HRESULT SmoothLongSides(VyrIQelStPartition* workFace, int& exported,
                          std::array<VyrQelStListOfPartitions, 4>& sidePartitions,
                          std::array<VyrQelStListOfObjects, 4>& sideNodes);
};
