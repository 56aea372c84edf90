/*
 * Cuts a topological edge in two at an abscissa along it, making a vertex and two halves that take
 * the edge's place in its contours. InternalCheck refuses edges that may not be cut, and Run
 * passes the operands to CutEdge. CutEdge records undo data, has PrepareCutEdge build the halves,
 * then has UpdateContourOnCutOrVertexActivation put them into the contours. For a wire,
 * PrepareCutEdge calls CutEdge again on the component at the abscissa, so the recursion ends at an
 * edge with no more than one component. Stream and UnStream carry the operands with the position
 * stored relative to the edge's length.
 */
#include "VyrQelTopOperCutEdge.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelTopology.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeCut.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseCut.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopEdgeUseWire.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexCut.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cfloat>
#include <utility>
#include <vector>

VYR_DEFINE_EXTENSION(VyrQelTopOperCutEdge, VyrQelTopOperator, "VyrQelTopOperator060");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCutEdge);

namespace
{
// InternalCheck applies its mesh restrictions only while the manager's step equals this value; at
// another step neither a mesh specification nor a meshed domain refuses the cut.
constexpr int kCutStep = 30;
// The mask joins values of two different enums, so it is kept as an int and applied to the plain
// status word in CopyInheritedBits.
constexpr int kInheritedBits = static_cast<int>(VyrQelTopEdgeStatus::InHole) |
                               static_cast<int>(VyrQelTopStatus::TemporarilyLocked) |
                               static_cast<int>(VyrQelTopStatus::PermanentlyLocked);

VyrTrace& Print() { return *VyrQelTraceServices::_Print; }

unsigned TagOf(const VyrQelTopologicalObject* object) { return object ? object->GetTag() : 0u; }

VyrQelTopManagerAlgorithms* AlgorithmsOf(VyrQelTopManager* manager)
{
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  return topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
}

// The use of edge that was cut out of parent, among the uses of edge that lie in an active domain
// or in no domain contour yet. A piece of a wire split at an activated vertex is no cut child: its
// use keeps the wire's use as its first child instead, and stands for that use all the same.
VyrQelTopEdgeUse* ChildUseOf(VyrQelTopEdge* edge, const VyrQelTopEdgeUse* parent)
{
  VyrQelTopEdgeUse* piece = nullptr;
  for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
  {
    VyrQelTopDomain* domain = use->GetDomain();
    if (domain && !domain->IsActive())
      continue;
    // A parent match wins at once, while a match through the child link is only remembered. A
    // later use in the radial ring that was really cut out of parent therefore still takes
    // precedence.
    if (use->GetParentAt(0) == parent)
      return use;
    if (!piece && use->GetChild() == parent)
      piece = use;
  }
  // A released component of a wire whose use lies on no active domain keeps no child link: the wire's
  // use still gathers it.
  if (!piece && parent)
    if (const auto* wireUse = dynamic_cast<const VyrQelTopEdgeUseWire*>(parent))
      piece = wireUse->GetInnerEdgeUse(edge);
  return piece;
}

// Bits can only be added here: one that is set on the source is set on the target, and one that is
// clear on the source leaves the target as it was.
void CopyInheritedBits(const VyrQelTopEdge* from, VyrQelTopEdge* to)
{
  const int bits = from->GetStatus() & kInheritedBits;
  if (bits)
    to->SetFlag(bits);
}
}  // namespace

// The number 60 agrees with the digits that end the extension name declared above; keep the two in
// step.
VyrQelTopOperCutEdge::VyrQelTopOperCutEdge() : VyrQelTopOperator(60)
{
  SetRecordVersions(2, 0);
  Reset();
}

// Results of an earlier run are cleared along with the operands, so a reused operator cannot
// report the old halves or vertex. With _RecordEdge null, Stream writes the edge itself in that
// slot.
void VyrQelTopOperCutEdge::SetOperands(VyrQelTopEdge* edge, double abscissa, int undoFlag)
{
  _Edge = edge;
  _Abscissa = abscissa;
  _UndoFlag = undoFlag;
  _RecordEdge = nullptr;
  _CutVertex = nullptr;
  _FirstEdge = nullptr;
  _SecondEdge = nullptr;
  _NewVertex = 0;
  Reset();
}

