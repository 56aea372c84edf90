// The shape analysis of one face contour: a hole contour (the contour of a face that fills an
// opening of the part) or an external contour made of free edges.
//
// The contour's edges are partitioned into straight and curved sides; from the sides come corners
// and characteristic points, and on them the tests: convex, plane, lying on plane faces, circular
// (with a diameter), rectangular, oblong (with a length and a width). Every result is cached, in a
// double that holds -1 until computed or in a pair of status bits, so that each test runs at most
// once per contour.
//
// A record belongs to its face contour, which deletes it. Create it with Create2DHoleProperties,
// then call IsConvex, then IdentifyAllSides, then the shape tests: these read the sides, which
// exist only after IdentifyAllSides. Corner maps handed out belong to the caller (DeleteMapOfEdges).
#pragma once

#include "VyrQelTraceServices.h"
#include "VyrRawColldouble.h"
#include "VyrResult.h"

#include <cstdint>

class VyrBaseUnknown;
class VyrQelArrayOfPtr;
class VyrQelMapOfObject;
class VyrQelMapOfTopologicalObject;
class VyrQelMapPtrToPtr;
class VyrQelTopEdge;
class VyrQelTopEdgeUse;
class VyrQelTopFace;
class VyrQelTopFaceContour;
class VyrQelTopManager;
class VyrQelTopVertex;
class VyrQelTopWire;

class VyrQelTop2DHoleProperties
{
public:
  enum SideType : std::int32_t {
    LineSide = 1,
    CurvedSide = 2,
    MergedCurvedSide = 3,  // a curved side merged over a very short side
    CornerPoint = 5,       // a corner made at a side extremity
  };

  enum HoleShape : std::int32_t {
    HoleShapeCircular = 1,
    HoleShapeRectangular = 2,
    HoleShapeOblong = 3,
    HoleShapeOther = 4,
  };

  // The status word. Yes/no answers are pairs of bits: neither set means not yet computed.
  enum HoleStatus : std::int32_t {
    HoleStatusConvex = 0x1,
    HoleStatusNotConvex = 0x2,  // or the test could not run
    HoleStatusPlaneContour = 0x4,
    HoleStatusNotPlaneContour = 0x8,  // or the test could not run
    HoleStatusOnPlaneSupport = 0x10,  // every face along the contour but the hole face is plane
    HoleStatusNotOnPlaneSupport = 0x20,
    HoleStatusSidesPending = 0x40,  // cleared when side identification ends, whatever its outcome
    HoleStatusSidesFailed = 0x80,   // the sides are cleared
    HoleStatusShapeDone = 0x100,    // no shape test runs again
  };

  // One record per contour edge, and one per corner.
  struct SideAttribute
  {
    VyrQelTopEdge* edge = nullptr;  // not owned; null in a corner record
    // The smallest curvature radius on the edge: at most 1e10 on a line edge; signed on a curved
    // edge (negative where it turns the other way than the curved edge before it); the largest
    // double in a corner record.
    double radius = 0.0;
    double point[3] = {0.0, 0.0, 0.0};  // where the smallest radius lies, a middle, or a vertex
    SideType type = LineSide;
    int status = 0;  // SideStatus* bits; exactly one of flat and turning
    unsigned char hybrid = 0;  // radii varying by more than 1000 times, the smallest under 1000
  };

  // The side-status bits; every side-status test goes through these members.
  const int SideStatusFlat = 1;     // the face beside the edge is plane or turns by 20 degrees at most
  const int SideStatusTurning = 2;  // that face's normal turns by more than 20 degrees
  const int SideStatusIgnored = 4;  // the point coincides with the next edge's
  const int SideStatusMidPoint = 8;  // the middle of an arc of nearly constant radius, or no length

  // The new record attached to the contour, or null: for a null contour, for a hole contour that
  // does not qualify (its face is not made from a hole and its first edge is not double) and when
  // Initialize fails. Does not look whether the contour already has one.
  static VyrQelTop2DHoleProperties* Create2DHoleProperties(VyrQelTopFaceContour* contour, unsigned char hole);
  ~VyrQelTop2DHoleProperties();
  VyrQelTop2DHoleProperties(const VyrQelTop2DHoleProperties&) = delete;
  VyrQelTop2DHoleProperties& operator=(const VyrQelTop2DHoleProperties&) = delete;

  // E_UNEXPECTED without contour, manager or tessellated support; E_FAIL for a negative scale or a
  // hole face that does not qualify.
  HRESULT Initialize();

  // Shape queries, 1 or 0, cached.
  unsigned char IsConvex();
  unsigned char IsCircular(double& diameter);
  unsigned char IsOblong(double& length, double& width);
  unsigned char IsRectangular();
  unsigned char IsPlaneContour(double tolerance);
  unsigned char IsOnPlaneSupport();

  // Measures; -1 without contour.
  HRESULT GetDimensions(double& length, double& width, double& height);
  double GetLengthRatio();
  // 4 pi area / perimeter^2: 1 for a circle, less for any other shape.
  double GetShapeFactor();
  double GetDiameter();
  double GetPerimeter();
  double GetArea();

