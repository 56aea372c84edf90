// The clean-up after the explicitation of external edges: a tiny explicit edge between two vertices
// where other edges meet is collapsed onto one vertex, unless the contour runs straight on through it.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrEdge.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopExternalCurveExplicitation.h"
#include "VyrQelTopOperCreateExtEdgesFromVyrEdge.h"
#include "VyrQelTopWireData.h"
#include "VyrRawColldouble.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The plate of three strips 30 wide, whose edits run through the modifier with the algorithm layer
// bound to the topology.
struct Strips
{
  Strips()
  {
    if (SUCCEEDED(plate.built))
      plate.base.topology.SetAlgorithms(&plate.algorithms);
  }

  VyrQelTopManager& Manager() { return plate.Manager(); }

  // The active edge from (x0, y0) to (x1, y1), either way round.
  VyrQelTopEdge* EdgeAlong(double x0, double y0, double x1, double y1)
  {
    const auto at = [](const VyrQelTopVertex* vertex, double x, double y) {
      double xyz[3];
      vertex->GetCurrentCoor(xyz);
      return std::hypot(xyz[0] - x, xyz[1] - y) < 1e-9;
    };
    for (VyrQelTopEdge* edge = Manager().GetFirstEdge(); edge; edge = edge->GetNext())
    {
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      edge->GetCurrentVertices(ends[0], ends[1]);
      if (edge->IsActive() && ends[0] && ends[1] &&
          ((at(ends[0], x0, y0) && at(ends[1], x1, y1)) || (at(ends[0], x1, y1) && at(ends[1], x0, y0))))
        return edge;
    }
    return nullptr;
  }

  // The vertex cut on the straight edge at the distance of (x, y) from the edge's start.
  VyrQelTopVertex* CutAt(VyrQelTopEdge* edge, double x, double y)
  {
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    edge->GetCurrentVertices(ends[0], ends[1]);
    double start[3];
    ends[0]->GetCurrentCoor(start);
    VyrQelTopVertex* cut = nullptr;
    VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
    int kind = 0;
    const double relative = std::hypot(x - start[0], y - start[1]) / edge->GetLengthOnTess();
    return plate.modifier->CutEdgeOrBetter(edge, relative, 0.0, cut, pieces[0], pieces[1], kind) == 0
               ? cut
               : nullptr;
  }

  // An edge from the vertex to a new vertex at (x, y) inside the domain of the second strip.
  bool DanglingTo(VyrQelTopVertex* from, double x, double y)
  {
    VyrQelTopEdge* bottom = EdgeAlong(30.0, 0.0, 60.0, 0.0);
    VyrQelTopDomain* domain = bottom && bottom->GetFirstUse() ? bottom->GetFirstUse()->GetDomain() : nullptr;
    const double xyz[3] = {x, y, 0.0};
    VyrQelTopVertex* inside = nullptr;
    VyrQelTopDomain* holding = nullptr;
    if (!domain || FAILED(plate.modifier->CreateVertexOnFace(domain, xyz, inside, holding)))
      return false;
    VyrRawColl<double> straight;
    VyrQelListOfTopologicalObject laid(1);
    return SUCCEEDED(plate.modifier->CreateEdgesFromVertices(from, inside, holding, straight, -1.0, laid,
                                                             nullptr)) &&
           laid.Size() == 1;
  }

  // The CAD segment between the two vertices laid as an external edge, made explicit by the edge
  // between them, which takes the external status.
  bool ExplicitBy(VyrQelTopVertex* from, VyrQelTopVertex* to, VyrQelTopEdge* edge)
  {
    double a[3];
    double b[3];
    from->GetCurrentCoor(a);
    to->GetCurrentCoor(b);
    segment = VyrBodyBuilder::Polyline({{a[0], a[1], a[2]}, {b[0], b[1], b[2]}});
    auto* cell = static_cast<VyrEdge*>(segment->GetCell(1, 1));
    VyrQelPath* path = nullptr;
    if (!cell || FAILED(VyrQelPathFactory::BuildFromObject(segment.operator->(), path)))
      return false;
    VyrHandle<VyrQelTopOperCreateExtEdgesFromVyrEdge> create;
    create.Attach(new VyrQelTopOperCreateExtEdgesFromVyrEdge());
    create->SetTopology(&plate.topology);
    create->SetOperands(cell, path, nullptr, 1e20, 7, 0, 0, 1, VyrQelTopConstructData(), VyrQelTopWireData());
    path->Release();
    if (FAILED(create->Execute()) || create->GetCreatedEdges().Size() != 1)
      return false;
    auto* external = static_cast<VyrQelTopEdgeExternal*>(create->GetCreatedEdges().GetAt(0));
    edge->SetExternal();
    VyrQelListOfTopologicalObject explicitation(1);
    explicitation.Append(edge);
    return plate.modifier->ExplicitEdgeExternal(external, explicitation) == S_OK && external->IsExplicit();
  }

