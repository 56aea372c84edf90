// The surface-mesh kit spec: its registration, the meshing of each partition dimension, the kit's
// input mesh and the write-back of the kit's mesh.
#include "VyrEQelStPlanyxSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelBoundaryMesh.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelOutsideSpecServices.h"
#include "VyrQelPlanyxMesher.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStTessMesher.h"
#include "VyrQelStudioBoundaryMesh.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cstdio>
#include <unordered_map>

// Meshes a face partition by sending its triangulation to a surface-mesh kit and rebuilding the
// partition from the kit's output; dimensions 0 and 1 go to the tessellation mesher. MeshFace sets
// the kit's parameters, builds the input, runs the kit and writes the result, in that order. The
// two directions meet in _vertexNodes: the input step tags each boundary vertex with its own
// number and stores its node there, and the write step uses the returned tag to find that node
// again. UpdateMesh clears what the previous call left behind before it starts.
VYR_DEFINE_EXTENSION(VyrEQelStPlanyxSpec, VyrQelExtIStSpec, "VyrQelStPlanyxSpecObj");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStPlanyxSpec);

namespace
{
constexpr const char* kMethod = "Planyx";

void Print(const char* format, unsigned int tag)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, tag);
}

// Writes to standard output whether or not a trace is active, unlike Print.
void Say(const char* code) { std::printf("%s", code); }
}  // namespace

VyrEQelStPlanyxSpec::VyrEQelStPlanyxSpec()
{
  SetMeshMethod(VyrString(kMethod));
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStPlanyxSpec");
}

VyrEQelStPlanyxSpec::~VyrEQelStPlanyxSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStPlanyxSpec");
  // The mesher goes first, because it was given _input, which DeleteInputMesh destroys below.
  _mesher.reset();
  _partition = nullptr;
  _vertexNodes.clear();
  DeleteInputMesh();
}

// The mesh is deleted before the context it was created in. Null members are skipped and both end
// as null, so the method may be called repeatedly or after an input that was only half built.
void VyrEQelStPlanyxSpec::DeleteInputMesh()
{
  if (_input)
    vantric_mesh_delete(_input);
  if (_context)
    vantric_context_delete(_context);
  _input = nullptr;
  _context = nullptr;
}

// Unlike the helpers below, which return 0 for success, this returns an HRESULT: S_FALSE when the
// filter value holds the specification back, and S_OK only once the partition has been meshed.
HRESULT VyrEQelStPlanyxSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  if (!partition)
  {
    Say("Error 0a\n");
    return E_INVALIDARG;
  }
  _partition = partition;
  _vertexNodes.clear();
  // CreateInputMesh overwrites both handles without looking at them, so the previous ones have to
  // be deleted before a new face is started.
  DeleteInputMesh();
  if (VyrQelOutsideSpecServices::CountValues(this, "FilterComponentTest") >= 1)
  {
    Say("Error 0b\n");
    return S_FALSE;
  }
  if (!partition->GetStudio())
  {
    Say("Error 0c\n");
    return VYR_FAIL("the partition to mesh lies in no studio");
  }
  switch (partition->GetDimension())
  {
  case 0:
    if (VyrQelStTessMesher::MeshVertexPartition(partition, 1) != 0)
    {
      Say("Error 1\n");
      return VYR_FAIL("the vertex partition cannot be meshed");
    }
    break;
  case 1:
  {
    double size = 0.0;
    if (!VyrQelOutsideSpecServices::ReadDouble(this, "MeshSize", size))
      return VYR_FAIL("the specification has no mesh size");
    if (VyrQelStTessMesher::MeshEdgePartition(partition, size, 1) != 0)
    {
      Say("Error 2\n");
      return VYR_FAIL("the edge partition cannot be meshed");
    }
    break;
  }
  case 2:
  {
    const int meshed = MeshFace(partition);
    // Done before the result is looked at, so it happens after a failure too. The next face starts
    // with a new mesher and inherits none of this one's parameters. _output came from the mesher,
    // so it is cleared with it, while _input and _context stay until the next call or the
    // destructor.
    _mesher.reset();
    _output = nullptr;
    if (meshed != 0)
    {
      Say("Error 3\n");
      return VYR_FAIL("the kit failed to mesh the face partition");
    }
    break;
  }
  default:
    Say("Error 4\n");
    return VYR_FAIL("the partition has a dimension the kit does not mesh");
  }
  return S_OK;
}

