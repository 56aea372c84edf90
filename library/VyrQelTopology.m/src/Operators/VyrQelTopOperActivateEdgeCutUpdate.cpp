// The share-out of a domain cut by an activated edge between its two children: the old domain's
// other contours, its faces and its isolated vertices.
#include "VyrQelTopOperActivateEdge.h"

#include "VyrMathBox.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelSort.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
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

namespace
{
constexpr double kToleranceOfSize = 0.01;  // of the topology size
constexpr int kStepSimplification = 30;
constexpr int kLastPass = 4;
constexpr int kFaceInHole = 0x20000;          // faces: internal hole, left out of the side skins
constexpr int kContourEdgeAR = 0x400000;      // face contours: the internal-edge contour
constexpr int kFaceCollapsed = 0x1000;
constexpr int kSkinBoundaryUpToDate = 0x1;

VyrTrace* Print() { return VyrQelTraceServices::_Print; }
bool Printing() { return VyrQelTopPrint::Get() != nullptr; }

bool IsDomainContour(const VyrQelTopologicalObject* object)
{
  return object && object->GetDimension() == VyrQelTopologicalDimension::DomainContour;
}

void AppendOnce(VyrQelListOfTopologicalObject& list, VyrQelTopologicalObject* object)
{
  if (object && !list.Contains(object))
    list.Append(object);
}

VyrQelTopDomainContour* FirstContourOf(const VyrQelTopDomain* domain)
{
  VyrQelTopologicalObject* first = domain->GetNumberOfParents() > 0 ? domain->GetParentAt(0) : nullptr;
  return IsDomainContour(first) ? static_cast<VyrQelTopDomainContour*>(first) : nullptr;
}

// The domain contours of a domain, in parent order.
std::vector<VyrQelTopDomainContour*> ContoursOf(const VyrQelTopDomain* domain)
{
  std::vector<VyrQelTopDomainContour*> contours;
  for (int i = 0; i < domain->GetNumberOfParents(); ++i)
    if (VyrQelTopDomainContour* contour = domain->GetDomainContour(i))
      contours.push_back(contour);
  return contours;
}

VyrQelListOfTopologicalObject FacesOf(const VyrQelTopologicalObject* object)
{
  VyrQelListOfTopologicalObject faces(1);
  object->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 1);
  return faces;
}

// The edges of every face contour of a face.
template <class Visit>
void ForEachFaceContourEdge(const VyrQelTopFace* face, Visit visit)
{
  for (VyrQelTopologicalObject* object = face->GetFirstContour(); object; object = object->GetNext())
  {
    auto* contour = static_cast<VyrQelTopContour*>(object);
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
      if (VyrQelTopEdge* edge = contour->GetEdgeAt(i))
        visit(edge);
  }
}

// A reserved marking key, released on every way out.
class ReservedKey
{
public:
  ReservedKey(VyrQelTopManager* manager, VyrQelTopologicalDimension dimension)
      : _Manager(manager), _Dimension(dimension), _Key(manager->SetKeyReserved(dimension))
  {
  }
  ~ReservedKey() { Release(); }
  ReservedKey(const ReservedKey&) = delete;
  ReservedKey& operator=(const ReservedKey&) = delete;
  void Release()
  {
    if (_Key)
      _Manager->SetKeyReleased(_Dimension);
    _Key = 0;
  }
  void Renew()
  {
    Release();
    _Key = _Manager->SetKeyReserved(_Dimension);
  }
  unsigned Key() const { return _Key; }

private:
  VyrQelTopManager* _Manager;
  VyrQelTopologicalDimension _Dimension;
  unsigned _Key;
};

// Grows a skin from a frontier of edges across the faces of the domain, never crossing marked
// edges. accept decides, for a newly reached face of the domain, whether it joins.
template <class Accept>
void GrowAcrossFaces(const VyrQelHashPTab& domainFaces, int iterations, unsigned edgeKey, unsigned faceKey,
                     VyrQelListOfTopologicalObject& frontier, Accept accept)
{
  for (int iteration = 0; iteration < iterations && frontier.Size() > 0; ++iteration)
  {
    VyrQelListOfTopologicalObject reached(1);
    for (VyrQelTopologicalObject* object : frontier)
    {
      if (object->HasCurrentKey(edgeKey))
        continue;
      object->SetCurrentKey(edgeKey);
      object->GetConnected(VyrQelTopologicalDimension::Face, reached, 0, 1);
    }
    frontier.RemoveAll();
    for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(reached))
    {
      if (!domainFaces.IsIn(face) || face->HasCurrentKey(faceKey))
        continue;
      face->SetCurrentKey(faceKey);
      if (!accept(face))
        continue;
      ForEachFaceContourEdge(face, [&](VyrQelTopEdge* edge) {
        if (!edge->HasCurrentKey(edgeKey))
          AppendOnce(frontier, edge);
      });
    }
  }
}

