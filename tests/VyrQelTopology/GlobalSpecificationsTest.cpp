// The global specifications of a topology before any parameter is loaded and as a mesh part gives
// them, and the rule queries of the algorithm layer over a rule set.

#include "BuiltTopology.h"
#include "TopologyFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrFillDictionary.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelRule.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrMathConstants.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServices.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelDebugger.h"
#include "VyrQelExtIRule.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelList.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStudioPartitionManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTraceServices.h"
#include "VyrTestBodies.h"
#include "VyrTestMeshPart.h"
#include "VyrTestStudio.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

TEST(GlobalSpecifications, FallBackOnTheTopologySizesUntilTheStudioGivesItsOwn)
{
  VyrQelTopGlobalSpecifications specifications(nullptr);
  EXPECT_EQ(specifications.LoadParameters(), E_UNEXPECTED);
  EXPECT_DOUBLE_EQ(specifications.GetScaleFactor(), 1.0);
  EXPECT_DOUBLE_EQ(specifications.GetMaxAngleDeviation(), VyrPI / 6.0);
  EXPECT_DOUBLE_EQ(specifications.GetCurvatureRatio(), 0.1);
  // The -1 values cannot be valid sizes, so the checks below prove that GetMeshSizes writes all
  // three outputs.
  double size = -1.0;
  double minimum = -1.0;
  double maximum = -1.0;
  specifications.GetMeshSizes(size, minimum, maximum);
  EXPECT_EQ(size, 0.0);  // the topology size, not loaded
  EXPECT_EQ(minimum, 1e-6);
  EXPECT_EQ(maximum, 0.0);
  // The arguments are size, minimum, maximum. Only the minimum is refused here, so the other two
  // must come back as given.
  specifications.SetMeshSizes(4.0, 0.0, 9.0);
  specifications.GetMeshSizes(size, minimum, maximum);
  EXPECT_EQ(size, 4.0);
  EXPECT_EQ(minimum, 1e-6);  // not positive: the simplification size
  EXPECT_EQ(maximum, 9.0);

  // The debug setter also drives the request flag: 0 turns simplification off, a positive size
  // turns it on and is kept as the size.
  specifications.SetDebugSimplificationSize(0.0);
  EXPECT_FALSE(specifications.IsSimplificationRequested());
  specifications.SetDebugSimplificationSize(2.5);
  EXPECT_TRUE(specifications.IsSimplificationRequested());
  EXPECT_EQ(specifications.GetSimplificationSize(), 2.5);
  // The angle goes in as degrees and comes out as radians: 30 becomes pi / 6.
  specifications.SetDebugAngleBetweenFaces(30.0);
  EXPECT_NEAR(specifications.GetMaxEdgeTangencyAngle(), VyrPI / 6.0, 1e-15);

  // The copy has to carry the size together with the flag, since a reader of the copy uses both.
  const VyrQelTopGlobalSpecifications copy(specifications);
  EXPECT_EQ(copy.GetSimplificationSize(), 2.5);
  EXPECT_TRUE(copy.IsSimplificationRequested());
  double angle = 0.0;
  // Even when it fails, the call writes a fallback of 20 degrees, so a caller that goes on after
  // the error still has a usable angle.
  EXPECT_EQ(specifications.LoadMinAngleParameter(angle), E_UNEXPECTED);
  EXPECT_EQ(angle, 20.0);
}

