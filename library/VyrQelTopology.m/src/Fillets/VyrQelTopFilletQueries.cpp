// The fillet manager's answers about the fillets it found, its pass key and the deletion of the
// fillets of given faces.
#include "VyrFace.h"
#include "VyrHandOut.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopFilletTools.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrSurface.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace VyrQelTopFilletTools;

namespace
{
// The key stops here instead of going past it. A reservation at 0xFFFFFFFE still succeeds and
// yields 0xFFFFFFFF; the next one is refused.
constexpr std::uint32_t kLastKey = 0xFFFFFFFF;
constexpr int kInitialEdgeRoom = 100;
constexpr int kEdgeRoomMargin = 50;
// Must stay at 2 or more, since the sample spacing divides by n - 1. With 3, even a very short
// stretch is measured at both ends and in the middle.
constexpr int kFewestSamples = 3;
constexpr int kMostSamples = 10;
// Floor for curvatures, which keeps 1 / k finite: only radii below 1e6 are recorded.
constexpr double kSmallCurvature = 1e-6;
constexpr double kNoLength = 2.220446049250313e-16;
constexpr double kPathAbscissas[] = {0.0, 0.25, 0.5};  // of the width

// Smallest, largest and sum of a sampled measure.
struct Range
{
  // Starting largest at 0 is right only for measures that are never negative, as widths, radii and
  // angles between normals are here.
  double smallest = DBL_MAX;
  double largest = 0.0;
  double sum = 0.0;
  int count = 0;

  void Add(double value)
  {
    smallest = std::min(smallest, value);
    largest = std::max(largest, value);
    sum += value;
    ++count;
  }
  void Write(double out[3]) const
  {
    // Samples 2, 4 and 6 give 2, 6 and 4. Without samples the result is DBL_MAX, 0, DBL_MAX, so a
    // smallest value of DBL_MAX tells the caller that nothing was measured.
    out[0] = smallest;
    out[1] = largest;
    out[2] = count > 0 ? sum / count : DBL_MAX;
  }
};

// A stretch of the given use along an edge of the initial topology, in that edge's abscissas.
struct Stretch
{
  VyrQelTopEdgeUse* use = nullptr;
  double from = 0.0;
  double to = 0.0;
};

// A point of the support on an edge at an abscissa, seen from one of its uses.
bool PointOnEdge(VyrQelTopEdge* edge, VyrQelTopEdgeUse* use, double abscissa, VyrQel2DPointOnSupport& point)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !edge->GetCurveOnSupport())
    return false;
  double xyz[3];
  int segment = 0;
  edge->GetCurveOnSupport()->GetCoorOnTess(abscissa, segment, xyz);
  // The start vertex's point serves as a template that already lies on the support. Its
  // coordinates are then replaced, and GetPointOnSupportFromUse settles the position as seen from
  // the given use, which matters on an edge between faces with different normals.
  point = *start->GetPointOnSupport();
  point.SetCoordinates(xyz);
  return SUCCEEDED(edge->GetPointOnSupportFromUse(&point, use, abscissa));
}
}  // namespace

// ---- Pass key -------------------------------------------------------------------------------------

void VyrQelTopFilletManager::SetKeyReserved()
{
  // Reservations do not nest. A refused one is only logged and leaves both the key and the flag as
  // they were.
  if (_KeyReserved)
  {
    VyrQelTraceServices::QelLogError("ProtectedInterfaces\\VyrQelTopFilletManager", __LINE__, "Key already reserved",
                                     E_FAIL);
    return;
  }
  if (_CurrentKey >= kLastKey)
  {
    VyrQelTraceServices::QelLogError("ProtectedInterfaces\\VyrQelTopFilletManager", __LINE__,
                                     "MAX key Number reached", E_FAIL);
    return;
  }
  ++_CurrentKey;
  _KeyReserved = true;
}

