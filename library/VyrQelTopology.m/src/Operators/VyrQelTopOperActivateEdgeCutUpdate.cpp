// The share-out of a domain cut by an activated edge between its two children: the old domain's
// other contours, its faces and its isolated vertices. The side skins that decide it are in
// VyrQelTopOperActivateEdgeSideSkins.cpp.
#include "VyrQelTopOperActivateEdge.h"

#include "VyrMathBox.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopCutShareLocal.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

using namespace VyrQelTopCutShareLocal;

namespace
{
// Multiplied by the largest size of the mesh specifications in Prepare; a largest size of 5 gives
// a tolerance of 0.05.
constexpr double kToleranceOfSize = 0.01;  // of the topology size
// At this step the forbidden vertices are built, a single face can decide in ChildByFaces,
// TestAbscissa keeps off the ends of the edge even when the contours do not touch, and the side
// test is IsPointOutsideNew.
constexpr int kStepSimplification = 30;
// On this pass the nearest child is taken without asking on which side of it the contour lies, so
// that a contour no side test could settle still finds a home.
constexpr int kLastPass = 4;

VyrTrace* Print() { return VyrQelTraceServices::_Print; }
bool Printing() { return VyrQelTopPrint::Get() != nullptr; }

bool IsDomainContour(const VyrQelTopologicalObject* object)
{
  return object && object->GetDimension() == VyrQelTopologicalDimension::DomainContour;
}

// Looks at the first parent alone. A child without parents, or whose first parent is not a domain
// contour, gives null, and every user of firstContour and secondContour tests for that.
VyrQelTopDomainContour* FirstContourOf(const VyrQelTopDomain* domain)
{
  VyrQelTopologicalObject* first = domain->GetNumberOfParents() > 0 ? domain->GetParentAt(0) : nullptr;
  return IsDomainContour(first) ? static_cast<VyrQelTopDomainContour*>(first) : nullptr;
}

// State passed from step to step. The domains, contours and manager are borrowed; the neighbour
// lists are owned through ownedLists, and the skins are deleted by hand in ReleasePairsAndSkins.
struct Work
{
  VyrQelTopManager* manager = nullptr;
  VyrQelTopDomain* old = nullptr;
  VyrQelTopDomain* first = nullptr;
  VyrQelTopDomain* second = nullptr;
  VyrQelTopDomainContour* firstContour = nullptr;
  VyrQelTopDomainContour* secondContour = nullptr;
  double tolerance = 0.0;
  int step = 0;
  // Turns on the candidate filter of OnCandidateSide, and with it the building of the side skins.
  bool closedSupport = false;
  bool planar = false;
  bool tessFacesActivated = false;
  std::string partName;
  // Contours a child has received but whose neighbours have not yet been pulled in. Run and Assign
  // fill the lists, Propagate empties them.
  VyrQelListOfTopologicalObject toPropagate[2];
  VyrQelListOfTopologicalObject forbidden{1};
  // Both maps are keyed by contour and hold bare pointers to lists that ownedLists keeps alive, so
  // they may be read only as long as that vector stands.
  VyrQelMapPtrToPtr neighbours;
  VyrQelMapPtrToPtr vertices;
  std::vector<std::unique_ptr<VyrQelListOfTopologicalObject>> ownedLists;
  VyrQelMapPtrToPtr faceToSkin;
  VyrQelListOfTopologicalObject skins;
  VyrQelListOfTopologicalObject candidates[2];
  // Zero means the child has no candidate filter, which also covers a child without a first
  // contour; an empty candidate list alone does not mean that.
  int candidatesApply[2] = {0, 0};
};

// Moves contour from the old domain into child, with its faces.
void Assign(Work& work, VyrQelTopDomainContour* contour, int child)
{
  VyrQelTopDomain* target = child == 0 ? work.first : work.second;
  // The contour leaves the old domain before the child takes it. Its faces are added to the child
  // but not taken off the old domain here; ShareOutFaces does that at the end. The last line
  // queues the contour so that the next Propagate starts from it.
  work.old->RemoveContour(contour, 0, 0);
  target->AddContour(contour);
  target->AddFaces(FacesOf(contour));
  work.toPropagate[child].Append(contour);
}

int RemainingContours(const VyrQelTopDomain* domain) { return static_cast<int>(ContoursOf(domain).size()); }

// Pass 0: a contour all of whose faces lie in one child goes there.
int ChildByFaces(const Work& work, const VyrQelTopDomainContour* contour)
{
  const VyrQelListOfTopologicalObject faces = FacesOf(contour);
  bool in1 = true;
  bool in2 = true;
  // At this step the first face that lies in exactly one child decides, and faces with a nonzero
  // edge count are passed over. With face A in the first child only and face B in the second only,
  // A gives child 0 here, while the other branch finds neither child holding both and gives no
  // answer.
  if (work.step == kStepSimplification)
  {
    for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
    {
      if (face->GetNumberOfEdgeOnFace(0) != 0)
        continue;
      in1 = work.first->IsIn(face) >= 0;
      in2 = work.second->IsIn(face) >= 0;
      if (in1 != in2)
        break;
    }
  }
  else
    for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
    {
      in1 = in1 && work.first->IsIn(face) >= 0;
      in2 = in2 && work.second->IsIn(face) >= 0;
    }
  // Equal answers decide nothing: the faces fit both children, or neither. A contour without faces
  // also ends here, because both flags start true.
  if (in1 == in2)
    return -1;
  return in1 ? 0 : 1;
}
}  // namespace

