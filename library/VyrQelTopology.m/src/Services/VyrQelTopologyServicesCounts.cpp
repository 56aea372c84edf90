// The topology services on counts, sizes, holes, objects to draw, the visualisation filter, a step
// along a chain of edge uses and the inactivation of dangling edges.

#include "VyrIQelTopology.h"
#include "VyrMathSortedArray.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopCaptureEdgeTools.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopMath.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cmath>
#include <vector>

namespace
{
// Answers queries on a topology and makes a few edits to it, mostly by forwarding to the
// topology's manager or modifier. The two small helpers below turn a missing topology, manager or
// modifier into a null pointer, and each caller then picks its own neutral answer: zero, a
// negative value, an untouched output or no action. The longer functions do their own work on top
// of that: one sorts holes by diameter, one walks a closed chain of edge uses, one removes
// dangling edges. No state is kept here between calls; what changes lives in the topology, the
// skin or the caller's lists.
constexpr int kActiveExternal = static_cast<int>(VyrQelTopStatus::Active) | static_cast<int>(VyrQelTopStatus::External);
constexpr int kConstraintBit = static_cast<int>(VyrQelTopStatus::Constraint);
constexpr int kFromHole = static_cast<int>(VyrQelTopFaceStatus::CreatedFromHole);
constexpr int kSewnCollapsed =
    static_cast<int>(VyrQelTopFaceStatus::ToSewOnTessSupport) | static_cast<int>(VyrQelTopFaceStatus::Collapsed);
constexpr int kHoleCleaned = static_cast<int>(VyrQelTopFaceContourStatus::HoleCleaned);

VyrQelTopManager* ManagerOf(VyrIQelTopology* topology) { return topology ? topology->GetTopologyManager() : nullptr; }

// The modifier is reached through the algorithms object, not through the manager, so a topology
// can have one and lack the other; code that needs both must test both.
VyrQelTopModifier* ModifierOf(VyrIQelTopology* topology)
{
  VyrQelTopManagerAlgorithms* algorithms = topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
  return algorithms ? algorithms->GetModifier() : nullptr;
}

// True only when every bit of the mask is set. With mask 3, status 1 gives 1 & 3 = 1, which is not
// 3, so the answer is false, where a plain non-zero test would accept it.
bool Holds(int status, int mask) { return (status & mask) == mask; }
}  // namespace

// -- Counts and measures -----------------------------------------------------------------------------

int VyrQelTopologyServices::GetNumberOfTopologicalObjects(VyrIQelTopology* topology,
                                                          VyrQelTopologicalDimension dimension)
{
  const VyrQelTopManager* manager = ManagerOf(topology);
  // Zero stands both for no active object and for no manager.
  return manager ? manager->GetNumberOfActiveTopologicalObjects(dimension) : 0;
}

int VyrQelTopologyServices::GetNumberOfVertices(VyrIQelTopology* topology)
{
  const VyrQelTopModifier* modifier = ModifierOf(topology);
  // Unlike the count by dimension, a missing modifier gives -1, so callers can tell it from an
  // empty topology.
  return modifier ? modifier->GetNumberOfVertices() : -1;
}

double VyrQelTopologyServices::GetTotalLength1D(VyrIQelTopology* topology)
{
  const VyrQelTopModifier* modifier = ModifierOf(topology);
  return modifier ? modifier->GetTotalLength1D() : -1.0;
}

// Adds up the areas of the faces of the region's volume. A null region or one without a volume
// gives 0.0, and null faces are skipped.
double VyrQelTopologyServices::GetSurfaceArea(const VyrQelTopRegion* region)
{
  const VyrQelTopVolume* volume = region ? region->GetVolume() : nullptr;
  if (!volume)
    return 0.0;
  double area = 0.0;
  for (int i = 0; i < volume->GetNumberOfFaces(); ++i)
  {
    short orientation = 0;
    if (const VyrQelTopFace* face = volume->GetFace(i, orientation))
      area += face->GetArea();
  }
  return area;
}

HRESULT VyrQelTopologyServices::DumpTopology(VyrIQelTopology* topology)
{
  if (!topology)
    return E_INVALIDARG;
  if (const VyrQelTopManager* manager = topology->GetTopologyManager())
    manager->Dump(0);
  // A topology without a manager prints nothing and still succeeds; only a null topology is an
  // error.
  return S_OK;
}

// -- Lists -------------------------------------------------------------------------------------------

