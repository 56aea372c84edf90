// A point on support bound to a topological edge at an abscissa: the arc length along the edge's
// tessellated curve, from 0 to the curve's length (-1 while unknown). It moves, interpolates,
// projects and measures along the edge. Plain object, owned by its creator; allocated from the
// pool "VyrQelTop1DPointOnSupport", where deletion returns it.
#pragma once

#include "VyrQel2DPointOnSupport.h"

#include <cstddef>

class VyrQelTessCurve;
class VyrQelTessFace;
class VyrQelTopEdge;
class VyrQelTopGeometryData;
class VyrQelTopManager;
template <class T>
class VyrQelList;

class VyrQelTop1DPointOnSupport : public VyrQel2DPointOnSupport
{
public:
  // On the support, without coordinates; abscissa -1.
  VyrQelTop1DPointOnSupport(VyrQelTopEdge* edge, VyrQelTessSupport* support);
  // At the abscissa (a length along the edge), copying the location of location.
  VyrQelTop1DPointOnSupport(VyrQelTopEdge* edge, double abscissa, const VyrQel2DPointOnSupport* location);
  VyrQelTop1DPointOnSupport(const VyrQelTop1DPointOnSupport& other) = default;
  VyrQelTop1DPointOnSupport& operator=(const VyrQelTop1DPointOnSupport& other) = default;
  ~VyrQelTop1DPointOnSupport() override;

  static void* operator new(std::size_t size);
  static void operator delete(void* storage);

  // The point-on-support family.
  HRESULT Copy(const VyrQelPointOnSupport* other) override;
  VyrQelPointOnSupport* Clone() const override;
  int GetSupportDimension() const override { return 1; }
  HRESULT GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;
  int PositionBetween(const VyrQelPointOnSupport* p1, const VyrQelPointOnSupport* p2,
                      const VyrQelPointOnSupport* p3, double ratio, int mode) override;
  int PositionBetween(const VyrQelPointOnSupport* p1, const VyrQelPointOnSupport* p2, double ratio,
                      int mode) override;
  HRESULT LocateOnSupport(double* distance, int mode) override;
  HRESULT ProjectOnGeometry(double maxDistance, VyrQelCUV* cuv) override;
  // The distance along the edge to another point of the same edge.
  HRESULT ComputeDistance(const VyrQelPointOnSupport* other, double& distance, double* sag) const override;
  // Moves the point along the edge.
  double Displace(const double vector[3], double distance, double* sag,
                  VyrQelPointOnSupport::DistanceMode mode) override;
  // The edge's tangent at the abscissa; always S_OK.
  HRESULT EvalDirection(double direction[3]) const override;
  void Dump() const override;
  int IsLocatedOnSupport() const override { return _Edge ? 1 : 0; }
  int SetBoundaryPosition(const VyrQelPointOnSupport* other, int side) override;
  HRESULT LocateNearsSegments(const double p1[3], const double p2[3], double& distance) override;
  unsigned char Is1DPointOnSupport() const override { return 1; }
  unsigned char Is0DPointOnSupport() const override { return 0; }
  void GetGlobalCoordinates(double xyz[3]) const override;
  HRESULT LocateOn2DSupport(double* xyz, double abscissa, int mode) override;
  bool GetParamOnCurve(double& t) const override;

  double GetAbscissa() const { return _Abscissa; }
  void SetAbscissa(double abscissa) { _Abscissa = abscissa; }
  VyrQelTopEdge* GetEdge() const { return _Edge; }
  void SetEdge(VyrQelTopEdge* edge) { _Edge = edge; }
  int GetIndex() const { return _Index; }

protected:
  VyrQelTopManager* Manager() const;
  VyrQelTessCurve* Curve() const;
  // The coordinates of the curve at the abscissa; requires a curve.
  void MoveToCurve();
  // Puts the point on the support at its coordinates: through the edge on a topology without faces,
  // else from startFace (may be null). Returns 1; requires a manager.
  int LocateAtAbscissa(VyrQelTessFace* startFace);
  // Marks the point projected, so that a projection is not tried again.
  void MarkProjected() { VyrQel2DPointOnSupport::ProjectOnGeometry(-1.0, nullptr); }
  // Snaps the point onto the first of the geometry records (which it deletes) that lies within the
  // tolerance, or onto the support's CAD face; a vertex point first tries the meeting of two curves.
  HRESULT ProjectOnRecords(VyrQelTessSupport& support, VyrQelList<VyrQelTopGeometryData>& records, double tolerance,
                           VyrQelCUV* cuv, bool vertexPoint);

  double _Abscissa = -1.0;
  VyrQelTopEdge* _Edge = nullptr;
  int _Index = -1;
};
