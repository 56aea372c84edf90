#include "VyrQelTopFeatureFlangeHole.h"

#include "VyrCell.h"
#include "VyrFace.h"
#include "VyrGeoFactory.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrMathPlane.h"
#include "VyrModellerError.h"
#include "VyrPvqSurfaceToCanonic.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMath.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopInternalCracks.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrScopeExit.h"
#include "VyrSurLimits.h"
#include "VyrSurface.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

VYR_QEL_TOP_FEATURE_CLASS(VyrQelTopFeatureFlangeHole, VyrQelTopFeatureTypeFlangeHole);

namespace
{
constexpr const char* kSuppressRuleType = "VyrQelTopRuleSuppressFlangeHole";
constexpr const char* kMeshRuleType = "VyrQelStMeshFlangeHoleRule";
// The recogniser takes its diameter limit from these two late types, not from the two above.
constexpr const char* kSuppressLimitType = "VyrQelTopSuppressFlangeHole";
constexpr const char* kMeshLimitType = "VyrQelTopMeshFlangeHole";

constexpr int kActive = static_cast<int>(VyrQelTopStatus::Active);
constexpr int kExternal = 0x2;
constexpr int kFree = static_cast<int>(VyrQelTopEdgeStatus::Free);
constexpr int kFreeOrDouble = kFree | static_cast<int>(VyrQelTopEdgeStatus::Double);

constexpr double kNoLimitFactor = 100000.0;  // of the topology size: no rule bounds the height
constexpr double kStraightCosine = -0.9848;  // cos 170°: rim edges meeting straighter than this
constexpr double kAcrossCosine = 0.9848;     // |cos| of 10°: a normal this close to the plane's is flat
constexpr double kWallRatio = 0.9;           // of the rim samples that must stand across the plane
constexpr double kNotParallelRatio = 0.1;    // of the samples that may leave a parallel face
constexpr double kClosedCosine = -0.93969;   // cos 160°: a corner of the final boundary
constexpr double kSharpDegrees = 30.0;       // limit edges of the last pass
constexpr double kSampleRatio = 0.25;        // of the topology size: the sampling step
constexpr double kDisplaceRatio = 0.1;       // of the topology size: off the rim into its face
constexpr double kPlaneTolerance = 0.001;
constexpr int kMinRimSamples = 6;
constexpr int kMinLipSamples = 10;
constexpr int kMaxSamples = 100000;  // a tiny topology size would ask for more points than memory
constexpr int kPasses = 3;

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

bool Has(const VyrQelTopologicalObject* object, int flag) { return object->IsFlagged(flag) > 0; }

// Samples of a length at a step of a quarter of the topology size: at least minimum, at most
// kMaxSamples; 0 for a size that is no size.
int SampleCount(double length, double topologySize, int minimum)
{
  if (!(topologySize > 0.0) || !(length >= 0.0))
    return 0;
  const double wanted = length / (kSampleRatio * topologySize);
  const int count = wanted >= kMaxSamples ? kMaxSamples : static_cast<int>(wanted);
  return std::max(minimum, count);
}

struct CurveHolder
{
  VyrQelTessCurve* curve = nullptr;
  explicit CurveHolder(VyrQelTessCurve* built) : curve(built) {}
  ~CurveHolder()
  {
    if (curve)
      curve->Release();
  }
  CurveHolder(const CurveHolder&) = delete;
  CurveHolder& operator=(const CurveHolder&) = delete;
};

double CurveLength(const VyrQelTessCurve* curve) { return curve->GetLength(curve->GetNumberOfPoints() - 1); }

std::vector<VyrQelTopWire*> BoundaryWires(VyrQelTopSkin& skin)
{
  std::vector<VyrQelTopWire*> wires;
  const VyrQelArrayOfPtr* array = skin.GetBoundaryWires();
  if (array)
    for (int index = 1; index <= array->Size(); ++index)
      wires.push_back(static_cast<VyrQelTopWire*>((*array)[index]));
  return wires;
}

// The face that the use bounds at half its edge's length.
VyrQelTopFace* FaceAtHalf(VyrQelTopEdgeUse* use)
{
  VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
  if (!edge)
    return nullptr;
  VyrQelTopEdgeUse* local = nullptr;
  double localAbscissa = 0.0;
  return use->GetFace(0.5 * edge->GetLengthOnTess(), local, localAbscissa);
}

// The vertex at which an edge enters, following the wire's orientation.
VyrQelTopVertex* EnteringVertex(VyrQelTopEdge* edge, int orientation)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return nullptr;
  return orientation > 0 ? start : end;
}