HRESULT VyrQelTopologyServices::GetSortedHoles(VyrIQelTopology* topology, int kind,
                                               VyrQelListOfTopologicalObject& holes, double*& diameters)
{
  // Both outputs are reset before any check, so an early return leaves a null array and an empty
  // list.
  diameters = nullptr;
  holes.RemoveAll();
  if (!topology)
    return E_INVALIDARG;
  const VyrQelTopManager* manager = topology->GetTopologyManager();
  if (!manager)
    return VYR_FAIL("the topology has no manager");

  std::vector<VyrQelTopFaceContour*> candidates;
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
    if (face->HasStatus(kFromHole) && !face->HasStatus(kSewnCollapsed) && face->GetFirstContour())
      candidates.push_back(face->GetFirstContour());
  // S_FALSE means that no face qualifies at all, and no array is allocated. When holes exist but
  // the kind rejects them all, the result is S_OK with an empty list and an allocated array.
  if (candidates.empty())
    return S_FALSE;

  // Allocated with new[] and handed to the caller. It is sized for all candidates, so after
  // filtering only the first entries, as many as there are holes in the list, hold a value.
  diameters = new double[candidates.size()];
  std::vector<double> records;  // pairs (diameter, index)
  std::vector<VyrQelTopFaceContour*> kept;
  for (VyrQelTopFaceContour* hole : candidates)
  {
    const bool cleaned = hole->HasStatus(kHoleCleaned) != 0;
    // Kind 1 keeps the holes not cleaned, kind 2 the cleaned ones, and any other value keeps both.
    if ((kind == 1 && cleaned) || (kind == 2 && !cleaned))
      continue;
    double diameter = 0.0;
    VYR_TRY(VyrQelTopMath::ComputeHoleDiameter(hole, diameter));
    records.push_back(diameter);
    // The index travels with its diameter through the sort, so the contour can be found again
    // afterwards. Diameters 8 and 3 give the records 8, 0, 3, 1; the pair (3, 1) still leads to
    // kept[1] wherever it lands.
    records.push_back(static_cast<double>(kept.size()));
    kept.push_back(hole);
  }
  if (kept.empty())
    return S_OK;
  VYR_TRY(VyrMathSortedArray::VyrMathDoubleSort(records.data(), static_cast<int>(kept.size()), 2, 1, 0));
  for (std::size_t i = 0; i < kept.size(); ++i)
  {
    holes.Append(kept[static_cast<std::size_t>(records[2 * i + 1])]);
    diameters[i] = records[2 * i];
  }
  return S_OK;
}

// The cast is unchecked: a non-null object passed here must be a contour.
void VyrQelTopologyServices::GetEdgesOfHole(VyrQelTopologicalObject* hole, VyrQelListOfTopologicalObject& edges)
{
  edges.RemoveAll();
  if (hole)
    static_cast<const VyrQelTopContour*>(hole)->GetCurrentEdges(0, edges);
}

