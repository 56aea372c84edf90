/*
 * Creates removal features for the fillets that the active suppress-fillet rules select, leaving
 * out those that share faces with features handled by other rules. ComputeFilletsToRemove marks
 * the faces of those features under a reserved face key, then has FilletRemoval judge each fillet
 * shape by shape. A shape is put to the rules as a width and a radius, through one geometric
 * feature reused for all shapes, and the accepted faces become the base skin of a new feature. The
 * marking must be complete before the first fillet is judged, and the key must stay reserved until
 * the last.
 */
#include "VyrQelTopFeatureFilletToRemove.h"

#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrMallocPtr.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

VYR_QEL_TOP_FEATURE_CLASS(VyrQelTopFeatureFilletToRemove, VyrQelTopFeatureTypeFilletToRemove);

namespace
{
constexpr const char* kSuppressFilletRule = "VyrQelTopSuppressFilletRule";
constexpr std::uint32_t kFilletToRemoveBit = 0x10000;
constexpr double kNearlyRatio = 0.9;       // the second, looser test of a shape
constexpr double kMostRatio = 0.8;         // of the mean length: a fillet mostly removed
constexpr double kSignificantRatio = 0.2;  // of the mean length: enough to remove

// The feature types whose in-scope features other rules already handle.
constexpr VyrQelTopFeatureType kHandledTypes[] = {
    VyrQelTopFeatureTypeBead,       VyrQelTopFeatureTypeHalfBead,     VyrQelTopFeatureType3DHole,
    VyrQelTopFeatureTypeLogo,       VyrQelTopFeatureTypeDart,         VyrQelTopFeatureTypeFlangeHole,
    VyrQelTopFeatureTypeFilletTriTgt, VyrQelTopFeatureTypeFilletBiTgt,
};

// The suppress-fillet rules of the rule set that are switched on.
void SuppressFilletRules(const VyrQelRulesSet* rules, VyrQelList<VyrIQelRule>& found)
{
  VyrQelRuleFilter filter;
  filter.Type = kSuppressFilletRule;
  filter.Active = 1;
  rules->GetRules(found, filter);
}

// Accepts a null skin and skips null faces, so callers can pass a base or summit skin without
// testing it.
template <class Visit>
void ForEachSkinFace(const VyrQelTopSkin* skin, Visit visit)
{
  if (skin)
    for (int index = 0; index < skin->GetNbFaces(); ++index)
      if (VyrQelTopFace* face = skin->GetFace(index))
        visit(face);
}

bool AllCurrentEdgesMarked(const VyrQelTopWire* side)
{
  VyrQelListOfTopologicalObject current;
  side->GetCurrentEdges(0, &current);
  // An empty side has to count as unmarked; the loop below would otherwise accept it without
  // having tested an edge.
  if (current.Size() == 0)
    return false;
  for (VyrQelTopologicalObject* edge : current)
    if (!edge || edge->HasCurrentKey() <= 0)
      return false;
  return true;
}

// The largest distance between the polylines of two sides; the largest double without them.
double Width(const VyrQelTopWire* first, const VyrQelTopWire* second)
{
  VyrQelTessCurve* a = first->BuildCurve(1);
  VyrQelTessCurve* b = second->BuildCurve(1);
  // Both curves are released on every way out, also when only one of them could be built.
  const VyrScopeExit release([a, b] {
    if (a)
      a->Release();
    if (b)
      b->Release();
  });
  if (!a || !b)
    return DBL_MAX;
  double point[3];
  double abscissa = 0.0;
  double distance = 0.0;
  if (FAILED(a->MostDistantPointOnCurve(b, point, abscissa, distance)))
    return DBL_MAX;
  return distance;
}

// Whether the selection of one of the rules takes the geometric feature.
bool AnyRuleTakes(const VyrQelList<VyrIQelRule>& rules, const VyrQelGeometricFeature* feature)
{
  for (VyrIQelRule* rule : rules)
  {
    VyrQelFeatureSelection* selection = nullptr;
    if (rule && SUCCEEDED(rule->GetSelection(selection)) && selection && feature->IsInScope(selection))
      return true;
  }
  return false;
}

// One fillet's shapes against the rules: which go, and whether the fillet gives a feature.
class FilletRemoval
{
public:
  FilletRemoval(VyrQelTopManagerAlgorithms* algorithms, const VyrQelList<VyrIQelRule>& rules,
                VyrQelGeometricFeature* measure)
      : _Algorithms(algorithms), _Rules(rules), _Measure(measure)
  {
  }

