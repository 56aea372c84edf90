// The topological clean-up's domains: the detection of irregular patches in a face partition, their
// analysis into corners and kinds, their refinement, and the domain a face lies in.
#include "VyrQelStTopologicalCleanUp.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStCleanUpDomain.h"
#include "VyrQelStCleanUpServices.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStTools.h"
#include "VyrQelStVisu.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>
#include <vector>

namespace
{
constexpr int kMaxAttempts = 4;
constexpr int kMaxWalk = 5;
constexpr int kMaxReflexCorners = 6;
constexpr int kWholePartitionMaxFaces = 20;
constexpr double kGetAngleTolerance = 1e-6;
constexpr int kRejected = 248;  // colour of the visualisation hook

// Both ends count as near: with a tolerance of 10, a target of 90 takes 80 and 100.
bool NearAngle(double angle, double target, double tolerance) { return std::abs(angle - target) <= tolerance; }
}  // namespace

// ---- Detection ---------------------------------------------------------------------------------

HRESULT VyrQelStTopologicalCleanUp::ComputeContourAngles(VyrQelStListOfObjects& contour, std::vector<double>& angles)
{
  // Fills one angle per contour node, in contour order, so that a position in the contour is also
  // an index into the angles. AnalyseDomain relies on this. On failure the list may be partly
  // filled and must not be used.
  angles.clear();
  const int n = contour.GetNumberOf();
  for (int i = 0; i < n; ++i)
  {
    auto* node = static_cast<VyrQelStNode*>(contour[i]);
    // The contour is closed: for four nodes, node 0 has node 3 before it and node 1 after it.
    // Adding n keeps the index from going negative.
    const auto* previous = static_cast<VyrQelStNode*>(contour[(i + n - 1) % n]);
    const auto* next = static_cast<VyrQelStNode*>(contour[(i + 1) % n]);
    const VyrQelPointOnSupport* position = node->GetPosition();
    if (!position)
      return E_UNEXPECTED;
    double normal[3] = {0.0, 0.0, 0.0};
    HRESULT evaluated = E_FAIL;
    if (position->GetSupportDimension() == 2)
      evaluated = position->EvalDirection(normal);
    else
    {
      // A node on a line or a point has no face normal of its own. Its coordinates are located on
      // the face through the partition's work point, and the normal is taken there.
      VyrQelPointOnSupport* work = _Partition ? _Partition->GetWorkPoint() : nullptr;
      if (!work)
        return E_OUTOFMEMORY;
      double xyz[3];
      node->GetCoordinates(xyz);
      work->SetCoordinates(xyz);
      if (SUCCEEDED(work->LocateOnSupport(nullptr, 1)))
        evaluated = work->EvalDirection(normal);
    }
    if (FAILED(evaluated))
      return VYR_FAIL("no normal is found at a contour node");
    // The contour is turned through from the previous node to the next one about the reversed
    // normal, which gives the angle on the patch's side: AnalyseDomain takes values near 90 as
    // convex corners and near 270 as reflex ones.
    const double reversed[3] = {-normal[0], -normal[1], -normal[2]};
    double here[3];
    double before[3];
    double after[3];
    node->GetCoordinates(here);
    previous->GetCoordinates(before);
    next->GetCoordinates(after);
    angles.push_back(VyrQelMath::GetAngle(here, before, after, reversed, kGetAngleTolerance));
  }
  return S_OK;
}

