// The surface mesh checks before volume meshing: closed meshes on the domains of the volumes to
// mesh, the quadrangle patterns that structured volumes need on their sides, the face parity of an
// all-hexahedral request, the host check of captured surface meshes, and the removal of lateral
// sweep meshes that contradict the meshability.
#include "VyrQelPartitionHexMesherADP.h"

#include <new>

#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrMsgCatalog.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelStObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"

namespace
{
constexpr const char* kCatalog = "VyrQelPartitionHexMesherError";
constexpr int kFaces = 2;

// The tag is the only link from a topological object to its studio partition. Null comes back for
// a null object, for one without a manager and for a tag without a partition, so callers test a
// single pointer.
VyrIQelStPartition* PartitionOf(const VyrQelTopologicalObject* object)
{
  VyrQelTopManager* manager = object ? object->GetTopManager() : nullptr;
  return manager ? manager->GetPartitionFromTag(object->GetTag()) : nullptr;
}

// An empty partition and a missing one give the same answer here, which lets the checks below pass
// over domains that hold no faces yet.
bool HasFaces(const VyrIQelStPartition* partition) { return partition && partition->GetFirst(kFaces) != nullptr; }

// Whether a region on either side of the domain already holds its volume mesh.
bool NeighbourMeshed(const VyrQelTopDomain* domain)
{
  // A domain separates at most two regions, hence the fixed array. The loop is also bounded by 2,
  // so a larger count could not read past it.
  VyrQelTopRegion* regions[2] = {nullptr, nullptr};
  const int count = domain->GetRegions(regions);
  for (int i = 0; i < count && i < 2; ++i)
    if (regions[i] && VyrQelMsbServices::IsMeshed(regions[i]))
      return true;
  return false;
}

HRESULT PostError(VyrIQelMeshPart* part, const char* key)
{
  auto* error = new (std::nothrow) VyrQelError(key, kCatalog);
  // The nothrow form turns an allocation failure into E_OUTOFMEMORY. Once the error exists,
  // Release runs whether or not Register succeeded, and the code from Register is what the caller
  // gets.
  if (!error)
    return E_OUTOFMEMORY;
  error->SetInformationOnErrorType(2);
  const HRESULT registered = error->Register(part);
  error->Release();
  return registered;
}

// Visits the active domains of the regions, each once, under a reserved domain key.
template <class Visit>
void ForEachDomainOfRegions(VyrQelTopManager* manager, VyrQelListOfTopologicalObject& regions, Visit&& visit)
{
  // The key is the mark that tells a visited domain from a new one. Two block regions of 6 domains
  // each that share one domain give 11 visits, not 12. The visitor returns nothing and cannot stop
  // the walk, so the loop always reaches the matching SetKeyReleased unless the visitor throws.
  const unsigned key = manager->SetKeyReserved(VyrQelTopologicalDimension::Domain);
  for (VyrQelTopologicalObject* object : regions)
  {
    auto* region = dynamic_cast<VyrQelTopRegion*>(object);
    if (!region)
      continue;
    for (int i = 0; i < region->GetNumberOfDomains(); ++i)
    {
      short orientation = 0;
      VyrQelTopDomain* domain = region->GetDomain(i, orientation);
      if (!domain || !domain->IsActive() || domain->HasCurrentKey(key))
        continue;
      // The mark is set before the visit, so the domain is skipped when the region on its other
      // side is reached.
      domain->SetCurrentKey(key);
      visit(domain);
    }
  }
  manager->SetKeyReleased(VyrQelTopologicalDimension::Domain);
}
}  // namespace

