// The topological clean-up on a flat support: contour angles, corners and kinds of patches, the
// detection of irregular clusters in a grid of quadrangles, and the refusals that leave a mesh as
// it is.
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStCleanUpDomain.h"
#include "VyrQelMementoServices.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSwap.h"
#include "VyrQelStTools.h"
#include "VyrQelStTopologicalCleanUp.h"
#include "VyrTestFlatStudio.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace
{
void ExpectSound(VyrQelStudioBase& studio)
{
  for (const std::string& fault : VyrValidateStudio(studio))
    ADD_FAILURE() << fault;
}

std::map<unsigned int, std::array<double, 3>> Positions(VyrQelExtIStPartition* partition)
{
  std::map<unsigned int, std::array<double, 3>> positions;
  for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
  {
    std::array<double, 3> xyz{};
    static_cast<VyrQelStNode*>(object)->GetCoordinates(xyz.data());
    positions[object->GetInternalTag()] = xyz;
  }
  return positions;
}

// A record of all the partition's faces with their one contour, analysed by a clean-up that was
// pointed at the partition.
std::unique_ptr<VyrQelStCleanUpDomain> Analysed(VyrTestFlatStudio& flat, VyrQelStTopologicalCleanUp& cleanUp,
                                                int strict)
{
  int count = 0;
  VyrQelStCleanUpDomain** records = nullptr;
  EXPECT_EQ(cleanUp.DetectDomains(flat.face, count, records, nullptr, nullptr, 0), S_OK);
  auto record = std::make_unique<VyrQelStCleanUpDomain>();
  flat.face->GetComposition(VyrQelStTypeFace, *record->_Faces);
  int contours = 0;
  int* starts = nullptr;
  EXPECT_EQ(VyrQelStComputeContours(flat.test.studio, *record->_Faces, *record->_Contour, contours, starts, 0, 0),
            S_OK);
  delete[] starts;
  EXPECT_EQ(contours, 1);
  VyrQelStListOfObjects pool(10);
  EXPECT_EQ(cleanUp.AnalyseDomain(record.get(), pool, 0, strict), S_OK);
  return record;
}

int Corners(const VyrQelStCleanUpDomain& record, double angle)
{
  int count = 0;
  for (int k = 0; k < record._NbCorners; ++k)
    count += std::abs(record._CornerAngles[k] - angle) < 1e-6 ? 1 : 0;
  return count;
}

// A face partition that can refuse to make elements, as a studio may when an export goes wrong.
class RefusingPartition : public VyrQelExtIStPartition2D
{
public:
  using VyrQelExtIStPartition2D::CreateObject;
  HRESULT CreateObject(VyrIQelConnectivity* connectivity, int n, VyrQelStNode** nodes, VyrQelStObject*& object,
                       unsigned char reuse) override
  {
    object = nullptr;
    if (refuse)
      return E_FAIL;
    return VyrQelExtIStPartition2D::CreateObject(connectivity, n, nodes, object, reuse);
  }
  bool refuse = false;
};

double Area(VyrQelExtIStPartition* partition)
{
  double area = 0.0;
  VyrQelStListOfObjects nodes(10);
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
  {
    nodes.Reset();
    face->GetComposition(nodes);
    const int n = nodes.GetNumberOf();
    for (int k = 0; k < n; ++k)
    {
      double a[3];
      double b[3];
      static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates(a);
      static_cast<VyrQelStNode*>(nodes[(k + 1) % n])->GetCoordinates(b);
      area += 0.5 * (a[0] * b[1] - a[1] * b[0]);
    }
  }
  return std::abs(area);
}

bool HasWorkStudio(VyrTestFlatStudio& flat)
{
  VyrQelStTopologicalCleanUp cleanUp(flat.test.studio);
  return SUCCEEDED(cleanUp.InitWorkStudio());
}

// A 5 by 5 grid of squares of side 8 whose two middle squares of the middle row have their
// shared edge turned: two inner nodes keep three quadrangles and two get five.
struct TurnedGrid
{
  explicit TurnedGrid(RefusingPartition* partition = nullptr)
  {
    if (partition && flat.IsReady())
    {
      partition->SetTag(2);
      partition->Initialize(flat.test.studio, 0, nullptr, nullptr);
      partition->Release();  // the studio keeps it
      flat.face = partition;
    }
    else if (partition)
      partition->Release();
    nodes = flat.Grid(5, 5, 8.0, 20.0, 5.0);
    VyrQelStObject* ends[2] = {nodes[2 * 6 + 2], nodes[3 * 6 + 2]};
    VyrQelStEdge* shared = VyrQelStEdge::Find(2, ends, nullptr);
    VyrQelStSwap swap(flat.test.studio, VyrQelStOperatorModeEdition);
    swap.SetObject(shared);
    swap.SetSwaper(nodes[2 * 6 + 1]);
    int done = 0;
    if (swap.TopologicalStatus() >= VyrQelStOpTopologicallyValid)
      swap.Execute(done, nullptr);
    turned = done;
  }

  VyrTestFlatStudio flat;
  std::vector<VyrQelStNode*> nodes;
  int turned = 0;
};
}  // namespace

