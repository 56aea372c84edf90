// The edge that sews two coincident edges into one. Its parent edges are the first edge (the mother,
// which runs in the merge edge's sense) and the second (the father). The merge status says which
// parent carries the geometry, if either, and whether the second runs in the same sense.
#pragma once

#include "VyrQelTopEdge.h"
#include "VyrMemoryPool.h"

enum class VyrQelTopEdgeMergeStatus : std::uint32_t
{
  FirstCarriesGeometry = 0x1,
  SecondCarriesGeometry = 0x2,  // tested after the first
  AverageOfParents = 0x4,  // the curve on support is the mean of both parents' curves
  SecondInSameSense = 0x8,  // recomputed by SetOrientation
};
VYR_QEL_TOP_STATUS_BITS(VyrQelTopEdgeMergeStatus);

class VyrQelTopEdgeMerge : public VyrQelTopEdge
{
  VYR_DECLARE_CLASS(VyrQelTopEdgeMerge)
  VYR_DECLARE_POOL(VyrQelTopEdgeMerge)

public:
  VyrQelTopEdgeMerge(VyrQelTopEdge* next, VyrQelTopManager* manager, int initialStatus, VyrQelTopVertex* start,
                     VyrQelTopVertex* end);
  ~VyrQelTopEdgeMerge() override;

  // Makes first and second the parents and this edge their child. E_FAIL when either is null.
  HRESULT Init(VyrQelTopEdge* first, VyrQelTopEdge* second, int mergeStatus);
  // Recomputes whether the second parent runs in the same sense.
  void SetOrientation();
  // The abscissas on the first and second parent of the point at abscissa on this edge.
  HRESULT GetParentAbscissas(double abscissa, double& firstAbscissa, double& secondAbscissa) const;
  std::uint32_t GetMergeStatus() const { return _MergeStatus; }

  HRESULT GetConnected(VyrQelTopologicalDimension dimension, VyrQelListOfTopologicalObject& objects, int filter,
                       int ignored) const override;
  void Dump() const override;
  HRESULT Restore() override;
  HRESULT Suppress() override;
  void SizeOf(unsigned& allocated, unsigned& used) const override;
  void StoreTessellation(unsigned char option) override;
  HRESULT GetInternalVertices(VyrQelListOfTopologicalObject& vertices, int mode) const override;
  VyrQelTopEdge* IsInternalVertex(VyrQelTopVertex* vertex, short mode, double* ratio) const override;
  double GetLength(unsigned char onGeometry) const override;
  HRESULT GetTangent(const VyrQelTopVertex* vertex, double* tangent, unsigned char onGeometry) const override;
  HRESULT GetGeomTangent(const VyrQelTopVertex* vertex, double* tangent) const override;
  HRESULT GetTangentOnGeom(double ratio, double* tangent) const override;
  HRESULT GetDistanceUseGeometry(const double* point, double& distance) const override;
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
  unsigned char IsEdgeType(int kind) const override;
  short VerifyCutEdge(double ratio, double tolerance, VyrQelTopVertex*& vertex) override;
  VyrQelTessCurve* ComputeTessellation(unsigned char option) override;

private:
  // The parent that carries the geometry, or null.
  VyrQelTopEdge* GetReferenceParent() const;

  std::uint32_t _MergeStatus = 0;
};
