// The orphan mesher: an imported polyhedral surface cut into studio partitions and remeshed by the
// short global mesh of the meshers without topology.
#include "VyrEQelOrphanMesherMemory.h"

#include "VyrEQelBoxMesher.h"
#include "VyrFillDictionary.h"
#include "VyrIPolySurface.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrObject.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelElement.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshInOneGo.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelMeshPartPolySurface.h"
#include "VyrQelMeshStudioPartitioning.h"
#include "VyrQelMeshTopo.h"
#include "VyrQelMeshTopoServices.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelPolyMeshServices.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStTools.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

VYR_DEFINE_EXTENSION(VyrEQelOrphanMesherMemory, VyrQelExtIRulesMesher, "VyrQelOrphanRulesMesher_Memory");
VYR_REGISTER_TIE(VyrIQelMesher, VyrEQelOrphanMesherMemory);

namespace
{
constexpr const char* kClassName = "VyrEQelOrphanMesherMemory";
constexpr double kFeatureAngle = 45.0;       // degrees between faces that makes a feature line
constexpr double kFlatComponent = 0.001;     // of the seam direction's first component
constexpr double kNoDirection = 1e-9;        // length of a seam direction that gives no move

// The tags of the face partitions that the domain partitioning makes, for the whole process.
unsigned gFacePartitionCounter = 0;

// The edge partition along the contour of a closed domain's seam: P0 to P1, made on the mesher's
// studio with its two vertex partitions; the face partition runs along it and back.
HRESULT MakeSeam(VyrIQelStudio* studio, const double p0[3], const double p1[3])
{
  // Builds the two vertices, the edge between them and then the face, as each level needs the one
  // below. The arrays borrow pointers that the studio keeps alive.
  VyrIQelStPartition* vertices[2] = {};
  const double* ends[2] = {p0, p1};
  for (int i = 0; i < 2; ++i)
  {
    auto* vertex = new (std::nothrow) VyrQelExtIStPartition0D();
    if (!vertex)
      return E_OUTOFMEMORY;
    vertex->SetGeometry(ends[i], nullptr);
    vertex->Initialize(studio, 0, nullptr, nullptr);
    vertex->Release();  // the studio keeps it
    vertices[i] = vertex;
  }
  const double points[6] = {p0[0], p0[1], p0[2], p1[0], p1[1], p1[2]};
  auto* curve = new (std::nothrow) VyrQelTessCurve(2, points, 1, nullptr);
  auto* edge = new (std::nothrow) VyrQelExtIStPartition1D();
  // Either allocation may have succeeded alone. The curve is given back through its reference
  // count, while the edge is not yet known to the studio and can be deleted; a null edge does no
  // harm there.
  if (!curve || !edge)
  {
    if (curve)
      curve->Release();
    delete edge;
    return E_OUTOFMEMORY;
  }
  edge->SetGeometry(curve);
  curve->Release();
  // The array is used twice: for the two vertices of the edge, and below for the two passes of the
  // face along that edge, one against it and one with it.
  int orientations[2] = {-1, 1};
  edge->Initialize(studio, 2, vertices, orientations);
  edge->Release();

  auto* face = new (std::nothrow) VyrQelExtIStPartition2D();
  if (!face)
    return E_OUTOFMEMORY;
  face->SetTag(++gFacePartitionCounter);
  VyrIQelStPartition* sides[2] = {edge, edge};
  face->Initialize(studio, 2, sides, orientations);
  face->Release();
  return S_OK;
}

// The first node of the part, in the part's node order, that lies on one of the domain's faces.
bool FirstNodeOfDomain(VyrIQelMeshPart* part, VyrQelStudioOfMesh* work, const VyrQelStListOfObjects& faces,
                       double p0[3])
{
  // Sized for four nodes a face, the most a quadrangle has, and one more so that the size is not
  // zero for an empty list.
  VyrQelHashPTab onDomain(faces.GetNumberOf() * 4 + 1, 32);
  for (int f = 0; f < faces.GetNumberOf(); ++f)
  {
    VyrQelStListOfObjects nodes;
    faces[f]->GetComposition(nodes);
    for (int n = 0; n < nodes.GetNumberOf(); ++n)
      onDomain.Insert(nodes[n]);
  }
  // The table holds studio nodes while the iteration gives mesh nodes, so each is translated
  // before the lookup. Walking the part instead of the faces keeps the choice free of the order in
  // which the faces were sorted.
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(part))
    if (VyrQelStNode* studioNode = work->FindStNode(static_cast<void*>(node)); studioNode && onDomain.Locate(studioNode))
    {
      const double* xyz = studioNode->GetCoordinates();
      p0[0] = xyz[0];
      p0[1] = xyz[1];
      p0[2] = xyz[2];
      return true;
    }
  // The output point is left untouched here, so it is valid only after true.
  return false;
}
}  // namespace

