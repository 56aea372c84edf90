// The external edge: an outside curve projected on the topology, its CAD cell and path those of the
// projection, its current edges those that make it explicit.
#include "VyrQelTopEdgeExternal.h"

#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrFillDictionary.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopGeometryLimitStatus.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <memory>

// Represents in the topology a curve that comes from outside it, through a counted projection
// object that supplies the cell and the path. Init ties the edge to that projection and to a
// stored curve, from which tessellations are cloned. Suppress and Restore toggle the projection's
// dead flag, and the geometry getters answer null while it is set. Once the edge is explicit,
// queries for current edges go to the edges in the explicitation list, whose references are
// dropped by RemoveExternalEdge or by the destructor.
VYR_DEFINE_CLASS(VyrQelTopEdgeExternal, VyrQelTopEdge);
VYR_DEFINE_POOL(VyrQelTopEdgeExternal);

namespace
{
constexpr const char* kCensusName = "VyrQelTopEdgeExternal";
constexpr int kCensusRegister = 1;
constexpr int kCensusUnregister = 2;
constexpr int kRecordsWithPoint = 4;  // from this mode on, a record carries the curve's middle point
constexpr int kRecordsWithNumber = 1;  // above this mode, a record carries the source number
}  // namespace

// The explicitation list is created here and lives until the destructor, so the other methods
// dereference it without a test.
VyrQelTopEdgeExternal::VyrQelTopEdgeExternal(VyrQelTopEdge* next, VyrQelTopManager* manager, int initialStatus,
                                             VyrQelTopVertex* start, VyrQelTopVertex* end)
  : VyrQelTopEdge(next, manager, initialStatus, start, end),
    _ExplicitationEdges(std::make_unique<VyrQelListOfTopologicalObject>(1))
{
  VyrQelTraceServices::RegisterObject(kCensusRegister, this, kCensusName);
}

VyrQelTopEdgeExternal::~VyrQelTopEdgeExternal()
{
  VyrQelTraceServices::RegisterObject(kCensusUnregister, this, kCensusName);
  // The references that the explicitation list still holds go with it.
  for (VyrQelTopologicalObject* edge : *_ExplicitationEdges)
    if (edge)
      edge->Release();
  _ExplicitationEdges.reset();
  if (_StoredCurve)
    _StoredCurve->Release();
  _StoredCurve = nullptr;
  if (_Projection)
    _Projection->Release();
  _Projection = nullptr;
}

// Call it once per edge, since the pointers are overwritten without releasing earlier ones. The
// projection gets its own reference, whereas the curve's reference is taken over from the caller.
// A null projection fails before anything is stored, so the curve then stays the caller's.
HRESULT VyrQelTopEdgeExternal::Init(VyrQelTopProjectCurve* projection, VyrQelTessCurve* curve, int sourceNumber)
{
  if (!projection)
    return E_FAIL;
  projection->AddRef();
  _Projection = projection;
  _SourceNumber = sourceNumber;
  _StoredCurve = curve;
  // The edge's tessellation is a clone, so replacing it leaves the stored curve intact as the
  // source for ComputeTessellation.
  if (curve)
    SetTessellation(curve->Clone(), 1);
  return S_OK;
}

// Takes over the caller's reference, as no AddRef is made. The old curve is released first, and
// null simply clears it. The current tessellation is not refreshed here.
void VyrQelTopEdgeExternal::SetTessCurve(VyrQelTessCurve* curve)
{
  if (_StoredCurve)
    _StoredCurve->Release();
  _StoredCurve = curve;
}

// Returns the masked bit rather than 0 or 1, so test it only against zero.
int VyrQelTopEdgeExternal::IsExplicit() const { return GetStatus() & Mask(VyrQelTopEdgeExternalStatus::Explicit); }

int VyrQelTopEdgeExternal::GetCreationFlag() const
{
  return GetStatus() & Mask(VyrQelTopEdgeExternalStatus::CreationFlag);
}

unsigned char VyrQelTopEdgeExternal::IsEdgeType(int kind) const
{
  return kind == static_cast<int>(VyrQelTopEdgeKind::External);
}

