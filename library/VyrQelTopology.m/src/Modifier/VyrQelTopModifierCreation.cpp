// Edges made on a face between two vertices, along a curve or through coordinates, and the external
// edges made from the CAD model, through their creation operators.
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeOnFace.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperCreateEdgeBetween.h"
#include "VyrQelTopOperCreateEdgeCoor.h"
#include "VyrQelTopOperCreateEdgeExt.h"
#include "VyrQelTopOperCreateEdgeSplit.h"
#include "VyrQelTopOperCreateExtEdgesFromBoundaries.h"
#include "VyrQelTopOperCreateExtEdgesFromGuide.h"
#include "VyrQelTopOperCreateExtEdgesFromVyrEdge.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexFacesLocal.h"
#include "VyrQelTraceServices.h"
#include "VyrRawColl.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrIQelStPartition.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopSplitStep.h"
#include "VyrQelTopCurveExplicitation.h"
#include "VyrTyped.h"

#include <cmath>
#include <cstdint>

#include <algorithm>
#include <new>
#include <vector>

namespace
{
VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// A curve of fewer than two points has no length: an edge cannot lie on it.
bool IsNullCurve(const VyrQelTessCurve* curve, double limit)
{
  // A null curve passes as usable, because the creation methods accept a call without a curve;
  // what is refused is a curve that exists but has fewer than two points. The limit takes no part
  // in the decision and only goes into the trace.
  if (!curve || curve->GetNumberOfPoints() >= 2)
    return false;
  Print()->TraPrint("CurveOnSupport %x de longueur NULLE ! (lim %f ) \n",
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(curve)), limit);
  return true;
}

// Checks and runs a creation operator; the created edge is the output.
HRESULT RunCreation(VyrQelTopOperCreateEdge* oper, const char* checkTrace, const char* executeTrace,
                    VyrQelTopEdge*& edge)
{
  // Check runs on the operands that the caller has just set, and Execute is reached only when it
  // succeeds. Each failing stage prints its own trace and hands back its own code.
  HRESULT result = oper->Check();
  if (FAILED(result))
  {
    Print()->TraPrint("%s", checkTrace);
    return result;
  }
  result = oper->Execute();
  if (FAILED(result))
  {
    Print()->TraPrint("%s", executeTrace);
    return result;
  }
  // The output is written on success alone, so the callers clear it before they start. The
  // operator's edge is passed on untested, which is why CreateEdgesInDomain tests both the result
  // and the pointer.
  edge = oper->GetCreatedEdge();
  return S_OK;
}
}  // namespace

// Picks one of two operators, gives it the operands and lets RunCreation check and run it. The
// operators are shared members of the modifier, so SetOperands must come right before the run, or
// the operands of an earlier call would be used. The curve serves here for the length test alone;
// it is not among the operands.
HRESULT VyrQelTopModifier::CreateEdgeOnFace(VyrQelTopVertex* first, VyrQelTopVertex* second, VyrQelTopFace* face,
                                            VyrQelTopDomain*, VyrQelTessCurve* curve, VyrQelTopEdgeExternal* external,
                                            VyrQelTopEdge*& edge)
{
  edge = nullptr;
  if (!first || !second || !face)
    return VYR_FAIL("an edge on a face needs two vertices and the face");
  if (!first->GetTopManager())
    return E_UNEXPECTED;
  // With an outer edge the two ends may be the same vertex, which gives a closed edge; the split
  // operator is not offered that case.
  if (first == second && !external)
    return VYR_FAIL("an edge from a vertex to itself needs an outer edge");
  if (IsNullCurve(curve, 0.0))
    return VYR_FAIL("the curve of the new edge has no length");
  VyrQelTopOperCreateEdge* oper = nullptr;
  if (external)
  {
    if (_OperCreateEdgeExt)
      _OperCreateEdgeExt->SetOperands(first, second, face, UndoFlag(), external);
    oper = _OperCreateEdgeExt;
  }
  else
  {
    if (_OperCreateEdgeSplit)
      _OperCreateEdgeSplit->SetOperands(first, second, face, UndoFlag());
    oper = _OperCreateEdgeSplit;
  }
  // A missing operator was skipped above instead of being dereferenced, so this one test covers
  // both branches.
  if (!oper)
    return VYR_FAIL("the topology has no operator to create the edge");
  return RunCreation(oper, "_OperCreateEdge -> Check() KO \n", "_OperCreateEdge -> Execute() KO \n", edge);
}

