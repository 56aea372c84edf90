// The inflation pipeline of one request: topology, unzipping, shrinking and smoothing of the shell,
// the layer, the condensing and filling at junctions, the split into layers, and its stop points.
#include "VyrQelInflate3DManager.h"

#include "VyrIQelMesh.h"
#include "VyrMathConstants.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelInflate3DCondenser.h"
#include "VyrQelInflate3DFiller.h"
#include "VyrQelInflate3DJunction.h"
#include "VyrQelInflate3DJunctionSide.h"
#include "VyrQelInflate3DManagerSteps.h"
#include "VyrQelInflate3DOffset.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelInflate3DShrinker.h"
#include "VyrQelInflate3DSplitter.h"
#include "VyrQelInflate3DTopology.h"
#include "VyrQelInflate3DUnzipper.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
using namespace VyrQelInflate3DManagerSteps;

constexpr int kMapGrowth = 80;
constexpr int kBoundaryGrowth = 112;
constexpr int kBoundaryMinimum = 64;
constexpr double kMinSizeRatio = 0.3333;       // of the junctions' mesh size
constexpr double kFoldBelow = 0.8333 * VyrPI;  // opening angles outside (below, above) are folds
constexpr double kFoldAbove = 1.6667 * VyrPI;
constexpr int kVisitedMinimum = 10;

// Where a run may end early, named by the variable "VyrQelInflate3D".
enum class StopPoint : int { None = 0, Topology = 1, Unzip = 2, Shrink = 3, Smooth = 4, Nodes = 5, Layer = 6, Fill = 7 };

// The text must match exactly: an unset variable, "8" or "07" all mean a full run. The loop's
// upper bound and the last value of the enum have to change together.
StopPoint ReadStopPoint()
{
  static const VyrSwitch stop("VyrQelInflate3D");
  const char* value = stop.Value();
  if (!value)
    return StopPoint::None;
  for (int point = 1; point <= 7; ++point)
    if (std::strcmp(value, std::to_string(point).c_str()) == 0)
      return static_cast<StopPoint>(point);
  return StopPoint::None;
}

void Print(VyrTrace* trace, const char* text)
{
  // Passing the text through "%s" keeps a percent sign in it from being read as a format.
  if (trace)
    trace->TraPrint("%s", text);
}

// An object and what is built on it (its end nodes and its mid-side node, for an edge) stay where
// they are.
void FreezeEdge(VyrQelStObject* edge)
{
  edge->Freeze(0);
  VyrQelStListOfObjects ends(2);
  if (SUCCEEDED(edge->GetComposition(ends)))
    for (int i = 0; i < ends.GetNumberOf(); ++i)
      ends[i]->Freeze(0);
  if (VyrQelStObject* middle = edge->GetInter())
    middle->Freeze(0);
}
}  // namespace

