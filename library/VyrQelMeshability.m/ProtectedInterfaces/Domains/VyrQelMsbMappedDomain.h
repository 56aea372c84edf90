// A structured domain of at most four sides: four sides on one loop, or a ring of two loops (joined by
// a seam or not). For a ring, corner 0 lies on loop 1 and corner 1 on loop 2, where the closed sides start.
#pragma once

#include "VyrQelMsbStructuredDomain.h"

class VyrQelArrayOfPtr;

class VyrQelMsbMappedDomain : public VyrQelMsbStructuredDomain
{
public:
  static constexpr int kMaxSides = 4;
  enum class Pattern : int { None = 0, FourSides = 1, SeamedRing = 2, Ring = 3 };

  VyrQelMsbMappedDomain(const VyrQelListOfTopologicalObject& faces, VyrQelTopRegion* region);
  explicit VyrQelMsbMappedDomain(VyrQelTopRegion* region);
  VyrQelMsbMappedDomain(VyrQelTopDomain* face, VyrQelTopRegion* region);
  ~VyrQelMsbMappedDomain() override;

  bool IsMapped() const override;
  HRESULT InitFromTags(const VyrRawCollint& tags, int& cursor) override;
  void Reset() override;
  HRESULT RebuildWires() override;

  Pattern GetPattern() const { return _Pattern; }
  // For a builder that sets the corners and side wires itself.
  void SetPattern(Pattern pattern) { _Pattern = pattern; }
  int GetCurrentSide() const { return _CurrentSide; }
  int GetPairedSide() const { return _PairedSide; }

  HRESULT ComputeMappedSides(const VyrQelListOfTopologicalObject& forcedCorners,
                             const VyrQelListOfTopologicalObject& smoothVertices);
  HRESULT SetSidesFromWire(const VyrQelListOfTopologicalObject& forcedCorners,
                           const VyrQelListOfTopologicalObject& smoothVertices,
                           const VyrQelListOfTopologicalObject& edges);
  HRESULT SetSidesFromSeamWire(const VyrQelTopWire* wire);
  HRESULT MergeDomains(const VyrQelArrayOfPtr& domains);
  HRESULT MergeDomains(VyrQelMsbStructuredDomain* first, VyrQelMsbStructuredDomain* second);
  HRESULT BuildFourSides(const VyrQelListOfTopologicalObject& forcedCorners,
                         const VyrQelListOfTopologicalObject& smoothVertices, unsigned char exact);
  HRESULT BuildSidesFromCorners(const VyrQelListOfTopologicalObject& corners);
  HRESULT BuildClosedSidesAtClosestVertices();
  HRESULT BuildClosedSides(VyrQelTopVertex* onFirstLoop, VyrQelTopVertex* onSecondLoop);
  HRESULT RebuildClosedSides();
  HRESULT BuildSeamedSides();
  HRESULT BuildSeamedSidesAt(VyrQelTopVertex* onFirstLoop, VyrQelTopVertex* onSecondLoop);
  HRESULT BuildSeamedSidesAlong(VyrQelTopVertex* onFirstLoop, VyrQelTopVertex* onSecondLoop,
                                VyrQelTopEdge* firstSeamEdge);
  HRESULT BuildSeamedSidesFromWire(const VyrQelTopWire* wire);
  HRESULT RebuildSeamedSides();
  VyrQelTopWire* BuildSeamWire(VyrQelTopVertex* start);
  HRESULT ReplaceWorstCorner();
  VyrQelMsbStructuredDomain* FindNeighbourDomain(int side, const VyrQelArrayOfPtr& domains, int& index,
                                                 unsigned char& countsDiffer) const;
  bool GetAdjacentSides(int side, int& previous, int& next) const;
  int GetOppositeSide(int side) const;
  void SetCurrentSide(int side);
  // Forgets where the domain is left, keeping where it is entered.
  void ResetPairedSide() { _PairedSide = -1; }
  static HRESULT SkipTags(const VyrRawCollint& tags, int& cursor);

private:
  Pattern _Pattern = Pattern::None;
  int _CurrentSide = -1;
  int _PairedSide = -1;
};
