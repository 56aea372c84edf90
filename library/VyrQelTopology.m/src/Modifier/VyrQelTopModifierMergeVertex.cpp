// Merging vertices through their operator; the OrBetter form merges two vertices through their
// shortest common edge.
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperMergeVertex.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexFacesLocal.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
VyrTrace* Print() { return VyrQelTraceServices::_Print; }

bool InWire(const VyrQelTopVertex* vertex) { return vertex && vertex->HasStatus(VyrQelTopVertexStatus::InWire); }

// Whether one of the edge's uses lies in the domain.
bool HasUseIn(VyrQelTopEdge* edge, VyrQelTopDomain* domain)
{
  for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
    if (use->GetDomain() == domain)
      return true;
  return false;
}

// An edge whose first use's domain is active and, when a domain is given, with a use in it.
bool CountsForMerge(VyrQelTopEdge* edge, VyrQelTopDomain* domain)
{
  // An edge without uses is refused, because it has no first use to give a domain. The activity
  // test looks at the first use's domain alone, while the given domain may be reached through any
  // use around the edge.
  VyrQelTopEdgeUse* first = edge->GetFirstUse();
  VyrQelTopDomain* own = first ? first->GetDomain() : nullptr;
  return own && own->IsActive() && (!domain || HasUseIn(edge, domain));
}
}  // namespace

// Reduces a vertex merge to an edge collapse: it picks the lightest usable edge joining the two
// vertices, or creates one when none qualifies, then collapses it. In the traces the first vertex
// is the mother and the second the father. Refusals tied to one vertex return -5 for the mother
// and -6 for the father; both are negative, so FAILED() catches them.
HRESULT VyrQelTopModifier::MergeVertex(VyrQelTopVertex* first, VyrQelTopVertex* second, std::int16_t mode,
                                       VyrQelTopDomain* domain, VyrQelTopVertex*& merged)
{
  merged = nullptr;
  if (!first || !second)
    return VYR_FAIL("a vertex to merge is missing");
  if (first == second)
  {
    // The vertex is handed back even though the call fails, so a caller has to go by the HRESULT
    // and not by a non-null result.
    merged = first;
    return VYR_FAIL("a vertex cannot be merged with itself");
  }
  const bool external1 = first->HasStatus(VyrQelTopStatus::External);
  const bool external2 = second->HasStatus(VyrQelTopStatus::External);
  // Both vertices must be on the same side here. From this point the two flags are equal, and the
  // later test for activating the edge holds for both vertices or for neither.
  if (external1 != external2)
    return VYR_FAIL("an outer vertex cannot be merged with an inner one");
  if (InWire(first))
  {
    Print()->TraPrint("PAS DE MERGE : mother %u in Wire \n", first->GetTag());
    return -5;
  }
  if (InWire(second))
  {
    Print()->TraPrint("PAS DE MERGE : father %u in Wire \n", second->GetTag());
    return -6;
  }
  // A vertex already merged into another has a hierarchical child; its edges do not count.
  if (first->GetHChild())
  {
    Print()->TraPrint("PAS DE MERGE : mother %u HasChild \n", first->GetTag());
    return -5;
  }
  if (second->GetHChild())
  {
    Print()->TraPrint("PAS DE MERGE : father %u HasChild \n", second->GetTag());
    return -6;
  }
  VyrQelListOfTopologicalObject common;
  const HRESULT listed = first->GetCommonObjects(second, VyrQelTopologicalDimension::Edge, common, 2, nullptr);
  if (FAILED(listed))
    return listed;
  VyrQelTopEdge* support = nullptr;
  if (common.Size() > 0)
  {
    Print()->TraPrint("New Merge Vertices %u et %u : %i CommonEdge(s) \n", first->GetTag(), second->GetTag(),
                      common.Size());
    // This start value is not compared as a weight: while there is no support, the first usable
    // edge is taken whatever its length.
    double lightest = -1.0;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(common))
    {
      // Skipped edges leave the support null. Two vertices can therefore share edges and still go
      // through the creation branch below, when each shared edge is filtered out here.
      if (!edge || !CountsForMerge(edge, domain) || edge->IsInCleanedHole())
        continue;
      const bool free = edge->GetDegree(0) == 1;
      // A free edge, used once, weighs exactly 0.0, which makes the equality test reliable for
      // spotting an earlier one. Two free edges between the same vertices leave no single edge to
      // collapse, so the merge is refused.
      if (free && support && lightest == 0.0)
        return VYR_FAIL("the vertices to merge are joined by two free edges");
      const double weight = free ? 0.0 : edge->GetLengthOnTess();
      // Weights 5.0, 3.0 and then a free edge at 0.0 make the support move twice and end on the
      // free edge. The strict comparison keeps the earlier edge when two lengths are equal.
      if (!support || weight < lightest)
      {
        support = edge;
        lightest = weight;
      }
    }
  }
  const bool created = support == nullptr;
  if (created)
  {
    Print()->TraPrint("New MergeVertex %u %u : create EdgeSupport \n", first->GetTag(), second->GetTag());
    VyrQelListOfTopologicalObject made;
    VyrQelMapOfTopologicalObject madeMap;
    VyrQelTessCurve* curve = nullptr;
    const HRESULT made_ = CreateEdgeBetweenVertices(nullptr, first, second, 0, nullptr, nullptr, nullptr, 1, made,
                                                    madeMap, curve, -1.0, 1);
    // Released before the outcome is tested, so that the success and failure paths both give up
    // the curve reference; only the edge in the list is needed afterwards.
    if (curve)
      curve->Release();
    // Success with an empty list counts as a failure too, since there would be no edge to
    // collapse.
    if (SUCCEEDED(made_) && made.Size() > 0)
    {
      support = static_cast<VyrQelTopEdge*>(made.GetAt(0));
      Print()->TraPrint("Edge Bidon cr\351\351 %u pour le merge de Vt %u et %u\n", support->GetTag(), first->GetTag(),
                        second->GetTag());
    }
    else
    {
      Print()->TraPrint("CreateEdgeOnFace KO %u for merge de Vt %u et %u KO\n",
                        made.Size() > 0 ? made.GetAt(0)->GetTag() : 0U, first->GetTag(), second->GetTag());
      return VYR_FAIL("no edge could be made between the vertices to merge");
    }
  }
  // Outer vertices need their support edge activated before the collapse. A failure stops the
  // merge here, before CollapseEdge is called.
  if (external1 || external2)
  {
    const HRESULT activated = ActivateEdge(support, 0);
    if (FAILED(activated))
    {
      Print()->TraPrint("ActivateEdge KO supportEdgeForMerge (%u) KO\n", support->GetTag());
      return activated;
    }
  }
  int action = 0;
  MakeEdgeCollapsable(support, action);
  // The caller's mode reaches the collapse only when the support edge was created above;
  // collapsing an edge that already joined the vertices uses mode 0.
  const HRESULT collapsed = CollapseEdge(support, merged, created ? mode : 0);
  if (FAILED(collapsed))
  {
    Print()->TraPrint("CollapseEdge KO edge(%u)\n", support ? support->GetTag() : 0U);
    return collapsed;
  }
  return S_OK;
}

