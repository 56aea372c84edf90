/*
 * Recognises chains of small-radius faces on a body and turns them into fillets. Faces whose
 * smallest radius is under a limit drawn from the mesh size and the fillet rules enter a face
 * table and are grouped into shapes; each shape is then extended through its special sides to
 * neighbouring shapes until the chain ends. The tables are the shared state: _FaceMap leads from a
 * face to its shape, _ShapeMap from a shape to its fillet, and the two radius tables feed the
 * fillets' geometrical data. Initialize empties and prepares them before Compute fills them, and
 * Remove frees what they own.
 */
#include "VyrQelTopFilletManager.h"

#include "VyrFace.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrMathSortedArray.h"
#include "VyrPvqTopTools.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTimer.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletPropagationManager.h"
#include "VyrQelTopFilletTools.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopShape.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrSurface.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

using namespace VyrQelTopFilletTools;

namespace
{
// With a mesh size of 10, a closed body accepts radii below 60 and an open one below 50; when the
// body's topology is not exact, the limits grow tenfold to 600 and 500.
constexpr double kClosedBodyRadiusFactor = 6.0;  // of the mesh size
constexpr double kOpenBodyRadiusFactor = 5.0;
constexpr double kInexactRadiusFactor = 10.0;
constexpr const char* kFilletRuleTypes[] = {"VyrQelStFilletRule", "VyrQelStFilletRule_Volatile"};
// The two corner angles are 162 and 135 degrees; the second serves only for the new attempt in
// ComputeShapeSides.
constexpr double kFirstCornerAngle = 0.9 * std::numbers::pi;
constexpr double kSecondCornerAngle = 0.75 * std::numbers::pi;
constexpr double kRadiusVariation = 0.2;
// Slack allowed when side lengths are compared: 0.8 for a mesh size of 10.
constexpr double kInclusionRatio = 0.08;  // of the mesh size

// A list of borrowed rules for the rule set's filter.
struct RuleList
{
  std::vector<VyrIQelRule*> rules;
  void Append(VyrIQelRule* rule) { rules.push_back(rule); }
};

// Whether a face of the pass still belongs to a shape: a face that a ring took out of an earlier
// shape keeps the pass key but belongs to none, and must join the ring's shape.
bool HeldByShape(const VyrQelMapPtrToPtr& faces, VyrQelTopFace* face)
{
  void* shape = nullptr;
  // Being in the table is not enough: an eligible face waits there with a null shape until
  // BuildShapes assigns one, so both the lookup and the value are tested.
  return faces.Lookup(face, shape) >= 0 && shape;
}

}  // namespace

VyrQelTopFilletManager::VyrQelTopFilletManager(VyrQelTopManagerAlgorithms* algorithms) : _Algorithms(algorithms) {}

// Remove asks _Algorithms for the propagation manager when a fillet table exists, so the
// algorithms object must outlive this manager.
VyrQelTopFilletManager::~VyrQelTopFilletManager() { Remove(); }

VyrQelTopManager* VyrQelTopFilletManager::GetTopManager() const
{
  return _Algorithms ? _Algorithms->GetTopManager() : nullptr;
}

bool VyrQelTopFilletManager::IsClosedBody() const { return VyrQelTopFilletTools::IsClosedBody(GetTopManager()); }

// ---- Life -----------------------------------------------------------------------------------------

HRESULT VyrQelTopFilletManager::Initialize()
{
  // A second recognition starts from nothing, so that no shape, fillet or reference is left over.
  Remove();
  // Zero marks the limit as not computed, so the call below works it out again from the current
  // mesh sizes and rules instead of returning the old value.
  _MaxRadius = 0.0;
  GetMaxRadius();
  HRESULT result = _FaceMap.Initialize(0, 0);
  // A failure does not stop the remaining tables from being initialised, and the first failure
  // among the maps is the one returned.
  for (VyrQelOrderedMap<void*, void*>* map : {&_ShapeMap, &_RibbonFaceMap, &_RibbonPointMap})
    if (const HRESULT initialised = map->Initialize(0, 0); FAILED(initialised) && SUCCEEDED(result))
      result = initialised;
  _Ribbons = std::make_unique<VyrQelHashPTab>(0, 0);
  _SmallRadii.Initialize(0, 0);
  _LargeRadii.Initialize(0, 0);
  return result;
}