// First looks for an edge that already joins the two vertices along the same curve, then creates
// one. The value of found tells the caller which happened: 0 for a new edge, 1 for a reused
// inactive edge, 2 for a reused active one. CreateEdgesInDomain stores it beside the edge in its
// map.
HRESULT VyrQelTopModifier::CreateEdgeOnFace(VyrQelTopVertex* first, VyrQelTopVertex* second, VyrQelTopFace* face,
                                            VyrQelTopDomain* domain, VyrQelTessCurve* curve,
                                            VyrQelTopEdgeExternal* external, int count,
                                            VyrQelListOfTopologicalObject* objects, const double reals[2],
                                            const int integers[2], int reuse, VyrQelTopEdge*& edge, int& found)
{
  edge = nullptr;
  found = 0;
  // The face is not tested yet, since a reused edge can be returned without one; it becomes
  // mandatory only once a new edge has to be made.
  if (!first || !second || (count != 0 && (!objects || !reals || !integers)))
    return VYR_FAIL("an edge on a face needs two vertices and the objects it runs between");
  VyrQelTopManager* manager = first->GetTopManager();
  if (!manager || !manager->GetMeshSpecs())
    return E_UNEXPECTED;
  if (first == second && count == 0)
    return VYR_FAIL("an edge from a vertex to itself needs objects to run between");
  // The maximum mesh size is the length scale for the tolerances below, which is why the mesh
  // specifications are a precondition here and not in the shorter overload.
  const double size = manager->GetMeshSpecs()->GetMaxSize();
  if (reuse)
  {
    VyrQelListOfTopologicalObject common;
    first->GetCommonObjects(second, VyrQelTopologicalDimension::Edge, common, 2, nullptr);
    for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(common))
    {
      // An edge without a first use is passed over, even if its curve would match.
      if (!candidate || !candidate->GetFirstUse())
        continue;
      const VyrQelTessCurve* own = candidate->GetCurveOnSupport();
      // An active edge is matched ten times more loosely than an inactive one. With a maximum size
      // of 10, the curves may differ by 1.0 for an active candidate and by 0.1 for an inactive
      // one.
      const double tolerance = candidate->IsActive() ? 0.1 * size : 0.01 * size;
      // Without a curve on both sides there is nothing to compare, so a call with a null curve
      // reuses no edge and goes on to creation.
      if (!own || !curve || !own->IsEqual(curve, tolerance))
        continue;
      // The first match wins and the search stops; a closer match later in the list is not looked
      // for.
      edge = candidate;
      found = candidate->IsActive() ? 2 : 1;
      if (VyrQelTopPrint::Get())
        Print()->TraPrint("modifier::CreateedgeOnFace : trouve ed %u existant \n", candidate->GetTag());
      break;
    }
    if (edge)
    {
      if (VyrQelTopPrint::Get())
        Print()->TraPrint("modifier::CreateEdgeOnFace : renvoie ed %u existant \n", edge->GetTag());
      return S_OK;
    }
  }
  if (!face)
    return VYR_FAIL("an edge on a face needs the face");
  if (IsNullCurve(curve, 0.001 * size))
    return VYR_FAIL("the curve of the new edge is shorter than the topology's tolerance");
  VyrQelTopOperCreateEdge* oper = nullptr;
  // The outer edge takes precedence over the count: when both are given, the objects, reals and
  // integers are ignored. Without an outer edge, a count of zero means a plain split of the face
  // and a positive count an edge between objects.
  if (external)
  {
    if (_OperCreateEdgeExt)
      _OperCreateEdgeExt->SetOperands(first, second, face, UndoFlag(), external);
    oper = _OperCreateEdgeExt;
  }
  else if (count == 0)
  {
    if (_OperCreateEdgeSplit)
      _OperCreateEdgeSplit->SetOperands(first, second, face, UndoFlag());
    oper = _OperCreateEdgeSplit;
  }
  else if (count > 0)
  {
    // The array below reads entries 0 to 3 without further tests, so the size must be checked
    // first.
    if (objects->Size() != 4)
      return VYR_FAIL("an edge between objects needs four of them");
    VyrQelTopologicalObject* const four[4] = {objects->GetAt(0), objects->GetAt(1), objects->GetAt(2),
                                              objects->GetAt(3)};
    if (_OperCreateEdgeBetween)
      _OperCreateEdgeBetween->SetOperands(first, second, face, domain, four, count, integers, reals, UndoFlag());
    oper = _OperCreateEdgeBetween;
  }
  else
    return VYR_FAIL("an edge between objects needs a count of them");
  if (!oper)
    return VYR_FAIL("the topology has no operator to create the edge");
  return RunCreation(oper, "_OperCreateEdge -> Check() KO \n", "_OperCreateEdge -> Execute() KO \n", edge);
}

// The points come as one flat list of x, y, z values. Unlike the two methods above, this one does
// not refuse equal first and second vertices.
HRESULT VyrQelTopModifier::CreateEdgeOnFaceFromCoor(VyrQelTopVertex* first, VyrQelTopVertex* second,
                                                    VyrQelTopFace* face, VyrQelTopDomain*, VyrQelTessCurve* curve,
                                                    VyrQelTopVertex* start, VyrQelTopVertex* end,
                                                    const VyrRawColl<double>& coordinates, VyrQelTopEdge*& edge)
{
  edge = nullptr;
  const int values = coordinates.Size();
  // At least one whole point is needed: 3 or 6 values make one or two points, while 0 or 4 values
  // are refused.
  if (!first || !second || !face || !start || !end || values < 3 || values % 3 != 0)
    return VYR_FAIL("an edge from coordinates needs its vertices, the face and whole points");
  if (!first->GetTopManager())
    return E_UNEXPECTED;
  if (IsNullCurve(curve, 0.0))
    return VYR_FAIL("the curve of the new edge has no length");
  if (!_OperCreateEdgeCoor)
    return VYR_FAIL("the topology has no operator to create an edge from coordinates");
  _OperCreateEdgeCoor->SetOperands(first, second, face, start, end, coordinates, UndoFlag());
  return RunCreation(_OperCreateEdgeCoor, "_OperEdgeCoor -> Check() KO \n", "_OperEdgeCoor -> Execute() KO \n",
                     edge);
}

// ---- External edges from the CAD model --------------------------------------------------------------