  // The faces to remove of the fillet; empty when it gives nothing.
  HRESULT Judge(const VyrQelTopFillet* fillet, VyrQelListOfTopologicalObject& faces)
  {
    faces.RemoveAll();
    VyrQelTopShape** shapes = nullptr;
    int count = 0;
    fillet->GetShapes(shapes, count);
    // The array is taken over here, but the shapes in it are not; the two main side wires below
    // are owned as objects and deleted on return.
    const VyrMallocPtr<VyrQelTopShape*[]> ownedShapes(shapes);
    VyrQelTopWire* sides[2] = {nullptr, nullptr};
    int orientations[2] = {1, 1};
    fillet->GetMainSides(sides, orientations);
    const std::unique_ptr<VyrQelTopWire> side1(sides[0]);
    const std::unique_ptr<VyrQelTopWire> side2(sides[1]);
    if (!shapes || count == 0 || !side1 || !side2)
      return S_OK;
    const double meanLength = 0.5 * (side1->GetLength() + side2->GetLength());

    std::vector<char> kept(static_cast<std::size_t>(count), 0);
    std::vector<char> nearlyKept(static_cast<std::size_t>(count), 0);
    double length = 0.0;
    {
      // The edges of both main sides get the current key so that JudgeShape can tell which sides
      // of a shape run along the fillet. The block holds the key until the last shape is judged;
      // the steps after it need no edge marks.
      const VyrQelTopKeyReservation edgeKey(_Algorithms->GetTopManager(), VyrQelTopologicalDimension::Edge);
      for (const VyrQelTopWire* side : {side1.get(), side2.get()})
      {
        VyrQelListOfTopologicalObject current;
        side->GetCurrentEdges(0, &current);
        for (VyrQelTopologicalObject* edge : current)
          if (edge)
            edge->SetCurrentKey();
      }
      for (int index = 0; index < count; ++index)
      {
        VyrQelTopShape* shape = shapes[index];
        // Shapes with other side counts are passed over before the handled test, so they add no
        // faces and do not stop the fillet either.
        if (!shape || (shape->GetNbSides() != 3 && shape->GetNbSides() != 4))
          continue;
        bool handled = false;
        // This reads the face key that ComputeFilletsToRemove has reserved, not the edge key
        // above.
        ForEachSkinFace(shape, [&handled](VyrQelTopFace* face) { handled = handled || face->HasCurrentKey() > 0; });
        // A face that another rule's feature holds: the fillet is not ours to remove.
        if (handled)
        {
          // One such face drops the whole fillet, so the faces already taken from earlier shapes
          // have to go as well.
          faces.RemoveAll();
          return S_OK;
        }
        JudgeShape(shape, kept[static_cast<std::size_t>(index)], nearlyKept[static_cast<std::size_t>(index)],
                   faces, length);
      }
    }

    for (int index = 0; index < count; ++index)
    {
      const std::size_t at = static_cast<std::size_t>(index);
      if (!shapes[index] || kept[at] || shapes[index]->GetNbSides() != 3)
        continue;
      // A three-sided shape that was not kept goes along with a kept neighbour. The flags are not
      // updated here, so such shapes do not pull each other in: after one kept shape, only the
      // first of two triangles is added. Their lengths are not counted.
      const bool previous = index > 0 && kept[at - 1];
      const bool next = index + 1 < count && kept[at + 1];
      if (previous || next)
        ForEachSkinFace(shapes[index], [&faces](VyrQelTopFace* face) { faces.Append(face); });
    }
    // Main sides of 40 and 60 give a mean of 50, so a kept length above 40 lets one nearly kept
    // shape in. The break limits this to the first in order.
    if (length > kMostRatio * meanLength)
      for (int index = 0; index < count; ++index)
      {
        const std::size_t at = static_cast<std::size_t>(index);
        if (!kept[at] && nearlyKept[at])
        {
          ForEachSkinFace(shapes[index], [&faces](VyrQelTopFace* face) { faces.Append(face); });
          break;
        }
      }
    // A nearly kept triangle beside a kept shape may have been added by both loops above.
    faces.RemoveDuplicate();
    // With a mean of 50 the kept length must exceed 10. The strict comparison also empties the
    // list when both lengths are zero.
    if (!(length > kSignificantRatio * meanLength))
      faces.RemoveAll();
    return S_OK;
  }

private:
  void JudgeShape(VyrQelTopShape* shape, char& kept, char& nearlyKept, VyrQelListOfTopologicalObject& faces,
                  double& length)
  {
    VyrQelTopWire** sides = nullptr;
    int count = 0;
    shape->GetSides(sides, count, 0);
    // Frees the array of pointers only, not the wires.
    const std::unique_ptr<VyrQelTopWire*[]> ownSides(sides);
    std::vector<VyrQelTopWire*> along;
    for (int index = 0; index < count; ++index)
      if (sides[index] && AllCurrentEdgesMarked(sides[index]))
        along.push_back(sides[index]);
    // The width is measured between the two sides that lie along the fillet, so with any other
    // number of them both flags stay 0 and the shape adds no length.
    if (along.size() != 2)
      return;

    // A failed measurement comes back as the largest double, so the rules are shown an extremely
    // wide shape and not one of zero width.
    const double width = Width(along[0], along[1]);
    double largest = 0.0;
    double mean = 0.0;
    ForEachSkinFace(shape, [&largest, &mean](VyrQelTopFace* face) {
      double minimum = 0.0;
      double maximum = 0.0;
      double average = 0.0;
      // A face whose radii cannot be computed is passed over, and the sign of a radius does not
      // count. Note that mean ends up as the largest of the face averages, not as their average.
      if (SUCCEEDED(face->ComputeRadii(minimum, maximum, &average)))
      {
        largest = std::max(largest, std::fabs(maximum));
        mean = std::max(mean, std::fabs(average));
      }
    });

    const double pairs[4] = {0.0, width, 0.0, largest};
    _Measure->SetGeometricParameters(2, pairs);
    if (AnyRuleTakes(_Rules, _Measure))
    {
      kept = 1;
      ForEachSkinFace(shape, [&faces](VyrQelTopFace* face) { faces.Append(face); });
      length += 0.5 * (along[0]->GetLength() + along[1]->GetLength());
      return;
    }
    // The looser test scales the width and swaps the largest radius for the average one: width 5,
    // largest 3 and average 2.8 are tried first as 5 and 3, then as 4.5 and 2.52. It only sets a
    // flag, because Judge can decide on its use only once the kept length of the whole fillet is
    // known.
    const double nearly[4] = {0.0, kNearlyRatio * width, 0.0, kNearlyRatio * mean};
    _Measure->SetGeometricParameters(2, nearly);
    nearlyKept = AnyRuleTakes(_Rules, _Measure) ? 1 : 0;
  }