void VyrQelTopFilletManager::Remove()
{
  // BuildShapes takes a reference on a face when it gives it a shape, so entries whose shape is
  // still null have nothing to release.
  for (int i = 0; i < _FaceMap.Size(); ++i)
  {
    void* face = nullptr;
    void* shape = nullptr;
    if (_FaceMap.GetElement(i, face, shape) && shape && face)
      static_cast<VyrQelTopFace*>(face)->Release();
  }
  _FaceMap.Reset();
  _RibbonFaceMap.Reset();
  // This table owns its shapes. The fillets stored as values are only borrowed here and are
  // deleted through _Fillets further down.
  for (int i = 0; i < _ShapeMap.Size(); ++i)
  {
    void* shape = nullptr;
    void* fillet = nullptr;
    if (_ShapeMap.GetElement(i, shape, fillet))
      delete static_cast<VyrQelTopShape*>(shape);
  }
  _ShapeMap.Reset();
  for (int i = 0; i < _RibbonPointMap.Size(); ++i)
  {
    void* ribbon = nullptr;
    void* points = nullptr;
    if (_RibbonPointMap.GetElement(i, ribbon, points))
      delete static_cast<VyrRawColldouble*>(points);
  }
  _RibbonPointMap.Reset();
  if (_Ribbons)
    for (const VyrQelTopSkin* ribbon : VyrTyped<const VyrQelTopSkin>(*_Ribbons))
      delete ribbon;
  _Ribbons.reset();
  // The propagation manager receives the fillet pointers, so it runs while they are still valid,
  // before the fillets are deleted.
  if (_Fillets)
    DeletePropagationsOf(*_Fillets);
  if (_Fillets)
    for (const VyrQelTopFillet* fillet : VyrTyped<const VyrQelTopFillet>(*_Fillets))
      delete fillet;
  _Fillets.reset();
  _FilletEntries = 0;
  _SmallRadii.Reset();
  _LargeRadii.Reset();
}

// ---- Eligibility ----------------------------------------------------------------------------------

double VyrQelTopFilletManager::GetMaxRadius()
{
  // The limit is worked out once and kept in _MaxRadius. Without a body or specifications the
  // result is -1 and nothing is cached; as IsFaceEligible compares an absolute radius with it, no
  // face is then eligible.
  VyrQelTopManager* manager = GetTopManager();
  VyrQelSupportDefinition* support = manager ? manager->GetSupportDefinition() : nullptr;
  VyrBody* body = support ? support->GetBody() : nullptr;
  if (!body)
    return -1.0;
  if (_MaxRadius != 0.0)
    return _MaxRadius;
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return -1.0;
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  specifications->GetMeshSizes(meshSize, minSize, maxSize);
  double radius = meshSize * (IsClosedBody() ? kClosedBodyRadiusFactor : kOpenBodyRadiusFactor);
  if (!VyrPvqTopTools::IsAWdnExactTopology(body))
    radius *= kInexactRadiusFactor;

  VyrIQelTopology* topology = manager->GetTopology();
  if (VyrQelRulesSet* rules = topology ? topology->GetRulesSet() : nullptr)
  {
    RuleList fillets;
    VyrQelRuleFilter filter;
    filter.Initialize();
    for (const char* type : kFilletRuleTypes)
    {
      filter.Type = type;
      rules->GetRules(fillets, filter);
    }
    for (VyrIQelRule* rule : fillets.rules)
    {
      VyrQelFeatureSelection* selection = nullptr;
      unsigned char flags[2] = {0, 0};
      double range[2] = {0.0, 0.0};
      if (!rule || FAILED(rule->GetSelection(selection)) || !selection ||
          FAILED(selection->GetParameterRange(0, flags, range)))
        continue;
      // An upper bound is preferred, a lower bound serves when no upper one is set, and -1 makes a
      // rule without bounds ineffective. Rules can only raise the limit: starting from 60, a rule
      // reaching 80 gives 80, while one ending at 40 changes nothing.
      const double bound = flags[1] ? range[1] : (flags[0] ? range[0] : -1.0);
      if (bound >= 0.0 && bound > radius)
        radius = bound;
    }
  }
  _MaxRadius = radius;
  return _MaxRadius;
}

