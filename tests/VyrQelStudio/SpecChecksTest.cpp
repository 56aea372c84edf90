// What a spec checks of the mesh it made on the plate: element quality, shape, orientation and
// flow, and the face partitions around one of its edge partitions.
#include "VyrIAlias.h"
#include "VyrIQelAdvancedMesherErrorsManager.h"
#include "VyrObject.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStModifNotification.h"
#include "VyrQelStQualityFilter.h"
#include "VyrTestFlatStudio.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// The least a spec needs to be created. UpdateMesh does nothing and reports success, so the mesh
// being checked is the one the test builds by hand, and dimension lets a test turn the same spec
// from faces to edges.
class MeshSpec : public VyrQelExtIStSpec
{
public:
  HRESULT UpdateMesh(VyrIQelStPartition*) override { return S_OK; }
  int GetSupportDimension() override { return dimension; }
  int dimension = 2;
};

// Results start at E_FAIL and flags at false, so a check that leaves its outputs unwritten cannot
// pass for a good one.
struct Checked
{
  HRESULT quality = E_FAIL;
  bool qualityOk = false;
  HRESULT shape = E_FAIL;  // quality with quadrangles only
  bool shapeOk = false;
  HRESULT orientation = E_FAIL;
  bool orientationOk = false;
  HRESULT flow = E_FAIL;
  bool flowOk = false;
};

// The checks of a spec on the plate's face partition.
Checked Check(VyrTestFlatStudio& plate, int dimension = 2)
{
  // Held by a bare pointer until the Release at the end, so nothing in between may return early.
  auto* spec = new MeshSpec();
  spec->dimension = dimension;
  spec->SetStudio(plate.test.studio);
  VyrQelStListOfPartitions on;
  on.Add(plate.face);
  spec->SetPartitions(on);
  // Declared const although the checks take a plain pointer, hence the casts below. Both quality
  // calls share it, so neither may write to it.
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
  Checked out;
  out.quality = spec->CheckMeshQuality(const_cast<VyrQelStQualityFilter*>(&bad), out.qualityOk, 0);
  // Same filter as the call above; the last argument alone changes, from 0 (shape not restricted)
  // to 2.
  out.shape = spec->CheckMeshQuality(const_cast<VyrQelStQualityFilter*>(&bad), out.shapeOk, 2);
  out.orientation = spec->CheckMeshOrientation(out.orientationOk);
  out.flow = spec->CheckMeshFlow(out.flowOk);
  // The refused call gets the flag that the first quality check has already filled. It has to
  // leave it alone, or the value returned to the test would no longer be that check's answer.
  EXPECT_EQ(spec->CheckMeshQuality(nullptr, out.qualityOk, 0), E_INVALIDARG);
  spec->Release();
  return out;
}
}  // namespace

TEST(SpecChecks, AGridOfSquaresPassesAndOneTriangleFailsTheQuadrangleCheck)
{
  VyrTestFlatStudio plate;
  ASSERT_TRUE(plate.IsReady());
  const std::vector<VyrQelStNode*> grid = plate.Grid(4, 3, 5.0);

  // Not meshed yet: nothing is checked.
  const Checked unmeshed = Check(plate);
  EXPECT_EQ(unmeshed.quality, S_FALSE);
  EXPECT_EQ(unmeshed.orientation, S_FALSE);
  EXPECT_EQ(unmeshed.flow, S_FALSE);
  // The flags began as false, so the checks themselves set them to true. A flag therefore means
  // something only together with its result: S_FALSE with true is "not checked", not "good".
  EXPECT_TRUE(unmeshed.qualityOk && unmeshed.orientationOk && unmeshed.flowOk);

  // The grid was already there for the unmeshed check. The state is what makes the checks look at
  // it.
  plate.face->SetMeshState(VyrQelStMeshMeshed);
  const Checked squares = Check(plate);
  EXPECT_EQ(squares.quality, S_OK);
  EXPECT_TRUE(squares.qualityOk);
  EXPECT_EQ(squares.shape, S_OK);
  EXPECT_TRUE(squares.shapeOk);
  EXPECT_EQ(squares.orientation, S_OK);
  EXPECT_TRUE(squares.orientationOk);
  EXPECT_EQ(squares.flow, S_OK);
  EXPECT_TRUE(squares.flowOk);

  // A good triangle beside the grid: the filter selects nothing, the quadrangle check fails.
  VyrQelStNode* apex = plate.Node(25.0, 7.5);
  // Two corners are nodes of the grid, so the triangle is joined to the squares instead of lying
  // apart from them.
  plate.Face({grid[4], apex, grid[9]});
  // Set again after the mesh has changed, so the check below does not depend on what adding a face
  // does to the state.
  plate.face->SetMeshState(VyrQelStMeshMeshed);
  const Checked withTriangle = Check(plate);
  EXPECT_TRUE(withTriangle.qualityOk);
  EXPECT_EQ(withTriangle.shape, S_OK);
  EXPECT_FALSE(withTriangle.shapeOk);

  // A spec of edges has no elements to check.
  const Checked edges = Check(plate, 1);
  // The partition still holds the triangle that has just failed the quadrangle check. With
  // dimension 1 that check passes, and the result is S_OK, not the S_FALSE of an unmeshed face.
  EXPECT_EQ(edges.quality, S_OK);
  EXPECT_EQ(edges.orientation, S_OK);
  EXPECT_EQ(edges.flow, S_OK);
  EXPECT_TRUE(edges.qualityOk && edges.shapeOk && edges.orientationOk && edges.flowOk);
}

