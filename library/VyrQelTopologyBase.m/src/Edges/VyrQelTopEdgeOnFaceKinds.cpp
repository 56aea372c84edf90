// The edges drawn inside one face: on a curve of the face's support (on face) or on its tessellation
// (on tessellation). Both answer their geometry on their own tessellated curve; an edge on a face that
// explicits an external edge climbs into it for its history and supports.
#include "VyrQelTopEdgeOnFace.h"
#include "VyrQelTopEdgeOnTess.h"

#include "VyrFace.h"
#include "VyrFillDictionary.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopBuildCurveBetweenVertices.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopGeometryLimitStatus.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cstdint>

VYR_DEFINE_CLASS(VyrQelTopEdgeOnFace, VyrQelTopEdge);
VYR_DEFINE_POOL(VyrQelTopEdgeOnFace);
VYR_DEFINE_CLASS(VyrQelTopEdgeOnTess, VyrQelTopEdge);
VYR_DEFINE_POOL(VyrQelTopEdgeOnTess);

namespace
{
constexpr int kRecordsOfCoordinates = 3;
constexpr int kBothEnds = 3;

// The shared initialisation: face and curve are stored first, then the working copy of the curve.
HRESULT InitOnFace(VyrQelTopEdge& edge, VyrQelTopFace*& storedFace, VyrQelTessCurve*& storedCurve,
                   VyrQelTopFace* face, VyrQelTessCurve* curve)
{
  storedFace = face;
  storedCurve = curve;
  if (!face || !curve)
    return E_FAIL;
  edge.SetTessellation(new VyrQelTessCurve(curve->GetNumberOfPoints(), curve->GetCoordinates(), 1, nullptr), 1);
  return S_OK;
}

HRESULT LocateAtRatio(const VyrQelTopEdge& edge, double ratio, double* xyz)
{
  const double length = edge.GetLengthOnTess();
  VyrQel2DPointOnSupport point;
  edge.LocatePoint(std::min(length, length * ratio), &point);
  point.GetCoordinates(xyz);
  return S_OK;
}

// The CAD face under the point at abscissa.
VyrCell* CadFaceAt(const VyrQelTopEdge& edge, double abscissa)
{
  VyrQel2DPointOnSupport point;
  edge.LocatePoint(abscissa, &point);
  return point.GetFace(0);
}

HRESULT LinkedCell(const VyrQelTopEdge& edge, const VyrQelTopFace* face, double abscissa, VyrCell*& cell,
                   VyrQelPath*& path)
{
  if (!face)
    return edge.VyrQelTopEdge::GetLinkedCell(abscissa, cell, path);
  cell = face->GetVyrFace();
  path = edge.GetSupport();
  return S_OK;
}

// The specification-edge rules of the history queries; false when the abscissa lies off the edge.
bool TakeSpecEdge(const VyrQelTopEdge& edge, double abscissa, VyrQelTopEdge*& ancestor, double& ancestorAbscissa,
                  VyrQelTopEdge*& specEdge, int& wantSpecEdge, VyrQelListOfTopologicalObject* specEdges)
{
  if (abscissa < 0.0 || abscissa > edge.GetLengthOnTess())
  {
    ancestorAbscissa = abscissa;
    ancestor = nullptr;
    specEdge = nullptr;
    return false;
  }
  const bool fromSpec = edge.HasStatus(VyrQelTopEdgeStatus::FromSpecExternal) != 0;
  if (wantSpecEdge)
  {
    specEdge = nullptr;
    if (fromSpec)
    {
      specEdge = const_cast<VyrQelTopEdge*>(&edge);
      wantSpecEdge = 0;
    }
  }
  if (specEdges && fromSpec)
    VyrQelTopLists::Append(*specEdges, &edge);
  return true;
}

VyrQelTopGeometryData* MiddleRecord(const VyrQelTessCurve* curve)
{
  if (!curve)
    return nullptr;
  double xyz[3];
  int segment = 0;
  curve->GetCoorOnTess(curve->GetLength(curve->GetNumberOfPoints() - 1) / 2.0, segment, xyz);
  return new VyrQelTopGeometryData(xyz, 1, 0u);
}

// Whether the external edge has edge among its explicitation edges.
bool Explicits(VyrQelTopEdgeExternal* external, const VyrQelTopEdge* edge)
{
  if (!external || !external->IsExplicit())
    return false;
  VyrQelListOfTopologicalObject edges(0);
  external->GetExplicitEdges(edges);
  return VyrQelTopLists::Find(&edges, edge) >= 0;
}
}  // namespace