namespace
{
constexpr short kCheckWithoutActiveContour = 99;  // of Check: the old domain is active with no active contour
constexpr double kShortEdgeTolerances = 2.0;      // an edge this many tolerances long has no inner test point
constexpr double kNearQuarter = 0.25;             // of a short edge: the test point near the end it is nearer
constexpr double kFarQuarter = 0.75;
}  // namespace

// The steps of CutUpdate, over the state they share: the old domain's contours with their
// neighbours, the side skins on a closed support, then the contours propagated into the children
// and the rest assigned, first by their faces, then by the side of the nearest child contour, and at
// last its isolated vertices and faces.
class VyrQelTopOperActivateEdge::CutShare
{
public:
  // The three domains are stored untested; CutUpdate has already refused null ones.
  CutShare(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopDomain* old, VyrQelTopDomain* first,
           VyrQelTopDomain* second)
      : algorithms_(algorithms)
  {
    work_.old = old;
    work_.first = first;
    work_.second = second;
  }

  // The order matters. The contours are listed before any of them moves, the neighbour maps and
  // forbidden vertices must exist before the first propagation, and the faces are shared out last,
  // since "no child took it" means something only once every contour has been placed.
  short Run()
  {
    if (!Prepare())
      return -1;
    const std::vector<VyrQelTopDomainContour*> all = InvolvedContours();
    if (work_.step == kStepSimplification)
      BuildForbiddenVertices();
    ListConnectedContours(all);
    if (work_.closedSupport)
      FindSideCandidates();
    // The children's own contours are the first seeds, so that whatever hangs together with them
    // is drawn in before any face or distance is looked at.
    if (work_.firstContour)
      work_.toPropagate[0].Append(work_.firstContour);
    if (work_.secondContour)
      work_.toPropagate[1].Append(work_.secondContour);
    DistributeContours();
    ReleasePairsAndSkins();
    PlaceIsolatedVertices();
    ShareOutFaces();
    return Report();
  }

private:
  // Reads everything the later steps need from the old domain and its manager. It returns false
  // before changing anything, so that after a failure the old domain is still active.
  bool Prepare()
  {
    VyrQelTopDomain* old = work_.old;
    work_.manager = old->GetTopManager();
    if (!work_.manager || !work_.manager->GetMeshSpecs())
      return false;
    work_.tolerance = kToleranceOfSize * work_.manager->GetMeshSpecs()->GetMaxSize();
    work_.step = static_cast<int>(work_.manager->GetStep());
    work_.partName =
        VyrQelTraceServices::BuildNLSName(reinterpret_cast<VyrBaseUnknown*>(work_.manager->GetMeshPart()))
            .ConvertToChar();

    // The code is only traced, and the cut goes on whatever it is. The value for an active domain
    // without active contour is not even traced.
    const short original = old->Check();
    if (original != 0 && original != kCheckWithoutActiveContour)
      Print()->TraPrint(" Check Original Domain renvoie %i  ", original);
    // Either condition is enough: a support of dimension 3, or a manager that counts no external
    // contour.
    work_.closedSupport =
        work_.manager->GetSupportDimension() == 3 || work_.manager->GetNumberOfExternalContours() < 1;
    work_.firstContour = FirstContourOf(work_.first);
    work_.secondContour = FirstContourOf(work_.second);
    work_.planar = old->IsOnPlane() != 0;
    // Done last, after Check has seen the domain in its active state and after the early return.
    old->SetNotActive();
    return true;
  }

