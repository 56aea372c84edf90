/*
 * Collects the stateless helpers that the topology specifications share: tests on the host object,
 * paths, points and vertices on edges, objects behind a geometry link, and the remesh flag. Two
 * small holder types support them. LinkedCells owns the cells and paths read from a link and gives
 * them back when it goes out of scope, and ForcedContext remembers a manager only while its undo
 * and redo context is forced. Most lookups answer missing input with null, false or a failure
 * code, so callers can chain them and test once.
 */
#include "VyrQelTopSpecificationTools.h"

#include "VyrBaseUnknown.h"
#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyEdit.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelPathServices.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"

#include <algorithm>
#include <limits>
#include <vector>

// An extension is judged by the object it extends; when there is none, the object passed in is
// asked itself.
bool VyrQelTopSpecificationTools::IsHostOfKind(const VyrBaseUnknown* extension, const char* name)
{
  if (!extension)
    return false;
  const VyrBaseUnknown* host = extension->GetExtendedObject();
  return host ? host->IsAKindOf(name) : extension->IsAKindOf(name);
}

bool VyrQelTopSpecificationTools::GetGeometryTag(VyrQelPath* path, int& tag)
{
  tag = -1;
  VyrBody* body = nullptr;
  if (!path || FAILED(VyrQelPathServices::GetBody(path, body)) || !body)
    return false;
  tag = static_cast<int>(body->GetPersistentTag());
  return true;
}

// Builds the support's objects followed by those of the object's own path that are not there yet:
// support A, B and own path B, C give A, B, C. Body and cells come from the own path, the
// transformation from the support. The caller owns the new path.
VyrQelPath* VyrQelTopSpecificationTools::PathWithinSupport(const VyrQelPath& support, VyrBaseUnknown* object)
{
  VyrQelPath* own = nullptr;
  if (!object || FAILED(VyrQelPathFactory::BuildFromObject(object, own)) || !own)
    return nullptr;
  std::vector<VyrBaseUnknown*> objects;
  for (int i = 1; i <= support.GetNumberOfObjects(); ++i)
    objects.push_back(support.GetObject(i));
  // Path objects are numbered from 1, so both loops run up to and including the count.
  for (int i = 1; i <= own->GetNumberOfObjects(); ++i)
  {
    VyrBaseUnknown* inner = own->GetObject(i);
    if (std::find(objects.begin(), objects.end(), inner) == objects.end())
      objects.push_back(inner);
  }
  auto* attached = new VyrQelPath(objects);
  attached->SetBody(own->GetBody());
  attached->SetCells(own->GetCells());
  attached->SetTransformation(support.GetTransformation());
  own->Release();
  return attached;
}

VyrIQelTopologyEdit* VyrQelTopSpecificationTools::GetEdit(VyrIQelTopology* topology)
{
  void* found = nullptr;
  if (!topology || FAILED(topology->QueryInterface(IID_VyrIQelTopologyEdit, &found)))
    return nullptr;
  return static_cast<VyrIQelTopologyEdit*>(found);
}

// The point is set to the origin before anything can fail, so it is defined even when the result
// is false.
bool VyrQelTopSpecificationTools::PointAt(const VyrQelTopEdge* edge, double abscissa, double point[3])
{
  point[0] = point[1] = point[2] = 0.0;
  const VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
  if (!curve)
    return false;
  int segment = 0;
  curve->GetCoorOnTess(abscissa, segment, point);
  return true;
}

// An edge of length 10 is read at abscissa 5. A null edge, or one without a curve, gives the
// origin.
void VyrQelTopSpecificationTools::MiddleOf(const VyrQelTopEdge* edge, double point[3])
{
  PointAt(edge, edge ? 0.5 * edge->GetLengthOnTess() : 0.0, point);
}

// Looks at the internal vertices and both ends of the edge. Returns null for a null edge or when
// there is no vertex to compare.
VyrQelTopVertex* VyrQelTopSpecificationTools::NearestVertex(const VyrQelTopEdge* edge, const double point[3])
{
  if (!edge)
    return nullptr;
  VyrQelListOfTopologicalObject candidates;
  edge->GetInternalVertices(candidates, 1);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (start)
    candidates.Append(start);
  if (end)
    candidates.Append(end);
  candidates.RemoveDuplicate();

  VyrQelTopVertex* nearest = nullptr;
  double best = std::numeric_limits<double>::max();
  for (int i = 0; i < candidates.Size(); ++i)
  {
    auto* vertex = static_cast<VyrQelTopVertex*>(candidates.GetAt(i));
    if (!vertex)
      continue;
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    const double dx = xyz[0] - point[0];
    const double dy = xyz[1] - point[1];
    const double dz = xyz[2] - point[2];
    const double squared = dx * dx + dy * dy + dz * dz;
    // Squared distances order the vertices just as distances do, without a square root. The strict
    // comparison keeps the first vertex on a tie.
    if (squared < best)
    {
      best = squared;
      nearest = vertex;
    }
  }
  return nearest;
}

