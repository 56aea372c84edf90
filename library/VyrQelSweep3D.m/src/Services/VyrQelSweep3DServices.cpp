// The sweep services on faces: the "Source" and "Target" faces of a mesh part read from its paths (or
// from its mesher when it names none), the check of that choice with its geometric errors, and the
// capture reports of a sweep mesher.
#include "VyrQelSweep3DServices.h"

#include <vector>

#include "VyrCell.h"
#include "VyrCrvLimits.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate_var.h"
#include "VyrIQelMesher.h"
#include "VyrIQelMesher_var.h"
#include "VyrIQelSweep3DServices.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyVisualization.h"
#include "VyrMathPoint.h"
#include "VyrQelErrorServices.h"
#include "VyrQelGeomError.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrSurLimits.h"
#include "VyrSurParam.h"
#include "VyrSurface.h"
#include "VyrVertex.h"

namespace
{
constexpr const char* kTopologyComponent = "Topology";
constexpr const char* kSweepCatalog = "VyrQelSweep3DError";
constexpr const char* kSweepKeyPrefix = "Sweep3DERR_";
constexpr double kErrorDisplaySize = 10.0;  // the size at which the host shows a sweep error
constexpr int kSupportLoading = 1;          // the part's support path is read as loaded,
constexpr int kVolumeContext = 8;           // in the context of its volumes
constexpr int kFaceContext = 4;
constexpr int kFaceDimension = 2;

// The paths that the part's "Topology" component holds under `name`: the part's links of that
// group and name, in the order they were given.
std::vector<VyrQelPath*> NamedPaths(VyrIQelMeshPart* part, const VyrUnicodeString& name)
{
  std::vector<VyrQelPath*> paths;
  const VyrIQelMeshPartPrivate_var privatePart(part);
  if (!privatePart)
    return paths;
  VyrBaseUnknown* target = nullptr;
  for (int i = 1; SUCCEEDED(privatePart->GetLink(kTopologyComponent, name.Str(), i, target)); ++i)
    paths.push_back(dynamic_cast<VyrQelPath*>(target));
  return paths;
}

// Appends the non-null paths of `name` to `out`.
void AppendNamedPaths(VyrIQelMeshPart* part, const VyrUnicodeString& name, VyrQelListOfPath& out)
{
  for (VyrQelPath* path : NamedPaths(part, name))
    if (path)
      out.Append(path);
}

// The part's support path in its reading context (one reference for the caller), or null.
VyrQelPath* SupportPath(VyrIQelMeshPart* part)
{
  VyrQelPath* support = part->GetSupport(1);
  if (support)
    VyrQelPathServices::SetContext(support, kSupportLoading, kVolumeContext);
  return support;
}

// A point of a cell that shows where it is: a vertex itself, the middle of an edge's parameters, the
// middle of a face's parameter box.
bool PointOfCell(const VyrCell* cell, VyrMathPoint& point)
{
  if (const auto* vertex = dynamic_cast<const VyrVertex*>(cell))
    return vertex->GetPoint(point);
  if (const auto* edge = dynamic_cast<const VyrEdge*>(cell))
  {
    const VyrCurve* curve = edge->GetCurve();
    if (!curve)
      return false;
    VyrCrvLimits limits;
    edge->GetLimits(limits);
    curve->EvalPoint(VyrCrvParam(0.5 * (limits.GetLowParam() + limits.GetHighParam()), curve), point);
    return true;
  }
  if (const auto* face = dynamic_cast<const VyrFace*>(cell))
  {
    const VyrSurface* surface = face->GetSurface();
    if (!surface)
      return false;
    VyrSurLimits limits;
    face->GetLimits(limits);
    VyrSurParam middle;
    limits.GetMiddle(middle);
    double xyz[3] = {};
    surface->EvalPoint(middle, xyz);
    point = VyrMathPoint(xyz[0], xyz[1], xyz[2]);
    return true;
  }
  return false;
}

// The cells that appear more than once in `cells`, each once.
VyrListPtrVyrCell Duplicates(const VyrListPtrVyrCell& cells)
{
  VyrListPtrVyrCell repeated;
  for (int i = 1; i <= cells.Size(); ++i)
    if (cells.Locate(cells[i], i + 1) != 0)
      repeated.Append(cells[i]);
  repeated.RemoveDuplicates();
  return repeated;
}

// The cells of `first` that are also in `second`, each once.
VyrListPtrVyrCell Common(const VyrListPtrVyrCell& first, const VyrListPtrVyrCell& second)
{
  VyrListPtrVyrCell common;
  for (VyrCell* cell : first)
    if (second.Contains(cell))
      common.Append(cell);
  common.RemoveDuplicates();
  return common;
}

// The common border of two faces: the edges they share, and the vertices they share that bound no
// shared edge.
void AppendCommonBorder(const VyrCell* first, const VyrCell* second, VyrListPtrVyrCell& border)
{
  VyrListPtrVyrCell firstEdges;
  VyrListPtrVyrCell secondEdges;
  first->GetBorderCells(1, firstEdges);
  second->GetBorderCells(1, secondEdges);
  const VyrListPtrVyrCell edges = Common(firstEdges, secondEdges);
  VyrListPtrVyrCell onEdges;
  for (VyrCell* edge : edges)
  {
    border.Append(edge);
    edge->GetBorderCells(0, onEdges);
  }
  VyrListPtrVyrCell firstVertices;
  VyrListPtrVyrCell secondVertices;
  first->GetBorderCells(0, firstVertices);
  second->GetBorderCells(0, secondVertices);
  for (VyrCell* vertex : Common(firstVertices, secondVertices))
    if (!onEdges.Contains(vertex))
      border.Append(vertex);
}

// A source and target error without positions.
HRESULT ReportChoiceError(VyrIQelMeshPart* part, const char* key)
{
  VyrQelError::ReportError(key, kSweepCatalog, part, 2);
  return E_FAIL;
}
}  // namespace

