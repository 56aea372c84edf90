// The surface mesher objects as a host reaches them: by late type and interface, with the components
// they make for their parts, the parameters of the directly driven mesher and its support check.
#include "VyrEQelBoxMesher.h"
#include "VyrEQelCloneMesherMemory.h"
#include "VyrEQelStudioOfTopMesher.h"
#include "VyrEQelSurfaceMesherMemory.h"
#include "VyrEQelSurfaceMesherObj.h"
#include "VyrEQelSurfaceQuadRulesMesherAdapter.h"
#include "VyrEQelSurfaceRulesMesherAdapter.h"
#include "VyrEQelSurfaceTriaRulesMesherAdapter.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartFactory.h"
#include "VyrIQelMesher.h"
#include "VyrIQelMesherParameterAccess.h"
#include "VyrIQelParameterAccess.h"
#include "VyrFillDictionary.h"
#include "VyrQelStListOfObjects.h"
#include "VyrIQelParameterWriteAccess.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrIQelRulesMesherAdapter.h"
#include "VyrIQelStreamListener.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelTopManager.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopologyMemory.h"
#include "VyrIQelTopology.h"
#include "VyrIQelVirtualBox.h"
#include "VyrInstantiate.h"
#include "VyrIQelMesh.h"
#include "VyrObject.h"
#include "VyrError.h"
#include "VyrIQelConnectivity.h"
#include "VyrQelElement.h"
#include "VyrQelErrorServices.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelGenericMesher.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStudioBase.h"
#include "VyrQelSupportDefinition.h"
#include "VyrTestBodies.h"
#include "VyrQelExtIStPartition.h"
#include "VyrTestStudioMeasures.h"
#include "VyrUnicodeString.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
template <class Interface>
Interface* Query(VyrBaseUnknown* object, const IID& iid)
{
  Interface* found = nullptr;
  if (FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&found))))
    return nullptr;
  return found;
}

// The keys of the errors reported since the last clear.
std::string ReportedKeys()
{
  std::string keys;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    keys += error->GetKey() + " ";
  return keys;
}
}  // namespace

TEST(SurfaceMesherObjects, EachLateTypeAnswersTheMesherInterfacesAndItsOwnAdapter)
{
  struct Case
  {
    const char* lateType;
    const char* adapterClass;
  };
  const Case cases[] = {
      {"VyrQelSurfaceRulesMesher_Memory", "VyrEQelSurfaceRulesMesherAdapter"},
      {"VyrQelSurfQuadMesher_Memory", "VyrEQelSurfaceQuadRulesMesherAdapter"},
      {"VyrQelSurfTriaMesher_Memory", "VyrEQelSurfaceTriaRulesMesherAdapter"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.lateType);
    auto* host = new VyrObject(c.lateType);
    auto* mesher = Query<VyrIQelMesher>(host, IID_VyrIQelMesher);
    ASSERT_NE(mesher, nullptr);
    auto* advanced = Query<VyrIQelAdvancedMesher>(host, IID_VyrIQelAdvancedMesher);
    auto* listener = Query<VyrIQelStreamListener>(host, IID_VyrIQelStreamListener);
    auto* factory = Query<VyrIQelMeshPartFactory>(host, IID_VyrIQelMeshPartFactory);
    auto* adapter = Query<VyrIQelRulesMesherAdapter>(host, IID_VyrIQelRulesMesherAdapter);
    auto* access = Query<VyrIQelMesherParameterAccess>(host, IID_VyrIQelMesherParameterAccess);
    ASSERT_NE(advanced, nullptr);
    ASSERT_NE(listener, nullptr);
    ASSERT_NE(factory, nullptr);
    ASSERT_NE(adapter, nullptr);
    ASSERT_NE(access, nullptr);
    EXPECT_STREQ(adapter->IsA(), c.adapterClass);

    // All four interfaces lead to the one mesher object.
    VyrBaseUnknown* implementation = mesher->GetImpl(0);
    EXPECT_EQ(advanced->GetImpl(0), implementation);
    EXPECT_EQ(factory->GetImpl(0), implementation);
    EXPECT_TRUE(implementation->IsAKindOf("VyrEQelSurfaceMesherMemory"));
    EXPECT_EQ(advanced->GetWorkshopString(), VyrString("VyrQelSurfaceWorkshop"));
    EXPECT_EQ(advanced->GetStudio(), nullptr);

    for (VyrBaseUnknown* held : {static_cast<VyrBaseUnknown*>(mesher), static_cast<VyrBaseUnknown*>(advanced),
                                 static_cast<VyrBaseUnknown*>(listener), static_cast<VyrBaseUnknown*>(factory),
                                 static_cast<VyrBaseUnknown*>(adapter), static_cast<VyrBaseUnknown*>(access)})
      held->Release();
    host->Release();
  }
}

