/*
 * Projects the curves selected by a specification's connectors into the mesh topology as external
 * edges, makes these explicit, joins edges around them and, for a weld line, treats the zone that
 * its row heights span. Apply drives this connector by connector: GetCurveEdges supplies the edges
 * with their paths, tags and body flags, and the creation then goes edge by edge or along one
 * wire. When the connector list names the part's own support, the curves come from the composite
 * data instead. PostApply collects the edges anew to constrain the extremities of the seam welds.
 */
#include "VyrEQelTopologySpecProjectCurve.h"

#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrCrvLimits.h"
#include "VyrCrvParam.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrFillDictionary.h"
#include "VyrIQelCompositeDataInfo.h"
#include "VyrIQelCompositeEntry.h"
#include "VyrIQelMeshPart_var.h"
#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelTopologyConnectionServices.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashITab.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelStSeedData.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopExternalCurveExplicitation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperCreateExtEdgesFromVyrEdge.h"
#include "VyrQelTopSeamWeld.h"
#include "VyrQelTopSpecificationTools.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWireData.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrRawCollPV.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrVertex.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

VYR_DEFINE_EXTENSION(VyrEQelTopologySpecProjectCurve, VyrQelExtITopologySpecification,
                     "VyrQelExternalCurveLocalSpec", "VyrQelExternalCurveLocalSpec_Memory",
                     "VyrQelExternalCurveWeldLocalSpec");
VYR_REGISTER_BOA(VyrIQelTopologySpecification, VyrEQelTopologySpecProjectCurve);

namespace
{
constexpr const char* kWeldLineType = "VyrQelExternalCurveWeldLocalSpec";
constexpr int kSpecificationSeverity = 3;
constexpr int kCurveFailed = 12;
constexpr double kErrorSizeRatio = 0.05;  // of the failed curve's length
constexpr int kEdgeContext = 2;
constexpr int kGuidedConnection = 1;
constexpr int kUnguidedConnection = 2;
// A positive HRESULT is a success code, so FAILED does not catch this value and it has to be
// compared by itself.
constexpr int kAlreadyProjected = 1;
constexpr int kPlainWeld = 1;
constexpr int kSelfWeld = 2;

bool GeometryTag(VyrQelPath* path, int& tag) { return VyrQelTopSpecificationTools::GetGeometryTag(path, tag); }

// Whether a support lies on a face or solid body rather than on a wire.
unsigned char IsOnBody(VyrQelPath* support)
{
  // Every failure answers 0, the same as a wire; Apply therefore reports a failed projection of
  // such a curve instead of passing over it.
  VyrBody* body = nullptr;
  if (FAILED(VyrQelPathServices::GetBody(support, body)) || !body)
    return 0;
  int lowest = 0;
  int highest = 0;
  int domains = 0;
  if (FAILED(VyrQelWdnServices::GetDimensions(body, lowest, highest, domains)))
    return 0;
  // The highest dimension decides, so a body that mixes faces with free edges counts as a body for
  // its edges too.
  return highest == 2 || highest == 3 ? 1 : 0;
}

// Empties the record, dropping the reference that the seam weld took on each cell it filled in.
void ResetWireData(VyrQelTopWireData& data)
{
  // The references must go before the list is emptied, since the pointers are lost afterwards. A
  // second call finds an empty list and releases nothing, which lets Apply reset the record before
  // each creation and again at the end.
  for (int i = 1; i <= data.cells.Size(); ++i)
    if (data.cells[i])
      data.cells[i]->Release();
  data.wireCount = 0;
  data.wireOffsets.RemoveAll();
  data.cells.RemoveAll();
  data.cellPaths.RemoveAll();
  data.cellShapeTags.RemoveAll();
  data.cellIntegers.RemoveAll();
  data.cellCount = 0;
}

// The construct data of one connector, with a reference on each guide path while it is set.
struct ConstructData
{
  ConstructData() = default;
  // Two copies would each release the same guide paths.
  ConstructData(const ConstructData&) = delete;
  ConstructData& operator=(const ConstructData&) = delete;
  ~ConstructData() { ReleaseGuides(); }
  void ReleaseGuides()
  {
    // The loop takes each slot by reference so that it can be set to null; the destructor then
    // finds nothing left to release after an explicit call.
    for (VyrQelPath*& path : data.supportPaths)
    {
      if (path)
        path->Release();
      path = nullptr;
    }
  }
  VyrQelTopConstructData data;
};

// A guide body with a vertex shared by three of its edges branches: it cannot be laid as one wire.
bool IsBranching(VyrQelPath* guide)
{
  VyrBody* body = nullptr;
  if (!guide || FAILED(VyrQelPathServices::GetBody(guide, body)) || !body)
    return false;
  // Vertices are compared by address, so edges count as joined only when they share the same
  // vertex object.
  std::map<const VyrVertex*, int> counts;
  for (int i = 1; i <= body->GetNumberOfCells(1); ++i)
  {
    auto* edge = dynamic_cast<VyrEdge*>(body->GetCell(1, i));
    if (!edge)
      continue;
    VyrVertex* start = edge->GetVertex(0);
    VyrVertex* end = edge->GetVertex(1);
    if (!start || !end)
      continue;
    // Three edges meeting at one vertex bring its count to 1, 2 and 3, and the third returns true.
    // In a ring of edges each vertex stops at 2. A closed edge counts its single vertex twice, so
    // one more edge there already makes a branch.
    for (const VyrVertex* vertex : {start, end})
      if (++counts[vertex] > 2)
        return true;
  }
  return false;
}

bool PrintOn() { return VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive(); }

void TraceProjected(int tag, const VyrQelListOfTopologicalObject& edges)
{
  if (!PrintOn())
    return;
  // GetAt counts from 0 here, whereas the lists read with square brackets in this code count from
  // 1.
  for (int i = 0; i < edges.Size(); ++i)
    if (edges.GetAt(i))
      VyrQelTraceServices::_Print->TraPrint("VyrEQelTopologySpecProjectCurve: Projected VyrEdge : Tag %d in TopEdge %s\n",
                                            tag, edges.GetAt(i)->IsA());
}
}  // namespace

