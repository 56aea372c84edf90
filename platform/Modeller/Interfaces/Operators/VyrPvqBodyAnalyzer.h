// Topological measures of bodies (VyrPvqCreateBodyAnalyzer).
#pragma once

#include "VyrListPtrVyrCell.h"

#include <vector>

class VyrBody;
class VyrGeoFactory;
class VyrSoftwareConfiguration;

class VyrPvqBodyAnalyzer
{
public:
  explicit VyrPvqBodyAnalyzer(std::vector<VyrBody*> bodies) : _bodies(std::move(bodies)) {}

  // The genus of the closed shells of the bodies, from the Euler-Poincaré relation
  // V − E + F − R = 2 (S − G) over their volumes (R: the inner loops of the faces, S: the shells).
  // `option` 1 counts every volume; 0 when it succeeded, 1 when a body has no volume. `shells`
  // receives S when given.
  int ComputeGenus(int option, int& genus, int* shells = nullptr) const;

private:
  std::vector<VyrBody*> _bodies;  // borrowed
};

// The caller deletes the analyzer. The configuration may be null.
VyrPvqBodyAnalyzer* VyrPvqCreateBodyAnalyzer(VyrGeoFactory* factory, VyrSoftwareConfiguration* configuration,
                                             const std::vector<VyrBody*>& bodies);
