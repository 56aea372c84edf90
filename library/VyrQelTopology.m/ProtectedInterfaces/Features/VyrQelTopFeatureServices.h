// The services of the feature recognition that the load of a topology runs: which feature types
// the topology's rules ask for, and the suppression of the recognised features that the rules ask
// to remove. Static; results are result codes.
#pragma once

#include "VyrResult.h"

#include <cstdint>

class VyrQelListOfTopologicalObject;
class VyrQelTopDomain;
class VyrQelTopManagerAlgorithms;

// The feature types, as masks of bits.
enum class VyrQelTopFeatureType : std::uint32_t {
  Bead = 0x1,
  HalfBead = 0x2,
  InternalContour = 0x4,
  FilletLoop = 0x8,
  Hole3D = 0x20,
  Logo = 0x40,
  Flange = 0x80,
  FlangeHole = 0x100,
  Dart = 0x200,
  RibFillet = 0x400,
  RibFilletOther = 0x800,
  FilletToRemove = 0x1000,
};

class VyrQelTopFeatureServices
{
public:
  static HRESULT GetFeatureTypeToRecognize(VyrQelTopManagerAlgorithms* algorithms, int mode,
                                           std::uint32_t& mask);
  // The meshing decisions of the recognised features, once the topology is built.
  static HRESULT ProcessBeads(VyrQelTopManagerAlgorithms* algorithms);
  static HRESULT Process3DHoles(VyrQelTopManagerAlgorithms* algorithms);
  static HRESULT ProcessFlangeHoles(VyrQelTopManagerAlgorithms* algorithms);
  static HRESULT ProcessDarts(VyrQelTopManagerAlgorithms* algorithms);
  static HRESULT ProcessFilletsForRibs(VyrQelTopManagerAlgorithms* algorithms);
  static HRESULT ProcessFilletsToRemove(VyrQelTopManagerAlgorithms* algorithms);
  // The suppressions asked by the rules, while the topology loads.
  static HRESULT ProcessBeadsRemoval(VyrQelTopManagerAlgorithms* algorithms);
  static HRESULT Process3DHolesRemoval(VyrQelTopManagerAlgorithms* algorithms);
  static HRESULT ProcessLogosRemoval(VyrQelTopManagerAlgorithms* algorithms);
  static HRESULT ProcessFlangeHolesRemoval(VyrQelTopManagerAlgorithms* algorithms);
  // Appends the feature-rib domains of the domain.
  static HRESULT GetFeatureRibDomains(VyrQelTopDomain* domain, VyrQelListOfTopologicalObject& ribs);
};
