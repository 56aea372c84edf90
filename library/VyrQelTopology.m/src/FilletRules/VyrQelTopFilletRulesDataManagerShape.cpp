// The shape of a candidate fillet domain: annulus, rectangle or quadrangle, triangle or lens, found
// from the corner angles of its contour (sharpest first), and the cutting of the contour into sides
// at its corners. The regularity checks are in VyrQelTopFilletRulesDataManagerRegularity.cpp.
#include "VyrQelTopFilletRulesDataManager.h"

#include "VyrIQelTopology.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFilletRibRuleManager.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace
{

using Shape = VyrQelTopFilletRulesDataManager::Shape;
using RuleType = VyrQelTopFilletRulesDataManager::RuleType;
using Sides = VyrQelTopFilletRulesDataManager::Sides;

constexpr double kAnnulusMinAngle = 135.0;  // an annulus contour runs on smoothly at its vertices
constexpr double kAnnulusMaxAngle = 225.0;
// Handed to the constructor of every side wire, for annulus contours as well as for sides cut at
// corners.
constexpr int kSideWireCapacity = 5;
constexpr double kSuppressingAngle = 110.0;  // a fifth corner this sharp makes a thin quadrangle no fillet
// The two slack factors widen the fillet limits by one percent. With a distortion of 30 degrees
// the lower limit 60 becomes 59.4 and the upper limit 120 becomes 121.2, so angles just at a limit
// do not flip the shape.
constexpr double kLowerSlack = 0.99;
constexpr double kUpperSlack = 1.01;

// The do-while wrapper makes the macro a single statement, so it can stand under an unbraced if.
// The arguments are evaluated only when a print trace is set.
#define VYR_FRD_PRINT(...)                                \
  do                                                      \
  {                                                       \
    if (VyrQelTraceServices::_Print)                      \
      VyrQelTraceServices::_Print->TraPrint(__VA_ARGS__); \
  } while (false)

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

unsigned TagOf(const VyrQelTopologicalObject* object) { return object ? object->GetTag() : 0u; }

// The wires belong to the array and are deleted here. Each slot is nulled afterwards, so a second
// call on the same array does nothing.
void DeleteSides(Sides& sides)
{
  for (VyrQelTopWire*& side : sides)
  {
    delete side;
    side = nullptr;
  }
}

// The angles of the map, sharpest first.
std::vector<double> AnglesOf(const VyrQelMapOfObject& angles)
{
  std::vector<double> values;
  for (int i = 0; i < angles.GetCount(); ++i)
  {
    const void* key = nullptr;
    double angle = -1.0;
    // The values are taken in map order without sorting. The criteria read a[0] as the sharpest
    // angle and a[n - 1] as the widest, so they depend on the map keeping that order.
    angles.GetElement(i, key, angle);
    values.push_back(angle);
  }
  return values;
}

// The map stores its keys untyped. The cast holds only for maps whose keys are positions on edges,
// such as those filled by ComputeAngles. An index without an element gives null.
const VyrQelTopPositionOnEdge* PositionAt(const VyrQelMapOfObject& angles, int i)
{
  const void* key = nullptr;
  double angle = -1.0;
  return angles.GetElement(i, key, angle) ? static_cast<const VyrQelTopPositionOnEdge*>(key) : nullptr;
}

// The index of the longest (or shortest) side among the first n, the lower index on equal lengths.
int ExtremeSide(const Sides& sides, int n, bool longest)
{
  int chosen = 0;
  for (int i = 1; i < n; ++i)
  {
    // A missing side is never chosen over another. If side 0 itself is missing, every comparison
    // is skipped and 0 comes back, which is why callers test the chosen side for null.
    if (!sides[static_cast<std::size_t>(i)] || !sides[static_cast<std::size_t>(chosen)])
      continue;
    const double length = sides[static_cast<std::size_t>(i)]->GetLength();
    const double best = sides[static_cast<std::size_t>(chosen)]->GetLength();
    if (longest ? length > best : length < best)
      chosen = i;
  }
  return chosen;
}

double LengthOf(const VyrQelTopWire* wire) { return wire ? wire->GetLength() : 0.0; }

// Empties a corner map on every way out.
struct CornersGuard
{
  // Held by reference, so the guard must be declared after its map and be destroyed before it.
  VyrQelMapOfObject& angles;
  ~CornersGuard() { VyrQelTopFilletRulesDataManager::RemoveCorners(angles); }
};

}  // namespace