namespace
{
// Parameters by name: an element shape and nothing else.
class ShapeParameters : public VyrIQelParameterAccess
{
public:
  explicit ShapeParameters(int shape) : _Shape(shape) {}
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    // Standard COM rule: the pointer handed out carries a reference of its own, which the caller
    // must release.
    if (iid == IID_VyrIQelParameterAccess)
    {
      AddRef();
      *out = static_cast<VyrIQelParameterAccess*>(this);
      return S_OK;
    }
    return VyrBaseUnknown::QueryInterface(iid, out);
  }
  HRESULT GetParameter(const char*, VyrQelListOfPath&) override { return E_FAIL; }
  HRESULT GetParameter(const char*, unsigned char&) override { return E_FAIL; }
  HRESULT GetParameter(const char*, VyrUnicodeString&) override { return E_FAIL; }
  HRESULT GetParameter(const char*, double&) override { return E_FAIL; }
  HRESULT GetParameter(const char* name, int& value) override
  {
    // Any other integer name fails with the output untouched, so whatever default the reader holds
    // stays in place.
    if (std::string_view(name) != "ElementShape")
      return E_FAIL;
    value = _Shape;
    return S_OK;
  }
  HRESULT GetParameterStamp(const char*, unsigned int&) override { return E_FAIL; }
  HRESULT GetBagStamp(unsigned int&) override { return E_FAIL; }
  HRESULT RemoveParameters() override { return S_OK; }
  HRESULT UpdateBag() override { return S_OK; }
  unsigned char IsBagUpToDate() override { return 1; }
  HRESULT GetBagUpdateStamp(unsigned int&) override { return E_FAIL; }

private:
  int _Shape;
};

// A topology component that reads its parameters and sits on a mesh part.
class TopologyOfPart : public VyrTestTopology
{
public:
  explicit TopologyOfPart(VyrIQelMeshPart* part) : _Part(part) {}
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    // The bag is a separate object with its own reference count. References taken here count on
    // the member, not on the topology, so they must be gone before the topology is destroyed.
    if (iid == IID_VyrIQelParameterAccess)
      return _Parameters.QueryInterface(iid, out);
    return VyrTestTopology::QueryInterface(iid, out);
  }
  VyrIQelMeshPart* GetMeshPart() override { return _Part; }

private:
  // Held without a reference: the part must outlive this topology.
  VyrIQelMeshPart* _Part;
  // The topology's own answer is 0, so a shape of 3 in the specifications could only have come
  // from the part's component.
  ShapeParameters _Parameters{0};
};
}  // namespace

TEST(GlobalSpecifications, TakeTheElementShapeOnlyFromAMesherOfThePart)
{
  // The part's "Mesh" component reads parameters but is no mesher: its shape is not the mesher's.
  ShapeParameters notAMesher(3);  // outlives the part, which holds a reference to it
  VyrTestMeshPart part("Shape");
  ASSERT_EQ(part.part->SetComponent("Mesh", &notAMesher), S_OK);
  // Confirms the premise: the component really is in place, so the shape checked later is not 0
  // merely because the part had no component.
  ASSERT_EQ(part.part->GetComponent("Mesh"), &notAMesher);

  VyrQelPath* path = nullptr;
  VyrBody_var body = VyrTestBodies::Plate();
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body.operator->(), path), S_OK);
  VyrQelTessSupport support;
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  // The test drops its own reference only after the definition has been built from the path. The
  // definition below is released in the same way, once the support has it.
  path->Release();
  support.SetSupport(definition);
  definition->Release();
  // The support gets its tessellation parameters first, then its edges, and only then goes to
  // Initialize.
  ASSERT_EQ(support.SetParameters(0.0, 0.05, 0.5, 0, 5.0, VyrPI / 4.0), S_OK);
  support.UpdateEdges();
  TopologyOfPart topology(part.part);
  VyrQelTopManager manager;
  topology.SetManager(&manager);
  // The topology already knows its manager at this point. The manager is declared last, so it is
  // also destroyed before the topology and the support it was given.
  EXPECT_EQ(manager.Initialize(&topology, part.part, &support), S_OK);
  ASSERT_NE(manager.GetMeshSpecs(), nullptr);
  EXPECT_EQ(manager.GetMeshSpecs()->GetMeshShape(), 0);
  // The bag fails for every real, so no topology size is given and one has to be computed.
  EXPECT_GT(manager.GetMeshSpecs()->GetMaxSize(), 0.0);  // computed from the body's box
  manager.Remove();
}