HRESULT VyrQelTopModifier::CreateExternalEdgesFromBoundaries(int identifier, double tolerance, int option,
                                                             const VyrQelTopConstructData& construct,
                                                             const VyrQelTopWireData& wire,
                                                             VyrQelArrayOfPtr& projections)
{
  // The output is emptied before the checks, so after a failure the caller finds no projections
  // left from an earlier call.
  projections.RemoveAll();
  VyrQelTopManager* manager = GetTopManager();
  if (!_Algorithms || !manager || !_OperCreateExtEdgesFromBoundaries || !manager->GetMeshSpecs())
    return E_UNEXPECTED;
  _OperCreateExtEdgesFromBoundaries->SetOperands(tolerance, identifier, option, construct, wire);
  const HRESULT result = _OperCreateExtEdgesFromBoundaries->Execute();
  if (FAILED(result))
    return result;
  // The operator's results are copied pointer by pointer after a successful run, because the
  // operator is shared and its operands are set again by the next call.
  for (void* projection : _OperCreateExtEdgesFromBoundaries->GetProjections())
    projections.Append(projection);
  return result;
}

// Projects one CAD edge along a path. There are three outcomes to tell apart: a success with a
// projection, S_FALSE with a null projection when one exists already, and a failure. SUCCEEDED
// accepts S_FALSE too, so a caller must look at the pointer before using it.
HRESULT VyrQelTopModifier::CreateExternalEdgesFromVyrEdge(int identifier, std::uint32_t shapeTag, std::uint8_t flag,
                                                          VyrEdge* edge, VyrQelPath* path,
                                                          VyrQelArrayOfPtr* projections, double tolerance,
                                                          int option, const VyrQelTopConstructData& construct,
                                                          const VyrQelTopWireData& wire,
                                                          VyrQelTopProjectCurve*& projection)
{
  projection = nullptr;
  if (!edge || !path)
  {
    VYR_QEL_LOG_ERROR("\"Invalid Argument\"", E_INVALIDARG);
    return E_INVALIDARG;
  }
  VyrQelTopManager* manager = GetTopManager();
  if (!_Algorithms || !manager || !_OperCreateExtEdgesFromVyrEdge || !manager->GetMeshSpecs())
    return E_UNEXPECTED;
  // The lookup comes before SetOperands, so a repeated request for the same edge and path leaves
  // the operator untouched and makes no second projection.
  if (VyrQelTopOperCreateExtEdgesFromVyrEdge::GetProjectCurve(manager, edge, path))
  {
    Print()->TraPrint("CreateExternalEdgesFromVyrEdge : Try to create existing Isolated TopEdge \n");
    return S_FALSE;
  }
  _OperCreateExtEdgesFromVyrEdge->SetOperands(edge, path, projections, tolerance, identifier, shapeTag, flag, option,
                                              construct, wire);
  const HRESULT result = _OperCreateExtEdgesFromVyrEdge->Execute();
  if (FAILED(result))
    return result;
  projection = _OperCreateExtEdgesFromVyrEdge->GetProjectCurve();
  // A run that reports success but yields no projection becomes E_FAIL; a null projection with a
  // succeeding code is thus left to the S_FALSE case.
  return projection ? result : E_FAIL;
}

// Follows the same steps and return codes as CreateExternalEdgesFromVyrEdge, but with its own
// operator, and without the flag and the array of projections.
HRESULT VyrQelTopModifier::CreateExternalEdgesFromGuide(int identifier, std::uint32_t shapeTag, VyrEdge* edge,
                                                        VyrQelPath* path, double tolerance, int option,
                                                        const VyrQelTopConstructData& construct,
                                                        const VyrQelTopWireData& wire,
                                                        VyrQelTopProjectCurve*& projection)
{
  projection = nullptr;
  if (!edge || !path)
  {
    VYR_QEL_LOG_ERROR("\"Invalid Argument\"", E_INVALIDARG);
    return E_INVALIDARG;
  }
  VyrQelTopManager* manager = GetTopManager();
  if (!_Algorithms || !manager || !_OperCreateExtEdgesFromGuide || !manager->GetMeshSpecs())
    return E_UNEXPECTED;
  // The search goes through the other operator's static lookup, so a projection found there for
  // this edge and path also stops the creation from a guide.
  if (VyrQelTopOperCreateExtEdgesFromVyrEdge::GetProjectCurve(manager, edge, path))
  {
    Print()->TraPrint("CreateExternalEdgesFromVyrEdge : Try to create existing Isolated TopEdge \n");
    return S_FALSE;
  }
  _OperCreateExtEdgesFromGuide->SetInputs(edge, path, tolerance, identifier, shapeTag, option, construct, wire);
  const HRESULT result = _OperCreateExtEdgesFromGuide->Execute();
  if (FAILED(result))
    return result;
  projection = _OperCreateExtEdgesFromGuide->GetProjectCurve();
  return projection ? result : E_FAIL;
}

// ---- Edges along a path between two vertices ----------------------------------------------------------

