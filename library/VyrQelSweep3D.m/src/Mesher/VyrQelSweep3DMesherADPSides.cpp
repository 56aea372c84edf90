// The sweep 3D mesher's sides: the source, target and guide partitions with their caches, the
// automatically chosen faces, thickness and areas, and the checks that the body is one volume whose
// lateral faces can be mapped.
#include "VyrQelSweep3DMesherADP.h"

#include <new>
#include <vector>

#include "VyrBody.h"
#include "VyrDomain.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelError.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelSweep3DServices.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopSweep3D.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTraceServices.h"

namespace
{
constexpr const char* kSweepCatalog = "VyrQelSweep3DError";
constexpr const char* kMesherSource = "VyrQelAlgorithmsServant/VyrQelSweep3D.m/src/VyrQelSweep3DMesherADP";

// The studio partitions of CAD cells, every cell read on the same support path; appended to `out`.
HRESULT PartitionsOfCells(VyrIQelTopology* topology, VyrQelPath* support, const VyrListPtrVyrCell& cells,
                          VyrQelStListOfPartitions& out)
{
  // The array has one entry more than there are cells, all the same support pointer, so `data()`
  // is a valid address even for an empty list. Three cells give four entries.
  std::vector<VyrQelPath*> paths;
  try
  {
    paths.assign(static_cast<std::size_t>(cells.Size()) + 1, support);
  }
  catch (const std::bad_alloc&)
  {
    // The allocation failure becomes an HRESULT here, so callers that only test return codes also
    // cover running out of memory.
    return E_OUTOFMEMORY;
  }
  VyrQelListOfTopologicalObject objects;
  topology->GetTopologicalObject(cells, paths.data(), 0, objects);
  // Objects with no manager, or whose tag has no partition, are passed over without an error. The
  // result can therefore be shorter than the cell list or empty, and a caller that needs at least
  // one partition has to test the count itself.
  for (int i = 0; i < objects.Size(); ++i)
  {
    VyrQelTopologicalObject* object = objects.GetFastAt(i);
    VyrQelTopManager* manager = object ? object->GetTopManager() : nullptr;
    if (!manager)
      continue;
    if (VyrIQelStPartition* partition = manager->GetPartitionFromTag(object->GetTag()))
      out.Add(partition);
  }
  // Two cells may lead to the same partition. The pass covers the whole list, including entries
  // the caller had in it before the call.
  out.RemoveDuplicates();
  return S_OK;
}

// GetFathers goes down to the bounding entities, so an edge yields its vertices and a face its
// edges, while GetSons goes up from an edge to its faces. At most two ends of each edge are
// compared, by pointer, and a null end never matches.
bool SharesVertex(VyrIQelStPartition* edge, VyrIQelStPartition* previous)
{
  unsigned int n = 0;
  unsigned int m = 0;
  VyrIQelStPartition** ends = edge->GetFathers(n);
  VyrIQelStPartition** before = previous->GetFathers(m);
  for (unsigned int i = 0; i < n && i < 2; ++i)
    for (unsigned int j = 0; j < m && j < 2; ++j)
      if (ends[i] && ends[i] == before[j])
        return true;
  return false;
}
}  // namespace

// The support is fetched again on every call and the one held before is released first. The mesher
// keeps the reference in `_SupportPath`, so callers do not release the path they get, and a path
// from an earlier call should not be kept across a new one.
HRESULT VyrQelSweep3DMesherADP::GetMeshSupport(VyrIQelMeshPart* part, VyrQelPath*& path)
{
  path = nullptr;
  if (!part)
    return E_INVALIDARG;
  if (_SupportPath)
    _SupportPath->Release();
  _SupportPath = part->GetSupport(1);
  if (!_SupportPath)
    return VYR_FAIL("the mesh part has no support");
  path = _SupportPath;
  return S_OK;
}

