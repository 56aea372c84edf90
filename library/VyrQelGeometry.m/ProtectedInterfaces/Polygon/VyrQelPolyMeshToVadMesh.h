// Presents one polygon surface to the mesher core as its mesh: vertex and element containers that
// answer every query from the surface when it is asked, copying nothing.
//
// Elements are the surface's triangles (type 3), or the faces of its tri/quad mesh, a quadrangle
// being presented as type 7 with its four vertex numbers. The surface is not owned.
#pragma once

#include "VyrIMshMesh.h"

class VyrIPolySurface;

class VyrQelPolyMeshToVadMesh : public VyrIMshMesh
{
public:
  explicit VyrQelPolyMeshToVadMesh(VyrIPolySurface* surface) : _surface(surface) {}
  ~VyrQelPolyMeshToVadMesh() override { _surface = nullptr; }

  // A new container (null when it cannot be allocated) that the caller releases.
  VyrMshVertexContainer* NewVerticesContainer() const override;
  VyrMshElementContainer* NewElementsContainer() const override;

private:
  VyrIPolySurface* _surface;
};
