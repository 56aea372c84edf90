// Conflicts between features: where features of the asked groups claim the same faces, the loser
// is deleted, by inclusion (the smaller goes) or, for identical features, by their pair of types.
#include "VyrQelMapPtrToInt.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSkin.h"

#include <cmath>
#include <new>
#include <vector>

namespace
{
constexpr double kMinimumAreaRatio = 1e-6;  // of the scale factor: a feature smaller takes no part
constexpr double kSameArea = 1e-6;          // relative difference of two areas taken as equal
// A deleted feature keeps its entry in _States, where its address serves only as a key; the state
// tells that it may no longer be dereferenced.
constexpr int kLive = 0;
constexpr int kDeleted = 1;

// The feature type that each request bit brings into the conflicts, in the order they enter.
struct Group
{
  VyrQelTopFeatureRequest request;
  VyrQelTopFeatureType type;
};
constexpr Group kGroups[] = {
    {VyrQelTopFeatureRequest::Bead, VyrQelTopFeatureTypeBead},
    {VyrQelTopFeatureRequest::HalfBead, VyrQelTopFeatureTypeHalfBead},
    {VyrQelTopFeatureRequest::InternalContour, VyrQelTopFeatureTypeInternalContour},
    {VyrQelTopFeatureRequest::FilletLoop, VyrQelTopFeatureTypeFilletLoop},
    {VyrQelTopFeatureRequest::Hole3D, VyrQelTopFeatureType3DHole},
    {VyrQelTopFeatureRequest::Logo, VyrQelTopFeatureTypeLogo},
    {VyrQelTopFeatureRequest::Dart, VyrQelTopFeatureTypeDart},
    {VyrQelTopFeatureRequest::RibFilletTriTangent, VyrQelTopFeatureTypeFilletTriTgt},
    {VyrQelTopFeatureRequest::RibFilletBiTangent, VyrQelTopFeatureTypeFilletBiTgt},
};

// Who loses between two identical features, by their types (the first one's type first).
enum class Loser
{
  First,
  Second,
};
// One row is the verdict for an ordered pair of types. With endFirst set, the first feature is
// compared no further on the current face; this holds in each row where the first one loses, since
// it no longer exists.
struct IdentityRule
{
  VyrQelTopFeatureType first;
  VyrQelTopFeatureType second;
  Loser loser;
  bool endFirst;
};
// Dart wins over bead, internal contour and fillet loop in either order, so those pairs have two
// rows with opposite losers. A pair without a row, such as half bead with bead, leaves both
// features in place. Between a 3D hole and a logo the logo goes, and the hole's turn on that face
// ends too.
constexpr IdentityRule kIdentity[] = {
    {VyrQelTopFeatureTypeBead, VyrQelTopFeatureTypeFilletLoop, Loser::Second, false},
    {VyrQelTopFeatureTypeBead, VyrQelTopFeatureTypeBead, Loser::Second, false},
    {VyrQelTopFeatureTypeHalfBead, VyrQelTopFeatureTypeHalfBead, Loser::Second, false},
    {VyrQelTopFeatureTypeFilletLoop, VyrQelTopFeatureTypeBead, Loser::First, true},
    {VyrQelTopFeatureTypeFilletLoop, VyrQelTopFeatureTypeInternalContour, Loser::Second, false},
    {VyrQelTopFeatureTypeInternalContour, VyrQelTopFeatureTypeFilletLoop, Loser::First, true},
    {VyrQelTopFeatureTypeBead, VyrQelTopFeatureTypeInternalContour, Loser::Second, false},
    {VyrQelTopFeatureTypeInternalContour, VyrQelTopFeatureTypeBead, Loser::First, true},
    {VyrQelTopFeatureTypeLogo, VyrQelTopFeatureType3DHole, Loser::First, true},
    {VyrQelTopFeatureType3DHole, VyrQelTopFeatureTypeLogo, Loser::Second, true},
    {VyrQelTopFeatureTypeDart, VyrQelTopFeatureTypeBead, Loser::Second, false},
    {VyrQelTopFeatureTypeDart, VyrQelTopFeatureTypeInternalContour, Loser::Second, false},
    {VyrQelTopFeatureTypeDart, VyrQelTopFeatureTypeFilletLoop, Loser::Second, false},
    {VyrQelTopFeatureTypeBead, VyrQelTopFeatureTypeDart, Loser::First, true},
    {VyrQelTopFeatureTypeInternalContour, VyrQelTopFeatureTypeDart, Loser::First, true},
    {VyrQelTopFeatureTypeFilletLoop, VyrQelTopFeatureTypeDart, Loser::First, true},
    {VyrQelTopFeatureTypeFilletBiTgt, VyrQelTopFeatureTypeBead, Loser::First, true},
    {VyrQelTopFeatureTypeInternalContour, VyrQelTopFeatureTypeFilletBiTgt, Loser::First, true},
    {VyrQelTopFeatureTypeFilletLoop, VyrQelTopFeatureTypeFilletBiTgt, Loser::First, true},
};

const IdentityRule* FindIdentityRule(VyrQelTopFeatureType first, VyrQelTopFeatureType second)
{
  for (const IdentityRule& rule : kIdentity)
    if (rule.first == first && rule.second == second)
      return &rule;
  return nullptr;
}

template <class Visit>
void ForEachSkinFace(const VyrQelTopSkin* skin, Visit visit)
{
  // A missing skin counts as one without faces. Null faces are passed on, so the visitor has to
  // test for them.
  if (skin)
    for (int index = 0; index < skin->GetNbFaces(); ++index)
      visit(skin->GetFace(index));
}

// What the walk through the second feature's faces found against the first one's mark.
struct Overlap
{
  // Sum over the faces walked, shared or not: without strict it is the whole area of the second
  // feature, not that of the common part.
  double area = 0.0;
  int faces = 0;
  int shared = 0;
  // Cleared only in strict mode; otherwise inclusion is judged from the counts.
  bool allShared = true;
};

// Reads the marks that CompareWithLater has just set on the first feature's faces, so it is
// meaningful only while that key is reserved. Base and summit skins are walked in the same way as
// for the marking, which keeps the two face counts comparable.
Overlap Measure(const VyrQelTopFeature* feature, int strict)
{
  Overlap overlap;
  for (const VyrQelTopSkin* skin : {feature->GetBaseSkin(), feature->GetSummitSkin()})
  {
    if (!skin)
      continue;
    for (int index = 0; index < skin->GetNbFaces(); ++index)
    {
      const VyrQelTopFace* face = skin->GetFace(index);
      if (!face)
        continue;
      const bool marked = face->HasCurrentKey() > 0;
      if (strict && !marked)
      {
        // Not all of the second feature lies in the first: no identity.
        overlap.allShared = false;
        // Leaves this skin only, with area and counts incomplete; that does no harm, because
        // allShared already rules the pair out.
        break;
      }
      const double area = face->GetArea();
      if (area > 0.0)
        overlap.area += area;
      ++overlap.faces;
      if (marked)
        ++overlap.shared;
    }
  }
  return overlap;
}

// The steps of one call, over the candidates and the lists of features of each face.
class ConflictSolver
{
public:
  ConflictSolver(VyrQelTopFeatureManager* features, VyrQelTopManager* manager, double minimumArea, int strict)
      : _Features(features), _Manager(manager), _MinimumArea(minimumArea), _Strict(strict)
  {
  }