namespace
{

// The steps of VyrQelTopFilletRulesDataManager::IdentifyShapeSides over the outputs they fill: the
// annulus of a domain with two contours, else the rectangle and then the triangle of its corners.
class ShapeSearch
{
public:
  ShapeSearch(VyrQelTopFilletRulesDataManager& manager, VyrQelTopDomain* domain, Sides& sides,
              VyrQelTopFilletRulesDataManager::Corners& corners, int& firstEnd, int& secondEnd, int& firstMain,
              int& secondMain, int& count)
      : _Manager(manager), _Domain(domain), _Sides(sides), _Corners(corners), _FirstEnd(firstEnd),
        _SecondEnd(secondEnd), _FirstMain(firstMain), _SecondMain(secondMain), _Count(count)
  {
    // The deviation comes first here, while IsValidDomainShapeFromCriteria takes the distortion
    // first. Keep the two orders in mind when changing either call, since both are plain doubles.
    manager.GetAngleDeviation(_Deviation, _Distortion);
  }

  Shape Annulus()
  {
    // A domain that is no annulus is a computed answer, so Unknown is stored. Missed would leave
    // the manager at NotComputed instead.
    if (!VyrQelTopFilletRulesDataManager::RecognizeAnnulus(_Domain, _Manager.GetMeshSize(), _Sides))
      return Found(Shape::Unknown);
    if (!_Sides[0] || !_Sides[1])
      return Missed();
    // The first main side is the shorter contour.
    const bool exchanged = _Sides[0]->GetLength() > _Sides[1]->GetLength();
    // An annulus has no separate ends, so each end index repeats the main index. With contour
    // lengths 40 and 25 the first indices are 1 and the second are 0.
    _FirstMain = _FirstEnd = exchanged ? 1 : 0;
    _SecondMain = _SecondEnd = exchanged ? 0 : 1;
    return Found(Shape::Annulus);
  }

  // Nothing when the contour has no four corners, so that another shape may be tried; otherwise the
  // shape found, or Unknown when the four-cornered domain cannot be a fillet.
  std::optional<Shape> Rectangle(VyrQelTopDomainContour* contour, VyrQelMapOfObject& angles)
  {
    // The criteria may turn this into Quadrangle, so the candidate, not the constant, is what is
    // stored at the end.
    Shape candidate = Shape::Rectangle;
    if (!Accepts(contour, candidate, angles, 4))
      return std::nullopt;
    const int c = ExtremeSide(_Sides, 4, true);
    // Sides are numbered around the contour, so the opposite side is two further on. For lengths
    // 10, 50, 12, 48 the longest is c = 1 and its opposite d = 3; the ends are then 2 and 0,
    // exchanged to 0 and 2 because 12 is longer than 10.
    const int d = (c + 2) % 4;
    if (!_Sides[static_cast<std::size_t>(c)] || !_Sides[static_cast<std::size_t>(d)])
      return Missed();
    if (IsThinQuadrangle(contour, candidate, angles, c, d))
      return Missed();
    _FirstEnd = (c + 1) % 4;
    _SecondEnd = (c + 3) % 4;
    if (LengthOf(_Sides[static_cast<std::size_t>(_FirstEnd)]) > LengthOf(_Sides[static_cast<std::size_t>(_SecondEnd)]))
      std::swap(_FirstEnd, _SecondEnd);
    _FirstMain = c;
    _SecondMain = d;
    return Found(candidate);
  }

  Shape Triangle(VyrQelTopDomainContour* contour, VyrQelMapOfObject& angles)
  {
    Shape candidate = Shape::Triangle;
    if (!Accepts(contour, candidate, angles, 3))
      return Missed();
    // The shortest side is taken as the only end, and the other two are the main sides, the longer
    // one first. For lengths 30, 8, 25 the end is side 1, and the main sides 2 and 0 are exchanged
    // to 0 and 2.
    const int a = ExtremeSide(_Sides, 3, false);
    const int first = (a + 1) % 3;
    const int second = (a + 2) % 3;
    if (!_Sides[static_cast<std::size_t>(a)] || !_Sides[static_cast<std::size_t>(first)] ||
        !_Sides[static_cast<std::size_t>(second)])
      return Missed();
    _FirstEnd = a;
    // A triangle has one end side, and -1 marks the absent second one.
    _SecondEnd = -1;
    _FirstMain = first;
    _SecondMain = second;
    if (LengthOf(_Sides[static_cast<std::size_t>(_FirstMain)]) < LengthOf(_Sides[static_cast<std::size_t>(_SecondMain)]))
      std::swap(_FirstMain, _SecondMain);
    return Found(Shape::Triangle);
  }