  // owners and contours run in parallel: the owner at a position is the domain of the contour at
  // that position. With both child contours and two active old ones, owners reads first, second,
  // old, old. Each Append to one list needs its partner in the other.
  void BuildForbiddenVertices()
  {
    VyrQelListOfTopologicalObject owners;
    VyrQelListOfTopologicalObject contours;
    for (VyrQelTopDomainContour* contour : {work_.firstContour, work_.secondContour})
      if (contour)
      {
        contours.Append(contour);
        owners.Append(contour == work_.firstContour ? work_.first : work_.second);
      }
    for (VyrQelTopDomainContour* contour : ContoursOf(work_.old))
      if (contour->IsActive())
      {
        contours.Append(contour);
        owners.Append(work_.old);
      }
    VyrQelTopDomain::BuildForbiddenVerticesList(work_.old, owners, contours, &work_.forbidden);
  }

  // The children's first contours, then the old domain's.
  std::vector<VyrQelTopDomainContour*> InvolvedContours() const
  {
    // The children's contours belong here too, because Propagate starts from them and hands the
    // maps built from this list to the propagation.
    std::vector<VyrQelTopDomainContour*> all;
    for (VyrQelTopDomainContour* contour : {work_.firstContour, work_.secondContour})
      if (contour)
        all.push_back(contour);
    for (VyrQelTopDomainContour* contour : ContoursOf(work_.old))
      all.push_back(contour);
    return all;
  }

  // The neighbour contours and shared vertices of every contour involved.
  void ListConnectedContours(const std::vector<VyrQelTopDomainContour*>& all)
  {
    for (VyrQelTopDomainContour* contour : all)
    {
      auto neighbourList = std::make_unique<VyrQelListOfTopologicalObject>();
      auto vertexList = std::make_unique<VyrQelListOfTopologicalObject>();
      contour->GetConnectedContours(*neighbourList, *vertexList);
      // The maps take the raw addresses before the unique pointers are moved into ownedLists. The
      // move transfers ownership and leaves the lists where they are, so these addresses stay
      // good.
      work_.neighbours.Add(contour, neighbourList.get());
      work_.vertices.Add(contour, vertexList.get());
      work_.ownedLists.push_back(std::move(neighbourList));
      work_.ownedLists.push_back(std::move(vertexList));
    }
  }

  void FindSideCandidates()
  {
    // The skins are built once from the old domain, then each child's contour gets its own
    // candidate list from the same face map. This has to come before the distribution, where
    // OnCandidateSide reads the lists.
    BuildSideSkins(algorithms_, work_.old, work_.faceToSkin, work_.skins);
    if (work_.firstContour)
      GetCandidateContours(work_.old, work_.firstContour, work_.faceToSkin, work_.candidatesApply[0],
                           work_.candidates[0]);
    if (work_.secondContour)
      GetCandidateContours(work_.old, work_.secondContour, work_.faceToSkin, work_.candidatesApply[1],
                           work_.candidates[1]);
  }