TEST(SpecChecks, AFaceTurnedOverFailsTheOrientationCheck)
{
  VyrTestFlatStudio plate;
  ASSERT_TRUE(plate.IsReady());
  plate.Grid(2, 2, 5.0);
  // In plate coordinates a, b, c run counterclockwise: the sides (5, 0) and (5, 5) have the cross
  // product 5 * 5 - 0 * 5 = 25, above zero. Swapping b and c turns the face over when the normal
  // points up; when it points down, a, b, c is already the turned order.
  VyrQelStNode* a = plate.Node(20.0, 0.0);
  VyrQelStNode* b = plate.Node(25.0, 0.0);
  VyrQelStNode* c = plate.Node(25.0, 5.0);
  // Given clockwise seen from the plate's normal.
  if (plate.NormalIsUp())
    plate.test.AddFace(plate.face, {a, c, b});
  else
    plate.test.AddFace(plate.face, {a, b, c});
  plate.face->SetMeshState(VyrQelStMeshMeshed);
  const Checked turned = Check(plate);
  EXPECT_EQ(turned.orientation, S_OK);
  EXPECT_FALSE(turned.orientationOk);
}

TEST(SpecChecks, TheFacesAroundAnEdgeAreItsSons)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* first = test.AddFacePartition(1);
  auto* edge = test.AddLinePartition(2);
  auto* vertex = new VyrQelExtIStPartition0D();
  vertex->SetTag(3);
  vertex->Initialize(test.studio, 0, nullptr, nullptr);
  // The pointer is used again further down, so from here on the test relies on the studio keeping
  // the partition alive.
  vertex->Release();
  // Two faces on the edge, one of them twice (a seam).
  for (unsigned int tag : {4u, 5u})
  {
    auto* face = new VyrQelExtIStPartition2D();
    face->SetTag(tag);
    VyrIQelStPartition* fathers[2] = {edge, edge};
    int orientations[2] = {1, -1};
    // Face 4 passes both entries, the edge forwards and backwards; face 5 passes just the first.
    // The edge is thus named three times by two faces.
    face->Initialize(test.studio, tag == 4u ? 2 : 1, fathers, orientations);
    face->Release();
  }

  auto* spec = new MeshSpec();
  spec->SetStudio(test.studio);
  VyrQelStListOfPartitions faces;
  // This face does not lie on the edge. It is put in the list to show that Get2DSupport empties
  // the list before filling it.
  faces.Add(first);
  ASSERT_EQ(spec->Get2DSupport(edge, faces), S_OK);
  // Two, not three: the seam face is listed once, and the face put in beforehand is gone.
  ASSERT_EQ(faces.GetNumberOf(), 2);
  EXPECT_EQ(faces[0]->GetTag(), 4u);
  EXPECT_EQ(faces[1]->GetTag(), 5u);
  // A vertex is refused, yet the list, which held two faces, still comes back empty. A caller
  // cannot count on its old content after a failure.
  EXPECT_EQ(spec->Get2DSupport(vertex, faces), E_INVALIDARG);
  EXPECT_EQ(faces.GetNumberOf(), 0);
  spec->Release();
}

