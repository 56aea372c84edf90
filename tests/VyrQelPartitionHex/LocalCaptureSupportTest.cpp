// Local meshing next to a face capture: a capture must lie wholly inside or wholly outside the selection;
// what a replay of the stored specs does to the captures of the studio; which captured faces the
// export hands to the host as surface elements; and which captures run again before the volumes are
// meshed.

#include "HostEdition.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMsgCatalog.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStSpecCompatibility.h"
#include "VyrQelStSpecState.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopRegion.h"
#include "VyrTestHostPart.h"
#include "VyrUnicodeString.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The first domain of the region that it shares with no other.
VyrIQelStPartition* OuterFace(const VyrQelTopRegion* region)
{
  for (int d = 0; d < region->GetNumberOfDomains(); ++d)
  {
    short orientation = 0;
    const VyrQelTopDomain* domain = region->GetDomain(d, orientation);
    if (domain && !domain->IsShared())
      return domain->GetStudioPartition();
  }
  return nullptr;
}

// A block of 10 mm in the middle of a box of 30 mm, whose volume is the box less the block.
VyrBody_var BlockInBox()
{
  std::vector<std::array<std::array<double, 3>, 2>> boxes;
  boxes.push_back({std::array<double, 3>{0.0, 0.0, 0.0}, std::array<double, 3>{30.0, 30.0, 30.0}});
  boxes.push_back({std::array<double, 3>{10.0, 10.0, 10.0}, std::array<double, 3>{20.0, 20.0, 20.0}});
  return VyrBodyBuilder::Boxes(boxes);
}

std::string Message(const char* key)
{
  return VyrMsgCatalog::BuildMessage("VyrQelPartitionHexMesherError", key).ConvertToChar();
}

std::string ReportText(VyrQelPartitionHexMesherADP& mesher, HRESULT& result, int& errors)
{
  VyrUnicodeString text;
  int warnings = -1;
  result = mesher.GetMeshReport(text, errors, warnings);
  return text.ConvertToChar();
}
}  // namespace

// Two blocks side by side, with a capture on an outer face of each (registering it takes the mesh off
// the captured faces and the blocks on them). Unmeshing or meshing one block alone would cut the
// capture in two: both requests are refused, change nothing, and the report tells which request had
// the wrong support. Both blocks together hold the capture whole: they are meshed and unmeshed.
TEST(PartitionHexLocalCapture, ASelectionThatHoldsHalfAFaceCaptureIsRefused)
{
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "captured", VyrHostCommand::Hex,
                       5.0, VyrHostShape::Hexahedra);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK);
  const std::vector<VyrQelTopRegion*> regions = edition.Regions();
  ASSERT_EQ(regions.size(), 2u);
  ASSERT_EQ(VyrTestHostEdition::Volumes(regions[0]), 8);
  ASSERT_EQ(VyrTestHostEdition::Volumes(regions[1]), 8);

  VyrQelPartitionHexMesherADP& mesher = edition.Mesher();
  VyrQelStSpecsManager* specs = mesher.GetStudio()->GetSpecManager();
  ASSERT_NE(specs, nullptr);
  VyrIQelStSpec* capture = nullptr;
  ASSERT_EQ(specs->CreateSpec("VyrQelStudioFaceCaptureSpec", capture), S_OK);
  ASSERT_NE(capture, nullptr);
  VyrQelStListOfPartitions faces(2);
  for (VyrQelTopRegion* region : regions)
  {
    VyrIQelStPartition* face = OuterFace(region);
    ASSERT_NE(face, nullptr);
    faces.Add(face);
  }
  ASSERT_EQ(capture->SetPartitions(faces), S_OK);
  const VyrQelStSpecCompatibility codes[] = {VyrQelStSpecAlone, VyrQelStSpecAlone};
  ASSERT_EQ(capture->SetCompatibility(codes), S_OK);
  ASSERT_EQ(specs->RegisterSpec(capture), S_OK);
  capture->Release();  // the specs manager keeps it
  ASSERT_TRUE(capture->IsActive());

  VyrQelListOfTopologicalObject first;
  first.Append(regions[0]);
  struct Case
  {
    const char* name;
    const char* key;
  };
  for (const Case& request : {Case{"unmesh", "PHMInvalidSupportLocalUnMeshFaceCapt"},
                              Case{"mesh", "PHMInvalidSupportLocalMeshFaceCapt"}})
  {
    SCOPED_TRACE(request.name);
    const HRESULT refused = request.name[0] == 'u' ? mesher.LocalUnMesh(first, 0) : mesher.LocalMesh(first);
    EXPECT_TRUE(FAILED(refused));
    EXPECT_EQ(VyrTestHostEdition::Volumes(regions[0]), 0);
    EXPECT_EQ(VyrTestHostEdition::Volumes(regions[1]), 0);
    HRESULT result = S_OK;
    int errors = -1;
    const std::string text = ReportText(mesher, result, errors);
    EXPECT_TRUE(FAILED(result));
    EXPECT_EQ(errors, 1);
    ASSERT_FALSE(Message(request.key).empty());
    EXPECT_NE(text.find(Message(request.key)), std::string::npos) << text;
  }

  // The whole capture in the selection: the blocks are unmeshed.
  VyrQelListOfTopologicalObject both;
  for (VyrQelTopRegion* region : regions)
    both.Append(region);
  EXPECT_EQ(mesher.LocalMesh(both), S_OK);
  HRESULT result = E_FAIL;
  int errors = -1;
  const std::string text = ReportText(mesher, result, errors);
  EXPECT_EQ(text.find(Message("PHMInvalidSupportLocalMeshFaceCapt")), std::string::npos) << text;
  EXPECT_GT(VyrTestHostEdition::Volumes(regions[0]) + VyrTestHostEdition::Volumes(regions[1]), 0);
  EXPECT_EQ(mesher.LocalUnMesh(both, 0), S_OK);
  EXPECT_EQ(VyrTestHostEdition::Volumes(regions[0]), 0);
  EXPECT_EQ(VyrTestHostEdition::Volumes(regions[1]), 0);
}