  // None of these is owned: the rules and the measure must outlive this object. The parameters of
  // the measure are overwritten before each test, so they carry nothing from one shape to the
  // next.
  VyrQelTopManagerAlgorithms* _Algorithms;
  const VyrQelList<VyrIQelRule>& _Rules;
  VyrQelGeometricFeature* _Measure;
};
}  // namespace

VyrQelTopFeatureFilletToRemove::VyrQelTopFeatureFilletToRemove(VyrQelTopFeatureManager* manager,
                                                               VyrQelTopFeature* head, std::uint32_t key)
    : VyrQelTopFeature(manager, head, key)
{
}

VyrQelTopFeatureFilletToRemove::~VyrQelTopFeatureFilletToRemove() { Remove(); }

void VyrQelTopFeatureFilletToRemove::Dump() const
{
  VyrQelTraceServices::_Print->TraPrint(" \n******* Dump Fillet to remove = %u  ***********\n", GetTag());
  VyrQelTopFeature::Dump();
  if (GetFeatureManager())
    VyrQelTraceServices::_Print->TraPrint(" ****** Fin Dump Fillet to remove  ********\n");
}

HRESULT VyrQelTopFeatureFilletToRemove::GetRules(VyrQelList<VyrIQelRule>& rules)
{
  rules.RemoveAll();
  VyrQelTopFeatureManager* features = GetFeatureManager();
  if (!features)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = features->GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  VyrQelRulesSet* set = topology ? topology->GetRulesSet() : nullptr;
  // A missing rules set is a failure here, while ComputeFilletsToRemove takes it as nothing to do.
  if (!set)
    return VYR_FAIL("the topology has no rules set");
  SuppressFilletRules(set, rules);
  return S_OK;
}

