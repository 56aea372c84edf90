// The operator that takes a thin area out by giving up one of its two sides. The driver hands it
// chains of thin areas; it treats the chain's first area: it chooses the side that may go (the side
// choice), cuts that side's edge at the ends of the area so that only the stretch along the strip
// goes, and inactivates it so that the domains on both sides merge. A pointed area may also be
// closed at its free end, and a strip that pinches to nothing in its middle is cut across there
// instead. The chain is then deleted from the manager; the areas the edit touched come back as new
// chains through the step's queue.
//
// The side choice is a cascade of rules over the criteria of the area (SideChoiceRules), the first
// rule that decides ends it. The cascade reads the topology through a SideChoiceInputs, so that the
// rules can be judged apart from the geometry that feeds them.
#pragma once

#include "VyrQelTopArea.h"
#include "VyrQelTopAreaOperOnPropagation.h"
#include "VyrQelTopAreaSimplificationCriteria.h"
#include "VyrResult.h"

#include <cstdint>

class VyrQelListOfTopologicalObject;
class VyrQelTopAreaPropagation;
class VyrQelTopAreaSimplificationStep;
class VyrQelTopEdge;
class VyrQelTopEdgeWire;
class VyrQelTopManagerAlgorithms;
class VyrQelMapPtrToPtr;
class VyrQelTopPositionOnArea;
class VyrQelTopVertex;

class VyrQelTopAreaOperSimplifyPropagation : public VyrQelTopAreaOperOnPropagation
{
public:
  static constexpr int kOperatorType = 6;

  // What the treatment of an area will do.
  enum TreatmentFlags : std::uint32_t {
    InactivateSide1 = 0x1,
    InactivateSide2 = 0x2,
    VertexAtSide1Start = 0x4,
    VertexAtSide1End = 0x8,
    VertexAtSide2Start = 0x10,
    VertexAtSide2End = 0x20,
    ClosureAccepted = 0x40,
  };

  // The facts of an area that the side choice reads, asked lazily and in the cascade's order.
  // Sides are 1 and 2; a query that cannot be answered fails or answers the stated fall-back.
  class SideChoiceInputs
  {
  public:
    virtual ~SideChoiceInputs() = default;
    // The outcome of one criterion of the criteria object.
    struct Criterion
    {
      bool side[2] = {false, false};
      bool corner[4] = {false, false, false, false};  // side 1 start, side 1 end, side 2 start, side 2 end
      double value[2] = {0.0, 0.0};
    };
    virtual HRESULT Evaluate(int criterion, Criterion& outcome) = 0;
    // A vertex of a side's two positions on a free edge with exactly two other free edges, nearly
    // tangent.
    virtual bool HasFreeEdgeTangency(int side) = 0;
    // The side's edge is no constraint and carries no specification.
    virtual bool IsWithoutSpec(int side) = 0;
    // What CheckSideInactivation answers when the other side's edge is kept.
    virtual int CheckSideInactivation(int keptSide) = 0;
    // The normal-angle ratio of the side's use against 150 degrees; 0 when it cannot be measured
    // or the edge is curvature-inverted.
    virtual double NormalAngleRatio(int side) = 0;
    // The faces along the whole of the side's edge can be measured and meet somewhere below 60
    // degrees.
    virtual bool HasFaceAngleBelow60(int side) = 0;
    virtual int AngleConfiguration() = 0;
    virtual HRESULT GetWidths(double& maxWidth, double& minWidth) = 0;
    // The side lengths of the chain built from the area along its contiguous areas.
    virtual HRESULT GetPropagationSideLengths(double& side1, double& side2) = 0;
    virtual int VerifyAngleAtVertices(int side) = 0;
    // The two side edges have different tessellation curves, whose lens distance is answered
    // (negative when there is none).
    virtual bool HaveDifferentCurves() = 0;
    virtual double LensMaxDistance() = 0;
    // Both side edges lie on one and the same fillet side object.
    virtual bool OnSameFilletSide() = 0;
    // The distance along side 1's edge to another thin area; false when it cannot be computed.
    virtual bool GetDistanceToOtherAreas(double& distance) = 0;
    // The angle between the faces of the side's edge, in degrees.
    virtual double FaceAngle(int side) = 0;
  };

  // The sizes and measures that the cascade compares, gathered once before it.
  struct SideChoiceFacts
  {
    bool closed = false;  // a closed surface topology
    bool open = false;    // the area's open status
    bool pointed = false;
    bool sameEdge = false;                   // both sides on one edge
    bool degreeOneVertex = false;            // a vertex of the four positions with a single edge
    double edgeLength[2] = {0.0, 0.0};       // tessellation lengths L1, L2
    double sideLength[2] = {0.0, 0.0};       // S1, S2
    double boundingRatio[2] = {-1.0, -1.0};  // R1, R2
    double minSize = 0.0;
    double meshSize = 0.0;
    double maxSize = 0.0;
    double scaleFactor = 1.0;
    double referenceAngle = 0.0;  // radians
    double maxDisplacement = -1.0;
    int areaTag = 0;
    int edgeTags[2] = {0, 0};
  };

  // The cascade of the side choice: choice receives -1 to 6, and the result is S_OK, S_FALSE when
  // the fillet rule keeps the area, or the failure of a criterion it cannot go without.
  static HRESULT SideChoiceRules(const SideChoiceFacts& facts, SideChoiceInputs& inputs, int& choice);