namespace
{
// A face capture on the outer face of the given region, registered as merged with what the face
// holds so that the mesh already made stays.
void CaptureOuterFace(VyrQelPartitionHexMesherADP& mesher, const VyrQelTopRegion* region)
{
  VyrQelStSpecsManager* specs = mesher.GetStudio()->GetSpecManager();
  ASSERT_NE(specs, nullptr);
  VyrIQelStSpec* capture = nullptr;
  ASSERT_EQ(specs->CreateSpec("VyrQelStudioFaceCaptureSpec", capture), S_OK);
  ASSERT_NE(capture, nullptr);
  VyrQelStListOfPartitions faces(1);
  faces.Add(OuterFace(region));
  const VyrQelStSpecCompatibility codes[] = {VyrQelStSpecMerged};
  const bool listed =
      faces[0] && SUCCEEDED(capture->SetPartitions(faces)) && SUCCEEDED(capture->SetCompatibility(codes));
  const HRESULT registered = listed ? specs->RegisterSpec(capture) : E_FAIL;
  capture->Release();  // the specs manager keeps it
  ASSERT_TRUE(listed);
  ASSERT_EQ(registered, S_OK);
}
}  // namespace

// A local mesh must run without undo when a face capture lies on a region it remeshes with
// tetrahedra: the free box around a mapped block, whether the box is selected or only the block
// beside it. Blocks of hexahedra alone need no such care, nor does any selection without a capture.
TEST(PartitionHexLocalCapture, ACaptureOnATetrahedralRegionTurnsTheUndoOff)
{
  struct Case
  {
    const char* name;
    bool nested;
    bool selectBox;
    bool expected;
  };
  for (const Case& c :
       {Case{"blocks of hexahedra", false, false, false}, Case{"block beside a free box", true, false, true},
        Case{"the free box", true, true, true}})
  {
    SCOPED_TRACE(c.name);
    VyrTestHostPart host(c.nested ? BlockInBox() : VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1),
                         "captured", VyrHostCommand::Hex, 5.0,
                         c.nested ? VyrHostShape::HexDominant : VyrHostShape::Hexahedra);
    VyrTestHostEdition edition(host);
    ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
    std::vector<VyrQelTopRegion*> regions = edition.Regions();
    ASSERT_EQ(regions.size(), 2u);
    if (regions[0]->GetNumberOfDomains() > regions[1]->GetNumberOfDomains())
      std::swap(regions[0], regions[1]);
    VyrQelTopRegion* selected = regions[c.selectBox ? 1 : 0];
    VyrQelTopRegion* outer = regions[c.nested ? 1 : 0];
    ASSERT_GT(VyrTestHostEdition::Volumes(regions[0]), 0);
    ASSERT_GT(VyrTestHostEdition::Volumes(regions[1]), 0);

    VyrQelPartitionHexMesherADP& mesher = edition.Mesher();
    VyrQelListOfTopologicalObject selection;
    EXPECT_FALSE(mesher.LocalMeshingDeactivateUndo(selection));
    selection.Append(selected);
    EXPECT_FALSE(mesher.LocalMeshingDeactivateUndo(selection));  // no capture yet
    CaptureOuterFace(mesher, outer);
    EXPECT_EQ(mesher.LocalMeshingDeactivateUndo(selection), c.expected);
    EXPECT_GT(VyrTestHostEdition::Volumes(outer), 0);
  }
}

