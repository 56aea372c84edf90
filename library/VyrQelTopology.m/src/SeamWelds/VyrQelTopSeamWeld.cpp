// The structure of a seam weld: its CAD edges ordered into wires, the connectors that laid them, and
// the topological edges and studio partitions that stand for each wire.
#include "VyrQelTopSeamWeld.h"

#include "VyrCrvParam.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyConnectionServices.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelGeomOperCreateWire.h"
#include "VyrQelGeomWire.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopSeamWeldLocal.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopWireData.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"
#include "VyrVertex.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

using namespace VyrQelTopSeamWeldLocal;

namespace
{
// Group of the connector supports a cell falls into with two supports: A holds the weld's own cells.
struct CellGroup
{
  VyrListPtrVyrCell cells;
  VyrQelListOfPath paths;
};

// Wires built from cells, appended to running lists.
struct WireLists
{
  VyrListPtrVyrCell cells;
  VyrQelListOfPath paths;
  VyrRawCollint orientations;
  VyrRawCollint starts{0};
};

HRESULT BuildWires(CellGroup& group, double tolerance, WireLists& out, VyrQelMapUIntToPtr* curves,
                   unsigned int connector)
{
  if (group.cells.IsEmpty())
    return S_OK;
  VyrQelGeomOperCreateWire creator;
  VYR_TRY(creator.Initialize(group.cells, group.paths, nullptr));
  VYR_TRY(creator.Compute(tolerance));
  for (int w = 0; w < creator.GetNumberOfWires(); ++w)
  {
    VyrQelGeomWire* wire = creator.GetWireAt(w);
    if (!wire)
      continue;
    out.cells.Append(wire->GetCells());
    out.paths.Append(wire->GetSupports());
    out.orientations.Append(wire->GetOrientations());
    out.starts.Append(out.cells.Size());
    if (curves)
      if (VyrQelTessCurve* curve = wire->GetCurve(tolerance))
      {
        curve->AddRef();
        curves->Add(connector, curve);
      }
  }
  return S_OK;
}

bool HoldsCell(const VyrListPtrVyrCell& cells, const VyrQelListOfPath& paths, VyrCell* cell, VyrQelPath* path)
{
  for (int i = 1; i <= cells.Size(); ++i)
    if (cells[i] && cells[i]->IsEqual(cell) && paths[i] && path && paths[i]->IsEqual(path))
      return true;
  return false;
}

bool IsEdgeCell(const VyrCell* cell) { return cell && cell->GetDimension() == 1; }

// The unit vector from b to a; false when the points coincide.
bool UnitDifference(const double a[3], const double b[3], double u[3])
{
  double n = 0.0;
  for (int i = 0; i < 3; ++i)
  {
    u[i] = a[i] - b[i];
    n += u[i] * u[i];
  }
  n = std::sqrt(n);
  if (n < DBL_EPSILON)
    return false;
  for (int i = 0; i < 3; ++i)
    u[i] /= n;
  return true;
}
}  // namespace

namespace VyrQelTopSeamWeldLocal
{
VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}

double TopologySize(const VyrQelTopManager* manager)
{
  const VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  return specs ? specs->GetMaxSize() : -1.0;
}

bool SameVertex(const VyrVertex* a, const VyrVertex* b) { return a && b && (a == b || a->IsEqual(b)); }

bool CloseVertices(const VyrVertex* a, const VyrVertex* b, double tolerance)
{
  if (SameVertex(a, b))
    return true;
  double pa[3], pb[3];
  if (!a || !b || !a->GetPoint(pa) || !b->GetPoint(pb))
    return false;
  const double d = std::sqrt((pa[0] - pb[0]) * (pa[0] - pb[0]) + (pa[1] - pb[1]) * (pa[1] - pb[1]) +
                             (pa[2] - pb[2]) * (pa[2] - pb[2]));
  return d < tolerance;
}

VyrVertex* WireStartVertex(VyrCell* cell, int orientation)
{
  auto* edge = IsEdgeCell(cell) ? static_cast<VyrEdge*>(cell) : nullptr;
  return edge ? edge->GetVertex(orientation > 0 ? 0 : 1) : nullptr;
}

VyrVertex* WireEndVertex(VyrCell* cell, int orientation)
{
  auto* edge = IsEdgeCell(cell) ? static_cast<VyrEdge*>(cell) : nullptr;
  return edge ? edge->GetVertex(orientation > 0 ? 1 : 0) : nullptr;
}

bool HasBothVertices(VyrCell* cell)
{
  auto* edge = IsEdgeCell(cell) ? static_cast<VyrEdge*>(cell) : nullptr;
  return edge && edge->GetVertex(0) && edge->GetVertex(1);
}

bool UnitTangent(VyrCell* cell, int end, double tangent[3])
{
  auto* edge = IsEdgeCell(cell) ? static_cast<VyrEdge*>(cell) : nullptr;
  if (!edge)
    return false;
  short sense = 1;
  VyrCurve* curve = edge->GetCurve(&sense);
  if (!curve)
    return false;
  VyrCrvParam parameter;
  if (!edge->GetVertex(end, &parameter))
    return false;
  if (!parameter.GetCurve())
    parameter.SetCurve(curve);
  VyrMathVector derivative;
  curve->EvalFirstDerivative(parameter, derivative);
  double norm = 0.0;
  for (int i = 0; i < 3; ++i)
    norm += derivative[i] * derivative[i];
  norm = std::sqrt(norm);
  if (!(norm > DBL_EPSILON))
    return false;
  const double sign = sense < 0 ? -1.0 : 1.0;
  for (int i = 0; i < 3; ++i)
    tangent[i] = sign * derivative[i] / norm;
  return true;
}