// Merges through the operator instead of an edge collapse. The operands must be set before Check,
// and Execute runs only once Check has accepted them. Unlike MergeVertex, this form requires a
// domain.
HRESULT VyrQelTopModifier::MergeVertexGeom(VyrQelTopVertex* first, VyrQelTopVertex* second, std::int16_t mode,
                                           VyrQelTopDomain* domain, VyrQelTopEdgeUse* firstUse,
                                           VyrQelTopEdgeUse* secondUse, VyrQelTopVertex*& merged)
{
  merged = nullptr;
  if (!first || !second || !domain || !_OperMergeVertex)
    return VYR_FAIL("no vertices, domain or merge operator");
  if (!first->GetTopManager())
    return E_UNEXPECTED;
  _OperMergeVertex->SetOperands(first, second, domain, firstUse, secondUse, mode, UndoFlag());
  const HRESULT checked = _OperMergeVertex->Check();
  if (FAILED(checked))
    return checked;
  const HRESULT result = _OperMergeVertex->Execute();
  merged = _OperMergeVertex->GetMergeVertex();
  // A failure code from Check is passed on unchanged, whereas any failure of Execute, or a missing
  // merged vertex, becomes E_FAIL. The vertex is fetched before this test, so the HRESULT decides
  // whether it may be used.
  return FAILED(result) || !merged ? E_FAIL : S_OK;
}

