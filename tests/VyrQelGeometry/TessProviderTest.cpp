// The tessellation provider seen through the support it fills: which faces a selection keeps, and
// the curvature it gives the nodes of a curved face.
#include "GeometryFixtures.h"
#include "VyrFace.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrSupportValidator.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

namespace
{
// A support of `body` restricted by a selection (mode, cells), its parameters set.
std::unique_ptr<VyrQelTessSupport> Tessellated(VyrBody_var& body, int mode, const VyrListPtrVyrCell* cells,
                                               int curvatureOption, HRESULT& result)
{
  auto support = std::make_unique<VyrQelTessSupport>();
  VyrQelPath* path = nullptr;
  result = VyrQelPathFactory::BuildFromObject(body.operator->(), path);
  if (FAILED(result))
    return support;
  auto* definition = new VyrQelSupportDefinition(path, mode, cells);
  path->Release();
  support->SetSupport(definition);
  definition->Release();
  result = support->SetParameters(0.0, 0.05, 0.5, curvatureOption, 0.0, std::atan(1.0));
  if (SUCCEEDED(result))
  {
    ExpectSupportSound(*support);
  }
  return support;
}

std::set<VyrFace*> StoredFaces(const VyrQelTessSupport& support)
{
  std::set<VyrFace*> faces;
  int count = 0;
  VyrQelTessFace** all = support.GetAllFaces(count);
  for (int f = 0; f < count; ++f)
    if (all[f])
      faces.insert(all[f]->GetFace());
  return faces;
}
}  // namespace

TEST(TessProvider, ASelectionFiltersTheFacesOfItsOwnDimensionOnly)
{
  VyrBody_var box = VyrTestBodies::Box();
  VyrListPtrVyrCell faces;
  box->GetAllCells(faces, 2);
  ASSERT_EQ(faces.Size(), 6);
  struct Case
  {
    int mode;
    int listed;  // the first `listed` faces of the box make the list
    int stored;
  };
  // Mode 2 keeps the listed faces and still the volume (not of the list's dimension); mode 1 leaves
  // the listed ones out; mode 0 ignores the list.
  const Case cases[] = {{2, 2, 2}, {1, 1, 5}, {0, 1, 6}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mode);
    VyrListPtrVyrCell list;
    for (int i = 1; i <= c.listed; ++i)
      list.Append(faces[i]);
    HRESULT result = E_FAIL;
    std::unique_ptr<VyrQelTessSupport> support = Tessellated(box, c.mode, &list, 0, result);
    ASSERT_EQ(result, S_OK);
    const std::set<VyrFace*> stored = StoredFaces(*support);
    EXPECT_EQ(static_cast<int>(stored.size()), c.stored);
    for (int i = 1; i <= c.listed; ++i)
      EXPECT_EQ(stored.count(static_cast<VyrFace*>(faces[i])) == 1, c.mode != 1);
  }
}

TEST(TessProvider, ATubeHasTheCurvatureOfItsRadiusAtEveryNode)
{
  VyrBody_var tube = VyrTestBodies::Tube();
  HRESULT result = E_FAIL;
  std::unique_ptr<VyrQelTessSupport> support = Tessellated(tube, 0, nullptr, 1, result);
  ASSERT_EQ(result, S_OK);
  EXPECT_EQ(support->GetCurvatureComputation(), 1);
  int count = 0;
  VyrQelTessFace** faces = support->GetAllFaces(count);
  ASSERT_GT(count, 0);
  for (int f = 0; f < count; ++f)
  {
    ASSERT_NE(faces[f], nullptr);
    for (int k = 0; k < faces[f]->GetNumberOfNodes(); ++k)
    {
      const VyrQelTessNode& node = faces[f]->GetNodes()[k];
      EXPECT_NEAR(node.curvature, 0.1, 1e-4);
    }
  }
}
