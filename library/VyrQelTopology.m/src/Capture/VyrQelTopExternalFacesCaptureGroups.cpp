// The face groups of a faces capture, the candidate points by which a group is found on the
// topology's support, and the domains under the groups.
#include "VyrQelTopExternalFacesCapture.h"

#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrIQelAssociativity.h"
#include "VyrIPvqDistancePointBody.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathTransformation.h"
#include "VyrPvqTopologicalOperator.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExternalFacesCaptureTools.h"
#include "VyrQelFEEntities.h"
#include "VyrQelElement.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelFace.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrSurLimits.h"
#include "VyrSurParam.h"
#include "VyrSurface.h"
#include "VyrTrace.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kGridSteps = 9;  // the grid takes the fractions 1/9 .. 8/9 of the face's box
// This cap counts over the whole call, not per entity set. With the 8 by 8 grid it limits a face
// to 64 + 10 = 74 candidate points.
constexpr int kMostMeshPoints = 10;
// About 30 degrees. It is compared with the absolute cosine, so two opposite directions count as
// parallel.
constexpr double kLeastNormalCosine = 0.866;
constexpr double kClassificationRatio = 0.001;  // of the topology size
constexpr int kFaceContext = 4;

// The inputs are copied first because the results are written back into the same arrays. A null or
// identity path leaves both arrays untouched. The normal may come out with another length, so
// ComputeNextPoint normalises it after this call.
void Transform(const VyrQelPath* path, double point[3], double normal[3])
{
  if (!path || path->IsIdentity())
    return;
  const double p[3] = {point[0], point[1], point[2]};
  const double n[3] = {normal[0], normal[1], normal[2]};
  path->GetTransformation().ApplyToPoint(p, point);
  path->GetTransformation().ApplyToVector(n, normal);
}
}  // namespace

// RetrieveDomains reads the paths through this member and answers E_UNEXPECTED while it is null,
// so this call has to come first. An empty list is accepted here and later gives an empty result
// with S_OK.
HRESULT VyrQelTopExternalFacesCapture::Initialize(VyrQelListOfPath* paths)
{
  if (!paths)
    return E_INVALIDARG;
  _Paths = paths;
  return S_OK;
}

// Fills three maps: body to a heap-allocated list of its faces, face to the support path it was
// reached by, and border edge or vertex to such a path. The maps are added to, not cleared.
// Whatever the result, the caller must pass them to DeleteFaceGroups, which frees the lists and
// releases the path references.
HRESULT VyrQelTopExternalFacesCapture::ComputeGroupOfFaces(VyrQelListOfPath* paths, VyrQelMapPtrToPtr& bodyFaces,
                                                           VyrQelMapPtrToPtr& facePaths,
                                                           VyrQelMapPtrToPtr& boundaryPaths)
{
  if (!paths)
    return E_UNEXPECTED;
  // Path and cell lists are indexed from 1 in this code, while the pointer maps and the lists of
  // topological objects are walked from 0. Keep the two conventions apart when changing a loop.
  for (int p = 1; p <= paths->Size(); ++p)
  {
    VyrQelPath* path = (*paths)[p];
    if (!path)
      continue;
    VyrQelPathServices::SetContext(path, 0, kFaceContext);
    VyrQelListOfPath supports;
    VyrQelPathServices::GetAllSupports(path, supports);
    for (int s = 1; s <= supports.Size(); ++s)
    {
      VyrQelPath* support = supports[s];
      VyrBody* body = nullptr;
      if (!support || FAILED(VyrQelPathServices::GetBody(support, body)) || !body)
        continue;
      VyrListPtrVyrCell cells;
      VyrQelPathServices::GetCellsOfSupport(support, cells, nullptr, 2, 1, 0, 0);
      void* held = nullptr;
      // A negative answer means that the key is absent. The list is made once per body, so
      // supports on the same body share it: two supports with 3 and 2 faces give one list of 5,
      // and the later grouping can join faces across them.
      if (bodyFaces.Lookup(body, held) < 0)
      {
        held = new VyrListPtrVyrCell;
        bodyFaces.Add(body, held);
      }
      auto* faces = static_cast<VyrListPtrVyrCell*>(held);
      for (int c = 1; c <= cells.Size(); ++c)
      {
        VyrCell* face = cells[c];
        if (!face || face->GetDimension() != 2)
          continue;
        faces->Append(face);
        // The maps hold a reference on each path they keep, given back with the face lists.
        int index = 0;
        // The first support that reaches a face keeps it. A reference is taken just when the entry
        // is new, which matches the single Release for each entry in DeleteFaceGroups.
        if (facePaths.FindOrAdd(face, support, index))
          support->AddRef();
        // Edges come first, then vertices. A border cell shared by two faces keeps the path of the
        // face visited first, and GroupBoundaryEdges later looks up that path by edge.
        for (int dimension : {1, 0})
        {
          VyrListPtrVyrCell border;
          face->GetBorderCells(dimension, border);
          for (int b = 1; b <= border.Size(); ++b)
            if (boundaryPaths.FindOrAdd(border[b], support, index))
              support->AddRef();
        }
      }
    }
  }
  return S_OK;
}

