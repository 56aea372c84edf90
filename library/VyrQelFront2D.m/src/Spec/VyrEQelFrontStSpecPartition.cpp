// The front spec meshes one partition: a vertex gets its node, an edge its distribution, and a face
// its boundary (split for interference, parity and sag) and then its interior from the advancing
// front, with a mapped retry for small annuli.
#include "VyrEQelFrontStSpec.h"

#include "VyrIQelAdvancedMesherErrorsManager.h"
#include "VyrIQelBoundaryMesh.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelDebugger.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelF2DMesher.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrScopeExit.h"
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStObject.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStVisu.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessSurface.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <algorithm>

namespace
{
// Meshes a vertex, an edge or a face, with MeshPartition as the common entry that picks the
// routine by dimension. A face goes through MeshBoundary first, which runs the specs that own its
// edges or calls MeshPartition again for them, so that the boundary mesh can then be computed and
// given to the front mesher. The boundary must be final before that computation, which is why the
// splits for interference and parity come earlier. When the front fails, RetryAsMapped may still
// mesh the face; otherwise the stop location is reported and the face is emptied unless failed
// meshes are kept.
constexpr double kTriangleSagRatio = 0.22;  // proportional sag of the boundary of triangle meshes
constexpr int kSmallAnnulusNodes = 7;        // largest contour of an annulus retried as mapped
constexpr double kLengthTolerance = 1.1;     // two edges within 10 % count as equal

template <class... Args>
void Print(const char* format, Args... args)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

VyrQelExtIStPartition1D* Edge(VyrIQelStPartition* partition)
{
  // Null comes back for a null partition and for one whose implementation is not a curve
  // partition.
  return partition ? dynamic_cast<VyrQelExtIStPartition1D*>(partition->GetImpl()) : nullptr;
}

// Whether the size map drives the meshing of an edge.
bool SizeMapApplies(VyrIQelStudio* studio, VyrIQelSizeMap* sizeMap, VyrIQelStPartition* edge, double meshSize)
{
  // In a simplex-only studio the answer depends on the size map alone and is the same for every
  // edge. Otherwise the edge itself decides, and a partition that is not a curve answers false.
  if (studio->IsSimplexOnly())
  {
    int imposed = 0;
    return sizeMap && SUCCEEDED(sizeMap->IsSizeImposed(imposed)) && imposed > 0;
  }
  bool applies = false;
  if (VyrQelExtIStPartition1D* line = Edge(edge))
    line->IsSizeMapApplicable(sizeMap, meshSize, applies);
  return applies;
}

void ForEachMeshEdge(VyrIQelStPartition* partition, void (*action)(VyrQelStObject*))
{
  for (VyrQelStObject* object = partition->GetFirst(1); object; object = object->GetNext())
    action(object);
}

HRESULT MeshVertex(VyrIQelStPartition* partition)
{
  return VyrQelStServices::Mesh0D(partition);
}

HRESULT MeshEdge(const VyrQelFrontMeshParameters& parameters, VyrIQelStPartition* edge, VyrIQelStudio* studio,
                 double meshSize, VyrIQelSizeMap* sizeMap)
{
  unsigned int nbVertices = 0;
  VyrIQelStPartition** vertices = edge->GetFathers(nbVertices);
  // An edge counts as closed when it has no vertex, or when both its ends are the same vertex.
  const bool closed = nbVertices == 0 || (nbVertices == 2 && vertices[0] == vertices[1]);
  const bool empty = edge->IsEmpty() != 0;
  int minimum = 0;
  // An empty closed edge gets at least 4 edges, and an empty open one the minimum computed for it.
  // An edge that already has a mesh is not given a minimum; its mesh edges are frozen instead.
  if (empty)
  {
    if (closed)
      minimum = 4;
    else
      VYR_TRY(VyrQelStMesher1D::ComputeMinMeshEdge(edge, minimum));
  }
  else
    ForEachMeshEdge(edge, [](VyrQelStObject* object) { object->Freeze(0); });
  // The edges it had are kept through the meshing and released on every way out.
  const VyrScopeExit unfreeze([edge] { ForEachMeshEdge(edge, [](VyrQelStObject* object) { object->UnFreeze(); }); });

  const bool applies = SizeMapApplies(studio, sizeMap, edge, meshSize);
  // Triangle meshes carry a proportional sag of 0.22 into the final split, the other methods 0. On
  // the size map path it is dropped to 0 when the specification has no absolute sag.
  double ratio = parameters.Method == VyrQelFrontTria ? kTriangleSagRatio : 0.0;
  HRESULT meshed = S_OK;
  // Both tests are needed: the edge may answer that a size map applies, but the sag specification
  // below uses the map itself.
  if (sizeMap && applies)
  {
    if (parameters.AbsoluteSag == 0.0)
      ratio = 0.0;
    VyrQelStMesher1D::SagSpec spec;
    spec.Size = parameters.MeshSize;
    spec.MinSize = parameters.MinSize;
    spec.AbsoluteSag = 0.0;
    spec.ProportionalSag = ratio;
    spec.SizeMap = sizeMap;
    spec.MinNbEdges = minimum;
    meshed = VyrQelStMesher1D::Mesh(edge, spec);
  }
  else
  {
    VyrQelStIsoDistribution distribution{.Size = parameters.MeshSize, .NbEdges = 0, .MinNbEdges = minimum};
    // The split method always fixes the edge count by parity, in the studio's parity mode, before
    // the edge is emptied and meshed again.
    if (parameters.Method == VyrQelFrontQuadSplit)
    {
      VyrEQelFrontStSpec::ComputeParityDistribution(edge, distribution, studio->GetParityMode());
      edge->Empty(0);
    }
    else if ((parameters.Method == VyrQelFrontal || parameters.Method == VyrQelFrontNewFrontal) && empty && closed)
    {
      // Frontal methods force a count only on an empty closed edge that is a circular or oblong
      // hole contour. Parity mode 1 is below the strict threshold of 3, so such a contour gets at
      // least 4 edges.
      bool free = false;
      bool circular = false;
      bool oblong = false;
      if (VyrQelExtIStPartition1D::IsHoleContour(edge, free, circular, &oblong, nullptr, nullptr) &&
          (circular || oblong))
        VyrEQelFrontStSpec::ComputeParityDistribution(edge, distribution, 1);
    }
    meshed = VyrQelStMesher1D::Mesh(edge, distribution, 0);
  }
  if (FAILED(meshed))
    return meshed;
  int splits = 0;
  // The split for sag comes last because it works on the mesh just made; the minimum size is
  // passed along with the sag ratio.
  return VyrQelStSplitEdge::SplitForSag(edge, 0.0, ratio, parameters.MinSize, splits);
}

// Each boundary edge is meshed by its own active spec, or here when it has none or that one left it
// empty; `applies` tells whether some edge lets the size map drive the face.
HRESULT MeshBoundary(const VyrQelFrontMeshParameters& parameters, VyrIQelStPartition* face, VyrIQelStudio* studio,
                     double meshSize, VyrIQelSizeMap* sizeMap, bool& applies)
{
  applies = false;
  unsigned int count = 0;
  VyrIQelStPartition** edges = face->GetFathers(count);
  VyrIQelStSpec* faceSpec = face->GetActiveSpec();
  for (unsigned int i = 0; i < count; ++i)
  {
    VyrIQelStPartition* edge = edges[i];
    if (!edge)
      continue;
    // Once one edge has answered yes, the flag stays true for the whole face and the remaining
    // edges are not asked.
    if (!applies)
      applies = SizeMapApplies(studio, sizeMap, edge, meshSize);
    VyrIQelStSpec* own = edge->GetActiveSpec();
    // The spec of the face itself is excluded here: executing it from within the meshing of its
    // own face would start that meshing again.
    if (own && own != faceSpec && own->IsActive())
    {
      VyrQelStSpecsManager* manager = studio->GetSpecManager();
      if (!manager)
        return E_FAIL;
      VYR_TRY(manager->ExecuteSpec(own));
      // An edge that its own spec has meshed is finished. If the spec succeeded but left it empty,
      // the edge falls through and is meshed here with the parameters of the face.
      if (edge->GetMeshState() != VyrQelStMeshEmpty)
        continue;
    }
    // The three numbers only fill the parameter list: filtering, hole optimization and keeping
    // boundaries are passed on for faces alone.
    VYR_TRY(VyrEQelFrontStSpec::MeshPartition(parameters, edge, 0, 1, 0));
  }
  return S_OK;
}

// The mapped retry of a face whose boundary is two small contours.
int RetryAsMapped(const VyrQelFrontMeshParameters& parameters, VyrIQelStPartition* face, VyrIQelStudio* studio,
                  VyrIQelBoundaryMesh* boundary, double meshSize, int error)
{
  int contours = 0;
  int* sizes = nullptr;
  boundary->GetContours(contours, sizes);
  // The retry needs exactly two contours with at most 7 nodes each. Contours of 6 and 7 nodes
  // qualify, while 6 and 8 give the front's own error back unchanged.
  if (contours != 2 || !sizes || sizes[0] > kSmallAnnulusNodes || sizes[1] > kSmallAnnulusNodes)
    return error;
  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  VyrIQelStSpec* mapped = nullptr;
  if (!manager || FAILED(manager->CreateSpec("VyrQelStudioMappedFreeSpecObj", mapped)) || !mapped)
    return error;
  // The retry is a spec of this face alone, meshed here and never registered.
  mapped->SetVolatile(1);
  const int splitMode = parameters.Method == VyrQelFrontTria ? 1 : 0;
  // Each step runs only if the one before succeeded, so `last` holds the first failure and the
  // spec is released at a single place below.
  HRESULT last = mapped->SetLocalSpecification(VyrUnicodeString("SplitMode"), 1, &splitMode);
  if (SUCCEEDED(last))
    last = mapped->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &meshSize);
  VyrQelStListOfPartitions support(10);
  support.Add(face);
  if (SUCCEEDED(last))
    last = mapped->SetPartitions(support);
  int conflicts = 0;
  if (SUCCEEDED(last))
    last = manager->ComputeCompatibility(mapped, conflicts);
  if (SUCCEEDED(last) && conflicts == 0)
  {
    // The face is emptied only after compatibility is established without conflicts, so a retry
    // refused earlier leaves the face as the front left it.
    face->Empty(1);
    last = mapped->UpdateMesh(nullptr);
  }
  else if (SUCCEEDED(last))
    last = E_FAIL;
  mapped->Release();
  // A retry that was started but failed replaces the front's error with 7; a successful one
  // returns 0, which clears the error for the caller.
  return FAILED(last) ? 7 : 0;
}