TEST(ManagerAlgorithmsRules, AnswerWithoutATopologyAsTheyDocument)
{
  VyrQelTopManagerAlgorithms algorithms;
  VyrQelList<VyrIQelRule> found;
  // The queries have three different answers for "nothing to ask": E_FAIL as an int, -1, and 0 for
  // washers. A caller must test for a positive count, because a plain truth test would take E_FAIL
  // or -1 for rules found.
  EXPECT_EQ(algorithms.HasUserFilletRules(found), static_cast<int>(E_FAIL));
  EXPECT_EQ(algorithms.HasUserFilletRibRules(found), static_cast<int>(E_FAIL));
  EXPECT_EQ(algorithms.HasDefaultFilletRules(found), -1);
  EXPECT_EQ(algorithms.HasVolatileFilletRules(found), -1);
  EXPECT_EQ(algorithms.HasAutomapRules(found), -1);
  EXPECT_EQ(algorithms.HasWasherRules(found), 0);
  // A starting count of 7 shows that the call writes it. The result is S_OK with a count of -1, so
  // the count must be checked before the arrays are read, not just the return code.
  int nb = 7;
  double* widths = nullptr;
  double* radii = nullptr;
  EXPECT_EQ(algorithms.GetAutoMapRules(nb, widths, radii), S_OK);
  EXPECT_EQ(nb, -1);
  int* layers = nullptr;
  // The count still holds -1 from the call above, so the 0 is written by this one.
  EXPECT_EQ(algorithms.GetFilletRibRules(nb, widths, radii, layers), S_OK);
  EXPECT_EQ(nb, 0);
  double* heights = nullptr;
  EXPECT_EQ(algorithms.GetHoleWasherRules(nb, widths, radii, heights), E_FAIL);
  EXPECT_EQ(algorithms.GetTopManager(), nullptr);
  EXPECT_EQ(algorithms.IsThinAreaModeRequested(), 0);
}

namespace
{
// A debugger that tells when its last reference went.
class WatchedDebugger : public VyrQelDebugger
{
public:
  explicit WatchedDebugger(bool& gone) : _gone(gone) {}
  ~WatchedDebugger() override { _gone = true; }

private:
  // Written from the destructor, so the flag must outlive the debugger. The test declares its
  // flags before the algorithms that hold the last reference.
  bool& _gone;
};
}  // namespace

TEST(ManagerAlgorithmsLife, KeepTheirDebuggerUntilReplacedOrRemoved)
{
  bool firstGone = false;
  bool secondGone = false;
  VyrQelTopManagerAlgorithms algorithms;
  auto* first = new WatchedDebugger(firstGone);
  ASSERT_EQ(algorithms.SetDebugger(first), S_OK);
  // The algorithms took a reference in SetDebugger, so this release leaves one and the object
  // lives on.
  first->Release();  // the host lets its own reference go
  EXPECT_FALSE(firstGone);
  EXPECT_EQ(algorithms.GetDebugger(), first);

  auto* second = new WatchedDebugger(secondGone);
  ASSERT_EQ(algorithms.SetDebugger(second), S_OK);
  // The algorithms held the last reference to the first debugger, so replacing it destroys it at
  // once. From here on the pointer must not be followed.
  EXPECT_TRUE(firstGone);
  second->Release();
  EXPECT_FALSE(secondGone);

  // Removal both releases the held debugger and clears the pointer, which is what lets the second
  // call below pass over it.
  algorithms.Remove();
  EXPECT_TRUE(secondGone);
  EXPECT_EQ(algorithms.GetDebugger(), nullptr);
  algorithms.Remove();  // a second removal has nothing left to release
}

