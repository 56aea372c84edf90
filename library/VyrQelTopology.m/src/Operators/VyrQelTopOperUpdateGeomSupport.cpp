/*
 * Gives the hole faces of the topology a tessellation, then brings vertices and edge curves in
 * line with the changed support. Run hands over to TesselateHoles, which deletes inactive faces,
 * tries TessellateHole on each hole face, retries the failures and removes single-contour faces
 * that fail again. Success is read from the face and not from a return code: it has a tess face or
 * carries SewnOnTessSupport. The record version selects which of these steps apply, so a replayed
 * record follows the rules of its own version.
 */
#include "VyrQelTopOperUpdateGeomSupport.h"

#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrFillDictionary.h"
#include "VyrPvqTopTools.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTimer.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperInactivateInclusions.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <vector>

VYR_DEFINE_EXTENSION(VyrQelTopOperUpdateGeomSupport, VyrQelTopOperator, "VyrQelTopOperator010");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperUpdateGeomSupport);

namespace
{
// Record versions and what they select.
constexpr int kRetryVersion = 1;            // failed holes are tried again
constexpr int kKeepHoleFacesVersion = 2;    // the inactive hole faces stay; empty faces for small holes
constexpr int kExactTopologyVersion = 3;    // one method only on edges of an inexact topology

// The support's fill results.
constexpr int kFilled = 0;
constexpr int kTryAnotherMethod = 1;
constexpr int kClosedBySewing = 2;

constexpr int kHoleFaceFlags =
    Mask(VyrQelTopFaceStatus::CreatedFromHole) | Mask(VyrQelTopFaceStatus::CreatedInHole);

// A hole whose rim is shorter than this many topology sizes, or that fills less than the square of
// one, is small enough to keep with an empty tessellation.
constexpr double kSmallHoleLengthRatio = 4.0;

VyrTrace& Print() { return *VyrQelTraceServices::_Print; }

bool IsHoleFace(const VyrQelTopFace* face) { return (face->GetStatus() & kHoleFaceFlags) != 0; }

// False for a face without a contour as well as for one with several, so a true result also
// guarantees that GetFirstContour is not null.
bool HasSingleContour(const VyrQelTopFace* face)
{
  return face->GetFirstContour() && !face->GetFirstContour()->GetNext();
}

// The CAD edge under a topological edge: its linked cell when that is a curve.
VyrEdge* CadEdgeOf(VyrQelTopEdge* edge)
{
  VyrCell* cell = nullptr;
  VyrQelPath* path = nullptr;
  if (FAILED(edge->GetGeometry(cell, path)) || !cell || cell->GetDimension() != 1)
    return nullptr;
  return static_cast<VyrEdge*>(cell);
}

// The direction of a rim use in the tessellation hole: +1 when the use runs positive, else -1.
short HoleDirection(const VyrQelTopEdgeUse* use)
{
  // A missing use counts as -1, so the caller still gets one orientation for every component.
  return use && use->IsFlagged(VyrQelTopEdgeUseFlag::Positive) ? 1 : -1;
}

// Gives a hole face its tess face, filled from the CAD edges of its rim or, when one of them has
// none, from a point of the rim.
HRESULT TessellateHole(VyrQelTopFace* face, bool emptyFallback, int recordVersion)
{
  if (!face)
    return VYR_FAIL("there is no face to tessellate");
  // A face that already has its tess face is left as it is, so a repeated call does no harm.
  if (face->GetTessFace())
    return S_OK;
  VyrQelTopManager* manager = face->GetTopManager();
  if (!manager)
    return E_UNEXPECTED;
  VyrQelTopFaceContour* contour = face->GetFirstContour();
  if (!contour || contour->GetNext())
    return VYR_FAIL("the hole's face does not have exactly one contour");
  const int count = contour->GetNumberOfComponents();
  for (int i = 0; i < count; ++i)
    if (VyrQelTopEdge* edge = contour->GetEdgeAt(i); edge && edge->GetDegree(0) > 2)
      return VYR_FAIL("an edge of the hole's rim bounds more than two faces");
  VyrQelTessSupport* support = manager->GetTessSupport();
  if (!support || count == 0)
    return VYR_FAIL("the manager has no support, or the rim no edges");

  // Every use's CAD edge and orientation; an edge without one makes the fill start from one of its
  // vertices instead.
  std::vector<VyrEdge*> cadEdges;
  std::vector<short> orientations;
  bool fromPoint = false;
  double point[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    VyrEdge* cadEdge = edge ? CadEdgeOf(edge) : nullptr;
    // Both vectors get an entry for every component, null CAD edges included, because FillHole
    // receives the raw arrays together with count.
    cadEdges.push_back(cadEdge);
    orientations.push_back(HoleDirection(use));
    // Only the first edge that has no CAD edge but does have a vertex supplies the point. Once
    // fromPoint is set, the loop goes on just to complete the two vectors.
    if (cadEdge || fromPoint || !edge)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (VyrQelTopVertex* vertex = end ? end : start)
    {
      vertex->GetCurrentCoor(point);
      fromPoint = true;
    }
  }

  // The loop below numbers the methods from 0, so 2 allows methods 0 and 1. From version 3 on, a
  // single CAD edge of inexact topology lowers this to 1, which leaves method 0 alone.
  int methods = 2;
  if (recordVersion >= kExactTopologyVersion)
    for (VyrEdge* cadEdge : cadEdges)
      if (cadEdge && !VyrPvqTopTools::IsAWdnExactTopology(cadEdge))
        methods = 1;

  const unsigned tag = contour->GetTag();
  VyrQelTopEdge* firstEdge = contour->GetEdgeAt(0);
  VyrQelTessFace* tessFace = nullptr;
  // The pointer must go back to null with the suppression: the code after the loop takes any
  // non-null tessFace as the result and would attach a suppressed one to the face.
  const auto suppressPartial = [&] {
    if (tessFace)
      support->SuppressFace(tessFace);
    tessFace = nullptr;
  };
  const auto createEmpty = [&] {
    Print().TraPrint("Create empty tesselation face for hole:%u\n", tag);
    tessFace = support->CreateEmptyTessFace();
  };
  for (int method = 0; method < methods; ++method)
  {
    // FillZip works from the single rim point and takes no method number; FillHole needs the CAD
    // edge of every component.
    const int result = fromPoint ? support->FillZip(point, tessFace, 0)
                                 : support->FillHole(count, cadEdges.data(), orientations.data(), method, tessFace);
    if (result == kFilled)
    {
      // A fill that succeeds without a tess face counts as sewn on the support. Without this flag
      // the test after the loop would report a failure.
      if (!tessFace)
        face->SetFlag(VyrQelTopFaceStatus::SewnOnTessSupport);
      break;
    }
    Print().TraPrint("FillHole Fail with method %d: rc=%d for hole:%u, edge=%u\n", method, result, tag,
                     firstEdge ? firstEdge->GetTag() : 0u);
    if (result == kClosedBySewing)
    {
      face->SetFlag(VyrQelTopFaceStatus::SewnOnTessSupport);
      break;
    }
    if (result == kTryAnotherMethod)
    {
      suppressPartial();
      // The fill from a point is attempt 0: it gets the empty face only when a single method is
      // allowed, although it is never tried again.
      if (method == methods - 1 && emptyFallback)
        createEmpty();
      // FillZip knows no methods, so another round would only repeat the same call.
      if (fromPoint)
        break;
      continue;
    }
    // Any other result ends the attempts, even if a method is left. The empty face is then created
    // at once when the caller allows it, whereas after kTryAnotherMethod it has to wait for the
    // last method.
    Print().TraPrint("FillHole: Fatal error, don't try other method\n");
    suppressPartial();
    if (emptyFallback)
      createEmpty();
    break;
  }

  if (!tessFace && !face->HasStatus(VyrQelTopFaceStatus::SewnOnTessSupport))
    return VYR_FAIL("the hole's face got no tessellation and is not sewn on the support");
  if (tessFace)
  {
    face->SetTessFace(tessFace);
    // The tess face takes over the activity of its face, so an inactive hole face gets a
    // tessellation that is switched off.
    face->ActivateTessFace(face->IsActive() ? 1 : 0);
  }
  return S_OK;
}

// A contour small enough for an empty tess face.
bool IsSmallHole(VyrQelTopFace* face, double size)
{
  if (!HasSingleContour(face))
    return false;
  VyrQelTopFaceContour* contour = face->GetFirstContour();
  // Either test is enough. With a size of 10, a rim of 39 passes by length (below 40), and a rim
  // of 60 that fills an area of 90 passes by area (below 100).
  return contour->GetLengthOnTess() < kSmallHoleLengthRatio * size || contour->ComputeFilledArea() < size * size;
}

// Takes a hole face that could not be tessellated out of the topology.
void RemoveHoleFace(VyrQelTopManager* manager, VyrQelTopFace* face, int recordVersion)
{
  // The contour is used below without a null test, so the face must have one; TesselateHoles
  // ensures this by calling only for faces with a single contour.
  VyrQelTopFaceContour* contour = face->GetFirstContour();
  if (VyrQelTopDomain* domain = face->GetNumberOfDomain() > 0 ? face->GetIemeDomain(0) : nullptr)
    if (VyrQelTopDomainContour* domainContour = domain->GetDomainContour(0))
    {
      // The contour is taken out of the domain before the domain itself is removed.
      domain->RemoveContour(domainContour, 1, 0);
      manager->RemoveDomain(domain);
    }
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdge* edge = contour->GetEdgeAt(i);
    if (!edge)
      continue;
    for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use;)
    {
      VyrQelTopEdgeUse* next = use->GetNextRadial();
      if (use->GetFace() == face)
      {
        // At most one use is removed for each rim component, and the break leaves the radial walk
        // right away, so the removed use is not touched again.
        edge->RemoveEdgeUse(use);
        break;
      }
      use = next;
    }
    if (recordVersion >= kRetryVersion)
    {
      // The rim edges outlive the hole face. From version 1 on they become constraints, and
      // Unconstraint is cleared along with it so that the two opposite flags do not stand
      // together.
      edge->SetFlag(VyrQelTopStatus::Constraint);
      edge->SetNotFlag(VyrQelTopStatus::Unconstraint);
      edge->SetModified(1);
    }
  }
  // The face goes last, because the loop above still reads its contour and compares uses against
  // it.
  manager->RemoveFace(face);
}

