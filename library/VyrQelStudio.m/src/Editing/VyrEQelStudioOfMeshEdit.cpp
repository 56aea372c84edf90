// The studio of mesh edition: its set-up, the export of edited objects into the host mesh, and the
// association of what an edition changed with the CAD cells under it.
#include "VyrEQelStudioOfMeshEdit.h"

#include "VyrBody.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrFillDictionary.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrMathBox.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelEdge.h"
#include "VyrQelElement.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelHashPTab.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioBoundaryMesh.h"
#include "VyrQelStudioPartitionManager.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessMPSupport.h"
#include "VyrQelTessMPSupportManager.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrVertex.h"

#include <cmath>
#include <new>
#include <vector>

// Ties the studio's objects to a host mesh and to the CAD geometry beneath it. Export creates or
// updates the host node or element of an object, and the objects registered once the first element
// is created gather in _Registered. UpdateAssociativity then takes that table, adds the border
// sides and their nodes, locates everything on a tessellated support built on first need, and
// links it to CAD faces, edges and vertices before dropping the table. Initialize must come first,
// and Remove releases the supports and the table.
VYR_DEFINE_EXTENSION(VyrEQelStudioOfMeshEdit, VyrQelStudioOfMesh, "VyrQelStudioMeshEdit");
VYR_REGISTER_BOA(VyrIQelStudio, VyrEQelStudioOfMeshEdit);

namespace
{
constexpr int kRegisteredSize = 100;
constexpr int kRegisteredGrowth = 80;
constexpr int kStudioDimension = 2;
// The tessellation of the part's geometry for the association, relative to the mesh size.
constexpr double kSagRatio = 0.01;
constexpr double kRepairRatio = 0.1;
constexpr double kStepRatio = 10.0;
constexpr double kHalfPi = 1.57079632679489661923;

VyrQelNode* HostNode(const VyrQelStObject* object)
{
  return static_cast<VyrQelNode*>(object->GetExported());
}

VyrQelElement* HostElement(const VyrQelStObject* object)
{
  return static_cast<VyrQelElement*>(object->GetExported());
}

// Counts the sons flagged for export, whether or not they have a host object yet.
int ExportableSons(const VyrQelStObject* object)
{
  short n = 0;
  VyrQelStObject** sons = object->GetSons(n);
  int count = 0;
  for (int i = 0; sons && i < n; ++i)
    count += sons[i] && sons[i]->IsExported() ? 1 : 0;
  return count;
}
}  // namespace

VyrEQelStudioOfMeshEdit::VyrEQelStudioOfMeshEdit()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStudioOfMeshEdit");
}

VyrEQelStudioOfMeshEdit::~VyrEQelStudioOfMeshEdit()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStudioOfMeshEdit");
  if (IsInitialized())
    Remove();
}

VyrBaseUnknown* VyrEQelStudioOfMeshEdit::CreateItself() const
{
  return new VyrEQelStudioOfMeshEdit();
}

// Sets up the base studio first, then the specifications, partition manager and boundary mesh.
// Each later step runs only if the earlier ones succeeded, and a second call returns S_FALSE.
HRESULT VyrEQelStudioOfMeshEdit::Initialize(VyrBaseUnknown* base, VyrQelPath* path)
{
  if (IsInitialized())
    return S_FALSE;
  VYR_TRY(VyrQelStudioOfMesh::Initialize(base, path));
  SetDimension(kStudioDimension);

  auto* specs = new (std::nothrow) VyrQelStSpecsManager();
  if (!specs)
    return E_OUTOFMEMORY;
  HRESULT result = specs->Initialize(this);
  auto* partitions = SUCCEEDED(result) ? new (std::nothrow) VyrQelStudioPartitionManager() : nullptr;
  if (partitions)
  {
    result = SetPartitionManager(partitions);
    // The local reference is dropped whether or not the manager was accepted, as is done below for
    // the boundary mesh.
    partitions->Release();
  }
  else if (SUCCEEDED(result))
    result = E_OUTOFMEMORY;
  auto* boundary = SUCCEEDED(result) ? new (std::nothrow) VyrQelStudioBoundaryMesh() : nullptr;
  if (boundary)
  {
    result = specs->SetBoundaryMesh(boundary);
    boundary->Release();
  }
  else if (SUCCEEDED(result))
    result = E_OUTOFMEMORY;
  specs->Release();  // the studio keeps it
  return FAILED(result) ? result : S_OK;
}

HRESULT VyrEQelStudioOfMeshEdit::Remove()
{
  if (!IsInitialized())
    return S_FALSE;
  _SupportBuilder.reset();
  _Registered.reset();
  // The studio must let go of the associativity support before it is destroyed, or it would keep a
  // pointer to a dead object.
  if (_AssociativitySupport && GetGeomSupport() == _AssociativitySupport.get())
    SetGeomSupport(nullptr);
  _AssociativitySupport.reset();
  return VyrQelStudioOfMesh::Remove();
}