TEST(SurfaceMesherObjects, TheTopologyComponentIsMadeOnceARequest)
{
  auto* host = new VyrObject("VyrQelSurfaceRulesMesher_Memory");
  auto* factory = Query<VyrIQelMeshPartFactory>(host, IID_VyrIQelMeshPartFactory);
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->InitializeMeshPart(nullptr), S_OK);

  VyrBaseUnknown* topology = factory->CreateMeshPartComponent("Topology");
  ASSERT_NE(topology, nullptr);
  EXPECT_TRUE(topology->IsAKindOf("VyrQelSurfaceRulesTopology_Memory"));
  EXPECT_TRUE(topology->IsAKindOf("VyrQelTopology_Memory"));
  EXPECT_EQ(factory->CreateMeshPartComponent("Topology"), topology);
  EXPECT_EQ(factory->CreateMeshPartComponent("Mesh"), factory->GetImpl(0));
  EXPECT_EQ(factory->CreateMeshPartComponent("Other"), nullptr);

  // The host's part holds its own reference on what it was given.
  topology->AddRef();
  auto* mesher = Query<VyrIQelMesher>(host, IID_VyrIQelMesher);
  ASSERT_NE(mesher, nullptr);
  EXPECT_EQ(mesher->Remove(), S_OK);
  VyrBaseUnknown* fresh = factory->CreateMeshPartComponent("Topology");
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, topology);
  topology->Release();

  mesher->Release();
  factory->Release();
  host->Release();
}

TEST(SurfaceMesherObjects, TheDirectMesherAnswersItsSizeAndOrder)
{
  auto* host = new VyrObject("VyrQelSurfaceMesherObj");
  auto* access = Query<VyrIQelParameterAccess>(host, IID_VyrIQelParameterAccess);
  auto* mesher = Query<VyrIQelMesher>(host, IID_VyrIQelMesher);
  ASSERT_NE(access, nullptr);
  ASSERT_NE(mesher, nullptr);
  auto* direct = dynamic_cast<VyrEQelSurfaceMesherObj*>(mesher->GetImplementation());
  ASSERT_NE(direct, nullptr);

  double size = 0.0;
  EXPECT_EQ(access->GetParameter("MeshSize", size), S_OK);
  EXPECT_EQ(size, -1.0);  // until the caller gives one
  // No topology takes the size yet, but the mesher keeps it.
  direct->SetMeshSize(4.0);
  EXPECT_EQ(access->GetParameter("MeshSize", size), S_OK);
  EXPECT_EQ(size, 4.0);

  int order = 0;
  EXPECT_EQ(access->GetParameter("ElementOrder", order), S_OK);
  EXPECT_EQ(order, 1);
  EXPECT_EQ(access->GetParameter("ElementShape", order), E_FAIL);
  EXPECT_EQ(order, 0);
  EXPECT_EQ(access->GetParameter("Other", size), E_FAIL);
  EXPECT_EQ(size, 0.0);
  unsigned char flag = 1;
  EXPECT_EQ(access->GetParameter("AbsoluteSag", flag), E_NOTIMPL);
  VyrQelListOfPath paths;
  EXPECT_EQ(access->GetParameter("Support", paths), E_FAIL);
  VyrUnicodeString text = "QuadsOnly";
  EXPECT_EQ(access->GetParameter("ElementShape", text), E_FAIL);
  EXPECT_EQ(text, "");
  // No stamp is kept: each answers 0, not implemented; the bag's updates have nothing to do.
  using Stamp = HRESULT (*)(VyrIQelParameterAccess*, unsigned&);
  const Stamp stamps[] = {
      [](VyrIQelParameterAccess* a, unsigned& s) { return a->GetBagStamp(s); },
      [](VyrIQelParameterAccess* a, unsigned& s) { return a->GetBagUpdateStamp(s); },
      [](VyrIQelParameterAccess* a, unsigned& s) { return a->GetParameterStamp("MeshSize", s); },
  };
  for (const Stamp stampOf : stamps)
  {
    unsigned stamp = 7;
    EXPECT_EQ(stampOf(access, stamp), E_NOTIMPL);
    EXPECT_EQ(stamp, 0u);
  }
  EXPECT_EQ(access->RemoveParameters(), S_OK);
  EXPECT_EQ(access->UpdateBag(), S_OK);
  EXPECT_EQ(access->IsBagUpToDate(), 0);
  EXPECT_EQ(direct->GetWorkshopString(), VyrString("VyrQelSurfaceWorkshop"));
  EXPECT_EQ(direct->GetDimension(), 2);
  EXPECT_EQ(direct->GetImplementation(), direct);

  // Without support nothing can be meshed; the feature it gives is only its topology.
  EXPECT_EQ(direct->GetSupportDefinition(), nullptr);
  VyrBaseUnknown* feature = nullptr;
  EXPECT_EQ(direct->GetFeature("Mesh", feature), E_FAIL);
  EXPECT_EQ(feature, nullptr);
  EXPECT_EQ(direct->GlobalUnMesh(), E_UNEXPECTED);
  EXPECT_EQ(direct->GlobalMesh(), E_FAIL);

  mesher->Release();
  access->Release();
  host->Release();
}