VyrEQelTopologySpecProjectCurve::VyrEQelTopologySpecProjectCurve()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTopologySpecProjectCurve");
}
VyrEQelTopologySpecProjectCurve::~VyrEQelTopologySpecProjectCurve()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTopologySpecProjectCurve");
}

// Accepts any selection, an empty one included.
bool VyrEQelTopologySpecProjectCurve::IsValidSelection(int, VyrBaseUnknown**) { return true; }

// Does nothing, successfully, unless the host is a weld line. The edges come from the connectors
// again, not from Apply, so this step depends on no member filled there.
HRESULT VyrEQelTopologySpecProjectCurve::PostApply()
{
  if (!GetLocalSpecification())
    return VYR_FAIL("the projection has no local specification");
  if (!VyrQelTopSpecificationTools::IsHostOfKind(this, kWeldLineType))
    return S_OK;
  VyrListPtrVyrCell edges;
  VyrQelListOfPath paths;
  VyrQelMapPtrToInt tags(32, 100);
  VyrRawCollint onBody;
  bool multiple = false;
  VYR_TRY(GetAllCurveEdges(edges, paths, tags, onBody, multiple));
  return ConstrainSeamWeldExtremities(edges, paths, 1, multiple);
}

// Gathers the edges of all connectors in one call, whereas Apply asks for them one connector at a
// time.
HRESULT VyrEQelTopologySpecProjectCurve::GetAllCurveEdges(VyrListPtrVyrCell& edges, VyrQelListOfPath& paths,
                                                          VyrQelMapPtrToInt& edgeTags, VyrRawCollint& onBody,
                                                          bool& multipleProjection)
{
  if (!IsCompositeConnector())
    return GetCurveEdges(nullptr, edges, paths, edgeTags, onBody, multipleProjection);
  // "ConnectorList" then names the part's own support, whose edges are no weld: the welds are the
  // curves of the composite data, as projected.
  edges.RemoveAll();
  // CollectCurveEdges only appends, so what the caller passes in has to be emptied first;
  // GetCurveEdges does the same on the other branch.
  paths.RemoveAll();
  edgeTags.Initialize(32, 100);
  onBody.RemoveAll();
  multipleProjection = false;
  VyrQelListOfPath connectors;
  VYR_TRY(GetCompositeConnectors(connectors));
  return CollectCurveEdges(connectors, edges, paths, edgeTags, onBody, multipleProjection);
}