HRESULT VyrQelTopFilletManager::IsFaceEligible(VyrQelTopFace* face, double& smallestRadius)
{
  // A null face or a failed radius computation leaves DBL_MAX in the output, so that it is not
  // mistaken for a small radius.
  smallestRadius = DBL_MAX;
  if (!face)
    return E_INVALIDARG;
  double r1 = 0.0;
  double r2 = 0.0;
  VYR_TRY(face->ComputeRadii(r1, r2, nullptr));
  // Both radii are stored before the test, so the tables also hold faces that turn out to be too
  // large for a fillet.
  _SmallRadii.Add(face, r1);
  _LargeRadii.Add(face, r2);
  smallestRadius = r1;
  // The sign of the radius does not count and the limit itself is excluded: with a limit of 60,
  // -59 passes and 60 fails.
  return std::abs(r1) < GetMaxRadius() ? S_OK : E_FAIL;
}

void VyrQelTopFilletManager::ComputeShapeSides(VyrQelTopShape* shape, int keepFirstPass) const
{
  if (!shape)
    return;
  // The first attempt uses the wider corner angle. If it yields five or more sides, the sides are
  // computed again with the smaller angle, unless keepFirstPass is non-zero.
  double criteria[3] = {kFirstCornerAngle, kRadiusVariation, 0.0};
  shape->Compute(1, criteria);
  if (keepFirstPass == 0 && shape->GetNbSides() >= 5)
  {
    double second[3] = {kSecondCornerAngle, kRadiusVariation, 0.0};
    shape->Compute(1, second);
  }
}

// ---- Shapes and fillets ---------------------------------------------------------------------------

VyrQelTopFillet* VyrQelTopFilletManager::FilletOfShape(const VyrQelTopShape* shape) const
{
  void* fillet = nullptr;
  _ShapeMap.Lookup(const_cast<VyrQelTopShape*>(shape), fillet);
  return static_cast<VyrQelTopFillet*>(fillet);
}

void VyrQelTopFilletManager::SetFilletOfShape(const VyrQelTopShape* shape, VyrQelTopFillet* fillet)
{
  _ShapeMap.ModifyValue(const_cast<VyrQelTopShape*>(shape), fillet);
}

void VyrQelTopFilletManager::AddFilletToTable(VyrQelTopFillet* fillet)
{
  // The count goes up only when FindOrAdd returns 1, and nothing is added before BuildFillets has
  // created the table.
  if (_Fillets && _Fillets->FindOrAdd(fillet) == 1)
    ++_FilletEntries;
}

void VyrQelTopFilletManager::DeleteFillet(VyrQelTopFillet* fillet)
{
  if (!fillet)
    return;
  // DeletePropagationsOf works on a table, so the single fillet is wrapped in a temporary one. The
  // propagations go first, then the entry in _Fillets, and the object last, so that Remove does
  // not meet a deleted fillet in that table.
  VyrQelHashPTab doomed(1, 1);
  doomed.FindOrAdd(fillet);
  DeletePropagationsOf(doomed);
  if (_Fillets)
    _Fillets->Remove(fillet);
  delete fillet;
}