double AngleAt(VyrQelTopVertex* vertex, VyrQelTopEdge* previous, VyrQelTopEdge* edge)
{
  if (!vertex || !previous)
    return 0.0;
  return vertex->GetAngle(previous, edge, -1.0, 1, 0, 0);
}

void SetLimit(VyrQelMapPtrToInt& limits, VyrQelTopEdge* edge, int value)
{
  if (limits.IsIn(edge))
    limits.ModifyValue(edge, value);
  else
    limits.Add(edge, value);
}

int LimitOf(const VyrQelMapPtrToInt& limits, VyrQelTopEdge* edge)
{
  int value = 0;
  return limits.Lookup(edge, value) >= 0 ? value : 0;
}

// The rules of a late type, active ones only.
void RulesOfType(const VyrQelRulesSet* set, const char* type, VyrQelList<VyrIQelRule>& rules)
{
  VyrQelRuleFilter filter;
  filter.Type = type;
  filter.Active = 1;
  set->GetRules(rules, filter);
}

// Whether the rim face bends away from a plane: found (the face could be judged) and plane.
void JudgeRimFace(VyrQelTopFace* face, bool& found, bool& plane)
{
  found = false;
  plane = false;
  if (face->IsPlane(kPlaneTolerance))
  {
    found = plane = true;
    return;
  }
  auto* cad = face->GetVyrFace();
  if (!cad || cad->GetDimension() != 2)
    return;
  VyrSurface* surface = cad->GetSurface();
  if (!surface)
    return;
  if (surface->IsAKindOf("VyrElementarySurface"))
  {
    found = true;
    plane = surface->IsPlane();
    return;
  }
  VyrGeoFactory* factory = surface->GetFactory();
  const std::unique_ptr<VyrPvqSurfaceToCanonic> canonic =
      factory ? VyrPvqCreateSurfaceToCanonic(factory, VyrQelWdnServices::GetSoftwareConfiguration(), surface,
                                             factory->GetResolution(), 0)
              : nullptr;
  if (!canonic)
    return;
  found = true;
  std::unique_ptr<VyrSurface> form;
  try
  {
    canonic->Run();
    form = canonic->GetResult(VyrSurLimits());
  }
  catch (const VyrModellerError&)
  {
    form.reset();  // the kernel could not analyse it: the surface stands as it is
  }
  plane = form ? form->IsPlane() : surface->IsPlane();
}

// The mean plane of n points of a curve at equal steps; false when it cannot be made.
bool MeanPlane(const VyrQelTessCurve* curve, int count, VyrMathPlane& plane, double& deviation)
{
  const double length = CurveLength(curve);
  std::vector<double> points(static_cast<std::size_t>(3 * count));
  int segment = 0;
  for (int k = 0; k < count; ++k)
    curve->GetCoorOnTess(k * length / count, segment, &points[static_cast<std::size_t>(3 * k)]);
  double centre[3];
  deviation = 0.0;
  if (FAILED(VyrQelMath::ComputeMeanPlane(count, points.data(), centre, plane, &deviation)))
    return false;
  return plane.IsValid();
}

// The support normal on the use's side of its edge at an abscissa, moved off the edge by a
// distance into the use's face when distance > 0.
HRESULT NormalBeside(VyrQelTopEdgeUse* use, double abscissa, const double xyz[3], double distance,
                     double normal[3])
{
  VyrQelTopEdge* edge = use->GetEdge();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !start->GetPointOnSupport())
    return VYR_FAIL("an edge of the hole has no start vertex on the support");
  VyrQel2DPointOnSupport point(*start->GetPointOnSupport());
  point.SetCoordinates(xyz);
  VYR_TRY(edge->GetPointOnSupportFromUse(&point, use, abscissa));
  if (distance > 0.0)
  {
    double direction[3];
    VYR_TRY(use->GetMatDirOnTess(abscissa, distance, direction, nullptr));
    point.Displace(direction, distance, nullptr, VyrQelPointOnSupport::Geodesic);
  }
  return point.EvalDirection(normal);
}

double AbsDot(const double normal[3], const VyrMathVector& axis)
{
  return std::fabs(normal[0] * axis.GetX() + normal[1] * axis.GetY() + normal[2] * axis.GetZ());
}

