// The 3D-hole recognition rule.

#include "VyrEQelTopRuleRecognize3DHole.h"

#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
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
#include "VyrQelTopFeature3DHole.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureRevolute.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <vector>

VYR_DEFINE_EXTENSION(VyrEQelTopRuleRecognize3DHole, VyrIQelRule, "VyrQelTopRuleRecognize3DHole",
                     "VyrQelTopRuleRecognize3DHole_Volatile");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTopRuleRecognize3DHole);

namespace
{
constexpr const char* kClassName = "VyrEQelTopRuleRecognize3DHole";
// Execute gathers the rules of both types into one list and does nothing more when that list is
// empty.
constexpr const char* kMeshRuleTypes[] = {"VyrQelStMesh3DHoleRule", "VyrQelStMesh3DHoleRule_Volatile"};
constexpr const char* kRowsParameter = "NbRows";
constexpr double kWasherTolerance = 0.01;  // circularity and flatness of a washer rim
constexpr int kConstrainedVertex = 0x10;   // vertex status bit of a constrained vertex
constexpr int kActiveDomain = 0x1;         // domain status bit of an active domain

// How a hole is taken by the meshing rules.
enum class RowsMode : int {
  // The numeric order counts: FindRowsMode raises the mode with std::max.
  None = 0,     // no meshing rule takes it
  Plain = 1,    // a rule takes it without rows
  Washers = 2,  // a rule takes it and asks for rows: washer candidates are added
};

bool DebugOn()
{
  // The switch object is built on the first call and kept; its state is read again on each call.
  static const VyrSwitch topologyPrint("VyrQelTopPrint");
  return topologyPrint.IsOn();
}

VyrRawCollint TagOf(const VyrQelTopologicalObject* object)
{
  // The feature lookups take a collection of tags, so a single object is wrapped in a collection
  // of one.
  VyrRawCollint tags;
  tags.Append(static_cast<int>(object->GetTag()));
  return tags;
}

// The rows mode that the meshing rules give a hole of this largest diameter.
RowsMode FindRowsMode(VyrQelList<VyrIQelRule>& meshRules, double largestDiameter)
{
  // A temporary feature that carries just a shape and a diameter range, enough to ask a rule's
  // selection whether such a hole is in its scope. The real feature does not exist yet at this
  // point.
  VyrQelGeometricFeature_var probe;
  probe.Attach(new VyrQelGeometricFeature());
  probe->SetShape(VyrQelShape3DHole);
  // Both ends of the range are the largest diameter: a hole going from 6 to 10 is tested as 10 to
  // 10.
  const double pair[2] = {largestDiameter, largestDiameter};
  probe->SetGeometricParameters(1, pair);
  RowsMode mode = RowsMode::None;
  for (VyrIQelRule* rule : meshRules)
  {
    VyrQelFeatureSelection* selection = nullptr;
    if (!rule || FAILED(rule->GetSelection(selection)) || !selection || !probe->IsInScope(selection))
      continue;
    // A rule in scope gives at least Plain. If its rows parameter is off, the search goes on,
    // because a later rule may still ask for rows.
    mode = std::max(mode, RowsMode::Plain);
    unsigned char on = 0;
    if (FAILED(rule->IsSwitchOn(kRowsParameter, on)) || !on)
      continue;
    int count = 0;
    rule->GetNumberOfValues(kRowsParameter, count);
    // A negative count is taken as zero. The values start at 0, so one that is not filled in reads
    // as no rows.
    std::vector<int> values(static_cast<std::size_t>(std::max(count, 0)), 0);
    for (int index = 1; index <= count; ++index)
      rule->GetParameter(kRowsParameter, index, &values[static_cast<std::size_t>(index - 1)]);
    // The first rule in scope with the rows parameter on decides, and the loop ends with it. If
    // its first value is 0 the mode stays Plain, even when a later rule would give 2.
    if (!values.empty() && values[0] != 0)
      mode = RowsMode::Washers;
    break;
  }
  return mode;
}

// Whether both contours have an edge use whose current first vertex is constrained.
bool KeepsDefaultCorner(const VyrQelListOfTopologicalObject& contours)
{
  for (const VyrQelTopDomainContour* contour : VyrTyped<const VyrQelTopDomainContour>(contours))
  {
    // A null contour leaves this false, so the answer for the domain is then no.
    bool constrained = false;
    for (int index = 0; contour && index < contour->GetNumberOfComponents() && !constrained; ++index)
      if (VyrQelTopEdgeUse* use = contour->GetComponentAt(index))
      {
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        use->GetCurrentVertices(start, end);
        constrained = start && start->HasStatus(kConstrainedVertex);
      }
    if (!constrained)
      return false;
  }
  return true;
}

// The steps of VyrEQelTopRuleRecognize3DHole::CreateGeometricFeature over the state they share.
class HoleFeatureBuilder
{
public:
  // The algorithms must not be null, since they are used at once for the manager and the skin;
  // CreateGeometricFeature tests them first. The tags are an own copy because FindStreamed
  // rewrites them.
  HoleFeatureBuilder(VyrQelTopManagerAlgorithms* algorithms, VyrQelRulesSet* rules, VyrQelTopFeature* hole,
                     VyrQelGeometricFeatureShape shape, VyrRawCollint tags)
      : _Algorithms(algorithms), _Rules(rules), _Hole(hole), _Shape(shape), _Tags(std::move(tags)),
        _Skin(algorithms, 1)
  {
    _Manager = algorithms->GetTopManager();
  }

