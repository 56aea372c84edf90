// The hole search and the public fill entries of the support: rings of boundary edges gathered along
// CAD edges, along a boundary loop through a point, or through a list of points, then filled.
#include "VyrQelTessSupport.h"

#include "VyrEdge.h"
#include "VyrMathVector.h"
#include "VyrQelTessBoundaryEdge.h"
#include "VyrQelTessCoordinates.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveByFaceNodesData.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <vector>

namespace
{
constexpr const char* kRepairSource = "VyrQelGeometry.m\\src\\VyrQelGeomSupportRepair";
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kNotFound = 2;
constexpr int kInvalidData = 3;
constexpr double kAtNode = 0.99;     // a weight above this puts a point at the node
constexpr int kJoiningSteps = 10;    // boundary steps allowed to join two pieces of a ring

VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}

void Log(int line, const char* text)
{
  VyrQelTraceServices::QelLogError(kRepairSource, line, text, E_FAIL);
}

// Destroys every edge of a ring; false when the ring is broken.
bool DestroyRing(VyrQelTessBoundaryEdge*& ring)
{
  if (!ring)
    return true;
  while (ring->GetNext() != ring)
  {
    VyrQelTessBoundaryEdge* next = ring->GetNext();
    if (!next)
    {
      Log(__LINE__, "\"Invalid NULL current\"");
      ring = nullptr;
      return false;
    }
    delete next;
  }
  delete ring;
  ring = nullptr;
  return true;
}

VyrQelTessBoundaryEdge* Append(VyrQelTessBoundaryEdge*& ring, VyrQelTessTriangle* triangle, int sideNumber)
{
  auto* edge = new VyrQelTessBoundaryEdge(ring, triangle, sideNumber);
  if (!ring)
    ring = edge;
  return edge;
}

// The number of the node where a boundary position starts (the start of a boundary edge on it).
int StartNumber(const VyrQelTessTriangle* triangle, int sideNumber)
{
  return triangle->nodes[sideNumber % 3]->number;
}
}  // namespace

int VyrQelTessSupport::FindHole(int nbEdges, VyrEdge** edges, VyrQelTessFace*& face)
{
  face = nullptr;
  for (int e = 0; e < nbEdges && edges; ++e)
  {
    VyrQelTessCurve* curve = edges[e] ? GetTessCurve(edges[e]) : nullptr;
    if (!curve)
      continue;
    if (curve->GetKind() != VyrQelTessCurve::OnTriangles)
      return kFailed;
    VyrQelTessTriangle** triangles = curve->GetTriangles();
    const float* xyz = curve->GetCoordinates();
    if (!triangles || !xyz)
      continue;
    // Node of each point that lies at one, with its face.
    int previousNode = -1;
    VyrQelTessFace* previousFace = nullptr;
    for (int i = 0; i < curve->GetNumberOfPoints(); ++i)
    {
      VyrQelTessTriangle* triangle = triangles[i];
      int node = -1;
      if (triangle)
      {
        const double p[3] = {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]};
        double weights[3] = {0, 0, 0};
        ComputePositionOnTriangle(p, triangle, weights);
        const int corner = weights[0] > kAtNode ? 1 : (weights[1] > kAtNode ? 2 : (weights[2] > kAtNode ? 0 : -1));
        if (corner >= 0)
          node = static_cast<int>(triangle->nodes[corner] - triangle->face->GetNodes());
      }
      VyrQelTessFace* nodeFace = node >= 0 ? triangle->face : nullptr;
      if (node >= 0 && previousNode >= 0 && nodeFace == previousFace)
      {
        int side = 0;
        VyrQelTessTriangle* found = nodeFace->FindEdgeFromNodes(previousNode, node, side);
        if (!found)
          found = nodeFace->FindEdgeFromNodes(node, previousNode, side);
        VyrQelTessTriangle* across = found ? found->GetNextAnEdgeInAdjacency(side - 1) : nullptr;
        if (across && across->face && (!across->face->HasCadFace() || !across->face->GetFace(false)))
        {
          face = across->face;
          return kDone;
        }
      }
      previousNode = node;
      previousFace = nodeFace;
    }
  }
  return kDone;
}

