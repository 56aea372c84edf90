// The steps of a split path: each step a curve from a vertex or a crossed edge, its chain, its cut,
// the path computed across a domain, its start vertex and the domains it connects. The validation of
// a step is in VyrQelTopSplitStepValidation.cpp.
#include "VyrQelTopSplitStep.h"

#include "VyrMathPoint.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopSplitStepLocal.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace VyrQelTopSplitStepLocal;

namespace
{
constexpr const char* kNoStart = "\"VyrQelTopSplitStep::VyrQelTopSplitStep ( CrossEdge = NULL et Vertex = NULL ) \"";
constexpr double kEndRatio = 0.02;          // of the edge, near its ends
constexpr double kCutToleranceDivisor = 100.0;

template <class... Values>
void PrintAlways(const char* format, Values... values)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, values...);
}

// Covers a null curve, one of fewer than two points and one of exactly zero length. Cut uses it to
// tell its caller which side of a cut came out empty.
bool IsDegenerate(const VyrQelTessCurve* curve)
{
  return !curve || curve->GetNumberOfPoints() < 2 || LengthOf(curve) == 0.0;
}
}  // namespace

VyrQelTopSplitStep::VyrQelTopSplitStep(VyrQelTessCurve* curve, VyrQelTopVertex* vertex, VyrQelTopEdge* crossedEdge,
                                       double abscissa)
    : _Abscissa(abscissa),
      _Curve(curve),
      _Vertex(vertex),
      _CrossedEdge(crossedEdge)
{
  // The missing start is logged, but the step is built all the same, since a constructor has no
  // result to return.
  if (!vertex && !crossedEdge)
    VyrQelTraceServices::QelLogError(kSource, __LINE__, kNoStart, E_FAIL);
}

// Builds a whole path of two steps. The end step has a vertex and no curve, which is the mark by
// which Check, ValidatePath and GetConnectedDomains recognise the end of a path.
VyrQelTopSplitStep::VyrQelTopSplitStep(VyrQelTopVertex* start, VyrQelTopVertex* end, VyrQelTessCurve* curve)
    : _Abscissa(-1.0),
      _Curve(curve),
      _Vertex(start)
{
  // Without an end vertex the end step has no start at all, and says so once as it is built.
  _Next = new VyrQelTopSplitStep(nullptr, end, nullptr, 1.0);
}

// Frees nothing: the curve is not released and the next step is not deleted. RemoveStep and
// RemoveSteps do that work, so a chain has to go through them before its first step is deleted.
VyrQelTopSplitStep::~VyrQelTopSplitStep()
{
  _Curve = nullptr;
  _Vertex = nullptr;
  _CrossedEdge = nullptr;
  _ConfusionEdge = nullptr;
  _Next = nullptr;
}

// Counts from this step to the last, the end step included, so a path fresh from the two-vertex
// constructor gives 2. ValidatePathInDomains compares two counts to learn whether a validation has
// cut the path.
short VyrQelTopSplitStep::GetNbSteps() const
{
  short count = 1;
  for (const VyrQelTopSplitStep* step = _Next; step; step = step->_Next)
    ++count;
  return count;
}

// Gives -1 when this step has no curve, even if later ones do. Otherwise it sums the curves from
// here on, and steps without a curve add nothing.
double VyrQelTopSplitStep::GetLength() const
{
  if (!_Curve)
    return -1.0;
  double length = 0.0;
  for (const VyrQelTopSplitStep* step = this; step; step = step->_Next)
    if (step->_Curve)
      length += step->_Curve->GetLength(-1);
  return length;
}

// Searches behind this step, so passing the step itself changes nothing. The removed step's curve
// is released and not joined to the curve before it, and the caller's pointer is dead afterwards.
void VyrQelTopSplitStep::RemoveStep(VyrQelTopSplitStep* step)
{
  if (!step)
    return;
  for (VyrQelTopSplitStep* previous = this; previous->_Next; previous = previous->_Next)
    if (previous->_Next == step)
    {
      previous->_Next = step->_Next;
      if (step->_Curve)
        step->_Curve->Release();
      delete step;
      return;
    }
}