// == On a face ================================================================================================

VyrQelTopEdgeOnFace::VyrQelTopEdgeOnFace(VyrQelTopEdge* next, VyrQelTopManager* manager, int initialStatus,
                                         VyrQelTopVertex* start, VyrQelTopVertex* end)
  : VyrQelTopEdge(next, manager, initialStatus, start, end)
{
}

VyrQelTopEdgeOnFace::~VyrQelTopEdgeOnFace()
{
  if (_InternalCurve)
    _InternalCurve->Release();
  _InternalCurve = nullptr;
  _SupportFace = nullptr;
}

HRESULT VyrQelTopEdgeOnFace::Init(VyrQelTopFace* face, VyrQelTessCurve* curve)
{
  return InitOnFace(*this, _SupportFace, _InternalCurve, face, curve);
}

unsigned char VyrQelTopEdgeOnFace::IsEdgeType(int kind) const
{
  return kind == static_cast<int>(VyrQelTopEdgeKind::OnFace);
}

double VyrQelTopEdgeOnFace::GetLength(unsigned char) const { return GetLengthOnTess(); }

HRESULT VyrQelTopEdgeOnFace::GetTangent(const VyrQelTopVertex* vertex, double* tangent, unsigned char) const
{
  return GetTangentOnTess(vertex, tangent, -1.0, 0);
}

HRESULT VyrQelTopEdgeOnFace::GetGeomTangent(const VyrQelTopVertex* vertex, double* tangent) const
{
  return GetTangentOnTess(vertex, tangent, -1.0, 0);
}

HRESULT VyrQelTopEdgeOnFace::GetTangentOnGeom(double ratio, double* tangent) const
{
  return GetTangentOnTess(GetLengthOnTess() * ratio, tangent, -1.0, 0);
}

HRESULT VyrQelTopEdgeOnFace::GetDistanceUseGeometry(const double* point, double& distance) const
{
  return GetDistanceUseTesselation(point, distance);
}

HRESULT VyrQelTopEdgeOnFace::LocatePointUseGeometry(double ratio, double* xyz) const
{
  return LocateAtRatio(*this, ratio, xyz);
}

HRESULT VyrQelTopEdgeOnFace::GetMaterialAngle(int samples, double& minimum, double& maximum, double& mean,
                                              unsigned char, VyrQelTopologicalObject* object) const
{
  return GetMaterialAngleOnTess(samples, minimum, maximum, mean, object);
}

VyrCell* VyrQelTopEdgeOnFace::GetVyrCell(double abscissa) const
{
  return abscissa < 0.0 ? nullptr : CadFaceAt(*this, abscissa);
}

HRESULT VyrQelTopEdgeOnFace::GetLinkedCell(double abscissa, VyrCell*& cell, VyrQelPath*& path) const
{
  if (!GetTopManager())
    return S_OK;
  return LinkedCell(*this, _SupportFace, abscissa, cell, path);
}

VyrQelTessCurve* VyrQelTopEdgeOnFace::ComputeTessellation(unsigned char)
{
  return VyrQelTopBuildCurveBetweenVertices(*this, _InternalCurve);
}

