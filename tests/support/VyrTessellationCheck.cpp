/*
 * Tessellates a body and gathers measurements of it in one report, which the caller judges. The
 * body's own topology and vertices are checked first, without the tessellation. Then the triangles
 * of each face are measured for area, side length and distance to the surface, and last the
 * polyline of each edge is compared with the points its faces hold along it. A failed tessellation
 * ends the run after the first stage, leaving the later measures at their defaults. The stages
 * share the report, whose counters and maxima only grow and whose problem text is the first one
 * met.
 */
#include "VyrTessellationCheck.h"

#include "VyrBoundaryIterator.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrGeoFactory.h"
#include "VyrMathPoint.h"
#include "VyrPvqTessBody.h"
#include "VyrQelWdnServices.h"
#include "VyrSurface.h"
#include "VyrTessellateBodyBuilderStatic.h"
#include "VyrTessellateParam.h"
#include "VyrVertex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <set>
#include <vector>

namespace
{
using Point = std::array<double, 3>;

VyrMathPoint AsPoint(const Point& p) { return VyrMathPoint(p[0], p[1], p[2]); }

// The distance from a point of a triangle to the surface: the nearer of the points found from the
// parameters that the tessellation gives near it and by a search of the whole surface (each is a
// point of the surface, and the local search can stall at a pole).
double DistanceToSurface(const VyrSurface& surface, const VyrMathPoint& point, const VyrSurParam& near,
                         double sag)
{
  double xyz[3];
  point.GetCoord(xyz);
  VyrSurParam parameter;
  surface.GetParam(xyz, parameter, near);
  double on[3];
  surface.EvalPoint(parameter, on);
  const double local = point.DistanceTo(VyrMathPoint(on));
  // A distance within the sag is returned as it is, though the whole search might find a nearer
  // point: with a sag of 0.1, a local 0.08 stands even where 0.05 exists. Below the sag the result
  // is therefore an upper bound.
  if (local <= sag)  // within the sag already: no need to look further
    return local;
  surface.GetParam(xyz, parameter);
  surface.EvalPoint(parameter, on);
  return std::min(local, point.DistanceTo(VyrMathPoint(on)));
}

// Keeps the first text only, so the order of the checks decides which problem a failing test
// shows.
void Problem(VyrTessellationReport& report, const std::string& text)
{
  if (report.firstProblem.empty())
    report.firstProblem = text;
}

void CheckTidy(VyrBody& body, VyrTessellationReport& report)
{
  for (int f = 1; f <= body.GetNumberOfCells(2); ++f)
  {
    std::unique_ptr<VyrBoundaryIterator> boundary(body.GetCell(2, f)->CreateBoundaryIterator());
    std::set<VyrCell*> seen;
    bool closed = false;
    // An edge that the boundary gives a second time fails to insert, which marks the face. The
    // mark then stays, so a face with several such edges counts once.
    while (VyrCell* edge = boundary->Next())
      closed = !seen.insert(edge).second || closed;
    if (closed)
    {
      ++report.closedFaces;
      Problem(report, "face " + std::to_string(body.GetCell(2, f)->GetTag()) + " uses an edge twice");
    }
  }
  for (int e = 1; e <= body.GetNumberOfCells(1); ++e)
  {
    const auto* edge = static_cast<const VyrEdge*>(body.GetCell(1, e));
    const double length = VyrQelWdnServices::GetLength(edge, nullptr);
    // The negated comparison makes a length that is not a number count as degenerate too. An edge
    // that starts and ends at one vertex counts whatever its length.
    if (!edge->GetCurve() || !(length > 0.0) || !edge->GetVertex(0) ||
        edge->GetVertex(0) == edge->GetVertex(1))
    {
      ++report.degenerateEdges;
      Problem(report, "edge " + std::to_string(edge->GetTag()) + " is degenerate");
    }
  }
  std::vector<Point> vertices;
  for (int v = 1; v <= body.GetNumberOfCells(0); ++v)
  {
    Point p;
    static_cast<const VyrVertex*>(body.GetCell(0, v))->GetPoint(p.data());
    vertices.push_back(p);
  }
  const double resolution = body.GetFactory()->GetResolution();
  // Sorting by x lets the inner loop stop at the first vertex farther than the resolution in x
  // alone, since the full distance is never less than that. Pairs are counted, so three vertices
  // at one point add three.
  std::sort(vertices.begin(), vertices.end());
  for (std::size_t i = 0; i < vertices.size(); ++i)
    for (std::size_t j = i + 1; j < vertices.size() && vertices[j][0] - vertices[i][0] <= resolution; ++j)
      if (AsPoint(vertices[i]).DistanceTo(AsPoint(vertices[j])) <= resolution)
        ++report.coincidentVertices;
}

// Reads the positions in the order of the line from the face's own layer, ready to compare with
// the edge's polyline. The line's vertices are numbered from 1, and each gives an index into that
// layer.
std::vector<Point> LinePoints(const VyrIPolySurface& surface, const VyrPolySurfaceVertexLine& line)
{
  std::vector<Point> points;
  for (int i = 1; i <= line.GetNbVertices(); ++i)
  {
    Point p{0, 0, 0};
    surface.GetPositionLayer()->Get(line.GetVertex(i), p.data());
    points.push_back(p);
  }
  return points;
}
}  // namespace

