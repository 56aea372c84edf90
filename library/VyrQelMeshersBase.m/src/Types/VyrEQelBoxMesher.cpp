// The box mesher: a box given by the host meshed as six quadrangles, with the studio partitions of
// its corners, edges and faces, and the short global mesh of the meshers without topology.
#include "VyrEQelBoxMesher.h"

#include "VyrEQelStudioOfMeshEdit.h"
#include "VyrFillDictionary.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelStudio.h"
#include "VyrIQelVirtualBox.h"
#include "VyrObject.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshInOneGo.h"
#include "VyrQelPath.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"

VYR_DEFINE_EXTENSION(VyrEQelBoxMesher, VyrQelExtIRulesMesher, "VyrQelBoxMesher");
VYR_REGISTER_TIE(VyrIQelMesher, VyrEQelBoxMesher);

// Each row walks round one face by the corner numbers of ComputeBoxCorners. With a right-handed
// frame the walk turns about the outward normal: face 0 goes 0, 3, 2, 1 and looks down, face 5
// goes 4, 5, 6, 7 and looks up.
const int VyrEQelBoxMesher::FaceCorners[6][4] = {{0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5},
                                                 {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}};
// Edges 0 to 3 go round the base, 4 to 7 rise from it and 8 to 11 go round the top. The order of
// the two corners sets the direction that FaceEdgeOrientations refers to.
const int VyrEQelBoxMesher::EdgeCorners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5},
                                                  {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
// The edges stand in the order in which the corner walk of the same face meets them: face 1 walks
// 0, 1, 5, 4 and so crosses edges 0, 5, 8 and 4.
const int VyrEQelBoxMesher::FaceEdges[6][4] = {{3, 2, 1, 0},  {0, 5, 8, 4},  {1, 6, 9, 5},
                                               {2, 7, 10, 6}, {3, 4, 11, 7}, {8, 9, 10, 11}};
// The sign is 1 where the walk follows the edge from its first corner to its second, and -1 where
// it runs against it. Face 1 goes from corner 5 to 4 while edge 8 is stored as 4, 5, hence -1. A
// change in one of the four tables has to be carried into the others.
const int VyrEQelBoxMesher::FaceEdgeOrientations[6][4] = {{-1, -1, -1, -1}, {1, 1, -1, -1}, {1, 1, -1, -1},
                                                          {1, 1, -1, -1},   {1, 1, -1, -1}, {1, 1, 1, 1}};

namespace
{
constexpr const char* kClassName = "VyrEQelBoxMesher";

// The box behind the support of the part (one reference for the caller), or null.
VyrIQelVirtualBox* BoxOf(VyrIQelMeshPart* part)
{
  // The path comes with a reference that is given back below. The box has its own from the query,
  // so it outlives the path.
  VyrQelPath* path = part->GetSupport(1);
  if (!path)
    return nullptr;
  VyrIQelVirtualBox* box = nullptr;
  VyrBaseUnknown* object = path->GetLastObject();
  if (!object || FAILED(object->QueryInterface(IID_VyrIQelVirtualBox, reinterpret_cast<void**>(&box))))
    box = nullptr;
  path->Release();
  return box;
}

void Print(const char* format, double value)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, value);
}
}  // namespace

VyrEQelBoxMesher::VyrEQelBoxMesher() { VyrQelTraceServices::RegisterObject(1, this, kClassName); }

