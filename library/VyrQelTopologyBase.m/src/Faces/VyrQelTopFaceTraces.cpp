// The traces of faces, face contours and domains, and the domain's box.
#include "VyrBody.h"
#include "VyrFace.h"
#include "VyrMathBox.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopDomainUse.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFaceUse.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopOutsideLinks.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrSurface.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

namespace
{
// A null object gives 'I' as well, so the letter alone does not tell a missing object from an
// inactive one; the tag printed beside it is 0 when a face is missing.
char ActiveLetter(const VyrQelTopologicalObject* object) { return object && object->IsActive() ? 'A' : 'I'; }
}  // namespace

// Prints two lengths for the same contour, one summed here from the tessellated edge lengths and
// one from EstimateProperties, so that they can be compared in the trace.
void VyrQelTopFaceContour::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin FaceContour dump ***********\n");
  VyrQelTopologicalObject::Dump();
  print.TraPrint("Native edges of face contour: %d\n", GetNumberOfComponents());
  double perimeter = 0.0;
  for (int i = 0; i < GetNumberOfComponents(); ++i)
  {
    const VyrQelTopEdgeUse* use = GetComponentAt(i);
    const VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    // Entries without a use or an edge are left out of the perimeter but still counted in the
    // header line. The printed index is the position in the contour, so a gap in the numbers shows
    // where such an entry sits.
    if (!edge)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    use->GetCurrentVertices(start, end);
    const double length = edge->GetLengthOnTess();
    perimeter += length;
    print.TraPrint(" Edg[%3d]= %6u, Vertices= (%6u, %6u), lenght= %f, \n", i, edge->GetTag(),
                   start ? start->GetTag() : 0u, end ? end->GetTag() : 0u, length);
  }
  print.TraPrint("Geometrical information:\n");
  print.TraPrint("Perimiter Length=%f\n", perimeter);
  double length = 0.0;
  double area = 0.0;
  EstimateProperties(length, area);
  print.TraPrint(">>>>>>EstimateProperties: len=%f, area: %f \n", length, area);
  const VyrQelTopFace* face = GetFace();
  // The qualified call picks the base class link, which is all that is needed here because only
  // the tag of the next contour is read.
  const auto* next = static_cast<const VyrQelTopologicalObject*>(VyrQelTopologicalObject::GetNext());
  print.TraPrint(" Face %u (TessFace=%p), nextContour= %u \n ", face ? face->GetTag() : 0u,
                 face ? static_cast<const void*>(face->GetTessFace()) : nullptr, next ? next->GetTag() : 0u);
  if (face)
  {
    if (face->HasStatus(VyrQelTopFaceStatus::Collapsed))
      print.TraPrint("Face collapsed, \n");
    if (face->HasStatus(VyrQelTopFaceStatus::ToSewOnTessSupport))
      print.TraPrint("Face identified to sew on TessSupport\n");
    if (face->HasStatus(VyrQelTopFaceStatus::SewnOnTessSupport))
      print.TraPrint("Face already sew on TessSupport \n");
  }
  // Arguments of a printf-style call are not converted to match the format, so the code is cast to
  // the int that %i reads.
  print.TraPrint("\nCheck Generic Contour return code: %i \n", static_cast<int>(Check()));
  print.TraPrint(" ******* End   FaceContour dump ***********\n");
}

void VyrQelTopFaceContour::DumpStatus() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint("\nFaceContour status:\n");
  print.TraPrint(IsActive() ? "Active, \n" : "InActive, \n");
  if (HasStatus(VyrQelTopFaceContourStatus::InternalContour))
    print.TraPrint("InternalContour,\n");
  if (IsInternalHole())
    print.TraPrint("HoleContour,\n");
  if (HasStatus(VyrQelTopFaceContourStatus::EdgeAR))
    print.TraPrint("EdgeAR\n");
  print.TraPrint(HasStatus(VyrQelTopFaceContourStatus::HoleCleaned) ? "Hole Cleaned\n" : "Hole not Cleaned\n");
  // Only tests whether there is a result; the properties themselves are not printed.
  print.TraPrint(Get2DHoleProperties() ? "Hole shape computed\n" : "Hole shape not computed\n");
}