bool IsSharpJunction(VyrCell* previous, int previousOrientation, VyrCell* cell, int orientation, double cosMax,
                     bool& evaluated)
{
  double t[3], p[3];
  evaluated = UnitTangent(cell, orientation > 0 ? 0 : 1, t) &&
              UnitTangent(previous, previousOrientation > 0 ? 1 : 0, p);
  if (!evaluated)
    return false;
  const double sign = orientation == previousOrientation ? 1.0 : -1.0;
  return cosMax > sign * (t[0] * p[0] + t[1] * p[1] + t[2] * p[2]);
}

double CurveLength(const VyrQelTessCurve* curve)
{
  const int n = curve ? curve->GetNumberOfPoints() : 0;
  return n > 0 ? curve->GetAbscissa()[n - 1] : 0.0;
}

bool IsSpike(const double before[3], const double at[3], const double after[3])
{
  double u[3], w[3];
  return UnitDifference(before, at, u) && UnitDifference(after, at, w) &&
         u[0] * w[0] + u[1] * w[1] + u[2] * w[2] > kMaxSpikeCosine;
}
}  // namespace VyrQelTopSeamWeldLocal

VyrQelTopSeamWeld::VyrQelTopSeamWeld()
{
  for (int side = 0; side < 2; ++side)
  {
    _ConnectorOfCell[side].Initialize(32, 100);
    _MultiplicityOfCell[side].Initialize(32, 100);
    _ConnectorCells[side].Initialize(100, 0);
    _ConnectorCurves[side].Initialize(100, 0);
  }
}

VyrQelTopSeamWeld::~VyrQelTopSeamWeld() { Reset(); }

HRESULT VyrQelTopSeamWeld::Reset()
{
  for (int i = 1; i <= _Cells.Size(); ++i)
    if (_Cells[i])
      _Cells[i]->Release();
  _Cells.RemoveAll();
  _Paths.RemoveAll();
  _Orientations.RemoveAll();
  delete[] _WireStarts;
  _WireStarts = nullptr;
  _WireCount = 0;
  ResetConnections();
  if (_Manager)
    _Manager->Release();
  _Manager = nullptr;
  return S_OK;
}

HRESULT VyrQelTopSeamWeld::ResetConnections()
{
  for (int side = 0; side < 2; ++side)
  {
    for (int i = 0; i < _ConnectorCells[side].Size(); ++i)
    {
      unsigned int key = 0;
      void* value = nullptr;
      if (_ConnectorCells[side].GetElement(i, key, value))
        delete static_cast<VyrListPtrVyrCell*>(value);
    }
    for (int i = 0; i < _ConnectorCurves[side].Size(); ++i)
    {
      unsigned int key = 0;
      void* value = nullptr;
      if (_ConnectorCurves[side].GetElement(i, key, value) && value)
        static_cast<VyrQelTessCurve*>(value)->Release();
    }
    _ConnectorOfCell[side].Initialize(32, 100);
    _MultiplicityOfCell[side].Initialize(32, 100);
    _ConnectorCells[side].Initialize(100, 0);
    _ConnectorCurves[side].Initialize(100, 0);
  }
  return S_OK;
}

HRESULT VyrQelTopSeamWeld::Initialize(VyrIQelLocalSpecification_var& specification, int mode)
{
  Reset();
  if (!specification)
    return E_INVALIDARG;
  VyrIQelGeometryLink_var link(specification);
  if (!link)
    return VYR_FAIL("the weld's specification has no geometry link");
  VyrIQelMeshPart* part = nullptr;
  if (FAILED(specification->GetMeshPart(part)) || !part)
    return VYR_FAIL("the weld's specification has no mesh part");
  VyrIQelTopology_var topology(part->GetComponent("Topology"));
  part->Release();
  if (!topology)
    return VYR_FAIL("the weld's mesh part has no topology");
  _Manager = topology->GetTopologyManager();
  if (!_Manager)
    return VYR_FAIL("the weld's topology has no manager");
  _Manager->AddRef();

  int count = 0;
  VyrCell** cells = nullptr;
  VyrQelPath** paths = nullptr;
  const HRESULT linked = link->GetLinkedCells(count, cells, paths);
  if (FAILED(linked))
    return linked;
  for (int i = 0; i < count; ++i)
  {
    VyrCell* cell = cells ? cells[i] : nullptr;
    VyrQelPath* path = paths ? paths[i] : nullptr;
    const bool kept = IsEdgeCell(cell) && path && !HoldsCell(_Cells, _Paths, cell, path);
    if (kept)
    {
      _Cells.Append(cell);  // keeps the reference the link gave
      _Paths.Append(path);
    }
    else if (cell)
      cell->Release();
    if (path)
      path->Release();
  }
  delete[] cells;
  delete[] paths;
  if (_Cells.IsEmpty())
    return VYR_FAIL("the weld's link gives no cells");
  VYR_TRY(OrderCells(specification, mode));
  return S_OK;
}

HRESULT VyrQelTopSeamWeld::Initialize(VyrQelTopManager* manager, VyrListPtrVyrCell& cells, VyrQelListOfPath& paths,
                                      int)
{
  Reset();
  if (!manager)
    return E_INVALIDARG;
  _Manager = manager;
  _Manager->AddRef();
  for (int i = 1; i <= cells.Size(); ++i)
  {
    VyrCell* cell = cells[i];
    VyrQelPath* path = i <= paths.Size() ? paths[i] : nullptr;
    if (!IsEdgeCell(cell) || !path || HoldsCell(_Cells, _Paths, cell, path))
      continue;
    cell->AddRef();
    _Cells.Append(cell);
    _Paths.Append(path);
  }
  if (_Cells.IsEmpty())
    return VYR_FAIL("no edge cell was added");
  VYR_TRY(OrderCells());
  return S_OK;
}