namespace
{
// Empties and deletes a split chain, with the curve of its head.
void DeleteChain(VyrQelTopSplitStep*& chain)
{
  // Null is accepted, so callers can clean up without knowing whether the chain was built or has
  // already been deleted.
  if (!chain)
    return;
  chain->RemoveSteps();
  if (VyrQelTessCurve* curve = chain->GetCurve())
    curve->Release();
  // The head lets go of the curve before it is deleted, so that it holds no pointer to a curve
  // whose reference was given up here.
  chain->SetCurve(nullptr);
  delete chain;
  // The pointer is taken by reference and cleared, which makes a second call on the same variable
  // harmless. CreateEdgeBetweenVertices relies on this after CreateEdgesInDomain.
  chain = nullptr;
}

// The edges of a path, in the map's order, become edge wires where their common vertices may go:
// the path assembly. traces[0..2]: no common vertex, failed inactivation, nothing created.
HRESULT AssemblePath(VyrQelTopModifier& modifier, const std::vector<VyrQelTopEdge*>& edges, VyrQelTopVertex* first,
                     VyrQelTopVertex* second, VyrQelListOfTopologicalObject& created, bool fromVertices)
{
  // Works in two passes: the first collects the vertices between neighbouring edges, the second
  // tries to inactivate them one by one so that the edges merge into wires. The vertices are
  // collected beforehand because inactivation changes the topology that the first pass reads.
  const int n = static_cast<int>(edges.size());
  std::vector<VyrQelTopVertex*> between;
  for (int i = 0; i + 1 < n; ++i)
  {
    VyrQelListOfTopologicalObject common;
    edges[i]->GetCommonObjects(edges[i + 1], VyrQelTopologicalDimension::Vertex, common);
    for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(common))
    {
      if (!vertex)
        continue;
      // A single shared vertex is replaced by its current one. On a closed path two edges can
      // share both their ends, and the vertex where the path starts and finishes must then stay,
      // so it is left out.
      if (common.Size() == 1)
        vertex = vertex->GetCurrentVertex();
      else if (first == second && vertex == first)
        continue;
      // Each vertex is kept once, since it can be inactivated only once. If this leaves fewer
      // vertices than joints, the second pass runs out of them and returns E_FAIL.
      if (std::find(between.begin(), between.end(), vertex) == between.end())
        between.push_back(vertex);
    }
  }
  // growing tells that the last entry of created is a wire still being extended; lastFailed tells
  // that the last edge is in no wire yet. The latter starts as true so that a single edge, which
  // has no joint, is still delivered.
  bool growing = false;
  bool lastFailed = true;
  auto appendOnce = [&created](VyrQelTopologicalObject* object) {
    if (!created.Contains(object))
      created.Append(object);
  };
  // Example with edges e0 to e3 and joints v0 to v2. If only v1 refuses, v0 gives a wire of e0 and
  // e1, and v2 starts a second wire with e2 and e3. If v2 refuses as well, the result is the first
  // wire, then e2 and e3 on their own.
  for (int i = 0; i + 1 < n; ++i)
  {
    VyrQelTopVertex* vertex = i < static_cast<int>(between.size()) ? between[i] : nullptr;
    if (!vertex)
    {
      if (fromVertices)
        Print()->TraPrint("VyrQelTopModifier::CreateEdgesFromVertices : Pas de vertex commun pour l'edge = %u\n",
                          edges[i]->GetTag());
      return E_FAIL;
    }
    VyrQelTopEdgeWire* wire = nullptr;
    const HRESULT inactivated = modifier.InactivateVertex(vertex, wire, 1, nullptr);
    // Success without a wire counts as a refusal, because there would be nothing to put into the
    // output.
    if (SUCCEEDED(inactivated) && wire)
    {
      if (!growing)
        created.Append(wire);
      else
        created.SetAt(created.Size(), wire);  // the array's own index counts from 1: the last entry
      growing = true;
      lastFailed = false;
    }
    else
    {
      // When a wire was growing, this edge is already part of it through the previous joint, so it
      // is added on its own only if no wire was in progress.
      if (!growing)
        appendOnce(edges[i]);
      if (fromVertices)
        Print()->TraPrint("VyrQelTopModifier::CreateEdgesFromVertices : Inactivate vertex = %u KO\n",
                          vertex->GetTag());
      else
        Print()->TraPrint("InactivateVertex %u KO\n", vertex->GetTag());
      growing = false;
      lastFailed = true;
    }
  }
  // The loop handles the edge before each joint; the edge after the last joint is left over unless
  // that joint merged it into a wire.
  if (lastFailed && n > 0)
    appendOnce(edges[n - 1]);
  if (created.Size() == 0)
  {
    if (fromVertices)
      Print()->TraPrint("VyrQelTopModifier::CreateEdgesFromVertices : Nombre Created Edge = 0 \n");
    else
      Print()->TraPrint("Created Edge == NULL ,  nbEdgeElem %i\n", n);
  }
  return S_OK;
}
}  // namespace