// Records the object for UpdateAssociativity once the table exists; before that, it only passes
// the object on. FindOrAdd keeps one entry for an object registered twice.
HRESULT VyrEQelStudioOfMeshEdit::Register(VyrQelStObject* object)
{
  if (!object)
    return E_INVALIDARG;
  if (_Registered)
    _Registered->FindOrAdd(object);
  return VyrQelStudioOfMesh::Register(object);
}

HRESULT VyrEQelStudioOfMeshEdit::UnRegister(VyrQelStObject* object)
{
  // Removed from the table as well, so that UpdateAssociativity does not follow a pointer to an
  // object that has left the studio.
  if (_Registered && object)
    _Registered->Remove(object);
  return VyrQelStudioBase::UnRegister(object);
}

// Returns the host node or element of the object, or null on failure. An object that has a host
// and is unmodified is answered at once; otherwise a host is updated in place or created, and the
// object is then marked as up to date.
void* VyrEQelStudioOfMeshEdit::Export(VyrQelStObject* object)
{
  if (!object)
    return nullptr;
  if (object->GetExported() && !object->IsModified())
    return object->GetExported();
  // An object not meant for export gets no host; it is only marked as up to date.
  if (!object->IsExported())
  {
    Updated(object);
    return object->GetExported();
  }
  VyrIQelMesh* mesh = GetMesh();
  if (!mesh)
    return nullptr;

  if (object->GetDimension() > 0)
  {
    if (VyrQelElement* host = HostElement(object))
    {
      // An existing element is kept with its nodes; the mesh is only told that it changed.
      mesh->ElementChanged(host);
      Updated(object);
      return host;
    }
    int edges = 0;
    int count = 0;
    if (FAILED(FindMeshNodes(object, edges, count, nullptr)))
      return nullptr;
    VyrIQelConnectivity* connectivity = ComputeConnectivity(object->GetType(), edges, count);
    if (!connectivity)
      return nullptr;
    // FindMeshNodes has given the count, and the nodes themselves are read back one by one through
    // GetMshNode.
    std::vector<VyrQelNode*> nodes;
    for (int i = 0; i < count; ++i)
      nodes.push_back(GetMshNode(i));
    VyrQelElement* created = nullptr;
    if (FAILED(mesh->CreateElement(GetMeshDomain(object->GetPartition()), connectivity, count, nodes.data(), created)) ||
        !created)
      return nullptr;
    object->SetExported(created);
    // The table is created with the first new element. Exporting a node does not create it, so
    // nodes exported earlier are reached only through the sides collected in UpdateAssociativity.
    if (!_Registered)
      _Registered = std::make_unique<VyrQelHashPTab>(kRegisteredSize, kRegisteredGrowth);
    Register(object);
    Updated(object);
    return created;
  }

  // A mid node goes to the middle of its edge first.
  auto* node = static_cast<VyrQelStNode*>(object);
  VyrQelStObject* support = node->IsInter() ? node->GetInterSupport() : nullptr;
  if (support && support->GetDimension() == 1)
  {
    VyrQelStListOfObjects ends(2);
    if (FAILED(support->GetComposition(ends)) || ends.GetNumberOf() != 2)
      return nullptr;
    VyrQelPointOnSupport* work = support->GetExtPartition() ? support->GetExtPartition()->GetWorkPoint() : nullptr;
    if (!work)
      return nullptr;
    double a[3];
    double b[3];
    ends[0]->GetCenter(a);
    ends[1]->GetCenter(b);
    // Ends at (0, 0, 0) and (4, 2, 0) give (2, 1, 0).
    const double middle[3] = {0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2])};
    work->SetCoordinates(middle);
    node->SetPosition(work);
  }
  // Read after the move above, so that the host node receives the new place of a mid node.
  double centre[3];
  node->GetCenter(centre);
  VyrQelNode* host = HostNode(node);
  if (host)
    mesh->SetCoordinates(host, centre);
  else
  {
    VyrIQelMeshPart* part = GetMeshPart() ? GetMeshPart()->GetMeshPart() : nullptr;
    if (FAILED(mesh->CreateNode(part, centre, host)) || !host)
      return nullptr;
    node->SetExported(host);
    Register(node);
  }
  Updated(node);
  return host;
}