// Runs the whole face and returns 0 only if the partition is meshed at the end. Each step needs
// the one before it, so any failure leaves at once and the partition stays in the state that step
// gave it.
int VyrEQelStPlanyxSpec::MeshFace(VyrIQelStPartition* partition)
{
  _partition = partition;
  VyrIQelStudio* studio = partition ? partition->GetStudio() : nullptr;
  if (!studio)
    return 1;
  studio->ActivateSupport(partition);
  partition->ResetAttributes();
  partition->SetSmoothable(1, 0);
  partition->SetTopoOptimizable(1, 0);
  if (studio->IsSimplexOnly())
    partition->SetSimplexOnly(1);

  double size = 0.0;
  if (!VyrQelOutsideSpecServices::ReadDouble(this, "MeshSize", size))
    return 1;
  // The edges around the face must have their nodes before CreateAndSetSupport prepares the
  // boundary mesh, whose contours become required edges of the input.
  if (VyrQelStTessMesher::MeshBoundaryEdges(partition, size) != 0)
    return 1;
  if (!_mesher)
    _mesher = std::make_unique<VyrQelPlanyxMesher>();

  // GetStudio() here asks the specification, not the partition. If it gives none, the block is
  // skipped and the kit runs without these parameters.
  if (GetStudio() && VyrQelOutsideSpecServices::ReadDouble(this, "MeshSize", size))
  {
    _mesher->SetParameter("MeshSize", size);
    int check = 0;
    // Passed on only when the value can be read and is not 0; otherwise the parameter is not set
    // at all.
    if (VyrQelOutsideSpecServices::ReadInt(this, "CheckIntersections", check) && check != 0)
      _mesher->SetParameter("CheckIntersections", 1);
    if (studio->IsSimplexOnly())
    {
      _mesher->SetParameter("element_generation", "triangle");
      double sag = 0.0;
      // Applies to the triangle setting alone. The sag is set when a size map exists, its value
      // can be read and it is positive; a sag of 0.0 leaves the parameter unset.
      if (VyrIQelSizeMap* sizeMap = studio->GetSizeMap(); sizeMap && SUCCEEDED(sizeMap->GetAbsoluteSag(sag)) && sag > 0.0)
        _mesher->SetParameter("Sag", sag);
    }
    else
    {
      _mesher->SetParameter("element_generation", "quad_dominant");
      _mesher->SetParameter("optimise_meshflow", 1);
    }
  }

  VyrHandle<VyrQelStudioBoundaryMesh> boundary;
  boundary.Attach(new VyrQelStudioBoundaryMesh());
  const unsigned int tag = partition->GetTag();
  // The order of the two operands matters: _input is created inside CreateAndSetSupport, and the
  // short circuit keeps SetInputMesh from running when that step failed.
  if (CreateAndSetSupport(boundary.Get()) != 0 || FAILED(_mesher->SetInputMesh(_input)))
  {
    Print("VX-Planyx Spec - CreateAndSetSupport Tag: %d \n", tag);
    return 1;
  }
  if (FAILED(_mesher->Compute()))
  {
    Print("VX-Planyx Spec - PlanyxMesh Tag: %d \n", tag);
    return 1;
  }
  if (WritePlanyxMeshInThePartition() != 0)
  {
    Print("VX-Planyx Spec - WritePlanyxmeshInThePartition Tag: %d \n", tag);
    return 1;
  }
  boundary = VyrHandle<VyrQelStudioBoundaryMesh>();
  VyrQelStTessMesher::KeepMainDomain(partition);

  // Elements that could not be created are only reported by the write step, which still returns 0.
  // This test is what turns a gap into a failure.
  if (partition->GetMeshState() != VyrQelStMeshMeshed)
  {
    Print("PlanYx Spec : Wrong meshstate Domain %d\n", tag);
    return 1;
  }
  // PrintStatistics runs only with the trace on, and a non-zero result from it fails the face
  // although its mesh is complete.
  if (VyrQelOutsideSpecServices::IsStatisticsTraceOn(studio) &&
      VyrQelOutsideSpecServices::PrintStatistics(studio, partition, "\nMesher : PlanYx\n") != 0)
    return 1;
  return 0;
}

