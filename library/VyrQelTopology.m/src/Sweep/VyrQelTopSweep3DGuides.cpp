// The guides of a swept volume: chains of lateral edges from the source boundary to the target
// boundary, each leaving its source vertex across the boundary and following the straightest
// continuation over the lateral surface.
#include "VyrQelTopSweep3D.h"

#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopSweepSideBySide.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrScopeExit.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <numbers>
#include <unordered_map>
#include <vector>

namespace
{
constexpr double kPi = std::numbers::pi;
constexpr int kGuideCapacity = 10;             // edges a new guide has room for
constexpr double kContinuationStepRatio = 0.1; // of the shortest edge at a vertex: the tangent step
constexpr double kCandidateStepDivisor = 30.0; // the tangent step at a boundary vertex: a thirtieth of the lengths
constexpr double kNoCandidate = 2.0;           // a candidate's c1 + c2 must stay below this

// Work values of the vertices and edges during the computation.
enum VertexMark : int { FreeVertex = 0, OnSource = 1, OnTarget = 2 };
enum EdgeMark : int { FreeEdge = 0, Forbidden = 3, Imposed = 4 };

// The |cos| between a candidate guide edge and the boundary edges before and after its vertex.
struct Extremity
{
  const VyrQelTopEdge* edge = nullptr;
  double c1 = 1.0;
  double c2 = 1.0;
};

VyrQelTopVertex* OtherVertex(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return nullptr;
  return start == vertex ? end : start;
}

// The tangency and radius criteria of the edges, looked up only, never walked, so that their order
// cannot reach the result.
struct EdgeCriteria
{
  std::unordered_map<const VyrQelTopEdge*, double> tangency;
  std::unordered_map<const VyrQelTopEdge*, double> radius;
};

// The steps of VyrQelTopSweep3D::ComputeGuides over the marks and maps they share.
class GuideSearch
{
public:
  GuideSearch(VyrQelTopManager* manager, VyrQelTopGlobalSpecifications* specifications, const EdgeCriteria& criteria,
              VyrQelTopSkin& source, VyrQelTopSkin& target, VyrQelListOfTopologicalObject& imposed,
              VyrQelListOfTopologicalObject& other, VyrQelList<VyrQelTopWire>& guides)
      : _Manager(manager), _Specifications(specifications), _Tangency(criteria.tangency), _Radius(criteria.radius),
        _Source(source), _Target(target), _Imposed(imposed), _Other(other), _Guides(guides)
  {
  }

  ~GuideSearch()
  {
    delete[] _SourceWires;
    delete[] _TargetWires;
  }
  GuideSearch(const GuideSearch&) = delete;
  GuideSearch& operator=(const GuideSearch&) = delete;

  HRESULT Compute()
  {
    VYR_TRY(_Manager->InitTopObjectWorkAsInt(VyrQelTopologicalDimension::Vertex, VertexMark::FreeVertex));
    const VyrScopeExit vertices([this] { _Manager->UnlockTopObjectWork(VyrQelTopologicalDimension::Vertex); });
    VYR_TRY(_Manager->InitTopObjectWorkAsInt(VyrQelTopologicalDimension::Edge, EdgeMark::FreeEdge));
    const VyrScopeExit edges([this] { _Manager->UnlockTopObjectWork(VyrQelTopologicalDimension::Edge); });
    Prepare();
    RecordTargetExtremities();
    const HRESULT result = WalkFromSourceVertices();
    if (_Specifications->IsSimplificationRequested() && _Specifications->GetSimplificationSize() > 0.0)
      FilterSideBySide(_Specifications->GetSimplificationSize());
    return result;
  }

private:
  // The skins' edges and wires, and the marks.
  void Prepare()
  {
    _Source.GetBoundaryWires(_SourceWires, _SourceWireCount);
    _Target.GetBoundaryWires(_TargetWires, _TargetWireCount);
    for (int i = 0; i < _SourceWireCount; ++i)
      MarkVertices(_SourceWires[i], VertexMark::OnSource);
    for (int i = 0; i < _TargetWireCount; ++i)
      MarkVertices(_TargetWires[i], VertexMark::OnTarget);
    for (VyrQelTopSkin* skin : {&_Source, &_Target})
    {
      VyrQelListOfTopologicalObject internal;
      VyrQelListOfTopologicalObject boundary;
      skin->GetAllEdges(internal, boundary, 0);
      for (const VyrQelListOfTopologicalObject* list : {&internal, &boundary})
        for (VyrQelTopologicalObject* edge : *list)
          if (edge)
            edge->SetWorkAsInt(EdgeMark::Forbidden);
    }
    for (VyrQelTopologicalObject* edge : _Other)
      if (edge)
        edge->SetWorkAsInt(EdgeMark::Forbidden);
    for (VyrQelTopologicalObject* edge : _Imposed)
      if (edge)
        edge->SetWorkAsInt(EdgeMark::Imposed);
  }