const char* MeshPartName(VyrQelTopManager* manager)
{
  VyrIQelMeshPart* part = manager->GetMeshPart();
  return part ? part->GetName().c_str() : "";
}
}  // namespace

VyrQelTopFeatureFlangeHole::VyrQelTopFeatureFlangeHole(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head,
                                                       std::uint32_t key)
    : VyrQelTopFeature(manager, head, key)
{
}

VyrQelTopFeatureFlangeHole::~VyrQelTopFeatureFlangeHole() { Remove(); }

void VyrQelTopFeatureFlangeHole::Dump() const
{
  VyrQelTraceServices::_Print->TraPrint(" \n******* Dump FlangeHole = %u  ***********\n", GetTag());
  VyrQelTopFeature::Dump();
  VyrQelTraceServices::_Print->TraPrint(" ****** Fin Dump FlangeHole  ********\n");
}

HRESULT VyrQelTopFeatureFlangeHole::GetRules(VyrQelList<VyrIQelRule>& rules)
{
  rules.RemoveAll();
  VyrQelTopFeatureManager* features = GetFeatureManager();
  if (!features)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = features->GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  VyrQelRulesSet* set = topology ? topology->GetRulesSet() : nullptr;
  if (!set)
    return E_FAIL;
  RulesOfType(set, kSuppressRuleType, rules);
  RulesOfType(set, kMeshRuleType, rules);
  return S_OK;
}

int VyrQelTopFeatureFlangeHole::IsInScope(VyrQelList<VyrIQelRule> rules)
{
  VyrQelTopFeatureManager* features = GetFeatureManager();
  VyrQelTopManagerAlgorithms* algorithms = features ? features->GetTopManagerAlgorithms() : nullptr;
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (rules.Size() == 0 || !specs)
    return 0;
  VyrQelTopSkin skin(algorithms, 1);
  double minHeight = 0.0;
  double maxHeight = 0.0;
  double diameter = 0.0;
  if (FAILED(GetAllFaces(&skin)) ||
      FAILED(ComputeParameters(manager, skin, specs->GetMaxSize(), minHeight, maxHeight, diameter)))
    return 0;
  auto* measure = new VyrQelGeometricFeature();
  const VyrScopeExit release([measure] { measure->Release(); });
  measure->SetShape(VyrQelShapeFlangeHole);
  const double pairs[4] = {diameter, diameter, maxHeight, maxHeight};
  if (FAILED(measure->SetGeometricParameters(2, pairs)))
    return 0;
  for (VyrIQelRule* rule : rules)
  {
    VyrQelFeatureSelection* selection = nullptr;
    if (rule && SUCCEEDED(rule->GetSelection(selection)) && selection && measure->IsInScope(selection))
      return 1;
  }
  return 0;
}

HRESULT VyrQelTopFeatureAlgorithms::ComputeFlangeHoles()
{
  if (!_Manager)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  if (!topology)
    return E_FAIL;
  VyrQelRulesSet* set = topology->GetRulesSet();
  VyrQelTopGlobalSpecifications* specs = manager->GetMeshSpecs();
  if (!set || !specs)
    return S_OK;
  const double topologySize = specs->GetMaxSize();

  // The height limit: the largest diameter that a flange-hole rule takes.
  double limit = -1.0;
  for (const char* type : {kSuppressLimitType, kMeshLimitType})
  {
    VyrQelList<VyrIQelRule> rules;
    RulesOfType(set, type, rules);
    for (VyrIQelRule* rule : rules)
    {
      if (!rule)
        break;
      VyrQelFeatureSelection* selection = nullptr;
      unsigned char flags[2] = {0, 0};
      double range[2] = {0.0, 0.0};
      if (FAILED(rule->GetSelection(selection)) || !selection ||
          FAILED(selection->GetParameterRange(0, flags, range)))
        continue;
      if (!flags[1])
      {
        limit = DBL_MAX;
        break;
      }
      limit = std::max(limit, range[1]);
    }
  }
  if (limit <= 0.0)
    limit = kNoLimitFactor * topologySize;

  bool open = false;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge && !open;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    open = Has(edge, kFree) && Has(edge, kExternal);
  if (!open)
    return S_OK;

  std::vector<VyrQelTopFace*> faces;
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
    if (Has(face, kActive))
      faces.push_back(face);
  if (faces.empty())
    return VYR_FAIL("the topology has no active face");

  int* groupOf = nullptr;
  int groupCount = 0;
  if (FAILED(VyrQelTopManagerServices::GetConnexFaces(manager, 1, 1, static_cast<int>(faces.size()), faces.data(),
                                                      groupOf, groupCount)))
    return S_OK;
  const std::unique_ptr<int[]> groups(groupOf);

  VyrQelTopSkin result(algorithms, 1);
  for (int group = 0; group < groupCount; ++group)
  {
    VyrQelTopSkin set(algorithms, 1);
    for (std::size_t index = 0; index < faces.size(); ++index)
      if (groups[index] == group)
        set.AddFace(faces[index]);
    const VyrQelTopWire* outer = set.GetExternalContour();
    if (!outer)
      continue;
    for (VyrQelTopWire* wire : BoundaryWires(set))
    {
      if (!wire || wire == outer || VyrQelTopInternalCracks::IsInternalCrack(wire))
        continue;
      bool valid = false;
      if (FAILED(VyrQelTopFeatureFlangeHole::CheckFlangeHoleValidity(algorithms, set, *wire, limit, topologySize,
                                                                     valid, result)) ||
          !valid)
        continue;
      VyrQelTopFeature* created = _Manager->CreateFeature(VyrQelTopFeatureTypeFlangeHole);
      if (!created)
        break;
      created->SetBaseSkin(&result);
    }
  }
  return S_OK;
}

