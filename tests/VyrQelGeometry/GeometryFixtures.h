// Fixtures of the geometry tests: supports built from the small test bodies, and tess faces built
// by hand from points and triangles.
#pragma once

#include "VyrBody.h"
#include "VyrMathVector.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessTriangle.h"
#include "VyrSupportValidator.h"

#include <array>
#include <memory>
#include <vector>

namespace GeometryFixtures
{
// A support built from a body: defined by its path, tessellated at the sag, curves updated, and
// checked: a build that succeeds leaves a sound support.
struct BuiltSupport
{
  VyrBody_var body;
  std::unique_ptr<VyrQelTessSupport> support;
  HRESULT built = E_FAIL;
};

// Support may be a test's own class derived from the support, to reach its protected members.
template <class Support = VyrQelTessSupport>
inline BuiltSupport Build(VyrBody_var body, double sag, double step = 0.0)
{
  BuiltSupport result;
  result.body = body;
  result.support = std::make_unique<Support>();
  VyrQelPath* path = nullptr;
  if (FAILED(VyrQelPathFactory::BuildFromObject(body.operator->(), path)))
    return result;
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  path->Release();
  result.support->SetSupport(definition);
  definition->Release();
  result.built = result.support->SetParameters(0.0, sag, sag * 10.0, 0, step, 3.14159265358979323846 / 4.0);
  result.support->UpdateEdges();
  if (SUCCEEDED(result.built))
  {
    ExpectSupportSound(*result.support);
  }
  return result;
}

// Sum of the areas of the faces of a support.
inline double Area(VyrQelTessSupport& support)
{
  int count = 0;
  VyrQelTessFace** faces = support.GetAllFaces(count);
  double area = 0.0;
  for (int i = 0; i < count; ++i)
    if (faces[i])
      area += faces[i]->GetArea();
  return area;
}

// A tess face of no CAD face made of the given points and triangles (node numbers are the point
// indices), with its adjacency built.
struct HandFace
{
  std::unique_ptr<VyrQelTessFace> face;
  int freeSides = 0;
};

inline HandFace MakeFace(VyrQelTessSupport* support, const std::vector<VyrMathVector>& points,
                         const std::vector<std::array<int, 3>>& triangles, bool adjacency = true)
{
  HandFace result;
  result.face = std::make_unique<VyrQelTessFace>(support, nullptr, static_cast<int>(points.size()),
                                                 static_cast<int>(triangles.size()), 1);
  for (std::size_t i = 0; i < points.size(); ++i)
  {
    VyrQelTessNode* node = result.face->AddNode();
    *node = VyrQelTessNode{};
    node->SetPosition(points[i]);
    node->SetNormal(VyrMathVector(0, 0, 1));
    node->number = static_cast<int>(i);
  }
  for (const auto& corners : triangles)
  {
    VyrQelTessTriangle* triangle = result.face->AddTriangle();
    triangle->face = result.face.get();
    for (int k = 0; k < 3; ++k)
      triangle->nodes[k] = &result.face->GetNodes()[corners[static_cast<std::size_t>(k)]];
  }
  result.face->ReleaseSideLookup();
  if (adjacency)
    result.face->ComputeAdjacencies(result.freeSides);
  return result;
}

// A support of hand-made faces: it takes each face over, and is marked built with the counts of
// nodes, triangles and free sides its faces hold.
struct HandMadeSupport : VyrQelTessSupport
{
  void Adopt(HandFace& hand)
  {
    AddFaces(1);
    _faces[_numberOfFaces++] = hand.face.release();
    NoteChange();
  }
  void Ready(int nodes, int triangles, int freeSides)
  {
    _buildState = VyrQelTessBuildState::Built;
    _sag2 = 1e-8;
    _numberOfNodes = nodes;
    _numberOfTriangles = triangles;
    _boundarySize = freeSides;
  }
  VyrQelTessFace* Face(int i) { return _faces[i]; }
};
}  // namespace GeometryFixtures
