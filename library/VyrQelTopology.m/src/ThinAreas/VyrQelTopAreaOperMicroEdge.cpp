#include "VyrQelTopAreaOperMicroEdge.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <numbers>
#include <utility>

namespace
{
constexpr double kStraightJunction = 170.0;  // degrees: the two other edges continue each other
double gHConfigFaceAngle = 80.0;             // degrees: the sharpest fold an H may have

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

bool ActiveExternal(const VyrQelTopEdge* edge)
{
  return edge->HasStatus(VyrQelTopStatus::Active) && edge->HasStatus(VyrQelTopStatus::External);
}

// The angle, in degrees, at vertex between its two edges other than edge, when they are exactly
// three; -1 otherwise.
double JunctionAngle(VyrQelTopVertex* vertex, VyrQelTopEdge* edge, VyrQelListOfTopologicalObject& scratch)
{
  scratch.RemoveAll();
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, scratch, 0, 0);
  scratch.RemoveDuplicate();
  if (scratch.Size() != 3)
    return -1.0;
  VyrQelTopEdge* others[2] = {nullptr, nullptr};
  int count = 0;
  for (VyrQelTopologicalObject* object : scratch)
    if (object != edge)
    {
      if (count == 2)
        return -1.0;
      others[count++] = static_cast<VyrQelTopEdge*>(object);
    }
  if (count != 2)
    return -1.0;
  const double angle = vertex->GetAngle(others[0], others[1], -1.0, 0, 0, 0);
  if (angle == -1.0)
    return -1.0;
  return angle > 1e-8 ? Degrees(angle) : angle;
}
}  // namespace

unsigned char VyrQelTopAreaOperMicroEdge::InactivateHConfigEdge(VyrQelTopEdge* edge, double lengthLimit,
                                                                VyrQelListOfTopologicalObject& scratch)
{
  scratch.RemoveAll();
  if (!edge || !ActiveExternal(edge) || !edge->IsDouble())
    return 0;
  const double length = edge->GetLengthOnTess();
  if (length > lengthLimit)
    return 0;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return 0;
  const double first = JunctionAngle(start, edge, scratch);
  if (first == -1.0)
    return 0;
  const double second = JunctionAngle(end, edge, scratch);
  if (second == -1.0)
    return 0;
  if (!(first > kStraightJunction && second > kStraightJunction))
    return 0;
  double faces = edge->GetAngleBetweenFaces();
  if (faces > 0.0)
    faces = Degrees(faces);
  if (faces < 0.0 || faces > gHConfigFaceAngle)
    return 0;
  if (VyrQelTopPrint::Get() && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("Inactivation HConfig edge %u, angle1=%f, angle2=%f, len=%f\n",
                                          edge->GetTag(), first, second, length);
  return 1;
}

int VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(VyrQelTopManagerAlgorithms* algorithms, const char* label,
                                                    int trace)
{
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return -1;
  const double minimum = specifications->GetSimplificationSize();
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (trace && print)
    print->TraPrint("================== Begin micro edges statistics ============================\n");

  const int vertices = manager->GetNumberOfVertex();
  VyrQelMapPtrToInt degrees;
  if (FAILED(degrees.Initialize(vertices > 0 ? vertices / 2 : 10, 192)))
    return -1;
  const auto degreeOf = [&degrees](VyrQelTopVertex* vertex) {
    if (!vertex)
      return -1;
    int degree = 0;
    if (degrees.Lookup(vertex, degree) >= 0)
      return degree;
    degree = vertex->GetDegree(0);
    degrees.Add(vertex, degree);
    return degree;
  };

  // Classes of the degree pairs: (1,1) (1,2) (1,3) (1,4+) (2,2) (2,3) (2,4+) (3,3) (3+,4+).
  int classes[9] = {};
  int left = 0;
  int longWithEnd = 0;
  for (VyrQelTopologicalObject* object = manager->GetFirstEdge(); object; object = object->GetNext())
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    if (!ActiveExternal(edge))
      continue;
    const double length = edge->GetLengthOnTess();
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    int low = degreeOf(start);
    int high = degreeOf(end);
    if (length > minimum)
    {
      if (low == 1 || high == 1)
        ++longWithEnd;
      continue;
    }
    ++left;
    if (trace && print)
      print->TraPrint("Micro edge restante : %u, len=%f ( vt1=%u (%d), vt2 =%u (%d) )\n", edge->GetTag(), length,
                      start ? start->GetTag() : 0u, low, end ? end->GetTag() : 0u, high);
    if (low > high)
      std::swap(low, high);
    if (low < 1)
      continue;
    int index = -1;
    if (low == 1)
      index = high == 1 ? 0 : high == 2 ? 1 : high == 3 ? 2 : 3;
    else if (low == 2)
      index = high == 2 ? 4 : high == 3 ? 5 : 6;
    else
      index = low == 3 && high == 3 ? 7 : 8;
    ++classes[index];
  }
  if (print)
  {
    print->TraPrint("\n");
    print->TraPrint("Number of micro-edges:%d\n", left);
    if (trace)
      print->TraPrint("================== End micro edges statistics ============================\n");
  }

  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  if (label && VyrQelTopPrint::Get() && stats && stats->IsActive())
  {
    static const char* const kNames[9] = {"MicroEdge11", "MicroEdge12", "MicroEdge13", "MicroEdge13+", "MicroEdge22",
                                          "MicroEdge23", "MicroEdge23+", "MicroEdge33", "MicroEdge33+"};
    stats->AddColumnAttrValue(label, 1, "MicroEdge_After_Simplif", left, "SUM", "", 1, true);
    for (int i = 0; i < 9; ++i)
      stats->AddColumnAttrValue(label, i + 2, kNames[i], classes[i], "SUM", "", 1, true);
    stats->AddColumnAttrValue(label, 11, "EdgeVtDeg1", longWithEnd, "SUM", "", 1, true);
  }
  return left;
}
