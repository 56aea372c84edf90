// The vertex at which an edge was cut: its parent edge gives it its position, geometry and supports.
#include "VyrQelTopVertexCut.h"

#include "VyrCell.h"
#include "VyrFillDictionary.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopGeometryLimitStatus.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <limits>

// Places a vertex on a parent edge by a relative abscissa and derives the rest from that pair.
// Init stores the ratio and the parent, then computes the coordinates and locates the point on the
// connected faces. Later queries multiply the ratio by the parent's present tessellated length, so
// they follow the parent when its length changes. The most involved part is the description of the
// vertex by geometry records, which passes ownership between arrays and falls back on a simpler
// record when two distinct supports cannot be found.
VYR_DEFINE_CLASS(VyrQelTopVertexCut, VyrQelTopVertex);
VYR_DEFINE_POOL(VyrQelTopVertexCut);

void VyrQelTopLocateOnConnectedFaces(VyrQelTopVertex& vertex, int mode, bool useGrid, const char* lastResortTrace);

namespace
{
constexpr int kRecordsOfCoordinates = 3;  // from this mode on a vertex is given by geometry or coordinates
// An ancestor shorter than this is not used to compute a ratio, which avoids dividing by a length
// that is practically zero.
constexpr double kShortestAncestor = std::numeric_limits<double>::epsilon();

void DeleteRecords(VyrQelArrayOfPtr& records)
{
  // These arrays are indexed from 1 to Size() inclusive. The array does not delete what it points
  // to, so the records are freed here, and emptying it afterwards leaves no pointer to freed
  // memory. Null entries are harmless to delete.
  for (int i = 1; i <= records.Size(); ++i)
    delete static_cast<VyrQelTopGeometryData*>(records[i]);
  records.RemoveAll();
}

VyrQelTopGeometryData* RecordAt(const VyrQelArrayOfPtr& records, int i)
{
  return static_cast<VyrQelTopGeometryData*>(records[i]);
}

VyrQelTopGeometryData* LastRecord(const VyrQelArrayOfPtr& records)
{
  return static_cast<VyrQelTopGeometryData*>(records.GetLast());
}

// A record that cannot stand for a support: no geometry and none of the tag, reference or coordinates.
bool IsUnusable(const VyrQelTopGeometryData& record)
{
  return !record.IsValid() && !record.IsTopology() && !record.IsAReference() && !record.IsCoordinates();
}

// When external's supports give exactly one record of geometry that differs from the last of
// records, it is moved there.
void TakeSingleRecord(const VyrQelTopEdge* external, int mode, VyrQelArrayOfPtr& records, double tolerance)
{
  if (!external)
    return;
  VyrQelArrayOfPtr found;
  VyrQelTopGeometryLimitStatus status{};
  external->GetSupports(mode, found, status, 1);
  // With two or more records there is no telling which one is meant, so nothing is taken and all
  // of them are freed.
  VyrQelTopGeometryData* only = found.Size() == 1 ? RecordAt(found, 1) : nullptr;
  if (only && only->IsValid() && !only->IsEqual(LastRecord(records), tolerance))
  {
    records.Append(only);
    // The record now belongs to records. Emptying found first keeps DeleteRecords from freeing it
    // a second time.
    found.RemoveAll();
  }
  DeleteRecords(found);
}
}  // namespace

VyrQelTopVertexCut::VyrQelTopVertexCut(VyrQelTopVertex* next, VyrQelTopManager* manager, int initialStatus)
  : VyrQelTopVertex(next, manager, initialStatus)
{
}

VyrQelTopVertexCut::~VyrQelTopVertexCut() = default;

// The parent is the first H parent and is null until Init has run. The methods below test for that
// before they use it.
VyrQelTopEdge* VyrQelTopVertexCut::GetParentEdge() const { return static_cast<VyrQelTopEdge*>(GetHParentAt(0)); }