// Missing objects and unreadable attributes end the run at once. A curve that cannot be projected
// does not: it adds an error and is counted, the remaining curves and the later steps still run,
// and the failure is returned at the end.
HRESULT VyrEQelTopologySpecProjectCurve::Apply()
{
  ClearErrors();
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!local)
    return VYR_FAIL("the projection has no local specification");
  VyrIQelMeshPart* part = nullptr;
  if (FAILED(local->GetMeshPart(part)) || !part)
    return VYR_FAIL("the projection's specification has no mesh part");
  // The handle keeps its own reference, so the one obtained from GetMeshPart can be given back at
  // once while the part stays usable until the method returns.
  const VyrIQelMeshPart_var heldPart(part);
  part->Release();
  VyrQelPath* partSupport = part->GetSupport(1);
  // Gives the support back on every return below.
  const std::unique_ptr<VyrQelPath, void (*)(VyrQelPath*)> heldSupport(partSupport, [](VyrQelPath* path) {
    if (path)
      path->Release();
  });
  if (!partSupport || !part->GetAssociativity())
    return VYR_FAIL("the mesh part has no support or no associativity");

  unsigned number = 0;
  VYR_TRY(GetCreationNumber(number));
  // The creation number goes to the algorithms negated, so specification 5 marks its edges with
  // -5.
  const int specificationNumber = -static_cast<int>(number);
  double tolerance = 1e20;
  VYR_TRY(local->GetAttribute("ToleranceValue", tolerance));
  const bool weldLine = VyrQelTopSpecificationTools::IsHostOfKind(this, kWeldLineType);
  int selfWelding = 0;
  if (weldLine)
  {
    VYR_TRY(local->GetAttribute("SelfWelding", selfWelding));
    // The attribute counts from 1: a stored 1 becomes 0 and means no self welding, a stored 2
    // becomes 1 and turns it on. A stored 0 stays 0 and so also means none.
    if (selfWelding > 0)
      --selfWelding;
  }
  int before = 0;
  local->GetAttribute("BeforeSimplification", before);
  // Maps 1 to 0, 2 to 1 and 0 to 1, and leaves negative values alone. Only a stored 1 therefore
  // selects the work before the simplification, and a value still at 0 is treated as after it.
  before = before == 0 ? 1 : (before > 0 ? before - 1 : before);
  const bool beforeSimplification = before == 0;

  VyrQelListOfPath connectors;
  const HRESULT read = IsCompositeConnector() ? GetCompositeConnectors(connectors)
                                              : local->GetSupports("ConnectorList", connectors);
  VYR_TRY(read);
  // Keeps the success code of the read as the outcome when no connector leads to a creation.
  HRESULT result = read;

  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return VYR_FAIL("the projection has no topology manager or algorithms");
  VyrListPtrVyrCell projectedEdges;
  VyrQelListOfPath projectedPaths;
  // Covers the projection, the explicitation, the joining and the weld rows, down to the Reset
  // near the end.
  VyrQelTopSpecificationTools::ForcedContext context(manager, beforeSimplification);

  int failures = 0;
  // A curve that could not be projected: its error at its middle, sized after its length.
  auto fail = [&](VyrQelPath* path, VyrEdge* edge) {
    double point[3];
    ComputeErrorLocation(path, edge, point);
    // The error's size follows the curve: a length of 200 gives 0.05 * 200 = 10.
    const double length = VyrQelWdnServices::GetLength(edge, manager->GetSoftwareConfig());
    AddError(kCurveFailed, "TopologyERR_", kSpecificationSeverity, point, kErrorSizeRatio * length);
    ++failures;
  };

  for (int c = 1; c <= connectors.Size(); ++c)
  {
    VyrQelPath* connector = connectors[c];
    if (!connector)
      continue;
    const VyrIQelTopologyConnectionServices_var services(connector->GetLastObject());
    // A connector that offers connection services answers for itself; the specification's
    // attribute counts only for connectors without them.
    bool selfWelded = services ? services->IsSelfWelded() != 0 : selfWelding > 0;
    VyrQelPathServices::SetContext(connector, 0, kEdgeContext);
    VyrQelListOfPath supports;
    VyrQelPathServices::GetAllSupports(connector, supports);

    // These records are declared inside the loop so that no guide, tag or wire cell of one
    // connector reaches the next.
    ConstructData construct;
    VyrQelTopWireData wire;
    VyrQelTopSeamWeld weld;
    VyrQelMapPtrToInt edgeTags(32, 100);

    // A connector with a width is laid along its guides.
    bool guided = false;
    bool branching = false;
    if (services)
    {
      int kind = 0;
      services->ClassifyConnector(partSupport, supports, kind);
      // An unguided connector is never self welded, whatever its services answered above. Any
      // other kind that is not guided keeps the answer and is laid edge by edge.
      if (kind == kUnguidedConnection)
        selfWelded = false;
      else if (kind == kGuidedConnection)
      {
        VyrQelListOfPath guides;
        VyrQelListOfPath sides[2];
        double width = 0.0;
        int rows = -1;
        int sidesCount = 0;
        int offsets = 0;
        double first = 0.0;
        double second = 0.0;
        // All three conditions are needed for the guided way. If the geometry or the rows cannot
        // be read, or the width is not positive, the connector is still projected, but as an
        // unguided one.
        if (SUCCEEDED(services->GetConnectorGeometry(connector, guides, sides, width)) && width > 0.0 &&
            SUCCEEDED(services->GetRowDescription(rows, sidesCount, offsets, first, second)))
        {
          construct.data.firstReal = width;
          // The options are shifted from what the services return: rows by two, the side count and
          // offsets by one. A row value of -1 becomes 1, and a side count of 0 becomes 1. Later
          // tests on the options must use the shifted values.
          construct.data.options[0] = rows + 2;
          construct.data.options[1] = sidesCount + 1;
          construct.data.options[3] = offsets + 1;
          // With a side count of 0 the two distances are not passed on and keep the values that
          // the construct data started with.
          if (sidesCount + 1 != 1)
          {
            construct.data.secondReal = first;
            construct.data.thirdReal = second;
          }
          guided = true;
          // A self weld has one guide and any other weld two. A guide missing from the list leaves
          // its slot unfilled, while the count stays as set here.
          construct.data.supportCount = selfWelded ? 1 : 2;
          for (int k = 1; k <= construct.data.supportCount; ++k)
          {
            VyrQelPath* guide = k <= guides.Size() ? guides[k] : nullptr;
            if (!guide)
              continue;
            branching = branching || IsBranching(guide);
            // The list of guides ends with this block but the construct data is used further down,
            // so each guide gets a reference of its own, which ReleaseGuides drops.
            guide->AddRef();
            construct.data.supportPaths[k - 1] = guide;
            int tag = 0;
            construct.data.supportShapeTags[k - 1] = GeometryTag(guide, tag) ? tag : 0;
          }
        }
      }
    }

    VyrListPtrVyrCell edges;
    VyrQelListOfPath paths;
    VyrRawCollint onBody;
    bool multiple = false;
    // The result stays that of the last edge creation: collecting and initialising only stop the run.
    VYR_TRY(GetCurveEdges(connector, edges, paths, edgeTags, onBody, multiple));

    // A connector can be laid as one wire only when it is guided and no guide branches. The checks
    // below can still turn this to edge by edge, but never back.
    bool edgeByEdge = !guided || branching;
    if (services)
    {
      VYR_TRY(weld.Initialize(manager, edges, paths, 1));
      if (guided && edges.Size() > 0)
      {
        VyrQelHashITab seen(100);
        for (int i = 1; i <= edges.Size(); ++i)
        {
          int tag = -1;
          edgeTags.Lookup(edges[i], tag);
          if (seen.FindOrAdd(tag) == 0)
            edgeByEdge = true;
        }
        // One edge that already has a projected curve is enough to give up the single wire, and
        // the search stops there.
        for (int i = 1; !edgeByEdge && i <= edges.Size(); ++i)
          if (VyrQelTopOperCreateExtEdgesFromVyrEdge::GetProjectCurve(manager, static_cast<VyrEdge*>(edges[i]),
                                                                       paths[i]))
            edgeByEdge = true;
      }
    }
    const int weldMode = selfWelded ? kSelfWeld : kPlainWeld;

    if (edgeByEdge)
    {
      for (int i = 1; i <= edges.Size(); ++i)
      {
        auto* edge = dynamic_cast<VyrEdge*>(edges[i]);
        VyrQelPath* path = paths[i];
        // Skipping here leaves the edge out of the projected lists as well, so the weld rows at
        // the end do not see it.
        if (!edge || edge->GetDimension() != 1 || !path)
          continue;
        int tag = -1;
        edgeTags.Lookup(edge, tag);
        // Listed before the creation and whatever it returns, so the lists for the weld rows also
        // hold edges that failed. Both lists grow together and share their index.
        projectedEdges.Append(edge);
        projectedPaths.Append(path);
        VyrQelListOfTopologicalObject created;
        if (!guided)
        {
          // The unguided creation receives an empty record, with nothing left from the previous
          // edge.
          ResetWireData(wire);
          result = algorithms->CreateExternalEdges(specificationNumber, static_cast<unsigned>(tag),
                                                   static_cast<unsigned char>(onBody[i]), edge, path, tolerance,
                                                   weldMode, construct.data, wire, created);
        }
        else
        {
          ResetWireData(wire);
          // The option is 1 when the side count is 0; the record is then passed empty, otherwise
          // it is filled for this edge alone.
          if (construct.data.options[1] != 1)
            weld.ComputeWireData(edge, path, edgeTags, wire);
          result = algorithms->CreateExternalEdgesForGuide(specificationNumber, static_cast<unsigned>(tag), edge, path,
                                                           tolerance, weldMode, construct.data, wire, created);
        }
        const bool projected = result == kAlreadyProjected;
        // Success without any created edge also counts as a failure, unless the code says that the
        // curve is already projected. With a body flag of 0, S_OK and no edge gives an error,
        // while a code of 1 and no edge gives none. For a curve on a face or solid body no error
        // is added here.
        if (onBody[i] == 0 && (FAILED(result) || (!projected && created.Size() == 0)))
          fail(path, edge);
        else if (!projected)
          TraceProjected(tag, created);
      }
    }
    else
    {
      // Here the record is filled once for all edges of the connector, and its cells, not the
      // collected edges, go into the projected lists.
      ResetWireData(wire);
      weld.ComputeWireData(edgeTags, wire);
      for (int i = 1; i <= wire.cells.Size(); ++i)
        if (wire.cells[i] && wire.cells[i]->GetDimension() == 1 && i <= wire.cellPaths.Size() && wire.cellPaths[i])
        {
          projectedEdges.Append(wire.cells[i]);
          projectedPaths.Append(wire.cellPaths[i]);
        }
      VyrQelArrayOfPtr createdLists;
      result = algorithms->CreateExternalEdgesForBoundaries(specificationNumber, tolerance, weldMode, construct.data,
                                                            wire, createdLists);
      // The array holds plain pointers, so the lists are taken into ownership here and deleted at
      // the end of this branch.
      std::vector<std::unique_ptr<VyrQelListOfTopologicalObject>> lists;
      for (int i = 1; i <= createdLists.Size(); ++i)
        lists.emplace_back(static_cast<VyrQelListOfTopologicalObject*>(createdLists[i]));
      // Every cell of the wire is judged, also those that a creation stopping early gave no list.
      for (int i = 1; i <= wire.cells.Size(); ++i)
      {
        VyrCell* cell = wire.cells[i];
        VyrQelPath* path = i <= wire.cellPaths.Size() ? wire.cellPaths[i] : nullptr;
        // The created lists follow the order of the wire's cells but are stored from 0, so cell 1
        // reads list 0. A cell beyond the last list gets null.
        const VyrQelListOfTopologicalObject* created =
            i <= static_cast<int>(lists.size()) ? lists[static_cast<std::size_t>(i - 1)].get() : nullptr;
        int tag = -1;
        edgeTags.Lookup(cell, tag);
        if (!created || created->Size() == 0)
          fail(path, dynamic_cast<VyrEdge*>(cell));
        else if (result != kAlreadyProjected)
          TraceProjected(tag, *created);
      }
    }
    construct.ReleaseGuides();
    // The early returns in this loop all come before the record is filled, so this call and the
    // resets before each creation are enough to drop its cell references.
    ResetWireData(wire);
  }

  // The external edges become explicit edges of their domains.
  VyrQelListOfTopologicalObject explicitEdges;
  {
    // The explicitation knows one way of laying edges, the same for every mesher.
    VyrQelTopExternalCurveExplicitation explicitation(manager, 0);
    explicitation.SetExternalEdges(nullptr);
    // Besides making the edges explicit, the call fills the list from which the vertices to join
    // are found below.
    explicitation.ExplicitExternalEdges(&explicitEdges);
  }

  // Before the simplification, only the vertices around the new edges may be joined away.
  if (!beforeSimplification)
    algorithms->ConcateEdge(nullptr);
  else
  {
    VyrQelHashPTab vertices(100, 192);
    VyrQelListOfTopologicalObject around(1);
    auto addEnds = [&vertices](VyrQelTopEdge* edge) {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      // An edge can have current ends that differ from its own ends, so both pairs are gathered
      // and null ones skipped.
      edge->GetVertices(start, end);
      VyrQelTopVertex* currentStart = nullptr;
      VyrQelTopVertex* currentEnd = nullptr;
      edge->GetCurrentVertices(currentStart, currentEnd);
      for (VyrQelTopVertex* vertex : {start, end, currentStart, currentEnd})
        if (vertex)
          vertices.Insert(vertex);
    };
    // Takes the ends of the new edges and notes the edges connected there; the loop after it adds
    // the ends of those. In a chain A-B-C-D whose new edge is B-C, the set first gets B and C,
    // then A and D.
    for (int i = 0; i < explicitEdges.Size(); ++i)
    {
      auto* edge = dynamic_cast<VyrQelTopEdge*>(explicitEdges.GetAt(i));
      if (!edge || edge->GetDimension() != VyrQelTopologicalDimension::Edge)
        continue;
      addEnds(edge);
      VyrQelTopVertex* ends[4] = {nullptr, nullptr, nullptr, nullptr};
      edge->GetVertices(ends[0], ends[1]);
      edge->GetCurrentVertices(ends[2], ends[3]);
      for (VyrQelTopVertex* vertex : ends)
        if (vertex)
          vertex->GetConnected(VyrQelTopologicalDimension::Edge, around, 3, 0);
    }
    // This loop looks up no further neighbours, which keeps the set to one edge beyond the new
    // ones.
    for (int i = 0; i < around.Size(); ++i)
      if (auto* edge = dynamic_cast<VyrQelTopEdge*>(around.GetAt(i)))
        addEnds(edge);
    algorithms->ConcateEdge(&vertices);
  }

  if (weldLine)
  {
    int rows = 0;
    // From here on the result is that of the weld attributes and no longer that of the last
    // creation.
    result = local->GetAttribute("NbRows", rows);
    if (FAILED(result))
      return result;
    // The stored number is one more than the rows, so a stored 1 means none; no height is then
    // read and no zone is treated.
    rows -= 1;
    double heights[3] = {0.0, 0.0, 0.0};
    static constexpr const char* kHeightNames[3] = {"Height1", "Height2", "Height3"};
    bool complete = true;
    // The first height for one row or more, the second for two or more, the third for three exactly.
    const int required = rows == 3 ? 3 : std::min(rows, 2);
    // A stored 3 gives 2 rows and reads two heights, a stored 4 gives 3 rows and reads all three,
    // and a stored 5 gives 4 rows but again reads only two. The loop stops at the first height
    // that cannot be used.
    for (int row = 0; row < required && complete; ++row)
    {
      result = local->GetAttribute(kHeightNames[row], heights[row]);
      if (FAILED(result))
        complete = false;
      else if (!(heights[row] > 0.0))
      {
        // The test is written as a negation so that a NaN is refused along with zero and negative
        // heights. The zone is then skipped, but the method still goes on to report failed curves.
        result = E_FAIL;
        complete = false;
      }
    }
    if (complete && rows >= 1)
    {
      // Heights that were not read are still 0, so the plain sum is right for any number of rows:
      // 1.5 and 2.0 give 3.5.
      const double total = heights[0] + heights[1] + heights[2];
      VyrQelStSeedData seed;
      // The switch object is created on the first pass and shared by all later runs, but its state
      // is asked for each time.
      static const VyrSwitch noFeatureInteraction("VyrQelNoFeatureInteraction");
      if (noFeatureInteraction.IsOn())
        RemoveInterferingEdges(projectedEdges, projectedPaths, total, heights, seed);
      else
        ComputeFeatureInteractions(projectedEdges, projectedPaths, total, heights, seed);
    }
  }
  context.Reset();

  // Failed curves take precedence over the result, which may be a success code if the last curve
  // went well.
  if (failures > 0)
  {
    ReportFailure("TopologyERR_0011", kSpecificationSeverity, "VyrQelTopologyProjectionCmd", "WarningProjectCurve");
    return VYR_FAIL("some curves could not be projected");
  }
  return result;
}