// Before initialisation the answer is S_FALSE with an empty list. S_FALSE is a success code, so a
// caller testing only FAILED goes on with no sources.
HRESULT VyrQelSweep3DMesherADP::GetSourcePartitions(VyrQelStListOfPartitions& partitions)
{
  partitions.Reset();
  if (!IsInitialized())
    return S_FALSE;
  if (!_meshPart || !_studio)
    return E_UNEXPECTED;
  // A non-empty list is the only mark that the cache is filled. An empty result is reported as a
  // failure further down, so it is never taken for a cached answer and the next call reads the
  // faces again.
  if (_SourcePartitions.GetNumberOf() > 0)
  {
    partitions.Add(_SourcePartitions);
    return S_OK;
  }
  VyrQelHashPTab table(10, 32);
  VYR_TRY(VyrQelSweep3DServices::ReadFaces(_meshPart, "Source", table));
  VyrListPtrVyrCell cells;
  // The entries are cast to cells without a check, so the table may hold nothing but the face
  // cells that ReadFaces put there.
  for (int i = 0; i < table.Size(); ++i)
    cells.Append(static_cast<VyrCell*>(table.Get(i)));
  VyrQelPath* support = nullptr;
  VYR_TRY(GetMeshSupport(_meshPart, support));
  if (!_topology)
    return E_UNEXPECTED;
  VYR_TRY(PartitionsOfCells(_topology, support, cells, _SourcePartitions));
  if (_SourcePartitions.GetNumberOf() == 0)
    return VYR_FAIL("no partition of the studio lies on a source face");
  partitions.Add(_SourcePartitions);
  return S_OK;
}

// Works as the source version does, with its own cache, but does not ask IsInitialized: a missing
// mesh part or studio gives E_UNEXPECTED, and S_FALSE is not returned by a test here.
HRESULT VyrQelSweep3DMesherADP::GetTargetPartitions(VyrQelStListOfPartitions& partitions)
{
  partitions.Reset();
  if (!_meshPart || !_studio)
    return E_UNEXPECTED;
  if (_TargetPartitions.GetNumberOf() > 0)
  {
    partitions.Add(_TargetPartitions);
    return S_OK;
  }
  VyrQelHashPTab table(10, 32);
  VYR_TRY(VyrQelSweep3DServices::ReadFaces(_meshPart, "Target", table));
  VyrListPtrVyrCell cells;
  for (int i = 0; i < table.Size(); ++i)
    cells.Append(static_cast<VyrCell*>(table.Get(i)));
  VyrQelPath* support = nullptr;
  VYR_TRY(GetMeshSupport(_meshPart, support));
  if (!_topology)
    return E_UNEXPECTED;
  VYR_TRY(PartitionsOfCells(_topology, support, cells, _TargetPartitions));
  if (_TargetPartitions.GetNumberOf() == 0)
    return VYR_FAIL("no partition of the studio lies on a target face");
  partitions.Add(_TargetPartitions);
  return S_OK;
}

