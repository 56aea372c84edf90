// The instant-mesh spec: its registration, its entry, the two roads to the remesher, the input it
// hands over and the write-back of the remesher's result.
#include "VyrEQelStInstantMeshSpec.h"

#include "VyrBody.h"
#include "VyrFillDictionary.h"
#include "VyrIQelBoundaryMesh.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrPolyMeshImpl.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelIMMesher.h"
#include "VyrQelIMMesherPure.h"
#include "VyrQelOutsideSpecServices.h"
#include "VyrQelPathServices.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStTessMesher.h"
#include "VyrQelStudioBoundaryMesh.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <memory>
#include <unordered_map>
#include <vector>

// Remeshes a partition of dimension 2 through an external remesher, and hands dimensions 0 and 1
// to the tessellation mesher. UpdateMesh picks one of two face roads. Both open with StartFace,
// copy out the triangles that are not kept, cut the partition down to the kept faces, run the
// remesher, write its result back and end in FinishFace. The list _keptFaces links these steps: it
// is passed to the boundary preparation and then decides which faces are sent, which stay and
// which count as core when the boundary is joined. The copy has to come before the cut, since it
// reads the live faces.
VYR_DEFINE_EXTENSION(VyrEQelStInstantMeshSpec, VyrQelExtIStSpec, "VyrQelStInstantMeshSpecObj");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStInstantMeshSpec);

namespace
{
constexpr const char* kMethod = "InstantMesh";
constexpr double kCreaseAngle = 30.0;

// Does nothing while no trace object is set, so callers need no test of their own. The tag is the
// sole argument passed on, so a format may hold one integer conversion and no more.
void Print(const char* format, unsigned int tag)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, tag);
}

// The switch is a function-local static, built at the first call and shared by all instances of
// the spec.
const VyrSwitch& BufferLayersSwitch()
{
  static const VyrSwitch layers("VyrQelBufferLayers");
  return layers;
}

// The faces of the partition that are not kept, and their corner nodes numbered in the order the
// faces first meet them (from `base`); false when a face is not a triangle.
bool CollectTriangles(VyrIQelStPartition* partition, const VyrQelStListOfObjects& kept,
                      std::vector<VyrQelStNode*>& nodes, std::vector<std::array<int, 3>>& triangles, int base)
{
  VyrQelStListOfObjects faces(10);
  partition->GetComposition(VyrQelStTypeFace, faces);
  // Keyed by node pointer, so a corner shared by several faces gets one number. With base 0, the
  // faces (A,B,C) and (B,D,C) give the nodes A,B,C,D and the triangles {0,1,2} and {1,3,2}; with
  // base 1 each number is one higher.
  std::unordered_map<const VyrQelStNode*, int> numbers;
  for (int i = 0; i < faces.GetNumberOf(); ++i)
  {
    VyrQelStObject* face = faces[i];
    if (!face || kept.IsIn(face))
      continue;
    VyrQelStListOfObjects corners(4);
    face->GetComposition(corners);
    // The nodes and triangles gathered so far stay in the output vectors on this exit. Both
    // callers drop them and return 1.
    if (corners.GetNumberOf() != 3)
      return false;
    std::array<int, 3> triangle{};
    for (int k = 0; k < 3; ++k)
    {
      auto* node = static_cast<VyrQelStNode*>(corners[k]);
      // The size is read before the node is appended, so a new node's number is its position in
      // `nodes` plus `base`. For a node already in the map, emplace changes nothing and `it` gives
      // the earlier number.
      auto [it, isNew] = numbers.emplace(node, static_cast<int>(nodes.size()) + base);
      if (isNew)
        nodes.push_back(node);
      triangle[static_cast<std::size_t>(k)] = it->second;
    }
    triangles.push_back(triangle);
  }
  return true;
}
}  // namespace

VyrEQelStInstantMeshSpec::VyrEQelStInstantMeshSpec()
{
  // The same string goes to PrepareBoundaryMesh as the method name on both face roads.
  SetMeshMethod(VyrString(kMethod));
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStInstantMeshSpec");
}

VyrEQelStInstantMeshSpec::~VyrEQelStInstantMeshSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStInstantMeshSpec");
}

