#include "VyrQelTopSplitStep.h"

#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelTopSplitStep";
constexpr const char* kNoStart = "\"VyrQelTopSplitStep::VyrQelTopSplitStep ( CrossEdge = NULL et Vertex = NULL ) \"";
constexpr double kTiny = 2.220446049250313e-16;
constexpr double kScaleEpsilon = 1e-6;      // of the model scale
constexpr double kEndRatio = 0.02;          // of the edge, near its ends
constexpr double kCutToleranceDivisor = 100.0;
constexpr double kActiveEdgeShare = 0.5;    // of the tolerance, around an active edge
constexpr double kInactiveEdgeShare = 0.05; // around an inactive one
constexpr double kRunAlongRatio = 10.0;     // of the tolerance: a contact this long runs along the edge
constexpr double kAlignedCosine = 0.95;
constexpr int kMaxValidationRounds = 10000; // a step that keeps conflicting ends its validation

using Dimension = VyrQelTopologicalDimension;

template <class... Values>
void Print(const char* format, Values... values)
{
  if (VyrQelTopPrint::Get() && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, values...);
}

template <class... Values>
void PrintAlways(const char* format, Values... values)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, values...);
}

void LogError(int line, const char* text) { VyrQelTraceServices::QelLogError(kSource, line, text, E_FAIL); }

// An address as the traces print it.
unsigned Address(const void* pointer)
{
  return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer));
}

void PointAt(const VyrQelTessCurve* curve, double abscissa, double xyz[3])
{
  int segment = 0;
  curve->GetCoorOnTess(abscissa, segment, xyz);
}

double LengthOf(const VyrQelTessCurve* curve) { return curve ? curve->GetLength(-1) : 0.0; }

bool IsDegenerate(const VyrQelTessCurve* curve)
{
  return !curve || curve->GetNumberOfPoints() < 2 || LengthOf(curve) == 0.0;
}

// 1e-6 times the model scale of the topology's support (1 without support).
double ScaleEpsilon(const VyrQelTopManager* manager)
{
  double scale = 1.0;
  if (manager && manager->GetTessSupport())
    scale = VyrTolerance::ConvertScaleCategoryToScale(manager->GetTessSupport()->GetScale());
  return kScaleEpsilon * scale;
}

VyrQelTopVertex* CurrentOf(VyrQelTopVertex* vertex) { return vertex ? vertex->GetCurrentVertex() : nullptr; }

// The vertex an edge names near a position, or null.
VyrQelTopVertex* VertexNear(VyrQelTopEdge* edge, double abscissa, double tolerance)
{
  const double length = edge ? edge->GetLengthOnTess() : 0.0;
  if (length <= 0.0)
    return nullptr;
  VyrQelTopVertex* vertex = nullptr;
  return VyrQelTopEdge::IsCutEdgeOrBetterPossible(edge, abscissa / length, tolerance, vertex) && vertex ? vertex
                                                                                                      : nullptr;
}
}  // namespace

VyrQelTopSplitStep::VyrQelTopSplitStep(VyrQelTessCurve* curve, VyrQelTopVertex* vertex, VyrQelTopEdge* crossedEdge,
                                       double abscissa)
    : _Abscissa(abscissa),
      _Curve(curve),
      _Vertex(vertex),
      _CrossedEdge(crossedEdge)
{
  if (!vertex && !crossedEdge)
    VyrQelTraceServices::QelLogError(kSource, __LINE__, kNoStart, E_FAIL);
}

VyrQelTopSplitStep::VyrQelTopSplitStep(VyrQelTopVertex* start, VyrQelTopVertex* end, VyrQelTessCurve* curve)
    : _Abscissa(-1.0),
      _Curve(curve),
      _Vertex(start)
{
  if (!end)
    VyrQelTraceServices::QelLogError(kSource, __LINE__, kNoStart, E_FAIL);
  _Next = new VyrQelTopSplitStep(nullptr, end, nullptr, 1.0);
}