void VyrQelTopFilletManager::DeletePropagationsOf(const VyrQelHashPTab& fillets) const
{
  VyrQelTopFilletPropagationManager* propagations = _Algorithms ? _Algorithms->GetFilletPropagationManager() : nullptr;
  if (propagations)
    propagations->DeleteFilletPropagationsOf(fillets);
}

void VyrQelTopFilletManager::ComputeFilletData(VyrQelTopFillet* fillet)
{
  if (fillet && SUCCEEDED(fillet->ComputeExtremities()))
    fillet->ComputeGeometricalData(_SmallRadii, _LargeRadii);
}

HRESULT VyrQelTopFilletManager::BuildShapes(int mode)
{
  VyrQelTopManager* manager = GetTopManager();
  // During this pass, the current key on a face means that the face was already dealt with,
  // whether it joined a shape or its shape failed. _FaceKey holds the key's value for the length
  // of the pass and goes back to 0 at the end.
  const VyrQelTopKeyReservation faceKey(manager, VyrQelTopologicalDimension::Face);
  _FaceKey = faceKey.Key();
  HRESULT result = S_OK;
  // The bound is read anew at each turn, because a group can bring in faces that were not in the
  // table, and these are added inside the loop.
  for (int i = 0; i < _FaceMap.Size(); ++i)
  {
    void* key = nullptr;
    void* held = nullptr;
    if (!_FaceMap.GetElement(i, key, held) || held)
      continue;
    auto* face = static_cast<VyrQelTopFace*>(key);
    if (face->HasCurrentKey())
      continue;
    VyrQelTopFace** group = nullptr;
    int count = 0;
    result = GroupFacesWithKey(face, mode, group, count, true);
    std::vector<VyrQelTopFace*> faces;
    // A group of one is accepted as it is. In a larger group, a face is left out only if it was
    // handled in this pass and still belongs to a shape, which keeps it from being claimed by a
    // second one.
    for (int k = 0; group && k < count; ++k)
      if (group[k] && (count == 1 || !group[k]->HasCurrentKey() || !HeldByShape(_FaceMap, group[k])))
        faces.push_back(group[k]);
    delete[] group;
    if (faces.empty())
      continue;
    auto shape = std::make_unique<VyrQelTopShape>(_Algorithms);
    result = shape->Initialize(faces.data(), static_cast<int>(faces.size()));
    if (FAILED(result))
    {
      // When a shape fails, its faces are marked as handled and leave the table, so none of them
      // starts another group. The shape itself is freed by its unique_ptr.
      for (VyrQelTopFace* member : faces)
      {
        member->SetCurrentKey();
        const int index = _FaceMap.Find(member);
        if (index >= 0)
          _FaceMap.Remove(member);
      }
      continue;
    }
    ComputeShapeSides(shape.get(), 0);
    result = ComputePropagationSides(shape.get());
    for (VyrQelTopFace* member : faces)
    {
      member->SetCurrentKey();
      if (_FaceMap.Find(member) >= 0)
        _FaceMap.ModifyValue(member, shape.get());
      else
        _FaceMap.Add(member, shape.get());
      member->AddRef();
    }
    // Ownership passes to _ShapeMap here. The null value tells BuildFillets that the shape has no
    // fillet yet.
    _ShapeMap.Add(shape.release(), nullptr);
  }
  _FaceKey = 0;
  return result;
}

HRESULT VyrQelTopFilletManager::BuildFillets()
{
  _Fillets = std::make_unique<VyrQelHashPTab>(_ShapeMap.Count(), 0);
  _FilletEntries = 0;
  HRESULT result = S_OK;
  for (int i = 0; i < _ShapeMap.Size(); ++i)
  {
    void* key = nullptr;
    void* fillet = nullptr;
    // Creating a fillet also claims the neighbouring shapes it spreads to, so later turns find
    // those with a fillet and pass over them. Three shapes linked in a row thus give one fillet.
    if (!_ShapeMap.GetElement(i, key, fillet) || fillet)
      continue;
    VyrQelTopFillet* created = nullptr;
    result = CreateFillet(static_cast<VyrQelTopShape*>(key), created);
  }
  return result;
}

