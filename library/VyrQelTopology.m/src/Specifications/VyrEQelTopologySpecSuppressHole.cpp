/*
 * Switches holes of a face on or off for a specification: it finds the edges that name the holes,
 * checks whether a picked edge may name another one, and passes each edge to the topology edit.
 * The direction comes from the kind of the host object, so both directions share the same code.
 * The selection check and the edit both rely on GetHoleEdges, which reads the geometry link of the
 * connector or, failing that, of the specification itself. Errors are gathered in the base class
 * while the edit runs and published at its end.
 */
#include "VyrEQelTopologySpecSuppressHole.h"

#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyEdit.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSpecificationTools.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelTopologySpecSuppressHole, VyrQelExtITopologySpecification,
                     "VyrQelConstrainHoleLocalSpec", "VyrQelUnconstrainHoleLocalSpec");
VYR_REGISTER_BOA(VyrIQelTopologySpecification, VyrEQelTopologySpecSuppressHole);

namespace
{
constexpr int kSpecificationSeverity = 3;
constexpr int kConstrainFailed = 15;
constexpr int kUnconstrainFailed = 16;
constexpr int kHoleContourMode = 1;

// None stands for a host that is neither of the two kinds; IsValidSelection and Apply both stop on
// it.
enum class HoleKind
{
  None,
  Constrain,
  Unconstrain,
};
}  // namespace

VyrEQelTopologySpecSuppressHole::VyrEQelTopologySpecSuppressHole()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTopologySpecSuppressHole");
}
VyrEQelTopologySpecSuppressHole::~VyrEQelTopologySpecSuppressHole()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTopologySpecSuppressHole");
}

bool VyrEQelTopologySpecSuppressHole::IsConstrainKind()
{
  return VyrQelTopSpecificationTools::IsHostOfKind(this, "VyrQelConstrainHoleLocalSpec");
}

namespace
{
// The caller passes in the answer of IsConstrainKind, so the host is only asked for the second
// kind here.
HoleKind KindOf(const VyrBaseUnknown* extension, bool constrain)
{
  if (constrain)
    return HoleKind::Constrain;
  return VyrQelTopSpecificationTools::IsHostOfKind(extension, "VyrQelUnconstrainHoleLocalSpec") ? HoleKind::Unconstrain
                                                                                                : HoleKind::None;
}
}  // namespace

// The list is emptied first and stays empty when something on the way is missing, so callers test
// its size instead of a return code.
void VyrEQelTopologySpecSuppressHole::GetHoleEdges(VyrQelList<VyrBaseUnknown>& edges)
{
  edges.RemoveAll();
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!local)
    return;
  VyrIQelGeometryLink* link = nullptr;
  unsigned char onSpecification = 1;
  // GetGeometryLink sets the link to null before it can fail, so the null test below also covers
  // its error code.
  GetGeometryLink(link, onSpecification);
  if (!link)
    return;
  VyrIQelGeometryLink_var held;
  held.Attach(link);
  // A connector's link already gives topological objects, which are taken as they are. The
  // specification's own link gives cells, which must first be mapped to edges.
  if (!onSpecification)
  {
    VyrQelListOfTopologicalObject objects;
    if (SUCCEEDED(VyrQelTopSpecificationTools::GetLinkedObjects(link, local, objects)))
      for (int i = 0; i < objects.Size(); ++i)
        edges.Append(objects.GetAt(i));
    return;
  }

  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopSpecificationTools::LinkedCells cells;
  if (!manager || FAILED(cells.Read(link)) || cells.count == 0)
    return;
  VyrQelListOfTopologicalObject onCells;
  // Only cells of dimension 1 are mapped to edges; a cell of dimension 2 in the link, or one
  // without a path, is passed over.
  for (int i = 0; i < cells.count; ++i)
    if (cells.cells[i] && cells.paths[i] && cells.cells[i]->GetDimension() == 1)
      manager->GetTopEdgesFromVyrEdge(static_cast<VyrEdge*>(cells.cells[i]), 0.0, onCells, cells.paths[i]);
  onCells.RemoveDuplicate();
  // The edges found from the cells are replaced by their current edges. The duplicates are removed
  // again because two found edges may lead to the same current one.
  VyrQelListOfTopologicalObject currents;
  for (int i = 0; i < onCells.Size(); ++i)
    if (auto* edge = static_cast<VyrQelTopEdge*>(onCells.GetAt(i)))
      edge->GetCurrentEdges(0, currents, nullptr);
  currents.RemoveDuplicate();
  for (int i = 0; i < currents.Size(); ++i)
    if (currents.GetAt(i))
      edges.Append(currents.GetAt(i));
}