VyrQelTopSplitStep::~VyrQelTopSplitStep()
{
  _Curve = nullptr;
  _Vertex = nullptr;
  _CrossedEdge = nullptr;
  _ConfusionEdge = nullptr;
  _Next = nullptr;
}

short VyrQelTopSplitStep::GetNbSteps() const
{
  short count = 1;
  for (const VyrQelTopSplitStep* step = _Next; step; step = step->_Next)
    ++count;
  return count;
}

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

void VyrQelTopSplitStep::RemoveSteps()
{
  if (!_Next)
  {
    if (_Curve)
      _Curve->Release();
    _Curve = nullptr;
    return;
  }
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
  if (curveAbscissa <= 0.0)
    right = _Curve;
  else if (curveAbscissa >= length)
    left = _Curve;
  else
  {
    _Curve->Split(curveAbscissa, left, right);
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
  if (IsDegenerate(left))
  {
    Print("Path %x->Split renvoie leftCurve %x\n", Address(this), Address(left));
    Print("length %f abscut %f \n", length, curveAbscissa);
    result = 1;
  }
  _Curve = left;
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
  if (FAILED(entry.GetInt(record, onPath, onObject, distance, sense, flag)))
    return {};
  if (type == TessCurvePointIntersection)
    return {{onPath[2], onObject[2]}};
  const double first = sense < 0 ? onObject[1] : onObject[0];
  const double second = sense < 0 ? onObject[0] : onObject[1];
  if (onPath[1] >= onPath[0])
    return {{onPath[1], second}, {onPath[0], first}};
  return {{onPath[0], first}, {onPath[1], second}};
}
}  // namespace

HRESULT VyrQelTopSplitStep::ComputePath(VyrQelTopDomain* domain, double tolerance, double secondTolerance)
{
  if (!domain)
    return E_INVALIDARG;
  if (!_Next || !_Curve || _Curve->GetNumberOfPoints() < 2)
    return VYR_FAIL("the step has no next step, or no curve of two points or more");
  double start[3];
  double end[3];
  PointAt(_Curve, 0.0, start);
  PointAt(_Curve, LengthOf(_Curve), end);
  VyrQelTopPositionOnEdge startPosition = StartPosition(*this);
  VyrQelTopPositionOnEdge endPosition = StartPosition(*_Next);

  VyrQelList<VyrQelTessCurveInt> intersections;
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
  VyrQelTopVertex* endVertex = CurrentOf(_Next->_Vertex);
  VyrQelListOfTopologicalObject startEdges;
  VyrQelListOfTopologicalObject endEdges;
  ExternalEdgesAt(startVertex, startEdges);
  ExternalEdgesAt(endVertex, endEdges);
  const double half = tolerance / 2.0;
  double eps = -1.0;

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
        if (t < kTiny)
          t = eps * 0.01;
        else if (t >= length - kTiny)
          t = (1.0 - 100.0 * eps) * length;
        short cut = 0;
        if (isVertex)
          cut = Cut(t, nullptr, -1.0, static_cast<VyrQelTopVertex*>(object));
        else
        {
          double componentAbscissa = -1.0;
          VyrQelTopEdge* component =
              static_cast<VyrQelTopEdge*>(object)->GetComponent(edgeAbscissa, componentAbscissa, nullptr);
          cut = Cut(t, component, componentAbscissa, nullptr);
        }
        if (cut < 0 || cut > 2)
        {
          result = E_FAIL;
          break;
        }
      }
  }
  freeIntersections();
  return result;
}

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
  if (!current.Contains(edge))
  {
    Print("VyrQelTopSplitStep::CreateStartVertex edge a splitter %u pas en phase avec argument %u\n",
          _CrossedEdge->GetTag(), edge->GetTag());
    if (VyrQelTopPrint::Get())
      edge->Dump();
  }
  Print("SplitStep: en interne edge %u en abs %f\n", edge->GetTag(), edgeAbscissa);
  Print("SplitStep:Cut de edge %u en abs %f (abs rel %f)\n", edge->GetTag(), edgeAbscissa, ratio);

  // The cut lands where asked, unless an existing vertex there should serve.
  VyrQelTopVertex* near = nullptr;
  VyrQelTopEdge::IsCutEdgeOrBetterPossible(edge, ratio, tolerance, near);
  bool fullTolerance = false;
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
  for (VyrQelTopologicalObject* object : objects)
    object->GetConnected(Dimension::Domain, domains, 0, 0);
  return 0;
}

