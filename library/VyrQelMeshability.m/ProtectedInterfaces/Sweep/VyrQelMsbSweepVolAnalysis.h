// The sweep analysis of a region: groups its domains into side domains and names the source and target
// sides of a sweep between them (both -1, or two distinct sides once identified), with the lateral
// bands between them. The identification is a cascade: retries of the growth angle, several groupings
// and regroupings, fall-backs, and rules by side count.
#pragma once

#include "VyrQelMsbVolAnalysis.h"

#include <span>
#include <vector>

class VyrQelMsbSweepVol;
class VyrQelTopWire;

class VyrQelMsbSweepVolAnalysis : public VyrQelMsbVolAnalysis
{
public:
  // The marks of the lateral-band walks, one a side.
  enum class SideMark : int { Undecided = 0, End = 1, Lateral = 2 };

  VyrQelMsbSweepVolAnalysis(VyrQelTopManager* topManager, VyrQelTopRegion* region, unsigned char respectTopology);
  ~VyrQelMsbSweepVolAnalysis() override;

  HRESULT SetMeshedDomains(const VyrQelListOfTopologicalObject& domains) override;
  void Dump() const override;
  // The end-angle flag, computed first; the quality level of a sweep analysis is that flag.
  int GetEndAngleFlag();
  int GetQualityLevel() override { return GetEndAngleFlag(); }

  int GetSourceIndex() const { return _SourceIndex; }
  int GetTargetIndex() const { return _TargetIndex; }
  unsigned char HasMeshedEnd() const { return _MeshedEnd; }
  void SetRelaxed(unsigned char relaxed) { _Preferred = relaxed; }
  VyrQelListOfTopologicalObject* GetSourceFaces() const;
  VyrQelListOfTopologicalObject* GetTargetFaces() const;

  // Side tests and measures.
  bool CheckLateralSides();
  bool CheckLateralsSimple();
  int CheckLateralSideLengths(VyrQelMsbSideDomain* side);
  bool CheckLateralCornerAngles(VyrQelMsbSideDomain* side);
  bool CheckRingLateralSide(VyrQelMsbSideDomain* side);
  bool IsMappableBlockSide(int side);
  void FilterBlockLaterals(std::span<unsigned char> flags);
  HRESULT MeasureBlockSide(int side, double& minimum, double& maximum);
  HRESULT SplitLateralSides(double angle);
  void ComputeEndAngleFlag();
  void OrientSourceTarget();
  // Whether two ends are the wrong way round: the smaller end is the source unless the larger one is
  // clearly more detailed, and an end with mixed neighbours, or of several domains against one of a
  // single domain, is the source.
  bool EndsWantSwap(VyrQelMsbSideDomain* source, VyrQelMsbSideDomain* target);
  HRESULT IdentifyThreeSides();
  double GetGuideFaceRatio(VyrQelMsbSideDomain* side);
  HRESULT GetEndFaceNormal(VyrQelTopEdge* edge, double parameter, double normal[3]);
  bool GetLateralLengthRange(int first, int second, double& minimum, double& maximum);
  bool IsEdgeOnMarkedSide(VyrQelTopEdge* edge, int side, std::span<const int> marks);
  bool AreSimilarRevolutionWires(const VyrQelArrayOfPtr& wires);
  void ChooseEndPairByArea(std::span<unsigned char> candidates, std::span<unsigned char> laterals, int count);

  // Source and target computations.
  HRESULT Compute();
  HRESULT ComputeWithAngleRetries(unsigned char& grouped);
  HRESULT GroupFacesIntoSides(unsigned char& grouped, double angle);
  HRESULT AddSideFromDomain(VyrQelTopDomain* domain, double firstAngle, double secondAngle, int growthMode,
                            VyrQelListOfTopologicalObject& visited, VyrQelHashPTab& visitedTable);
  HRESULT AddSideFromSeed(VyrQelTopDomain* seed, double firstAngle, double secondAngle, int growthMode,
                          VyrQelListOfTopologicalObject& visited, VyrQelHashPTab& visitedTable,
                          unsigned char& rejected, unsigned char& stop);
  HRESULT IdentifyByTopology();
  HRESULT IdentifyByEndClassification(unsigned char grouped, int previousSource, int previousTarget);
  HRESULT CreateUnplacedSideDomains(const VyrQelListOfTopologicalObject& domains, VyrQelHashPTab& placed,
                                    double& longestLength);
  HRESULT IdentifyBySideCount();
  HRESULT ComputeWithSourceTarget(const VyrQelListOfTopologicalObject& sources,
                                  const VyrQelListOfTopologicalObject& targets, unsigned char& swapped);
  HRESULT BuildSidesFromSourceTarget(const VyrQelListOfTopologicalObject& sources,
                                     const VyrQelListOfTopologicalObject& targets);
  HRESULT ComputeWithSource(const VyrQelListOfTopologicalObject& sources, unsigned char& swapped);
  HRESULT GrowSidesFromSource(VyrQelMsbSideDomain* source, double firstAngle, double secondAngle,
                              unsigned char& swapped, unsigned char& unique);
  HRESULT ComputeFromSweepVol(VyrQelMsbSweepVol* other, VyrQelMsbSideDomain* side,
                              const VyrQelArrayOfPtr& otherSides, unsigned char keep);
  HRESULT CopySides(VyrQelMsbSideDomain* side, const VyrQelArrayOfPtr& sides);

