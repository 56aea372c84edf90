// The orientation of the faces of a sheet by casting rays, and the faces between two solids: the
// driver's preparations of the revolute recognition.
#include "VyrBody.h"
#include "VyrBoundaryIterator.h"
#include "VyrCell.h"
#include "VyrFace.h"
#include "VyrMathBox.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMath.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTimer.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Neither preparation does any work unless this bit is in the request.
constexpr std::uint32_t k3DHoles = static_cast<std::uint32_t>(VyrQelTopFeatureRequest::Hole3D);
// Serves both as the support dimension of a solid and as the cell dimension of its volumes.
constexpr int kSolid = 3;
// Being odd, a full set of rays cannot end in a tie.
constexpr int kTestsPerComponent = 5;
constexpr double kToleranceRatio = 1e-10;  // of the support's scale
// The sum of the three box sides is at least the diagonal, and the margin takes the ray's end
// clear of the box: sides 3, 4 and 12 give 19.95 against a diagonal of 13.
constexpr double kBoxEnlargement = 1.05;
constexpr int kActive = static_cast<int>(VyrQelTopStatus::Active);
constexpr int kFaceDimension = 5;

// The node must not be null; Crosses and FaceRay test all three before they come here.
VyrMathVector Corner(const VyrQelTessTriangle* triangle, int index) { return triangle->nodes[index]->Position(); }

VyrMathBox TriangleBox(const VyrQelTessTriangle* triangle)
{
  VyrMathBox box;
  for (int index = 0; index < 3; ++index)
  {
    double xyz[3];
    Corner(triangle, index).GetCoord(xyz);
    box.AddInside(xyz);
  }
  return box;
}

// Faces without triangles or with next to no area neither start a ray nor count as crossed.
bool HasArea(VyrQelTessFace* face) { return face && face->GetNumberOfTriangles() > 0 && face->GetArea() >= DBL_EPSILON; }

// Counts the triangles of the support that a segment crosses, the starting one excepted.
class RayCrossings
{
public:
  // The faces are filtered once here, since each ray walks the whole list.
  RayCrossings(VyrQelTessSupport* support, double tolerance) : _Tolerance(tolerance)
  {
    int count = 0;
    VyrQelTessFace** faces = support->GetAllFaces(count);
    for (int index = 0; index < count; ++index)
      if (HasArea(faces[index]))
        _Faces.push_back(faces[index]);
  }

  // The segment's box is built once and reused for the quick rejection of triangles. The starting
  // triangle is left out because the ray begins on it and would count a crossing at its own
  // origin.
  int Count(const VyrMathVector& from, const VyrMathVector& to, const VyrQelTessTriangle* start) const
  {
    double e1[3];
    double e2[3];
    from.GetCoord(e1);
    to.GetCoord(e2);
    VyrMathBox segmentBox;
    segmentBox.AddInside(e1);
    segmentBox.AddInside(e2);
    const VyrMathVector segment = to - from;
    int crossings = 0;
    for (VyrQelTessFace* face : _Faces)
    {
      VyrQelTessTriangle* triangles = face->GetTriangles();
      for (int index = 0; index < face->GetNumberOfTriangles(); ++index)
      {
        const VyrQelTessTriangle* triangle = &triangles[index];
        if (triangle != start && Crosses(triangle, segmentBox, from, segment, e1, e2))
          ++crossings;
      }
    }
    return crossings;
  }

private:
  // Tests run from cheap to costly: nodes, boxes, plane, and only then the exact intersection.
  bool Crosses(const VyrQelTessTriangle* triangle, const VyrMathBox& segmentBox, const VyrMathVector& from,
               const VyrMathVector& segment, const double e1[3], const double e2[3]) const
  {
    if (!triangle->nodes[0] || !triangle->nodes[1] || !triangle->nodes[2])
      return false;
    if (!TriangleBox(triangle).IsIntersecting(segmentBox, _Tolerance))
      return false;
    double n[3];
    triangle->GetNormal(n);
    const VyrMathVector normal(n[0], n[1], n[2]);
    // A triangle with hardly any normal has no usable plane.
    if (normal.SquareNorm() < _Tolerance)
      return false;
    const double along = normal.Dot(segment);
    // The segment runs along the plane, and the division below would blow up.
    if (std::fabs(along) < _Tolerance)
      return false;
    // Position of the plane along the segment, 0 at its start and 1 at its end. With normal (0, 0,
    // 1), a plane at z = 5 and a segment from z = 0 to z = 20, it is 5 / 20 = 0.25.
    const double parameter = normal.Dot(Corner(triangle, 0) - from) / along;
    if (parameter < 0.0 || parameter > 1.0)
      return false;
    double a[3];
    double b[3];
    double c[3];
    Corner(triangle, 0).GetCoord(a);
    Corner(triangle, 1).GetCoord(b);
    Corner(triangle, 2).GetCoord(c);
    // Up to here only the plane is known to be crossed; this decides whether the point falls
    // within the triangle.
    return VyrQelMath::TriaInterEdge(a, b, c, e1, e2, n) != 0;
  }

