// The curves of a projected-curve specification taken from the composite data of its mesh part: each
// object of the composite definition, and each CAD edge under it, becomes a connector placed as the
// part is.
#include "VyrBodyBuilder.h"
#include "VyrEQelTopologySpecProjectCurve.h"
#include "VyrIQelCompositeDataInfo.h"
#include "VyrIQelCompositeEntry.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelTopologySpecification.h"
#include "VyrListPtrVyrCell.h"
#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQelListOfPath.h"
#include "VyrQelLocalSpecificationServices.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrRawCollint.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// One entry of the composite definition and the objects it names.
class TestEntry : public VyrIQelCompositeEntry
{
public:
  explicit TestEntry(std::vector<VyrBaseUnknown*> objects) : _Objects(std::move(objects)) {}
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (iid == IID_VyrIQelCompositeEntry)
    {
      AddRef();
      *out = static_cast<VyrIQelCompositeEntry*>(this);
      return S_OK;
    }
    return VyrBaseUnknown::QueryInterface(iid, out);
  }
  bool IsToTreat() override { return true; }
  HRESULT GetObjects(VyrListValVyrBaseUnknown_var& objects) override
  {
    for (VyrBaseUnknown* object : _Objects)
      objects.Append(VyrBaseUnknown_var(object));
    return S_OK;
  }

private:
  std::vector<VyrBaseUnknown*> _Objects;
};

// The composite data that the part's "Topology" component offers.
class TestCompositeData : public VyrIQelCompositeDataInfo
{
public:
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (iid == IID_VyrIQelCompositeDataInfo)
    {
      AddRef();
      *out = static_cast<VyrIQelCompositeDataInfo*>(this);
      return S_OK;
    }
    return VyrBaseUnknown::QueryInterface(iid, out);
  }
  bool IsCompositeData() override { return true; }
  HRESULT GetCompositeEntries(VyrRawCollPV& entries) override
  {
    for (TestEntry* entry : held)
    {
      entry->AddRef();
      entries.Append(static_cast<VyrIQelCompositeEntry*>(entry));
    }
    return S_OK;
  }
  std::vector<TestEntry*> held;
};

// A manager and a surface mesh part made by it.
void MakeSurfacePart(VyrHandle<VyrIQelMeshManager>& manager, VyrHandle<VyrIQelMeshPart>& part)
{
  VyrIQelMeshManager* madeManager = nullptr;
  ASSERT_EQ(VyrQelMeshManagerServices::CreateManager(madeManager), S_OK);
  manager.Attach(madeManager);
  VyrIQelMeshPart* madePart = nullptr;
  manager->CreateMeshPart("Surface", "2D", nullptr, madePart);
  part.Attach(madePart);
  ASSERT_TRUE(part);
}

// A projected-curve specification of the part whose "ConnectorList" names the support.
void MakeCurveSpecification(VyrIQelMeshPart* part, VyrQelPath* support, VyrIQelLocalSpecification_var& local,
                            VyrEQelTopologySpecProjectCurve*& curve)
{
  VyrIQelLocalSpecification* made = nullptr;
  VyrQelLocalSpecificationServices::Create("VyrQelExternalCurveLocalSpec_Memory", nullptr, "Topology",
                                           "curve", part, made);
  local.Attach(made);
  ASSERT_TRUE(local);
  VyrQelListOfPath named;
  named.Append(support);
  ASSERT_EQ(local->AddSupports("ConnectorList", named), S_OK);
  const VyrIQelTopologySpecification_var spec(local.Get());
  curve = spec ? dynamic_cast<VyrEQelTopologySpecProjectCurve*>(spec->GetImpl()) : nullptr;
  ASSERT_NE(curve, nullptr);
}
}  // namespace

