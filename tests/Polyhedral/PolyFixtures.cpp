/*
 * Builds a box cell by cell: corner vertices first, then for each side a two-triangle mesh, its
 * face and four boundary edges, and last the link to the volume. Neighbouring faces share edges
 * through a map local to the call.
 */
#include "PolyFixtures.h"

#include "VyrIPolySurface.h"
#include "VyrPolySurfaceVertexLine.h"

namespace poly_test
{
VyrPolyBody* CellBox(const VyrMathVector& lo, const VyrMathVector& hi)
{
  VyrPolyBody* body = VyrPolyBody::NewNative(false);
  VyrPolyVertex* corners[8];
  VyrMathVector points[8];
  for (int i = 0; i < 8; ++i)
  {
    corners[i] = body->MakeVertex();
    // Bits 0, 1 and 2 of i choose x, y and z: corner 5 is (hi, lo, hi).
    points[i] = VyrMathVector(i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]);
  }
  std::map<std::pair<int, int>, VyrPolyEdge*> edges;
  // The sorted key lets both faces at an edge find it: 24 requests make 12 edges.
  const auto edge = [&](int a, int b) {
    const std::pair<int, int> key{std::min(a, b), std::max(a, b)};
    auto& made = edges[key];
    if (!made)
      made = body->MakeEdge(corners[key.first], corners[key.second]);
    return made;
  };
  const int sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  VyrPolyVolume* volume = body->MakeVolume();
  for (const auto& side : sides)
  {
    auto mesh = VyrPolyMeshImpl::New();
    for (const int corner : side)
      mesh->AddVertex(points[corner].Data());
    mesh->AddTriangle(1, 2, 3);
    mesh->AddTriangle(1, 3, 4);
    VyrPolyFace* face = body->MakeFace(std::move(mesh));
    for (int k = 0; k < 4; ++k)
    {
      VyrPolySurfaceVertexLine* line = VyrPolySurfaceVertexLine::New(face->GetSurface(), k + 1, (k + 1) % 4 + 1);
      body->FaceAddEdge(face, edge(side[k], side[(k + 1) % 4]), line, 0);
      line->Release();
    }
    body->VolumeAddFace(volume, face, 1, 0);
  }
  return body;
}
}  // namespace poly_test
