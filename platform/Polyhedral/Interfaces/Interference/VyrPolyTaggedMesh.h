// A triangle mesh that holds triangles taken from another mesh: each keeps, as its tag, its number in
// that mesh, so that what was said of the source's triangles applies to it. Its vertices are copies
// of the source's vertices that its triangles use.
#pragma once

#include "VyrPolyMeshImpl.h"

#include <vector>

class VyrPolyTaggedMesh : public VyrPolyMeshImpl
{
public:
  // The triangles of `source` whose numbers are listed (in that order; numbers outside the source
  // are passed over), with the vertices they use in the order of first use.
  static std::unique_ptr<VyrPolyTaggedMesh> Extract(const VyrIPolyMesh& source, const std::vector<int>& triangles);

  int GetTriangleTag(int t) const override;

private:
  std::vector<int> _tags;  // per triangle, its number in the source
};