HRESULT VyrQelTopSeamWeld::OrderCells()
{
  _WireCount = 0;
  delete[] _WireStarts;
  _WireStarts = nullptr;
  _Orientations.RemoveAll();
  if (_Cells.IsEmpty())
    return VYR_FAIL("the seam weld has no cells");
  _WireStarts = new (std::nothrow) int[static_cast<std::size_t>(_Cells.Size()) + 1];
  if (!_WireStarts)
    return E_OUTOFMEMORY;
  const double size = TopologySize(_Manager);
  if (size < 0.0)
    return E_UNEXPECTED;
  CellGroup all{_Cells, _Paths};
  WireLists out;
  VYR_TRY(BuildWires(all, size * kCoincidenceRatio, out, nullptr, 0));

  for (int i = 1; i <= out.cells.Size(); ++i)
    if (out.cells[i])
      out.cells[i]->AddRef();
  for (int i = 1; i <= _Cells.Size(); ++i)
    if (_Cells[i])
      _Cells[i]->Release();
  _Cells = out.cells;
  _Paths = out.paths;
  _Orientations = out.orientations;
  _WireCount = out.starts.Size() - 1;
  for (int i = 1; i <= out.starts.Size(); ++i)
    _WireStarts[i - 1] = out.starts[i];
  return S_OK;
}

HRESULT VyrQelTopSeamWeld::OrderCells(VyrIQelLocalSpecification_var& specification, int mode)
{
  _WireCount = 0;
  delete[] _WireStarts;
  _WireStarts = nullptr;
  _Orientations.RemoveAll();
  ResetConnections();
  if (_Cells.IsEmpty())
    return VYR_FAIL("the seam weld has no cells");
  const double size = TopologySize(_Manager);
  if (size < 0.0)
    return E_UNEXPECTED;
  const double tolerance = size * kCoincidenceRatio;
  if (!specification)
    return E_INVALIDARG;

  VyrIQelMeshPart* part = nullptr;
  if (FAILED(specification->GetMeshPart(part)) || !part)
    return VYR_FAIL("the specification has no mesh part");
  VyrBaseUnknown* context = part->GetSupport(1);
  part->Release();
  if (!context)
    return VYR_FAIL("the mesh part has no support");
  struct ContextRelease
  {
    VyrBaseUnknown* object;
    ~ContextRelease() { object->Release(); }
  } releaseContext{context};

  VyrQelListOfPath connectors;
  VYR_TRY(specification->GetSupports("ConnectorList", connectors));

  WireLists out;
  VyrListPtrVyrCell plainCells;
  VyrQelListOfPath plainPaths;
  unsigned int k = 0;
  for (VyrQelPath* connector : connectors)
  {
    if (!connector)
      continue;
    VyrQelPathServices::SetContext(connector, 0, 2);
    VyrIQelTopologyConnectionServices_var services(connector->GetLastObject());
    if (!services)
      continue;
    int supportCount = 0;
    int multiplicity = Single;
    VyrQelListOfPath supports[2];
    if (FAILED(services->GetConnectorSupports(connector, supportCount, supports)))
      continue;
    if (supportCount != 2)
    {
      if (FAILED(services->ComputeConnectorSupports(context, supports, connector, supportCount)))
        continue;
      if (supportCount == 1)
      {
        VyrQelListOfPath guides;
        double value = 0.0;
        if (FAILED(services->GetConnectorGeometry(connector, guides, supports, value)))
          continue;
        if (value > 0.0)
        {
          int code = -1, kind = 0, flag = 0;
          double first = 0.0, second = 0.0;
          if (FAILED(services->GetConnectorParameters(code, kind, flag, first, second)))
            continue;
          const int base = kind == 1 ? Guide : kind == 2 ? GuideWithFlag : Single;
          multiplicity = base + (flag != 0 ? 1 : 0);
        }
      }
    }
    for (int s = 0; s < supportCount && s < 2; ++s)
    {
      auto* sideCells = new (std::nothrow) VyrListPtrVyrCell();
      if (!sideCells)
        continue;
      CellGroup a, b;
      for (VyrQelPath* support : supports[s])
      {
        VyrListPtrVyrCell cells;
        VyrQelPathServices::GetCellsOfSupport(support, cells, nullptr, 1, 1, 0, 0);
        for (int c = 1; c <= cells.Size(); ++c)
        {
          VyrCell* cell = cells[c];
          if (!IsEdgeCell(cell))
            continue;
          sideCells->Append(cell);
          int index = 0;
          _ConnectorOfCell[s].FindOrAdd(cell, static_cast<int>(k), index);
          _MultiplicityOfCell[s].FindOrAdd(cell, multiplicity, index);
          CellGroup& group = supportCount == 2 && !HoldsCell(_Cells, _Paths, cell, support) ? b : a;
          group.cells.Append(cell);
          group.paths.Append(support);
        }
      }
      _ConnectorCells[s].Add(k, sideCells);
      if (mode == 1)
      {
        VYR_TRY(BuildWires(a, tolerance, out, supportCount == 2 ? &_ConnectorCurves[s] : nullptr, k));
        if (supportCount == 2)
        {
          // Group B only gives the connector its curve: its cells are not the weld's.
          WireLists ignored;
          VYR_TRY(BuildWires(b, tolerance, ignored, &_ConnectorCurves[s], k));
        }
      }
      else
      {
        plainCells.Append(a.cells);
        plainPaths.Append(a.paths);
        plainCells.Append(b.cells);
        plainPaths.Append(b.paths);
      }
    }
    ++k;
  }

  // The weld's own cells that no connector laid form a last group.
  CellGroup rest;
  for (int i = 1; i <= _Cells.Size(); ++i)
  {
    VyrCell* cell = _Cells[i];
    if (cell && _Paths[i] && !_ConnectorOfCell[0].IsIn(cell) && !_ConnectorOfCell[1].IsIn(cell))
    {
      rest.cells.Append(cell);
      rest.paths.Append(_Paths[i]);
    }
  }
  if (!rest.cells.IsEmpty())
  {
    if (mode == 1)
      VYR_TRY(BuildWires(rest, tolerance, out, nullptr, 0));
    else
    {
      plainCells.Append(rest.cells);
      plainPaths.Append(rest.paths);
    }
  }

  VyrListPtrVyrCell& cells = mode == 1 ? out.cells : plainCells;
  for (int i = 1; i <= cells.Size(); ++i)
    if (cells[i])
      cells[i]->AddRef();
  for (int i = 1; i <= _Cells.Size(); ++i)
    if (_Cells[i])
      _Cells[i]->Release();
  _Cells.RemoveAll();
  _Paths.RemoveAll();
  if (mode == 1)
  {
    _Cells = out.cells;
    _Paths = out.paths;
    _Orientations = out.orientations;
    _WireStarts = new (std::nothrow) int[static_cast<std::size_t>(out.starts.Size())];
    if (!_WireStarts)
      return E_OUTOFMEMORY;
    _WireCount = out.starts.Size() - 1;
    for (int i = 1; i <= out.starts.Size(); ++i)
      _WireStarts[i - 1] = out.starts[i];
  }
  else
  {
    _Cells = plainCells;
    _Paths = plainPaths;
  }
  return S_OK;
}