HRESULT VyrQelTopFilletManager::Compute(int mode)
{
  VyrQelTopManager* manager = GetTopManager();
  if (!manager || !manager->GetFirstFace())
    return VYR_FILLET_FAIL("no topology manager or no face");
  VyrQelTraceServices::_Print->TraPrint("\nFillets computation:\n-------------------\n");
  const double started = VyrQelTimer(0);

  // Eligible faces, by increasing smallest radius.
  std::vector<VyrQelTopFace*> eligible;
  // Flat pairs of absolute radius and position in the eligible list. Radii 5, -2 and 3 give (5,0),
  // (2,1), (3,2); sorted they read (2,1), (3,2), (5,0), so the faces are entered in the order 1,
  // 2, 0.
  std::vector<double> records;
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
  {
    double radius = 0.0;
    if (SUCCEEDED(IsFaceEligible(face, radius)))
    {
      records.push_back(std::abs(radius));
      records.push_back(static_cast<double>(eligible.size()));
      eligible.push_back(face);
    }
  }

  HRESULT result = S_OK;
  if (!eligible.empty())
  {
    // The switch object is built once, on the first call that finds an eligible face. The ribbon
    // step runs before the table is filled, and the loop below leaves alone any face that already
    // has an entry.
    static const VyrSwitch noRibbons("VyrQelNotComputeClosedFilletRibbon");
    if (!noRibbons.IsOn())
      ComputeClosedFilletRibbon();
    VyrMathSortedArray::VyrMathDoubleSort(records.data(), static_cast<int>(eligible.size()), 2, 1, 0);
    for (std::size_t k = 0; k < eligible.size(); ++k)
    {
      VyrQelTopFace* face = eligible[static_cast<std::size_t>(records[2 * k + 1])];
      if (_FaceMap.Find(face) < 0)
        _FaceMap.Add(face, nullptr);
    }
    result = BuildShapes(mode);
    if (_ShapeMap.Count() > 0)
    {
      result = BuildFillets();
      TrianglesOptimization();
    }
  }
  Traces();
  VyrQelTraceServices::_Print->TraPrint("\nEnd Fillets computation CPU: %f (ms)\n\n", VyrQelTimer(0) - started);
  return result;
}

HRESULT VyrQelTopFilletManager::CreateFillet(VyrQelTopShape* shape, VyrQelTopFillet*& fillet)
{
  fillet = nullptr;
  if (!shape || !_Fillets || !GetTopManager())
    return VYR_FILLET_FAIL("no shape, fillet table or topology manager");
  // The unique_ptr frees the fillet if Initialize fails. After that the fillet table owns it and
  // the caller gets a borrowed pointer.
  auto created = std::make_unique<VyrQelTopFillet>(_Algorithms, GetNewTag());
  VYR_TRY(created->Initialize());
  fillet = created.release();
  AddFilletToTable(fillet);
  fillet->AddShape(shape, 0);
  // The shape is tied to its fillet before the expansion, because ExpandFillet stops at a shape
  // that has one. On a closed chain this ends the walk when it comes round to the start.
  SetFilletOfShape(shape, fillet);

  HRESULT expanded = S_OK;
  // Each special side starts its own walk. The index doubles as the atFront argument, so side 0
  // extends with 0 and side 1 with 1.
  const std::vector<VyrQelTopWire*> special = SpecialSides(shape);
  for (std::size_t k = 0; k < special.size(); ++k)
    expanded = ExpandFillet(fillet, shape, special[k], static_cast<short>(k));
  if (FAILED(expanded))
    return S_OK;
  VYR_TRY(fillet->ComputeExtremities());
  return fillet->ComputeGeometricalData(_SmallRadii, _LargeRadii);
}