// Writes candidates as a flat list u1, v1, u2, v2 and so on, with count as the number of pairs:
// first the grid over the face's parameter box, then points taken from the source mesh. Nothing is
// tested against the face's trimming here, so a grid point may fall in a hole; ComputeNextPoint
// filters those out. On an early error count is 0 and the list is empty.
HRESULT VyrQelTopExternalFacesCapture::ComputeCandidatePoints(VyrQelPath* path, VyrFace* face,
                                                              VyrIQelAssociativity* associativity, double tolerance,
                                                              int& count, VyrRawColldouble& params)
{
  count = 0;
  params.RemoveAll();
  if (!path || !face || !associativity)
    return E_INVALIDARG;
  VyrSurface* surface = face->GetSurface();
  if (!surface)
    return VYR_FAIL("the face has no surface");
  VyrSurLimits limits;
  face->GetLimits(limits);
  if (limits.IsEmpty())
    return VYR_FAIL("the face's limits are empty");

  double uLow = 0.0;
  double vLow = 0.0;
  double uHigh = 0.0;
  double vHigh = 0.0;
  limits.GetExtremities(uLow, vLow, uHigh, vHigh);
  for (int i = 1; i < kGridSteps; ++i)
    for (int j = 1; j < kGridSteps; ++j)
    {
      // The product with i is a double before the division, so no integer division takes place.
      // With u from 0 to 18 the values are 2, 4, up to 16; the borders of the box are left out.
      params.Append(uLow + (uHigh - uLow) * i / kGridSteps);
      params.Append(vLow + (vHigh - vLow) * j / kGridSteps);
    }

  // The centroids of the source mesh's faces on this face, brought back onto it.
  VyrQelPath* facePath = VyrQelPathServices::BuildSubPath(path, face);
  // Without a sub-path the mesh step is skipped and the grid points alone are returned, still with
  // S_OK.
  if (facePath)
  {
    VyrQelListOfFEEntities entities;
    VyrQelExternalFacesCaptureTools::GetLinkedEntities(associativity, facePath, face, entities);
    VyrListPtrVyrCell faces;
    faces.Append(face);
    VyrIPvqDistancePointBody* distance = nullptr;
    VyrQelWdnServices::InitDistancePointBodyOperator(faces, nullptr, tolerance, distance);
    // Takes ownership of the operator, so it is freed on leaving this block. It may hold null,
    // which the loop condition below tests before any use.
    const std::unique_ptr<VyrIPvqDistancePointBody> heldDistance(distance);
    // The mesh nodes are in the position given by the path, the face's surface in its own frame.
    // The centroids therefore go through the inverse here, and ComputeNextPoint applies the
    // forward transformation when it evaluates a point.
    const VyrMathTransformation toFace = path->IsIdentity() ? VyrMathTransformation() : path->GetTransformation().Inverse();
    int meshPoints = 0;
    for (int s = 1; s <= entities.Size() && meshPoints < kMostMeshPoints && distance; ++s)
    {
      std::vector<VyrQelFace> elementFaces;
      VyrQelExternalFacesCaptureTools::GetElementFaces(entities[s], nullptr, elementFaces);
      for (std::size_t k = 0; k < elementFaces.size() && meshPoints < kMostMeshPoints; ++k)
      {
        std::vector<VyrQelNode*> nodes;
        VyrQelMeshModelServices::GetNodes(elementFaces[k], nodes);
        double centroid[3] = {0.0, 0.0, 0.0};
        int used = 0;
        for (const VyrQelNode* node : nodes)
          if (node)
          {
            const double* xyz = node->GetCoordinates();
            for (int a = 0; a < 3; ++a)
              centroid[a] += xyz[a];
            ++used;
          }
        // Null nodes are left out of both the sum and the divisor: with 4 nodes of which one is
        // null, the sum is divided by 3. A face without a usable node is dropped before it could
        // cause a division by zero.
        if (used == 0)
          continue;
        for (double& value : centroid)
          value /= used;
        double onFace[3];
        toFace.ApplyToPoint(centroid, onFace);
        double closest[3];
        double gap = 0.0;
        VyrCell* cell = nullptr;
        double parameter = 0.0;
        bool onCurve = false;
        // A centroid is kept only if the closest cell is this very face. Rejected centroids do not
        // use up the quota, because meshPoints grows only after a pair is stored.
        if (FAILED(VyrQelWdnServices::RunDistancePointBodyOperator(distance, onFace, closest, gap, cell, parameter,
                                                                   onCurve)) ||
            cell != face)
          continue;
        VyrSurParam uv;
        // The parameters come from the projected point, not from the centroid, which may lie off a
        // curved surface.
        surface->GetParam(closest, uv);
        params.Append(uv.GetU());
        params.Append(uv.GetV());
        ++meshPoints;
      }
    }
    facePath->Release();
  }
  count = params.Size() / 2;
  return S_OK;
}

