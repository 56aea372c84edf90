/*
 * Turns work features into darts, and gives the dart feature its dimensions, rules and wire
 * smoothing. ComputeDarts walks the manager's work features, marks one as tested, hands it to
 * CheckDartValidity and, on a positive verdict, creates a dart that receives the work feature's
 * data, four vertex tags and two flags. The mark has to come before the check, which gives no
 * verdict without it. IsSmoothedWire serves the turning test of that same check: it rebuilds a
 * wire's curve without the hooked ends that EndCut finds.
 */
#include "VyrQelTopFeatureDart.h"

#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTimer.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureBead.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cfloat>
#include <numbers>

VYR_QEL_TOP_FEATURE_CLASS(VyrQelTopFeatureDart, VyrQelTopFeatureTypeDart);

namespace
{
constexpr std::uint32_t kTestedByDart = 0x200;  // context bit of the work features
constexpr std::uint32_t kTakenByDart = 0x80;    // type bit of the work features
constexpr double kWidthRatio = 6.0;             // of the topology size
constexpr double kQuarterTurn = std::numbers::pi / 4.0;

// The number of edges to leave out at one end of the wire: those walked within length from the end
// when they turn by more than a quarter turn together.
int EndCut(const VyrQelTopWire* wire, VyrQelTopVertex* from, VyrQelTopEdge* edge, VyrQelTopVertex* stop,
           double length)
{
  // The end edge is counted before the loop, so one that is at least length long gives 0. With
  // edges of 1, 1 and 5 from the end and a length of 2.5, walked goes 1, 2, 7 and count ends at 2:
  // the edge that reaches length is kept.
  double walked = edge->GetLengthOnTess();
  double turn = 0.0;
  int count = 0;
  VyrQelTopVertex* vertex = from;
  while (walked < length)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    vertex = start == vertex ? end : start;
    // Stopping at the other extremity keeps the walk inside an open wire that is shorter than
    // length; the turn gathered so far still decides.
    if (!vertex || vertex == stop)
      break;
    VyrQelTopEdge* previous = nullptr;
    VyrQelTopEdge* next = nullptr;
    wire->GetPrevNext(vertex, previous, next);
    if (!previous || !next)
      break;
    // Walking backwards from the end, the edge before the vertex is the one to go on with.
    VyrQelTopEdge* onward = next == edge ? previous : next;
    // A straight passage has an angle of pi and adds nothing; an angle of 2.0 radians adds about
    // 1.14.
    turn += std::numbers::pi - vertex->GetAngle(previous, next, -1.0, 0, 0, 0);
    ++count;
    edge = onward;
    walked += edge->GetLengthOnTess();
  }
  // The sum decides, not a single corner: two bends of 0.5 radians make 1.0, above pi/4 (about
  // 0.785), and both edges go, while one bend of 0.5 leaves the end whole.
  return turn > kQuarterTurn ? count : 0;
}
}  // namespace

VyrQelTopFeatureDart::VyrQelTopFeatureDart(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head,
                                           std::uint32_t key)
    : VyrQelTopFeature(manager, head, key)
{
  // One tag per wire of the outline, in the order leg, cut, leg, cut, as Accept fills them; 0
  // stands for no vertex.
  SetNbVertices(4);
  const std::uint32_t none[4] = {0, 0, 0, 0};
  SetTagVertices(none);
}

VyrQelTopFeatureDart::~VyrQelTopFeatureDart() { Remove(); }

void VyrQelTopFeatureDart::Dump() const
{
  VyrQelTopFeatureBead::DumpDimensions(this, " \n******* Dump Dart = %u  ***********\n",
                                       " ****** Fin Dump Dart  ********\n");
}

void VyrQelTopFeatureDart::SetDimensions(const double* length, const double* width, const double* height)
{
  // Index 0 is the low end of a range and index 1 the high end, so the three arguments must point
  // to two values each.
  for (int k = 0; k < 2; ++k)
  {
    _Length[k] = length[k];
    _Width[k] = width[k];
    _Height[k] = height[k];
  }
}

void VyrQelTopFeatureDart::GetDimensions(double* length, double* width, double* height) const
{
  for (int k = 0; k < 2; ++k)
  {
    length[k] = _Length[k];
    width[k] = _Width[k];
    height[k] = _Height[k];
  }
}

