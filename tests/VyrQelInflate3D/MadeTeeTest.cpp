// The made T-junction of the corpus, meshed at its size of 3: a flat sheet in z = 0 over
// [-50, 50] x [0, 150] and a stem in x = 0 up to z = 60, meeting on the line x = z = 0. Its
// topology, its cut along the junction, and its inflation with a thickness for each sheet.
#include "InflatedGrid.h"
#include "VyrError.h"
#include "VyrHandle.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelRepManagerServices.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrQelElement.h"
#include "VyrQelErrorServices.h"
#include "VyrQelHashPTab.h"
#include "VyrQelInflate3DJunction.h"
#include "VyrQelInflate3DManager.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelInflate3DTopology.h"
#include "VyrQelInflate3DUnzipper.h"
#include "VyrQelInflate3DVertex.h"
#include "VyrQelInflate3DVertexRecord.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartServicesPrivate.h"
#include "VyrQelNode.h"
#include "VyrQelShellThicknessTable.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrStepReader.h"
#include "VyrTestCorpus.h"
#include "VyrTestHostPart.h"
#include "VyrVolumeMeshCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kSize = 3.0;

// The made tee meshed by the host's surface mesher, and a solid part of the same manager on it, of
// the inflation mesher; null when the corpus is not there.
struct MadeTee
{
  std::unique_ptr<VyrTestHostPart> shell;
  VyrObject* feature = nullptr;
  VyrIQelMeshPart* solid = nullptr;

  MadeTee()
  {
    const std::string path = VyrTestSharedFolder() + "/corpus/made/t-junction.step";
    if (!std::filesystem::exists(path))
      return;
    VyrBody_var body;
    std::string message;
    EXPECT_EQ(VyrStepReader::Read(path.c_str(), body, &message), S_OK) << message;
    shell = std::make_unique<VyrTestHostPart>(body, "tee", kSize);
    EXPECT_TRUE(SUCCEEDED(shell->Mesh()));
    VyrMetaClass::LateType("VyrQelInflationMesher_Memory", "VyrQelMesher_Memory");
    feature = new VyrObject("VyrQelInflationMesher_Memory");
    shell->Part()->GetMeshManager()->CreateMeshPart("solid", "3D", feature, solid);
    solid->SetParameter("Mesh", "ElementOrder", 1);
    solid->SetParameter("Mesh", "ThicknessValue", 2.0);
    solid->SetParameter("Mesh", "ThicknessRatioValue", 1.0);
    solid->AddFatherMeshPart(shell->Part());
  }
  ~MadeTee()
  {
    if (solid)
      solid->Release();
    if (feature)
      feature->Release();
    VyrQelErrorServices::ClearReportedErrors();
  }
  MadeTee(const MadeTee&) = delete;
  MadeTee& operator=(const MadeTee&) = delete;
};

#define SKIP_WITHOUT_CORPUS(tee) \
  if (!(tee).shell)              \
  GTEST_SKIP() << "no corpus at " << VyrTestSharedFolder()

bool OnTheJunctionLine(const VyrQelStNode* node)
{
  const double* xyz = node->GetCoordinates();
  return std::abs(xyz[0]) < 1e-9 && std::abs(xyz[2]) < 1e-9;
}
}  // namespace

// The topology is one tee along the whole line, whose two ends lie on the shell's open boundary and
// are vertices of one edge; the cut gives it one side a sheet: three.
TEST(InflateMadeTee, ItsJunctionIsOneTeeBetweenOpenEndsCutIntoThreeSides)
{
  MadeTee tee;
  SKIP_WITHOUT_CORPUS(tee);
  VyrQelListOfMeshPart* found = nullptr;
  ASSERT_EQ(VyrQelMeshPartServicesPrivate::GetAllSupportMeshParts(tee.solid, found), S_OK);
  const std::unique_ptr<VyrQelListOfMeshPart> supports(found);
  VyrQelInflate3DManager manager(tee.solid, supports.get());
  ASSERT_EQ(manager.Initialize(nullptr), S_OK);
  VyrQelStudioOfMesh* studio = manager.GetStudio();
  VyrQelHashPTab boundary(64, 64);
  ASSERT_EQ(VyrQelInflate3DServices::CollectOpenBoundaryNodes(studio, boundary), S_OK);
  VyrQelInflate3DTopology topology(nullptr, studio);
  ASSERT_EQ(topology.Build(boundary), S_OK);

  std::vector<VyrQelInflate3DJunction*> edges;
  for (const auto& edge : topology.GetEdges())
    if (edge)
      edges.push_back(edge.get());
  ASSERT_EQ(edges.size(), 1u);
  VyrQelInflate3DJunction* junction = edges[0];
  EXPECT_EQ(junction->GetType(), VyrQelInflate3DJunctionType::Tee);
  // The line at the mesh size, node for node, from y = 0 to y = 150.
  EXPECT_EQ(junction->GetEdges().size(), static_cast<std::size_t>(std::lround(150.0 / kSize)));
  for (const VyrQelStNode* node : junction->GetNodes())
    EXPECT_TRUE(OnTheJunctionLine(node));
  ASSERT_NE(junction->GetStart(), junction->GetEnd());
  std::vector<double> ends;
  for (const VyrQelInflate3DVertexRecord* end : {junction->GetStart(), junction->GetEnd()})
  {
    ASSERT_NE(end, nullptr);
    VyrQelStNode* node = end->GetNode();
    EXPECT_TRUE(boundary.IsIn(node));
    VyrQelInflate3DVertex* vertex = topology.GetVertex(node);
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->GetEdges().size(), 1u);
    EXPECT_EQ(vertex->GetKind(), 7);
    ends.push_back(node->GetCoordinates()[1]);
  }
  std::sort(ends.begin(), ends.end());
  EXPECT_EQ(ends, (std::vector<double>{0.0, 150.0}));

  VyrQelInflate3DUnzipper unzipper(tee.solid, &topology, 0);
  ASSERT_EQ(unzipper.Unzip(nullptr), S_OK);
  EXPECT_EQ(junction->GetSides().size(), 3u);
}