TEST(GlobalSpecifications, TheMinimumAngleIsTheStudiosTriangleLimit)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(40.0, 20.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopGlobalSpecifications* specifications = plate.Manager().GetMeshSpecs();
  ASSERT_NE(specifications, nullptr);
  double angle = 0.0;
  EXPECT_EQ(specifications->LoadMinAngleParameter(angle), E_FAIL);  // no studio behind the topology
  EXPECT_EQ(angle, 20.0);

  VyrTestStudio studio;
  VyrHandle<VyrQelStudioPartitionManager> partitions;
  // The handle takes over the reference that comes with the new object, which is why no Release
  // follows.
  partitions.Attach(new VyrQelStudioPartitionManager());
  ASSERT_EQ(partitions->SetStudio(studio.studio), S_OK);
  ASSERT_EQ(plate.Manager().SetPartitionManager(partitions), S_OK);
  EXPECT_EQ(specifications->LoadMinAngleParameter(angle), E_FAIL);  // a studio without criteria
  VyrIQelCriteriaSet* criteria = nullptr;
  ASSERT_EQ(VyrQelCriteriaSetServices::CreateSet(criteria), S_OK);
  ASSERT_EQ(studio.studio->SetCriteriaSet(criteria), S_OK);
  // The set is still used below: after this release it is the studio's hold that keeps it alive.
  criteria->Release();
  const VyrIQelCriterion* minAngle = VyrQelCriterionServices::GetCriterion("MinAngle");
  VyrQelCriterionRecord triangles;
  triangles.Connectivity = VyrQelConnectivityServices::GetConnectivity("TR3");
  // The two limits differ so that the check can tell which one is read: the first, 17, not 25.
  triangles.FirstLimit = 17.0;
  triangles.SecondLimit = 25.0;
  ASSERT_EQ(criteria->AddRecord(minAngle, triangles), S_OK);
  EXPECT_EQ(specifications->LoadMinAngleParameter(angle), S_OK);
  EXPECT_EQ(angle, 17.0);

  // Without a record of its own, the criterion's usual error limit for triangles.
  ASSERT_EQ(criteria->RemoveCriterion(minAngle), S_OK);
  double first = 0.0;
  double second = 0.0;
  ASSERT_EQ(minAngle->GetDefaultLimits(triangles.Connectivity, first, second), S_OK);
  // Nothing is reloaded between the calls, yet the answer changes with the removal: the limit is
  // looked up in the criteria set at each call.
  EXPECT_EQ(specifications->LoadMinAngleParameter(angle), S_OK);
  EXPECT_EQ(angle, first);
  // The studio and the partition manager are declared after the plate and so are destroyed first.
  // Taking the partition manager off here keeps the plate's manager from holding on to it past
  // that point.
  plate.Manager().SetPartitionManager(nullptr);
}

// The mesh length suited to a curvature radius, with the sag and sizes read from a plate.
TEST(GlobalSpecifications, SuitAHalfCircleUpToTheSagThenTheArcOfTheSagThenTheArcOfTheTopologySize)
{
  VyrTestBuiltTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.built, S_OK);
  const VyrQelTopGlobalSpecifications* specs = plate.Manager().GetMeshSpecs();
  ASSERT_NE(specs, nullptr);
  const double sag = specs->GetSag();
  const double size = specs->GetMaxSize();
  const double maxRadius = specs->GetMaxRadius();
  const double minLength = specs->GetMinLength();
  ASSERT_GT(sag, 0.0);
  // Keeps the middle range below from being empty: its first sample is twice the sag and has to
  // lie under the largest radius.
  ASSERT_GT(maxRadius, 2.0 * sag);

  // Up to the sag, half the circle, but never below the minimum length (here half the circle of the
  // sag: the simplification size is under twice the sag).
  EXPECT_DOUBLE_EQ(specs->ComputeMeshSize(sag), sag * VyrPI);
  EXPECT_DOUBLE_EQ(minLength, sag * VyrPI);
  // Half the circle would be 0.5 * sag * pi here, half the minimum length, so the minimum takes
  // over.
  EXPECT_DOUBLE_EQ(specs->ComputeMeshSize(0.5 * sag), minLength);

  // Between the sag and the largest radius: the arc whose sag is the specifications' sag.
  for (double radius : {2.0 * sag, 0.5 * (sag + maxRadius), 0.999 * maxRadius})
  {
    SCOPED_TRACE(radius);
    const double length = specs->ComputeMeshSize(radius);
    // An arc of length L on radius r departs from its chord by r * (1 - cos(L / 2r)). With a sag
    // of 1 and a radius of 2, the cosine is 0.5, the half angle pi / 3 and the length about 4.19.
    // The tolerance grows with the radius because 1 - cos loses digits for flat arcs and the
    // radius scales that error.
    EXPECT_NEAR(radius * (1.0 - std::cos(length / (2.0 * radius))), sag, 1e-9 * radius);
  }
  // From the largest radius on: the arc whose chord is the topology size.
  for (double radius : {maxRadius, 10.0 * maxRadius})
  {
    SCOPED_TRACE(radius);
    const double length = specs->ComputeMeshSize(radius);
    // The chord of an arc of length L is 2r * sin(L / 2r). As the radius grows the arc flattens
    // and its length falls towards the topology size.
    EXPECT_NEAR(2.0 * radius * std::sin(length / (2.0 * radius)), size, 1e-9 * size);
  }
  // The two forms meet at the largest radius.
  EXPECT_NEAR(specs->ComputeMeshSize(0.999999 * maxRadius), specs->ComputeMeshSize(maxRadius), 1e-4 * size);
}