namespace
{
// The end of an edge's close stretch on the side of the chosen curve abscissa: for a curve that
// enters along the edge (configuration 1) the one nearer to the curve's point at the stretch's
// start, otherwise the farther one.
double StretchEnd(const VyrQelTessCurve* curve, const VyrQelTessCurve* edgeCurve, double curveStart, double first,
                  double last, bool nearer)
{
  double reference[3];
  double a[3];
  double b[3];
  PointAt(curve, curveStart, reference);
  PointAt(edgeCurve, first, a);
  PointAt(edgeCurve, last, b);
  const bool firstIsNearer = (VyrMathPoint(a) - VyrMathPoint(reference)).HypotNorm() <
                             (VyrMathPoint(b) - VyrMathPoint(reference)).HypotNorm();
  return nearer == firstIsNearer ? first : last;
}
}  // namespace

short VyrQelTopSplitStep::IsValidCurveOnSupport(VyrQelTopDomain* domain, VyrQelTessCurve* curve,
                                                VyrQelListOfTopologicalObject& edges, VyrQelMapPtrToPtr& boxes,
                                                double tolerance, double startTolerance, double endTolerance,
                                                int& configuration, double& curveAbscissa, VyrQelTopEdge*& edge,
                                                double& edgeAbscissa, short classification, unsigned char vertexFlag)
{
  if (!domain || !curve || edges.Size() == 0 || boxes.Count() == 0)
    return -1;
  const double searchStart = curveAbscissa < 0.0 ? 0.0 : curveAbscissa;
  configuration = -1;
  curveAbscissa = -1.0;
  edge = nullptr;
  edgeAbscissa = -1.0;
  const double length = LengthOf(curve);
  VyrMathBox curveBox;
  curve->Get3DBoundingBox(curveBox);

  for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!candidate)
      continue;
    const bool active = candidate->IsActive() > 0;
    const double edgeTolerance = active ? tolerance * kActiveEdgeShare : tolerance * kInactiveEdgeShare;
    const VyrQelTessCurve* edgeCurve = candidate->GetCurveOnSupport();
    void* found = nullptr;
    if (!edgeCurve || boxes.Lookup(candidate, found) < 0 || !found ||
        !static_cast<const VyrMathBox*>(found)->IsIntersecting(curveBox, edgeTolerance))
      continue;
    double start = searchStart;
    double end = length;
    for (int round = 0; round < kMaxValidationRounds; ++round)
    {
      configuration = 0;
      double a = -1.0, b = -1.0, c = -1.0, d = -1.0, m = -1.0, f = -1.0;
      const double distance = end <= 0.0 ? std::numeric_limits<double>::max()
                                         : curve->DistanceToCurve(edgeCurve, start, end, 0.0, -1.0, edgeTolerance,
                                                                  a, b, c, d, m, f);
      if (distance < 0.0 || distance >= edgeTolerance)
        break;
      if (classification)
      {
        if (c - a > kRunAlongRatio * tolerance || std::abs(f - d) > kRunAlongRatio * tolerance)
        {
          if (a > start + startTolerance)
          {
            configuration = 1;
            curveAbscissa = a;
          }
          else
          {
            configuration = c > end - endTolerance ? 3 : 2;
            curveAbscissa = c;
          }
        }
        else if (a < start + startTolerance && c > end - endTolerance)
        {
          configuration = 4;
          curveAbscissa = c;
        }
        if (!active && configuration != 3 && configuration != 4)
          configuration = 0;
        if (configuration > 0)
        {
          edge = candidate;
          edgeAbscissa = StretchEnd(curve, edgeCurve, a, d, f, configuration == 1);
          return -4;
        }
        curveAbscissa = -1.0;
      }
      if (a < start + startTolerance && b < start + startTolerance)
      {
        start = c + startTolerance;
        continue;
      }
      if (c > end - endTolerance && b > end - endTolerance)
      {
        end = a - endTolerance;
        continue;
      }
      // A contact in the middle of the curve.
      if (!vertexFlag)
      {
        VyrQelTopVertex* near = VertexNear(candidate, m, tolerance);
        const VyrQelTopEdgeWire* wire = near ? near->GetCurrentEdgeWire() : nullptr;
        if (near && ((wire && wire->IsActive()) || near->HasStatus(Mask(VyrQelTopStatus::Active |
                                                                         VyrQelTopStatus::External))))
        {
          Print("VyrQelTopSplitStep::IsValidCurveOnSupport : KeepActiveEdges actif : vertexC=%u \n", near->GetTag());
          break;
        }
      }
      configuration = 0;
      curveAbscissa = b;
      edgeAbscissa = m;
      edge = candidate;
      return -4;
    }
  }

  VyrQelTopManager* manager = domain->GetTopManager();
  double xyz[3];
  PointAt(curve, 0.5 * length, xyz);
  VyrQel2DPointOnSupport middle(manager ? manager->GetTessSupport() : nullptr, xyz);
  curve->LocatePoint(&middle, 0.5 * length, nullptr);
  return domain->CalculatePosition(&middle) == -1 ? 1 : -10;
}