// Runs in two stages over the active domains of the whole topology. The validity pass must succeed
// first, because the pattern tests of the consistency pass make sense only on a finished surface
// mesh. Problems found by either pass travel through _Check2DFlags, not through the return codes
// of the passes.
HRESULT VyrQelPartitionHexMesherADP::Check2DMesh()
{
  // The passes only ever raise flags, so a value left by an earlier call would be taken for a new
  // finding. Clearing OddParity also lets the parity test run again, since it is skipped once the
  // flag is up.
  _Check2DFlags[Invalid2DMesh] = 0;
  _Check2DFlags[StructuredDomainPattern] = 0;
  _Check2DFlags[AllHexSweepEndWithTriangles] = 0;
  _Check2DFlags[OddParity] = 0;
  const HRESULT validity = Check2DMeshValidity();
  if (FAILED(validity))
    return validity;
  if (_Check2DFlags[Invalid2DMesh])
  {
    // The error needs a mesh part to be registered on. Without one the request still fails, only
    // without a message.
    if (_meshPart)
      PostInvalid2DMeshError();
    return E_FAIL;
  }
  // This has to come before the consistency pass, which reads _AllHex to decide on the sweep end
  // and parity tests.
  VYR_TRY(SetAllHexFlag());
  const HRESULT consistency = Check2DMeshConsistency();
  if (!_Check2DFlags[StructuredDomainPattern] && !_Check2DFlags[AllHexSweepEndWithTriangles])
    return consistency;
  // A sweep end with triangles alone has no error of its own to post: the request fails all the same.
  PostInconsistent2DMeshStructuredPatternError();
  // The pass can return S_OK and still have raised a flag, so success is replaced by E_FAIL here,
  // while a real failure code is kept.
  return FAILED(consistency) ? consistency : E_FAIL;
}

// Same sequence as the overload without arguments, limited to the domains that bound the given
// regions. A domain shared by two of them is checked once, through ForEachDomainOfRegions.
HRESULT VyrQelPartitionHexMesherADP::Check2DMesh(VyrQelListOfTopologicalObject& regions)
{
  _Check2DFlags[Invalid2DMesh] = 0;
  _Check2DFlags[StructuredDomainPattern] = 0;
  _Check2DFlags[AllHexSweepEndWithTriangles] = 0;
  _Check2DFlags[OddParity] = 0;
  const HRESULT validity = Check2DMeshValidity(regions);
  if (_Check2DFlags[Invalid2DMesh])
  {
    if (_meshPart)
      PostInvalid2DMeshError();
    // The validity pass raises its flag only on the path that ends with S_OK, so an invalid mesh
    // reaches the caller as E_FAIL.
    return validity == S_OK ? E_FAIL : validity;
  }
  if (FAILED(validity))
    return validity;
  VYR_TRY(SetAllHexFlag());
  const HRESULT consistency = Check2DMeshConsistency(regions);
  if (!_Check2DFlags[StructuredDomainPattern] && !_Check2DFlags[AllHexSweepEndWithTriangles])
    return consistency;
  // A sweep end with triangles alone has no error of its own to post: the request fails all the same.
  PostInconsistent2DMeshStructuredPatternError();
  return FAILED(consistency) ? consistency : E_FAIL;
}

HRESULT VyrQelPartitionHexMesherADP::Check2DMeshValidity()
{
  VyrQelTopManager* manager = _topology ? _topology->GetTopologyManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  // The per-domain check can only set this to 1 and never clears it, so one bad domain marks the
  // whole request. The walk goes on to the last domain and the return value stays S_OK, because
  // the verdict is in the flag.
  unsigned char invalid = 0;
  for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain; domain = domain->GetNext())
    if (domain->IsActive())
      Check2DMeshValidity(domain, invalid);
  if (invalid)
    _Check2DFlags[Invalid2DMesh] = 1;
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::Check2DMeshValidity(VyrQelListOfTopologicalObject& regions)
{
  VyrQelTopManager* manager = _topology ? _topology->GetTopologyManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  unsigned char invalid = 0;
  ForEachDomainOfRegions(manager, regions, [&](VyrQelTopDomain* domain) { Check2DMeshValidity(domain, invalid); });
  if (invalid)
    _Check2DFlags[Invalid2DMesh] = 1;
  return S_OK;
}

void VyrQelPartitionHexMesherADP::Check2DMeshValidity(VyrQelTopDomain* domain, unsigned char& invalid)
{
  VyrIQelStPartition* partition = PartitionOf(domain);
  // Two kinds of domain are excused: one without faces, and one beside a region that already has
  // its volume mesh.
  if (!HasFaces(partition) || NeighbourMeshed(domain))
    return;
  // Any state other than fully meshed counts as invalid, including states that compare higher.
  if (partition->GetMeshState() != VyrQelStMeshMeshed)
    invalid = 1;
}

HRESULT VyrQelPartitionHexMesherADP::Check2DMeshConsistency()
{
  VyrQelTopManager* manager = _topology ? _topology->GetTopologyManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain; domain = domain->GetNext())
    if (domain->IsActive())
      Check2DMeshConsistency(domain);
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::Check2DMeshConsistency(VyrQelListOfTopologicalObject& regions)
{
  VyrQelTopManager* manager = _topology ? _topology->GetTopologyManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  ForEachDomainOfRegions(manager, regions, [&](VyrQelTopDomain* domain) { Check2DMeshConsistency(domain); });
  return S_OK;
}

