// The flange-hole recognition rule.

#include "VyrEQelTopRuleRecognizeFlangeHole.h"

#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTimer.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureFlangeHole.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrSwitch.h"

#include <algorithm>
#include <vector>

// Finds flange holes and adds geometric features to the rules set for those that pass its checks.
// Execute looks up the mesh rules of one type and recognizes nothing if there are none.
// RecognizeFlangeHoles walks the feature list, measures the holes and tests them against the
// rules' selections or, when the list is empty, takes the holes kept in the stream. Both paths
// pass a tag list, faces first and boundary edges last, to CreateFlangeHoleGeometricFeature. It
// returns a feature that the caller must release, or null for a refused hole.
VYR_DEFINE_EXTENSION(VyrEQelTopRuleRecognizeFlangeHole, VyrIQelRule, "VyrQelTopRuleRecognizeFlangeHole");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTopRuleRecognizeFlangeHole);

namespace
{
constexpr const char* kClassName = "VyrEQelTopRuleRecognizeFlangeHole";
constexpr const char* kMeshRuleType = "VyrQelStMeshFlangeHoleRule";
constexpr int kCurrentLevel = 2;

// The flange hole's measure as a rule sees it; null when it cannot be made.
VyrQelGeometricFeature* Measure(VyrQelTopManager* manager, VyrQelTopSkin& skin, double size,
                                VyrQelGeometricFeatureShape shape, double pairs[4])
{
  // The caller must release the returned feature. The numbers also come back through pairs, which
  // stay usable after that release.
  double minHeight = 0.0;
  double maxHeight = 0.0;
  double diameter = 0.0;
  if (FAILED(VyrQelTopFeatureFlangeHole::ComputeParameters(manager, skin, size, minHeight, maxHeight, diameter)))
    return nullptr;
  // A parameter is a minimum and a maximum, here the same value for an exact measure: diameter 8
  // and maximum height 3 give 8, 8, 3, 3.
  pairs[0] = pairs[1] = diameter;
  pairs[2] = pairs[3] = maxHeight;
  auto* feature = new VyrQelGeometricFeature();
  feature->SetShape(shape);
  if (FAILED(feature->SetGeometricParameters(2, pairs)))
  {
    feature->Release();
    return nullptr;
  }
  return feature;
}

// Whether the contour has an edge use whose current start vertex is constrained.
bool HasConstrainedVertex(const VyrQelTopDomainContour* contour)
{
  // Testing the start vertices is enough on a closed contour, where the end of one use is the
  // start of the next.
  for (int index = 0; index < contour->GetNumberOfComponents(); ++index)
    if (VyrQelTopEdgeUse* use = contour->GetComponentAt(index))
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      use->GetCurrentVertices(start, end);
      if (start && start->IsConstraint() > 0)
        return true;
    }
  return false;
}
}  // namespace