namespace
{
// Parameters by name: the booleans and reals that a case gives, nothing else.
class NamedParameters : public VyrIQelParameterAccess
{
public:
  std::map<std::string, bool> switches;
  std::map<std::string, double> reals;

  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (iid == IID_VyrIQelParameterAccess)
    {
      AddRef();
      *out = static_cast<VyrIQelParameterAccess*>(this);
      return S_OK;
    }
    return VyrBaseUnknown::QueryInterface(iid, out);
  }
  HRESULT GetParameter(const char*, VyrQelListOfPath&) override { return E_FAIL; }
  HRESULT GetParameter(const char* name, unsigned char& value) override
  {
    const auto found = switches.find(name);
    // A name left out of the map fails rather than reading as false, so a case can tell "not
    // given" from "switched off".
    if (found == switches.end())
      return E_FAIL;
    value = found->second ? 1 : 0;
    return S_OK;
  }
  HRESULT GetParameter(const char*, VyrUnicodeString&) override { return E_FAIL; }
  HRESULT GetParameter(const char* name, double& value) override
  {
    const auto found = reals.find(name);
    if (found == reals.end())
      return E_FAIL;
    value = found->second;
    return S_OK;
  }
  // Integers are never given here, so the capture setting of a case can only come from the mesh
  // part.
  HRESULT GetParameter(const char*, int&) override { return E_FAIL; }
  HRESULT GetParameterStamp(const char*, unsigned int&) override { return E_FAIL; }
  HRESULT GetBagStamp(unsigned int&) override { return E_FAIL; }
  HRESULT RemoveParameters() override { return S_OK; }
  HRESULT UpdateBag() override { return S_OK; }
  unsigned char IsBagUpToDate() override { return 1; }
  HRESULT GetBagUpdateStamp(unsigned int&) override { return E_FAIL; }
};

// A topology of a mesh part with the given parameters and, when asked, a rule set.
class TopologyWithParameters : public VyrTestTopology
{
public:
  TopologyWithParameters(VyrIQelMeshPart* part, NamedParameters& parameters, VyrQelRulesSet* rules)
      : _Part(part),
        _Parameters(parameters),
        _Rules(rules)
  {}
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (iid == IID_VyrIQelParameterAccess)
      return _Parameters.QueryInterface(iid, out);
    return VyrTestTopology::QueryInterface(iid, out);
  }
  VyrIQelMeshPart* GetMeshPart() override { return _Part; }
  // May be null, which is how a case runs without a rule set. No reference is added for the
  // caller.
  VyrQelRulesSet* GetRulesSet() override { return _Rules; }

private:
  VyrIQelMeshPart* _Part;
  NamedParameters& _Parameters;
  VyrQelRulesSet* _Rules;
};

// The suppress-logo rules of a set.
VyrQelList<VyrIQelRule> LogoRules(const VyrQelRulesSet& rules)
{
  // Selects by the rule's type name, so other rules in the set do not disturb the counts.
  VyrQelRuleFilter filter;
  filter.Type = "VyrQelTopRuleSuppressLogo";
  VyrQelList<VyrIQelRule> found;
  rules.GetRules(found, filter);
  return found;
}
}  // namespace