// Compares the faces on one domain with the pattern that the meshability manager expects there.
// The tests run from the cheapest to the most specific: triangles, face parity, number of
// contours, then the grid itself. Domains without faces or beside a meshed volume are left out, as
// in the validity check.
void VyrQelPartitionHexMesherADP::Check2DMeshConsistency(VyrQelTopDomain* domain)
{
  if (!domain || !_MeshabilityMgr || !domain->GetTopManager())
    return;
  VyrIQelStPartition* partition = PartitionOf(domain);
  if (!HasFaces(partition) || NeighbourMeshed(domain))
    return;
  // A face with three fathers is a triangle. One is enough for the verdict, so the walk stops at
  // the first.
  bool hasTriangle = false;
  for (VyrQelStObject* face = partition->GetFirst(kFaces); face && !hasTriangle; face = face->GetNext())
    hasTriangle = face->GetNbOfFathers() == 3;

  unsigned char sweepEnd = 0, free = 0, mapped = 0, midpoint = 0;
  int sides = 0;
  _MeshabilityMgr->GetMeshPattern(domain, sweepEnd, free, mapped, midpoint, sides);
  if (hasTriangle)
  {
    // Mapped and midpoint patterns consist of quadrangles alone, so a single triangle settles the
    // matter and the grid tests further down are not needed.
    if (mapped || midpoint)
    {
      _Check2DFlags[StructuredDomainWithTriangles] = 1;
      return;
    }
    // Sweeping a triangle gives a wedge, so triangles on a sweep end matter only when the request
    // is for hexahedra alone.
    if (_AllHex && sweepEnd)
      _Check2DFlags[AllHexSweepEndWithTriangles] = 1;
  }
  // A volume filled with hexahedra has an even number of boundary faces: each has 6 sides and each
  // inner face uses up two of them. One hexahedron shows 6 faces, two stacked ones show 12 - 2 =
  // 10. An odd count therefore rules out an all-hexahedral mesh.
  if (_AllHex && !_Check2DFlags[OddParity])
  {
    unsigned int count = 0;
    VyrIQelStPartition** volumes = partition->GetSons(count);
    for (unsigned int i = 0; volumes && i < count; ++i)
      if (volumes[i] && volumes[i]->GetNumberOf(kFaces) % 2 != 0)
      {
        _Check2DFlags[OddParity] = 1;
        // Odd parity withdraws the all-hexahedral request and does not fail the check. With
        // _AllHex at 0, the domains visited later skip both the sweep end test and this one.
        _AllHex = 0;
        break;
      }
  }
  // Only structured domains have a pattern to respect. A domain that is merely free or a sweep end
  // is done at this point.
  if (!mapped && !midpoint)
    return;
  const int contours = domain->GetNumberOfActiveContour();
  if (contours > 2)
  {
    _Check2DFlags[Invalid2DMesh] = 1;
    return;
  }
  // Two contours are acceptable for a mapped domain, whose grid can close on itself like a ring.
  // The midpoint pattern needs a single loop.
  if (midpoint && contours == 2)
  {
    _Check2DFlags[StructuredDomainPattern] = 1;
    return;
  }
  // The value stays false for a mapped domain that reports no active contour, which then counts as
  // a broken pattern. When a domain is both mapped and midpoint, the mapped test decides.
  bool pattern = false;
  if (mapped)
  {
    int along = 0, across = 0;
    if (contours == 1)
      pattern = VyrQelMsbServices::IsMapMeshPattern2D(partition);
    else if (contours == 2)
      pattern = VyrQelExtIStPartition2D::IsMappedMeshTwoLoops(partition, along, across);
  }
  else
    pattern = VyrQelExtIStPartition2D::IsMidPtMesh(partition, sides);
  if (!pattern)
    _Check2DFlags[StructuredDomainPattern] = 1;
}

HRESULT VyrQelPartitionHexMesherADP::PostInvalid2DMeshError()
{
  if (!_meshPart || !_Check2DFlags[Invalid2DMesh])
    return E_UNEXPECTED;
  return PostError(_meshPart, "PHMERR_016");
}

