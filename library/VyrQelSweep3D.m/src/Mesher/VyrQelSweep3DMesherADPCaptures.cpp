// The sweep 3D mesher's captures: the meshes of linked mesh parts taken onto the studio before the
// sweep, checked for what a sweep can keep (a source complete or untouched, guides of one layer
// count, a complete target), with topology edges removed for a second try where the captured meshes
// do not fit the faces, and the capture report that the host asks for without meshing.
#include "VyrQelSweep3DMesherADP.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "VyrIQelAssociativity_var.h"
#include "VyrIQelAssociativityPrivate_var.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesherParameterAccess.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrIQelSweep3DCapture.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyEdit.h"
#include "VyrQelError.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelStCaptures.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

namespace
{
constexpr const char* kSweepCatalog = "VyrQelSweep3DError";
constexpr int kEmpty = 1;
constexpr int kCompletelyMeshed = 4;
constexpr int kCaptureDepth = 2;              // edge removals tried before the checks
constexpr double kCaptureToThickness = 0.5;   // a capture tolerance never beyond half the thinnest wall
constexpr int kSpecComputed = 3;              // a spec state from which its capture report can be asked
constexpr int kUserLayers = 2;                // "UseNbElements": the user gives the number of layers

void TraceCaptureFailed()
{
  if (VyrTrace* trace = VyrQelTraceServices::_MshRef)
    trace->TraPrint("Mesh capture failed\n");
}

bool IsComplete(VyrIQelStPartition* partition) { return partition->GetMeshState() == kCompletelyMeshed; }

// States 2, 3 and 4 count as touched. An empty partition (1), or one whose state is outside that
// range, does not.
bool IsTouched(VyrIQelStPartition* partition)
{
  const int state = partition->GetMeshState();
  return state == 2 || state == 3 || state == kCompletelyMeshed;
}

// Every face partition that the edge or vertex partition bounds.
std::vector<VyrIQelStPartition*> Sons(VyrIQelStPartition* partition)
{
  unsigned int count = 0;
  VyrIQelStPartition** sons = partition->GetSons(count);
  std::vector<VyrIQelStPartition*> faces;
  for (unsigned int i = 0; i < count && sons; ++i)
    if (sons[i])
      faces.push_back(sons[i]);
  return faces;
}

// The partitions that bound this one, copied out of the raw array with null entries dropped. For a
// face they include vertices as well as edges, so callers that want edges must check the
// dimension.
std::vector<VyrIQelStPartition*> Fathers(VyrIQelStPartition* partition)
{
  unsigned int count = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(count);
  std::vector<VyrIQelStPartition*> found;
  for (unsigned int i = 0; i < count && fathers; ++i)
    if (fathers[i])
      found.push_back(fathers[i]);
  return found;
}

// Whether a partition of the studio that is not completely meshed holds part of a captured mesh.
bool HoldsCaptureInPart(VyrIQelStudio* studio)
{
  VyrQelStListOfPartitions partitions;
  studio->GetAllPartitions(partitions);
  for (VyrIQelStPartition* partition : partitions)
    if (partition && !IsComplete(partition) && !partition->IsEmpty())
      return true;
  return false;
}

// Also true for a guide that bounds no face, since the loop then finds nothing to object to.
bool AllSonsEmpty(VyrIQelStPartition* guide)
{
  for (VyrIQelStPartition* face : Sons(guide))
    if (face->GetMeshState() != kEmpty)
      return false;
  return true;
}

// The topology edit interface and the manager of a topology, or the reason they cannot be had.
HRESULT EditOf(VyrIQelTopology* topology, VyrIQelTopologyEdit_var& edit, VyrQelTopManager*& manager)
{
  edit = VyrIQelTopologyEdit_var(topology);
  if (!edit)
    return VYR_FAIL("the sweep topology offers no edit interface");
  manager = topology->GetTopologyManager();
  if (!manager)
    return VYR_FAIL("the sweep topology has no manager");
  return S_OK;
}

// Null when the tag names no object or an object that is not an edge. The dimension must be tested
// before the static cast, and callers skip a null edge instead of failing.
VyrQelTopEdge* EdgeOfTag(VyrQelTopManager* manager, int tag)
{
  VyrQelTopologicalObject* object = manager->GetObjectFromStreamNumber(static_cast<unsigned>(tag));
  if (!object || object->GetDimension() != VyrQelTopologicalDimension::Edge)
    return nullptr;
  return static_cast<VyrQelTopEdge*>(object);
}

// The domains around an edge: those it bounds, and those at its current vertices (through the edge
// wire that an inner vertex now lies on).
VyrQelListOfTopologicalObject DomainsAround(VyrQelTopEdge* edge)
{
  VyrQelListOfTopologicalObject domains;
  edge->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0);
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  edge->GetCurrentVertices(ends[0], ends[1]);
  for (VyrQelTopVertex* vertex : ends)
  {
    if (!vertex)
      continue;
    if (vertex->IsExternal())
      vertex->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0);
    else if (VyrQelTopEdgeWire* wire = vertex->GetCurrentEdgeWire())
      wire->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0);
  }
  // A domain that the edge bounds is normally met again at its end vertices, so duplicates are
  // expected here.
  domains.RemoveDuplicate();
  return domains;
}
}  // namespace

