// The collar of a flange hole grown from its rim faces until limit edges close it.
#include "VyrQelTopFeatureFlangeHole.h"

#include "VyrQelTopFlangeHoleServices.h"

#include "VyrMathPlane.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using Flange = VyrQelTopFlangeHoleServices;

constexpr int kFree = static_cast<int>(VyrQelTopEdgeStatus::Free);
constexpr int kFreeOrDouble = kFree | static_cast<int>(VyrQelTopEdgeStatus::Double);

constexpr double kNotParallelRatio = 0.1;    // of the samples that may leave a parallel face
// A corner of 150° has cosine -0.866, above this value, and spoils the boundary; one of 170° has
// -0.985 and is accepted.
constexpr double kClosedCosine = -0.93969;   // cos 160°: a corner of the final boundary
constexpr double kSharpDegrees = 30.0;       // limit edges of the last pass
constexpr int kPasses = 3;

// The closure test: keepGoing as soon as an edge with current vertices has no limit value; the
// largest corner cosine over the edges passed.
void Closure(VyrQelTopWire* const* wires, int count, const VyrQelMapPtrToInt& limits, bool& keepGoing,
             double& maxCosine)
{
  keepGoing = false;
  // Starts at the cosine of a straight run, the lowest there is. If no wire can be used, keepGoing
  // stays false, which reads as closed; Grow then depends on its count of two boundaries to refuse
  // the collar.
  maxCosine = -1.0;
  for (int at = 0; at < count; ++at)
  {
    VyrQelTopWire* wire = wires[at];
    if (!wire || wire->GetNbEdge() == 0)
      continue;
    VyrQelTopEdge* previous = wire->GetEdge(wire->GetNbEdge() - 1, nullptr);
    if (!previous)
      continue;
    for (int index = 0; index < wire->GetNbEdge(); ++index)
    {
      int orientation = 0;
      VyrQelTopEdge* edge = wire->GetEdge(index, &orientation);
      VyrQelTopVertex* vertex = edge ? Flange::EnteringVertex(edge, orientation) : nullptr;
      if (!vertex)
        continue;
      maxCosine = std::max(maxCosine, std::cos(Flange::AngleAt(vertex, previous, edge)));
      previous = edge;
      // The first edge without a limit ends the test, so maxCosine covers the whole boundary only
      // when keepGoing is false. Grow reads it in that case alone.
      if (Flange::LimitOf(limits, edge) == 0)
      {
        keepGoing = true;
        return;
      }
    }
  }
}

// One pass of the collar's growth from the rim faces: the state of its waves.
class CollarPass
{
public:
  using ParallelTest = std::function<bool(VyrQelTopEdgeUse*)>;

  // The hole is held by reference, and the test passed in captures locals of CheckAndPropagate, so
  // a pass must not outlive that call. A new object for each pass starts with empty tables of
  // limits and examined edges.
  CollarPass(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopWire& hole, ParallelTest parallel, int pass)
      : _Manager(algorithms->GetTopManager()), _Fillets(algorithms->GetFilletManager()), _Hole(hole),
        _Parallel(std::move(parallel)), _Pass(pass)
  {
  }

