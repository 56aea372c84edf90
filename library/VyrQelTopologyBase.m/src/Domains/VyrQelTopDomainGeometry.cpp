// The geometry of a domain: its estimated area from its contours, planarity of its faces and of the
// tessellation inside a contour, the disc and lens shapes, and the closed polyhedral face.
#include "VyrBoundaryIterator.h"
#include "VyrFace.h"
#include "VyrMathBox.h"
#include "VyrMathPlane.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrPvqTopTools.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrTolerance.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Serves both the face planarity test and the comparison of normals. For unit normals, a dot
// product within 0.001 of 1 allows an angle of about 2.6 degrees.
constexpr double kPlaneTolerance = 0.001;
constexpr double kCircularTolerance = 0.025;
constexpr double kBoxRatio = 0.001;           // of the model scale
constexpr double kPolygonRatio = 1e-06;       // of the model scale
constexpr double kMeanPlaneDeviation = 0.06;  // of the model scale
// The strict band accepts shape factors between 0.96 and 1.04, the loose one below between 0.8 and
// 1.2. A square, at about 0.785, falls outside both.
constexpr double kStrictDiscTolerance = 0.04;
constexpr double kLooseDiscTolerance = 0.2;
constexpr double kPi = 3.14159265358979323846;

// Whether every normal lies within tolerance of the first (|dot - 1| at most tolerance).
bool Parallel(const std::vector<VyrMathVector>& normals, double tolerance)
{
  // The loop starts at 1, so an empty or single-entry list counts as parallel and callers must
  // decide those cases themselves. Direction matters: opposite unit normals have a dot product of
  // -1, which is 2 away from 1.
  for (std::size_t i = 1; i < normals.size(); ++i)
    if (std::fabs(normals[i].Dot(normals.front()) - 1.0) > tolerance)
      return false;
  return true;
}

double ModelScale(const VyrQelTessSupport& support)
{
  return VyrTolerance::ConvertScaleCategoryToScale(support.GetScale());
}

// The shape factor 4 pi A / P^2, or -1 when a measure is negative.
double ShapeFactor(double perimeter, double area)
{
  // A circle of radius r gives 4 pi * pi r^2 / (2 pi r)^2 = 1, and a unit square gives 4 pi / 16,
  // about 0.785.
  return perimeter < 0.0 || area < 0.0 ? -1.0 : 4.0 * kPi * area / (perimeter * perimeter);
}
}  // namespace