// The stored specs replay with the face captures already in the studio switched off, so that the
// replay compares the other specs with the mesh those captures left on their faces. The replay turns
// no spec on, and the captures come out of it switched off and marked meshed: what was captured
// stays as it is, and meshing the specs does not capture the faces again.
TEST(PartitionHexLocalCapture, AReplayLeavesTheFaceCapturesOfTheStudioOffAndMeshed)
{
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "captured", VyrHostCommand::Hex,
                       5.0, VyrHostShape::Hexahedra);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
  const std::vector<VyrQelTopRegion*> regions = edition.Regions();
  ASSERT_EQ(regions.size(), 2u);
  VyrQelPartitionHexMesherADP& mesher = edition.Mesher();
  CaptureOuterFace(mesher, regions[0]);
  VyrQelStSpecsManager* specs = mesher.GetStudio()->GetSpecManager();
  VyrQelList<VyrIQelStSpec> captures;
  ASSERT_EQ(specs->GetSpecs(captures, "VyrQelStudioFaceCaptureSpec"), S_OK);
  ASSERT_EQ(captures.Size(), 1);
  VyrIQelStSpec* capture = captures[0];
  capture->AddRef();
  ASSERT_TRUE(capture->IsActive());

  EXPECT_EQ(VyrTestMesherSteps::ReplaySpecs(mesher), S_OK);
  EXPECT_FALSE(capture->IsActive());
  EXPECT_EQ(capture->GetState(), VyrQelStSpecMeshed);
  capture->Release();
}

// The face captures that a request switches off while it removes inconsistent surface meshes belong
// to that request's studio, which goes when the request ends. The mesher serves the next request on
// a studio of its own: that request meshes its volumes and switches on only what it switched off,
// never a capture of the studio before.
TEST(PartitionHexLocalCapture, TheNextRequestSwitchesOnNoCaptureOfTheStudioBefore)
{
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "captured", VyrHostCommand::Hex,
                       5.0, VyrHostShape::Hexahedra);
  VyrIQelStSpec* capture = nullptr;
  VyrQelPartitionHexMesherADP* mesher = nullptr;
  {
    VyrTestHostEdition edition(host);
    ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
    mesher = &edition.Mesher();
    VyrQelStSpecsManager* specs = mesher->GetStudio()->GetSpecManager();
    ASSERT_NE(specs, nullptr);
    ASSERT_EQ(specs->CreateSpec("VyrQelStudioFaceCaptureSpec", capture), S_OK);
    ASSERT_NE(capture, nullptr);
    // What the removal of an inconsistent surface mesh leaves behind when the request then stops;
    // the part is left without mesh, so that the next request meshes its volumes again.
    capture->Deactivate();
    ASSERT_EQ(VyrTestMesherSteps::DeactivatedFaceCaptures(*mesher).Append(capture), S_OK);
    ASSERT_EQ(mesher->GlobalUnMesh(), S_OK);
  }  // the request ends
  ASSERT_FALSE(host.Part()->HasMesh());

  EXPECT_EQ(mesher->Mesh(host.Part()), S_OK) << host.ReportedKeys();
  EXPECT_TRUE(host.Part()->HasMesh());
  EXPECT_FALSE(capture->IsActive());
  EXPECT_EQ(VyrTestMesherSteps::DeactivatedFaceCaptures(*mesher).Size(), 0);
  capture->Release();
}