  // The order of the steps matters. AcceptWashers needs the cylindrical domains found by
  // CollectDomains, and FindStreamed needs the faces and the kept washers. FindStreamed also
  // removes the refused washers from the tags before Record stores them. The result is a new
  // reference for the caller, or null when the hole is refused.
  VyrQelGeometricFeature* Build()
  {
    SplitTags();
    if (!CollectDomains())
      return nullptr;
    AcceptWashers();
    if (!FindStreamed())
      return nullptr;
    if (!ComputeDiameters())
      return nullptr;
    if (!_Streamed)
      Record();
    return MakeFeature();
  }

private:
  // The trailing edges are the washer candidates, last first; the tags before them are faces.
  void SplitTags()
  {
    // Tags count from 1, so a value one past the end means no candidate. For two faces followed by
    // edges 40 and 41, the scan visits positions 4 and 3, stops on the face at 2, and leaves
    // _FirstCandidate at 3 with the candidates 41, 40.
    _FirstCandidate = _Tags.Size() + 1;
    for (int index = _Tags.Size(); index >= 1; --index)
    {
      VyrQelTopologicalObject* object = _Manager->GetObjectFromStreamNumber(static_cast<unsigned>(_Tags[index]));
      // A tag that finds no object does not stop the scan: it is counted with the trailing edges
      // but gives no candidate.
      if (object && object->GetDimension() != VyrQelTopologicalDimension::Edge)
        break;
      _FirstCandidate = index;
      if (object)
        _Candidates.push_back(static_cast<VyrQelTopEdge*>(object));
    }
  }