VyrQelHashPTab FaceSet(const VyrQelTopDomain* domain)
{
  VyrQelHashPTab set(domain->GetNumberOfFaces(1) + 1, 8);
  for (VyrQelTopologicalObject* face : domain->GetFaces())
    set.Insert(face);
  return set;
}

// The face that the use of a component bounds at half of the component's length.
VyrQelTopFace* FaceAtMiddle(const VyrQelTopEdgeUse* use, const VyrQelTopEdge* component)
{
  VyrQelTopEdgeUse* local = nullptr;
  double localAbscissa = 0.0;
  return use->GetFace(0.5 * component->GetLengthOnTess(), local, localAbscissa);
}

// The use of component under use: use itself for a one-component edge, else the use of the
// component whose parent use is use.
VyrQelTopEdgeUse* UseOfComponent(VyrQelTopEdgeUse* use, VyrQelTopEdge* component, bool single)
{
  if (single)
    return use;
  for (VyrQelTopEdgeUse* candidate = component->GetFirstUse(); candidate; candidate = candidate->GetNextRadial())
    if (candidate->GetParentAt(0) == use)
      return candidate;
  return nullptr;
}

// The skin that map gives to face, or null.
VyrQelTopSkin* SkinOf(VyrQelMapPtrToPtr& faceToSkin, const VyrQelTopFace* face)
{
  void* skin = nullptr;
  faceToSkin.Lookup(const_cast<VyrQelTopFace*>(face), skin);
  return static_cast<VyrQelTopSkin*>(skin);
}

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
  bool closedSupport = false;
  bool planar = false;
  bool tessFacesActivated = false;
  std::string partName;
  VyrQelListOfTopologicalObject toPropagate[2];
  VyrQelListOfTopologicalObject forbidden{1};
  VyrQelMapPtrToPtr neighbours;
  VyrQelMapPtrToPtr vertices;
  std::vector<std::unique_ptr<VyrQelListOfTopologicalObject>> ownedLists;
  VyrQelMapPtrToPtr faceToSkin;
  VyrQelListOfTopologicalObject skins;
  VyrQelListOfTopologicalObject candidates[2];
  int candidatesApply[2] = {0, 0};
};

