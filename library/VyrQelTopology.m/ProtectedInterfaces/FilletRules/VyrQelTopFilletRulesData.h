// One sample of a fillet domain: a path across the fillet from a point of the domain's start side to
// a point of its end side, with the chord between the two points (the width), the angle between the
// support normals there, and up to five evaluations of the principal curvature radii along the path.
//
// Records are made and chained by their manager (VyrQelTopFilletRulesDataManager), which owns them:
// the chain of a domain is doubly linked, head and tail held by the manager. A record is created in
// state Created, becomes Initialized on a successful Initialize (the manager destroys a record that
// fails it) and Evaluated after EvaluateRadius. Width, path length and angle are cached on first use.
// Lengths are model lengths, angles degrees; a radius of 1e15 stands for a zero curvature.
#pragma once

#include "VyrQelTraceServices.h"
#include "VyrResult.h"

#include <array>
#include <cstdint>

class VyrBaseUnknown;
class VyrQel2DPointOnSupport;
class VyrQelPointOnSupport;
class VyrQelTessCurve;
class VyrQelTopEdge;
class VyrQelTopFilletRulesDataManager;
class VyrQelTopFilletRulesZone;
class VyrQelTopVertex;
class VyrQelTopWire;

class VyrQelTopFilletRulesData
{
public:
  // Status bits.
  enum Status : std::uint32_t
  {
    FilletRulesDataExtremityEval = 0x1,    // on a lateral side of the domain
    FilletRulesDataLoopEval = 0x2,         // the first record of an annulus
    FilletRulesDataInternalEval = 0x4,     // made by the internal sampling
    FilletRulesDataInterpolateEval = 0x8,  // at a rule limit or a radius-range limit
    FilletRulesDataLimitEval = 0x10,       // first record kept after a cleaned chain end
    FilletRulesDataToRemove = 0x20,        // marked for deletion by the cleaning
  };
  enum State : std::int16_t
  {
    FilletRulesDataCreated = 0,
    FilletRulesDataInitialized = 1,
    FilletRulesDataEvaluated = 2,
  };
  // The measure that the manager's statistics gather.
  enum class StatType : int
  {
    Width = 1,      // the path length when above 2.5 chords, else the chord
    Angle = 2,      // the angle between the end normals
    MinRadius = 3,  // the first (smaller) radius of every evaluation
    MaxRadius = 4,  // the second (larger) radius of every evaluation
  };

  static constexpr int kMaxEvaluations = 5;
  static constexpr double kInfiniteRadius = 1e15;  // the radius of a zero curvature
  static constexpr double kAngleNotComputed = 370.0;  // any angle above 360 is not computed yet

  // One curvature evaluation along the path.
  struct Evaluation
  {
    VyrQel2DPointOnSupport* point = nullptr;  // owned copy
    double firstRadius = 0.0;                 // the smaller principal radius
    double secondRadius = 0.0;                // the larger principal radius
    bool onPlane = false;
  };

  // Links itself after `previous` when one is given.
  VyrQelTopFilletRulesData(VyrQelTopFilletRulesDataManager* manager, VyrQelTopFilletRulesData* previous,
                           std::uint32_t status);
  VyrQelTopFilletRulesData(const VyrQelTopFilletRulesData&) = delete;
  VyrQelTopFilletRulesData& operator=(const VyrQelTopFilletRulesData&) = delete;
  // Releases the path, deletes the points; clears links, counts and state.
  ~VyrQelTopFilletRulesData();

  // Stores copies of the two points, the edges, the abscissas, the lateral side (may be null) and
  // the tag, and takes a reference on the path. E_FAIL, changing nothing, for a missing manager,
  // point or path, or a negative abscissa.
  HRESULT Initialize(double startSideAbscissa, double endSideAbscissa, VyrQelTopEdge* startEdge,
                     double startEdgeAbscissa, VyrQelTopEdge* endEdge, double endEdgeAbscissa,
                     VyrQelTopWire* lateralSide, VyrQel2DPointOnSupport* startPoint,
                     VyrQel2DPointOnSupport* endPoint, VyrQelTessCurve* path, std::uint32_t tag);
  // Adds one evaluation (a copy of the point): E_FAIL outside state Initialized, after five
  // evaluations or without point.
  HRESULT AddRadiusEval(VyrQel2DPointOnSupport* point, double firstRadius, double secondRadius, int longitudinal,
                        bool onPlane);
  // Evaluates the principal radii at n points along the path, moving the work point; the direction
  // request is only tested for null (it asks for the longitudinal count). Leaves the record Evaluated.
  HRESULT EvaluateRadius(int n, VyrQel2DPointOnSupport* workPoint, int* directionRequest);