TEST(SurfaceMesherObjects, TheDirectMesherChecksItsSupport)
{
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart("surface", "2D", nullptr, part);
  ASSERT_NE(part, nullptr);

  auto* direct = new VyrEQelSurfaceMesherObj();
  EXPECT_EQ(direct->InternalCheck(nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(direct->InternalCheck(part, 1), E_FAIL);  // no support

  struct Case
  {
    const char* name;
    VyrBody_var body;
    HRESULT expected;
    const char* key;
  };
  const Case cases[] = {
      {"plate", VyrTestBodies::Plate(), S_OK, ""},
      {"wire", VyrTestBodies::Wire(), E_FAIL, "ERR_0005 "},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelErrorServices::ClearReportedErrors();
    VyrQelPath* path = nullptr;
    ASSERT_EQ(VyrQelPathFactory::BuildFromObject(c.body, path), S_OK);
    direct->SetSupport(path);
    path->Release();
    VyrQelPath* kept = nullptr;
    direct->GetSupport(kept);
    EXPECT_EQ(kept, path);
    EXPECT_EQ(direct->InternalCheck(part, 1), c.expected);
    EXPECT_EQ(ReportedKeys(), c.key);
    VyrQelSupportDefinition* definition = direct->GetSupportDefinition();
    ASSERT_NE(definition, nullptr);
    definition->Release();
  }
  direct->SetSupport(nullptr);
  direct->Release();
  part->Release();
  manager->Release();
}

TEST(SurfaceMesherObjects, TheStudioDimensionFollowsTheKindOfMesher)
{
  struct Case
  {
    const char* lateType;
    int dimension;
  };
  const Case cases[] = {
      {"VyrQelBeamRulesMesher", 1},
      {"VyrQelPartitionHexMesher", 3},
      {"VyrQelSweep3DMesher", 3},
      {"VyrQelSurfaceRulesMesher_Memory", 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.lateType);
    auto* host = new VyrObject(c.lateType, "VyrQelTopologyMesher");
    auto* studio = Query<VyrIQelStudio>(host, IID_VyrIQelStudio);
    ASSERT_NE(studio, nullptr);
    auto* topMesher = dynamic_cast<VyrEQelStudioOfTopMesher*>(studio->GetImpl(0));
    ASSERT_NE(topMesher, nullptr);
    EXPECT_EQ(topMesher->ComputeDimension(), c.dimension);
    // Neither a beam nor a hex mesher of these tests offers a parameter access.
    if (c.dimension != 2)
    {
      EXPECT_EQ(topMesher->Initialize(host, nullptr), E_FAIL);
    }
    EXPECT_EQ(topMesher->Remove(), S_FALSE);  // never initialised
    studio->Release();
    host->Release();
  }
}

// A studio whose mesh part cannot be read still gets its managers, which hold it in turn: its
// removal frees them although the studio was never initialised, and so the studio itself.
TEST(SurfaceMesherObjects, RemovingAStudioThatFoundNoMeshPartFreesItsManagers)
{
  const int studios = VyrQelStudioBase::GetNumberOfStudios();
  auto* host = new VyrObject("VyrQelSurfaceRulesMesher_Memory");
  auto* studio = Query<VyrIQelStudio>(host, IID_VyrIQelStudio);
  ASSERT_NE(studio, nullptr);
  EXPECT_EQ(studio->Initialize(host, nullptr), S_OK);  // the host object is no mesh part
  EXPECT_EQ(studio->IsInitialized(), 0);
  EXPECT_NE(studio->GetSpecManager(), nullptr);
  EXPECT_EQ(studio->Remove(), S_FALSE);
  EXPECT_EQ(studio->GetSpecManager(), nullptr);
  studio->Release();
  host->Release();
  EXPECT_EQ(VyrQelStudioBase::GetNumberOfStudios(), studios);
}

namespace
{
// A box support as the host gives it.
class TestBox : public VyrIQelVirtualBox
{
public:
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (iid == IID_VyrIQelVirtualBox)
    {
      AddRef();
      *out = static_cast<VyrIQelVirtualBox*>(this);
      return S_OK;
    }
    return VyrBaseUnknown::QueryInterface(iid, out);
  }
  HRESULT GetFrame(double origin[3], double u[3], double v[3], double w[3]) override
  {
    for (int k = 0; k < 3; ++k)
    {
      origin[k] = 0.0;
      u[k] = k == 0 ? 1.0 : 0.0;
      v[k] = k == 1 ? 2.0 : 0.0;
      w[k] = k == 2 ? 3.0 : 0.0;
    }
    return S_OK;
  }
};
}  // namespace

TEST(BoxMesher, ItsCornersComeFromTheBoxFrameAndASizeIsNeeded)
{
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart("box", "2D", nullptr, part);
  auto* mesher = new VyrEQelBoxMesher();
  EXPECT_EQ(mesher->Check(nullptr), E_INVALIDARG);
  EXPECT_EQ(mesher->Check(part), E_FAIL);  // no box behind the support
  EXPECT_EQ(mesher->Mesh(nullptr), E_INVALIDARG);

  auto* box = new TestBox();
  auto* path = new VyrQelPath(std::vector<VyrBaseUnknown*>{box});
  part->SetSupport(path);
  EXPECT_EQ(mesher->Check(part), S_OK);
  ASSERT_EQ(mesher->Init(part), S_OK);
  ASSERT_EQ(mesher->ComputeBoxCorners(), S_OK);
  unsigned char flag = 1;
  EXPECT_EQ(mesher->IsMeshingBodies(part, flag), S_OK);
  EXPECT_EQ(flag, 0);

  // Without a positive size (or without the triangle template) no studio is made and nothing is
  // meshed.
  part->SetParameter("Mesh", "MeshSizeValue", 0.0);
  EXPECT_TRUE(FAILED(mesher->InitializeStudio()));
  EXPECT_EQ(mesher->GetStudio(), nullptr);
  EXPECT_EQ(part->GetMesh()->GetNumberOfNodes(), 0);

  // Corners 6 and 7 are the far corners of the box frame.
  for (int face = 0; face < 6; ++face)
    for (int i = 0; i < 4; ++i)
    {
      const int corner = VyrEQelBoxMesher::FaceCorners[face][i];
      const int edge = VyrEQelBoxMesher::FaceEdges[face][i];
      // Each face edge joins two corners of the face.
      int found = 0;
      for (int j = 0; j < 4; ++j)
        found += VyrEQelBoxMesher::EdgeCorners[edge][0] == VyrEQelBoxMesher::FaceCorners[face][j] ||
                 VyrEQelBoxMesher::EdgeCorners[edge][1] == VyrEQelBoxMesher::FaceCorners[face][j];
      EXPECT_EQ(found, 2) << "face " << face << " edge " << edge;
      EXPECT_GE(corner, 0);
    }

  // With a size: six quadrangles on the eight corners, and their partitions, the faces tagged in
  // face order.
  part->SetParameter("Mesh", "MeshSizeValue", 2.0);
  ASSERT_EQ(mesher->InitializeStudio(), S_OK);
  VyrIQelStudio* studio = mesher->GetStudio();
  ASSERT_NE(studio, nullptr);
  EXPECT_EQ(part->GetMesh()->GetNumberOfNodes(), 8);
  EXPECT_EQ(part->GetMesh()->GetNumberOfElements(), 6);
  EXPECT_EQ(studio->GetNumberOfPartitions(0), 8u);
  EXPECT_EQ(studio->GetNumberOfPartitions(1), 12u);
  EXPECT_EQ(studio->GetNumberOfPartitions(2), 6u);
  VyrQelStListOfPartitions partitions(26);
  ASSERT_EQ(studio->GetAllPartitions(partitions), S_OK);
  std::vector<unsigned int> tags;
  for (VyrIQelStPartition* partition : partitions)
    if (partition && partition->GetDimension() == 2)
      tags.push_back(partition->GetTag());
  std::sort(tags.begin(), tags.end());
  EXPECT_EQ(tags, (std::vector<unsigned int>{1, 2, 3, 4, 5, 6}));
  mesher->Remove();
  mesher->Release();
  path->Release();
  box->Release();
  part->Release();
  manager->Release();
}

TEST(RulesParameterAccess, AMesherWithoutPartOrRulesHasNoParameter)
{
  auto* host = new VyrObject("VyrQelSurfaceRulesMesher_Memory");
  auto* access = Query<VyrIQelParameterAccess>(host, IID_VyrIQelParameterAccess);
  ASSERT_NE(access, nullptr);
  double size = 5.0;
  EXPECT_EQ(access->GetParameter("MeshSizeValue", size), E_FAIL);
  EXPECT_EQ(size, 0.0);
  unsigned char on = 1;
  EXPECT_EQ(access->GetParameter("AutoMap", on), E_FAIL);
  EXPECT_EQ(on, 0);
  VyrUnicodeString text = "QuadsOnly";
  EXPECT_EQ(access->GetParameter("ElementShape", text), E_FAIL);
  EXPECT_EQ(text, "");
  VyrQelListOfPath paths;
  EXPECT_EQ(access->GetParameter("Support", paths), E_FAIL);
  // Its bag never changes: every stamp is 0 and removing does nothing.
  using Stamp = HRESULT (*)(VyrIQelParameterAccess*, unsigned&);
  const Stamp stamps[] = {
    [](VyrIQelParameterAccess* a, unsigned& s) { return a->GetBagStamp(s); },
    [](VyrIQelParameterAccess* a, unsigned& s) { return a->GetBagUpdateStamp(s); },
    [](VyrIQelParameterAccess* a, unsigned& s) { return a->GetParameterStamp("MeshSize", s); },
  };
  for (const Stamp stampOf : stamps)
  {
    unsigned stamp = 3;
    EXPECT_EQ(stampOf(access, stamp), S_OK);
    EXPECT_EQ(stamp, 0u);
  }
  EXPECT_EQ(access->RemoveParameters(), S_OK);
  EXPECT_EQ(access->IsBagUpToDate(), 1);
  access->Release();

  // The local-specification access of a mesher keeps what it made until it is removed.
  auto* mesherHost = new VyrObject("VyrQelMesher_Memory");
  auto* specs = Query<VyrIQelLocalSpecificationAccess>(mesherHost, IID_VyrIQelLocalSpecificationAccess);
  ASSERT_NE(specs, nullptr);
  VyrIQelLocalSpecification* spec = nullptr;
  EXPECT_EQ(specs->CreateSpecification(nullptr, "VyrQelMeshSizeSpec", nullptr, spec), E_FAIL);
  EXPECT_EQ(spec, nullptr);
  ASSERT_EQ(specs->CreateSpecification(mesherHost, "VyrQelMeshSizeSpec", nullptr, spec), S_OK);
  ASSERT_NE(spec, nullptr);
  VyrListValVyrBaseUnknown_var listed;
  EXPECT_EQ(specs->GetSpecifications("", listed), S_OK);
  EXPECT_EQ(listed.Size(), 1);
  EXPECT_EQ(specs->RemoveSpecification(spec), S_OK);
  EXPECT_EQ(specs->RemoveSpecification(spec), E_FAIL);  // no longer held
  spec->Release();
  listed.RemoveAll();
  EXPECT_EQ(specs->RemoveSpecification(nullptr), S_OK);
  specs->Release();
  mesherHost->Release();
  host->Release();
}

// A local specification's parameters read through its access: a switch is on only at 2, each read
// clears its output first, and the bag keeps no stamps.
TEST(SpecParameterAccess, ReadsTheSpecificationsValuesAndItsSwitchesAtTwo)
{
  auto* host = new VyrObject("VyrQelTestLocalSpec_Memory", "VyrQelLocalSpecification_Memory");
  auto* spec = Query<VyrIQelLocalSpecification>(host, IID_VyrIQelLocalSpecification);
  auto* access = Query<VyrIQelParameterAccess>(host, IID_VyrIQelParameterAccess);
  ASSERT_NE(spec, nullptr);
  ASSERT_NE(access, nullptr);
  ASSERT_EQ(spec->SetAttribute("Off", 1), S_OK);
  ASSERT_EQ(spec->SetAttribute("On", 2), S_OK);
  ASSERT_EQ(spec->SetAttribute("Three", 3), S_OK);
  ASSERT_EQ(spec->SetAttribute("Size", 2.5), S_OK);
  ASSERT_EQ(spec->SetAttribute("Name", VyrUnicodeString("rib")), S_OK);

  const struct
  {
    const char* name;
    HRESULT result;
    unsigned char on;
  } switches[] = {
      {"Off", S_OK, 0}, {"On", S_OK, 1}, {"Three", S_OK, 0}, {"Size", E_FAIL, 0}, {"None", E_FAIL, 0}};
  for (const auto& s : switches)
  {
    unsigned char on = 7;
    EXPECT_EQ(access->GetParameter(s.name, on), s.result) << s.name;
    EXPECT_EQ(on, s.on) << s.name;
  }

  VyrUnicodeString name("old");
  EXPECT_EQ(access->GetParameter("Name", name), S_OK);
  EXPECT_EQ(name, "rib");
  EXPECT_EQ(access->GetParameter("Size", name), E_FAIL);
  EXPECT_EQ(name, "");
  double size = 0.0;
  EXPECT_EQ(access->GetParameter("Size", size), S_OK);
  EXPECT_EQ(size, 2.5);
  int count = 9;
  EXPECT_EQ(access->GetParameter("Name", count), E_FAIL);
  EXPECT_EQ(count, 0);

  unsigned stamp = 5;
  EXPECT_EQ(access->GetParameterStamp("Size", stamp), E_NOTIMPL);
  EXPECT_EQ(stamp, 0u);
  stamp = 5;
  EXPECT_EQ(access->GetBagUpdateStamp(stamp), E_NOTIMPL);
  EXPECT_EQ(stamp, 0u);
  EXPECT_EQ(access->RemoveParameters(), E_NOTIMPL);
  EXPECT_EQ(access->UpdateBag(), S_OK);
  EXPECT_EQ(access->IsBagUpToDate(), 0);
  access->Release();
  spec->Release();
  host->Release();
}

// Meshed whole, the box mesher writes the mesh of its six faces into the part and keeps no studio;
// it meshes no shape and no body of the part's support.
TEST(BoxMesher, MeshesTheSixFacesOfTheBoxIntoThePart)
{
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart("box", "2D", nullptr, part);
  auto* box = new TestBox();
  auto* path = new VyrQelPath(std::vector<VyrBaseUnknown*>{box});
  part->SetSupport(path);
  part->SetParameter("Mesh", "MeshSizeValue", 0.5);
  auto* mesher = new VyrEQelBoxMesher();
  unsigned char flag = 1;
  EXPECT_EQ(mesher->IsMeshingShapes(part, flag), S_OK);
  EXPECT_EQ(flag, 0);
  VyrQelListOfPath* bodies = reinterpret_cast<VyrQelListOfPath*>(part);
  EXPECT_EQ(mesher->GetMeshedBodies(part, bodies), S_OK);
  EXPECT_EQ(bodies, nullptr);

  // Before an update it asks what the host's mesher base asks, a part; the other rules meshers ask
  // nothing.
  EXPECT_EQ(mesher->BeforeUpdating(nullptr), E_INVALIDARG);
  EXPECT_EQ(mesher->BeforeUpdating(part), S_OK);
  VyrIQelMesher* orphan = nullptr;
  ASSERT_EQ(VyrInstantiate("VyrQelOrphanRulesMesher_Memory", orphan), S_OK);
  EXPECT_EQ(orphan->BeforeUpdating(nullptr), S_OK);
  orphan->Release();

  EXPECT_EQ(mesher->Mesh(part), S_OK);
  EXPECT_EQ(mesher->GetStudio(), nullptr);
  // The part holds the six quadrangles on the corners that the studio took as its support, and the
  // triangles of the faces meshed at the size: each covers the 22 mm² of the 1 x 2 x 3 box, and every
  // node lies on a face of it.
  double quadrangles = 0.0, triangles = 0.0;
  int supportElements = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
  {
    VyrIQelConnectivity* connectivity = element->GetConnectivity();
    VyrQelGeometricalEngine* engine = connectivity->GetGeometricalEngine();
    ASSERT_TRUE(engine && SUCCEEDED(engine->Init(element)));
    const bool quadrangle = connectivity->GetName() == "QD4";
    supportElements += quadrangle ? 1 : 0;
    (quadrangle ? quadrangles : triangles) += engine->GetMainAreas()[0];
  }
  EXPECT_EQ(supportElements, 6);
  EXPECT_NEAR(quadrangles, 22.0, 1e-9);
  EXPECT_NEAR(triangles, 22.0, 1e-6);
  EXPECT_GT(part->GetMesh()->GetNumberOfElements(), 6 + 6 * 2 * 2);
  const double far[3] = {1.0, 2.0, 3.0};
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(part))
  {
    const double* xyz = node->GetCoordinates();
    bool onAFace = false;
    for (int k = 0; k < 3; ++k)
    {
      EXPECT_GE(xyz[k], -1e-9);
      EXPECT_LE(xyz[k], far[k] + 1e-9);
      onAFace = onAFace || std::fabs(xyz[k]) < 1e-9 || std::fabs(xyz[k] - far[k]) < 1e-9;
    }
    EXPECT_TRUE(onAFace) << xyz[0] << " " << xyz[1] << " " << xyz[2];
  }
  mesher->Release();
  path->Release();
  box->Release();
  part->Release();
  manager->Release();
}