  static void MarkVertices(const VyrQelTopWire* wire, VertexMark mark)
  {
    if (!wire)
      return;
    VyrQelListOfTopologicalObject vertices;
    wire->GetAllVertices(vertices, 0);
    for (VyrQelTopologicalObject* vertex : vertices)
      if (vertex)
        vertex->SetWorkAsInt(mark);
  }

  // The edge at index of a wire, its start vertex in the wire's direction and the edge before it.
  struct BoundaryStep
  {
    VyrQelTopEdge* current = nullptr;
    VyrQelTopEdge* previous = nullptr;
    VyrQelTopVertex* vertex = nullptr;
  };
  static bool StepOf(const VyrQelTopWire* wire, int index, BoundaryStep& step)
  {
    const int count = wire->GetNbEdge();
    int orientation = 0;
    step.current = wire->GetEdge(index, &orientation);
    step.previous = wire->GetEdge(index == 0 ? count - 1 : index - 1, nullptr);
    if (!step.current || !step.previous)
      return false;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    step.current->GetCurrentVertices(start, end);
    step.vertex = orientation < 0 ? end : start;
    return step.vertex != nullptr;
  }

  // The candidate measure of edge c at the boundary vertex v between p and k.
  static Extremity Measure(const VyrQelTopEdge* c, const VyrQelTopVertex* v, const VyrQelTopEdge* p,
                           const VyrQelTopEdge* k)
  {
    Extremity measure{c, 1.0, 1.0};
    if (c->IsLoop())
      return measure;
    const double step = (c->GetLengthOnTess() + p->GetLengthOnTess() + k->GetLengthOnTess()) / kCandidateStepDivisor;
    double tc[3];
    double tp[3];
    double tk[3];
    if (FAILED(c->GetTangentOnTess(v, tc, step, 0)) || FAILED(p->GetTangentOnTess(v, tp, step, 0)) ||
        FAILED(k->GetTangentOnTess(v, tk, step, 0)))
      return measure;
    measure.c1 = std::fabs(VyrMathVector(tc).Dot(tp));
    measure.c2 = std::fabs(VyrMathVector(tc).Dot(tk));
    return measure;
  }

