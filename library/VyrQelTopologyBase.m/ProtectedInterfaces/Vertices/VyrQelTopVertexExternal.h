// An outside CAD vertex (or a point of an outside CAD edge) kept in the topology.
//
// The external vertex holds its CAD cell and the path of the body that holds it; it is located on
// the topology (on a vertex, an edge or a face) and made explicit by the vertex that stands for it
// (its hierarchical child, which lists it among its external links). Suppress and Restore remember
// and give back that explicit vertex.
#pragma once

#include "VyrQelTopVertex.h"
#include "VyrMemoryPool.h"

class VyrQelTopVertexExternal : public VyrQelTopVertex
{
  VYR_DECLARE_CLASS(VyrQelTopVertexExternal)
  VYR_DECLARE_POOL(VyrQelTopVertexExternal)

public:
  VyrQelTopVertexExternal(VyrQelTopVertex* next, VyrQelTopManager* manager, int initialStatus);
  ~VyrQelTopVertexExternal() override;

  // Keeps a reference on the cell and the path, numbers the vertex and places it. reserved is not
  // read.
  HRESULT Init(int flags, int reserved, VyrQelPath* path, VyrCell* cell, double tolerance, int externalNumber);
  // The vertex's point becomes a copy of point, with its location.
  void SetPosition(const VyrQel2DPointOnSupport& point);
  // The number of the projected piece that the vertex ends; the records made from the vertex
  // carry it, so that a replay tells apart the ends of pieces laid on one CAD cell.
  unsigned GetExternalNumber() const { return _ExternalNumber; }
  void SetExternalNumber(unsigned number) { _ExternalNumber = number; }

  // Where the outside point lies: a vertex, or an edge with the closest point on it (coordinates).
  void LocateOnTopology(double tolerance, double coordinates[3], VyrQelTopVertex*& vertex, VyrQelTopEdge*& edge);
  // The location on a topology with faces: a vertex, an edge or a face. E_UNEXPECTED without manager,
  // cell, path or global specifications; E_FAIL when the point has no owner face.
  HRESULT LocateOnFace(double tolerance, VyrQelTopEdge* hintEdge, double coordinates[3],
                       VyrQelTopEdge* previousEdge, VyrQelTopologicalObject*& object,
                       unsigned char alignOnPreviousEdge);
  // The location on a topology without faces: an edge or a vertex.
  HRESULT LocateOnEdge(double tolerance, VyrQelTopEdge* hintEdge, double coordinates[3],
                       VyrQelTopologicalObject*& object);
  // The number of distinct directions in which the edges leave the vertex.
  int GetGeometricDegree() const;
  // Slides a location at abscissa (a length along edge) so that the direction from the vertex turns
  // towards previousEdge's tangent, no farther than maximumDistance.
  void AlignOnPreviousEdge(VyrQelTopEdge* previousEdge, VyrQelTopEdge* edge, double* maximumDistance,
                           double coordinates[3], double* abscissa, double* distance);

  VyrQelPath* GetSupport() const override { return _Path; }
  void Dump() const override;
  HRESULT Restore() override;
  HRESULT Suppress() override;
  void SizeOf(unsigned& allocated, unsigned& used) const override;
  VyrVertex* GetVyrVertex() const override;
  HRESULT GetLinkedCell(VyrCell*& cell, VyrQelPath*& path) const override;
  VyrQelTopVertex* GetExplicitationVertex() const override;
  HRESULT GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;
  using VyrQelTopVertex::GetSupports;
  bool IsVertexType(int kind) const override;
  VyrCell* GetGeometry() const override { return _Cell; }
  using VyrQelTopVertex::GetGeometry;
  int IsExplicit() const override;
  void ComputeTessCoor(double tolerance, int mode) override;
  void ComputeCoor(double tolerance) override;

private:
  VyrCell* _Cell = nullptr;  // referenced: the CAD vertex, or the CAD edge it was made from
  VyrQelPath* _Path = nullptr;  // referenced
  VyrQelTopVertex* _SavedExplicitVertex = nullptr;
  std::uint32_t _ExternalNumber = 0;
  int _AttributeKey = 0;  // under which the CAD vertex names this vertex, 0 if none; the topology may go first
};
