// The beam mesher accepts a body made of curves only, answers for 1D meshes in a 2D context, and
// unmeshes what a request meshed.
#include "VyrError.h"
#include "VyrHandle.h"
#include "VyrHostOptions.h"
#include "VyrObject.h"
#include "VyrIQelMesher.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelBeamMesherADP.h"
#include "VyrQelErrorServices.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelPath.h"
#include "VyrTestBodies.h"
#include "VyrTestHostPart.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
class BeamMesher : public ::testing::Test
{
protected:
  void SetUp() override
  {
    VyrQelMeshManagerServices::CreateManager(_manager);
    _manager->CreateMeshPart("beams", "1D", nullptr, _part);
  }
  void TearDown() override
  {
    _mesher->Release();
    _part->Release();
    _manager->Release();
    VyrQelErrorServices::ClearReportedErrors();
  }

  // The key of the last error registered on the part, or "" when there is none.
  std::string LastError() const
  {
    const int n = _part->GetNumberOfErrors();
    return n > 0 ? _part->GetError(n - 1)->GetKey() : std::string();
  }

  VyrIQelMeshManager* _manager = nullptr;
  VyrIQelMeshPart* _part = nullptr;
  VyrQelBeamMesherADP* _mesher = new VyrQelBeamMesherADP();
};
}  // namespace

TEST_F(BeamMesher, AnswersForOneDimensionInATwoDimensionalContext)
{
  EXPECT_EQ(_mesher->IsATypeOf(_part, "1D"), 1);
  EXPECT_EQ(_mesher->IsATypeOf(_part, "2D"), 0);
  EXPECT_EQ(_mesher->IsATypeOf(_part, "3D"), 0);
  EXPECT_EQ(_mesher->GetContextDimension(), 2);
  EXPECT_EQ(_mesher->GetImplementation(), _mesher);
  EXPECT_EQ(_mesher->BeforeUpdating(_part), S_OK);
}

TEST_F(BeamMesher, ChecksThatTheSupportIsMadeOfCurves)
{
  EXPECT_EQ(_mesher->Check(nullptr), E_INVALIDARG);
  struct Case
  {
    const char* name;
    std::function<VyrBody_var()> body;
    HRESULT expected;
    const char* error;
  };
  const Case cases[] = {
      {"a wire", VyrTestBodies::Wire, S_OK, ""},
      {"a solid", VyrTestBodies::Box, E_FAIL, "ERR_0005"},
      {"a sheet", VyrTestBodies::Plate, E_FAIL, "ERR_0005"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    _part->RemoveErrors();
    VyrBody_var body = c.body();
    auto* support = new VyrQelPath();
    support->SetBody(body);
    _part->SetSupport(support);
    support->Release();
    EXPECT_EQ(_mesher->Check(_part), c.expected);
    EXPECT_EQ(LastError(), c.error);
  }

  // A part without any support, or whose support holds no body, has nothing to mesh: the frame's
  // support check refuses the empty path before the body is looked at.
  VyrIQelMeshPart* bare = nullptr;
  _manager->CreateMeshPart("bare", "1D", nullptr, bare);
  EXPECT_EQ(_mesher->Check(bare), E_FAIL);
  const int errors = bare->GetNumberOfErrors();
  EXPECT_LE(errors, 1);
  if (errors > 0)
  {
    EXPECT_EQ(bare->GetError(errors - 1)->GetKey(), "ERR_0004");
  }
  bare->Release();
  _part->RemoveErrors();
  auto* empty = new VyrQelPath();
  _part->SetSupport(empty);
  empty->Release();
  EXPECT_EQ(_mesher->Check(_part), E_FAIL);
  EXPECT_EQ(LastError(), "ERR_0015");
}

// Unmeshing needs the studio of a request: on the studio that replays a meshed wire's request it
// takes the elements out of the host's mesh again.
TEST_F(BeamMesher, UnmeshingTakesTheElementsOfTheRunOutOfTheMesh)
{
  EXPECT_EQ(_mesher->GlobalUnMesh(), E_UNEXPECTED);
  VyrTestHostPart beam(VyrTestBodies::Wire(), "beam", VyrHostCommand::Beam, 1.0, VyrHostShape::QuadDominant);
  ASSERT_EQ(beam.Mesh(), S_OK) << VyrTestHostPart::ReportedKeys();
  ASSERT_GT(beam.Elements(), 0);
  const VyrHandle<VyrIQelMesher> mesher(beam.Feature());
  ASSERT_TRUE(mesher);
  auto* adapter = dynamic_cast<VyrQelBeamMesherADP*>(mesher->GetImpl());
  ASSERT_NE(adapter, nullptr);
  ASSERT_EQ(adapter->Init(beam.Part()), S_OK);
  ASSERT_EQ(adapter->BuildSupport(1, 1), S_OK);
  EXPECT_EQ(adapter->GlobalUnMesh(), S_OK);
  EXPECT_EQ(beam.Elements(), 0);
  adapter->Remove();
}
