// Small stiffeners inside fillet loops: a stiffener on a sheet is ringed by a closed fillet whose
// outer wire is at most four topology sizes across. Everything inside the outer wire (the fillet's
// faces and the stiffener's) becomes one domain: the smooth edges between those faces go, then the
// vertices of degree 2 left on them.
#include "VyrQelTopAreaManagerSimplification.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
// Examines each fillet separately and merges what lies inside it when a chain of tests allows it.
// CleanSmallStiffeners copies the fillets out of the manager's table and gives each its own
// StiffenerCleaning, whose Clean runs the steps in a fixed order. The early steps find the two
// wires, measure the outer one and translate it into current edges; the next ones gather and check
// the faces inside. These steps fill the object's lists and only mark the topology with keys.
// Merge comes last and is the step that changes it, so a fillet refused before then keeps its
// edges and vertices.
constexpr double kCurvatureDistanceRatio = 5.0;  // of the topology size
constexpr double kTangencyLimit = std::numbers::pi * 5.0 / 180.0;
constexpr double kMaxDiameterRatio = 4.0;   // of the topology size: what a small stiffener spans
constexpr double kSameLengthRatio = 0.001;  // two sides this close in length are no inner and outer
constexpr double kDiameterTolerance = 0.0001;
constexpr int kMaxRegionPasses = 4;
constexpr int kFilletEdgeBits = 0x10 | 0x20;  // constrained or unconstrained by the user
// Both bits are needed together, so the tests compare the masked status with the whole mask; with
// the fillet edge bits, either one is enough to refuse.
constexpr int kActiveExternal = 0x1 | 0x2;

using Dim = VyrQelTopologicalDimension;

struct ReleaseCurve
{
  // The curve is given back through Release, so a plain unique_ptr, which would delete it, must
  // not hold it.
  void operator()(VyrQelTessCurve* curve) const { curve->Release(); }
};

// Visits an edge once for each time it occurs in a contour, so a face that uses an edge twice has
// it visited twice. Empty places are skipped.
template <class Visit>
void ForEachContourEdge(const VyrQelTopFace* face, Visit visit)
{
  for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
       contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
    for (int index = 0; index < contour->GetNumberOfComponents(); ++index)
      if (VyrQelTopEdge* edge = contour->GetEdgeAt(index))
        visit(edge);
}

// One fillet loop and the topology it would clean.
class StiffenerCleaning
{
public:
  // An object serves one fillet: the lists and the counter grow during Clean and are not emptied,
  // so a second call would mix two regions. The pointers are borrowed.
  StiffenerCleaning(VyrQelTopManager* manager, VyrQelTopModifier* modifier, VyrQelListOfTopologicalObject* skip,
                    double topologySize)
      : _Manager(manager), _Modifier(modifier), _Skip(skip), _Size(topologySize)
  {
  }