int VyrQelTessSupport::FindHole(int nbEdges, VyrEdge** edges, short* orientations, VyrQelTessBoundaryEdge*& ring)
{
  ring = nullptr;
  auto fail = [&ring](int result) {
    DestroyRing(ring);
    return result;
  };
  for (int e = 0; e < nbEdges && edges; ++e)
  {
    VyrQelTessCurve* curve = edges[e] ? GetTessCurve(edges[e]) : nullptr;
    if (!curve)
      continue;
    VyrQelTessCurveByFaceNodesData* definition = nullptr;
    int current = 0;
    bool missingFace = false;
    for (int d = 0; d < curve->GetNumberOfDefinition(); ++d)
    {
      VyrQelTessCurveByFaceNodesData* candidate = curve->GetDefinition(d);
      if (!candidate || !candidate->face)
      {
        missingFace = true;
        continue;
      }
      if (candidate->face->IsActive())
      {
        ++current;
        definition = candidate;
      }
    }
    if (current != 1 || !definition)
    {
      Log(__LINE__, missingFace && current == 0 ? "\"Invalid face or nodes\"" : "\"Invalid kind of edge\"");
      return fail(kInvalidData);
    }
    const int n = definition->count;
    const bool backwards = orientations && orientations[e] < 0;
    for (int i = 0; i + 1 < n; ++i)
    {
      const int a = definition->nodes[backwards ? n - 1 - i : i];
      const int b = definition->nodes[backwards ? n - 2 - i : i + 1];
      int side = 0;
      VyrQelTessTriangle* triangle = definition->face->FindEdgeFromNodes(a, b, side);
      if (triangle && !triangle->GetNextActiveInAdjacency(side - 1))
        Append(ring, triangle, side);
    }
  }
  if (!ring)
    return kNotFound;

  // The pieces of the ring are joined along the boundary where they do not meet.
  VyrQelTessBoundaryEdge* edge = ring;
  do
  {
    VyrQelTessBoundaryEdge* previous = edge->GetPrevious();
    if (!previous)
    {
      Log(__LINE__, "\"Invalid NULL prev\"");
      return fail(kInvalidData);
    }
    VyrQelTessTriangle* previousTriangle = previous->GetTriangle();
    if (!previousTriangle || !edge->GetNode())
    {
      Log(__LINE__, "\"Invalid NULL tri or nod\"");
      return fail(kInvalidData);
    }
    const int target = edge->GetNode()->number;
    const int reached = previousTriangle->nodes[previous->GetSide()]->number;
    if (reached != target)
    {
      VyrTrace* print = Print();
      if (print)
        print->TraPrint("*** Pb contour Nod1: %d Nod2: %d\n", reached, target);
      VyrQelTessTriangle* triangle = previousTriangle;
      int sideNumber = previous->GetSide() + 1;
      bool joined = false;
      for (int step = 0; step < kJoiningSteps && !joined; ++step)
      {
        const VyrQelTessNode* far = triangle->nodes[sideNumber - 1];
        if (far->number == target)
        {
          joined = true;
          break;
        }
        const double distance2 = (far->Position() - edge->GetNode()->Position()).SquareNorm();
        if (print)
          print->TraPrint("Suivant sur le contour: %d Dist: %e\n", far->number, distance2);
        int nextSide = 0;
        VyrQelTessTriangle* next = GetNextTriangleOnBoundary(triangle, sideNumber, nextSide, 1, nullptr);
        if (!next)
          break;
        if (distance2 == 0.0)
        {
          auto* there = new VyrQelTessBoundaryEdge(nullptr, next, nextSide);
          auto* here = new VyrQelTessBoundaryEdge(nullptr, edge->GetTriangle(), edge->GetSide() + 1);
          const int merged = CondenseNodes(there, here);
          delete there;
          delete here;
          if (merged)
          {
            if (print)
              print->TraPrint("Condensation réussie\n");
            edge->Init(nullptr, 0);
            previous->Init(nullptr, 0);
            joined = true;
            break;
          }
          if (print)
            print->TraPrint("*** Pb contour échec condensation\n");
        }
        previous = new VyrQelTessBoundaryEdge(edge, next, nextSide);
        triangle = next;
        sideNumber = nextSide;
      }
      if (!joined)
      {
        if (print)
          print->TraPrint("*** Pb contour échec raccord\n");
        return fail(kInvalidData);
      }
    }
    edge = edge->GetNext();
    if (!edge)
    {
      Log(__LINE__, "\"Invalid NULL current\"");
      ring = nullptr;
      return kInvalidData;
    }
  } while (edge != ring);
  return kDone;
}