  // Lateral bands.
  VyrQelMsbSideDomain* FindSideAcross1DSide(VyrQelMsbSideDomain* side, int index, int k, int& sideIndex,
                                            int& oneDSideIndex);
  HRESULT ComputeSideThickness(VyrQelMsbSideDomain* side, int index, std::vector<int>& marks, double ratio,
                               std::vector<int>& chain, int& count, double& area, double& lower, double& upper);
  HRESULT MarkLateralsByThickness(std::vector<int>& marks, int source, int target, double ratio,
                                  std::vector<double>& areas, std::vector<double>& thicknesses);
  HRESULT WalkLateralFaces(const VyrQelListOfTopologicalObject& loopEdges, VyrQelMsbSideDomain* first,
                           VyrQelMsbSideDomain* second, VyrQelListOfTopologicalObject& nextEdges,
                           unsigned char& reached);

  // Identification on a grouping and the rules by side count.
  HRESULT IdentifyFromSides();
  HRESULT RecomputeAndIdentify();
  HRESULT IdentifyWithGivenSource();
  HRESULT IdentifyFiveSides();
  HRESULT IdentifySixSides();
  HRESULT IdentifyManySides();
  bool OrderSourceTarget();
  HRESULT CheckSourceTarget();
  bool ValidateSides(bool skipLaterals);
  bool AreLateralsMarked(std::span<const unsigned char> marks, int count);
  bool TouchesSourceAndTarget(VyrQelMsbSideDomain* side);
  HRESULT IdentifyFourSides();
  bool PreferSecondPair(int a, int b, int c, int d);
  bool LateralBreaksBetween(int a, int b, int c, int d);
  bool CheckLateralHeights(int first, int second, int count, double& height);
  bool GetStraightWireLength(const VyrQelTopWire* wire, double& length);
  HRESULT IdentifyBoxSides();
  void SelectBoxPairByMixedNeighbours(std::span<unsigned char> candidates, std::span<unsigned char> laterals,
                                      int count);
  void SelectBoxPairByQuadSides(std::span<unsigned char> ends, std::span<unsigned char> candidates, int count);
  void SelectBoxPairByThickness(std::span<unsigned char> candidates, std::span<unsigned char> laterals);
  void SelectBoxPairByEqualArea(std::span<unsigned char> ends, std::span<unsigned char> candidates, int count);
  void SelectBoxPairByAreaRatio(std::span<unsigned char> ends, std::span<unsigned char> candidates, int count);
  bool CanBeLateralSide(int side);

  // End classification and regrouping.
  HRESULT CollectFlatDomainSides(const VyrQelListOfTopologicalObject& domains, VyrQelHashPTab& placed, double angle,
                                 double secondAngle, unsigned char growthMode, unsigned char& rejected,
                                 unsigned char& stop);
  HRESULT ClassifyEndSides(std::vector<int>& marks, double fraction, double width, double thickness);
  HRESULT ReclassifyFromCorners(int side, std::vector<int>& marks);
  bool AreRingSidesThin(const VyrQelListOfTopologicalObject& domains, double& shortestWidth, double& longestWidth,
                        double fraction, double ratio, double& longestLength);
  bool CheckSideAgainstLength(VyrQelMsbSideDomain* ring, const VyrQelListOfTopologicalObject& domains,
                              double& shortestWidth, double& longestWidth, double fraction, double ratio,
                              double& longestLength);
  bool CheckEndAreas(std::vector<int>& marks, std::vector<double> areas, std::vector<double> widths);
  HRESULT RegroupEndSides(std::vector<int>& marks, VyrQelMsbSideDomain*& source, VyrQelMsbSideDomain*& target);
  bool CheckSideNormalsOnEdges(VyrQelMsbSideDomain* side);

  // Services for guides, laterals and tracing.
  HRESULT MergeSidesAcrossGuide(VyrQelTopWire* guide, VyrQelArrayOfPtr& guides,
                                VyrQelMsbSideDomain* source, VyrQelMsbSideDomain* target);
  bool IsIrregularRingLateral(VyrQelMsbSideDomain* side);
  bool AreWiresEquidistant(const VyrQelTopWire* first, const VyrQelTopWire* second, double ratio);
  bool CheckRevolvedGuides(int first, int second, int count);

private:
  // Side i, or null outside the side array; the adjacency of sides i and j as last computed.
  VyrQelMsbSideDomain* Side(int index) const;
  bool AreAdjacent(int first, int second) const;
  int NeighbourCount(int index) const;
  bool BothEndsSet() const { return _SourceIndex != -1 && _TargetIndex != -1; }
  void SwapEnds();
  // The ordering of the two ends by their neighbours: a mixed end becomes the source; false when
  // both ends are mixed.
  bool OrderByNeighbours();
  // The adjacency matrix and neighbour counts exist for the present side count.
  bool HasAdjacency() const;
  bool CheckLateralMappability();
  // Source and target found, clean ends and laterals that run cleanly between them.
  bool IsAccepted();
  // Which of two accepted ends is the source: meshed ends first, then the tie-break.
  HRESULT OrderAcceptedEnds(HRESULT result);
  // The checks after an identification by side count of the topology fall-backs.
  HRESULT CheckIdentifiedEnds(HRESULT identified);
  // The meshed fractions decide, then the orientation by areas and detail.
  void OrientIdentifiedEnds();

  unsigned char _MeshedEnd = 0;
  int _SourceIndex = -1;
  int _TargetIndex = -1;
  unsigned char _Identified = 0;
  unsigned char _RetryLower = 0;
  unsigned char _RetryUpper = 0;
  unsigned char _Grouped = 0;
};