bool HasUseInActiveDomain(const VyrQelTopVertex* vertex)
{
  // One use on one edge is enough; a vertex without edges gives false, a case RelocateVertices
  // handles separately.
  for (int i = 0; i < vertex->GetNumberOfChildren(); ++i)
  {
    VyrQelTopEdge* edge = vertex->GetChildrenAt(i);
    if (!edge)
      continue;
    VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
    if (uses.Next())
      return true;
  }
  return false;
}

// Binds every vertex to the updated support and places again those that the mesh will see.
void RelocateVertices(VyrQelTopManager* manager, VyrQelTessSupport* support)
{
  // All vertices are reset in a loop of their own, so that none is placed while another is still
  // bound to its earlier location.
  for (VyrQelTopVertex* vertex = manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
    vertex->GetPointOnSupport()->ResetLocation(support);
  for (VyrQelTopVertex* vertex = manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    const bool hasEdges = vertex->GetNumberOfChildren() > 0;
    // A vertex is skipped only if it has edges, none of them has a use the iterator returns, and
    // it lacks FromSpecExternal. An isolated vertex is thus always placed.
    if (!HasUseInActiveDomain(vertex) && !vertex->HasStatus(VyrQelTopVertexStatus::FromSpecExternal) && hasEdges)
      continue;
    if (vertex->IsExplicit() || hasEdges)
      vertex->ComputeTessCoor(0.0, 1);
    else
    {
      // Only isolated vertices that are not explicit get here. Their location is reset again after
      // ComputeCoor, since the reset in the first loop came before the new coordinates.
      vertex->ComputeCoor(0.0);
      vertex->GetPointOnSupport()->ResetLocation();
    }
  }
}
}  // namespace