// Returns -1 for a domain without parents and 0 when the active contours give fewer than three
// points.
double VyrQelTopDomain::EstimateArea() const
{
  if (GetNumberOfParents() <= 0)
    return -1.0;
  // The points of the active contours in one buffer, three floats a point.
  std::vector<float> points;
  for (int i = 0; i < GetNumberOfParents(); ++i)
  {
    const VyrQelTopDomainContour* contour = GetDomainContour(i);
    if (!contour || contour->IsActive() <= 0)
      continue;
    int count = 0;
    float* xyz = nullptr;
    float* abscissas = nullptr;
    contour->GetCoordinates(0, contour->GetNumberOfComponents(), count, xyz, abscissas, 0);
    if (xyz && count > 0)
    {
      // Growth leaves headroom so that several short contours do not each reallocate. A contour of
      // 4 points that does not fit reserves room for 10 more points, or 30 floats.
      const std::size_t needed = points.size() + 3 * static_cast<std::size_t>(count);
      if (needed >= points.capacity())
        points.reserve(points.size() + 3 * static_cast<std::size_t>(std::max(2 * count, 10)));
      points.insert(points.end(), xyz, xyz + 3 * count);
    }
    // GetCoordinates hands over its buffers, so they are released here whether or not points were
    // read.
    std::free(xyz);
    std::free(abscissas);
  }
  const std::size_t n = points.size() / 3;
  if (n < 3)
    return 0.0;

  // One fan from the first point over all contours: an estimate, the contours are not closed apart.
  auto point = [&](std::size_t i) {
    return VyrMathVector(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
  };
  const VyrMathVector origin = point(0);
  VyrMathVector reference;
  double sum = 0.0;
  for (std::size_t i = 2; i < n; ++i)
  {
    // The norm of each cross product is twice a triangle's area, hence the 0.5 at the end. For a
    // unit square the two triangles give 1 + 1, so the area is 1.
    const VyrMathVector w = (point(i - 1) - origin).Cross(point(i) - origin);
    if (i == 2)
      reference = w;
    // Triangles turning the same way as the first add and the others subtract, which lets the
    // concave parts of a fan cancel out.
    const double sign = i == 2 || w.Dot(reference) > 0.0 ? 1.0 : -1.0;
    sum += sign * w.Norm();
  }
  return std::fabs(0.5 * sum);
}

unsigned char VyrQelTopDomain::IsOnPlane() const { return IsOnPlane(_Faces.get()); }

// Planar faces alone are not enough, since two sides of a box are each planar. With several faces
// the node normals must therefore agree as well. A null or empty list is not on a plane.
unsigned char VyrQelTopDomain::IsOnPlane(const VyrQelListOfTopologicalObject* faces)
{
  if (!faces || faces->IsEmpty())
    return 0;
  for (const VyrQelTopFace* face : VyrTyped<const VyrQelTopFace>(*faces))
    if (face && !face->IsPlane(kPlaneTolerance))
      return 0;
  if (faces->Size() == 1)
    return 1;
  return IsOnPlaneTesselaion(faces, kPlaneTolerance);
}

// Compares the directions of the node normals over all faces, not their positions. Faces without a
// tessellation contribute nothing, and if no normal is found at all the answer is 0.
unsigned char VyrQelTopDomain::IsOnPlaneTesselaion(const VyrQelListOfTopologicalObject* faces,
                                                   double tolerance)
{
  if (!faces || tolerance < 0.0 || faces->IsEmpty())
    return 0;
  std::vector<VyrMathVector> normals;
  for (VyrQelTopFace* object : VyrTyped<VyrQelTopFace>(*faces))
  {
    const VyrQelTessFace* tessFace = object ? object->GetTessFace() : nullptr;
    const VyrQelTessNode* nodes = tessFace ? tessFace->GetNodes() : nullptr;
    for (int i = 0; nodes && i < tessFace->GetNumberOfNodes(); ++i)
      normals.push_back(nodes[i].Normal());
  }
  if (normals.empty())
    return 0;
  return Parallel(normals, tolerance) ? 1 : 0;
}

// Tells whether the tessellation lying inside the contour is flat, by gathering the normals of the
// points that project into it. Node normals are tried first and triangle normals fill in when
// fewer than two are found. The plane only serves for the projection, as the normals are compared
// with each other.
unsigned char VyrQelTopDomain::IsPlaneContour(VyrQelTopDomainContour* contour, const VyrMathPlane& plane,
                                              double tolerance) const
{
  const VyrQelTopManager* manager = GetTopManager();
  const VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!contour || !manager || contour->GetNumberOfComponents() <= 0)
    return 0;
  // The tolerances follow the model scale, or a scale of 1 when there is no tessellation support.
  const double scale = support ? ModelScale(*support) : 1.0;
  const double boxTolerance = scale * kBoxRatio;
  const double polygonTolerance = scale * kPolygonRatio;

  int n = 0;
  float* points = nullptr;
  float* abscissas = nullptr;
  const HRESULT read = contour->GetCoordinates(0, contour->GetNumberOfComponents(), n, points, abscissas, 1);
  std::free(abscissas);
  if (FAILED(read) || n <= 0 || !points)
  {
    std::free(points);
    return 0;
  }
  std::vector<double> polygon(points, points + 3 * n);
  std::free(points);

  const VyrMathVector& normal = plane.GetNormal();
  const double normalXyz[3] = {normal[0], normal[1], normal[2]};
  VyrMathBox box;
  // True when the box could not be computed. The box test is then skipped instead of rejecting
  // every point.
  const bool anyBox = FAILED(contour->Get3DBoundingBox(box, 0.0));
  // When the faces are not equivalent, nodes must pass the polygon test too. Otherwise the cheaper
  // box test is enough for them.
  const bool strict = !IsFacesEquivalent(0);
  // Whether a point of the tessellation, projected on the plane, lies inside the contour.
  auto inside = [&](const VyrMathPoint& point, bool polygonTest) {
    const VyrMathPoint projected = plane.Project(point);
    if (!anyBox && !box.IsContaining(projected, boxTolerance))
      return false;
    if (!polygonTest)
      return true;
    int result = 0;
    return SUCCEEDED(VyrQelMath::IsInsidePolygon(projected.Data(), normalXyz, polygonTolerance, n,
                                                 polygon.data(), result)) &&
           result == 1;
  };

  std::vector<VyrMathVector> normals;
  for (VyrQelTopFace* object : VyrTyped<VyrQelTopFace>(*_Faces))
  {
    const VyrQelTessFace* tessFace = object ? object->GetTessFace() : nullptr;
    const VyrQelTessNode* nodes = tessFace ? tessFace->GetNodes() : nullptr;
    for (int i = 0; nodes && i < tessFace->GetNumberOfNodes(); ++i)
      if (inside(VyrMathPoint(nodes[i].Position()), strict))
        normals.push_back(nodes[i].Normal());
  }
  if (normals.size() < 2)
  {
    // Too few nodes inside: the triangles' centroids decide.
    for (VyrQelTopFace* object : VyrTyped<VyrQelTopFace>(*_Faces))
    {
      const VyrQelTessFace* tessFace = object ? object->GetTessFace() : nullptr;
      if (!tessFace)
        continue;
      const VyrQelTessTriangle* triangles = tessFace->GetTriangles();
      // A tessellated face without triangles ends the test with 0, whereas a face without any
      // tessellation was simply passed over.
      if (!triangles)
        return 0;
      for (int i = 0; i < tessFace->GetNumberOfTriangles(); ++i)
      {
        const VyrQelTessTriangle& triangle = triangles[i];
        const VyrMathVector centroid =
            (triangle.nodes[0]->Position() + triangle.nodes[1]->Position() + triangle.nodes[2]->Position()) /
            3.0;
        // Centroids always take the polygon test, whatever was chosen for the nodes.
        if (!inside(VyrMathPoint(centroid), true))
          continue;
        double triangleNormal[3];
        triangle.GetNormal(triangleNormal);
        // Parallel compares dot products with 1, so the triangle normal must have unit length
        // before it joins the list.
        VyrQelMath::Normalize(triangleNormal);
        normals.emplace_back(triangleNormal[0], triangleNormal[1], triangleNormal[2]);
      }
    }
  }
  // Fewer than two normals leave nothing to disagree, so the contour counts as plane.
  if (normals.size() < 2)
    return 1;
  return Parallel(normals, tolerance) ? 1 : 0;
}