// Moves contour from the old domain into child, with its faces.
void Assign(Work& work, VyrQelTopDomainContour* contour, int child)
{
  VyrQelTopDomain* target = child == 0 ? work.first : work.second;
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
  CutShare(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopDomain* old, VyrQelTopDomain* first,
           VyrQelTopDomain* second)
      : algorithms_(algorithms)
  {
    work_.old = old;
    work_.first = first;
    work_.second = second;
  }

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

    const short original = old->Check();
    if (original != 0 && original != kCheckWithoutActiveContour)
      Print()->TraPrint(" Check Original Domain renvoie %i  ", original);
    work_.closedSupport =
        work_.manager->GetSupportDimension() == 3 || work_.manager->GetNumberOfExternalContours() < 1;
    work_.firstContour = FirstContourOf(work_.first);
    work_.secondContour = FirstContourOf(work_.second);
    work_.planar = old->IsOnPlane() != 0;
    old->SetNotActive();
    return true;
  }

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
      work_.neighbours.Add(contour, neighbourList.get());
      work_.vertices.Add(contour, vertexList.get());
      work_.ownedLists.push_back(std::move(neighbourList));
      work_.ownedLists.push_back(std::move(vertexList));
    }
  }

  void FindSideCandidates()
  {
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
    pairs_.edgeBoxes = &boxes_;
    ReservedKey contourKey(work_.manager, VyrQelTopologicalDimension::DomainContour);
    int pass = 0;
    for (;;)
    {
      Propagate();
      int remaining = RemainingContours(work_.old);
      if (remaining == 0)
        break;
      bool moved = false;
      if (pass == 0)
        moved = AssignByFaces(remaining);
      else if (!AssignByNearest(pass, remaining, moved))
        break;
      if (!moved)
        ++pass;
      if (pass > 1)
        contourKey.Renew();
      if (remaining == 0)
        break;
    }
  }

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
      work_.toPropagate[child].RemoveAll();
    }
  }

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
    const int mode = pass == 2 ? 1 : pass == 3 ? 2 : 0;
    if (pass >= 2)
      pairs_.count = 0;
    const HRESULT computed = ComputeClosestPairs(work_.old, work_.first, work_.second, mode, pairs_);
    bool assigned = false;
    for (int i = 0; SUCCEEDED(computed) && i < pairs_.count && !assigned; ++i)
      assigned = AssignByPair(pairs_.order[i], pass);
    if (assigned)
    {
      --remaining;
      moved = true;
      pass = 0;
      return true;
    }
    Print()->TraPrint(" !!!!!! Pas pu choisir de newDomain forceGeomTest = %d \n", pass);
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
    double onEdge[3];
    int segment = 0;
    oldEdge->GetCurveOnSupport()->GetCoorOnTess(test, segment, onEdge);
    point.SetCoordinates(onEdge);
    if (FAILED(oldEdge->GetPointOnSupportFromUse(&point, oldUse, test)))
      return false;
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
      if (std::abs(outside) != 1)
        return false;
      if (outside == 1)
        child = 1 - child;
    }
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
    if (work_.step == kStepSimplification)
    {
      if (length <= kShortEdgeTolerances * tol)
        test = length - oldAbscissa > oldAbscissa ? kNearQuarter * length : kFarQuarter * length;
      else
        test = std::clamp(oldAbscissa, tol, length - tol);
      return true;
    }
    if (!(distance < DBL_EPSILON))
      return true;
    if (2.0 * length <= tol)
      return false;
    if (oldAbscissa < tol)
      test = tol;
    if (length - tol < test || oldAbscissa < tol)
    {
      test = std::min(length - tol, test);
      VyrQelTessCurve* oldCurve = oldEdge->GetCurveOnSupport();
      VyrQelTessCurve* childCurve = childEdge->GetCurveOnSupport();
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
    if (work_.planar || std::abs(outside) != 1)
      return outside;
    int inside = 0;
    IsPointInside(childUse, childAbscissa, &point, oldUse, test, inside);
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
        if ((orientation == 1 ? start : end) != vertex)
          continue;
        child->AddIsolatedVertex(vertex);
        Print()->TraPrint("VyrQelTopOperActivateEdge::CutUpdate: Repositionnement du vertex isol\xe9 connect\xe9 = %u "
                          "dans domain = %u \n",
                          vertex->GetTag(), child->GetTag());
        placed = true;
      }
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

short VyrQelTopOperActivateEdge::CutUpdate(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopDomain* old,
                                           VyrQelTopDomain* first, VyrQelTopDomain* second)
{
  if (!algorithms || !old || !first || !second)
    return -1;
  CutShare share(algorithms, old, first, second);
  return share.Run();
}

