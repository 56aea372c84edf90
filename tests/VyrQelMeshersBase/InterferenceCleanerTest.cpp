// The local repair of interfering triangles on a studio exported to its host mesh part: a sound mesh
// is left alone, and a fin through a sheet is repaired, leaving fewer interfering elements and a sound
// studio.
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelElement.h"
#include "VyrQelInterferenceChecker.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelStFace.h"
#include "VyrQelStInterferenceCleaner.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelSurfaceMesherADP.h"
#include "VyrTestMeshPart.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// A studio of mesh on a "2D" part of a new manager, with one face partition of triangles.
struct ExportedStudio : VyrTestPartStudio
{
  ExportedStudio() : VyrTestPartStudio("skin") {}

  // An n x n sheet of right triangles at z, from (x0, y0) with unit steps.
  void AddSheet(double x0, double y0, double z, int n)
  {
    std::vector<VyrQelStNode*> nodes;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        nodes.push_back(test->AddNode(face, x0 + i, y0 + j, z));
    auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (n + 1) + i)]; };
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
      {
        test->AddFace(face, {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
        test->AddFace(face, {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
      }
  }

  int Export()
  {
    for (VyrQelStObject* object = face->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
      object->Exportable(1);
    return test->studio->Export(0);
  }

  // Interfering elements of the host mesh, by a checker of its own.
  int Interfering(double clearance)
  {
    VyrQelInterferenceChecker checker(1, &manager, nullptr);
    checker.SetVerboseMode(0);
    checker.SetDistance(clearance);
    if (checker.Initialize(1, &part) != 0 || FAILED(checker.Check()))
      return -1;
    return checker.GetNbIntersectionElements() + checker.GetNbInterferenceElements();
  }
};

class AttachedMesher : public VyrQelSurfaceMesherADP
{
public:
  void Attach(VyrIQelStudio* studio, VyrIQelMeshPart* part)
  {
    _studio = studio;
    _meshPart = part;
  }
};

void ExpectSound(VyrQelStudioBase& studio)
{
  for (const std::string& fault : VyrValidateStudio(studio))
    ADD_FAILURE() << fault;
}
}  // namespace

TEST(InterferenceCleaner, LeavesASoundMeshAlone)
{
  ExportedStudio mesh;
  mesh.AddSheet(0, 0, 0, 3);
  ASSERT_EQ(mesh.Export(), S_OK);
  const int before = mesh.manager->GetMesh()->GetNumberOfElements();
  VyrQelStInterferenceCleaner cleaner(mesh.part, mesh.test->studio);
  cleaner.Tolerance = 1e-4;
  ASSERT_EQ(cleaner.Run(3, 40), S_OK);
  EXPECT_EQ(cleaner.TotalCount, 0);
  ASSERT_TRUE(cleaner.Checker);
  int count = -1;
  VyrQelElement** elements = nullptr;
  EXPECT_EQ(cleaner.Checker->GetIntersectionElements(count, elements, 3), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(elements, nullptr);
  EXPECT_EQ(mesh.manager->GetMesh()->GetNumberOfElements(), before);
  ExpectSound(*mesh.test->studio);
}

TEST(InterferenceCleaner, RepairsAFinThroughASheet)
{
  ExportedStudio mesh;
  mesh.AddSheet(0, 0, 0, 3);
  // A fin of two triangles standing through the sheet.
  VyrQelStNode* a = mesh.test->AddNode(mesh.face, 1.3, 0.4, -0.3);
  VyrQelStNode* b = mesh.test->AddNode(mesh.face, 1.3, 2.6, -0.3);
  VyrQelStNode* c = mesh.test->AddNode(mesh.face, 1.3, 2.6, 0.6);
  VyrQelStNode* d = mesh.test->AddNode(mesh.face, 1.3, 0.4, 0.6);
  mesh.test->AddFace(mesh.face, {a, b, c});
  mesh.test->AddFace(mesh.face, {a, c, d});
  ASSERT_EQ(mesh.Export(), S_OK);
  const int before = mesh.Interfering(1e-4);
  ASSERT_GT(before, 2);

  {
    // The checker keeps the mesh's work slots while the cleaner lives.
    VyrQelStInterferenceCleaner cleaner(mesh.part, mesh.test->studio);
    cleaner.Tolerance = 1e-4;
    ASSERT_EQ(cleaner.Run(3, 40), S_OK);
  }
  const int after = mesh.Interfering(1e-4);
  EXPECT_GE(after, 0);
  EXPECT_LT(after, before);
  ExpectSound(*mesh.test->studio);
  std::printf("interfering elements: %d before the repair, %d after\n", before, after);
}

TEST(InterferenceCleaner, TheTopologyUpdateNeedsAStudioAndSomethingToWorkOn)
{
  ExportedStudio mesh;
  mesh.AddSheet(0, 0, 0, 2);
  ASSERT_EQ(mesh.Export(), S_OK);
  auto* mesher = new AttachedMesher();
  int remeshed = -1;
  EXPECT_EQ(mesher->UpdateTopology(1, 1e-4, 0, nullptr, remeshed), E_INVALIDARG);
  EXPECT_EQ(remeshed, 0);
  mesher->Attach(mesh.test->studio, mesh.part);
  // No failure, no interfering element: nothing to update and nothing remeshed.
  remeshed = -1;
  EXPECT_EQ(mesher->UpdateTopology(0, 1e-4, 0, nullptr, remeshed), S_OK);
  EXPECT_EQ(remeshed, 0);
  mesher->Attach(nullptr, nullptr);
  mesher->Release();
}
