// A face of a subdivision mesh: a triangle or a quadrangle of vertices of the same mesh.
#pragma once

#include "VyrSobVertex.h"

#include <array>

class VyrSobFace
{
public:
  VyrSobFace(VyrSobVertex* a, VyrSobVertex* b, VyrSobVertex* c, VyrSobVertex* d = nullptr) : _vertices{a, b, c, d} {}

  bool IsQuadrangle() const { return _vertices[3] != nullptr; }
  int GetNbVertices() const { return IsQuadrangle() ? 4 : 3; }
  // The vertex at `position`, counted from 1; null outside the face.
  VyrSobVertex* GetVertex(int position) const
  {
    return position >= 1 && position <= GetNbVertices() ? _vertices[static_cast<std::size_t>(position - 1)] : nullptr;
  }

private:
  std::array<VyrSobVertex*, 4> _vertices;
};