VyrQelTopOperUpdateGeomSupport::VyrQelTopOperUpdateGeomSupport() : VyrQelTopOperator(10)
{
  // A new operator starts with the highest version and so uses all the rules above.
  SetRecordVersions(kExactTopologyVersion, 0);
  Reset();
}

void VyrQelTopOperUpdateGeomSupport::Stream()
{
  StreamOperatorVersion();
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s MaxOp%9u \n", IsA(), GetMaxStreamNumber());
}

HRESULT VyrQelTopOperUpdateGeomSupport::UnStream()
{
  UnStreamOperatorVersion(4);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s MaxOp%9u\n", IsA(), GetMaxStreamNumber());
  return S_OK;
}

HRESULT VyrQelTopOperUpdateGeomSupport::InternalCheck() { return S_OK; }

HRESULT VyrQelTopOperUpdateGeomSupport::Run() { return TesselateHoles(); }

HRESULT VyrQelTopOperUpdateGeomSupport::TesselateHoles()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  // A topology without faces succeeds here, before specifications and support are required.
  if (!manager->GetFirstFace())
    return S_OK;
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  VyrQelTessSupport* support = manager->GetTessSupport();
  if (!specifications || !support)
    return VYR_FAIL("the topology has no mesh specifications or no tessellated support");
  const double size = specifications->GetMaxSize();
  const int version = GetRecordVersion();

  Print().TraPrint("\nBegin holes Tesselation:\n-----------------------\n\n");
  const double start = VyrQelTimer(0);

  // The faces that the load left inactive go first.
  VyrQelListOfTopologicalObject inactive;
  // From version 2 on, inactive hole faces are spared and still get their attempt below; lower
  // versions delete them with the rest. Faces are only collected here, because deleting them
  // during the walk would disturb the chain that GetNext follows.
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
    if (!face->IsActive() && (version < kKeepHoleFacesVersion || !IsHoleFace(face)))
      inactive.Append(face);
  if (FAILED(VyrQelTopOperInactivateInclusions::DeleteFaces(inactive, version > kRetryVersion ? 1 : 0)))
    return VYR_FAIL("the inactive faces could not be deleted");

  int holes = 0;
  int tessellated = 0;
  std::vector<VyrQelTopFace*> failed;
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
  {
    if (!IsHoleFace(face))
      continue;
    ++holes;
    // The first pass never allows an empty face. Every hole thus gets a real fill attempt first,
    // and only the retry may settle for an empty tessellation.
    TessellateHole(face, false, version);
    if (!face->GetTessFace() && !face->HasStatus(VyrQelTopFaceStatus::SewnOnTessSupport))
      failed.push_back(face);
    else
      ++tessellated;
  }

  if (version >= kRetryVersion && !failed.empty())
  {
    Print().TraPrint("\nRetry to tesselate failed Faces:(%d)\n-------------------------------\n",
                     static_cast<int>(failed.size()));
    std::vector<VyrQelTopFace*> still;
    for (VyrQelTopFace* face : failed)
    {
      // The fallback needs version 2 or higher and a small hole; version 1 retries too, but
      // without it.
      const bool fallback = version > kRetryVersion && IsSmallHole(face, size);
      TessellateHole(face, fallback, version);
      if (!face->GetTessFace() && !face->HasStatus(VyrQelTopFaceStatus::SewnOnTessSupport))
      {
        VyrQelTopFaceContour* contour = face->GetFirstContour();
        // A contour tag of 0 in this trace means that the face does not have exactly one contour.
        Print().TraPrint("Face::TesselateHole: Trou %u(Face = %u) impossible to tesselate hole\n",
                         HasSingleContour(face) ? contour->GetTag() : 0u, face->GetTag());
        if (contour)
          contour->Dump();
        still.push_back(face);
      }
      else
        ++tessellated;
    }
    // From here on, failed holds just the faces that failed twice. Each hole face is either in
    // this list or counted in tessellated, never both.
    failed.swap(still);
  }

  int removed = 0;
  // Faces with no contour or with several are not removed: they stay in the topology without a
  // tessellation and still count as failed.
  for (VyrQelTopFace* face : failed)
    if (HasSingleContour(face))
    {
      RemoveHoleFace(manager, face, version);
      ++removed;
    }

  // The support under the topology changed: its grid, the vertices and the edges' curves follow.
  if (support->IsGridActive())
    support->CreateGrid();
  RelocateVertices(manager, support);
  support->UpdateEdges();
  // The edge curves come last, once the vertices are placed and the support has updated its own
  // edges.
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
    edge->UpdateCurveOnSupport();

  Print().TraPrint("\nNumber of Hole(s) Tesselated  : %d/%d \n", tessellated, holes);
  // With 12 holes, 10 filled in the first pass and 1 in the retry, the trace shows 11/12 and 1
  // failed.
  if (tessellated < holes)
    Print().TraPrint("Number Hole Tesselatation failed : %d \n", holes - tessellated);
  if (VyrQelStatsTraces* statistics = VyrQelTraceServices::_Stats; statistics && statistics->IsActive())
  {
    statistics->AddColumnAttrValue("Holes", 1, "Holes To tesselate", holes, "SUM", "", 1, true);
    statistics->AddColumnAttrValue("Holes", 2, "Tesselated hole", tessellated, "SUM", "", 1, true);
    // The list still holds pointers to faces that RemoveHoleFace has taken out, so only its size
    // may be used at this point.
    statistics->AddColumnAttrValue("Holes", 3, "FailedTo tesselate Hole", static_cast<double>(failed.size()),
                                   "SUM", "", 1, true);
  }
  Print().TraPrint("\nEnd Holes tesselation CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  return S_OK;
}