// The key value stays as it is; the next reservation moves it on, so marks made under this key do
// not match the next pass.
void VyrQelTopFilletManager::SetKeyReleased()
{
  if (!_KeyReserved)
  {
    VyrQelTraceServices::QelLogError("ProtectedInterfaces\\VyrQelTopFilletManager", __LINE__,
                                     "Freeing not reserved key", E_FAIL);
    return;
  }
  _KeyReserved = false;
}

// ---- Faces, shapes and fillets --------------------------------------------------------------------

HRESULT VyrQelTopFilletManager::GetShapeFromFace(const VyrQelTopFace* face, VyrQelTopShape*& shape) const
{
  // A null or unknown face is no error: the result is S_OK with a null shape, so callers have to
  // test the shape and not just the return code.
  void* found = nullptr;
  if (face)
    _FaceMap.Lookup(const_cast<VyrQelTopFace*>(face), found);
  shape = static_cast<VyrQelTopShape*>(found);
  return S_OK;
}

// Null covers two cases, a face without a shape and a shape without a fillet. RemoveFrom needs to
// tell them apart and therefore does the two steps itself.
VyrQelTopFillet* VyrQelTopFilletManager::GetFilletFromFace(const VyrQelTopFace* face) const
{
  VyrQelTopShape* shape = nullptr;
  GetShapeFromFace(face, shape);
  return shape ? FilletOfShape(shape) : nullptr;
}

HRESULT VyrQelTopFilletManager::GetAllFaces(VyrQelListOfTopologicalObject* faces) const
{
  if (!faces)
    return E_INVALIDARG;
  // Entries are appended; what the list held before stays in it.
  for (const auto& entry : _FaceMap)
    faces->Append(entry.key);
  return S_OK;
}

HRESULT VyrQelTopFilletManager::GetAllShapes(VyrQelArrayOfPtr* shapes) const
{
  if (!shapes)
    return E_INVALIDARG;
  for (const auto& entry : _ShapeMap)
    shapes->Append(entry.key);
  return S_OK;
}

// The table stays the property of the manager and must not be deleted by the caller. The count is
// _FilletEntries, which is kept apart from the table's Size(), given by GetNumberOfFillets.
VyrQelHashPTab* VyrQelTopFilletManager::GetAllFillets(int& count) const
{
  count = GetNbFillets();
  return _Fillets.get();
}

int VyrQelTopFilletManager::GetNbFillets() const { return _Fillets ? _FilletEntries : 0; }

int VyrQelTopFilletManager::GetNumberOfFillets() const { return _Fillets ? _Fillets->Size() : 0; }

HRESULT VyrQelTopFilletManager::GetConnectedFillets(VyrQelTopEdgeUse* use, VyrQelArrayOfPtr* fillets) const
{
  if (!use || !fillets)
    return E_FAIL;
  VyrQelListOfTopologicalObject faces;
  use->GetConnectedFaces(faces, 0, 1);
  faces.RemoveDuplicate();
  // A fillet with several faces around the edge is appended once per face; the RemoveDuplicate
  // below folds these, along with duplicates already in the caller's array.
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
    if (VyrQelTopFillet* fillet = GetFilletFromFace(face))
      fillets->Append(fillet);
  fillets->RemoveDuplicate();
  return S_OK;
}

// ---- Boundary and common edges --------------------------------------------------------------------