// A disc needs a single active contour that passes the circularity test, and then a shape factor
// close to 1. Each missing input or failed measure gives 0.
unsigned char VyrQelTopDomain::IsADisc(int strict) const
{
  const VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return 0;
  VyrQelTopDomainContour* contour = HasMonoContourActive();
  if (!contour)
    return 0;
  const unsigned char equivalent = IsFacesEquivalent(0);
  unsigned char plane = equivalent ? IsOnPlane() : 0;
  if (!IsCircularContour(contour, equivalent, plane, kCircularTolerance))
    return 0;
  const VyrQelTessSupport* support = manager->GetTessSupport();
  if (!support)
    return 0;
  unsigned char singleFace = 0;
  if (equivalent)
    singleFace = VyrQelTopLists::Count(_Faces.get()) == 1 ? 1 : 0;
  else
  {
    // When the faces are not equivalent, planarity is judged against the contour's own mean plane.
    // A contour straying too far from it is refused: at a model scale of 100 the limit is 6.
    VyrMathPlane meanPlane;
    double deviation = 0.0;
    if (FAILED(contour->GetMeanPlane(meanPlane, deviation)) ||
        deviation > ModelScale(*support) * kMeanPlaneDeviation)
      return 0;
    plane = IsPlaneContour(contour, meanPlane, kPlaneTolerance);
  }
  const double factor = ComputeDiscShapeFactor(contour, plane, equivalent, singleFace);
  if (factor < 0.0)
    return 0;
  // A plane domain always gets the narrow band. A curved one gets the wide band unless the caller
  // asks for strictness.
  const double tolerance = plane == 1 || strict > 0 ? kStrictDiscTolerance : kLooseDiscTolerance;
  return 1.0 - tolerance < factor && factor < 1.0 + tolerance ? 1 : 0;
}

namespace
{
// The perimeter and area from the geometry, each falling back on the tessellation when negative.
void GeometricMeasures(const VyrQelTopDomain& domain, const VyrQelTopDomainContour& contour,
                       double& perimeter, double& area)
{
  // Perimeter and area fall back separately, so one may come from the geometry and the other from
  // the tessellation.
  perimeter = contour.ComputePerimeter(1);
  if (perimeter < 0.0)
    perimeter = contour.ComputePerimeter(0);
  area = domain.GetAreaFromGeom();
  if (area < 0.0)
    area = domain.GetArea();
}

void TessellationMeasures(const VyrQelTopDomain& domain, const VyrQelTopDomainContour& contour,
                          double& perimeter, double& area)
{
  perimeter = contour.ComputePerimeter(0);
  area = domain.GetArea();
}
}  // namespace

