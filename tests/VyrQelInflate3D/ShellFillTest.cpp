// The inflation mesher on small hand-built shells whose junctions and corners each need a fill of
// their own: forks, fans, double tees and five sheets on one line, a fork standing on a plate, a
// wall that ends inside a plate, crossing walls, an open box and a divided box on a plate, the
// configurations of lines at a point that the topology knows by name, the corners of a box of folds
// and of a double tee. The solids are judged by their own corners, face pairing and volume, as VTK
// reads them.
#include "InflatedGrid.h"
#include "JunctionShells.h"
#include "VyrEQelInflate3DMesherMemory.h"
#include "VyrError.h"
#include "VyrHandle.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelRepManagerServices.h"
#include "VyrMathConstants.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrQelElement.h"
#include "VyrQelErrorServices.h"
#include "VyrQelInflate3DManager.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrQelShellThicknessTable.h"
#include "VyrTestHandPart.h"
#include "VyrVolumeMeshCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{
// A shell whose nodes are found again by their position, so that sheets share their common lines.
struct Shell
{
  VyrTestHandPart hand{"2D"};
  std::map<std::array<long long, 3>, int> numbers;
  double area = 0.0;

  int Node(const VyrMathPoint& p)
  {
    const std::array<long long, 3> key{std::llround(p.GetX() * 1e6), std::llround(p.GetY() * 1e6),
                                       std::llround(p.GetZ() * 1e6)};
    const auto [found, added] = numbers.emplace(key, static_cast<int>(hand.nodes.size()));
    if (added)
      hand.Nodes({{p.GetX(), p.GetY(), p.GetZ()}});
    return found->second;
  }
  void Quad(const VyrMathPoint& a, const VyrMathPoint& b, const VyrMathPoint& c, const VyrMathPoint& d)
  {
    hand.Element("QD4", {Node(a), Node(b), Node(c), Node(d)});
    area += 0.5 * (((b - a) ^ (c - a)).Norm() + ((c - a) ^ (d - a)).Norm());
  }
  void Triangle(const VyrMathPoint& a, const VyrMathPoint& b, const VyrMathPoint& c)
  {
    hand.Element("TR3", {Node(a), Node(b), Node(c)});
    area += 0.5 * ((b - a) ^ (c - a)).Norm();
  }
  // A grid of na x nb quadrangles from the origin along the steps a and b; its normal is a x b.
  void Grid(const VyrMathPoint& origin, const VyrMathVector& a, const VyrMathVector& b, int na, int nb)
  {
    for (int i = 0; i < na; ++i)
      for (int j = 0; j < nb; ++j)
        Quad(origin + i * a + j * b, origin + (i + 1) * a + j * b, origin + (i + 1) * a + (j + 1) * b,
             origin + i * a + (j + 1) * b);
  }
  void Add(const JunctionShells::Sheet& sheet)
  {
    const auto vector = [](const JunctionShells::Step& s) { return VyrMathVector(s[0], s[1], s[2]); };
    Grid(VyrMathPoint(sheet.origin[0], sheet.origin[1], sheet.origin[2]), vector(sheet.a), vector(sheet.b),
         sheet.na, sheet.nb);
  }
};

VyrMathVector Spoke(double degrees)
{
  const double angle = degrees * VyrPI / 180.0;
  return VyrMathVector(std::cos(angle), 0.0, std::sin(angle));
}

constexpr int kRings = 3;      // quadrangles across a sheet, and rings of the cap
constexpr int kLength = 3;     // quadrangles along the line
constexpr double kStep = 1.0;  // the shell's mesh size

// Sheets from the line x = z = 0, y in [0, 3], each 3 wide in the direction of its angle about y.
void Sheets(Shell& shell, const std::vector<double>& angles)
{
  for (const double angle : angles)
    shell.Grid(VyrMathPoint(0, 0, 0), kStep * Spoke(angle), VyrMathVector(0, kStep, 0), kRings, kLength);
}