TEST(SpecChecks, TheImposedSizeLowersTheStudioMinimumAndMeshSizeComesBeforeSizeValue)
{
  struct Case
  {
    const char* name;
    std::vector<std::pair<const char*, double>> attributes;
    double minimum;  // of the studio afterwards
  };
  // The studio starts with a minimum of 5.0. An imposed size of 2.0 brings it to 0.95 * 2.0 = 1.9.
  // With both attributes the MeshSize of 1.0 counts, giving 0.95 and not 1.9.
  const Case cases[] = {
    {"none", {}, 5.0},
    {"size value", {{"SizeValue", 2.0}}, 0.95 * 2.0},
    {"both", {{"SizeValue", 2.0}, {"MeshSize", 1.0}}, 0.95 * 1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestStudio test;
    // The order is size, minimum, maximum, as in GetMeshSizes below.
    test.studio->SetMeshSizes(10.0, 5.0, 20.0);
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    auto* spec = new MeshSpec();
    spec->SetStudio(test.studio);
    VyrQelStListOfPartitions on;
    on.Add(face);
    spec->SetPartitions(on);
    for (const auto& [name, value] : c.attributes)
      ASSERT_EQ(spec->SetLocalSpecification(name, 1, &value), S_OK);
    EXPECT_EQ(spec->CheckMeshSizes(nullptr), E_INVALIDARG);
    EXPECT_EQ(spec->CheckMeshSizes(test.studio), S_OK);
    double size = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    test.studio->GetMeshSizes(size, minimum, maximum);
    EXPECT_NEAR(minimum, c.minimum, 1e-12);
    spec->Release();
  }
}

namespace
{
// The errors manager of a mesher, reduced to the records it is given.
class RecordedErrors : public VyrIQelAdvancedMesherErrorsManager
{
public:
  struct Record
  {
    int id;
    int type;
    int level;
  };
  // The position is dropped; the test compares the identifier, type and level.
  HRESULT AddError(int id, int type, int level, const double[3]) override
  {
    records.push_back({id, type, level});
    return S_OK;
  }
  HRESULT RemoveError(int) override { return S_OK; }
  HRESULT RemoveAllErrors() override { return S_OK; }
  bool GetError(int, int&, int&, double[3]) override { return false; }
  HRESULT GetErrors(int, VyrQelArrayOfPtr&) override { return S_OK; }
  std::vector<Record> records;
};

// A studio that stands for a mesher with that errors manager.
struct StudioWithErrors : VyrQelStudioBase
{
  // This override is what links the studio to its errors manager: code that asks the studio for
  // that interface gets the member below. Other requests, and a null out, go to the base.
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (out && iid == IID_VyrIQelAdvancedMesherErrorsManager)
    {
      // The caller receives a counted reference and must release it. The object itself is a member
      // of the studio, so the pointer must not be used after the studio is gone.
      errors.AddRef();
      *out = static_cast<VyrIQelAdvancedMesherErrorsManager*>(&errors);
      return S_OK;
    }
    return VyrQelStudioBase::QueryInterface(iid, out);
  }
  RecordedErrors errors;
};
}  // namespace

// A size below the studio's minimum or above its maximum is recorded on the mesher's errors manager
// against the partition that asks for it, as a warning of its kind, and the studio's range widens.
TEST(SpecChecks, ASizeOutsideTheStudioRangeIsRecordedAgainstItsPartition)
{
  struct Case
  {
    const char* name;
    double min;
    double max;
    std::vector<int> types;
    double minimum;  // of the studio afterwards
    double maximum;
  };
  // Sizes below the minimum give type 2 and sizes above the maximum type 3, in that order when
  // both occur. The new bounds leave a margin of five percent: 0.95 * 2.0 = 1.9 and 1.05 * 30.0 =
  // 31.5.
  const Case cases[] = {
      {"inside", 6.0, 15.0, {}, 5.0, 20.0},
      {"below", 2.0, 15.0, {2}, 0.95 * 2.0, 20.0},
      {"above", 6.0, 30.0, {3}, 5.0, 1.05 * 30.0},
      {"both", 2.0, 30.0, {2, 3}, 0.95 * 2.0, 1.05 * 30.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new studio for each case, since a range widened by one case would change what counts as
    // outside in the next.
    auto* studio = new StudioWithErrors();
    VyrTestStudio test(studio, new VyrQelStModifNotification());
    test.studio->SetMeshSizes(10.0, 5.0, 20.0);
    // The tag 7 is the identifier expected in the records.
    VyrQelExtIStPartition2D* face = test.AddFacePartition(7);
    EXPECT_EQ(test.studio->CheckMeshSizes(10.0, c.min, c.max, face), S_OK);
    // Stops the test on a wrong count, because the loop below indexes the records by the expected
    // types.
    ASSERT_EQ(studio->errors.records.size(), c.types.size());
    for (std::size_t i = 0; i < c.types.size(); ++i)
    {
      EXPECT_EQ(studio->errors.records[i].id, 7);
      EXPECT_EQ(studio->errors.records[i].type, c.types[i]);
      EXPECT_EQ(studio->errors.records[i].level, 2);
    }
    double size = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    test.studio->GetMeshSizes(size, minimum, maximum);
    EXPECT_NEAR(minimum, c.minimum, 1e-12);
    EXPECT_NEAR(maximum, c.maximum, 1e-12);
    // Without a partition the range still widens, and nothing is recorded.
    studio->errors.records.clear();
    EXPECT_EQ(test.studio->CheckMeshSizes(10.0, c.min, c.max, nullptr), S_OK);
    EXPECT_TRUE(studio->errors.records.empty());
  }
}

TEST(StudioSpecAlias, ASpecTypeWithoutCatalogEntryShowsItsTypeNameAndKeepsIt)
{
  auto* host = new VyrObject("VyrQelStudioSpecObj");
  VyrIAlias* alias = nullptr;
  ASSERT_EQ(host->QueryInterface(IID_VyrIAlias, reinterpret_cast<void**>(&alias)), S_OK);
  ASSERT_NE(alias, nullptr);
  // The expected name is read from the object and copied before SetAlias, so both comparisons use
  // the same value.
  const std::string type = host->IsA();
  EXPECT_EQ(alias->GetAlias().Str(), type);
  alias->SetAlias("Another name");
  EXPECT_EQ(alias->GetAlias().Str(), type);
  alias->Release();
  host->Release();
}