namespace
{
// The sizes that the host keeps for its topology objects, by object.
std::map<const VyrBaseUnknown*, double>& GeometrySizes()
{
  static std::map<const VyrBaseUnknown*, double> sizes;
  return sizes;
}
}  // namespace

// The host's parameters of its topology objects: the direct mesher writes its size there, and the
// support of that kind of topology reads its geometry size from there.
class VyrEQelTestTopologyObjReader : public VyrIQelParameterAccess
{
  VYR_DECLARE_CLASS(VyrEQelTestTopologyObjReader)

public:
  HRESULT GetParameter(const char*, VyrQelListOfPath&) override { return E_FAIL; }
  HRESULT GetParameter(const char*, unsigned char& value) override { return (value = 0, E_FAIL); }
  HRESULT GetParameter(const char*, VyrUnicodeString&) override { return E_FAIL; }
  HRESULT GetParameter(const char* name, double& value) override
  {
    value = 0.0;
    const auto found = GeometrySizes().find(GetExtendedObject());
    if (std::string(name) != "GeometrySizeValue" || found == GeometrySizes().end())
      return E_FAIL;
    value = found->second;
    return S_OK;
  }
  HRESULT GetParameter(const char*, int& value) override { return (value = 0, E_FAIL); }
  HRESULT GetParameterStamp(const char*, unsigned int& stamp) override { return (stamp = 0, S_OK); }
  HRESULT GetBagStamp(unsigned int& stamp) override { return (stamp = 0, S_OK); }
  HRESULT RemoveParameters() override { return S_OK; }
  HRESULT UpdateBag() override { return S_OK; }
  unsigned char IsBagUpToDate() override { return 1; }
  HRESULT GetBagUpdateStamp(unsigned int& stamp) override { return (stamp = 0, S_OK); }
};