// Each stage works on what the one before left in the studio, so their order is fixed. Except at
// Layer, a stop point exports and returns before the stage's own result is tested, which leaves
// the state of a failed stage visible. In a full run the first failing stage ends the request. A
// non-null mapping also asks for the map from solids to shell elements.
HRESULT VyrQelInflate3DManager::InflateMesh(VyrQelListOfFEEntities* mapping, VyrTrace* trace)
{
  if (!_mesh || !_part || !_supports)
    return E_UNEXPECTED;
  if (!_studio)
    return VYR_FAIL("the inflation has no studio");
  const StopPoint stop = ReadStopPoint();

  // Every shell face to the host element it came from.
  VyrQelMapPtrToPtr faceMap(static_cast<int>(_studio->GetNumberOf(kFaces)) + 1, kMapGrowth);
  // The links to the host elements have to be copied now: the shared SetExported2D step sets them
  // to null, and the map at the end of the run still needs them.
  if (mapping)
    for (VyrIQelStPartition* partition = _studio->GetFirstPartition(); partition; partition = partition->GetNext())
      for (VyrQelStObject* face = static_cast<VyrQelExtIStPartition*>(partition)->GetFirst(kFaces); face;
           face = face->GetNext())
        faceMap.Add(face, face->GetExported());

  for (int kind = kNodes; kind <= kMidNodes; ++kind)
    SetExported2D(kind, 0);
  const int nodesBefore = _mesh->GetNumberOfNodes();
  const int elementsBefore = _mesh->GetNumberOfElements();

  // The size hint is a quarter of the nodes but at least 64: 1000 nodes give 250, 100 nodes give
  // 64. The topology and the shrinker both read this one table, so it must outlive them.
  VyrQelHashPTab boundary(std::max(nodesBefore / 4, kBoundaryMinimum), kBoundaryGrowth);
  if (FAILED(VyrQelInflate3DServices::CollectOpenBoundaryNodes(_studio, boundary)))
    return VYR_FAIL("the open boundary of the shell cannot be collected");

  VyrQelInflate3DTopology topology(_mesh, _studio);
  const HRESULT built = topology.Build(boundary);
  if (stop == StopPoint::Topology)
    return Export2D();
  VYR_TRY(built);

  const HRESULT unzipped = UnzipMeshAlongJunctions(&topology, mapping ? &faceMap : nullptr);
  if (stop == StopPoint::Unzip)
    return Export2D();
  VYR_TRY(unzipped);

  // Without junctions there is nothing to shrink or smooth. The other branch then adds the
  // mid-side nodes that MoveNodesFromJunctions would have added here.
  if (!topology.GetEdges().empty())
  {
    // The size is measured before the shrinker moves any node, so smoothing aims at the edge
    // lengths the mesh had before the move.
    double size = 0.0;
    GetMeshSizeAlongJunctions(&topology, size);
    VyrQelInflate3DShrinker shrinker(_studio, _thicknessMap.get(), &topology, &boundary, _quadratic);
    const HRESULT moved = MoveNodesFromJunctions(&shrinker);
    if (stop == StopPoint::Shrink)
      return Export2D();
    VYR_TRY(moved);
    const HRESULT smoothed = Smooth(&topology, size);
    if (stop == StopPoint::Smooth)
      return Export2D();
    VYR_TRY(smoothed);
  }
  else if (_elementOrder == 2)
    VYR_TRY(AddMidSideNodes2D());

  // The shell has its final shape by now. This fails if the studio already holds a volume
  // partition.
  VYR_TRY(Create3DPartition());

  VyrQelInflate3DOffset offset(_studio, _part, _thicknessMap.get(), _quadratic);
  const HRESULT layered = offset.CreateLayerNodes();
  if (stop == StopPoint::Nodes)
  {
    offset.CreateLayerElements();
    return Export();
  }
  VYR_TRY(layered);

  VyrQelInflate3DCondenser condenser(_studio, _part, &topology, _quadratic, _uniform ? 0 : 1);
  VYR_TRY(condenser.Condense(&offset));

  // (solid, shell face) for every solid of the layer, read by the element map.
  VyrQelStListOfObjects pairs(2 * static_cast<int>(_studio->GetNumberOf(kFaces)) + 1);
  // The list has to be attached before CreateLayerElements runs, since that call makes the solids
  // the pairs name.
  if (mapping)
    offset.SetElementPairs(&pairs);
  VYR_TRY(offset.CreateLayerElements());
  if (stop == StopPoint::Layer)
    return Export();

  VYR_TRY(condenser.CheckCondensedNodes(&offset));

  VyrQelInflate3DFiller filler(_studio, _part, &topology, &offset);
  const HRESULT filled = filler.Fill();
  if (stop == StopPoint::Fill)
    return Export();
  VYR_TRY(filled);

  // Built even for a single layer because the grouping at the end refers to it by name; it only
  // splits when there are more layers.
  VyrQelInflate3DSplitter splitter(_studio, _part, _quadratic);
  if (_layers > 1)
  {
    // Splitting reads the filler and comes first; only then may the initial layer be deleted.
    VYR_TRY(splitter.Split(&filler, _layers));
    VYR_TRY(DeleteIntialLayerElements(&filler, &splitter));
    // The solids the pairs name went with the initial layer: no map can be read from them.
    pairs.Reset();
  }

  if (const HRESULT exported = Export(); FAILED(exported))
  {
    Print(trace, "Failed to inflate mesh.\n");
    return exported;
  }

  // Junctions or corners that could not be filled do not fail the run. They only change the
  // message, and the mesh already exported stays.
  const bool whole = filler.GetFailedJunctions() == 0 && filler.GetFailedCorners() == 0 &&
                     filler.GetPartiallyFailedJunctions() == 0;
  Print(trace, whole ? "Mesh Inflation succeeded!\n" : "Mesh Inflation partially succeeded!\n");
  if (trace)
  {
    trace->TraPrint("    %d elements have been created\n", _mesh->GetNumberOfElements() - elementsBefore);
    trace->TraPrint("    %d nodes have been created\n", _mesh->GetNumberOfNodes() - nodesBefore);
  }

  // The groups come from whichever object made the final solids: the splitter for several layers,
  // otherwise the filler.
  const HRESULT grouped = _layers > 1 ? BuildElemList(&splitter) : BuildElemList(&filler);
  // With several layers the solids of the pairs are gone: no map is built.
  if (mapping && (_layers > 1 || FAILED(BuildElem3dToElem2dList(_part, mapping, &faceMap, &pairs))))
    Print(trace, "Failed to build mapping \n");
  if (FAILED(grouped))
    Print(trace, "Failed to create groups!\n");
  // Only the grouping decides the result here; a mapping that could not be built is printed but
  // not returned.
  return grouped;
}

