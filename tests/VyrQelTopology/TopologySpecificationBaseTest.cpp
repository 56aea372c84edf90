// The common base of the local topology specifications and its memory services: the creation
// number, the pass a specification belongs to, its geometric errors and the geometry link of its
// connectors.

#include "VyrEQelTopologySpecProjectCurve.h"
#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelTopologySpecification.h"
#include "VyrObject.h"
#include "VyrQelEnvironment.h"
#include "VyrQelExtITopologySpecification.h"
#include "VyrQelGeomError.h"
#include "VyrQelListOfPath.h"
#include "VyrQelLocalSpecificationServices.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelPath.h"

#include <gtest/gtest.h>

// A kind that shows what the base keeps for its subclasses.
class VyrEQelTestTopologySpec : public VyrQelExtITopologySpecification
{
  VYR_DECLARE_CLASS(VyrEQelTestTopologySpec)

public:
  using VyrQelExtITopologySpecification::AddError;
  using VyrQelExtITopologySpecification::GetGeometryLink;
  using VyrQelExtITopologySpecification::GetTopology;
  using VyrQelExtITopologySpecification::IsBeforeSimplification;
  using VyrQelExtITopologySpecification::IsSelectionNotEmpty;

  bool IsValidSelection(int count, VyrBaseUnknown** objects) override
  {
    return IsSelectionNotEmpty(count, objects);
  }
};

VYR_DEFINE_EXTENSION(VyrEQelTestTopologySpec, VyrQelExtITopologySpecification,
                     "VyrQelTestTopologySpec_Memory");
VYR_REGISTER_BOA(VyrIQelTopologySpecification, VyrEQelTestTopologySpec);

namespace
{
struct Fixture
{
  VyrHandle<VyrIQelMeshManager> manager;
  VyrHandle<VyrIQelMeshPart> part;
  VyrIQelLocalSpecification_var local;
  VyrIQelTopologySpecification_var spec;

  explicit Fixture(const char* lateType = "VyrQelTestTopologySpec_Memory")
  {
    VyrIQelMeshManager* madeManager = nullptr;
    VyrQelMeshManagerServices::CreateManager(madeManager);
    manager.Attach(madeManager);
    VyrIQelMeshPart* madePart = nullptr;
    manager->CreateMeshPart("Surface", "2D", nullptr, madePart);
    part.Attach(madePart);
    VyrIQelLocalSpecification* made = nullptr;
    VyrQelLocalSpecificationServices::Create(lateType, nullptr, "Topology", "spec", part.Get(), made);
    local.Attach(made);
    spec = VyrIQelTopologySpecification_var(local.Get());
  }

  VyrEQelTestTopologySpec* Kind() const { return dynamic_cast<VyrEQelTestTopologySpec*>(spec->GetImpl()); }
};
}  // namespace

TEST(TopologySpecification, KeepsItsCreationNumberInItsMemoryServices)
{
  const Fixture fixture;
  ASSERT_TRUE(fixture.spec);
  ASSERT_TRUE(fixture.Kind());
  unsigned number = 99;
  EXPECT_EQ(fixture.spec->GetCreationNumber(number), S_OK);
  EXPECT_EQ(number, 0u);
  fixture.spec->SetCreationNumber(12);
  EXPECT_EQ(fixture.spec->GetCreationNumber(number), S_OK);
  EXPECT_EQ(number, 12u);
  fixture.spec->OnRegister();
  fixture.spec->OnUnregister();
  EXPECT_EQ(fixture.spec->GetCreationNumber(number), S_OK);
  EXPECT_EQ(number, 12u);
  // The part has no "Topology" component yet.
  EXPECT_EQ(fixture.Kind()->GetTopology(), nullptr);
  EXPECT_EQ(fixture.spec->Apply(), S_OK);
  EXPECT_EQ(fixture.spec->PostApply(), S_OK);

  // In a host that keeps documents the services are the host's, which this library has none of.
  VyrQelEnvironment::SetEnvironment(0);
  const Fixture documents;
  EXPECT_EQ(documents.spec->GetCreationNumber(number), E_FAIL);
  EXPECT_EQ(number, 0u);
  VyrQelEnvironment::SetEnvironment(1);
}

// Only a weld line has work to do once every specification is applied: a plain projected curve
// passes, and a projection whose host is no specification of a mesh part cannot tell which it is.
TEST(TopologySpecification, OnlyAProjectionOnItsSpecificationPassesItsPostApply)
{
  const Fixture plain("VyrQelExternalCurveLocalSpec_Memory");
  ASSERT_TRUE(plain.spec);
  ASSERT_TRUE(dynamic_cast<VyrEQelTopologySpecProjectCurve*>(plain.spec->GetImpl()));
  EXPECT_EQ(plain.spec->PostApply(), S_OK);

  // A host object of a projected curve's late type that answers no specification of a mesh part.
  VyrBaseUnknown_var host;
  host.Attach(new VyrObject("VyrQelExternalCurveLocalSpec"));
  void* found = nullptr;
  ASSERT_EQ(host->QueryInterface(IID_VyrIQelTopologySpecification, &found), S_OK);
  VyrIQelTopologySpecification_var alone;
  alone.Attach(static_cast<VyrIQelTopologySpecification*>(found));
  EXPECT_EQ(alone->PostApply(), E_FAIL);
}

TEST(TopologySpecification, AppliesBeforeSimplificationOnlyWhenAskedWithOne)
{
  const Fixture fixture;
  ASSERT_TRUE(fixture.Kind());
  EXPECT_FALSE(fixture.Kind()->IsBeforeSimplification());  // never set
  for (const auto& [value, before] : {std::pair{1, true}, {0, false}, {2, false}, {3, false}, {-1, false}})
  {
    ASSERT_EQ(fixture.local->SetAttribute("BeforeSimplification", value), S_OK);
    EXPECT_EQ(fixture.Kind()->IsBeforeSimplification(), before) << value;
  }
}

TEST(TopologySpecification, NeedsAGeometryLinkOnItsFirstConnectorOrItself)
{
  const Fixture fixture;
  ASSERT_TRUE(fixture.Kind());
  VyrIQelGeometryLink* link = reinterpret_cast<VyrIQelGeometryLink*>(1);
  unsigned char onSpecification = 0;
  EXPECT_EQ(fixture.Kind()->GetGeometryLink(link, onSpecification), E_FAIL);  // no connector
  EXPECT_EQ(link, nullptr);
  EXPECT_EQ(onSpecification, 1);

  VyrQelListOfPath connectors;
  VyrHandle<VyrQelPath> path;
  path.Attach(new VyrQelPath);
  path->AddObject(fixture.part.Get());  // a leaf without a link
  connectors.Append(path.Get());
  ASSERT_EQ(fixture.local->AddSupports("ConnectorList", connectors), S_OK);
  EXPECT_EQ(fixture.Kind()->GetGeometryLink(link, onSpecification), E_FAIL);
  EXPECT_EQ(onSpecification, 1);

  VyrBaseUnknown* objects[1] = {fixture.part.Get()};
  EXPECT_FALSE(fixture.spec->IsValidSelection(0, objects));
  EXPECT_FALSE(fixture.spec->IsValidSelection(1, nullptr));
  EXPECT_TRUE(fixture.spec->IsValidSelection(1, objects));
}