// The capture mode follows the curve-capture switch, the rule set and the part's own capture
// parameters; suppressed holes and logos take their limits, and a logo rule lives as long as the
// specifications.
TEST(GlobalSpecifications, TheCaptureModeAndTheSuppressionLimitsComeFromTheParameters)
{
  struct Case
  {
    const char* name;
    bool rules;
    int meshCapture;  // the part's "AutomaticMeshCapture"; -1 unset
    bool capturesAPart;
    int mode;
    double tolerance;
  };
  // Without a rule set the mode is 1 even with a part to capture. With one, the mode is 2 if there
  // is something to capture and 1 if not. A part value of 1 forces 0, and a value of 2 gives mode
  // 2 with the part's own tolerance.
  const Case cases[] = {
      {"no rule set: the curves", false, -1, true, 1, 0.3},
      {"rule set, a part to capture", true, -1, true, 2, 0.3},
      {"rule set, nothing to capture", true, -1, false, 1, 0.3},
      {"rule set, capture switched off", true, 1, true, 0, 0.3},
      {"rule set, the part's tolerance", true, 2, true, 2, 0.7},
  };
  VyrBody_var body = VyrTestBodies::Plate();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestMeshPart part("Capture");
    VyrTestMeshPart neighbour("Neighbour");
    if (c.meshCapture >= 0)
    {
      ASSERT_EQ(part.part->SetParameter("Mesh", "AutomaticMeshCapture", c.meshCapture), S_OK);
    }
    // Set in every case, but it counts only when the part's capture value is 2. The other cases
    // must still show 0.3, which proves that 0.7 is not picked up merely for being there.
    ASSERT_EQ(part.part->SetParameter("Mesh", "AutomaticMeshCaptureTolValue", 0.7), S_OK);
    if (c.capturesAPart)
    {
      VyrQelListOfMeshPart captured;
      captured.Append(neighbour.part);
      ASSERT_EQ(part.part->SetCapturedMeshParts(captured), S_OK);
    }
    NamedParameters parameters;
    // Names are looked up letter for letter, so the keys, "LogosMaxHeigthValue" included, must
    // stay spelt as the reader asks for them.
    parameters.switches = {
        {"AutomaticCurveCapture", true}, {"SuppressHoles", true}, {"LogosSuppression", true}};
    parameters.reals = {{"GeometrySizeValue", 4.0},
                        {"AutomaticCurveCaptureTolValue", 0.3},
                        {"SuppressHolesValue", 2.5},
                        {"LogosMaxHeigthValue", 0.8},
                        {"LogosMaxSizeValue", 6.0}};
    // Declared outside the inner block so that the set outlives the manager and can be examined
    // after it has gone.
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);

    VyrQelPath* path = nullptr;
    ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body.operator->(), path), S_OK);
    VyrQelTessSupport support;
    auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
    path->Release();
    support.SetSupport(definition);
    definition->Release();
    ASSERT_EQ(support.SetParameters(0.0, 0.05, 0.5, 0, 5.0, VyrPI / 4.0), S_OK);
    support.UpdateEdges();
    TopologyWithParameters topology(part.part, parameters, c.rules ? rules.Get() : nullptr);
    {
      VyrQelTopManager manager;
      topology.SetManager(&manager);
      // The table of the specifications on both channels.
      VyrTrace* channels[2] = {VyrQelTraceServices::_Print, VyrQelTraceServices::_MshRef};
      bool wasActive[2] = {false, false};
      for (int i = 0; i < 2; ++i)
      {
        // The channels are static and shared with other tests, so their state is noted before it
        // is changed.
        wasActive[i] = channels[i]->IsActive();
        channels[i]->SetActive(true);
        channels[i]->StartCapture();
      }
      // EXPECT rather than ASSERT: an early return here would leave both channels capturing and
      // active for the tests that follow.
      EXPECT_EQ(manager.Initialize(&topology, part.part, &support), S_OK);
      std::string printed[2];
      for (int i = 0; i < 2; ++i)
      {
        // The text is copied out before the capture is cleared, and the channel then goes back to
        // standard output and its former state.
        printed[i] = channels[i]->GetCapture();
        channels[i]->ClearCapture();
        channels[i]->WriteToStandardOutput();
        channels[i]->SetActive(wasActive[i]);
      }
      // Mode 0 is printed as the word FALSE, the other modes as their number.
      const std::string mode = c.mode == 0 ? "Automatic capture mode     :FALSE\n"
                                           : "Automatic capture mode     :" + std::to_string(c.mode) + "\n";
      EXPECT_NE(printed[1].find(mode), std::string::npos) << printed[1];
      // The tolerance row is looked for only when a capture mode is on, though the getter below is
      // checked in all cases.
      if (c.mode != 0)
      {
        EXPECT_NE(printed[1].find(c.tolerance == 0.3 ? "Automatic capture tol.     :*REAL*4 1 0.300000\n"
                                                     : "Automatic capture tol.     :*REAL*4 1 0.700000\n"),
                  std::string::npos)
            << printed[1];
      }
      for (const char* row :
           {"Topology Size             : 4.000000 \n", "Suppress Holes             : TRUE\n",
            "Suppress Hole Min Diameter : 0.000000\n", "Suppress Hole Max Diameter : 2.500000\n",
            "Suppress Logos             : TRUE\n", "Suppress Logos Max Heigth : 0.800000\n",
            "Suppress Logos Max Size   : 6.000000\n"})
        EXPECT_NE(printed[0].find(row), std::string::npos) << row << printed[0];
      for (const char* row :
           {"Topology Size              :*REAL*4 1 4.000000\n", "Suppress Holes             :TRUE\n",
            "Suppress Hole Max Diameter :*REAL*4 1 2.500000\n",
            "Suppress Logos Max Size    :*REAL*4 1 6.000000\n"})
        EXPECT_NE(printed[1].find(row), std::string::npos) << row << printed[1];
      const VyrQelTopGlobalSpecifications* specs = manager.GetMeshSpecs();
      ASSERT_NE(specs, nullptr);
      EXPECT_EQ(specs->GetAutomaticCaptureMode(), c.mode);
      EXPECT_DOUBLE_EQ(specs->GetAutomaticCaptureTol(), c.tolerance);

      EXPECT_TRUE(specs->IsSuppressHoles());
      // Only the upper diameter is given as a parameter, 2.5. The lower bound has to be written as
      // 0 over the -1.
      double diameters[2] = {-1.0, -1.0};
      specs->GetSuppressHolesValues(diameters);
      EXPECT_EQ(diameters[0], 0.0);
      EXPECT_EQ(diameters[1], 2.5);

      double height = 0.0;
      double size = 0.0;
      specs->GetLogosSuppressionParameters(height, size);
      EXPECT_EQ(height, 0.8);
      EXPECT_EQ(size, 6.0);
      if (c.rules)
      {
        // One logo rule for shape 8, heights and sizes from 0 to the limits, both bounds on.
        VyrQelList<VyrIQelRule> logo = LogoRules(*rules);
        // Stops here on any other count, since the first element is read next.
        ASSERT_EQ(logo.Size(), 1);
        VyrQelFeatureSelection* selection = nullptr;
        ASSERT_EQ(logo[0]->GetSelection(selection), S_OK);
        ASSERT_NE(selection, nullptr);
        EXPECT_EQ(selection->GetType(), 8);
        ASSERT_EQ(selection->GetNumberOfRanges(), 2);
        // Range 0 is the height and range 1 the size, so the order of these limits matters.
        const double limits[2] = {0.8, 6.0};
        for (int index = 0; index < 2; index++)
        {
          unsigned char flags[2] = {0, 0};
          double range[2] = {-1.0, -1.0};
          ASSERT_EQ(selection->GetParameterRange(index, flags, range), S_OK);
          EXPECT_EQ(flags[0], 1);
          EXPECT_EQ(flags[1], 1);
          EXPECT_EQ(range[0], 0.0);
          EXPECT_EQ(range[1], limits[index]);
        }
      }
      // The manager has to let go while the topology, the part and the support are still there.
      // Its specifications then withdraw the rule they added to the set.
      manager.Remove();
    }
    EXPECT_EQ(LogoRules(*rules).Size(), 0);  // the specifications took their rule with them
  }
}