  // Whether the fillet was a small stiffener's ring and its inside was merged.
  bool Clean(VyrQelTopFillet* fillet)
  {
    // The order matters: each step uses what the earlier ones stored, and the tests on the wires
    // come before the search through the faces.
    _Fillet = fillet;
    if (!FindWires() || !IsSmallEnough() || !CollectOuterEdges() || !OuterEdgesStandForOuterWire())
      return false;
    if (!SearchRegion() || !CheckRegion())
      return false;
    return Merge();
  }

private:
  bool FindWires()
  {
    if (!_Fillet->IsLoop(0))
      return false;
    VyrQelTopWire** wires = nullptr;
    int count = 0;
    _Fillet->GetBoundaryWires(wires, count);
    // Only the array is owned here, not the wires it points to. It is taken over before the first
    // return that could leak it.
    const std::unique_ptr<VyrQelTopWire*[]> own(wires);
    if (count != 2 || !wires || !wires[0] || !wires[1])
      return false;
    const double l1 = wires[0]->GetLength();
    const double l2 = wires[1]->GetLength();
    const double longest = std::max(l1, l2);
    // The longer wire is taken as the outer one, so the lengths must differ clearly. Lengths 40
    // and 40.03 differ by 0.00075 of the longer and are refused; 40 and 40.1 differ by about
    // 0.0025 and pass. The test on the longest also avoids a division by zero.
    if (!(longest > DBL_EPSILON) || std::fabs(l1 - l2) / longest <= kSameLengthRatio)
      return false;
    _Outer = l1 > l2 ? wires[0] : wires[1];
    _Inner = l1 > l2 ? wires[1] : wires[0];
    for (VyrQelTopWire* wire : {_Outer, _Inner})
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      wire->GetCurrentVertices(start, end);
      // A wire must close on itself, with one and the same vertex at both ends, or it would not
      // separate an inside from an outside.
      if (!start || start != end)
        return false;
    }
    return true;
  }

  bool IsSmallEnough() const
  {
    VyrQelTessCurve* built = _Outer->BuildCurve(1);
    if (!built)
      return false;
    const std::unique_ptr<VyrQelTessCurve, ReleaseCurve> curve(built);
    double* xyz = nullptr;
    const int n = curve->GetCompactedCoordinates(xyz, nullptr);
    const std::unique_ptr<double[]> own(xyz);
    double diameter = 0.0;
    if (!xyz || FAILED(VyrQelMath::ContourDiameter(n, xyz, diameter, kDiameterTolerance)))
      return false;
    // With a topology size of 10, an outer wire up to 40 across passes.
    return diameter <= kMaxDiameterRatio * _Size;
  }

  bool CollectOuterEdges()
  {
    const double curvatureDistance = kCurvatureDistanceRatio * _Size;
    double inverted = 0.0;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(_Outer->GetEdges()))
      if (edge)
      {
        // Lengths with inverted curvature are added up, and the fillet is refused when they exceed
        // half of the wire: 60 of 100 refuses, 50 does not.
        if (edge->IsCurvatureInverted(curvatureDistance) > 0)
          inverted += edge->GetLengthOnTess();
        edge->GetCurrentEdges(2, _OuterEdges, nullptr);
      }
    if (inverted > 0.5 * _Outer->GetLength())
      return false;
    // Several edges of the wire may now be represented by one current edge, which must be listed
    // once.
    _OuterEdges.RemoveDuplicate();
    return _OuterEdges.Size() > 0;
  }

  // Each current outer edge is active and, at the middle of each component, comes from an edge
  // of the outer wire itself.
  bool OuterEdgesStandForOuterWire() const
  {
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(_OuterEdges))
    {
      if (!edge->IsActive())
        return false;
      for (int i = 0; i < edge->GetNumberOfComponents(); ++i)
      {
        VyrQelTopEdge* component = nullptr;
        VyrQelTopVertex* first = nullptr;
        VyrQelTopVertex* second = nullptr;
        int orientation = 0;
        if (FAILED(edge->GetComponentAt(i, component, first, second, orientation)) || !component)
          return false;
        VyrQelTopEdge* ancestor = nullptr;
        VyrQelTopEdge* specEdge = nullptr;
        double ancestorAbscissa = 0.0;
        // The middle of the component is traced back to the edge it came from. If that edge is not
        // in the outer wire, the current edge also covers something else and cannot stand as the
        // border of the merged domain.
        component->GetAncestorEdge(0.5 * component->GetLengthOnTess(), ancestor, ancestorAbscissa, specEdge, 0,
                                   nullptr);
        if (!ancestor || _Outer->IsIn(ancestor) < 0)
          return false;
      }
    }
    return true;
  }

  // The faces reached from the inner wire without crossing the outer one, in a few rings.
  bool SearchRegion()
  {
    const VyrQelTopKeyReservation faceKey(_Manager, Dim::Face);
    if (!_Fillet->GetListOfTopFaces())
      return false;
    // The fillet's own faces belong to the region from the start. Being marked, they are not added
    // again when the search crosses the inner wire, so it continues towards the stiffener.
    for (VyrQelTopologicalObject* face : *_Fillet->GetListOfTopFaces())
    {
      face->SetCurrentKey();
      _Region.Append(face);
    }
    VyrQelListOfTopologicalObject crossing(1);
    for (VyrQelTopologicalObject* edge : _Inner->GetEdges())
      if (edge)
        crossing.Append(edge);
    const VyrQelTopKeyReservation edgeKey(_Manager, Dim::Edge);
    // Marked edges are not crossed, so marking the outer wire beforehand is what keeps the search
    // inside it.
    for (VyrQelTopologicalObject* edge : _Outer->GetEdges())
      if (edge)
        edge->SetCurrentKey();

    for (int pass = 0; pass < kMaxRegionPasses && crossing.Size() > 0; ++pass)
    {
      VyrQelListOfTopologicalObject faces(1);
      for (VyrQelTopologicalObject* edge : crossing)
        if (!edge->HasCurrentKey())
        {
          // Marking on crossing means each edge is expanded once, even if two faces put it in the
          // list. For a stiffener with side faces and one top face, the first pass reaches the
          // sides and the second the top; no unmarked edge is then left and the search ends.
          edge->SetCurrentKey();
          edge->GetConnected(Dim::Face, faces, 0, 0);
        }
      crossing = VyrQelListOfTopologicalObject(1);
      for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
      {
        if (face->HasCurrentKey())
          continue;
        face->SetCurrentKey();
        _Region.Append(face);
        ForEachContourEdge(face, [&](VyrQelTopEdge* edge) {
          if (!edge->HasCurrentKey())
            crossing.Append(edge);
        });
      }
    }
    // Edges still waiting after the last pass mean that the region is too deep or not closed off.
    // A region as large as the whole model is refused too, as nothing would then lie outside the
    // outer wire.
    return crossing.Size() == 0 && _Region.Size() < _Manager->GetNumberOfFace();
  }

  // Every region face has a sound tessellation, smooth two-sided edges only, and no domain that
  // must stay untouched.
  bool CheckRegion()
  {
    const double curvatureDistance = kCurvatureDistanceRatio * _Size;
    const VyrQelTopKeyReservation domainKey(_Manager, Dim::Domain);
    // The domains to be left alone are marked first, so the test on each face's domains below is a
    // look at a key and not a search through the list.
    if (_Skip)
      for (VyrQelTopologicalObject* domain : *_Skip)
        if (domain)
          domain->SetCurrentKey();
    for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(_Region))
    {
      const VyrQelTessFace* tess = face->GetTessFace();
      if (!tess || (tess->GetFlags() & 0x1) || !tess->GetSupport())
        return false;
      bool sound = true;
      ForEachContourEdge(face, [&](VyrQelTopEdge* edge) {
        if (!sound)
          return;
        double minimum = 0.0, maximum = 0.0, mean = 0.0;
        // The contour edges of the fillet's faces include those of the outer wire, so these must
        // be smooth as well. The largest tangency angle counts, not the mean: one place above 5
        // degrees refuses the region.
        if (!edge->IsDouble() || FAILED(edge->GetTangencyAngle(minimum, maximum, mean)) ||
            maximum > kTangencyLimit)
        {
          sound = false;
          return;
        }
        // Visits are counted, not edges: one shared by two faces of the region adds two. Merge
        // needs at least two visits.
        if (edge->IsCurvatureInverted(curvatureDistance) >= 0)
          ++_SmoothVisits;
        // Current edges of the outer wire get into this list too; Merge keeps them by their key.
        edge->GetCurrentEdges(2, _ToInactivate, nullptr);
      });
      if (!sound)
        return false;
      for (int i = 0; i < face->GetNumberOfDomain(); ++i)
        if (VyrQelTopDomain* domain = face->GetIemeDomain(i); domain && domain->HasCurrentKey())
          return false;
    }
    return true;
  }

  bool Merge()
  {
    if (_SmoothVisits <= 1)
      return false;
    _ToInactivate.RemoveDuplicate();
    // The whole list is checked before the first removal, so that one edge that must stay refuses
    // the fillet while the region is still intact.
    for (VyrQelTopologicalObject* object : _ToInactivate)
    {
      VyrIQelStSpec* spec = nullptr;
      if ((object->GetStatus() & kFilletEdgeBits) || object->HasASpec(spec, 1) != VyrQelSpecOfType::None)
        return false;
    }
    VyrQelListOfTopologicalObject vertices(1);
    {
      const VyrQelTopKeyReservation edgeKey(_Manager, Dim::Edge);
      // The outer edges are marked because they also stand in the list of edges to inactivate;
      // removing them would open the region to its surroundings.
      for (VyrQelTopologicalObject* edge : _OuterEdges)
        edge->SetCurrentKey();
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(_ToInactivate))
      {
        // An earlier removal may have changed the status of an edge later in the list, so it is
        // read just before use.
        if (edge->HasCurrentKey() || (edge->GetStatus() & kActiveExternal) != kActiveExternal)
          continue;
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        edge->GetCurrentVertices(start, end);
        // The ends are noted while the edge is still in place. Ends on the outer wire are
        // included, since they too can drop to degree 2.
        for (VyrQelTopVertex* vertex : {start, end})
          if (vertex)
            vertices.Append(vertex);
        VyrQelTopDomain* domain = nullptr;
        _Modifier->InactivateEdge(edge, domain, 0, 1, nullptr);
      }
    }
    vertices.RemoveDuplicate();
    for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
    {
      // Tested only after all the edges have been handled, because the degree of a vertex falls
      // with each removal. One that joined three edges qualifies only after one of them has gone.
      if ((vertex->GetStatus() & kActiveExternal) == kActiveExternal && vertex->GetDegree(0) == 2)
      {
        VyrQelTopEdgeWire* wire = nullptr;
        _Modifier->InactivateVertex(vertex, wire, 0, nullptr);
      }
    }
    if (VyrQelTraceServices::_Print)
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelTopAreaManagerSimplification::CleanSmallStiffeners: %d edges inactiv\xe9" "es pour le fillet %u\n",
          _ToInactivate.Size(), _Fillet->GetTag());
    return true;
  }

  VyrQelTopManager* _Manager;
  VyrQelTopModifier* _Modifier;
  VyrQelListOfTopologicalObject* _Skip;
  double _Size;
  VyrQelTopFillet* _Fillet = nullptr;
  VyrQelTopWire* _Outer = nullptr;
  VyrQelTopWire* _Inner = nullptr;
  VyrQelListOfTopologicalObject _OuterEdges;
  VyrQelListOfTopologicalObject _Region;
  VyrQelListOfTopologicalObject _ToInactivate;
  int _SmoothVisits = 0;
};
}  // namespace