class VyrEQelTestTopologyObjWriter : public VyrIQelParameterWriteAccess
{
  VYR_DECLARE_CLASS(VyrEQelTestTopologyObjWriter)

public:
  HRESULT SetParameter(const char*, unsigned char) override { return E_FAIL; }
  HRESULT SetParameter(const char*, const VyrUnicodeString&) override { return E_FAIL; }
  HRESULT SetParameter(const char* name, double value) override
  {
    if (std::string(name) != "GeometrySizeValue")
      return E_FAIL;
    GeometrySizes()[GetExtendedObject()] = value;
    return S_OK;
  }
  HRESULT SetParameter(const char*, int) override { return E_FAIL; }
};

VYR_DEFINE_EXTENSION(VyrEQelTestTopologyObjReader, VyrIQelParameterAccess, "VyrQelTopologyObj");
VYR_REGISTER_BOA(VyrIQelParameterAccess, VyrEQelTestTopologyObjReader);
VYR_DEFINE_EXTENSION(VyrEQelTestTopologyObjWriter, VyrIQelParameterWriteAccess, "VyrQelTopologyObj");
VYR_REGISTER_BOA(VyrIQelParameterWriteAccess, VyrEQelTestTopologyObjWriter);

// A topology built in memory for the plate, outside any mesh part: its support is tessellated at the
// geometry size that the host keeps for the topology, and the plate is loaded, built into its one
// domain and simplified.
TEST(TopologyMemory, ThePlateIsLoadedBuiltAndSimplifiedAtTheHostsGeometrySize)
{
  VyrQelPath* path = nullptr;
  VyrBody_var plate = VyrTestBodies::Plate();
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(plate.operator->(), path), S_OK);
  {
    VyrQelTopologyMemory memory;
    ASSERT_EQ(memory.Init(), S_OK);
    auto* writer = Query<VyrIQelParameterWriteAccess>(memory.GetTopology(), IID_VyrIQelParameterWriteAccess);
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(writer->SetParameter("GeometrySizeValue", 10.0), S_OK);
    writer->Release();
    ASSERT_EQ(memory.SetSupport(plate.operator->(), path, 0, nullptr), S_OK);
    const VyrQelTopManager* manager = memory.GetTopology()->GetTopologyManager();
    ASSERT_NE(manager, nullptr);
    const VyrQelTessSupport* support = manager->GetTessSupport();
    ASSERT_NE(support, nullptr);
    // The sag is a hundredth of the size, the repair tolerance a tenth.
    ASSERT_NEAR(support->GetSag2(), 0.1 * 0.1, 1e-12);
    ASSERT_NEAR(support->GetRepairTolerance2(), 1.0, 1e-12);
    ASSERT_EQ(memory.Build(), S_OK);
    EXPECT_EQ(manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), 1);
    EXPECT_EQ(manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Face), 1);
    EXPECT_GE(manager->GetStep(), VyrQelStepClusteringDone);
  }
  path->Release();
}