HRESULT VyrQelTopOperActivateEdge::ComputeClosestPairs(VyrQelTopDomain* old, VyrQelTopDomain* first,
                                                       VyrQelTopDomain* second, int mode, ClosestPairs& pairs)
{
  if (!old || !first || !second || !pairs.edgeBoxes)
    return E_INVALIDARG;
  if (pairs.count > 0 && (!pairs.oldUses || !pairs.oldAbscissas || !pairs.childUses || !pairs.childAbscissas ||
                          !pairs.distances || !pairs.order))
    return E_INVALIDARG;
  VyrQelTopManager* manager = old->GetTopManager();
  if (!manager)
    return VYR_FAIL("there is no topology manager");

  int pool = 0;
  const unsigned contourKey = manager->GetCurrentKey(VyrQelTopologicalDimension::DomainContour, pool);
  std::vector<VyrQelTopDomainContour*> sources;
  for (VyrQelTopDomain* child : {first, second})
    for (VyrQelTopDomainContour* contour : ContoursOf(child))
      if (contour->IsActive() && !contour->HasCurrentKey(contourKey))
        sources.push_back(contour);
  const std::vector<VyrQelTopDomainContour*> targets = ContoursOf(old);

  if (pairs.edgeBoxes->Size() == 0)
  {
    ReservedKey edgeKey(manager, VyrQelTopologicalDimension::Edge);
    std::vector<VyrQelTopDomainContour*> boxed = sources;
    boxed.insert(boxed.end(), targets.begin(), targets.end());
    for (VyrQelTopDomainContour* contour : boxed)
      for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
      {
        VyrQelTopEdge* edge = contour->GetEdgeAt(i);
        if (!edge || edge->HasCurrentKey(edgeKey.Key()))
          continue;
        edge->SetCurrentKey(edgeKey.Key());
        auto box = std::make_unique<VyrMathBox>();
        edge->Get3DBoundingBox(*box, 0.0);
        pairs.edgeBoxes->Add(edge, box.release());
      }
  }

  for (VyrQelTopDomainContour* source : sources)
  {
    VyrQelArrayOfPtr sourceUses;
    for (int i = 0; i < source->GetNumberOfComponents(); ++i)
      sourceUses.Append(source->GetComponentAt(i));
    for (VyrQelTopDomainContour* target : targets)
    {
      VyrQelArrayOfPtr targetUses;
      for (int i = 0; i < target->GetNumberOfComponents(); ++i)
        targetUses.Append(target->GetComponentAt(i));
      const int wanted = mode == 0 ? 1 : mode == 1 ? 500 : sourceUses.Size() * targetUses.Size() * 10;
      if (pairs.count + wanted >= pairs.capacity)
      {
        const int capacity = 2 * (pairs.capacity + wanted);
        auto grow = [&](auto*& array) {
          using Item = std::remove_pointer_t<std::remove_reference_t<decltype(array)>>;
          auto* grown = new (std::nothrow) Item[static_cast<std::size_t>(capacity)];
          if (!grown)
            return false;
          std::copy(array, array + pairs.count, grown);
          delete[] array;
          array = grown;
          return true;
        };
        if (!grow(pairs.oldUses) || !grow(pairs.oldAbscissas) || !grow(pairs.childUses) ||
            !grow(pairs.childAbscissas) || !grow(pairs.distances))
          return E_OUTOFMEMORY;
        pairs.capacity = capacity;
      }
      int found = 0;
      // The pairs run from the old domain's contour to the child's.
      VyrQelTopologyServices::GetMinDistanceBetweenContours(
          manager, targetUses, sourceUses, wanted, mode, pairs.edgeBoxes, found, pairs.oldUses + pairs.count,
          pairs.oldAbscissas + pairs.count, pairs.childUses + pairs.count, pairs.childAbscissas + pairs.count,
          pairs.distances + pairs.count);
      pairs.count += std::clamp(found, 0, wanted);
    }
    source->SetCurrentKey(contourKey);
  }

  delete[] pairs.order;
  pairs.order = nullptr;
  if (pairs.count == 0)
    return E_FAIL;
  pairs.order = new int[static_cast<std::size_t>(pairs.count)];
  return VyrQelSort::SortTab(pairs.count, pairs.distances, pairs.order, VyrQelSort::Ascending);
}

VyrQelTopFace* VyrQelTopOperActivateEdge::GetReferenceFace(VyrQelTopDomainContour* contour, VyrQelTopDomain* first,
                                                           VyrQelTopDomain* second)
{
  if (!contour)
    return nullptr;
  if (!first || !second)
  {
    VYR_QEL_LOG_ERROR("\"Invalid argument\"", E_FAIL);
    return nullptr;
  }
  const VyrQelListOfTopologicalObject faces = FacesOf(contour);
  if (faces.Size() == 0)
    return nullptr;
  if (faces.Size() == 1)
    return static_cast<VyrQelTopFace*>(faces.GetFastAt(0));
  for (const bool skipCollapsed : {true, false})
  {
    VyrQelTopFace* best = nullptr;
    int bestValue = 0;
    for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
    {
      if (skipCollapsed && face->HasStatus(kFaceCollapsed))
        continue;
      if (first->IsIn(face) >= 0 || second->IsIn(face) >= 0)
        return face;
      const int value = face->GetNumberOfDomain() - face->GetNbDomain(1);
      if (!best || value < bestValue)
      {
        best = face;
        bestValue = value;
      }
    }
    if (best)
      return best;
  }
  return nullptr;
}