HRESULT VyrQelTopFilletManager::ExpandFillet(VyrQelTopFillet*& fillet, VyrQelTopShape* shape, VyrQelTopWire* side,
                                             short atFront)
{
  VyrQelTopManager* manager = GetTopManager();
  if (!fillet || !shape || !side || !manager || !manager->GetMeshSpecs())
    return VYR_FILLET_FAIL("a fillet expansion lacks its fillet, shape, side or specifications");
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  manager->GetMeshSpecs()->GetMeshSizes(meshSize, minSize, maxSize);
  const double tolerance = kInclusionRatio * meshSize;

  VyrQelTopShape* current = shape;
  VyrQelTopWire* currentSide = side;
  // Each full turn claims one shape that had no fillet, which bounds the walk by the number of
  // shapes. When it stops, for lack of a free neighbour, a matching side or a further side, the
  // shapes added so far stay in the fillet.
  for (;;)
  {
    VyrQelTopShape* neighbour = nullptr;
    const bool ribbon = current->IsFlagged(ClosedRibbonShape) != 0;
    // Ribbon shapes use the search by shared length; other shapes use the stricter one, which
    // wants a single shape across the side.
    const HRESULT found = ribbon ? GetNeighborShape(current, currentSide, neighbour)
                                 : GetNeighbor(current, currentSide, neighbour);
    if (FAILED(found) || !neighbour)
      return found;
    if (FilletOfShape(neighbour))
      return S_OK;
    const std::vector<VyrQelTopWire*> sides = SpecialSides(neighbour);
    if (sides.empty())
      return S_OK;
    VyrQelTopWire* matched = nullptr;
    for (VyrQelTopWire* candidate : sides)
      if (SameEdges(candidate, currentSide))
      {
        matched = currentSide;
        break;
      }
    // Ribbon sides need not have the same edges: it is enough that one contains the other up to
    // the tolerance. With a mesh size of 10, a candidate 12 long matches when at least 11.2 of it
    // is shared.
    if (!matched && ribbon)
      for (VyrQelTopWire* candidate : sides)
      {
        double common = 0.0;
        if (candidate && ((currentSide->IsIncluded(candidate, &common) && common >= candidate->GetLength() - tolerance) ||
                          (candidate->IsIncluded(currentSide, &common) && common >= currentSide->GetLength() - tolerance)))
        {
          matched = candidate;
          break;
        }
      }
    if (!matched)
      return S_OK;
    fillet->AddShape(neighbour, atFront);
    SetFilletOfShape(neighbour, fillet);
    fillet->AddInternalSide(matched, atFront);
    VyrQelTopWire* next = nullptr;
    // The walk leaves the neighbour by a special side other than the one it came in by.
    GetNextSide(neighbour, matched, next);
    if (!next)
      return S_OK;
    current = neighbour;
    currentSide = next;
  }
}

HRESULT VyrQelTopFilletManager::GetNeighbor(VyrQelTopShape* shape, VyrQelTopWire* side,
                                            VyrQelTopShape*& neighbour) const
{
  neighbour = nullptr;
  VyrQelTopManager* manager = GetTopManager();
  if (!shape || !side || !manager || !manager->GetMeshSpecs())
    return VYR_FILLET_FAIL("no shape, side or specifications for the neighbour");
  const double limit = manager->GetMeshSpecs()->GetMaxEdgeTangencyAngle();
  // A single edge whose smallest tangency angle exceeds the limit closes the side as a passage:
  // the result is S_OK with a null neighbour. An edge whose angle cannot be computed does not
  // block.
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(side->GetEdges()))
  {
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    if (edge && SUCCEEDED(edge->GetTangencyAngle(minimum, maximum, mean)) && minimum > limit)
      return S_OK;
  }
  VyrQelListOfTopologicalObject faces;
  side->GetConnectedFaces(faces);
  faces.RemoveDuplicate();
  if (faces.Size() < 2)
    return S_OK;
  VyrQelTopShape* found = nullptr;
  bool seen = false;
  // The first shape found outside this one becomes the candidate. From then on each further
  // outside face must belong to the same shape, or no neighbour is returned.
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
  {
    if (!face || shape->IsIn(face) >= 0)
      continue;
    VyrQelTopShape* other = nullptr;
    GetShapeFromFace(face, other);
    if (!seen)
    {
      if (other)
      {
        found = other;
        seen = true;
      }
      continue;
    }
    if (other != found)
      return S_OK;
  }
  neighbour = found;
  return S_OK;
}