namespace
{
// The start vertex of a step for the confusion test: its current vertex, or on its crossed edge
// the vertex that edge names there when the current sub-edge is the given edge. zeroLength tells
// that the sub-edge there has no length.
VyrQelTopVertex* ResolvedStart(const VyrQelTopSplitStep& step, const VyrQelTopEdge* edge, double tolerance,
                               bool& resolved, bool& zeroLength)
{
  resolved = false;
  zeroLength = false;
  if (step.GetVertex())
  {
    VyrQelTopVertex* current = CurrentOf(step.GetVertex());
    resolved = current != nullptr;
    return current;
  }
  VyrQelTopEdge* current = nullptr;
  double abscissa = -1.0;
  if (step.GetCrossedEdge())
    step.GetCrossedEdge()->GetCurrentAbsc(step.GetAbscissa(), current, abscissa);
  if (!current)
    return nullptr;
  resolved = true;
  if (current != edge)
    return nullptr;
  if (current->GetLengthOnTess() <= 0.0)
  {
    zeroLength = true;
    return nullptr;
  }
  return VertexNear(current, abscissa, tolerance);
}
}  // namespace

short VyrQelTopSplitStep::ValidateStep(VyrQelTopDomain* domain, VyrQelListOfTopologicalObject& vertices,
                                       VyrQelListOfTopologicalObject& edges, VyrQelMapPtrToPtr& boxes,
                                       double tolerance, double startTolerance, double endTolerance,
                                       short classification, int midPoint, unsigned char vertexFlag)
{
  if (!domain)
    return -1;
  if (_Vertex && !_Curve)
    return 1;
  if (!_Curve)
    return 0;
  const double eps = ScaleEpsilon(domain->GetTopManager());
  double searchStart = 0.0;
  VyrQelTopEdge* previousCurrent = _CrossedEdge;
  bool valid = false;
  for (int k = 1; !valid; ++k)
  {
    if (k > kMaxValidationRounds)
      return -35;
    VyrQelTessCurve* curve = _Curve;
    if (!curve)
      return -35;
    const double length = LengthOf(curve);

    // Active domain vertices that the curve passes close to cut it first.
    if (vertexFlag)
    {
      VyrQelTopVertex* own = CurrentOf(_Vertex);
      VyrQelTopVertex* next = _Next ? CurrentOf(_Next->_Vertex) : nullptr;
      VyrMathBox box;
      curve->Get3DBoundingBox(box);
      VyrQelTopVertex* nearest = nullptr;
      double nearestAbscissa = std::numeric_limits<double>::max();
      for (VyrQelTopVertex* object : VyrTyped<VyrQelTopVertex>(vertices))
      {
        VyrQelTopVertex* vertex = CurrentOf(object);
        if (!vertex || !vertex->IsActive() || vertex == own || vertex == next)
          continue;
        double xyz[3];
        vertex->GetCurrentCoor(xyz);
        const VyrMathBox around(xyz[0], xyz[0], xyz[1], xyz[1], xyz[2], xyz[2]);
        if (!box.IsIntersecting(around, tolerance))
          continue;
        double closest[3];
        double t = 0.0;
        double d = 0.0;
        curve->ClosestPoint(xyz, closest, t, d);
        if (d < tolerance && t >= startTolerance && t < length - endTolerance && t < nearestAbscissa)
        {
          nearest = vertex;
          nearestAbscissa = t;
        }
      }
      if (nearest && nearestAbscissa > startTolerance && nearestAbscissa < length - endTolerance)
      {
        const short cut = Cut(nearestAbscissa, nullptr, -1.0, nearest);
        if (cut != 0)
        {
          Print("SplitStep %x Cut renvoie ier = %i\n", Address(this), static_cast<int>(cut));
          if (cut != 1 && cut != 2)
            return cut;
        }
        continue;
      }
    }

    int configuration = -1;
    double cutAbscissa = searchStart;
    VyrQelTopEdge* crossed = nullptr;
    double edgeAbscissa = -1.0;
    short verdict = IsValidCurveOnSupport(domain, curve, edges, boxes, tolerance, startTolerance, endTolerance,
                                          configuration, cutAbscissa, crossed, edgeAbscissa, classification,
                                          vertexFlag);

    // The curve runs along an edge up to its end.
    if (configuration == 3 || configuration == 4)
    {
      if (verdict != -4 || !crossed)
      {
        LogError(__LINE__, "\"VyrQelTopSplitStep::ValidateStep ( valid != -4 ou crossEdge = NULL ) \"");
        return -13;
      }
      if (!RecutAlongEdge(crossed, configuration, tolerance, eps, length, cutAbscissa, edgeAbscissa))
      {
        valid = true;
        continue;
      }
      verdict = -5;
    }

    if (verdict == -4 || verdict == -5)
    {
      if (!crossed)
      {
        LogError(__LINE__, "\"VyrQelTopSplitStep::ValidateStep ( crossEdge = NULL ) \"");
        return -15;
      }
      if (verdict == -4 && cutAbscissa <= startTolerance)
      {
        searchStart = cutAbscissa + k * startTolerance / 2.0;
        continue;
      }
      if (verdict == -4 && cutAbscissa >= length - endTolerance)
      {
        valid = true;
        continue;
      }
      double componentAbscissa = -1.0;
      VyrQelTopEdge* component = crossed->GetComponent(edgeAbscissa, componentAbscissa, nullptr);
      if (!component)
        component = crossed;
      const double half = (startTolerance + endTolerance) / 2.0;
      if (IsInconsistent(component, componentAbscissa, half))
        searchStart = cutAbscissa + k * startTolerance / 2.0;
      else
      {
        searchStart = 0.0;
        const short cut = Cut(cutAbscissa, component, componentAbscissa, nullptr);
        if (cut != 0)
        {
          Print("SplitStep::%x Cut Edge %u renvoie ier = %i\n", Address(this), component->GetTag(),
                static_cast<int>(cut));
          if (cut == 1)
            searchStart = k * startTolerance / 2.0;
          else if (cut == 2)
            valid = true;
          else
            return cut;
        }
      }
      VyrQelListOfTopologicalObject current;
      crossed->GetCurrentEdges(0, current, nullptr);
      if (current.Size() != 1)
      {
        LogError(__LINE__, "\"VyrQelTopSplitStep::ValidateStep ( curEdge = NULL ) \"");
        return -17;
      }
      auto* now = static_cast<VyrQelTopEdge*>(current.GetAt(0));
      if (now == previousCurrent)
        Print("2 fois le meme curEdge %u\n", now->GetTag());
      previousCurrent = now;
      continue;
    }
    if (verdict == -10)
    {
      if (midPoint)
        return -35;
      valid = true;
      continue;
    }
    if (verdict == 1 || verdict == 2)
    {
      valid = true;
      continue;
    }
    return -35;
  }
  if (!_Curve)
  {
    LogError(__LINE__, "\"VyrQelTopSplitStep::ValidateStep ( curveStep = NULL ) \"");
    return -19;
  }
  return _Curve->GetNumberOfPoints() == 0 ? 2 : 0;
}