  // The hole's domains in face order, each closed over the run of its consecutive faces.
  bool CollectDomains()
  {
    // A run is closed when a face of another domain follows. Faces of domains A, A, B close A with
    // two faces when B appears, and B after the loop.
    VyrQelTopDomain* runDomain = nullptr;
    VyrQelListOfTopologicalObject run;
    for (int index = 1; index < _FirstCandidate; ++index)
    {
      VyrQelTopologicalObject* object = _Manager->GetObjectFromStreamNumber(static_cast<unsigned>(_Tags[index]));
      if (!object)
        continue;
      // Something other than a face ahead of the trailing edges makes the whole hole refused.
      if (object->GetDimension() != VyrQelTopologicalDimension::Face)
        return false;
      auto* face = static_cast<VyrQelTopFace*>(object);
      // The face list and the skin hold a face once, even if its tag is repeated.
      if (std::find(_Faces.begin(), _Faces.end(), face) == _Faces.end())
      {
        _Faces.push_back(face);
        _Skin.AddFace(face);
      }
      // A face without an active domain still belongs to the skin, and so to the computed
      // diameters, but it adds no support.
      VyrQelTopDomain* domain = ActiveDomainOf(face);
      if (!domain)
        continue;
      if (runDomain && domain != runDomain)
      {
        if (!CloseRun(runDomain, run))
          return false;
        run.RemoveAll();
      }
      runDomain = domain;
      run.Append(face);
    }
    // The last run has no following face to close it, so it is closed here. With no run at all the
    // step still succeeds, since a hole may consist of washers alone.
    return !runDomain || CloseRun(runDomain, run);
  }

  static VyrQelTopDomain* ActiveDomainOf(const VyrQelTopFace* face)
  {
    for (int index = 0; index < face->GetNumberOfDomain(); ++index)
      if (VyrQelTopDomain* domain = face->GetIemeDomain(index))
        if (domain->HasStatus(kActiveDomain))
          return domain;
    return nullptr;
  }

  bool CloseRun(VyrQelTopDomain* domain, const VyrQelListOfTopologicalObject& run)
  {
    // The run must lead back to the same domain, and that domain must be active. Otherwise the
    // refusal goes up through CollectDomains and Build returns null.
    if (VyrQelTopManagerServices::IdentifyDomain(_Manager, &run) != domain || domain->IsActive() <= 0)
      return false;
    // A domain that already carries a feature of the rule set is left to it; the run is closed
    // all the same, so that the domains after it are still taken.
    const VyrRawCollint none;
    if (_Rules->GetFeatureOnGeometry(TagOf(domain), none))
      return true;
    VyrQelListOfTopologicalObject contours;
    domain->GetActiveContours(contours);
    // Two active contours are what makes a domain cylindrical for this class. Other domains still
    // become supports but get no corner flag, so the flags follow _Cylindrical and not _Supports:
    // domains with 2, 1 and 2 contours give three supports and two flags.
    if (contours.Size() == 2)
    {
      const int keep = KeepsDefaultCorner(contours) ? 1 : 0;
      if (!keep && DebugOn())
        VyrQelTopRuleFrame::Print(
            "VyrEQelTopRuleRecognize3DHole:Execute  keepDefaultCorner = 0 pour le domaine %u\n", domain->GetTag());
      _KeepDefaultCorner.Append(keep);
      _Cylindrical.push_back(domain);
    }
    _Supports.Append(static_cast<int>(domain->GetTag()));
    return true;
  }

  bool IsCylindrical(const VyrQelTopologicalObject* domain) const
  {
    // Compares addresses, so the object must be the very domain met in CollectDomains.
    return std::find(_Cylindrical.begin(), _Cylindrical.end(), domain) != _Cylindrical.end();
  }

  void AcceptWashers()
  {
    for (VyrQelTopEdge* candidate : _Candidates)
    {
      // Refused candidates are remembered by tag, because FindStreamed uses them to filter the tag
      // list.
      if (AcceptWasher(candidate))
        _Kept.push_back(candidate);
      else
        _Dropped.push_back(static_cast<int>(candidate->GetTag()));
    }
  }

