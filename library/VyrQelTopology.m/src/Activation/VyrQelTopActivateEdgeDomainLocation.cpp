// Locating contours in the domains rebuilt from the sub-faces of a face: the domain that holds a
// contour, the faces valid for the computation, and the domain found for a point.
#include "VyrQelTopActivateEdgeAlgorithms.h"

#include "VyrQel2DPointOnSupport.h"
#include "VyrQelSort.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopActivateEdgeTools.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{
using SubFace = VyrQelTopActivateEdgeAlgorithms::SubFace;
using SubFaceContour = VyrQelTopActivateEdgeAlgorithms::SubFaceContour;
using VyrQelTopActivateEdgeLocal::CurrentUsesInOrder;
using VyrQelTopActivateEdgeLocal::IsMergeBounded;
using VyrQelTopActivateEdgeLocal::UsesStoodFor;

// Fraction of the mesh's maximal size that FindDomain takes as _Tolerance: a maximal size of 5
// gives 0.05.
constexpr double kToleranceOfSize = 0.01;
// IsValidFaceForComputation refuses a face outright only when this flag and the next are both set;
// a face with just one of them goes on to the contour checks.
constexpr int kFaceCreatedFromHole = 0x2000;
constexpr int kFaceSewnOnSupport = 0x8000;
// Ten active domains are still accepted by FindDomain; eleven make it fail.
constexpr int kMaximalDomainsOnFace = 10;
// Both the number of pairs asked for each contour and boundary, and the size of the arrays that
// receive them, so the two must stay equal.
constexpr int kNearestPairs = 10;
}  // namespace

