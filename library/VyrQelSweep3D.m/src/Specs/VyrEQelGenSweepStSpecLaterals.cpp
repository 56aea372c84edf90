// The generalised sweep spec's lateral sides: the guides redistributed so that the lateral mesh
// lines cross them squarely, the source edges' distribution carried across the lateral faces onto
// their target edges face after face, then every lateral face meshed by one mapped spec with the
// corners its "Lateral" entry names.
#include "VyrEQelGenSweepStSpec.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelSweep3DGuideDistribution.h"
#include "VyrQelSweepFrozenEdges.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using Side = std::vector<VyrIQelStPartition*>;

// A lateral face's source side is meshed once its area is this many squared heights.
constexpr double kPropagationAreaFactor = 1000.0;
constexpr int kMaxCorners = 4;

struct SpecRelease
{
  void operator()(VyrIQelStSpec* spec) const
  {
    if (spec)
      spec->Release();
  }
};

// The corner vertices that follow the face at `index` of the lateral list.
Side CornerRun(VyrQelStListOfPartitions& lateral, int index)
{
  Side corners;
  for (int i = index + 1; i < lateral.GetNumberOf() && static_cast<int>(corners.size()) < kMaxCorners; ++i)
  {
    VyrIQelStPartition* entry = lateral[i];
    if (!entry || entry->GetDimension() != 0)
      break;
    corners.push_back(entry);
  }
  return corners;
}

// The face's boundary as four sides cut at four corners, or as its two contours for two corners;
// empty for any other corner run or when the boundary does not split so.
std::vector<Side> FaceSides(VyrIQelStPartition* face, const Side& corners)
{
  std::vector<Side> sides;
  if (corners.size() == 4)
  {
    VyrQelStListOfPartitions cornerList;
    for (VyrIQelStPartition* corner : corners)
      (void)cornerList.Add(corner);
    VyrQelStListOfPartitions ordered;
    int nbSides = 0;
    int* starts = nullptr;
    int* orientations = nullptr;
    const HRESULT result =
        VyrQelExtIStPartition2D::OrderLoop(face, cornerList, ordered, nbSides, starts, orientations);
    const std::unique_ptr<int[]> ownedStarts(starts);
    const std::unique_ptr<int[]> ownedOrientations(orientations);
    if (FAILED(result) || nbSides != 4 || !starts)
      return {};
    for (int k = 0; k < 4; ++k)
      sides.emplace_back(ordered.begin() + starts[k], ordered.begin() + starts[k + 1]);
  }
  else if (corners.size() == 2)
  {
    VyrQelStListOfPartitions contours;
    int* starts = nullptr;
    const int nbContours = face->GetContours(contours, starts, 0);
    const std::unique_ptr<int[]> ownedStarts(starts);
    if (nbContours != 2 || !starts)
      return {};
    for (int c = 0; c < 2; ++c)
      sides.emplace_back(contours.begin() + starts[c], contours.begin() + starts[c + 1]);
  }
  return sides;
}

bool AllIn(const Side& side, const VyrQelStListOfPartitions& list)
{
  if (side.empty())
    return false;
  for (VyrIQelStPartition* edge : side)
    if (!list.IsIn(edge))
      return false;
  return true;
}

std::size_t Opposite(std::size_t k, std::size_t count) { return count == 4 ? (k + 2) % 4 : 1 - k; }

// The face's boundary edges of one sweep role.
template <class Role>
HRESULT FathersOfRole(VyrIQelStPartition* face, int role, Role&& roleOf, VyrQelStListOfPartitions& side)
{
  side.Reset();
  unsigned int n = 0;
  VyrIQelStPartition** fathers = face->GetFathers(n);
  for (unsigned int i = 0; i < n; ++i)
    if (fathers[i] && roleOf(fathers[i]) == role)
      VYR_TRY(side.Add(fathers[i]));
  return S_OK;
}

// The father vertices of an edge in the face's orientation of it; false without the pair.
bool EndsInFace(VyrIQelStPartition* face, VyrIQelStPartition* edge, VyrIQelStPartition*& first,
                VyrIQelStPartition*& second)
{
  const unsigned int position = face->IsAFather(edge);
  unsigned int n = 0;
  VyrIQelStPartition** ends = edge->GetFathers(n);
  if (position == 0 || n != 2 || !ends[0] || !ends[1])
    return false;
  const bool forward = face->GetFatherOrientation(position - 1) > 0;
  first = forward ? ends[0] : ends[1];
  second = forward ? ends[1] : ends[0];
  return true;
}
}  // namespace