// Only the first object of the selection is examined, whatever the count.
bool VyrEQelTopologySpecSuppressHole::IsValidSelection(int count, VyrBaseUnknown** objects)
{
  if (count < 1 || !objects || !GetLocalSpecification())
    return false;
  auto* edge = dynamic_cast<VyrQelTopEdge*>(objects[0]);
  if (!edge || edge->GetDimension() != VyrQelTopologicalDimension::Edge || !edge->HasStatus(VyrQelTopStatus::External))
    return false;
  if (edge->HasStatus(VyrQelTopStatus::Active) && !edge->HasStatus(VyrQelTopEdgeStatus::Free))
    return false;
  VyrQelTopManager* manager = edge->GetTopManager();
  VyrQelTopFaceContour* contour = manager ? manager->GetHoleContourContaining(edge, kHoleContourMode) : nullptr;
  if (!contour || contour->IsFrozen())
    return false;
  const HoleKind kind = KindOf(this, IsConstrainKind());
  if (kind == HoleKind::None)
    return false;
  // Constrain needs a hole that has been cleaned, Unconstrain one that has not. For a cleaned hole
  // and Unconstrain the test reads true != false, so the pick is refused.
  const bool cleaned = contour->HasStatus(VyrQelTopFaceContourStatus::HoleCleaned);
  if (cleaned != (kind == HoleKind::Constrain))
    return false;
  // Neither may a hole be named twice by the same specification.
  VyrQelList<VyrBaseUnknown> named;
  GetHoleEdges(named);
  for (int i = 0; i < named.Size(); ++i)
  {
    // Holes are compared by contour, not by edge: picking a second edge of a hole that is already
    // named finds the same contour and is refused.
    auto* other = dynamic_cast<VyrQelTopEdge*>(named[i]);
    if (other && manager->GetHoleContourContaining(other, kHoleContourMode) == contour)
      return false;
  }
  return true;
}

// Returns S_FALSE when no hole is named and a failure when one or more holes could not be
// switched; otherwise the result of the last ActivateHole is handed back.
HRESULT VyrEQelTopologySpecSuppressHole::Apply()
{
  ClearErrors();
  if (!GetLocalSpecification())
    return VYR_FAIL("the specification has no local specification");
  const HoleKind kind = KindOf(this, IsConstrainKind());
  if (kind == HoleKind::None)
    return VYR_QEL_LOG_ERROR("\"Invalid LateType\"", E_FAIL);
  const bool constrain = kind == HoleKind::Constrain;

  VyrIQelTopology* topology = GetTopology();
  if (!topology)
    return VYR_FAIL("the specification has no topology");
  VyrQelTopManager* manager = topology->GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = topology->GetTopologyManagerAlgorithms();
  VyrIQelTopologyEdit_var edit;
  edit.Attach(VyrQelTopSpecificationTools::GetEdit(topology));
  // GetEdit queries the topology, so the edit must be fetched before this release; it then lives
  // on its own reference.
  topology->Release();
  if (!manager || !algorithms || !edit)
    return VYR_FAIL("the topology has no manager, algorithms or edit");

  VyrQelList<VyrBaseUnknown> holeEdges;
  GetHoleEdges(holeEdges);
  if (holeEdges.Size() == 0)
    return S_FALSE;

  VyrQelTopSpecificationTools::ForcedContext context(manager, IsBeforeSimplification());
  // Stays E_FAIL when nothing in the list turns out to be an edge.
  HRESULT result = E_FAIL;
  int failures = 0;
  for (int i = 0; i < holeEdges.Size(); ++i)
  {
    auto* edge = dynamic_cast<VyrQelTopEdge*>(holeEdges[i]);
    if (!edge)
      continue;
    result = edit->ActivateHole(edge, constrain ? 1 : 0, 0);
    // A hole that fails does not stop the loop: its error is placed at the middle of its edge and
    // the next hole is tried.
    if (FAILED(result))
    {
      double middle[3];
      VyrQelTopSpecificationTools::MiddleOf(edge, middle);
      AddError(constrain ? kConstrainFailed : kUnconstrainFailed, "TopologyERR_", kSpecificationSeverity, middle,
               kDefaultErrorSize);
      ++failures;
    }
  }
  // A kept hole keeps the ends of its edges.
  if (constrain && SUCCEEDED(result))
  {
    VyrQelListOfTopologicalObject edges(1);
    for (int i = 0; i < holeEdges.Size(); ++i)
    {
      auto* edge = dynamic_cast<VyrQelTopEdge*>(holeEdges[i]);
      if (!edge)
        continue;
      VyrQelListOfTopologicalObject ofHole;
      manager->GetEdgesOfHole(edge, ofHole);
      edges.Append(ofHole);
      algorithms->UpdateEdgeExtremities(edges, 0, 0);
    }
  }
  // The forced context covers both loops and is ended before the failures are reported.
  context.Reset();

  if (failures > 0)
  {
    ReportFailure(constrain ? "TopologyERR_0013" : "TopologyERR_0014", kSpecificationSeverity,
                  "VyrQelTopologyConstrainHoleCmd", "WarningSuppressHole");
    return VYR_FAIL("some holes could not be suppressed or constrained");
  }
  return result;
}
