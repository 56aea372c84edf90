// A technique the user puts on a host part: the specification names the part's solid, and the sweep its
// source and target faces, through the host's connectors; the request takes that technique for the
// volume and meshes it.
#include "HostEdition.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrError.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrMathBox.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopRegion.h"
#include "VyrTestConnector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <numbers>
#include <utility>
#include <string>
#include <vector>

namespace
{
constexpr const char* kFree = "VyrQelStudioPHMFreeTechSpec";
constexpr const char* kStructure = "VyrQelStudioPHMStructureTechSpec";
constexpr const char* kSweep = "VyrQelStudioPHMSweepTechSpec";

// The first cell of the dimension whose bounding box passes the test.
VyrCell* CellWhere(VyrBody* body, int dimension, const std::function<bool(const VyrMathBox&)>& keep)
{
  for (int i = 1; i <= body->GetNumberOfCells(dimension); ++i)
  {
    VyrCell* cell = body->GetCell(dimension, i);
    VyrMathBox box;
    cell->GetBoundingBox(box);
    if (keep(box))
      return cell;
  }
  return nullptr;
}

// The face of the body that lies flat at height z, below x = `beforeX`.
VyrCell* FlatFaceAt(VyrBody* body, double z, double beforeX = 1e300)
{
  return CellWhere(body, 2, [&](const VyrMathBox& box) {
    return std::fabs(box.GetLow()[2] - z) < 1e-6 && std::fabs(box.GetHigh()[2] - z) < 1e-6 &&
           box.GetHigh()[0] < beforeX;
  });
}

// The faces of the body that lie wholly on one side of the plane y = 0 (below it when `below`).
std::vector<VyrCell*> FacesBeside(VyrBody* body, bool below)
{
  std::vector<VyrCell*> faces;
  for (int i = 1; i <= body->GetNumberOfCells(2); ++i)
  {
    VyrCell* cell = body->GetCell(2, i);
    VyrMathBox box;
    cell->GetBoundingBox(box);
    if (below ? box.GetHigh()[1] < 1e-6 : box.GetLow()[1] > -1e-6)
      faces.push_back(cell);
  }
  return faces;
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

// What the tetrahedra of a part fill: each one's signed volume, and the faces that only one of them
// uses (the skin).
struct Tetrahedra
{
  int count = 0;
  int flat = 0;      // of no volume, or turned the other way from the first
  int overused = 0;  // faces of three tetrahedra or more
  double volume = 0.0;
  double enclosed = 0.0;  // what the skin encloses, by the divergence theorem

  explicit Tetrahedra(VyrIQelMeshPart* part)
  {
    using Point = std::array<double, 3>;
    const auto minus = [](const Point& a, const Point& b) { return Point{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
    const auto triple = [](const Point& a, const Point& b, const Point& c)
    {
      return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
             a[2] * (b[0] * c[1] - b[1] * c[0]);
    };
    // Each face by its sorted nodes: its uses, and its corners turned outwards from the first use.
    std::map<std::array<const VyrQelNode*, 3>, std::pair<int, std::array<Point, 3>>> faces;
    double sign = 0.0;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    {
      if (std::string(element->GetConnectivity()->GetName()) != "TE4")
        continue;
      ++count;
      std::array<const VyrQelNode*, 4> nodes{};
      std::array<Point, 4> at{};
      for (int i = 0; i < 4; ++i)
      {
        nodes[i] = element->GetNode(i);
        const double* xyz = nodes[i]->GetCoordinates();
        at[i] = {xyz[0], xyz[1], xyz[2]};
      }
      const double six = triple(minus(at[1], at[0]), minus(at[2], at[0]), minus(at[3], at[0]));
      if (sign == 0.0)
        sign = six > 0.0 ? 1.0 : -1.0;
      if (six * sign <= 0.0)
        ++flat;
      volume += std::fabs(six) / 6.0;
      // The faces opposite each corner, turned away from it.
      for (int skip = 0; skip < 4; ++skip)
      {
        std::array<int, 3> corner{};
        for (int i = 0, k = 0; i < 4; ++i)
          if (i != skip)
            corner[k++] = i;
        if (triple(minus(at[corner[1]], at[corner[0]]), minus(at[corner[2]], at[corner[0]]),
                   minus(at[skip], at[corner[0]])) > 0.0)
          std::swap(corner[1], corner[2]);
        std::array<const VyrQelNode*, 3> key{nodes[corner[0]], nodes[corner[1]], nodes[corner[2]]};
        std::sort(key.begin(), key.end());
        auto& [uses, points] = faces[key];
        if (++uses == 1)
          points = {at[corner[0]], at[corner[1]], at[corner[2]]};
      }
    }
    for (const auto& [key, face] : faces)
      if (face.first > 2)
        ++overused;
      else if (face.first == 1)
        enclosed += triple(face.second[0], face.second[1], face.second[2]) / 6.0;
  }
};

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

// A sweep from one half of a ball to the other is a sweep the analysis takes from the user, but the
// halves meet all round, with no lateral face to carry layers between them: the volume falls back to
// tetrahedra in the same request. The request succeeds and the whole ball is meshed, with the one
// failed sweep counted and named by an error (so a host ends in failure).
TEST(PartitionHexUserTechnique, ASweepThatCannotMeshFallsBackToTetrahedra)
{
  VyrTestHostPart host(VyrBodyBuilder::Sphere(10.0), "ball", VyrHostCommand::Hex, 2.5, VyrHostShape::HexDominant);
  VyrTestDeclareSavedSpecificationType(kSweep);
  VyrIQelLocalSpecification* spec = host.Create(kSweep);
  ASSERT_NE(spec, nullptr);
  const std::vector<VyrCell*> south = FacesBeside(host.Body(), true);
  const std::vector<VyrCell*> north = FacesBeside(host.Body(), false);
  ASSERT_EQ(south.size(), 1u);
  ASSERT_EQ(north.size(), 1u);
  host.AddSupport(spec, "ConnectorList", {host.Body()->GetCell(3, 1)});
  host.AddSupport(spec, "Source", south);
  host.AddSupport(spec, "Target", north);

  ASSERT_EQ(host.Mesh(), S_OK) << host.ReportedKeys();
  int sweepFailures = -1;
  int freeFailures = -1;
  EXPECT_EQ(host.Part()->GetParameter("Mesh", "NbSweepFailures", sweepFailures), S_OK);
  EXPECT_EQ(host.Part()->GetParameter("Mesh", "NbFreeFailures", freeFailures), S_OK);
  EXPECT_EQ(sweepFailures, 1);
  EXPECT_EQ(freeFailures, 0);
  std::vector<std::string> errors;
  for (int i = 0; i < host.Part()->GetNumberOfErrors(); ++i)
    if (VyrError* error = host.Part()->GetError(i))
      errors.push_back(error->GetKey() + "/" + std::to_string(error->GetInformationOnErrorType()));
  EXPECT_EQ(errors, std::vector<std::string>{"PHMERR_002a/2"});

  const std::map<std::string, int> cells = Cells(host);
  ASSERT_EQ(cells.size(), 1u);
  ASSERT_EQ(cells.begin()->first, "TE4");
  const Tetrahedra filled(host.Part());
  EXPECT_EQ(filled.count, cells.begin()->second);
  EXPECT_EQ(filled.flat, 0);
  EXPECT_EQ(filled.overused, 0);
  // No tetrahedron lies over another and none is missing: the skin encloses what they fill.
  EXPECT_NEAR(filled.volume, std::fabs(filled.enclosed), 1e-9 * filled.volume);
  // The faceted ball, and the tetrahedra the analysis alone gives it: nothing of the failed sweep is
  // left behind.
  const double ball = 4.0 / 3.0 * std::numbers::pi * 1000.0;
  EXPECT_NEAR(filled.volume, ball, 0.03 * ball);
  VyrTestHostPart alone(VyrBodyBuilder::Sphere(10.0), "ball", VyrHostCommand::Hex, 2.5, VyrHostShape::HexDominant);
  ASSERT_EQ(alone.Mesh(), S_OK) << alone.ReportedKeys();
  EXPECT_EQ(Tetrahedra(alone.Part()).count, filled.count);
  EXPECT_EQ(alone.Nodes(), host.Nodes());
}

// Four blocks of 10 mm, two stacked beside two, at size 5; the upper left one is swept by the user from
// the face it shares with the lower left one, a mapped block. Unmeshing the sweep and keeping its
// source keeps that face's 2 x 2 quadrangles; the mapped block on the other side of the source follows
// the sweep and loses its hexahedra too, while the blocks on the right keep theirs and the faces the
// left ones share with them. The sweep meshes again from the kept source, and the block under it then
// meshes against it.
TEST(PartitionHexUserTechnique, UnmeshingASweepThatKeepsItsSourceTakesTheBlockUnderIt)
{
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 20.0, 2, 1, 2), "stacks", VyrHostCommand::Hex, 5.0,
                       VyrHostShape::HexDominant);
  VyrBody* body = host.Body();
  VyrCell* upperLeft =
      CellWhere(body, 3, [](const VyrMathBox& box) { return box.GetLow()[2] > 5.0 && box.GetHigh()[0] < 15.0; });
  ASSERT_NE(upperLeft, nullptr);
  VyrTestDeclareSavedSpecificationType(kSweep);
  VyrIQelLocalSpecification* spec = host.Create(kSweep);
  ASSERT_NE(spec, nullptr);
  host.AddSupport(spec, "ConnectorList", {upperLeft});
  host.AddSupport(spec, "Source", {FlatFaceAt(body, 10.0, 15.0)});
  host.AddSupport(spec, "Target", {FlatFaceAt(body, 20.0, 15.0)});

  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
  ASSERT_EQ(Cells(host), (std::map<std::string, int>{{"HE8", 32}}));
  const std::vector<VyrQelTopRegion*> regions = edition.Regions();
  ASSERT_EQ(regions.size(), 4u);
  auto* analysis = dynamic_cast<VyrQelMsbMeshabilityMgr*>(regions[0]->GetTopManager()->GetMeshabilityMgr());
  ASSERT_NE(analysis, nullptr);
  VyrQelTopRegion* sweep = nullptr;
  for (VyrQelTopRegion* region : regions)
    if (analysis->GetActiveMeshTech(region)->GetKind() == VyrQelMsbTechKind::Sweep)
      sweep = region;
  ASSERT_NE(sweep, nullptr);
  const auto* technique = static_cast<const VyrQelMsbSweepVol*>(analysis->GetActiveMeshTech(sweep));
  const VyrQelTopDomain* source = nullptr;
  for (int d = 0; d < sweep->GetNumberOfDomains(); ++d)
  {
    short orientation = 0;
    const VyrQelTopDomain* domain = sweep->GetDomain(d, orientation);
    if (technique->IsSourceFace(domain))
      source = domain;
  }
  ASSERT_NE(source, nullptr);
  VyrQelTopRegion* below = nullptr;
  {
    VyrQelTopRegion* sides[2] = {nullptr, nullptr};
    source->GetRegions(sides);
    below = sides[0] == sweep ? sides[1] : sides[0];
  }
  const auto quadrangles = [](const VyrQelTopDomain* domain)
  {
    const VyrIQelStPartition* partition = domain->GetStudioPartition();
    return partition ? static_cast<int>(partition->GetNumberOf(VyrQelStTypeFace)) : -1;
  };
  const auto meshAlone = [&edition](VyrQelTopRegion* region)
  {
    VyrQelListOfTopologicalObject selection;
    selection.Append(region);
    return edition.Mesher().LocalMesh(selection);
  };

  VyrQelListOfTopologicalObject selection;
  selection.Append(sweep);
  ASSERT_EQ(edition.Mesher().LocalUnMesh(selection, 1), S_OK);
  for (VyrQelTopRegion* region : regions)
  {
    const bool left = region == sweep || region == below;
    EXPECT_EQ(VyrTestHostEdition::Volumes(region), left ? 0 : 8);
    if (!left)
      continue;
    // A face of the left blocks keeps its quadrangles when it is the source or a block on the right
    // still stands on it.
    for (int d = 0; d < region->GetNumberOfDomains(); ++d)
    {
      short orientation = 0;
      const VyrQelTopDomain* domain = region->GetDomain(d, orientation);
      VyrQelTopRegion* sides[2] = {nullptr, nullptr};
      const int count = domain->GetRegions(sides);
      bool kept = domain == source;
      for (int r = 0; r < count; ++r)
        kept = kept || (sides[r] != sweep && sides[r] != below);
      EXPECT_EQ(quadrangles(domain), kept ? 4 : 0) << "domain " << domain->GetTag();
    }
  }
  EXPECT_EQ(Cells(host), (std::map<std::string, int>{{"HE8", 16}, {"QD4", 4}}));

  ASSERT_EQ(meshAlone(sweep), S_OK) << host.ReportedKeys();
  EXPECT_EQ(VyrTestHostEdition::Volumes(sweep), 8);
  EXPECT_EQ(VyrTestHostEdition::Volumes(below), 0);
  EXPECT_EQ(quadrangles(source), 4);
  ASSERT_EQ(meshAlone(below), S_OK) << host.ReportedKeys();
  EXPECT_EQ(VyrTestHostEdition::Volumes(below), 8);
  EXPECT_EQ(Cells(host), (std::map<std::string, int>{{"HE8", 32}}));
}

namespace
{
// The cells that the connectors of a specification's list name, each connector's in turn.
std::vector<std::vector<VyrCell*>> ConnectorCells(VyrIQelLocalSpecification* spec, const char* list)
{
  std::vector<std::vector<VyrCell*>> named;
  VyrQelListOfPath connectors;
  if (FAILED(spec->GetSupports(list, connectors)))
    return named;
  for (VyrQelPath* connector : connectors)
  {
    std::vector<VyrCell*>& cells = named.emplace_back();
    const VyrIQelGeometryLink_var link(connector ? connector->GetLastObject() : nullptr);
    int count = 0;
    VyrCell** linked = nullptr;
    VyrQelPath** paths = nullptr;
    if (!link || FAILED(link->GetLinkedCells(count, linked, paths)))
      continue;
    for (int i = 0; i < count; ++i)
    {
      cells.push_back(linked[i]);
      if (linked[i])
        linked[i]->Release();
      if (paths[i])
        paths[i]->Release();
    }
    delete[] linked;
    delete[] paths;
  }
  return named;
}
}  // namespace

// A structured technique on a tetrahedron whose base two tetrahedra below it cut in two, and on one
// of those: the first cannot be structured, the second can. The request reports the region it
// drops ("AssignStructureTechERR_002a") and meshes; when each volume has a connector of its own, the
// dropped one's connector leaves the specification and the next request names the other alone,
// reports nothing and meshes the same cells. One connector for both stays as the user gave it (the
// specification cannot name one of its volumes alone), and the next request drops its region again.
TEST(PartitionHexUserTechnique, ARegionThatCannotBeStructuredLeavesTheStructuredTechnique)
{
  using Corners = std::array<std::array<double, 3>, 4>;
  const std::array<double, 3> a{0, 0, 0}, b{20, 0, 0}, c{10, 17, 0}, middle{5, 8.5, 0};
  const std::array<double, 3> apex{10, 6, 16}, below{8, 7, -12};
  const std::vector<Corners> solids{{{a, b, c, apex}}, {{a, b, middle, below}}, {{middle, b, c, below}}};
  for (const bool apart : {true, false})
  {
    SCOPED_TRACE(apart ? "a connector each" : "one connector for both");
    VyrTestHostPart host(VyrBodyBuilder::Tetrahedra(solids), "tetrahedra", VyrHostCommand::Hex, 5.0,
                         VyrHostShape::Hexahedra);
    VyrTestDeclareSavedSpecificationType(kStructure);
    VyrIQelLocalSpecification* spec = host.Create(kStructure);
    ASSERT_NE(spec, nullptr);
    // The volume with the cut base is the one of five faces.
    VyrCell* cut = nullptr;
    VyrCell* under = nullptr;
    for (int i = 1; i <= host.Body()->GetNumberOfCells(3); ++i)
    {
      VyrCell* volume = host.Body()->GetCell(3, i);
      VyrListPtrVyrCell faces;
      volume->GetBorderCells(2, faces);
      (faces.Size() == 5 ? cut : under) = volume;
    }
    ASSERT_TRUE(cut && under);
    if (apart)
    {
      host.AddSupport(spec, "ConnectorList", {cut});
      host.AddSupport(spec, "ConnectorList", {under});
    }
    else
    {
      host.AddSupport(spec, "ConnectorList", {cut, under});
    }

    std::map<std::string, int> first;
    for (int request = 1; request <= 2; ++request)
    {
      SCOPED_TRACE("request " + std::to_string(request));
      ASSERT_EQ(host.Mesh(), S_OK) << host.ReportedKeys();
      EXPECT_EQ(host.ReportedKeys().find("AssignStructureTechERR_002a") != std::string::npos, request == 1 || !apart)
          << host.ReportedKeys();
      using Named = std::vector<std::vector<VyrCell*>>;
      const Named expected = apart ? Named{{under}} : Named{{cut, under}};
      EXPECT_EQ(ConnectorCells(spec, "ConnectorList"), expected);
      const std::map<std::string, int> cells = Cells(host);
      EXPECT_GT(cells.count("HE8") ? cells.at("HE8") : 0, 0);
      if (request == 1)
        first = cells;
      else
        EXPECT_EQ(cells, first);
    }
  }
}
