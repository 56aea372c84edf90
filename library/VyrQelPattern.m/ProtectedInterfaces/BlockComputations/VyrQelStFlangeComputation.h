// Cuts the face of a flange (a strip attached to the part along its shared side and free along the
// opposite one) into blocks that take rows of quadrangles, decides how each block is meshed, how many
// rows it gets and which of its vertices are its corners, and fixes the numbers of elements of some
// edges. The rows come from the flange's local specification or from the flange rules, a number of
// rows a range of widths. A U-shaped flange (two right-angled corners, a straight side and a U-shaped
// one) is cut once, parallel to the straight side below the apex; any other flange by the generic
// split lines, then a fan cut where its free side bends and cuts where its width crosses a rule's
// limit. Every block is then classified.
//
// A side is free when its edges whose exported partition is an edge all bound one face (and there is
// one), shared when one bounds more and none bounds one; sides are numbered as the loop ordering
// gives them.
//
// Init or InitFromRules, Compute once, read (UShape, GetPartitionType, GetSubPartitions,
// GetNbElements, GetNbRows, GetPartitions), destroy.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMultiBlockComputation.h"
#include "VyrRawColldouble.h"
#include "VyrRawCollint.h"

class VyrQelMapPtrToDouble;
class VyrQelTessCurve;

class VyrQelStFlangeComputation : public VyrQelStMultiBlockComputation
{
public:
  // Block types recorded in PartitionTypes.
  enum BlockType : int {
    Uncut = 0,
    ForcedMapped = 1,  // four-sided, mappable, rows imposed (or no rule), sizes allow forcing
    Mapped = 2,        // four-sided, mappable, a minimum of rows or sizes that do not allow forcing
    UCap = 3,          // the cap of a U-shaped flange, meshed by the dart pattern
    NoSpecification = 4,
  };
  static constexpr const char* kRuleType = "VyrQelStMeshFlangesRule";
  static constexpr const char* kDefaultRuleType = "VyrQelStMeshFlangesRule_Default";
  static constexpr const char* kNbRowsKey = "NbRows";
  static constexpr const char* kNbMinRowsKey = "NbMinRows";
  static constexpr const char* kUShapeSwitch = "VyrQelUShapeMethodDisabled";

  VyrQelStFlangeComputation() = default;
  ~VyrQelStFlangeComputation() override;

  // For a flange whose local specification gives the rows (a minimum unless fixed).
  HRESULT Init(VyrIQelStudio* studio, VyrIQelStPartition* face, double meshSize, int nbRows, int fixed);
  // For one without: the rows of the flange rules, else of the default rules (usedDefaultRules set).
  HRESULT InitFromRules(VyrIQelStudio* studio, VyrIQelStPartition* face, double meshSize,
                        int* usedDefaultRules);
  HRESULT Compute();
  // The split line of a U-shaped flange; the generic lines otherwise.
  HRESULT ComputeSplitLinePoints(VyrIQelStPartition* face, VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B) override;
  // Whether the face can be handled at all.
  static HRESULT CheckSupportValidity(VyrIQelStPartition* face, bool* valid);
  // Both 0 first; the rows of the block's setting go to the first when they are a minimum.
  HRESULT GetNbRows(VyrIQelStPartition* block, int* minimumRows, int* rows);
  // StraightSide then BentSide, and how many of them lie on the straight side.
  HRESULT GetPartitions(VyrQelStListOfPartitions& partitions, int* nbStraight);
  // Deletes every list of a connections map and empties it.
  HRESULT ClearConnections(VyrQelMapPtrToPtr& connections);

  // U-shaped flanges.
  HRESULT IsUShape(VyrIQelStPartition* face);
  HRESULT ComputeApexSection(VyrIQelStPartition* face, double step, double* depth, double* t0, double* t1,
                             double* apexAngle);
  HRESULT ComputeUSplitPoints(VyrIQelStPartition* face, VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B);
  HRESULT CreateUSplitPoint(VyrQelStSplitPoint** record, double* abscissa, VyrQelStNode* node,
                            VyrIQelStPartition* face, int splitType);
  // Radians at X between X->Y and X->Z; -1.0 when a direction is null.
  double ComputeAngleAtPoint(const double X[3], const double Y[3], const double Z[3]);
  void ComputeArcElementCounts();