VyrEQelTopRuleRecognizeFlangeHole::VyrEQelTopRuleRecognizeFlangeHole()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelTopRuleRecognizeFlangeHole::~VyrEQelTopRuleRecognizeFlangeHole()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelTopRuleRecognizeFlangeHole::Execute(VyrBaseUnknown* argument, VyrQelRuleProcessPhase phase)
{
  if (!argument)
    return E_UNEXPECTED;
  if (!VyrQelTopRuleFrame::ActsOn(phase, {2, 3}))
    return S_FALSE;
  VyrIQelTopology* topology = nullptr;
  VYR_TRY(VyrQelTopRuleFrame::QueryTopology(argument, topology));
  const VyrQelTopRuleComponents c = VyrQelTopRuleFrame::Components(topology);
  topology->Release();
  if (!c.rules || !c.algorithms || !c.algorithms->GetFeatureManager())
    return VYR_FAIL("the topology lacks its rules set, algorithms or feature manager");

  VyrQelTopRuleFrame::Print("\nFlange holes recognition rule:\n------------------------------\n");
  const double start = VyrQelTimer(0);
  VyrQelList<VyrIQelRule> meshRules;
  VyrQelRuleFilter filter;
  filter.Type = kMeshRuleType;
  c.rules->GetRules(meshRules, filter);
  HRESULT result = S_OK;
  int count = 0;
  // The holes in the feature list are kept only if some mesh rule selects them, so with no such
  // rule the search is skipped and the count stays 0.
  if (meshRules.Size() > 0)
  {
    result = RecognizeFlangeHoles(c.rules, meshRules, c.algorithms,
                                  c.algorithms->GetFeatureManager()->GetFirstFeature(VyrQelTopFeatureTypeFlangeHole),
                                  VyrQelShapeFlangeHole, count);
    VyrQelTopRuleFrame::MshRef("VyrEQelTopRuleRecognizeFlangeHole nbFlangeHoles = %d\n", count);
  }
  VyrQelTopRuleFrame::Print("Number of Flange holes = %d\n", count);
  VyrQelTopRuleFrame::Print("\nEnd flange hole recognition rule CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  // The traces above are written even when the recognition failed; the failure still reaches the
  // caller here.
  return result;
}

HRESULT VyrEQelTopRuleRecognizeFlangeHole::RecognizeFlangeHoles(VyrQelRulesSet* rules,
                                                               VyrQelList<VyrIQelRule>& meshRules,
                                                               VyrQelTopManagerAlgorithms* algorithms,
                                                               VyrQelTopFeature* first,
                                                               VyrQelGeometricFeatureShape shape, int& count)
{
  count = 0;
  if (!rules || !algorithms || shape != VyrQelShapeFlangeHole)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specs)
    return VYR_FAIL("the topology manager is missing or has no mesh specifications");
  const double size = specs->GetMaxSize();

  // Takes over the reference returned by CreateFlangeHoleGeometricFeature. Null is a refused hole
  // and is ignored; anything else is counted, handed to the rules set and released.
  const auto add = [&](VyrQelGeometricFeature* feature) {
    if (!feature)
      return;
    ++count;
    VyrQelTopRuleFrame::AddToRules(rules, feature);
    feature->Release();
  };

  if (!first)
  {
    // A replayed topology: its feature engine did not run, the stream keeps the flange holes.
    VyrQelList<VyrQelGeometricFeature> streamed;
    manager->GetStreamedGeometricFeatures(VyrQelShapeFlangeHole, streamed);
    for (VyrQelGeometricFeature* feature : streamed)
    {
      // The streamed feature's first supports serve as the tag list. This path does not test the
      // hole against the mesh rules' selections.
      VyrRawCollint supports;
      VyrRawCollint second;
      if (!feature || FAILED(feature->GetSupports(supports, second, nullptr, 0)) || supports.Size() == 0)
        continue;
      add(CreateFlangeHoleGeometricFeature(algorithms, rules, nullptr, shape, supports));
    }
    return S_OK;
  }

  for (VyrQelTopFeature* hole = first; hole; hole = hole->GetNext())
  {
    // A new skin for each hole keeps the faces of one hole out of the measure and the tags of the
    // next.
    VyrQelTopSkin skin(algorithms, 1);
    if (FAILED(hole->GetAllFaces(&skin)))
      continue;
    double pairs[4];
    // The scratch feature exists so that a rule's selection can be asked whether a hole of this
    // size is in its scope. One matching rule is enough.
    VyrQelGeometricFeature* scratch = Measure(manager, skin, size, shape, pairs);
    if (!scratch)
      continue;
    bool taken = false;
    for (VyrIQelRule* rule : meshRules)
    {
      VyrQelFeatureSelection* selection = nullptr;
      if (rule && SUCCEEDED(rule->GetSelection(selection)) && selection && scratch->IsInScope(selection))
      {
        taken = true;
        break;
      }
    }
    scratch->Release();
    if (!taken)
      continue;
    VyrRawCollint tags;
    // Faces go in before edges, because the callee finds the border between the two by walking
    // back from the end. Face indices start at 0 here, while the wire array and the tag lists
    // start at 1.
    for (int index = 0; index < skin.GetNbFaces(); ++index)
      tags.Append(static_cast<int>(skin.GetFace(index)->GetTag()));
    const VyrQelArrayOfPtr* wires = skin.GetBoundaryWires();
    for (int index = 1; wires && index <= wires->Size(); ++index)
      if (auto* wire = static_cast<VyrQelTopWire*>((*wires)[index]))
        if (VyrQelTopEdge* edge = wire->GetEdge(0, nullptr))
          tags.Append(static_cast<int>(edge->GetTag()));
    add(CreateFlangeHoleGeometricFeature(algorithms, rules, hole, shape, tags));
  }
  return S_OK;
}