  // The shape is stored as found.
  Shape Found(Shape shape)
  {
    _Manager.SetShape(shape);
    return shape;
  }

  // No shape: the sides made are deleted and the shape stays not computed.
  Shape Missed()
  {
    // The wires must go before the caller's array is used again, because OrderCornersInContour
    // overwrites the pointers without deleting them. The corner vertices are only forgotten, as
    // they are not owned here.
    DeleteSides(_Sides);
    _Count = 0;
    _Corners = VyrQelTopFilletRulesDataManager::Corners{};
    _FirstEnd = _SecondEnd = _FirstMain = _SecondMain = -1;
    return Shape::Unknown;
  }

private:
  // The tests run from cheap to costly, and wires are made only once the angles pass. A failure
  // while cutting can leave some sides in the array, so a caller that gets false has to go through
  // Missed before trying another shape.
  bool Accepts(VyrQelTopDomainContour* contour, Shape& candidate, VyrQelMapOfObject& angles, int corners)
  {
    return angles.GetCount() >= corners &&
           VyrQelTopFilletRulesDataManager::IsValidDomainShapeFromCriteria(
               contour, candidate, angles, _Manager.GetMeshSize(), _Manager.GetMinSize(), _Distortion, _Deviation,
               _Manager.GetRuleType()) &&
           SUCCEEDED(VyrQelTopFilletRulesDataManager::OrderCornersInContour(contour, corners, angles, _Sides, _Count,
                                                                           _Corners));
  }

  // A quadrangle with a main side under two mesh sizes and a further sharp vertex is no fillet.
  bool IsThinQuadrangle(VyrQelTopDomainContour* contour, Shape candidate, const VyrQelMapOfObject& angles, int c,
                        int d) const
  {
    const double h = _Manager.GetMeshSize();
    // Only a quadrangle under the fillet rules with more than four measured angles can be rejected
    // here. With a mesh size of 5, main sides of 50 and 8 go on to the vertex test because 8 is
    // below 10, while 50 and 12 are accepted at once.
    if (_Manager.GetRuleType() != RuleType::FilletRules || candidate != Shape::Quadrangle || angles.GetCount() <= 4 ||
        (LengthOf(_Sides[static_cast<std::size_t>(c)]) >= 2.0 * h &&
         LengthOf(_Sides[static_cast<std::size_t>(d)]) >= 2.0 * h))
      return false;
    // The scan starts after the four sharpest entries and looks for one more sharp vertex.
    for (int i = 4; i < angles.GetCount(); ++i)
    {
      const VyrQelTopPositionOnEdge* position = PositionAt(angles, i);
      VyrQelTopVertex* vertex = position ? position->GetVertex() : nullptr;
      if (!vertex)
        continue;
      // A vertex whose angle the contour cannot give is passed over.
      VyrQelMapOfTopologicalObject answer;
      const VyrQelTopologicalObject* key = nullptr;
      double angle = -1.0;
      // The angle is asked again from the contour instead of being read from the corner map, so it
      // may differ from the value the criteria accepted.
      if (FAILED(contour->GetAngleAtVertices(vertex, -1.0, 0, answer)) || answer.GetCount() < 1 ||
          !answer.GetElement(0, key, angle))
        continue;
      if (angle > 0.0 && angle < kSuppressingAngle)
      {
        VYR_FRD_PRINT("VyrQelTopFilletRulesDataManager::IdentifyShapeSides: Quadrangle shape suppressed in domain:%u\n",
                      TagOf(_Domain));
        return true;
      }
    }
    return false;
  }

  VyrQelTopFilletRulesDataManager& _Manager;
  VyrQelTopDomain* _Domain;
  Sides& _Sides;
  VyrQelTopFilletRulesDataManager::Corners& _Corners;
  int& _FirstEnd;
  int& _SecondEnd;
  int& _FirstMain;
  int& _SecondMain;
  int& _Count;
  double _Deviation = 0.0;
  double _Distortion = 0.0;
};

}  // namespace