// Returns S_OK when the partition was meshed and S_FALSE when it was deliberately left alone. The
// helpers it calls return 0 for success, so their results are turned into an HRESULT at the end.
HRESULT VyrEQelStInstantMeshSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  if (!partition)
    return E_INVALIDARG;
  // Tested before anything is read from or changed in the partition, so this exit leaves it as it
  // was.
  if (VyrQelOutsideSpecServices::CountValues(this, "FilterComponentTest") > 0)
    return S_FALSE;
  // With the switch off, _bufferLayers keeps the value it had. RemoveNLayers reads it much later,
  // when the new core is joined to the boundary.
  if (BufferLayersSwitch().IsOn())
    _bufferLayers = BufferLayersSwitch().IntValue();
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition has no studio");

  // A face is remeshed whatever its state; a vertex, an edge or anything else that is complete
  // already is left as it is.
  const int dimension = partition->GetDimension();
  if (dimension != 2 && partition->GetMeshState() == VyrQelStMeshMeshed)
    return S_FALSE;

  int result = 1;
  switch (dimension)
  {
  case 2:
  {
    VyrQelStSpecsManager* manager = studio->GetSpecManager();
    VyrIQelStSpec* defaultSpec = manager ? manager->GetDefaultSpec() : nullptr;
    if (!defaultSpec)
      return VYR_FAIL("the studio has no default specification");
    int forceOld = 0;
    // A value that cannot be read counts as 0, so the pure road is taken unless something asks for
    // the other one.
    if (!VyrQelOutsideSpecServices::ReadInt(defaultSpec, "VyrQelKWBForceOldInstantMesh", forceOld))
      forceOld = 0;
    // Either the switch or a non-zero value on the default specification selects MeshWithIMMesher.
    // That road has a switch of its own and returns 1 while it is off; there is no fallback to the
    // pure road, so UpdateMesh then returns E_FAIL.
    static const VyrSwitch noMesh2Quad("VyrQelNoSmgMesh2Quad");
    result = noMesh2Quad.IsOn() || forceOld != 0 ? MeshWithIMMesher(partition) : MeshWithIMMesherPure(partition);
    break;
  }
  case 0:
    result = VyrQelStTessMesher::MeshVertexPartition(partition, 1);
    break;
  case 1:
  {
    double size = 0.0;
    if (!VyrQelOutsideSpecServices::ReadDouble(this, "MeshSize", size))
      return VYR_FAIL("the specification has no mesh size");
    result = VyrQelStTessMesher::MeshEdgePartition(partition, size, 1);
    break;
  }
  default:
    return VYR_FAIL("the partition is not a vertex, an edge or a face");
  }
  // Any non-zero result becomes E_FAIL, including the E_OUTOFMEMORY that MeshWithIMMesherPure can
  // return through its int.
  return result == 0 ? S_OK : E_FAIL;
}

// The opening shared by both face roads; 0 means success. The partition must not be null, which
// UpdateMesh has checked. `pure` matters only for the simplex flag, which the array road never
// sets.
int VyrEQelStInstantMeshSpec::StartFace(VyrIQelStPartition* partition, bool pure)
{
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return 1;
  studio->ActivateSupport(partition);
  partition->ResetAttributes();
  partition->SetTopoOptimizable(1, 0);
  partition->SetSmoothable(1, 0);
  if (pure && studio->IsSimplexOnly())
    partition->SetSimplexOnly(1);
  double size = 0.0;
  if (!VyrQelOutsideSpecServices::ReadDouble(this, "MeshSize", size))
    return 1;
  // The boundary edges are meshed here, ahead of the PrepareBoundaryMesh call that both roads make
  // next. Any non-zero result is reduced to 1.
  return VyrQelStTessMesher::MeshBoundaryEdges(partition, size) != 0 ? 1 : 0;
}