// The order of the tests matters: the pointer is tested before the tag is read, and the length
// before it is used as a divisor.
HRESULT VyrQelTopOperCutEdge::InternalCheck()
{
  if (!_Edge)
    return E_UNEXPECTED;
  if (_Edge->GetTag() == 0)
    return VYR_FAIL("the edge to cut has no tag");
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;

  if (static_cast<int>(manager->GetStep()) == kCutStep)
  {
    VyrIQelStSpec* spec = nullptr;
    // A specification blocks the cut unless it is one of the two capture kinds or the edge lies in
    // a bead; an edge without a specification goes on to the partition test.
    const VyrQelSpecOfType kind = _Edge->HasASpec(spec, 1);
    if (kind != VyrQelSpecOfType::None && kind != VyrQelSpecOfType::Capture &&
        kind != VyrQelSpecOfType::CaptureObject && !_Edge->IsInBead())
    {
      Print().TraPrint("Cut Edge Not Possible sur edge USERMESH %u: AbscCut absolue %f\n", _Edge->GetTag(), _Abscissa);
      return VYR_FAIL("an edge with a mesh specification cannot be cut");
    }
    VyrQelTopEdgeUseIterator uses(_Edge, 0, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
    {
      VyrQelTopDomain* domain = use->GetDomain();
      // Only active domains count, so a mesh held by an inactive domain, or a use with no domain
      // yet, does not prevent the cut.
      if (!domain || !domain->IsActive())
        continue;
      VyrIQelStPartition* partition = domain->GetStudioPartition();
      if (partition && partition->GetMeshState() != VyrQelStMeshEmpty)
      {
        Print().TraPrint("VyrQelTopOperCutEdge::InternalCheck: Cut edge not possible for meshed edge %u\n",
                         _Edge->GetTag());
        return VYR_FAIL("a meshed edge cannot be cut");
      }
    }
  }

  const double length = _Edge->GetLengthOnTess();
  if (length < DBL_EPSILON)
    return VYR_FAIL("the edge to cut has no length");
  // Both ends are accepted. On an edge of length 10, abscissas 0 and 10 give ratios 0 and 1 and
  // pass, while 12 gives 1.2 and is refused.
  const double ratio = _Abscissa / length;
  if (ratio < 0.0 || ratio > 1.0)
  {
    Print().TraPrint("Cut Edge Not Possible sur edge %u: Absc Relative %f\n", _Edge->GetTag(), ratio);
    return VYR_FAIL("the cut abscissa lies outside the edge");
  }
  const short check = _Edge->Check();
  if (check != 0)
  {
    Print().TraPrint("Cut Edge Not Possible sur edge %u: Check Edge To Cut renvoie ier = %i\n", _Edge->GetTag(),
                     static_cast<int>(check));
    return VYR_FAIL("the edge to cut is invalid");
  }
  // A collapsed edge must start and end at the same current vertex; two distinct ones contradict
  // the flag, and the cut is refused.
  if (_Edge->IsCollapsed())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    _Edge->GetCurrentVertices(start, end);
    if (start != end)
    {
      Print().TraPrint("ERREUR Edge To Cut %u declare Collapsed et ne l'est pas !!!\n", _Edge->GetTag());
      return VYR_FAIL("the edge said to be collapsed has two vertices");
    }
  }
  return S_OK;
}

HRESULT VyrQelTopOperCutEdge::Run()
{
  if (!_Edge)
    return E_UNEXPECTED;
  // The record version turns into two switches: version 0 sets neither, 1 sets only the first, and
  // 2 sets both. The first reaches CreateVertexCut and the second CreateEdgeFromComponents.
  const HRESULT hr = CutEdge(_Edge, _Abscissa, _UndoFlag, GetRecordVersion() >= 1, GetRecordVersion() >= 2,
                             _FirstEdge, _SecondEdge, _CutVertex, _NewVertex);
  if (FAILED(hr))
  {
    Print().TraPrint("Pas de cUT Edge1,Edge2 =%u %u Vertex Coupure = %u\n", TagOf(_FirstEdge), TagOf(_SecondEdge),
                     TagOf(_CutVertex));
    Print().TraPrint(" pour Cut Edge %u a l'absc %f  \n", _Edge->GetTag(), _Abscissa);
    return hr;
  }
  // A successful code is not enough: the vertex and both halves must exist as well, or the
  // operator reports failure.
  return _CutVertex && _FirstEdge && _SecondEdge ? S_OK : E_FAIL;
}