// Looks at the given connector alone or, when it is null, at the whole connector list. All outputs
// are emptied before anything can fail, so a caller never finds old edges in them.
HRESULT VyrEQelTopologySpecProjectCurve::GetCurveEdges(VyrQelPath* connector, VyrListPtrVyrCell& edges,
                                                       VyrQelListOfPath& paths, VyrQelMapPtrToInt& edgeTags,
                                                       VyrRawCollint& onBody, bool& multipleProjection)
{
  edges.RemoveAll();
  paths.RemoveAll();
  edgeTags.Initialize(32, 100);
  onBody.RemoveAll();
  multipleProjection = false;
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!local)
    return VYR_FAIL("the specification has no local specification");

  VyrQelListOfPath examined;
  if (connector)
    examined.Append(connector);
  else
    VYR_TRY(local->GetSupports("ConnectorList", examined));
  return CollectCurveEdges(examined, edges, paths, edgeTags, onBody, multipleProjection);
}

// Appends to the outputs without emptying them, which is the caller's duty. Edges, paths and body
// flags share one index, and the tags are found by the edge's address.
HRESULT VyrEQelTopologySpecProjectCurve::CollectCurveEdges(const VyrQelListOfPath& examined,
                                                           VyrListPtrVyrCell& edges, VyrQelListOfPath& paths,
                                                           VyrQelMapPtrToInt& edgeTags, VyrRawCollint& onBody,
                                                           bool& multipleProjection)
{
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!local)
    return VYR_FAIL("the specification has no local specification");
  VyrIQelMeshPart* part = nullptr;
  if (FAILED(local->GetMeshPart(part)) || !part)
    return VYR_FAIL("the specification has no mesh part");
  VyrQelPath* partSupport = part->GetSupport(1);
  const bool associativity = part->GetAssociativity() != nullptr;
  part->Release();
  const std::unique_ptr<VyrQelPath, void (*)(VyrQelPath*)> heldSupport(partSupport, [](VyrQelPath* path) {
    if (path)
      path->Release();
  });
  if (!partSupport || !associativity)
    return VYR_FAIL("the mesh part has no support or no associativity");

  for (int p = 1; p <= examined.Size(); ++p)
  {
    VyrQelPath* path = examined[p];
    if (!path)
      continue;
    int pathTag = -1;
    const bool pathRecord = GeometryTag(path, pathTag);
    const VyrIQelTopologyConnectionServices_var services(path->GetLastObject());
    VyrQelPathServices::SetContext(path, 0, kEdgeContext);
    VyrQelListOfPath supports;
    VyrQelPathServices::GetAllSupports(path, supports);
    if (services)
    {
      multipleProjection = false;
      int kind = 0;
      services->ClassifyConnector(partSupport, supports, kind);
      VyrQelListOfPath guides;
      VyrQelListOfPath sides[2];
      double width = 0.0;
      int rows = -1;
      int sidesCount = 0;
      int offsets = 0;
      double first = 0.0;
      double second = 0.0;
      // True for a side count of 2, whatever the offsets, and for a side count of 1 with offsets
      // other than 0. A side count of 1 with offsets 0, or a side count of 0, gives false.
      if (kind == kGuidedConnection && SUCCEEDED(services->GetConnectorGeometry(path, guides, sides, width)) &&
          width > 0.0 && SUCCEEDED(services->GetRowDescription(rows, sidesCount, offsets, first, second)))
        multipleProjection = sidesCount + 1 == 3 || (sidesCount + 1 == 2 && offsets + 1 != 1);
    }
    for (int s = 1; s <= supports.Size(); ++s)
    {
      VyrQelPath* support = supports[s];
      if (!support)
        continue;
      // The connector's own tag wins. A connector tagged 7 gives 7 to the edges of all its
      // supports; without a tag of its own, supports tagged 11 and 12 pass on theirs. If neither
      // has one, the support is skipped with all its edges.
      int tag = pathTag;
      int supportTag = -1;
      const bool supportRecord = GeometryTag(support, supportTag);
      if (!pathRecord && !supportRecord)
        continue;
      if (!pathRecord)
        tag = supportTag;
      const unsigned char body = IsOnBody(support);
      VyrListPtrVyrCell cells;
      VyrQelPathServices::GetCellsOfSupport(support, cells, nullptr, 1, 1, 0, 0);
      for (int i = 1; i <= cells.Size(); ++i)
        if (cells[i] && cells[i]->GetDimension() == 1)
        {
          // The three lists must be appended to together, because Apply reads them with the same
          // index. They are not searched for duplicates, so an edge reached through two supports
          // is listed twice.
          edges.Append(cells[i]);
          paths.Append(support);
          onBody.Append(body);
          int index = 0;
          edgeTags.FindOrAdd(cells[i], tag, index);
        }
    }
  }
  return S_OK;
}

