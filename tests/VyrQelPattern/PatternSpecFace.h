// A rectangular face partition in a test studio, bounded by four corner vertex partitions and edge
// partitions with straight curves and no mesh, as a face stands before its boundary is meshed; and
// a pattern specification on it that does nothing of its own when it meshes, so that the services
// of the base can be driven one by one.
//
// The loop runs counterclockwise from corner 0 at the origin: side 0 along +x, side 1 up, side 2
// back along -x, side 3 down. Side 2 may be cut into two edges at a given distance from corner 2,
// and its edges may run against the loop.
#pragma once

#include "VyrIQelStudio.h"
#include "VyrQel0DPointOnSupport.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStPatternSpec.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTessCurve.h"
#include "VyrTestStudio.h"

#include <array>
#include <cstdlib>
#include <vector>

class TestPatternSpec : public VyrQelStPatternSpec
{
public:
  explicit TestPatternSpec(int nbCorners = 4, int nbContours = 1, int notImpacting = 0)
      : VyrQelStPatternSpec(nbCorners, nbContours, notImpacting, 0)
  {
  }

  HRESULT UpdateMesh(VyrIQelStPartition*) override { return S_OK; }

  using VyrQelStPatternSpec::OrderBoundaryLoop;

  // Orders the loop from the corners and imposes the given count on each edge, in loop order.
  HRESULT Impose(VyrIQelStPartition* face, VyrQelStListOfPartitions& corners, const std::vector<int>& counts)
  {
    VYR_TRY(OrderBoundaryLoop(face, corners, _NbCorners));
    const int n = _Edges.GetNumberOf();
    if (n != static_cast<int>(counts.size()))
      return E_FAIL;
    std::free(_NbEdges);
    std::free(_Propagated);
    _NbEdges = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * static_cast<std::size_t>(n)));
    _Propagated = static_cast<std::int32_t*>(std::calloc(static_cast<std::size_t>(n), sizeof(std::int32_t)));
    for (int e = 0; e < n; ++e)
      _NbEdges[e] = counts[static_cast<std::size_t>(e)];
    _EdgesComputed = 1;
    return S_OK;
  }

  void Propagate(int edge) { _Propagated[edge] = 1; }
  int Count(int edge) const { return _NbEdges[edge]; }
  int NbSides() const { return _NbSides; }
  int SideStart(int k) const { return _SideStart[k]; }
  int Orientation(int edge) const { return _Orientation[edge]; }
  VyrIQelStPartition* Edge(int edge) const { return _Edges[edge]; }
  int NbLoopEdges() const { return _Edges.GetNumberOf(); }
};

// The rectangle's sides: side 2 cut this far from corner 2 (0: one edge), its edges running from
// corner 3 towards corner 2 when reversed.
struct PatternSpecLayout
{
  double width = 40.0;
  double height = 20.0;
  double split = 0.0;
  bool reverseSide2 = false;
};

struct PatternSpecFace
{
  using Layout = PatternSpecLayout;
  static constexpr double kMeshSize = 5.0;
  static constexpr double kMinMeshSize = 0.5;

  PatternSpecFace() : PatternSpecFace(PatternSpecLayout()) {}
  explicit PatternSpecFace(const PatternSpecLayout& layout) : layout(layout) { Build(); }
  // The same rectangle in a studio of another kind made on `base`; the test studio takes both.
  PatternSpecFace(const PatternSpecLayout& layout, VyrQelStudioBase* made, VyrBaseUnknown* base)
      : layout(layout), test(made, base)
  {
    Build();
  }

  void Build()
  {
    test.studio->SetMeshSize(kMeshSize);
    test.studio->SetMinMeshSize(kMinMeshSize);
    const double w = layout.width;
    const double h = layout.height;
    const std::array<std::array<double, 2>, 4> at = {{{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}}};
    unsigned int tag = 100;
    for (int c = 0; c < 4; ++c)
    {
      corners[static_cast<std::size_t>(c)] = Vertex(++tag, at[static_cast<std::size_t>(c)]);
      cornerList.Add(corners[static_cast<std::size_t>(c)]);
    }
    std::vector<VyrIQelStPartition*> fathers;
    std::vector<int> orientations;
    const auto add = [&](VyrQelExtIStPartition0D* a, VyrQelExtIStPartition0D* b, std::array<double, 2> p,
                         std::array<double, 2> q, bool reversed) {
      VyrQelExtIStPartition1D* line = reversed ? Line(++tag, b, a, q, p) : Line(++tag, a, b, p, q);
      fathers.push_back(line);
      orientations.push_back(reversed ? -1 : 1);
      edges.push_back(line);
    };
    for (int s = 0; s < 4; ++s)
    {
      const auto& p = at[static_cast<std::size_t>(s)];
      const auto& q = at[static_cast<std::size_t>((s + 1) % 4)];
      VyrQelExtIStPartition0D* a = corners[static_cast<std::size_t>(s)];
      VyrQelExtIStPartition0D* b = corners[static_cast<std::size_t>((s + 1) % 4)];
      if (s == 2 && layout.split > 0.0)
      {
        const std::array<double, 2> m = {w - layout.split, h};
        splitVertex = Vertex(++tag, m);
        add(a, splitVertex, p, m, layout.reverseSide2);
        add(splitVertex, b, m, q, layout.reverseSide2);
      }
      else
        add(a, b, p, q, s == 2 && layout.reverseSide2);
    }
    face = new VyrQelExtIStPartition2D();
    face->SetTag(++tag);
    face->Initialize(test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(), orientations.data());
    face->Release();
  }

  VyrQelExtIStPartition0D* Vertex(unsigned int tag, std::array<double, 2> xy)
  {
    auto* vertex = new VyrQelExtIStPartition0D();
    vertex->SetTag(tag);
    vertex->Initialize(test.studio, 0, nullptr, nullptr);
    vertex->Release();
    VyrQel0DPointOnSupport point;
    const double xyz[3] = {xy[0], xy[1], 0.0};
    point.SetCoordinates(xyz);
    VyrQelStNode* node = nullptr;
    vertex->CreateNode(&point, node);
    return vertex;
  }

  VyrQelExtIStPartition1D* Line(unsigned int tag, VyrIQelStPartition* a, VyrIQelStPartition* b,
                                std::array<double, 2> p, std::array<double, 2> q)
  {
    auto* line = new VyrQelExtIStPartition1D();
    line->SetTag(tag);
    VyrIQelStPartition* ends[2] = {a, b};
    int both[2] = {1, 1};
    line->Initialize(test.studio, 2, ends, both);
    line->Release();
    const double xyz[6] = {p[0], p[1], 0.0, q[0], q[1], 0.0};
    auto* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
    line->SetGeometry(curve);
    curve->Release();
    return line;
  }

  Layout layout;
  VyrTestStudio test;
  std::array<VyrQelExtIStPartition0D*, 4> corners{};
  VyrQelExtIStPartition0D* splitVertex = nullptr;
  std::vector<VyrQelExtIStPartition1D*> edges;  // in loop order
  VyrQelExtIStPartition2D* face = nullptr;
  VyrQelStListOfPartitions cornerList{10};
};