// Works on any edge, wire or not, and calls itself through PrepareCutEdge for the component of a
// wire. The output references are shared down that recursion, so cutVertex and newVertex set for
// the innermost edge reach the outer caller.
HRESULT VyrQelTopOperCutEdge::CutEdge(VyrQelTopEdge* edge, double abscissa, int undoFlag, bool version1,
                                      bool version2, VyrQelTopEdge*& first, VyrQelTopEdge*& second,
                                      VyrQelTopVertex*& cutVertex, std::uint32_t& newVertex)
{
  newVertex = 0;
  if (!edge)
    return VYR_FAIL("there is no edge to cut");
  VyrQelTopManager* manager = edge->GetTopManager();
  VyrQelTopManagerAlgorithms* algorithms = AlgorithmsOf(manager);
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!modifier)
    return VYR_FAIL("the manager has no modifier");
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetVertices(start, end);
  if (!start || !end)
    return VYR_FAIL("the edge to cut has lost a vertex");

  VyrQelTopEdge* working = edge;
  bool copied = false;
  bool copyDeleted = false;
  if (undoFlag == 1)
  {
    // The statuses are recorded before the cut alters them. Further down the working edge loses
    // its External flag, so registering later would save the changed status.
    manager->RegisterObjectModification(start, start->GetStatus());
    manager->RegisterObjectModification(end, end->GetStatus());
    manager->RegisterObjectModification(edge, edge->GetStatus());
    VyrQelListOfTopologicalObject domains;
    VyrQelListOfTopologicalObject copies;
    VYR_TRY(edge->CopyChildren(domains, copies));
    // With undo on, a wire is not split itself. A new wire is made from it, the old one is
    // registered as deleted, and every later step uses the new one through working.
    if (edge->GetNumberOfComponents() > 1)
    {
      VyrQelListOfTopologicalObject components;
      components.Append(edge);
      VyrQelTopEdgeWire* wire = nullptr;
      VYR_TRY(modifier->CreateEdgeFromComponents(components, 1, version2 ? 1 : 0, wire));
      unsigned char deleted = 0;
      manager->RegisterObjectDeletion(edge, edge->GetStatus(), deleted);
      edge->SetNotFlag(VyrQelTopStatus::External);
      edge->SetModified(1);
      working = wire;
      copied = true;
      // The answer is kept because it decides the cleanup at the end: the working copy is deleted
      // there only if this flag came back as zero.
      copyDeleted = deleted != 0;
    }
  }
  if (!working)
    return VYR_FAIL("no working edge to cut");

  // Both are found before any piece exists. Once the halves take the old use's place, the contour
  // holds two uses where it had one, and the edge can no longer be recognised as its only one.
  VyrQelTopDomainContour* monoContour = nullptr;
  VyrQelTopEdge* monoEdge = nullptr;
  if (!working->IsActive())
  {
    if (!working->IsLoop())
      monoContour = working->IsMonoContour();
    else
    {
      monoContour = working->IsMonoContour();
      // A closed edge needs a mono contour even when it has none yet, so the contour of its first
      // use is converted. An edge that is not a loop simply goes on with a null contour.
      if (!monoContour)
      {
        VyrQelTopEdgeUseIterator uses(working, 1, nullptr);
        VyrQelTopEdgeUse* use = uses.Next();
        if (!use || !use->GetContour())
          return VYR_FAIL("the working edge has no use on a contour");
        monoContour = use->GetContour();
        const short transformed = monoContour->TransformInMonoContour();
        if (transformed != 0)
        {
          Print().TraPrint("TransformInMonoContour KO %i\n", static_cast<int>(transformed));
          return VYR_FAIL("the working edge's contour cannot be made a mono-contour");
        }
      }
    }
    if (monoContour)
      monoEdge = monoContour->IsMonoEdge();
  }

  short firstOrientation = 1;
  short secondOrientation = 1;
  const HRESULT prepared = PrepareCutEdge(working, abscissa, undoFlag, version1, version2, first, firstOrientation,
                                          second, secondOrientation, cutVertex, newVertex);
  if (FAILED(prepared))
  {
    Print().TraPrint("Ed %u : PrepareCutEdge KO \n", working->GetTag());
    return prepared;
  }
  // PrepareCutEdge can return S_OK with null outputs, as it does for an edge that is not explicit.
  // This test turns that case into a failure before the halves are used.
  if (!cutVertex || !first || !second)
    return VYR_FAIL("the cut made no vertex or no halves");

  if (working->IsInWire())
  {
    first->SetChild(working->GetChild());
    second->SetChild(working->GetChild());
  }
  // The constraint state has three cases: constrained, explicitly unconstrained, or neither. In
  // the last one the halves are left as they were made.
  if (working->IsConstraint())
  {
    first->SetConstraint();
    second->SetConstraint();
  }
  else if (working->IsUnconstraint())
  {
    first->SetUnconstraint();
    second->SetUnconstraint();
  }
  CopyInheritedBits(working, first);
  CopyInheritedBits(working, second);

  const HRESULT updated = UpdateContourOnCutOrVertexActivation(algorithms, working, undoFlag, first, firstOrientation,
                                                               second, secondOrientation, cutVertex, monoEdge,
                                                               monoContour, newVertex);
  if (FAILED(updated))
  {
    Print().TraPrint(" UpdateContourOnCutOrVertexActivation KO \n");
    return updated;
  }

  // External is cleared only after the contours have accepted the halves. PrepareCutEdge reads
  // that flag to decide the status of the pieces, so clearing it sooner would change what they
  // receive.
  working->SetNotFlag(VyrQelTopStatus::External);
  working->SetModified(1);
  first->SetTopologicalState();
  second->SetTopologicalState();

  HRESULT hr = S_OK;
  if (undoFlag == 1)
  {
    // A plain edge registers the new vertex and both halves here. For a wire, the nested call on
    // its component has already registered the vertex and that component's halves, so the other
    // branch leaves them out.
    if (working->GetNumberOfComponents() <= 1 && !copied)
    {
      manager->RegisterObjectCreation(cutVertex, -1);
      manager->RegisterObjectCreation(first, -1);
      manager->RegisterObjectCreation(second, -1);
    }
    else
    {
      // Only a half that is itself a wire is registered at this level. Cutting the middle of three
      // components gives two halves of two components each, and both are registered; cutting the
      // first of two leaves one half with a single component, which is skipped.
      if (first->GetNumberOfComponents() > 1)
        manager->RegisterObjectCreation(first, -1);
      if (second->GetNumberOfComponents() > 1)
        manager->RegisterObjectCreation(second, -1);
      // The working copy has served its purpose once the halves exist. It is deleted unless the
      // earlier deletion request had already reported a nonzero flag.
      if (copied && !copyDeleted)
      {
        const HRESULT deleted = manager->DeleteObject(working, 1, 0);
        if (FAILED(deleted))
        {
          Print().TraPrint(" CutEdge Delete Working Edge   KO\n ");
          return deleted;
        }
      }
    }
    hr = first->RegisterChildren();
  }
  return hr;
}