HRESULT VyrQelTopAreaManagerSimplification::CleanSmallStiffeners(VyrQelTopManagerAlgorithms* algorithms,
                                                                 VyrQelListOfTopologicalObject* skip)
{
  if (!algorithms || !skip)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  VyrQelTopFilletManager* fillets = algorithms->GetFilletManager();
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!manager || !modifier || !fillets || !specs)
    return VYR_FAIL("small stiffeners need the topology, its modifier, fillets and specifications");
  // S_FALSE tells the caller that the step does not apply: the support is a solid or has no
  // external contour. No fillet table, by contrast, gives S_OK, as there is nothing to clean.
  if (manager->GetSupportDimension() == 3 || manager->GetNumberOfExternalContours() < 1)
    return S_FALSE;

  int count = 0;
  const VyrQelHashPTab* table = fillets->GetAllFillets(count);
  if (!table)
    return S_OK;
  // The fillets are copied first so that the manager's table is not being walked while the
  // topology is edited.
  std::vector<VyrQelTopFillet*> all;
  for (int index = 0; index < table->Size(); ++index)
    if (auto* fillet = static_cast<VyrQelTopFillet*>(table->Get(index)))
      all.push_back(fillet);
  for (VyrQelTopFillet* fillet : all)
  {
    StiffenerCleaning cleaning(manager, modifier, skip, specs->GetMaxSize());
    // The result is not used: a refused fillet is an ordinary case and does not stop the others.
    cleaning.Clean(fillet);
  }
  return S_OK;
}