  // Whether the pass closes the collar; faces receives the faces it reached.
  HRESULT Grow(const VyrQelListOfTopologicalObject& start, VyrQelListOfTopologicalObject& faces, bool& closed,
               VyrQelTopSkin& collar)
  {
    closed = false;
    // Clears the caller's list at once, so start has to be a separate list and not the same one.
    faces.RemoveAll();
    // The key is held until Grow returns. Faces given the current key count as reached, which is
    // how NextFront avoids going back into the collar.
    const VyrQelTopKeyReservation faceKey(_Manager, VyrQelTopologicalDimension::Face);
    VyrQelListOfTopologicalObject front(1);
    front.Append(start);
    bool ok = true;
    bool bounded = true;
    VyrTrace* print = VyrQelTraceServices::_Print;
    // One turn is one wave: the edges of the front are examined, its faces join the collar and the
    // boundary is tested. The front then either stays empty, which ends the loop, or is refilled
    // with the neighbours not reached yet.
    while (front.Size() > 0)
    {
      VyrQelArrayOfPtr fillets;
      for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(front))
      {
        face->SetCurrentKey();
        ExamineEdges(face, fillets);
      }
      collar.AddFaces(front);
      // A growth that holds as many faces as the whole topology has found no border, so the pass
      // gives up without closing.
      if (collar.GetNbFaces() >= _Manager->GetNumberOfFace())
      {
        print->TraPrint("VyrQelTopFeatureFlangeHole::CheckAndPropagate failed: Max number of faces reached = %i\n",
                        collar.GetNbFaces());
        return S_OK;
      }
      faces.Append(front);

      std::vector<VyrQelTopWire*> wires = Flange::BoundaryWires(collar);
      bool open = true;
      double maxCosine = -1.0;
      if (_Pass == 1 && !ApplyLoopFillet(fillets, open))
        return S_OK;
      if (_Pass == 2)
        LimitSharpEdges(wires);
      // Pass 1 grows on untested until a loop fillet has supplied limits. The other passes test
      // the boundary after each wave.
      if (_Pass != 1 || !open)
      {
        bool keepGoing = false;
        CheckClosure(wires, keepGoing, maxCosine);
        open = keepGoing;
      }
      // Emptied for both outcomes: a closed collar leaves the loop this way, and only NextFront
      // fills the front again.
      front.RemoveAll();

      if (!open)
      {
        // Pass 1 is exempt from the corner test, since its border is the side of a fillet.
        if (_Pass != 1 && maxCosine > kClosedCosine)
        {
          print->TraPrint("VyrQelTopFeatureFlangeHole::CheckAndPropagate failed: Final boundary with discontinuity "
                          "angle = %f\n",
                          Flange::Degrees(std::acos(std::clamp(maxCosine, -1.0, 1.0))));
          ok = false;
        }
        if (wires.size() != 2)
        {
          print->TraPrint("VyrQelTopFeatureFlangeHole::CheckAndPropagate failed: Invalid number of boundaries, "
                          "nbBoundaries = %i\n",
                          static_cast<int>(wires.size()));
          bounded = false;
        }
        if (_Pass == 0 && ok && bounded)
          ok = NoLimitInside(collar);
      }
      else
      {
        // The last pass does not grow: the rim faces themselves must already be bounded by free or
        // sharp edges.
        if (_Pass == 2)
          return S_OK;
        NextFront(wires, front);
        // An empty front means that nothing is left to reach across the boundary. With exactly two
        // boundaries the loop then ends and the collar counts as closed.
        if (front.Size() == 0 && wires.size() != 2)
        {
          print->TraPrint("VyrQelTopFeatureFlangeHole::CheckAndPropagate failed: Invalid number of boundaries, "
                          "nbBoundaries = %i\n",
                          static_cast<int>(wires.size()));
          bounded = false;
        }
      }
      if (!ok || !bounded)
        return S_OK;
    }
    closed = true;
    return S_OK;
  }

  void CheckClosure(const std::vector<VyrQelTopWire*>& wires, bool& keepGoing, double& maxCosine) const
  {
    Closure(wires.data(), static_cast<int>(wires.size()), _Limits, keepGoing, maxCosine);
  }

