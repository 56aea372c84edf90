// The support of a box and a surface over its first face, for face partitions that stand on a
// geometry. The surface is released when this goes, so a studio using it is made after it.
#pragma once

#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessSurface.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"

#include <memory>

struct VyrTestBoxSide
{
  VyrTestBoxSide() : support(VyrTestSupportOf(VyrTestBodies::Box()))
  {
    if (!support)
      return;
    faces = support->GetAllFaces(count);
    if (count <= 0)
      return;
    surface = new VyrQelTessSurface(support.get());
    surface->SetTessFaces(1, faces);
  }
  ~VyrTestBoxSide()
  {
    if (surface)
      surface->Release();
  }
  VyrTestBoxSide(const VyrTestBoxSide&) = delete;
  VyrTestBoxSide& operator=(const VyrTestBoxSide&) = delete;

  bool IsReady() const { return surface != nullptr; }

  std::unique_ptr<VyrQelTessSupport> support;
  int count = 0;
  VyrQelTessFace** faces = nullptr;
  VyrQelTessSurface* surface = nullptr;
};