VyrEQelBoxMesher::~VyrEQelBoxMesher()
{
  VyrQelExtIRulesMesher::Remove();
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelBoxMesher::BeforeUpdating(VyrIQelMeshPart* part) { return VyrQelExtIMesher::BeforeUpdating(part); }

HRESULT VyrEQelBoxMesher::IsMeshingShapes(VyrIQelMeshPart*, unsigned char& meshingShapes)
{
  meshingShapes = 0;
  return S_OK;
}

HRESULT VyrEQelBoxMesher::IsMeshingBodies(VyrIQelMeshPart*, unsigned char& meshingBodies)
{
  meshingBodies = 0;
  return S_OK;
}

HRESULT VyrEQelBoxMesher::GetMeshedBodies(VyrIQelMeshPart*, VyrQelListOfPath*& bodies)
{
  bodies = nullptr;
  return S_OK;
}

// Passes when a box can be reached through the first support. The reference from BoxOf is dropped
// at once, since nothing is read from the box here.
HRESULT VyrEQelBoxMesher::Check(VyrIQelMeshPart* part)
{
  if (!part)
    return E_INVALIDARG;
  VyrIQelVirtualBox* box = BoxOf(part);
  if (!box)
    return VYR_FAIL("the mesh part is not a virtual box");
  box->Release();
  return S_OK;
}

HRESULT VyrEQelBoxMesher::Mesh(VyrIQelMeshPart* part)
{
  if (!part)
    return E_INVALIDARG;
  // No topology and no tessellated support: the mesh goes into the part itself.
  return VyrQelMeshInOneGo(*this, part);
}

HRESULT VyrEQelBoxMesher::Initialize()
{
  // The corners come first: InitializeStudio makes the mesh nodes from them and BuildPartitions
  // the vertex partitions.
  VYR_TRY(ComputeBoxCorners());
  return InitializeStudio();
}

HRESULT VyrEQelBoxMesher::ComputeBoxCorners()
{
  if (!_meshPart)
    return VYR_FAIL("no mesh part");
  VyrIQelVirtualBox* box = BoxOf(_meshPart);
  if (!box)
    return VYR_FAIL("the mesh part is not a virtual box");
  double origin[3] = {0.0, 0.0, 0.0};
  double u[3] = {0.0, 0.0, 0.0};
  double v[3] = {0.0, 0.0, 0.0};
  double w[3] = {0.0, 0.0, 0.0};
  // The result is held back until the box is released, so that a failing frame does not leak the
  // reference.
  const HRESULT framed = box->GetFrame(origin, u, v, w);
  box->Release();
  VYR_TRY(framed);

  // Corners 0 to 3 go round the base, 4 to 7 round the top.
  const double weights[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  // The three vectors are whole box edges, not unit directions. With origin (0, 0, 0), u (10, 0,
  // 0), v (0, 20, 0) and w (0, 0, 5), corner 3 is (0, 20, 0) and corner 6 is (10, 20, 5).
  for (int corner = 0; corner < 8; ++corner)
    for (int k = 0; k < 3; ++k)
      _corners[corner][k] =
          origin[k] + weights[corner][0] * u[k] + weights[corner][1] * v[k] + weights[corner][2] * w[k];

  if (VyrQelTraceServices::_Print)
  {
    VyrQelTraceServices::_Print->TraPrint("Box corners:\n");
    for (int corner = 0; corner < 8; ++corner)
      VyrQelTraceServices::_Print->TraPrint("   - Corner %d: %f %f %f\n", corner, _corners[corner][0],
                                            _corners[corner][1], _corners[corner][2]);
  }
  return S_OK;
}

HRESULT VyrEQelBoxMesher::InitializeStudio()
{
  if (!_meshPart)
    return E_UNEXPECTED;
  // The old set is released and the member cleared before the new one is built, so a failed build
  // cannot leave a pointer to a released set.
  if (_rulesSet)
    _rulesSet->Release();
  _rulesSet = nullptr;
  VYR_TRY(VyrQelRulesSetServicesPrivate::BuildFromTemplate("VyrQelStMeshTriaTemplate", _rulesSet));

  double size = 0.0;
  // A size of zero or less is refused in the same way as a missing parameter.
  if (FAILED(_meshPart->GetParameter("Mesh", "MeshSizeValue", size)) || size <= 0.0)
    return E_UNEXPECTED;
  VYR_TRY(VyrQelRulesSetServicesPrivate::SetSize(_rulesSet, size, 1));
  Print("Mesh size: %f\n", size);

  auto* object = new VyrObject("VyrQelStudioMeshEdit");
  VyrIQelStudio* studio = nullptr;
  if (FAILED(object->QueryInterface(IID_VyrIQelStudio, reinterpret_cast<void**>(&studio))))
    studio = nullptr;
  // The query took a reference of its own, so after this release the studio pointer alone keeps
  // the object alive. If the query failed, the object goes here.
  object->Release();
  if (!studio)
    return VYR_FAIL("no mesh editing studio could be made");
  // The old studio is given up only once the new one exists; a failure above leaves the member as
  // it was.
  if (_studio)
    _studio->Release();
  _studio = studio;

  // From here the part is told of the changes on every way out.
  const VyrScopeExit update([this] { _meshPart->Update(); });
  VYR_TRY(_studio->SetRulesSet(_rulesSet));
  VYR_TRY(_studio->Initialize(_meshPart, nullptr));
  VYR_TRY(VyrQelExtIRulesMesher::InitializeStudioParameters(_rulesSet, _studio));

  VyrIQelMesh* editor = _meshPart->GetMesh();
  if (!editor)
    return VYR_FAIL("the mesh part has no mesh");
  // One node for each corner, shared by the three faces that meet there: the six quadrangles use 8
  // nodes, not 24, and are joined along the box edges.
  VyrQelNode* nodes[8] = {};
  for (int corner = 0; corner < 8; ++corner)
    VYR_TRY(editor->CreateNode(_meshPart, _corners[corner], nodes[corner]));
  VyrQelMeshDomain* domain = nullptr;
  if (FAILED(editor->CreateDomain(_meshPart, domain)) || !domain)
    return VYR_FAIL("the mesh could not make a domain");
  // A failure ends the loop but is returned only after the domain has been released.
  HRESULT created = S_OK;
  VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4");
  for (int face = 0; face < 6 && SUCCEEDED(created); ++face)
  {
    VyrQelNode* faceNodes[4] = {nodes[FaceCorners[face][0]], nodes[FaceCorners[face][1]],
                                nodes[FaceCorners[face][2]], nodes[FaceCorners[face][3]]};
    VyrQelElement* element = nullptr;
    created = editor->CreateElement(domain, quadrangle, 4, faceNodes, element);
  }
  domain->Release();
  VYR_TRY(created);

  // BuildGeomSupport is called on the implementation class, so the interface pointer is not
  // enough. The cast gives null for a studio of another kind.
  auto* meshEdit = dynamic_cast<VyrEQelStudioOfMeshEdit*>(_studio->GetImpl(0));
  if (!meshEdit)
    return VYR_FAIL("the studio is not a mesh editing studio");
  // The quadrangles are already in the part's mesh when the support is built from the part, and
  // the partitions come after both.
  VYR_TRY(meshEdit->BuildGeomSupport(_meshPart));
  return BuildPartitions();
}

HRESULT VyrEQelBoxMesher::BuildPartitions()
{
  // Works from the bottom up, since each partition is initialized with pointers to its fathers of
  // the level below: two vertices for an edge, four edges for a face.
  if (!_meshPart || !_studio)
    return E_UNEXPECTED;
  // These pointers are borrowed. Each partition's own reference is given up right after
  // Initialize, so the entries hold only as long as the studio keeps the partitions.
  VyrIQelStPartition* vertices[8] = {};
  for (int corner = 0; corner < 8; ++corner)
  {
    auto* vertex = new VyrQelExtIStPartition0D();
    vertex->SetGeometry(_corners[corner], nullptr);
    vertex->Initialize(_studio, 0, nullptr, nullptr);
    vertex->Release();  // the studio keeps it
    vertices[corner] = vertex;
  }
  VyrIQelStPartition* edges[12] = {};
  for (int e = 0; e < 12; ++e)
  {
    // Two points in a row, the first at 0 to 2 and the second at 3 to 5, which make the straight
    // two-point curve of the edge.
    double ends[6] = {};
    vertices[EdgeCorners[e][0]]->EstimateCenter(ends);
    vertices[EdgeCorners[e][1]]->EstimateCenter(ends + 3);
    auto* curve = new VyrQelTessCurve(2, ends, 1, nullptr);
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetGeometry(curve);
    curve->Release();
    VyrIQelStPartition* fathers[2] = {vertices[EdgeCorners[e][0]], vertices[EdgeCorners[e][1]]};
    // The start vertex gets 1 and the end vertex -1, in the corner order of EdgeCorners.
    int orientations[2] = {1, -1};
    edge->Initialize(_studio, 2, fathers, orientations);
    edge->Release();
    edges[e] = edge;
  }
  for (int face = 0; face < 6; ++face)
  {
    auto* partition = new VyrQelExtIStPartition2D();
    // The tags run from 1 to 6, one above the row of the face in the tables.
    partition->SetTag(static_cast<unsigned>(face + 1));
    VyrIQelStPartition* fathers[4] = {edges[FaceEdges[face][0]], edges[FaceEdges[face][1]],
                                      edges[FaceEdges[face][2]], edges[FaceEdges[face][3]]};
    int orientations[4] = {FaceEdgeOrientations[face][0], FaceEdgeOrientations[face][1],
                           FaceEdgeOrientations[face][2], FaceEdgeOrientations[face][3]};
    partition->Initialize(_studio, 4, fathers, orientations);
    partition->Release();
  }
  return S_OK;
}

HRESULT VyrEQelBoxMesher::GlobalMesh() { return ShortGlobalMesh(_meshPart, _studio); }

// Runs the rules, meshes the specifications, optimizes and exports, in that order. It needs
// nothing of the box, and the orphan mesher calls it with its own part and studio.
HRESULT VyrEQelBoxMesher::ShortGlobalMesh(VyrIQelMeshPart* part, VyrIQelStudio* studio, HRESULT* exported)
{
  if (!part || !studio)
    return E_UNEXPECTED;
  VyrQelStSpecsManager* specs = studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio has no specs manager");
  VYR_TRY(specs->ExecuteRules(VyrQelRulePhaseBeforeMesh));
  VYR_TRY(specs->RegisterStandbySpec(nullptr, 0));
  VYR_TRY(specs->MeshSpecifications());
  // Only an abort ends the run here; any other result of UpdateMesh lets the optimization go on.
  if (specs->UpdateMesh(part, 0) == E_ABORT)
    return E_ABORT;
  const HRESULT optimized = studio->Optimize(0, part, 1);
  VYR_TRY(optimized);
  // The result of the export is not part of the return value and reaches the caller through the
  // last argument alone. The early returns above do not write that argument, so a caller that
  // reads it has to set it beforehand.
  const HRESULT exportedMesh = studio->Export(1);
  if (exported)
    *exported = exportedMesh;
  return optimized;
}