// Found objects are appended, so what the list already holds stays in it. Null entries are
// skipped.
HRESULT VyrQelTopSpecificationTools::GetLinkedObjects(VyrIQelGeometryLink* link,
                                                      VyrIQelLocalSpecification* specification,
                                                      VyrQelListOfTopologicalObject& objects)
{
  if (!link)
    return E_FAIL;
  int count = 0;
  VyrQelTopologicalObject** linked = nullptr;
  const HRESULT listed = link->GetTopologicalObjects(specification, count, linked);
  for (int i = 0; SUCCEEDED(listed) && linked && i < count; ++i)
    if (linked[i])
      objects.Append(linked[i]);
  // The array belongs to this function and is freed whether or not the call succeeded; the objects
  // in it are not released here.
  delete[] linked;
  return listed;
}

// A link names the pieces of an edge that an earlier edit cut, and the edits on that edge measure
// their positions along the whole of it.
VyrQelTopEdge* VyrQelTopSpecificationTools::EdgeOfPieces(VyrIQelGeometryLink* link, VyrIQelTopology* topology,
                                                         const VyrQelListOfTopologicalObject& pieces)
{
  // The link must name exactly one cell, of dimension 1, with its path; otherwise there is no
  // single edge to go back to.
  LinkedCells linked;
  if (!link || !topology || FAILED(linked.Read(link)) || linked.count != 1 || !linked.cells ||
      !linked.cells[0] || !linked.paths || !linked.paths[0] || linked.cells[0]->GetDimension() != 1)
    return nullptr;
  VyrListPtrVyrCell cells;
  cells.Append(linked.cells[0]);
  VyrQelListOfTopologicalObject basic;
  if (FAILED(topology->GetTopologicalObject(cells, linked.paths, 0, basic)) || basic.Size() != 1)
    return nullptr;
  auto* edge = dynamic_cast<VyrQelTopEdge*>(basic.GetAt(0));
  if (!edge)
    return nullptr;
  VyrQelListOfTopologicalObject current;
  edge->GetCurrentEdges(0, current, nullptr);
  // Each piece must be one of the current edges of the edge found. With current edges P and Q, the
  // pieces P and Q give the edge, while P and R give null.
  for (int i = 0; i < pieces.Size(); ++i)
    if (current.Locate(pieces.GetAt(i)) <= 0)
      return nullptr;
  return edge;
}

// Cells and paths share one count, and each entry may be null on its own.
VyrQelTopSpecificationTools::LinkedCells::~LinkedCells()
{
  for (int i = 0; i < count; ++i)
  {
    if (cells && cells[i])
      cells[i]->Release();
    if (paths && paths[i])
      paths[i]->Release();
  }
  delete[] cells;
  delete[] paths;
}

HRESULT VyrQelTopSpecificationTools::LinkedCells::Read(VyrIQelGeometryLink* link)
{
  if (!link)
    return E_FAIL;
  return link->GetLinkedCells(count, cells, paths);
}

// Without cells this gives 0 and LowestDimension gives 3, so a lowest value above the highest
// marks an empty set. Cells of dimensions 1 and 2 give 2 here and 1 there.
int VyrQelTopSpecificationTools::LinkedCells::HighestDimension() const
{
  int highest = 0;
  for (int i = 0; cells && i < count; ++i)
    if (cells[i])
      highest = std::max(highest, cells[i]->GetDimension());
  return highest;
}

int VyrQelTopSpecificationTools::LinkedCells::LowestDimension() const
{
  int lowest = 3;
  for (int i = 0; cells && i < count; ++i)
    if (cells[i])
      lowest = std::min(lowest, cells[i]->GetDimension());
  return lowest;
}

// A specification without a mesh part is not an error: the flag is 0 and the result S_OK. A mesh
// part whose mesh component is missing or is no advanced mesher gives E_FAIL.
HRESULT VyrQelTopSpecificationTools::GetRemeshFlag(VyrIQelLocalSpecification* specification,
                                                   unsigned char& remesh)
{
  remesh = 0;
  VyrIQelMeshPart* part = nullptr;
  if (!specification || FAILED(specification->GetMeshPart(part)) || !part)
    return S_OK;
  VyrBaseUnknown* component = part->GetComponent("Mesh");
  part->Release();
  void* found = nullptr;
  if (!component || FAILED(component->QueryInterface(IID_VyrIQelAdvancedMesher, &found)) || !found)
    return E_FAIL;
  auto* mesher = static_cast<VyrIQelAdvancedMesher*>(found);
  // Both settings must be on for the flag to be 1.
  remesh = mesher->GetForceRemesh() && mesher->GetAutoRemesh() ? 1 : 0;
  mesher->Release();
  return S_OK;
}

// The manager is kept only when the context was really forced, so Reset leaves an unforced context
// alone.
VyrQelTopSpecificationTools::ForcedContext::ForcedContext(VyrQelTopManager* manager, bool force)
{
  if (manager && force)
  {
    manager->ForceUndoRedoContext();
    _Manager = manager;
  }
}

// Clearing the pointer makes a second call do nothing.
void VyrQelTopSpecificationTools::ForcedContext::Reset()
{
  if (_Manager)
    _Manager->ResetUndoRedoContext();
  _Manager = nullptr;
}