// The road through plain arrays. This method owns four raw arrays: two inputs filled by
// CreateInputArrays and two results filled by Execute. Each exit after they may have been
// allocated has to free them.
int VyrEQelStInstantMeshSpec::MeshWithIMMesher(VyrIQelStPartition* partition)
{
  static const VyrSwitch allowOld("VyrQelStAddOldInstantMesher");
  if (!allowOld.IsOn())
    return 1;
  if (StartFace(partition, false) != 0)
    return 1;
  const unsigned int tag = partition->GetTag();
  auto mesher = std::make_unique<VyrQelIMMesher>();
  double size = 0.0;
  if (VyrQelOutsideSpecServices::ReadDouble(this, "MeshSize", size))
  {
    mesher->SetMeshSize(size);
    mesher->SetIMConfiguration(VyrQelIMFast);
    mesher->SetExtrinsic(0);
  }
  VyrHandle<VyrQelStudioBoundaryMesh> boundary;
  boundary.Attach(new VyrQelStudioBoundaryMesh());

  int nbVertices = 0, nbTriangles = 0;
  float* vertices = nullptr;
  int* triangles = nullptr;
  // Gathers the steps that can fail before the remesher runs, so that one place below handles the
  // clean-up and the message. It captures by reference and so fills the counts and array pointers
  // of the enclosing method.
  const auto support = [&]() {
    VyrIQelStudio* studio = partition->GetStudio();
    if (!studio || !studio->GetSpecManager())
      return 1;
    partition->ResetAttributes();
    // Read before the boundary is prepared, so it tells PrepareBoundaryMesh the state in which the
    // partition arrived at that step.
    const int meshed = partition->GetMeshState() == VyrQelStMeshMeshed ? 1 : 0;
    double meshSize = 0.0;
    if (!VyrQelOutsideSpecServices::ReadDouble(this, "MeshSize", meshSize))
      return 1;
    VyrQelStudioBoundaryMesh* local = boundary.Get();
    VyrQelStTessMesher::PrepareBoundaryMesh(partition, local, meshSize, _keptFaces, meshed, kMethod, 0);
    // Must stay between the two calls around it: it needs the kept faces to know what to leave
    // out, and it reads the other faces before KeepOnlyFaces is applied to the partition.
    if (CreateInputArrays(partition, nbVertices, nbTriangles, vertices, triangles) != 0)
      return 1;
    return VyrQelStTessMesher::KeepOnlyFaces(partition, _keptFaces) != 0 ? 1 : 0;
  };
  if (support() != 0)
  {
    // Valid wherever the lambda stopped: the pointers are null until the arrays are allocated, and
    // deleting null does nothing. If KeepOnlyFaces was the step that failed, both arrays exist and
    // are freed here.
    delete[] vertices;
    delete[] triangles;
    Print("InstantMesh Spec - CreateAndSetSupport Tag: %d \n", tag);
    return 1;
  }

  int outVertices = 0, outFaces = 0;
  float* resultVertices = nullptr;
  int* resultFaces = nullptr;
  const HRESULT executed = mesher->Execute(nbVertices, nbTriangles, vertices, triangles, nullptr, outVertices, outFaces,
                                           resultVertices, resultFaces);
  delete[] vertices;
  delete[] triangles;
  // The result arrays outlive the mesher: they are read after this reset and freed with delete[]
  // by this method.
  mesher.reset();
  if (FAILED(executed))
  {
    delete[] resultVertices;
    delete[] resultFaces;
    Print("InstantMesh Spec - IMMesh Tag: %d \n", tag);
    return 1;
  }
  const int written = WriteIMmeshInThePartition(partition, outVertices, outFaces, resultVertices, resultFaces);
  delete[] resultVertices;
  delete[] resultFaces;
  // Called even when the write failed, because FinishFace is what reports that failure.
  if (FinishFace(partition, written, boundary) != 0)
    return 1;
  VyrIQelStudio* studio = partition->GetStudio();
  // With the statistics trace on, the result of the printing becomes the result of the method, so
  // a non-zero value there fails the face.
  if (VyrQelOutsideSpecServices::IsStatisticsTraceOn(studio))
    return VyrQelOutsideSpecServices::PrintStatistics(studio, partition, "\nMesher : InstantMesh\n");
  return 0;
}