// Tries the cheap box test first and the nearest pairs only when that does not settle it. S_OK
// comes with both outputs set; S_FALSE means nothing was decided, and then, as on an error, both
// outputs are null. _Tolerance must already hold a value for the current mesh, since both stages
// use it.
long VyrQelTopActivateEdgeAlgorithms::LocateInDomain(VyrQelArrayOfPtr& contours, VyrQelArrayOfPtr& candidates,
                                                     VyrQelMapPtrToPtr& edgeBoxes, SubFaceContour*& located,
                                                     SubFace*& subFace)
{
  located = nullptr;
  subFace = nullptr;
  if (!_Manager || contours.IsEmpty() || candidates.IsEmpty())
    return E_INVALIDARG;

  // By boxes: a contour inside the box of exactly one candidate.
  std::vector<VyrMathBox> boxes;
  // Gathered during the box pass but used only by the second stage: the contours flagged
  // ActiveBoundary, and the faces to activate.
  VyrQelArrayOfPtr boundaries(0, 1);
  VyrQelArrayOfPtr faces(0, 1);
  // One missing contour or one empty box turns the box test off for all candidates: a candidate of
  // unknown extent might also hold the contour, so a single match would prove nothing.
  bool boxesHad = true;
  for (SubFace* candidate : VyrTyped<SubFace>(candidates))
  {
    VyrMathBox box;
    box.SetToEmpty();
    for (SubFaceContour* contour : VyrTyped<SubFaceContour>(candidate->Contours))
    {
      if (!contour)
      {
        boxesHad = false;
        continue;
      }
      box.AddInside(contour->GetBox());
      if (contour->Flags & SubFaceContour::ActiveBoundary)
        boundaries.Append(contour);
    }
    for (VyrQelTopologicalObject* face : candidate->Faces)
      faces.Append(face);
    boxesHad = boxesHad && !box.IsEmpty();
    box.Inflate(_Tolerance);
    // Pushed for each candidate, even with an empty box, so that boxes[i - 1] keeps matching the
    // 1-based candidates[i].
    boxes.push_back(box);
  }
  if (boxesHad)
  {
    // Counted over all contours and candidates together, not per contour. One contour inside two
    // boxes, or two contours inside one box each, both give 2 and leave the decision to the
    // nearest pairs.
    int pairs = 0;
    SubFaceContour* pairContour = nullptr;
    SubFace* pairSubFace = nullptr;
    for (SubFaceContour* contour : VyrTyped<SubFaceContour>(contours))
    {
      const VyrMathBox box = contour->GetBox();
      if (box.IsEmpty())
        continue;
      for (int i = 1; i <= candidates.Size(); ++i)
        if (boxes[static_cast<std::size_t>(i - 1)].IsContaining(box))
        {
          ++pairs;
          pairContour = contour;
          pairSubFace = static_cast<SubFace*>(candidates[i]);
        }
    }
    if (pairs == 1)
    {
      located = pairContour;
      subFace = pairSubFace;
      return S_OK;
    }
  }

  // By the nearest pairs of uses between the contours and the boundaries of the candidates.
  struct Pair
  {
    // contour, use and abscissa are on the side to be located, the boundary members on the
    // candidate's side. The distance is kept in a parallel array at the same index, because the
    // sort works on plain doubles.
    SubFaceContour* contour;
    VyrQelTopEdgeUse* use;
    double abscissa;
    VyrQelTopEdgeUse* boundaryUse;
    double boundaryAbscissa;
  };
  std::vector<Pair> pairs;
  std::vector<double> distances;
  try
  {
    for (SubFaceContour* b : VyrTyped<SubFaceContour>(boundaries))
      for (SubFaceContour* contour : VyrTyped<SubFaceContour>(contours))
      {
        VyrQelTopEdgeUse* firstOut[kNearestPairs] = {};
        VyrQelTopEdgeUse* secondOut[kNearestPairs] = {};
        double firstAbscissas[kNearestPairs] = {};
        double secondAbscissas[kNearestPairs] = {};
        double found_distances[kNearestPairs] = {};
        int found = 0;
        if (FAILED(VyrQelTopologyServices::GetMinDistanceBetweenContours(
                _Manager, contour->EdgeUses, b->EdgeUses, kNearestPairs, 0, &edgeBoxes, found, firstOut,
                firstAbscissas, secondOut, secondAbscissas, found_distances)))
          continue;
        // The bound keeps the reads within the arrays even if found exceeds their size.
        for (int i = 0; i < std::min(found, kNearestPairs); ++i)
        {
          if (!firstOut[i] || !secondOut[i])
            continue;
          pairs.push_back({contour, firstOut[i], firstAbscissas[i], secondOut[i], secondAbscissas[i]});
          distances.push_back(found_distances[i]);
        }
      }
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  // Receives positions in pairs, so the pairs themselves are never moved. With no pair it stays
  // empty, the loop below does not run and the result is S_FALSE.
  std::vector<int> order(distances.size());
  if (!distances.empty())
    VyrQelSort::SortTab(static_cast<int>(distances.size()), distances.data(), order.data());

  std::vector<VyrQelTessFace*> tessFaces;
  for (VyrQelTopFace* f : VyrTyped<VyrQelTopFace>(faces))
    if (VyrQelTessFace* tessFace = f->GetTessFace())
      tessFaces.push_back(tessFace);
  _Manager->ActivateAllTessFace(static_cast<int>(tessFaces.size()), tessFaces.data());

  for (int index : order)
  {
    const Pair& pair = pairs[static_cast<std::size_t>(index)];
    VyrQelTopEdge* edge = pair.use->GetEdge();
    if (!edge)
      continue;
    const double length = edge->GetLengthOnTess();
    double abscissa = pair.abscissa;
    // The point is moved away from the ends of the edge, where it would lie at or near a vertex.
    // With a tolerance of 0.05, abscissa 0 on a length of 2 becomes 0.05. A length of 0.08 is too
    // short for that margin, so abscissa 0.07 goes to 0.06 and 0.01 goes to 0.02. The split also
    // keeps the clamp's lower bound below its upper one, which std::clamp requires.
    if (length <= 2.0 * _Tolerance)
      abscissa = length - abscissa <= abscissa ? 0.75 * length : 0.25 * length;
    else
      abscissa = std::clamp(abscissa, _Tolerance, length - _Tolerance);
    VyrQel2DPointOnSupport point;
    // A point that cannot be placed only costs this pair, whereas a failure of LocatePoint below
    // ends the search.
    if (FAILED(edge->PlacePointOnSupportFromUse(point, pair.use, abscissa)))
      continue;
    int side = 0;
    const long result = LocatePoint(&point, pair.boundaryUse, pair.boundaryAbscissa, _Tolerance, side);
    if (FAILED(result))
      return result;
    SubFaceContour* boundary = ContourOf(pair.boundaryUse);
    SubFace* holder = boundary ? boundary->Owner : nullptr;
    // Side 1 puts the point in the sub-face that owns the boundary, and the first pair to give a
    // usable side decides.
    if (side == 1 && holder)
    {
      located = pair.contour;
      subFace = holder;
      return S_OK;
    }
    // Side -1 only excludes the owner. With two candidates the other one follows by elimination;
    // with three or more it stays open and the next pair is tried.
    if (side == -1 && candidates.Size() == 2 && holder)
    {
      located = pair.contour;
      subFace = static_cast<SubFace*>(candidates[1] == holder ? candidates[2] : candidates[1]);
      return S_OK;
    }
  }
  return S_FALSE;
}

// The verdict is in valid, not in the return code: a refused face also returns S_OK, so callers
// must test both. vertices is filled along the way and may be partly filled when the face is
// refused.
long VyrQelTopActivateEdgeAlgorithms::IsValidFaceForComputation(VyrQelTopFace* face, VyrQelHashPTab& vertices,
                                                                unsigned char mergeTest, unsigned char& valid)
{
  valid = 0;
  if (!face)
    return E_INVALIDARG;
  if (face->IsFlagged(kFaceCreatedFromHole) && face->IsFlagged(kFaceSewnOnSupport))
    return S_OK;
  VyrQelArrayOfPtr current;
  // Whether a use's current uses run along a merge edge or end at a merge vertex.
  auto mergedCurrentUses = [&](VyrQelTopEdgeUse* use, bool collect) {
    // current is shared by all calls of this lambda and holds only the uses of the latest one.
    CurrentUsesInOrder(use, current);
    for (VyrQelTopEdgeUse* currentUse : VyrTyped<VyrQelTopEdgeUse>(current))
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      currentUse->GetCurrentVertices(start, end);
      if (!start || !end)
        continue;
      // Only starts are collected: around a closed contour each end is the start of the next use.
      // With mergeTest at zero, this collection is the only effect of the call.
      if (collect)
        vertices.FindOrAdd(start);
      if (mergeTest && currentUse->GetEdge() && IsMergeBounded(currentUse->GetEdge(), start, end))
        return true;
    }
    return false;
  };

  // The order matters: a back-and-forth contour is checked against the vertices gathered from the
  // contours visited before it, that is, those after it in the face's list.
  for (auto* contour = face->GetLastContour(); contour;
       contour = static_cast<VyrQelTopFaceContour*>(contour->GetPrev()))
  {
    const bool backAndForth = contour->IsAnEdgeAR() != 0;
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
      if (!edge)
        continue;
      if (!backAndForth)
      {
        if (!edge->IsExternal())
        {
          if (mergedCurrentUses(use, true))
            return S_OK;
          continue;
        }
        // An external edge is judged on the use's own current vertices, without going through its
        // current uses.
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        use->GetCurrentVertices(start, end);
        if (!start || !end)
          continue;
        if (mergeTest && (start->IsVertexType(kVyrActivationMergeVertex) || end->IsVertexType(kVyrActivationMergeVertex)))
          return S_OK;
        vertices.FindOrAdd(start);
        continue;
      }
      // Nothing is collected here, otherwise the vertices of this contour would enter the table
      // and then pass the test below by their own presence.
      if (mergeTest && mergedCurrentUses(use, false))
        return S_OK;
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      use->GetCurrentVertices(ends[0], ends[1]);
      for (VyrQelTopVertex* vertex : ends)
      {
        if (!vertex)
          continue;
        VyrQelListOfTopologicalObject faces;
        vertex->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0);
        // Size must count distinct faces, since the test below reads more than one as a vertex
        // shared with another face.
        faces.RemoveDuplicate();
        // 0: the face is not among those connected to the vertex. 1: the vertex is shared with
        // another face and was not met on the contours visited so far. -1: accepted. For a vertex
        // on faces A and B, checking A gives 1 unless the vertex is already in the table; on A
        // alone it gives -1.
        const int variant = !faces.Contains(face) ? 0 : (faces.Size() > 1 && !vertices.IsIn(vertex) ? 1 : -1);
        if (variant < 0)
          continue;
        VyrQelTraceServices::_Print->TraPrint(
            variant == 0 ? "VyrQelTopActivateEdgeAlgorithms::IsValidFaceForComputation: Not possible for edge to "
                           "activate = %u : vertex = %u of edge on face = %u is not seen by face (0) = %u\n"
                         : "VyrQelTopActivateEdgeAlgorithms::IsValidFaceForComputation: Not possible for edge to "
                           "activate = %u : vertex = %u of edge on face = %u is not seen by face (1) = %u\n",
            _Edge ? _Edge->GetTag() : 0u, vertex->GetTag(), edge->GetTag(), face->GetTag());
        return S_OK;
      }
    }
  }
  valid = 1;
  return S_OK;
}