// A flat plate in y = 0 across the foot of the sheets, as far out as they reach: spokes on every
// sheet and between them at most 45 degrees apart, rings a mesh size apart.
void Cap(Shell& shell, std::vector<double> angles)
{
  std::sort(angles.begin(), angles.end());
  std::vector<double> spokes;
  for (std::size_t i = 0; i < angles.size(); ++i)
  {
    const double from = angles[i];
    const double to = i + 1 < angles.size() ? angles[i + 1] : angles[0] + 360.0;
    const int parts = static_cast<int>(std::ceil((to - from) / 45.0 - 1e-9));
    for (int k = 0; k < parts; ++k)
      spokes.push_back(from + (to - from) * k / parts);
  }
  const VyrMathPoint origin(0, 0, 0);
  for (std::size_t s = 0; s < spokes.size(); ++s)
  {
    const VyrMathVector u = kStep * Spoke(spokes[s]);
    const VyrMathVector v = kStep * Spoke(s + 1 < spokes.size() ? spokes[s + 1] : spokes[0]);
    shell.Triangle(origin, origin + u, origin + v);
    for (int k = 1; k < kRings; ++k)
      shell.Quad(origin + k * u, origin + (k + 1) * u, origin + (k + 1) * v, origin + k * v);
  }
}

struct Inflated
{
  HRESULT result = E_FAIL;
  VyrVolumeGrid grid;
  VyrVolumeReport report;
  std::vector<std::string> errors;  // the keys of the errors on the solid part
  int shellElements = 0;
};

// The shell inflated to the thickness; the elements that `own` gives a thickness in millimetres
// (above 0) take it, the others are left to "ThicknessValue".
Inflated Inflate(Shell& shell, double thickness, const std::function<double(int)>& own = {})
{
  Inflated inflated;
  inflated.shellElements = static_cast<int>(shell.hand.elements.size());
  auto* table = new VyrQelShellThicknessTable();
  for (std::size_t i = 0; own && i < shell.hand.elements.size(); ++i)
    if (const double value = own(static_cast<int>(i)); value > 0.0)
      table->SetElement(shell.hand.elements[i]->GetTag(), value / 1000.0, 0.0);
  shell.hand.part->SetComponent(VyrIQelRepManagerServices::RepManagerComponent, table);
  table->Release();

  VyrMetaClass::LateType("VyrQelInflationMesher_Memory", "VyrQelMesher_Memory");
  auto* feature = new VyrObject("VyrQelInflationMesher_Memory");
  VyrIQelMeshPart* solid = nullptr;
  shell.hand.manager->CreateMeshPart("solid", "3D", feature, solid);
  solid->SetParameter("Mesh", "ElementOrder", 1);
  solid->SetParameter("Mesh", "ThicknessValue", thickness);
  solid->SetParameter("Mesh", "ThicknessRatioValue", 1.0);
  solid->AddFatherMeshPart(shell.hand.part);
  {
    const VyrHandle<VyrIQelMesher> mesher(feature);
    inflated.result = mesher ? mesher->Mesh(solid) : E_NOINTERFACE;
  }
  for (int i = 0; i < solid->GetNumberOfErrors(); ++i)
    if (VyrError* error = solid->GetError(i))
      inflated.errors.push_back(error->GetKey());
  inflated.grid = GridOf(solid);
  inflated.report = VyrCheckVolumeGrid(inflated.grid);
  solid->Release();
  feature->Release();
  VyrQelErrorServices::ClearReportedErrors();
  return inflated;
}

// The inflation mesher that asks its manager for several layers, as a host's own mesher does.
class LayeredMesher : public VyrEQelInflate3DMesherMemory
{
public:
  explicit LayeredMesher(int layers) : _layers(layers) {}

protected:
  HRESULT BuildThicknessData(VyrIQelMeshPart* part, VyrQelListOfMeshPart* supports,
                             VyrQelInflate3DManager* manager, VyrQelHashITab* filter) override
  {
    const HRESULT built = VyrQelInflate3DMesherADP::BuildThicknessData(part, supports, manager, filter);
    manager->SetNumberLayers(_layers);
    return built;
  }

private:
  int _layers;
};