// The road through a polygon mesh and an operator object. The remesher also gets the body under
// the face, and the studio's simplex setting decides which of the operator's two results is
// written back.
int VyrEQelStInstantMeshSpec::MeshWithIMMesherPure(VyrIQelStPartition* partition)
{
  if (StartFace(partition, true) != 0)
    return 1;
  const unsigned int tag = partition->GetTag();
  VyrHandle<VyrQelStudioBoundaryMesh> boundary;
  boundary.Attach(new VyrQelStudioBoundaryMesh());
  std::unique_ptr<VyrPolyMeshImpl> poly = VyrPolyMeshImpl::New();
  if (!poly)
    return E_OUTOFMEMORY;

  const auto support = [&]() {
    VyrIQelStudio* studio = partition->GetStudio();
    if (!studio)
      return 1;
    // A simplex-only partition is not reset a second time, so the attributes set by StartFace, the
    // simplex flag among them, are left alone here.
    if (!studio->IsSimplexOnly())
      partition->ResetAttributes();
    if (!studio->GetSpecManager())
      return 1;
    const int meshed = partition->GetMeshState() == VyrQelStMeshMeshed ? 1 : 0;
    double meshSize = 0.0;
    if (!VyrQelOutsideSpecServices::ReadDouble(this, "MeshSize", meshSize))
      return 1;
    VyrQelStudioBoundaryMesh* local = boundary.Get();
    VyrQelStTessMesher::PrepareBoundaryMesh(partition, local, meshSize, _keptFaces, meshed, kMethod, 0);
    if (CreateInputPolyMesh(partition, poly.get()) != 0)
      return 1;
    return VyrQelStTessMesher::KeepOnlyFaces(partition, _keptFaces) != 0 ? 1 : 0;
  };
  if (support() != 0)
  {
    Print("InstantMesh Spec - CreateAndSetSupport Tag: %d \n", tag);
    return 1;
  }

  // Walks from the studio down to the body that carries the face. Each link is tested before the
  // next one is followed, and a gap anywhere ends in the same return of 1, without a trace line.
  VyrIQelStudio* studio = partition->GetStudio();
  VyrQelTessSupport* geometry = studio ? studio->GetGeomSupport() : nullptr;
  VyrQelSupportDefinition* definition = geometry ? geometry->GetSupportDefinition() : nullptr;
  VyrQelPath* path = definition ? definition->GetSupport() : nullptr;
  VyrBody* body = nullptr;
  if (!path || FAILED(VyrQelPathServices::GetBody(path, body)) || !body)
    return 1;

  VyrQelIMMesherPure mesher;
  mesher.SetSupport(body);
  // The cast selects the overload that takes a polygon mesh; the call above it passes the body.
  mesher.SetSupport(static_cast<VyrIPolyMesh*>(poly.get()));
  double size = 0.0;
  if (VyrQelOutsideSpecServices::ReadDouble(this, "MeshSize", size))
  {
    mesher.SetMeshSize(size);
    mesher.SetExtrinsic(1);
    mesher.SetDominant(1);
    mesher.SetAlignToBoundaries(1);
    mesher.SetSmoothIter(0);
    mesher.SetLevelOfReconstruction(1);
    mesher.SetCreaseAngle(kCreaseAngle);
    mesher.SetRemesh(0);
  }
  // The studio cannot be null here, since `path` was reached through it and has been tested. This
  // flag must agree with the branch below: it sets the configuration and also chooses between the
  // triangle and the subdivision result.
  const bool simplexOnly = studio->IsSimplexOnly() != 0;
  if (simplexOnly)
    mesher.SetConfiguration(0);

  VyrIPvqSmgMesh2Quad* op = nullptr;
  const HRESULT executed = mesher.Execute(op);
  poly.reset();
  if (FAILED(executed))
  {
    // The operator may have been set even though Execute failed, so its reference is dropped on
    // this exit too.
    if (op)
      op->Release();
    Print("InstantMesh Spec - IMMesh Tag: %d \n", tag);
    return 1;
  }
  int written = 1;
  if (simplexOnly)
  {
    // The shared pointer holds the triangle result while it is written; the writer only borrows
    // the raw pointer.
    std::shared_ptr<VyrIPolyMesh> result = op->GetPolyMesh();
    written = WritePolyMeshInThePartition(partition, result.get());
  }
  else
  {
    VyrSobMeshBase* result = op->GetSubdivisionMesh();
    written = WriteSobMeshInThePartition(partition, result);
    // The subdivision mesh carries a reference of its own, released apart from the operator's. The
    // operator itself is kept until the write is over.
    if (result)
      result->Release();
  }
  op->Release();
  return FinishFace(partition, written, boundary);
}