// Needs both a part whose topology component is composite data and a connector equal to the part's
// support. Anything missing answers false, which sends the callers to the plain connector list.
bool VyrEQelTopologySpecProjectCurve::IsCompositeConnector()
{
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  VyrIQelMeshPart* part = nullptr;
  if (!local || FAILED(local->GetMeshPart(part)) || !part)
    return false;
  const VyrIQelCompositeDataInfo_var composite(part->GetComponent("Topology"));
  VyrQelPath* partSupport = part->GetSupport(1);
  // The component and the support are both fetched before the part is given back.
  part->Release();
  bool found = false;
  if (composite && composite->IsCompositeData() && partSupport)
  {
    VyrQelListOfPath connectors;
    local->GetSupports("ConnectorList", connectors);
    for (int i = 1; i <= connectors.Size() && !found; ++i)
      found = connectors[i] && connectors[i]->IsEqual(partSupport);
  }
  if (partSupport)
    partSupport->Release();
  return found;
}

// Goes from the composite entries to their objects, and from these to their edges, and appends one
// path per edge. Finding no edge is still a success, and Apply then has no connector to work on.
HRESULT VyrEQelTopologySpecProjectCurve::GetCompositeConnectors(VyrQelListOfPath& paths)
{
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  VyrIQelMeshPart* part = nullptr;
  if (!local || FAILED(local->GetMeshPart(part)) || !part)
    return VYR_FAIL("the specification has no local specification or no mesh part");
  const VyrIQelMeshPart_var heldPart(part);
  part->Release();
  VyrQelPath* partSupport = part->GetSupport(1);
  const std::unique_ptr<VyrQelPath, void (*)(VyrQelPath*)> heldSupport(partSupport, [](VyrQelPath* path) {
    if (path)
      path->Release();
  });
  const VyrIQelCompositeDataInfo_var composite(part->GetComponent("Topology"));
  if (!partSupport || !composite)
    return VYR_FAIL("the mesh part has no support or no topology component");
  VyrRawCollPV entries;
  composite->GetCompositeEntries(entries);
  for (int e = 1; e <= entries.Size(); ++e)
  {
    auto* entry = static_cast<VyrIQelCompositeEntry*>(entries[e]);
    if (!entry)
      continue;
    VyrListValVyrBaseUnknown_var objects;
    entry->GetObjects(objects);
    for (int o = 1; o <= objects.Size(); ++o)
    {
      // Placed as the part is, so that its curves are projected where the part lies.
      VyrQelPath* objectPath = VyrQelTopSpecificationTools::PathWithinSupport(*partSupport, objects[o].Get());
      if (!objectPath)
        continue;
      VyrListPtrVyrCell cells;
      VyrQelPathServices::GetCellsOfSupport(objectPath, cells, nullptr, 1, 0, 0, 1);
      for (int c = 1; c <= cells.Size(); ++c)
      {
        // The path is built from the part's support, so each edge keeps the part's placement. A
        // cell for which no path results is passed over.
        if (VyrQelPath* cellPath = VyrQelTopSpecificationTools::PathWithinSupport(*partSupport, cells[c]))
        {
          // A cell reached twice is listed once.
          bool listed = false;
          // Two objects that share an edge lead to two separate path objects, so they are compared
          // with IsEqual and not by address.
          for (int k = 1; k <= paths.Size() && !listed; ++k)
            listed = paths[k] && paths[k]->IsEqual(cellPath);
          if (!listed)
            paths.Append(cellPath);
          cellPath->Release();
        }
      }
      objectPath->Release();
    }
    // Each entry is given back once its objects have been handled, so it must not be used after
    // this.
    entry->Release();
  }
  return S_OK;
}

