// The sweep services read the source and target faces a mesh part names, refuse a choice that cannot
// be swept with the faulty cells' positions, and read the guide specifications, old and new.
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrError.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate_var.h"
#include "VyrMathBox.h"
#include "VyrQelErrorServices.h"
#include "VyrQelGeomError.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelSweep3DServices.h"
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr double kDx = 10.0;
constexpr double kDy = 20.0;
constexpr double kDz = 30.0;

// A part on a box 10 x 20 x 30 whose faces and edges are found by where they lie.
struct BoxPart
{
  BoxPart() : host(VyrBodyBuilder::Box(kDx, kDy, kDz), "box") { VyrQelErrorServices::ClearReportedErrors(); }
  ~BoxPart() { VyrQelErrorServices::ClearReportedErrors(); }

  VyrIQelMeshPart* Part() const { return host.Part(); }

  // The face flat in `axis` at `at`.
  VyrCell* Face(int axis, double at) const
  {
    VyrListPtrVyrCell faces;
    host.Body()->GetAllCells(faces, 2);
    for (VyrCell* face : faces)
    {
      VyrMathBox box;
      face->GetBoundingBox(box);
      if (std::abs(box.GetLow()[axis] - at) < 1e-6 && std::abs(box.GetHigh()[axis] - at) < 1e-6)
        return face;
    }
    ADD_FAILURE() << "no face at " << at;
    return nullptr;
  }
  // The edges that run along an axis, in tag order.
  std::vector<VyrCell*> EdgesAlong(int axis) const
  {
    VyrListPtrVyrCell edges;
    host.Body()->GetAllCells(edges, 1);
    std::vector<VyrCell*> along;
    for (VyrCell* edge : edges)
    {
      VyrMathBox box;
      edge->GetBoundingBox(box);
      if (box.GetHigh()[axis] - box.GetLow()[axis] > 1.0)
        along.push_back(edge);
    }
    return along;
  }

  // Names faces under "Source" or "Target" as the host does: one path a face.
  void Name(const char* name, const std::vector<VyrCell*>& faces) const
  {
    const VyrIQelMeshPartPrivate_var privatePart(host.Part());
    ASSERT_TRUE(privatePart);
    for (VyrCell* face : faces)
    {
      VyrQelPath* path = VyrTestCellsPath(host.Support(), {face});
      EXPECT_EQ(privatePart->AddLink("Topology", name, path), S_OK);
      path->Release();
    }
  }

  VyrTestHostPart host;
};

// The reported errors' keys, and the geometric ones as (number, positions).
std::string Keys()
{
  std::string keys;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    keys += error->GetKey() + " ";
  return keys;
}

std::vector<std::pair<int, std::vector<VyrMathPoint>>> GeomErrors()
{
  std::vector<std::pair<int, std::vector<VyrMathPoint>>> found;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    if (const auto* geometric = dynamic_cast<VyrQelGeomError*>(error))
      found.emplace_back(geometric->GetNumber(), geometric->GetPositions());
  return found;
}
}  // namespace

TEST(SweepServices, ReadsTheNamedFacesAsPathsCellsAndATable)
{
  const BoxPart box;
  VyrCell* bottom = box.Face(2, 0.0);
  VyrCell* top = box.Face(2, kDz);
  box.Name("Source", {bottom});
  box.Name("Target", {top});

  VyrQelListOfPath paths;
  EXPECT_EQ(VyrQelSweep3DServices::ReadFaces(box.Part(), "Source", paths), S_OK);
  EXPECT_EQ(paths.Size(), 1);
  VyrQelListOfPath none;
  EXPECT_EQ(VyrQelSweep3DServices::ReadFaces(box.Part(), "Lateral", none), S_FALSE);

  // Only the named face, not the other faces of its body.
  VyrListPtrVyrCell cells;
  EXPECT_EQ(VyrQelSweep3DServices::ReadFaces(box.Part(), "Target", cells), S_OK);
  ASSERT_EQ(cells.Size(), 1);
  EXPECT_EQ(cells[1], top);
  VyrQelHashPTab table;
  EXPECT_EQ(VyrQelSweep3DServices::ReadFaces(box.Part(), "Source", table), S_OK);
  ASSERT_EQ(table.Size(), 1);
  EXPECT_EQ(table.Get(0), bottom);

  EXPECT_EQ(VyrQelSweep3DServices::CheckFaces(box.Part()), S_OK);
  EXPECT_EQ(Keys(), "");
  EXPECT_EQ(VyrQelSweep3DServices::ReadFaces(nullptr, "Source", cells), E_INVALIDARG);
  EXPECT_EQ(VyrQelSweep3DServices::CheckFaces(nullptr), E_INVALIDARG);
}