// An iterator over the candidates: index is the caller's cursor and moves past rejected points
// too, so a new call resumes after the last one tried. If points 0 to 2 are rejected and point 3
// is inside, index comes back as 4. S_OK with found at 0 means that the candidates are exhausted.
// When found is 1, normal has unit length.
HRESULT VyrQelTopExternalFacesCapture::ComputeNextPoint(VyrQelPath* path, VyrFace* face, VyrPvqTopologicalOperator* op,
                                                        double, int count, VyrRawColldouble& params, int& index,
                                                        unsigned char& found, double point[3], double normal[3])
{
  found = 0;
  if (!path || !face || !op)
    return E_INVALIDARG;
  VyrSurface* surface = face->GetSurface();
  if (!surface)
    return VYR_FAIL("the face has no surface");
  // The operator classifies at the modeller's resolution; the tolerance plays no further role here.
  for (int k = index; k < count; ++k)
  {
    ++index;
    VyrSurParam uv;
    // The cursor counts from 0 but the collection from 1: k = 3 reads params[7] and params[8].
    uv.SetParam(params[2 * k + 1], params[2 * k + 2], surface);
    if (op->GetPosition(face, uv) != VyrTopPositionInside)
      continue;
    surface->EvalPoint(uv, point);
    // A failed evaluation gives a zero normal, which has no direction to normalise. It then takes
    // the fallback below, so the division by a zero length is avoided.
    if (!surface->EvalNormal(uv, normal))
      normal[0] = normal[1] = normal[2] = 0.0;
    Transform(path, point, normal);
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (length > 0.0)
      for (int a = 0; a < 3; ++a)
        normal[a] /= length;
    else
    {
      normal[0] = 1.0;
      normal[1] = normal[2] = 0.0;
    }
    found = 1;
    break;
  }
  return S_OK;
}

// Projects the point onto the support and accepts it after three tests: the distance is within
// limit, the directions agree, and an active domain lies there. A null answer means that this
// candidate fails, and RetrieveDomains goes on to the next. The located object is reused between
// calls, so its coordinates are set afresh each time.
VyrQelTopDomain* VyrQelExternalFacesCaptureTools::LocateCandidate(VyrQelTopManager*, const double point[3],
                                                                 const double normal[3], double limit,
                                                                 VyrQel2DPointOnSupport& located)
{
  located.SetCoordinates(point);
  double distance = 0.0;
  if (FAILED(located.LocateOnSupport(nullptr, 0, 1, &distance)))
    return nullptr;
  const double* onSupport = located.GetCoordinates();
  // Locating moves the point onto the support, so this measures how far it travelled from the
  // position asked for.
  const double gap = std::hypot(onSupport[0] - point[0], onSupport[1] - point[1], onSupport[2] - point[2]);
  if (gap > limit)
    return nullptr;
  double direction[3];
  if (FAILED(located.EvalDirection(direction)))
    return nullptr;
  const double cosine = direction[0] * normal[0] + direction[1] * normal[1] + direction[2] * normal[2];
  // The sign is ignored because the face and the support may be oriented oppositely: 0.9 and -0.9
  // pass, 0.8 does not. This keeps a point from being matched to a nearby sheet that crosses at a
  // steep angle.
  if (std::fabs(cosine) < kLeastNormalCosine)
    return nullptr;
  // The point answers the owner of its tessellated face: the topological face.
  auto* face = static_cast<VyrQelTopFace*>(located.GetOwner());
  VyrQelTopDomain* domain = face ? face->GetDomainNew(&located) : nullptr;
  return domain && domain->IsActive() ? domain : nullptr;
}