// A host that keeps no geometry size for the topology, or a negative one, leaves nothing to scale the
// tessellation by: the support is refused at once, before anything is tessellated. A zero size is
// tessellated at the support's own bounds. Each case runs in a child that an alarm stops should the
// tessellation start at the modeller's own resolution, which on the plate does not end.
TEST(TopologyMemory, RefusesASupportWithoutAGeometrySize)
{
  constexpr unsigned kSecondsToAnswer = 20;
  VyrQelPath* path = nullptr;
  VyrBody_var plate = VyrTestBodies::Plate();
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(plate.operator->(), path), S_OK);
  const struct
  {
    const char* name;
    bool written;
    double size;
    HRESULT expected;
  } cases[] = {
      {"no size kept", false, 0.0, E_FAIL}, {"negative", true, -10.0, E_FAIL}, {"zero", true, 0.0, S_OK}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          alarm(kSecondsToAnswer);
          VyrQelTopologyMemory memory;
          bool answered = memory.Init() == S_OK;
          if (answered && c.written)
          {
            auto* writer =
                Query<VyrIQelParameterWriteAccess>(memory.GetTopology(), IID_VyrIQelParameterWriteAccess);
            answered = writer && writer->SetParameter("GeometrySizeValue", c.size) == S_OK;
            if (writer)
              writer->Release();
          }
          answered = answered && memory.SetSupport(plate.operator->(), path, 0, nullptr) == c.expected;
          std::_Exit(answered ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
  }
  path->Release();
}