TEST(SweepServices, WithoutNamedFacesTheMesherMustAnswer)
{
  const BoxPart box;
  // The part's mesher is a surface mesher: it offers no sweep services.
  VyrListPtrVyrCell cells;
  EXPECT_EQ(VyrQelSweep3DServices::ReadFaces(box.Part(), "Source", cells), E_FAIL);
  EXPECT_EQ(VyrQelSweep3DServices::CheckFaces(box.Part()), E_FAIL);
}

TEST(SweepServices, RefusesAChoiceThatCannotBeSwept)
{
  // Faces by (axis, place): the bottom, the top and the side x = 0.
  using Faces = std::vector<std::pair<int, double>>;
  const std::pair<int, double> bottom{2, 0.0};
  const std::pair<int, double> top{2, kDz};
  const std::pair<int, double> side{0, 0.0};
  struct Case
  {
    const char* name;
    Faces sources;
    Faces targets;
    const char* key;                  // the error without positions, or
    int number;                       // the geometric error's number,
    std::vector<VyrMathPoint> where;  // at these positions
  };
  const Case cases[] = {
      {"target only", {}, {top}, "Sweep3DERR_0009", 0, {}},
      {"source only", {bottom}, {}, "Sweep3DERR_0010", 0, {}},
      {"a face twice as source", {bottom, bottom}, {top, top}, "", 12, {VyrMathPoint(kDx / 2, kDy / 2, 0.0)}},
      {"a face twice as target", {bottom}, {top, top}, "", 13, {VyrMathPoint(kDx / 2, kDy / 2, kDz)}},
      {"source is target", {bottom, top}, {top}, "", 14, {VyrMathPoint(kDx / 2, kDy / 2, kDz)}},
      // The bottom and the side x = 0 share the edge x = 0, z = 0: its middle is shown.
      {"source touches target", {bottom}, {side}, "", 15, {VyrMathPoint(0.0, kDy / 2, 0.0)}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const BoxPart box;
    for (const auto& [name, faces] : {std::pair{"Source", c.sources}, std::pair{"Target", c.targets}})
      for (const auto& [axis, at] : faces)
        box.Name(name, {box.Face(axis, at)});

    EXPECT_EQ(VyrQelSweep3DServices::CheckFaces(box.Part()), E_FAIL);
    if (*c.key)
    {
      EXPECT_EQ(Keys(), std::string(c.key) + " ");
      continue;
    }
    const auto errors = GeomErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, c.number);
    ASSERT_EQ(errors[0].second.size(), c.where.size());
    for (std::size_t i = 0; i < c.where.size(); ++i)
      EXPECT_LT(errors[0].second[i].DistanceTo(c.where[i]), 1e-9);
    EXPECT_EQ(Keys(), VyrQelGeomError::BuildKey("Sweep3DERR_", c.number) + " ");
  }
}