HRESULT VyrQelTopSeamWeld::GetAllCells(VyrListPtrVyrCell& cells) const
{
  cells.RemoveAll();
  for (int i = 1; i <= _Cells.Size(); ++i)
    if (_Cells[i])
      cells.Append(_Cells[i]);
  return S_OK;
}

unsigned char VyrQelTopSeamWeld::HasMultipleProjection(int wire) const
{
  if (wire < 0 || wire >= _WireCount)
    return 0;
  for (int i = _WireStarts[wire] + 1; i <= _WireStarts[wire + 1]; ++i)
  {
    VyrCell* cell = _Cells[i];
    if (!cell)
      continue;
    int multiplicity = 0;
    if (_MultiplicityOfCell[0].Lookup(cell, multiplicity) < 0 && _MultiplicityOfCell[1].Lookup(cell, multiplicity) < 0)
      multiplicity = 0;
    if (multiplicity < Guide)
      return 0;
  }
  return 1;
}

unsigned char VyrQelTopSeamWeld::AreEqual(VyrVertex* first, VyrVertex* second, double tolerance)
{
  if (!first || !second)
    return 0;
  return CloseVertices(first, second, tolerance) ? 1 : 0;
}

HRESULT VyrQelTopSeamWeld::GetExtremities(int wire, double tolerance, VyrVertex*& start, VyrVertex*& end,
                                          unsigned char& closed)
{
  start = end = nullptr;
  closed = 0;
  if (wire < 0 || wire >= _WireCount)
    return E_INVALIDARG;
  const int first = _WireStarts[wire] + 1;
  const int last = _WireStarts[wire + 1];
  if (last < first || !HasBothVertices(_Cells[first]) || !HasBothVertices(_Cells[last]))
    return VYR_FAIL("the wire is empty or an end cell lacks its vertices");
  start = WireStartVertex(_Cells[first], _Orientations[first]);
  end = WireEndVertex(_Cells[last], _Orientations[last]);
  if (!start || !end)
    return VYR_FAIL("the wire lacks its start or end vertex");
  closed = AreEqual(start, end, tolerance);
  return S_OK;
}

HRESULT VyrQelTopSeamWeld::GetGroupOfEdgesFromTag(int tag, int& wire, int& position)
{
  wire = position = -1;
  for (int w = 0; w < _WireCount; ++w)
    for (int i = _WireStarts[w] + 1; i <= _WireStarts[w + 1]; ++i)
      if (IsEdgeCell(_Cells[i]) && static_cast<int>(_Cells[i]->GetTag()) == tag)
      {
        wire = w;
        position = i - 1 - _WireStarts[w];
      }
  return S_OK;
}

HRESULT VyrQelTopSeamWeld::ComputeExtremityVertices(VyrQelListOfTopologicalObject& vertices)
{
  vertices.RemoveAll();
  const double size = TopologySize(_Manager);
  if (size < 0.0)
    return E_UNEXPECTED;
  const double tolerance = size * kCoincidenceRatio;
  for (int w = 0; w < _WireCount; ++w)
  {
    const int first = _WireStarts[w] + 1;
    const int last = _WireStarts[w + 1];
    if (last < first)
      continue;
    VyrVertex* start = nullptr;
    VyrVertex* end = nullptr;
    VyrQelTopVertex* topStart = nullptr;
    VyrQelTopVertex* topEnd = nullptr;
    if (IsEdgeCell(_Cells[first]) && _Paths[first])
      if ((start = WireStartVertex(_Cells[first], _Orientations[first])))
        topStart = _Manager->GetTopVertex(start, _Paths[first], 0, 1);
    if (IsEdgeCell(_Cells[last]) && _Paths[last])
      if ((end = WireEndVertex(_Cells[last], _Orientations[last])))
        topEnd = _Manager->GetTopVertex(end, _Paths[last], 0, 1);
    const bool closed = start && end && CloseVertices(start, end, tolerance);
    VyrQelTopVertex* currentStart = topStart ? topStart->GetCurrentVertex() : nullptr;
    VyrQelTopVertex* currentEnd = topEnd ? topEnd->GetCurrentVertex() : nullptr;
    if (closed && !currentStart)
      currentStart = currentEnd;
    if (closed && !currentEnd)
      currentEnd = currentStart;
    vertices.Append(currentStart);
    vertices.Append(currentEnd);
  }
  return S_OK;
}