void VyrQelTopFace::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin TopFace dump ***********\n");
  VyrQelTopologicalObject::Dump();
  // The area comes from the geometry when there is a CAD face and from GetArea otherwise. Both
  // lines carry the same label, so the VyrFace line before it tells which source was used.
  if (const VyrFace* cadFace = GetVyrFace())
  {
    const VyrBody* body = cadFace->GetBody();
    print.TraPrint("VyrFace %u VyrBody %u \n", cadFace->GetTag(), body ? body->GetTag() : 0u);
    print.TraPrint("Estimated area : %f\n", GetAreaFromGeom());
  }
  else
    print.TraPrint("Estimated area : %f\n", GetArea());
  for (const VyrQelTopFaceUse* use : {_FirstUse, _SecondUse})
    if (use)
      use->Dump();
  // _Domains is dereferenced without a test, so the array must exist even for a face that has no
  // domain.
  print.TraPrint("Number of domains (real/allocated) of face : %i/%i \n", GetNumberOfDomain(), _Domains->Size());
  print.TraPrint("\nDomains seen by the face: %d\n", GetNumberOfDomain());
  for (int i = 0; i < GetNumberOfDomain(); ++i)
  {
    const VyrQelTopologicalObject* domain = VyrQelTopLists::At(*_Domains, i);
    // An empty slot is printed rather than skipped, which keeps the list as long as the count
    // announced above it.
    if (domain)
      print.TraPrint(domain->IsActive() ? " Dom=%u(A), " : " Dom=%u(I), ", domain->GetTag());
    else
      print.TraPrint(" Dom NULL = 0(Undef),");
  }
  print.TraPrint("\nNumber of face edges(%d active) \n", GetNumberOfEdgeOnFace(1));
  // The contours form a chain starting at _FirstContour, and a null link ends the walk. The cast
  // relies on that chain holding nothing but face contours.
  for (const VyrQelTopFaceContour* contour = _FirstContour; contour;
       contour = static_cast<const VyrQelTopFaceContour*>(contour->VyrQelTopologicalObject::GetNext()))
  {
    print.TraPrint(" FacCont=%u (%c)\n ", contour->GetTag(), ActiveLetter(contour));
    // The component count is tested before entry 0 is read. Only this first edge is shown, and
    // only for contours that are an EdgeAR.
    if (contour->IsAnEdgeAR() && contour->GetNumberOfComponents() > 0)
      if (const VyrQelTopEdge* edge = contour->GetEdgeAt(0))
      {
        print.TraPrint(edge->IsActive() ? " Ed=%u(A," : " Ed=%u(I,", edge->GetTag());
        print.TraPrint(edge->IsExternal() ? "Ext), " : "Int), ");
      }
  }
  print.TraPrint(" \nCheck Face return code:%d \n", static_cast<int>(Check()));
  short orientation = 0;
  // Zero is printed as positive, since only values below zero count as negative.
  if (SUCCEEDED(GetTopFaceOrientation(orientation)))
    print.TraPrint(orientation < 0 ? " Negative orientation\n" : " Positive orientation\n");
  else
    print.TraPrint(" Failed to get TopFace orientation\n");
  print.TraPrint(" ******* End   TopFace dump ***********\n\n");
}

void VyrQelTopFace::DumpStatus() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint("\nFace status:\n");
  print.TraPrint(IsActive() ? "Active, \n" : "Not active, \n");
  if (HasStatus(VyrQelTopFaceStatus::CreatedFromHole))
    print.TraPrint("Created From Hole,\n");
  if (HasStatus(VyrQelTopFaceStatus::Collapsed))
    print.TraPrint("Collapsed, \n");
  print.TraPrint("Number of connex component: %d\n", static_cast<int>(_ConnexComponent));
  if (HasStatus(VyrQelTopFaceStatus::ToSewOnTessSupport))
    print.TraPrint("Face identified to sew on TessSupport\n");
  if (HasStatus(VyrQelTopFaceStatus::SewnOnTessSupport))
    print.TraPrint("Face already sew on TessSupport \n");
  if (!_TessFace)
    print.TraPrint("Without tessFace \n");
  else
    print.TraPrint(_TessFace->IsActive() ? "With active tessFace\n" : "With inactive tessFace\n");
  if (const VyrFace* cadFace = GetVyrFace())
  {
    print.TraPrint("With VyrFace\n");
    const VyrSurface* surface = cadFace->GetSurface();
    print.TraPrint("Face on  surface :%s\n", surface ? surface->GetTypeName() : "");
    // A CAD face without a surface is also reported as not on a plane, because the pointer is
    // tested before IsPlane is called.
    print.TraPrint(surface && surface->IsPlane() ? "Face on plane surface\n" : "Face not on plane surface\n");
  }
  else
    print.TraPrint("Without VyrFace\n");
  // The tessellation is asked independently of the CAD surface, so the two answers can differ, and
  // this one is also given when there is no CAD face.
  if (_TessFace)
    print.TraPrint(_TessFace->IsPlane(0.01) ? "Face on plane tessFace\n" : "Face not on plane tessface\n");
  double minRadius = 0.0;
  double maxRadius = 0.0;
  // Nothing is printed when ComputeRadii fails, as it does without a CAD face. Both values
  // describe the smaller radius at each node. A non-exact face without contours prints 1e+10
  // twice, and an exact plane prints DBL_MAX, about 1.79769e+308.
  if (SUCCEEDED(ComputeRadii(minRadius, maxRadius, nullptr)))
    print.TraPrint("MinMinRadius = %g\nMaxMinRadius=%g\n", minRadius, maxRadius);
}