// Builds the halves without touching the domain contours of the edge it is given; that is left to
// the caller. A wire is handled by cutting one component and splitting the wire at the new vertex,
// a plain edge by splitting its curve and creating the vertex, edges and uses directly.
HRESULT VyrQelTopOperCutEdge::PrepareCutEdge(VyrQelTopEdge* edge, double abscissa, int undoFlag, bool version1,
                                             bool version2, VyrQelTopEdge*& first, short& firstOrientation,
                                             VyrQelTopEdge*& second, short& secondOrientation,
                                             VyrQelTopVertex*& cutVertex, std::uint32_t& newVertex)
{
  // Outputs are reset first, so an early return cannot leave halves or a vertex from an earlier
  // cut in the caller's variables.
  first = nullptr;
  second = nullptr;
  firstOrientation = 0;
  secondOrientation = 0;
  cutVertex = nullptr;
  newVertex = 0;
  VyrQelTopManager* manager = edge ? edge->GetTopManager() : nullptr;
  if (!manager)
    return VYR_FAIL("the edge to cut has no manager");
  if (edge->IsExplicit() == 0)
  {
    VYR_QEL_LOG_ERROR("\"VyrQelTopEdgeExternal CANNOT BE CUTTED !!!\"", E_FAIL);
    return S_OK;
  }
  const double length = edge->GetLengthOnTess();
  // The sum equals 1.0 when the length is too small to register beside 1.0, roughly 1e-16 or less.
  // This is only traced; the division further down has its own guard against zero.
  if (length + 1.0 == 1.0)
    Print().TraPrint("*********** edge %u de longueur nulle dans PrepareCutEdge = %f\n", edge->GetTag(), length);

  if (edge->GetNumberOfComponents() > 1)
  {
    auto* wire = static_cast<VyrQelTopEdgeWire*>(edge);
    double localAbscissa = 0.0;
    int orientation = 1;  // of the component in the wire
    // The abscissa is turned into one local to the component. With components 4 and 6 long, both
    // running forward, abscissa 7 lies 3 into the second.
    VyrQelTopEdge* component = edge->GetComponent(abscissa, localAbscissa, &orientation);
    if (!component)
      return VYR_FAIL("no component of the wire lies at the abscissa");
    VyrQelTopEdge* firstHalf = nullptr;
    VyrQelTopEdge* secondHalf = nullptr;
    // The nested cut is complete in itself: it creates the vertex, updates the contours that hold
    // the component's uses and registers undo data. Only the wire's own component list remains to
    // be brought up to date here.
    const HRESULT cut = CutEdge(component, localAbscissa, undoFlag, version1, version2, firstHalf, secondHalf,
                                cutVertex, newVertex);
    if (FAILED(cut))
    {
      Print().TraPrint("PrepareCutEdge Wire : Cut Edge Elem %u Ko \n", component->GetTag());
      return cut;
    }
    if (!cutVertex || !firstHalf || !secondHalf)
      return VYR_FAIL("the cut of the wire's component made no vertex or no halves");
    // The vertex took its status from the component, which need not be external although the wire
    // is, so the flag is set from the wire.
    if (wire->IsExternal())
    {
      cutVertex->SetExternal();
      cutVertex->SetModified(1);
    }
    // The halves run as the component does; in a wire that runs the other way they go in reverse.
    const int replaced = wire->ReplaceComponent(component, orientation < 0 ? -1 : 1, firstHalf, secondHalf, 1);
    if (replaced != 0)
    {
      Print().TraPrint(" PrepareCutEdge Wire %u ->Replace(%u => %u %u) ier =%i\n", wire->GetTag(),
                       component->GetTag(), firstHalf->GetTag(), secondHalf->GetTag(), replaced);
      component->Dump();
      firstHalf->Dump();
      secondHalf->Dump();
      return VYR_FAIL("the halves cannot replace the component in the wire");
    }
    const unsigned short checked = wire->CheckComponents();
    // The wire is verified with both halves in place before it is split, so a bad component list
    // is reported as such and not as a failed split.
    if (checked != 0)
    {
      Print().TraPrint(" PrepareCutEdge CheckWire %u avant Split Wire ier =%i\n", wire->GetTag(),
                       static_cast<int>(checked));
      return VYR_FAIL("the wire is invalid once the halves are in");
    }
    int orientation1 = 0;
    int orientation2 = 0;
    // The split needs the cut vertex to be a joint between two components, which it has become now
    // that the component is replaced by its halves.
    const int split = wire->Split(cutVertex, undoFlag, first, orientation1, second, orientation2);
    if (split != 0)
    {
      Print().TraPrint("PrepareCutEdge SplitWire %u au vertex %u KO = %i", wire->GetTag(), cutVertex->GetTag(), split);
      wire->Dump();
      Print().TraPrint("PrepareCutEdge apres SplitWire, CheckWire renvoie %i",
                       static_cast<int>(wire->CheckComponents()));
      cutVertex->Dump();
      // On this path the halves are cleared but the vertex is kept, since the nested cut has
      // already built it into the topology.
      first = nullptr;
      second = nullptr;
      return VYR_FAIL("the wire cannot be split at the cut vertex");
    }
    firstOrientation = static_cast<short>(orientation1);
    secondOrientation = static_cast<short>(orientation2);
    if (!first || !second)
      return VYR_FAIL("the wire's split made no halves");
    first->StoreTessellation(1);
    second->StoreTessellation(1);
    cutVertex->SetActive();
    cutVertex->SetExternal();
    cutVertex->SetModified(1);
    const short check1 = first->Check();
    if (check1 != 0)
    {
      Print().TraPrint(" PrepareCutEdge Check Edge1 apres Split Wire ier =%i\n", static_cast<int>(check1));
      return VYR_FAIL("the first half of the wire is invalid");
    }
    const short check2 = second->Check();
    if (check2 != 0)
    {
      Print().TraPrint(" PrepareCutEdge Check Edge2 apres Split Wire ier =%i\n", static_cast<int>(check2));
      return VYR_FAIL("the second half of the wire is invalid");
    }
    return cut;
  }

  VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  VyrQelTessCurve* firstPiece = nullptr;
  VyrQelTessCurve* secondPiece = nullptr;
  // The curve is split before any vertex or edge is created, so an abscissa at which it cannot be
  // split is refused with the topology unchanged by this branch.
  if (curve)
    curve->Split(abscissa, firstPiece, secondPiece);
  // Until the halves receive them, the two curve pieces belong to this function. Every failure
  // after the split must return through this lambda, or the pieces leak.
  auto releasePieces = [&](HRESULT failure) {
    if (firstPiece)
      firstPiece->Release();
    if (secondPiece)
      secondPiece->Release();
    return failure;
  };
  if (!firstPiece || !secondPiece)
    return releasePieces(VYR_FAIL("the edge's curve cannot be split at the abscissa"));

  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetVertices(start, end);
  // The vertex takes a relative position while the curve split above took the absolute one:
  // abscissa 2 on an edge of length 8 gives 0.25. A zero length gives 0 instead of a division by
  // zero.
  cutVertex = manager->CreateVertexCut(edge, length > 0.0 ? abscissa / length : 0.0, version1 ? 1 : 0);
  if (!cutVertex)
    return releasePieces(VYR_FAIL("no cut vertex could be made on the edge"));
  newVertex = 1;
  // The halves keep the direction of the edge, start to cut vertex and cut vertex to end, which is
  // why both orientations are set to 1 below.
  first = manager->CreateEdgeCut(edge, edge->GetStatus(), start, cutVertex);
  second = first ? manager->CreateEdgeCut(edge, edge->GetStatus(), cutVertex, end) : nullptr;
  if (!first || !second)
    return releasePieces(VYR_FAIL("no halves could be made of the edge"));
  firstOrientation = 1;
  secondOrientation = 1;
  // The halves are created with the edge's status, and External is then removed from them and from
  // the vertex when the edge does not carry it.
  if (!edge->IsExternal())
  {
    cutVertex->SetNotFlag(VyrQelTopStatus::External);
    cutVertex->SetModified(1);
    first->SetNotFlag(VyrQelTopStatus::External);
    first->SetModified(1);
    second->SetNotFlag(VyrQelTopStatus::External);
    second->SetModified(1);
  }
  // The first half becomes the edge's child and the second is added to its list of children, so
  // both can be reached from the old edge.
  edge->SetChild(first);
  edge->GetHChildren()->Append(second);

  // Each use of the edge gets one child use per half, with the same orientation as itself. These
  // are the uses that ChildUseOf later finds by comparing their first parent with the old use.
  for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
  {
    if (use->GetEdge() != edge)
      continue;
    // The cast turns -1 into 65535, which has the same 16 bits as a short of -1, because the
    // parameter is passed as unsigned.
    const unsigned short orientation = use->IsPositive() ? 1 : static_cast<unsigned short>(-1);
    VyrQelTopEdgeUse* firstUse = VyrQelTopEdgeUseCut::Create(use->GetFace(cutVertex), first, orientation, use);
    VyrQelTopEdgeUse* secondUse = VyrQelTopEdgeUseCut::Create(use->GetFace(cutVertex), second, orientation, use);
    if (!firstUse || !secondUse)
      return releasePieces(VYR_FAIL("no uses could be made for the halves of the edge"));
    use->SetChild(firstUse);
    use->SetSecondChild(secondUse);
  }
  // The pieces are handed over only once nothing can fail any more, so releasePieces never runs on
  // a curve that a half already holds.
  first->SetTessellation(firstPiece, 1);
  second->SetTessellation(secondPiece, 1);
  return S_OK;
}