// Driven by its caller (a support, a size, then the mesh), the direct mesher builds the topology of
// the plate and meshes it in its studio at that size: quadrangles of the front covering the plate.
TEST(SurfaceMesherObjects, TheDirectMesherMeshesItsSupportAtItsSize)
{
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart("surface", "2D", nullptr, part);
  auto* host = new VyrObject("VyrQelSurfaceMesherObj");
  auto* mesher = Query<VyrIQelMesher>(host, IID_VyrIQelMesher);
  ASSERT_NE(mesher, nullptr);
  auto* direct = dynamic_cast<VyrEQelSurfaceMesherObj*>(mesher->GetImplementation());
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(mesher->Mesh(nullptr), E_FAIL);

  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(VyrTestBodies::Plate(), path), S_OK);
  direct->SetSupport(path);
  path->Release();
  ASSERT_EQ(direct->SetMeshSize(10.0), S_OK);
  // The support alone first: built, the topology holds the plate's one domain, and nothing is meshed.
  ASSERT_EQ(direct->Init(part), S_OK);
  ASSERT_EQ(direct->BuildSupport(0), S_OK);
  EXPECT_EQ(direct->GetTopology()->GetTopologyManager()->GetNumberOfDomain(), 1);
  VyrQelStListOfObjects none;
  ASSERT_EQ(direct->GetAllElements(none), S_OK);
  EXPECT_EQ(none.GetNumberOf(), 0);
  direct->Remove();
  // Loaded only, the topology holds the plate's four vertices, four edges and face, and no domain yet.
  ASSERT_EQ(direct->Init(part), S_OK);
  ASSERT_EQ(direct->LoadSupport(), S_OK);
  const VyrQelTopManager* loaded = direct->GetTopology()->GetTopologyManager();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetNumberOfVertex(), 4);
  EXPECT_EQ(loaded->GetNumberOfEdge(), 4);
  EXPECT_EQ(loaded->GetNumberOfFace(), 1);
  EXPECT_EQ(loaded->GetNumberOfDomain(), 0);
  direct->Remove();

  ASSERT_EQ(mesher->Mesh(part), S_OK);
  ASSERT_NE(direct->GetStudio(), nullptr);
  VyrQelStListOfObjects faces;
  ASSERT_EQ(direct->GetAllElements(faces), S_OK);
  EXPECT_EQ(faces.GetNumberOf(), 50);  // the 10 x 5 squares of side 10
  double area = 0.0;
  for (VyrIQelStPartition* partition = direct->GetStudio()->GetFirstPartition(); partition;
       partition = partition->GetNext())
    if (partition->GetDimension() == 2)
      area += VyrTestArea(dynamic_cast<VyrQelExtIStPartition*>(partition->GetImpl()));
  EXPECT_NEAR(area, 5000.0, 1e-6);
  EXPECT_EQ(direct->Close(0), S_OK);
  // Its one feature is the topology it meshed on.
  VyrBaseUnknown* feature = nullptr;
  EXPECT_EQ(direct->GetFeature("Topology", feature), S_OK);
  ASSERT_NE(feature, nullptr);
  EXPECT_EQ(feature, static_cast<VyrBaseUnknown*>(direct->GetTopology()));
  // Closed on its studio and topology, the part hears that its mesh is complete.
  EXPECT_EQ(direct->OnClose(0), S_OK);
  EXPECT_TRUE(part->IsUpToDate());
  // Unmeshed, the studio holds no element any more, and a close says the mesh is not complete.
  EXPECT_EQ(direct->GlobalUnMesh(), S_OK);
  VyrQelStListOfObjects left;
  ASSERT_EQ(direct->GetAllElements(left), S_OK);
  EXPECT_EQ(left.GetNumberOf(), 0);
  EXPECT_EQ(direct->OnClose(0), S_OK);
  EXPECT_FALSE(part->IsUpToDate());
  mesher->Remove();
  direct->SetSupport(nullptr);
  mesher->Release();
  host->Release();
  part->Release();
  manager->Release();
  GeometrySizes().clear();
}

namespace
{
// One operation of the advanced mesher interface, asked of the tie adapter and of the mesher itself.
struct Forwarded
{
  const char* operation;
  std::function<HRESULT(VyrIQelAdvancedMesher*)> throughTie;
  std::function<HRESULT(VyrQelGenericMesher*)> direct;
};

template <class Call>
Forwarded Forward(const char* operation, Call call)
{
  return {operation, [call](VyrIQelAdvancedMesher* tie) { return call(tie); },
          [call](VyrQelGenericMesher* mesher) { return call(mesher); }};
}
}  // namespace