// Tries the candidate domains in turn and stops at the first one that holds a valid path. On
// success domain is that domain, path is a chain that the caller must delete, and curve is a
// separate clone that the caller must release.
HRESULT VyrQelTopModifier::ComputePath2(VyrQelTopVertex* first, VyrQelTopVertex* second, int count,
                                        VyrQelListOfTopologicalObject*, const double*, const int*, double tolerance,
                                        std::uint8_t mode, VyrQelTopDomain*& domain, VyrQelTopSplitStep*& path,
                                        VyrQelTessCurve*& curve)
{
  path = nullptr;
  curve = nullptr;
  if (!first || !second)
    return VYR_FAIL("a path needs two vertices");
  VyrQelTopManager* manager = first->GetTopManager();
  if (!manager)
    return E_UNEXPECTED;
  if (first == second && count == 0)
    return VYR_FAIL("a path from a vertex to itself needs objects to pass");
  VyrQelListOfTopologicalObject candidates;
  // A domain given by the caller is the only one tried; otherwise the domains common to both
  // vertices are.
  if (domain)
    candidates.Append(domain);
  else
    first->GetCommonObjects(second, VyrQelTopologicalDimension::Domain, candidates, 0, nullptr);
  if (candidates.Size() == 0)
    return VYR_FAIL("the vertices of the path share no domain");
  const bool simplifying = manager->GetStep() == VyrQelStepSimplificationRunning;
  const bool print = VyrQelTopPrint::Get() != 0;
  for (int k = 0; k < candidates.Size(); ++k)
  {
    const bool last = k == candidates.Size() - 1;
    // The caller's pointer serves as the loop variable, so after a failure it holds the last
    // candidate tried and not the value passed in.
    domain = static_cast<VyrQelTopDomain*>(candidates.GetAt(k));
    if (!domain || !domain->IsActive())
      continue;
    if (simplifying)
    {
      VyrIQelStPartition* partition = manager->GetPartitionFromTag(domain->GetTag());
      // While simplification runs, a domain whose partition has a mesh state other than 1 is
      // passed over, so that no path is laid through it. A domain without a partition is still
      // tried.
      if (partition && static_cast<int>(partition->GetMeshState()) != 1)
      {
        Print()->TraPrint("VyrQelTopModifier::ComputePath2 Try to create path in meshed domain %u\n", domain->GetTag());
        continue;
      }
    }
    if (count != 0)
      continue;
    VyrQelTessCurve* found = domain->ComputePath(first, second, nullptr, 1, 0);
    if (!found)
      continue;
    if (curve)
      curve->Release();
    // The clone is taken before the chain gets the found curve, because computing or validating
    // the path works on the chain, and DeleteChain releases the head's curve. The caller's copy is
    // independent of both.
    curve = found->Clone();
    path = new (std::nothrow) VyrQelTopSplitStep(first, second, found);
    if (!path)
    {
      if (print)
        Print()->TraPrint("VyrQelTopSplitStep KO : Pb m\351moire ? \n");
      // No chain exists to take over the found curve, so it is released here.
      found->Release();
      if (!last && curve)
      {
        curve->Release();
        curve = nullptr;
      }
      continue;
    }
    // Zero means that the path is accepted. During simplification the chain computes its path with
    // a second tolerance ten times the first, and a failure is mapped to -999; otherwise the code
    // comes from ValidatePath.
    int code = 0;
    if (simplifying)
      code = FAILED(path->ComputePath(domain, tolerance, 10.0 * tolerance)) ? -999 : 0;
    else
      code = path->ValidatePath(domain, tolerance, 1, 1, mode);
    if (code == 0)
    {
      if (print)
        Print()->TraPrint("Fin ComputePath (de vt %u au vt %u) : ier = %i (nbChg %i)\n", first->GetTag(),
                          second->GetTag(), 0, path->GetNbSteps() - 2);
      return S_OK;
    }
    if (print)
      Print()->TraPrint("ier %i:  passer directement au domaine suivant \n", code);
    DeleteChain(path);
    // The clone of a rejected path is dropped before the next candidate. For the last candidate it
    // stays in curve although the method fails, so a caller must be ready to release it after a
    // failure too.
    if (!last && curve)
    {
      curve->Release();
      curve = nullptr;
    }
  }
  return VYR_FAIL("no domain of the vertices holds a valid path between them");
}

