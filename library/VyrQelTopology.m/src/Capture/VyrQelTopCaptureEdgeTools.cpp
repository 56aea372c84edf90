/*
 * Collects edges of CAD geometry lying near a mesh part's support, projects them onto that support
 * and turns the remaining curves into external edges of the topology. Initialize must supply the
 * manager, and with it the mesh part, before Execute runs the steps: candidate paths, candidate
 * edges, projection, removal of curves along free boundaries, creation. The steps share one array
 * of records, owned by the object and emptied by Clean, and one list of captured paths. Each
 * record's path index points into that list, so the list has to be final before indices are given.
 */
#include "VyrQelTopCaptureEdgeTools.h"

#include "VyrBody.h"
#include "VyrEdge.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelAssociativityPrivate_var.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelTopology.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathBox.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfMeshPartServices.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMeshPartServicesPrivate.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCellsSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTimer.h"
#include "VyrQelTopCapturedEdge.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopWireData.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace
{
  constexpr int kInitialCapacity = 100;
  // The free CAD edges are tessellated finer than the capture tolerance.
  constexpr double kTessellationRatio = 0.1;
  // Of the topology size: a polyline this close to a free boundary runs along it.
  constexpr double kBoundaryToleranceDivisor = 15.0;

  // Whether the part's associativity already ties element edges to the CAD edge.
  bool HasLinkedElementEdges(VyrIQelAssociativity* associativity, VyrQelPath* path, VyrEdge* edge)
  {
    // Without an associativity the answer is no link, which in the restricted search leaves only
    // edges bounding one face.
    if (!associativity)
      return false;
    VyrQelListOfFEEntities entities;
    if (associativity->GetAssociatedEntities(path, edge, entities) != S_OK)
      return false;
    // The entity, cell and path lists in this code are indexed from 1, and Locate answers 0 for an
    // absent path.
    for (int i = 1; i <= entities.Size(); ++i)
      if (const VyrQelFEEntities* set = entities[i];
          set && set->GetType() == VyrQelFEEntityType::Edges && set->GetNumberOfEntities() > 0)
        return true;
    return false;
  }

  bool BoundsOneFace(VyrEdge* edge)
  {
    // An edge shared by two faces and a wire edge without a face both give false.
    VyrListPtrVyrCell faces;
    edge->GetIncidentCells(2, faces);
    return faces.Size() == 1;
  }

  VyrIQelAssociativity* AssociativityOf(VyrIQelMeshPart* part)
  {
    VyrIQelMeshManager* owner = part ? part->GetMeshManager() : nullptr;
    return owner ? owner->GetAssociativity() : nullptr;
  }
}

// Any mode can be stored, but Execute accepts only 1 and 2. The tolerance serves the box test, the
// projection and the edge creation, and a tenth of it the tessellation.
VyrQelTopCaptureEdgeTools::VyrQelTopCaptureEdgeTools(int mode, double tolerance)
    : _Tolerance(tolerance),
      _Mode(mode)
{}

// Gives back the mesh part reference held since Initialize. The manager is only pointed to, so it
// is not released.
VyrQelTopCaptureEdgeTools::~VyrQelTopCaptureEdgeTools()
{
  Clean();
  if (_MeshPart)
    _MeshPart->Release();
  _MeshPart = nullptr;
  _Manager = nullptr;
  _Tolerance = 0.0;
  _Mode = 0;
  _Restricted = 0;
}

HRESULT VyrQelTopCaptureEdgeTools::Initialize(VyrQelTopManager* manager)
{
  if (!manager)
    return E_FAIL;
  _Manager = manager;
  VyrIQelMeshPart* part = manager->GetMeshPart();
  // The new part is referenced before the old one is released, so initializing again with the same
  // part cannot drop its last reference in between.
  if (part)
    part->AddRef();
  if (_MeshPart)
    _MeshPart->Release();
  _MeshPart = part;
  return S_OK;
}