// The box is not reset here, so the caller decides what it holds at the start. Without contours it
// stays untouched and the result is S_OK. The unnamed argument is ignored, and the contours are
// asked with 0.0.
HRESULT VyrQelTopDomain::Get3DBoundingBox(VyrMathBox& box, double) const
{
  HRESULT last = S_OK;
  for (int i = 0; i < GetNumberOfParents(); ++i)
    if (const VyrQelTopDomainContour* contour = GetDomainContour(i))
    {
      VyrMathBox contourBox;
      last = contour->Get3DBoundingBox(contourBox, 0.0);
      // Stops at the first failure; the box then already includes the contours handled before it.
      if (FAILED(last))
        return last;
      box.AddInside(contourBox);
    }
  return last;
}

void VyrQelTopDomain::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin Domain dump ***********\n");
  VyrQelTopologicalObject::Dump();
  print.TraPrint("Number of contours: %d\n", GetNumberOfContour());
  // Contours and isolated vertices are both looked up by parent index, so the loop must run over
  // all parents. If a vertex sits at index 1 between two contours, stopping at the contour count
  // of 2 would miss the one at index 2.
  for (int i = 0; i < GetNumberOfParents(); ++i)
    if (const VyrQelTopDomainContour* contour = GetDomainContour(i))
      print.TraPrint(" Contour %u (%c)\n", contour->GetTag(), ActiveLetter(contour));
  print.TraPrint("Number of faces: %d\n", GetNumberOfFaces(1));
  // The count and the loop pass the same argument to GetNumberOfFaces, so the lines printed match
  // the number announced.
  for (int i = 0; i < GetNumberOfFaces(1); ++i)
  {
    const VyrQelTopFace* face = GetIemeFace(i);
    const VyrQelTessFace* tessFace = face ? face->GetTessFace() : nullptr;
    // A missing tess face gets its own '?', unlike a missing face, which ActiveLetter shows as
    // 'I'.
    print.TraPrint(" Face %u (%c, tessFace %c)\n", face ? face->GetTag() : 0u, ActiveLetter(face),
                   !tessFace ? '?' : (tessFace->IsActive() ? 'A' : 'I'));
  }
  // The distinct tess faces of the active faces, and how many of them the support holds active.
  VyrQelArrayOfPtr tessFaces(0, 1);
  GetTessFaces(tessFaces);
  int activeTessFaces = 0;
  for (const VyrQelTessFace* entry : VyrTyped<const VyrQelTessFace>(tessFaces))
    activeTessFaces += entry->IsActive() ? 1 : 0;
  print.TraPrint("Number of active tessFaces: %d/%d\n", activeTessFaces, tessFaces.Size());
  print.TraPrint(IsOnPlane() ? "Domain on plane\n" : "Domain not on plane\n");
  print.TraPrint("Area of faces: %f, estimated area: %f\n", GetArea(), EstimateArea());
  print.TraPrint(IsADisc(1) ? "Domain is a disc\n" : "Domain is not a disc\n");
  for (const VyrQelTopDomainUse* use : {_FirstUse, _SecondUse})
    if (use)
      use->Dump();
  print.TraPrint("Number of isolated vertices: %d\n", ContainsIsolatedVertices(1));
  // Same walk over the parents as for the contours, this time keeping the entries that are
  // isolated vertices.
  for (int i = 0; i < GetNumberOfParents(); ++i)
    if (const VyrQelTopVertex* vertex = GetIsolatedVertex(i))
      print.TraPrint(" Vertex %u (%c) degree %d\n", vertex->GetTag(), ActiveLetter(vertex),
                     static_cast<int>(vertex->GetDegree(0)));
  print.TraPrint("Check : %d\n", static_cast<int>(Check()));
  print.TraPrint("CheckValidity : %d\n", CheckValidity(1));
  print.TraPrint(" ******* End   Domain dump ***********\n");
}

void VyrQelTopDomain::DumpStatus() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint("\nDomain status:\n");
  print.TraPrint(IsActive() ? "Active, " : "Inactive, ");
  if (HasStatus(VyrQelTopDomainStatus::Visualized))
    print.TraPrint("visualized, ");
  if (IsFrozen())
    print.TraPrint("Frozen, ");
  if (HasStatus(VyrQelTopStatus::PermanentlyLocked))
    print.TraPrint("Permanent Locked, ");
  print.TraPrint("\n");
  // Without a manager the partition is not queried, and the trace ends after the status line,
  // which is already closed by its newline.
  if (!GetTopManager())
    return;
  VyrIQelStPartition* partition = GetStudioPartition();
  // A null partition is sorted out first, so MeshState is not called on it. Only state 1 reads as
  // empty; any other value is reported as meshed.
  print.TraPrint(!partition ? "Without partition\n"
                            : (VyrQelTopOutside::MeshState(partition) == 1 ? "With partition empty\n"
                                                                           : "With partition meshed\n"));
}