// Works in two passes, first pairing the old uses with their pieces, then changing the contours.
// The unnamed parameters are not used.
HRESULT VyrQelTopOperCutEdge::UpdateContourOnCutOrVertexActivation(
    VyrQelTopManagerAlgorithms* algorithms, VyrQelTopEdge* oldEdge, int, VyrQelTopEdge* first, short,
    VyrQelTopEdge* second, short, VyrQelTopVertex* cutVertex, VyrQelTopEdge* monoEdge,
    VyrQelTopDomainContour* monoContour, std::uint32_t)
{
  if (!algorithms || !oldEdge || !first || !second || !cutVertex || !oldEdge->GetTopManager())
    return VYR_FAIL("the cut lacks algorithms, an edge, a piece or the cut vertex");

  // Every use is matched with its two pieces before any contour changes, so that a use without
  // pieces refuses the cut with the contours as they were.
  struct Pieces
  {
    VyrQelTopEdgeUse* use;
    VyrQelTopEdgeUse* firstUse;
    VyrQelTopEdgeUse* secondUse;
  };
  std::vector<Pieces> pieces;
  for (VyrQelTopEdgeUse* use = oldEdge->GetFirstUse(); use; use = use->GetNextRadial())
  {
    VyrQelTopEdgeUse* firstUse = ChildUseOf(first, use);
    VyrQelTopEdgeUse* secondUse = ChildUseOf(second, use);
    // The pair is put in the order in which the use travels. For an edge A to B cut at C, a
    // positive use runs A-C then C-B, while a reversed one runs B-C then C-A and so meets the
    // second half first.
    if (!use->IsPositive())
      std::swap(firstUse, secondUse);
    if (!firstUse || !secondUse)
    {
      // A wire split at an activated vertex gives its pieces uses only where the wire lies on an
      // active domain: a use on an inactive one (a filled hole) keeps the old wire.
      const VyrQelTopDomain* domain = use->GetDomain();
      if (dynamic_cast<const VyrQelTopEdgeUseWire*>(use) && domain && !domain->IsActive())
        continue;
      return VYR_FAIL("a use of the old edge has no use on one of the pieces");
    }
    pieces.push_back({use, firstUse, secondUse});
  }

  VyrQelListOfTopologicalObject contours;
  // In contour order the second piece of a use leaves the cut vertex: the mono contour is cut there.
  VyrQelTopEdgeUse* monoLeaving = nullptr;
  for (const Pieces& piece : pieces)
  {
    VyrQelTopEdgeUse* use = piece.use;
    VyrQelTopEdgeUse* firstUse = piece.firstUse;
    VyrQelTopEdgeUse* secondUse = piece.secondUse;
    if (monoContour && use->GetContour() == monoContour)
      monoLeaving = secondUse;
    // The piece of a split wire found by its link to the old use takes the old use's place: the
    // link is cleared, so that the piece is current and does not lead back to the use it replaces.
    for (VyrQelTopEdgeUse* pieceUse : {firstUse, secondUse})
      if (pieceUse->GetChild() == use)
        pieceUse->SetChild(nullptr);

    if (VyrQelTopDomainContour* contour = use->GetContour())
    {
      contours.Append(contour);
      const short before = contour->Check();
      if (before != 0 && before != 20)
        Print().TraPrint(" check AV contour %u ->Replace ier =%i\n", contour->GetTag(), static_cast<int>(before));
      // The first piece takes the old use's slot and then serves as the anchor for inserting the
      // second. The insertion is tried only if the replacement succeeded, since otherwise the
      // anchor is not in the contour.
      int result = contour->ReplaceComponent(use, firstUse);
      if (result >= 0)
      {
        VyrQelTopEdgeUse* inserted[1] = {secondUse};
        result = contour->InsertComponents(firstUse, inserted, 1);
      }
      if (result < 0)
      {
        Print().TraPrint(" Cut Edge %u : edgeUse %x (%i) =>contour %u\n", oldEdge->GetTag(),
                         static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(use)), use->IsPositive(),
                         contour->GetTag());
        Print().TraPrint(" Edge1 %u (%i) Edge2 %u (%i) \n", first->GetTag(), firstUse->IsPositive(), second->GetTag(),
                         secondUse->IsPositive());
        Print().TraPrint(" EdgeUse1 %x EdgeUse2 %x\n",
                         static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(firstUse)),
                         static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(secondUse)));
        oldEdge->Dump();
        contour->Dump();
        Print().TraPrint(" CUT Edge : contour->Replace FAILED\n");
      }
    }
    // When the old use belonged to a wire's use, both pieces are attached to that same wire use,
    // so the wire keeps hold of them.
    if (use->IsInWire())
    {
      firstUse->SetEdgeUseWire(use->GetEdgeUseWire());
      secondUse->SetEdgeUseWire(use->GetEdgeUseWire());
    }
  }

  for (VyrQelTopDomainContour* contour : VyrTyped<VyrQelTopDomainContour>(contours))
  {
    const short after = contour->Check();
    if (after != 0)
      Print().TraPrint(" CUT : check ap contour %u ->Replace ier =%i\n", contour->GetTag(), static_cast<int>(after));
  }

  // Applies only when the old edge was alone in its contour. Cutting that contour at the new
  // vertex must yield a second contour, and getting none is a failure.
  if (monoContour && monoEdge == oldEdge)
  {
    VyrQelTopDomainContour* newContour = nullptr;
    VyrQelTopOperActivateEdge::Cut(algorithms, monoContour, cutVertex, 0, monoLeaving, newContour, 0);
    const short check1 = monoContour->Check();
    if (check1 != 0)
      Print().TraPrint(" ap Cut ContourMonoEdge Check1 %u renvoie %i \n", monoContour->GetTag(),
                       static_cast<int>(check1));
    if (!newContour)
      return VYR_FAIL("cutting the mono-edge contour gives no new contour");
    const short check2 = newContour->Check();
    if (check2 != 0)
      Print().TraPrint(" ap Cut ContourMonoEdge Check2 %u renvoie %i \n", newContour->GetTag(),
                       static_cast<int>(check2));
  }
  return S_OK;
}