HRESULT VyrQelTopSeamWeld::ComputeExtremityVerticesForMultipleProjection(VyrQelListOfTopologicalObject& vertices,
                                                                         unsigned char& multiple)
{
  vertices.RemoveAll();
  multiple = 0;
  if (!_Manager)
    return E_UNEXPECTED;
  VyrQelMapPtrToPtr basicEdgeMap(32, 100);
  for (int w = 0; w < _WireCount; ++w)
    for (int i = _WireStarts[w] + 1; i <= _WireStarts[w + 1]; ++i)
    {
      VyrCell* cell = _Cells[i];
      if (!IsEdgeCell(cell) || !_Paths[i])
        continue;
      VyrQelListOfTopologicalObject basic;
      _Manager->GetBasicTopEdges(static_cast<VyrEdge*>(cell), _Paths[i], basic, 1, &basicEdgeMap);
      const int orientation = _Orientations[i];
      for (int j = 0; j < basic.Size(); ++j)
      {
        auto* edge = static_cast<VyrQelTopEdge*>(basic.GetAt(j));
        if (!edge || !edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::External)))
          continue;
        VyrQelTopVertex* v0 = nullptr;
        VyrQelTopVertex* v1 = nullptr;
        edge->GetVertices(v0, v1);
        if (i == _WireStarts[w] + 1)
          if (VyrQelTopVertex* start = orientation > 0 ? v0 : v1)
            vertices.Append(start->GetCurrentVertex());
        if (i == _WireStarts[w + 1])
          if (VyrQelTopVertex* end = orientation > 0 ? v1 : v0)
            vertices.Append(end->GetCurrentVertex());
      }
      if (basic.Size() > 1)
        multiple = 1;
    }
  return S_OK;
}