// Tries the annulus when there is no single active contour, otherwise the rectangle and then the
// triangle. On success the wires in sides pass to the caller, who must delete them. Wires already
// in the array on entry are overwritten, not freed, so the caller has to release them first.
VyrQelTopFilletRulesDataManager::Shape VyrQelTopFilletRulesDataManager::IdentifyShapeSides(
    VyrQelTopDomain* domain, double samplingDistance, Sides& sides, int& firstEndSide, int& secondEndSide,
    int& firstMainSide, int& secondMainSide, int& numberOfSides, Corners& corners)
{
  // Reset before any exit, so a failed call cannot leave the shape of an earlier domain behind.
  _Shape = Shape::NotComputed;
  firstEndSide = secondEndSide = firstMainSide = secondMainSide = -1;
  numberOfSides = 0;
  sides = Sides{};
  corners = Corners{};
  // Written as negated comparisons, so an angle that is not a number is refused along with zero
  // and negative ones. A mesh size of zero is accepted.
  if (!domain || !(_MaxDistortionAngle > 0.0) || !(_MaxDeviationAngle > 0.0) || _MeshSize < 0.0)
    return Shape::Unknown;

  ShapeSearch search(*this, domain, sides, corners, firstEndSide, secondEndSide, firstMainSide, secondMainSide,
                     numberOfSides);
  VyrQelTopDomainContour* contour = domain->HasMonoContourActive();
  if (!contour)
    return search.Annulus();

  VyrQelMapOfObject angles;
  // Declared right after the map, so the positions are freed on every return below, including a
  // failure of ComputeAngles.
  const CornersGuard release{angles};
  if (FAILED(VyrQelTopFilletRibRuleManager::ComputeAngles(contour, samplingDistance, angles)))
    return Shape::Unknown;
  if (const std::optional<Shape> rectangle = search.Rectangle(contour, angles))
    return *rectangle;
  // The rectangle attempt may have left sides behind when its cutting failed. They are deleted
  // here, before the triangle attempt resets the array.
  search.Missed();
  // The automatic mapping rules accept no triangle, so the search ends with Unknown as a computed
  // answer.
  if (_RuleType == RuleType::AutoMapRules)
    return search.Found(Shape::Unknown);
  return search.Triangle(contour, angles);
}

// First checks that exactly two active contours run smoothly and do not touch, then builds one
// wire for each. When it returns false both sides are null; when it returns true the caller owns
// the two wires.
bool VyrQelTopFilletRulesDataManager::RecognizeAnnulus(VyrQelTopDomain* domain, double distance, Sides& sides)
{
  sides[0] = sides[1] = nullptr;
  VyrQelTopManager* manager = domain ? domain->GetTopManager() : nullptr;
  if (!manager)
    return false;

  std::vector<VyrQelTopDomainContour*> contours;
  {
    // The reservations must outlive the marks made below, so the inner block holds both, and the
    // marks are cleared before it closes.
    const VyrQelTopKeyReservation vertexKey(manager, VyrQelTopologicalDimension::Vertex);
    const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
    std::vector<VyrQelTopologicalObject*> marked;
    const auto unmark = [&marked] {
      for (VyrQelTopologicalObject* object : marked)
        object->SetNotCurrentKey();
    };
    bool sound = true;
    for (int i = 0; i < domain->GetNumberOfContour() && sound; ++i)
    {
      VyrQelTopDomainContour* contour = domain->GetDomainContour(i);
      if (!contour || !contour->IsActive())
        continue;
      contours.push_back(contour);
      // A third active contour already rules the annulus out, so its edges are not examined; the
      // size test after the loop rejects the domain.
      if (contours.size() > 2)
        break;
      const int n = contour->GetNumberOfComponents();
      for (int k = 0; k < n && sound; ++k)
      {
        VyrQelTopEdgeUse* use = contour->GetComponentAt(k);
        VyrQelTopEdgeUse* next = contour->GetNextComponentAt(k);
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        if (use)
          use->GetCurrentVertices(start, end);
        VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
        // The marks are shared by both contours, so a vertex or edge met a second time, on the
        // same contour or on the other, rejects the domain. The test has to come before the
        // marking just below.
        if (!end || !edge || !next || end->HasCurrentKey() || edge->HasCurrentKey())
        {
          sound = false;
          break;
        }
        end->SetCurrentKey();
        edge->SetCurrentKey();
        marked.push_back(end);
        marked.push_back(edge);
        // The angle lies between this edge and the next at their common vertex. A value of 150
        // degrees passes, while a right-angled corner ends the search.
        const double angle = Degrees(end->GetAngle(edge, next->GetEdge(), distance, 0, 0, 0));
        if (angle < kAnnulusMinAngle || angle > kAnnulusMaxAngle)
          sound = false;
      }
    }
    // The loops above leave through flags and breaks, never by a return, so this line is reached
    // on every path and no mark stays set.
    unmark();
    if (!sound || contours.size() != 2)
      return false;
  }

  for (std::size_t i = 0; i < 2; ++i)
  {
    VyrQelTopDomainContour* contour = contours[i];
    // The constructor takes the first edge, so the loop adds the remaining ones from index 1.
    auto* wire = new VyrQelTopWire(contour->GetEdgeAt(0), kSideWireCapacity, 1);
    for (int k = 1; k < contour->GetNumberOfComponents(); ++k)
      wire->AddEdge(contour->GetEdgeAt(k), 0);
    sides[i] = wire;
    if (wire->GetNbEdge() < 1)
    {
      DeleteSides(sides);
      return false;
    }
  }

  // A hole that a hole rule meshes is no fillet.
  constexpr int kHoleEdgeBits = 0x1 | 0x2 | 0x800;
  for (std::size_t i = 0; i < 2; ++i)
    for (int k = 0; k < sides[i]->GetNbEdge(); ++k)
    {
      VyrQelTopEdge* edge = sides[i]->GetEdge(k, nullptr);
      VyrIQelStSpec* spec = nullptr;
      // The status bits alone do not reject the domain: the edge must also carry a specification
      // of hole type.
      if (edge && edge->HasStatus(kHoleEdgeBits) && edge->HasASpec(spec, 0) == VyrQelSpecOfType::Hole)
      {
        DeleteSides(sides);
        return false;
      }
    }
  return true;
}