  // Status words.
  void AddStatus(int bits) { _Status |= bits; }
  void RemoveStatus(int bits) { _Status &= ~bits; }
  int HasStatus(int bits) const { return (_Status & bits) == bits ? 1 : 0; }
  int GetStatus() const { return _Status; }
  void AddSideStatus(SideAttribute* record, int bits);
  void RemoveSideStatus(SideAttribute* record, int bits);
  int HasSideStatus(const SideAttribute* record, int bits) const;
  void SetDebugMode(unsigned char mode) { _DebugMode = mode; }
  // Forgets dimensions, diameter and oblong values; the shape factor, totals and status stay.
  void InvalidateComputedData();

  // The cached values as they stand.
  HoleShape GetShape() const { return _Shape; }
  void SetShape(HoleShape shape) { _Shape = shape; }
  double GetCachedDiameter() const { return _Diameter; }
  void SetDiameter(double diameter) { _Diameter = diameter; }
  void GetOblongDimensions(double& length, double& width) const;
  void SetOblongDimensions(double length, double width);
  VyrQelTopFaceContour* GetContour() const { return _Contour; }
  VyrQelTopFace* GetHoleFace() const { return _HoleFace; }
  unsigned char IsHole() const { return _Hole; }
  double GetScale() const { return _Scale; }
  int GetNumberOfLineSides() const { return _NbLineSides; }
  int GetNumberOfCurvedSides() const { return _NbCurvedSides; }
  double GetTotalLineLength() const { return _TotalLineLength; }
  double GetTotalCurvedLength() const { return _TotalCurvedLength; }
  void GetLineSideLengths(double& minimum, double& maximum) const;
  void GetCurvedSideLengths(double& minimum, double& maximum) const;
  // Side wires to their arrays of records, in contour order.
  const VyrQelMapOfObject& GetMapOfSides() const { return *_Sides; }

  // Sides. IdentifyAllSides ignores its argument (callers pass -1.0) and runs once per record.
  HRESULT IdentifyAllSides(double ignored);
  static HRESULT ComputeRadii(VyrQelTopEdge* edge, unsigned char& hybrid, int& count, double*& radii,
                              double& minimum, double& maximum, double point[3]);
  static SideType GetSideType(const VyrQelArrayOfPtr* records);
  // Every side with 1 for a line side, 3 for a hybrid curved side, 2 for another curved side.
  void GetMapOfWires(VyrQelMapOfObject& wires) const;
  int GetMinCurveSidePosition(const VyrQelTopWire* side, const VyrQelArrayOfPtr* records, double point[3],
                              int mode) const;
  void RemoveMapOfSides();
  // Frees every record of an edge map whose records no side map owns, and empties it.
  static void RemoveMapOfEdges(VyrQelMapOfTopologicalObject& edges);

  // Corners. m is the minimum mesh size, s the mesh size.
  HRESULT CreateContourSubGeometries(double m, double s, int& nbPoints);
  HRESULT GetCharacteristicPoints(VyrQelMapOfObject& corners, double m, double s);
  HRESULT ComputeCornersFromSides(VyrQelArrayOfPtr& corners, double m, double s, unsigned char extremities);
  HRESULT ComputeCornersHeuristic(VyrQelMapOfObject& corners, double m, double s, unsigned char flag);
  // Corner points as x, y, z triples.
  HRESULT ComputeRectangleCorners(int& nbCorners, VyrRawColldouble& points);
  HRESULT ComputeOblongCorners(int& nbCorners, VyrRawColldouble& points);
  static int GetNumberOfCorners(const VyrQelMapOfObject& corners);
  static void DeleteMapOfEdges(VyrQelMapOfObject& corners);
  // The angle in degrees of the edge's curve at abscissa over a window of half width; -1 when it
  // cannot be measured. About 180 when the curve runs straight.
  static double GetCornerAngle(const VyrQelTopEdgeUse* use, double abscissa, double halfWindow);
  int VisualizeContour(double m, double s, unsigned char heuristic, VyrBaseUnknown* visualization);
  int ViualizeContourCorners(const VyrQelMapOfObject& corners, VyrBaseUnknown* visualization) const;

  // Circular test on the CAD curves of the edges; not used by the shape classification.
  unsigned char ComputeCircularShapeOnGeom(double& diameter);
  // The mean radius of a curved side, -1 when rejected.
  double IsCircularSide(const VyrQelTopWire* side, SideType type, double ratio);

  void Dump();

  // Shape tests of the classification, without caching (IsCircular and the others cache).
  unsigned char ComputeCircularShape(double& diameter);
  unsigned char ComputeOblongShape(double& length, double& width);
  unsigned char ComputeRectangularShape();

private:
  VyrQelTop2DHoleProperties(VyrQelTopFaceContour* contour, unsigned char hole);