// Prepares the boundary, copies the triangles into the kit's input and only then applies
// KeepOnlyFaces, because the copy reads the faces that are not kept.
int VyrEQelStPlanyxSpec::CreateAndSetSupport(VyrQelStudioBoundaryMesh* boundary)
{
  VyrIQelStudio* studio = _partition ? _partition->GetStudio() : nullptr;
  if (!_partition || !boundary || !studio || !studio->GetSpecManager())
    return 1;
  _partition->ResetAttributes();
  // Set again after the reset, so the partition has the flag whatever the reset does to it.
  if (studio->IsSimplexOnly())
    _partition->SetSimplexOnly(1);
  // Taken before the boundary is prepared, so it describes the partition as it came to this step.
  const bool complete = _partition->GetMeshState() == VyrQelStMeshMeshed;

  double size = 0.0;
  if (!VyrQelOutsideSpecServices::ReadDouble(this, "MeshSize", size))
    return 1;
  int refinement = 0;
  // Without a readable value, no refinement of the boundary is requested.
  if (!VyrQelOutsideSpecServices::ReadInt(this, "AllowBoundaryRefinement", refinement))
    refinement = 0;
  // Its result is not looked at: the kept faces and the boundary tell what was made.
  VyrQelStTessMesher::PrepareBoundaryMesh(_partition, boundary, size, _keptFaces, complete ? 1 : 0, kMethod,
                                          refinement);
  if (CreateInputMesh(boundary) != 0)
    return 1;
  return VyrQelStTessMesher::KeepOnlyFaces(_partition, _keptFaces);
}