// Averages the lengths of the distinct edges of all faces that touch a side of a junction. No
// mesh, no topology or no junctions give S_OK with a size of 0, so callers cannot tell these cases
// from the result code.
HRESULT VyrQelInflate3DManager::GetMeshSizeAlongJunctions(VyrQelInflate3DTopology* topology, double& size)
{
  size = 0.0;
  if (!_mesh || !topology || topology->GetEdges().empty())
    return S_OK;
  // Neighbouring faces share edges, and the table makes each count once. Two triangles with sides
  // 3, 4, 5 that share the side of 5 give 19 / 5 = 3.8; counting the shared side twice would give
  // 4.
  VyrQelHashPTab visited(std::max(4 * _mesh->GetNumberOfElements(), kVisitedMinimum), kMapGrowth);
  double sum = 0.0;
  int count = 0;
  for (const auto& junction : topology->GetEdges())
    if (junction)
      for (const auto& side : junction->GetSides())
        if (side)
          for (VyrQelStEdge* chainEdge : side->GetEdges())
          {
            short faceCount = 0;
            VyrQelStObject** faces = chainEdge ? chainEdge->GetSons(faceCount) : nullptr;
            for (int f = 0; faces && f < faceCount; ++f)
            {
              VyrQelStListOfObjects edges(4);
              if (!faces[f] || FAILED(faces[f]->GetEdges(edges)))
                continue;
              for (int e = 0; e < edges.GetNumberOf(); ++e)
              {
                if (visited.IsIn(edges[e]))
                  continue;
                visited.Insert(edges[e]);
                const double length = VyrQelInflate3DServices::GetEdgeLength(static_cast<VyrQelStEdge*>(edges[e]));
                // An edge without a positive length is marked as visited but enters neither the
                // sum nor the count, so it cannot pull the average down.
                if (length > 0.0)
                {
                  sum += length;
                  ++count;
                }
              }
            }
          }
  size = count > 0 ? sum / count : 0.0;
  return S_OK;
}

HRESULT VyrQelInflate3DManager::UnzipMeshAlongJunctions(VyrQelInflate3DTopology* topology,
                                                        VyrQelMapPtrToPtr* faceMap)
{
  VyrQelInflate3DUnzipper unzipper(_part, topology, _quadratic);
  return unzipper.Unzip(faceMap);
}

HRESULT VyrQelInflate3DManager::MoveNodesFromJunctions(VyrQelInflate3DShrinker* shrinker)
{
  if (!_studio)
    return E_UNEXPECTED;
  // Displacements are computed for the whole shell before any node moves. Mid-side nodes follow
  // last, so that they are placed on the edges as moved.
  VYR_TRY(shrinker->ComputeDisplacements());
  VYR_TRY(shrinker->MoveNodes());
  return _elementOrder == 2 ? AddMidSideNodes2D() : S_OK;
}

// Evens out the shell after the nodes have moved away from the junctions. The borders and folds
// must be frozen before the two passes, or smoothing could pull them out of place.
HRESULT VyrQelInflate3DManager::Smooth(VyrQelInflate3DTopology* topology, double size)
{
  if (!_studio)
    return E_UNEXPECTED;
  if (!topology || topology->GetEdges().empty())
    return S_OK;
  VYR_TRY(VyrQelStudioOfMeshServices::SetCriteria(_studio, GetElemShape()));
  _studio->SetMeshSize(size);
  // An average size of 6 sets a minimum close to 2.
  _studio->SetMinMeshSize(size * kMinSizeRatio);
  FreezeBndrEntities();
  FreezeFeatureEdges();
  // The passes answer how many nodes they moved, never a failure.
  VyrQelStSmooth::Smooth(_studio, 1, VyrQelStSmooth::SmoothMode::SmartLaplacian, 1, nullptr, 0.0, 0, 0);
  VyrQelStSmooth::Smooth(_studio, 1, VyrQelStSmooth::SmoothMode::Gradient, 1, nullptr, 0.0, 0, 0);
  // The passes move corner nodes, so the mid-side nodes of a quadratic mesh have to be placed
  // again on their edges.
  UpdateMidSideNodes();
  return S_OK;
}