// Finds the corners of a patch and sets its kind: 0 when it is not four-sided, 1 for four corners,
// 2 when opposite sides also have equal numbers of edges. With grow set, reflex corners are filled
// with neighbouring faces and the contour is analysed again. The pool holds faces the patch may
// not take, and the faces it does take are added to it. S_OK with kind 0 is a normal outcome.
HRESULT VyrQelStTopologicalCleanUp::AnalyseDomain(VyrQelStCleanUpDomain* record, VyrQelStListOfObjects& pool,
                                                  int grow, int strict)
{
  if (!record)
    return E_INVALIDARG;
  if (!_Partition || _Partition->GetDimension() != 2)
    return VYR_FAIL("the clean-up has no face partition");
  const double tolerance = _AngleTolerance;
  // With a tolerance of 10, angles from 80 to 190 are allowed, or from 80 to 200 when strict. One
  // angle outside the range is enough to keep the patch from being four-sided.
  const double upper = (strict ? 190.0 : 180.0) + tolerance;
  const double lower = 90.0 - tolerance;
  std::vector<double> angles;
  std::unordered_set<const VyrQelStObject*> handled;
  int convex = 0;
  int reflex = 0;
  bool forbidden = false;

  // Each round measures the contour afresh. The last one does not grow the patch, so the corner
  // positions it records belong to the contour as it stands.
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt)
  {
    VyrQelStListOfObjects& contour = *record->_Contour;
    VYR_TRY(ComputeContourAngles(contour, angles));
    record->_NbCorners = 0;
    record->_Kind = 0;
    convex = reflex = 0;
    forbidden = false;
    std::vector<int> reflexPositions;
    for (int p = 0; p < contour.GetNumberOf(); ++p)
    {
      const double a = angles[static_cast<std::size_t>(p)];
      if (NearAngle(a, 90.0, tolerance) || NearAngle(a, 270.0, tolerance))
      {
        record->_CornerPositions[record->_NbCorners] = p;
        record->_CornerAngles[record->_NbCorners] = a;
        ++record->_NbCorners;
        if (NearAngle(a, 90.0, tolerance))
          ++convex;
        else
        {
          ++reflex;
          reflexPositions.push_back(p);
        }
      }
      if (a < lower || a > upper)
        forbidden = true;
      // The corner arrays have a fixed size, so the scan stops as soon as they are full.
      if (record->_NbCorners == VyrQelStCleanUpDomain::kMaxCorners)
        break;
    }
    if (convex == 4 && reflex == 0)
      break;
    if (reflex >= kMaxReflexCorners || attempt + 1 >= kMaxAttempts || !grow)
      break;

    // Grow the patch around each reflex corner not handled yet, by the larger of the forward and
    // backward walks.
    bool grew = false;
    const int n = contour.GetNumberOf();
    for (int position : reflexPositions)
    {
      VyrQelStObject* corner = contour[position];
      // A corner is grown from only once, even if it is still reflex in a later round. The set
      // holds nodes rather than positions, because positions change when the contour is rebuilt.
      if (handled.count(corner))
        continue;
      handled.insert(corner);
      VyrQelStListOfObjects walks[2] = {VyrQelStListOfObjects(10), VyrQelStListOfObjects(10)};
      for (int direction = 0; direction < 2; ++direction)
      {
        VyrQelStListOfObjects& candidates = walks[direction];
        VyrQelStObject* previous = corner;
        for (int k = 1; k <= kMaxWalk; ++k)
        {
          const int step = direction == 0 ? k : -k;
          // Wraps a step in either direction: with 8 nodes, position 1 and step -3 give -2, which
          // becomes 6. The added n is needed because % keeps the sign of a negative number.
          const int at = ((position + step) % n + n) % n;
          VyrQelStObject* node = contour[at];
          const double a = angles[static_cast<std::size_t>(at)];
          VyrQelStListOfObjects faces(10);
          const bool stop = NearAngle(a, 90.0, tolerance) || NearAngle(a, 270.0, tolerance);
          // A walk ends at the next corner. There only the faces shared with the previous node are
          // taken, so that the patch does not spread past the corner. A reflex corner reached this
          // way counts as handled, since the walk has already filled its side.
          if (stop)
          {
            static_cast<VyrQelStNode*>(previous)->GetCommonFaces(static_cast<VyrQelStNode*>(node), faces, nullptr);
            if (NearAngle(a, 270.0, tolerance))
              handled.insert(node);
          }
          else
            previous->GetAllElements(faces);
          // Only free faces of the same partition qualify: not frozen, not in the patch already,
          // and not claimed in the pool by another patch or by the caller.
          for (VyrQelStObject* face : faces)
            if (face->GetDimension() == 2 && face->GetPartition() == _Partition && !face->IsFrozen() &&
                !record->_Faces->IsIn(face) && !pool.IsIn(face) && !candidates.IsIn(face))
              candidates.Add(face);
          if (stop)
            break;
          previous = node;
        }
      }
      // The forward walk wins a tie. If neither walk found a face, this corner adds nothing.
      VyrQelStListOfObjects& larger = walks[1].GetNumberOf() > walks[0].GetNumberOf() ? walks[1] : walks[0];
      if (larger.GetNumberOf() == 0)
        continue;
      record->_Faces->Add(larger);
      // Claiming the faces at once keeps the other corners, and the patches analysed later with
      // the same pool, from taking them too.
      pool.Add(larger);
      grew = true;
    }
    if (!grew)
      break;
    record->_Contour->Reset();
    int count = 0;
    int* starts = nullptr;
    const HRESULT contoured = VyrQelStComputeContours(_Studio, *record->_Faces, *record->_Contour, count, starts, 0, 0);
    const int first = starts && count >= 1 ? starts[0] : 0;
    const int last = starts && count >= 1 ? starts[1] : 0;
    delete[] starts;
    // A patch that now has a hole or falls into several loops cannot be four-sided, so the growth
    // ends here.
    if (FAILED(contoured) || count != 1)
      break;
    // The contour list may hold more than the loop itself; only the range given by the starts is
    // kept, so that the neighbours wrap correctly at its ends.
    if (first != 0 || last != record->_Contour->GetNumberOf())
    {
      VyrQelStListOfObjects one(10);
      one.Add(*record->_Contour, first, last - first);
      *record->_Contour = one;
    }
  }

  // Five or more convex corners: the largest angles are dropped when the fifth smallest is not
  // below a right angle.
  if (convex != 4 && convex >= 5 && !forbidden && strict)
  {
    std::vector<double> increasing(record->_CornerAngles, record->_CornerAngles + record->_NbCorners);
    std::stable_sort(increasing.begin(), increasing.end());
    if (increasing.size() >= 5 && increasing[4] >= 90.0)
    {
      // For angles 80, 85, 88, 89 and 92 the limit is 89 and the corner of 92 is dropped, which
      // leaves four. Five angles of exactly 90 all stay, and the patch keeps kind 0.
      const double limit = increasing[3];
      int kept = 0;
      for (int k = 0; k < record->_NbCorners; ++k)
      {
        if (record->_CornerAngles[k] > limit)
          continue;
        if (!(*record->_Contour)[record->_CornerPositions[k]])
          return VYR_FAIL("a corner of the contour is missing");
        // The arrays are compacted in place, which works because kept never runs ahead of k, and
        // the corners stay in contour order.
        record->_CornerPositions[kept] = record->_CornerPositions[k];
        record->_CornerAngles[kept] = record->_CornerAngles[k];
        ++kept;
      }
      record->_NbCorners = kept;
      convex = kept;
    }
  }
  if (convex != 4 || forbidden || record->_NbCorners != 4)
    return S_OK;
  record->_Kind = 1;
  const int* p = record->_CornerPositions;
  const int n = record->_Contour->GetNumberOf();
  // Compares opposite sides by their number of edges; the last side wraps past the start, hence n.
  // With 10 nodes and corners at 0, 2, 5 and 7 the sides are 2, 3, 2 and 3, which gives kind 2.
  // Corners at 0, 2, 5 and 8 give sides 2, 3, 3 and 2, so the kind stays 1.
  if (p[1] - p[0] == p[3] - p[2] && p[2] - p[1] == p[0] - p[3] + n)
    record->_Kind = 2;
  return S_OK;
}