// The candidate is both input and output, since an accepted Rectangle may come back as Quadrangle.
// Angles are in degrees and are read sharpest first, so a[3] is the widest of four corners and
// a[4] the first vertex that is not a corner.
bool VyrQelTopFilletRulesDataManager::IsValidDomainShapeFromCriteria(VyrQelTopDomainContour* contour,
                                                                    Shape& candidate, VyrQelMapOfObject& angles,
                                                                    double meshSize, double minSize,
                                                                    double maxDistortionAngle,
                                                                    double maxDeviationAngle, RuleType type)
{
  if (!contour)
    return false;
  const std::vector<double> a = AnglesOf(angles);
  const std::size_t n = a.size();
  const double D = maxDistortionAngle;
  const double V = maxDeviationAngle;
  switch (candidate)
  {
  case Shape::Rectangle:
    if (n < 4)
      return false;
    if (type == RuleType::FilletRules)
    {
      // The distortion limit separates rectangle from quadrangle, and the deviation limit ends the
      // quadrangle. With D = 30 and V = 40, a sharpest angle of 65 keeps the rectangle, 55 gives a
      // quadrangle, and 45 is refused for being under 50.
      const bool lowFirst = a[0] < (90.0 - D) * kLowerSlack;
      const bool highFourth = a[3] > (90.0 + D) * kUpperSlack;
      if ((lowFirst && a[0] < 90.0 - V) || (highFourth && a[3] > 90.0 + V))
        return false;
      // Vertices beyond the fourth must be clearly flatter than the corners: at least 10 degrees
      // wider than the fourth and inside a band around 180. For D = 20 the band runs from 118.8 to
      // 222.2 degrees.
      if (n > 4 && (a[4] - a[3] < 10.0 || a[4] < std::min(120.0, 180.0 - 2.0 * D) * kLowerSlack ||
                    a[n - 1] > std::min(240.0, 180.0 + 2.0 * D) * kUpperSlack))
        return false;
      if (lowFirst || highFourth)
        candidate = Shape::Quadrangle;
      return true;
    }
    // For rib rules only the four corners count; further vertices are not tested.
    if (type == RuleType::FilletRibRules)
      return !(a[0] < 30.0 || a[3] > 130.0);
    if (a[0] < 30.0 || a[3] > 140.0)
      return false;
    return !(n > 4 && (a[4] < 120.0 || a[n - 1] > 240.0));
  case Shape::Triangle:
    if (n < 3)
      return false;
    // Rib rules cap the sharpest corner at 60 degrees, whereas the other rules set a minimum for
    // it. With D = 30 that minimum is 15, the next two corners must lie between 60 and 120, and
    // the remaining vertices between 150 and 210.
    if (type == RuleType::FilletRibRules ? a[0] > 60.0 : a[0] < 45.0 - D)
      return false;
    if (a[1] < 90.0 - D || a[2] > 90.0 + D)
      return false;
    return !(n > 3 && (a[3] < 180.0 - D || a[n - 1] > 180.0 + D));
  case Shape::Lens:
    return RecognizeFilletLens(contour, type, meshSize, minSize, D, angles);
  default:
    return false;
  }
}