// Triangles on a structured domain take precedence over a wrong grid, so one call posts at most
// one error. When neither flag is up nothing is posted and E_UNEXPECTED is returned, which
// Check2DMesh does not look at.
HRESULT VyrQelPartitionHexMesherADP::PostInconsistent2DMeshStructuredPatternError()
{
  if (!_meshPart)
    return E_UNEXPECTED;
  if (_Check2DFlags[StructuredDomainWithTriangles])
    return PostError(_meshPart, "PHMERR_017");
  if (_Check2DFlags[StructuredDomainPattern])
    return PostError(_meshPart, "PHMERR_018");
  return E_UNEXPECTED;
}

// Asks the meshability manager about each meshed surface partition in the list and sums up the
// answers. An inconsistent mesh is not a failure: the method returns S_OK and the verdict is in
// consistent, with the explanation appended to message. Mode 1 is the only one accepted.
HRESULT VyrQelPartitionHexMesherADP::VerifySurfMeshConsistency(VyrQelStListOfPartitions& partitions, int mode,
                                                               unsigned char& consistent, VyrUnicodeString& message)
{
  VyrQelTopManager* manager = _topology ? _topology->GetTopologyManager() : nullptr;
  if (!_studio || !_topology || !_MeshabilityMgr || !manager)
    return E_UNEXPECTED;
  if (mode != 1)
    return E_INVALIDARG;
  consistent = 1;
  unsigned char onLateral = 0, onTarget = 0, onStructured = 0;
  for (VyrIQelStPartition* partition : partitions)
  {
    // Partitions that are null, not surfaces or not yet meshed have nothing to verify and do not
    // affect the verdict.
    if (!partition || partition->GetDimension() != 2 || partition->GetMeshState() < VyrQelStMeshMeshed)
      continue;
    VyrQelStListOfPartitions contours;
    int* starts = nullptr;
    partition->GetContours(contours, starts, 0);
    // The array handed back through starts belongs to this method and has to be freed on each turn
    // of the loop.
    delete[] starts;
    const unsigned char isMapped = VyrQelExtIStPartition2D::IsMappedMesh(partition) ? 1 : 0;
    // The tag is looked up in the topology and may lead to nothing or to another kind of object,
    // so both the cast and the dimension are checked before the domain is used.
    auto* domain = dynamic_cast<VyrQelTopDomain*>(manager->GetObjectFromStreamNumber(partition->GetTag()));
    if (!domain || domain->GetDimension() != VyrQelTopologicalDimension::Domain)
      continue;
    unsigned char lateral = 0, target = 0, structured = 0;
    if (!_MeshabilityMgr->ConsistentSurfaceMesh(domain, isMapped, lateral, target, structured))
    {
      consistent = 0;
      // The reasons accumulate over all partitions, so each kind of conflict is explained once,
      // however many partitions show it.
      onLateral |= lateral;
      onTarget |= target;
      onStructured |= structured;
    }
  }
  if (consistent)
    return S_OK;
  const std::pair<unsigned char, const char*> texts[] = {
      {onLateral, "PHMInconsistentFaceCaptureOnLateral"},
      {onTarget, "PHMInconsistentFaceCaptureOnTarget"},
      {onStructured, "PHMInconsistentFaceCaptureOnStructured"},
  };
  // Each raised flag adds two catalogue texts, the diagnostic and then the advice. For the lateral
  // case the keys are PHMInconsistentFaceCaptureOnLateral_Diagnostic and
  // PHMInconsistentFaceCaptureOnLateral_Advice.
  for (const auto& [flag, key] : texts)
    if (flag)
    {
      message += VyrMsgCatalog::BuildMessage(kCatalog, (std::string(key) + "_Diagnostic").c_str());
      message += VyrMsgCatalog::BuildMessage(kCatalog, (std::string(key) + "_Advice").c_str());
    }
  return S_OK;
}