  bool AcceptWasher(VyrQelTopEdge* candidate)
  {
    // The edge given back as washer may be another one than the candidate. The supports get the
    // tag of the washer, while _Kept holds the candidate, whose tag came with the hole.
    VyrQelTopWire wire(candidate, 1, 1);
    unsigned char valid = 0;
    VyrQelTopEdge* washer = nullptr;
    VyrQelTopDomain* side = nullptr;
    double width = 0.0;
    if (FAILED(VyrQelTopFeatureServices::IsValidForWasher(&wire, kWasherTolerance, valid, washer, side, width)) ||
        !valid || !washer || !side)
      return false;
    // The washer has to lie outside the hole, so a side that is one of the hole's own cylindrical
    // domains is refused.
    if (IsCylindrical(side))
    {
      if (DebugOn())
        VyrQelTopRuleFrame::Print("VyrEQelTopRuleRecognize3DHole::CreateGeometricFeature: IsValidForWasher renvoie un "
                                  "domaine interne du hole = %u\n",
                                  side->GetTag());
      return false;
    }
    VyrQelListOfTopologicalObject domains;
    washer->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0);
    // The edge must separate exactly two domains, and at least one of them must not be a cylinder
    // of the hole.
    if (domains.Size() != 2 || !domains.GetAt(0) || !domains.GetAt(1) ||
        (IsCylindrical(domains.GetAt(0)) && IsCylindrical(domains.GetAt(1))))
      return false;
    // The washer edge comes first in the supports, followed by the tag of the hole domain next to
    // it. If neither neighbour is cylindrical, the edge stands alone.
    _Supports.Append(static_cast<int>(washer->GetTag()));
    for (int index = 0; index < 2; ++index)
      if (IsCylindrical(domains.GetAt(index)))
      {
        _Supports.Append(static_cast<int>(domains.GetAt(index)->GetTag()));
        break;
      }
    // Twice the width is taken as the diameter: widths 2.5 and 3 give the range 5 to 6.
    // ComputeDiameters uses this range when there is neither a hole nor a face to measure.
    const double diameter = 2.0 * width;
    _WasherMin = std::min(_WasherMin, diameter);
    _WasherMax = std::max(_WasherMax, diameter);
    return true;
  }

  // Faces and kept washers must all rest on one streamed feature, or none.
  bool FindStreamed()
  {
    const VyrRawCollint none;
    bool first = true;
    // The first object sets the reference, and having no feature is a reference too. One face with
    // a streamed feature and one without therefore disagree, and the hole is refused.
    const auto agrees = [&](const VyrQelTopologicalObject* object) {
      VyrQelGeometricFeature* own = _Manager->GetStreamedGeometryFeature(TagOf(object), none);
      if (!first && own != _Streamed)
        return false;
      _Streamed = own;
      first = false;
      return true;
    };
    for (const VyrQelTopFace* face : _Faces)
      if (!agrees(face))
        return false;
    for (const VyrQelTopEdge* edge : _Kept)
      if (!agrees(edge))
        return false;
    // An existing record is reused if it describes a 3D hole. The tags need no filtering then,
    // because Build skips Record.
    if (_Streamed)
      return _Streamed->GetShape() == VyrQelShape3DHole;
    // Record must store just the faces and the accepted washers, so that a replay does not meet
    // the refused ones again.
    VyrRawCollint kept;
    for (int index = 1; index <= _Tags.Size(); ++index)
      if (std::find(_Dropped.begin(), _Dropped.end(), _Tags[index]) == _Dropped.end())
        kept.Append(_Tags[index]);
    _Tags = kept;
    return true;
  }

  bool ComputeDiameters()
  {
    if (_Hole)
    {
      // The start values are reversed so that the first element replaces both. If there is no
      // element, the maximum stays negative and the last test refuses the hole.
      _Min = DBL_MAX;
      _Max = -DBL_MAX;
      for (const VyrQelTopFeatureRevolute* element : VyrTyped<const VyrQelTopFeatureRevolute>(
               static_cast<VyrQelTopFeature3DHole*>(_Hole)->GetElementaryFeatures()))
      {
        double low = 0.0;
        double high = 0.0;
        element->GetDiameters(low, high);
        _Min = std::min(_Min, low);
        _Max = std::max(_Max, high);
      }
    }
    else if (!_Faces.empty())
    {
      // Without a hole object, as in a replay, the diameters are measured again on the skin of the
      // collected faces.
      if (FAILED(VyrQelTopFeatureRevolute::ComputeRevoluteDimensions(_Algorithms, &_Skin, _Min, _Max)))
        return false;
    }
    else if (!_Candidates.empty())
    {
      // If each candidate was refused, the maximum is still -DBL_MAX and the last test fails.
      _Min = _WasherMin;
      _Max = _WasherMax;
      if (DebugOn())
        VyrQelTopRuleFrame::Print("VyrEQelTopRuleRecognize3DHole::Execute : Hole non maillable avec Washer min "
                                  "diameter = %e, max diameter = %e\n",
                                  _Min, _Max);
    }
    if (DebugOn())
      VyrQelTopRuleFrame::Print("VyrEQelTopRuleRecognize3DHole:Execute  min diameter = %e, max diameter = %e\n", _Min,
                                _Max);
    // This also catches the case with nothing to measure, where both values are still 0.
    return _Min > 0.0 && _Max > 0.0;
  }