void VyrEQelTopologySpecProjectCurve::ComputeErrorLocation(VyrQelPath* path, VyrCell* edge, double point[3])
{
  // Set first so that the caller gets a defined point, the origin, when the path, the curve or the
  // manager is missing.
  point[0] = point[1] = point[2] = 0.0;
  auto* cadEdge = dynamic_cast<VyrEdge*>(edge);
  VyrCurve* curve = cadEdge ? cadEdge->GetCurve() : nullptr;
  if (!path || !curve || !GetTopologyManager())
    return;
  VyrCrvLimits limits;
  cadEdge->GetLimits(limits);
  // The middle is taken in the parameter, not in the length: limits 2 and 6 give 4. On a curve of
  // uneven speed the point may lie off the half length.
  const VyrCrvParam middle(0.5 * (limits.GetLowParam() + limits.GetHighParam()), curve);
  VyrMathPoint evaluated;
  curve->EvalPoint(middle, evaluated);
  const double local[3] = {evaluated[0], evaluated[1], evaluated[2]};
  // The curve is evaluated in its own space, and the path's transformation brings the point to
  // where the part lies; an identity path needs only the copy.
  if (path->IsIdentity())
  {
    point[0] = local[0];
    point[1] = local[1];
    point[2] = local[2];
  }
  else
    path->GetTransformation().ApplyToPoint(local, point);
}