// Chooses between the two merges above. A usable common edge that is short compared with the gap
// between the vertices leads to MergeVertex, which searches the common edges again for the one to
// collapse; otherwise MergeVertexGeom does the work.
HRESULT VyrQelTopModifier::MergeVertexOrBetter(VyrQelTopVertex* first, VyrQelTopVertex* second, std::int16_t mode,
                                               VyrQelTopDomain* domain, VyrQelTopEdgeUse* firstUse,
                                               VyrQelTopEdgeUse* secondUse, VyrQelTopVertex*& merged, std::int16_t)
{
  if (!first || !second)
    return VYR_FAIL("a vertex to merge is missing");
  VyrQelTopManager* manager = first->GetTopManager();
  if (!manager || !manager->GetMeshSpecs())
    return E_UNEXPECTED;
  merged = nullptr;
  if (first == second)
  {
    merged = first;
    return VYR_FAIL("a vertex cannot be merged with itself");
  }
  VyrQelListOfTopologicalObject common;
  const HRESULT listed = first->GetCommonObjects(second, VyrQelTopologicalDimension::Edge, common, 2, nullptr);
  if (FAILED(listed))
    return listed;
  double a[3];
  double b[3];
  first->GetCurrentCoor(a);
  second->GetCurrentCoor(b);
  const double distance = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                    (a[2] - b[2]) * (a[2] - b[2]));
  // This size only decides whether a long common edge is traced; it has no part in choosing the
  // merge.
  const double geometrySize = manager->GetMeshSpecs()->GetMaxSize();
  bool collapse = false;
  bool counted = false;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(common))
  {
    if (!edge || !CountsForMerge(edge, domain))
      continue;
    counted = true;
    const double length = edge->GetLengthOnTess();
    // The length along the tessellation is compared with the straight gap, to turn down edges that
    // make a long detour. With a gap of 1.0, an edge of length 3.9 is collapsed and one of 4.0 is
    // not. One accepted edge is enough, so the search stops.
    if (!edge->IsInCleanedHole() && length < 4.0 * distance)
    {
      collapse = true;
      break;
    }
    // With a gap of 1.0 and a maximum size of 10.0, a length of 12.0 is traced and one of 25.0
    // passes silently. The loop goes on in both cases, as a later edge may still be short enough.
    if (length >= 4.0 * distance && length < 2.0 * geometrySize)
      Print()->TraPrint("Edge commun trop grand :Merge des vertices %u et %u\n", first->GetTag(), second->GetTag());
  }
  // Diagnostic only: nothing here changes the choice of merge. Vertices with no counted edge are
  // expected to share exactly one face, so zero, two or more common faces are traced.
  if (!counted)
  {
    const VyrQelListOfTopologicalObject faces1 = VyrQelTopVertexFacesLocal::FacesOf(first);
    const VyrQelListOfTopologicalObject faces2 = VyrQelTopVertexFacesLocal::FacesOf(second);
    if (faces1.Size() > 0 && faces2.Size() > 0)
    {
      const VyrQelListOfTopologicalObject commonFaces = VyrQelTopVertexFacesLocal::CommonFaces(faces1, faces2);
      if (commonFaces.Size() != 1)
      {
        Print()->TraPrint("Merge des vertices %u et %u\n", first->GetTag(), second->GetTag());
        Print()->TraPrint("Curieux : Pas d'edge commun entre les 2 vertices ");
        Print()->TraPrint("Et %i face(s) communes\n", commonFaces.Size());
      }
    }
  }
  if (collapse)
  {
    // A failed collapse is returned as it is, without trying the geometric merge afterwards. The
    // two edge uses play no part on this path.
    const HRESULT result = MergeVertex(first, second, mode, domain, merged);
    if (FAILED(result))
    {
      Print()->TraPrint("MergeVertexBetter (avec split de domain) KO %d \n", static_cast<int>(result));
      return result;
    }
    Print()->TraPrint("MergeVertexBetter OK \n");
    return S_OK;
  }
  const HRESULT result = MergeVertexGeom(first, second, mode, domain, firstUse, secondUse, merged);
  if (FAILED(result))
  {
    Print()->TraPrint("MergeVertexGeom KO %d \n", static_cast<int>(result));
    return result;
  }
  return S_OK;
}