// The simplification size as the parameters leave it: the size asked for when simplification is
// on with a topology size given; otherwise a fifth of the topology size, marked as computed, and
// simplification off when the size asked for is 0.
TEST(GlobalSpecifications, TheSimplificationSizeIsTheOneAskedForOrAFifthOfTheTopologySize)
{
  // With a topology size of 4 the computed size is 4 / 5 = 0.8. The first case keeps 0.5 instead,
  // the second and third fall back to 0.8 with simplification off. The last stays on but uses a
  // fifth of the computed topology size, not its 0.5.
  const struct
  {
    const char* what;
    bool simplification;
    double minimumSize;
    double topologySize;  // 0: not given, computed from the body
    bool requested;
    bool asked;  // the size asked for is kept
  } cases[] = {
      {"asked for", true, 0.5, 4.0, true, true},
      {"on with a size of 0", true, 0.0, 4.0, false, false},
      {"off", false, 0.5, 4.0, false, false},
      {"on with a computed topology size", true, 0.5, 0.0, true, false},
  };
  VyrBody_var body = VyrTestBodies::Plate();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    VyrTestMeshPart part("Simplification");
    NamedParameters parameters;
    parameters.switches = {{"GeometrySimplification", c.simplification}};
    parameters.reals["MinimumSizeValue"] = c.minimumSize;
    // Leaving the entry out makes the lookup fail, which is what leads to a size computed from the
    // body. A stored 0 would be a different case.
    if (c.topologySize > 0.0)
      parameters.reals["GeometrySizeValue"] = c.topologySize;
    VyrQelPath* path = nullptr;
    ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body.operator->(), path), S_OK);
    VyrQelTessSupport support;
    auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
    path->Release();
    support.SetSupport(definition);
    definition->Release();
    ASSERT_EQ(support.SetParameters(0.0, 0.05, 0.5, 0, 5.0, VyrPI / 4.0), S_OK);
    support.UpdateEdges();
    TopologyWithParameters topology(part.part, parameters, nullptr);
    VyrQelTopManager manager;
    topology.SetManager(&manager);
    VyrTrace* print = VyrQelTraceServices::_Print;
    const bool wasActive = print->IsActive();
    print->SetActive(true);
    print->StartCapture();
    // As above, a failure must not return early, or the print channel would stay in capture.
    EXPECT_EQ(manager.Initialize(&topology, part.part, &support), S_OK);
    const std::string printed = print->GetCapture();
    print->ClearCapture();
    print->WriteToStandardOutput();
    print->SetActive(wasActive);
    const VyrQelTopGlobalSpecifications* specs = manager.GetMeshSpecs();
    ASSERT_NE(specs, nullptr);
    const double size = specs->GetMaxSize();
    if (c.topologySize > 0.0)
    {
      EXPECT_EQ(size, c.topologySize);
    }
    // The grouping size is a fifth of the topology size in every case, even where the
    // simplification size asked for is kept.
    EXPECT_DOUBLE_EQ(specs->GetGroupingSize(), size / 5.0);
    EXPECT_EQ(specs->IsSimplificationRequested() != 0, c.requested);
    EXPECT_DOUBLE_EQ(specs->GetSimplificationSize(), c.asked ? c.minimumSize : size / 5.0);
    char row[128];
    // When the size was asked for, the empty suffix still leaves a blank before the line ends, as
    // in "0.500000 " followed by an empty line. The search is exact, so that blank must stay.
    std::snprintf(row, sizeof row, "Simplification Size       : %f %s\n\n", specs->GetSimplificationSize(),
                  c.asked ? "" : "( Computed )");
    EXPECT_NE(printed.find(row), std::string::npos) << row << printed;
    // The two forms are spaced differently: TRUE is matched as a row at the start of a line, FALSE
    // as a row followed by an empty line.
    EXPECT_NE(printed.find(c.requested ? "\nGeometry Simplification   : TRUE\n"
                                       : "Geometry Simplification   : FALSE\n\n"),
              std::string::npos)
        << printed;
    std::snprintf(row, sizeof row, "Topology Size             : %f %s\n", size,
                  c.topologySize > 0.0 ? "" : "( Computed )");
    EXPECT_NE(printed.find(row), std::string::npos) << row << printed;
    manager.Remove();
  }
}