void ShowStatistics(VyrIQelStudio* studio, VyrIQelStPartition* face)
{
  int trias = 0;
  int quads = 0;
  int bad = 0;
  double worst = 0.0;
  double average = 0.0;
  double sigma = 0.0;
  double lambda = 0.0;
  VyrQelStAnalyzeMesh::AnalyzeMesh(face, trias, quads, bad, worst, average, sigma, lambda);
  double delta = 0.0;
  VyrQelStAnalyzeMesh::ComputeDelta(studio, face, 5, delta, 0);
  Print("\nMesher : Frontal\n");
  Print("Sigma:\t\t%0.5f\n", sigma);
  Print("Lambda:\t\t%0.5f\n", lambda);
  Print("Delta:\t\t%0.5f\n", delta);
  // The share of bad elements is printed only if there are elements, which avoids a division by
  // zero; 3 bad ones among 40 triangles and 20 quadrangles print 0.05.
  if (trias + quads > 0)
    Print("Bad elements:\t%0.5f\n", static_cast<double>(bad) / (trias + quads));
}

// The interior is meshed at the specification's size; the studio's size only tells whether the size map drives
// the boundary edges.
HRESULT MeshFace(const VyrQelFrontMeshParameters& parameters, VyrIQelStPartition* face, VyrIQelStudio* studio,
                 double studioSize, VyrIQelSizeMap* sizeMap, int filter, int holes, int keep, int keepFailed,
                 int frontDebug, VyrQelStMeshState initialState)
{
  // The element restriction is set on the face before its boundary is meshed. The two frontal
  // methods set neither, so both triangles and quadrangles remain possible.
  if (parameters.Method == VyrQelFrontTria)
    face->SetSimplexOnly(1);
  else if (parameters.Method == VyrQelFrontQuadOnly || parameters.Method == VyrQelFrontQuadSplit)
    face->SetNoSimplex(1);

  bool applies = false;
  VYR_TRY(MeshBoundary(parameters, face, studio, studioSize, sizeMap, applies));

  const int parityMode = studio->GetParityMode();
  const unsigned int tag = face->GetTag();
  // Edges are split only while the face is still to be meshed. Interference comes first, since its
  // splits change the edge counts that the parity step has to settle.
  if (face->GetMeshState() < VyrQelStMeshMeshed)
  {
    int splits = 0;
    VYR_TRY(VyrQelStSplitEdge::SplitForInterference(face, parameters.MinSize, splits));
    if (parityMode > 0)
    {
      short flag = 0;
      const HRESULT parity = VyrQelStSplitEdge::SplitForParity(face, flag, parityMode);
      if (FAILED(parity))
      {
        Print("\n");
        Print("SplitForParity Fail Part:%d Full:%d \n", tag, parityMode);
        return parity;
      }
    }
  }

  bool statistics = false;
  if (VyrQelDebugger* debugger = studio->GetDebugger())
  {
    VyrQelDebugOptions options;
    debugger->GetState(options);
    // The state is written with mode 3, then cleared and read again, so that the statistics and
    // stop flags tested below come from the debugger after that change.
    options.Mode = 3;
    debugger->SetState(options);
    options.Clear();
    debugger->GetState(options);
    statistics = options.Statistics != 0;
    // A stop request ends with S_FALSE, not a failure: the boundary edges are meshed by then and
    // the interior is not started.
    if (options.StopRequested)
      return S_FALSE;
  }

  studio->ActivateSupport(face);
  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  VyrIQelBoundaryMesh* boundary = manager ? manager->GetBoundaryMesh() : nullptr;
  if (!boundary)
    return VYR_FAIL("the studio has no boundary mesh for the face");
  int status = 0;
  if (FAILED(boundary->Compute(tag, status)))
  {
    Print("BoundaryMesh Fail Part:%d Error:%d \n", tag, status);
    return VYR_FAIL("the boundary mesh of the face could not be computed");
  }
  if (boundary->GetNumberOfNodes() < 1)
  {
    Print("BoundaryMesh Fail Part:%d Empty \n", tag);
    return VYR_FAIL("the boundary mesh of the face is empty");
  }

  VyrQelF2DMesher mesher;
  mesher.SetKeepOnFailure(keepFailed);
  mesher.SetOrderedWrite(frontDebug);
  if (filter)
    VyrQelF2DMesher::FilterComponents = 1;
  // Component filtering is also switched on, whatever the caller asked, when the tessellated faces
  // of the surface have a genus above 0.
  if (VyrQelTessSupport* support = studio->GetGeomSupport())
    if (const auto* surface = dynamic_cast<VyrQelTessSurface*>(face->GetGeometry()))
    {
      int count = 0;
      VyrQelTessFace** faces = nullptr;
      if (SUCCEEDED(surface->GetTessFaces(count, faces)) && support->GetGenus(count, faces) > 0)
        VyrQelF2DMesher::FilterComponents = 1;
    }
  // The interior follows the size map only if at least one boundary edge did; otherwise the mesher
  // gets none and works from the mesh size alone.
  VyrIQelSizeMap* drivingMap = applies ? sizeMap : nullptr;

  int error = 0;
  if (parameters.Method == VyrQelFrontQuadSplit)
  {
    // The manager can be used without a test here, because the boundary mesh checked above was
    // obtained through it.
    VyrIQelStSpec* dedicated = manager->GetDedicatedSpec();
    auto* dedicatedSpec = dedicated ? dynamic_cast<VyrQelExtIStSpec*>(dedicated->GetImpl()) : nullptr;
    VyrEQelFrontStSpec::MeshDomainQuadSplit(boundary, &mesher, parameters.MeshSize, drivingMap, dedicatedSpec, error);
  }
  else
    error = mesher.Mesh(boundary, parameters.MeshSize, parameters.Method, drivingMap, holes);
  if (error != 0)
    error = RetryAsMapped(parameters, face, studio, boundary, parameters.MeshSize, error);

  // Both conditions count: an error of 0 with a face that is still not in the meshed state is
  // handled as a failure below.
  if (error == 0 && face->GetMeshState() >= VyrQelStMeshMeshed)
  {
    unsigned int count = 0;
    VyrIQelStPartition** edges = face->GetFathers(count);
    for (unsigned int i = 0; i < count; ++i)
    {
      VyrIQelStSpec* own = edges[i] ? edges[i]->GetActiveSpec() : nullptr;
      if (!own)
        continue;
      VyrBaseUnknown* implementation = own->GetImpl();
      // Hole specs that own a boundary edge have their display updated once the face is meshed.
      // Edges without an active spec are skipped.
      if (implementation->IsAKindOf("VyrQelStudioHoleSpec") || implementation->IsAKindOf("VyrQelStudioHoleSpecObj") ||
          implementation->IsAKindOf("VyrQelStudioHoleSpec_Memory"))
      {
        own->SetState(own->GetState());
        manager->UpdateVisuSpec(own);
      }
    }
    if (statistics)
      ShowStatistics(studio, face);
    return S_OK;
  }

  if (const VyrHandle<VyrIQelAdvancedMesherErrorsManager> errors(studio); errors)
  {
    // The quadrangle split meshes work copies of the face with this mesher and drops them afterwards, so
    // the mesher's own partition is no longer one to ask for its tag: the error goes to the face.
    unsigned int where = parameters.Method == VyrQelFrontQuadSplit ? tag : 0;
    // The location starts at the origin, so the coordinates given to the error manager are defined
    // even if the mesher writes none.
    double location[3] = {0.0, 0.0, 0.0};
    mesher.GetStopLocation(where, location);
    errors->AddError(static_cast<int>(where ? where : tag), 1, 1, location);
    if (VyrQelStVisu* visu = studio->GetVisu())
    {
      VyrQelPointOnSupport* point = studio->CreatePoint();
      if (!point)
        return E_OUTOFMEMORY;
      point->SetCoordinates(location);
      visu->ShowPoint(point->GetCoordinates(), 0);
      delete point;
    }
  }
  Print("VyrQelF2DMesher Fail Part:%d Error:%d MestState Init:%d Current%d \n", tag, error,
        static_cast<int>(initialState), static_cast<int>(face->GetMeshState()));
  // With failed meshes kept for debugging, the face retains what was built. Otherwise it is
  // emptied, with 0 or 1 passed according to the keep-boundaries option.
  if (!keepFailed)
    face->Empty(keep ? 0 : 1);
  return studio->IsOutOfMemory() ? E_OUTOFMEMORY : E_FAIL;
}
}  // namespace