// The caller receives its own list and must delete it. The result is null as long as no collection
// has made a list.
void VyrQelTopCaptureEdgeTools::GetCapturedPaths(VyrQelListOfPath*& paths)
{
  paths = nullptr;
  if (!_CapturedPaths || !_MeshPart)
    return;
  paths = new VyrQelListOfPath;
  paths->Append(*_CapturedPaths);
}

// Deletes the records themselves, so pointers obtained earlier from GetCapturedEdges must not be
// used afterwards. Counters and pointers are reset, which lets a new collection, or the
// destructor, follow.
void VyrQelTopCaptureEdgeTools::Clean()
{
  for (int i = 0; i < _NumberOfCapturedEdges; ++i)
    delete _CapturedEdges[i];
  delete[] _CapturedEdges;
  _CapturedEdges = nullptr;
  _Capacity = 0;
  _NumberOfCapturedEdges = 0;
  delete _CapturedPaths;
  _CapturedPaths = nullptr;
}

// Returns an error only when the mode or a needed object is missing. Trouble with single curves
// drops those curves and still ends in S_OK.
HRESULT VyrQelTopCaptureEdgeTools::Execute()
{
  if ((_Mode != 1 && _Mode != 2) || !_Manager || !_MeshPart)
    return E_UNEXPECTED;
  VyrIQelTopology* topology = _Manager->GetTopology();
  VyrQelTopManagerAlgorithms* algorithms = topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
  if (!algorithms)
    return VYR_FAIL("the topology has no algorithms");
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  VyrQelTessSupport* support = _Manager->GetTessSupport();
  if (!modifier || !support)
    return E_UNEXPECTED;
  // The associativity names each CAD edge's geometry for the external edges made of it.
  VyrIQelAssociativity* geometries = AssociativityOf(_MeshPart);
  const VyrIQelAssociativityPrivate_var associativity(geometries);
  if (!geometries || !associativity)
    return VYR_FAIL("the mesh part has no associativity");

  const double start = VyrQelTimer(0);
  // A run starts from nothing: records of an earlier run are not created again.
  Clean();
  // If this finds no paths or fails, there are no records and the loops below have nothing to do.
  CollectCandidatePaths();
  // Projection has to come before the boundary filter, which compares the projected curves and not
  // the CAD edges.
  for (int i = 0; i < _NumberOfCapturedEdges; ++i)
    if (_CapturedEdges[i]->IsValid())
      _CapturedEdges[i]->Project(support, _Tolerance);
  RemoveCurvesOnFreeBoundaries();
  int count = 0;
  VyrQelTopCapturedEdge** records = nullptr;
  GetCapturedEdges(count, records);
  // Owns the array only; the records in it still belong to this object.
  const std::unique_ptr<VyrQelTopCapturedEdge*[]> ownRecords(records);
  VyrQelTraceServices::_Perfo->TraPrint("Nombre de VyrEdges   :   %d\n", count);
  VyrQelTraceServices::_Perfo->TraPrint("Temps pour le CaptureCurveAuto                   %.1f\n",
                                        VyrQelTimer(0) - start);

  const double creation = VyrQelTimer(0);
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopCapturedEdge* record = records[i];
    VyrEdge* edge = record->GetEdge();
    VyrQelPath* path = record->GetPath();
    int identifier = 0;
    // Records without an edge, a path, a geometry identifier or any projected curve create
    // nothing.
    if (!edge || !path || FAILED(geometries->GetGeometryIdentifier(path, edge, identifier)) || record->Size() < 1)
      continue;
    const VyrQelTopConstructData construct;
    const VyrQelTopWireData wire;
    VyrQelTopProjectCurve* projection = nullptr;
    // A curve that cannot be made into external edges leaves the others to be made.
    modifier->CreateExternalEdgesFromVyrEdge(record->GetPathIndex(), static_cast<std::uint32_t>(identifier), 1, edge,
                                             path, record, _Tolerance, 1, construct, wire, projection);
  }
  VyrQelTraceServices::_Perfo->TraPrint("Temps pour la Creation des EdgeExternal              %.1f\n",
                                        VyrQelTimer(0) - creation);
  return S_OK;
}