HRESULT VyrQelTopEdgeOnFace::GetExternalEdgeAbscissa(double abscissa, VyrQelTopEdgeExternal*& external,
                                                     double& externalAbscissa) const
{
  external = nullptr;
  externalAbscissa = -1.0;
  VyrQelTopManager* manager = GetTopManager();
  if (!HasStatus(VyrQelTopEdgeStatus::FromSpecExternal) || !manager)
    return S_OK;
  VyrQelTopEdgeExternal* found = nullptr;
  if (VyrQelTopEdge* parent = VyrQelTopLists::Count(GetParentEdgeList()) > 0 ? GetParentEdge(0) : nullptr;
      parent && parent->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::External)))
    found = static_cast<VyrQelTopEdgeExternal*>(parent);
  for (int i = 0; !found && i < VyrQelTopLists::Count(GetExternalLink()); ++i)
  {
    auto* link = static_cast<VyrQelTopEdge*>(VyrQelTopLists::At(*GetExternalLink(), i));
    if (link && link->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::External)) &&
        Explicits(static_cast<VyrQelTopEdgeExternal*>(link), this))
      found = static_cast<VyrQelTopEdgeExternal*>(link);
  }
  for (VyrQelTopProjectCurve* projection = manager->GetFirstCurveProjection(); !found && projection;
       projection = projection->GetNext())
  {
    VyrQelListOfTopologicalObject edges(0);
    projection->GetEdges(edges);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      if (edge && edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::External)) &&
          Explicits(static_cast<VyrQelTopEdgeExternal*>(edge), this))
      {
        found = static_cast<VyrQelTopEdgeExternal*>(edge);
        break;
      }
    }
  }
  if (!found)
    return S_OK;
  // The length of the explicitation edges before this one along the external edge.
  VyrQelListOfTopologicalObject edges(0);
  found->GetExplicitEdges(edges);
  double before = 0.0;
  bool listed = false;
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (object == this)
    {
      listed = true;
      break;
    }
    if (object)
      before += object->GetLengthOnTess();
  }
  if (!listed)
    return S_OK;
  external = found;
  externalAbscissa = std::clamp(before + abscissa, 0.0, std::max(0.0, found->GetLengthOnTess()));
  return S_OK;
}

HRESULT VyrQelTopEdgeOnFace::GetAncestorEdge(double abscissa, VyrQelTopEdge*& ancestor, double& ancestorAbscissa,
                                             VyrQelTopEdge*& specEdge, int wantSpecEdge,
                                             VyrQelListOfTopologicalObject* specEdges) const
{
  if (!TakeSpecEdge(*this, abscissa, ancestor, ancestorAbscissa, specEdge, wantSpecEdge, specEdges))
    return S_OK;
  VyrQelTopEdgeExternal* external = nullptr;
  double onExternal = -1.0;
  GetExternalEdgeAbscissa(abscissa, external, onExternal);
  if (external)
    return external->GetAncestorEdge(onExternal, ancestor, ancestorAbscissa, specEdge, wantSpecEdge, nullptr);
  return VyrQelTopEdge::GetAncestorEdge(abscissa, ancestor, ancestorAbscissa, specEdge, wantSpecEdge, nullptr);
}

HRESULT VyrQelTopEdgeOnFace::GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  for (int i = 0; i < VyrQelTopLists::Count(GetExternalLink()); ++i)
    if (auto* linked = static_cast<VyrQelTopEdge*>(VyrQelTopLists::At(*GetExternalLink(), i)))
      linked->GetSupports(paths, cells);
  return S_OK;
}