// Runs the whole capture step: limits the tolerance, takes the captures, then empties every
// partition that did not come out complete, and last reads the layer count off the guides. The
// emptying has to come before the count, so that faces captured in part carry no weight in it.
// Mode 1 switches captures off and gives S_FALSE.
HRESULT VyrQelSweep3DMesherADP::UpdateMeshFaceCapture()
{
  if (!_meshPart || !_studio)
    return E_UNEXPECTED;
  int mode = 0;
  _meshPart->GetParameter("Mesh", "AutomaticMeshCapture", mode);
  if (mode == 1)
    return S_FALSE;
  double tolerance = 0.0;
  _meshPart->GetParameter("Mesh", "AutomaticMeshCaptureTolValue", tolerance);

  // Nodes of both walls would be captured together past half the thickness.
  double minThickness = 0.0;
  double maxThickness = 0.0;
  ComputeMinMaxThickness(minThickness, maxThickness);
  // For example, a tolerance of 1.0 on a part whose thinnest wall is 1.2 is lowered to 0.6, while
  // a tolerance of 0.5 stays as it is.
  if (tolerance > kCaptureToThickness * minThickness)
  {
    const double lowered = kCaptureToThickness * minThickness;
    if (VyrTrace* print = VyrQelTraceServices::_Print)
      print->TraPrint("VyrQelSweep3DMesherADP::UpdateMeshCapture MinThickness:%4.3f CaptureTol:%4.3f "
                      "NewCaptureTol:%4.3f \n",
                      minThickness, tolerance, lowered);
    tolerance = lowered;
  }

  VyrRawCollint none;
  VYR_TRY(CreateCaptures(tolerance, kCaptureDepth, none));
  if (_StatusOnly)
    return S_OK;

  // What was captured whole is kept as it is; anything else is meshed anew by the sweep.
  VyrQelStListOfPartitions partitions;
  _studio->GetAllPartitions(partitions);
  for (VyrIQelStPartition* partition : partitions)
  {
    if (!partition)
      continue;
    if (IsComplete(partition))
    {
      partition->SetTopoOptimizable(0, 0);
      partition->SetSmoothable(0, 0);
      continue;
    }
    // The flag keeps this to one error for a run, and CreateCaptures may already have set it. The
    // partition is emptied below whether or not the error is posted.
    if (!_CaptureFailureReported && !partition->IsEmpty())
    {
      VyrQelError::ReportError("Sweep3DERR_0017", kSweepCatalog, _meshPart, 3);
      _CaptureFailureReported = 1;
      TraceCaptureFailed();
    }
    partition->Empty(1);
  }

  int layers = 0;
  VYR_TRY(ComputeCapturedLayers(layers));
  if (layers <= 0)
    return S_OK;
  const VyrIQelMesherParameterAccess_var access(_meshPart->GetComponent("Mesh"));
  if (!access)
    return VYR_FAIL("the mesh part has no parameter access");
  int useCount = 0;
  access->GetGlobalSpecification(_meshPart, "UseNbElements", useCount);
  // Kept only when the user gives no number of layers. GlobalMesh then uses it to empty the guides
  // that carry another count.
  if (useCount != kUserLayers)
    _CapturedLayers = layers;
  return S_OK;
}