HRESULT VyrEQelFrontStSpec::MeshPartition(VyrQelFrontMeshParameters parameters, VyrIQelStPartition* partition,
                                          int filterComponents, int optimizeHoles, int keepBoundaries)
{
  if (!partition)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition lies in no studio");
  // This is the studio's own size, which may differ from the one in the parameters; it serves only
  // to decide whether the size map applies to an edge.
  const double meshSize = studio->GetMeshSize();
  VyrIQelSizeMap* sizeMap = studio->GetSizeMap();
  int keepFailed = 0;
  int frontDebug = 0;
  if (VyrQelDebugger* debugger = studio->GetDebugger())
  {
    VyrQelDebugOptions options;
    debugger->GetState(options);
    keepFailed = options.KeepFailedMeshes;
    frontDebug = options.FrontMesherDebug;
  }
  const VyrQelStMeshState initialState = partition->GetMeshState();
  // The test comes before the attributes are reset, so a partition already meshed keeps its
  // attributes. S_FALSE lets the loop in UpdateMesh go on to the next partition.
  if (initialState == VyrQelStMeshMeshed)
    return S_FALSE;

  const int dimension = partition->GetDimension();
  // Checked before anything is changed; it also leaves dimension 2 as the only case for the
  // default branch below.
  if (dimension < 0 || dimension > 2)
    return VYR_FAIL("the partition is neither a vertex, a curve nor a surface");
  partition->ResetAttributes();
  partition->SetTopoOptimizable(1, 0);
  partition->SetSmoothable(1, 0);
  switch (dimension)
  {
  case 0:
    return MeshVertex(partition);
  case 1:
    return MeshEdge(parameters, partition, studio, meshSize, sizeMap);
  default:
    return MeshFace(parameters, partition, studio, meshSize, sizeMap, filterComponents, optimizeHoles,
                    keepBoundaries, keepFailed, frontDebug, initialState);
  }
}