  // Passes until no contour is left: propagation from what the children received, then pass 0 by
  // faces, passes 1 to 4 by the nearest child contours (pass 4 without the side test).
  void DistributeContours()
  {
    // The search gets the address of the box map, so the boxes can outlive one search;
    // ReleasePairsAndSkins deletes them after the last.
    pairs_.edgeBoxes = &boxes_;
    ReservedKey contourKey(work_.manager, VyrQelTopologicalDimension::DomainContour);
    int pass = 0;
    // Each turn either moves a contour, which can happen only as often as there are contours, or
    // raises the pass. If nothing can be decided the passes run 0, 1, 2, 3, 4, and the failure of
    // pass 4 ends the loop.
    for (;;)
    {
      Propagate();
      // Counted afresh because propagation moves contours without reporting how many.
      int remaining = RemainingContours(work_.old);
      if (remaining == 0)
        break;
      bool moved = false;
      if (pass == 0)
        moved = AssignByFaces(remaining);
      else if (!AssignByNearest(pass, remaining, moved))
        break;
      // A turn that moved something keeps the pass where it is: still 0 after AssignByFaces, and
      // put back to 0 by AssignByNearest.
      if (!moved)
        ++pass;
      // The pass has just been raised, so the first renewal follows the failure of pass 1 and
      // comes before the search of pass 2.
      if (pass > 1)
        contourKey.Renew();
      // Contours queued by the last assignments need no further propagation, as the old domain has
      // none left to give.
      if (remaining == 0)
        break;
    }
  }

  // The whole queue of the first child is worked off before that of the second. A nonzero code is
  // traced and the next contour is still tried.
  void Propagate()
  {
    VyrQelTopDomain* const children[2] = {work_.first, work_.second};
    const char* const fillTraces[2] = {"Fill Child1 by Contour Propagation %u ier=%i \n",
                                       "Fill Child2 by Contour Propagation %u ier=%i \n"};
    for (int child = 0; child < 2; ++child)
    {
      for (VyrQelTopDomainContour* contour : VyrTyped<VyrQelTopDomainContour>(work_.toPropagate[child]))
      {
        const short filled = children[child]->FillByContourPropagation(
            work_.old, children[1 - child], contour, &work_.forbidden, work_.neighbours, work_.vertices);
        if (filled != 0)
          Print()->TraPrint(fillTraces[child], contour->GetTag(), filled);
      }
      // Each contour serves as a seed once; the stop test of AssignByNearest also counts on the
      // queues being empty when nothing new was assigned.
      work_.toPropagate[child].RemoveAll();
    }
  }

  // One sweep over all contours left. Assign adds faces to a child as it goes, so a contour moved
  // early in the sweep can change the answer for a later one that shares a face with it.
  bool AssignByFaces(int& remaining)
  {
    bool moved = false;
    for (VyrQelTopDomainContour* contour : ContoursOf(work_.old))
    {
      const int child = ChildByFaces(work_, contour);
      if (child < 0)
        continue;
      Assign(work_, contour, child);
      --remaining;
      moved = true;
    }
    return moved;
  }

  // One contour assigned by the nearest pair of uses that decides; false when the passes must stop.
  bool AssignByNearest(int& pass, int& remaining, bool& moved)
  {
    // Pass 1 searches with mode 0, pass 2 with 1, pass 3 with 2, and pass 4 again with 0, this
    // time taking the nearest child without the side test.
    const int mode = pass == 2 ? 1 : pass == 3 ? 2 : 0;
    // Pass 1 hands the count of the previous search on to ComputeClosestPairs; later passes start
    // from zero.
    if (pass >= 2)
      pairs_.count = 0;
    const HRESULT computed = ComputeClosestPairs(work_.old, work_.first, work_.second, mode, pairs_);
    bool assigned = false;
    // Pairs are tried in the sequence given by order, and the first that decides ends the search.
    // A failed computation tries none and counts as an undecided pass.
    for (int i = 0; SUCCEEDED(computed) && i < pairs_.count && !assigned; ++i)
      assigned = AssignByPair(pairs_.order[i], pass);
    if (assigned)
    {
      --remaining;
      moved = true;
      // The child has gained a contour and faces, so propagation and the face test may now settle
      // others; the distances are used again only if they do not.
      pass = 0;
      return true;
    }
    Print()->TraPrint(" !!!!!! Pas pu choisir de newDomain forceGeomTest = %d \n", pass);
    // Returning true without a move lets the caller go on to the next pass. Only an undecided pass
    // 4 with both queues empty stops the distribution.
    return !(pass > 3 && work_.toPropagate[0].Size() == 0 && work_.toPropagate[1].Size() == 0);
  }