bool VyrQelTopFilletRulesDataManager::RecognizeFilletLens(VyrQelTopDomainContour* contour, RuleType type,
                                                         double /*meshSize*/, double /*minSize*/,
                                                         double maxDistortionAngle, VyrQelMapOfObject& angles)
{
  if (!contour || type == RuleType::None)
    return false;
  VyrQelTopDomain* domain = contour->GetDomain();
  VyrQelTopManager* manager = domain ? domain->GetTopManager() : nullptr;
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  if (!topology || !topology->GetTopologyManagerAlgorithms())
    return false;
  VYR_FRD_PRINT("VyrQelTopFilletRulesDataManager::IsValidDomainShapeFromCriteria verify angle criteria for domain "
                "%u\n",
                TagOf(domain));
  const std::vector<double> a = AnglesOf(angles);
  const std::size_t n = a.size();
  const double D = maxDistortionAngle;
  // With D = 30 the two tips need at least 15 degrees each, and every further vertex must lie
  // between 150 and 210.
  if (n >= 2 && (a[0] < 45.0 - D || a[1] < 45.0 - D))
    return false;
  if (n > 2 && (a[2] < 180.0 - D || a[n - 1] > 180.0 + D))
    return false;
  VYR_FRD_PRINT("VyrQelTopFilletRulesDataManager::IsValidDomainShapeFromCriteria LENS recognized\n");
  return true;
}

// Checks a single given candidate and cuts the contour, without touching the stored shape. As the
// arrays are cleared without deleting, sides must hold no owned wires on entry. The caller deletes
// whatever is in it afterwards, even on false, since the cutting may stop half way.
bool VyrQelTopFilletRulesDataManager::RecognizeShape(VyrQelTopDomainContour* contour, Shape& candidate,
                                                    VyrQelMapOfObject& angles, double meshSize, double minSize,
                                                    double maxDistortionAngle, double maxDeviationAngle,
                                                    double /*unused*/, int& numberOfSides, Corners& corners,
                                                    Sides& sides, RuleType type)
{
  numberOfSides = 0;
  corners = Corners{};
  sides = Sides{};
  if (!contour)
    return false;
  int n = 0;
  switch (candidate)
  {
  case Shape::Rectangle:
  case Shape::Quadrangle:
    n = 4;
    break;
  case Shape::Triangle:
    n = 3;
    break;
  case Shape::Lens:
    n = 2;
    break;
  default:
    return false;
  }
  if (angles.GetCount() < n)
    return false;
  if (!IsValidDomainShapeFromCriteria(contour, candidate, angles, meshSize, minSize, maxDistortionAngle,
                                      maxDeviationAngle, type))
    return false;
  return SUCCEEDED(OrderCornersInContour(contour, n, angles, sides, numberOfSides, corners));
}

bool VyrQelTopFilletRulesDataManager::RecognizeFilletRectangle(VyrQelTopDomainContour* contour, int& flag,
                                                              VyrQelMapOfObject& angles)
{
  flag = 0;
  // Frees the positions the caller's map still holds, so its keys must be heap objects owned by
  // the map.
  RemoveCorners(angles);
  if (!contour)
    return false;
  bool meets = false;
  for (const double distance : {_MeshSize, _MinSize})
  {
    // The positions of the previous pass are freed before the map is filled again. After the loop
    // it holds the angles measured at _MinSize, and the caller must empty it with RemoveCorners.
    RemoveCorners(angles);
    if (FAILED(VyrQelTopFilletRibRuleManager::ComputeAngles(contour, distance, angles)))
      return false;
    const std::vector<double> a = AnglesOf(angles);
    const std::size_t n = a.size();
    meets = n >= 4 && a[0] >= 30.0 && a[3] <= 140.0 && (n <= 4 || (a[4] >= 120.0 && a[n - 1] <= 240.0));
  }
  return meets;
}