// Acts in two ways. With followers it deletes them and keeps this step's own curve; without
// followers it releases that curve. Clearing a chain completely therefore takes two calls on its
// first step.
void VyrQelTopSplitStep::RemoveSteps()
{
  if (!_Next)
  {
    if (_Curve)
      _Curve->Release();
    _Curve = nullptr;
    return;
  }
  // The followers are collected before the first deletion, so no link is read from a deleted step.
  std::vector<VyrQelTopSplitStep*> steps;
  for (VyrQelTopSplitStep* step = _Next; step; step = step->_Next)
    steps.push_back(step);
  for (auto step = steps.rbegin(); step != steps.rend(); ++step)
  {
    if ((*step)->_Curve)
      (*step)->_Curve->Release();
    delete *step;
  }
  _Next = nullptr;
}

// A path is well formed as soon as one step from here on has a vertex and no curve. Where that
// step stands in the chain is not tested.
short VyrQelTopSplitStep::Check() const
{
  for (const VyrQelTopSplitStep* step = this; step; step = step->_Next)
    if (step->_Vertex && !step->_Curve)
      return WellFormed;
  return NoEndVertex;
}

void VyrQelTopSplitStep::Dump() const
{
  PrintAlways(" \n******* Dump SplitStep  ***********\n");
  PrintAlways("Adresse du VyrQelTopSplitStep : %x    ", Address(this));
  PrintAlways(" StartVertex %u", _Vertex ? _Vertex->GetTag() : 0u);
  PrintAlways(" Next% x ; ", Address(_Next));
  PrintAlways("\nCheck SplitStep renvoie  : %i \n", static_cast<int>(Check()));
  PrintAlways(" ****** Fin Dump SplitStep  ********\n");
}

// Shortens this step to the part before curveAbscissa and puts a new step with the rest right
// behind it. On a curve of length 10, a cut at 4 leaves 0 to 4 here and gives 4 to 10 to the new
// step. The result is 0 for two usable parts, 1 when the left part is degenerate, 2 when the right
// one is, and negative when no step was added.
short VyrQelTopSplitStep::Cut(double curveAbscissa, VyrQelTopEdge* crossedEdge, double edgeAbscissa,
                              VyrQelTopVertex* vertex)
{
  if (!_Curve)
  {
    Print("Can t cut a SplitStep %x with NULL CurveOnSupport\n", Address(this));
    return -36;
  }
  const double length = LengthOf(_Curve);
  VyrQelTessCurve* left = nullptr;
  VyrQelTessCurve* right = nullptr;
  // At or beyond an end the curve is not split but handed over whole. A cut at 0 gives it to the
  // new step, leaves this one without a curve and returns 1.
  if (curveAbscissa <= 0.0)
    right = _Curve;
  else if (curveAbscissa >= length)
    left = _Curve;
  else
  {
    _Curve->Split(curveAbscissa, left, right);
    // The old curve is released here, so a pointer to it taken before the cut must not be used
    // again. If the split yields nothing, the step stays without a curve and the chain is
    // unchanged.
    _Curve->Release();
    _Curve = nullptr;
    if (!left && !right)
      return -38;
  }
  short result = 0;
  if (IsDegenerate(right))
  {
    Print("Path %x->Split renvoie rightCurve %x\n", Address(this), Address(right));
    Print("length %f abscut %f \n", length, curveAbscissa);
    result = 2;
  }
  // Tested after the right part, so when both parts are degenerate the result is 1.
  if (IsDegenerate(left))
  {
    Print("Path %x->Split renvoie leftCurve %x\n", Address(this), Address(left));
    Print("length %f abscut %f \n", length, curveAbscissa);
    result = 1;
  }
  _Curve = left;
  // A vertex takes precedence over the crossed edge, which is then not recorded in the new step.
  auto* step = vertex ? new VyrQelTopSplitStep(right, vertex, nullptr, 1.0)
                      : new VyrQelTopSplitStep(right, nullptr, crossedEdge, edgeAbscissa);
  step->_Next = _Next;
  _Next = step;
  return result;
}