HRESULT VyrQelTopOperActivateEdge::BuildSideSkins(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopDomain* old,
                                                  VyrQelMapPtrToPtr& faceToSkin, VyrQelListOfTopologicalObject& skins)
{
  if (!algorithms || !old)
    return E_INVALIDARG;
  VyrQelTopManager* manager = old->GetTopManager();
  if (!manager || old->GetNumberOfFaces(1) == 0)
    return E_UNEXPECTED;
  const VyrQelHashPTab domainFaces = FaceSet(old);
  const int iterations = 2 * old->GetNumberOfFaces(1);
  auto& skinArray = static_cast<VyrQelArrayOfPtr&>(skins);

  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(old->GetFaces()))
  {
    if (face->HasStatus(kFaceInHole))
      continue;
    std::vector<VyrQelTopContour*> contours;
    VyrQelTopContour* outer = nullptr;
    double outerLength = 0.0;
    for (VyrQelTopologicalObject* item = face->GetFirstContour(); item; item = item->GetNext())
    {
      auto* contour = static_cast<VyrQelTopContour*>(item);
      if (!contour->HasStatus(VyrQelTopStatus::Active) || contour->HasStatus(kContourEdgeAR))
        continue;
      contours.push_back(contour);
      const double length = contour->GetLengthOnTess();
      if (length > outerLength)
      {
        outer = contour;
        outerLength = length;
      }
    }
    if (contours.size() == 1)
      continue;
    for (VyrQelTopContour* inner : contours)
    {
      if (inner == outer)
        continue;
      VyrQelListOfTopologicalObject seedEdges(1);
      VyrQelListOfTopologicalObject seedFaces(1);
      bool usable = true;
      for (int i = 0; usable && i < inner->GetNumberOfComponents(); ++i)
      {
        VyrQelTopEdgeUse* use = inner->GetComponentAt(i);
        VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
        if (!edge)
          continue;
        seedEdges.Append(edge);
        if (edge->GetNumberOfEdgeUse() != 2)
        {
          usable = false;
          break;
        }
        VyrQelTopEdgeUseIterator others(edge, 0, nullptr);
        while (VyrQelTopEdgeUse* other = others.Next())
          if (other != use)
            if (VyrQelTopFace* seed = other->GetFace(); seed && domainFaces.IsIn(seed))
              seedFaces.Append(seed);
      }
      if (!usable || seedFaces.Size() == 0)
        continue;
      auto skin = std::make_unique<VyrQelTopSkin>(algorithms, 0);
      {
        ReservedKey edgeKey(manager, VyrQelTopologicalDimension::Edge);
        ReservedKey faceKey(manager, VyrQelTopologicalDimension::Face);
        for (VyrQelTopologicalObject* edge : seedEdges)
          edge->SetCurrentKey(edgeKey.Key());
        VyrQelListOfTopologicalObject frontier(1);
        for (VyrQelTopFace* seed : VyrTyped<VyrQelTopFace>(seedFaces))
        {
          seed->SetCurrentKey(faceKey.Key());
          ForEachFaceContourEdge(seed, [&](VyrQelTopEdge* edge) {
            if (!edge->HasCurrentKey(edgeKey.Key()))
              AppendOnce(frontier, edge);
          });
          skin->AddFace(seed);
          VyrQelTopManagerServices::SetNotFlag(kSkinBoundaryUpToDate, skin->GetFlags());
        }
        GrowAcrossFaces(domainFaces, iterations, edgeKey.Key(), faceKey.Key(), frontier, [&](VyrQelTopFace* reached) {
          if (!skin->IsIn(reached))
            skin->AddFace(reached);
          VyrQelTopManagerServices::SetNotFlag(kSkinBoundaryUpToDate, skin->GetFlags());
          return true;
        });
      }
      if (skin->GetNbFaces() == old->GetNumberOfFaces(1))
        continue;
      bool overlapping = false;
      for (int i = 0; i < skin->GetNbFaces() && !overlapping; ++i)
        overlapping = faceToSkin.IsIn(skin->GetFace(i));
      if (overlapping)
      {
        // Side skins that overlap separate nothing reliably: none is kept.
        skinArray.Append(skin.release());
        for (VyrQelTopSkin* kept : VyrTyped<VyrQelTopSkin>(skinArray))
          delete kept;
        skinArray.RemoveAll();
        faceToSkin.Reset();
        return S_OK;
      }
      for (int i = 0; i < skin->GetNbFaces(); ++i)
        faceToSkin.Add(skin->GetFace(i), skin.get());
      skinArray.Append(skin.release());
    }
  }
  return S_OK;
}