HRESULT VyrQelTopFeatureDart::GetRules(VyrQelList<VyrIQelRule>& rules)
{
  // Cleared first, so that a failure below leaves the caller an empty list and not the rules of an
  // earlier call.
  rules.RemoveAll();
  VyrQelTopFeatureManager* features = GetFeatureManager();
  if (!features)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = features->GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  VyrQelRulesSet* set = topology ? topology->GetRulesSet() : nullptr;
  if (!set)
    return VYR_FAIL("a dart without topology rule set");
  VyrQelRuleFilter filter;
  filter.Type = "VyrQelStDartRule";
  filter.Active = 1;
  set->GetRules(rules, filter);
  return S_OK;
}

int VyrQelTopFeatureDart::IsInScope(VyrQelList<VyrIQelRule> rules)
{
  return VyrQelTopFeatureBead::InScope(this, rules, VyrQelShapeDart);
}

HRESULT VyrQelTopFeatureDart::IsSmoothedWire(VyrQelTopWire* wire, double length, VyrQelTessCurve*& curve)
{
  // Null together with S_OK means that neither end needs a cut; the caller then goes on with the
  // wire's full curve, as TurningAngles does. A curve that is returned belongs to the caller.
  curve = nullptr;
  if (!wire)
    return E_INVALIDARG;
  VyrQelTopVertex* startVertex = nullptr;
  VyrQelTopEdge* startEdge = nullptr;
  VyrQelTopVertex* endVertex = nullptr;
  VyrQelTopEdge* endEdge = nullptr;
  wire->GetExtremities(startVertex, startEdge, endVertex, endEdge);
  if (!startVertex || !startEdge || !endVertex || !endEdge)
    return VYR_FAIL("a wire without both extremities");
  const int startCut = EndCut(wire, startVertex, startEdge, endVertex, length);
  const int endCut = EndCut(wire, endVertex, endEdge, startVertex, length);
  if (startCut == 0 && endCut == 0)
    return S_OK;
  curve = wire->BuildCurve(startCut, wire->GetNbEdge() - endCut);
  return S_OK;
}

HRESULT VyrQelTopFeatureAlgorithms::ComputeDarts()
{
  VyrQelTopManagerAlgorithms* algorithms = _Manager ? _Manager->GetTopManagerAlgorithms() : nullptr;
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  const VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specs)
    return VYR_FAIL("dart recognition without topology or global specifications");
  const double start = VyrQelTimer(0);
  const double size = specs->GetMaxSize();
  for (VyrQelTopFeature* work = _Manager->GetFirstFeature(VyrQelTopFeatureTypeWork); work; work = work->GetNext())
  {
    // CheckDartValidity returns S_OK with valid at 0 when this bit is missing, so setting it later
    // would reject the feature without a test.
    work->AddContext(kTestedByDart);
    unsigned char valid = 0;
    unsigned char close = 0;
    unsigned char narrow = 0;
    std::uint32_t tags[4] = {0, 0, 0, 0};
    const HRESULT checked = VyrQelTopFeatureDart::CheckDartValidity(work, kWidthRatio * size, DBL_MAX, DBL_MAX,
                                                                    valid, close, narrow, tags);
    // A failed check skips this feature alone and the loop goes on with the next one.
    if (FAILED(checked) || !valid)
      continue;
    if (auto* dart = static_cast<VyrQelTopFeatureDart*>(_Manager->CreateFeature(VyrQelTopFeatureTypeDart)))
    {
      dart->CopyData(work);
      // The tags are set after the copy, so the dart ends with the four found by the check
      // whatever CopyData brought.
      dart->SetTagVertices(tags);
      if (close)
        dart->SetCloseToFreeEdge();
      if (narrow)
        dart->SetNarrowDart();
    }
    work->AddType(kTakenByDart);
  }
  // The checks activate the faces of one skin after another; this call replaces the last such
  // choice once no check depends on it.
  manager->ActivateAllTessFace(0, nullptr);
  VyrQelTraceServices::_Print->TraPrint("Time for darts recognition          : %.3f (ms)\n", VyrQelTimer(0) - start);
  return S_OK;
}