// The shell inflated to the thickness in the layers, every element at "ThicknessValue".
Inflated InflateInLayers(Shell& shell, double thickness, int layers)
{
  Inflated inflated;
  inflated.shellElements = static_cast<int>(shell.hand.elements.size());
  auto* table = new VyrQelShellThicknessTable();
  shell.hand.part->SetComponent(VyrIQelRepManagerServices::RepManagerComponent, table);
  table->Release();
  VyrIQelMeshPart* solid = nullptr;
  shell.hand.manager->CreateMeshPart("solid", "3D", nullptr, solid);
  solid->SetParameter("Mesh", "ElementOrder", 1);
  solid->SetParameter("Mesh", "ThicknessValue", thickness);
  solid->SetParameter("Mesh", "ThicknessRatioValue", 1.0);
  solid->AddFatherMeshPart(shell.hand.part);
  auto* mesher = new LayeredMesher(layers);
  inflated.result = mesher->Mesh(solid);
  mesher->Release();
  for (int i = 0; i < solid->GetNumberOfErrors(); ++i)
    if (VyrError* error = solid->GetError(i))
      inflated.errors.push_back(error->GetKey());
  inflated.grid = GridOf(solid);
  inflated.report = VyrCheckVolumeGrid(inflated.grid);
  solid->Release();
  VyrQelErrorServices::ClearReportedErrors();
  return inflated;
}

struct Case
{
  const char* name;
  std::function<void(Shell&)> build;
};

// Sound cells only, nothing reported (a junction or corner left open is an error on the part), fill
// cells beyond one a shell element, and the volume of the sheets at their thickness less what their
// slabs share where they meet: a few thickness squares along each line, some per cent of the whole
// at these sizes. Given the length of the sheets' edges that stand on another sheet (`feet`), each
// foot shares half a thickness square a unit length with the sheet under it, and a square fold
// loses as much inside as its fill adds outside: the volume is then known to the corners' cubes.
void ExpectFilledSolid(const Case& c, double thickness, double feet = -1.0, Inflated* solid = nullptr)
{
  SCOPED_TRACE(c.name);
  Shell shell;
  c.build(shell);
  const Inflated inflated = Inflate(shell, thickness);
  if (solid)
    *solid = inflated;
  if (inflated.result == E_NOTIMPL)
    GTEST_SKIP() << "a step of the inflation is not built";
  ASSERT_EQ(inflated.result, S_OK);
  EXPECT_TRUE(inflated.errors.empty()) << inflated.errors.front();
  EXPECT_TRUE(inflated.report.Sound()) << inflated.report.invertedCorners << " inverted corners, "
                                       << inflated.report.overusedFaces << " overused faces";
  EXPECT_GT(static_cast<int>(inflated.grid.cells.size()), inflated.shellElements);
  const double volume = inflated.report.volume;
  const double slabs = shell.area * thickness;
  EXPECT_LE(volume, slabs * (1.0 + 1e-9));
  if (feet < 0.0)
  {
    EXPECT_GE(volume, 0.92 * slabs);
  }
  else
  {
    EXPECT_NEAR(volume, slabs - feet * thickness * thickness / 2, 0.01 * slabs);
  }
}

// The solid of the shell in `layers` layers is the one-layer solid cut through its thickness: sound,
// conforming (a face divided on one side only leaves skin edges that are not on two skin faces), of
// the same volume, with at least `layers` times its cells and more nodes on its skin.
void ExpectSameSolidInLayers(const Case& c, double thickness, int layers)
{
  SCOPED_TRACE(c.name);
  Shell one;
  c.build(one);
  const Inflated single = Inflate(one, thickness);
  Shell several;
  c.build(several);
  const Inflated layered = InflateInLayers(several, thickness, layers);
  ASSERT_EQ(layered.result, S_OK);
  EXPECT_TRUE(layered.report.Sound()) << layered.report.invertedCorners << " inverted corners, "
                                      << layered.report.overusedFaces << " overused faces";
  EXPECT_EQ(layered.report.openSkinEdges, 0);
  EXPECT_GE(static_cast<int>(layered.grid.cells.size()), layers * static_cast<int>(single.grid.cells.size()));
  EXPECT_NEAR(layered.report.volume, single.report.volume, 1e-9 * single.report.volume);
  EXPECT_GT(layered.report.skinNodes.size(), single.report.skinNodes.size());
}
}  // namespace

// Three to five sheets on one line: a fork (no two sheets flat, the angles above pi in all), a fan
// (all three within a right angle), a double tee (both stems on one side of a through sheet) and
// five sheets evenly spread. Each line is filled along its whole length.
TEST(InflateShellFill, SheetsOnOneLineAreJoinedIntoOneSolid)
{
  const Case cases[] = {
      {"fork", [](Shell& s) { Sheets(s, {90, 210, 330}); }},
      {"fan", [](Shell& s) { Sheets(s, {0, 40, 80}); }},
      {"double tee", [](Shell& s) { Sheets(s, {0, 60, 120, 180}); }},
      {"five sheets", [](Shell& s) { Sheets(s, {0, 72, 144, 216, 288}); }},
  };
  for (const Case& c : cases)
    ExpectFilledSolid(c, 0.5);

  // In three layers the core of a line is divided as the sheets around it are: each of its sides,
  // across a sheet's thickness, in three, with the inner nodes where the lines between them cross.
  for (const Case& c : cases)
    ExpectSameSolidInLayers(c, 0.5, 3);
}