HRESULT VyrQelTopFeatureFlangeHole::CheckFlangeHoleValidity(VyrQelTopManagerAlgorithms* algorithms,
                                                            VyrQelTopSkin& faces, VyrQelTopWire& hole,
                                                            double maxDiameter, double topologySize, bool& valid,
                                                            VyrQelTopSkin& result)
{
  valid = false;
  result.Reset();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return E_INVALIDARG;
  if (!manager->GetMeshPart() || !manager->GetTessSupport())
    return VYR_FAIL("the topology has no mesh part or no support");
  if (!(topologySize > 0.0))
    return S_OK;  // no sampling step: no flange hole
  const int edgeCount = hole.GetNbEdge();
  if (edgeCount == 0)
    return VYR_FAIL("the hole wire has no edge");
  VyrQelTopEdge* previous = hole.GetEdge(edgeCount - 1, nullptr);
  if (!previous)
    return VYR_FAIL("the hole wire has lost its last edge");

  // The rim: every hole edge must lie on a judged face, not all of them plane, and the rim must
  // run round without a sharp corner.
  double minAngle = 3.0 * std::numbers::pi;
  VyrQelTopVertex* minVertex = nullptr;
  int found = 0;
  int plane = 0;
  VyrQelListOfTopologicalObject rimFaces;
  for (int index = 0; index < edgeCount; ++index)
  {
    int orientation = 0;
    VyrQelTopEdge* edge = hole.GetEdge(index, &orientation);
    VyrQelTopVertex* vertex = edge ? EnteringVertex(edge, orientation) : nullptr;
    if (!vertex)
      continue;
    const double angle = AngleAt(vertex, previous, edge);
    VyrQelTopEdgeUse* use = faces.GetEdgeUse(edge, 1, 1);
    VyrQelTopFace* face = FaceAtHalf(use);
    if (!face)
      continue;
    if (std::cos(angle) > kStraightCosine && angle < minAngle)
    {
      minAngle = angle;
      minVertex = vertex;
    }
    bool judged = false;
    bool flat = false;
    JudgeRimFace(face, judged, flat);
    if (!judged)
      continue;
    rimFaces.Append(face);
    ++found;
    if (flat)
      ++plane;
    previous = edge;
  }
  if (found != edgeCount || found == plane)
    return S_OK;

  // The hole's mean plane, and the walls standing across it.
  const CurveHolder curve(hole.BuildCurve(1));
  if (!curve.curve)
    return S_OK;
  const double length = CurveLength(curve.curve);
  const int count = SampleCount(length, topologySize, kMinRimSamples);
  VyrMathPlane meanPlane;
  double deviation = 0.0;
  if (!MeanPlane(curve.curve, count, meanPlane, deviation))
    return S_OK;
  VyrMathVector axis = meanPlane.GetNormal();
  if (FAILED(VyrQelMath::Normalize(axis)))
    return S_OK;

  int tested = 0;
  int across = 0;
  int segment = 0;
  for (int k = 0; k < count; ++k)
  {
    const double abscissa = k * length / count;
    VyrQelTopEdge* edge = nullptr;
    double onEdge = 0.0;
    if (FAILED(hole.GetAbscissa(abscissa, edge, onEdge)) || !edge)
      continue;
    VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
    VyrQelTopEdgeUse* use = uses.Next();
    if (!use)
      continue;
    double xyz[3];
    curve.curve->GetCoorOnTess(abscissa, segment, xyz);
    double normal[3];
    if (FAILED(NormalBeside(use, onEdge, xyz, kDisplaceRatio * topologySize, normal)))
      continue;
    ++tested;
    if (AbsDot(normal, axis) < kAcrossCosine)
      ++across;
  }
  const double ratio = tested > 0 ? static_cast<double>(across) / tested : 0.0;
  if (tested == 0 || ratio < kWallRatio)
    return S_OK;

  VyrTrace* print = VyrQelTraceServices::_Print;
  if (minVertex)
  {
    // The text is kept in Latin-1: the accented letter and the degree sign are one byte each.
    print->TraPrint("Flange hole suppression par crit\xe8re d'angle = %f\xb0 au vertex = %u for the Meshpart: %s \n",
                    Degrees(minAngle), minVertex->GetTag(), MeshPartName(manager));
    return S_OK;
  }
  print->TraPrint("Flange hole candidate before propagation for the Meshpart: %s (ratio = %f ), nbFound = %i, "
                  "nbPlane = %i, maxDeviation = %f\n",
                  MeshPartName(manager), ratio, found, plane, deviation);
  VYR_TRY(CheckAndPropagate(algorithms, hole, rimFaces, meanPlane, maxDiameter, topologySize, valid));
  if (valid)
  {
    result.AddFaces(rimFaces);
    print->TraPrint("Flange hole detected for the Meshpart: %s (ratio = %f ), nbFound = %i, nbPlane = %i, "
                    "maxDeviation = %f\n",
                    MeshPartName(manager), ratio, found, plane, deviation);
  }
  return S_OK;
}

