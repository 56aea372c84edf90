// The surface mesher's parameters, read from the mesher feature and the topology, handed by value to
// the studio set-up. Sizes and sags are lengths; -1.0 means unset.
#pragma once

struct VyrQelStMesherParameters
{
  int ElementShape;  // 1 triangles, 2 quadrangle-dominant, 3 quadrangles only
  int ElementOrder;
  int StripOptimization;
  bool AbsoluteSag;
  bool ProportionalSag;
  bool DedicatedMethod;  // a dedicated spec meshes the partitions without a spec of their own
  bool SizeProgression;
  bool Flag5 = false;  // kept for callers other than the surface mesher
  bool MinCellsPerGap;
  int DedicatedMethodValue;  // 1 or 2
  int MinCellsPerGapValue;
  double MeshSize;
  double MinSize;
  double Real3 = -1.0;  // kept for callers other than the surface mesher
  double AbsoluteSagValue;
  double ProportionalSagValue;
  double MinSizeForSagsValue;
  double SizeProgressionValue;  // growth ratio between neighbouring sizes

  // The defaults: shape 2, order 1, strip optimisation 1, flags off, -1 and 0 for the two numbers,
  // sizes unset and a progression of 1.4. The two fields kept for others keep what the record holds:
  // a new record starts them at false and -1.0, so that they are never read uninitialised.
  void Initialize();
};