// Where lines end inside the shell: a fork standing on a plate, whose foot is a corner of the fork
// and the three tees of its sheets on the plate, and a wall shorter than the plate it stands on,
// whose tee runs on across the plate as a flat line at both ends, each end a corner of two lines.
TEST(InflateShellFill, LinesThatMeetOrEndInsideTheShellAreClosed)
{
  const VyrMathVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  const Case cases[] = {
      {"fork on a plate",
       [](Shell& s) {
         Sheets(s, {90, 210, 330});
         Cap(s, {90, 210, 330});
       }},
      {"wall on a plate",
       [&](Shell& s) {
         s.Grid(VyrMathPoint(-3, -3, 0), x, y, 6, 6);
         s.Grid(VyrMathPoint(-1, 0, 0), x, z, 2, 2);
       }},
  };
  for (const Case& c : cases)
    ExpectFilledSolid(c, 0.5);

  // In layers, the wedge that closes a flat line where it ends inside the plate fans out from the
  // tee's divided end to the line's end, and the wedge under the fork's foot, whose base the fork's
  // divided core gives, is divided every way.
  for (const Case& c : cases)
    for (const int layers : {2, 3})
      ExpectSameSolidInLayers(c, 0.5, layers);
}

// Walls standing on a plate whose lines on the plate cross or meet: two crossing walls, whose tees
// on the plate cross under the cross of the walls, an open box whose foot is one closed tee round
// its four corners, from one of them, and a box with a divider, open and closed by a lid, whose
// corners are folds of its walls ending on the plate and whose divider meets two walls in tees. The
// plate quadrangles in the angles between two lines have three corners on those lines, where the
// shell's thickness is not kept: they take it from the quadrangles themselves.
TEST(InflateShellFill, WallsWhoseLinesCrossOnAPlateAreClosed)
{
  const VyrMathVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  const Case cases[] = {
      {"crossing walls on a plate",
       [&](Shell& s) {
         s.Grid(VyrMathPoint(-3, -3, 0), x, y, 6, 6);
         s.Grid(VyrMathPoint(-2, 0, 0), x, z, 4, 2);
         s.Grid(VyrMathPoint(0, -2, 0), y, z, 4, 2);
       }},
      {"open box on a plate",
       [&](Shell& s) {
         s.Grid(VyrMathPoint(-4, -4, 0), x, y, 8, 8);
         s.Grid(VyrMathPoint(-2, -2, 0), x, z, 4, 2);
         s.Grid(VyrMathPoint(2, 2, 0), -x, z, 4, 2);
         s.Grid(VyrMathPoint(2, -2, 0), y, z, 4, 2);
         s.Grid(VyrMathPoint(-2, 2, 0), -y, z, 4, 2);
       }},
      {"box with a divider on a plate",
       [&](Shell& s) {
         s.Grid(VyrMathPoint(-3, -3, 0), x, y, 6, 6);
         // The box's walls, their normals outwards, and the divider across its middle.
         s.Grid(VyrMathPoint(-2, -2, 0), x, z, 4, 2);
         s.Grid(VyrMathPoint(2, 2, 0), -x, z, 4, 2);
         s.Grid(VyrMathPoint(2, -2, 0), y, z, 4, 2);
         s.Grid(VyrMathPoint(-2, 2, 0), -y, z, 4, 2);
         s.Grid(VyrMathPoint(-2, 0, 0), x, z, 4, 2);
       }},
      {"closed box with a divider on a plate",
       [&](Shell& s) {
         s.Grid(VyrMathPoint(-3, -3, 0), x, y, 6, 6);
         s.Grid(VyrMathPoint(-2, -2, 0), x, z, 4, 2);
         s.Grid(VyrMathPoint(2, 2, 0), -x, z, 4, 2);
         s.Grid(VyrMathPoint(2, -2, 0), y, z, 4, 2);
         s.Grid(VyrMathPoint(-2, 2, 0), -y, z, 4, 2);
         s.Grid(VyrMathPoint(-2, 0, 0), x, z, 4, 2);
         s.Grid(VyrMathPoint(-2, -2, 2), x, y, 4, 4);
       }},
  };
  for (const Case& c : cases)
    ExpectFilledSolid(c, 0.5);

  // In three layers the junction and corner fills are divided where the layers meet them: the same
  // solid, conforming.
  for (const Case& c : cases)
    ExpectSameSolidInLayers(c, 0.5, 3);
}