HRESULT VyrQelTopSeamWeld::ComputeGroupOfEdges(int wire, VyrQelArrayOfPtr& groups, VyrQelMapPtrToPtr& basicEdgeMap)
{
  groups.RemoveAll();
  if (wire < 0 || wire >= _WireCount)
    return E_INVALIDARG;
  if (!_Manager)
    return E_UNEXPECTED;

  VyrQelMapPtrToInt projectionOf(152, 100);
  VyrQelListOfTopologicalObject allEdges;
  std::vector<VyrQelTopVertex*> starts, ends;
  int nbMin = 100, nbMax = -1;
  const int first = _WireStarts[wire] + 1;
  const int last = _WireStarts[wire + 1];
  for (int i = first; i <= last; ++i)
  {
    VyrCell* cell = _Cells[i];
    if (!IsEdgeCell(cell) || !_Paths[i])
      continue;
    VyrQelListOfTopologicalObject basic;
    _Manager->GetBasicTopEdges(static_cast<VyrEdge*>(cell), _Paths[i], basic, 1, &basicEdgeMap);
    nbMin = std::min(nbMin, basic.Size());
    nbMax = std::max(nbMax, basic.Size());
    if (basic.IsEmpty())
    {
      if (i == first)
        starts.push_back(nullptr);
      if (i == last)
        ends.push_back(nullptr);
      continue;
    }
    const int orientation = _Orientations[i];
    VyrQelTopVertex* previousStart = nullptr;
    VyrQelTopVertex* previousEnd = nullptr;
    for (int j = 0; j < basic.Size(); ++j)
    {
      auto* edge = static_cast<VyrQelTopEdge*>(basic.GetAt(j));
      if (!edge)
        continue;
      VyrQelListOfTopologicalObject current;
      edge->GetCurrentEdges(0, current, nullptr);
      for (int c = 0; c < current.Size(); ++c)
      {
        int index = 0;
        projectionOf.FindOrAdd(current.GetAt(c), j, index);
        allEdges.Append(current.GetAt(c));
      }
      if (!edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::External)))
        continue;
      VyrQelTopVertex* v0 = nullptr;
      VyrQelTopVertex* v1 = nullptr;
      edge->GetVertices(v0, v1);
      if (i == first)
      {
        VyrQelTopVertex* v = orientation > 0 ? v0 : v1;
        VyrQelTopVertex* found = v ? v->GetCurrentVertex() : previousStart;
        starts.push_back(found);
        previousStart = found;
      }
      if (i == last)
      {
        VyrQelTopVertex* v = orientation > 0 ? v1 : v0;
        VyrQelTopVertex* found = v ? v->GetCurrentVertex() : previousEnd;
        ends.push_back(found);
        previousEnd = found;
      }
    }
  }

  allEdges.RemoveDuplicate();
  VYR_TRY(VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(allEdges, groups, 0, 1));
  VyrTrace* print = Print();
  if (print && (nbMax != nbMin || groups.Size() != nbMin))
    print->TraPrint("VyrQelTopSeamWeld::ComputeWires: nbWires=%i, nbMax-nbMin=%i, nb=%i \n", groups.Size(),
                    nbMax - nbMin, nbMin);

  for (int g = 0; g < groups.Size(); ++g)
  {
    auto* group = static_cast<VyrQelTopWire*>(groups[g + 1]);
    if (!group)
      continue;
    int ipMin = 100, ipMax = -1;
    for (int e = 0; e < group->GetNbEdge(); ++e)
    {
      int projection = -1;
      if (projectionOf.Lookup(group->GetEdges().GetAt(e), projection) >= 0)
      {
        ipMin = std::min(ipMin, projection);
        ipMax = std::max(ipMax, projection);
      }
    }
    if (print && (ipMax != ipMin || g != ipMin || group->GetNbEdge() == 0))
      print->TraPrint("VyrQelTopSeamWeld::ComputeWires: numWire=%i, ipMax-ipMin=%i, numEdge=%i \n", g,
                      ipMax - ipMin, ipMin);

    VyrQelTopVertex* gs = nullptr;
    VyrQelTopVertex* ge = nullptr;
    group->GetCurrentVertices(gs, ge);
    VyrQelTopVertex* s = g < static_cast<int>(starts.size()) ? starts[static_cast<std::size_t>(g)] : nullptr;
    VyrQelTopVertex* e = g < static_cast<int>(ends.size()) ? ends[static_cast<std::size_t>(g)] : nullptr;
    const bool closedGroup = gs && gs == ge;
    const bool sameEnds = (gs == s && ge == e) || (gs == e && ge == s);
    if (group->GetNbEdge() <= 1 || closedGroup || !s || !e || sameEnds)
      continue;

    // Trim the edges that lie mostly outside the weld's extremities.
    std::vector<int> marked;
    double abscissa = 0.0, a = -1.0, b = -1.0;
    int edgeOfB = -1;
    for (int i = 0; i < group->GetNbEdge(); ++i)
    {
      int o = 0;
      VyrQelTopEdge* edge = group->GetEdge(i, &o);
      if (!edge)
        continue;
      bool mark = false;
      const double length = edge->GetLengthOnTess();
      double walked = 0.0;
      const int n = edge->GetNumberOfComponents();
      for (int c = 0; c < n; ++c)
      {
        const int index = o > 0 ? c : n - 1 - c;
        VyrQelTopEdge* component = nullptr;
        VyrQelTopVertex* first = nullptr;
        VyrQelTopVertex* second = nullptr;
        int co = 1;
        if (FAILED(edge->GetComponentAt(index, component, first, second, co)) || !component)
          continue;
        VyrQelTopVertex* va = o * co < 0 ? second : first;
        const bool extremity = va && (va == s || va == e);
        if (a >= 0.0 && b < 0.0 && extremity)
        {
          b = abscissa;
          edgeOfB = i;
          if (length - walked > walked)
            mark = true;
        }
        else if (a < 0.0 && extremity)
        {
          a = abscissa;
          if (walked > length - walked)
            mark = true;
        }
        const double componentLength = component->GetLengthOnTess();
        walked += componentLength;
        abscissa += componentLength;
      }
      if (a < 0.0 || (b > 0.0 && edgeOfB >= 0 && edgeOfB < i))
        mark = true;
      if (mark)
        marked.push_back(i);
    }
    if (static_cast<int>(marked.size()) == group->GetNbEdge())
    {
      if (print)
        print->TraPrint("VyrQelTopSeamWeld::ComputeWires: Keep wire edge[0] = %u from wire\n",
                        group->GetEdges().GetAt(0) ? group->GetEdges().GetAt(0)->GetTag() : 0u);
      continue;
    }
    std::vector<VyrQelTopEdge*> remaining;
    for (int i = 0; i < group->GetNbEdge(); ++i)
      remaining.push_back(static_cast<VyrQelTopEdge*>(group->GetEdges().GetAt(i)));
    std::vector<VyrQelTopEdge*> removed;
    for (int r : marked)
      removed.push_back(remaining[static_cast<std::size_t>(r)]);
    for (std::size_t r = 0; r < marked.size(); ++r)
    {
      VyrQelTopEdge* gone = removed[r];
      std::erase(remaining, gone);
      delete group;
      group = remaining.empty() ? nullptr : new VyrQelTopWire(remaining.front(), 5, 1);
      if (group)
        for (std::size_t i = 1; i < remaining.size(); ++i)
          group->AddEdge(remaining[i], 0);
      groups[g + 1] = group;
      if (print)
        print->TraPrint("VyrQelTopSeamWeld::ComputeWires: Remove edge[%i] = %u from wire\n", marked[r],
                        gone ? gone->GetTag() : 0u);
    }
  }
  return S_OK;
}

HRESULT VyrQelTopSeamWeld::ComputeWires(VyrQelArrayOfPtr& groups, VyrQelListOfTopologicalObject& vertices)
{
  if (!_Manager)
    return E_UNEXPECTED;
  _Manager->SetKeyReserved(VyrQelTopologicalDimension::Vertex);
  VyrQelMapPtrToPtr basicEdgeMap(32, 100);
  VyrQelListOfTopologicalObject extremities(1);
  for (int w = 0; w < _WireCount; ++w)
  {
    VyrQelArrayOfPtr wireGroups;
    if (FAILED(ComputeGroupOfEdges(w, wireGroups, basicEdgeMap)))
      continue;
    for (VyrQelTopWire* group : VyrTyped<VyrQelTopWire>(wireGroups))
    {
      if (!group)
        continue;
      groups.Append(group);
      VyrQelTopVertex* gs = nullptr;
      VyrQelTopVertex* ge = nullptr;
      group->GetCurrentVertices(gs, ge);
      if (gs)
        extremities.Append(gs);
      if (ge)
        extremities.Append(ge);
      VyrQelListOfTopologicalObject all;
      group->GetAllVertices(all, 0);
      for (int i = 0; i < all.Size(); ++i)
      {
        VyrQelTopologicalObject* vertex = all.GetAt(i);
        if (!vertex || vertex == gs || vertex == ge || !vertex->GetTopManager())
          continue;
        if (vertex->HasCurrentKey() > 0)
          vertices.Append(vertex);
        vertex->SetCurrentKey();
      }
    }
  }
  for (int i = 0; i < extremities.Size(); ++i)
    if (VyrQelTopologicalObject* vertex = extremities.GetAt(i))
      if (vertex->HasCurrentKey() > 0)
        vertices.Append(vertex);
  _Manager->SetKeyReleased(VyrQelTopologicalDimension::Vertex);
  vertices.RemoveDuplicate();
  return S_OK;
}