// Runs the whole sequence: ComputePath2 finds the path, CreateEdgesInDomain makes its edges, and
// AssemblePath merges them into wires. createdMap receives the elementary edges with their reuse
// codes, created the final edges or wires, and curve the clone from ComputePath2, which belongs to
// the caller.
HRESULT VyrQelTopModifier::CreateEdgeBetweenVertices(VyrQelTopDomain* domain, VyrQelTopVertex* first,
                                                     VyrQelTopVertex* second, int count,
                                                     VyrQelListOfTopologicalObject* objects, const double reals[2],
                                                     const int integers[2], int reuse,
                                                     VyrQelListOfTopologicalObject& created,
                                                     VyrQelMapOfTopologicalObject& createdMap, VyrQelTessCurve*& curve,
                                                     double step, std::uint8_t mode)
{
  created.RemoveAll();
  createdMap.Reset();
  curve = nullptr;
  if (!first || !second || (count != 0 && (!objects || !integers || !reals)))
    return E_INVALIDARG;
  VyrQelTopManager* manager = first->GetTopManager();
  if (!manager || !manager->GetMeshSpecs())
    return E_UNEXPECTED;
  const double size = manager->GetMeshSpecs()->GetMaxSize();
  // A negative step asks for the default: with a maximum size of 10 the tolerance is 0.1. A step
  // of zero is taken as given.
  const double tolerance = step >= 0.0 ? step : 0.01 * size;
  VyrQelTopSplitStep* chain = nullptr;
  const HRESULT computed =
      ComputePath2(first, second, count, objects, reals, integers, tolerance, mode, domain, chain, curve);
  if (FAILED(computed))
  {
    Print()->TraPrint("ComputePath2 KO between Vt1=%u, deg1=%d, Vt2=%u, deg2=%d\n", first->GetTag(),
                      first->GetDegree(0), second->GetTag(), second->GetDegree(0));
    DeleteChain(chain);
    return computed;
  }
  if (!domain)
  {
    DeleteChain(chain);
    Print()->TraPrint("ComputePath2 ne renvoie pas de domaine pour le split\n");
    return VYR_FAIL("the path between the vertices lies in no domain");
  }
  if (!chain)
    return VYR_FAIL("the path between the vertices has no steps");
  // The tolerance for the edges is a tenth of the mesh size or of the path length, whichever is
  // smaller: size 10 and length 4 give 0.4. Mode 0 replaces it by the path tolerance. The length
  // must be read now, while the chain still exists.
  double edgeStep = std::min(0.1 * size, 0.1 * chain->GetLength());
  if (mode == 0)
    edgeStep = tolerance;
  const HRESULT made =
      CreateEdgesInDomain(chain, domain, edgeStep, nullptr, count, objects, reals, integers, reuse, createdMap);
  // CreateEdgesInDomain deletes the chain once its walk is over, but returns earlier on some
  // errors with the chain intact. This call covers those returns and does nothing otherwise.
  DeleteChain(chain);
  if (FAILED(made))
  {
    Print()->TraPrint("CreateEdgesInDomain KO\n");
    return made;
  }
  std::vector<VyrQelTopEdge*> edges;
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(createdMap))
    edges.push_back(object);
  if (edges.empty())
    return VYR_FAIL("no edge was made along the path");
  // One edge has no joint to remove and is delivered as it is.
  if (edges.size() == 1)
    created.Append(edges.front());
  else if (FAILED(AssemblePath(*this, edges, first, second, created, false)))
    return VYR_FAIL("the edges made along the path do not join its vertices");
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(created))
  {
    // The check is made on the final objects, after the merging. A failure here does not undo
    // anything: the edges and the filled outputs remain.
    const short checked = object->Check();
    if (checked != 0)
    {
      Print()->TraPrint("Check  CreatedEdge tag %u renvoie  ier = %i\n", object->GetTag(), checked);
      return VYR_FAIL("an edge made along the path does not check");
    }
  }
  return made;
}