// The two lists are independent: `guides` is derived from the topology of the studio, `imposed`
// comes from the edges named on the mesh part and is not merged into the first. Neither is cached,
// so each call walks the studio again.
HRESULT VyrQelSweep3DMesherADP::GetGuidePartitions(VyrQelStListOfPartitions& guides,
                                                   VyrQelStListOfPartitions& imposed)
{
  guides.Reset();
  imposed.Reset();
  if (!IsInitialized())
    return S_FALSE;
  if (!_studio)
    return E_UNEXPECTED;
  VyrQelStListOfPartitions sources;
  VyrQelStListOfPartitions targets;
  VYR_TRY(GetSourcePartitions(sources));
  VYR_TRY(GetTargetPartitions(targets));

  VyrQelStListOfPartitions laterals;
  // Lateral means every face partition that is neither source nor target, so both of those lists
  // must be complete before this walk. A box with one source and one target leaves four laterals.
  for (VyrIQelStPartition* partition = _studio->GetFirstPartition(); partition; partition = partition->GetNext())
    if (partition->GetDimension() == 2 && !sources.IsIn(partition) && !targets.IsIn(partition))
      laterals.Add(partition);

  // A guide bounds lateral faces only.
  for (VyrIQelStPartition* lateral : laterals)
  {
    unsigned int n = 0;
    VyrIQelStPartition** edges = lateral->GetFathers(n);
    for (unsigned int i = 0; i < n; ++i)
    {
      VyrIQelStPartition* edge = edges[i];
      if (!edge)
        continue;
      unsigned int m = 0;
      VyrIQelStPartition** faces = edge->GetSons(m);
      bool allLateral = true;
      // One neighbour outside the laterals is enough to reject the edge, which drops the edges
      // around the source and the target. Of a box's twelve edges, the four that join source to
      // target remain.
      for (unsigned int j = 0; j < m && allLateral; ++j)
        if (faces[j] && !laterals.IsIn(faces[j]))
          allLateral = false;
      if (allLateral)
        guides.Add(edge);
    }
  }
  // Each guide is reached once from every lateral face it bounds. The four guides of a box are
  // added eight times and come down to four here.
  guides.RemoveDuplicates();

  VyrListPtrVyrCell edges;
  VyrQelSweep3DServices::ReadEdges(_meshPart, "VyrQelSweep3DGeometryImposedGuide", edges);
  // Having no imposed guide is a normal case: the list stays empty, the support is not fetched and
  // the result is still S_OK.
  if (edges.Size() >= 1)
  {
    VyrQelPath* support = nullptr;
    VYR_TRY(GetMeshSupport(_meshPart, support));
    if (!_topology)
      return E_UNEXPECTED;
    VYR_TRY(PartitionsOfCells(_topology, support, edges, imposed));
  }
  return S_OK;
}

// Runs the automatic choice of sides once and keeps both lists. The flag is set only after
// success, and a failure empties whatever was partly built, so a later call starts again from
// empty lists.
HRESULT VyrQelSweep3DMesherADP::ComputeFaces()
{
  if (_FacesComputed)
    return S_OK;
  if (!_topology)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = _topology->GetTopologyManagerAlgorithms();
  if (!algorithms)
    return VYR_FAIL("the topology has no algorithms manager");
  const HRESULT built = VyrQelTopSweep3D::BuildSourceTargetSides(algorithms, _SourceFaces, _TargetFaces);
  if (FAILED(built))
  {
    _SourceFaces.RemoveAll();
    _TargetFaces.RemoveAll();
    return built;
  }
  _FacesComputed = 1;
  return S_OK;
}

HRESULT VyrQelSweep3DMesherADP::GetComputedFaces(const VyrUnicodeString& name, VyrQelListOfPath& paths)
{
  paths.RemoveAll();
  if (!IsInitialized())
    return S_FALSE;
  VYR_TRY(ComputeFaces());
  // A name other than these two is not an error: the caller gets S_OK and an empty list.
  if (name.Str() == "Source")
    paths.Append(_SourceFaces);
  else if (name.Str() == "Target")
    paths.Append(_TargetFaces);
  return S_OK;
}

HRESULT VyrQelSweep3DMesherADP::ComputeMinMaxThickness(double& min, double& max)
{
  min = _MinThickness;
  max = _MaxThickness;
  // One positive value is enough to count as computed, because the minimum may be zero while the
  // maximum is not. Two zeros mean nothing is known yet and the computation runs.
  if (min > 0.0 || max > 0.0)
    return S_OK;
  VyrQelTopManagerAlgorithms* algorithms = _topology ? _topology->GetTopologyManagerAlgorithms() : nullptr;
  if (!algorithms)
    return E_FAIL;
  VyrQelTopSkin source(algorithms, 0);
  VyrQelTopSkin target(algorithms, 0);
  HRESULT result = VyrQelTopSweep3D::ReadSourceAndTargetFaces(algorithms, source, target);
  if (SUCCEEDED(result))
    result = VyrQelTopSweep3D::ComputeThickness(algorithms, source, target, _MinThickness, _MaxThickness);
  // The outputs are copied on failure too, so they match the members whatever the result; only the
  // returned code tells whether the values were computed.
  min = _MinThickness;
  max = _MaxThickness;
  return result;
}