TEST(TopologicalCleanUp, ASquarePatchHasFourRightCornersAndEqualSides)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  flat.Grid(3, 2, 10.0, 10.0, 10.0);
  VyrQelStTopologicalCleanUp cleanUp(flat.test.studio);
  const std::unique_ptr<VyrQelStCleanUpDomain> record = Analysed(flat, cleanUp, 0);
  ASSERT_EQ(record->_Contour->GetNumberOf(), 10);
  std::vector<double> angles;
  ASSERT_EQ(cleanUp.ComputeContourAngles(*record->_Contour, angles), S_OK);
  int right = 0;
  int flat180 = 0;
  for (double angle : angles)
  {
    right += std::abs(angle - 90.0) < 1e-6 ? 1 : 0;
    flat180 += std::abs(angle - 180.0) < 1e-6 ? 1 : 0;
  }
  EXPECT_EQ(right, 4);
  EXPECT_EQ(flat180, 6);
  EXPECT_EQ(record->_NbCorners, 4);
  EXPECT_EQ(Corners(*record, 90.0), 4);
  EXPECT_EQ(record->_Kind, 2);  // sides of 3, 2, 3 and 2 edges
}

TEST(TopologicalCleanUp, AnAngleOf225DegreesIsForbiddenOnlyWhenNotStrict)
{
  // A hexagon with four right corners, one of 135 and one of 225 degrees, in two quadrangles.
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  VyrQelStNode* a = flat.Node(10, 10);
  VyrQelStNode* b = flat.Node(16, 10);
  VyrQelStNode* c = flat.Node(16, 14);
  VyrQelStNode* d = flat.Node(13, 14);
  VyrQelStNode* e = flat.Node(12, 13);
  VyrQelStNode* f = flat.Node(10, 13);
  flat.Face({a, b, c, d});
  flat.Face({a, d, e, f});
  for (int strict : {0, 1})
  {
    SCOPED_TRACE(strict);
    VyrQelStTopologicalCleanUp cleanUp(flat.test.studio);
    const std::unique_ptr<VyrQelStCleanUpDomain> record = Analysed(flat, cleanUp, strict);
    std::vector<double> angles;
    ASSERT_EQ(cleanUp.ComputeContourAngles(*record->_Contour, angles), S_OK);
    double sum = 0.0;
    for (double angle : angles)
      sum += angle;
    EXPECT_NEAR(sum, 720.0, 1e-6);  // a hexagon's interior angles
    EXPECT_EQ(Corners(*record, 90.0), 4);
    EXPECT_EQ(record->_Kind >= 1, strict == 1);
  }
}

TEST(TopologicalCleanUp, AnLShapedPatchHasAReflexCornerAndIsIrregular)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  std::vector<VyrQelStNode*> nodes = flat.Grid(2, 2, 10.0, 10.0, 10.0);
  // Drop the upper right square: an L of three squares.
  VyrQelStListOfObjects faces(10);
  flat.face->GetComposition(VyrQelStTypeFace, faces);
  for (VyrQelStObject* face : faces)
  {
    double centre[3];
    face->GetCenter(centre);
    if (centre[0] > 20.0 && centre[1] > 20.0)
      VyrQelStObject::Remove(face);
  }
  VyrQelStTopologicalCleanUp cleanUp(flat.test.studio);
  const std::unique_ptr<VyrQelStCleanUpDomain> record = Analysed(flat, cleanUp, 1);
  EXPECT_EQ(Corners(*record, 270.0), 1);
  EXPECT_EQ(Corners(*record, 90.0), 5);
  EXPECT_EQ(record->_Kind, 0);
}