  // The old contour of pair at goes to the child whose contour is nearest, or to the other child
  // when the test point lies outside it; false when the pair does not decide.
  bool AssignByPair(int at, int pass)
  {
    VyrQelTopDomain* old = work_.old;
    VyrQelTopEdgeUse* oldUse = pairs_.oldUses[at];
    VyrQelTopEdgeUse* childUse = pairs_.childUses[at];
    const double oldAbscissa = pairs_.oldAbscissas[at];
    double childAbscissa = pairs_.childAbscissas[at];
    const double distance = pairs_.distances[at];
    VyrQelTopDomainContour* contour = oldUse ? oldUse->GetContour() : nullptr;
    VyrQelTopDomainContour* childContour = childUse ? childUse->GetContour() : nullptr;
    // Pairs can be out of date: the old contour may have changed domain since they were computed.
    // Such a pair is dropped, as is one whose child contour is inactive.
    if (!contour || !childContour || contour->GetDomain() != old || !childContour->IsActive())
      return false;
    VyrQelTopDomain* childDomain = childContour->GetDomain();
    if (childDomain != work_.first && childDomain != work_.second)
      return false;
    VyrQelTopEdge* oldEdge = oldUse->GetEdge();
    VyrQelTopEdge* childEdge = childUse->GetEdge();
    if (!oldEdge || !childEdge)
      return false;
    double test = oldAbscissa;
    if (!TestAbscissa(oldEdge, childEdge, oldAbscissa, distance, test, childAbscissa))
      return false;
    if (!GetReferenceFace(contour, work_.first, work_.second) || !oldEdge->GetCurveOnSupport())
      return false;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    oldEdge->GetCurrentVertices(start, end);
    if (!start)
      return false;
    // The point of the edge at the test abscissa, located on the face of the use.
    VyrQel2DPointOnSupport point(*start->GetPointOnSupport());
    // The copied start vertex point only supplies a starting location; its coordinates are
    // replaced by those of the curve at the test abscissa, and the use then places it on the
    // support.
    double onEdge[3];
    int segment = 0;
    oldEdge->GetCurveOnSupport()->GetCoorOnTess(test, segment, onEdge);
    point.SetCoordinates(onEdge);
    if (FAILED(oldEdge->GetPointOnSupportFromUse(&point, oldUse, test)))
      return false;
    // Done once, for the first pair that gets this far. The flag also tells ReleasePairsAndSkins
    // to call ActivateAllTessFace at the end.
    if (!work_.tessFacesActivated)
    {
      old->ActivateTessFaces();
      work_.tessFacesActivated = true;
    }

    int child = childDomain == work_.first ? 0 : 1;
    if (pass != kLastPass)
    {
      const int outside =
          OutsideOf(childDomain, point, childUse, childAbscissa, oldUse, test, contour, oldEdge, distance);
      // Anything but 1 or -1 is no answer, and the next pair is tried. A point outside the nearest
      // child belongs to its sibling: nearest child 1 with outside 1 gives child 0.
      if (std::abs(outside) != 1)
        return false;
      if (outside == 1)
        child = 1 - child;
    }
    // The candidate filter has the last word, over the side test and over the plain nearest choice
    // of the last pass.
    if (work_.closedSupport)
      child = OnCandidateSide(contour, child);
    Assign(work_, contour, child);
    return true;
  }