// Each call hands out a new clone, or null when no curve is stored.
VyrQelTessCurve* VyrQelTopEdgeExternal::ComputeTessellation(unsigned char)
{
  return _StoredCurve ? _StoredCurve->Clone() : nullptr;
}

short VyrQelTopEdgeExternal::UpdateCurveOnSupport() { return 0; }

// -- The projection's geometry -------------------------------------------------------------------------------

VyrQelPath* VyrQelTopEdgeExternal::GetSupport() const
{
  return _Projection && !_Projection->IsDead() ? _Projection->GetPath() : nullptr;
}

// The parameter is ignored: one cell serves the whole edge, which is why callers here pass 0.0.
VyrCell* VyrQelTopEdgeExternal::GetVyrCell(double) const
{
  return _Projection && !_Projection->IsDead() ? _Projection->GetVyrEdge() : nullptr;
}

// Succeeds even when the projection is missing or dead, so callers must test both outputs for
// null.
HRESULT VyrQelTopEdgeExternal::GetLinkedCell(double, VyrCell*& cell, VyrQelPath*& path) const
{
  cell = GetVyrCell(0.0);
  path = GetSupport();
  return S_OK;
}

HRESULT VyrQelTopEdgeExternal::GetGeomTangent(const VyrQelTopVertex* vertex, double* tangent) const
{
  return GetTangentOnTess(vertex, tangent, -1.0, 0);
}

HRESULT VyrQelTopEdgeExternal::GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  VyrQelPath* path = GetSupport();
  VyrCell* cell = GetVyrCell(0.0);
  if (!path || !cell)
    return S_OK;
  // Cells and paths are parallel lists indexed from 1, and only the pair counts as a duplicate.
  // With (A,P) and (B,Q) present, (A,Q) matches neither index and is appended third.
  for (int i = 1; i <= cells.Size(); ++i)
    if (cells[i] == cell && i <= paths.Size() && paths[i] && paths[i]->IsEqual(path))
      return S_OK;
  cells.Append(cell);
  paths.Append(path);
  return S_OK;
}

// Always yields exactly one record, even with a null cell and path, unlike the overload above.
// Mode 1 gives neither number nor point, modes 2 and 3 add the source number, and mode 4 adds the
// middle point too if there is a curve.
HRESULT VyrQelTopEdgeExternal::GetSupports(int mode, VyrQelArrayOfPtr& records, VyrQelTopGeometryLimitStatus& status,
                                           unsigned char) const
{
  records.RemoveAll();
  status = static_cast<VyrQelTopGeometryLimitStatus>(0);
  VyrCell* cell = GetVyrCell(0.0);
  VyrQelPath* path = GetSupport();
  VyrQelTopGeometryData* record = nullptr;
  const VyrQelTessCurve* curve = GetCurveOnSupport();
  if (mode >= kRecordsWithPoint && curve)
  {
    double middle[3];
    int segment = 0;
    // The middle is measured by length along the tessellation: a length of 10 gives the point at
    // 5.
    curve->GetCoorOnTess(GetLengthOnTess() / 2.0, segment, middle);
    record = new VyrQelTopGeometryData(cell, path, 1, middle, 0u, -1.0);
  }
  else
    record = new VyrQelTopGeometryData(cell, path, 1, 0u, -1.0);
  record->SetGeometryExternal(true);
  if (mode > kRecordsWithNumber)
    record->SetProjId(_SourceNumber);
  records.Append(record);
  return S_OK;
}

HRESULT VyrQelTopEdgeExternal::GetCurrentEdges(int mask, VyrQelListOfTopologicalObject& edges,
                                               VyrQelListOfTopologicalObject* others) const
{
  if (!IsExplicit())
    return VyrQelTopEdge::GetCurrentEdges(mask, edges, others);
  HRESULT result = S_OK;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*_ExplicitationEdges))
  {
    if (!edge)
      continue;
    if (others && !edge->IsExternal())
      VyrQelTopLists::Append(*others, edge);
    // The call recurses because a listed edge may itself have been replaced by others. The first
    // failure stops the walk, leaving what was already gathered in the lists.
    result = edge->GetCurrentEdges(mask, edges, others);
    if (FAILED(result))
      return result;
  }
  return result;
}