// Gathers the paths to search and hands them to CollectCandidates. Mode 1 uses the part's parent
// geometry, or the supports of the owner's other parts when there is none; mode 2 uses the
// supports of the parts already captured.
HRESULT VyrQelTopCaptureEdgeTools::CollectCandidatePaths()
{
  if (!_MeshPart)
    return E_UNEXPECTED;
  VyrQelListOfPath paths;
  if (_Mode == 1)
  {
    VyrQelListOfPath* parents = nullptr;
    if (FAILED(VyrQelMeshPartServicesPrivate::GetParentGeometry(_MeshPart, parents)))
      return VYR_FAIL("the mesh part's parent geometry could not be read");
    // The list comes back through a raw pointer and is freed here on every way out.
    const std::unique_ptr<VyrQelListOfPath> ownParents(parents);
    if (parents && parents->Size() > 0)
      paths.Append(*parents);
    else
    {
      // Without parent geometry, the other parts of the owner lend their supports.
      _Restricted = 1;
      VyrIQelMeshManager* owner = _MeshPart->GetMeshManager();
      VyrQelListOfMeshPart parts;
      if (owner)
        owner->GetMeshParts(parts);
      for (VyrIQelMeshPart* part : parts)
        if (part && !part->IsEqual(_MeshPart))
          if (VyrQelPath* path = part->GetSupport(0))
          {
            paths.Append(path);
            // GetSupport's reference is given back once the path is in the list, so from here on
            // the code relies on the list to keep the path alive.
            path->Release();
          }
    }
  }
  else if (_Mode == 2)
  {
    VyrQelListOfPath* captured = nullptr;
    _MeshPart->GetCapturedMeshParts(captured);
    const std::unique_ptr<VyrQelListOfPath> ownCaptured(captured);
    VyrQelListOfMeshPart parts;
    if (captured)
      VYR_TRY(VyrQelListOfMeshPartServices::Append(*captured, parts));
    for (VyrIQelMeshPart* part : parts)
      if (VyrQelPath* path = part ? part->GetSupport(0) : nullptr)
      {
        paths.Append(path);
        path->Release();
      }
  }
  // With no paths nothing is collected, and after a fresh run GetCapturedPaths then answers null.
  if (paths.Size() > 0)
    CollectCandidates(&paths);
  return S_OK;
}