// Asks with the full path first. If that yields nothing and the path carries cells, it asks again
// with the cells stripped, for links recorded on the geometry alone. The test looks at the size of
// the list, so pass it in empty, as the callers here do.
HRESULT VyrQelExternalFacesCaptureTools::GetLinkedEntities(VyrIQelAssociativity* associativity, VyrQelPath* path,
                                                          VyrCell* cell, VyrQelListOfFEEntities& entities)
{
  if (!associativity || !path)
    return E_INVALIDARG;
  const HRESULT found = associativity->GetAssociatedEntities(path, cell, entities);
  if (entities.Size() > 0 || path->GetCells().empty())
    return found;
  // The cells are removed from a clone, so the caller's path keeps its own. The clone is released
  // once the second query is done.
  VyrQelPath* geometry = path->Clone();
  geometry->SetCells({});
  const HRESULT again = associativity->GetAssociatedEntities(geometry, cell, entities);
  geometry->Release();
  return again;
}

// Turns an entity set into element faces. Face sets are copied through; from element sets just the
// two-dimensional elements are taken, each as its face 0; other set types give an empty result. A
// null part accepts elements of any mesh part, but a null element is refused either way, so
// callers may use the element without a test.
void VyrQelExternalFacesCaptureTools::GetElementFaces(const VyrQelFEEntities* set, VyrIQelMeshPart* part,
                                                      std::vector<VyrQelFace>& faces)
{
  faces.clear();
  if (!set)
    return;
  auto belongs = [part](const VyrQelElement* element) {
    return element && (!part || (element->GetMeshPart() && element->GetMeshPart()->IsEqual(part)));
  };
  if (set->GetType() == VyrQelFEEntityType::Faces)
  {
    for (int k = 0; k < set->GetNumberOfEntities(); ++k)
      if (belongs(set->GetFaces()[k].GetElement()))
        faces.push_back(set->GetFaces()[k]);
  }
  else if (set->GetType() == VyrQelFEEntityType::Elements)
    for (int k = 0; k < set->GetNumberOfEntities(); ++k)
    {
      VyrQelElement* element = set->GetElements()[k];
      const VyrIQelConnectivity* type = element ? element->GetConnectivity() : nullptr;
      if (belongs(element) && type && type->GetDimension() == 2)
        faces.emplace_back(element, 0);
    }
}

// The counterpart of ComputeGroupOfFaces. The lists are deleted and the path references given back
// before the maps are reset, since after the reset the pointers could no longer be reached.
void VyrQelExternalFacesCaptureTools::DeleteFaceGroups(VyrQelMapPtrToPtr& bodyFaces, VyrQelMapPtrToPtr& facePaths,
                                                       VyrQelMapPtrToPtr& boundaryPaths)
{
  for (int i = 0; i < bodyFaces.Size(); ++i)
  {
    void* body = nullptr;
    void* faces = nullptr;
    if (bodyFaces.GetElement(i, body, faces))
      delete static_cast<VyrListPtrVyrCell*>(faces);
  }
  bodyFaces.Reset();
  for (VyrQelMapPtrToPtr* paths : {&facePaths, &boundaryPaths})
  {
    for (int i = 0; i < paths->Size(); ++i)
    {
      void* cell = nullptr;
      void* path = nullptr;
      if (paths->GetElement(i, cell, path) && path)
        static_cast<VyrQelPath*>(path)->Release();
    }
    paths->Reset();
  }
}