VyrTessellationReport VyrCheckTessellation(VyrBody& body, double sag, double step, double angle,
                                           int sagSampling)
{
  VyrTessellationReport report;
  // Runs before the tessellation so that its findings are in the report even when the builder
  // fails.
  CheckTidy(body, report);

  VyrTessellateParam parameters(nullptr, sag);
  parameters.SetStep(step);
  parameters.SetAngle(angle);
  parameters.SetNormalsOn(true);
  parameters.SetSurfaceParamsOn(true);
  VyrPvqTessBody* made = nullptr;
  if (FAILED(VyrTessellateBodyBuilderStatic(&body, parameters).Run(made, 0, 1)) || !made)
  {
    Problem(report, "the tessellation failed");
    return report;
  }
  VyrPvqTessBody_var tessellation;
  tessellation.Attach(made);
  report.tessellated = true;
  const double slack = 1.0 + 1e-9;

  for (int f = 1; f <= body.GetNumberOfCells(2); ++f)
  {
    const auto* face = static_cast<const VyrFace*>(body.GetCell(2, f));
    VyrMapOfEdgeToPolySurfaceVertexLine* lines = nullptr;
    short orientation = 0;
    const VyrIPolySurface* surface = tessellation->GetPolySurface(face, lines, orientation);
    ++report.faces;
    if (!surface || surface->GetMesh()->GetNbTriangles() == 0)
    {
      ++report.emptyFaces;
      Problem(report, "face " + std::to_string(face->GetTag()) + " has no triangle");
      continue;
    }
    const VyrIPolyMesh& mesh = *surface->GetMesh();
    report.triangles += mesh.GetNbTriangles();
    for (int t = 1; t <= mesh.GetNbTriangles(); ++t)
    {
      int corners[3];
      mesh.GetTriangle(t, corners);
      std::array<VyrMathPoint, 3> p;
      std::array<std::array<double, 2>, 3> uv{};
      for (int i = 0; i < 3; ++i)
      {
        double xyz[3];
        mesh.GetPosition(corners[i], xyz);
        p[i] = VyrMathPoint(xyz);
        surface->GetSurfaceParamLayer()->Get(corners[i], uv[i].data());
      }
      // Mean of the surface parameters of the given corners: u of 0, 3 and 6 gives 3 for the
      // centre, and the first two give 1.5 for the middle of their side. It only starts the local
      // search, so it need not be exact.
      const auto near = [&](std::initializer_list<int> at) {
        double u = 0.0, v = 0.0;
        for (int i : at)
        {
          u += uv[i][0] / at.size();
          v += uv[i][1] / at.size();
        }
        return VyrSurParam(u, v);
      };
      report.area += 0.5 * ((p[1] - p[0]) ^ (p[2] - p[0])).Norm();
      for (int i = 0; i < 3; ++i)
        report.longestSide = std::max(report.longestSide, p[i].DistanceTo(p[(i + 1) % 3]));
      // Area and side lengths above cover every triangle; only the sag is sampled. Numbering
      // restarts on each face, so a sampling of 3 measures triangles 3, 6 and so on, and none on a
      // face of two triangles. The value is a divisor and must not be 0.
      if (t % sagSampling != 0)
        continue;
      const VyrMathPoint centre((p[0].AsVector() + p[1].AsVector() + p[2].AsVector()) / 3.0);
      double worst = DistanceToSurface(*face->GetSurface(), centre, near({0, 1, 2}), sag);
      for (int i = 0; i < 3; ++i)
        worst =
            std::max(worst, DistanceToSurface(*face->GetSurface(), VyrMathPoint::Middle(p[i], p[(i + 1) % 3]),
                                              near({i, (i + 1) % 3}), sag));
      // The centre gives the reported place, also when the middle of a side gave the distance.
      if (worst > report.worstSag)
      {
        report.worstSag = worst;
        centre.GetCoord(report.worstSagAt);
        report.worstSagFace = static_cast<int>(face->GetTag());
      }
    }
  }
  // The slack forgives rounding: a step of 10 lets through a side of up to 10.00000001. A step of
  // 0 or less is not checked.
  if (step > 0.0 && report.longestSide > step * slack)
    Problem(report, "a side of " + std::to_string(report.longestSide) + " is longer than the step");

  for (int e = 1; e <= body.GetNumberOfCells(1); ++e)
  {
    const auto* edge = static_cast<const VyrEdge*>(body.GetCell(1, e));
    ++report.edges;
    const VyrPolyCurve* curve = tessellation->GetPolyCurve(edge);
    std::vector<Point> polyline;
    for (int i = 1; curve && i <= curve->GetNbVertices(); ++i)
    {
      Point p;
      curve->GetPositionLayer()->Get(i, p.data());
      polyline.push_back(p);
      if (i > 1)
        report.longestSide = std::max(report.longestSide, AsPoint(polyline[i - 2]).DistanceTo(AsPoint(p)));
    }
    // An edge without a polyline, or with a single point, counts as unshared before its faces are
    // looked at.
    bool shared = polyline.size() >= 2;
    VyrListPtrVyrCell faces;
    edge->GetIncidentCells(2, faces);
    for (VyrCell* face : faces)
    {
      VyrMapOfEdgeToPolySurfaceVertexLine* lines = nullptr;
      short orientation = 0;
      const VyrIPolySurface* surface =
          tessellation->GetPolySurface(static_cast<VyrFace*>(face), lines, orientation);
      const VyrPolySurfaceVertexLine* line = surface ? lines->Find(edge) : nullptr;
      // The coordinates must be exactly equal and in the same order: points that are merely close,
      // or the same points listed from the other end, count as different.
      shared = shared && line && LinePoints(*surface, *line) == polyline;
    }
    if (!shared)
    {
      ++report.unsharedEdges;
      Problem(report, "edge " + std::to_string(edge->GetTag()) + " has different points on its sides");
    }
  }
  return report;
}