  // The abscissa of the old edge at which its side is tested, and the child abscissa facing it when
  // the two touch; false when a touching edge is too short to test.
  bool TestAbscissa(VyrQelTopEdge* oldEdge, VyrQelTopEdge* childEdge, double oldAbscissa, double distance,
                    double& test, double& childAbscissa) const
  {
    const double length = oldEdge->GetLengthOnTess();
    const double tol = work_.tolerance;
    // An edge up to two tolerances long is tested at a quarter of its length, near the end the
    // abscissa is nearer. A longer one has the abscissa clamped: tolerance 0.1, length 1 and
    // abscissa 0 give 0.1. The length test also keeps the lower bound of the clamp below the
    // upper, which std::clamp requires.
    if (work_.step == kStepSimplification)
    {
      if (length <= kShortEdgeTolerances * tol)
        test = length - oldAbscissa > oldAbscissa ? kNearQuarter * length : kFarQuarter * length;
      else
        test = std::clamp(oldAbscissa, tol, length - tol);
      return true;
    }
    // Contours that stand apart can be compared at the closest point itself, so test keeps the old
    // abscissa the caller put in it.
    if (!(distance < DBL_EPSILON))
      return true;
    if (2.0 * length <= tol)
      return false;
    // Where the contours touch, the closest point is on both and has no side, so the test moves
    // one tolerance away from an end. With length 1 and tolerance 0.1, abscissa 0 becomes 0.1 and
    // 0.95 becomes 0.9; 0.5 stays.
    if (oldAbscissa < tol)
      test = tol;
    if (length - tol < test || oldAbscissa < tol)
    {
      test = std::min(length - tol, test);
      VyrQelTessCurve* oldCurve = oldEdge->GetCurveOnSupport();
      VyrQelTessCurve* childCurve = childEdge->GetCurveOnSupport();
      // The test point has moved, so the child abscissa must follow it: the moved point is
      // projected onto the child's curve. Without both curves the old child abscissa is kept.
      if (oldCurve && childCurve)
      {
        double xyz[3];
        int segment = 0;
        oldCurve->GetCoorOnTess(test, segment, xyz);
        double closest[3];
        double along = 0.0;
        double gap = 0.0;
        childCurve->ClosestPoint(xyz, closest, along, gap);
        childAbscissa = along;
      }
    }
    return true;
  }

  // Whether the point lies outside the child domain (1), inside (-1), or neither; off a plane the
  // answer is checked by a walk from the child use, and turned round when the two contradict.
  int OutsideOf(VyrQelTopDomain* childDomain, VyrQel2DPointOnSupport& point, VyrQelTopEdgeUse* childUse,
                double childAbscissa, VyrQelTopEdgeUse* oldUse, double test, VyrQelTopDomainContour* contour,
                VyrQelTopEdge* oldEdge, double distance) const
  {
    int outside = work_.step == kStepSimplification
                      ? VyrQelTopologyServices::IsPointOutsideNew(childDomain, &point, childUse, childAbscissa, 0)
                      : VyrQelTopologyServices::IsPointOutside(childDomain, &point, childUse, childAbscissa, 0);
    // On a plane the first answer stands, and without a definite answer there is nothing to check.
    if (work_.planar || std::abs(outside) != 1)
      return outside;
    int inside = 0;
    // The return code is not needed: inside stays 0 when the walk gives no verdict, and the first
    // answer is then kept.
    IsPointInside(childUse, childAbscissa, &point, oldUse, test, inside);
    // The two results have opposite senses, so equal values contradict each other. inside 1 and
    // outside 1 cannot both hold; the walk is believed and outside becomes -1.
    if (std::abs(inside) == 1 && inside == outside)
    {
      Print()->TraPrint(contour->IsActive()
                            ? "VyrQelTopOperActivateEdge::CutUpdate : IsPointInside et IsPointOutside renvoient des "
                              "resultats contradictoires pour la meshpart = %s, inside = %i,  outside = %i pour le "
                              "contour actif =%u (edge =%u) du domaine =%u, dist =%f \n"
                            : "VyrQelTopOperActivateEdge::CutUpdate : IsPointInside et IsPointOutside renvoient des "
                              "resultats contradictoires pour la meshpart = %s inside = %i,  outside = %i pour le "
                              "contour inactif =%u (edge =%u) du domaine =%u, dist =%f \n",
                        work_.partName.c_str(), inside, outside, contour->GetTag(), oldEdge->GetTag(),
                        childDomain->GetTag(), distance);
      outside = -outside;
    }
    else if (std::abs(inside) == 1 && Printing())
      Print()->TraPrint(
          "VyrQelTopOperActivateEdge::CutUpdate : IsPointInside et IsPointOutside renvoient des resultats "
          "identiques pour la meshpart = %s, inside = %i,  outside = %i pour le contour actif =%u (edge =%u) "
          "du domaine =%u, dist =%f \n",
          work_.partName.c_str(), inside, outside, contour->GetTag(), oldEdge->GetTag(), childDomain->GetTag(),
          distance);
    return outside;
  }