VyrEQelOrphanMesherMemory::VyrEQelOrphanMesherMemory() { VyrQelTraceServices::RegisterObject(1, this, kClassName); }

VyrEQelOrphanMesherMemory::~VyrEQelOrphanMesherMemory()
{
  VyrQelMeshPartPolySurface::Release(_polySurface);
  ReleaseImportedDomains();
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

// The list is cleared along with the references, so that Remove followed by the destructor gives
// each one back once.
void VyrEQelOrphanMesherMemory::ReleaseImportedDomains()
{
  for (VyrQelMeshDomain* domain : _importedDomains)
    domain->Release();
  _importedDomains.clear();
}

// Records which domains are in the part before the remeshing adds its own; RemoveImportedMesh
// later tells the old mesh from the new one by this list. Each domain is held by a reference until
// then.
void VyrEQelOrphanMesherMemory::KeepImportedDomains()
{
  ReleaseImportedDomains();
  VyrIQelMesh* mesh = _meshPart ? _meshPart->GetMesh() : nullptr;
  // The mesh can also carry domains of other parts, so each one is compared with this part.
  for (VyrQelMeshDomain* domain = mesh ? mesh->GetFirstDomain() : nullptr; domain; domain = domain->GetNext())
    if (domain->GetMeshPart() == _meshPart)
    {
      domain->AddRef();
      _importedDomains.push_back(domain);
    }
}

void VyrEQelOrphanMesherMemory::RemoveImportedMesh()
{
  VyrIQelMesh* mesh = _meshPart ? _meshPart->GetMesh() : nullptr;
  if (!mesh || _importedDomains.empty())
    return;
  // Elements and nodes are gathered before the first deletion, because a deletion during the walk
  // would change what is being walked, and a deleted element can no longer name its nodes.
  std::vector<VyrQelElement*> old;
  std::vector<VyrQelNode*> oldNodes;
  for (VyrQelMeshDomain* domain : _importedDomains)
    for (VyrQelElement* element : domain->GetElements())
    {
      old.push_back(element);
      for (int n = 0; n < element->GetNumberOfNodes(); ++n)
        oldNodes.push_back(element->GetNode(n));
    }
  // Only when the studio gave the part a mesh of its own: a failed remesh leaves the import.
  std::vector<VyrQelElement*> all;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(_meshPart))
    all.push_back(element);
  // With 100 imported elements, a total of 100 means that nothing was added and the import stays.
  // A total of 250 means 150 new elements, and the 100 old ones go.
  if (all.size() <= old.size())
    return;
  for (VyrQelElement* element : old)
    mesh->DeleteElement(element);
  // Filled after the old elements are gone, so it holds just the nodes that the remaining elements
  // still use. Imported nodes taken over by the new mesh survive through it.
  VyrQelHashPTab used(static_cast<int>(all.size()) * 4 + 1, 64);
  for (VyrQelElement* element : VyrQelMeshPartElementIter(_meshPart))
    for (int n = 0; n < element->GetNumberOfNodes(); ++n)
      used.Insert(element->GetNode(n));
  // A node is listed once for every old element that has it, so one shared by four triangles comes
  // up four times. This table keeps it from being deleted again.
  VyrQelHashPTab deleted(static_cast<int>(oldNodes.size()) + 1, 64);
  for (VyrQelNode* node : oldNodes)
    if (!used.Locate(node) && !deleted.Locate(node))
    {
      deleted.Insert(node);
      mesh->DeleteNode(node);
    }
  ReleaseImportedDomains();
}