// One triangle anywhere in the shell is enough to choose the mixed type, and the search ends
// there. The quad-only type needs at least one face and no triangle; an empty shell gets the mixed
// type.
VyrQelStMesherType VyrQelInflate3DManager::GetElemShape() const
{
  bool any = false;
  for (VyrQelExtIStPartition* partition : ShellPartitions(_studio))
    for (VyrQelStObject* face = partition->GetFirst(kFaces); face; face = face->GetNext())
    {
      VyrQelStListOfObjects nodes(4);
      face->GetComposition(nodes);
      if (nodes.GetNumberOf() == 3)
        return VyrQelStMesherTypeQuad;
      any = true;
    }
  return any ? VyrQelStMesherTypeQuadOnly : VyrQelStMesherTypeQuad;
}

void VyrQelInflate3DManager::FreezeBndrEntities()
{
  for (VyrQelExtIStPartition* partition : ShellPartitions(_studio))
    for (VyrQelStObject* edge = partition->GetFirst(kEdges); edge; edge = edge->GetNext())
      if (edge->GetNbOfSons() == 1)
        FreezeEdge(edge);
}

void VyrQelInflate3DManager::FreezeFeatureEdges()
{
  for (VyrQelExtIStPartition* partition : ShellPartitions(_studio))
    for (VyrQelStObject* edge = partition->GetFirst(kEdges); edge; edge = edge->GetNext())
    {
      double angle = 0.0;
      // An opening angle needs exactly two faces. Edges with one face, with three or more, or
      // whose angle cannot be computed are not frozen by this method.
      if (edge->GetNbOfSons() != 2 ||
          FAILED(VyrQelInflate3DServices::ComputeOpeningAngle(static_cast<VyrQelStEdge*>(edge), angle)))
        continue;
      // The lower limit is about 2.62 radians: two faces at a right angle (1.57) freeze their
      // edge, while two coplanar ones (3.14) leave it free to move.
      if (angle < kFoldBelow || angle > kFoldAbove)
        FreezeEdge(edge);
    }
}

HRESULT VyrQelInflate3DManager::AddMidSideNodes2D()
{
  // A mid-side node that cannot be made is left out; the edge stays straight.
  return VyrQelInflate3DManagerSteps::AddMidSideNodes2D(_studio, /*required=*/false);
}

// Does nothing on a linear mesh. On a quadratic one it moves existing mid-side nodes to the
// current position of their edge and creates those that are absent.
HRESULT VyrQelInflate3DManager::UpdateMidSideNodes()
{
  if (!_studio)
    return E_UNEXPECTED;
  if (!_quadratic)
    return S_OK;
  for (VyrQelExtIStPartition* partition : ShellPartitions(_studio))
    for (VyrQelStObject* edge = partition->GetFirst(kEdges); edge; edge = edge->GetNext())
    {
      VyrQelExtIStPartition* owner = edge->GetExtPartition();
      if (!owner)
        return E_UNEXPECTED;
      // The work point is a scratch position of the partition that owns the edge. It is
      // overwritten for each edge, so its value must be used before the next ComputePosition.
      VyrQelPointOnSupport* work = owner->GetWorkPoint();
      if (!work)
        return VYR_FAIL("a shell partition has no work point");
      VyrQelStObject* middle = edge->GetInter();
      // A frozen edge keeps the mid-side node it has; a frozen edge without one still goes on to
      // get it.
      if (edge->IsFrozen() && middle)
        continue;
      edge->ComputePosition(work, 0);
      if (middle)
      {
        middle->SetPosition(work);
        continue;
      }
      VyrQelStIntNode* created = nullptr;
      VYR_TRY(owner->CreateIntNode(edge, work, created));
      if (created)
        created->Exportable(1);
    }
  return S_OK;
}

HRESULT VyrQelInflate3DManager::Create3DPartition()
{
  return VyrQelInflate3DManagerSteps::Create3DPartition(_studio, /*oriented=*/true);
}