// Looks at the sides of each sweep volume and empties a surface mesh only when it can be removed
// without harm to a neighbour and the manager blames it as a lateral conflict. Volumes of other
// kinds are skipped. An empty list gives S_FALSE, which still passes as success under FAILED.
HRESULT VyrQelPartitionHexMesherADP::RemoveInconsistentSurfaceMesh(VyrQelArrayOfPtr& volumes)
{
  if (!_MeshabilityMgr)
    return E_UNEXPECTED;
  if (volumes.Size() == 0)
    return S_FALSE;
  // The subscript of this array counts from 1 to Size, whereas GetAt, used below on the lateral
  // faces, counts from 0.
  for (int v = 1; v <= volumes.Size(); ++v)
  {
    auto* volume = static_cast<VyrQelMsbMeshableVol*>(volumes[v]);
    VyrQelTopRegion* region = volume ? volume->GetRegion() : nullptr;
    if (!region || volume->GetKind() != VyrQelMsbTechKind::Sweep)
      continue;
    // The static cast relies on the kind test just above, which lets only sweep volumes through.
    auto* sweep = static_cast<VyrQelMsbSweepVol*>(volume);
    for (int d = 0; d < region->GetNumberOfDomains(); ++d)
    {
      short orientation = 0;
      VyrQelTopDomain* domain = region->GetDomain(d, orientation);
      VyrIQelStPartition* partition = PartitionOf(domain);
      if (!partition || partition->GetMeshState() != VyrQelStMeshMeshed)
        continue;
      VyrQelTopRegion* sides[2] = {nullptr, nullptr};
      const int count = domain->GetRegions(sides);
      // A volume mesh on either side is built on these faces, so emptying them would leave it
      // without its boundary.
      bool neighbourMeshed = false;
      for (int i = 0; i < count && i < 2; ++i)
      {
        VyrIQelStPartition* owner = sides[i] ? PartitionOf(sides[i]) : nullptr;
        neighbourMeshed = neighbourMeshed || (owner && owner->GetMeshState() == VyrQelStMeshMeshed);
      }
      if (neighbourMeshed || sweep->IsSourceFace(domain) || sweep->IsTargetFace(domain))
        continue;
      VyrQelMsbMappedDomain* lateral = sweep->GetLateralDomainOfFace(domain);
      // The mesh is judged face by face, which works only when the face is the whole lateral side.
      // A side made of several faces is left alone, since no single one of them has to form the
      // full grid.
      if (!lateral || lateral->GetFaces().Size() != 1 || lateral->GetFaces().GetAt(0) != domain)
        continue;

      VyrQelStListOfPartitions corners;
      for (VyrQelTopologicalObject* corner : lateral->GetCorners())
        if (VyrIQelStPartition* cornerPartition = PartitionOf(corner))
          corners.Add(cornerPartition);
      VyrQelStListOfPartitions ordered;
      int loops = 0;
      int* sideStart = nullptr;
      int* orientations = nullptr;
      // The ordered corners and the side starts feed the one-contour test below. Both arrays have
      // to be freed on the failure path as well as after the test.
      if (FAILED(VyrQelExtIStPartition2D::OrderLoop(partition, corners, ordered, loops, sideStart, orientations)))
      {
        delete[] sideStart;
        delete[] orientations;
        continue;
      }
      int along = 0, across = 0;
      bool isMapped = false;
      const int contours = domain->GetNumberOfActiveContour();
      if (contours == 1)
        isMapped = VyrQelExtIStPartition2D::IsMappedMesh(partition, ordered, loops, sideStart, along, across);
      else if (contours == 2)
        isMapped = VyrQelExtIStPartition2D::IsMappedMeshTwoLoops(partition, along, across);
      delete[] sideStart;
      delete[] orientations;

      unsigned char onLateral = 0, onTarget = 0, onStructured = 0;
      // A mesh that is consistent, or that conflicts for a reason other than its lateral position,
      // stays in place.
      if (_MeshabilityMgr->ConsistentSurfaceMesh(domain, isMapped ? 1 : 0, onLateral, onTarget, onStructured) ||
          !onLateral)
        continue;
      ++_Counters[SurfaceMeshesRemoved];
      partition->Empty(1);
      VyrIQelStSpec* spec = partition->GetActiveSpec();
      // A face capture would still claim the mesh that has just been emptied, so it is deactivated
      // and remembered in _DeactivatedFaceCaptures.
      if (spec && spec->GetImpl() && spec->GetImpl()->IsAKindOf("VyrQelStudioFaceCaptureSpec") && spec->IsActive())
      {
        spec->Deactivate();
        VYR_TRY(_DeactivatedFaceCaptures.Append(spec));
      }
    }
  }
  return S_OK;
}