// The advanced mesher interface of each memory mesher hands every operation to the mesher's own: on
// a mesher without a part, each answer through the tie is the mesher's answer, the remesh flags set
// through it are the mesher's, and the two operations the meshers do not offer answer so.
TEST(SurfaceMesherObjects, TheAdvancedInterfaceAnswersAsTheMesherItself)
{
  VyrQelListOfTopologicalObject objects;
  VyrQelStListOfPartitions partitions;
  VyrUnicodeString text;
  unsigned char flag = 0;
  int first = 0, second = 0;
  const Forwarded operations[] = {
      Forward("Init", [](auto* m) { return m->Init(nullptr); }),
      Forward("LoadSupport", [](auto* m) { return m->LoadSupport(); }),
      Forward("LoadInitTopology", [](auto* m) { return m->LoadInitTopology(); }),
      Forward("LoadStreamedTopology", [](auto* m) { return m->LoadStreamedTopology(); }),
      Forward("BuildSupport", [](auto* m) { return m->BuildSupport(1, 1); }),
      Forward("UpdateDefaultMesh", [](auto* m) { return m->UpdateDefaultMesh(); }),
      Forward("GlobalMesh", [](auto* m) { return m->GlobalMesh(); }),
      Forward("LocalMesh", [&](auto* m) { return m->LocalMesh(objects); }),
      Forward("GlobalUnMesh", [](auto* m) { return m->GlobalUnMesh(); }),
      Forward("LocalUnMesh", [&](auto* m) { return m->LocalUnMesh(objects, 0); }),
      Forward("OnClose", [](auto* m) { return m->OnClose(0); }),
      Forward("Remove", [](auto* m) { return m->Remove(); }),
      Forward("GetTopology", [](auto* m) { return m->GetTopology() ? S_OK : S_FALSE; }),
      Forward("GetStudio", [](auto* m) { return m->GetStudio() ? S_OK : S_FALSE; }),
      Forward("UpdateMeshCapture", [](auto* m) { return m->UpdateMeshCapture(0); }),
      Forward("UpdateMeshability", [](auto* m) { return m->UpdateMeshability(1); }),
      Forward("RewireMeshSpecsStudio", [](auto* m) { return m->RewireMeshSpecsStudio(); }),
      Forward("VerifySurfMeshConsistency",
              [&](auto* m) { return m->VerifySurfMeshConsistency(partitions, 0, flag, text); }),
      Forward("OnEdit", [](auto* m) { return m->OnEdit(); }),
      Forward("UpdateParameters", [](auto* m) { return m->UpdateParameters(); }),
      Forward("GetMeshReport", [&](auto* m) { return m->GetMeshReport(text, first, second); }),
  };
  for (const char* lateType :
       {"VyrQelSurfaceRulesMesher_Memory", "VyrQelSurfQuadMesher_Memory", "VyrQelSurfTriaMesher_Memory"})
  {
    SCOPED_TRACE(lateType);
    auto* host = new VyrObject(lateType);
    auto* advanced = Query<VyrIQelAdvancedMesher>(host, IID_VyrIQelAdvancedMesher);
    ASSERT_NE(advanced, nullptr);
    auto* mesher = dynamic_cast<VyrQelGenericMesher*>(advanced->GetImpl(0));
    ASSERT_NE(mesher, nullptr);
    for (const Forwarded& f : operations)
      EXPECT_EQ(f.throughTie(advanced), f.direct(mesher)) << f.operation;
    EXPECT_EQ(advanced->GetImplementation(), mesher->GetImplementation());
    EXPECT_EQ(advanced->GetWorkshopString(), mesher->GetWorkshopString());
    for (const unsigned char value : {1, 0})
    {
      EXPECT_EQ(advanced->SetAutoRemesh(value), S_OK);
      EXPECT_EQ(mesher->GetAutoRemesh(), value);
      EXPECT_EQ(advanced->GetAutoRemesh(), value);
      EXPECT_EQ(advanced->SetForceRemesh(value), S_OK);
      EXPECT_EQ(mesher->GetForceRemesh(), value);
      EXPECT_EQ(advanced->GetForceRemesh(), value);
    }
    EXPECT_EQ(advanced->UpdateMeshability(partitions, partitions), E_NOTIMPL);
    EXPECT_FALSE(advanced->LocalMeshingDeactivateUndo(objects));
    advanced->Release();
    host->Release();
  }
}

// The mesher of a copied part meshes no body and lists none, and closes with nothing to write.
TEST(CloneMesher, MeshesNoBodyOfItsOwn)
{
  VyrIQelMesher* mesher = nullptr;
  ASSERT_EQ(VyrInstantiate("VyrQelCloneMesher_Memory", mesher), S_OK);
  auto* clone = dynamic_cast<VyrEQelCloneMesherMemory*>(mesher->GetImpl(0));
  ASSERT_NE(clone, nullptr);
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart("clone", "2D", nullptr, part);
  unsigned char bodies = 1;
  EXPECT_EQ(clone->IsMeshingBodies(part, bodies), S_OK);
  EXPECT_EQ(bodies, 0);
  VyrQelListOfPath* meshed = reinterpret_cast<VyrQelListOfPath*>(part);
  EXPECT_EQ(clone->GetMeshedBodies(part, meshed), S_FALSE);
  EXPECT_EQ(meshed, nullptr);
  EXPECT_EQ(mesher->CloseEdition(), S_OK);
  part->Release();
  manager->Release();
  mesher->Release();
}