HRESULT VyrQelTopSeamWeld::ComputeWires(int& wireCount, VyrQelStListOfPartitions& partitions, int*& starts,
                                        VyrRawCollint& orientations, VyrQelStListOfPartitions& vertexPartitions)
{
  wireCount = 0;
  starts = nullptr;
  VyrQelArrayOfPtr groups;
  VyrQelListOfTopologicalObject vertices;
  if (FAILED(ComputeWires(groups, vertices)) || groups.IsEmpty())
  {
    for (VyrQelTopWire* group : VyrTyped<VyrQelTopWire>(groups))
      delete group;
    return VYR_FAIL("the cells give no wire");
  }
  starts = new (std::nothrow) int[static_cast<std::size_t>(groups.Size()) + 1];
  if (!starts)
  {
    for (VyrQelTopWire* group : VyrTyped<VyrQelTopWire>(groups))
      delete group;
    return E_OUTOFMEMORY;
  }
  starts[0] = 0;
  partitions.Reset();
  for (VyrQelTopWire* group : VyrTyped<VyrQelTopWire>(groups))
  {
    int n = 0;
    for (int e = 0; group && e < group->GetNbEdge(); ++e)
    {
      int o = 0;
      VyrQelTopEdge* edge = group->GetEdge(e, &o);
      VyrQelTopManager* manager = edge ? edge->GetTopManager() : nullptr;
      VyrIQelStPartition* partition = manager ? manager->GetPartitionFromTag(edge->GetTag()) : nullptr;
      if (!partition)
        continue;
      partitions.Add(partition);
      orientations.Append(o);
      ++n;
    }
    delete group;
    if (n > 0)
    {
      starts[wireCount + 1] = starts[wireCount] + n;
      ++wireCount;
    }
  }
  for (int i = 0; i < vertices.Size(); ++i)
  {
    VyrQelTopologicalObject* vertex = vertices.GetAt(i);
    VyrQelTopManager* manager = vertex ? vertex->GetTopManager() : nullptr;
    if (VyrIQelStPartition* partition = manager ? manager->GetPartitionFromTag(vertex->GetTag()) : nullptr)
      vertexPartitions.FindOrAdd(partition);
  }
  return S_OK;
}

HRESULT VyrQelTopSeamWeld::GetNumWire(VyrQelArrayOfPtr& objects, int mode, int& wire)
{
  wire = -1;
  if (objects.IsEmpty() || mode > 1)
    return E_INVALIDARG;
  VyrQelHashPTab set(100, 8);
  for (void* object : objects)
    if (object)
      set.FindOrAdd(object);
  VyrQelMapPtrToPtr basicEdgeMap(32, 100);
  int bestDifference = -1;
  for (int w = 0; w < _WireCount; ++w)
  {
    VyrQelArrayOfPtr groups;
    if (FAILED(ComputeGroupOfEdges(w, groups, basicEdgeMap)))
      continue;
    bool matched = false;
    int n = 0;
    for (int g = 1; g <= groups.Size() && !matched; ++g)
    {
      auto* group = static_cast<VyrQelTopWire*>(groups[g]);
      if (!group || group->GetNbEdge() == 0)
      {
        if (group || g == groups.Size())
        {
          matched = true;
          n = 0;
        }
        continue;
      }
      bool all = true;
      for (int e = 0; e < group->GetNbEdge() && all; ++e)
      {
        auto* edge = static_cast<VyrQelTopEdge*>(group->GetEdges().GetAt(e));
        if (mode == 0)
          all = edge && set.Locate(edge);
        else
        {
          VyrQelTopManager* manager = edge ? edge->GetTopManager() : nullptr;
          VyrIQelStPartition* partition = manager ? manager->GetPartitionFromTag(edge->GetTag()) : nullptr;
          if (partition)
            all = set.Locate(partition);
        }
      }
      if (all)
      {
        matched = true;
        n = group->GetNbEdge();
      }
    }
    for (VyrQelTopWire* group : VyrTyped<VyrQelTopWire>(groups))
      delete group;
    if (!matched)
      continue;
    const int difference = std::abs(objects.Size() - n);
    if (wire < 0 || (n != 0 && difference < bestDifference))
    {
      wire = w;
      bestDifference = difference;
    }
  }
  return wire >= 0 ? S_OK : E_FAIL;
}

HRESULT VyrQelTopSeamWeld::ComputePartitions(VyrQelStListOfPartitions& partitions)
{
  partitions.Reset();
  if (!_Manager)
    return E_UNEXPECTED;
  VyrQelListOfTopologicalObject current;
  VyrQelMapPtrToPtr basicEdgeMap(32, 100);
  for (int i = 1; i <= _Cells.Size(); ++i)
  {
    if (!IsEdgeCell(_Cells[i]) || !_Paths[i])
      continue;
    VyrQelListOfTopologicalObject basic;
    _Manager->GetBasicTopEdges(static_cast<VyrEdge*>(_Cells[i]), _Paths[i], basic, 1, &basicEdgeMap);
    for (int j = 0; j < basic.Size(); ++j)
      if (auto* edge = static_cast<VyrQelTopEdge*>(basic.GetAt(j)))
      {
        VyrQelListOfTopologicalObject edges;
        edge->GetCurrentEdges(0, edges, nullptr);
        current.Append(edges);
      }
  }
  current.RemoveDuplicate();
  for (int i = 0; i < current.Size(); ++i)
  {
    VyrQelTopologicalObject* edge = current.GetAt(i);
    if (!edge || edge->GetDimension() != VyrQelTopologicalDimension::Edge || !edge->GetTopManager())
      continue;
    if (VyrIQelStPartition* partition = edge->GetTopManager()->GetPartitionFromTag(edge->GetTag()))
      partitions.Add(partition);
  }
  return S_OK;
}