// Replaces the current records with one for each edge of the paths that is tessellated and comes
// near the support. The records hold no projection yet; Execute adds it.
HRESULT VyrQelTopCaptureEdgeTools::CollectCandidates(VyrQelListOfPath* paths)
{
  VyrQelTessSupport* support = _Manager ? _Manager->GetTessSupport() : nullptr;
  if (!support || !paths || !_MeshPart)
    return E_UNEXPECTED;
  Clean();
  _CapturedPaths = new VyrQelListOfPath;
  _Capacity = kInitialCapacity;
  _CapturedEdges = new VyrQelTopCapturedEdge*[_Capacity]();
  const VyrMathBox supportBox = support->Get3DBoundingBox(0);

  // Released at the end of the method. The loops therefore leave a path or an edge with continue,
  // and a return added inside them would keep the reference.
  VyrQelPath* supportPath = _MeshPart->GetSupport(0);
  VyrBody* supportBody = nullptr;
  if (supportPath)
  {
    VyrQelPathServices::SetContext(supportPath, 1, 12);
    VyrQelPathServices::GetBody(supportPath, supportBody);
  }
  // An edge is skipped only when the same path gave it before. Reached through a second path it is
  // taken again, since records are made from an edge together with its path.
  VyrIQelAssociativity* associativity = AssociativityOf(_MeshPart);
  // The paths each CAD edge was already taken from.
  std::map<const VyrEdge*, std::vector<const VyrQelPath*>> taken;

  for (VyrQelPath* path : *paths)
  {
    if (!path)
      continue;
    // Added before the tests below, so the list also holds paths that give no edge, the part's own
    // support among them.
    _CapturedPaths->Append(path);
    VyrBody* body = nullptr;
    VyrQelPathServices::GetBody(path, body);
    // The part's own support is not a source of edges to capture on itself. The body and the path
    // must both match, so the same body reached by another path is still searched.
    if (supportPath && body == supportBody && path->IsEqual(supportPath))
      continue;
    VyrListPtrVyrCell cells;
    VyrQelPathServices::GetCellsOfSupport(path, cells, nullptr, 1, 1, 0, 0);
    VyrListPtrVyrCell kept;
    for (int i = 1; i <= cells.Size(); ++i)
    {
      VyrCell* cell = cells[i];
      if (!cell || cell->GetDimension() != 1)
        continue;
      auto* edge = static_cast<VyrEdge*>(cell);
      // In the restricted search an edge needs a reason to be kept: element edges already tied to
      // it, or a place on the border of a single face.
      if (_Mode == 1 && _Restricted == 1 && !HasLinkedElementEdges(associativity, path, edge) && !BoundsOneFace(edge))
        continue;
      std::vector<const VyrQelPath*>& from = taken[edge];
      if (std::find(from.begin(), from.end(), path) != from.end())
        continue;
      from.push_back(path);
      kept.Append(edge);
    }
    if (kept.Size() == 0)
      continue;

    VyrQelTessCellsSupport tessellation;
    // A tolerance of 0.5 gives a tessellation at 0.05, so the error of the polyline stays small
    // beside the capture distance.
    if (FAILED(tessellation.Initialize(path, &kept, _Tolerance * kTessellationRatio)))
      continue;
    for (int i = 1; i <= kept.Size(); ++i)
    {
      auto* edge = static_cast<VyrEdge*>(kept[i]);
      VyrQelTessCurve* curve = tessellation.GetTessCurve(edge);
      if (!curve || curve->GetNumberOfPoints() < 2)
        continue;
      VyrMathBox box;
      curve->Get3DBoundingBox(box);
      // Edges whose box misses the support's box, given the tolerance, are dropped here and never
      // reach the projection.
      if (!box.IsIntersecting(supportBox, _Tolerance))
        continue;
      // Held by a smart pointer so that a record refused by Set is freed; ownership passes to the
      // array only at the release below.
      auto record = std::make_unique<VyrQelTopCapturedEdge>();
      if (FAILED(record->Set(edge, path)))
        continue;
      // The array doubles when full, from 100 to 200 and then 400. Only pointers are copied, so
      // the records stay where they are.
      if (_NumberOfCapturedEdges == _Capacity)
      {
        auto* grown = new VyrQelTopCapturedEdge*[2 * _Capacity]();
        std::copy(_CapturedEdges, _CapturedEdges + _NumberOfCapturedEdges, grown);
        delete[] _CapturedEdges;
        _CapturedEdges = grown;
        _Capacity *= 2;
      }
      _CapturedEdges[_NumberOfCapturedEdges++] = record.release();
    }
  }
  if (supportPath)
    supportPath->Release();
  return S_OK;
}

// Compares the projected curves with polylines built from the support's free edges and removes
// those running along them.
HRESULT VyrQelTopCaptureEdgeTools::RemoveCurvesOnFreeBoundaries()
{
  VyrQelTopGlobalSpecifications* specs = _Manager ? _Manager->GetMeshSpecs() : nullptr;
  if (!specs)
    return E_UNEXPECTED;
  const double start = VyrQelTimer(0);
  VyrQelListOfTopologicalObject boundary;
  VyrQelTopManagerServices::GetSupportEdges(_Manager, boundary, 0, 1);
  int count = 0;
  VyrQelTessCurve** curves = nullptr;
  VyrQelTopManagerAlgorithmsServices::ComputeTessCurvesFromFreeEdges(boundary, count, curves);
  // With a maximum size of 30 the tolerance is 2. The result is kept and returned only after the
  // curves have been released.
  const HRESULT removed =
      RemoveCurvesOnBoundaryCurves(count, curves, specs->GetMaxSize() / kBoundaryToleranceDivisor,
                                   specs->GetScaleFactor());
  // Each curve is released before the array that holds them is deleted.
  for (int i = 0; i < count; ++i)
    if (curves[i])
      curves[i]->Release();
  delete[] curves;
  VyrQelTraceServices::_Perfo->TraPrint(
      "Temps pour le filtre des edges external automatique avec les bords libres  %.1f\n", VyrQelTimer(0) - start);
  return removed;
}