// Builds the input in a fixed order: vertices, tagged boundary vertices with their required edges,
// then triangles. All numbers count from 1. On failure the half-built mesh stays in the members
// and DeleteInputMesh disposes of it later.
int VyrEQelStPlanyxSpec::CreateInputMesh(VyrQelStudioBoundaryMesh* boundary)
{
  _context = vantric_context_new();
  _input = _context ? vantric_mesh_new_in_memory(_context) : nullptr;
  VyrIQelStudio* studio = _partition ? _partition->GetStudio() : nullptr;
  if (!_context || !_input || !studio || !studio->GetGeomSupport())
    return 1;

  // The triangles to send: the partition's faces that are not kept.
  VyrQelStListOfObjects faces(10);
  _partition->GetComposition(VyrQelStTypeFace, faces);
  VyrQelStListOfObjects sent(10);
  std::unordered_map<const VyrQelStNode*, int> index;  // numbers from 1, in order of first sight
  std::vector<VyrQelStNode*> nodes;
  std::vector<std::array<int, 3>> triangles;
  for (int i = 0; i < faces.GetNumberOf(); ++i)
  {
    VyrQelStObject* face = faces[i];
    if (!face || _keptFaces.IsIn(face))
      continue;
    VyrQelStListOfObjects corners(4);
    face->GetComposition(corners);
    // Only triangles can be sent, so one face of another shape fails the whole input.
    if (corners.GetNumberOf() != 3)
      return 1;
    std::array<int, 3> triangle{};
    for (int k = 0; k < 3; ++k)
    {
      auto* node = static_cast<VyrQelStNode*>(corners[k]);
      // The faces (A,B,C) and (C,B,D) give the triangles {1,2,3} and {3,2,4}. A node met again
      // keeps its first number, so neighbouring triangles share vertices in the kit's mesh.
      auto [it, isNew] = index.emplace(node, static_cast<int>(nodes.size()) + 1);
      if (isNew)
        nodes.push_back(node);
      triangle[static_cast<std::size_t>(k)] = it->second;
    }
    triangles.push_back(triangle);
    sent.Add(face);
  }

  const int n = static_cast<int>(nodes.size());
  if (vantric_mesh_set_vertex_count(_input, n) != 0)
    return 1;
  for (int v = 1; v <= n; ++v)
    if (vantric_mesh_set_vertex_coordinates(_input, v, nodes[static_cast<std::size_t>(v - 1)]->GetCoordinates()) != 0)
      return 1;
  // One slot per vertex number, with slot 0 unused. A slot stays null until its vertex turns up on
  // a required edge, so the filled slots are exactly the tagged vertices.
  _vertexNodes.assign(static_cast<std::size_t>(n + 1), nullptr);

  VyrQelStListOfObjects contourNodes(10);
  int contours = 0;
  int* starts = nullptr;
  VyrQelExtIStPartition2D::ComputeContours(_partition, sent, contourNodes, contours, starts);
  // Only the number of contours is needed here, so the offsets are freed at once.
  delete[] starts;

  // Required edges: every contour of the boundary mesh as a closed loop.
  int boundaryCount = 0;
  VyrQelStNode** boundaryNodes = nullptr;
  VyrQel2DPointOnSupport* points = nullptr;
  boundary->GetNodes(boundaryCount, boundaryNodes, points);
  int loops = 0;
  int* sizes = nullptr;
  boundary->GetContours(loops, sizes);
  std::vector<std::pair<VyrQelStNode*, VyrQelStNode*>> edges;
  // The sent triangles have no contour of their own and the boundary is a single loop of two
  // nodes. Taken as a closed loop, it would give the same edge twice, once in each direction.
  const bool noRequiredEdges = contours == 0 && loops == 1 && sizes && sizes[0] == 2;
  if (!noRequiredEdges && boundaryNodes && sizes)
  {
    int first = 0;
    for (int c = 0; c < loops; ++c)
    {
      for (int i = 0; i < sizes[c]; ++i)
      {
        VyrQelStNode* a = boundaryNodes[first + i];
        // The remainder closes the loop. With first = 4 and a size of 3, the pairs are 4-5, 5-6
        // and 6-4.
        VyrQelStNode* b = boundaryNodes[first + (i + 1) % sizes[c]];
        if (a && b)
          edges.emplace_back(a, b);
      }
      first += sizes[c];
    }
  }
  if (vantric_mesh_set_edge_count(_input, static_cast<int>(edges.size())) != 0)
    return 1;
  int edgeNumber = 0;
  for (const auto& [a, b] : edges)
  {
    const auto ia = index.find(a), ib = index.find(b);
    // A boundary node that is no corner of a sent triangle has no vertex number, so its edge
    // cannot be expressed and the input fails.
    if (ia == index.end() || ib == index.end())
      return 1;
    for (const auto& [node, number] : {*ia, *ib})
      if (!_vertexNodes[static_cast<std::size_t>(number)])
      {
        if (vantric_mesh_set_vertex_tag(_input, number, number) != 0)
          return 1;
        _vertexNodes[static_cast<std::size_t>(number)] = const_cast<VyrQelStNode*>(node);
      }
    const int ends[2] = {ia->second, ib->second};
    ++edgeNumber;
    if (vantric_mesh_set_edge_vertices(_input, edgeNumber, ends) != 0 ||
        vantric_mesh_set_edge_required_property(_input, edgeNumber, 1) != 0)
      return 1;
  }

  if (vantric_mesh_set_triangle_count(_input, static_cast<int>(triangles.size())) != 0)
    return 1;
  for (int t = 0; t < static_cast<int>(triangles.size()); ++t)
    if (vantric_mesh_set_triangle_vertices(_input, t + 1, triangles[static_cast<std::size_t>(t)].data()) != 0)
      return 1;
  return 0;
}