namespace
{
// Where a step starts, as a position on an edge: the current sub-edge of its crossed edge at its
// abscissa, and its current vertex.
VyrQelTopPositionOnEdge StartPosition(const VyrQelTopSplitStep& step)
{
  VyrQelTopEdge* edge = nullptr;
  double abscissa = -1.0;
  if (step.GetCrossedEdge())
    step.GetCrossedEdge()->GetCurrentAbsc(step.GetAbscissa(), edge, abscissa);
  return VyrQelTopPositionOnEdge(edge, abscissa, CurrentOf(step.GetVertex()));
}

// ComputePath uses this list to tell an edge that belongs to an end of the path from a foreign
// edge passing close by. A null vertex leaves the list as it is.
void ExternalEdgesAt(VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& edges)
{
  if (!vertex)
    return;
  vertex->GetConnected(Dimension::Edge, edges, Mask(VyrQelTopStatus::External), 0);
  edges.RemoveDuplicate();
}

// The crossings of one record along the path, the farthest first so that earlier cuts keep the
// abscissas of later ones: (path abscissa, abscissa on the crossed curve).
std::vector<std::pair<double, double>> Crossings(const VyrQelTessCurveInt& entry, int record,
                                                 TessCurveIntersectionType type)
{
  double onPath[3] = {-1.0, -1.0, -1.0};
  double onObject[3] = {-1.0, -1.0, -1.0};
  double distance = 0.0;
  int sense = 0;
  int flag = 0;
  // A record that cannot be read yields no crossings, so the caller passes over it without
  // failing.
  if (FAILED(entry.GetInt(record, onPath, onObject, distance, sense, flag)))
    return {};
  if (type == TessCurvePointIntersection)
    return {{onPath[2], onObject[2]}};
  // A negative sense means the two curves run in opposite directions, so the object's abscissas
  // are swapped to pair with the path's. With 2 and 5 on the path, 1 and 4 on the object and a
  // negative sense, 2 pairs with 4 and 5 with 1.
  const double first = sense < 0 ? onObject[1] : onObject[0];
  const double second = sense < 0 ? onObject[0] : onObject[1];
  if (onPath[1] >= onPath[0])
    return {{onPath[1], second}, {onPath[0], first}};
  return {{onPath[0], first}, {onPath[1], second}};
}
}  // namespace

// Cuts this step's curve where it meets the domain's edges and vertices, adding a step for each
// cut. It needs a next step, whose start gives the end of the path. Cuts made before a failure
// remain in the chain.
HRESULT VyrQelTopSplitStep::ComputePath(VyrQelTopDomain* domain, double tolerance, double secondTolerance)
{
  if (!domain)
    return E_INVALIDARG;
  if (!_Next || !_Curve || _Curve->GetNumberOfPoints() < 2)
    return VYR_FAIL("the step has no next step, or no curve of two points or more");
  // Both end points are taken before the first cut, because _Curve shrinks with each cut and its
  // end would no longer be the end of the path.
  double start[3];
  double end[3];
  PointAt(_Curve, 0.0, start);
  PointAt(_Curve, LengthOf(_Curve), end);
  VyrQelTopPositionOnEdge startPosition = StartPosition(*this);
  VyrQelTopPositionOnEdge endPosition = StartPosition(*_Next);

  VyrQelList<VyrQelTessCurveInt> intersections;
  // The list holds plain pointers that are deleted here, so each way out after the computation has
  // to call this.
  const auto freeIntersections = [&intersections]() {
    for (int i = 0; i < intersections.Size(); ++i)
      delete intersections[i];
    intersections.RemoveAll();
  };
  HRESULT result = VyrQelTopologyServices::ComputePathIntersections(_Curve, domain, &startPosition, &endPosition,
                                                                    intersections, tolerance, secondTolerance);
  if (FAILED(result))
  {
    freeIntersections();
    return VYR_FAIL("the path's intersections with the domain could not be computed");
  }

  VyrQelTopVertex* startVertex = CurrentOf(_Vertex);
  // Resolved before the loop: after the first cut _Next is the inserted step and no longer the end
  // of the path.
  VyrQelTopVertex* endVertex = CurrentOf(_Next->_Vertex);
  VyrQelListOfTopologicalObject startEdges;
  VyrQelListOfTopologicalObject endEdges;
  ExternalEdgesAt(startVertex, startEdges);
  ExternalEdgesAt(endVertex, endEdges);
  const double half = tolerance / 2.0;
  double eps = -1.0;

  // Walked from the back because a cut leaves the left part in this step. With crossings at 3 and
  // 7, cutting at 7 first keeps abscissa 3 valid on what remains; the other order would lose 7.
  for (int i = intersections.Size() - 1; i >= 0 && SUCCEEDED(result); --i)
  {
    const VyrQelTessCurveInt* entry = intersections[i];
    if (!entry)
      continue;
    VyrQelTessCurve* path = nullptr;
    VyrQelTessCurve* crossed = nullptr;
    void* support = nullptr;
    TessCurveIntersectionType type = TessCurvePointIntersection;
    entry->GetData(path, crossed, support, type);
    auto* object = static_cast<VyrQelTopologicalObject*>(support);
    if (!path || !crossed || !object ||
        (object->GetDimension() != Dimension::Edge && object->GetDimension() != Dimension::Vertex))
    {
      result = E_FAIL;
      break;
    }
    if (eps < 0.0)
      eps = ScaleEpsilon(domain->GetTopManager());
    const bool isVertex = object->GetDimension() == Dimension::Vertex;
    // A meeting close to an end is dropped when it is that end itself. Half the tolerance applies
    // to a vertex, to an end without a vertex and to an edge attached to the end vertex. For
    // another edge just eps applies, so a foreign edge crossing near the end is still cut.
    const double startSkip = isVertex || !startVertex || startEdges.Contains(object) ? half : eps;
    const double endSkip = isVertex || !endVertex || endEdges.Contains(object) ? half : eps;
    for (int record = 1; record <= entry->GetNbInt() && SUCCEEDED(result); ++record)
      for (auto [t, edgeAbscissa] : Crossings(*entry, record, type))
      {
        const double length = LengthOf(_Curve);
        double point[3];
        PointAt(_Curve, t, point);
        const double fromStart = (VyrMathPoint(point) - VyrMathPoint(start)).HypotNorm();
        const double fromEnd = (VyrMathPoint(point) - VyrMathPoint(end)).HypotNorm();
        if ((fromStart < half || fromEnd < half) && (fromStart < startSkip || fromEnd < endSkip))
          continue;
        if (record >= 2 && (t < eps || t > length - eps))
          continue;
        // Cut hands the whole curve to one side at 0 or at the full length, so an abscissa at an
        // end is moved slightly inwards to leave something on both sides.
        if (t < kTiny)
          t = eps * 0.01;
        else if (t >= length - kTiny)
          t = (1.0 - 100.0 * eps) * length;
        short cut = 0;
        if (isVertex)
          cut = Cut(t, nullptr, -1.0, static_cast<VyrQelTopVertex*>(object));
        else
        {
          // The path has to refer to the component edge at this place, with the abscissa measured
          // on that component.
          double componentAbscissa = -1.0;
          VyrQelTopEdge* component =
              static_cast<VyrQelTopEdge*>(object)->GetComponent(edgeAbscissa, componentAbscissa, nullptr);
          cut = Cut(t, component, componentAbscissa, nullptr);
        }
        if (cut < 0 || cut > 2)
        {
          // The break leaves just the innermost loop; the two outer ones stop on the failed
          // result.
          result = E_FAIL;
          break;
        }
      }
  }
  freeIntersections();
  return result;
}