  // The creation goes into the topology stream, where later replays find it.
  void Record()
  {
    const double pair[2] = {_Min, _Max};
    const VyrRawCollint none;
    _Algorithms->GetModifier()->CreateGeometricFeature(_Shape, 1, pair, &_Tags, &none, nullptr, nullptr, nullptr,
                                                       nullptr, nullptr, nullptr, nullptr);
  }

  VyrQelGeometricFeature* MakeFeature()
  {
    // Nothing is left to rest on when the domains already carry features of the rule set and no
    // washer was kept.
    if (_Supports.Size() == 0)
      return nullptr;
    // The reference created here goes to the caller, which must release it. On a failed setter it
    // is released before null is returned.
    auto* feature = new VyrQelGeometricFeature();
    const double pair[2] = {_Min, _Max};
    const VyrRawCollint none;
    const VyrListPtr<VyrQelPointOnSupport> noPoints;
    feature->SetShape(_Shape);
    if (FAILED(feature->SetGeometricParameters(1, pair)) || FAILED(feature->SetSupports(_Supports, none, nullptr, 0)) ||
        FAILED(feature->SetPoints(noPoints, _KeepDefaultCorner, 0)))
    {
      feature->Release();
      return nullptr;
    }
    feature->SetRulesSet(nullptr);
    return feature;
  }

  VyrQelTopManagerAlgorithms* _Algorithms;
  VyrQelRulesSet* _Rules;
  VyrQelTopFeature* _Hole;
  VyrQelGeometricFeatureShape _Shape;
  VyrRawCollint _Tags;
  VyrQelTopSkin _Skin;
  VyrQelTopManager* _Manager = nullptr;
  int _FirstCandidate = 1;
  std::vector<VyrQelTopEdge*> _Candidates;  // last tag first
  std::vector<VyrQelTopFace*> _Faces;
  // Domains of the hole with two active contours; membership decides which side of a washer is
  // inside.
  std::vector<const VyrQelTopologicalObject*> _Cylindrical;
  std::vector<VyrQelTopEdge*> _Kept;
  std::vector<int> _Dropped;
  VyrRawCollint _Supports;
  // One flag for each entry of _Cylindrical, in the same order.
  VyrRawCollint _KeepDefaultCorner;
  // Null both before the search and when the stream holds no feature for the hole.
  VyrQelGeometricFeature* _Streamed = nullptr;
  // Reversed limits, so that the first accepted washer sets both.
  double _WasherMin = DBL_MAX;
  double _WasherMax = -DBL_MAX;
  double _Min = 0.0;
  double _Max = 0.0;
};
}  // namespace