// Picks the shape factor that the contour's own IsCircular then judges. Perimeter and area are
// used only for a single plane face with equivalent faces; all other cases take the factor from
// the contour.
unsigned char VyrQelTopDomain::IsCircularContour(VyrQelTopDomainContour* contour,
                                                 unsigned char facesEquivalent, unsigned char plane,
                                                 double tolerance) const
{
  const int faces = VyrQelTopLists::Count(_Faces.get());
  if (!contour || faces == 0)
    return 0;
  double factor = -1.0;
  if (facesEquivalent == 1 && plane == 1 && faces == 1)
  {
    double perimeter = 0.0;
    double area = 0.0;
    GeometricMeasures(*this, *contour, perimeter, area);
    if (perimeter > 0.0 && area > 0.0)
      factor = ShapeFactor(perimeter, area);
    // The factor is still -1 when either measure was zero or negative, and the contour's own
    // factor then replaces it.
    if (factor < 0.0 || perimeter <= 0.0 || area <= 0.0)
      factor = contour->ComputeCircleShapeFactor();
  }
  else
    factor = contour->ComputeCircleShapeFactor();
  return contour->IsCircular(tolerance, factor);
}

// Off the plane, the factor comes from perimeter and area alone, and a -1 goes back to IsADisc,
// which refuses the disc. On the plane, the contour's factor is the fallback, or the only source
// when the faces are not equivalent.
double VyrQelTopDomain::ComputeDiscShapeFactor(VyrQelTopDomainContour* contour, unsigned char plane,
                                               unsigned char facesEquivalent, unsigned char singleFace) const
{
  if (!contour)
    return -1.0;
  double perimeter = 0.0;
  double area = 0.0;
  if (plane != 1)
  {
    if (facesEquivalent == 1 && singleFace == 1)
      GeometricMeasures(*this, *contour, perimeter, area);
    else
      TessellationMeasures(*this, *contour, perimeter, area);
    return ShapeFactor(perimeter, area);
  }
  if (facesEquivalent != 1)
    return contour->ComputeCircleShapeFactor();
  if (singleFace == 1)
    GeometricMeasures(*this, *contour, perimeter, area);
  else
    TessellationMeasures(*this, *contour, perimeter, area);
  // Both measures must be positive here, which also keeps a zero perimeter out of the division.
  const double factor = perimeter > 0.0 && area > 0.0 ? ShapeFactor(perimeter, area) : -1.0;
  return factor >= 0.0 ? factor : contour->ComputeCircleShapeFactor();
}

unsigned char VyrQelTopDomain::IsLens(double maxWidth, double angle, VyrQelTopVertex*& first,
                                      VyrQelTopVertex*& second) const
{
  // The outputs are cleared first, so both are null when the domain does not have exactly one
  // active contour.
  first = nullptr;
  second = nullptr;
  if (GetNumberOfActiveContour() != 1)
    return 0;
  const VyrQelTopDomainContour* contour = HasMonoContourActive();
  return contour ? contour->IsLens(maxWidth, angle, first, second) : 0;
}

// True only for a domain with a single face whose VyrFace is not an exact topology and has no
// boundary.
unsigned char VyrQelTopDomain::IsPolyhedralClosed()
{
  if (VyrQelTopLists::Count(_Faces.get()) != 1)
    return 0;
  const auto* face = static_cast<const VyrQelTopFace*>(VyrQelTopLists::At(*_Faces, 0));
  const VyrFace* cadFace = face ? face->GetVyrFace() : nullptr;
  if (!cadFace || VyrPvqTopTools::IsAWdnExactTopology(cadFace))
    return 0;
  // The iterator is created for the caller, and the unique_ptr deletes it on return.
  const std::unique_ptr<VyrBoundaryIterator> boundary(cadFace->CreateBoundaryIterator());
  // A first Next that yields nothing means the face has no boundary, so it is closed. Without an
  // iterator the answer is 0.
  return boundary && !boundary->Next() ? 1 : 0;
}
