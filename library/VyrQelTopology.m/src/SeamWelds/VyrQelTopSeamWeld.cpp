// The structure of a seam weld: its CAD edges ordered into wires, the connectors that laid them, and
// the topological edges and studio partitions that stand for each wire.
#include "VyrQelTopSeamWeld.h"

#include "VyrCrvParam.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyConnectionServices.h"
#include "VyrMathVector.h"
#include "VyrQelGeomOperCreateWire.h"
#include "VyrQelGeomWire.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopSeamWeldLocal.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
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
  // The two lists run in parallel: the path at an index is the support of the cell at that index,
  // so they must be appended to together.
  VyrListPtrVyrCell cells;
  VyrQelListOfPath paths;
};

// Wires built from cells, appended to running lists.
struct WireLists
{
  VyrListPtrVyrCell cells;
  VyrQelListOfPath paths;
  VyrRawCollint orientations;
  // Begins with 0 and gains the running cell count after each wire, so it has one entry more than
  // there are wires. Wires of 3 and 2 cells give 0, 3, 5: the second wire covers the one-based
  // cells 4 to 5.
  VyrRawCollint starts{0};
};

// Chains the cells of one group into wires and appends them to out, so repeated calls add to the
// same lists. An empty group succeeds and adds nothing. A failure in Initialize or Compute returns
// before out is touched.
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
        // The map keeps this reference; ResetConnections releases it.
        curve->AddRef();
        curves->Add(connector, curve);
      }
  }
  return S_OK;
}

// A cell counts as held only together with its path: the same cell under another path is a
// different entry. A null path never matches.
bool HoldsCell(const VyrListPtrVyrCell& cells, const VyrQelListOfPath& paths, VyrCell* cell, VyrQelPath* path)
{
  for (int i = 1; i <= cells.Size(); ++i)
    if (cells[i] && cells[i]->IsEqual(cell) && paths[i] && path && paths[i]->IsEqual(path))
      return true;
  return false;
}

// Guards the casts to VyrEdge below, which are static and rely on the dimension being 1.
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
  // A length below DBL_EPSILON is treated as zero, since dividing by it would give a meaningless
  // direction.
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
// Null stands for both a missing and an inactive trace, so a caller needs one test only.
VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}

double TopologySize(const VyrQelTopManager* manager)
{
  const VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  // A negative size tells that there is no manager or no specifications; both OrderCells functions
  // refuse it before deriving a tolerance.
  return specs ? specs->GetMaxSize() : -1.0;
}

// Two null vertices are not the same vertex.
bool SameVertex(const VyrVertex* a, const VyrVertex* b) { return a && b && (a == b || a->IsEqual(b)); }

// Identity is tested first, so a vertex is close to itself even with a zero tolerance or without a
// readable point. Otherwise the distance must be strictly smaller than the tolerance.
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

// A positive orientation runs the edge from vertex 0 to vertex 1; zero or a negative one runs it
// backwards, so the wire then starts at vertex 1.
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

// Gives the unit tangent at vertex 0 or 1 along the edge's own sense, not along the wire;
// IsSharpJunction accounts for the orientation. False means that the tangent was not written.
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
  // The parameter read from the vertex may name no curve, so it is tied to the edge's curve before
  // evaluation.
  if (!parameter.GetCurve())
    parameter.SetCurve(curve);
  VyrMathVector derivative;
  curve->EvalFirstDerivative(parameter, derivative);
  double norm = 0.0;
  for (int i = 0; i < 3; ++i)
    norm += derivative[i] * derivative[i];
  norm = std::sqrt(norm);
  // Written as a negated comparison so that a norm that is not a number is refused along with a
  // tiny one.
  if (!(norm > DBL_EPSILON))
    return false;
  // The derivative follows the curve; a negative sense means the edge runs against it, so the
  // vector is turned round.
  const double sign = sense < 0 ? -1.0 : 1.0;
  for (int i = 0; i < 3; ++i)
    tangent[i] = sign * derivative[i] / norm;
  return true;
}

bool IsSharpJunction(VyrCell* previous, int previousOrientation, VyrCell* cell, int orientation, double cosMax,
                     bool& evaluated)
{
  double t[3], p[3];
  // The junction lies where the previous cell ends and this one starts, so the vertex picked on
  // each side depends on its orientation. If either tangent fails, the result is false with
  // evaluated false, which does not mean that the junction is smooth.
  evaluated = UnitTangent(cell, orientation > 0 ? 0 : 1, t) &&
              UnitTangent(previous, previousOrientation > 0 ? 1 : 0, p);
  if (!evaluated)
    return false;
  // Both tangents follow their edges. If both edges are reversed, the two sign changes cancel; if
  // only one is, the product must be negated. For a straight passage between opposed edges the raw
  // product is -1 and becomes 1, which is not sharp; a right angle gives 0, sharp for any cosMax
  // above 0.
  const double sign = orientation == previousOrientation ? 1.0 : -1.0;
  return cosMax > sign * (t[0] * p[0] + t[1] * p[1] + t[2] * p[2]);
}

double CurveLength(const VyrQelTessCurve* curve)
{
  const int n = curve ? curve->GetNumberOfPoints() : 0;
  // The last abscissa serves as the length; a null or empty curve has length 0.
  return n > 0 ? curve->GetAbscissa()[n - 1] : 0.0;
}