HRESULT VyrQelTopSeamWeld::ComputeLengths(VyrQelArrayOfPtr& objects, int mode, VyrRawColldouble& lengths)
{
  lengths.RemoveAll();
  if (!_Manager)
    return E_UNEXPECTED;
  int wire = -1;
  VYR_TRY(GetNumWire(objects, mode, wire));
  if (wire < 0)
    return VYR_FAIL("no wire holds the objects");
  for (int i = _WireStarts[wire] + 1; i <= _WireStarts[wire + 1]; ++i)
  {
    if (!IsEdgeCell(_Cells[i]))
      return VYR_FAIL("a cell of the wire is not an edge");
    lengths.Append(VyrQelWdnServices::GetLength(static_cast<VyrEdge*>(_Cells[i]), _Manager->GetSoftwareConfig()));
  }
  return S_OK;
}

HRESULT VyrQelTopSeamWeld::ComputeWireData(VyrQelMapPtrToInt& map, VyrQelTopWireData& data)
{
  if (_WireCount == 0)
    return S_OK;
  data.wireCount = _WireCount;
  data.wireOffsets.Append(0);
  int appended = 0;
  for (int w = 0; w < _WireCount; ++w)
  {
    for (int i = _WireStarts[w] + 1; i <= _WireStarts[w + 1]; ++i)
    {
      VyrCell* cell = _Cells[i];
      int value = 0;
      if (!IsEdgeCell(cell) || !_Paths[i] || map.Lookup(cell, value) < 0)
        continue;
      cell->AddRef();
      data.cells.Append(cell);
      data.cellPaths.Append(_Paths[i]);
      data.cellShapeTags.Append(value);
      data.cellIntegers.Append(_Orientations[i]);
      ++appended;
    }
    data.wireOffsets.Append(_WireStarts[w + 1]);
  }
  data.cellCount = appended;
  return S_OK;
}

HRESULT VyrQelTopSeamWeld::ComputeWireData(VyrEdge* edge, VyrQelPath* path, VyrQelMapPtrToInt& map,
                                           VyrQelTopWireData& data)
{
  if (!edge || !path)
    return E_INVALIDARG;
  if (_WireCount == 0)
    return S_OK;
  const VyrQelTopGlobalSpecifications* specs = _Manager ? _Manager->GetMeshSpecs() : nullptr;
  if (!specs)
    return E_UNEXPECTED;
  const double cosMax = std::cos(specs->GetMaxVertexTangencyAngle());
  const double tolerance = specs->GetMaxSize() * kCoincidenceRatio;

  int wire = -1;
  int k0 = -1;
  for (int w = 0; w < _WireCount && wire < 0; ++w)
    for (int i = _WireStarts[w] + 1; i <= _WireStarts[w + 1]; ++i)
    {
      VyrCell* cell = _Cells[i];
      if ((cell == edge || (cell && cell->IsEqual(edge))) && (_Paths[i] == path || (_Paths[i] && _Paths[i]->IsEqual(path))))
      {
        wire = w;
        k0 = i - 1;
        break;
      }
    }
  if (wire < 0)
    return VYR_FAIL("no wire holds the edge on its path");
  const int firstIndex = _WireStarts[wire];  // 0-based
  const int lastIndex = _WireStarts[wire + 1] - 1;
  if (lastIndex == firstIndex)
    return S_FALSE;
  VyrVertex* start = WireStartVertex(_Cells[firstIndex + 1], _Orientations[firstIndex + 1]);
  VyrVertex* end = WireEndVertex(_Cells[lastIndex + 1], _Orientations[lastIndex + 1]);
  if (!start || !end)
    return VYR_FAIL("the wire lacks its start or end vertex");
  int previous = -1;
  if (AreEqual(start, end, tolerance))
    previous = lastIndex;
  double previousLength = DBL_MAX;
  int subStart = firstIndex;
  int subEnd = lastIndex + 1;
  for (int i = firstIndex; i <= lastIndex; ++i)
  {
    VyrCell* cell = _Cells[i + 1];
    if (!HasBothVertices(cell))
      continue;
    const double length = VyrQelWdnServices::GetLength(static_cast<VyrEdge*>(cell), _Manager->GetSoftwareConfig());
    bool applies = previous >= 0 && previousLength >= 0.1 * tolerance && length >= 0.1 * tolerance;
    if (i == firstIndex + 1 && previousLength < tolerance)
      applies = false;
    if (i == lastIndex && length < tolerance)
      applies = false;
    bool evaluated = true;
    if (applies)
    {
      const bool sharp = IsSharpJunction(_Cells[previous + 1], _Orientations[previous + 1], cell,
                                         _Orientations[i + 1], cosMax, evaluated);
      if (sharp && i > k0)
      {
        subEnd = i;
        break;
      }
      if (sharp)
        subStart = i;
    }
    if (evaluated)
    {
      previous = i;
      previousLength = length;
    }
  }
  if (subEnd - subStart <= 1)
    return S_OK;
  int appended = 0;
  for (int i = subStart; i < subEnd; ++i)
  {
    VyrCell* cell = _Cells[i + 1];
    int value = 0;
    if (!IsEdgeCell(cell) || !_Paths[i + 1] || map.Lookup(cell, value) < 0)
      continue;
    cell->AddRef();
    data.cells.Append(cell);
    data.cellPaths.Append(_Paths[i + 1]);
    data.cellShapeTags.Append(value);
    data.cellIntegers.Append(_Orientations[i + 1]);
    ++appended;
  }
  data.cellCount = appended;
  return S_OK;
}