  // Collects the candidates as live, lists for each face the features that claim it, then compares
  // the features within each list. Two features without a common face are therefore never
  // compared.
  HRESULT Solve(std::uint32_t groups)
  {
    VYR_TRY(_States.Initialize(0, 0));
    // A type whose bit is not asked takes no part: it can neither lose nor push another feature
    // out.
    for (const Group& group : kGroups)
      if (groups & static_cast<std::uint32_t>(group.request))
        for (VyrQelTopFeature* feature = _Features->GetFirstFeature(group.type); feature; feature = feature->GetNext())
          _States.Add(feature, kLive);
    try
    {
      ListFacesOfCandidates();
    }
    catch (const std::bad_alloc&)
    {
      // Half-built lists would hide conflicts: say so rather than report a clean pass.
      return E_OUTOFMEMORY;
    }
    // A face claimed by A, B and C gives the pairs A-B, A-C and B-C. A pair sharing several faces
    // is met again on each one, which is harmless, as deleted features are passed over.
    for (std::vector<VyrQelTopFeature*>& claims : _Claims)
      for (std::size_t first = 0; first + 1 < claims.size(); ++first)
        CompareWithLater(claims, first);
    return S_OK;
  }

private:
  void ListFacesOfCandidates()
  {
    for (const auto& entry : _States)
    {
      auto* feature = static_cast<VyrQelTopFeature*>(entry.key);
      const auto claim = [this, feature](VyrQelTopFace* face) {
        if (!face)
          return;
        // The number of lists so far is offered as the new face's index. For the third distinct
        // face that is 2, and the list appended next lands at position 2, so _FaceIndex and
        // _Claims stay in step.
        int index = 0;
        if (_FaceIndex.FindOrAdd(face, static_cast<int>(_Claims.size()), index))
          _Claims.emplace_back();
        int slot = 0;
        _FaceIndex.Lookup(face, slot);
        // A face in both skins of a feature enters the feature twice; CompareWithLater skips such
        // a pair.
        _Claims[static_cast<std::size_t>(slot)].push_back(feature);
      };
      ForEachSkinFace(feature->GetBaseSkin(), claim);
      ForEachSkinFace(feature->GetSummitSkin(), claim);
    }
  }