HRESULT VyrEQelGenSweepStSpec::MeshLateralSides()
{
  VyrIQelStudio* studio = GetStudio();
  if (_SourcePartitions.GetNumberOf() < 1 || _TargetList.GetNumberOf() < 1 || !studio)
    return E_UNEXPECTED;
  VYR_TRY(RedistributeGuides());

  bool targetsEmpty = true;
  for (VyrIQelStPartition* target : _TargetList)
    targetsEmpty = targetsEmpty && target && target->GetDimension() == 2 &&
                   target->GetMeshState() == VyrQelStMeshEmpty;
  if (targetsEmpty)
  {
    VyrQelHashPTab done;
    VyrQelStListOfPartitions propagated;
    for (int pass = 0; pass < _LateralList.GetNumberOf(); ++pass)
    {
      bool complete = true;
      const bool progress = PropagatePass(done, propagated, pass == 0, complete);
      if (complete || !progress)
        break;
    }
  }

  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  if (!manager)
    return E_UNEXPECTED;
  VyrIQelStSpec* created = nullptr;
  const HRESULT creation = manager->CreateSpec("VyrQelStudioMappedSpecObj", created);
  const std::unique_ptr<VyrIQelStSpec, SpecRelease> mapped(created);
  if (!mapped)
    return E_OUTOFMEMORY;
  VYR_TRY(creation);
  VYR_TRY(mapped->SetImpactMode(0));
  double maxHeight = 0.0;
  (void)GetLocalSpecification("MaxHeight", 1, &maxHeight);
  if (!(maxHeight > 0.0))
    return VYR_FAIL("the generalised sweep has no positive \"MaxHeight\"");
  const int one = 1;
  VYR_TRY(mapped->SetLocalSpecification("AllowCnstSectSweep", 1, &one));
  VYR_TRY(mapped->SetLocalSpecification("AllowCnstSectSweepTwoDirs", 1, &one));
  double sourceArea = 0.0;
  if (FAILED(SumPartitionAreas(_SourcePartitions, sourceArea)) || !(sourceArea > 0.0))
    return VYR_FAIL("the source side of the generalised sweep has no area");
  const int propagation = maxHeight * kPropagationAreaFactor * maxHeight < sourceArea ? 3 : 1;
  VYR_TRY(mapped->SetLocalSpecification("PropagationMode", 1, &propagation));
  VYR_TRY(mapped->SetLocalSpecification("ApplyControlledSmoothing", 1, &one));
  double meshSize = 0.0;
  (void)GetLocalSpecification("MeshSize", 1, &meshSize);
  if (!(meshSize > 0.0))
    return VYR_FAIL("the generalised sweep has no positive \"MeshSize\"");
  VYR_TRY(mapped->SetLocalSpecification("SizeValue", 1, &meshSize));

  // Meshing one lateral face must not change the edges of the others.
  VyrQelSweepFrozenEdges frozen;
  for (VyrIQelStPartition* face : _LateralList)
  {
    if (!face || face->GetDimension() != 2)
      continue;
    unsigned int n = 0;
    VyrIQelStPartition** fathers = face->GetFathers(n);
    for (unsigned int i = 0; i < n; ++i)
      if (fathers[i] && fathers[i]->GetDimension() == 1)
        frozen.Freeze(fathers[i]);
  }

  for (int index = 0; index < _LateralList.GetNumberOf();)
  {
    VyrIQelStPartition* face = _LateralList[index];
    if (!face || face->GetDimension() != 2)
      return VYR_FAIL("a lateral entry where a face is expected is no face");
    const Side corners = CornerRun(_LateralList, index);
    const int next = index + 1 + static_cast<int>(corners.size());
    if (next < _LateralList.GetNumberOf() && (!_LateralList[next] || _LateralList[next]->GetDimension() != 2) &&
        corners.size() < kMaxCorners)
      return VYR_FAIL("a corner of a lateral face is neither a face nor a vertex");
    VYR_TRY(MeshLateralFace(*mapped, face, corners));
    index = next;
  }
  return S_OK;
}