HRESULT VyrQelTopFilletManager::GetAllFilletBoundaryEdges(VyrQelTopEdge**& edges, int& count, double*& angles,
                                                          int onlyOpenLoops) const
{
  // Fills two parallel arrays: each boundary edge and the largest angle of its fillet. An edge on
  // the boundary of two fillets appears twice, once with the angle of each.
  edges = nullptr;
  count = 0;
  // The previous angles are freed on entry, so the caller must pass null or a malloc block, never
  // an uninitialised pointer.
  std::free(angles);
  angles = nullptr;
  if (!_Fillets)
    return S_OK;
  std::vector<VyrQelTopEdge*> found;
  std::vector<double> values;
  found.reserve(kInitialEdgeRoom);
  values.reserve(kInitialEdgeRoom);
  for (const VyrQelTopFillet* pointer : VyrTyped<const VyrQelTopFillet>(*_Fillets))
  {
    auto* fillet = const_cast<VyrQelTopFillet*>(pointer);
    if (!fillet)
      continue;
    // Keeps only fillets whose start and end sides share an edge and that have at least one face
    // off a cylinder. A fillet lacking one of the two sides is dropped, because meet then stays
    // false.
    if (onlyOpenLoops)
    {
      VyrQelTopWire* start = fillet->GetStartSide();
      VyrQelTopWire* end = fillet->GetEndSide();
      bool meet = false;
      // The conditional yields a list by value in both arms, so a missing wire simply gives an
      // empty loop. The same form is used for the other wires below.
      for (VyrQelTopologicalObject* edge : start && end ? start->GetEdges() : VyrQelListOfTopologicalObject())
        meet = meet || (edge && end->IsIn(static_cast<VyrQelTopEdge*>(edge)) >= 0);
      bool offCylinder = false;
      for (int i = 0; i < fillet->GetNbFaces() && !offCylinder; ++i)
      {
        VyrFace* cad = fillet->GetFace(i) ? fillet->GetFace(i)->GetVyrFace() : nullptr;
        VyrSurface* surface = cad ? cad->GetSurface() : nullptr;
        // A face without CAD geometry counts as not cylindrical, so it is enough to keep the
        // fillet.
        offCylinder = !surface || !surface->IsATypeOf(kVyrCylinderType);
      }
      if (!meet || !offCylinder)
        continue;
    }
    double smallest = 0.0;
    double largest = 0.0;
    fillet->GetFilletAngle(smallest, largest);
    VyrQelTopWire** wires = nullptr;
    int nbWires = 0;
    fillet->GetBoundaryWires(wires, nbWires);
    for (int w = 0; w < nbWires; ++w)
      for (VyrQelTopologicalObject* edge : wires[w] ? wires[w]->GetEdges() : VyrQelListOfTopologicalObject())
        if (edge)
        {
          // Both vectors get the same new room, so they grow together by about 50 entries at a
          // time, for instance from 100 to 150.
          if (found.size() == found.capacity())
          {
            found.reserve(found.size() + kEdgeRoomMargin);
            values.reserve(found.size() + kEdgeRoomMargin);
          }
          found.push_back(static_cast<VyrQelTopEdge*>(edge));
          values.push_back(largest);
        }
    // Only the array is released here, not the wires it points to. It comes from new[], unlike the
    // array of GetShapes, which RemoveFrom releases with free.
    delete[] wires;
  }
  // The caller gets both arrays or an error: if the second one cannot be allocated, the first is
  // freed again.
  if (SUCCEEDED(VyrHandOut(found, edges, count)) && SUCCEEDED(VyrHandOut(values, angles)))
    return S_OK;
  std::free(edges);
  edges = nullptr;
  count = 0;
  return E_OUTOFMEMORY;
}