// Two meshed blocks with a capture over an outer face of each, the second block then switched off so
// that every active volume is meshed: the captured face of the active block goes with its hexahedra,
// while the captured face outside the active volumes must still reach the host as surface elements,
// as long as its capture is switched on.
TEST(PartitionHexLocalCapture, ACapturedFaceOutsideTheMeshedVolumesIsExportedAsSurface)
{
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "captured", VyrHostCommand::Hex,
                       5.0, VyrHostShape::Hexahedra);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
  const std::vector<VyrQelTopRegion*> regions = edition.Regions();
  ASSERT_EQ(regions.size(), 2u);
  VyrQelPartitionHexMesherADP& mesher = edition.Mesher();
  VyrIQelStPartition* meshedFace = OuterFace(regions[0]);
  VyrIQelStPartition* outsideFace = OuterFace(regions[1]);
  ASSERT_NE(meshedFace, nullptr);
  ASSERT_NE(outsideFace, nullptr);
  ASSERT_GT(outsideFace->GetNumberOf(VyrQelStTypeFace), 0);
  CaptureOuterFace(mesher, regions[0]);
  CaptureOuterFace(mesher, regions[1]);
  regions[1]->SetNotActive();
  ASSERT_EQ(regions[0]->GetStudioPartition()->GetMeshState(), VyrQelStMeshMeshed);

  VyrQelStListOfPartitions linear;
  VyrQelStListOfPartitions quadratic;
  ASSERT_EQ(VyrTestMesherSteps::MeshedSurfaces(mesher, linear, quadratic), S_OK);
  EXPECT_EQ(linear.GetNumberOf(), 1);
  EXPECT_TRUE(linear.IsIn(outsideFace));
  EXPECT_FALSE(linear.IsIn(meshedFace));
  EXPECT_EQ(quadratic.GetNumberOf(), 0);

  VyrQelList<VyrIQelStSpec> captures;
  ASSERT_EQ(mesher.GetStudio()->GetSpecManager()->GetSpecs(captures, "VyrQelStudioFaceCaptureSpec"), S_OK);
  for (int i = 0; i < captures.Size(); ++i)
    captures[i]->Deactivate();
  VyrQelStListOfPartitions linearOff;
  VyrQelStListOfPartitions quadraticOff;
  ASSERT_EQ(VyrTestMesherSteps::MeshedSurfaces(mesher, linearOff, quadraticOff), S_OK);
  EXPECT_EQ(linearOff.GetNumberOf() + quadraticOff.GetNumberOf(), 0);
  regions[1]->SetActive();
}

namespace
{
struct CaptureSteps : VyrQelPartitionHexMesherADP
{
  static HRESULT Update(const VyrQelPartitionHexMesherADP& mesher, VyrQelArrayOfPtr& regions)
  {
    return (mesher.*(&CaptureSteps::UpdateFaceCaptureSpecs))(regions);
  }
};
}  // namespace

// Before the volumes are meshed, the face captures on the faces of the volumes whose free mesh was
// cleared are carried out again, each active one that touches them once; a capture elsewhere or one
// that is switched off is left as it is. The capture here was never made valid, so carrying it out
// marks it failed, which shows when it ran.
TEST(PartitionHexLocalCapture, OnlyTheActiveCapturesOnTheClearedVolumesAreCarriedOutAgain)
{
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "captured", VyrHostCommand::Hex,
                       5.0, VyrHostShape::Hexahedra);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
  const std::vector<VyrQelTopRegion*> regions = edition.Regions();
  ASSERT_EQ(regions.size(), 2u);
  VyrQelPartitionHexMesherADP& mesher = edition.Mesher();
  CaptureOuterFace(mesher, regions[0]);
  VyrQelList<VyrIQelStSpec> captures;
  ASSERT_EQ(mesher.GetStudio()->GetSpecManager()->GetSpecs(captures, "VyrQelStudioFaceCaptureSpec"), S_OK);
  ASSERT_EQ(captures.Size(), 1);
  VyrIQelStSpec* capture = captures[0];
  ASSERT_EQ(capture->GetState(), VyrQelStSpecInvalid);

  VyrQelArrayOfPtr none;
  VyrQelArrayOfPtr other;
  VyrQelArrayOfPtr own;
  ASSERT_EQ(other.Append(regions[1]), S_OK);
  ASSERT_EQ(own.Append(regions[0]), S_OK);
  EXPECT_EQ(CaptureSteps::Update(mesher, none), S_OK);
  EXPECT_EQ(CaptureSteps::Update(mesher, other), S_OK);
  EXPECT_EQ(capture->GetState(), VyrQelStSpecInvalid);
  capture->Deactivate();
  EXPECT_EQ(CaptureSteps::Update(mesher, own), S_OK);
  EXPECT_EQ(capture->GetState(), VyrQelStSpecInvalid);
  capture->Activate();
  EXPECT_EQ(CaptureSteps::Update(mesher, own), S_OK);
  EXPECT_EQ(capture->GetState(), VyrQelStSpecFailed);
}
