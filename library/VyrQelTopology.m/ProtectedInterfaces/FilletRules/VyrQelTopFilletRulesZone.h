// A rule zone of a fillet domain: a run of consecutive sample records (VyrQelTopFilletRulesData) of
// the domain's chain in which one fillet rule applies. It carries what the zone's geometric feature
// needs: the rule number, the width, radius and angle ranges of its records, four boundary points
// that close it as a quadrilateral on the domain with the vertices or edges they lie on, up to two
// lateral boundary curves, an internal point, and its kind (status bits).
//
// Zones are made and chained by their manager (VyrQelTopFilletRulesDataManager), which owns them.
// The records are borrowed; each points back to its zone, and the destructor clears those links.
// Lengths are model lengths, angles degrees.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"

#include <array>
#include <cstdint>

class VyrBaseUnknown;
class VyrQel2DPointOnSupport;
class VyrQelPointOnSupport;
class VyrQelTessGeometryCurve;
class VyrQelTopFilletRulesData;
class VyrQelTopFilletRulesDataManager;
class VyrQelTopologicalObject;

class VyrQelTopFilletRulesZone
{
public:
  // Kind bits.
  enum Status : std::uint32_t
  {
    FilletRulesZoneFirstExtremity = 0x1,  // starts at the chain's first record, an extremity record
    FilletRulesZoneLastExtremity = 0x2,   // ends at the chain's last record, an extremity record
    FilletRulesZoneFullDomain = 0x4,      // both (replaces them)
    FilletRulesZoneInternal = 0x8,        // neither
  };

  // Ranges -1, rule -1, status 0; links itself after `previous` when one is given.
  VyrQelTopFilletRulesZone(VyrQelTopFilletRulesDataManager* manager, VyrQelTopFilletRulesZone* previous);
  VyrQelTopFilletRulesZone(const VyrQelTopFilletRulesZone&) = delete;
  VyrQelTopFilletRulesZone& operator=(const VyrQelTopFilletRulesZone&) = delete;
  ~VyrQelTopFilletRulesZone();

  HRESULT Initialize(int ruleNumber, double minWidth, double maxWidth, const VyrQelArrayOfPtr& records);
  HRESULT Compute();
  HRESULT ComputeDomainZone(double minRadius, double maxRadius, double minAngle, double maxAngle);
  HRESULT UpdateBoundaries(double tolerance);
  HRESULT GetLength(double& startSideLength, double& endSideLength, bool byAbscissa);
  // The zone rule's number of layers and minimum-layers flag; 0 and false for an invalid rule,
  // unchanged without manager.
  void GetNumberOfLayers(int& numberOfLayers, bool& minimum) const;
  // Both zones hold at least two records and an end record of one is an end record of the other.
  bool AreContiguous(const VyrQelTopFilletRulesZone* other) const;

  void Dump(int level);
  void Visualize(VyrBaseUnknown* bag);
  void VisualizeInternalPt(VyrBaseUnknown* bag);

  // Fields.
  void GetGeomInfos(double& minWidth, double& maxWidth, double& minRadius, double& maxRadius, double& minAngle,
                    double& maxAngle) const;
  const VyrQelArrayOfPtr& GetArrayOfFilletRulesData() const { return _Records; }
  void GetBoundaryPoints(std::array<VyrQelPointOnSupport*, 4>& points,
                         std::array<VyrQelTopologicalObject*, 4>& objects) const;
  void GetLateralBoundaryCurves(std::array<VyrQelTessGeometryCurve*, 2>& curves) const;
  VyrQel2DPointOnSupport* GetInternalPoint() const { return _InternalPoint; }
  int GetRuleNumber() const { return _RuleNumber; }
  bool HasStatus(std::uint32_t bits) const { return (_Status & bits) == bits; }
  VyrQelTopFilletRulesDataManager* GetFilletRulesDataManager() const { return _Manager; }
  VyrQelTopFilletRulesZone* GetNext() const { return _Next; }
  VyrQelTopFilletRulesZone* GetPrev() const { return _Prev; }
  void SetNext(VyrQelTopFilletRulesZone* next) { _Next = next; }
  void SetPrev(VyrQelTopFilletRulesZone* previous) { _Prev = previous; }
  // Forgets the four boundary points without deleting them (a feature has taken them over).
  void Clean();

private:
  friend class VyrQelTopFilletRulesDataManager;

  HRESULT ComputeDomainExtremityZone(VyrQelTopFilletRulesData* first, VyrQelTopFilletRulesData* last);
  HRESULT ComputeInternalZone(VyrQelTopFilletRulesData* first, VyrQelTopFilletRulesData* last);

  VyrQelCensusEntry _Census{this, "VyrQelTopFilletRulesZone"};
  double _MinWidth = -1.0;
  double _MaxWidth = -1.0;
  double _MinRadius = -1.0;
  double _MaxRadius = -1.0;
  double _MinAngle = -1.0;
  double _MaxAngle = -1.0;
  VyrQelArrayOfPtr _Records;
  VyrQelTopFilletRulesDataManager* _Manager = nullptr;
  VyrQelTopFilletRulesZone* _Next = nullptr;
  VyrQelTopFilletRulesZone* _Prev = nullptr;
  std::array<VyrQelPointOnSupport*, 4> _BoundaryPoints{};         // owned
  std::array<VyrQelTopologicalObject*, 4> _BoundaryObjects{};     // borrowed
  std::array<VyrQelTessGeometryCurve*, 2> _LateralCurves{};       // one reference each
  VyrQel2DPointOnSupport* _InternalPoint = nullptr;              // owned
  std::int32_t _RuleNumber = -1;
  std::uint32_t _Status = 0;
};