HRESULT VyrEQelGenSweepStSpec::RedistributeGuides()
{
  VyrQelStListOfPartitions guides;
  (void)GetLocalSpecification("Guides", guides);
  if (guides.GetNumberOf() < 2)
    return S_OK;
  VyrQelStListOfPartitions masters;
  (void)GetLocalSpecification("MasterGuide", masters);
  VyrIQelStPartition* master = masters.GetNumberOf() == 1 ? masters[0] : nullptr;
  const int nbEdges = guides[0] ? guides[0]->GetNumberOf(VyrQelStTypeEdge) : -1;
  for (VyrIQelStPartition* guide : guides)
    if (!guide || guide->GetNumberOf(VyrQelStTypeEdge) != nbEdges)
      return S_OK;  // guides of different counts keep their distributions
  // A guide whose mesh already carries faces cannot move: it leads like the master guide.
  VyrQelStListOfPartitions free;
  for (VyrIQelStPartition* guide : guides)
  {
    if (guide == master)
      continue;
    VyrQelStObject* first = guide->GetFirst(VyrQelStTypeEdge);
    if (!first || first->GetNbOfSons() > 0)
    {
      if (master)
        return S_OK;  // a second leading guide: nothing to redistribute
      master = guide;
      continue;
    }
    VYR_TRY(free.Add(guide));
  }

  VyrQelSweep3DGuideDistribution distribution(nbEdges + 1);
  if (FAILED(distribution.CollectTargetVertices(_TargetList)))
    return S_OK;
  if (master)
  {
    distribution.SetMode(VyrQelSweep3DGuideDistribution::FromReference);
    distribution.SetReferenceGuide(master);
  }
  double sourceArea = 0.0;
  double targetArea = 0.0;
  (void)GetLocalSpecification("SourceArea", 1, &sourceArea);
  (void)GetLocalSpecification("TargetArea", 1, &targetArea);
  if (!(sourceArea > 0.0) || !(targetArea > 0.0))
    return VYR_FAIL("the guides of the generalised sweep need positive source and target areas");
  // The guides keep the distribution they have when none fits better.
  (void)distribution.Compute(free, guides, sourceArea, targetArea);
  return S_OK;
}

HRESULT VyrEQelGenSweepStSpec::MeshLateralFace(VyrIQelStSpec& mapped, VyrIQelStPartition* face,
                                               const std::vector<VyrIQelStPartition*>& corners)
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  // One mapped spec serves every lateral face: a face without its own count keeps the last one.
  if (const auto* seeded = dynamic_cast<VyrQelExtIStPartition2D*>(face))
  {
    const int layers = seeded->GetFaceSeedsFinalNumLayers();
    if (layers > 0)
      VYR_TRY(mapped.SetLocalSpecification("Layers", 1, &layers));
  }
  if (face->GetMeshState() == VyrQelStMeshMeshed)
    return S_OK;
  VyrQelStListOfPartitions cornerList;
  if (corners.size() == 4)
  {
    for (VyrIQelStPartition* corner : corners)
      VYR_TRY(cornerList.Add(corner));
    (void)OrderCorners(face, cornerList);  // a failure keeps the order of the attribute
  }
  else if (corners.size() == 2)
  {
    unsigned int n = 0;
    VyrIQelStPartition** fathers = face->GetFathers(n);
    for (unsigned int i = 0; i < n; ++i)
    {
      VyrIQelStPartition* first = nullptr;
      VyrIQelStPartition* second = nullptr;
      if (!fathers[i] || fathers[i]->GetDimension() != 1 || GetSweepRole(fathers[i]) != VyrQelSweepRoleLateral ||
          !EndsInFace(face, fathers[i], first, second))
        continue;
      VYR_TRY(cornerList.Add(first));
      VYR_TRY(cornerList.Add(second));
    }
  }
  // A face without two or four corners gets an empty list, never the corners of the face before
  // it. The attribute store refuses an empty list, so one entry of no partition is written: it is
  // stored as a tag that names no partition, and the list reads back empty.
  if (cornerList.GetNumberOf() == 0)
  {
    VYR_TRY(cornerList.Add(face));
    VYR_TRY(cornerList.Replace(0, nullptr));
  }
  VYR_TRY(mapped.SetLocalSpecification("Corners", cornerList));
  VyrQelStListOfPartitions faceAndFathers;
  VYR_TRY(faceAndFathers.Add(face));
  VyrQelStListOfPartitions fathers;
  VYR_TRY(face->GetFathers(fathers));
  faceAndFathers.Add(fathers);
  VYR_TRY(mapped.SetPartitions(faceAndFathers));
  (void)mapped.GetState();
  VYR_TRY(mapped.UpdateMesh(nullptr));
  studio->ResetExported(face);
  return S_OK;
}