  // On a closed support, a contour that is no candidate of the chosen child's side goes to the other.
  int OnCandidateSide(VyrQelTopDomainContour* contour, int child) const
  {
    // The two tests run in sequence. When both filters apply, a contour that is a candidate of
    // neither child ends in the first: from 0 it goes to 1 and back, from 1 it goes to 0.
    if (child == 0 && work_.candidatesApply[0] && !work_.candidates[0].Contains(contour))
    {
      Print()->TraPrint(" Contour=%u not candidate for domain1 =%u \n", contour->GetTag(), work_.first->GetTag());
      child = 1;
    }
    if (child == 1 && work_.candidatesApply[1] && !work_.candidates[1].Contains(contour))
    {
      Print()->TraPrint(" Contour=%u not candidate for domain2 =%u \n", contour->GetTag(), work_.second->GetTag());
      child = 0;
    }
    return child;
  }

  // Must run once, after the last search: the pair arrays and boxes are freed but their pointers
  // are not reset.
  void ReleasePairsAndSkins()
  {
    delete[] pairs_.oldUses;
    delete[] pairs_.oldAbscissas;
    delete[] pairs_.childUses;
    delete[] pairs_.childAbscissas;
    delete[] pairs_.distances;
    delete[] pairs_.order;
    for (int i = 0; i < boxes_.Size(); ++i)
    {
      void* key = nullptr;
      void* box = nullptr;
      if (boxes_.GetElement(i, key, box))
        delete static_cast<VyrMathBox*>(box);
    }
    for (VyrQelTopSkin* skin : VyrTyped<VyrQelTopSkin>(static_cast<VyrQelArrayOfPtr&>(work_.skins)))
      delete skin;
    work_.skins.RemoveAll();
    if (work_.tessFacesActivated)
      work_.manager->ActivateAllTessFace(0, nullptr);
  }

  // Isolated vertices: by the side of each child, or to the child whose boundary leaves them.
  void PlaceIsolatedVertices()
  {
    std::unique_ptr<VyrQelTopBoundaryIterator> boundary{work_.old->CreateTopBoundaryIterator(0)};
    if (!boundary)
      return;
    while (VyrQelTopologicalObject* object = boundary->Next(nullptr, nullptr))
    {
      if (object->GetDimension() != VyrQelTopologicalDimension::Vertex)
        continue;
      auto* vertex = static_cast<VyrQelTopVertex*>(object);
      // A vertex without edges can only be placed by geometry; one that has edges is placed by
      // finding it on a child's boundary.
      if (vertex->GetDegree(0) == 0)
        PlaceFreeVertex(vertex);
      else
        PlaceConnectedVertex(vertex);
    }
  }

  void PlaceFreeVertex(VyrQelTopVertex* vertex)
  {
    double distance = 0.0;
    const short r1 = work_.first->IsOutside(vertex->GetPointOnSupport(), distance, 1);
    const short r2 = work_.second->IsOutside(vertex->GetPointOnSupport(), distance, 1);
    // One clear answer from either child is enough: r1 = 0 with r2 = 1 gives the first child. The
    // first child is tested first, so it also wins when both report -1 or both report 1. Two
    // unclear answers leave the vertex in neither.
    if (r1 == -1 || r2 == 1)
      work_.first->AddIsolatedVertex(vertex);
    else if (r1 == 1 || r2 == -1)
      work_.second->AddIsolatedVertex(vertex);
    else
      Print()->TraPrint("Vert %u No Longer Isolated\n", vertex->GetTag());
  }