HRESULT VyrQelSweep3DServices::ReadFaces(VyrIQelMeshPart* part, const VyrUnicodeString& name,
                                         VyrQelListOfPath& paths)
{
  if (!part)
    return E_INVALIDARG;
  const std::vector<VyrQelPath*> named = NamedPaths(part, name);
  if (named.empty())
    return S_FALSE;
  VyrQelPath* support = SupportPath(part);
  VyrQelPath* scope = support ? VyrQelPathServices::GetScope(support, 0) : nullptr;
  HRESULT result = E_FAIL;
  if (scope)
  {
    for (VyrQelPath* path : named)
      if (path)
        paths.Append(path);
    scope->Release();
    result = S_OK;
  }
  if (support)
    support->Release();
  return result;
}

HRESULT VyrQelSweep3DServices::ReadCells(VyrIQelMeshPart* part, VyrQelListOfPath& paths, VyrListPtrVyrCell& cells)
{
  cells.RemoveAll();
  if (!part)
    return E_INVALIDARG;
  VyrQelPath* support = SupportPath(part);
  if (!support)
    return VYR_FAIL("the sweep part has no support path");
  VyrQelPath* scope = VyrQelPathServices::GetScope(support, 0);
  support->Release();
  if (!scope)
    return VYR_FAIL("the sweep part's support designates no body");
  for (VyrQelPath* path : paths)
  {
    if (!path)
      continue;
    VyrQelPathServices::SetContext(path, 0, kFaceContext);
    VyrQelListOfPath supports;
    VyrQelPathServices::GetAllSupports(path, supports);
    for (VyrQelPath* face : supports)
      if (face)
        VyrQelPathServices::GetCellsOfSupport(face, cells, scope, kFaceDimension, 1, 0, 0);
  }
  scope->Release();
  return S_OK;
}

HRESULT VyrQelSweep3DServices::ReadFaces(VyrIQelMeshPart* part, const VyrUnicodeString& name,
                                         VyrListPtrVyrCell& cells)
{
  cells.RemoveAll();
  if (!part)
    return E_INVALIDARG;
  VyrQelListOfPath paths;
  if (NamedPaths(part, "Source").empty() && NamedPaths(part, "Target").empty())
  {
    // The user named no face: the host's sweep feature answers with the faces it computed.
    const VyrIQelMesher_var mesher(part->GetComponent("Mesh"));
    const VyrIQelSweep3DServices_var services(mesher);
    if (!services)
      return VYR_FAIL("the mesher has no sweep services to give its faces");
    services->GetComputedFaces(name, paths);
  }
  else
  {
    AppendNamedPaths(part, name, paths);
  }
  return ReadCells(part, paths, cells);
}