// Goes from CAD edges to the topology in two steps: the basic edges built on each CAD edge, then
// the current edges that stand for them now. Border cells that are not edges or have no recorded
// path are passed over, so the result can be empty even with S_OK.
HRESULT VyrQelExternalFacesCaptureTools::GroupBoundaryEdges(VyrQelTopManager* manager, const VyrListPtrVyrCell& boundary,
                                                           VyrQelMapPtrToPtr& boundaryPaths,
                                                           VyrQelListOfTopologicalObject& edges)
{
  edges.RemoveAll();
  VyrQelListOfTopologicalObject basic;
  for (int b = 1; b <= boundary.Size(); ++b)
  {
    auto* cadEdge = dynamic_cast<VyrEdge*>(boundary[b]);
    void* path = nullptr;
    if (!cadEdge || boundaryPaths.Lookup(cadEdge, path) < 0 || !path)
      continue;
    VyrQelListOfTopologicalObject found;
    manager->GetBasicTopEdges(cadEdge, static_cast<VyrQelPath*>(path), found, 0, nullptr);
    basic.Append(found);
  }
  for (int i = 0; i < basic.Size(); ++i)
    if (auto* edge = static_cast<VyrQelTopEdge*>(basic.GetAt(i)))
      edge->GetCurrentEdges(3, edges, nullptr);
  // Several basic edges can lead to the same current edge, for instance after edges were merged.
  // Each should count once in the caller's checks.
  edges.RemoveDuplicate();
  return S_OK;
}