private:
  void ExamineEdges(VyrQelTopFace* face, VyrQelArrayOfPtr& fillets)
  {
    for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
         contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
      for (int index = 0; index < contour->GetNumberOfComponents(); ++index)
      {
        VyrQelTopEdge* edge = contour->GetEdgeAt(index);
        // An edge shared by two faces is examined once in a pass, from the face that is reached
        // first.
        if (!edge || _Examined.IsIn(edge))
          continue;
        _Examined.Insert(edge);
        // The hole's own free edges are limits from the start; without that, the closure test
        // would report the rim itself as open.
        if (Flange::Has(edge, kFree) && _Hole.IsIn(edge) >= 0)
        {
          Flange::SetLimit(_Limits, edge, 1);
          continue;
        }
        if (_Pass == 0)
        {
          int value = 0;
          VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
          while (VyrQelTopEdgeUse* use = uses.Next())
          {
            // One parallel face beside the edge is enough. Such an edge is where the collar meets
            // the sheet around it.
            if (_Parallel(use))
            {
              value = 1;
              break;
            }
          }
          Flange::SetLimit(_Limits, edge, value);
        }
        else if (_Pass == 1 && _Fillets)
        {
          // Only the use lying on the face under examination is asked for its fillets, not the one
          // across the edge.
          VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
          while (VyrQelTopEdgeUse* use = uses.Next())
            if (Flange::FaceAtHalf(use) == face)
              _Fillets->GetConnectedFillets(use, &fillets);
        }
      }
  }

  // Pass 1: the loop fillet met bounds the collar along its longer side. False when the pass fails.
  bool ApplyLoopFillet(const VyrQelArrayOfPtr& fillets, bool& open)
  {
    open = true;
    VyrQelTopFillet* loop = nullptr;
    // This array counts from 1. The same fillet may turn up several times, but two different loops
    // in one wave leave the border undecided, and the pass fails.
    for (int index = 1; index <= fillets.Size(); ++index)
    {
      auto* fillet = static_cast<VyrQelTopFillet*>(fillets[index]);
      if (!fillet || fillet->IsLoop(0) == 0)
        continue;
      if (loop && loop != fillet)
      {
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopFeatureFlangeHole::CheckAndPropagate failed: Inconsistent fillets found \n");
        return false;
      }
      loop = fillet;
    }
    if (!loop)
      return true;
    if (_LoopTaken)
      _Limits.Reset();
    _LoopTaken = true;
    VyrQelTopWire* sides[2] = {nullptr, nullptr};
    int orientations[2] = {1, 1};
    loop->GetMainSides(sides, orientations);
    // The two side wires are owned here from now on and deleted on each way out, also when one of
    // them is missing.
    const std::unique_ptr<VyrQelTopWire> first(sides[0]);
    const std::unique_ptr<VyrQelTopWire> second(sides[1]);
    if (!first || !second)
      return false;
    // Around a hole the outer side of the fillet is the longer one: radii of 10 and 13 give about
    // 62.8 and 81.7. With the limits there, the fillet itself belongs to the collar.
    const VyrQelTopWire* longer = first->GetLength() > second->GetLength() ? first.get() : second.get();
    for (int index = 0; index < longer->GetNbEdge(); ++index)
      if (VyrQelTopEdge* edge = longer->GetEdge(index, nullptr))
        Flange::SetLimit(_Limits, edge, 1);
    open = false;  // the closure test decides
    return true;
  }

  // Pass 2: free edges and sharp edges of the boundary are its limits.
  void LimitSharpEdges(const std::vector<VyrQelTopWire*>& wires)
  {
    // The limits are rebuilt from the present boundary, which drops those set by ExamineEdges. The
    // hole's edges have to qualify again, as free or as sharp.
    _Limits.Reset();
    const double sharp = kSharpDegrees * std::numbers::pi / 180.0;
    for (VyrQelTopWire* wire : wires)
      for (int index = 0; wire && index < wire->GetNbEdge(); ++index)
      {
        VyrQelTopEdge* edge = wire->GetEdge(index, nullptr);
        // An edge flagged both free and double does not pass as free; only its angle can make it a
        // limit. The angle is compared in radians, 30° being about 0.524.
        if (edge && ((edge->GetStatus() & kFreeOrDouble) == kFree || edge->GetAngleBetweenFaces() > sharp))
          Flange::SetLimit(_Limits, edge, 1);
      }
  }

  // Pass 0: no edge inside the collar may be a limit.
  bool NoLimitInside(VyrQelTopSkin& collar)
  {
    VyrQelListOfTopologicalObject internal;
    VyrQelListOfTopologicalObject boundary;
    collar.GetAllEdges(internal, boundary, 1);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(internal))
    {
      // A limit edge inside the collar shows that an earlier wave grew past a parallel face before
      // the rest of the boundary had closed.
      if (edge && Flange::LimitOf(_Limits, edge) != 0)
      {
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopFeatureFlangeHole::CheckAndPropagate failed: Internal edge not in propagation = %u\n",
            edge->GetTag());
        return false;
      }
    }
    return true;
  }

  // The faces across the boundary not reached yet.
  void NextFront(const std::vector<VyrQelTopWire*>& wires, VyrQelListOfTopologicalObject& front)
  {
    for (VyrQelTopWire* wire : wires)
      for (int index = 0; wire && index < wire->GetNbEdge(); ++index)
      {
        VyrQelTopEdge* edge = wire->GetEdge(index, nullptr);
        // Pass 1 stops at its limits. Pass 0 crosses them too while another part of the boundary
        // is open, and NoLimitInside refuses the collar later if such an edge ends up inside.
        if (!edge || (_Pass == 1 && Flange::LimitOf(_Limits, edge) == 1))
          continue;
        VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
        while (VyrQelTopEdgeUse* use = uses.Next())
          if (VyrQelTopFace* face = Flange::FaceAtHalf(use); face && face->HasCurrentKey() <= 0)
            front.Append(face);
      }
    // Several boundary edges can lead to the same face, which must enter the next wave once.
    front.RemoveDuplicate();
  }

  VyrQelTopManager* _Manager;
  VyrQelTopFilletManager* _Fillets;
  VyrQelTopWire& _Hole;
  ParallelTest _Parallel;
  int _Pass;
  VyrQelMapPtrToInt _Limits;
  VyrQelHashPTab _Examined;
  bool _LoopTaken = false;
};
}  // namespace