// Gathers irregular nodes, groups the faces around them into connected patches and analyses each
// one. Without seeds the old domains are freed and the result is held in _Domains: the records
// pointer then belongs to this object and is valid only until that vector changes. With seeds
// _Domains is left alone, and the caller must delete both the array and its records. In both cases
// _Partition and the angles are set to the given partition.
HRESULT VyrQelStTopologicalCleanUp::DetectDomains(VyrIQelStPartition* partition, int& count,
                                                  VyrQelStCleanUpDomain**& records, VyrQelStListOfObjects* seeds,
                                                  VyrQelStListOfObjects* excluded, int wholePartition)
{
  count = 0;
  records = nullptr;
  if (!partition || partition->GetDimension() != 2)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  if (!seeds)
    FreeDomains();
  _Partition = partition;
  _Angles.Compute(partition);

  VyrQelStListOfObjects allNodes(10);
  if (!seeds)
    partition->GetComposition(VyrQelStTypeNode, allNodes);
  const VyrQelStListOfObjects& seedList = seeds ? *seeds : allNodes;

  // Candidate nodes: irregular ones close to other irregular nodes or to the free boundary. The
  // candidates and their faces can run to thousands on a large partition: they are searched by
  // their index.
  VyrQelStListOfObjects candidates(10);
  VyrQelStListOfObjects layers(10);
  VyrQelStListOfObjects linked(10);
  for (VyrQelStNode* seed : VyrTyped<VyrQelStNode>(seedList))
  {
    if (candidates.IsInFast(seed) || IsLocked(seed))
      continue;
    if (VyrQelStCleanUpServices::Irregularity(seed, &_Angles) == 0)
      continue;
    if (wholePartition)
    {
      candidates.Add(seed);
      continue;
    }
    layers.Reset();
    seed->GetLayerNodes(2, layers, nullptr, 0, nullptr);
    bool near = false;
    for (VyrQelStNode* layer : VyrTyped<VyrQelStNode>(layers))
      if (layer != seed && layer->GetSupportDimension() >= 2 &&
          VyrQelStCleanUpServices::Irregularity(layer, &_Angles) != 0)
      {
        near = true;
        candidates.FindOrAdd(layer);
      }
    // An irregular node with no irregular inner node in its two layers is still taken when it is
    // linked to a node on the free boundary. Otherwise it is left alone.
    if (!near)
    {
      linked.Reset();
      seed->GetLinkedNodes(linked);
      for (VyrQelStObject* other : linked)
        if (VyrQelStCleanUpServices::IsOnFreeBoundary(other, nullptr))
        {
          near = true;
          break;
        }
    }
    if (near)
      candidates.FindOrAdd(seed);
  }

  // Nodes beside triangles join the candidates next to them.
  VyrQelStListOfObjects added(10);
  for (VyrQelStNode* seed : VyrTyped<VyrQelStNode>(seedList))
  {
    // The nodes found here go into a separate list, so that the tests in this loop see only the
    // candidates of the first pass and one addition cannot bring in the next.
    if (candidates.IsInFast(seed) || !HasOuterTriangle(seed) || IsLocked(seed))
      continue;
    if (wholePartition)
    {
      added.FindOrAdd(seed);
      continue;
    }
    layers.Reset();
    seed->GetLayerNodes(2, layers, nullptr, 0, nullptr);
    bool skip = false;
    // An inner candidate within two layers rules the seed out. Only then do its linked nodes
    // decide, by being candidates themselves or by lying on the free boundary.
    for (VyrQelStObject* layer : layers)
      if (layer != seed && layer->GetSupportDimension() >= 2 && candidates.IsInFast(layer))
      {
        skip = true;
        break;
      }
    if (skip)
      continue;
    linked.Reset();
    seed->GetLinkedNodes(linked);
    for (VyrQelStObject* other : linked)
      if (candidates.IsInFast(other) || VyrQelStCleanUpServices::IsOnFreeBoundary(other, nullptr))
      {
        added.FindOrAdd(seed);
        break;
      }
  }
  candidates.Add(added);

  // The faces of the candidates, in connected groups.
  VyrQelStListOfObjects faces(10);
  VyrQelStListOfObjects around(10);
  for (VyrQelStNode* candidate : VyrTyped<VyrQelStNode>(candidates))
  {
    around.Reset();
    candidate->GetLinkedFaces(around, partition);
    for (VyrQelStObject* face : around)
      if (face->GetPartition() == partition && !face->IsFrozen() && !(excluded && excluded->IsIn(face)) &&
          !faces.IsInFast(face))
        faces.Add(face);
  }
  if (faces.GetNumberOf() == 0)
    return S_OK;
  if (wholePartition)
  {
    // One candidate face is enough to take the whole partition as a single patch. Above 20 faces
    // no domain is returned at all; exactly 20 still pass.
    faces.Reset();
    partition->GetComposition(VyrQelStTypeFace, faces);
    if (faces.GetNumberOf() > kWholePartitionMaxFaces)
      return S_OK;
  }

  // The pool starts with the faces of all groups, so a growing patch cannot take faces from a
  // group not analysed yet.
  VyrQelStListOfObjects pool(faces);
  if (excluded)
    pool.Add(*excluded);
  int nbGroups = 0;
  int* groupStarts = nullptr;
  // The faces are reordered so that each group is consecutive. Starts of 0, 4 and 9 mean two
  // groups: the first 4 faces and the next 5. The array is handed over to the caller, and the
  // owner below frees it on every return.
  VYR_TRY(SortObjectsByDomains(_Studio, faces, nbGroups, groupStarts, 1, 0));
  std::unique_ptr<int[]> ownedStarts(groupStarts);
  std::vector<VyrQelStCleanUpDomain*> found;
  for (int g = 0; g < nbGroups; ++g)
  {
    VyrQelStListOfObjects group(10);
    group.Add(faces, groupStarts[g], groupStarts[g + 1] - groupStarts[g]);
    VyrQelStListOfObjects contour(10);
    int nbContours = 0;
    int* contourStarts = nullptr;
    const HRESULT contoured = VyrQelStComputeContours(_Studio, group, contour, nbContours, contourStarts, 0, 0);
    std::unique_ptr<int[]> ownedContourStarts(contourStarts);
    // Only a patch with a single outline can become a domain; one with a hole has more than one
    // contour and is only shown in the viewer.
    if (FAILED(contoured) || nbContours != 1)
    {
      if (VyrQelStVisu* visu = _Studio->GetVisu())
        for (VyrQelStObject* face : group)
          visu->ShowObject(face, kRejected, -1, 0, 0);
      continue;
    }
    auto record = std::make_unique<VyrQelStCleanUpDomain>();
    record->_Faces->Add(group);
    record->_Contour->Add(contour, contourStarts[0], contourStarts[1] - contourStarts[0]);
    // A whole partition has nothing left to grow into, so growth is off. If the analysis fails,
    // the record is freed on leaving this round.
    if (FAILED(AnalyseDomain(record.get(), pool, wholePartition ? 0 : 1, 0)))
      continue;
    found.push_back(record.release());
  }

  count = static_cast<int>(found.size());
  if (seeds)
  {
    records = new VyrQelStCleanUpDomain*[found.size() + 1];
    std::copy(found.begin(), found.end(), records);
  }
  else
  {
    _Domains = found;
    records = _Domains.data();
  }
  return S_OK;
}