HRESULT VyrQelTopFilletManager::GetNeighborShape(VyrQelTopShape* shape, VyrQelTopWire* side,
                                                 VyrQelTopShape*& neighbour) const
{
  neighbour = nullptr;
  VyrQelTopManager* manager = GetTopManager();
  if (!shape || !side || !manager || !manager->GetMeshSpecs())
    return VYR_FILLET_FAIL("no shape, side or specifications for the neighbour");
  const double limit = manager->GetMeshSpecs()->GetMaxEdgeTangencyAngle();
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(side->GetEdges()))
  {
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    if (object && SUCCEEDED(object->GetTangencyAngle(minimum, maximum, mean)) && minimum > limit)
      return S_OK;
  }
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  manager->GetMeshSpecs()->GetMeshSizes(meshSize, minSize, maxSize);
  // For each shape met along the side, the lengths of the edges it touches are added up. A side
  // bordered by several shapes can therefore still have a neighbour, if one of them covers nearly
  // all of it.
  double total = 0.0;
  std::vector<std::pair<VyrQelTopShape*, double>> accounts;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(side->GetEdges()))
  {
    if (!edge)
      continue;
    const double length = edge->GetLength(0);
    total += length;
    // A wire made of this edge alone makes GetConnectedFaces answer for the edge instead of the
    // whole side.
    VyrQelTopWire single(edge, 1, 1);
    VyrQelListOfTopologicalObject faces;
    single.GetConnectedFaces(faces);
    faces.RemoveDuplicate();
    // Each shape around the edge shares its length once, however many of its faces meet there.
    std::vector<VyrQelTopShape*> around;
    for (VyrQelTopFace* faceObject : VyrTyped<VyrQelTopFace>(faces))
    {
      VyrQelTopShape* other = nullptr;
      GetShapeFromFace(faceObject, other);
      if (other && other != shape && std::find(around.begin(), around.end(), other) == around.end())
        around.push_back(other);
    }
    for (VyrQelTopShape* other : around)
    {
      auto account = std::find_if(accounts.begin(), accounts.end(), [other](const auto& a) { return a.first == other; });
      if (account == accounts.end())
        accounts.emplace_back(other, length);
      else
        account->second += length;
    }
  }
  const std::pair<VyrQelTopShape*, double>* best = nullptr;
  // On equal lengths the shape met first wins, since only a larger length replaces it.
  for (const auto& account : accounts)
    if (!best || account.second > best->second)
      best = &account;
  // The best shape must cover the side up to the slack. With a mesh size of 10 and a side 20 long,
  // the threshold is 19.2: a shape covering 19.5 is accepted and one covering 19 is not.
  if (best && !(total - kInclusionRatio * meshSize > best->second))
    neighbour = best->first;
  return S_OK;
}

HRESULT VyrQelTopFilletManager::GetNextSide(VyrQelTopShape* shape, VyrQelTopWire* side, VyrQelTopWire*& next) const
{
  next = nullptr;
  if (!shape || !side)
    return E_FAIL;
  // Edges are compared rather than pointers, because the side handed in may be another shape's
  // wire over the same edges. If several special sides differ from it, the last one is returned.
  for (VyrQelTopWire* special : SpecialSides(shape))
    if (special && !SameEdges(special, side))
      next = special;
  return S_OK;
}