HRESULT VyrEQelGenSweepStSpec::OrderCorners(VyrIQelStPartition* face, VyrQelStListOfPartitions& corners)
{
  if (!face)
    return E_INVALIDARG;
  if (corners.GetNumberOf() != 4)
    return E_UNEXPECTED;
  Side onSource;
  Side onTarget;
  Side others;
  unsigned int n = 0;
  VyrIQelStPartition** fathers = face->GetFathers(n);
  for (unsigned int i = 0; i < n; ++i)
  {
    VyrIQelStPartition* edge = fathers[i];
    if (!edge)
      continue;
    const int role = GetSweepRole(edge);
    if (role != VyrQelSweepRoleSource && role != VyrQelSweepRoleTarget)
    {
      others.push_back(edge);
      continue;
    }
    VyrIQelStPartition* ends[2] = {nullptr, nullptr};
    if (!EndsInFace(face, edge, ends[0], ends[1]))
      return VYR_FAIL("a sweep side edge of a lateral face has no pair of vertices");
    Side& side = role == VyrQelSweepRoleSource ? onSource : onTarget;
    for (VyrIQelStPartition* end : ends)
      if (corners.IsIn(end) && std::find(side.begin(), side.end(), end) == side.end())
        side.push_back(end);
  }
  if (onSource.size() != 2 || onTarget.size() != 2)
    return VYR_FAIL("the corners of a lateral face are not two on the source and two on the target");

  // From S0 along the face's other edges to the first target corner reached.
  VyrIQelStPartition* at = onSource[0];
  std::vector<bool> used(others.size(), false);
  for (std::size_t step = 0; step < others.size(); ++step)
  {
    std::size_t e = 0;
    VyrIQelStPartition* next = nullptr;
    for (; e < others.size() && !next; ++e)
    {
      unsigned int m = 0;
      VyrIQelStPartition** ends = others[e]->GetFathers(m);
      if (used[e] || m != 2 || (ends[0] != at && ends[1] != at))
        continue;
      used[e] = true;
      next = ends[0] == at ? ends[1] : ends[0];
    }
    if (!next)
      break;
    at = next;
    if (at != onTarget[0] && at != onTarget[1])
      continue;
    corners.Reset();
    const Side order = at == onTarget[0] ? Side{onTarget[1], onSource[1], onTarget[0], onSource[0]}
                                         : Side{onSource[1], onTarget[0], onTarget[1], onSource[0]};
    for (VyrIQelStPartition* corner : order)
      VYR_TRY(corners.Add(corner));
    return S_OK;
  }
  return VYR_FAIL("the other edges of a lateral face lead from the source to no target corner");
}