// Groups into wires the edges where fillets touch. Mode 0 finds edges met twice on fillet
// boundaries that are on no fillet's end side, so fillets lying side by side. Mode 1 finds edges
// that are lateral for one fillet and an end for another. Mode 2 finds edges met twice as an end
// of the fillet being visited, so fillets joined end to end.
void VyrQelTopFilletManager::GetCommonSides(int mode, VyrQelArrayOfPtr& wires) const
{
  wires.RemoveAll();
  VyrQelTopManager* manager = GetTopManager();
  if (!_Fillets || !manager || manager->GetNumberOfEdge() == 0)
    return;
  std::vector<VyrQelTopFillet*> counted;
  // Gathers the end edges of all counted fillets before any boundary is walked, since the final
  // filter must know the ends of fillets visited later too.
  VyrQelListOfTopologicalObject endEdges(1);
  for (const VyrQelTopFillet* pointer : VyrTyped<const VyrQelTopFillet>(*_Fillets))
  {
    auto* fillet = const_cast<VyrQelTopFillet*>(pointer);
    if (!fillet || !(fillet->GetStartSide() || fillet->GetStartVertex()) ||
        !(fillet->GetEndSide() || fillet->GetEndVertex()))
      continue;
    counted.push_back(fillet);
    for (VyrQelTopWire* side : {fillet->GetStartSide(), fillet->GetEndSide()})
      for (VyrQelTopologicalObject* edge : side ? side->GetEdges() : VyrQelListOfTopologicalObject())
        if (edge)
          endEdges.Append(edge);
  }

  VyrQelListOfTopologicalObject collected(1);
  {
    // The key marks edges already met. The inner block ends the reservation before
    // GroupEdgesInWire is called.
    const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
    for (VyrQelTopFillet* fillet : counted)
    {
      const auto ownEnd = [fillet](const VyrQelTopEdge* edge) {
        return (fillet->GetStartSide() && fillet->GetStartSide()->IsIn(edge) >= 0) ||
               (fillet->GetEndSide() && fillet->GetEndSide()->IsIn(edge) >= 0);
      };
      VyrQelTopWire** boundaries = nullptr;
      int nbWires = 0;
      fillet->GetBoundaryWires(boundaries, nbWires);
      for (int w = 0; w < nbWires; ++w)
        for (VyrQelTopologicalObject* object : boundaries[w] ? boundaries[w]->GetEdges()
                                                              : VyrQelListOfTopologicalObject())
        {
          auto* edge = static_cast<VyrQelTopEdge*>(object);
          if (!edge)
            continue;
          if (mode == 1)
          {
            // An edge skipped as the fillet's own end must stay unmarked; otherwise the fillet
            // that has it as a lateral edge could not collect it later.
            if (ownEnd(edge) || edge->HasCurrentKey())
              continue;
            collected.Append(edge);
            edge->SetCurrentKey();
            continue;
          }
          if (mode == 2 && !ownEnd(edge))
            continue;
          // The first visit only marks the edge, the second one collects it. An edge met once
          // therefore never reaches the result.
          if (edge->HasCurrentKey())
            collected.Append(edge);
          else
            edge->SetCurrentKey();
        }
      delete[] boundaries;
    }
  }

  VyrQelListOfTopologicalObject kept;
  // Mode 0 keeps edges that are no fillet's end, the other modes keep edges that are. In mode 1
  // this removes lateral edges that border no other fillet's end.
  for (VyrQelTopologicalObject* edge : collected)
    if ((mode == 0) != (endEdges.Locate(edge) > 0))
      kept.Append(edge);
  if (kept.Size() > 0)
    VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(kept, wires, 0, 0);
}

// ---- Measures along a stretch ---------------------------------------------------------------------