// Finds one domain per connected group of captured faces. The faces are collected by body, split
// into groups, and each group's boundary is checked; then candidate points are tried until one
// lands on a domain, with the boundary edges as a second means. Status 4 reports a group without
// boundary and status 1 a boundary edge with a loose end; both stop the search with E_FAIL, and
// domains keeps what was found before.
HRESULT VyrQelTopExternalFacesCapture::RetrieveDomains(VyrQelTopManager* manager, VyrIQelAssociativity* associativity,
                                                       double tolerance, VyrQelListOfTopologicalObject& domains,
                                                       int& status)
{
  status = 0;
  domains.RemoveAll();
  if (!manager || !associativity || !_Paths)
    return E_UNEXPECTED;
  if (!manager->GetTopData())
    return VYR_FAIL("the topology has no data");
  if (_Paths->Size() == 0)
    return S_OK;
  const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return VYR_FAIL("the topology has no mesh specifications");
  const double classification = kClassificationRatio * specifications->GetMaxSize();

  VyrQelMapPtrToPtr bodyFaces(32, 100);
  VyrQelMapPtrToPtr facePaths(32, 100);
  VyrQelMapPtrToPtr boundaryPaths(32, 100);
  manager->ActivateAllTessFace(0, nullptr);
  // The result is kept rather than returned at once, because the maps own memory and references
  // that the cleanup at the end must give back.
  HRESULT result = ComputeGroupOfFaces(_Paths, bodyFaces, facePaths, boundaryPaths);

  VyrTrace* print = VyrQelTraceServices::_Print;
  for (int b = 0; b < bodyFaces.Size() && SUCCEEDED(result); ++b)
  {
    void* bodyKey = nullptr;
    void* facesValue = nullptr;
    if (!bodyFaces.GetElement(b, bodyKey, facesValue))
      continue;
    auto* body = static_cast<VyrBody*>(bodyKey);
    const auto* faces = static_cast<const VyrListPtrVyrCell*>(facesValue);
    VyrGeoFactory* factory = body->GetFactory();
    const std::unique_ptr<VyrPvqTopologicalOperator> op(
        factory ? VyrPvqCreateTopologicalOperator(factory, manager->GetTopData(), nullptr) : nullptr);
    if (!op)
      continue;
    VyrListPtrVyrCell grouped;
    std::vector<int> sizes;
    VyrQelWdnServices::GetFaceGroups(*faces, grouped, sizes);
    int first = 1;
    // The groups lie one after another in grouped, and first is the 1-based start of the current
    // one. Sizes of 3 and 2 give faces 1 to 3, then 4 to 5. The start has to advance before g
    // does, or it would add the size of the wrong group.
    for (std::size_t g = 0; g < sizes.size(); first += sizes[g], ++g)
    {
      VyrListPtrVyrCell groupFaces;
      for (int f = first; f < first + sizes[g]; ++f)
        groupFaces.Append(grouped[f]);
      VyrListPtrVyrCell boundary;
      VyrQelWdnServices::GetGroupBoundary(groupFaces, boundary);
      // A closed set of faces, such as a whole sphere, has no border to delimit a region.
      if (boundary.Size() == 0)
      {
        status = 4;
        result = E_FAIL;
        break;
      }
      VyrQelListOfTopologicalObject boundaryEdges;
      VyrQelExternalFacesCaptureTools::GroupBoundaryEdges(manager, boundary, boundaryPaths, boundaryEdges);
      bool dangling = false;
      for (int e = 0; e < boundaryEdges.Size() && !dangling; ++e)
      {
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        static_cast<VyrQelTopEdge*>(boundaryEdges.GetAt(e))->GetCurrentVertices(start, end);
        // Degree 1 means that no other edge continues from this vertex, so the boundary does not
        // close around a region there.
        dangling = (start && start->GetDegree(0) == 1) || (end && end->GetDegree(0) == 1);
      }
      if (dangling)
      {
        status = 1;
        result = E_FAIL;
        break;
      }

      VyrQelTopDomain* found = nullptr;
      const double origin[3] = {0.0, 0.0, 0.0};
      VyrQel2DPointOnSupport located(manager->GetTessSupport(), origin);
      for (int f = 1; f <= groupFaces.Size() && !found; ++f)
      {
        auto* face = static_cast<VyrFace*>(groupFaces[f]);
        void* path = nullptr;
        int count = 0;
        VyrRawColldouble params;
        if (facePaths.Lookup(face, path) < 0 || !path ||
            FAILED(ComputeCandidatePoints(static_cast<VyrQelPath*>(path), face, associativity, tolerance, count, params)))
          continue;
        int index = 0;
        // The loop ends because each call moves index forward. A failed call also stops it, since
        // next stays 0.
        while (index < count && !found)
        {
          unsigned char next = 0;
          double point[3];
          double normal[3];
          ComputeNextPoint(static_cast<VyrQelPath*>(path), face, op.get(), classification, count, params, index, next,
                           point, normal);
          if (!next)
            break;
          found = VyrQelExternalFacesCaptureTools::LocateCandidate(manager, point, normal, tolerance, located);
        }
      }
      if (!found && boundaryEdges.Size() > 0)
      {
        // The domain that every boundary edge touches, when there is exactly one.
        VyrQelListOfTopologicalObject common;
        boundaryEdges.GetAt(0)->GetConnected(VyrQelTopologicalDimension::Domain, common, 0, 0);
        for (int e = 1; e < boundaryEdges.Size(); ++e)
        {
          VyrQelListOfTopologicalObject around;
          boundaryEdges.GetAt(e)->GetConnected(VyrQelTopologicalDimension::Domain, around, 0, 0);
          // Walks backwards so that a removal does not shift the entries still to be tested.
          // RemovePosition counts from 1, hence c + 1. With common {A, B} and around {B, C}, B
          // stays and A goes.
          for (int c = common.Size() - 1; c >= 0; --c)
            if (around.Locate(common.GetAt(c)) <= 0)
              common.VyrQelArrayOfPtr::RemovePosition(c + 1);
        }
        common.RemoveDuplicate();
        // Two or more shared domains leave the choice open and none gives no answer; in both cases
        // the group stays without a domain.
        if (common.Size() == 1)
          found = static_cast<VyrQelTopDomain*>(common.GetAt(0));
      }
      // A group without a domain is traced but is not an error: the result stays successful, so
      // the caller may get fewer domains than there are groups.
      if (found)
      {
        domains.Append(found);
        if (print)
          print->TraPrint("VyrQelTopExternalFacesCapture::RetrieveDomains: domain = %u trouv\xe9 pour le groupe = %i du "
                          "support = %i\n",
                          found->GetTag(), static_cast<int>(g + 1), b);
      }
      else if (print)
        print->TraPrint("VyrQelTopExternalFacesCapture::RetrieveDomains: Pas de domaine trouv\xe9 pour le groupe = %i du "
                        "support = %i\n",
                        static_cast<int>(g + 1), b);
    }
  }
  VyrQelExternalFacesCaptureTools::DeleteFaceGroups(bodyFaces, facePaths, boundaryPaths);
  return result;
}