// The common end of both roads. `written` is the writer's result, 0 for success. The handle comes
// by reference, so emptying it here also empties the caller's.
int VyrEQelStInstantMeshSpec::FinishFace(VyrIQelStPartition* partition, int written,
                                          VyrHandle<VyrQelStudioBoundaryMesh>& boundary)
{
  const unsigned int tag = partition->GetTag();
  if (written != 0)
  {
    Print("InstantMesh Spec - WriteIMmeshInThePartition Tag: %d \n", tag);
    return 1;
  }
  const int connected = ConnectMeshWithBoundary(partition, boundary.Get());
  boundary = VyrHandle<VyrQelStudioBoundaryMesh>();
  if (connected != 0)
  {
    Print("InstantMesh Spec - ConnectMeshWithBoundary Tag: %d \n", tag);
    return 1;
  }
  // The last word on success. WriteIMmeshInThePartition can return 0 with faces left out, and it
  // is this test that turns such a gap into a failure.
  if (partition->GetMeshState() != VyrQelStMeshMeshed)
  {
    Print("InstantMesh Spec - Wrong meshstate Domain %d\n", tag);
    return 1;
  }
  return 0;
}

// Fills two flat arrays, with three floats to a vertex and three numbers to a triangle, counted
// from 0. The caller owns them and frees them with delete[]. The outputs are cleared first, so an
// early return leaves null pointers.
int VyrEQelStInstantMeshSpec::CreateInputArrays(VyrIQelStPartition* partition, int& nbVertices, int& nbTriangles,
                                                float*& vertices, int*& triangles)
{
  nbVertices = nbTriangles = 0;
  vertices = nullptr;
  triangles = nullptr;
  if (!partition || partition->GetNumberOf(VyrQelStTypeFace) == 0)
    return 1;
  std::vector<VyrQelStNode*> nodes;
  std::vector<std::array<int, 3>> faces;
  if (!CollectTriangles(partition, _keptFaces, nodes, faces, 0))
    return 1;
  nbVertices = static_cast<int>(nodes.size());
  nbTriangles = static_cast<int>(faces.size());
  // For 4 nodes and 2 triangles this makes 12 floats and 6 integers, and the second coordinate of
  // node 2 lies at 3 * 2 + 1 = 7. When every face is kept, both counts are 0, the arrays have no
  // elements and the method still returns 0.
  vertices = new float[3 * nodes.size()];
  triangles = new int[3 * faces.size()];
  for (std::size_t v = 0; v < nodes.size(); ++v)
    for (int k = 0; k < 3; ++k)
      vertices[3 * v + static_cast<std::size_t>(k)] = static_cast<float>(nodes[v]->GetCoordinates()[k]);
  for (std::size_t t = 0; t < faces.size(); ++t)
    for (int k = 0; k < 3; ++k)
      triangles[3 * t + static_cast<std::size_t>(k)] = faces[t][static_cast<std::size_t>(k)];
  return 0;
}

int VyrEQelStInstantMeshSpec::CreateInputPolyMesh(VyrIQelStPartition* partition, VyrPolyMeshImpl* mesh)
{
  if (!partition || !mesh)
    return 1;
  std::vector<VyrQelStNode*> nodes;
  std::vector<std::array<int, 3>> faces;
  // Base 1, because the polygon mesh numbers its vertices from 1 in the order they are added. The
  // loop below must therefore add them in the order of `nodes`, and all of them before the first
  // triangle.
  if (!CollectTriangles(partition, _keptFaces, nodes, faces, 1))
    return 1;
  for (VyrQelStNode* node : nodes)
  {
    // Through single precision, as the remesher's other road sees them.
    double xyz[3];
    // The round trip drops the digits a float cannot hold: 0.1 goes in as about 0.1000000015.
    for (int k = 0; k < 3; ++k)
      xyz[k] = static_cast<double>(static_cast<float>(node->GetCoordinates()[k]));
    mesh->AddVertex(xyz);
  }
  for (const auto& t : faces)
    mesh->AddTriangle(t[0], t[1], t[2]);
  return 0;
}
