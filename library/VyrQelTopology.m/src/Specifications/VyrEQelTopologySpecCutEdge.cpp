/*
 * Cuts an edge at a relative position x between 0 and 1, and finds the resulting vertex again on
 * demand. Apply converts x to a point on the current piece of the edge and asks the topology edit
 * to cut there inside a forced context. GetTopologicalObjects keeps nothing from Apply: it repeats
 * the path from x to piece to point, then takes the nearest vertex of that piece.
 */
#include "VyrEQelTopologySpecCutEdge.h"

#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyEdit.h"
#include "VyrMsgCatalog.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSpecificationTools.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelTopologySpecCutEdge, VyrQelExtITopologySpecification, "VyrQelCutEdgeLocalSpec");
VYR_REGISTER_BOA(VyrIQelTopologySpecification, VyrEQelTopologySpecCutEdge);

namespace
{
constexpr int kCutFailed = 57;
constexpr int kSpecificationSeverity = 3;
// Below this length a piece counts as having none, and Apply does not divide by it.
constexpr double kShortestPiece = 2.220446049250313e-16;

bool IsRelativePosition(double x) { return x >= 0.0 && x <= 1.0; }
}  // namespace

VyrEQelTopologySpecCutEdge::VyrEQelTopologySpecCutEdge()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTopologySpecCutEdge");
}
VyrEQelTopologySpecCutEdge::~VyrEQelTopologySpecCutEdge()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTopologySpecCutEdge");
}

HRESULT VyrEQelTopologySpecCutEdge::Apply()
{
  ClearErrors();
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!local || !manager || !algorithms || !algorithms->GetModifier())
    return VYR_FAIL("the cut has no local specification, manager or modifier");
  // Starts outside the valid range, so a position that the read leaves unset fails the range test
  // instead of passing for a cut at the start.
  double x = -1.0;
  VYR_TRY(local->GetAttribute("x", x));
  // A position outside 0 to 1 asks for no cut, and Apply succeeds without touching the topology.
  if (!IsRelativePosition(x))
    return S_OK;

  VyrIQelTopologyEdit_var edit;
  edit.Attach(GetTopologyEdit());
  VyrQelTopEdge* edge = nullptr;
  GetEdge(edge);
  if (!edge)
    return VYR_FAIL("the cut names no edge");

  // An edge cut before is cut again on the piece that now holds the position.
  if (!edge->IsExternal())
  {
    VyrQelTopEdge* current = nullptr;
    double abscissa = -1.0;
    // The position is relative to the whole edge, so it becomes a length first and is then made
    // relative to the piece. With x = 0.75 on an edge of length 10, the abscissa is 7.5; if that
    // lies 2.5 along a current piece of length 5, x becomes 0.5 on that piece.
    edge->GetCurrentAbsc(x * edge->GetLengthOnTess(), current, abscissa);
    if (!current)
      return VYR_FAIL("the cut's edge has no current piece at the abscissa");
    const double length = current->GetLengthOnTess();
    x = length < kShortestPiece ? 0.0 : abscissa / length;
    edge = current;
  }
  if (!edit)
    return S_OK;
  if (!edge->GetCurveOnSupport())
    return VYR_FAIL("the edge to cut has no curve");
  const double length = edge->GetLengthOnTess();
  double cutPoint[3];
  double middle[3];
  VyrQelTopSpecificationTools::PointAt(edge, x * length, cutPoint);
  // Taken before the cut, while the edge is still in one piece, because the error below needs a
  // place on it.
  VyrQelTopSpecificationTools::PointAt(edge, 0.5 * length, middle);

  VyrQelTopSpecificationTools::ForcedContext context(manager, IsBeforeSimplification());
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  int status = 0;
  const HRESULT cut = edit->CutEdge(edge, cutPoint, 0.0, vertex, first, second, status);
  context.Reset();

  // The edit has reported why it refused, so the specification adds no user error of its own: it only
  // hands over the place of the failed cut, at the middle of the edge, under its warning. A refused
  // cut leaves the topology as it was, and the application still counts as done.
  if (FAILED(cut) || !vertex)
  {
    AddError(kCutFailed, "TopologyERR_", kSpecificationSeverity, middle, kDefaultErrorSize);
    const VyrUnicodeString warning = VyrMsgCatalog::BuildMessage("VyrQelTopologyCutEdgeCmd", "WarningCutEdge");
    ReportErrors(warning.ConvertToChar());
  }
  return S_OK;
}

// Accepts whatever is selected; the position and the edge are checked when the cut is applied.
bool VyrEQelTopologySpecCutEdge::IsValidSelection(int, VyrBaseUnknown**) { return true; }

// Once the edge is cut, x still refers to its full length. For x = 0.5 on an edge of length 10,
// the abscissa 5 falls where two pieces meet, and the nearest vertex of the piece found there is
// the one that the cut made.
HRESULT VyrEQelTopologySpecCutEdge::GetTopologicalObjects(VyrQelListOfTopologicalObject& objects)
{
  objects.RemoveAll();
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!local)
    return VYR_FAIL("the cut has no local specification");
  double x = -1.0;
  VYR_TRY(local->GetAttribute("x", x));
  // Unlike in Apply, a position out of range is a failure here, since no vertex can answer for it.
  if (!IsRelativePosition(x))
    return VYR_FAIL("the cut's abscissa is not relative");
  VyrQelTopEdge* edge = nullptr;
  VYR_TRY(GetEdge(edge));
  if (!edge)
    return VYR_FAIL("the cut names no edge");
  VyrQelTopEdge* current = nullptr;
  double abscissa = -1.0;
  edge->GetCurrentAbsc(x * edge->GetLengthOnTess(), current, abscissa);
  if (!current)
    return VYR_FAIL("the cut's edge has no current piece at the abscissa");
  double point[3];
  if (!VyrQelTopSpecificationTools::PointAt(current, abscissa, point))
    return VYR_FAIL("no point of the edge lies at the cut's abscissa");
  VyrQelTopVertex* vertex = VyrQelTopSpecificationTools::NearestVertex(current, point);
  if (!vertex || vertex->GetDimension() != VyrQelTopologicalDimension::Vertex)
    return VYR_FAIL("no vertex lies at the cut's point");
  objects.Append(vertex);
  return S_OK;
}