int VyrQelTessSupport::FillHole(int nbEdges, VyrEdge** edges, short* orientations, int sewMode, VyrQelTessFace*& face)
{
  face = nullptr;
  VyrTrace* print = Print();
  if (_buildState != VyrQelTessBuildState::Built)
  {
    const int found = FindHole(nbEdges, edges, face);
    if (found == kFailed && print)
      print->TraPrint("*** Pb FillHole: %d ***\n", found);
    return found;
  }
  VyrQelTessBoundaryEdge* ring = nullptr;
  const int found = FindHole(nbEdges, edges, orientations, ring);
  if (found != kDone)
  {
    if (print)
      print->TraPrint("*** Pb FillHole: %d ***\n", found);
    return found;
  }
  AddFaces(1);
  if (FillHoleBoundary(ring, face, sewMode, 1, 0) == kDone)
    return kDone;
  if (print)
    print->TraPrint("*** Pb FillHole: %d ***\n", kFailed);
  return kFailed;
}

int VyrQelTessSupport::FillZip(const double point[3], VyrQelTessFace*& face, int extraNodes)
{
  face = nullptr;
  if (_buildState != VyrQelTessBuildState::Built || !point)
  {
    Log(__LINE__, "\"Invalid state\"");
    return kInvalidData;
  }
  VyrQelTessCoordinates location{0.0, 0.0, nullptr};
  double projection[3];
  GetLocalCoordinates(point, &location, nullptr, 0, projection, 0);
  int sideNumber = 0;
  VyrQelTessTriangle* triangle = GetPositionOnBoundary(&location, sideNumber);
  if (!triangle)
  {
    if (VyrTrace* print = Print())
      print->TraPrint("*** Pb FillZip echec positionnement/frontiere ***\n");
    return kNotFound;
  }
  // The loop through the point, up to where it comes back to its first node.
  VyrQelTessBoundaryEdge* ring = nullptr;
  Append(ring, triangle, sideNumber);
  const int first = StartNumber(triangle, sideNumber);
  for (int guard = 0; guard <= _boundarySize + _numberOfTriangles; ++guard)
  {
    int nextSide = 0;
    VyrQelTessTriangle* next = GetNextTriangleOnBoundary(triangle, sideNumber, nextSide, 1, nullptr);
    if (!next)
    {
      Log(__LINE__, "\"Invalid NULL tri\"");
      DestroyRing(ring);
      return kInvalidData;
    }
    if (StartNumber(next, nextSide) == first)
      break;
    Append(ring, next, nextSide);
    triangle = next;
    sideNumber = nextSide;
  }
  AddFaces(1);
  return FillHoleBoundary(ring, face, 0, 1, extraNodes) == kDone ? kDone : kFailed;
}

VyrQelTessFace* VyrQelTessSupport::FillHole(int nbPoints, const double* points, int corners[2])
{
  if (_buildState != VyrQelTessBuildState::Built || nbPoints < 1 || !points)
  {
    Log(__LINE__, "\"Invalid state\"");
    return nullptr;
  }
  if (corners && corners[0] >= 0 && corners[1] >= 0)
  {
    // Two corners: a bridge of two triangles across the gap between their boundary positions,
    // then the loop it leaves. Not built yet: the bridge needs room in the first triangle's face.
    VYR_NOT_YET("FillHole by points with two corners");
    return nullptr;
  }
  // The boundary positions of the points, each new one a boundary edge of the ring.
  VyrQelTessBoundaryEdge* ring = nullptr;
  VyrQelTessTriangle* lastTriangle = nullptr;
  int lastSide = 0;
  for (int i = 0; i < nbPoints; ++i)
  {
    VyrQelTessCoordinates location{0.0, 0.0, nullptr};
    double projection[3];
    GetLocalCoordinates(points + 3 * i, &location, nullptr, 0, projection, 0);
    if (!location.triangle)
    {
      Log(__LINE__, "\"Invalid NULL ctri\"");
      continue;
    }
    int sideNumber = 0;
    VyrQelTessTriangle* triangle = GetPositionOnBoundary(&location, sideNumber);
    if (!triangle || (triangle == lastTriangle && sideNumber == lastSide))
      continue;
    Append(ring, triangle, sideNumber);
    lastTriangle = triangle;
    lastSide = sideNumber;
  }
  if (!ring)
    return nullptr;
  AddFaces(1);
  VyrQelTessFace* face = nullptr;
  if (FillHoleBoundary(ring, face, 0, 1, 0) == kDone)
    return face;
  VyrQelTessFace* zipped = nullptr;
  if (FillZip(points, zipped, 0) == kDone)
    return zipped;
  return nullptr;
}

int VyrQelTessSupport::FillHoleBetweenBoundaries(VyrQelTessTriangleEdge&, VyrQelTessTriangleEdge&, VyrQelTessFace*& face,
                                                 int)
{
  // The bridge of two triangles between the boundaries needs room in the first triangle's face, as
  // the fill by points with two corners does.
  face = nullptr;
  VYR_NOT_YET("FillHoleBetweenBoundaries");
  return kFailed;
}