  static std::vector<VyrQelTopEdge*> ConnectedEdges(const VyrQelTopVertex* vertex)
  {
    VyrQelListOfTopologicalObject connected;
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, 0, 0);
    std::vector<VyrQelTopEdge*> edges;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(connected))
      if (edge)
        edges.push_back(edge);
    return edges;
  }

  // The values recorded at a vertex for the edge, or none.
  const Extremity* Recorded(const VyrQelTopVertex* vertex, const VyrQelTopEdge* edge) const
  {
    const auto found = _Extremities.find(vertex);
    if (found == _Extremities.end())
      return nullptr;
    for (const Extremity& recorded : found->second)
      if (recorded.edge == edge)
        return &recorded;
    return nullptr;
  }

  // Target extremities: the candidate measures at target boundary vertices, the edges that join
  // two target vertices and the imposed edges that conflict at one.
  void RecordTargetExtremities()
  {
    for (int i = 0; i < _TargetWireCount; ++i)
    {
      const VyrQelTopWire* wire = _TargetWires[i];
      for (int index = 0; wire && index < wire->GetNbEdge(); ++index)
      {
        BoundaryStep step;
        if (!StepOf(wire, index, step))
          continue;
        std::vector<VyrQelTopEdge*> collected;
        for (VyrQelTopEdge* c : ConnectedEdges(step.vertex))
        {
          VyrQelTopVertex* w = c->GetWorkAsInt() != EdgeMark::Forbidden ? OtherVertex(c, step.vertex) : nullptr;
          if (!w)
            continue;
          if (w->GetWorkAsInt() == VertexMark::OnTarget)
            c->SetWorkAsInt(EdgeMark::Forbidden);
          else if (c->GetWorkAsInt() == EdgeMark::Imposed)
          {
            if (std::find(collected.begin(), collected.end(), c) == collected.end())
              collected.push_back(c);
          }
          else
            _Extremities[step.vertex].push_back(Measure(c, step.vertex, step.previous, step.current));
        }
        if (collected.size() > 1)
          for (VyrQelTopEdge* c : collected)
            c->SetWorkAsInt(EdgeMark::Forbidden);
      }
    }
  }

  // One guide from each source boundary vertex that has a candidate edge.
  HRESULT WalkFromSourceVertices()
  {
    for (int i = 0; i < _SourceWireCount; ++i)
    {
      const VyrQelTopWire* wire = _SourceWires[i];
      for (int index = 0; wire && index < wire->GetNbEdge(); ++index)
      {
        BoundaryStep step;
        if (!StepOf(wire, index, step))
          continue;
        VyrQelTopEdge* chosen = ChooseFirstEdge(step);
        if (!chosen)
          continue;
        VyrQelTopWire* guide = nullptr;
        try
        {
          guide = new VyrQelTopWire(chosen, kGuideCapacity, 0);
        }
        catch (const std::bad_alloc&)
        {
          return E_OUTOFMEMORY;
        }
        if (!Walk(guide, step.vertex, chosen))
          delete guide;
      }
    }
    return S_OK;
  }

  // The edge by which a guide leaves the source vertex: the candidate most nearly across both
  // boundary edges, an imposed edge before all; null without candidate or with two imposed edges.
  VyrQelTopEdge* ChooseFirstEdge(const BoundaryStep& step)
  {
    VyrQelTopEdge* chosen = nullptr;
    double best = kNoCandidate;
    int imposedCount = 0;
    for (VyrQelTopEdge* c : ConnectedEdges(step.vertex))
    {
      VyrQelTopVertex* w = c->GetWorkAsInt() != EdgeMark::Forbidden ? OtherVertex(c, step.vertex) : nullptr;
      if (!w || w->GetWorkAsInt() == VertexMark::OnSource)
        continue;
      Extremity measure{c, -1.0, -1.0};
      if (c->GetWorkAsInt() == EdgeMark::Imposed)
      {
        if (++imposedCount == 2)
          return nullptr;
      }
      else
        measure = Measure(c, step.vertex, step.previous, step.current);
      _Extremities[step.vertex].push_back(measure);
      if (measure.c1 + measure.c2 < best)
      {
        best = measure.c1 + measure.c2;
        chosen = c;
      }
    }
    return chosen;
  }

  // Follows the guide from its first edge to the target; false when the guide is discarded.
  bool Walk(VyrQelTopWire* guide, VyrQelTopVertex* sourceVertex, VyrQelTopEdge* first)
  {
    VyrQelTopEdge* e = first;
    VyrQelTopVertex* w = OtherVertex(first, sourceVertex);
    std::vector<VyrQelTopWire*> met;
    double maxTangency = 0.0;
    double radius = 0.0;
    while (w)
    {
      if (const auto found = _GuideOf.find(w); found != _GuideOf.end() &&
                                               std::find(met.begin(), met.end(), found->second) == met.end())
        met.push_back(found->second);
      if (const auto found = _Tangency.find(e); found != _Tangency.end())
        maxTangency = std::max(maxTangency, found->second);
      if (const auto found = _Radius.find(e); found != _Radius.end())
      {
        const double r = found->second;
        // The radius kept is the first, then a first change of sense, then the largest.
        if (radius == 0.0 || (radius > 0.0 && r < 0.0))
          radius = r;
        else if (std::fabs(r) > std::fabs(radius))
          radius = r;
      }
      if (w->GetWorkAsInt() == VertexMark::OnTarget)
        return Arrive(guide, sourceVertex, first, w, e, met, maxTangency, radius);
      VyrQelTopEdge* next = NextEdge(w, e);
      if (!next || guide->IsIn(next) >= 0 || guide->AddEdge(next, 0) != VyrQelTopWire::Added)
        return false;
      w = OtherVertex(next, w);
      e = next;
    }
    return false;
  }

  // The edge after e at w: the one imposed edge, or the straightest continuation over the surface.
  VyrQelTopEdge* NextEdge(VyrQelTopVertex* w, VyrQelTopEdge* e) const
  {
    const std::vector<VyrQelTopEdge*> connected = ConnectedEdges(w);
    double shortest = DBL_MAX;
    VyrQelTopEdge* imposed = nullptr;
    int imposedCount = 0;
    for (VyrQelTopEdge* c : connected)
    {
      shortest = std::min(shortest, c->GetLengthOnTess());
      if (c != e && c->GetWorkAsInt() == EdgeMark::Imposed)
      {
        imposed = c;
        ++imposedCount;
      }
    }
    if (imposedCount >= 2)
      return nullptr;
    if (imposedCount == 1)
      return imposed;

    const double step = shortest * kContinuationStepRatio;
    double te[3];
    if (FAILED(e->GetTangentOnTess(w, te, step, 0)))
      return nullptr;
    VyrQelListOfTopologicalObject faces;
    if (FAILED(w->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0)))
      return nullptr;
    faces.RemoveDuplicate();
    if (faces.Size() < 1)
      return nullptr;
    double sum[3] = {0.0, 0.0, 0.0};
    for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
    {
      VyrQel2DPointOnSupport point;
      double normal[3];
      if (face && SUCCEEDED(w->GetPointOnSupport(face, point, 0)) && SUCCEEDED(point.EvalDirection(normal)))
        for (int k = 0; k < 3; ++k)
          sum[k] += normal[k];
    }
    if (FAILED(VyrQelMath::Normalize(sum)))
      return nullptr;
    const VyrMathVector normal(sum);
    const VyrMathVector across = normal ^ VyrMathVector(te);
    VyrQelTopVertex* eStart = nullptr;
    VyrQelTopVertex* eEnd = nullptr;
    e->GetCurrentVertices(eStart, eEnd);
    VyrQelTopEdge* chosen = nullptr;
    double best = std::cos(kPi / 4.0);
    for (VyrQelTopEdge* c : connected)
    {
      if (c == e || !c->IsExternal() || c->GetWorkAsInt() == EdgeMark::Forbidden)
        continue;
      double tc[3];
      if (FAILED(c->GetTangentOnTess(w, tc, step, 0)))
        continue;
      VyrMathVector tangent(tc);
      VyrQelTopVertex* cStart = nullptr;
      VyrQelTopVertex* cEnd = nullptr;
      c->GetCurrentVertices(cStart, cEnd);
      // Oriented as e runs: an edge that starts or ends where e does runs against it.
      if (cStart == eStart || cEnd == eEnd)
        tangent = -1.0 * tangent;
      const double score = (normal ^ tangent) * across;
      if (score > best)
      {
        best = score;
        chosen = c;
      }
    }
    return chosen;
  }

  // The guide's arrival at target vertex w by edge e: its angles at both ends are checked, it must
  // be no longer than any guide it met, which it then replaces.
  bool Arrive(VyrQelTopWire* guide, const VyrQelTopVertex* v, const VyrQelTopEdge* first, const VyrQelTopVertex* w,
              const VyrQelTopEdge* e, const std::vector<VyrQelTopWire*>& met, double maxTangency, double radius)
  {
    const Extremity* atSource = Recorded(v, first);
    // An imposed arriving edge passes at the target as it does at the source.
    const Extremity imposedEnd{e, -1.0, -1.0};
    const Extremity* atTarget = e->GetWorkAsInt() == EdgeMark::Imposed ? &imposedEnd : Recorded(w, e);
    const double s1 = atSource ? atSource->c1 : 1.0;
    const double s2 = atSource ? atSource->c2 : 1.0;
    const double s3 = atTarget ? atTarget->c1 : 1.0;
    const double s4 = atTarget ? atTarget->c2 : 1.0;
    const double limit = maxTangency < kPi / 6.0 ? std::cos(kPi / 3.0) : std::cos(kPi / 18.0);
    if (!(s1 < limit && s2 < limit && s3 < limit && s4 < limit))
      return false;
    for (const VyrQelTopWire* other : met)
      if (guide->GetLength() > other->GetLength())
        return false;
    for (VyrQelTopWire* other : met)
      RemoveGuide(other);
    VyrQelListOfTopologicalObject vertices;
    guide->GetAllVertices(vertices, 0);
    for (VyrQelTopologicalObject* vertex : vertices)
      if (vertex)
        _GuideOf[vertex] = guide;
    _GuideTangency[guide] = maxTangency;
    _GuideRadius[guide] = radius;
    _Guides.Append(guide);
    return true;
  }

  void RemoveGuide(VyrQelTopWire* guide)
  {
    _Guides.Remove(guide);
    VyrQelListOfTopologicalObject vertices;
    guide->GetAllVertices(vertices, 0);
    for (VyrQelTopologicalObject* vertex : vertices)
      if (const auto found = _GuideOf.find(vertex); found != _GuideOf.end() && found->second == guide)
        _GuideOf.erase(found);
    _GuideTangency.erase(guide);
    _GuideRadius.erase(guide);
    delete guide;
  }

  // Of two nearly equal guides closer than the size, one goes, unless the material bends little
  // along both.
  void FilterSideBySide(double size)
  {
    for (int i = 0; i < _SourceWireCount; ++i)
    {
      if (!_SourceWires[i])
        continue;
      VyrQelListOfTopologicalObject vertices;
      _SourceWires[i]->GetAllVertices(vertices, 0);
      std::vector<VyrQelTopologicalObject*> carrying;
      for (VyrQelTopologicalObject* vertex : vertices)
        if (vertex && _GuideOf.count(vertex))
          carrying.push_back(vertex);
      while (FilterPass(carrying, size))
      {
      }
    }
  }

  // One pass over the guided vertices of a wire; whether it removed a guide.
  bool FilterPass(std::vector<VyrQelTopologicalObject*>& carrying, double size)
  {
    using VyrQelTopSweepSideBySide::Dropped;
    return VyrQelTopSweepSideBySide::Pass(
        carrying, [this, size](VyrQelTopologicalObject* pObject, VyrQelTopologicalObject* qObject) {
          auto* p = static_cast<VyrQelTopVertex*>(pObject);
          auto* q = static_cast<VyrQelTopVertex*>(qObject);
          const auto guideA = _GuideOf.find(p);
          const auto guideB = _GuideOf.find(q);
          if (guideA == _GuideOf.end() || guideB == _GuideOf.end() || guideA->second == guideB->second)
            return Dropped::None;
          double pxyz[3];
          double qxyz[3];
          p->GetCurrentCoor(pxyz);
          q->GetCurrentCoor(qxyz);
          VyrQelTopWire* a = guideA->second;
          VyrQelTopWire* b = guideB->second;
          VyrQelTopWire* removed =
              VyrMathPoint(pxyz).DistanceTo(qxyz) < size ? ChooseRemoved(a, b, size) : nullptr;
          if (!removed)
            return Dropped::None;
          RemoveGuide(removed);
          return removed == a ? Dropped::First : Dropped::Second;
        });
  }

  // Which of two side-by-side guides to remove, or null to keep both.
  VyrQelTopWire* ChooseRemoved(VyrQelTopWire* a, VyrQelTopWire* b, double size)
  {
    VyrQelTessCurve* curveA = a->BuildCurve(1);
    VyrQelTessCurve* curveB = b->BuildCurve(1);
    const VyrScopeExit release([curveA, curveB] {
      if (curveA)
        curveA->Release();
      if (curveB)
        curveB->Release();
    });
    if (!curveA || !curveB || !curveA->IsEqualApprox(curveB, size))
      return nullptr;
    double materialA = 0.0;
    double materialB = 0.0;
    const bool imposedA = Survey(a, materialA);
    const bool imposedB = Survey(b, materialB);
    if (materialA + materialB <= kPi + kPi / 36.0)
      return nullptr;
    if (imposedA != imposedB)
      return imposedA ? b : a;
    if (imposedA)
      return nullptr;
    const double ta = Value(_GuideTangency, a);
    const double tb = Value(_GuideTangency, b);
    if (ta > kPi / 36.0 || tb > kPi / 36.0)
      return ta > tb ? b : a;
    const double ra = Value(_GuideRadius, a);
    const double rb = Value(_GuideRadius, b);
    if (ra * rb < 0.0)
      return ra < 0.0 ? b : a;
    return std::fabs(ra) > std::fabs(rb) ? b : a;
  }

  // The largest material angle along the guide, and whether it holds an imposed edge.
  static bool Survey(const VyrQelTopWire* guide, double& material)
  {
    material = 0.0;
    bool imposed = false;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(guide->GetEdges()))
    {
      if (!edge)
        continue;
      double minimum = 0.0;
      double maximum = 0.0;
      double mean = 0.0;
      if (SUCCEEDED(edge->GetMaterialAngle(2, minimum, maximum, mean, 0, nullptr)))
        material = std::max(material, maximum);
      imposed = imposed || edge->GetWorkAsInt() == EdgeMark::Imposed;
    }
    return imposed;
  }

  static double Value(const std::unordered_map<const VyrQelTopWire*, double>& map, const VyrQelTopWire* guide)
  {
    const auto found = map.find(guide);
    return found == map.end() ? 0.0 : found->second;
  }

  VyrQelTopManager* _Manager;
  VyrQelTopGlobalSpecifications* _Specifications;
  const std::unordered_map<const VyrQelTopEdge*, double>& _Tangency;
  const std::unordered_map<const VyrQelTopEdge*, double>& _Radius;
  VyrQelTopSkin& _Source;
  VyrQelTopSkin& _Target;
  VyrQelListOfTopologicalObject& _Imposed;
  VyrQelListOfTopologicalObject& _Other;
  VyrQelList<VyrQelTopWire>& _Guides;
  VyrQelTopWire** _SourceWires = nullptr;
  int _SourceWireCount = 0;
  VyrQelTopWire** _TargetWires = nullptr;
  int _TargetWireCount = 0;
  // Looked up only, never walked, so their order cannot reach the result.
  std::unordered_map<const VyrQelTopVertex*, std::vector<Extremity>> _Extremities;
  std::unordered_map<const VyrQelTopologicalObject*, VyrQelTopWire*> _GuideOf;
  std::unordered_map<const VyrQelTopWire*, double> _GuideTangency;
  std::unordered_map<const VyrQelTopWire*, double> _GuideRadius;
};
}  // namespace