bool VyrEQelGenSweepStSpec::PropagatePass(VyrQelHashPTab& doneFaces, VyrQelStListOfPartitions& propagatedEdges,
                                          bool firstPass, bool& complete)
{
  complete = true;
  bool progress = false;
  auto roleOf = [this](VyrIQelStPartition* partition) { return GetSweepRole(partition); };
  for (int index = 0; index < _LateralList.GetNumberOf(); ++index)
  {
    VyrIQelStPartition* face = _LateralList[index];
    if (!face || face->GetDimension() != 2 || doneFaces.IsIn(face))
      continue;
    VyrQelStListOfPartitions sourceSide;
    VyrQelStListOfPartitions targetSide;
    if (FAILED(FathersOfRole(face, VyrQelSweepRoleSource, roleOf, sourceSide)) ||
        FAILED(FathersOfRole(face, VyrQelSweepRoleTarget, roleOf, targetSide)))
      return false;
    const VyrQelStMeshState state = face->GetMeshState();
    if (state == VyrQelStMeshMeshed)
    {
      // A meshed face hands its target side on as it stands.
      if (targetSide.GetNumberOf() == 0 && sourceSide.GetNumberOf() == 0)
        (void)AssignSidesFromPropagated(face, index, propagatedEdges, sourceSide, targetSide);
      else if (targetSide.GetNumberOf() == 0)
        (void)AssignSideOppositeSource(face, index, sourceSide, targetSide);
      if (targetSide.GetNumberOf() > 0)
      {
        (void)doneFaces.Insert(face);
        progress = true;
        propagatedEdges.Add(targetSide);
      }
      continue;
    }
    if (state != VyrQelStMeshEmpty)
      continue;
    // Only a target edge that the face's roles give, and that no mesh face stands on yet, is free:
    // a bad transfer may empty it for a later meshing. An edge that a side assignment gives (the
    // middle edge of a stacked side) keeps its nodes.
    bool free = false;
    if (targetSide.GetNumberOf() == 1)
    {
      VyrIQelStPartition* edge = targetSide[0];
      free = !edge || edge->GetDimension() != 1;
      if (!free)
      {
        VyrQelStListOfObjects segments;
        free = SUCCEEDED(edge->GetComposition(VyrQelStTypeEdge, segments));
        for (int m = 0; m < segments.GetNumberOf() && free; ++m)
          free = !segments[m] || segments[m]->GetNbOfSons() == 0;
      }
    }
    if (!firstPass)
    {
      if (sourceSide.GetNumberOf() == 0)
        (void)AssignSidesFromPropagated(face, index, propagatedEdges, sourceSide, targetSide);
      else if (targetSide.GetNumberOf() == 0)
        (void)AssignSideOppositeSource(face, index, sourceSide, targetSide);
    }
    if (sourceSide.GetNumberOf() == 0 || targetSide.GetNumberOf() == 0)
    {
      complete = false;
      continue;
    }
    (void)doneFaces.Insert(face);
    if (targetSide.GetNumberOf() >= 2)
    {
      progress = true;  // a target side of several edges keeps its own distribution
      continue;
    }
    VyrIQelStPartition* edge = targetSide[0];
    (void)propagatedEdges.Add(edge);
    bool bad = false;
    if (FAILED(PropagateDistribution(face, sourceSide, targetSide, bad)))
      return false;
    if (bad && free)
    {
      if (edge && !edge->GetActiveSpec())
        edge->Empty(0);
      continue;
    }
    progress = true;
  }
  return progress;
}

HRESULT VyrEQelGenSweepStSpec::AssignSidesFromPropagated(VyrIQelStPartition* face, int index,
                                                         VyrQelStListOfPartitions& propagatedEdges,
                                                         VyrQelStListOfPartitions& sourceSide,
                                                         VyrQelStListOfPartitions& targetSide)
{
  if (!face)
    return E_INVALIDARG;
  const std::vector<Side> sides = FaceSides(face, CornerRun(_LateralList, index));
  for (std::size_t k = 0; k < sides.size(); ++k)
    if (AllIn(sides[k], propagatedEdges))
    {
      // The two sides replace what the roles gave: a target edge must not stand twice in B.
      sourceSide.Reset();
      targetSide.Reset();
      for (VyrIQelStPartition* edge : sides[k])
        VYR_TRY(sourceSide.Add(edge));
      for (VyrIQelStPartition* edge : sides[Opposite(k, sides.size())])
        VYR_TRY(targetSide.Add(edge));
      return S_OK;
    }
  return S_FALSE;
}

HRESULT VyrEQelGenSweepStSpec::AssignSideOppositeSource(VyrIQelStPartition* face, int index,
                                                        VyrQelStListOfPartitions& sourceSide,
                                                        VyrQelStListOfPartitions& targetSide)
{
  if (!face)
    return E_INVALIDARG;
  const std::vector<Side> sides = FaceSides(face, CornerRun(_LateralList, index));
  for (std::size_t k = 0; k < sides.size(); ++k)
    if (AllIn(sides[k], sourceSide))
    {
      for (VyrIQelStPartition* edge : sides[Opposite(k, sides.size())])
        VYR_TRY(targetSide.Add(edge));
      return S_OK;
    }
  return S_FALSE;
}