  double _Tolerance;
  std::vector<VyrQelTessFace*> _Faces;
};

// The ray of a face: from the centre of its first triangle where a point locates and has a normal.
bool FaceRay(VyrQelTessSupport* support, VyrQelTessFace* face, double length, VyrMathVector& from,
             VyrMathVector& to, const VyrQelTessTriangle*& start)
{
  // Triangles are tried in turn until one gives a ray; from, to and start are written only then,
  // and false means that the face has none.
  VyrQelTessTriangle* triangles = face->GetTriangles();
  for (int index = 0; index < face->GetNumberOfTriangles(); ++index)
  {
    VyrQelTessTriangle* triangle = &triangles[index];
    if (!triangle->nodes[0] || !triangle->nodes[1] || !triangle->nodes[2])
      continue;
    const VyrMathVector centre = (Corner(triangle, 0) + Corner(triangle, 1) + Corner(triangle, 2)) / 3.0;
    double xyz[3];
    centre.GetCoord(xyz);
    VyrQel2DPointOnSupport point(support, xyz);
    double distance = 0.0;
    double normal[3];
    if (FAILED(point.LocateOnSupport(triangle, &distance, 1)) || FAILED(point.EvalDirection(normal)))
      continue;
    VyrMathVector direction(normal[0], normal[1], normal[2]);
    const double norm = direction.Norm();
    // Written as a negation so that a norm that is not a number is refused as well as zero.
    if (!(norm > 0.0))
      continue;
    double located[3];
    point.GetGlobalCoordinates(located);
    // The ray leaves from the point located on the support, which may differ from the flat
    // triangle's centre.
    from = VyrMathVector(located[0], located[1], located[2]);
    // Dividing by the norm makes the ray exactly as long as asked: norm 2 and length 10 scale the
    // direction by 5.
    to = from + direction * (length / norm);
    start = triangle;
    return true;
  }
  return false;
}
}  // namespace

