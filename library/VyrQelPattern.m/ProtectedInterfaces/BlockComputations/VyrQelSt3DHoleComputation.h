// Cuts the wall of a hole through a part (one face partition, normally a cylinder) into bands by
// circles around the hole's axis: the bands without holes become mapped rows, the regions around
// holes in the wall and along irregular rims stay free blocks. A rim is a boundary loop that goes
// around the axis; heights are signed abscissas along the axis line.
//
// The static geometric operations classify the wall, find its axis and compute the cut marks; the
// 3D-hole specification and its rule call some of them directly.
#pragma once

#include "VyrQelStPartitioningComputation.h"
#include "VyrRawCollint.h"

struct VyrQel3DHoleLoopGroup;
class VyrQelArrayOfPtr;
class VyrQelStListOfPartitions;
class VyrQelTessCurve;
class VyrSoftwareConfiguration;
class VyrSurface;

class VyrQelSt3DHoleComputation : public VyrQelStPartitioningComputation
{
public:
  // Block types recorded in PartitionTypes.
  enum BlockType : int {
    ToCut = 0,
    MappedBand = 1,
    FreeBlock = 4,
  };
  // Surface codes of GetSurfaceType.
  enum SurfaceType : int {
    OtherSurface = 0,
    Sphere = 1,
    Cone = 2,
    Cylinder = 3,
    Plane = 5,
    Torus = 6,
  };
  // What ComputeCircularCurves is asked for, and what it says of a wall of plain rims.
  enum CircularStatus : int {
    ComputeMarks = 0,
    ClassifyOnly = 1,
    NotPlainRims = 2,  // set by ClassifyOnly at the first loop that is not a regular rim
  };

  VyrQelSt3DHoleComputation() = default;
  ~VyrQelSt3DHoleComputation() override;

  // Cuts the wall at its marks; after Init.
  HRESULT Compute();

  HRESULT GetSurfaceType(VyrIQelStPartition* partition, int& type);
  // The canonical form of a surface (a new surface for the caller to delete), or null when the
  // modeller finds none or cannot analyse the surface.
  static VyrSurface* GetCanonicSurface(VyrSurface* surface, VyrSoftwareConfiguration* configuration);
  // The axis of the first cylinder (else the last cone) among the partition's faces; the outputs
  // are left as they were when there is none, so callers zero them first.
  static HRESULT ComputeAxis(VyrIQelStPartition* partition, double direction[3], double origin[3]);
  // One closed composite curve over a boundary loop.
  static HRESULT CreateLoopCurve(VyrQelStListOfPartitions& edges, VyrRawCollint orientations,
                                 VyrQelTessCurve*& curve);
  static HRESULT CountSharpCorners(VyrQelStListOfPartitions& edges, VyrRawCollint& orientations,
                                   const double direction[3], const double origin[3], double meshSize,
                                   int& count);
  // The shortest distance between the two rims.
  static HRESULT ComputeRimDistances(VyrIQelStPartition* partition, double& minimum);
  static HRESULT MergeGroup(VyrQel3DHoleLoopGroup* a, VyrQel3DHoleLoopGroup* b, double tolerance);
  static HRESULT MergeGroups(VyrQelArrayOfPtr& groups, double tolerance);
  // The cut marks (VyrQel3DHoleCutMark, the caller's) in ascending order of height. Status
  // ComputeMarks or ClassifyOnly on entry; any other value is refused.
  static HRESULT ComputeCircularCurves(VyrIQelStPartition* partition, const double direction[3],
                                       const double origin[3], double meshSize, double tolerance, int& status,
                                       VyrQelArrayOfPtr& marks);
};
