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
    for (VyrQelTopologicalObject* object : reached)
    {
      auto* face = static_cast<VyrQelTopFace*>(object);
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
    for (VyrQelTopologicalObject* object : faces)
    {
      auto* face = static_cast<VyrQelTopFace*>(object);
      if (face->GetNumberOfEdgeOnFace(0) != 0)
        continue;
      in1 = work.first->IsIn(face) >= 0;
      in2 = work.second->IsIn(face) >= 0;
      if (in1 != in2)
        break;
    }
  }
  else
    for (VyrQelTopologicalObject* object : faces)
    {
      auto* face = static_cast<VyrQelTopFace*>(object);
      in1 = in1 && work.first->IsIn(face) >= 0;
      in2 = in2 && work.second->IsIn(face) >= 0;
    }
  if (in1 == in2)
    return -1;
  return in1 ? 0 : 1;
}
}  // namespace

short VyrQelTopOperActivateEdge::CutUpdate(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopDomain* old,
                                           VyrQelTopDomain* first, VyrQelTopDomain* second)
{
  if (!algorithms || !old || !first || !second)
    return -1;
  Work work;
  work.manager = old->GetTopManager();
  if (!work.manager || !work.manager->GetMeshSpecs())
    return -1;
  work.old = old;
  work.first = first;
  work.second = second;
  work.tolerance = kToleranceOfSize * work.manager->GetMeshSpecs()->GetMaxSize();
  work.step = static_cast<int>(work.manager->GetStep());
  work.partName = VyrQelTraceServices::BuildNLSName(reinterpret_cast<VyrBaseUnknown*>(work.manager->GetMeshPart()))
                      .ConvertToChar();

  const short original = old->Check();
  if (original != 0 && original != 99)
    Print()->TraPrint(" Check Original Domain renvoie %i  ", original);
  work.closedSupport = work.manager->GetSupportDimension() == 3 || work.manager->GetNumberOfExternalContours() < 1;
  work.firstContour = FirstContourOf(first);
  work.secondContour = FirstContourOf(second);
  work.planar = old->IsOnPlane() != 0;
  old->SetNotActive();

  std::vector<VyrQelTopDomainContour*> all;
  for (VyrQelTopDomainContour* contour : {work.firstContour, work.secondContour})
    if (contour)
      all.push_back(contour);
  for (VyrQelTopDomainContour* contour : ContoursOf(old))
    all.push_back(contour);

  if (work.step == kStepSimplification)
  {
    VyrQelListOfTopologicalObject owners;
    VyrQelListOfTopologicalObject contours;
    for (VyrQelTopDomainContour* contour : {work.firstContour, work.secondContour})
      if (contour)
      {
        contours.Append(contour);
        owners.Append(contour == work.firstContour ? first : second);
      }
    for (VyrQelTopDomainContour* contour : ContoursOf(old))
      if (contour->IsActive())
      {
        contours.Append(contour);
        owners.Append(old);
      }
    VyrQelTopDomain::BuildForbiddenVerticesList(old, owners, contours, &work.forbidden);
  }

  for (VyrQelTopDomainContour* contour : all)
  {
    auto neighbourList = std::make_unique<VyrQelListOfTopologicalObject>();
    auto vertexList = std::make_unique<VyrQelListOfTopologicalObject>();
    contour->GetConnectedContours(*neighbourList, *vertexList);
    work.neighbours.Add(contour, neighbourList.get());
    work.vertices.Add(contour, vertexList.get());
    work.ownedLists.push_back(std::move(neighbourList));
    work.ownedLists.push_back(std::move(vertexList));
  }

  if (work.closedSupport)
  {
    BuildSideSkins(algorithms, old, work.faceToSkin, work.skins);
    if (work.firstContour)
      GetCandidateContours(old, work.firstContour, work.faceToSkin, work.candidatesApply[0], work.candidates[0]);
    if (work.secondContour)
      GetCandidateContours(old, work.secondContour, work.faceToSkin, work.candidatesApply[1], work.candidates[1]);
  }

  if (work.firstContour)
    work.toPropagate[0].Append(work.firstContour);
  if (work.secondContour)
    work.toPropagate[1].Append(work.secondContour);

  ClosestPairs pairs;
  VyrQelMapPtrToPtr boxes;
  pairs.edgeBoxes = &boxes;
  std::vector<std::unique_ptr<VyrMathBox>> ownedBoxes;
  {
    ReservedKey contourKey(work.manager, VyrQelTopologicalDimension::DomainContour);
    int pass = 0;
    for (;;)
    {
      VyrQelTopDomain* const children[2] = {first, second};
      const char* const fillTraces[2] = {"Fill Child1 by Contour Propagation %u ier=%i \n",
                                         "Fill Child2 by Contour Propagation %u ier=%i \n"};
      for (int child = 0; child < 2; ++child)
      {
        for (VyrQelTopologicalObject* object : work.toPropagate[child])
        {
          auto* contour = static_cast<VyrQelTopDomainContour*>(object);
          const short filled = children[child]->FillByContourPropagation(
              old, children[1 - child], contour, &work.forbidden, work.neighbours, work.vertices);
          if (filled != 0)
            Print()->TraPrint(fillTraces[child], contour->GetTag(), filled);
        }
        work.toPropagate[child].RemoveAll();
      }

      int remaining = RemainingContours(old);
      if (remaining == 0)
        break;
      bool moved = false;
      if (pass == 0)
      {
        for (VyrQelTopDomainContour* contour : ContoursOf(old))
        {
          const int child = ChildByFaces(work, contour);
          if (child < 0)
            continue;
          Assign(work, contour, child);
          --remaining;
          moved = true;
        }
      }
      else
      {
        const int mode = pass == 2 ? 1 : pass == 3 ? 2 : 0;
        if (pass >= 2)
          pairs.count = 0;
        const HRESULT computed = ComputeClosestPairs(old, first, second, mode, pairs);
        bool assigned = false;
        for (int i = 0; SUCCEEDED(computed) && i < pairs.count && !assigned; ++i)
        {
          const int at = pairs.order[i];
          VyrQelTopEdgeUse* oldUse = pairs.oldUses[at];
          VyrQelTopEdgeUse* childUse = pairs.childUses[at];
          double oldAbscissa = pairs.oldAbscissas[at];
          double childAbscissa = pairs.childAbscissas[at];
          const double distance = pairs.distances[at];
          VyrQelTopDomainContour* contour = oldUse ? oldUse->GetContour() : nullptr;
          VyrQelTopDomainContour* childContour = childUse ? childUse->GetContour() : nullptr;
          if (!contour || !childContour || contour->GetDomain() != old || !childContour->IsActive())
            continue;
          VyrQelTopDomain* childDomain = childContour->GetDomain();
          if (childDomain != first && childDomain != second)
            continue;
          VyrQelTopEdge* oldEdge = oldUse->GetEdge();
          VyrQelTopEdge* childEdge = childUse->GetEdge();
          if (!oldEdge || !childEdge)
            continue;

          const double length = oldEdge->GetLengthOnTess();
          const double tol = work.tolerance;
          double test = oldAbscissa;
          if (work.step == kStepSimplification)
          {
            if (length <= 2.0 * tol)
              test = length - oldAbscissa > oldAbscissa ? 0.25 * length : 0.75 * length;
            else
              test = std::clamp(oldAbscissa, tol, length - tol);
          }
          else if (distance < DBL_EPSILON)
          {
            if (2.0 * length <= tol)
              continue;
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
          }
          if (!GetReferenceFace(contour, first, second) || !oldEdge->GetCurveOnSupport())
            continue;
          VyrQelTopVertex* start = nullptr;
          VyrQelTopVertex* end = nullptr;
          oldEdge->GetCurrentVertices(start, end);
          if (!start)
            continue;
          // The point of the edge at the test abscissa, located on the face of the use.
          VyrQel2DPointOnSupport point(*start->GetPointOnSupport());
          double onEdge[3];
          int segment = 0;
          oldEdge->GetCurveOnSupport()->GetCoorOnTess(test, segment, onEdge);
          point.SetCoordinates(onEdge);
          if (FAILED(oldEdge->GetPointOnSupportFromUse(&point, oldUse, test)))
            continue;
          if (!work.tessFacesActivated)
          {
            old->ActivateTessFaces();
            work.tessFacesActivated = true;
          }

          int child = childDomain == first ? 0 : 1;
          if (pass != kLastPass)
          {
            int outside = work.step == kStepSimplification
                              ? VyrQelTopologyServices::IsPointOutsideNew(childDomain, &point, childUse, childAbscissa, 0)
                              : VyrQelTopologyServices::IsPointOutside(childDomain, &point, childUse, childAbscissa, 0);
            if (!work.planar && std::abs(outside) == 1)
            {
              int inside = 0;
              IsPointInside(childUse, childAbscissa, &point, oldUse, test, inside);
              if (std::abs(inside) == 1 && inside == outside)
              {
                Print()->TraPrint(
                    contour->IsActive()
                        ? "VyrQelTopOperActivateEdge::CutUpdate : IsPointInside et IsPointOutside renvoient des "
                          "resultats contradictoires pour la meshpart = %s, inside = %i,  outside = %i pour le contour "
                          "actif =%u (edge =%u) du domaine =%u, dist =%f \n"
                        : "VyrQelTopOperActivateEdge::CutUpdate : IsPointInside et IsPointOutside renvoient des "
                          "resultats contradictoires pour la meshpart = %s inside = %i,  outside = %i pour le contour "
                          "inactif =%u (edge =%u) du domaine =%u, dist =%f \n",
                    work.partName.c_str(), inside, outside, contour->GetTag(), oldEdge->GetTag(),
                    childDomain->GetTag(), distance);
                outside = -outside;
              }
              else if (std::abs(inside) == 1 && Printing())
                Print()->TraPrint(
                    "VyrQelTopOperActivateEdge::CutUpdate : IsPointInside et IsPointOutside renvoient des resultats "
                    "identiques pour la meshpart = %s, inside = %i,  outside = %i pour le contour actif =%u (edge =%u) "
                    "du domaine =%u, dist =%f \n",
                    work.partName.c_str(), inside, outside, contour->GetTag(), oldEdge->GetTag(),
                    childDomain->GetTag(), distance);
            }
            if (std::abs(outside) != 1)
              continue;
            if (outside == 1)
              child = 1 - child;
          }
          if (work.closedSupport)
          {
            if (child == 0 && work.candidatesApply[0] && !work.candidates[0].Contains(contour))
            {
              Print()->TraPrint(" Contour=%u not candidate for domain1 =%u \n", contour->GetTag(), first->GetTag());
              child = 1;
            }
            if (child == 1 && work.candidatesApply[1] && !work.candidates[1].Contains(contour))
            {
              Print()->TraPrint(" Contour=%u not candidate for domain2 =%u \n", contour->GetTag(), second->GetTag());
              child = 0;
            }
          }
          Assign(work, contour, child);
          --remaining;
          moved = true;
          assigned = true;
        }
        if (assigned)
          pass = 0;
        else
        {
          Print()->TraPrint(" !!!!!! Pas pu choisir de newDomain forceGeomTest = %d \n", pass);
          if (pass > 3 && work.toPropagate[0].Size() == 0 && work.toPropagate[1].Size() == 0)
            break;
        }
      }
      if (!moved)
        ++pass;
      if (pass > 1)
        contourKey.Renew();
      if (remaining == 0)
        break;
    }
  }
  delete[] pairs.oldUses;
  delete[] pairs.oldAbscissas;
  delete[] pairs.childUses;
  delete[] pairs.childAbscissas;
  delete[] pairs.distances;
  delete[] pairs.order;
  for (int i = 0; i < boxes.Size(); ++i)
  {
    void* key = nullptr;
    void* box = nullptr;
    if (boxes.GetElement(i, key, box))
      delete static_cast<VyrMathBox*>(box);
  }
  for (void* skin : static_cast<VyrQelArrayOfPtr&>(work.skins))
    delete static_cast<VyrQelTopSkin*>(skin);
  work.skins.RemoveAll();
  if (work.tessFacesActivated)
    work.manager->ActivateAllTessFace(0, nullptr);

  // Isolated vertices.
  if (std::unique_ptr<VyrQelTopBoundaryIterator> boundary{old->CreateTopBoundaryIterator(0)})
    while (VyrQelTopologicalObject* object = boundary->Next(nullptr, nullptr))
    {
      if (object->GetDimension() != VyrQelTopologicalDimension::Vertex)
        continue;
      auto* vertex = static_cast<VyrQelTopVertex*>(object);
      if (vertex->GetDegree(0) == 0)
      {
        double distance = 0.0;
        const short r1 = first->IsOutside(vertex->GetPointOnSupport(), distance, 1);
        const short r2 = second->IsOutside(vertex->GetPointOnSupport(), distance, 1);
        if (r1 == -1 || r2 == 1)
          first->AddIsolatedVertex(vertex);
        else if (r1 == 1 || r2 == -1)
          second->AddIsolatedVertex(vertex);
        else
          Print()->TraPrint("Vert %u No Longer Isolated\n", vertex->GetTag());
        continue;
      }
      bool placed = false;
      for (VyrQelTopDomain* child : {first, second})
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
  while (old->GetNumberOfFaces(1) > 0)
  {
    VyrQelTopFace* face = old->GetIemeFace(0);
    if (!face)
      break;
    if (first->IsIn(face) < 0 && second->IsIn(face) < 0)
    {
      first->AddFace(face);
      second->AddFace(face);
    }
    old->RemoveFace(face);
  }

  if (const short code = old->Check())
    Print()->TraPrint("\n Check this %u renvoie %i\n", old->GetTag(), code);
  if (const short code = old->CheckContours())
    Print()->TraPrint("\n CheckContours this %u renvoie %i\n", old->GetTag(), code);
  if (const short code = first->Check())
    Print()->TraPrint("\n Check Child1 %u renvoie %i\n", first->GetTag(), code);
  const short result = second->Check();
  if (result)
    Print()->TraPrint("\n Check Child2 %u renvoie %i\n", second->GetTag(), result);
  const int left = RemainingContours(old);
  if (left > 0)
  {
    Print()->TraPrint(" reste %i contours non repartis pour domain %u!!! \n", left, old->GetTag());
    return kUndistributedContours;
  }
  return result;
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
    return E_FAIL;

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
    for (VyrQelTopologicalObject* object : faces)
    {
      auto* face = static_cast<VyrQelTopFace*>(object);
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

  for (VyrQelTopologicalObject* object : old->GetFaces())
  {
    auto* face = static_cast<VyrQelTopFace*>(object);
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
        for (VyrQelTopologicalObject* seed : seedFaces)
        {
          seed->SetCurrentKey(faceKey.Key());
          ForEachFaceContourEdge(static_cast<VyrQelTopFace*>(seed), [&](VyrQelTopEdge* edge) {
            if (!edge->HasCurrentKey(edgeKey.Key()))
              AppendOnce(frontier, edge);
          });
          skin->AddFace(static_cast<VyrQelTopFace*>(seed));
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
        for (void* kept : skinArray)
          delete static_cast<VyrQelTopSkin*>(kept);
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
    for (VyrQelTopologicalObject* object : reachedFaces)
    {
      auto* face = static_cast<VyrQelTopFace*>(object);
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