// Walks the contour once from a corner, starting a new wire at each corner and appending the other
// edges to the current one. On failure the sides made so far stay in the array with their count,
// and the caller must delete them.
HRESULT VyrQelTopFilletRulesDataManager::OrderCornersInContour(VyrQelTopContour* contour, int numberOfCorners,
                                                              const VyrQelMapOfObject& angles, Sides& sides,
                                                              int& numberOfSides, Corners& corners)
{
  numberOfSides = 0;
  sides = Sides{};
  corners = Corners{};
  const int n = numberOfCorners;
  if (!contour || n < 1 || n > 4 || angles.GetCount() < n)
    return VYR_FAIL("no contour, or fewer corner angles than corners");

  // The first n distinct vertices of the map are the corners.
  std::vector<VyrQelTopVertex*> wanted;
  // Repeated entries for one vertex count once, so the scan can run past index n - 1 to find
  // enough different corners.
  for (int i = 0; i < angles.GetCount() && static_cast<int>(wanted.size()) < n; ++i)
  {
    const VyrQelTopPositionOnEdge* position = PositionAt(angles, i);
    VyrQelTopVertex* vertex = position ? position->GetVertex() : nullptr;
    if (!vertex)
      return VYR_FAIL("a corner of the map is on no vertex");
    if (std::find(wanted.begin(), wanted.end(), vertex) == wanted.end())
      wanted.push_back(vertex);
  }
  if (static_cast<int>(wanted.size()) < n)
    return VYR_FAIL("the map holds fewer distinct corner vertices than corners");

  const int uses = contour->GetNumberOfComponents();
  const auto startOf = [contour](int i) {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    if (VyrQelTopEdgeUse* use = contour->GetComponentAt(i))
      use->GetCurrentVertices(start, end);
    return start;
  };
  const auto isCorner = [&wanted](const VyrQelTopVertex* vertex) {
    return vertex && std::find(wanted.begin(), wanted.end(), vertex) != wanted.end();
  };
  // Starting at a corner lets the edges before it close the last side. With eight edges and
  // corners at the starts of 2, 4, 5 and 7, the sides are 2-3, 4, 5-6 and 7-0-1. If no edge starts
  // at a corner, no side is ever opened and the call fails.
  int first = 0;
  for (int i = 0; i < uses; ++i)
    if (isCorner(startOf(i)))
    {
      first = i;
      break;
    }

  int placed = 0;
  for (int k = 0; k < uses; ++k)
  {
    const int i = (first + k) % uses;
    VyrQelTopEdge* edge = contour->GetEdgeAt(i);
    VyrQelTopVertex* start = startOf(i);
    if (isCorner(start))
    {
      // The corner vertices are distinct, but the contour may pass through one of them twice,
      // which would open a side too many.
      if (numberOfSides == n)
        return VYR_FAIL("more corners on the contour than asked for");
      auto* side = new VyrQelTopWire(edge, kSideWireCapacity, 1);
      if (side->GetNbEdge() < 1)
      {
        delete side;
        return VYR_FAIL("a side wire cannot be started");
      }
      sides[static_cast<std::size_t>(numberOfSides)] = side;
      corners[static_cast<std::size_t>(numberOfSides)] = start;
      ++numberOfSides;
      ++placed;
    }
    else if (numberOfSides > 0 &&
             sides[static_cast<std::size_t>(numberOfSides - 1)]->AddEdge(edge, 0) == VyrQelTopWire::Added)
      ++placed;
  }
  // Both counts matter: the right number of sides is not enough if a wire refused an edge, because
  // the sides would then not cover the contour.
  if (numberOfSides == n && placed == uses)
    return S_OK;
  if (numberOfSides == n)
    VYR_FRD_PRINT("ERROR : All edges are not in list of sides\n");
  return VYR_FAIL("the corners do not cut the contour into the sides asked for");
}

// The map owns the positions used as its keys, so they are deleted before the reset makes them
// unreachable. Calling it on an empty map is harmless.
void VyrQelTopFilletRulesDataManager::RemoveCorners(VyrQelMapOfObject& angles)
{
  for (int i = 0; i < angles.GetCount(); ++i)
    delete PositionAt(angles, i);
  angles.Reset();
}
