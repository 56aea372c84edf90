// Operations on tessellated curves that lie on the support: offsets of points and curves, curves
// between points, balanced positions between curves, detours around a curve, crossings with an
// offset, shapes, peak points and widths.
//
// No state. The given curves and points are never changed: the operations work on copies, and every
// curve they return carries one reference that belongs to the caller.
#pragma once

#include "VyrQelList.h"
#include "VyrRawColldouble.h"
#include "VyrResult.h"

class VyrQel2DPointOnSupport;
class VyrQelPointOnSupport;
class VyrQelTessCurve;
class VyrQelTessCurveInt;
class VyrQelTessCurveShape;
class VyrQelTessSupport;

// Every method is static, so callers need no object and pass all context as arguments. Results
// come back in two ways: the Create methods return the curve itself and so carry no error code,
// while the others return an HRESULT and write through references or caller-owned pointers.
// S_FALSE passes the SUCCEEDED test, so after ComputeOffsetCurve a caller must compare with S_OK
// to tell a real offset from a curve with too few points.
class VyrQelTessCurveServices
{
public:
  // -- Offsets ------------------------------------------------------------------------------------
  // The offset point of node P between its neighbours (one may be null). location is the working
  // point (its coordinates are overwritten); offset may be changed; normal holds the normal used at
  // the preceding node on input and the one used at P on output.
  static HRESULT ComputeOffsetPoint(const double* p, const double* previous, const double* next,
                                    VyrQelPointOnSupport* location, int side, double tolerance,
                                    VyrQelTessCurve* limitCurve, VyrQelPointOnSupport* limitPoint,
                                    unsigned char allowReverse, double& offset, double* result,
                                    double* normal, int mode);
  // S_FALSE when the curve has fewer than 2 distinct points.
  static HRESULT ComputeOffsetCurve(VyrQelTessSupport* support, VyrQelTessCurve* curve, int side,
                                    double offset, VyrQelTessCurve* limitCurve,
                                    VyrQelTessSupport* limitSupport, unsigned char allowReverse,
                                    unsigned char& reversed, VyrQelTessCurve*& result, int mode,
                                    double minLength);
  // Unlike in ComputeOffsetPoint, the offset goes in by value, so the caller's number cannot
  // change. The result pointer is also passed by value: the point object must exist before the
  // call, as no new one can be handed back through it.
  static HRESULT ComputeOffsetedPoint(const double* p, const double* previous, const double* next,
                                      VyrQelPointOnSupport* reference, double offset,
                                      VyrQelPointOnSupport* result);
  // Normalised abscissas (0 to 1) of the points along the curve, in a new array (delete[]).
  static HRESULT ComputeAbscissas(VyrQelTessCurve* curve, VyrQelList<VyrQelPointOnSupport>& points,
                                  int& count, double*& abscissas, VyrQelPointOnSupport* origin);
  // Takes the same reference and offset pair as ComputeOffsetedPoint and reports through count and
  // abscissas as ComputeAbscissas does. Both are references, so a variable that still owns an
  // earlier array should be freed first, or that array is lost when the pointer is overwritten.
  static HRESULT ComputeOffsetAbscissas(VyrQelTessCurve* curve, VyrQelList<VyrQelPointOnSupport>& points,
                                        VyrQelPointOnSupport* reference, double offset, int& count,
                                        double*& abscissas, VyrQelPointOnSupport* origin);

  // -- Shape ----------------------------------------------------------------------------------------
  static HRESULT ComputeShape(VyrQelTessCurve* curve, int side, VyrQelTessSupport* support, double size,
                              VyrQelTessCurveShape*& shape);

  // -- Curves between points and balanced positions -----------------------------------------------
  static HRESULT ComputeCurveBetween(VyrQelTessSupport* support, VyrQel2DPointOnSupport* p1,
                                     VyrQel2DPointOnSupport* p2, VyrQelTessCurve*& curve, int check);
  // The arguments match what the coordinate methods below work with, so a collection filled for p1
  // and p2 there can be passed on here to get a curve. The caller must release the returned curve.
  static VyrQelTessCurve* CreateCurveFromCoordinates(VyrQel2DPointOnSupport* p1, VyrQel2DPointOnSupport* p2,
                                                     VyrRawColldouble& coordinates);
  // This overload differs from the next only in the type of its fifth argument, a point here and a
  // curve there. A bare nullptr in that place is ambiguous and does not compile; it needs a cast
  // to the intended pointer type.
  static VyrQelTessCurve* CreateCurveBetween(VyrQelTessSupport* support, VyrQel2DPointOnSupport* p1,
                                             VyrQel2DPointOnSupport* p2, VyrQelTessCurve* guide,
                                             VyrQel2DPointOnSupport* anchor, double r1, double r2);
  static VyrQelTessCurve* CreateCurveBetween(VyrQelTessSupport* support, VyrQel2DPointOnSupport* p1,
                                             VyrQel2DPointOnSupport* p2, VyrQelTessCurve* guide1,
                                             VyrQelTessCurve* guide2, double r1, double r2);
  // The abscissas s1 and s2 are passed by reference, so keep copies if the starting values are
  // needed afterwards. The two fix flags are 8 bits wide: an int such as 256 would arrive as 0, so
  // pass plain 0 or 1.
  static HRESULT OptimizePosition(VyrQelTessCurve* c1, VyrQelTessCurve* c2, double& s1, double& s2,
                                  double h, double angleTolerance, double ratio, unsigned char fixFirst,
                                  unsigned char fixSecond, double& distance, double* angle1,
                                  double* angle2);
  // Both abscissas refer to the same curve here, and there are no flags to hold either of them
  // fixed.
  static HRESULT OptimizePosition(VyrQelTessCurve* c, double& s1, double& s2, double h,
                                  double angleTolerance, double ratio, double& distance,
                                  double* angle1, double* angle2);