  int ComputeConvexity();
  // The turning test on a polyline: 1 when it never turns the other way, -1 otherwise.
  static int CheckTurning(int count, const float* points, bool cyclic);
  unsigned char IsOblongRoundSides(VyrQelTopWire* const sides[2]);
  unsigned char CheckTopoLineCurveLine(int& nbLineSides);
  unsigned char CheckAngleBetweenCurveLineSides(double firstAngle, double secondAngle);
  // Side entries, 1-based in map order.
  VyrQelTopWire* SideAt(int index, VyrQelArrayOfPtr** records) const;
  SideType SideTypeAt(int index) const;

  // Side identification.
  HRESULT PartitionEdges(int& nbLineEdges, int& nbCurvedEdges, VyrQelMapOfTopologicalObject& edges);
  void IgnoreConfusionPoints(VyrQelMapOfTopologicalObject& edges);
  HRESULT IdentifyLineSides(int nbLineEdges, int nbCurvedEdges, VyrQelMapOfTopologicalObject& edges,
                            VyrQelMapOfObject& sides);
  HRESULT IdentifyCurvedSides(int nbLineEdges, int nbCurvedEdges, VyrQelMapOfTopologicalObject& edges,
                              VyrQelMapOfObject& sides);
  HRESULT GetArrayOfSides(SideType type, VyrQelMapOfTopologicalObject& edges, VyrQelArrayOfPtr& wires);
  HRESULT CheckInternalAngleOfSide(VyrQelTopWire* wire, double angle, double unevenAngle, VyrQelArrayOfPtr& wires);
  HRESULT SplitCurvedSide(VyrQelTopWire* wire, VyrQelMapOfTopologicalObject& edges, VyrQelArrayOfPtr& wires);
  void TransfertSidesInMap(SideType ignored, VyrQelArrayOfPtr& wires, VyrQelMapOfTopologicalObject& edges,
                           VyrQelMapOfObject& sides);
  HRESULT SortSides(VyrQelMapOfObject& lineSides, VyrQelMapOfObject& curvedSides);
  HRESULT MergeCurveLineCurveSides();
  HRESULT ComputeAndStoreSidesProperties();
  int CheckConcavityOnContour(int first, int last);
  void CheckMapOfEdges(int mode, VyrQelMapOfTopologicalObject& edges);
  void CheckMapOfSides(int mode);

  // Corners.
  HRESULT AddCornerToWireExtremity();
  void CheckCharacteristicsPoints(const VyrQelMapOfObject& corners) const;
  bool IsNarrowOblong(double m, double s);

  // Corner filters and moves.
  HRESULT RemoveCornersNearVertices(VyrQelMapOfObject& corners, double m, double s, int& count);
  HRESULT RemoveExtremitiesNearCurveCorners(VyrQelMapOfObject& corners, double m, double s, int& count);
  HRESULT RemoveCornersWithLargeRadius(VyrQelMapOfObject& corners, double m, double s, int& count);
  HRESULT RemoveCurveCornersProximity(VyrQelMapOfObject& corners, double m, double s, int& count);
  HRESULT RemoveProximitiesBetweenContours(VyrQelMapOfObject& corners, double m, double s, int& count);
  HRESULT RemoveCornersByAngle(VyrQelMapOfObject& corners, double m, double s, int& count);
  HRESULT MoveCornersGeometryFollowUp(VyrQelMapOfObject& corners, double m, double s, int& count);
  HRESULT MoveCornersForOblongHoles(VyrQelMapOfObject& corners, double m, double s, int& count);
  unsigned char CheckAngleNearVertex(VyrQelTopVertex* vertex, VyrQelTopEdge* edge, double distance,
                                     const double point[3]);
  HRESULT GetEdgesBoundingBox(VyrQelTopEdge* edge, VyrQelMapPtrToPtr& boxes, VyrQelMapOfTopologicalObject& nearby);

  VyrQelCensusEntry _Census{this, "VyrQelTop2DHoleProperties"};
  VyrQelMapOfObject* _Sides;  // owned, with its wires, arrays and records
  VyrQelTopFaceContour* _Contour;
  VyrQelTopManager* _Manager = nullptr;
  VyrQelTopFace* _HoleFace = nullptr;
  double _Scale = 1.0;
  double _Length = -1.0;
  double _Width = -1.0;
  double _Height = -1.0;
  double _Diameter = -1.0;
  double _OblongLength = -1.0;
  double _OblongWidth = -1.0;
  double _ShapeFactor = -1.0;
  double _TotalLineLength = -1.0;
  double _TotalCurvedLength = -1.0;
  double _MinLineLength = -1.0;
  double _MaxLineLength = -1.0;
  double _MinCurvedLength = -1.0;
  double _MaxCurvedLength = -1.0;
  HoleShape _Shape = HoleShapeOther;
  int _NbLineSides = 0;
  int _NbCurvedSides = 0;
  int _Status = HoleStatusSidesPending;
  unsigned char _Hole;
  unsigned char _DebugMode = 0;
};