HRESULT VyrQelSweep3DServices::ReadFaces(VyrIQelMeshPart* part, const VyrUnicodeString& name, VyrQelHashPTab& table)
{
  table.Reset();
  if (!part)
    return E_INVALIDARG;
  VyrListPtrVyrCell cells;
  VYR_TRY(ReadFaces(part, name, cells));
  for (VyrCell* cell : cells)
    if (table.FindOrAdd(cell) < 0)
      return VYR_FAIL("no memory for the table of faces");
  return S_OK;
}

HRESULT VyrQelSweep3DServices::CheckFaces(VyrIQelMeshPart* part)
{
  if (!part)
    return E_INVALIDARG;
  VyrListPtrVyrCell sources;
  VyrListPtrVyrCell targets;
  VYR_TRY(ReadFaces(part, "Source", sources));
  VYR_TRY(ReadFaces(part, "Target", targets));
  if (sources.IsEmpty() && !targets.IsEmpty())
    return ReportChoiceError(part, "Sweep3DERR_0009");
  if (sources.IsEmpty() && targets.IsEmpty())
    return ReportChoiceError(part, "Sweep3DERR_0011");
  if (targets.IsEmpty())
    return ReportChoiceError(part, "Sweep3DERR_0010");

  struct Check
  {
    int number;
    VyrListPtrVyrCell cells;
  };
  const Check checks[] = {{VyrQelSweepDuplicatedSource, Duplicates(sources)},
                          {VyrQelSweepDuplicatedTarget, Duplicates(targets)},
                          {VyrQelSweepSourceIsTarget, Common(sources, targets)}};
  for (const Check& check : checks)
    if (!check.cells.IsEmpty())
    {
      VyrListPtrVyrCell cells = check.cells;
      CreateError(part, check.number, cells, 2);
      return VYR_FAIL("the source and target faces fail a check");
    }

  VyrListPtrVyrCell border;
  for (VyrCell* source : sources)
    for (VyrCell* target : targets)
      if (source && target)
        AppendCommonBorder(source, target, border);
  border.RemoveDuplicates();
  if (border.IsEmpty())
    return S_OK;
  CreateError(part, VyrQelSweepSourceTouchesTarget, border, 2);
  return VYR_FAIL("a source face touches a target face");
}

HRESULT VyrQelSweep3DServices::CreateError(VyrIQelMeshPart* part, int number, VyrListPtrVyrCell& cells,
                                           int errorType)
{
  if (cells.IsEmpty())
    return S_FALSE;
  VyrQelErrorServices::RemoveErrors(part, 0, 0);
  std::vector<VyrMathPoint> positions;
  for (const VyrCell* cell : cells)
  {
    VyrMathPoint point;
    if (cell && PointOfCell(cell, point))
      positions.push_back(point);
  }
  auto* error =
      new VyrQelGeomError(number, kSweepKeyPrefix, kSweepCatalog, errorType, kErrorDisplaySize, positions);
  VyrError* errors[] = {error};
  VyrQelErrorServices::CreateErrors("", part, 1, errors, 0);
  error->Release();
  return S_OK;
}

HRESULT VyrQelSweep3DServices::ReadCaptures(VyrIQelMesher* mesher, int& kept, int& replaced, int& other)
{
  if (!mesher)
    return E_INVALIDARG;
  const VyrIQelSweep3DServices_var services(mesher);
  if (!services)
    return VYR_FAIL("the mesher has no sweep services");
  return services->GetMeshCaptureNumber(kept, replaced, other);
}

HRESULT VyrQelSweep3DServices::ReadCaptures(VyrIQelMesher* mesher, VyrQelHashPTab*& table,
                                            VyrQelStListOfPartitions& partitions, unsigned int*& codes)
{
  if (!mesher)
    return E_INVALIDARG;
  const VyrIQelSweep3DServices_var services(mesher);
  if (!services)
    return VYR_FAIL("the mesher offers no sweep services");
  table = nullptr;
  codes = nullptr;
  VYR_TRY(services->GetMeshCaptureStatus(table, partitions, codes));
  const VyrIQelAdvancedMesher_var advanced(mesher);
  if (!advanced)
    return VYR_FAIL("the mesher of the capture report is no advanced mesher");
  // The report changed what the topology shows: have its display take it.
  const VyrIQelTopologyVisualization_var visualization(advanced->GetTopology());
  if (visualization)
    visualization->Refresh(false);
  return S_OK;
}