TEST(TopologicalCleanUp, AGridHasNoDomainAndATurnedEdgeMakesOne)
{
  {
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    flat.Grid(5, 5, 8.0, 20.0, 5.0);
    VyrQelStTopologicalCleanUp cleanUp(flat.test.studio);
    int count = -1;
    VyrQelStCleanUpDomain** records = nullptr;
    EXPECT_EQ(cleanUp.DetectDomains(flat.face, count, records, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(count, 0);
  }
  TurnedGrid grid;
  ASSERT_TRUE(grid.flat.IsReady());
  ASSERT_EQ(grid.turned, 1);
  ExpectSound(*grid.flat.test.studio);
  VyrQelStTopologicalCleanUp cleanUp(grid.flat.test.studio);
  int count = 0;
  VyrQelStCleanUpDomain** records = nullptr;
  ASSERT_EQ(cleanUp.DetectDomains(grid.flat.face, count, records, nullptr, nullptr, 0), S_OK);
  ASSERT_GE(count, 1);
  // The turned edge's two faces lie in a domain, and every domain has one closed contour.
  VyrQelStObject* ends[2] = {grid.nodes[2 * 6 + 1], grid.nodes[3 * 6 + 3]};
  VyrQelStEdge* turned = VyrQelStEdge::Find(2, ends, nullptr);
  ASSERT_NE(turned, nullptr);
  short n = 0;
  VyrQelStObject** faces = turned->GetSons(n);
  ASSERT_EQ(n, 2);
  bool found = false;
  for (int i = 0; i < count; ++i)
  {
    found = found || (records[i]->_Faces->IsIn(faces[0]) && records[i]->_Faces->IsIn(faces[1]));
    EXPECT_GE(records[i]->_Contour->GetNumberOf(), 4);
  }
  EXPECT_TRUE(found);
}

TEST(TopologicalCleanUp, RefusalsAndPassesLeaveTheMeshAsItIs)
{
  int attempted = -1;
  int executed = -1;
  EXPECT_EQ(VyrQelStTopologicalCleanUp::CleanUpPartition(nullptr, attempted, executed, 0), E_INVALIDARG);
  EXPECT_EQ(attempted, 0);
  int domains = 0;
  int regular = 0;
  int irregular = 0;
  int cannotClean = 0;
  int optimisable = 0;
  EXPECT_EQ(VyrQelStTopologicalCleanUp::AnalysePartition(nullptr, domains, regular, irregular, cannotClean,
                                                         optimisable, 0, 0),
            E_INVALIDARG);
  EXPECT_EQ(VyrQelStTopologicalCleanUp::AnalyseNode(nullptr, domains, regular, irregular, cannotClean, 0, 0),
            E_INVALIDARG);
  VyrQelStTopologicalCleanUp* kept = nullptr;
  EXPECT_EQ(VyrQelStTopologicalCleanUp::AnalyseFace(nullptr, kept, 0, 0), E_INVALIDARG);
  EXPECT_EQ(kept, nullptr);

  // A frozen irregular patch is never cleaned, and whatever the passes do, the mesh stays sound,
  // on the plate and unfolded.
  for (bool frozen : {true, false})
  {
    SCOPED_TRACE(frozen);
    TurnedGrid grid;
    ASSERT_TRUE(grid.flat.IsReady());
    if (frozen)
      for (VyrQelStObject* face = grid.flat.face->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
        face->Freeze(0);
    const auto before = Positions(grid.flat.face);
    const int faces = grid.flat.face->GetNumberOf(VyrQelStTypeFace);
    for (int level : {0, 2})
    {
      const HRESULT cleaned = VyrQelStTopologicalCleanUp::CleanUpPartition(grid.flat.face, attempted, executed, level);
      EXPECT_TRUE(SUCCEEDED(cleaned) || cleaned == E_FAIL) << cleaned;
      ExpectSound(*grid.flat.test.studio);
      EXPECT_GT(VyrTestSmallestArea(grid.flat.face, grid.flat.NormalIsUp()), 0.0);
      EXPECT_LT(VyrTestLargestHeight(grid.flat.face), 1e-6);
      if (frozen)
      {
        EXPECT_EQ(executed, 0);
        EXPECT_EQ(Positions(grid.flat.face), before);
        EXPECT_EQ(grid.flat.face->GetNumberOf(VyrQelStTypeFace), faces);
      }
    }
  }
}

TEST(TopologicalCleanUp, ACleanedGridStaysWholeAndAFailedCommitLeavesNoHole)
{
  {
    TurnedGrid grid;
    ASSERT_TRUE(grid.flat.IsReady());
    if (!HasWorkStudio(grid.flat))
      GTEST_SKIP() << "no work studio can be built in this studio";
    const double area = Area(grid.flat.face);
    EXPECT_NEAR(area, 1600.0, 1e-6);
    const auto before = Positions(grid.flat.face);
    VyrQelMementoServices::ClearHistory();
    ASSERT_EQ(grid.flat.test.studio->ActivateUndo(), S_OK);
    ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
    int attempted = 0;
    int executed = 0;
    EXPECT_EQ(VyrQelStTopologicalCleanUp::CleanUpPartition(grid.flat.face, attempted, executed, 0), S_OK);
    ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
    // The patch around the turned edge is rebuilt as a grid: every inner node has four quadrangles.
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(grid.flat.face->GetNumberOf(VyrQelStTypeFace), 25);
    for (VyrQelStObject* object = grid.flat.face->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
    {
      double xyz[3];
      auto* node = static_cast<VyrQelStNode*>(object);
      node->GetCoordinates(xyz);
      if (xyz[0] < 20.5 || xyz[0] > 59.5 || xyz[1] < 5.5 || xyz[1] > 44.5)
        continue;
      int irregularity = 0;
      VyrQelStAnalyzeMesh::ComputeMeshRegularity(node, irregularity, nullptr, nullptr);
      EXPECT_EQ(irregularity, 0) << xyz[0] << ", " << xyz[1];
    }
    ExpectSound(*grid.flat.test.studio);
    EXPECT_NEAR(Area(grid.flat.face), area, 1e-6);
    EXPECT_GT(VyrTestSmallestArea(grid.flat.face, grid.flat.NormalIsUp()), 0.0);
    EXPECT_LT(VyrTestLargestHeight(grid.flat.face), 1e-6);
    ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
    EXPECT_EQ(Positions(grid.flat.face), before);
    EXPECT_EQ(grid.flat.face->GetNumberOf(VyrQelStTypeFace), 25);
    ExpectSound(*grid.flat.test.studio);
    grid.flat.test.studio->UnActivateUndo();
    VyrQelMementoServices::ClearHistory();
  }

  // The studio refuses the new faces: the old ones stay, and the clean-up says it failed.
  auto* refusing = new RefusingPartition();
  TurnedGrid grid(refusing);
  ASSERT_TRUE(grid.flat.IsReady());
  ASSERT_EQ(grid.turned, 1);
  const auto before = Positions(grid.flat.face);
  const int faces = grid.flat.face->GetNumberOf(VyrQelStTypeFace);
  const int edges = grid.flat.face->GetNumberOf(VyrQelStTypeEdge);
  refusing->refuse = true;
  int attempted = 0;
  int executed = 0;
  const HRESULT cleaned = VyrQelStTopologicalCleanUp::CleanUpPartition(grid.flat.face, attempted, executed, 0);
  refusing->refuse = false;
  // The commit of the rebuilt patch is tried, fails, and says so.
  EXPECT_EQ(attempted, 1);
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(cleaned, E_FAIL);
  ExpectSound(*grid.flat.test.studio);
  EXPECT_EQ(grid.flat.face->GetNumberOf(VyrQelStTypeFace), faces);
  EXPECT_EQ(grid.flat.face->GetNumberOf(VyrQelStTypeEdge), edges);
  EXPECT_EQ(Positions(grid.flat.face), before);
  EXPECT_NEAR(Area(grid.flat.face), 1600.0, 1e-6);
}

TEST(TopologicalCleanUp, TheCoverOfAStudioRebuildsAPatchAndVisitsNoRemovedObject)
{
  // The node sweep rebuilds the patch around the turned edge, which deletes nodes and faces that
  // the later sweeps had listed; they must not be visited.
  TurnedGrid grid;
  ASSERT_TRUE(grid.flat.IsReady());
  if (!HasWorkStudio(grid.flat))
    GTEST_SKIP() << "no work studio can be built in this studio";
  ASSERT_EQ(grid.turned, 1);
  EXPECT_EQ(VyrQelStCoverStructuredIrregularities(grid.flat.test.studio), S_OK);
  ExpectSound(*grid.flat.test.studio);
  EXPECT_EQ(grid.flat.face->GetNumberOf(VyrQelStTypeFace), 25);
  EXPECT_NEAR(Area(grid.flat.face), 1600.0, 1e-6);
  for (VyrQelStObject* object = grid.flat.face->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
  {
    int irregularity = 0;
    VyrQelStAnalyzeMesh::ComputeMeshRegularity(static_cast<VyrQelStNode*>(object), irregularity, nullptr, nullptr);
    double xyz[3];
    static_cast<VyrQelStNode*>(object)->GetCoordinates(xyz);
    if (xyz[0] > 20.5 && xyz[0] < 59.5 && xyz[1] > 5.5 && xyz[1] < 44.5)
    {
      EXPECT_EQ(irregularity, 0) << xyz[0] << ", " << xyz[1];
    }
  }
  EXPECT_EQ(VyrQelStCoverStructuredIrregularities(nullptr), E_INVALIDARG);
}