bool VyrQelTopSplitStep::IsInconsistent(const VyrQelTopEdge* component, double abscissa, double half) const
{
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  component->GetCurrentVertices(first, second);
  const double length = component->GetLengthOnTess();
  for (const VyrQelTopSplitStep* step = this; step; step = step->_Next)
  {
    if (step->_Vertex && !step->_Curve)
      continue;
    if (step->_CrossedEdge == component && std::abs(step->_Abscissa - abscissa) < half)
    {
      Print("Split Step non consistent edge %u absc %f delta %f \n", component->GetTag(), abscissa,
            std::abs(step->_Abscissa - abscissa));
      return true;
    }
    VyrQelTopVertex* vertex = CurrentOf(step->_Vertex);
    if (vertex && vertex == first && abscissa < half)
    {
      Print("Split Step sur Vertex non consistent edge %u absc 0.0 delta %f \n", component->GetTag(), abscissa);
      return true;
    }
    if (vertex && vertex == second && std::abs(length - abscissa) < half)
    {
      Print("Split Step sur Vertex non consistent edge %u absc %f delta %f \n", component->GetTag(), abscissa,
            std::abs(length - abscissa));
      return true;
    }
  }
  return false;
}

bool VyrQelTopSplitStep::RecutAlongEdge(VyrQelTopEdge* edge, int configuration, double tolerance, double eps,
                                        double length, double& curveAbscissa, double& edgeAbscissa) const
{
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  edge->GetCurrentVertices(a, b);
  const VyrQelTessCurve* edgeCurve = edge->GetCurveOnSupport();
  if (!edge->IsActive() || !edgeCurve || !a || !b || a == b || !_Next)
    return false;
  bool startResolved = false;
  bool endResolved = false;
  bool startZero = false;
  bool endZero = false;
  VyrQelTopVertex* s = ResolvedStart(*this, edge, tolerance, startResolved, startZero);
  VyrQelTopVertex* t = ResolvedStart(*_Next, edge, tolerance, endResolved, endZero);
  if (!startResolved || !endResolved || startZero || endZero)
    return false;
  const bool startOnEdge = s && (s == a || s == b);
  const bool endOnEdge = t && (t == a || t == b);
  if (!startOnEdge && !endOnEdge)
    return false;
  if ((s == a && t == b) || (s == b && t == a))
    return false;
  const double edgeLength = edge->GetLengthOnTess();
  if (curveAbscissa < (1.0 - eps) * length || edgeLength <= eps * length || edgeLength >= (1.0 - eps) * length)
    return false;
  VyrQelTopVertex* matched = startOnEdge ? s : t;
  double onCurve = 0.0;
  double onEdge = 0.0;
  if (startOnEdge)
  {
    onCurve = edgeLength;
    onEdge = s == a ? edgeLength : 0.0;
  }
  else
  {
    onCurve = length - edgeLength;
    onEdge = t == b ? 0.0 : edgeLength;
  }
  if (configuration == 4)
  {
    // The far end of the edge must also be where the curve is.
    double origin[3];
    double alongCurve[3];
    double alongEdge[3];
    matched->GetCurrentCoor(origin);
    PointAt(_Curve, onCurve, alongCurve);
    PointAt(edgeCurve, onEdge, alongEdge);
    const double u[3] = {alongCurve[0] - origin[0], alongCurve[1] - origin[1], alongCurve[2] - origin[2]};
    const double v[3] = {alongEdge[0] - origin[0], alongEdge[1] - origin[1], alongEdge[2] - origin[2]};
    const double nu = std::hypot(u[0], u[1], u[2]);
    const double nv = std::hypot(v[0], v[1], v[2]);
    if (nu <= kTiny || nv <= kTiny)
      return false;
    const double cosine = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (nu * nv);
    if (cosine < kAlignedCosine ||
        (VyrMathPoint(alongCurve) - VyrMathPoint(alongEdge)).HypotNorm() > 2.0 * tolerance)
      return false;
  }
  Print("Confusion totale non topologique  TRAITEMENT edge %u configuration = %d traitement geometrique: %d dit "
        "valid = 2 !\n",
        edge->GetTag(), configuration, configuration == 4 ? 1 : 0);
  curveAbscissa = onCurve;
  edgeAbscissa = onEdge;
  return true;
}

