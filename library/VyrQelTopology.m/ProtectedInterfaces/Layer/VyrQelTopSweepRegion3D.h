// The sweep analysis of one volume of the topology (or of every face of the manager without a
// volume): covers the region with sweep sides, builds their connectivity table and chooses the
// source and target sides by the rules for their count, with side repairs, flips, meshed-face
// preferences, tube tests and the thin-volume and bent-plate strategies.
//
// Calling order: constructor, `SetMeshedFaces`, `BuildSweepTopology`, then `GetSourceSide` and
// `GetTargetSide` (both non-null after success), destructor. Side indices, the face-to-side map and
// the connectivity table hold for the current side list only. Angles are in radians.
#pragma once

#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrResult.h"

#include <memory>
#include <vector>

class VyrQelHashPTab;
class VyrQelListOfTopologicalObject;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopFace;
class VyrQelTopManager;
class VyrQelTopSideSweep3D;
class VyrQelTopVertex;
class VyrQelTopVolume;

class VyrQelTopSweepRegion3D
{
public:
  // The place of a side in the thin-volume strategy.
  enum SideClassification : int {
    LateralCandidate = 0,  // a four-sided strip of even thickness, not yet placed
    SourceTargetPart = 1,  // part of the future source or target
    LateralShell = 2,      // part of a closed lateral shell
  };

  // No side is built.
  VyrQelTopSweepRegion3D(VyrQelTopManager* manager, VyrQelTopVolume* volume);
  virtual ~VyrQelTopSweepRegion3D();
  VyrQelTopSweepRegion3D(const VyrQelTopSweepRegion3D&) = delete;
  VyrQelTopSweepRegion3D& operator=(const VyrQelTopSweepRegion3D&) = delete;

  // The faces that already carry a mesh; an empty list leaves no table. E_OUTOFMEMORY on failure.
  HRESULT SetMeshedFaces(const VyrQelListOfTopologicalObject& faces);
  // S_OK leaves a source and a target side; E_FAIL without manager or when no strategy found both.
  HRESULT BuildSweepTopology();
  const VyrQelListOfTopologicalObject* GetSourceSide() const;
  const VyrQelListOfTopologicalObject* GetTargetSide() const;
  int GetSourceSideIndex() const { return _SourceIndex; }
  int GetTargetSideIndex() const { return _TargetIndex; }
  int GetNumSides() const;
  // Null (and "Invalid argument" logged) for an index out of range.
  VyrQelTopSideSweep3D* GetSide(int index) const;

private:
  HRESULT ApplyGenSTAR(bool& classified);
  // Whether a generic pair is taken as found, not as a thin plate taken along its length.
  bool IsGenericPairAcceptable();
  // The faces of every side, in side order, and the side list rebuilt from them.
  std::vector<std::vector<VyrQelTopFace*>> SideFaces() const;
  HRESULT RestoreSides(const std::vector<std::vector<VyrQelTopFace*>>& sides);
  void ClearSides();
  HRESULT MapFacePtrsToSides();
  HRESULT InitSideConnectivityTable();
  HRESULT ResetSideConnectivityTable();
  HRESULT BuildSideConnectivityTable();
  double GetFractionOfMeshedFaces(VyrQelTopSideSweep3D* side) const;
  void PrintData() const;
  // The two uses of an edge inside the region; false when the edge cannot be crossed.
  bool GetRegionEdgeUses(VyrQelTopEdge* edge, VyrQelTopEdgeUse*& first, VyrQelTopEdgeUse*& second) const;
  int GetRegionFaceCount() const;
  // The faces of the volume's boundary, or the manager's face chain without a volume, in order.
  HRESULT GetRegionFaces(bool activeOnly, std::vector<VyrQelTopFace*>& faces) const;
  // The material angle of an edge in the region's volume, through the shared cache.
  HRESULT GetMaterialAngle(VyrQelTopEdge* edge, double& angle);

  // Side identification.
  HRESULT IdentifySides(bool& classified);
  HRESULT FaceHasHole(VyrQelTopFace* face, double angle, bool& hasHole, bool& nearAngle, bool& concave);
  HRESULT IdentifySourceTargetWithHolesVol(VyrQelListOfTopologicalObject& passFaces,
                                           VyrQelHashPTab& passTable, double flatAngle, double concavityLimit,
                                           bool noStop, bool& fatal, bool& retry);
  HRESULT IdentifySourceTargetWithHolesBody(VyrQelListOfTopologicalObject& passFaces,
                                            VyrQelHashPTab& passTable, double flatAngle,
                                            double concavityLimit, bool noStop, bool& fatal, bool& retry);
  HRESULT BuildSideFromFaceWithHole(VyrQelTopFace* face, double flatAngle, double concavityLimit, bool noStop,
                                    VyrQelListOfTopologicalObject& passFaces, VyrQelHashPTab& passTable,
                                    bool& fatal, bool& retry);
  HRESULT BuildSideAndClassify(VyrQelTopFace* face, double flatAngle, double concavityLimit, bool noStop,
                               VyrQelListOfTopologicalObject& passFaces, VyrQelHashPTab& passTable);
  bool AcceptableLateralSide(VyrQelTopSideSweep3D* side);
  // The hole pass over the given faces, and the record of a side's faces in a pass.
  HRESULT HolePass(const std::vector<VyrQelTopFace*>& faces, VyrQelListOfTopologicalObject& passFaces,
                   VyrQelHashPTab& passTable, double flatAngle, double concavityLimit, bool noStop, bool& fatal,
                   bool& retry);
  HRESULT AddToPass(VyrQelTopSideSweep3D& side, VyrQelListOfTopologicalObject& passFaces,
                    VyrQelHashPTab& passTable);