HRESULT VyrQelTopVertexCut::Init(VyrQelTopEdge* edge, double ratio, int mode)
{
  if (!edge)
    return E_FAIL;
  // The ratio and the parent must both be in place before the two computations, which read them. A
  // ratio of 0.25 on a parent with a tessellated length of 40 puts the cut at abscissa 10.
  _Ratio = ratio;
  if (!HParents())
    HParents() = VyrQelTopLists::Make(false);
  VyrQelTopLists::Append(*HParents(), edge);
  ComputeCoor(0.0);
  ComputeTessCoor(0.0, mode);
  return S_OK;
}

HRESULT VyrQelTopVertexCut::GetConnected(VyrQelTopologicalDimension dimension, VyrQelListOfTopologicalObject& objects,
                                         int filter, int ignored) const
{
  // The faces of a cut are those of its parent edge, asked for without the caller's filter. Other
  // dimensions use the general search through the vertex's own edges.
  if (dimension != VyrQelTopologicalDimension::Face)
    return VyrQelTopVertex::GetConnected(dimension, objects, filter, ignored);
  if (const VyrQelTopEdge* parent = GetParentEdge())
    return parent->GetConnected(VyrQelTopologicalDimension::Face, objects, 0, 0);
  return S_OK;
}

HRESULT VyrQelTopVertexCut::Restore()
{
  // A cut without its parent has no position to come back to, so both Restore and Suppress refuse
  // before the manager is involved.
  if (!GetParentEdge())
    return E_FAIL;
  return VyrQelTopVertex::Restore();
}

HRESULT VyrQelTopVertexCut::Suppress()
{
  if (!GetParentEdge())
    return E_FAIL;
  return VyrQelTopVertex::Suppress();
}

void VyrQelTopVertexCut::SizeOf(unsigned& allocated, unsigned& used) const
{
  VyrQelTopVertex::SizeOf(allocated, used);
  allocated += sizeof(_Ratio);
  used += sizeof(_Ratio);
}

void VyrQelTopVertexCut::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin VertexCut dump ***********\n");
  VyrQelTopVertex::Dump();
  const VyrQelTopEdge* parent = GetParentEdge();
  print.TraPrint("Relative abscissa on parent edge (%u) absRel= %f \n", parent ? parent->GetTag() : 0u, _Ratio);
  print.TraPrint(" ******* End   VertexCut dump ***********\n");
}

VyrQelTopVertex* VyrQelTopVertexCut::GetLinkedObject(unsigned char flag, VyrQelTopEdge*& edge, double& abscissa,
                                                     VyrQelTopVertex*& vertex, VyrQelTopEdge*& externalEdge) const
{
  edge = nullptr;
  abscissa = -1.0;
  if (!vertex && HasStatus(VyrQelTopVertexStatus::FromSpecExternal))
    vertex = const_cast<VyrQelTopVertexCut*>(this);
  const VyrQelTopEdge* parent = GetParentEdge();
  if (!parent)
    return const_cast<VyrQelTopVertexCut*>(this);
  // The cut is linked to a point on an edge, so the result is null and the answer lies in edge and
  // abscissa. Without a parent it is the reverse: the vertex itself is returned, with a null edge
  // and abscissa -1.
  edge = parent->GetLinkedObject(parent->GetLengthOnTess() * _Ratio, flag, abscissa, externalEdge);
  return nullptr;
}

HRESULT VyrQelTopVertexCut::GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  // The parent's supports come first, followed by those of the vertices linked externally, each of
  // which answers in its own way.
  if (const VyrQelTopEdge* parent = GetParentEdge())
    parent->GetSupports(paths, cells);
  for (int i = 0; i < VyrQelTopLists::Count(GetExternalLink()); ++i)
    if (auto* linked = static_cast<VyrQelTopVertex*>(VyrQelTopLists::At(*GetExternalLink(), i)))
      linked->GetSupports(paths, cells);
  return S_OK;
}