VyrEQelTopRuleRecognize3DHole::VyrEQelTopRuleRecognize3DHole()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelTopRuleRecognize3DHole::~VyrEQelTopRuleRecognize3DHole()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelTopRuleRecognize3DHole::Execute(VyrBaseUnknown* argument, VyrQelRuleProcessPhase phase)
{
  if (!argument)
    return E_UNEXPECTED;
  // In other phases the rule answers S_FALSE, which is a success code and means it had nothing to
  // do.
  if (!VyrQelTopRuleFrame::ActsOn(phase, {2, 3}))
    return S_FALSE;
  VyrIQelTopology* topology = nullptr;
  VYR_TRY(VyrQelTopRuleFrame::QueryTopology(argument, topology));
  const VyrQelTopRuleComponents c = VyrQelTopRuleFrame::Components(topology);
  // Released as soon as the components are read. The rest of the method works on those component
  // pointers and does not touch the topology interface again.
  topology->Release();
  if (!c.rules || !c.algorithms || !c.algorithms->GetFeatureManager())
    return VYR_FAIL("the topology lacks its rules set, algorithms or feature manager");

  VyrQelTopRuleFrame::Print("\n3D Holes recognition rules:\n--------------------------\n");
  const double start = VyrQelTimer(0);
  VyrQelList<VyrIQelRule> meshRules;
  for (const char* type : kMeshRuleTypes)
  {
    VyrQelRuleFilter filter;
    filter.Type = type;
    c.rules->GetRules(meshRules, filter);
  }
  // Without a meshing rule for holes there is no use for the features, so the search is skipped
  // and counts as a success.
  if (meshRules.Size() == 0)
    return S_OK;

  int count = 0;
  // The first hole may be null; CreateGeometricFeatures then works from the stream instead.
  VYR_TRY(CreateGeometricFeatures(c.rules, meshRules, c.algorithms,
                                  c.algorithms->GetFeatureManager()->GetFirstFeature(VyrQelTopFeatureType3DHole),
                                  VyrQelShape3DHole, count));
  VyrQelTopRuleFrame::Print("Number of 3D hole rules : %d\n", meshRules.Size());
  VyrQelTopRuleFrame::Print("nb3DHoles : %d\n", count);
  VyrQelTopRuleFrame::MshRef("VyrEQelTopRuleRecognize3DHoles nb3DHoles = %d\n", count);
  VyrQelTopRuleFrame::Print("\nEnd 3D holes recognition rules CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  return S_OK;
}

HRESULT VyrEQelTopRuleRecognize3DHole::CreateGeometricFeatures(VyrQelRulesSet* rules,
                                                              VyrQelList<VyrIQelRule>& meshRules,
                                                              VyrQelTopManagerAlgorithms* algorithms,
                                                              VyrQelTopFeature* first,
                                                              VyrQelGeometricFeatureShape shape, int& count)
{
  // Reset ahead of the checks, so the caller reads 0 when the call is refused.
  count = 0;
  if (!rules || !algorithms || shape != VyrQelShape3DHole)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager)
    return VYR_FAIL("a 3D-hole rule on algorithms without topology manager");

  // Takes over the reference of the new feature and releases it after handing it to the rule set.
  // Null stands for a refused hole and is passed over.
  const auto add = [&](VyrQelGeometricFeature* feature) {
    if (!feature)
      return;
    ++count;
    VyrQelTopRuleFrame::AddToRules(rules, feature);
    feature->Release();
  };

  if (!first)
  {
    // A replayed topology: its feature engine did not run, the stream keeps the holes.
    VyrQelList<VyrQelGeometricFeature> streamed;
    manager->GetStreamedGeometricFeatures(VyrQelShape3DHole, streamed);
    for (VyrQelGeometricFeature* feature : streamed)
    {
      VyrRawCollint supports;
      VyrRawCollint second;
      if (!feature || FAILED(feature->GetSupports(supports, second, nullptr, 0)) || supports.Size() == 0)
        continue;
      // The supports of the record play the part of the tag list, with faces and washer edges told
      // apart again by SplitTags. With a null hole, the diameters come from the geometry.
      add(CreateGeometricFeature(algorithms, rules, nullptr, shape, supports));
    }
    return S_OK;
  }

  for (VyrQelTopFeature* feature = first; feature; feature = feature->GetNext())
  {
    auto* hole = static_cast<VyrQelTopFeature3DHole*>(feature);
    // Asked before the faces are gathered, so a hole outside the scope of the meshing rules costs
    // no geometric work.
    const RowsMode mode = FindRowsMode(meshRules, hole->GetLargestDiameter());
    if (mode == RowsMode::None)
      continue;
    double point[3] = {0.0, 0.0, 0.0};
    double direction[3] = {0.0, 0.0, 0.0};
    // A failed call may have filled part of the arrays. The hole goes on with a zero axis rather
    // than a mixed one.
    if (FAILED(hole->GetAxis(point, direction)))
      point[0] = point[1] = point[2] = direction[0] = direction[1] = direction[2] = 0.0;

    // Faces are appended first and washer edges last. SplitTags reads the list from its end and
    // depends on this order.
    VyrRawCollint tags;
    const int n = hole->GetNbElementaryFeatures();
    for (int i = 0; i < n; ++i)
    {
      VyrQelTopFeature* element = nullptr;
      if (FAILED(hole->GetElementaryFeature(i, element)) || !element)
        continue;
      VyrQelTopSkin skin(algorithms, 1);
      VYR_TRY(element->GetAllFaces(&skin));
      // Without a meshability manager this test does not apply and the element goes on.
      if (manager->GetMeshabilityMgr() && !manager->Apply3DHoleFeature(skin))
        continue;
      // The first and last elements are the extremities: of three, numbers 0 and 2. A single
      // element is both at once.
      const unsigned char extremity = i == 0 || i == n - 1 ? 1 : 0;
      // Hybrid revolutes skip the meshability test and give their faces directly. The cast below
      // depends on this exclusion.
      if (element->GetFeatureType() != VyrQelTopFeatureTypeHybridRevolute)
      {
        double minHeight = 0.0;
        double maxHeight = 0.0;
        unsigned char meshable = 0;
        const auto* revolute = static_cast<const VyrQelTopFeatureRevolute*>(element);
        if (FAILED(revolute->IsRevoluteMeshable(algorithms, &skin, point, direction, extremity, minHeight, maxHeight,
                                                meshable)) ||
            !meshable)
          continue;
      }
      const VyrQelListOfTopologicalObject* faces = skin.GetListOfTopFaces();
      if (!faces)
        return VYR_FAIL("a revolute of a 3D hole without face list");
      for (const VyrQelTopologicalObject* face : *faces)
        if (face)
          tags.Append(static_cast<int>(face->GetTag()));
    }
    // One edge stands for each main boundary; AcceptWasher builds the wire again from it.
    // Boundaries that are not main give no candidate.
    if (mode == RowsMode::Washers)
      for (const VyrQelTopWire* wire : hole->GetBoundaryWires())
      {
        unsigned char isMain = 0;
        if (!wire || FAILED(VyrQelTopFeature3DHole::IsAMainBoundary(wire, point, direction, isMain)) || !isMain)
          continue;
        if (VyrQelTopEdge* edge = wire->GetEdge(0, nullptr))
          tags.Append(static_cast<int>(edge->GetTag()));
      }
    // A hole whose elements were all passed over and that has no washer candidate creates nothing.
    if (tags.Size() > 0)
      add(CreateGeometricFeature(algorithms, rules, hole, shape, tags));
  }
  return S_OK;
}

VyrQelGeometricFeature* VyrEQelTopRuleRecognize3DHole::CreateGeometricFeature(VyrQelTopManagerAlgorithms* algorithms,
                                                                              VyrQelRulesSet* rules,
                                                                              VyrQelTopFeature* hole,
                                                                              VyrQelGeometricFeatureShape shape,
                                                                              VyrRawCollint tags)
{
  // The builder uses these pointers without testing them, so they are checked here.
  if (!algorithms || !rules || !algorithms->GetTopManager() || !algorithms->GetModifier())
    return nullptr;
  return HoleFeatureBuilder(algorithms, rules, hole, shape, std::move(tags)).Build();
}