HRESULT VyrEQelFrontStSpec::ComputeParityDistribution(VyrIQelStPartition* edge, VyrQelStIsoDistribution& distribution,
                                                      int parityMode)
{
  if (!edge || edge->GetDimension() != 1)
    return E_INVALIDARG;
  // From parity mode 3 on the minimums are larger: 2 instead of 1 for an ordinary edge, 6 instead
  // of 4 for a closed one or one with a single vertex.
  const bool strict = parityMode >= 3;
  int minimum = strict ? 2 : 1;
  unsigned int nbVertices = 0;
  VyrIQelStPartition** vertices = edge->GetFathers(nbVertices);
  if (nbVertices == 0 || (nbVertices == 2 && vertices[0] == vertices[1]) || nbVertices == 1)
    minimum = strict ? 6 : 4;
  else
  {
    // The edges that join the same two vertices, this one included.
    std::vector<VyrIQelStPartition*> parallel;
    unsigned int nbFirst = 0;
    VyrIQelStPartition** first = vertices[0]->GetSons(nbFirst);
    for (unsigned int i = 0; i < nbFirst; ++i)
      if (first[i] && first[i]->GetDimension() == 1 && vertices[1]->IsASon(first[i]))
        parallel.push_back(first[i]);
    // Two edges between the same vertices enclose a region by themselves, so one edge each may be
    // too few. Lengths 10 and 10.5 count as equal, as 10 * 1.1 = 11 reaches 10.5, and both get a
    // minimum of 2 when not strict. With 10 and 12 only the longer gets 2 and the shorter keeps 1.
    if (parallel.size() == 2)
    {
      double l1 = 0.0;
      double l2 = 0.0;
      VyrQelStServices::ComputeLength(parallel[0], l1);
      VyrQelStServices::ComputeLength(parallel[1], l2);
      const double own = parallel[0] == edge ? l1 : l2;
      const double other = parallel[0] == edge ? l2 : l1;
      if ((l1 * kLengthTolerance >= l2 && l2 * kLengthTolerance >= l1) || own > other)
        minimum = strict ? 4 : 2;
    }
    else if (parallel.size() > 2)
      minimum = strict ? 4 : 2;
  }

  double length = 0.0;
  VyrQelStServices::ComputeLength(edge, length);
  // A count set by the caller is kept as it is, without parity or minimum; only the size is
  // cleared.
  if (distribution.NbEdges > 0)
  {
    distribution.Size = 0.0;
    return S_OK;
  }
  const int nodes = VyrQelMath::ComputeNumberOfNode(length, distribution.Size);
  // A line cut by n inner nodes has n + 1 edges: 4 nodes give 5 edges, and a negative answer falls
  // back to 1.
  int count = nodes < 0 ? 1 : nodes + 1;
  count = VyrQelMath::Parity(count, length, distribution.Size, minimum);
  // The minimum is applied once more after the parity step, so the result is never below it.
  // Setting the size to 0 leaves the count as the only value that defines the distribution.
  distribution.NbEdges = std::max(count, minimum);
  distribution.Size = 0.0;
  return S_OK;
}
