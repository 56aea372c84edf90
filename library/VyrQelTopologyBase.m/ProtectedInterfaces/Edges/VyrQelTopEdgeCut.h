// A piece of a cut edge. Its single parent edge is the edge that was cut, its brother the other
// piece; the cut vertex ends the first piece and starts the second. Positions on a piece map onto
// the parent, and the geometric answers are those of the piece's own tessellated curve.
#pragma once

#include "VyrQelTopEdge.h"
#include "VyrMemoryPool.h"

class VyrQelTopEdgeCut : public VyrQelTopEdge
{
  VYR_DECLARE_CLASS(VyrQelTopEdgeCut)
  VYR_DECLARE_POOL(VyrQelTopEdgeCut)

public:
  VyrQelTopEdgeCut(VyrQelTopEdge* next, VyrQelTopManager* manager, int initialStatus, VyrQelTopVertex* start,
                   VyrQelTopVertex* end);
  ~VyrQelTopEdgeCut() override;

  // Makes parent the single parent edge. E_FAIL for null. Registering the piece among the parent's
  // children is the cut operation's.
  HRESULT Init(VyrQelTopEdge* parent);
  // The cut vertex, and the other piece; null unless both pieces and the vertex agree.
  VyrQelTopVertex* GetVertexCut(VyrQelTopEdge*& brother) const;

  void Dump() const override;
  HRESULT Restore() override;
  HRESULT Suppress() override;
  void SizeOf(unsigned& allocated, unsigned& used) const override;
  // recursive rebuilds the chain up to the root first.
  void StoreTessellation(unsigned char recursive) override;
  double GetLength(unsigned char onGeometry) const override;
  HRESULT GetTangent(const VyrQelTopVertex* vertex, double* tangent, unsigned char onGeometry) const override;
  HRESULT GetGeomTangent(const VyrQelTopVertex* vertex, double* tangent) const override;
  HRESULT GetTangentOnGeom(double ratio, double* tangent) const override;
  HRESULT GetDistanceUseGeometry(const double* point, double& distance) const override;
  double GetAngleBetweenFaces() override;
  using VyrQelTopEdge::GetAngleBetweenFaces;
  HRESULT GetMaterialAngle(int samples, double& minimum, double& maximum, double& mean, unsigned char onGeometry,
                           VyrQelTopologicalObject* object) const override;
  HRESULT GetParentEdges(VyrQelListOfTopologicalObject& edges) const override;
  VyrQelTopEdge* GetLinkedObject(double abscissa, unsigned char flag, double& linkedAbscissa,
                                 VyrQelTopEdge*& specEdge) const override;
  HRESULT GetAncestorEdge(double abscissa, VyrQelTopEdge*& ancestor, double& ancestorAbscissa,
                          VyrQelTopEdge*& specEdge, int wantSpecEdge,
                          VyrQelListOfTopologicalObject* specEdges) const override;
  HRESULT GetSupports(int mode, VyrQelArrayOfPtr& records, VyrQelTopGeometryLimitStatus& status,
                      unsigned char flag) const override;
  HRESULT GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;
  HRESULT LocatePointUseGeometry(double ratio, double* xyz) const override;
  VyrQelTopEdgeTopo* GetEdgeTopo() const override;
  VyrQelTopEdgeCut* GetBrother() const override;
  VyrQelTopEdge* GetComponent(double abscissa, double& componentAbscissa, int* index) const override;
  unsigned char IsEdgeType(int kind) const override;
  HRESULT ComputeRadii(int& count, double*& radii, double*& ratios, double*& points,
                       unsigned char projectOnTess) const override;
  HRESULT ComputeRadiiFromAbs(int& count, double*& ratios, double*& radii, double*& points,
                              unsigned char projectOnTess) const override;
  VyrQelTessCurve* ComputeTessellation(unsigned char option) override;

private:
  VyrQelTopEdge* GetSingleParent() const;
};