HRESULT VyrEQelOrphanMesherMemory::Remove()
{
  ReleaseImportedDomains();
  VyrQelMeshPartPolySurface::Release(_polySurface);
  return VyrQelExtIRulesMesher::Remove();
}

VyrIPolySurface* VyrEQelOrphanMesherMemory::GetPolySurface(VyrIQelMeshPart* part)
{
  return VyrQelMeshPartPolySurface::Find(part, _polySurface);
}

HRESULT VyrEQelOrphanMesherMemory::Check(VyrIQelMeshPart* part)
{
  return VyrQelMeshPartPolySurface::Check(part, GetPolySurface(part));
}

HRESULT VyrEQelOrphanMesherMemory::Mesh(VyrIQelMeshPart* part)
{
  if (!part)
    return E_FAIL;
  return VyrQelMeshInOneGo(*this, part);
}

// The import goes only when both the meshing and the export succeeded. The export result starts as
// a failure because ShortGlobalMesh leaves it unset on its early returns. A failed export keeps
// the imported mesh without changing the value returned.
HRESULT VyrEQelOrphanMesherMemory::GlobalMesh()
{
  HRESULT exported = E_FAIL;
  const HRESULT meshed = VyrEQelBoxMesher::ShortGlobalMesh(_meshPart, _studio, &exported);
  if (SUCCEEDED(meshed) && SUCCEEDED(exported))
    RemoveImportedMesh();
  return meshed;
}

// The rules set is built and checked before the studio is made, so that a part with unusable rules
// keeps its former studio.
HRESULT VyrEQelOrphanMesherMemory::Initialize()
{
  if (!_meshPart)
    return VYR_FAIL("no mesh part");
  const HRESULT built = BuildRulesSet(_meshPart);
  if (FAILED(built))
  {
    VyrQelError::ReportError("RuleERR_0005", "VyrQelRulesError", nullptr, 2);
    return built;
  }
  VYR_TRY(CheckRulesSet(_rulesSet));

  auto* object = new (std::nothrow) VyrObject("VyrQelStudioMeshEdit");
  if (!object)
    return E_OUTOFMEMORY;
  VyrIQelStudio* studio = nullptr;
  if (FAILED(object->QueryInterface(IID_VyrIQelStudio, reinterpret_cast<void**>(&studio))))
    studio = nullptr;
  // The studio pointer has its own reference from the query; this one belonged to the creation of
  // the object.
  object->Release();
  if (!studio)
    return VYR_FAIL("no mesh editing studio could be made");
  if (_studio)
    _studio->Release();
  _studio = studio;
  return InitializeStudio();
}

// Imports the surface into the part and cuts it into partitions. It needs the rules set and the
// studio that Initialize has put in place.
HRESULT VyrEQelOrphanMesherMemory::InitializeStudio()
{
  if (!_studio || !_rulesSet || !_meshPart)
    return E_UNEXPECTED;
  // From here the part is told of the changes on every way out.
  const VyrScopeExit update([this] { _meshPart->Update(); });
  _studio->SetRulesSet(_rulesSet);
  _studio->Initialize(_meshPart, nullptr);
  VYR_TRY(VyrQelExtIRulesMesher::InitializeStudioParameters(_rulesSet, _studio));

  VyrIPolySurface* surface = GetPolySurface(_meshPart);
  if (!surface)
    return VYR_FAIL("the mesh part has no polygon surface");
  // The surface can offer triangles, quadrangles or both, with null for the kind it lacks. Both
  // kinds are imported into the same part.
  if (VyrIPolyMesh* triangles = surface->GetMesh())
    VYR_TRY(VyrQelPolyMeshServices::ImportTriaMesh(triangles, _meshPart));
  if (VyrIPolyTriQuadMesh* quadrangles = surface->GetTriQuadMesh())
    VYR_TRY(VyrQelPolyMeshServices::ImportQuadMesh(quadrangles, _meshPart));
  // Has to stand after the imports and before any meshing: every domain the part has at this
  // moment counts as imported and may be deleted after a successful remesh.
  KeepImportedDomains();
  return BuildPartitions();
}