  // Block data for the mesh specifications.
  HRESULT CreateDataForMeshSpecifications(VyrIQelStudio* studio);
  HRESULT ComputeCorners(VyrIQelStPartition* block, double flatTolerance, VyrQelStListOfPartitions& vertices,
                         VyrQelStListOfPartitions& corners, VyrQelStListOfPartitions& edges,
                         VyrRawCollint& orientations, VyrRawCollint& positions, VyrQelMapPtrToDouble& angles,
                         double minCornerAngle, double maxCornerAngle);
  HRESULT IsMappableBlock(VyrIQelStPartition* block, VyrQelStListOfPartitions& vertices,
                          VyrQelStListOfPartitions& edges, VyrRawCollint& orientations,
                          VyrRawCollint& positions, VyrQelMapPtrToDouble& angles, double minCornerAngle,
                          double maxCornerAngle, double flatTolerance, bool checkSizes, bool* forcible,
                          bool* mappable);
  // Lists 0 and sides[0]: the shared side; 1: the free side; -1 when none.
  HRESULT FindFlangeSides(VyrQelStListOfPartitions& edges, VyrRawCollint& orientations,
                          VyrRawCollint& positions, bool* found, VyrQelStListOfPartitions sideLists[2],
                          VyrRawCollint sideOrientations[2], int sides[2]);
  HRESULT FindBlockSides(VyrIQelStPartition* block, bool* found, VyrQelStListOfPartitions sideLists[2],
                         VyrRawCollint sideOrientations[2]);
  // The first row setting whose width range holds the block's mean width.
  HRESULT SelectRowRule(VyrQelStListOfPartitions sideLists[2], VyrRawCollint sideOrientations[2],
                        int* ruleIndex);

  // Fan and width cuts over every block of the studio.
  HRESULT CreateFanSplitLines(VyrIQelStudio* studio, VyrRawCollint& types, VyrQelMapPtrToPtr& connections);
  HRESULT CreateWidthSplitLines(VyrIQelStudio* studio, VyrRawCollint& types, VyrQelMapPtrToPtr& connections);
  HRESULT ComputeFanSplitPoints(VyrIQelStPartition* block, VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B);
  HRESULT ComputeWidthSplitPoints(VyrIQelStPartition* block, VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B);
  HRESULT SplitByWidthRanges(VyrIQelStPartition* block, VyrQelStListOfPartitions sideLists[2],
                             VyrRawCollint sideOrientations[2], VyrRawColldouble& limits, VyrQelArrayOfPtr& A,
                             VyrQelArrayOfPtr& B);
  HRESULT ProjectAcrossSides(double positions[2], VyrQelStListOfPartitions sideLists[2],
                             VyrRawCollint sideOrientations[2], VyrQelTessSupport* support);
  // With probe nothing is made and value receives the score of the mode (1, 2 or 3).
  HRESULT ComputeWidthTransition(VyrIQelStPartition* block, VyrQelTessSupport* support,
                                 VyrRawColldouble& limits, VyrQelStListOfPartitions sideLists[2],
                                 VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B, bool probe, int mode,
                                 double* value);

  bool UShape = false;
  VyrQelStListOfPartitions StraightSide{10};  // U shape: the straight side's edges in loop order
  VyrQelStListOfPartitions BentSide{10};      // U shape: the U-shaped side's edges
  VyrQelTessCurve* StraightCurve = nullptr;   // one reference held
  VyrQelTessCurve* BentCurve = nullptr;       // one reference held
  VyrQelMapPtrToPtr RowSettings;              // block -> owned VyrQelStFlangeRowSetting
  VyrQelArrayOfPtr RowRules;                  // owned VyrQelStFlangeRowSetting, one a rule
};