// Fills records with a description of the vertex that the caller then owns. The outcome is either
// the parent's records plus one that gives the ratio on them, or two different supports that meet
// here, or a single fallback record. Records left by the caller are dropped from the array without
// being deleted. The array stays empty when the specifications, the parent or its supports are
// missing.
HRESULT VyrQelTopVertexCut::GetSupportEdges(int mode, VyrQelArrayOfPtr& records, int option) const
{
  records.RemoveAll();
  VyrQelTopManager* manager = GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  const VyrQelTopEdge* parent = GetParentEdge();
  // A missing manager also ends here, since it leaves the specifications null; the later uses of
  // manager rely on this.
  if (!specifications || !parent)
    return S_OK;
  const double tolerance = specifications->GetGeomTolerance();
  double xyz[3];
  GetCurrentCoor(xyz);

  VyrQelArrayOfPtr found;
  VyrQelTopGeometryLimitStatus status{};
  parent->GetSupports(mode, found, status, 0);
  VyrQelTopEdge* ancestor = nullptr;
  double ancestorAbscissa = 0.0;
  VyrQelTopEdge* externalEdge = nullptr;
  parent->GetAncestorEdge(parent->GetLengthOnTess() * _Ratio, ancestor, ancestorAbscissa, externalEdge, 1, nullptr);
  const bool ancestorUsable = ancestor && ancestor->GetLengthOnTess() >= kShortestAncestor;
  // An abscissa of 6 on an ancestor of length 24 gives 0.25. The value -1 marks that no ratio is
  // available.
  const double ancestorRatio = ancestorUsable ? ancestorAbscissa / ancestor->GetLengthOnTess() : -1.0;

  VyrCell* rememberedCell = nullptr;
  VyrQelPath* rememberedPath = nullptr;
  bool fallback = false;
  if (found.Size() == 0)
    return S_OK;
  // One unusable record is enough to give up on the parent's supports altogether, and the loop
  // ends at the first.
  for (int i = 1; i <= found.Size() && !fallback; ++i)
    fallback = IsUnusable(*RecordAt(found, i));
  if (fallback)
    DeleteRecords(found);
  else if (found.Size() >= 2 || (mode >= kRecordsOfCoordinates && option == 1))
  {
    if (!ancestorUsable)
    {
      DeleteRecords(found);
      fallback = true;
    }
    else
    {
      // The last record is noted while found still holds it. The new record refers to it, and both
      // end up in records, so they belong to the same caller.
      VyrQelTopGeometryData* references[2] = {LastRecord(found), nullptr};
      for (int i = 1; i <= found.Size(); ++i)
        records.Append(found[i]);
      // Ownership has passed to records; found is emptied without deleting anything.
      found.RemoveAll();
      records.Append(new VyrQelTopGeometryData(references, 1, ancestorRatio));
      return S_OK;
    }
  }
  else
  {
    VyrQelTopGeometryData* only = RecordAt(found, 1);
    records.Append(only);
    found.RemoveAll();
    // Cell and path are kept aside because this record may be deleted below, before the fallback
    // is built from them.
    rememberedCell = only->GetCell();
    rememberedPath = only->GetSupport();
    // The CAD edges that meet the cut at this vertex.
    const auto incident = VyrQelTopLists::Make(true);
    VyrQelTopVertex::GetConnected(VyrQelTopologicalDimension::Edge, *incident, 0, 0);
    for (int i = 0; i < VyrQelTopLists::Count(incident.get()) && records.Size() < 2; ++i)
    {
      const auto* edge = static_cast<const VyrQelTopEdge*>(VyrQelTopLists::At(*incident, i));
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      if (edge)
        edge->GetVertices(start, end);
      if (!start || !end)
        continue;
      edge->GetSupports(mode, found, status, 1);
      if (found.Size() > 0)
      {
        // The record nearest to this vertex is wanted: the last one for an edge that ends here,
        // the first one for an edge that starts here. With three records, that is number 3 or
        // number 1.
        const int side = end == this ? found.Size() : 1;
        VyrQelTopGeometryData* record = RecordAt(found, side);
        int dimension = -1;
        if (record->IsGeometry(dimension) && dimension == 1 && !record->IsEqual(LastRecord(records), tolerance))
        {
          records.Append(record);
          // The slot is cleared so that the loop below frees the other records and leaves the one
          // just moved.
          found[side] = nullptr;
        }
      }
      for (int k = 1; k <= found.Size(); ++k)
        delete RecordAt(found, k);
      found.RemoveAll();
    }
    if (records.Size() < 2)
    {
      // The incident edges gave no second support, so their external counterparts are tried, and
      // after them the external edge found with the ancestor. Each attempt ends as soon as there
      // are two records.
      for (int i = 0; i < VyrQelTopLists::Count(incident.get()) && records.Size() < 2; ++i)
      {
        const auto* edge = static_cast<const VyrQelTopEdge*>(VyrQelTopLists::At(*incident, i));
        if (edge && edge->HasStatus(VyrQelTopEdgeStatus::FromSpecExternal))
          TakeSingleRecord(manager->GetEdgeExternal(edge), mode, records, tolerance);
      }
      if (records.Size() < 2 && externalEdge)
        TakeSingleRecord(manager->GetEdgeExternal(externalEdge), mode, records, tolerance);
    }
    if (records.Size() == 2)
      return S_OK;
    // One support does not determine the vertex, so it is discarded in favour of a fallback
    // record.
    DeleteRecords(records);
    fallback = true;
  }
  if (!fallback)
    return S_OK;

  // The choice goes from the mode to what is known: below mode 3 the tag of this vertex is enough;
  // from 3 on, the remembered geometry with its ratio is preferred, and the bare coordinates serve
  // when no geometry was remembered or the ancestor is too short.
  if (mode < kRecordsOfCoordinates)
    records.Append(new VyrQelTopGeometryData(nullptr, nullptr, 0, GetTag(), -1.0));
  else if (ancestorUsable && rememberedCell && rememberedPath)
  {
    auto* record = new VyrQelTopGeometryData(rememberedCell, rememberedPath, 0, 0u, ancestorRatio);
    if (const VyrQelTopEdgeExternal* external = externalEdge ? manager->GetEdgeExternal(externalEdge) : nullptr)
    {
      record->SetGeometryExternal(true);
      record->SetProjId(external->GetSourceNumber());
    }
    records.Append(record);
  }
  else
    records.Append(new VyrQelTopGeometryData(xyz, 0, 0u));
  return S_OK;
}