// Appends to the list without clearing it, vertices before edges. The manager pointer is cast
// without a check, so it must point to a topology manager.
void VyrQelTopologyServices::GetListToVisualize(VyrBaseUnknown* manager, VyrQelListOfTopologicalObject& objects)
{
  const auto* topManager = static_cast<const VyrQelTopManager*>(manager);
  if (!topManager)
    return;
  for (VyrQelTopologicalObject* vertex = topManager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
    if (vertex->IsToVisualize() == 1)
      objects.Append(vertex);
  for (VyrQelTopologicalObject* edge = topManager->GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->IsToVisualize() == 1)
      objects.Append(edge);
}

HRESULT VyrQelTopologyServices::GetAutomaticCapturedGeometry(VyrIQelTopology* topology, VyrQelListOfPath*& paths)
{
  VyrQelTopManagerAlgorithms* algorithms = topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
  if (!algorithms)
    return E_FAIL;
  // Without capture tools the call succeeds and leaves paths as the caller set it, so the caller
  // should initialise it.
  if (VyrQelTopCaptureEdgeTools* capture = algorithms->GetCaptureEdgeTools())
    capture->GetCapturedPaths(paths);
  return S_OK;
}

// -- Skins and steps ---------------------------------------------------------------------------------

void VyrQelTopologyServices::BuildTopSkinFromDomains(VyrQelTopSkin& skin, const VyrQelListOfTopologicalObject* domains)
{
  if (!domains)
    return;
  VyrQelListOfTopologicalObject& faces = skin.GetFaceList();
  for (const VyrQelTopDomain* domain : VyrTyped<const VyrQelTopDomain>(*domains))
  {
    if (!domain)
      continue;
    const int count = domain->GetNumberOfFaces(1);
    for (int i = 0; i < count; ++i)
    {
      faces.Append(domain->GetIemeFace(i));  // a unique face list skips a face it holds
      // The face list is edited directly, so the skin must be told that its stored boundary no
      // longer matches.
      skin.GetFlags() &= ~VyrQelTopSkin::kBoundaryUpToDate;
    }
  }
}

// Moves from an abscissa on one use by a signed step along the chain, taken as closed: after the
// last use comes the first. Abscissas are measured along the edge, not along the use. On failure
// the outputs stay null and -1.
HRESULT VyrQelTopologyServices::ComputeStep(VyrQelArrayOfPtr& uses, const VyrQelTopEdgeUse* use, double abscissa,
                                            double step, VyrQelTopEdgeUse*& resultUse, double& resultAbscissa)
{
  resultUse = nullptr;
  resultAbscissa = -1.0;
  if (!use)
    return E_INVALIDARG;
  double total = 0.0;
  for (int i = 1; i <= uses.Size(); ++i)
    if (const auto* chained = static_cast<const VyrQelTopEdgeUse*>(uses[i]); chained && chained->GetEdge())
      total += chained->GetEdge()->GetLengthOnTess();
  const VyrQelTopEdge* edge = use->GetEdge();
  // A step shorter than the whole chain cannot go round it fully. The edge is tested before its
  // length is read.
  if (std::fabs(step) >= total || !edge || abscissa < 0.0 || abscissa > edge->GetLengthOnTess())
    return E_INVALIDARG;
  int index = uses.Locate(use);
  if (index <= 0)
    return VYR_FAIL("the use is not in the list of uses");

  const bool forward = step >= 0.0;
  double rest = std::fabs(step);
  auto* current = const_cast<VyrQelTopEdgeUse*>(use);
  double at = abscissa;
  for (;;)
  {
    const double length = current->GetEdge()->GetLengthOnTess();
    const bool withEdge = current->IsPositive() != 0;
    // A use run against its edge lowers the abscissa when moving forward, and one run with its
    // edge lowers it when moving backward.
    const double target = (withEdge == forward) ? at + rest : at - rest;
    if (target >= 0.0 && target <= length)
    {
      resultUse = current;
      resultAbscissa = target;
      return S_OK;
    }
    // Takes off what was left of this edge in the direction of travel. With positive uses of
    // lengths 10 and 6, from 8 with step 5: the target 13 is past 10, rest becomes 3, and the walk
    // ends at 3 on the second use.
    rest -= target < 0.0 ? at : length - at;
    // The array counts from 1, hence the wrap between 1 and Size().
    index = forward ? (index == uses.Size() ? 1 : index + 1) : (index == 1 ? uses.Size() : index - 1);
    current = static_cast<VyrQelTopEdgeUse*>(uses[index]);
    if (!current || !current->GetEdge())
      return VYR_FAIL("a use of the chain is null or has no edge");
    // The next edge is entered at abscissa 0 if it is travelled in its own direction, otherwise at
    // its full length.
    const bool entersAtStart = (current->IsPositive() != 0) == forward;
    at = entersAtStart ? 0.0 : current->GetEdge()->GetLengthOnTess();
  }
}

// -- Visualisation filter ----------------------------------------------------------------------------

void VyrQelTopologyServices::GetVisualizationFilter(VyrIQelTopology* topology, VyrQelTopVisualizationWithFilter& filter)
{
  // Without a manager the caller's filter keeps its value.
  if (const VyrQelTopManager* manager = ManagerOf(topology))
    filter = manager->GetVisuFilter();
}

void VyrQelTopologyServices::SetVisualizationFilter(VyrIQelTopology* topology, VyrQelTopVisualizationWithFilter filter)
{
  if (VyrQelTopManager* manager = ManagerOf(topology))
    manager->SetVisuFilter(filter);
}

// -- Edits -------------------------------------------------------------------------------------------

void VyrQelTopologyServices::InactivateEdgeWithDeg1Vertices(VyrIQelTopology* topology)
{
  VyrQelTopManager* manager = ManagerOf(topology);
  VyrQelTopModifier* modifier = ModifierOf(topology);
  if (!manager || !modifier)
    return;
  int failed = 0;
  VyrQelTopologicalObject* next = nullptr;
  for (VyrQelTopologicalObject* object = manager->GetFirstVertex(); object; object = next)
  {
    next = object->GetNext();  // taken first: an inactivation may take objects out of their chains
    auto* vertex = static_cast<VyrQelTopVertex*>(object);
    if (!Holds(vertex->GetStatus(), kActiveExternal) || vertex->GetDegree(0) != 1)
      continue;
    VyrQelListOfTopologicalObject edges(1);
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, kActiveExternal, 0);
    if (edges.Size() != 1)
      continue;
    auto* edge = static_cast<VyrQelTopEdge*>(edges.GetFastAt(0));
    VyrIQelStSpec* spec = nullptr;
    // Edges that carry a constraint or a specification are kept even when they dangle.
    if (!edge || edge->HasStatus(kConstraintBit) || edge->HasASpec(spec, 0) != VyrQelSpecOfType::None)
      continue;
    VyrQelTopDomain* domain = nullptr;
    // A failure is counted and the pass goes on with the next vertex.
    if (FAILED(modifier->InactivateEdge(edge, domain, 1, 1, nullptr)))
      ++failed;
  }
  if (VyrQelTopPrint::Get() && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("Nb Edges ayant un ou deux vertices de degre 1 : %d  \n", failed);
}