// Partitions come either from the feature lines found in the mesh or, with the improvement off,
// from its connected pieces and their contours. The geometric support is built first for both
// ways.
HRESULT VyrEQelOrphanMesherMemory::BuildPartitions()
{
  if (!_meshPart || !_studio)
    return E_UNEXPECTED;
  VYR_TRY(_studio->BuildGeomSupport(_meshPart));
  if (!VyrQelMeshTopo::IsImprovementOn())
    return BuildPartitionsByDomains();

  // Along the feature lines of the mesh.
  int nbNodes = 0, nbTrias = 0, nbQuads = 0;
  double* coordinates = nullptr;
  int* trias = nullptr;
  int* quads = nullptr;
  VYR_TRY(VyrQelMeshTopoServices::ImportMesh(_meshPart, nbNodes, coordinates, nbTrias, trias, nbQuads, quads));
  VyrQelMeshTopo topology;
  const HRESULT initialized = topology.Init(nbNodes, coordinates, nbTrias, trias, nbQuads, quads);
  // The arrays are freed before the result of Init is looked at, so that a failure does not leak
  // them.
  delete[] coordinates;
  delete[] trias;
  delete[] quads;
  VYR_TRY(initialized);
  VYR_TRY(topology.Run(kFeatureAngle));
  VyrQelMeshStudioPartitioning partitioning(_studio);
  return partitioning.BuildPartitions(&topology);
}