// Any rule in the list is enough; the geometry was already tested against the rules when the
// feature was created.
int VyrQelTopFeatureFilletToRemove::IsInScope(VyrQelList<VyrIQelRule> rules) { return rules.Size() > 0 ? 1 : 0; }

HRESULT VyrQelTopFeatureAlgorithms::ComputeFilletsToRemove()
{
  if (!_Manager)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopFilletManager* fillets = algorithms ? algorithms->GetFilletManager() : nullptr;
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  if (!fillets || !topology)
    return VYR_FAIL("no fillet manager or no topology");
  VyrQelRulesSet* set = topology->GetRulesSet();
  if (!set)
    return S_OK;
  VyrQelList<VyrIQelRule> rules;
  SuppressFilletRules(set, rules);
  if (rules.Size() == 0)
    return S_OK;

  auto* measure = new VyrQelGeometricFeature();
  // Set up right after the creation so that the early returns below release the object too.
  const VyrScopeExit release([measure] { measure->Release(); });
  measure->SetShape(VyrQelShapeFilletToRemove);
  int filletCount = 0;
  const VyrQelHashPTab* table = fillets->GetAllFillets(filletCount);
  if (!table || table->Size() == 0)
    return S_OK;

  // Declared at function level because Judge reads these marks; in a narrower scope the
  // reservation would end before the fillets are looked at.
  const VyrQelTopKeyReservation faceKey(manager, VyrQelTopologicalDimension::Face);
  for (VyrQelTopFeatureType type : kHandledTypes)
  {
    VyrQelTopFeature* first = _Manager->GetFirstFeature(type);
    if (!first)
      continue;
    VyrQelList<VyrIQelRule> typeRules;
    // The rules are asked of the first feature only and then used for every feature of its type.
    first->GetRules(typeRules);
    for (VyrQelTopFeature* feature = first; feature; feature = feature->GetNext())
    {
      if (!feature->IsInScope(typeRules))
        continue;
      const auto mark = [](VyrQelTopFace* face) { face->SetCurrentKey(); };
      ForEachSkinFace(feature->GetBaseSkin(), mark);
      ForEachSkinFace(feature->GetSummitSkin(), mark);
    }
  }

  FilletRemoval removal(algorithms, rules, measure);
  for (int index = 0; index < table->Size(); ++index)
  {
    auto* fillet = static_cast<VyrQelTopFillet*>(table->Get(index));
    if (!fillet)
      continue;
    VyrQelListOfTopologicalObject faces(1);
    VYR_TRY(removal.Judge(fillet, faces));
    if (faces.Size() == 0)
      continue;
    VyrQelTopFeature* created = _Manager->CreateFeature(VyrQelTopFeatureTypeFilletToRemove);
    if (!created)
      continue;
    created->GetBaseSkin()->AddFaces(faces);
    created->AddType(kFilletToRemoveBit);
  }
  return S_OK;
}