// Walks the chain step by step and makes an edge between each pair of successive vertices,
// splitting the edges that the path crosses where a step has no vertex. Reused or new, the edges
// are then activated. The chain is consumed: once the walk ends, path is deleted and null.
HRESULT VyrQelTopModifier::CreateEdgesInDomain(VyrQelTopSplitStep*& path, VyrQelTopDomain* domain, double tolerance,
                                               VyrQelTopEdgeExternal* external, int count,
                                               VyrQelListOfTopologicalObject* objects, const double reals[2],
                                               const int integers[2], int reuse, VyrQelMapOfTopologicalObject& created)
{
  created.Reset();
  if (!path)
    return VYR_FAIL("the edges in a domain need a path");
  if (!domain)
  {
    Print()->TraPrint("!! Mode MultiDomain NOT YET SUPPORTED\n");
    return VYR_FAIL("the edges of a path across several domains cannot be made");
  }
  VyrQelTopManager* manager = domain->GetTopManager();
  if (!manager || !path->GetNext() || !path->GetVertex())
    return VYR_FAIL("the path of the edges in a domain has no start vertex or no next step");
  const bool print = VyrQelTopPrint::Get() != 0;
  // The first and last steps are the end vertices, the others are changes of face. Five steps give
  // three changes and, as the loop includes the upper bound, four stretches of path.
  const int changes = path->GetNbSteps() - 2;
  if (print)
    Print()->TraPrint("\nnbChange %i in SplitStep a partir de Vertex %u\n", changes, path->GetVertex()->GetTag());
  VyrQelTopVertex* previous = path->GetVertex();
  VyrQelTopEdge* lastAdded = nullptr;
  // A nonzero code stops the walk but not the method: the chain is still deleted and the edges
  // made so far are still activated before E_FAIL is returned. The values 17, 18, 19 and 22 tell
  // the failing stage apart.
  int code = 0;
  VyrQelTopSplitStep* current = path;
  for (int i = 0; i <= changes && code == 0; ++i)
  {
    VyrQelTessCurve* stepCurve = current->GetCurve();
    VyrQelTopSplitStep* next = current->GetNext();
    if (!stepCurve || !stepCurve->GetMainOwner() || !next)
      break;
    VyrQelTopVertex* vertex = next->GetVertex();
    if (vertex)
    {
      if (print)
        Print()->TraPrint("(%i) prevVt %u et Recupere Vertex %u in SplitStep \n", i, previous->GetTag(),
                          vertex->GetTag());
    }
    else
    {
      VyrQelTopEdge* crossed = next->GetCrossedEdge();
      if (!crossed)
      {
        if (print)
          Print()->TraPrint("Pas d'edge a splitter ni vertex pour le %i/%i Chgnt de Face \n", i, changes);
        current->Dump();
        next->Dump();
        code = 17;
        break;
      }
      // An abscissa of -1 marks a crossing to be skipped. previous is not moved, so the next edge
      // starts from the same vertex as this one would have.
      if (next->GetAbscissa() == -1.0)
      {
        if (print)
          Print()->TraPrint("Saute le chg %i/%i Chgnt de Face \n", i, changes);
        current = next;
        continue;
      }
      VyrQelTopEdge* sub = nullptr;
      double subAbscissa = 0.0;
      // The crossed edge may have been split since the path was computed, so the crossing is
      // converted to the piece that now covers it and to the abscissa on that piece.
      crossed->GetCurrentAbsc(next->GetAbscissa(), sub, subAbscissa);
      if (!sub)
      {
        VYR_QEL_LOG_ERROR("\"VyrQelTopModifier::CreateEdgesInDomain ( edgeToSplit = NULL ) \"", E_FAIL);
        return VYR_FAIL("the edge that the path crosses has no current piece at the crossing");
      }
      if (print)
        Print()->TraPrint("edgeToSplit %u ; abcs %f \n", sub->GetTag(), subAbscissa);
      // Crossing an edge that is not inside a single domain would take the path out of the domain
      // being worked on, so the walk stops.
      if (!sub->IsMonoDomain())
      {
        if (print)
          Print()->TraPrint("ERREUR : Sort du domaine par l'edge Actif %u\n", sub->GetTag());
        code = 18;
        break;
      }
      // Creates the missing vertex on the crossed edge; from here on the step is treated like one
      // that had a vertex from the start.
      const short started = next->CreateStartVertex(this, tolerance, sub, subAbscissa, vertex, nullptr, nullptr);
      if (print && vertex)
        Print()->TraPrint("EdgeOnFace entre prevVertex = %u ; vertexC = %u  \n", previous->GetTag(), vertex->GetTag());
      if (started != 0 || !vertex)
      {
        if (print)
          Print()->TraPrint("%i CreateStartVertex renvoie  ier = %i\n", i, started);
        code = 19;
        break;
      }
    }
    // Two successive steps at the same vertex enclose no edge; the walk just moves on.
    if (vertex != previous)
    {
      auto* face = static_cast<VyrQelTopFace*>(stepCurve->GetMainOwner());
      if (manager->GetStep() == VyrQelStepSimplificationRunning)
      {
        // During simplification the faces around the two vertices decide: if they have exactly one
        // in common, it replaces the face that owns the curve. With none or several, the curve's
        // owner is kept.
        const VyrQelListOfTopologicalObject faces = VyrQelTopVertexFacesLocal::CommonFaces(
            VyrQelTopVertexFacesLocal::FacesOf(previous), VyrQelTopVertexFacesLocal::FacesOf(vertex));
        if (faces.Size() == 1)
          face = static_cast<VyrQelTopFace*>(faces.GetAt(0));
      }
      VyrQelTopEdge* edge = nullptr;
      int found = 0;
      const HRESULT made = CreateEdgeOnFace(previous, vertex, face, domain, stepCurve, external, count, objects,
                                            reals, integers, reuse, edge, found);
      if (FAILED(made) || !edge)
      {
        if (print)
          Print()->TraPrint("%i eme CreateEdgeOnFace renvoie  ier = %i\n", i, static_cast<int>(made));
        code = 22;
        break;
      }
      // Reuse can return the edge just added, which means that the path goes out and straight
      // back. The two passes cancel out: with A and B in the map, meeting B again leaves A, and
      // lastAdded becomes A so that a further return along A is cancelled too.
      if (edge == lastAdded)
      {
        if (print)
          Print()->TraPrint("CreateEdgesInDomain: Aller retour entre prevVertex = %u ; vertexC = %u  \n",
                            previous->GetTag(), vertex->GetTag());
        created.Remove(edge);
        lastAdded = created.Size() > 0 ? static_cast<VyrQelTopEdge*>(created.GetAt(created.Size() - 1)) : nullptr;
      }
      else
      {
        created.Add(edge, found);
        lastAdded = edge;
      }
    }
    previous = vertex;
    current = next;
  }
  DeleteChain(path);
  for (int i = 0; i < created.Size(); ++i)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(created.GetAt(i));
    // Edges reused in the active state need nothing more; the others are activated in map order.
    // The first refusal ends the method, and the edges after it stay as they are.
    if (!edge || edge->IsActive())
      continue;
    // A missing manager or operator fails the activation like any other refusal, with its trace.
    const HRESULT activated =
        edge->GetTopManager() && _OperActivateEdge ? ActivateEdge(edge, 0) : E_UNEXPECTED;
    if (FAILED(activated))
    {
      if (print)
        Print()->TraPrint("Fail to Activate edge %u\n", edge->GetTag());
      edge->Dump();
      return activated;
    }
  }
  return code != 0 ? E_FAIL : S_OK;
}

namespace
{
// The tolerance of a path explicitation: the step kept within limits that follow the topology size.
double ExplicitationTolerance(double step, double size)
{
  // One row of the table: for sizes from the given bound upwards, the step is kept between lower
  // and upper.
  struct Band
  {
    double from;
    double lower;
    double upper;
  };
  // The rows must stay in descending order because the first match is taken. A size of 500 falls
  // in the row from 1.0, so a step of 0.5 becomes 0.1 and a step of 0.001 becomes 0.01. The row
  // from 0.0 takes whatever is left.
  static constexpr Band kBands[] = {{1e6, 1.0, 10.0},   {1e4, 0.1, 1.0},    {1.0, 0.01, 0.1},
                                    {0.01, 1e-4, 0.01}, {1e-4, 1e-6, 1e-4}, {0.0, 1e-7, 1e-6}};
  for (const Band& band : kBands)
    if (size >= band.from || band.from == 0.0)
      return std::clamp(step, band.lower, band.upper);
  return step;
}
}  // namespace