short VyrQelTopSplitStep::ValidatePath(VyrQelTopDomain* domain, double tolerance, short classification, int midPoint,
                                       unsigned char vertexFlag)
{
  if (!domain || !domain->GetTopManager())
    return 0;
  VyrQelListOfTopologicalObject vertices;
  domain->GetVertices(vertices);
  vertices.RemoveDuplicate();
  VyrQelListOfTopologicalObject edges;
  domain->GetEdges(edges, 0, Mask(VyrQelTopStatus::External));
  edges.RemoveDuplicate();
  std::vector<std::unique_ptr<VyrMathBox>> ownedBoxes;
  VyrQelMapPtrToPtr boxes;
  for (VyrQelTopologicalObject* object : edges)
  {
    auto box = std::make_unique<VyrMathBox>();
    object->Get3DBoundingBox(*box, 0.0);
    boxes.Add(object, box.get());
    ownedBoxes.push_back(std::move(box));
  }
  for (VyrQelTopSplitStep* step = this; step && !(step->_Vertex && !step->_Curve); step = step->_Next)
  {
    const short result = step->ValidateStep(domain, vertices, edges, boxes, tolerance, tolerance, tolerance,
                                            classification, midPoint, vertexFlag);
    if (result != 0)
    {
      Print("SplitStep ValidateStep (Tol %f) renvoie %i\n", tolerance, static_cast<int>(result));
      return result;
    }
  }
  return 0;
}