// Turns a start on a crossed edge into a vertex by cutting that edge, and stores the vertex in the
// step and in the argument. Only 0 means success. A step that already has a vertex returns it with
// -57, and nothing is cut.
short VyrQelTopSplitStep::CreateStartVertex(VyrQelTopModifier* modifier, double tolerance, VyrQelTopEdge* edge,
                                            double edgeAbscissa, VyrQelTopVertex*& vertex,
                                            VyrQelTopVertex* firstExtremity, VyrQelTopVertex* secondExtremity)
{
  if (!edge || !modifier)
  {
    Print("Pas d'edge a splitter ni vertex pour le splitstep %x \n", Address(this));
    Dump();
    return -54;
  }
  if (!edge->GetTopManager())
    return -53;
  const double length = edge->GetLengthOnTess();
  if (length < kTiny)
    return -55;
  // The modifier takes the place as a share of the edge: abscissa 2 on a length of 8 is 0.25.
  const double ratio = edgeAbscissa / length;
  vertex = _Vertex;
  if (_Vertex)
    return -57;
  if (!_CrossedEdge)
  {
    Print("SplitStep:Cut pas de edgetoSplit!\n");
    return -58;
  }
  VyrQelListOfTopologicalObject current;
  _CrossedEdge->GetCurrentEdges(0, current, nullptr);
  // An edge that is not among the current parts of the crossed edge is traced and dumped, but the
  // cut still goes ahead on it.
  if (!current.Contains(edge))
  {
    Print("VyrQelTopSplitStep::CreateStartVertex edge a splitter %u pas en phase avec argument %u\n",
          _CrossedEdge->GetTag(), edge->GetTag());
    edge->Dump();
  }
  Print("SplitStep: en interne edge %u en abs %f\n", edge->GetTag(), edgeAbscissa);
  Print("SplitStep:Cut de edge %u en abs %f (abs rel %f)\n", edge->GetTag(), edgeAbscissa, ratio);

  // The cut lands where asked, unless an existing vertex there should serve.
  VyrQelTopVertex* near = nullptr;
  VyrQelTopEdge::IsCutEdgeOrBetterPossible(edge, ratio, tolerance, near);
  bool fullTolerance = false;
  // The full tolerance lets a nearby vertex be taken instead of a new one. It applies when no
  // vertex was found near, when the active external vertex found cannot be inactivated or cannot
  // be judged, or when that vertex is a given extremity and the cut falls within 2 percent of an
  // end. An inactive edge gets the reduced tolerance.
  if (edge->IsActive())
  {
    if (!near)
      fullTolerance = true;
    else if (near->IsActive() && near->IsExternal())
    {
      VyrQelTopManager* manager = near->GetTopManager();
      if (!manager)
        fullTolerance = true;
      else if (!manager->IsSimplificationRunning() &&
               !VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(near, 0, 1))
        fullTolerance = true;
      else if (!manager->GetMeshSpecs())
        fullTolerance = true;
      else if (VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(
                   near, std::cos(manager->GetMeshSpecs()->GetMaxVertexTangencyAngle()), 0) < 1)
        fullTolerance = true;
      else if ((near == firstExtremity || near == secondExtremity) && (ratio < kEndRatio || ratio > 1.0 - kEndRatio))
      {
        Print("CreateStartVertex : Cut proche de l'extremite du SplitStep %u \n", near->GetTag());
        fullTolerance = true;
      }
    }
  }
  // With a tolerance of 0.1 the reduced value is 0.001.
  const double cutTolerance = fullTolerance ? tolerance : tolerance / kCutToleranceDivisor;

  VyrQelTopVertex* made = nullptr;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  int kind = 0;
  const std::int16_t cut = modifier->CutEdgeOrBetter(edge, ratio, cutTolerance, made, first, second, kind);
  if (cut == 0)
  {
    if (!made)
    {
      LogError(__LINE__, "\"VyrQelTopSplitStep::CreateStartVertex ( ResultVertex = NULL ) \"");
      return -3;
    }
    Print("SplitStep:vertex Cut %u a l'abscisse %f de edge %u \n", made->GetTag(), edgeAbscissa, edge->GetTag());
    _Vertex = made;
    vertex = made;
    return 0;
  }
  // The edge was not cut, but an existing vertex serves as the start, so this counts as success.
  // Without a vertex the code goes back to the caller as a failure.
  if ((cut == 1 || cut == 2) && made)
  {
    Print("Cut impossible : Attrape Vt extremite %u \n", made->GetTag());
    _Vertex = made;
    vertex = made;
    return 0;
  }
  Print("CutEdge renvoie  ier = %i\n", static_cast<int>(cut));
  return cut;
}

