// The mesh-around-3D-hole rule: around every recognised 3D hole of its scope (a diameter range) it
// puts rows of elements ("washers", hole specs) on the hole's boundary edges, walks the chains of
// ring faces around it so that the counts fixed on constrained contours run across the rings
// (distribution, mapped or mapped-free specs), and gives every hole-wall face a 3D-hole spec.
//
// Parameters, in table order: "NbMinElements", "NbRows", "Heigth1" to "Heigth3", "NbElements",
// "Diameter1" to "Diameter3", "ThicknessMinLayer", "ThicknessMaxAspectRatio".
#pragma once

#include "VyrEQelStRule.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"
#include "VyrQelMapPtrToInt.h"

#include <cstdint>

class VyrIQelStPartition;
class VyrMathPoint;
class VyrMathVector;
class VyrQelRulesSet;
class VyrQelStListOfPartitions;

class VyrEQelStMesh3DHoleRule : public VyrEQelStRule
{
  VYR_DECLARE_CLASS(VyrEQelStMesh3DHoleRule)

public:
  static constexpr const char kLateType[] = "VyrQelStMesh3DHoleRule";
  static constexpr const char kVolatileLateType[] = "VyrQelStMesh3DHoleRule_Volatile";
  static constexpr const char kHoleSpecType[] = "VyrQelStudioHoleSpec";
  static constexpr const char kWallSpecType[] = "VyrQelStudio3DHoleSpec";
  static constexpr VyrQelGeometricFeatureShape kFeatureShape = VyrQelShape3DHole;
  static constexpr int kNbParameters = 11;
  static constexpr int kMaxRows = 3;  // "Heigth1" to "Heigth3", "Diameter1" to "Diameter3"
  static constexpr int kRingMapSize = 32;
  static constexpr int kRingMapGrowth = 100;

  // What Execute hands to every walk over the ring faces, with the counters the walks add to.
  struct PropagationInputs
  {
    int triangles = 0;   // the default spec makes triangles
    int nbElements = 0;  // K: the element count around the hole
    int exact = 0;       // K is exact ("NbElements"), else a minimum
    int thicknessMinLayer = 0;
    double thicknessMaxAspectRatio = 0.0;
    int parity = 0;
    int nbDistributionSpecs = 0;
    int nbMappedSpecs = 0;
    int nbMappedFreeSpecs = 0;
  };

  VyrEQelStMesh3DHoleRule();
  ~VyrEQelStMesh3DHoleRule() override;

  HRESULT Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase) override;
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  // The rule-set services' hole checks.
  HRESULT CheckWarnings(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT DisplayText(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  HRESULT BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  HRESULT Initialize() override;

  // The hole specs of one hole; nbWashers counts those registered.
  HRESULT ExecuteWasher(double holeDiameter, VyrQelStListOfPartitions& boundary, int& nbWashers);
  // False when the size map imposes a size on a node of one of the faces.
  bool IsRuleValidWithSizeMap(VyrQelStListOfPartitions& partitions);
  // Chains of ring faces; the lists appended to groups are the caller's to delete.
  HRESULT GroupRingFaces(VyrQelStListOfPartitions* ringFaces, VyrQelList<VyrQelStListOfPartitions>& groups);
  HRESULT SplitRingGroup(VyrQelStListOfPartitions* group, VyrQelList<VyrQelStListOfPartitions>& groups);

  // The walks over one chain of ring faces.
  HRESULT PropagateOnGroup(VyrQelStListOfPartitions* chain, PropagationInputs& inputs);
  HRESULT PropagateToEnd(VyrQelStListOfPartitions* chain, PropagationInputs& inputs);
  HRESULT PropagateToMiddleWithMeshSize(VyrQelStListOfPartitions* chain, PropagationInputs& inputs);
  bool IsThicknessFace(VyrIQelStPartition* face, int& nbContours);
  HRESULT IsMostlyType5Face(VyrIQelStPartition* face, int& mostly);
  HRESULT ComputeNbLayers(VyrIQelStPartition* face, int& nbLayers);
  HRESULT ComputeHoleAxis(VyrIQelStPartition* face, VyrMathVector& direction, VyrMathPoint& origin);

private:
  // Ring face -> the value of the feature's point list that belongs to it; cleared at each Execute.
  VyrQelMapPtrToInt _RingFaces{kRingMapSize, kRingMapGrowth};
};
