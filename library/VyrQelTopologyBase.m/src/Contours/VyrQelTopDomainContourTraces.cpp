// The domain contour's vertices, connected contours, curve and traces; the contour's estimate of
// its length and area.
#include "VyrQelTopDomainContour.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cmath>
#include <vector>

namespace
{
// Walks the uses of a contour to estimate its length and area, to collect its vertices and the
// contours that meet there, and to print its state. The connected queries build on the vertex
// walk: it fills a working list, and each vertex is then asked for the contours around it. The
// lists passed in are added to and not cleared, so earlier entries stay in the answer. The dump
// runs the estimate and the contour's check again, so it shows the state at the time of the call.
constexpr short kInternalVerticesFailed = 22;

// The search for a duplicate is made only for lists marked unique; other lists take the object
// each time.
void AppendOnce(VyrQelListOfTopologicalObject& list, const VyrQelTopologicalObject* object)
{
  if (!list.IsUnique() || VyrQelTopLists::Find(&list, object) < 0)
    VyrQelTopLists::Append(list, object);
}
}  // namespace

// Joins the tessellation points of the uses into one closed polygon and sums a fan of triangles
// over it. A unit square gives two triangles with cross products of length 1, so the area is (1 +
// 1) / 2 = 1. With fewer than three distinct points it returns E_FAIL, but length is already set
// by then and area is 0.
HRESULT VyrQelTopContour::EstimateProperties(double& length, double& area) const
{
  length = 0.0;
  area = 0.0;
  std::vector<double> xyz;
  for (int i = 0; i < GetNumberOfComponents(); ++i)
  {
    const VyrQelTopEdgeUse* use = GetComponentAt(i);
    const VyrQelTessCurve* curve = use && use->GetEdge() ? use->GetEdge()->GetCurveOnSupport() : nullptr;
    // A use without a curve adds neither length nor points; the polygon then bridges the gap with
    // a straight side.
    if (!curve)
      continue;
    length += use->GetEdge()->GetLengthOnTess();
    const int n = curve->GetNumberOfPoints();
    const float* coordinates = curve->GetCoordinates();
    for (int k = 0; k < n; ++k)
    {
      // A use that runs against its edge is read backwards, so that the points follow the contour:
      // with n = 4, k = 0 takes point 3.
      const int p = use->IsPositive() ? k : n - 1 - k;
      xyz.insert(xyz.end(), coordinates + 3 * p, coordinates + 3 * p + 3);
    }
  }
  const int total = static_cast<int>(xyz.size() / 3);
  std::vector<double> kept;
  for (int i = 0; i < total; ++i)
  {
    const double* p = &xyz[3 * i];
    // The modulo compares the last point with the first, which closes the polygon. The end of one
    // curve and the start of the next are normally the same point, and one of the two has to go.
    const double* q = &xyz[3 * ((i + 1) % total)];
    const double d = std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) + (q[2] - p[2]) * (q[2] - p[2]));
    // True unless d is too small to change 1.0 in double precision, about 1e-16. Of two coincident
    // neighbours the later one is kept.
    if (d + 1.0 != 1.0)
      kept.insert(kept.end(), p, p + 3);
  }
  const int n = static_cast<int>(kept.size() / 3);
  if (n < 3)
    return E_FAIL;
  // A fan from the first point; triangles turning the other way than the first one count negatively.
  const double* p0 = kept.data();
  double reference[3] = {0.0, 0.0, 0.0};
  double sum = 0.0;
  for (int k = 2; k < n; ++k)
  {
    const double* a = &kept[3 * (k - 1)];
    const double* b = &kept[3 * k];
    const double u[3] = {a[0] - p0[0], a[1] - p0[1], a[2] - p0[2]};
    const double v[3] = {b[0] - p0[0], b[1] - p0[1], b[2] - p0[2]};
    const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    if (k == 2)
      std::copy(c, c + 3, reference);
    // The first triangle counts as positive and sets the reference direction; the dot product
    // tells whether a later one turns the same way. This lets the fan subtract what lies outside a
    // concave contour.
    const double sign = k == 2 || c[0] * reference[0] + c[1] * reference[1] + c[2] * reference[2] > 0.0 ? 1.0 : -1.0;
    sum += sign * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  }
  // The first triangle may turn against the contour as a whole, which leaves the sum negative: a
  // sum of -6 still gives an area of 3.
  area = std::fabs(sum) / 2.0;
  return S_OK;
}

// Takes just the start of each use, since in a closed contour the end of one use is the start of
// the next. With withInternal equal to 1 it adds each start vertex and the internal vertices of
// the edge; with another value it adds only external start vertices. On failure the list keeps
// what was added so far.
short VyrQelTopDomainContour::GetAllVertices(VyrQelListOfTopologicalObject& vertices, unsigned char withInternal) const
{
  if (vertices.Size() == 0)
    vertices.Reserve(4 * GetNumberOfComponents());
  for (int i = 0; i < GetNumberOfComponents(); ++i)
  {
    const VyrQelTopEdgeUse* use = GetComponentAt(i);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    if (use)
      use->GetVertices(start, end);
    if (!start)
      continue;
    if (withInternal == 1)
    {
      AppendOnce(vertices, start);
      if (use->GetEdge() && FAILED(use->GetEdge()->GetInternalVertices(vertices, 1)))
      {
        VyrQelTraceServices::_Print->TraPrint("Pb InternalVertices de edge %u du Contour : %u    ",
                                              use->GetEdge()->GetTag(), GetTag());
        return kInternalVerticesFailed;
      }
    }
    else if (start->IsExternal())
      AppendOnce(vertices, start);
  }
  return 0;
}