// Gets a curve in each candidate domain, either computed or through the given coordinates, until
// the explicitation turns one into edges, which AssemblePath then merges. S_OK says that a curve
// was short enough to be tried, not that edges were made, so callers must look at created.
HRESULT VyrQelTopModifier::CreateEdgesFromVertices(VyrQelTopVertex* first, VyrQelTopVertex* second,
                                                   VyrQelTopDomain* domain, VyrRawColl<double>& coordinates,
                                                   double step, VyrQelListOfTopologicalObject& created,
                                                   VyrQelMapOfTopologicalObject* createdMap)
{
  created.RemoveAll();
  if (createdMap)
    createdMap->Reset();
  if (!first || !second)
    return E_INVALIDARG;
  const int values = coordinates.Size();
  VyrQelTopManager* manager = first->GetTopManager();
  // An empty list is valid and asks for a computed path; otherwise the list must hold whole points
  // of three values.
  if ((values != 0 && (values < 3 || values % 3 != 0)) || !manager)
    return E_UNEXPECTED;
  if (!manager->GetMeshSpecs())
    return VYR_FAIL("the topology has no mesh specifications");
  const double size = manager->GetMeshSpecs()->GetMaxSize();
  // With a maximum size of 100, a negative step becomes 0.5, which ExplicitationTolerance then
  // limits to 0.1.
  if (step < 0.0)
    step = 0.005 * size;
  const double tolerance = ExplicitationTolerance(step, size);
  VyrQelListOfTopologicalObject candidates;
  if (domain)
    candidates.Append(domain);
  else
    first->GetCommonObjects(second, VyrQelTopologicalDimension::Domain, candidates, 0, nullptr);
  if (candidates.Size() == 0)
    return VYR_FAIL("the vertices of the edges share no domain");
  double a[3];
  double b[3];
  first->GetCurrentCoor(a);
  second->GetCurrentCoor(b);
  // The straight distance between the current positions is the yardstick for the curve length. It
  // does not depend on the domain, so it is computed once.
  const double distance =
      std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
  VyrQelTopCurveExplicitation explicitation(manager, 0);
  bool tried = false;
  for (VyrQelTopDomain* candidate : VyrTyped<VyrQelTopDomain>(candidates))
  {
    if (!candidate || !candidate->IsActive())
      continue;
    VyrQelTessCurve* curve = nullptr;
    if (values == 0)
      curve = candidate->ComputePath(first, second, nullptr, 0, 0);
    else
    {
      // Through the coordinates, between copies of the two vertices' points.
      VyrQel2DPointOnSupport from(*first->GetPointOnSupport());
      VyrQel2DPointOnSupport to(*second->GetPointOnSupport());
      curve = VyrQelTessCurveServices::CreateCurveFromCoordinates(&from, &to, coordinates);
    }
    if (!curve)
    {
      Print()->TraPrint("VyrQelTopModifier::CreateEdgesFromVertices : Echec compute path ( dist = %f) entre vtxd = %u "
                        "et vtxf = %u dans le domaine = %u\n",
                        distance, first->GetTag(), second->GetTag(), candidate->GetTag());
      continue;
    }
    const double length = curve->GetLength(curve->GetNumberOfPoints() - 1);
    // A curve over six times the straight distance is taken as a detour: for a distance of 2, a
    // length of 13 is refused and 12 still passes. Between coinciding points the distance is 0, so
    // a curve with a positive length is refused.
    if (length > 6.0 * distance)
    {
      Print()->TraPrint("VyrQelTopModifier::CreateEdgesFromVertices : Echec compute path trop long ( dist = "
                        "%f/length = %f) entre vtxd = %u et vtxf = %u dans le domaine = %u\n",
                        distance, length, first->GetTag(), second->GetTag(), candidate->GetTag());
      curve->Release();
      continue;
    }
    tried = true;
    const HRESULT set = explicitation.SetPath(curve, first, second, candidate, step, tolerance, 10.0 * step,
                                              values ? &coordinates : nullptr, 0, 0);
    const HRESULT explicited = SUCCEEDED(set) ? explicitation.ExplicitPath() : set;
    // The curve is released on success and failure alike, after ExplicitPath has finished with it;
    // from here on only the explicitation's result is read.
    curve->Release();
    const VyrQelMapOfTopologicalObject& result = explicitation.GetResult();
    // An explicitation that fails or yields nothing is not final: the next domain is tried.
    if (FAILED(explicited) || result.Size() == 0)
      continue;
    std::vector<VyrQelTopEdge*> edges;
    for (int i = 0; i < result.Size(); ++i)
    {
      const VyrQelTopologicalObject* key = nullptr;
      int value = 0;
      if (!result.GetElement(i, key, value) || !key)
        continue;
      // The map hands out its keys as const, while activation, merging and the output lists need
      // modifiable edges.
      auto* edge = const_cast<VyrQelTopEdge*>(static_cast<const VyrQelTopEdge*>(key));
      edges.push_back(edge);
      if (createdMap)
        createdMap->Add(edge, value);
    }
    if (edges.size() == 1)
    {
      if (!created.Contains(edges.front()))
        created.Append(edges.front());
    }
    else
      AssemblePath(*this, edges, first, second, created, true);
    // The first domain that yields edges settles the matter; going on would create a second set
    // between the same vertices.
    break;
  }
  return tried ? S_OK : E_FAIL;
}