// Success does not guarantee a domain: a point without a face, or one not found inside exactly one
// sub-face, gives S_OK with a null domain. Past the shortcut for a single active domain, the call
// also changes _Manager, _Tolerance and _FaceOfEdgeUse.
long VyrQelTopActivateEdgeAlgorithms::FindDomain(const VyrQel2DPointOnSupport* point, double dist,
                                                 VyrQelTopDomain*& domain)
{
  domain = nullptr;
  if (!point)
    return E_INVALIDARG;
  VyrQelTessFace* tessFace = point->GetTessFace();
  auto* face = tessFace ? static_cast<VyrQelTopFace*>(tessFace->GetOwner()) : nullptr;
  if (!face)
    return S_OK;

  int active = 0;
  VyrQelTopDomain* last = nullptr;
  for (int i = 0; i < face->GetNumberOfDomain(); ++i)
    if (VyrQelTopDomain* candidate = face->GetIemeDomain(i); candidate && candidate->IsActive())
    {
      ++active;
      last = candidate;
    }
  if (active == 0 || active > kMaximalDomainsOnFace)
    return VYR_FAIL("the face has no active domain, or too many");
  // With a single active domain there is nothing to choose, so it is returned without testing that
  // the point lies inside it.
  if (active == 1)
  {
    domain = last;
    return S_OK;
  }

  domain = nullptr;
  _Manager = face->GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = _Manager ? _Manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return E_UNEXPECTED;
  _Tolerance = kToleranceOfSize * specifications->GetMaxSize();

  VyrQelHashPTab vertices(100, 192);
  unsigned char valid = 0;
  if (FAILED(IsValidFaceForComputation(face, vertices, 1, valid)) || !valid)
    return VYR_FAIL("the face is not valid for the computation");

  VyrQelHashPTab faceEdges(100, 8);
  VyrQelArrayOfPtr faceUses;
  VyrQelMapPtrToPtr useFaces(80, 8);
  VyrQelArrayOfPtr current;
  for (auto* contour = face->GetFirstContour(); contour;
       contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      if (!use || !use->GetEdge())
        continue;
      UsesStoodFor(use, current);
      for (VyrQelTopEdgeUse* taken : VyrTyped<VyrQelTopEdgeUse>(current))
      {
        // Edges are kept once each while uses are all appended: two uses of the same edge give one
        // entry in faceEdges and two in faceUses.
        faceEdges.FindOrAdd(taken->GetEdge());
        faceUses.Append(taken);
        useFaces.Add(taken, face);
        VyrActivationSet(_FaceOfEdgeUse, taken, face);
      }
    }

  VyrQelArrayOfPtr subFaces;
  VyrQelArrayOfPtr scratch(1024);
  // Starts at the number of distinct edges and is handed to both building steps in turn.
  int remaining = faceEdges.Size();
  long result = UpdateListOfSubFaces(face, faceUses, faceEdges, remaining, subFaces, scratch);
  if (FAILED(result))
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopActivateEdgeAlgorithms::FindDomain : UpdateListOfSubFaces failed for face = %u\n", face->GetTag());
  if (SUCCEEDED(result))
  {
    // Runs only once the sub-faces exist, and before the domain contours of the uses are read
    // below.
    result = BuildDomainsFromFaces(face, faceEdges, remaining, subFaces, useFaces);
    if (FAILED(result))
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopActivateEdgeAlgorithms::FindDomain : BuildDomainFromFaces failed for face = %u\n", face->GetTag());
  }
  if (SUCCEEDED(result))
  {
    SubFace* inside = nullptr;
    int insideCount = 0;
    for (SubFace* s : VyrTyped<SubFace>(subFaces))
    {
      int side = 0;
      // A sub-face whose test fails counts as not holding the point.
      if (SUCCEEDED(IsPointInside(s, point, dist, side)) && side == 1)
      {
        ++insideCount;
        inside = s;
      }
    }
    // None or several matches are only traced: the domain stays null and result keeps its success
    // code.
    if (insideCount == 1)
    {
      // The domain is read from the domain contours of the current uses of the sub-face's boundary.
      for (SubFaceContour* c : VyrTyped<SubFaceContour>(inside->Contours))
        for (VyrQelTopEdgeUse* u : VyrTyped<VyrQelTopEdgeUse>(c->EdgeUses))
        {
          VyrQelTopEdgeUse* currentUse = u ? u->GetCurrentEdgeUse() : nullptr;
          if (!currentUse)
            continue;
          VyrQelTopDomainContour* contour = currentUse->GetContour();
          if (!contour)
          {
            domain = nullptr;
            continue;
          }
          if (VyrQelTopDomain* parent = contour->GetDomain())
          {
            domain = parent;
            break;
          }
        }
    }
    else
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopActivateEdgeAlgorithms::FindDomain : IsPointInside failed for face = %u\n", face->GetTag());
  }
  // Failures of the two building steps are kept in result instead of being returned at once, so
  // this call is made after them too.
  _Manager->ActivateAllTessFace(0, nullptr);
  return result;
}