namespace
{
// The closure test: keepGoing as soon as an edge with current vertices has no limit value; the
// largest corner cosine over the edges passed.
void Closure(VyrQelTopWire* const* wires, int count, const VyrQelMapPtrToInt& limits, bool& keepGoing,
             double& maxCosine)
{
  keepGoing = false;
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
      VyrQelTopVertex* vertex = edge ? EnteringVertex(edge, orientation) : nullptr;
      if (!vertex)
        continue;
      maxCosine = std::max(maxCosine, std::cos(AngleAt(vertex, previous, edge)));
      previous = edge;
      if (LimitOf(limits, edge) == 0)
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
    faces.RemoveAll();
    const VyrQelTopKeyReservation faceKey(_Manager, VyrQelTopologicalDimension::Face);
    VyrQelListOfTopologicalObject front(1);
    front.Append(start);
    bool ok = true;
    bool bounded = true;
    VyrTrace* print = VyrQelTraceServices::_Print;
    while (front.Size() > 0)
    {
      VyrQelArrayOfPtr fillets;
      for (VyrQelTopologicalObject* object : front)
      {
        auto* face = static_cast<VyrQelTopFace*>(object);
        face->SetCurrentKey();
        ExamineEdges(face, fillets);
      }
      collar.AddFaces(front);
      if (collar.GetNbFaces() >= _Manager->GetNumberOfFace())
      {
        print->TraPrint("VyrQelTopFeatureFlangeHole::CheckAndPropagate failed: Max number of faces reached = %i\n",
                        collar.GetNbFaces());
        return S_OK;
      }
      faces.Append(front);

      std::vector<VyrQelTopWire*> wires = BoundaryWires(collar);
      bool open = true;
      double maxCosine = -1.0;
      if (_Pass == 1 && !ApplyLoopFillet(fillets, open))
        return S_OK;
      if (_Pass == 2)
        LimitSharpEdges(wires);
      if (_Pass != 1 || !open)
      {
        bool keepGoing = false;
        CheckClosure(wires, keepGoing, maxCosine);
        open = keepGoing;
      }
      front.RemoveAll();

      if (!open)
      {
        if (_Pass != 1 && maxCosine > kClosedCosine)
        {
          print->TraPrint("VyrQelTopFeatureFlangeHole::CheckAndPropagate failed: Final boundary with discontinuity "
                          "angle = %f\n",
                          Degrees(std::acos(std::clamp(maxCosine, -1.0, 1.0))));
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
        if (_Pass == 2)
          return S_OK;
        NextFront(wires, front);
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
        if (!edge || _Examined.IsIn(edge))
          continue;
        _Examined.Insert(edge);
        if (Has(edge, kFree) && _Hole.IsIn(edge) >= 0)
        {
          SetLimit(_Limits, edge, 1);
          continue;
        }
        if (_Pass == 0)
        {
          int value = 0;
          VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
          while (VyrQelTopEdgeUse* use = uses.Next())
          {
            if (_Parallel(use))
            {
              value = 1;
              break;
            }
          }
          SetLimit(_Limits, edge, value);
        }
        else if (_Pass == 1 && _Fillets)
        {
          VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
          while (VyrQelTopEdgeUse* use = uses.Next())
            if (FaceAtHalf(use) == face)
              _Fillets->GetConnectedFillets(use, &fillets);
        }
      }
  }

  // Pass 1: the loop fillet met bounds the collar along its longer side. False when the pass fails.
  bool ApplyLoopFillet(const VyrQelArrayOfPtr& fillets, bool& open)
  {
    open = true;
    VyrQelTopFillet* loop = nullptr;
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
    const std::unique_ptr<VyrQelTopWire> first(sides[0]);
    const std::unique_ptr<VyrQelTopWire> second(sides[1]);
    if (!first || !second)
      return false;
    const VyrQelTopWire* longer = first->GetLength() > second->GetLength() ? first.get() : second.get();
    for (int index = 0; index < longer->GetNbEdge(); ++index)
      if (VyrQelTopEdge* edge = longer->GetEdge(index, nullptr))
        SetLimit(_Limits, edge, 1);
    open = false;  // the closure test decides
    return true;
  }

  // Pass 2: free edges and sharp edges of the boundary are its limits.
  void LimitSharpEdges(const std::vector<VyrQelTopWire*>& wires)
  {
    _Limits.Reset();
    const double sharp = kSharpDegrees * std::numbers::pi / 180.0;
    for (VyrQelTopWire* wire : wires)
      for (int index = 0; wire && index < wire->GetNbEdge(); ++index)
      {
        VyrQelTopEdge* edge = wire->GetEdge(index, nullptr);
        if (edge && ((edge->GetStatus() & kFreeOrDouble) == kFree || edge->GetAngleBetweenFaces() > sharp))
          SetLimit(_Limits, edge, 1);
      }
  }

  // Pass 0: no edge inside the collar may be a limit.
  bool NoLimitInside(VyrQelTopSkin& collar)
  {
    VyrQelListOfTopologicalObject internal;
    VyrQelListOfTopologicalObject boundary;
    collar.GetAllEdges(internal, boundary, 1);
    for (VyrQelTopologicalObject* object : internal)
    {
      auto* edge = static_cast<VyrQelTopEdge*>(object);
      if (edge && LimitOf(_Limits, edge) != 0)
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
        if (!edge || (_Pass == 1 && LimitOf(_Limits, edge) == 1))
          continue;
        VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
        while (VyrQelTopEdgeUse* use = uses.Next())
          if (VyrQelTopFace* face = FaceAtHalf(use); face && face->HasCurrentKey() <= 0)
            front.Append(face);
      }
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

  VyrQelListOfTopologicalObject rim(1);
  rim.Append(faces);
  const auto parallel = [&](VyrQelTopEdgeUse* use) {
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
    ComputeParameters(manager, collar, topologySize, minHeight, maxHeight, diameter);
    VyrTrace* print = VyrQelTraceServices::_Print;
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
    break;
  }
  return S_OK;
}

HRESULT VyrQelTopFeatureFlangeHole::CheckPropagation(VyrQelTopWire** wires, int count, VyrQelMapPtrToInt& limits,
                                                     bool& keepGoing, double& maxCosine)
{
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
  const CurveHolder wireCurve(hole.BuildCurve(1));
  if (!wireCurve.curve)
    return VYR_FAIL("the hole wire gives no curve");
  if (!(topologySize > 0.0))
    return S_OK;

  const double length = CurveLength(curve);
  const int wanted = SampleCount(length, topologySize, 0);
  const int steps = wanted < 10 ? 10 : wanted;
  const double step = length / steps;
  VyrMathVector axis = plane.GetNormal();
  VyrQelMath::Normalize(axis);
  int notParallel = 0;
  int segment = 0;
  for (int k = 0; k <= steps; ++k)
  {
    const double abscissa = std::min(k * step, length);
    double xyz[3];
    curve->GetCoorOnTess(abscissa, segment, xyz);
    double normal[3] = {0.0, 0.0, 0.0};
    if (FAILED(NormalBeside(use, abscissa, xyz, 0.0, normal)) || AbsDot(normal, axis) < kAcrossCosine)
      ++notParallel;
  }
  if (static_cast<double>(notParallel) / (steps + 1) < kNotParallelRatio)
    parallel = true;
  return S_OK;
}

HRESULT VyrQelTopFeatureFlangeHole::ComputeParameters(VyrQelTopManager* manager, VyrQelTopSkin& faces,
                                                      double topologySize, double& minHeight, double& maxHeight,
                                                      double& diameter)
{
  minHeight = DBL_MAX;
  maxHeight = -DBL_MAX;
  diameter = -1.0;
  if (!manager)
    return E_INVALIDARG;
  if (!manager->GetTessSupport())
    return VYR_FAIL("the topology has no support");
  const std::vector<VyrQelTopWire*> wires = BoundaryWires(faces);
  if (wires.size() != 2 || !wires[0] || !wires[1] || !(topologySize > 0.0))
    return S_OK;

  bool allFree[2] = {true, true};
  double lengths[2] = {0.0, 0.0};
  for (int side = 0; side < 2; ++side)
    for (int index = 0; index < wires[side]->GetNbEdge(); ++index)
      if (VyrQelTopEdge* edge = wires[side]->GetEdge(index, nullptr))
      {
        lengths[side] += edge->GetLengthOnTess();
        allFree[side] = allFree[side] && Has(edge, kFree);
      }
  // The lip is the free boundary; without one, the shorter boundary.
  int lip = 0;
  if (allFree[0] != allFree[1])
    lip = allFree[0] ? 0 : 1;
  else
    lip = lengths[0] > lengths[1] ? 1 : 0;
  const int base = 1 - lip;

  const CurveHolder lipCurve(wires[lip]->BuildCurve(1));
  const CurveHolder baseCurve(wires[base]->BuildCurve(1));
  if (!lipCurve.curve || !baseCurve.curve)
    return S_OK;
  VyrMathPlane lipPlane;
  double deviation = 0.0;
  const int lipCount = SampleCount(CurveLength(lipCurve.curve), topologySize, kMinLipSamples);
  if (!MeanPlane(lipCurve.curve, lipCount, lipPlane, deviation))
    return S_OK;
  double* compacted = nullptr;
  const int compactedCount = lipCurve.curve->GetCompactedCoordinates(compacted, nullptr);
  const std::unique_ptr<double[]> ownCompacted(compacted);
  if (compacted && compactedCount > 0)
    diameter = VyrQelMath::Diameter(compactedCount, compacted);

  const double baseLength = CurveLength(baseCurve.curve);
  const int wanted = SampleCount(baseLength, topologySize, 0);
  const double step = wanted < 10 ? baseLength / 10 : baseLength / wanted;
  const int samples = wanted < 10 ? 9 : wanted - 1;
  const VyrMathPoint& centre = lipPlane.GetOrigin();
  VyrMathVector normal = lipPlane.GetNormal();
  VyrQelMath::Normalize(normal);
  const double centreXyz[3] = {centre.GetX(), centre.GetY(), centre.GetZ()};
  const double normalXyz[3] = {normal.GetX(), normal.GetY(), normal.GetZ()};
  int segment = 0;
  for (int k = 0; k < samples; ++k)
  {
    double xyz[3];
    baseCurve.curve->GetCoorOnTess(k * step, segment, xyz);
    double projected[3];
    if (VyrQelMath::ProjectPointOnPlane(xyz, centreXyz, normalXyz, projected) != 0)
      continue;
    const double distance = std::hypot(xyz[0] - projected[0], xyz[1] - projected[1], xyz[2] - projected[2]);
    minHeight = std::min(minHeight, distance);
    maxHeight = std::max(maxHeight, distance);
  }
  return S_OK;
}
