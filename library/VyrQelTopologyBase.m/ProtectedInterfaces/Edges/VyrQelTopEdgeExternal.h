// An outside CAD curve projected on the topology and kept as an edge.
//
// The edge holds the projection it was made from and the projected curve (the stored curve, of
// which the curve on support is a clone). The explicitation of external curves lays it onto edges of
// the topology, the explicitation edges, in their order along the curve, and marks it explicit; its
// current edges are then theirs. An external edge cannot be cut. Suppress and Restore mark the
// projection dead and alive, and a dead projection answers no CAD cell and no path.
#pragma once

#include "VyrQelTopEdge.h"
#include "VyrMemoryPool.h"

class VyrQelTopProjectCurve;

// The bits of the status word that are this kind's own.
enum class VyrQelTopEdgeExternalStatus : std::uint32_t
{
  Explicit = 0x200000,
  CreationFlag = 0x400000,  // the external edge of an automatic capture
};
VYR_QEL_TOP_STATUS_BITS(VyrQelTopEdgeExternalStatus);

class VyrQelTopEdgeExternal : public VyrQelTopEdge
{
  VYR_DECLARE_CLASS(VyrQelTopEdgeExternal)
  VYR_DECLARE_POOL(VyrQelTopEdgeExternal)

public:
  VyrQelTopEdgeExternal(VyrQelTopEdge* next, VyrQelTopManager* manager, int initialStatus, VyrQelTopVertex* start,
                        VyrQelTopVertex* end);
  ~VyrQelTopEdgeExternal() override;

  // References the projection and keeps the curve, whose reference passes to the edge. E_FAIL
  // without projection.
  HRESULT Init(VyrQelTopProjectCurve* projection, VyrQelTessCurve* curve, int sourceNumber);
  // Replaces the stored curve; the curve on support follows at the next StoreTessellation.
  void SetTessCurve(VyrQelTessCurve* curve);
  void GetExplicitEdges(VyrQelListOfTopologicalObject& edges);
  VyrQelListOfTopologicalObject& ExplicitationEdges() { return *_ExplicitationEdges; }
  VyrQelTopProjectCurve* GetProjection() const { return _Projection; }
  int GetSourceNumber() const { return _SourceNumber; }

  VyrQelPath* GetSupport() const override;
  void Dump() const override;
  HRESULT Restore() override;
  HRESULT Suppress() override;
  void SizeOf(unsigned& allocated, unsigned& used) const override;
  VyrQelTessCurve* GetGeomTessellation() const override { return _StoredCurve; }
  HRESULT GetGeomTangent(const VyrQelTopVertex* vertex, double* tangent) const override;
  VyrCell* GetVyrCell(double abscissa) const override;
  HRESULT GetLinkedCell(double abscissa, VyrCell*& cell, VyrQelPath*& path) const override;
  HRESULT GetSupports(int mode, VyrQelArrayOfPtr& records, VyrQelTopGeometryLimitStatus& status,
                      unsigned char flag) const override;
  HRESULT GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;
  HRESULT GetCurrentEdges(int mask, VyrQelListOfTopologicalObject& edges,
                          VyrQelListOfTopologicalObject* others) const override;
  int IsExplicit() const override;
  short UpdateCurveOnSupport() override;
  unsigned char IsEdgeType(int kind) const override;
  // A clone of the stored curve; null without one.
  VyrQelTessCurve* ComputeTessellation(unsigned char option) override;

  // Takes the edge out of the topology for good, with its explicitation.
  virtual void RemoveExternalEdge();
  // Refused: the outputs are null and 0, the refusal is logged and 0 is answered.
  virtual int Cut(VyrQelTopVertex* vertex, VyrQelTopEdge*& firstPiece, VyrQelTopEdge*& secondPiece,
                  int& firstNumber, int& secondNumber);
  virtual int GetCreationFlag() const;

private:
  std::unique_ptr<VyrQelListOfTopologicalObject> _ExplicitationEdges;  // unique; one reference on each
  VyrQelTopProjectCurve* _Projection = nullptr;  // one reference
  VyrQelTessCurve* _StoredCurve = nullptr;  // one reference
  std::int32_t _SourceNumber = 0;
};