// Collects the edges that lie strictly inside the unfinished part of the source. An edge qualifies
// only if every face beside it is a source face and not complete, so an edge shared with a lateral
// face or with a complete source face stays. Taking the collected edges out merges the faces they
// separate.
void VyrQelSweep3DMesherADP::CollectUnfinishedSourceEdges(VyrQelStListOfPartitions& sources,
                                                          VyrQelStListOfPartitions& collected)
{
  for (VyrIQelStPartition* source : sources)
  {
    if (!source || IsComplete(source))
      continue;
    // A face's fathers also hold its inner vertices: only its edges can be taken out.
    for (VyrIQelStPartition* edge : Fathers(source))
    {
      if (edge->GetDimension() != 1 || collected.IsIn(edge))
        continue;
      bool inside = true;
      for (VyrIQelStPartition* face : Sons(edge))
        inside = inside && !IsComplete(face) && sources.IsIn(face);
      if (inside)
        collected.Add(edge);
    }
  }
}

// Captures once and, where the result does not fit the faces, takes the offending edges out and
// calls itself with one try fewer. Starting from depth 2 this gives at most three captures: the
// full topology, then one after each of two removals. The constraints argument carries the tags
// removed so far, so that the last round can put them back before the final checks.
HRESULT VyrQelSweep3DMesherADP::CreateCaptures(double tolerance, int depth, VyrRawCollint& constraints)
{
  if (!_studio || !_topology || !_meshPart)
    return E_UNEXPECTED;
  // Every round captures afresh, so the studio left by an earlier round is given up before the
  // pointer is handed to CapturesFathersParts again.
  if (_CapturedStudio)
  {
    _CapturedStudio->Remove();
    _CapturedStudio->Release();
    _CapturedStudio = nullptr;
  }
  VyrQelStListOfPartitions sources;
  VyrQelStListOfPartitions guides;
  VyrQelStListOfPartitions imposed;
  // The lists are asked for anew in each round, because removing edges in the round before changed
  // the partitions.
  VYR_TRY(GetSourcePartitions(sources));
  VYR_TRY(GetGuidePartitions(guides, imposed));

  VyrBaseUnknown* associativityObject = _meshPart->GetAssociativity();
  if (!associativityObject)
    return VYR_FAIL("the sweep part has no associativity");
  if (const VyrIQelAssociativityPrivate_var privateAssociativity(associativityObject); privateAssociativity)
    privateAssociativity->Update(_meshPart);
  const VyrIQelAssociativity_var associativity(associativityObject);

  VyrQelStListOfPartitions excluded;
  VyrQelStCaptures* captures = nullptr;
  HRESULT result = VyrQelStCaptures::CapturesFathersParts(_studio, excluded, tolerance, _CapturedStudio, captures,
                                                          associativity);
  // Clears the pointer after releasing, so that a further call does nothing. Both ways on from the
  // capture pass through it, and the topology is edited only afterwards.
  const auto releaseCaptures = [&captures] {
    if (captures)
      captures->Release();
    captures = nullptr;
  };
  if (FAILED(result) || _studio->IsEmpty())
  {
    releaseCaptures();
    // The merged faces took nothing, so what was captured before the edges came out is lost: the edges
    // come back, and the loss is named as a face captured in part is.
    if (SUCCEEDED(result) && !constraints.IsEmpty())
    {
      const HRESULT restored = AddConstraints(constraints);
      // Only the round with no tries left passes on the result of putting the edges back. An
      // earlier round keeps the result of the capture itself.
      if (depth <= 0)
        result = restored;
      if (!_StatusOnly && !_CaptureFailureReported)
        PostMeshCaptureFailure(VyrQelSweepCaptureSourceInPart);
    }
    return result;
  }

  // Both flags start true and null sources are skipped. Source states 4, 4, 1 clear both flags,
  // which makes the source partial. States 4, 4 leave it complete and 1, 1 leave it untouched, and
  // the sweep can work with either of these.
  bool complete = true;
  bool untouched = true;
  for (VyrIQelStPartition* source : sources)
  {
    if (!source)
      continue;
    complete = complete && IsComplete(source);
    untouched = untouched && !IsTouched(source);
  }
  // Zero means not recorded yet, so a later round does not overwrite the state found by an earlier
  // one. The target check at the end needs the state from before edges are put back, as that can
  // empty faces.
  if (_TargetStateAtCapture == 0)
    _TargetStateAtCapture = GetTargetMeshState();
  const bool partialSource = !complete && !untouched;

  VyrQelStListOfPartitions collected;
  if (partialSource)
    CollectUnfinishedSourceEdges(sources, collected);
  unsigned char sourceUntouched = untouched ? 1 : 0;
  // Imposed guides are never offered for removal, even when their captured mesh is not valid.
  for (VyrIQelStPartition* guide : guides)
    if (guide && !imposed.IsIn(guide) && !ValidGuide(guide, sources, sourceUntouched))
      collected.Add(guide);
  collected.RemoveDuplicates();
  releaseCaptures();

  // With no tries left, unfit edges are no longer taken out. Control falls through to the checks,
  // which report what remains.
  if (depth >= 1 && collected.GetNumberOf() > 0)
  {
    // Edges are passed on by tag, since AddConstraints looks them up again through the topology
    // manager once the partitions have been rebuilt.
    VyrRawCollint tags;
    for (VyrIQelStPartition* edge : collected)
      tags.Append(static_cast<int>(edge->GetTag()));
    VyrRawCollint removed;
    const HRESULT removal = RemoveConstraints(tags, removed);
    // The tags of earlier rounds are added to this round's. If the first round took out edge 12
    // and the second edge 15, the third call receives 15 and 12 and can restore both.
    if (!constraints.IsEmpty())
      removed.Append(constraints);
    if (SUCCEEDED(removal))
      result = CreateCaptures(tolerance, depth - 1, removed);
    return result;
  }
  // Putting the edges back rebuilds the faces beside them empty: a face captured in part is noted first,
  // to be named as the capture step names one, and the checks judge the faces as they come back.
  bool capturedInPart = false;
  if (!constraints.IsEmpty())
  {
    capturedInPart = !_StatusOnly && HoldsCaptureInPart(_studio);
    const HRESULT restored = AddConstraints(constraints);
    if (depth <= 0)
      result = restored;
  }

  int code = VyrQelSweepCaptureNoFailure;
  // A partial source is reported alone, without checking guides and target. Otherwise the two
  // checks are independent and both may post an error.
  if (partialSource)
  {
    PostMeshCaptureFailure(VyrQelSweepCaptureSourceInPart);
  }
  else
  {
    if (!CapturedMeshAtGuidesConsistent(code))
      PostMeshCaptureFailure(VyrQelSweepCaptureGuideLayers);
    // A target that was empty at capture time is left for the sweep to mesh and passes. One that
    // already held a mesh must be complete now.
    if (_TargetStateAtCapture != kEmpty && GetTargetMeshState() != kCompletelyMeshed)
      PostMeshCaptureFailure(VyrQelSweepCaptureTargetIncomplete);
  }
  if (capturedInPart && !_CaptureFailureReported)
    PostMeshCaptureFailure(VyrQelSweepCaptureSourceInPart);
  return result;
}