HRESULT VyrQelTopCaptureEdgeTools::RemoveCurvesOnBoundaryCurves(int count, VyrQelTessCurve** curves,
                                                                double tolerance, double step)
{
  // No boundary curves means nothing to filter, so a null array is accepted in that case.
  if (count == 0)
    return S_OK;
  if (!curves)
    return E_FAIL;
  int removed = 0;
  for (int i = 0; i < _NumberOfCapturedEdges; ++i)
  {
    VyrQelTopCapturedEdge* record = _CapturedEdges[i];
    if (!record->IsValid())
      continue;
    // Matches are gathered first and removed afterwards, because removing a curve would change the
    // lists while they are being walked.
    std::vector<VyrQelTessCurve*> alongBoundary;
    for (VyrQelArrayOfPtr* projected : VyrTyped<VyrQelArrayOfPtr>(*record))
      if (projected)
        for (VyrQelTessCurve* curve : VyrTyped<VyrQelTessCurve>(*projected))
          if (curve &&
              VyrQelTopManagerAlgorithmsServices::IsGeometryCoincident(curve, count, curves, tolerance, step))
            alongBoundary.push_back(curve);
    for (VyrQelTessCurve* curve : alongBoundary)
      record->RemoveCurve(curve);
    removed += static_cast<int>(alongBoundary.size());
    record->Compact();
  }
  VyrQelTraceServices::_Print->TraPrint("Nombre de FreeEdges filtres : %d\n", removed);
  return S_OK;
}

// Hands back the valid records in a new array. The caller frees it with delete[], but not the
// records. With no valid record the array is null and the count 0.
HRESULT VyrQelTopCaptureEdgeTools::GetCapturedEdges(int& count, VyrQelTopCapturedEdge**& records)
{
  count = 0;
  records = nullptr;
  // This must come before the indices are set. If P1, P2 and P3 were searched and P2 gave nothing,
  // P3 moves to position 2, and an index taken earlier would still say 3.
  if (_Restricted == 1 && _CapturedPaths)
  {
    // Only the paths that gave curves stay captured.
    auto used = std::make_unique<VyrQelListOfPath>();
    for (int i = 0; i < _NumberOfCapturedEdges; ++i)
      if (_CapturedEdges[i]->IsValid() && used->Locate(_CapturedEdges[i]->GetPath()) == 0)
        used->Append(_CapturedEdges[i]->GetPath());
    delete _CapturedPaths;
    _CapturedPaths = used.release();
  }
  int valid = 0;
  for (int i = 0; i < _NumberOfCapturedEdges; ++i)
    if (_CapturedEdges[i]->IsValid())
    {
      ++valid;
      // The index is the path's position in the captured list, counted from 1. Execute passes it
      // on when it creates the external edges.
      if (_CapturedPaths)
        _CapturedEdges[i]->SetPathIndex(_CapturedPaths->Locate(_CapturedEdges[i]->GetPath()));
    }
  if (valid == 0)
    return S_OK;
  // Sized by the count above, so the loop below must use the same validity test to stay within the
  // array.
  records = new VyrQelTopCapturedEdge*[valid];
  for (int i = 0; i < _NumberOfCapturedEdges; ++i)
    if (_CapturedEdges[i]->IsValid())
      records[count++] = _CapturedEdges[i];
  return S_OK;
}
