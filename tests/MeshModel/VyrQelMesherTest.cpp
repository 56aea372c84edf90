// A mesher derived from the host's adaptor, reached by a mesh part through the mesher interface.
#include "VyrEQelMesherAdaptor.h"
#include "VyrFillDictionary.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrObject.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelPath.h"

#include <gtest/gtest.h>

// Meshes one triangle into its part.
class TestTriangleMesher : public VyrEQelMesherAdaptor
{
  // The class name is repeated in the extension and tie macros below. The name string given there
  // is the one the test creates its feature with, and that is how the part comes to this mesher.
  VYR_DECLARE_CLASS(TestTriangleMesher)

public:
  // Compares the whole string and never looks at the part: "2D" gives 1, "3D" gives 0.
  int IsATypeOf(VyrIQelMeshPart*, const VyrUnicodeString& type) { return type.Str() == "2D"; }
  HRESULT Check(VyrIQelMeshPart* part) { return part ? S_OK : E_INVALIDARG; }
  HRESULT Mesh(VyrIQelMeshPart* part)
  {
    if (!part)
      return E_FAIL;
    VyrIQelMesh* mesh = part->GetMesh();
    VyrQelMeshDomain* domain = nullptr;
    VYR_TRY(mesh->CreateDomain(part, domain));
    VyrQelNode* nodes[3] = {};
    const double xyz[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 3; ++i)
      mesh->CreateNode(part, xyz[i], nodes[i]);
    VyrQelElement* element = nullptr;
    // The result is kept rather than returned at once, so that the domain reference is given back
    // whether or not the element was made.
    const HRESULT hr =
        mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("TR3"), 3, nodes, element);
    domain->Release();
    return hr;
  }
  HRESULT CloseEdition() override { return S_OK; }
  HRESULT Remove() override { return S_OK; }
};

VYR_DEFINE_EXTENSION(TestTriangleMesher, VyrEQelMesherAdaptor, "TestTriangleMesher");
VYR_REGISTER_TIE(VyrIQelMesher, TestTriangleMesher);

TEST(Mesher, APartMeshesThroughItsMesherInterface)
{
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrObject* feature = new VyrObject("TestTriangleMesher");
  VyrIQelMeshPart* part = nullptr;
  ASSERT_EQ(manager->CreateMeshPart("triangle", "2D", feature, part), S_OK);

  VyrIQelMesher* mesher = nullptr;
  // The interface pointer obtained here carries a reference of its own, which the test gives back
  // at the end.
  ASSERT_EQ(part->GetMesher()->QueryInterface(IID_VyrIQelMesher, reinterpret_cast<void**>(&mesher)), S_OK);
  EXPECT_EQ(mesher->IsATypeOf(part, "2D"), 1);
  EXPECT_EQ(mesher->IsATypeOf(part, "3D"), 0);
  // Checked before meshing, so that the true answer afterwards can only come from the call to
  // Mesh.
  EXPECT_FALSE(part->HasMesh());
  ASSERT_EQ(mesher->Mesh(part), S_OK);
  EXPECT_TRUE(part->HasMesh());
  EXPECT_EQ(part->GetMesh()->GetNumberOfElements(), 1);

  // What the base and the adaptor answer.
  EXPECT_EQ(mesher->IsConnecting(part, nullptr), S_FALSE);
  EXPECT_EQ(mesher->BeforeUpdating(nullptr), E_INVALIDARG);
  VyrQelListOfPath* parents = nullptr;
  EXPECT_EQ(mesher->GetParentMeshParts(part, parents), S_FALSE);
  EXPECT_EQ(parents, nullptr);
  unsigned char meshing = 0;
  EXPECT_EQ(mesher->IsMeshingShapes(part, meshing), S_OK);
  EXPECT_EQ(meshing, 1);
  EXPECT_EQ(mesher->IsMeshingBodies(part, meshing), S_OK);
  EXPECT_EQ(meshing, 0);  // no support
  auto* support = new VyrQelPath();
  part->SetSupport(support);
  VyrQelListOfPath* bodies = nullptr;
  // GetMeshedBodies is called on the implementation behind the tie. The static cast checks nothing
  // at run time: it holds only because this mesher was tied by the macro above.
  auto* adaptor = static_cast<VyrTie<VyrIQelMesher, TestTriangleMesher>*>(mesher)->Target();
  EXPECT_EQ(adaptor->GetMeshedBodies(part, bodies), S_OK);
  ASSERT_NE(bodies, nullptr);
  EXPECT_EQ(bodies->Size(), 1);
  // The list counts from 1, so its single entry is at index 1.
  EXPECT_EQ((*bodies)[1], support);
  delete bodies;
  support->Release();

  // Set first, so that the false answer below shows the effect of Invalidate and not a part that
  // never was up to date.
  part->SetUpToDate(true);
  EXPECT_EQ(mesher->Invalidate(part), S_OK);
  EXPECT_FALSE(part->IsUpToDate());

  mesher->Release();
  part->Release();
  manager->Release();
  feature->Release();
}