HRESULT VyrQelTopFilletManager::GetFilletProperties(VyrQelTopEdgeUse* use, double from, double to, double& fraction1,
                                                    double& fraction2, double first[3], double second[3],
                                                    double third[3], double& value) const
{
  // The references and pointers give working names to the outputs. Each triple holds smallest,
  // largest and mean. They are preset so that an early error return leaves defined values.
  double& inRulesFraction = fraction1;
  double& filletFraction = fraction2;
  double* width = first;
  double* radius = second;
  double* angle = third;
  double& convexity = value;
  inRulesFraction = filletFraction = convexity = 0.0;
  for (double* triple : {width, radius, angle})
  {
    triple[0] = DBL_MAX;
    triple[1] = triple[2] = 0.0;
  }
  VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
  // A use without an edge passes this test on purpose, to be reported with its own message below.
  if (!use || from >= to || from < 0.0 || (edge && to > edge->GetLength(0)))
    return E_INVALIDARG;
  if (!edge)
    return VYR_FILLET_FAIL("the edge use has no edge");
  if (!_Algorithms)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = GetTopManager();
  if (!manager || !manager->GetTessSupport() || !manager->GetMeshSpecs())
    return VYR_FILLET_FAIL("no topology manager, support or specifications");
  double meshSize = 0.0;
  double step = 0.0;
  double maxSize = 0.0;
  manager->GetMeshSpecs()->GetMeshSizes(meshSize, step, maxSize);

  // The stretches along the edges of the initial topology under [from, to].
  std::vector<Stretch> stretches;
  double walked = 0.0;
  for (int i = 0; i < edge->GetNumberOfComponents() && walked < to; ++i)
  {
    VyrQelTopEdge* component = nullptr;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    int orientation = 1;
    if (FAILED(edge->GetComponentAt(i, component, start, end, orientation)) || !component)
      return VYR_FILLET_FAIL("a component of the edge is missing");
    const double length = component->GetLength(0);
    const double low = std::max(from, walked);
    const double high = std::min(to, walked + length);
    if (high > low)
    {
      // From the abscissa along the whole edge to that of the component. For 3 to 8 over
      // components of length 5 and 4, the second one covers 0 to 3; if it is reversed, this
      // becomes 1 to 4.
      double a = low - walked;
      double b = high - walked;
      if (orientation < 0)
      {
        a = length - (high - walked);
        b = length - (low - walked);
      }
      VyrQelTopEdge* ancestor = nullptr;
      double ancestorAbscissa = 0.0;
      VyrQelTopEdge* specEdge = nullptr;
      // Only the middle of the piece is looked up on the initial edge; the stretch is then laid
      // out by half its length on both sides of the abscissa found.
      if (SUCCEEDED(component->GetAncestorEdge(0.5 * (a + b), ancestor, ancestorAbscissa, specEdge, 0, nullptr)) &&
          ancestor)
        for (VyrQelTopEdgeUse* candidate = ancestor->GetFirstUse(); candidate; candidate = candidate->GetNextRadial())
        {
          VyrQelTopEdgeUse* current = nullptr;
          double currentAbscissa = 0.0;
          if (SUCCEEDED(candidate->GetCurrentEdgeUse(ancestorAbscissa, current, currentAbscissa)) && current == use)
            stretches.push_back({candidate, ancestorAbscissa - 0.5 * (b - a), ancestorAbscissa + 0.5 * (b - a)});
          // The radial uses form a ring, so the walk has to stop before it comes back to the first
          // use.
          if (candidate->GetNextRadial() == ancestor->GetFirstUse())
            break;
        }
    }
    walked += length;
  }

  Range widths;
  Range radii;
  Range angles;
  int positive = 0;
  int negative = 0;
  double filletLength = 0.0;
  double inRulesLength = 0.0;
  int angleSamples = 0;
  for (const Stretch& stretch : stretches)
  {
    VyrQelTopEdge* stretchEdge = stretch.use->GetEdge();
    VyrQelTopFillet* fillet = GetFilletFromFace(stretch.use->GetFace());
    if (!fillet || !stretchEdge)
      continue;
    VyrQelTopWire* mains[2] = {nullptr, nullptr};
    int orientations[2] = {1, 1};
    fillet->GetMainSides(mains, orientations);
    // GetMainSides hands over its wires, and the smart pointers delete them on each continue as
    // well.
    const std::unique_ptr<VyrQelTopWire> firstMain(mains[0]);
    const std::unique_ptr<VyrQelTopWire> secondMain(mains[1]);
    VyrQelTopWire* own = nullptr;
    VyrQelTopWire* other = nullptr;
    // An edge on neither main side, such as one on an end side, leaves both null. The stretch is
    // then skipped and does not count in filletLength.
    if (mains[0] && mains[0]->IsIn(stretchEdge) >= 0)
      own = mains[0], other = mains[1];
    else if (mains[1] && mains[1]->IsIn(stretchEdge) >= 0)
      own = mains[1], other = mains[0];
    VyrQelTessCurve* ownCurve = own ? own->BuildCurve(1) : nullptr;
    VyrQelTessCurve* otherCurve = other ? other->BuildCurve(1) : nullptr;
    if (!ownCurve || !otherCurve)
    {
      if (ownCurve)
        ownCurve->Release();
      if (otherCurve)
        otherCurve->Release();
      continue;
    }
    const double d = stretch.to - stretch.from;
    // About one sample per step, between 3 and 10. With a step of 2, a length of 12 gives 6
    // samples, a length of 2 gives 3 and a length of 100 gives 10.
    const int n = std::clamp(static_cast<int>(d / step), kFewestSamples, kMostSamples);
    filletLength += d;
    if (fillet->IsInRulesRange())
      inRulesLength += d;
    // The mean angle is taken over every sample of the stretch, measured or not.
    angleSamples += n;
    // Points on the other side are located on the fillet's faces through the use of its edge.
    for (int k = 0; k < n; ++k)
    {
      const double abscissa = stretch.from + k * d / (n - 1);
      VyrQel2DPointOnSupport p;
      if (!PointOnEdge(stretchEdge, stretch.use, abscissa, p))
        continue;
      double xyz[3];
      p.GetCoordinates(xyz);
      double closest[3];
      double s = 0.0;
      double distance = 0.0;
      // The nearest point comes back as an abscissa along the whole opposite curve; GetAbscissa
      // turns it into an edge and the abscissa on that edge.
      otherCurve->ClosestPoint(xyz, closest, s, distance);
      VyrQelTopEdge* otherEdge = nullptr;
      double otherAbscissa = 0.0;
      if (FAILED(other->GetAbscissa(s, otherEdge, otherAbscissa)) || !otherEdge)
        continue;
      VyrQelTopEdgeUse* otherUse = fillet->GetEdgeUse(otherEdge, 1, 0);
      VyrQel2DPointOnSupport q;
      if (!otherUse || !PointOnEdge(otherEdge, otherUse, otherAbscissa, q))
        continue;
      double normalP[3];
      double normalQ[3];
      if (SUCCEEDED(p.EvalDirection(normalP)) && SUCCEEDED(q.EvalDirection(normalQ)))
      {
        const double dot = normalP[0] * normalQ[0] + normalP[1] * normalQ[1] + normalP[2] * normalQ[2];
        // Rounding can push the dot product of two unit normals slightly past 1, where acos gives
        // NaN; the clamp prevents that. The result is in degrees.
        angles.Add(Degrees(std::acos(std::clamp(dot, -1.0, 1.0))));
      }
      VyrQelTessCurve* path = p.ComputePath(&q, nullptr);
      if (!path)
        continue;
      // The width is measured along the path over the support, not as the straight distance
      // between the two points.
      const double w = path->GetLength(path->GetNumberOfPoints() - 1);
      widths.Add(w);
      // Samples the near half of the path only. The continue statements inside stay within this
      // loop, so the path is still released after it.
      for (double ratio : kPathAbscissas)
      {
        double at[3];
        int segment = 0;
        path->GetCoorOnTess(ratio * w, segment, at);
        VyrQel2DPointOnSupport sample(p);
        sample.SetCoordinates(at);
        if (FAILED(sample.LocateOnSupport(nullptr, 0)))
          continue;
        double k1 = 0.0;
        double k2 = 0.0;
        VyrMathVector d1;
        VyrMathVector d2;
        unsigned char flag = 0;
        if (FAILED(sample.EvalMainCurvatureAndDirection(k1, k2, d1, d2, flag)))
          continue;
        // Nearly flat directions are raised to the floor, and the strict test below then leaves
        // them out. A cylinder of radius 5 has curvatures 0.2 and 0; the larger one in magnitude
        // is taken and gives back 5.
        for (double* curvature : {&k1, &k2})
          if (std::abs(*curvature) < kSmallCurvature)
            *curvature = kSmallCurvature;
        const double k = std::abs(k1) >= std::abs(k2) ? k1 : k2;
        if (flag == 0 && std::abs(k) > kSmallCurvature)
        {
          radii.Add(std::abs(1.0 / k));
          (k > 0.0 ? positive : negative) += 1;
        }
      }
      path->Release();
    }
    ownCurve->Release();
    otherCurve->Release();
  }

  if (to - from > kNoLength)
  {
    filletFraction = filletLength / (to - from);
    inRulesFraction = inRulesLength / (to - from);
  }
  widths.Write(width);
  radii.Write(radius);
  angles.Write(angle);
  // Replaces the mean from Write, which divides by the measured samples only. With 10 samples of
  // which 8 gave 90 degrees, the mean becomes 72.
  if (angles.count > 0)
    angle[2] = angles.sum / angleSamples;
  if (radii.count > 0)
    convexity = (positive > negative ? positive : -negative) / static_cast<double>(radii.count);
  return S_OK;
}