// Tells whether the mesh captured on a guide is a full chain from end to end. The nodes counted
// are those inside the guide, so a chain of 4 edges has 3 of them. With 3 edges and 3 nodes the
// chain stops short of one end and the guide is refused. A null guide passes.
bool VyrQelSweep3DMesherADP::ValidGuide(VyrIQelStPartition* guide, VyrQelStListOfPartitions& sources,
                                        unsigned char& untouched) const
{
  if (!guide)
    return true;
  // Skipped for an untouched source, where unfinished end vertices are to be expected.
  if (!untouched)
  {
    // An unfinished end vertex must not lie on the source.
    for (VyrIQelStPartition* vertex : Fathers(guide))
    {
      if (IsComplete(vertex))
        continue;
      VyrQelStListOfPartitions sons;
      vertex->GetAllSons(sons);
      for (VyrIQelStPartition* son : sons)
        if (son && sources.IsIn(son))
          return false;
    }
  }
  const int edges = guide->GetNumberOf(1);
  const int nodes = guide->GetNumberOf(0);
  // A guide without edges is valid only if it holds no stray nodes and no face beside it has been
  // meshed.
  if (edges <= 0)
    return nodes <= 0 && AllSonsEmpty(guide);
  return edges == nodes + 1;
}

// The layer count is shared by all the calls in the loop. Unless the user imposes one it starts at
// -1, and the first meshed guide fills it in. Guides with 5, 0 and 5 edges agree if the faces
// beside the second are empty, while 5 and 4 do not.
bool VyrQelSweep3DMesherADP::CapturedMeshAtGuidesConsistent(int& code)
{
  unsigned char imposed = 0;
  int layers = -1;
  GetTargetNbLayers(imposed, layers);
  VyrQelStListOfPartitions guides;
  VyrQelStListOfPartitions imposedGuides;
  GetGuidePartitions(guides, imposedGuides);
  for (VyrIQelStPartition* guide : guides)
    if (!CapturedMeshAtGuideConsistent(guide, imposed, layers, code))
      return false;
  return true;
}