// ---- Statistics -----------------------------------------------------------------------------------

void VyrQelTopFilletManager::Traces() const
{
  VyrQelTopManager* manager = GetTopManager();
  if (!manager || !_Fillets)
    return;
  int notLoop = 0;
  int free = 0;
  int withEnds = 0;
  int startSides = 0;
  int startVertices = 0;
  int endSides = 0;
  int endVertices = 0;
  for (const VyrQelTopFillet* fillet : VyrTyped<const VyrQelTopFillet>(*_Fillets))
  {
    if (!fillet)
      continue;
    VyrQelTopWire* start = fillet->GetStartSide();
    VyrQelTopWire* end = fillet->GetEndSide();
    startSides += start ? 1 : 0;
    endSides += end ? 1 : 0;
    startVertices += fillet->GetStartVertex() ? 1 : 0;
    endVertices += fillet->GetEndVertex() ? 1 : 0;
    withEnds += (start || fillet->GetStartVertex()) && (end || fillet->GetEndVertex()) ? 1 : 0;
    // A fillet is not a loop when it has at least one end side, its two end sides do not share the
    // same edges, and it does not start and end at the same vertex. It counts as free as soon as
    // one current edge of either end side is free.
    if ((start || end) && !(start && end && SameEdges(start, end)) &&
        (!fillet->GetStartVertex() || fillet->GetStartVertex() != fillet->GetEndVertex()))
    {
      ++notLoop;
      bool onFree = false;
      for (VyrQelTopWire* side : {start, end})
      {
        VyrQelListOfTopologicalObject current;
        if (side)
          side->GetCurrentEdges(0, &current);
        for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(current))
          onFree = onFree || (edge && edge->IsFree());
      }
      free += onFree ? 1 : 0;
    }
  }
  if (VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats; stats && stats->IsActive())
  {
    stats->AddColumnAttrValue("FILLET", 1, "NbFillets", _Fillets->Size(), "SUM", "", 1, false);
    stats->AddColumnAttrValue("FILLET", 2, "NbFilletsNotLoop", notLoop, "SUM", "", 1, false);
    stats->AddColumnAttrValue("FILLET", 3, "NbFreeFillets", free, "SUM", "", 1, false);
  }
  VyrTrace& reference = *VyrQelTraceServices::_MshRef;
  reference.TraPrint("\nFillets information:\n");
  reference.TraPrint("Number of potential fillet faces : %d\n", _FaceMap.Count());
  reference.TraPrint("Total number of shapes           : %d\n", _ShapeMap.Count());
  reference.TraPrint("Number of fillets                : %d\n\n", _Fillets->Size());

  VyrTrace& print = *VyrQelTraceServices::_Print;
  int bySides[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < _ShapeMap.Size(); ++i)
  {
    void* shape = nullptr;
    void* fillet = nullptr;
    // Shapes with more than five sides are counted with those of five. A shape without sides falls
    // into slot 0, which is not printed.
    if (_ShapeMap.GetElement(i, shape, fillet))
      ++bySides[std::clamp(static_cast<VyrQelTopShape*>(shape)->GetNbSides(), 0, 5)];
  }
  print.TraPrint("Number of faces: %d, eligible faces: %d\n", manager->GetNumberOfFace(), _FaceMap.Count());
  print.TraPrint("Shapes with 1, 2, 3, 4, 5 or more sides: %d %d %d %d %d\n", bySides[1], bySides[2], bySides[3],
                 bySides[4], bySides[5]);
  print.TraPrint("Fillets: %d, with start and end: %d (start sides %d, start vertices %d, end sides %d, end "
                 "vertices %d)\n",
                 _Fillets->Size(), withEnds, startSides, startVertices, endSides, endVertices);
}