  // Source and target choice.
  HRESULT IdentifySourceTargetSides();
  HRESULT GetSourceTargetSidesFromTopology();
  HRESULT IdentifySourceTargetSidesFromConnTable();
  // Works with 110° whatever the argument.
  HRESULT AdjustSidesRelaxMinFlatAngle(double angle);
  HRESULT BreakSidesIncreaseFlatCnvxTol(bool& changed);
  HRESULT VerifySourceTargtGeometry();
  bool SelectSourceTargetFromMeshedFaces();
  void FlipSourceTargetIfBetter();
  void ValidateMeshedSides(unsigned char* candidates, int count);

  // Rules by side count.
  HRESULT IdentifySourceTarget3Sides();
  HRESULT IdentifySourceTarget4Sides();
  HRESULT IdentifySourceTarget5Sides();
  HRESULT IdentifySourceTarget6Sides();
  HRESULT IdentifySourceTargetNSides();
  bool Acceptable6SidedLateralSideGeom(VyrQelTopSideSweep3D* side);
  HRESULT GetThinSideThickness6Sides(int index, double& min, double& max);

  // Tubes: true means sweep from wall side r to wall side s.
  bool SweepTubeAcrossThickness(int p, int q, int r, int s);
  bool TubeWithMultiBraches(int p, int q, int r, int s) const;
  HRESULT GetNextFrontEdges(VyrQelTopSideSweep3D* wall, VyrQelTopSideSweep3D* end,
                            VyrQelListOfTopologicalObject& front, VyrQelListOfTopologicalObject& next,
                            bool& reachedEnd) const;
  HRESULT GetSharedEdges(VyrQelTopSideSweep3D* first, VyrQelTopSideSweep3D* second,
                         VyrQelListOfTopologicalObject& edges) const;
  int GetNumLoops(VyrQelListOfTopologicalObject& edges) const;
  void BuildEdgeLoop(VyrQelTopEdge* start, VyrQelListOfTopologicalObject& edges,
                     VyrQelListOfTopologicalObject& loop) const;
  VyrQelTopEdge* GetNextEdge(VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& edges) const;

  // Thin volumes.
  HRESULT ApplyThinVolumeSTAR(bool& thin, int genericSource, int genericTarget);
  bool IsThinSolidFromHoles(VyrQelListOfTopologicalObject& faces, double& min, double& max, double holeLimit,
                            double ratio, double& longestLoop);
  bool IsUnAcceptableHole(VyrQelTopSideSweep3D* side, VyrQelListOfTopologicalObject& faces, double& min,
                          double& max, double holeLimit, double ratio, double& longestLoop);
  HRESULT BuildRemainingSidesVerifyThickness(VyrQelListOfTopologicalObject& faces, double& min, double& max,
                                             double holeLimit, double ratio, double& longestLoop);
  HRESULT BuildSideVerifyThickness(VyrQelTopFace* face, VyrQelListOfTopologicalObject& faces, double& min,
                                   double& max, double holeLimit, double ratio, double& longestLoop);
  HRESULT BuildSide(VyrQelTopFace* face, VyrQelListOfTopologicalObject& faces);
  HRESULT GetNeigboringSides(VyrQelTopSideSweep3D* side, std::vector<VyrQelTopSideSweep3D*>& sides,
                             VyrQelListOfTopologicalObject& faces);
  HRESULT InitializeSideClassifications(SideClassification* classes, double ratio, double& min, double& max);
  // Walks a closed shell of lateral strips from a side, chain receiving the side indices; S_OK when
  // it closes.
  HRESULT WalkLateralShell(const SideClassification* classes, int start, double ratio, std::vector<int>& chain,
                           double& wmin, double& wmax);
  HRESULT IdentifyClosedLateralShells(SideClassification* classes, int& source, int& target, double ratio,
                                      double& min, double& max);
  VyrQelTopSideSweep3D* GetNextLateralSide(VyrQelTopSideSweep3D* side, int index, int side1D, int& nextIndex,
                                           int& nextSide1D);
  VyrQelTopSideSweep3D* GetOtherSide(int index, VyrQelTopEdge* edge, int& otherIndex) const;
  HRESULT MergeConnectedSourceTargetSides(SideClassification* classes, int& first, int& second);
  // The side list becomes the lateral shells and the two parts, and the rules choose among them;
  // on failure the old list is back and the parts are gone.
  HRESULT ReplaceSidesByShellsAndParts(const std::vector<SideClassification>& classes,
                                       std::unique_ptr<VyrQelTopSideSweep3D> (&parts)[2]);

  // Bent thin plates.
  HRESULT ApplyThinBendedPlateAlg();

  VyrQelTopManager* _Manager;      // borrowed, required
  VyrQelTopVolume* _Volume;        // borrowed, may be null
  const double _MinFlatAngle;      // 135°
  const double _ConcavityLimit;    // 210°
  const double _StrictFlatAngle;   // 150°
  const double _RelaxedFlatAngle;  // 120°
  std::unique_ptr<VyrQelHashPTab> _MeshedFaces;
  bool _MeshedFacesDecisive = false;
  std::vector<std::unique_ptr<VyrQelTopSideSweep3D>> _Sides;  // zero-based
  int _SourceIndex = -1;
  int _TargetIndex = -1;
  bool _ThinAnalysis = false;
  std::unique_ptr<unsigned char[]> _Adjacency;  // n × n, row-major
  std::unique_ptr<int[]> _Degrees;              // −1 also marks a side to destroy during repairs
  VyrQelMapPtrToInt _FaceToSide;
  VyrQelMapPtrToDouble _EdgeAngles;
};