  bool IsLive(VyrQelTopFeature* feature) const
  {
    // Starting from kDeleted makes the answer no for a feature that is not in the table.
    int state = kDeleted;
    return feature && _States.Lookup(feature, state) >= 0 && state == kLive;
  }

  void Delete(VyrQelTopFeature* feature)
  {
    // The lists in _Claims still hold this pointer, and the state is what keeps later comparisons
    // from following it.
    _States.ModifyValue(feature, kDeleted);
    _Features->DeleteFeature(feature);
  }

  // Marks the faces of the feature at position first, then measures each later claimant against
  // the marks. Without strict it looks for inclusion and deletes the smaller feature; with strict
  // it looks for identity and follows the table.
  void CompareWithLater(const std::vector<VyrQelTopFeature*>& claims, std::size_t first)
  {
    VyrQelTopFeature* f1 = claims[first];
    if (!IsLive(f1))
      return;
    // Both the marking below and Measure work on this key, so the reservation has to last until
    // the end of the method.
    const VyrQelTopKeyReservation faceKey(_Manager, VyrQelTopologicalDimension::Face);
    double areaA = 0.0;
    int nA = 0;
    const auto mark = [&areaA, &nA](VyrQelTopFace* face) {
      if (!face)
        return;
      face->SetCurrentKey();
      ++nA;
      const double area = face->GetArea();
      if (area > 0.0)
        areaA += area;
    };
    ForEachSkinFace(f1->GetBaseSkin(), mark);
    ForEachSkinFace(f1->GetSummitSkin(), mark);
    // A feature without area cannot be compared: the ratio of areas would divide by zero.
    if (areaA < _MinimumArea || !(areaA > 0.0) || !f1->GetExternalContour())
      return;

    // Earlier positions had their own turn as first, so each pair of this list is taken once.
    for (std::size_t second = first + 1; second < claims.size(); ++second)
    {
      VyrQelTopFeature* f2 = claims[second];
      // IsLive comes before GetExternalContour because the pointer may belong to a feature already
      // deleted.
      if (!f2 || f2 == f1 || !IsLive(f2) || !f2->GetExternalContour())
        continue;
      const Overlap overlap = Measure(f2, _Strict);
      if (overlap.area < _MinimumArea)
        continue;
      const double ratio = overlap.area / areaA;
      if (!_Strict)
      {
        // All faces of the second lie in the first, or all of the first in the second. With 6
        // faces marked and a second feature of 4, all marked, shared equals faces. Equal areas are
        // not settled in this mode.
        const bool included = overlap.shared == overlap.faces || overlap.shared == nA;
        if (!included || !(std::fabs(ratio - 1.0) > kSameArea))
          continue;
        if (overlap.area > areaA)
        {
          // The first feature is gone and its marks stand for nothing any more, so the method ends
          // here.
          Delete(f1);
          return;
        }
        Delete(f2);
        continue;
      }
      // Identity needs the same faces, the same number and the same area. Four marked faces out of
      // four, with areas 10 and 10.000001, differ by 1e-7 and pass.
      if (!overlap.allShared || overlap.shared != overlap.faces || overlap.faces != nA ||
          !(std::fabs(ratio - 1.0) < kSameArea))
        continue;
      const IdentityRule* rule = FindIdentityRule(f1->GetFeatureType(), f2->GetFeatureType());
      if (!rule)
        continue;
      Delete(rule->loser == Loser::First ? f1 : f2);
      if (rule->endFirst)
        return;
    }
  }

  VyrQelTopFeatureManager* _Features;
  VyrQelTopManager* _Manager;
  double _MinimumArea;
  int _Strict;
  VyrQelMapPtrToInt _States;
  VyrQelMapPtrToInt _FaceIndex;
  // Indexed by the values of _FaceIndex; each list holds the features claiming one face.
  std::vector<std::vector<VyrQelTopFeature*>> _Claims;
};
}  // namespace

// A zero strict settles inclusions, any other value identical features; one call does only one of
// the two.
HRESULT VyrQelTopFeatureAlgorithms::SolveConflicts(std::uint32_t groups, int strict)
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  const VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!_Manager || !specs)
    return VYR_FAIL("no feature manager or no mesh specifications");
  // With a scale factor of 1000, features under 0.001 in area are left out of the comparison.
  ConflictSolver solver(_Manager, manager, kMinimumAreaRatio * specs->GetScaleFactor(), strict);
  return solver.Solve(groups);
}