// The order of the writes is the format: version, edge, position, record edge, undo flag. UnStream
// reads them back in the same order.
void VyrQelTopOperCutEdge::Stream()
{
  StreamOperatorVersion();
  StreamTopObject(_Edge);
  const double length = _Edge ? _Edge->GetLengthOnTess() : 0.0;
  // The minus sign marks a relative position: abscissa 2.5 on a length of 10 is written as -0.25.
  // The member itself is overwritten, so after this call it holds the negated ratio and no longer
  // an abscissa.
  _Abscissa = length > 0.0 ? -(_Abscissa / length) : -0.0;
  StreamDouble(&_Abscissa);
  StreamTopObject(_RecordEdge ? _RecordEdge : _Edge);
  StreamInt(&_UndoFlag);
  if (_Edge && _CutVertex)
    VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Ed%9u Vt%9u MaxOp%9u \n", IsA(), _Edge->GetTag(),
                                           _CutVertex->GetTag(), GetMaxStreamNumber());
}

HRESULT VyrQelTopOperCutEdge::UnStream()
{
  if (!GetTopology())
    return VYR_FAIL("the operator has no topology");
  UnStreamOperatorVersion(4);
  VyrQelTopologicalObject* object = UnStreamTopObject();
  const double position = UnStreamDouble();
  VyrQelTopologicalObject* recordEdge = UnStreamTopObject();
  const int undoFlag = UnStreamInt();
  // The manager and the dimension are tested before the static_cast, which checks nothing itself.
  if (!object || object->GetTopManager() != GetTopologyManager() ||
      object->GetDimension() != VyrQelTopologicalDimension::Edge)
    return VYR_FAIL("the streamed object is not an edge of this topology");
  _Edge = static_cast<VyrQelTopEdge*>(object);
  const double length = _Edge->GetLengthOnTess();
  // A negative value is a ratio and is scaled by the present length: -0.25 on an edge now 12 long
  // gives 3. Other values are absolute, and one beyond the end is pulled back inside, so 11 on a
  // length of 10 becomes 9.9. Negative zero is not below zero and is read as abscissa 0.
  if (position < 0.0)
    _Abscissa = -position * length;
  else
    _Abscissa = position > length ? 0.99 * length : position;
  _RecordEdge = recordEdge && recordEdge->GetDimension() == VyrQelTopologicalDimension::Edge
                    ? static_cast<VyrQelTopEdge*>(recordEdge)
                    : nullptr;
  _UndoFlag = undoFlag;
  VyrQelTraceServices::_MshRef->TraPrint("UnStream   %-40s Ed%9u MaxOp%9u\n", IsA(), _Edge->GetTag(),
                                         GetMaxStreamNumber());
  _CutVertex = nullptr;
  _FirstEdge = nullptr;
  _SecondEdge = nullptr;
  _NewVertex = 0;
  return S_OK;
}