bool VyrQelTopVertexCut::IsVertexType(int kind) const { return kind == static_cast<int>(VyrQelTopVertexKind::Cut); }

VyrCell* VyrQelTopVertexCut::GetGeometry() const
{
  const VyrQelTopEdge* parent = GetParentEdge();
  return parent ? parent->GetVyrCell(parent->GetLengthOnTess() * _Ratio) : nullptr;
}

void VyrQelTopVertexCut::ComputeTessCoor(double, int mode)
{
  const VyrQelTopManager* manager = GetTopManager();
  // Until the manager has a face there is nothing to locate the point on, and the coordinates from
  // ComputeCoor stand alone.
  if (!manager || !manager->GetFirstFace())
    return;
  VyrQelTopLocateOnConnectedFaces(*this, mode, false, "Tentative d\xe9sesp\xe9r\xe9""e ComputeTessCoor VertexCut %u\n");
}

void VyrQelTopVertexCut::ComputeCoor(double)
{
  const VyrQelTopEdge* parent = GetParentEdge();
  if (!parent)
    return;
  double xyz[3] = {0.0, 0.0, 0.0};
  if (const VyrQelTessCurve* curve = parent->GetCurveOnSupport())
  {
    int segment = 0;
    // The abscissa is a length along the parent's tessellation, not the ratio itself, hence the
    // product.
    curve->GetCoorOnTess(parent->GetLengthOnTess() * _Ratio, segment, xyz);
  }
  GetPointOnSupport()->SetCoordinates(xyz);
}