HRESULT VyrQelSweep3DMesherADP::ComputeSourceTargetArea(double& source, double& target)
{
  source = _SourceArea;
  target = _TargetArea;
  // Here both values must be positive for the cache to count, unlike the thickness: a source area
  // without a target area leads to a new computation of both.
  if (source > 0.0 && target > 0.0)
    return S_OK;
  VyrQelTopManagerAlgorithms* algorithms = _topology ? _topology->GetTopologyManagerAlgorithms() : nullptr;
  if (!algorithms)
    return E_FAIL;
  VyrQelTopSkin sourceSkin(algorithms, 0);
  VyrQelTopSkin targetSkin(algorithms, 0);
  // If the faces cannot be read, the outputs keep the values copied from the members at the top
  // and the method still returns S_OK. A caller has to look at the areas themselves to know
  // whether they are usable.
  if (SUCCEEDED(VyrQelTopSweep3D::ReadSourceAndTargetFaces(algorithms, sourceSkin, targetSkin)))
  {
    VyrQelTopSweep3D::ComputeArea(algorithms, sourceSkin, _SourceArea);
    VyrQelTopSweep3D::ComputeArea(algorithms, targetSkin, _TargetArea);
    source = _SourceArea;
    target = _TargetArea;
  }
  return S_OK;
}

namespace
{
// The body behind the topology, or the reason it cannot be had.
HRESULT BodyOfTopology(VyrIQelTopology* topology, VyrBody*& body)
{
  body = nullptr;
  if (!topology)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = topology->GetTopologyManager();
  if (!manager)
    return VYR_FAIL("the topology has no manager");
  VyrQelSupportDefinition* definition = manager->GetSupportDefinition();
  body = definition ? definition->GetBody() : nullptr;
  // The body is null on every failing path, so a caller that gets S_OK can use it without a
  // further test.
  return body ? S_OK : E_UNEXPECTED;
}
}  // namespace

// The limit applies to each domain separately, with domains numbered from 1. Two domains of one
// cell each pass here but fail in VerifySingleVolume, which adds the cells up. This check also
// reports an error on the mesh part, while the other only returns a code.
HRESULT VyrQelSweep3DMesherADP::VerifySingleConnVolume()
{
  VyrBody* body = nullptr;
  VYR_TRY(BodyOfTopology(_topology, body));
  for (int i = 1; i <= body->GetNumberOfDomains(); ++i)
  {
    VyrDomain* domain = body->GetDomain(i);
    if (domain && domain->GetNumberOfCells() > 1)
    {
      VyrQelError::ReportError("Sweep3DERR_0035", kSweepCatalog, _meshPart, 2);
      return E_FAIL;
    }
  }
  return S_OK;
}

HRESULT VyrQelSweep3DMesherADP::VerifySingleVolume()
{
  VyrBody* body = nullptr;
  VYR_TRY(BodyOfTopology(_topology, body));
  int cells = 0;
  for (int i = 1; i <= body->GetNumberOfDomains(); ++i)
  {
    VyrDomain* domain = body->GetDomain(i);
    // The sum runs across domains, so one cell in each of two domains reaches 2 and fails at the
    // second. A body with no cells passes.
    cells += domain ? domain->GetNumberOfCells() : 0;
    if (cells > 1)
      return E_FAIL;
  }
  return S_OK;
}