short VyrQelTopSplitStep::ValidatePathInDomains(double tolerance, short classification)
{
  if (!_Vertex)
    return -35;
  VyrQelTopManager* manager = _Vertex->GetTopManager();
  if (!manager)
    return -33;
  const VyrQelTopKeyReservation validated(manager, Dimension::Domain);
  VyrQelListOfTopologicalObject domains;
  _Vertex->GetConnected(Dimension::Domain, domains, 0, 0);
  domains.RemoveDuplicate();
  short steps = GetNbSteps();
  for (int i = 0; i < domains.Size(); ++i)
  {
    auto* domain = static_cast<VyrQelTopDomain*>(domains.GetAt(i));
    if (!domain || domain->HasCurrentKey())
      continue;
    const short result = ValidatePath(domain, tolerance, classification, 0, 1);
    if (result != 0)
      Print("erreur ValidatePath renvoie %i pour Domain %u\n", static_cast<int>(result), domain->GetTag());
    domain->SetCurrentKey();
    if (GetNbSteps() != steps)
    {
      steps = GetNbSteps();
      for (const VyrQelTopSplitStep* step = _Next; step; step = step->_Next)
        step->GetConnectedDomains(tolerance, domains);
      domains.RemoveDuplicate();
    }
  }
  return 0;
}