HRESULT VyrQelTopSweep3D::ComputeGuides(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin& source,
                                        VyrQelTopSkin& target, VyrQelListOfTopologicalObject& imposed,
                                        VyrQelListOfTopologicalObject& other, VyrQelList<VyrQelTopWire>& guides)
{
  const HRESULT result = ComputeGuideWires(algorithms, source, target, imposed, other, guides);
  // A failure hands back no guide.
  if (FAILED(result))
  {
    for (VyrQelTopWire* guide : guides)
      delete guide;
    guides.RemoveAll();
  }
  return result;
}

HRESULT VyrQelTopSweep3D::ComputeGuideWires(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin& source,
                                            VyrQelTopSkin& target, VyrQelListOfTopologicalObject& imposed,
                                            VyrQelListOfTopologicalObject& other, VyrQelList<VyrQelTopWire>& guides)
{
  if (!algorithms)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return VYR_FAIL("no global specifications to compute the guides with");
  if (!algorithms->GetFilletManager())
    return VYR_FAIL("no fillet manager to compute the guides with");
  // The criteria of every edge, once, before the walks.
  EdgeCriteria criteria;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    double tangency = 0.0;
    double radius = 0.0;
    if (SUCCEEDED(ComputeGeometricCriteria(edge, tangency, radius)))
    {
      criteria.tangency[edge] = tangency;
      criteria.radius[edge] = radius;
    }
  }
  GuideSearch search(manager, specifications, criteria, source, target, imposed, other, guides);
  return search.Compute();
}