// Treats each domain by its contours. One with contours becomes a face partition bounded by an
// edge for each of them; one without any is closed and gets a seam to stand in for the boundary.
HRESULT VyrEQelOrphanMesherMemory::BuildPartitionsByDomains()
{
  if (!_meshPart || !_studio)
    return E_UNEXPECTED;
  VyrQelStudioOfMesh* work = nullptr;
  if (FAILED(VyrQelStudioOfMeshServices::GetStudioFromMP(_meshPart, work)) || !work)
    return VYR_FAIL("the mesh part has no studio of mesh");
  // The working studio is removed and released on every return below, including those inside the
  // loop.
  const VyrScopeExit removeWork([work] {
    work->Remove();
    work->Release();
  });

  VyrQelStListOfObjects elements;
  work->GetAllElements(elements);
  int domainCount = 0;
  int* domainStarts = nullptr;
  VYR_TRY(SortObjectsByDomains(work, elements, domainCount, domainStarts, 0, 0));
  // Takes over the array so that the returns inside the loop free it too.
  const std::unique_ptr<int[]> releaseStarts(domainStarts);

  HRESULT result = S_OK;
  for (int d = 0; d < domainCount; ++d)
  {
    VyrQelStListOfObjects faces;
    // The elements are sorted by domain and the starts have one entry more than there are domains.
    // Starts of 0, 4 and 10 give elements 0 to 3 to the first domain and 4 to 9 to the second.
    for (int i = domainStarts[d]; i < domainStarts[d + 1]; ++i)
      faces.Add(elements[i]);
    if (faces.GetNumberOf() < 1)
      continue;

    VyrQelStListOfObjects nodes;
    int contourCount = 0;
    int* contourStarts = nullptr;
    result = VyrQelStComputeContours(work, faces, nodes, contourCount, contourStarts, 0, 0);
    // Placed before the test of the result, so that an array handed out along with a failure is
    // freed as well.
    const std::unique_ptr<int[]> releaseContours(contourStarts);
    if (FAILED(result))
      return result;

    std::vector<VyrIQelStPartition*> boundary;
    for (int c = 0; c < contourCount; ++c)
    {
      // Two nodes or fewer enclose no area. With contour starts of 0, 2 and 8 the first contour is
      // skipped and the second, of six nodes, is used.
      if (contourStarts[c + 1] - contourStarts[c] <= 2)
        continue;
      VyrQelStListOfObjects contour;
      for (int i = contourStarts[c]; i < contourStarts[c + 1]; ++i)
        contour.Add(nodes[i]);
      // A contour of six nodes thus gives seven entries, and the edge ends where it began.
      contour.Add(nodes[contourStarts[c]]);  // closed on its first node
      VyrQelExtIStPartition1D* edge = nullptr;
      VYR_TRY(VyrQelExtIStPartition1D::BuildPartition(_studio, contour, edge, nullptr));
      boundary.push_back(edge);
    }

    if (contourCount > 0)
    {
      auto* face = new (std::nothrow) VyrQelExtIStPartition2D();
      if (!face)
        return E_OUTOFMEMORY;
      // The counter is shared with MakeSeam and raised before use, so faces with a boundary and
      // faces with a seam draw from one series of tags that starts at 1.
      face->SetTag(++gFacePartitionCounter);
      // Each contour is a single closed edge built in its own node order, so the face takes all of
      // them forwards.
      std::vector<int> orientations(boundary.size(), 1);
      face->Initialize(_studio, static_cast<unsigned>(boundary.size()), boundary.data(), orientations.data());
      face->Release();
      continue;
    }

    // A closed surface: a seam from one of its nodes, one mesh size long, cuts it open.
    double p0[3] = {0.0, 0.0, 0.0};
    // Without a node there is no place for a seam, and the domain is left without partitions while
    // the others go on.
    if (!FirstNodeOfDomain(_meshPart, work, faces, p0))
      continue;
    std::unique_ptr<VyrQelPointOnSupport> point(_studio->CreatePoint());
    if (!point)
      continue;
    // The node is located on the support and read back, so that the seam starts from the located
    // point and not from the raw node.
    point->SetCoordinates(p0);
    point->LocateOnSupport(nullptr, 0);
    point->GetCoordinates(p0);
    double direction[3] = {0.0, 0.0, 0.0};
    point->EvalDirection(direction);
    // Changing the first component turns the direction away from the normal. A normal of (0, 0, 1)
    // gives (1, 0, 1) and (0.6, 0.8, 0) gives (0, 0.8, 0), while (1, 0, 0) would give a null
    // vector and ends as (0, 1, 0) below.
    direction[0] = std::fabs(direction[0]) > kFlatComponent ? 0.0 : 1.0;
    // A normal along the first axis leaves nothing of the direction: take the second axis, which is
    // then tangent, so that the seam has a length.
    if (std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]) <
        kNoDirection)
      direction[1] = 1.0;
    // The move follows the surface, so that the far end of the seam lies on it too. The point then
    // holds that end, which is why the start was read out before.
    point->Displace(direction, _studio->GetMeshSize(), nullptr, VyrQelPointOnSupport::Geodesic);
    double p1[3] = {0.0, 0.0, 0.0};
    point->GetCoordinates(p1);
    point.reset();
    VYR_TRY(MakeSeam(_studio, p0, p1));

    // The front spec checks the components of such a face.
    VyrQelStSpecsManager* specs = _studio->GetSpecManager();
    // A studio without a specs manager or a default spec skips this step without failing.
    if (VyrIQelStSpec* spec = specs ? specs->GetDefaultSpec() : nullptr)
    {
      // The value is passed by address as a list of one entry. It is set on the studio's default
      // spec, so a single closed domain switches it on for the whole studio.
      const int on = 1;
      spec->SetLocalSpecification("FilterComponentTest", 1, &on);
    }
  }
  // Every failure has already returned from inside the loop, so this is the success of the last
  // contour search, or S_OK when there was none.
  return result;
}