// Rebuilds the face from the kit's output, numbered from 1. Tagged vertices reuse existing nodes,
// so the new elements join the boundary directly and no separate connecting step is needed.
int VyrEQelStPlanyxSpec::WritePlanyxMeshInThePartition()
{
  if (!_mesher || !_partition || FAILED(_mesher->GetOutputMesh(&_output)) || !_output)
    return 1;
  int vertices = 0, triangles = 0, quadrangles = 0;
  // An output without any triangle or quadrangle counts as a failure, even if it has vertices.
  if (vantric_mesh_get_vertex_count(_output, &vertices) != 0 || vantric_mesh_get_triangle_count(_output, &triangles) != 0 ||
      vantric_mesh_get_quadrangle_count(_output, &quadrangles) != 0 || triangles + quadrangles == 0)
    return 1;

  std::vector<VyrQelStNode*> made(static_cast<std::size_t>(vertices + 1), nullptr);
  std::unique_ptr<VyrQelPointOnSupport> point(_partition->CreatePoint());
  if (!point)
    return 1;
  VyrQelGrid* grid = nullptr;
  VyrQelStTessMesher::GetSupportGrid(_partition, point.get(), grid);
  auto* located = dynamic_cast<VyrQel2DPointOnSupport*>(point.get());
  const unsigned int tag = _partition->GetTag();
  for (int v = 1; v <= vertices; ++v)
  {
    double xyz[3];
    int vertexTag = 0;
    if (vantric_mesh_get_vertex_coordinates(_output, v, xyz) != 0 || vantric_mesh_get_vertex_tag(_output, v, &vertexTag) != 0)
      return 1;
    if (vertexTag != 0)
    {
      // A boundary vertex: its own node, when the tag is one of ours.
      if (vertexTag > 0 && vertexTag < static_cast<int>(_vertexNodes.size()))
        made[static_cast<std::size_t>(v)] = _vertexNodes[static_cast<std::size_t>(vertexTag)];
      continue;
    }
    point->SetCoordinates(xyz);
    const HRESULT where = grid && located ? located->LocateOnSupportFromGrid(grid, nullptr) : point->LocateOnSupport(nullptr, 0);
    // Hands back the failing HRESULT itself. That is non-zero, which is all MeshFace tests for.
    if (FAILED(where))
      return where;
    VyrQelStNode* node = nullptr;
    if (FAILED(_partition->CreateNode(point.get(), node)) || !node)
      Print("ERROR VX-Planyx Spec - Node creation failed: %d\n", tag);
    // May store null after a failed creation; the loop continues and `create` checks the slot
    // before using it.
    made[static_cast<std::size_t>(v)] = node;
  }
  point.reset();

  VyrIQelConnectivity* tr3 = VyrQelConnectivityServices::GetConnectivity("TR3");
  VyrIQelConnectivity* qd4 = VyrQelConnectivityServices::GetConnectivity("QD4");
  // An element needs all its nodes: one on a vertex without node is left out, and reported.
  const auto create = [&](VyrIQelConnectivity* connectivity, const int* numbers, int count) {
    VyrQelStNode* corners[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int k = 0; k < count; ++k)
    {
      // The range is tested first, so the lookup never leaves `made`. One bad corner drops the
      // whole element and the loops carry on with the next.
      if (numbers[k] < 1 || numbers[k] > vertices || !made[static_cast<std::size_t>(numbers[k])])
      {
        Print("ERROR VX-Planyx Spec - Element creation failed: %d\n", tag);
        return;
      }
      corners[k] = made[static_cast<std::size_t>(numbers[k])];
    }
    VyrQelStObject* element = nullptr;
    if (!connectivity || FAILED(_partition->CreateObject(connectivity, count, corners, element, 1)) || !element)
      Print("ERROR VX-Planyx Spec - Element creation failed: %d\n", tag);
  };
  // Quadrangles first, then triangles. A kind with a count of 0 skips its loop, so a pure triangle
  // output passes through the second one alone.
  for (int q = 1; q <= quadrangles; ++q)
  {
    int v[4];
    if (vantric_mesh_get_quadrangle_vertices(_output, q, v) != 0)
      return 1;
    create(qd4, v, 4);
  }
  for (int t = 1; t <= triangles; ++t)
  {
    int v[3];
    if (vantric_mesh_get_triangle_vertices(_output, t, v) != 0)
      return 1;
    create(tr3, v, 3);
  }
  // Reached even if some elements were left out. The mesh state that MeshFace checks next decides
  // whether the face is complete.
  return 0;
}