// Looks for smaller patches inside the domains that are not four-sided. It detects from each inner
// irregular node, keeps the candidates that can be meshed and picks a set without overlaps. The
// new records are appended to _Domains, so indices of existing records stay valid, but a records
// pointer obtained earlier does not.
HRESULT VyrQelStTopologicalCleanUp::RefineDomains(int& count, VyrQelStCleanUpDomain**& records)
{
  VyrQelStListOfObjects pool(10);
  for (VyrQelStCleanUpDomain* record : _Domains)
    pool.Add(*record->_Faces);

  std::vector<VyrQelStCleanUpDomain*> created;
  const std::vector<VyrQelStCleanUpDomain*> domains(_Domains);
  for (VyrQelStCleanUpDomain* record : domains)
  {
    if (record->_Kind != 0)
      continue;
    // Inner irregular nodes of the record.
    VyrQelStListOfObjects inner(10);
    VyrQelStListOfObjects nodes(10);
    for (VyrQelStObject* face : *record->_Faces)
    {
      nodes.Reset();
      face->GetComposition(nodes);
      for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
        if (!record->_Contour->IsIn(node) && node->GetSupportDimension() > 1 && !inner.IsIn(node) &&
            VyrQelStCleanUpServices::Irregularity(node, &_Angles) != 0)
          inner.Add(node);
    }
    // With fewer than two inner irregular nodes there is nothing to split, and the record stays as
    // it is.
    if (inner.GetNumberOf() < 2)
      continue;

    // The record's own faces are released from the pool so that the seeded detection may use them,
    // while the faces of the other domains stay excluded.
    for (VyrQelStObject* face : *record->_Faces)
      pool.Remove(face);
    std::vector<VyrQelStCleanUpDomain*> candidates;
    for (VyrQelStObject* node : inner)
    {
      VyrIQelStPartition* partition = node->GetPartition();
      if (!partition)
        return E_INVALIDARG;
      VyrQelStListOfObjects seeds(1);
      seeds.Add(node);
      int found = 0;
      VyrQelStCleanUpDomain** seeded = nullptr;
      DetectDomains(partition, found, seeded, &seeds, &pool, 0);
      for (int i = 0; i < found; ++i)
      {
        VyrQelStCleanUpDomain* candidate = seeded[i];
        bool repeated = false;
        // Two seeds often lead to the same patch. Patches are equal when they have the same number
        // of faces and their intersection has that number too.
        for (VyrQelStCleanUpDomain* other : candidates)
          if (other->_Faces->GetNumberOf() == candidate->_Faces->GetNumberOf())
          {
            VyrQelStListOfObjects common(*other->_Faces);
            common &= *candidate->_Faces;
            repeated = repeated || common.GetNumberOf() == other->_Faces->GetNumberOf();
          }
        int state = 0;
        if (!repeated)
        {
          // A candidate is worth keeping only if it can be meshed, so it is made the current
          // domain and evaluated. Every candidate that is not kept is deleted here, because a
          // seeded detection hands its records over.
          SetCurrentDomain(candidate);
          state = EvaluateDomain(1, 1);
        }
        if (!repeated && state >= 2)
          candidates.push_back(candidate);
        else
          delete candidate;
      }
      delete[] seeded;
    }
    // The last candidate evaluated may have been deleted, so the current faces and state are
    // cleared rather than left describing it.
    _Faces->Reset();
    _State = 0;

    // The largest candidates that share no face with those kept before.
    VyrQelStListOfObjects used(10);
    std::vector<VyrQelStCleanUpDomain*> kept;
    // With candidates of 9, 6 and 4 faces, where the one of 6 overlaps the one of 9, the 9 is
    // kept, the 6 is deleted and the 4 is kept in the next round. Among equal sizes the earliest
    // wins.
    while (!candidates.empty())
    {
      std::size_t best = 0;
      for (std::size_t i = 1; i < candidates.size(); ++i)
        if (candidates[i]->_Faces->GetNumberOf() > candidates[best]->_Faces->GetNumberOf())
          best = i;
      VyrQelStCleanUpDomain* chosen = candidates[best];
      candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(best));
      used.Add(*chosen->_Faces);
      kept.push_back(chosen);
      for (std::size_t i = 0; i < candidates.size();)
      {
        bool shares = false;
        for (VyrQelStObject* face : *candidates[i]->_Faces)
          shares = shares || used.IsIn(face);
        if (shares)
        {
          delete candidates[i];
          // The index is not advanced after an erase, since the next candidate has moved into this
          // place.
          candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
          ++i;
      }
    }
    if (!kept.empty())
    {
      // The old record gives up the faces of the kept patches and remains with what is left over.
      // Its contour and corners no longer fit those faces, so they are cleared. When no patch was
      // kept, the record is instead analysed again with growth and the strict rules.
      for (VyrQelStObject* face : used)
        record->_Faces->Remove(face);
      record->_Contour->Reset();
      record->_NbCorners = 0;
      record->_Kind = 0;
    }
    else
      VYR_TRY(AnalyseDomain(record, pool, 1, 1));
    // The new patches are records too: a later refinement must not take their faces, or the
    // rebuild of one patch would remove faces that another still lists.
    pool.Add(*record->_Faces);
    pool.Add(used);
    created.insert(created.end(), kept.begin(), kept.end());
  }
  // The additions wait until the loop is over, so that patches made here are not refined in the
  // same call.
  _Domains.insert(_Domains.end(), created.begin(), created.end());
  count = static_cast<int>(_Domains.size());
  records = _Domains.data();
  return S_OK;
}