// Fills both lists in one pass: the contours found around the vertices, internal ones included,
// and the vertices where they were found.
HRESULT VyrQelTopDomainContour::GetConnectedContours(VyrQelListOfTopologicalObject& contours,
                                                     VyrQelListOfTopologicalObject& vertices) const
{
  const auto all = VyrQelTopLists::Make(true);
  const short code = GetAllVertices(*all, 1);
  if (code)
  {
    VyrQelTraceServices::_Print->TraPrint("Erreur GettAllVertices sur Contour %u  : %i\n", GetTag(), code);
    return E_FAIL;
  }
  for (int i = 0; i < VyrQelTopLists::Count(all.get()); ++i)
  {
    const auto* vertex = static_cast<const VyrQelTopVertex*>(VyrQelTopLists::At(*all, i));
    const VyrQelTopVertex* current = vertex ? vertex->GetCurrentVertex() : nullptr;
    if (!current)
      continue;
    const auto around = VyrQelTopLists::Make(true);
    current->GetConnected(VyrQelTopologicalDimension::DomainContour, *around, 0, 0);
    for (int k = 0; k < VyrQelTopLists::Count(around.get()); ++k)
    {
      // Inside the loop, so a vertex with no contour around it is not listed. The native vertex is
      // stored, although the search went through its current one. A list that is not unique takes
      // the vertex once for each contour found.
      AppendOnce(vertices, vertex);
      VyrQelTopLists::Append(contours, VyrQelTopLists::At(*around, k));
    }
  }
  return S_OK;
}

HRESULT VyrQelTopDomainContour::GetConnected(VyrQelTopologicalDimension dimension,
                                             VyrQelListOfTopologicalObject& objects, int filter, int option) const
{
  // GetConnectedContours fills two lists, and scratch receives the half that was not asked for.
  // The filter and option arguments count only for dimensions passed on to the base class.
  const auto scratch = VyrQelTopLists::Make(true);
  switch (dimension)
  {
  case VyrQelTopologicalDimension::Vertex: return GetConnectedContours(*scratch, objects);
  case VyrQelTopologicalDimension::FaceContour:
  case VyrQelTopologicalDimension::DomainContour: return GetConnectedContours(objects, *scratch);
  default: return VyrQelTopContour::GetConnected(dimension, objects, filter, option);
  }
}

VyrQelTessCurve* VyrQelTopDomainContour::GetTessSupport() const
{
  VyrQelTessCurve* curve = VyrQelTopContour::GetTessSupport();
  // The base class may give no curve, and the null is passed on. A curve that exists is marked
  // closed, because a domain contour comes back to its start.
  if (curve)
    curve->SetClose();
  return curve;
}

void VyrQelTopDomainContour::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin DomainContour dump ***********\n");
  VyrQelTopologicalObject::Dump();
  print.TraPrint("Domain father of contour: %u\n", GetDomain() ? GetDomain()->GetTag() : 0u);
  double length = 0.0;
  double area = 0.0;
  // The result is not tested: length and area are set to 0 at the start of the estimate, so both
  // can be printed even when it fails.
  EstimateProperties(length, area);
  print.TraPrint("Length  : %f \n", length);
  print.TraPrint("Diameter: %f \n", GetCachedDiameterOnTess());
  print.TraPrint("Estimated area: %f \n", area);
  print.TraPrint("EdgeUses of Contour: \n");
  for (int i = 0; i < GetNumberOfComponents(); ++i)
  {
    const VyrQelTopEdgeUse* use = GetComponentAt(i);
    if (!use)
    {
      print.TraPrint("ATTENTION component %d NULL\n", i);
      continue;
    }
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    // Prints the current vertices, whereas GetAllVertices collects the native ones, so the tags
    // can differ between the two.
    use->GetCurrentVertices(start, end);
    const VyrQelTopEdge* edge = use->GetEdge();
    if (!start || !end || !edge)
      continue;
    print.TraPrint("Edge = %u(%c,%s,%s), Vertices = (%u deg:%d, %u deg:%d) length=%f, %s\n", edge->GetTag(),
                   edge->IsExternal() ? 'E' : 'N', edge->IsActive() ? "A" : "NA", use->IsPositive() ? "+" : "-",
                   start->GetTag(), static_cast<int>(start->GetDegree(0)), end->GetTag(),
                   static_cast<int>(end->GetDegree(0)), edge->GetLengthOnTess(), edge->IsA());
  }
  print.TraPrint("Check Contour return code: %i \n", static_cast<int>(Check()));
  print.TraPrint(" ******* End   DomainContour dump ***********\n");
}

void VyrQelTopDomainContour::DumpStatus() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint("\nDomainContour status:\n");
  print.TraPrint(IsActive() ? "Active\n" : "Inactive\n");
  print.TraPrint("\n");
}