// A tee at a mesh size of 3 whose through sheet is 2 thick and whose stem is 4, scaled to a mesh
// size of 1: away from the junction each keeps its own thickness, and the solid stays sound where
// they meet.
TEST(InflateShellFill, SheetsOfATeeKeepTheirOwnThicknessAwayFromTheJunction)
{
  constexpr int kWide = 6;
  constexpr double kSlab = 2.0 / 3.0;
  constexpr double kStem = 4.0 / 3.0;
  Shell shell;
  const VyrMathVector along(0, kStep, 0);
  shell.Grid(VyrMathPoint(0, 0, 0), kStep * Spoke(0), along, kWide, kLength);
  shell.Grid(VyrMathPoint(0, 0, 0), kStep * Spoke(180), along, kWide, kLength);
  const int stemFrom = static_cast<int>(shell.hand.elements.size());
  shell.Grid(VyrMathPoint(0, 0, 0), kStep * Spoke(90), along, kWide, kLength);
  const Inflated inflated = Inflate(shell, 1.0, [&](int i) { return i < stemFrom ? kSlab : kStem; });
  if (inflated.result == E_NOTIMPL)
    GTEST_SKIP() << "a step of the inflation is not built";
  ASSERT_EQ(inflated.result, S_OK);
  EXPECT_TRUE(inflated.errors.empty()) << inflated.errors.front();
  EXPECT_TRUE(inflated.report.Sound()) << inflated.report.invertedCorners << " inverted corners, "
                                       << inflated.report.overusedFaces << " overused faces";

  // Farther than the stem's half thickness and a mesh size from the line x = z = 0.
  constexpr double kAway = kStem / 2 + kStep;
  double slabLow = 1e300, slabHigh = -1e300, stemLow = 1e300, stemHigh = -1e300;
  for (const auto& p : inflated.grid.points)
  {
    if (std::abs(p[0]) >= kAway && std::abs(p[2]) < kStem)
    {
      slabLow = std::min(slabLow, p[2]);
      slabHigh = std::max(slabHigh, p[2]);
    }
    if (p[2] >= kAway)
    {
      stemLow = std::min(stemLow, p[0]);
      stemHigh = std::max(stemHigh, p[0]);
    }
  }
  EXPECT_NEAR(slabHigh - slabLow, kSlab, 0.01 * kSlab);
  EXPECT_NEAR(stemHigh - stemLow, kStem, 0.01 * kStem);
}

// The configurations of lines at a point that the topology completes by name (three tees and a
// cross, four tees and a cross, a wall ending on a wall): each closes into one sound solid of the
// sheets' volume less what their feet share.
TEST(InflateShellFill, NamedConfigurationsOfLinesAtAPointAreClosed)
{
  struct Named
  {
    const char* name;
    std::vector<JunctionShells::Sheet> sheets;
    double feet;
  };
  const Named shells[] = {
      {"three tees and a cross", JunctionShells::ThreeTeesOneCross(), 10.0},
      {"four tees and a cross", JunctionShells::FourTeesOneCross(), 12.0},
      {"a wall ending on a wall", JunctionShells::WallEndingOnAWall(), 8.0},
  };
  for (const Named& named : shells)
  {
    const Case c{named.name, [&named](Shell& s) {
                   for (const JunctionShells::Sheet& sheet : named.sheets)
                     s.Add(sheet);
                 }};
    ExpectFilledSolid(c, 0.5, named.feet);
    for (const int layers : {2, 3})
      ExpectSameSolidInLayers(c, 0.5, layers);
  }
}