// The part lies 50 above its body's own frame. One entry names the first edge of the body, the other
// the whole body: the two edges come out once each, in that order, placed as the part and under its
// support, so that their curves are projected where the part lies.
TEST(CompositeConnectors, EachCurveOfTheCompositeDataIsAConnectorPlacedAsThePart)
{
  const VyrBody_var body = VyrBodyBuilder::Polyline({{0.0, 0.0, 0.0}, {10.0, 0.0, 0.0}, {10.0, 5.0, 0.0}});
  ASSERT_EQ(body->GetNumberOfCells(1), 2);
  TestEntry first({body->GetCell(1, 1)});
  TestEntry whole({body.Get()});
  TestCompositeData composite;
  composite.held = {&first, &whole};
  {
    VyrHandle<VyrIQelMeshManager> manager;
    VyrHandle<VyrIQelMeshPart> part;
    ASSERT_NO_FATAL_FAILURE(MakeSurfacePart(manager, part));

    VyrQelPath* support = nullptr;
    ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body.Get(), support), S_OK);
    support->SetTransformation(VyrMathTransformation(VyrMathVector(0.0, 0.0, 50.0)));
    ASSERT_EQ(part->SetSupport(support), S_OK);
    ASSERT_EQ(part->SetComponent("Topology", &composite), S_OK);

    VyrIQelLocalSpecification_var local;
    VyrEQelTopologySpecProjectCurve* curve = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeCurveSpecification(part.Get(), support, local, curve));

    EXPECT_TRUE(curve->IsCompositeConnector());
    VyrQelListOfPath connectors;
    ASSERT_EQ(curve->GetCompositeConnectors(connectors), S_OK);
    ASSERT_EQ(connectors.Size(), 2);
    for (int i = 1; i <= 2; ++i)
    {
      SCOPED_TRACE(i);
      VyrQelPath* connector = connectors[i];
      ASSERT_NE(connector, nullptr);
      EXPECT_EQ(connector->GetBody(), body.Get());
      ASSERT_EQ(connector->GetCells().size(), 1u);
      EXPECT_EQ(connector->GetCells().front(), body->GetCell(1, i));
      EXPECT_EQ(connector->GetTransformation().GetTranslation().GetZ(), 50.0);
      EXPECT_TRUE(connector->IsMatching(support));
    }
    support->Release();
  }
  // Every entry handed out was given back.
  EXPECT_EQ(first.AddRef(), 2u);
  first.Release();
  EXPECT_EQ(whole.AddRef(), 2u);
  whole.Release();
}

// Once every specification is applied, the weld extremities are sought along the CAD edges of the
// connectors. For connectors taken from the composite data those are the edges the data name, not
// every edge of the part's support that "ConnectorList" names.
TEST(CompositeConnectors, TheCurveEdgesOfAllConnectorsAreThoseOfTheCompositeData)
{
  const VyrBody_var body =
      VyrBodyBuilder::Polyline({{0.0, 0.0, 0.0}, {10.0, 0.0, 0.0}, {10.0, 5.0, 0.0}, {0.0, 5.0, 0.0}});
  ASSERT_EQ(body->GetNumberOfCells(1), 3);
  TestEntry second({body->GetCell(1, 2)});
  TestCompositeData composite;
  composite.held.push_back(&second);
  {
    VyrHandle<VyrIQelMeshManager> manager;
    VyrHandle<VyrIQelMeshPart> part;
    ASSERT_NO_FATAL_FAILURE(MakeSurfacePart(manager, part));
    VyrQelPath* support = nullptr;
    ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body.Get(), support), S_OK);
    ASSERT_EQ(part->SetSupport(support), S_OK);

    VyrIQelLocalSpecification_var local;
    VyrEQelTopologySpecProjectCurve* curve = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeCurveSpecification(part.Get(), support, local, curve));

    VyrListPtrVyrCell edges;
    VyrQelListOfPath paths;
    VyrQelMapPtrToInt tags(32, 100);
    VyrRawCollint onBody;
    bool multiple = true;
    // Without composite data the connector listed is the support itself, and all its edges are taken.
    ASSERT_EQ(curve->GetAllCurveEdges(edges, paths, tags, onBody, multiple), S_OK);
    EXPECT_EQ(edges.Size(), 3);

    ASSERT_EQ(part->SetComponent("Topology", &composite), S_OK);
    ASSERT_TRUE(curve->IsCompositeConnector());
    ASSERT_EQ(curve->GetAllCurveEdges(edges, paths, tags, onBody, multiple), S_OK);
    ASSERT_EQ(edges.Size(), 1);
    EXPECT_EQ(edges[1], body->GetCell(1, 2));
    ASSERT_EQ(paths.Size(), 1);
    EXPECT_TRUE(paths[1]->IsMatching(support));
    EXPECT_FALSE(multiple);
    support->Release();
  }
  EXPECT_EQ(second.AddRef(), 2u);
  second.Release();
}