HRESULT VyrQelTopFeatureFlangeHole::CheckAndPropagate(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopWire& hole,
                                                      VyrQelListOfTopologicalObject& faces, VyrMathPlane& plane,
                                                      double maxDiameter, double topologySize, bool& valid)
{
  valid = false;
  if (!algorithms)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager || !algorithms->GetFilletManager())
    return VYR_FAIL("the topology has no manager or no fillet manager");

  // A copy of the rim, because Grow empties the list it fills. Each pass starts again from these
  // same faces.
  VyrQelListOfTopologicalObject rim(1);
  rim.Append(faces);
  const auto parallel = [&](VyrQelTopEdgeUse* use) {
    // Has to start as false: CheckParallelism sets the flag to true when it applies and otherwise
    // leaves it alone. An edge whose test fails counts as not parallel.
    bool found = false;
    return SUCCEEDED(CheckParallelism(manager, use, hole, plane, topologySize, found)) && found;
  };
  // Each pass has its own rule for the edges that close the collar: faces parallel to the hole's
  // plane, then the longer side of a fillet loop, then the free and sharp edges.
  for (int pass = 0; pass < kPasses; ++pass)
  {
    CollarPass collarPass(algorithms, hole, parallel, pass);
    VyrQelTopSkin collar(algorithms, 1);
    bool closed = false;
    VYR_TRY(collarPass.Grow(rim, faces, closed, collar));
    if (!closed)
      continue;
    double minHeight = 0.0;
    double maxHeight = 0.0;
    double diameter = 0.0;
    // If the collar cannot be measured, the largest height stays at -DBL_MAX and the range test
    // below refuses it.
    ComputeParameters(manager, collar, topologySize, minHeight, maxHeight, diameter);
    VyrTrace* print = VyrQelTraceServices::_Print;
    // The height must lie strictly below the limit: with a limit of 20, a collar of height 12 is
    // accepted and one of 20 is not.
    if (maxHeight > 0.0 && maxHeight < maxDiameter)
    {
      valid = true;
      print->TraPrint("VyrQelTopFeatureFlangeHole::CheckAndPropagate succeeded: minHeight = %f, maxHeight = %f, "
                      "maxDiameter = %f\n",
                      minHeight, maxHeight, diameter);
    }
    else
      print->TraPrint("VyrQelTopFeatureFlangeHole::CheckAndPropagate failed: Flange hole not in range minHeight = "
                      "%f, maxHeight = %f, maxDiameter = %f\n",
                      minHeight, maxHeight, diameter);
    // The first pass that closes a collar decides, even when its height is out of range; the later
    // passes are then not tried.
    break;
  }
  return S_OK;
}

HRESULT VyrQelTopFeatureFlangeHole::CheckPropagation(VyrQelTopWire** wires, int count, VyrQelMapPtrToInt& limits,
                                                     bool& keepGoing, double& maxCosine)
{
  // Set before the argument test, so both outputs are defined on failure too.
  keepGoing = false;
  maxCosine = -1.0;
  if (!wires)
    return E_INVALIDARG;
  Closure(wires, count, limits, keepGoing, maxCosine);
  return S_OK;
}

HRESULT VyrQelTopFeatureFlangeHole::CheckParallelism(VyrQelTopManager* manager, VyrQelTopEdgeUse* use,
                                                     VyrQelTopWire& hole, VyrMathPlane& plane, double topologySize,
                                                     bool& parallel)
{
  if (!manager || !use)
    return E_INVALIDARG;
  VyrQelTopEdge* edge = use->GetEdge();
  VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
  if (!curve || !manager->GetTessSupport())
    return VYR_FAIL("the edge has no curve on the support");
  const Flange::Curve wireCurve(hole.BuildCurve(1));
  if (!wireCurve.curve)
    return VYR_FAIL("the hole wire gives no curve");
  if (!(topologySize > 0.0))
    return S_OK;

  const double length = Flange::CurveLength(curve);
  const int wanted = Flange::SampleCount(length, topologySize, 0);
  // At least ten steps, and both ends are sampled, so a short edge still gets eleven points.
  const int steps = wanted < 10 ? 10 : wanted;
  const double step = length / steps;
  VyrMathVector axis = plane.GetNormal();
  VyrQelMath::Normalize(axis);
  int notParallel = 0;
  int segment = 0;
  for (int k = 0; k <= steps; ++k)
  {
    // Keeps rounding in the last product from running past the end of the curve.
    const double abscissa = std::min(k * step, length);
    double xyz[3];
    curve->GetCoorOnTess(abscissa, segment, xyz);
    double normal[3] = {0.0, 0.0, 0.0};
    // A sample without a normal counts against the face. The threshold is the one used for the
    // walls of the rim, so a direction that counts as a wall there cannot count as parallel here.
    if (FAILED(Flange::NormalBeside(use, abscissa, xyz, 0.0, normal)) || Flange::AbsDot(normal, axis) < Flange::kAcrossCosine)
      ++notParallel;
  }
  // With eleven samples, one stray gives 0.09 and the face still counts as parallel; two give 0.18
  // and it does not.
  if (static_cast<double>(notParallel) / (steps + 1) < kNotParallelRatio)
    parallel = true;
  return S_OK;
}