HRESULT VyrQelTopEdgeOnFace::GetSupports(int mode, VyrQelArrayOfPtr& records, VyrQelTopGeometryLimitStatus& status,
                                         unsigned char flag) const
{
  records.RemoveAll();
  VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return S_OK;
  status = static_cast<VyrQelTopGeometryLimitStatus>(kBothEnds);
  if (VyrQelTopEdgeExternal* external = manager->GetEdgeExternal(this))
  {
    VyrQelTopVertex* externalStart = nullptr;
    VyrQelTopVertex* externalEnd = nullptr;
    external->GetVertices(externalStart, externalEnd);
    if (!externalStart || !externalEnd)
      return S_OK;
    const bool startOnCad = externalStart->GetVyrVertex() != nullptr;
    const bool endOnCad = externalEnd->GetVyrVertex() != nullptr;
    VyrQelTopVertex* currentExternalStart = nullptr;
    VyrQelTopVertex* currentExternalEnd = nullptr;
    external->GetCurrentVertices(currentExternalStart, currentExternalEnd);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    GetCurrentVertices(start, end);
    if (!currentExternalStart || !currentExternalEnd || !start || !end)
      return S_OK;
    VyrQelTopGeometryLimitStatus externalStatus{};
    external->GetSupports(mode, records, externalStatus, flag);
    int limits = kBothEnds;
    if (start == externalStart && startOnCad)
      limits = end == externalEnd && endOnCad ? kBothEnds : 2;
    else
      limits = end == externalEnd && endOnCad ? 1 : kBothEnds;
    status = static_cast<VyrQelTopGeometryLimitStatus>(limits);
    return S_OK;
  }

  status = static_cast<VyrQelTopGeometryLimitStatus>(0);
  if (mode < kRecordsOfCoordinates || flag)
  {
    records.Append(new VyrQelTopGeometryData(nullptr, nullptr, 1, GetTag(), -1.0));
    return S_OK;
  }
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetVertices(start, end);
  bool fromVertices = false;
  if (start && end)
  {
    // Between two vertices joined by other edges too, the vertices do not tell this edge apart.
    VyrQelListOfTopologicalObject shared(1);
    start->GetCurrentVertex()->GetCommonObjects(end->GetCurrentVertex(), VyrQelTopologicalDimension::Edge, shared, 0,
                                                nullptr);
    int onFace = 0;
    for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(shared))
      onFace += object && object->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::OnFace)) ? 1 : 0;
    if (shared.Size() <= 1 || onFace == 1)
    {
      VyrQelTopGeometryData* lasts[2] = {nullptr, nullptr};
      const VyrQelTopVertex* ends[2] = {start, end};
      for (int v = 0; v < 2; ++v)
      {
        // The edge answers the limits its end vertices give, the last one asked.
        VyrQelArrayOfPtr found;
        short vertexFlag = 0;
        ends[v]->GetSupports(mode, found, status, vertexFlag, 1);
        for (int i = 1; i <= found.Size(); ++i)
          records.Append(found[i]);
        lasts[v] = found.Size() > 0 ? static_cast<VyrQelTopGeometryData*>(found.GetLast()) : nullptr;
      }
      if (lasts[0] && lasts[1])
      {
        records.Append(new VyrQelTopGeometryData(lasts, 1, -1.0));
        fromVertices = true;
      }
    }
  }
  if (fromVertices)
    return S_OK;
  for (int i = 1; i <= records.Size(); ++i)
    delete static_cast<VyrQelTopGeometryData*>(records[i]);
  records.RemoveAll();
  if (VyrQelTopGeometryData* middle = MiddleRecord(_InternalCurve ? _InternalCurve : GetCurveOnSupport()))
    records.Append(middle);
  return S_OK;
}

HRESULT VyrQelTopEdgeOnFace::Restore()
{
  if (_SupportFace)
    _SupportFace->UpdateContourChainFromEdge(this, 1);
  return VyrQelTopEdge::Restore();
}

HRESULT VyrQelTopEdgeOnFace::Suppress()
{
  if (_SupportFace)
    _SupportFace->UpdateContourChainFromEdge(this, 0);
  return VyrQelTopEdge::Suppress();
}

void VyrQelTopEdgeOnFace::SizeOf(unsigned& allocated, unsigned& used) const
{
  VyrQelTopEdge::SizeOf(allocated, used);
  constexpr unsigned kOwnFields = sizeof(_InternalCurve) + sizeof(_SupportFace);
  allocated += kOwnFields;
  used += kOwnFields;
}

void VyrQelTopEdgeOnFace::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin EdgeOnFace dump ***********\n");
  VyrQelTopEdge::Dump();
  print.TraPrint("Support face%u, \n", _SupportFace ? _SupportFace->GetTag() : 0u);
  print.TraPrint("InternalCurveOnSupport %x\n", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(_InternalCurve)));
  print.TraPrint(" \n******* End   EdgeOnFace dump ***********\n");
}

// == On the tessellation ======================================================================================

VyrQelTopEdgeOnTess::VyrQelTopEdgeOnTess(VyrQelTopEdge* next, VyrQelTopManager* manager, int initialStatus,
                                         VyrQelTopVertex* start, VyrQelTopVertex* end)
  : VyrQelTopEdge(next, manager, initialStatus, start, end)
{
}

VyrQelTopEdgeOnTess::~VyrQelTopEdgeOnTess()
{
  if (_InternalCurve)
    _InternalCurve->Release();
  _InternalCurve = nullptr;
  _SupportFace = nullptr;
}

HRESULT VyrQelTopEdgeOnTess::Init(VyrQelTopFace* face, VyrQelTessCurve* curve)
{
  return InitOnFace(*this, _SupportFace, _InternalCurve, face, curve);
}

unsigned char VyrQelTopEdgeOnTess::IsEdgeType(int kind) const
{
  return kind == static_cast<int>(VyrQelTopEdgeKind::OnTess);
}