namespace
{
// A passage of a vertex through a domain contour: the use arriving at it and the one following.
struct Passage
{
  // The null defaults matter: DefineEdgeUseForMergeVertex copies unfilled passages into its output
  // arrays, where null marks an empty slot.
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopEdgeUse* arriving = nullptr;
  VyrQelTopEdgeUse* following = nullptr;
};

// The side of a passage, (n x u) . d, where u joins a point of the arriving edge to a point of the
// following edge near the vertex, n sums the normals of the two uses at the vertex and d runs
// from the father to the mother. E_FAIL when a use or an edge is missing.
HRESULT PassageSide(const Passage& passage, VyrQelTopVertex* vertex, double geometrySize, const double d[3],
                    double& side)
{
  side = 0.0;
  if (!passage.arriving || !passage.following)
  {
    VYR_QEL_LOG_ERROR("\"DefineEdgeUseForMergeVertex ( edgeUse = NULL ) \"", E_FAIL);
    return VYR_FAIL("a passage through the contour lacks an edge use");
  }
  VyrQelTopEdge* arrivingEdge = passage.arriving->GetEdge();
  VyrQelTopEdge* followingEdge = passage.following->GetEdge();
  if (!arrivingEdge || !followingEdge || !arrivingEdge->GetCurveOnSupport() || !followingEdge->GetCurveOnSupport())
  {
    VYR_QEL_LOG_ERROR("\"DefineEdgeUseForMergeVertex ( edge = NULL ) \"", E_FAIL);
    return VYR_FAIL("an edge of a passage through the contour has no curve on the support");
  }
  // Samples the edge one geometry size away from the chosen end, or at its middle when it is no
  // longer than that. With a size of 2.0, an edge of length 10.0 is sampled at 2.0 or 8.0, and one
  // of length 1.5 at 0.75 whichever end is asked for.
  auto pointAt = [geometrySize](VyrQelTopEdge* edge, bool nearStart, double point[3]) {
    const double length = edge->GetLengthOnTess();
    const double abscissa = length <= geometrySize ? 0.5 * length : (nearStart ? geometrySize : length - geometrySize);
    int segment = 0;
    edge->GetCurveOnSupport()->GetCoorOnTess(abscissa, segment, point);
  };
  double p[3];
  double q[3];
  // The two flag tests are opposite because the arriving use ends at the vertex and the following
  // one starts there. A flagged arriving use is sampled near its edge's end, a flagged following
  // use near its edge's start.
  pointAt(arrivingEdge, passage.arriving->IsFlagged(0x1) <= 0, p);
  pointAt(followingEdge, passage.following->IsFlagged(0x1) > 0, q);
  const double u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
  double n1[3] = {0.0, 0.0, 0.0};
  double n2[3] = {0.0, 0.0, 0.0};
  passage.arriving->GetNormalOnTess(vertex, n1, nullptr);
  passage.following->GetNormalOnTess(vertex, n2, nullptr);
  // The sum is not normalised, which is enough because callers look only at the sign of the side.
  const double n[3] = {n1[0] + n2[0], n1[1] + n2[1], n1[2] + n2[2]};
  const double c[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
  // For n = (0,0,2), u = (1,0,0) and d = (0,1,0), the cross product is (0,2,0) and the side is 2.
  // Positive means that d points to the left of the path when n faces the viewer.
  side = c[0] * d[0] + c[1] * d[1] + c[2] * d[2];
  return S_OK;
}
}  // namespace

// Finds where the domain's contours pass through the mother (first) and the father (second).
// Mother passages fill contours 0-1 and uses 0-3, father passages contours 2-3 and uses 4-7, each
// as an arriving and following pair. With countOnly set, only the counts are worked out and the
// uses are left untouched.
HRESULT VyrQelTopModifier::DefineEdgeUseForMergeVertex(VyrQelTopDomain* domain, VyrQelTopEdgeUse* firstUse,
                                                       VyrQelTopEdgeUse* secondUse, std::int16_t countOnly,
                                                       VyrQelTopVertex* first, VyrQelTopVertex* second,
                                                       VyrQelTopEdgeUse* uses[8],
                                                       VyrQelTopDomainContour* contours[4], int& motherCount,
                                                       int& fatherCount)
{
  motherCount = fatherCount = 0;
  for (int i = 0; i < 4; ++i)
    contours[i] = nullptr;
  VyrQelTopManager* manager = GetTopManager();
  if (!_Algorithms || !manager || !manager->GetMeshSpecs())
    return E_UNEXPECTED;
  // Uses supplied by the caller settle the passages, so neither the domain nor the vertices are
  // needed. Only uses 0, 1, 4 and 5 are written; the other entries keep what the caller put there.
  if (firstUse && secondUse)
  {
    if (!countOnly)
    {
      contours[0] = firstUse->GetContour();
      uses[0] = firstUse;
      uses[1] = firstUse->GetNextInContour();
      contours[2] = secondUse->GetContour();
      uses[4] = secondUse;
      uses[5] = secondUse->GetNextInContour();
    }
    motherCount = fatherCount = 1;
    return S_OK;
  }
  if (!domain || !first || !second)
    return VYR_FAIL("a vertex merge in a domain needs the domain and both vertices");
  // Inactive contours are normally skipped. They are accepted when the inactive domain has a
  // single contour whose edges all have degree 1; one missing use or edge, or one edge of another
  // degree, withdraws this.
  bool acceptInactive = false;
  if (!domain->IsActive() && domain->GetNumberOfContour() == 1)
  {
    VyrQelTopDomainContour* only = domain->GetDomainContour(0);
    acceptInactive = only != nullptr;
    for (int i = 0; only && i < only->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = only->GetComponentAt(i);
      if (!use || !use->GetEdge() || use->GetEdge()->GetDegree(0) != 1)
        acceptInactive = false;
    }
  }
  Passage mothers[2];
  Passage fathers[2];
  for (int c = 0; c < domain->GetNumberOfContour(); ++c)
  {
    VyrQelTopDomainContour* contour = domain->GetDomainContour(c);
    if (!contour || (!contour->IsActive() && !acceptInactive))
      continue;
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      if (!use)
        continue;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      use->GetCurrentVertices(start, end);
      // A passage is recorded at the use that ends on the vertex, so the use leaving it does not
      // count the same passage again.
      const Passage passage{contour, use, contour->GetNextComponentAt(i)};
      if (end == second)
      {
        // Counting goes on past the two stored passages, which lets the count-only check below
        // notice a third one.
        if (fatherCount < 2)
          fathers[fatherCount] = passage;
        ++fatherCount;
      }
      else if (end == first)
      {
        if (motherCount < 2)
          mothers[motherCount] = passage;
        ++motherCount;
      }
    }
  }
  if (countOnly)
  {
    if (motherCount >= 3 || fatherCount >= 3)
    {
      Print()->TraPrint("MergeVertex, configuration topologique non traitee NbFather, NbMother=  %i %i \n",
                        fatherCount, motherCount);
      return VYR_FAIL("a vertex to merge passes more than twice through the domain's contours");
    }
    return S_OK;
  }
  const double geometrySize = manager->GetMeshSpecs()->GetMaxSize();
  double m[3];
  double f[3];
  first->GetCurrentCoor(m);
  second->GetCurrentCoor(f);
  const double d[3] = {m[0] - f[0], m[1] - f[1], m[2] - f[2]};
  if (fatherCount == 2)
  {
    double side = 0.0;
    if (FAILED(PassageSide(fathers[0], second, geometrySize, d, side)))
      return VYR_FAIL("the side of the second vertex's passage through the contour cannot be told");
    // d points from the father towards the mother, so a positive side means that the first passage
    // has the mother on its left, and it is kept. A negative side selects the second passage; zero
    // keeps the first.
    if (side < 0.0)
      fathers[0] = fathers[1];
    fatherCount = 1;
  }
  if (motherCount == 2)
  {
    double side = 0.0;
    if (FAILED(PassageSide(mothers[0], first, geometrySize, d, side)))
      return VYR_FAIL("the side of the first vertex's passage through the contour cannot be told");
    // The test is reversed compared with the father's, because seen from the mother the other
    // vertex lies along -d. A negative side therefore keeps the first passage, as does zero.
    if (side > 0.0)
      mothers[0] = mothers[1];
    motherCount = 1;
  }
  // Both stored passages are copied, even after a choice has brought the count down to 1. The
  // second slot may then still hold a passage, so the counts, not the non-null entries, tell how
  // many to use.
  for (int k = 0; k < 2; ++k)
  {
    contours[k] = mothers[k].contour;
    uses[2 * k] = mothers[k].arriving;
    uses[2 * k + 1] = mothers[k].following;
    contours[2 + k] = fathers[k].contour;
    uses[4 + 2 * k] = fathers[k].arriving;
    uses[4 + 2 * k + 1] = fathers[k].following;
  }
  return S_OK;
}