TEST(SweepServices, ReadsImposedGuidesAndExcludedEdges)
{
  BoxPart box;
  for (const char* type : {"VyrQelSweep3DGeometryImposedGuide", "VyrQelSweep3DGeometryExcludedGuide"})
    VyrTestDeclareSpecificationType(type);
  const std::vector<VyrCell*> alongX = box.EdgesAlong(0);
  const std::vector<VyrCell*> alongY = box.EdgesAlong(1);
  const std::vector<VyrCell*> alongZ = box.EdgesAlong(2);
  ASSERT_EQ(alongX.size(), 4u);
  ASSERT_EQ(alongY.size(), 4u);
  ASSERT_EQ(alongZ.size(), 4u);
  const std::vector<VyrCell*> first(alongX.begin(), alongX.begin() + 3);
  const std::vector<VyrCell*> second(alongY.begin(), alongY.begin() + 2);
  box.host.AddSupport(box.host.Create("VyrQelSweep3DGeometryImposedGuide", "Topology"), "ConnectorList", first, false);
  box.host.AddSupport(box.host.Create("VyrQelSweep3DGeometryExcludedGuide", "Topology"), "ConnectorList", alongZ,
                      false);
  box.host.AddSupport(box.host.Create("VyrQelSweep3DGeometryImposedGuide", "Topology"), "ConnectorList", second,
                      false);

  int guides = -1;
  int excludedCount = -1;
  int* offsets = nullptr;
  VyrEdge** imposed = nullptr;
  VyrEdge** excluded = nullptr;
  ASSERT_EQ(VyrQelSweep3DServices::ReadGuides(box.Part(), guides, offsets, imposed, excludedCount, excluded), S_OK);
  ASSERT_EQ(guides, 2);
  EXPECT_EQ(std::vector<int>(offsets, offsets + 3), (std::vector<int>{0, 3, 5}));
  std::vector<VyrCell*> read(imposed, imposed + 5);
  std::vector<VyrCell*> expected = first;
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(read, expected);
  EXPECT_EQ(std::vector<VyrCell*>(excluded, excluded + excludedCount), alongZ);
  delete[] offsets;
  delete[] imposed;
  delete[] excluded;

  // By type: the edges of both imposed guides, each once.
  VyrListPtrVyrCell edges;
  ASSERT_EQ(VyrQelSweep3DServices::ReadEdges(box.Part(), "VyrQelSweep3DGeometryImposedGuide", edges), S_OK);
  EXPECT_EQ(edges.Size(), 5);
  for (VyrCell* edge : expected)
    EXPECT_TRUE(edges.Contains(edge));
  EXPECT_EQ(VyrQelSweep3DServices::ReadGuides(nullptr, guides, offsets, imposed, excludedCount, excluded),
            E_INVALIDARG);
}

TEST(SweepServices, UpgradesOldGuideSpecificationsToGeometryPaths)
{
  BoxPart box;
  for (const char* type : {"VyrQelSweep3DImposedGuide", "VyrQelSweep3DExcludedGuide",
                           "VyrQelSweep3DGeometryImposedGuide", "VyrQelSweep3DGeometryExcludedGuide"})
    VyrTestDeclareSpecificationType(type);
  const std::vector<VyrCell*> alongZ = box.EdgesAlong(2);
  // An old imposed guide names its edges through a connector; an old excluded one names nothing.
  box.host.AddSupport(box.host.Create("VyrQelSweep3DImposedGuide", "Topology"), "ConnectorList",
                      {alongZ[0], alongZ[1]});
  box.host.Create("VyrQelSweep3DExcludedGuide", "Topology");

  ASSERT_EQ(VyrQelSweep3DServices::UpgradeMeshParts(box.Part()), S_OK);
  const VyrIQelLocalSpecificationAccess_var access(box.Part()->GetComponent("Topology"));
  ASSERT_TRUE(access);
  VyrListValVyrBaseUnknown_var left;
  ASSERT_EQ(access->GetSpecifications("", left), S_OK);
  ASSERT_EQ(left.Size(), 1);  // the two old ones went, one new one came
  const VyrIQelLocalSpecification_var upgraded(left[1]);
  ASSERT_TRUE(upgraded);
  VyrUnicodeString name;
  upgraded->GetLitteral(name);
  EXPECT_EQ(name.Str(), "SweeperImposedGuide");

  // The new one reads as the same imposed guide.
  int guides = 0;
  int excludedCount = 0;
  int* offsets = nullptr;
  VyrEdge** imposed = nullptr;
  VyrEdge** excluded = nullptr;
  ASSERT_EQ(VyrQelSweep3DServices::ReadGuides(box.Part(), guides, offsets, imposed, excludedCount, excluded), S_OK);
  ASSERT_EQ(guides, 1);
  EXPECT_EQ(std::vector<VyrCell*>(imposed, imposed + offsets[1]), (std::vector<VyrCell*>{alongZ[0], alongZ[1]}));
  EXPECT_EQ(excludedCount, 0);
  delete[] offsets;
  delete[] imposed;
  delete[] excluded;
}