// Goes from each edge of the single target to the lateral face on its other side, then checks that
// face's boundary. It stops at the first face that does not qualify.
HRESULT VyrQelSweep3DMesherADP::VerifyLateralSidesMappability()
{
  if (!_meshPart || !_studio)
    return E_UNEXPECTED;
  VyrQelStListOfPartitions sources;
  VyrQelStListOfPartitions targets;
  VYR_TRY(GetSourcePartitions(sources));
  VYR_TRY(GetTargetPartitions(targets));
  if (targets.GetNumberOf() != 1)
  {
    VyrQelError::ReportError("Sweep3DERR_0036", kSweepCatalog, _meshPart, 2);
    return VYR_FAIL("the sweep does not have exactly one target");
  }
  VyrIQelStPartition* target = targets[0];
  if (!target)
    return VYR_FAIL("the sweep's target partition is missing");

  unsigned int count = 0;
  VyrIQelStPartition** targetEdges = target->GetFathers(count);
  for (unsigned int k = 0; k < count; ++k)
  {
    VyrIQelStPartition* targetEdge = targetEdges[k];
    if (!targetEdge)
      continue;
    unsigned int sonCount = 0;
    VyrIQelStPartition** sons = targetEdge->GetSons(sonCount);
    // An edge of the target has to separate exactly two faces, the target and one lateral. With
    // any other count the choice of the opposite face below would have no single answer.
    if (sonCount != 2)
      return VyrQelTraceServices::QelLogError(kMesherSource, 424, "\"Invalid Sweep Topology\"", E_UNEXPECTED);
    VyrIQelStPartition* lateral = sons[0] == target ? sons[1] : sons[0];
    if (!lateral)
      return VyrQelTraceServices::QelLogError(kMesherSource, 427, "\"Invalid Sweep Topology\"", E_UNEXPECTED);
    unsigned int edgeCount = 0;
    VyrIQelStPartition** edges = lateral->GetFathers(edgeCount);
    if (!edges || edgeCount == 0)
      return VyrQelTraceServices::QelLogError(kMesherSource, 431, "\"Invalid Sweep Topology\"", E_UNEXPECTED);

    for (unsigned int i = 0; i < edgeCount; ++i)
    {
      VyrIQelStPartition* edge = edges[i];
      if (!edge || edge->GetDimension() != 1)
        return VYR_FAIL("a lateral face's boundary holds something other than an edge");
      // Edges on the target or on a source are skipped in the search for a side edge. A lateral
      // face bounded only by such edges has none, and goes through without the chain check.
      if (target->IsAFather(edge))
        continue;
      unsigned int m = 0;
      VyrIQelStPartition** faces = edge->GetSons(m);
      bool touchesSource = false;
      for (unsigned int j = 0; j < m && !touchesSource; ++j)
        touchesSource = faces[j] && sources.IsIn(faces[j]);
      if (touchesSource)
        continue;

      // The lateral face's boundary must be one chain of edges.
      for (unsigned int e = 0; e < edgeCount; ++e)
      {
        // Each edge is compared with the one before it, so the check depends on GetFathers listing
        // the edges in order around the face. Four edges take three comparisons; the first has no
        // predecessor.
        VyrIQelStPartition* current = edges[e];
        if (!current || current->GetDimension() != 1 || current->GetNumberOfFathers() == 0)
          return VYR_FAIL("a lateral face's boundary edge has no vertices");
        if (e == 0)
          continue;
        if (!SharesVertex(current, edges[e - 1]))
        {
          auto* error = new (std::nothrow) VyrQelError("Sweep3DERR_0034", kSweepCatalog);
          if (!error)
            return E_OUTOFMEMORY;
          error->SetInformationOnErrorType(2);
          error->SetNLSDiagnosticParams(1, VyrQelError::BuildNLSName(_meshPart));
          error->Register(_meshPart);
          // The local reference is given up once the error has been registered on the mesh part,
          // and the pointer is not used after this.
          error->Release();
          return VYR_FAIL("the edges of a lateral face do not make one chain");
        }
      }
      // The chain check has already covered the whole boundary, so one side edge is enough and a
      // second would only repeat it.
      break;
    }
  }
  return S_OK;
}