  VyrTestBuiltTopology plate{VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0};
  VyrBody_var segment;
};
}  // namespace

// An explicit edge a thousandth of the topology size long (short below 0.002 of it), whose ends
// each hold three edges. Across the corner at (30, 30), from the strips' edge to the top border,
// every contour turns at its ends: it is collapsed, its two ends becoming one vertex. Along the
// strips' edge, its ends held by edges leaving into the second strip, the first strip's contour runs
// straight on through it: collapsing it would fold that contour, and it stays.
TEST(ExplicitEdgeCleanUp, ATinyExplicitEdgeBetweenBusyVerticesCollapsesUnlessTheContourRunsOnThroughIt)
{
  for (const bool alongTheEdge : {false, true})
  {
    SCOPED_TRACE(alongTheEdge ? "along the strips' edge" : "across the corner");
    Strips strips;
    ASSERT_EQ(strips.plate.built, S_OK);
    VyrQelTopManager& manager = strips.Manager();
    const double size = manager.GetMeshSpecs()->GetMaxSize();
    const double step = 0.0007 * size;
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    VyrQelTopEdge* tiny = nullptr;
    if (alongTheEdge)
    {
      ends[0] = strips.CutAt(strips.EdgeAlong(30.0, 0.0, 30.0, 30.0), 30.0, 15.0);
      ASSERT_NE(ends[0], nullptr);
      ends[1] = strips.CutAt(strips.EdgeAlong(30.0, 15.0, 30.0, 30.0), 30.0, 15.0 + step);
      ASSERT_NE(ends[1], nullptr);
      ASSERT_TRUE(strips.DanglingTo(ends[0], 35.0, 10.0));
      ASSERT_TRUE(strips.DanglingTo(ends[1], 35.0, 20.0));
      tiny = strips.EdgeAlong(30.0, 15.0, 30.0, 15.0 + step);
    }
    else
    {
      ends[0] = strips.CutAt(strips.EdgeAlong(30.0, 0.0, 30.0, 30.0), 30.0, 30.0 - step);
      ends[1] = strips.CutAt(strips.EdgeAlong(30.0, 30.0, 60.0, 30.0), 30.0 + step, 30.0);
      ASSERT_TRUE(ends[0] && ends[1]);
      VyrRawColl<double> straight;
      VyrQelListOfTopologicalObject laid(1);
      ASSERT_EQ(strips.plate.modifier->CreateEdgesFromVertices(ends[0], ends[1], nullptr, straight, -1.0,
                                                               laid, nullptr),
                S_OK);
      ASSERT_EQ(laid.Size(), 1);
      tiny = static_cast<VyrQelTopEdge*>(laid.GetAt(0));
    }
    ASSERT_NE(tiny, nullptr);
    ASSERT_TRUE(strips.ExplicitBy(ends[0], ends[1], tiny));
    ASSERT_EQ(ends[0]->GetDegree(0), 3);
    ASSERT_EQ(ends[1]->GetDegree(0), 3);
    ASSERT_LT(tiny->GetLength(0), 0.002 * size);
    ExpectTopologySound(manager);
    const int vertices = strips.plate.Active(VyrQelTopologicalDimension::Vertex);
    const int edges = strips.plate.Active(VyrQelTopologicalDimension::Edge);

    ASSERT_EQ(VyrQelTopExternalCurveExplicitation::CleanExternalCurveExplicitation(&manager, 1e-4), S_OK);
    ExpectTopologySound(manager);
    if (alongTheEdge)
    {
      EXPECT_TRUE(tiny->IsActive());
      EXPECT_FALSE(tiny->HasStatus(VyrQelTopEdgeStatus::Collapsed));
      EXPECT_EQ(strips.plate.Active(VyrQelTopologicalDimension::Vertex), vertices);
      EXPECT_EQ(strips.plate.Active(VyrQelTopologicalDimension::Edge), edges);
    }
    else
    {
      EXPECT_TRUE(tiny->HasStatus(VyrQelTopEdgeStatus::Collapsed));
      EXPECT_EQ(strips.plate.Active(VyrQelTopologicalDimension::Vertex), vertices - 1);
      EXPECT_EQ(strips.plate.Active(VyrQelTopologicalDimension::Edge), edges - 1);
    }
  }
}