bool IsSpike(const double before[3], const double at[3], const double after[3])
{
  double u[3], w[3];
  // Both vectors start at the middle point, so a straight passage gives a cosine of -1 and a full
  // turn back gives 1. A coincident neighbour gives no direction and is therefore no spike.
  return UnitDifference(before, at, u) && UnitDifference(after, at, w) &&
         u[0] * w[0] + u[1] * w[1] + u[2] * w[2] > kMaxSpikeCosine;
}
}  // namespace VyrQelTopSeamWeldLocal

// Sets up the connector maps of both sides with the same sizes ResetConnections uses, so a new
// weld and a reset one start alike.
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

// The weld holds one reference on each cell and one on the manager, which are given back here.
// Pointers and counts are cleared as well, so a repeated call, as from the destructor, releases
// nothing twice.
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

// The maps store plain void pointers and do not own their values, so each value is cast back to
// its type and freed before Initialize empties the map: cell lists are deleted, curves are
// released.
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

// Starts from an empty weld, so an earlier content is lost even if this call fails. Filters the
// linked cells and then orders them with the connectors.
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
    // Kept are edge cells with a path that are not yet in the lists, so a pair linked twice
    // appears once.
    const bool kept = IsEdgeCell(cell) && path && !HoldsCell(_Cells, _Paths, cell, path);
    if (kept)
    {
      _Cells.Append(cell);  // keeps the reference the link gave
      _Paths.Append(path);
    }
    else if (cell)
      cell->Release();
    // The path's reference is given up whether or not the cell was kept, unlike the cell's, which
    // is released only for rejected cells.
    if (path)
      path->Release();
  }
  // The two arrays are freed here, after the loop has dealt with the reference of each entry.
  delete[] cells;
  delete[] paths;
  if (_Cells.IsEmpty())
    return VYR_FAIL("the weld's link gives no cells");
  VYR_TRY(OrderCells(specification, mode));
  return S_OK;
}

// The caller keeps its own references, so each kept cell gets a new one. Cells beyond the end of
// paths have no support and are left out, and the last argument is not used.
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

// Orders the cells without connectors: all of them form one group. If building the wires fails,
// the old cells and paths stay in place with a wire count of 0.
HRESULT VyrQelTopSeamWeld::OrderCells()
{
  _WireCount = 0;
  delete[] _WireStarts;
  _WireStarts = nullptr;
  _Orientations.RemoveAll();
  if (_Cells.IsEmpty())
    return VYR_FAIL("the seam weld has no cells");
  // One entry per cell plus one is enough when each wire has at least one cell: 5 separate cells
  // make 5 wires and 6 starts.
  _WireStarts = new (std::nothrow) int[static_cast<std::size_t>(_Cells.Size()) + 1];
  if (!_WireStarts)
    return E_OUTOFMEMORY;
  const double size = TopologySize(_Manager);
  if (size < 0.0)
    return E_UNEXPECTED;
  CellGroup all{_Cells, _Paths};
  WireLists out;
  VYR_TRY(BuildWires(all, size * kCoincidenceRatio, out, nullptr, 0));

  // The new references are taken before the old ones are given up. The lists largely name the same
  // cells, and the other order could destroy a cell that is still needed.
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
  // The list counts from 1 and the array from 0, hence the shift by one.
  for (int i = 1; i <= out.starts.Size(); ++i)
    _WireStarts[i - 1] = out.starts[i];
  return S_OK;
}

// Builds the wires connector by connector, so no wire runs across two connectors, and fills the
// maps from cells to connectors on the way. Mode 1 orders the cells into wires; any other mode
// only regroups them and leaves the wire count at 0, without orientations or starts.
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
  // Releases the context on every way out, including the early returns of VYR_TRY.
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
    // Supports are computed only when the connector did not come with two. The guide geometry is
    // read only if one support results, and a value of 0 or less leaves the multiplicity at
    // Single.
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
    // Each side is treated apart. The supports array has two entries, so a larger count is cut off
    // here.
    for (int s = 0; s < supportCount && s < 2; ++s)
    {
      // The list is handed to _ConnectorCells under the connector's number, and ResetConnections
      // deletes it.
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
          // With two supports, cells the weld already holds go to A and foreign ones to B. With a
          // single support everything goes to A, even cells that were not in the weld, so the weld
          // can gain cells here.
          CellGroup& group = supportCount == 2 && !HoldsCell(_Cells, _Paths, cell, support) ? b : a;
          group.cells.Append(cell);
          group.paths.Append(support);
        }
      }
      _ConnectorCells[s].Add(k, sideCells);
      if (mode == 1)
      {
        // The curve of A is recorded only for a connector with two supports; with one support the
        // wires are built without it.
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
        // Outside mode 1 the cells of both groups are taken over, so the foreign cells of B enter
        // the weld's list as well.
        plainCells.Append(a.cells);
        plainPaths.Append(a.paths);
        plainCells.Append(b.cells);
        plainPaths.Append(b.paths);
      }
    }
    // Reached only by connectors that were treated, so a skipped one uses up no number: if the
    // second of three is skipped, the others get 0 and 1.
    ++k;
  }

  // The weld's own cells that no connector laid form a last group.
  CellGroup rest;
  for (int i = 1; i <= _Cells.Size(); ++i)
  {
    VyrCell* cell = _Cells[i];
    // Relies on the loop above having entered each connector cell in the map of its side; a cell
    // found in either map has already been placed.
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
  // As in the other OrderCells, the new references come first, because most cells can be in both
  // lists.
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
    // The leading 0 is not a wire, so the count is one less than the number of starts. It is set
    // only once the array exists, which keeps it at 0 when the allocation fails.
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