// Returns the record a face lies in, with its index in _Domains, or null and -1. A face of another
// partition triggers a new detection and refinement, which replaces the domains held so far;
// records obtained earlier must not be used after that.
VyrQelStCleanUpDomain* VyrQelStTopologicalCleanUp::FindDomainOfFace(VyrQelStFace* face, int& index)
{
  index = -1;
  if (!face)
    return nullptr;
  VyrIQelStPartition* partition = face->GetPartition();
  if (partition != _Partition)
  {
    int count = 0;
    VyrQelStCleanUpDomain** records = nullptr;
    if (FAILED(InitWorkStudio()) || FAILED(DetectDomains(partition, count, records, nullptr, nullptr, 0)) ||
        FAILED(RefineDomains(count, records)))
      return nullptr;
  }
  for (std::size_t i = 0; i < _Domains.size(); ++i)
    if (_Domains[i]->_Faces->IsIn(face))
    {
      index = static_cast<int>(i);
      return _Domains[i];
    }
  // Only when no record holds the face itself is the first record taken that has a brother of it.
  // FindDomainOfFaceForEdit relies on this to add a face to a patch.
  for (std::size_t i = 0; i < _Domains.size(); ++i)
    for (VyrQelStObject* other : *_Domains[i]->_Faces)
      if (other->IsABrother(face))
      {
        index = static_cast<int>(i);
        return _Domains[i];
      }
  return nullptr;
}

// Toggles a face in its domain: a face the record holds is taken out, and one found through a
// brother is put in. The contour and corners are then rebuilt. S_FALSE means that no domain was
// found and nothing was changed.
HRESULT VyrQelStTopologicalCleanUp::FindDomainOfFaceForEdit(VyrQelStFace* face, VyrQelStCleanUpDomain*& record,
                                                            int& index)
{
  record = nullptr;
  index = -1;
  if (!face)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  record = FindDomainOfFace(face, index);
  if (!record)
    return S_FALSE;
  // Runs before the faces change, while the record still lists those it had until now.
  EraseDomain(record);
  if (record->_Faces->IsIn(face))
    record->_Faces->Remove(face);
  else
    record->_Faces->Add(face);
  record->_Contour->Reset();
  int count = 0;
  int* starts = nullptr;
  VyrQelStComputeContours(_Studio, *record->_Faces, *record->_Contour, count, starts, 0, 0);
  delete[] starts;
  // An empty pool is enough here: it is only used for growing, which is switched off so that the
  // patch keeps exactly the faces chosen. The strict rules apply, so a fifth corner may be
  // dropped.
  VyrQelStListOfObjects pool(10);
  return AnalyseDomain(record, pool, 0, 1);
}