VyrQelGeometricFeature* VyrEQelTopRuleRecognizeFlangeHole::CreateFlangeHoleGeometricFeature(
    VyrQelTopManagerAlgorithms* algorithms, VyrQelRulesSet* rules, VyrQelTopFeature*,
    VyrQelGeometricFeatureShape shape, VyrRawCollint tags)
{
  // The tags come in by value, so the filtering further down does not reach the caller's list.
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!rules || !modifier || !specs)
    return nullptr;

  // The trailing edges are the boundaries; the faces before them make the domain.
  std::vector<VyrQelTopEdge*> boundaries;
  // Starts one past the last tag, so a list without edges is read as faces only.
  int firstEdge = tags.Size() + 1;
  // Walks back until it meets an object that is not an edge. For face, face, edge, edge, firstEdge
  // goes from 5 to 4 to 3, the loop stops at index 2, and tags 1 and 2 are the faces.
  for (int index = tags.Size(); index >= 1; --index)
  {
    VyrQelTopologicalObject* object = manager->GetObjectFromStreamNumber(static_cast<unsigned>(tags[index]));
    if (!object)
    {
      // A tag that resolves to no object is tolerated among the trailing edges; among the faces it
      // makes the loop below refuse the whole list.
      firstEdge = index;
      continue;
    }
    if (object->GetDimension() != VyrQelTopologicalDimension::Edge)
      break;
    firstEdge = index;
    // Inserting at the front restores the order of the list after the backward walk. Of a repeated
    // edge, the last occurrence keeps its place.
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    if (std::find(boundaries.begin(), boundaries.end(), edge) == boundaries.end())
      boundaries.insert(boundaries.begin(), edge);
  }
  VyrQelListOfTopologicalObject faces(1);
  for (int index = 1; index < firstEdge; ++index)
  {
    VyrQelTopologicalObject* object = manager->GetObjectFromStreamNumber(static_cast<unsigned>(tags[index]));
    if (!object || object->GetDimension() != VyrQelTopologicalDimension::Face)
      return nullptr;
    faces.Append(object);
  }
  VyrQelTopSkin skin(algorithms, 1);
  skin.AddFaces(faces);

  VyrQelTopDomain* domain = VyrQelTopManagerServices::IdentifyDomain(manager, &faces);
  if (!domain || domain->IsActive() <= 0)
    return nullptr;
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  // The domain must be a ring, with one contour around the hole and one on the outside.
  if (contours.Size() != 2)
    return nullptr;
  VyrRawCollint domainTag;
  domainTag.Append(static_cast<int>(domain->GetTag()));
  const VyrRawCollint none;
  // A domain that the rules set already ties to a feature is refused, so it does not get a second
  // one.
  if (rules->GetFeatureOnGeometry(domainTag, none))
    return nullptr;

  // Becomes 1 only if both contours have a constrained vertex. The value travels with the finished
  // feature as its point tag.
  int keepDefaultCorner = 0;
  if (HasConstrainedVertex(static_cast<VyrQelTopDomainContour*>(contours.GetAt(0))) &&
      HasConstrainedVertex(static_cast<VyrQelTopDomainContour*>(contours.GetAt(1))))
    keepDefaultCorner = 1;
  // Being static, the switch is set up once, on the first call that gets this far.
  static const VyrSwitch topologyPrint("VyrQelTopPrint");
  if (!keepDefaultCorner && topologyPrint.IsOn())
    VyrQelTopRuleFrame::Print("VyrEQelTopRuleRecognizeFlangeHole:Execute  keepDefaultCorner = 0 pour le domaine %u\n",
                              domain->GetTag());

  // The first supports: the domain, then the first closed boundary edge; open ones are set aside.
  VyrRawCollint supports = domainTag;
  std::vector<int> setAside;
  for (auto edge = boundaries.begin(); edge != boundaries.end();)
  {
    VyrQelListOfTopologicalObject current;
    (*edge)->GetCurrentEdges(kCurrentLevel, current, nullptr);
    current.RemoveDuplicate();
    // An edge that now stands for several current edges, or for none, cannot be judged as one
    // closed or open edge. It stays among the boundaries and adds no support.
    if (current.Size() != 1)
    {
      ++edge;
      continue;
    }
    auto* only = static_cast<VyrQelTopEdge*>(current.GetAt(0));
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    only->GetCurrentVertices(start, end);
    // The test for null keeps an edge without vertices from passing as closed.
    if (start && start == end)
    {
      supports.Append(static_cast<int>(only->GetTag()));
      // Only the first closed edge becomes a support. For open, closed, closed, the first is set
      // aside, the second is taken and the third stays in boundaries unexamined.
      break;
    }
    setAside.push_back(static_cast<int>(only->GetTag()));
    // Erasing invalidates the iterator and returns the next position, which is why the loop header
    // has no increment.
    edge = boundaries.erase(edge);
  }

  // Faces and kept boundaries must all rest on one streamed feature, or none.
  const auto streamedOf = [&](const VyrQelTopologicalObject* object) {
    // Asks about the object's tag on its own, so that faces and edges can be compared by the
    // feature they rest on. Null means none.
    VyrRawCollint alone;
    alone.Append(static_cast<int>(object->GetTag()));
    return manager->GetStreamedGeometryFeature(alone, none);
  };
  VyrQelGeometricFeature* common = nullptr;
  // Null is a valid common answer, so a flag marks the first face. Comparing it with the initial
  // null instead would refuse faces that all rest on the same feature.
  bool firstObject = true;
  for (VyrQelTopologicalObject* face : faces)
  {
    VyrQelGeometricFeature* own = streamedOf(face);
    if (!firstObject && own != common)
      return nullptr;
    common = own;
    firstObject = false;
  }
  for (VyrQelTopEdge* edge : boundaries)
    if (streamedOf(edge) != common)
      return nullptr;
  if (common)
  {
    // Agreeing on one feature is not enough: it must itself be a flange hole.
    if (common->GetShape() != VyrQelShapeFlangeHole)
      return nullptr;
    VyrQelTopRuleFrame::Print("Streamed Geometrical feature already exist for flange hole rule with domain %u\n",
                              domain->GetTag());
  }
  else
  {
    VyrRawCollint kept;
    // The list is filtered only when a new feature will be made from it; with a streamed one
    // already there, it is not read again.
    for (int index = 1; index <= tags.Size(); ++index)
      if (std::find(setAside.begin(), setAside.end(), tags[index]) == setAside.end())
        kept.Append(tags[index]);
    tags = kept;
  }

  double pairs[4];
  VyrQelGeometricFeature* scratch = Measure(manager, skin, specs->GetMaxSize(), shape, pairs);
  if (!scratch)
    return nullptr;
  // Only the numbers in pairs are needed from here on.
  scratch->Release();
  // Makes the feature through the modifier only if the stream has none, so a replayed hole is not
  // made twice. The refusals based on tags, domain and streamed features come earlier, so holes
  // refused there do not reach this call.
  if (!common)
    modifier->CreateGeometricFeature(shape, 2, pairs, &tags, &none, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr);

  auto* feature = new VyrQelGeometricFeature();
  VyrRawCollint pointTags;
  // This one entry is the corner flag, 0 or 1, and not the tag of an object; the list of points
  // stays empty.
  pointTags.Append(keepDefaultCorner);
  const VyrListPtr<VyrQelPointOnSupport> noPoints;
  feature->SetShape(shape);
  if (FAILED(feature->SetGeometricParameters(2, pairs)) || FAILED(feature->SetSupports(supports, none, nullptr, 0)) ||
      FAILED(feature->SetPoints(noPoints, pointTags, 0)))
  {
    feature->Release();
    return nullptr;
  }
  // The feature leaves here tied to no rules set; RecognizeFlangeHoles adds it to one.
  feature->SetRulesSet(nullptr);
  return feature;
}
