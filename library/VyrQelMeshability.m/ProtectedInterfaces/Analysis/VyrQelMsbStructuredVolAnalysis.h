// The analysis that classifies a region as a mappable block (six four-sided sides), a midpoint block
// (sides that are structured patches of up to eight sides) or neither.
#pragma once

#include "VyrQelMsbVolAnalysis.h"

#include <vector>

// Sorts a region's domains into sides, cuts the side boundaries into 1D sides and judges the sides
// to reach one stored result. The steps work on the side list, adjacency, corner vertices and
// angle cache inherited from the base class. They are public but not independent: 1D sides can be
// built only on grouped sides, and classification relies on both.
class VyrQelArrayOfPtr;
class VyrQelHashPTab;
class VyrQelListOfTopologicalObject;
class VyrQelMapPtrToPtr;
class VyrQelTopWire;

class VyrQelMsbStructuredVolAnalysis : public VyrQelMsbVolAnalysis
{
public:
  // The numbers are explicit and skip 1, so do not loop over them or use them as dense indices.
  // NotComputed differs from NotStructured: the first means no verdict yet, the second a negative
  // one.
  enum class Result : int { NotComputed = 0, Mappable = 2, Midpoint = 3, NotStructured = 4 };
  static constexpr int kDefaultSideLimit = 14;

  VyrQelMsbStructuredVolAnalysis(VyrQelTopManager* topManager, VyrQelTopRegion* region,
                                 unsigned char respectTopology);
  ~VyrQelMsbStructuredVolAnalysis() override;

  void Dump() const override;

  Result GetResult() const { return _Result; }
  // Only stores the limit; a result already computed stays as it is, so call this before Compute.
  void SetSideLimit(int limit) { _SideLimit = limit; }
  bool IsPrism() const { return _Prism; }

  HRESULT Compute();
  bool CheckSides(double maxTurningAngle, double largerDifference, double smallerDifference);
  HRESULT FindSideWithWire(const VyrQelMsbSideDomain* excluded, const VyrQelTopWire* wire, int& index) const;

  // The steps of Compute.
  HRESULT BuildSides();
  HRESULT GroupIntoSixSides(double growAngle, double attachAngle);
  HRESULT GroupIntoSides(double growAngle, double attachAngle);
  HRESULT CreateSideFromSeed(VyrQelTopDomain* seed, double growAngle, double upperAngle, VyrQelHashPTab& taken,
                             VyrQelListOfTopologicalObject& takenList);
  HRESULT CheckBoundaryMaterialAngles(unsigned char& flag);
  HRESULT BuildAll1DSides();
  HRESULT BuildSide1DSidesFromCorners(VyrQelMsbSideDomain* side, const VyrQelListOfTopologicalObject& corners);
  HRESULT ClassifySides();
  HRESULT CollectCornerVertices(VyrQelListOfTopologicalObject& corners);
  bool IsStructuredSide(VyrQelMsbSideDomain* side, int sideCount);
  HRESULT BuildSideStructuredDomains(VyrQelMsbSideDomain* side, int sideCount, VyrQelArrayOfPtr& domains);
  HRESULT BuildSideDomainsByGroups(VyrQelMsbSideDomain* side, int sideCount, VyrQelArrayOfPtr& domains);
  bool CheckSideDomainLayout(const VyrQelArrayOfPtr& domains, VyrQelMsbSideDomain* side,
                             VyrQelMapPtrToPtr& domainToStructured, const VyrQelListOfTopologicalObject& corners,
                             int sideCount);

private:
  void ClearGrouping();  // the sides and the corners they gave
  std::vector<VyrQelTopDomain*> ActiveRegionDomains() const;

  Result _Result = Result::NotComputed;
  int _SideLimit = kDefaultSideLimit;
  bool _Prism = false;
};