double VyrQelTopEdgeOnTess::GetLength(unsigned char) const { return GetLengthOnTess(); }

HRESULT VyrQelTopEdgeOnTess::GetTangent(const VyrQelTopVertex* vertex, double* tangent, unsigned char) const
{
  return GetTangentOnTess(vertex, tangent, -1.0, 0);
}

HRESULT VyrQelTopEdgeOnTess::GetGeomTangent(const VyrQelTopVertex* vertex, double* tangent) const
{
  return GetTangentOnTess(vertex, tangent, -1.0, 0);
}

HRESULT VyrQelTopEdgeOnTess::GetTangentOnGeom(double ratio, double* tangent) const
{
  return GetTangentOnTess(GetLengthOnTess() * ratio, tangent, -1.0, 0);
}

HRESULT VyrQelTopEdgeOnTess::GetDistanceUseGeometry(const double* point, double& distance) const
{
  return GetDistanceUseTesselation(point, distance);
}

HRESULT VyrQelTopEdgeOnTess::LocatePointUseGeometry(double ratio, double* xyz) const
{
  return LocateAtRatio(*this, ratio, xyz);
}

HRESULT VyrQelTopEdgeOnTess::GetMaterialAngle(int samples, double& minimum, double& maximum, double& mean,
                                              unsigned char, VyrQelTopologicalObject* object) const
{
  return GetMaterialAngleOnTess(samples, minimum, maximum, mean, object);
}

VyrCell* VyrQelTopEdgeOnTess::GetVyrCell(double abscissa) const { return CadFaceAt(*this, abscissa); }

HRESULT VyrQelTopEdgeOnTess::GetLinkedCell(double abscissa, VyrCell*& cell, VyrQelPath*& path) const
{
  return LinkedCell(*this, _SupportFace, abscissa, cell, path);
}

VyrQelTessCurve* VyrQelTopEdgeOnTess::ComputeTessellation(unsigned char)
{
  return VyrQelTopBuildCurveBetweenVertices(*this, _InternalCurve);
}

HRESULT VyrQelTopEdgeOnTess::GetAncestorEdge(double abscissa, VyrQelTopEdge*& ancestor, double& ancestorAbscissa,
                                             VyrQelTopEdge*& specEdge, int wantSpecEdge,
                                             VyrQelListOfTopologicalObject* specEdges) const
{
  if (!TakeSpecEdge(*this, abscissa, ancestor, ancestorAbscissa, specEdge, wantSpecEdge, specEdges))
    return S_OK;
  return VyrQelTopEdge::GetAncestorEdge(abscissa, ancestor, ancestorAbscissa, specEdge, wantSpecEdge, nullptr);
}

HRESULT VyrQelTopEdgeOnTess::GetSupports(int mode, VyrQelArrayOfPtr& records, VyrQelTopGeometryLimitStatus& status,
                                         unsigned char flag) const
{
  records.RemoveAll();
  if (!GetTopManager())
    return S_OK;
  status = static_cast<VyrQelTopGeometryLimitStatus>(0);
  if (mode < kRecordsOfCoordinates || flag)
  {
    records.Append(new VyrQelTopGeometryData(nullptr, nullptr, 1, GetTag(), -1.0));
    return S_OK;
  }
  if (VyrQelTopGeometryData* middle = MiddleRecord(_InternalCurve ? _InternalCurve : GetCurveOnSupport()))
    records.Append(middle);
  return S_OK;
}

HRESULT VyrQelTopEdgeOnTess::Restore() { return VyrQelTopEdge::Restore(); }

HRESULT VyrQelTopEdgeOnTess::Suppress() { return VyrQelTopEdge::Suppress(); }

void VyrQelTopEdgeOnTess::SizeOf(unsigned& allocated, unsigned& used) const
{
  VyrQelTopEdge::SizeOf(allocated, used);
  constexpr unsigned kOwnFields = sizeof(_InternalCurve) + sizeof(_SupportFace);
  allocated += kOwnFields;
  used += kOwnFields;
}

void VyrQelTopEdgeOnTess::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin EdgeOnTess dump ***********\n");
  VyrQelTopEdge::Dump();
  print.TraPrint(" \n******* End   EdgeOnTess dump ***********\n");
}