// Splits the active faces into connected components, lets a few faces of each cast a ray along
// their normal, and gives the whole component the majority's sign. ComputeRevolutes reads the
// signs from _Orientations, so this has to run before it to have an effect.
HRESULT VyrQelTopFeatureAlgorithms::ComputeOrientation()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return VYR_FAIL("there is no topology manager");
  // Solids get no entry in _Orientations from here, and ComputeRevolutes then uses 1.
  if (!(_Request & k3DHoles) || manager->GetSupportDimension() == kSolid)
    return S_OK;

  const double start = VyrQelTimer(0);
  VyrQelTessSupport* support = manager->GetTessSupport();
  if (!support)
    return E_UNEXPECTED;
  const double tolerance = kToleranceRatio * VyrTolerance::ConvertScaleCategoryToScale(support->GetScale());
  const VyrMathBox box = support->Get3DBoundingBox(0);
  const double rayLength = kBoxEnlargement * (box.GetSize(0) + box.GetSize(1) + box.GetSize(2));

  std::vector<VyrQelTopFace*> faces;
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
    if (face->IsFlagged(kActive) > 0)
      faces.push_back(face);
  if (faces.empty())
    return S_OK;
  _Orientations.Initialize(static_cast<int>(faces.size()), 0);

  int* groupOf = nullptr;
  int groupCount = 0;
  VYR_TRY(VyrQelTopManagerServices::GetConnexFaces(manager, 1, 0, static_cast<int>(faces.size()), faces.data(),
                                                   groupOf, groupCount));
  // Entry i is the component of faces[i], so faces must keep its order from here on.
  const std::unique_ptr<int[]> groups(groupOf);

  const RayCrossings crossings(support, tolerance);
  VyrTrace* print = VyrQelTraceServices::_Print;
  for (int component = 0; component < groupCount; ++component)
  {
    int outside = 0;
    int internal = 0;
    int tests = 0;
    // Stops at five rays that were really cast; a face without area or without a ray does not use
    // up a test.
    for (std::size_t index = 0; index < faces.size() && tests < kTestsPerComponent; ++index)
    {
      if (groups[index] != component)
        continue;
      VyrQelTessFace* tessFace = faces[index]->GetTessFace();
      if (!HasArea(tessFace))
        continue;
      VyrMathVector from;
      VyrMathVector to;
      const VyrQelTessTriangle* first = nullptr;
      if (!FaceRay(support, tessFace, rayLength, from, to, first))
        continue;
      ++tests;
      // The ray ends beyond the box, hence outside. On a closed component each crossing changes
      // side, so an even count such as 0 or 2 means that it also started outside, and an odd one
      // that it started inside.
      if (crossings.Count(from, to, first) % 2 == 0)
        ++outside;
      else
        ++internal;
    }
    // Two rays outside and three inside give -1. A tie gives 1, and so does a component where no
    // ray could be cast.
    const int orientation = outside < internal ? -1 : 1;
    for (std::size_t index = 0; index < faces.size(); ++index)
      if (groups[index] == component)
        _Orientations.Add(faces[index], orientation);
    print->TraPrint("VyrQelTopFeatureAlgorithms::ComputeOrientation composante %i : nbOutside = %i, nbInternal = "
                    "%i, nbTest = %i\n",
                    component, outside, internal, tests);
  }
  print->TraPrint("VyrQelTopFeatureAlgorithms::ComputeOrientation : temps total de calcul de l'orientation des "
                  "faces  : %.1f\n",
                  VyrQelTimer(0) - start);
  return S_OK;
}

// Walks the boundary of each volume and keeps the faces met a second time. Where two blocks share
// a face, the first block puts it in seen and the second moves it to internalFaces, while the
// outer faces are met once. It acts on solids only, the supports that ComputeOrientation leaves
// alone.
HRESULT VyrQelTopFeatureAlgorithms::IdentifyInternalFaces(VyrQelHashPTab& internalFaces) const
{
  // Emptied before the early returns, so the caller does not read faces of a previous call.
  internalFaces.Reset();
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return VYR_FAIL("there is no topology manager");
  if (!(_Request & k3DHoles) || manager->GetSupportDimension() != kSolid)
    return S_OK;
  VyrQelSupportDefinition* definition = manager->GetSupportDefinition();
  VyrBody* body = definition ? definition->GetBody() : nullptr;
  if (!body || !manager->GetTessSupport())
    return VYR_FAIL("the support has no body, or there is no tessellated support");

  VyrQelHashPTab seen;
  VYR_TRY(seen.Initialize(manager->GetNumberOfFace(), 0));
  // Cells are numbered from 1, so the last index is included.
  for (int volumeIndex = 1; volumeIndex <= body->GetNumberOfCells(kSolid); ++volumeIndex)
  {
    VyrCell* volume = body->GetCell(kSolid, volumeIndex);
    if (!volume)
      continue;
    const std::unique_ptr<VyrBoundaryIterator> boundary(volume->CreateBoundaryIterator());
    if (!boundary)
      continue;
    while (VyrCell* cell = boundary->Next())
    {
      // Boundary cells that are not faces, or have no counterpart in the topology, are passed
      // over.
      auto* cadFace = dynamic_cast<VyrFace*>(cell);
      VyrQelTopFace* face = cadFace ? manager->GetTopFaceFromVyrFace(cadFace, nullptr) : nullptr;
      if (!face || static_cast<int>(face->GetDimension()) != kFaceDimension)
        continue;
      if (seen.IsIn(face))
        internalFaces.Insert(face);
      else
        seen.Insert(face);
    }
  }
  return S_OK;
}