  double GetWidth();
  double GetPathLength();
  double GetAngle();
  // Distances to another record at both sides: by side abscissa, or as chords between the points.
  // Both -1 for a null or the same record.
  void GetDistances(VyrQelTopFilletRulesData* other, double& startDistance, double& endDistance, bool byAbscissa);
  // Appends the first (MinRadius) or second (MaxRadius) radius of every evaluation to `values`, which
  // must have room for five; plane evaluations left out when asked. E_FAIL without evaluation or for
  // another kind.
  HRESULT GetRadii(int& count, StatType type, double* values, int& planeCount, bool excludePlane);
  bool IsWidthInRange(double min, double max, double tolerance);
  bool AreAllRadiiInRange(double min, double max) const;
  HRESULT CopyEvaluations(const VyrQelTopFilletRulesData* other);
  HRESULT CopyGeomInfos(const VyrQelTopFilletRulesData* other);
  // The corner vertices that the two points lie near (within the tolerance of their edge's ends),
  // with their side abscissas; null and -1 where none.
  HRESULT GetNearVertices(double tolerance, VyrQelTopVertex*& startVertex, double& startSideAbscissa,
                          VyrQelTopVertex*& endVertex, double& endSideAbscissa);
  // A new clone of the start or end point, owned by the caller; null when missing.
  VyrQelPointOnSupport* CloneSidePoint(bool onStartSide) const;

  void Dump();
  void Visualize(int mask, int mode, double first, double second, VyrBaseUnknown* bag);

  // Fields.
  VyrQelTopFilletRulesDataManager* GetManager() const { return _Manager; }
  VyrQelTopFilletRulesData* GetNext() const { return _Next; }
  VyrQelTopFilletRulesData* GetPrev() const { return _Prev; }
  void SetNext(VyrQelTopFilletRulesData* next) { _Next = next; }
  void SetPrev(VyrQelTopFilletRulesData* previous) { _Prev = previous; }
  VyrQel2DPointOnSupport* GetStartPoint() const { return _StartPoint; }
  VyrQel2DPointOnSupport* GetEndPoint() const { return _EndPoint; }
  VyrQelTopEdge* GetStartEdge() const { return _StartEdge; }
  VyrQelTopEdge* GetEndEdge() const { return _EndEdge; }
  VyrQelTopWire* GetLateralSide() const { return _LateralSide; }
  VyrQelTessCurve* GetPath() const { return _Path; }
  VyrQelTopFilletRulesZone* GetZone() const { return _Zone; }
  void SetZone(VyrQelTopFilletRulesZone* zone) { _Zone = zone; }
  double GetStartEdgeAbscissa() const { return _StartEdgeAbscissa; }
  double GetEndEdgeAbscissa() const { return _EndEdgeAbscissa; }
  double GetStartSideAbscissa() const { return _StartSideAbscissa; }
  double GetEndSideAbscissa() const { return _EndSideAbscissa; }
  int GetNbEvaluations() const { return _NbEvaluations; }
  int GetNbLongitudinalEvaluations() const { return _NbLongitudinalEvaluations; }
  int GetNbPlaneEvaluations() const { return _NbPlaneEvaluations; }
  // Evaluation i, 0 to GetNbEvaluations() - 1.
  const Evaluation& GetEvaluation(int i) const { return _Evaluations.at(static_cast<std::size_t>(i)); }
  std::uint32_t GetStatus() const { return _Status; }
  // True when every given bit is set.
  bool HasStatus(std::uint32_t bits) const { return (_Status & bits) == bits; }
  void SetStatus(std::uint32_t status) { _Status = status; }
  void AddStatus(std::uint32_t bits) { _Status |= bits; }
  void RemoveStatus(std::uint32_t bits) { _Status &= ~bits; }
  std::uint32_t GetTag() const { return _Tag; }
  State GetState() const { return _State; }

private:
  friend class VyrQelTopFilletRulesDataManager;

  VyrQelCensusEntry _Census{this, "VyrQelTopFilletRulesData"};
  double _Width = -1.0;
  double _PathLength = -1.0;
  double _Angle = kAngleNotComputed;
  VyrQelTopFilletRulesDataManager* _Manager = nullptr;
  VyrQelTopFilletRulesData* _Next = nullptr;
  VyrQelTopFilletRulesData* _Prev = nullptr;
  VyrQel2DPointOnSupport* _StartPoint = nullptr;
  VyrQel2DPointOnSupport* _EndPoint = nullptr;
  VyrQelTopEdge* _StartEdge = nullptr;
  VyrQelTopEdge* _EndEdge = nullptr;
  VyrQelTopWire* _LateralSide = nullptr;
  VyrQelTessCurve* _Path = nullptr;
  VyrQelTopFilletRulesZone* _Zone = nullptr;
  double _StartEdgeAbscissa = 0.0;
  double _EndEdgeAbscissa = 0.0;
  double _StartSideAbscissa = 0.0;
  double _EndSideAbscissa = 0.0;
  std::array<Evaluation, kMaxEvaluations> _Evaluations{};
  std::int32_t _NbEvaluations = 0;
  std::int32_t _NbLongitudinalEvaluations = 0;
  std::int32_t _NbPlaneEvaluations = 0;
  std::uint32_t _Status = 0;
  std::uint32_t _Tag = 0;
  State _State = FilletRulesDataCreated;
};