bool VyrQelSweep3DMesherADP::CapturedMeshAtGuideConsistent(VyrIQelStPartition* guide, unsigned char imposed,
                                                           int& layers, int& code) const
{
  if (!guide)
    return true;
  const int edges = guide->GetNumberOf(1);
  if (edges < 1)
  {
    if (guide->GetNumberOf(0) > 0)
      return false;
    if (!AllSonsEmpty(guide))
    {
      code = VyrQelSweepCaptureLateralNextToUnmeshedGuide;
      return false;
    }
    return true;
  }
  // The code is set before the comparison, so that the early return carries it, and is cleared
  // again once the guide has passed.
  code = VyrQelSweepCaptureGuideLayers;
  // An imposed count is compared even when it is below 1, so a guide can never replace it.
  if (imposed || layers >= 1)
  {
    if (edges != layers)
      return false;
  }
  else
  {
    layers = edges;  // the first meshed guide sets the count the others must carry
  }
  code = VyrQelSweepCaptureNoFailure;
  return true;
}

// Picks one layer count for the sweep by a vote of the meshed faces beside the guides. If guides
// with 4 edges stand beside 30 and 20 mesh faces and one with 6 edges beside 40, then 4 wins by 50
// to 40. The count stays 0 when no guide has a vote.
HRESULT VyrQelSweep3DMesherADP::ComputeCapturedLayers(int& layers)
{
  layers = 0;
  VyrQelStListOfPartitions guides;
  VyrQelStListOfPartitions imposed;
  VYR_TRY(GetGuidePartitions(guides, imposed));
  // Each layer count weighed by the mesh faces beside the guides that carry it.
  std::vector<std::pair<int, long long>> weights;
  try
  {
    for (VyrIQelStPartition* guide : guides)
    {
      const int edges = guide ? guide->GetNumberOf(1) : 0;
      if (edges < 1)
        continue;
      long long weight = 0;
      for (VyrIQelStPartition* face : Sons(guide))
        weight += face->GetNumberOf(2);
      // A meshed guide with no mesh faces beside it has no say in the count.
      if (weight < 1)
        continue;
      bool found = false;
      for (auto& [count, total] : weights)
        if (count == edges)
        {
          total += weight;
          found = true;
        }
      if (!found)
        weights.emplace_back(edges, weight);
    }
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  // The comparison is strict, so of two counts with equal weight the one met first in guide order
  // is kept.
  long long best = 0;
  for (const auto& [count, total] : weights)
    if (total > best)
    {
      best = total;
      layers = count;
    }
  return S_OK;
}

// Puts edges back that RemoveConstraints took out, then brings the partitions up to date. Tags
// that no longer name an edge are passed over. An empty list is an error, so callers test for it
// first.
HRESULT VyrQelSweep3DMesherADP::AddConstraints(VyrRawCollint& tags)
{
  if (tags.IsEmpty())
    return E_INVALIDARG;
  if (!_topology || !_studio)
    return E_UNEXPECTED;
  // In a status request the edges stay out and S_FALSE is returned.
  if (_StatusOnly)
    return S_FALSE;

  VyrQelStListOfPartitions sources;
  GetSourcePartitions(sources);
  // A null source counts as not complete, while an empty list leaves the flag true.
  bool sourceComplete = true;
  for (VyrIQelStPartition* source : sources)
    if (!source || !IsComplete(source))
    {
      sourceComplete = false;
      break;
    }
  VyrQelStListOfPartitions targets;
  GetTargetPartitions(targets);

  VyrIQelTopologyEdit_var edit;
  VyrQelTopManager* manager = nullptr;
  VYR_TRY(EditOf(_topology, edit, manager));

  // An edge comes back unless a completely meshed domain lies around it (the target only counts once
  // the source is complete).
  std::vector<VyrQelTopEdge*> restored;
  for (int tag : tags)
  {
    VyrQelTopEdge* edge = EdgeOfTag(manager, tag);
    if (!edge)
      continue;
    bool blocked = false;
    const VyrQelListOfTopologicalObject domains = DomainsAround(edge);
    for (int i = 0; i < domains.Size() && !blocked; ++i)
    {
      VyrQelTopologicalObject* domain = domains.GetFastAt(i);
      VyrIQelStPartition* partition = domain ? manager->GetPartitionFromTag(domain->GetTag()) : nullptr;
      if (!partition || partition->GetMeshState() < kCompletelyMeshed)
        continue;
      blocked = sourceComplete || !targets.IsIn(partition);
    }
    if (!blocked && std::find(restored.begin(), restored.end(), edge) == restored.end())
      restored.push_back(edge);
  }
  // Edges are activated only after all of them have been judged, because DomainsAround reads the
  // current topology and each activation may change what surrounds the next edge.
  for (VyrQelTopEdge* edge : restored)
    edit->ActivateEdge(edge);
  UpdatePartitioning();
  return S_OK;
}

// Takes the edges out of the topology first and then the vertices at their ends. The removed list
// receives only tags that named an edge and is what a later AddConstraints needs. An empty tag
// list gives E_INVALIDARG.
HRESULT VyrQelSweep3DMesherADP::RemoveConstraints(VyrRawCollint& tags, VyrRawCollint& removed)
{
  if (tags.IsEmpty())
    return E_INVALIDARG;
  if (!_topology || !_studio)
    return E_UNEXPECTED;
  VyrIQelTopologyEdit_var edit;
  VyrQelTopManager* manager = nullptr;
  VYR_TRY(EditOf(_topology, edit, manager));

  std::vector<VyrQelTopVertex*> vertices;
  for (int tag : tags)
  {
    VyrQelTopEdge* edge = EdgeOfTag(manager, tag);
    if (!edge)
      continue;
    // The ends are read before the edge is inactivated, while it still has current vertices. A
    // vertex shared by several edges is noted once.
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    edge->GetCurrentVertices(ends[0], ends[1]);
    for (VyrQelTopVertex* vertex : ends)
      if (vertex && std::find(vertices.begin(), vertices.end(), vertex) == vertices.end())
        vertices.push_back(vertex);
    VyrQelTopDomain* domain = nullptr;
    edit->InactivateEdge(edge, 1, domain);
    removed.Append(tag);
  }
  for (VyrQelTopVertex* vertex : vertices)
  {
    if (vertex->GetDimension() != VyrQelTopologicalDimension::Vertex)
      continue;
    VyrQelTopEdgeWire* wire = nullptr;
    edit->InactivateVertex(vertex, 1, wire);
  }
  UpdatePartitioning();
  return S_OK;
}

// Posts the error that belongs to the code and marks the run as reported, which keeps
// UpdateMeshFaceCapture from posting its own. A code outside the range posts no error but still
// sets the mark and writes the trace.
void VyrQelSweep3DMesherADP::PostMeshCaptureFailure(int code)
{
  if (!_meshPart)
    return;
  if (code >= VyrQelSweepCaptureSourceInPart && code <= VyrQelSweepCaptureTargetIncomplete)
  {
    // The key is formed from the number itself, so a code of 17 gives Sweep3DERR_0017. The codes
    // must keep two digits and match the catalog keys.
    const std::string key = "Sweep3DERR_00" + std::to_string(code);
    VyrQelError::ReportError(key.c_str(), kSweepCatalog, _meshPart, 3);
  }
  _CaptureFailureReported = 1;
  TraceCaptureFailed();
}

// Produces the capture report by running the capture and the set-up of the sweep spec, without
// running the sweep. The status flag it sets stays on until Remove, Initialize or GlobalMesh
// clears it. On an early error the table and codes remain null.
HRESULT VyrQelSweep3DMesherADP::GetMeshCaptureStatus(VyrQelHashPTab*& table, VyrQelStListOfPartitions& partitions,
                                                     unsigned int*& codes)
{
  table = nullptr;
  codes = nullptr;
  _KeptFaces = _ReplacedFaces = _OtherFaces = 0;
  // Cleared so that this run records its own target state in CreateCaptures and does not reuse
  // that of an earlier run.
  _TargetStateAtCapture = 0;
  if (!IsInitialized() || !_studio || !_studio->IsInitialized() || !_meshPart)
    return E_UNEXPECTED;

  // Captured and set up as for a request, but nothing emptied and no layer count kept.
  _StatusOnly = 1;
  VYR_TRY(UpdateMeshFaceCapture());
  _studio->SetDimension(3);
  VYR_TRY(BuildCellPartition());
  VYR_TRY(UpdateSweep3DSpec());

  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  if (!specs)
    return E_UNEXPECTED;
  VyrIQelStSpec* spec = specs->GetDefaultSpec();
  if (!spec || spec->GetState() < kSpecComputed)
    return VYR_FAIL("the sweep spec was not computed for the capture report");
  const VyrIQelSweep3DCapture_var capture(spec);
  if (!capture)
    return VYR_FAIL("the default spec gives no capture report");
  VYR_TRY(capture->GetMeshCaptureStatus(table, partitions, codes, _KeptFaces, _ReplacedFaces, _OtherFaces));
  return S_OK;
}

// Hands out the counts left by the last GetMeshCaptureStatus. Initialize sets them to zero, while
// Remove does not reset them.
HRESULT VyrQelSweep3DMesherADP::GetMeshCaptureNumber(int& kept, int& replaced, int& other)
{
  kept = _KeptFaces;
  replaced = _ReplacedFaces;
  other = _OtherFaces;
  return S_OK;
}

int VyrQelSweep3DMesherADP::GetTargetMeshState()
{
  VyrQelStListOfPartitions targets;
  // Zero covers both a failed lookup and a part without target, and CreateCaptures reads it as a
  // state not recorded yet.
  if (FAILED(GetTargetPartitions(targets)) || targets.GetNumberOf() == 0)
    return 0;
  int state = 0;
  bool first = true;
  for (VyrIQelStPartition* target : targets)
  {
    const int next = target ? static_cast<int>(target->GetMeshState()) : 0;
    if (first)
      state = next;
    else if (next != state)
      state = next == kEmpty ? 2 : std::min(state, next);
    first = false;
  }
  return state;
}

// Leaves imposed at 0 and layers at -1 unless the user gives the number of layers. The guide check
// takes that pair as leave to use the count of the first meshed guide.
void VyrQelSweep3DMesherADP::GetTargetNbLayers(unsigned char& imposed, int& layers) const
{
  imposed = 0;
  layers = -1;
  if (!_meshPart)
    return;
  const VyrIQelMesherParameterAccess_var access(_meshPart->GetComponent("Mesh"));
  if (!access)
    return;
  int useCount = 0;
  access->GetGlobalSpecification(_meshPart, "UseNbElements", useCount);
  if (useCount != kUserLayers)
    return;
  imposed = 1;
  access->GetGlobalSpecification(_meshPart, "NbElementsValue", layers);
}
