// A topology built as far as its domains: a body loaded by the load operator, the algorithm layer
// with its modifier and operators, the global specifications read, and one domain per face. Every
// further edit of a test runs through the modifier. With `holeContours`, the hole contours and their
// hole faces are made before the domains, as the build does.
#pragma once

#include "TopologyFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperCreateHoleContours.h"
#include "VyrQelTopOperatorLoad.h"
#include "VyrQelTopVertex.h"

#include <cmath>

// A test topology that also hands out its algorithm layer and, when given, a rule set.
class VyrTestTopologyWithAlgorithms : public VyrTestTopology
{
public:
  VyrQelTopManagerAlgorithms* GetTopologyManagerAlgorithms() const override { return algorithms; }
  VyrQelRulesSet* GetRulesSet() override { return rules; }
  VyrQelTopManagerAlgorithms* algorithms = nullptr;
  VyrQelRulesSet* rules = nullptr;  // not owned
};

struct VyrTestBuiltTopology
{
  // The tessellation's sag and step default to those of the small test bodies. Without updateEdges
  // the support stays open to repairs such as the filling of holes.
  explicit VyrTestBuiltTopology(VyrBody_var body, double meshSize = 0.0, VyrIQelMeshPart* meshPart = nullptr,
                                bool holeContours = false, double sag = 0.05, double step = 5.0,
                                bool updateEdges = true)
      : base(body, sag, step, updateEdges, meshPart)
  {
    if (FAILED(base.initialized))
      return;
    topology.SetManager(base.manager.get());
    VyrHandle<VyrQelTopOperatorLoad> load;
    load.Attach(new VyrQelTopOperatorLoad());
    load->SetTopology(&base.topology);
    if (FAILED(load->Execute()))
      return;
    VyrQelTopGlobalSpecifications* specifications = base.manager->GetMeshSpecs();
    if (!specifications)
      return;
    specifications->LoadParameters();
    if (holeContours)
    {
      VyrHandle<VyrQelTopOperCreateHoleContours> holes;
      holes.Attach(new VyrQelTopOperCreateHoleContours());
      holes->SetTopology(&base.topology);
      holes->ResetOperator();
      if (FAILED(holes->Execute()))
        return;
    }
    if (meshSize > 0.0)
      specifications->SetMeshSizes(meshSize, 0.1 * meshSize, 1.5 * meshSize);
    if (FAILED(algorithms.Initialize(&topology)))
      return;
    topology.algorithms = &algorithms;
    modifier = algorithms.GetModifier();
    if (!modifier || FAILED(modifier->InitOperators()))
      return;
    built = modifier->CreateDomainsFromFaces();
  }

  VyrQelTopManager& Manager() { return *base.manager; }
  int Active(VyrQelTopologicalDimension dimension) const
  {
    return base.manager->GetNumberOfActiveTopologicalObjects(dimension);
  }

  VyrTestTopologyOf base;
  VyrTestTopologyWithAlgorithms topology;
  VyrQelTopManagerAlgorithms algorithms;
  VyrQelTopModifier* modifier = nullptr;
  HRESULT built = E_FAIL;
};

// A 30 × 30 square whose right side is cut one millimetre above its lower corner, and its short
// edge of that millimetre once built.
inline VyrBody_var NotchedSquare()
{
  return VyrBodyBuilder::PolygonSheet(
      {{0.0, 0.0, 0.0}, {30.0, 0.0, 0.0}, {30.0, 1.0, 0.0}, {30.0, 30.0, 0.0}, {0.0, 30.0, 0.0}});
}

// Two 20 x 20 squares side by side whose shared side is cut in two at (20, 10).
inline VyrBody_var SquaresWithCutSharedSide()
{
  return VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {20, 20, 0}, {0, 20, 0}},
                                        {{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}, {20, 10, 0}}});
}

inline VyrQelTopEdge* ActiveEdgeOfLength(VyrQelTopManager& manager, double length)
{
  VyrQelTopEdge* found = nullptr;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    if (edge->IsActive() && std::abs(edge->GetLengthOnTess() - length) < 1e-6)
      found = edge;
  return found;
}