// Builds the support from a mesh part or, failing that, from a studio. It is built once: a later
// call returns S_FALSE and keeps the first one, even for another owner.
HRESULT VyrEQelStudioOfMeshEdit::BuildGeomSupport(VyrBaseUnknown* owner)
{
  if (_SupportBuilder)
    return S_FALSE;
  if (!owner)
    return E_INVALIDARG;
  _SupportBuilder.reset(new (std::nothrow) VyrQelTessMPSupportManager());
  if (!_SupportBuilder)
    return E_OUTOFMEMORY;
  VyrIQelMeshPart* part = nullptr;
  if (SUCCEEDED(owner->QueryInterface(IID_VyrIQelMeshPart, reinterpret_cast<void**>(&part))) && part)
  {
    _SupportBuilder->AddSupport(part);
    part->Release();
  }
  else if (auto* studio = dynamic_cast<VyrIQelStudio*>(owner))
    _SupportBuilder->AddSupport(studio);
  // The manager stays in _SupportBuilder after the call, since the studio goes on using the
  // support obtained from it.
  SetGeomSupport(_SupportBuilder->GetTesselatedSupport());
  return S_OK;
}

HRESULT VyrEQelStudioOfMeshEdit::OpenEdition()
{
  return GetMeshPart() ? GetMeshPart()->OpenEdition(0) : S_FALSE;
}

// Returns S_FALSE when the mesh part has no CAD support, which makes UpdateAssociativity stop
// without losing its table.
HRESULT VyrEQelStudioOfMeshEdit::BuildAssociativitySupport()
{
  if (_AssociativitySupport)
    return S_OK;
  VyrIQelMeshPart* part = GetMeshPart() ? GetMeshPart()->GetMeshPart() : nullptr;
  VyrQelPath* path = part ? part->GetSupport(0) : nullptr;
  if (!path)
    return S_FALSE;
  auto* definition = new (std::nothrow) VyrQelSupportDefinition(path, 0, nullptr);
  path->Release();
  if (!definition)
    return E_OUTOFMEMORY;
  _AssociativitySupport.reset(new (std::nothrow) VyrQelTessSupport());
  if (!_AssociativitySupport)
  {
    definition->Release();
    return E_OUTOFMEMORY;
  }
  _AssociativitySupport->SetSupport(definition);
  definition->Release();
  // The mesh size is read only when the support is first built; a later change of size does not
  // alter it. A size of 10 gives 0.1 for the sag, 1 for the repair and 100 for the step.
  const double size = GetMeshSize();
  _AssociativitySupport->SetParameters(0.0, kSagRatio * size, kRepairRatio * size, 0, kStepRatio * size, kHalfPi);
  return S_OK;
}