// The flat sheet 2 thick and the stem 4: a mesh size beyond the stem's half thickness from the
// junction, each sheet's solid is its own thickness within 1 %, and the whole is one closed solid
// of sound cells, none over another, of the two slabs' volume, with no junction or corner left open.
TEST(InflateMadeTee, EachSheetKeepsItsOwnThicknessAwayFromTheJunction)
{
  constexpr double kFlat = 2.0;
  constexpr double kStem = 4.0;
  MadeTee tee;
  SKIP_WITHOUT_CORPUS(tee);
  auto* table = new VyrQelShellThicknessTable();
  int flat = 0;
  int stem = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(tee.shell->Part()))
  {
    bool inPlane = true;
    for (int i = 0; i < element->GetNumberOfNodes(); ++i)
      inPlane = inPlane && std::abs(element->GetNode(i)->GetCoordinates()[2]) < 1e-9;
    ++(inPlane ? flat : stem);
    table->SetElement(element->GetTag(), (inPlane ? kFlat : kStem) / 1000.0, 0.0);
  }
  tee.shell->Part()->SetComponent(VyrIQelRepManagerServices::RepManagerComponent, table);
  table->Release();
  ASSERT_GT(flat, 0);
  ASSERT_GT(stem, 0);

  const VyrHandle<VyrIQelMesher> mesher(tee.feature);
  ASSERT_TRUE(mesher);
  ASSERT_EQ(mesher->Mesh(tee.solid), S_OK);
  for (int i = 0; i < tee.solid->GetNumberOfErrors(); ++i)
    if (VyrError* error = tee.solid->GetError(i))
      ADD_FAILURE() << error->GetKey();
  const VyrVolumeGrid grid = GridOf(tee.solid);
  const VyrVolumeReport report = VyrCheckVolumeGrid(grid);
  EXPECT_TRUE(report.Sound()) << report.invertedCorners << " inverted corners, " << report.overusedFaces
                              << " overused faces";
  EXPECT_EQ(report.openSkinEdges, 0);
  EXPECT_NEAR(report.enclosedVolume, report.volume, 1e-6 * report.volume);
  // The two slabs, less the stem's foot inside the flat sheet's upper half.
  const double slabs = 150.0 * (100.0 * kFlat + 60.0 * kStem - kStem * kFlat / 2);
  EXPECT_NEAR(report.volume, slabs, 0.01 * slabs);

  constexpr double kAway = kStem / 2 + kSize;
  double flatLow = 1e300, flatHigh = -1e300, stemLow = 1e300, stemHigh = -1e300;
  for (const auto& p : grid.points)
  {
    if (std::abs(p[0]) >= kAway)
    {
      flatLow = std::min(flatLow, p[2]);
      flatHigh = std::max(flatHigh, p[2]);
    }
    if (p[2] >= kAway)
    {
      stemLow = std::min(stemLow, p[0]);
      stemHigh = std::max(stemHigh, p[0]);
    }
  }
  EXPECT_NEAR(flatHigh - flatLow, kFlat, 0.01 * kFlat);
  EXPECT_NEAR(stemHigh - stemLow, kStem, 0.01 * kStem);
  EXPECT_NEAR(flatLow, -kFlat / 2, 0.01 * kFlat);
  EXPECT_NEAR(stemLow, -kStem / 2, 0.01 * kStem);
}