// Lists the boundary partitions whose mesh state ranks below VyrQelStMeshInvalid, so both invalid
// and meshed ones are left out. The hash table keeps a domain shared by two regions from being
// listed twice. A missing domain or partition ends the call with an error, and what was added
// before it stays in the list.
HRESULT VyrQelPartitionHexMesherADP::GetUnmeshedBoundary2DPartitions(VyrQelArrayOfPtr& regions,
                                                                     VyrQelStListOfPartitions& partitions)
{
  VyrQelHashPTab seen(32, 8);
  for (int r = 1; r <= regions.Size(); ++r)
  {
    auto* region = static_cast<VyrQelTopRegion*>(regions[r]);
    if (!region)
      continue;
    for (int d = 0; d < region->GetNumberOfDomains(); ++d)
    {
      short orientation = 0;
      VyrQelTopDomain* domain = region->GetDomain(d, orientation);
      if (!domain || !domain->GetTopManager())
        return VYR_FAIL("a domain of the region is missing or has no topology manager");
      VyrIQelStPartition* partition = PartitionOf(domain);
      if (!partition)
        return VYR_FAIL("a domain of the region has no studio partition");
      if (partition->GetMeshState() >= VyrQelStMeshInvalid || seen.IsIn(partition))
        continue;
      if (seen.Insert(partition) < 0)
        return E_OUTOFMEMORY;
      VYR_TRY(partitions.Add(partition));
    }
  }
  return S_OK;
}

// Version for a single region. It appends to the caller's list without a table of what was added
// before, so a caller that gathers several regions has to expect shared domains again.
HRESULT VyrQelPartitionHexMesherADP::GetUnmeshedBoundary2DPartitions(VyrQelTopRegion* region,
                                                                     VyrQelStListOfPartitions& partitions)
{
  if (!region)
    return VYR_FAIL("no region");
  for (int d = 0; d < region->GetNumberOfDomains(); ++d)
  {
    short orientation = 0;
    VyrQelTopDomain* domain = region->GetDomain(d, orientation);
    if (!domain || !domain->GetTopManager())
      return VYR_FAIL("a domain of the region is missing or has no topology manager");
    VyrIQelStPartition* partition = PartitionOf(domain);
    if (!partition)
      return VYR_FAIL("a domain of the region has no studio partition");
    if (partition->GetMeshState() < VyrQelStMeshInvalid)
      VYR_TRY(partitions.Add(partition));
  }
  return S_OK;
}

// Counts the faces in a first pass and fills an exact array in a second, so the partitions must
// not change in between. The caller owns the array and frees it with delete[]. Null with a count
// of 0 means either no faces or no memory.
VyrQelStObject** VyrQelPartitionHexMesherADP::GetStudioFaces(VyrQelListOfTopologicalObject& domains, int& count)
{
  count = 0;
  for (VyrQelTopologicalObject* domain : domains)
    if (VyrIQelStPartition* partition = PartitionOf(domain))
      for (VyrQelStObject* face = partition->GetFirst(kFaces); face; face = face->GetNext())
        ++count;
  if (count == 0)
    return nullptr;
  // The extra slot and the value initialisation end the array with a null. Domains with 4 and 6
  // faces give 11 slots, and faces[10] is null.
  auto* faces = new (std::nothrow) VyrQelStObject*[count + 1]();
  if (!faces)
  {
    count = 0;
    return nullptr;
  }
  int n = 0;
  for (VyrQelTopologicalObject* domain : domains)
    if (VyrIQelStPartition* partition = PartitionOf(domain))
      for (VyrQelStObject* face = partition->GetFirst(kFaces); face; face = face->GetNext())
        faces[n++] = face;
  return faces;
}

void VyrQelPartitionHexMesherADP::GetPartition2D(VyrQelArrayOfPtr& regions, VyrQelHashPTab& partitions)
{
  for (int r = 1; r <= regions.Size(); ++r)
  {
    auto* region = static_cast<VyrQelTopRegion*>(regions[r]);
    if (!region)
      continue;
    for (int d = 0; d < region->GetNumberOfDomains(); ++d)
    {
      short orientation = 0;
      VyrIQelStPartition* partition = PartitionOf(region->GetDomain(d, orientation));
      if (partition && partitions.Insert(partition) < 0)
        return;
    }
  }
}

HRESULT VyrQelPartitionHexMesherADP::ResetIdlePartitions()
{
  if (!_studio)
    return E_UNEXPECTED;
  for (VyrIQelStPartition* partition = _studio->GetFirstPartition(); partition; partition = partition->GetNext())
    partition->SetIdle(0);
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::ResetIdlePartitions(VyrQelStListOfPartitions& partitions)
{
  for (VyrIQelStPartition* partition : partitions)
    if (partition)
      partition->SetIdle(1);
  return S_OK;
}