  // What the side whose edge is not kept may become, from its measures: the angles between the
  // faces of the two edges (degrees), the angle configuration of the area, the share of the side
  // along its edge and the lock test of the edge.
  struct SideInactivationFacts
  {
    bool closedSurface = false;
    bool droppedIsEdge1 = true;
    double faceAngle[2] = {0.0, 0.0};  // degrees
    double otherSideLength = 0.0;      // S
    double otherEdgeLength = 0.0;      // L
    double meshSize = 0.0;
    double scaleFactor = 1.0;
  };
  class SideInactivationInputs
  {
  public:
    virtual ~SideInactivationInputs() = default;
    virtual int AngleConfiguration() = 0;
    // The turning angle of the dropped edge's curve in degrees, negative without curve.
    virtual double TurningAngle() = 0;
    virtual int IsNeededToLock(double ratio) = 0;
    virtual bool OnFilletSide() = 0;
  };
  static int SideInactivationRules(const SideInactivationFacts& facts, SideInactivationInputs& inputs);

  // The angle that the closing edge of a pointed area may make at least with the kept side, in
  // degrees, from the text of "VyrQelTopAngleToCloseDomain": a positive finite number, else 35.
  static double ParseCloseAngle(const char* text);

  VyrQelTopAreaOperSimplifyPropagation();
  ~VyrQelTopAreaOperSimplifyPropagation() override;
  VyrQelTopAreaOperSimplifyPropagation(const VyrQelTopAreaOperSimplifyPropagation&) = delete;
  VyrQelTopAreaOperSimplifyPropagation& operator=(const VyrQelTopAreaOperSimplifyPropagation&) = delete;

  // The base's Init; S_OK whatever it answers, which the driver relies on.
  HRESULT Init(VyrQelTopAreaManagerSimplification* manager);
  HRESULT Reset(void* object) override;
  int SizeOf() const override { return static_cast<int>(sizeof(*this)); }
  // Every live area not yet in a chain becomes a chain of its own, after the chains of the previous
  // step are deleted.
  void InitListToSimplify(VyrQelTopAreaSimplificationStep* step, VyrQelMapPtrToPtr& candidates) override;
  // The common rating of chains.
  bool IsToTreat(void* object, double& key, int flag) override;
  // Simplifies the area, then deletes the chain from the manager whatever the outcome.
  HRESULT Execute() override;
  void EndStep() override;

  // The smallest distance between a corner point of a and one of b, corners at the origin left
  // out; the largest double when an area or a position is missing.
  static double GetMinDistanceBetweenAreas(VyrQelTopArea* a, VyrQelTopArea* b);

  int GetChoice() const { return _Choice; }
  std::uint32_t GetTreatmentFlags() const { return _TreatmentFlags; }
  int GetClosureCount() const { return _ClosureCount; }

private:
  friend struct VyrTestSimplifyPropagationAccess;  // the tests of the facing faces at the ends of an edge

  // The facts of a real area for the side choice.
  class AreaInputs;

  HRESULT SimplifyArea();
  // A pointed area whose free end has a flat vertex of two edges: the vertex goes, merged says
  // that the area will come back changed. Otherwise the angles between the sides at both ends are
  // measured.
  HRESULT FlattenFreeEnd(VyrQelTopArea* area, bool& merged);
  HRESULT ComputeAreaSimplificationChoice(VyrQelTopArea* area, int& choice);
  int CheckSideInactivation(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopArea* area, VyrQelTopEdge* edge1,
                            VyrQelTopEdge* edge2, VyrQelTopEdge* kept, double otherEdgeLength,
                            double otherSideLength);
  int VerifyAngleAtVertices(VyrQelTopArea* area, VyrQelTopEdge* edge);
  HRESULT GetDistToOtherAreasOnEdge(VyrQelTopArea* area, VyrQelTopEdge* edge, int& state, double& distance);
  HRESULT CreateAllVertices(VyrQelTopArea* area, int& count);
  // Whether edge goes on smoothly through vertex, its end beyond the area.
  bool GoesOnSmoothly(VyrQelTopEdge* edge, VyrQelTopVertex* vertex);
  double GetDistToCut(VyrQelTopArea* area, VyrQelTopPositionOnArea* p, VyrQelTopPositionOnArea* pf,
                      VyrQelTopPositionOnArea* pa, VyrQelTopPositionOnArea* pfa);
  HRESULT InactivateSide(VyrQelTopArea* area, int side);
  bool CanClosePointeArea(VyrQelTopArea* area);
  HRESULT ClosePointe(VyrQelTopArea* area, VyrQelTopEdge* edge, VyrQelListOfTopologicalObject& vertices);
  HRESULT UpdateBoundariesOfThinAreaPointe(VyrQelTopArea* area);
  // The closing angle, read once per process.
  static double GetCloseAngle();
  void CutAtNarrowestPoint(VyrQelTopArea* area);
  // Inactivates a vertex without geometry test; the merged edge, or null.
  HRESULT InactivateVertexAlone(VyrQelTopVertex* vertex, VyrQelTopEdgeWire*& merged);

  VyrQelTopAreaSimplificationCriteria _Criteria;
  int _Choice = 0;
  std::uint32_t _TreatmentFlags = 0;
  int _ClosureCount = 0;
  // The angles between the sides at the vertex of the pointed end and of the free end (radians,
  // -1.0 without one), measured when the treatment begins.
  double _PointedEndAngle = -1.0;
  double _FreeEndAngle = -1.0;
};