// Adds the domains around both ends of this step, the second end being the start of the next one.
// The end step, or a step without a next one, adds nothing and succeeds. Duplicates are left to
// the caller.
HRESULT VyrQelTopSplitStep::GetConnectedDomains(double tolerance, VyrQelListOfTopologicalObject& domains) const
{
  if ((_Vertex && !_Curve) || !_Next)
    return 0;
  const VyrQelTopSplitStep* ends[2] = {this, _Next};
  VyrQelTopologicalObject* objects[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i)
  {
    const VyrQelTopSplitStep* end = ends[i];
    if (end->_Vertex)
    {
      objects[i] = end->_Vertex;
      continue;
    }
    VyrQelTopEdge* current = nullptr;
    double abscissa = -1.0;
    if (end->_CrossedEdge)
      end->_CrossedEdge->GetCurrentAbsc(end->_Abscissa, current, abscissa);
    if (!current)
    {
      Print(i == 0 ? "SplitStep -> GetConnectedDomains: Pas de definition sur l'extremite 1 \n"
                   : "SplitStep -> GetConnectedDomains: Pas de definition sur l'extremite 2 \n");
      return E_FAIL;
    }
    VyrQelTopVertex* near = VertexNear(current, abscissa, tolerance);
    objects[i] = near ? static_cast<VyrQelTopologicalObject*>(near) : current;
  }
  // Both ends are resolved before the first domain is added, so a failure leaves the list
  // untouched.
  for (VyrQelTopologicalObject* object : objects)
    object->GetConnected(Dimension::Domain, domains, 0, 0);
  return 0;
}