// Works in three stages: collect what was edited, order it by dimension, then locate each object
// and associate it. The early returns leave the table in place, so a later call can still treat
// the same objects.
HRESULT VyrEQelStudioOfMeshEdit::UpdateAssociativity()
{
  if (!_Registered || _Registered->IsEmpty())
    return S_FALSE;
  const HRESULT built = BuildAssociativitySupport();
  if (built != S_OK)
    return built;
  VyrQelTessSupport* support = _AssociativitySupport.get();
  int nbFaces = 0;
  VyrQelTessFace** faces = support->GetAllFaces(nbFaces);
  double area = 0.0;
  for (int i = 0; faces && i < nbFaces; ++i)
    area += faces[i] ? faces[i]->GetArea() : 0.0;
  // Without any area the tessellation offers nothing to locate points on.
  if (area <= 0.0)
    return S_FALSE;
  // The support gives the square of its tolerance, while distances and boxes below need the plain
  // value.
  const double tolerance = std::sqrt(support->GetRepairTolerance2());
  VyrQelPath* path = support->GetSupportDefinition() ? support->GetSupportDefinition()->GetSupport() : nullptr;

  VyrIQelMeshManager* manager = GetMeshPart() ? GetMeshPart()->GetMeshManager() : nullptr;
  VyrIQelAssociativity* associativity = manager ? manager->GetAssociativity() : nullptr;
  if (manager)
    manager->Release();
  if (!associativity)
    return E_FAIL;

  // What the edition touched: the exported objects, the sides they do not share with another
  // edited object, and the nodes of those sides; nodes first.
  VyrQelStListOfObjects collected(_Registered->Size() * 4);
  for (const void* item : *_Registered)
  {
    auto* object = static_cast<VyrQelStObject*>(const_cast<void*>(item));
    if (!object)
      continue;
    collected.Add(object);
    short n = 0;
    // Fathers are the sides an object is built on, and sons the objects built on a side. A side
    // with two exported sons lies between them and is skipped; one with a single son is on the
    // border and is kept.
    VyrQelStObject** fathers = object->GetFathers(n);
    for (int i = 0; fathers && i < n; ++i)
    {
      if (!fathers[i] || ExportableSons(fathers[i]) == 2)
        continue;
      collected.Add(fathers[i]);
      VyrQelStListOfObjects nodes(3);
      if (fathers[i]->GetDimension() > 0 && SUCCEEDED(fathers[i]->GetComposition(nodes)))
        collected.Add(nodes);
    }
  }
  // Neighbouring sides share nodes, which would otherwise be associated several times.
  collected.RemoveDuplicates();
  std::vector<VyrQelStObject*> ordered;
  for (int dimension = 0; dimension <= 3; ++dimension)
    for (VyrQelStObject* object : collected)
      if (object->GetDimension() == dimension)
        ordered.push_back(object);

  VyrQel2DPointOnSupport point(support, nullptr);
  // Tries to locate the point in one mode and, if that fails or lands beyond the tolerance, in the
  // other. The coordinates are set again in between because the first try may have moved the
  // point. The second distance is not tested: true means that a place was found, not that it is
  // within tolerance.
  auto locate = [&](const double xyz[3]) {
    point.SetCoordinates(xyz);
    double distance = 0.0;
    HRESULT located = point.LocateOnSupport(&distance, 1);
    if (FAILED(located) || distance > tolerance)
    {
      point.SetCoordinates(xyz);
      located = point.LocateOnSupport(&distance, 0);
    }
    return SUCCEEDED(located);
  };
  auto identifierOf = [&](VyrCell* cell, int& identifier) {
    return path && cell && SUCCEEDED(associativity->GetGeometryIdentifier(path, cell, identifier));
  };

  for (VyrQelStObject* object : ordered)
  {
    VyrQelStListOfObjects nodes(4);
    if (object->GetDimension() == 0)
      nodes.Add(object);
    else if (FAILED(object->GetComposition(nodes)))
      continue;
    double mean[3] = {0.0, 0.0, 0.0};
    bool all = nodes.GetNumberOf() > 0;
    for (VyrQelStObject* node : nodes)
    {
      double centre[3];
      node->GetCenter(centre);
      // One node that cannot be located rules out the whole object.
      if (!(all = locate(centre)))
        break;
      const double* at = point.GetCoordinates();
      for (int k = 0; k < 3; ++k)
        mean[k] += at[k] / nodes.GetNumberOf();
    }
    // The mean is taken over the located nodes and then located itself, which leaves the point on
    // the face under the middle of the object. An end node alone could lie on a border shared by
    // several faces.
    if (!all || !locate(mean))
      continue;
    VyrFace* face = point.GetFace(0);
    if (!face)
      continue;
    int identifier = 0;
    if (object->GetDimension() == 2)
    {
      VyrQelElement* element = HostElement(object);
      if (element && identifierOf(face, identifier))
        associativity->AssociateElements(identifier, 1, &element);
      continue;
    }

    // An edge or a node lies on the first edge of the face whose box holds it.
    VyrListPtrVyrCell edges;
    face->GetBorderCells(1, edges);
    VyrEdge* onEdge = nullptr;
    // The list of cells is numbered from 1.
    for (int i = 1; i <= edges.Size() && !onEdge; ++i)
    {
      VyrMathBox box;
      edges[i]->GetBoundingBox(box);
      if (box.IsContaining(mean, tolerance))
        onEdge = dynamic_cast<VyrEdge*>(edges[i]);
    }
    if (!onEdge)
      continue;
    if (object->GetDimension() == 1)
    {
      short n = 0;
      VyrQelStObject** sons = object->GetSons(n);
      VyrQelStObject* son = sons && n > 0 ? sons[0] : nullptr;
      VyrQelElement* element = son ? HostElement(son) : nullptr;
      if (!element || !identifierOf(onEdge, identifier))
        continue;
      // The host mesh designates an edge by an element and a local number, so the number is sought
      // among the sides of the first son until it leads back to this edge.
      for (int local = 0; local < son->GetNbOfFathers(); ++local)
        if (FindStEdge(element, local) == object)
        {
          const VyrQelEdge edge(element, local);
          associativity->AssociateEdges(identifier, 1, &edge);
          break;
        }
      continue;
    }
    // A node is associated only when it lies at an end of the CAD edge, with the vertex there; a
    // node further along the edge gets no association here.
    VyrQelNode* host = HostNode(object);
    for (int end = 0; end < 2 && host; ++end)
    {
      VyrVertex* vertex = onEdge->GetVertex(end);
      VyrMathBox box;
      if (vertex)
        vertex->GetBoundingBox(box);
      if (vertex && box.IsContaining(mean, tolerance) && identifierOf(vertex, identifier))
      {
        associativity->AssociateNodes(identifier, 1, &host);
        break;
      }
    }
  }
  // The edited objects are treated once: the next call returns S_FALSE until Export creates
  // another element and, with it, a new table.
  _Registered.reset();
  return S_OK;
}
