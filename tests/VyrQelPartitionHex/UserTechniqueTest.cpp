// A technique the user puts on a host part: the specification names the part's solid, and the sweep its
// source and target faces, through the host's connectors; the request takes that technique for the
// volume and meshes it.
#include "HostEdition.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrMathBox.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrTestConnector.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr const char* kFree = "VyrQelStudioPHMFreeTechSpec";
constexpr const char* kStructure = "VyrQelStudioPHMStructureTechSpec";
constexpr const char* kSweep = "VyrQelStudioPHMSweepTechSpec";

// The face of the body that lies flat at height z.
VyrCell* FlatFaceAt(VyrBody* body, double z)
{
  for (int i = 1; i <= body->GetNumberOfCells(2); ++i)
  {
    VyrCell* cell = body->GetCell(2, i);
    VyrMathBox box;
    cell->GetBoundingBox(box);
    if (std::fabs(box.GetLow()[2] - z) < 1e-6 && std::fabs(box.GetHigh()[2] - z) < 1e-6)
      return cell;
  }
  return nullptr;
}

// The part's elements by connectivity name.
std::map<std::string, int> Cells(const VyrTestHostPart& host)
{
  std::map<std::string, int> cells;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(host.Part()))
    ++cells[std::string(element->GetConnectivity()->GetName())];
  return cells;
}

// The kind of the technique the analysis holds for the part's one region after a request's global
// mesh (None when it holds none), or -1.
int ActiveKind(VyrTestHostPart& host)
{
  VyrTestHostEdition edition(host);
  if (FAILED(edition.Open()))
    return -1;
  const std::vector<VyrQelTopRegion*> regions = edition.Regions();
  if (regions.size() != 1)
    return -1;
  VyrQelTopManager* manager = regions[0]->GetTopManager();
  auto* analysis = manager ? dynamic_cast<VyrQelMsbMeshabilityMgr*>(manager->GetMeshabilityMgr()) : nullptr;
  if (!analysis)
    return -1;
  VyrQelMsbMeshableVol* tech = analysis->GetActiveMeshTech(regions[0]);
  return static_cast<int>(tech ? tech->GetKind() : VyrQelMsbTechKind::None);
}

// A 10 x 10 x 20 box meshed in hexahedra at size 5, with a technique specification on its solid.
struct TechniqueBox
{
  explicit TechniqueBox(const char* lateType)
      : host(VyrBodyBuilder::Box(10.0, 10.0, 20.0), "box", VyrHostCommand::Hex, 5.0, VyrHostShape::Hexahedra)
  {
    VyrTestDeclareSavedSpecificationType(lateType);
    spec = host.Create(lateType);
    if (spec)
      host.AddSupport(spec, "ConnectorList", {host.Body()->GetCell(3, 1)});
  }

  VyrTestHostPart host;
  VyrIQelLocalSpecification* spec = nullptr;
};
}  // namespace

// The sweep from the bottom to the top is the volume's technique: the request meshes the box in
// 2 x 2 x 4 hexahedra, and a second request, which reads the picks again, gives the same nodes.
TEST(PartitionHexUserTechnique, ASweepFromBottomToTopMeshesTheBox)
{
  TechniqueBox box(kSweep);
  ASSERT_NE(box.spec, nullptr);
  VyrCell* bottom = FlatFaceAt(box.host.Body(), 0.0);
  VyrCell* top = FlatFaceAt(box.host.Body(), 20.0);
  ASSERT_NE(bottom, nullptr);
  ASSERT_NE(top, nullptr);
  box.host.AddSupport(box.spec, "Source", {bottom});
  box.host.AddSupport(box.spec, "Target", {top});

  EXPECT_EQ(ActiveKind(box.host), static_cast<int>(VyrQelMsbTechKind::Sweep)) << box.host.ReportedKeys();
  std::vector<VyrTestHostPart::Point> first;
  for (int request = 1; request <= 2; ++request)
  {
    SCOPED_TRACE("request " + std::to_string(request));
    ASSERT_EQ(box.host.Mesh(), S_OK) << box.host.ReportedKeys();
    EXPECT_EQ(box.host.ReportedKeys().find("AssignSweepTech"), std::string::npos) << box.host.ReportedKeys();
    EXPECT_EQ(Cells(box.host), (std::map<std::string, int>{{"HE8", 16}}));
    if (request == 1)
      first = box.host.Nodes();
    else
      EXPECT_EQ(box.host.Nodes(), first);
  }
}

// The structured technique meshes the box in hexahedra, the free one in tetrahedra only.
TEST(PartitionHexUserTechnique, AStructuredOrAFreeTechniqueIsTheVolumes)
{
  {
    SCOPED_TRACE("structured");
    TechniqueBox box(kStructure);
    ASSERT_NE(box.spec, nullptr);
    const int kind = ActiveKind(box.host);
    EXPECT_TRUE(kind == static_cast<int>(VyrQelMsbTechKind::Mapped) ||
                kind == static_cast<int>(VyrQelMsbTechKind::Midpoint))
        << kind << " " << box.host.ReportedKeys();
    ASSERT_EQ(box.host.Mesh(), S_OK) << box.host.ReportedKeys();
    EXPECT_EQ(box.host.ReportedKeys().find("AssignStructureTech"), std::string::npos) << box.host.ReportedKeys();
    EXPECT_EQ(Cells(box.host), (std::map<std::string, int>{{"HE8", 16}}));
  }
  {
    SCOPED_TRACE("free");
    TechniqueBox box(kFree);
    ASSERT_NE(box.spec, nullptr);
    // A free volume is one that the analysis gives no other technique.
    const int kind = ActiveKind(box.host);
    EXPECT_TRUE(kind == static_cast<int>(VyrQelMsbTechKind::None) || kind == static_cast<int>(VyrQelMsbTechKind::Free))
        << kind << " " << box.host.ReportedKeys();
    ASSERT_EQ(box.host.Mesh(), S_OK) << box.host.ReportedKeys();
    const std::map<std::string, int> cells = Cells(box.host);
    EXPECT_EQ(cells.count("HE8"), 0u);
    EXPECT_GT(cells.count("TE4") ? cells.at("TE4") : 0, 0);
  }
}