  // -- Offset paths and crossings -------------------------------------------------------------------
  static HRESULT ComputeOffsetCoordinatesFromCurve(VyrQel2DPointOnSupport* p1, VyrQel2DPointOnSupport* p2,
                                                   VyrQelTessCurve* curve, double offset, int side,
                                                   VyrRawColldouble& coordinates);
  // Returns a raw array with a count instead of filling a collection. The step comes before the
  // offset and both are doubles, so swapping them compiles without complaint.
  static HRESULT ComputeOffsetCoordinatesFromCurve(VyrQelTessSupport* support, VyrQelTessCurve* curve,
                                                   VyrQelTessCurve* fromCurve, double step,
                                                   double offset, int& count, double*& coordinates);
  // Takes the same arguments as ComputeOffsetOrthogonalFromCurve plus a mode, and neither has the
  // separate side argument of the first ComputeOffsetCoordinatesFromCurve.
  static HRESULT ComputeOffsetDeviationFromCurve(VyrQelTessSupport* support, VyrQel2DPointOnSupport* p1,
                                                 VyrQel2DPointOnSupport* p2, VyrQelTessCurve* curve,
                                                 double offset, int mode, VyrRawColldouble& coordinates);
  static HRESULT ComputeOffsetOrthogonalFromCurve(VyrQelTessSupport* support, VyrQel2DPointOnSupport* p1,
                                                  VyrQel2DPointOnSupport* p2, VyrQelTessCurve* curve,
                                                  double offset, VyrRawColldouble& coordinates);
  // The record object cannot be copied, so the caller constructs it and passes it in. Its records
  // are read from index 1, and once initialised it keeps a reference on both curves until Remove.
  // The side, orientation and outside values are single integers for the whole call, not one per
  // record.
  static HRESULT ComputeIntersectionsWithOffsetCurve(VyrQelTessSupport* support, VyrQelTessCurve* c1,
                                                     VyrQelTessCurve* c2, double d,
                                                     VyrQelTessCurveInt& result, int& side,
                                                     int& orientation, int& outside,
                                                     double* parallelRatio, double* angleRatio);

  // -- Peak points and widths ---------------------------------------------------------------------------
  static HRESULT ComputePeakPoint(VyrQelTessSupport* support, VyrQelTessCurve* curve, double* peak,
                                  double maxDistance);
  static HRESULT ComputePeakPointMostDistant(VyrQelTessSupport* support, VyrQelTessCurve* curve,
                                             double* peak, double maxDistance, double unused);
  // The peaks pointer is passed by value, so the method cannot hand back a larger buffer: the
  // caller's storage must have enough room before the call.
  static HRESULT ComputePeakPoints(VyrQelTessSupport* support, VyrQelTessCurve* curve, double* peaks,
                                   double maxDistance, double unused);
  // The ComputeWidth overloads are told apart by their argument count: 13 here, 11 without the two
  // point collections, and 7 for the form that takes a single curve.
  static HRESULT ComputeWidth(VyrQelTessCurve* c1, int o1, VyrRawColldouble* unused1, VyrQelTessCurve* c2,
                              int o2, VyrRawColldouble* unused2, double step, unsigned char noEnds,
                              double& minimum, double& maximum, double& mean, VyrRawColldouble& points1,
                              VyrRawColldouble& points2);
  static HRESULT ComputeWidth(VyrQelTessCurve* c1, int o1, VyrRawColldouble* unused1, VyrQelTessCurve* c2,
                              int o2, VyrRawColldouble* unused2, double step, unsigned char noEnds,
                              double& minimum, double& maximum, double& mean);
  // Has the same inputs as the two-curve ComputeWidth, but yields just the two point collections,
  // without minimum, maximum or mean.
  static HRESULT ComputeSampling(VyrQelTessCurve* c1, int o1, VyrRawColldouble* unused1, VyrQelTessCurve* c2,
                                 int o2, VyrRawColldouble* unused2, double step, unsigned char noEnds,
                                 VyrRawColldouble& points1, VyrRawColldouble& points2);
  // Hands back two curves, each with its own reference, so the caller has two releases to make.
  // Pass variables that hold no reference yet, since overwriting one would leak it.
  static HRESULT ComputeWidth(VyrQelTessCurve* curve, double step, double& minimum, double& maximum,
                              double& mean, VyrQelTessCurve*& side1, VyrQelTessCurve*& side2);
};