// An external edge refuses to be cut: the outputs are cleared, so callers never read stale pieces,
// and the error is logged.
int VyrQelTopEdgeExternal::Cut(VyrQelTopVertex*, VyrQelTopEdge*& firstPiece, VyrQelTopEdge*& secondPiece,
                               int& firstNumber, int& secondNumber)
{
  firstPiece = secondPiece = nullptr;
  firstNumber = secondNumber = 0;
  VYR_QEL_LOG_ERROR("VyrQelTopEdgeExternal CANNOT BE CUTTED !!!", E_FAIL);
  return 0;
}

// -- Life ----------------------------------------------------------------------------------------------------

void VyrQelTopEdgeExternal::RemoveExternalEdge()
{
  SetNotExternal();
  SetNotActive();
  SetNotConstraint();
  if (VyrQelTopManager* manager = GetTopManager())
    manager->InvalidatePartitionManager();
  SetModified(1);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetCurrentVertices(start, end);
  for (VyrQelTopVertex* vertex : {start, end})
    if (vertex)
      vertex->SetTopologicalState();
  // Walks backwards because each removal shifts later entries: with three, the indices are 2, 1,
  // 0. Null slots are removed as well.
  for (int i = _ExplicitationEdges->Size() - 1; i >= 0; --i)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(_ExplicitationEdges->GetAt(i));
    if (edge)
      edge->RemoveExternalLink(this);
    // The entry leaves the list before its reference is released, so the list never holds a
    // pointer to a destroyed edge and the destructor cannot release it again.
    VyrQelTopLists::RemoveAt(*_ExplicitationEdges, i);
    if (edge)
      edge->Release();
  }
  Remove(1);
}

HRESULT VyrQelTopEdgeExternal::Restore()
{
  // The projection is revived first, so the cell and path are available again while the base class
  // restores.
  if (_Projection)
    _Projection->SetDead(0);
  return VyrQelTopEdge::Restore();
}

HRESULT VyrQelTopEdgeExternal::Suppress()
{
  // From here the getters return null, already during the base class call; the projection itself
  // is kept for Restore.
  if (_Projection)
    _Projection->SetDead(1);
  return VyrQelTopEdge::Suppress();
}

void VyrQelTopEdgeExternal::SizeOf(unsigned& allocated, unsigned& used) const
{
  VyrQelTopEdge::SizeOf(allocated, used);
  // Counts the pointers themselves; of what they point to, only the explicitation list is added
  // below.
  constexpr unsigned kOwnFields = sizeof(_ExplicitationEdges) + sizeof(_Projection) + sizeof(_StoredCurve) +
                                  sizeof(_SourceNumber);
  allocated += kOwnFields;
  used += kOwnFields;
  unsigned listAllocated = 0;
  unsigned listUsed = 0;
  _ExplicitationEdges->SizeOf(listAllocated, listUsed);
  allocated += listAllocated;
  used += listUsed;
}

void VyrQelTopEdgeExternal::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin EdgeExternal dump ***********\n");
  VyrQelTopEdge::Dump();
  const VyrCell* cell = GetVyrCell(0.0);
  const VyrQelPath* path = GetSupport();
  const VyrBody* body = path ? path->GetBody() : nullptr;
  // A printed 0 stands for a missing object, as happens when the projection is dead.
  print.TraPrint("EdgeExternal VyrCell %u, Support %u\n", cell ? cell->GetPersistentTag() : 0u,
                 body ? body->GetPersistentTag() : 0u);
  print.TraPrint("Edges issues de l'explicitation:%d\n", _ExplicitationEdges->Size());
  for (int i = 0; i < _ExplicitationEdges->Size(); ++i)
  {
    const VyrQelTopologicalObject* edge = _ExplicitationEdges->GetAt(i);
    print.TraPrint("edge[%d]=%u\n", i, edge ? edge->GetTag() : 0u);
  }
  print.TraPrint("******* End   EdgeExternal dump ***********\n");
}