// ---- Deletion -------------------------------------------------------------------------------------

HRESULT VyrQelTopFilletManager::RemoveFrom(const VyrQelListOfTopologicalObject& faces, int& count)
{
  count = 0;
  std::vector<VyrQelTopShape*> shapes;
  std::vector<VyrQelTopFillet*> fillets;
  // The map is checked first, so a face reached through two shapes is released once only. The
  // entry is removed before the release, which may end the face's life.
  const auto dropFaces = [this](VyrQelTopShape* shape) {
    for (int i = 0; i < shape->GetNbFaces(); ++i)
      if (VyrQelTopFace* face = shape->GetFace(i); face && _FaceMap.Find(face) >= 0)
      {
        _FaceMap.Remove(face);
        face->Release();
      }
  };
  for (VyrQelTopFace* object : VyrTyped<VyrQelTopFace>(faces))
  {
    VyrQelTopShape* shape = nullptr;
    GetShapeFromFace(object, shape);
    if (!shape)
      continue;
    // A shape that belongs to no fillet only loses its faces from the map; it is neither deleted
    // nor counted.
    VyrQelTopFillet* fillet = FilletOfShape(shape);
    if (!fillet)
    {
      dropFaces(shape);
      continue;
    }
    VyrQelTopShape** chain = nullptr;
    int nbShapes = 0;
    fillet->GetShapes(chain, nbShapes);
    for (int k = 0; k < nbShapes; ++k)
    {
      // Once these faces are out of the map, further faces of the same fillet find no shape and
      // are skipped, so a fillet is normally treated once.
      dropFaces(chain[k]);
      _ShapeMap.Remove(chain[k]);
      if (std::find(shapes.begin(), shapes.end(), chain[k]) == shapes.end())
        shapes.push_back(chain[k]);
    }
    std::free(chain);
    if (_Fillets)
      _Fillets->Remove(fillet);
    if (std::find(fillets.begin(), fillets.end(), fillet) == fillets.end())
      fillets.push_back(fillet);
  }
  // Nothing is deleted while the faces are being walked. Propagations go first because they refer
  // to the fillets, then the shapes, then the fillets themselves.
  VyrQelHashPTab doomed(static_cast<int>(fillets.size()), 1);
  for (VyrQelTopFillet* fillet : fillets)
    doomed.FindOrAdd(fillet);
  DeletePropagationsOf(doomed);
  for (VyrQelTopShape* shape : shapes)
    delete shape;
  for (VyrQelTopFillet* fillet : fillets)
  {
    delete fillet;
    ++count;
  }
  return S_OK;
}