// A bracket folded square with a rib outside each leg: the vertex where the ribs' tees meet the fold
// closes its corner between the first tee and its straight continuation, here the other rib's free
// edge, which has no cross-section of its own to close against. The corner keeps its gap and is
// reported as error 6, and the inflation still succeeds with every other cell sound.
TEST(InflateShellFill, TwoTeesAcrossAFoldLeaveTheirCornerOpenAndReportIt)
{
  Shell shell;
  for (const JunctionShells::Sheet& sheet : JunctionShells::TwoTeesTwoSharps())
    shell.Add(sheet);
  const Inflated inflated = Inflate(shell, 0.5);
  if (inflated.result == E_NOTIMPL)
    GTEST_SKIP() << "a step of the inflation is not built";
  ASSERT_EQ(inflated.result, S_OK);
  EXPECT_EQ(inflated.errors, std::vector<std::string>{"InflateERR_0006"});
  EXPECT_TRUE(inflated.report.Sound()) << inflated.report.invertedCorners << " inverted corners, "
                                       << inflated.report.overusedFaces << " overused faces";
  EXPECT_GT(static_cast<int>(inflated.grid.cells.size()), inflated.shellElements);
}

namespace
{
// The cells whose every node lies within the distance of the point: at a corner of the shell, the
// corner fill's own, since a junction fill spans a chain edge a mesh size long.
int CellsAround(const VyrVolumeGrid& grid, const VyrMathPoint& point, double distance)
{
  int count = 0;
  for (const std::vector<long>& cell : grid.cells)
    count += std::all_of(cell.begin(), cell.end(), [&](long k) {
               const auto& p = grid.points[static_cast<std::size_t>(k)];
               return (VyrMathPoint(p[0], p[1], p[2]) - point).Norm() < distance;
             })
                 ? 1
                 : 0;
  return count;
}
}  // namespace

// Corners that a closing solid of their own fills: a box whose edges are folds, traced from the
// line of a fin along the middle of one of its top edges, has three folds at each corner, each
// closed by one hexahedron, and the solid is the box's walls and the fin outside them exactly; a
// double tee (a through sheet and two stems on one side) standing on a half plate that folds into
// its two halves gets the two prisms of its corner.
TEST(InflateShellFill, CornersOfThreeFoldsAndOfADoubleTeeAreFilled)
{
  constexpr double kThickness = 0.5;
  const Case box{"box with a fin", [](Shell& s) {
                   for (const JunctionShells::Sheet& sheet : JunctionShells::BoxWithAFin())
                     s.Add(sheet);
                 }};
  Inflated solid;
  ASSERT_NO_FATAL_FAILURE(ExpectFilledSolid(box, kThickness, -1.0, &solid));
  if (IsSkipped())
    return;
  // The walls between the cubes of sides 4 + t and 4 - t, and the fin beyond the right wall's outer face.
  const double walls = std::pow(4 + kThickness, 3) - std::pow(4 - kThickness, 3);
  const double fin = (2 - kThickness / 2) * 2 * kThickness;
  EXPECT_NEAR(solid.report.volume, walls + fin, 1e-6 * (walls + fin));
  for (const double cx : {0.0, 4.0})
    for (const double cy : {0.0, 4.0})
      for (const double cz : {0.0, 4.0})
        EXPECT_EQ(CellsAround(solid.grid, VyrMathPoint(cx, cy, cz), 0.9), 1) << cx << " " << cy << " " << cz;

  const Case doubleTee{"double tee on a half plate", [](Shell& s) {
                         const VyrMathVector along(0, kStep, 0);
                         s.Grid(VyrMathPoint(0, 0, 0), kStep * Spoke(0), along, kRings, kLength);
                         s.Grid(VyrMathPoint(0, 0, 0), along, kStep * Spoke(180), kLength, kRings);
                         Sheets(s, {60, 120});
                         // The half plate y = 0 on the stems' side, its faces turned to fold into
                         // both halves of the through sheet.
                         const VyrMathPoint o(0, 0, 0);
                         for (int k = 0; k < 6; ++k)
                         {
                           const VyrMathVector u = kStep * Spoke(30.0 * k);
                           const VyrMathVector v = kStep * Spoke(30.0 * (k + 1));
                           s.Triangle(o, o + v, o + u);
                           for (int r = 1; r < kRings; ++r)
                             s.Quad(o + r * u, o + r * v, o + (r + 1) * v, o + (r + 1) * u);
                         }
                       }};
  ASSERT_NO_FATAL_FAILURE(ExpectFilledSolid(doubleTee, kThickness, -1.0, &solid));
  EXPECT_EQ(CellsAround(solid.grid, VyrMathPoint(0, 0, 0), 0.9), 2);
}
