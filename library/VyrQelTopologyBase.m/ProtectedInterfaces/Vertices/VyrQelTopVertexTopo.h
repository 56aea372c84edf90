// The vertex of a CAD vertex: the load of a body makes one for each CAD vertex.
#pragma once

#include "VyrQelTopVertex.h"
#include "VyrMemoryPool.h"

class VyrQelTopVertexTopo : public VyrQelTopVertex
{
  VYR_DECLARE_CLASS(VyrQelTopVertexTopo)
  VYR_DECLARE_POOL(VyrQelTopVertexTopo)

public:
  VyrQelTopVertexTopo(VyrQelTopVertex* next, VyrQelTopManager* manager, int initialStatus);
  ~VyrQelTopVertexTopo() override;

  // Keeps a reference on the CAD vertex and places the vertex at coordinates. E_FAIL for a null
  // CAD vertex.
  HRESULT Init(VyrVertex* cadVertex, double coordinates[3]);
  // The vertex's point becomes point; copyAll also copies its location on the support.
  void SetPosition(const VyrQel2DPointOnSupport& point, int copyAll);

  void Remove(unsigned char fromMap) override;
  // Takes the vertex's attribute off its CAD vertex, when it names this vertex, and releases the CAD
  // vertex. Remove does it; the topology does it for a suppressed vertex before it lets it go.
  void GiveBackCadVertex();
  void SizeOf(unsigned& allocated, unsigned& used) const override;
  void Dump() const override;
  VyrVertex* GetVyrVertex() const override { return _CadVertex; }
  HRESULT GetLinkedCell(VyrCell*& cell, VyrQelPath*& path) const override;
  HRESULT GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const override;
  using VyrQelTopVertex::GetSupports;
  bool IsVertexType(int kind) const override;
  VyrCell* GetGeometry() const override;
  using VyrQelTopVertex::GetGeometry;
  // Locates the point on the faces of the vertex, through the grid when there is one.
  void ComputeTessCoor(double tolerance, int mode) override;

private:
  VyrVertex* _CadVertex = nullptr;  // referenced
};