// The first active vertex of the manager that stands at (x, y) in the plane z = 0, or null.
inline VyrQelTopVertex* VertexAt(VyrQelTopManager& manager, double x, double y)
{
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex;
       vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
  {
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    if (vertex->IsActive() && std::hypot(xyz[0] - x, xyz[1] - y) < 1e-6)
      return vertex;
  }
  return nullptr;
}

// The first vertex of the manager, active or not, within 1e-3 of (x, y, z), or null.
inline VyrQelTopVertex* VertexNear(VyrQelTopManager& manager, double x, double y, double z)
{
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex;
       vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
  {
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    if (std::hypot(xyz[0] - x, xyz[1] - y, xyz[2] - z) < 1e-3)
      return vertex;
  }
  return nullptr;
}

// The last active edge that two faces share, or null.
inline VyrQelTopEdge* LastSharedEdge(VyrQelTopManager& manager)
{
  VyrQelTopEdge* inner = nullptr;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    if (edge->IsActive() && edge->GetNumberOfEdgeUse() == 2)
      inner = edge;
  return inner;
}

// Among the active edges marked external: the last one made of three pieces (the wire that switching
// two corners off leaves) and the last one between two faces; each null where there is none.
inline void WireAndSharedSide(VyrQelTopManager& manager, VyrQelTopEdge*& wire, VyrQelTopEdge*& shared)
{
  wire = nullptr;
  shared = nullptr;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    if (edge->IsActive() && edge->IsExternal())
    {
      if (edge->GetNumberOfComponents() == 3)
        wire = edge;
      else if (edge->GetNumberOfEdgeUse() == 2)
        shared = edge;
    }
}

// A 30 x 30 square with a vertex in the middle of its lower and upper sides.
inline VyrBody_var SquareWithMidSideVertices()
{
  return VyrBodyBuilder::PolygonSheet(
      {{0.0, 0.0, 0.0}, {15.0, 0.0, 0.0}, {30.0, 0.0, 0.0}, {30.0, 30.0, 0.0}, {15.0, 30.0, 0.0}, {0.0, 30.0, 0.0}});
}

// The surface the active domains cover: each face once, since a domain split across a face keeps
// the whole face in both halves.
inline double ActiveDomainsArea(VyrQelTopManager& manager)
{
  VyrQelListOfTopologicalObject faces(1);
  for (VyrQelTopologicalObject* object = manager.GetFirstDomain(); object; object = object->GetNext())
    if (object->IsActive())
      for (VyrQelTopologicalObject* face : static_cast<VyrQelTopDomain*>(object)->GetFaces())
        if (face && !faces.Contains(face))
          faces.Append(face);
  double area = 0.0;
  for (VyrQelTopologicalObject* face : faces)
    area += static_cast<VyrQelTopFace*>(face)->GetArea();
  return area;
}

// The active edge between two points of the plane z = 0, or null.
inline VyrQelTopEdge* ActiveEdgeBetween(VyrQelTopManager& manager, double ax, double ay, double bx, double by)
{
  const auto at = [](VyrQelTopVertex* vertex, double x, double y) {
    const double* p = vertex->GetPointOnSupport()->GetCoordinates();
    return std::hypot(p[0] - x, p[1] - y) < 1e-6;
  };
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (edge->IsActive() && start && end &&
        ((at(start, ax, ay) && at(end, bx, by)) || (at(start, bx, by) && at(end, ax, ay))))
      return edge;
  }
  return nullptr;
}

// The use of a contour of the domain that arrives at the vertex, or null.
inline VyrQelTopEdgeUse* ArrivingUse(VyrQelTopDomain* domain, VyrQelTopVertex* vertex)
{
  for (int c = 0; c < domain->GetNumberOfContour(); ++c)
  {
    VyrQelTopDomainContour* contour = domain->GetDomainContour(c);
    for (int i = 0; contour && i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      if (use)
        use->GetCurrentVertices(start, end);
      if (end == vertex)
        return use;
    }
  }
  return nullptr;
}