  void PlaceConnectedVertex(VyrQelTopVertex* vertex)
  {
    bool placed = false;
    for (VyrQelTopDomain* child : {work_.first, work_.second})
    {
      std::unique_ptr<VyrQelTopBoundaryIterator> around{child->CreateTopBoundaryIterator(1)};
      short orientation = 1;
      while (!placed && around)
      {
        VyrQelTopologicalObject* met = around->Next(&orientation, nullptr);
        if (!met)
          break;
        if (met->GetDimension() != VyrQelTopologicalDimension::Edge)
          continue;
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        static_cast<VyrQelTopEdge*>(met)->GetCurrentVertices(start, end);
        // Compares the vertex from which the boundary walk enters the edge. An edge from A to B
        // met with orientation -1 is entered at B, so only B matches there.
        if ((orientation == 1 ? start : end) != vertex)
          continue;
        child->AddIsolatedVertex(vertex);
        Print()->TraPrint("VyrQelTopOperActivateEdge::CutUpdate: Repositionnement du vertex isol\xe9 connect\xe9 = %u "
                          "dans domain = %u \n",
                          vertex->GetTag(), child->GetTag());
        placed = true;
      }
      // The first child has precedence; the second is walked only if the vertex was not found on
      // the first.
      if (placed)
        break;
    }
  }

  // Faces: a face that no child took is cut by the new edge and belongs to both.
  void ShareOutFaces()
  {
    VyrQelTopDomain* old = work_.old;
    while (old->GetNumberOfFaces(1) > 0)
    {
      // Index 0 is read each time because the face is removed at the end of the turn, so the loop
      // empties the old domain.
      VyrQelTopFace* face = old->GetIemeFace(0);
      if (!face)
        break;
      if (work_.first->IsIn(face) < 0 && work_.second->IsIn(face) < 0)
      {
        work_.first->AddFace(face);
        work_.second->AddFace(face);
      }
      old->RemoveFace(face);
    }
  }

  // Only the second child's check code or the code for undistributed contours reaches the caller;
  // the codes of the old domain and of the first child are traced. Leftover contours take
  // precedence over the check code.
  short Report() const
  {
    VyrQelTopDomain* old = work_.old;
    if (const short code = old->Check())
      Print()->TraPrint("\n Check this %u renvoie %i\n", old->GetTag(), code);
    if (const short code = old->CheckContours())
      Print()->TraPrint("\n CheckContours this %u renvoie %i\n", old->GetTag(), code);
    if (const short code = work_.first->Check())
      Print()->TraPrint("\n Check Child1 %u renvoie %i\n", work_.first->GetTag(), code);
    const short result = work_.second->Check();
    if (result)
      Print()->TraPrint("\n Check Child2 %u renvoie %i\n", work_.second->GetTag(), result);
    const int left = RemainingContours(old);
    if (left > 0)
    {
      Print()->TraPrint(" reste %i contours non repartis pour domain %u!!! \n", left, old->GetTag());
      return kUndistributedContours;
    }
    return result;
  }

  VyrQelTopManagerAlgorithms* const algorithms_;
  Work work_;
  ClosestPairs pairs_;
  VyrQelMapPtrToPtr boxes_;  // the bounding box of each edge of the pairs' contours
};

// Gives -1 both for a null argument and for a failed Prepare. All working state lives in the local
// CutShare and ends with the call.
short VyrQelTopOperActivateEdge::CutUpdate(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopDomain* old,
                                           VyrQelTopDomain* first, VyrQelTopDomain* second)
{
  if (!algorithms || !old || !first || !second)
    return -1;
  CutShare share(algorithms, old, first, second);
  return share.Run();
}