HRESULT VyrQelTopOperActivateEdge::GetCandidateContours(VyrQelTopDomain* old, VyrQelTopDomainContour* child,
                                                        VyrQelMapPtrToPtr& faceToSkin, int& applies,
                                                        VyrQelListOfTopologicalObject& candidates)
{
  applies = 0;
  candidates.RemoveAll();
  if (!old || !child)
    return E_INVALIDARG;
  if (faceToSkin.Count() == 0)
    return S_FALSE;
  VyrQelTopManager* manager = old->GetTopManager();
  if (!manager || old->GetNumberOfFaces(1) == 0)
    return E_UNEXPECTED;
  const VyrQelHashPTab domainFaces = FaceSet(old);
  if (child->GetNumberOfComponents() == 0)
    return S_FALSE;

  // The skin of the side that the contour bounds, read at the middle of each component.
  VyrQelTopSkin* side = nullptr;
  VyrQelListOfTopologicalObject reachedEdges(1);
  VyrQelListOfTopologicalObject reachedFaces(1);
  for (int i = 0; i < child->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdgeUse* use = child->GetComponentAt(i);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge)
      continue;
    const int components = edge->GetNumberOfComponents();
    if (components > 1 && !edge->IsEdgeType(5))
      continue;
    for (int c = 0; c < std::max(components, 1); ++c)
    {
      VyrQelTopEdge* component = edge;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      int orientation = 1;
      if (components > 1)
        edge->GetComponentAt(c, component, start, end, orientation);
      else
        edge->GetCurrentVertices(start, end);
      if (!component || !start || !end || !start->GetCurrentVertex() || !end->GetCurrentVertex())
        continue;
      if (start->GetCurrentVertex()->IsVertexType(2) || end->GetCurrentVertex()->IsVertexType(2))
        return S_FALSE;
      VyrQelTopEdge* ancestor = nullptr;
      VyrQelTopEdge* specEdge = nullptr;
      double ancestorAbscissa = 0.0;
      component->GetAncestorEdge(0.5 * component->GetLengthOnTess(), ancestor, ancestorAbscissa, specEdge, 0,
                                 nullptr);
      if (!ancestor)
        continue;
      if (!ancestor->IsEdgeType(1))
        return S_FALSE;
      VyrQelTopEdgeUse* local = UseOfComponent(use, component, components <= 1);
      if (!local)
        continue;
      if (VyrQelTopFace* face = FaceAtMiddle(local, component))
      {
        VyrQelTopSkin* skin = SkinOf(faceToSkin, face);
        if (!skin || (side && skin != side))
          return S_FALSE;
        side = skin;
        reachedEdges.Append(ancestor);
        reachedFaces.Append(face);
      }
    }
  }
  if (reachedFaces.Size() == 0)
    return S_FALSE;

  bool foreign = false;
  {
    ReservedKey edgeKey(manager, VyrQelTopologicalDimension::Edge);
    ReservedKey faceKey(manager, VyrQelTopologicalDimension::Face);
    for (VyrQelTopologicalObject* edge : reachedEdges)
      edge->SetCurrentKey(edgeKey.Key());
    VyrQelListOfTopologicalObject frontier(1);
    for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(reachedFaces))
    {
      if (!domainFaces.IsIn(face))
        continue;
      face->SetCurrentKey(faceKey.Key());
      ForEachFaceContourEdge(face, [&](VyrQelTopEdge* edge) {
        if (!edge->HasCurrentKey(edgeKey.Key()))
          AppendOnce(frontier, edge);
      });
    }
    GrowAcrossFaces(domainFaces, 2 * old->GetNumberOfFaces(1), edgeKey.Key(), faceKey.Key(), frontier,
                    [&](VyrQelTopFace* reached) {
                      if (SkinOf(faceToSkin, reached) != side)
                        foreign = true;
                      return true;
                    });
  }
  if (foreign)
    return S_FALSE;

  for (VyrQelTopDomainContour* contour : ContoursOf(old))
  {
    bool sameSide = true;
    for (int i = 0; sameSide && i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
      if (!edge)
        continue;
      const int components = edge->GetNumberOfComponents();
      if (components > 1 && !edge->IsEdgeType(5))
        continue;
      for (int c = 0; sameSide && c < std::max(components, 1); ++c)
      {
        VyrQelTopEdge* component = edge;
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        int orientation = 1;
        if (components > 1)
          edge->GetComponentAt(c, component, start, end, orientation);
        VyrQelTopEdgeUse* local = component ? UseOfComponent(use, component, components <= 1) : nullptr;
        VyrQelTopFace* face = local ? FaceAtMiddle(local, component) : nullptr;
        if (face && SkinOf(faceToSkin, face) != side)
          sameSide = false;
      }
    }
    if (sameSide)
      candidates.Append(contour);
  }
  applies = 1;
  return S_OK;
}
