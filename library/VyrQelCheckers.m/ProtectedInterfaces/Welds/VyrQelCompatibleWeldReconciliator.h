// One common node seeding for seam welds that several mesh parts must mesh with coinciding nodes.
//
// Each weld comes with its wire, the node rows that existing meshes already place along it (x, y, z
// lists ordered along the weld's curve), its seed (a positive element size, -n for n elements, 0 for
// none) and its row heights. `Run` finds the stretches of the rows that are imposed (spacings much
// shorter than the element size or matching a row height), maps every row onto [0, 1], resolves
// where imposed stretches of different rows overlap and assembles one ascending list of normalized
// positions. `GetDistribution` turns it into the nodes of one weld, oriented as its rows and refined
// between imposed positions at the smallest element size of the set.
//
// Every collection handed to `Initialize` stays the caller's; the reconciliator keeps pointers.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrRawColldouble.h"
#include "VyrResult.h"

class VyrQelCompatibleWeldReconciliator
{
public:
  VyrQelCompatibleWeldReconciliator();
  virtual ~VyrQelCompatibleWeldReconciliator();
  VyrQelCompatibleWeldReconciliator(const VyrQelCompatibleWeldReconciliator&) = delete;
  VyrQelCompatibleWeldReconciliator& operator=(const VyrQelCompatibleWeldReconciliator&) = delete;

  // E_INVALIDARG without wire; E_UNEXPECTED unless rows, seeds and heights hold one entry per wire.
  // Rows: per weld a `VyrQelArrayOfPtr` of `VyrRawColldouble` (or null); heights: per weld a
  // `VyrRawColldouble` (or null); extra positions and imposed distributions: `VyrRawColldouble`.
  HRESULT Initialize(VyrQelArrayOfPtr& wires, VyrQelArrayOfPtr& nodeRows, VyrRawColldouble& seeds,
                     VyrQelArrayOfPtr& heights, VyrQelArrayOfPtr& extraPositions,
                     VyrQelArrayOfPtr& imposedDistributions);
  HRESULT Run();
  // Appends the seed (the output is not cleared first).
  void GetSeed(VyrRawColldouble& seed) const;
  // The normalized node positions along weld i (0-based).
  HRESULT GetDistribution(int weld, VyrRawColldouble& distribution);

private:
  HRESULT ComputeLocalImposedSeeding();
  HRESULT SolveConflictingSeeding();
  HRESULT ComputeMeshSizes(double& minimum, double& maximum, double& average);
  HRESULT ComputeOrientation(int weld, int& orientation);
  void Remove();

  double ElementSize(int weld, double length) const;

  VyrQelArrayOfPtr _wires;
  VyrQelArrayOfPtr _nodeRows;
  VyrRawColldouble _seeds;
  VyrQelArrayOfPtr _heights;
  VyrQelArrayOfPtr _extraPositions;
  VyrQelArrayOfPtr _imposedDistributions;
  int _numberOfWelds = 0;
  VyrQelMapUIntToPtr _imposedRanges;  // row number to an owned VyrRawCollint of (first, last) pairs
  VyrRawColldouble _seed;
  int _numberOfImposedRanges = 0;
};
