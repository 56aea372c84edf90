// The state the engine gives a face between two blocks of a row once their techniques are set by
// hand: mapped blocks, and sweeps along the row either way or across it, so that the face is the
// source, the target or a lateral face of each sweep; and the relaxations at the end of a computation
// that accept a conflict when the corners both sweeps bring onto the face are the same.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbInterface.h"
#include "VyrQelMsbMeshabilityEngine.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrTyped.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using State = VyrQelMsbInterfaceState;

// How a block of the row is meshed: its mapped block, or a sweep along +x, along -x or along y.
enum class Way { Mapped, Up, Down, Across };

const char* Name(Way way)
{
  switch (way)
  {
  case Way::Mapped: return "mapped";
  case Way::Up: return "up";
  case Way::Down: return "down";
  case Way::Across: return "across";
  }
  return "";
}

// Four 10 mm blocks in a row along x, recorded by the engine from the left (each block a mapped
// block), whose techniques a case then sets. Faces are named by their x: face k lies at x = 10 k.
class Row
{
public:
  Row()
  {
    if (FAILED(solid.built))
      return;
    for (VyrQelTopRegion* region = solid.Region(); region; region = region->GetNext())
      blocks.push_back(region);
    std::sort(blocks.begin(), blocks.end(),
              [this](VyrQelTopRegion* a, VyrQelTopRegion* b) { return Low(a, 0) < Low(b, 0); });
    engine.SetTopManager(&solid.Manager());
    for (VyrQelTopRegion* region : blocks)
      added = SUCCEEDED(added) ? engine.AddRegion(region, 1, 0, 0) : added;
  }

  bool Ready() const { return SUCCEEDED(solid.built) && SUCCEEDED(added) && engine.GetInterfaces().Size() == 3; }

  // Replaces the block's technique by a sweep the way asked; false when the sweep cannot be made.
  bool Set(int block, Way way)
  {
    if (way == Way::Mapped)
      return true;
    VyrQelTopRegion* region = blocks[block];
    const int axis = way == Way::Across ? 1 : 0;
    const double low = Low(region, axis);
    const double high = low + 10.0;
    VyrQelListOfTopologicalObject sources;
    VyrQelListOfTopologicalObject targets;
    sources.Append(FaceAt(region, axis, way == Way::Down ? high : low));
    targets.Append(FaceAt(region, axis, way == Way::Down ? low : high));
    auto sweep = std::make_unique<VyrQelMsbSweepVol>(&solid.Manager(), region, 1, 0, 0, 2.0);
    unsigned char swapped = 0;
    if (FAILED(sweep->ComputeWithSourceTarget(sources, targets, nullptr, swapped)) || swapped ||
        !sweep->IsSourceFace(static_cast<VyrQelTopDomain*>(sources.GetAt(0))))
      return false;
    VyrQelMsbRegionMeshability* record = engine.GetRecord(region);
    record->Reset();
    record->_Candidates.Append(sweep.release());
    record->_ActiveIndex = 0;
    record->_Computed = 1;
    return true;
  }

  // The interface on face k, whose start record is the block to its left.
  VyrQelMsbInterface* Interface(int k) const
  {
    for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(engine.GetInterfaces()))
      if (interface->_StartRecord->_Region == blocks[k - 1] && interface->_EndRecord->_Region == blocks[k])
        return interface;
    return nullptr;
  }

  State StateOn(int k)
  {
    VyrQelMsbInterface* interface = Interface(k);
    return engine.ComputeInterfaceState(interface->_StartRecord->GetActiveTechnique(),
                                        interface->_EndRecord->GetActiveTechnique(), interface->_Domain);
  }

  VyrTestRegionTopology solid{VyrBodyBuilder::BlockGrid(40.0, 10.0, 10.0, 4, 1, 1)};
  VyrQelMsbMeshabilityEngine engine{0, 2.0};
  std::vector<VyrQelTopRegion*> blocks;
  HRESULT added = S_OK;

private:
  static std::vector<std::array<double, 3>> Corners(VyrQelTopDomain* domain)
  {
    VyrQelListOfTopologicalObject vertices;
    domain->GetVertices(vertices);
    std::vector<std::array<double, 3>> corners;
    for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
    {
      std::array<double, 3> xyz{};
      vertex->GetCoor(xyz.data());
      corners.push_back(xyz);
    }
    return corners;
  }

  static double Low(VyrQelTopRegion* region, int axis)
  {
    double low = std::numeric_limits<double>::max();
    short orientation = 0;
    for (int i = 0; i < region->GetNumberOfDomains(); ++i)
      for (const auto& xyz : Corners(region->GetDomain(i, orientation)))
        low = std::min(low, xyz[axis]);
    return low;
  }

  static VyrQelTopDomain* FaceAt(VyrQelTopRegion* region, int axis, double at)
  {
    short orientation = 0;
    for (int i = 0; i < region->GetNumberOfDomains(); ++i)
    {
      VyrQelTopDomain* domain = region->GetDomain(i, orientation);
      const auto corners = Corners(domain);
      if (!corners.empty() && std::all_of(corners.begin(), corners.end(),
                                          [&](const auto& xyz) { return std::fabs(xyz[axis] - at) < 1e-9; }))
        return domain;
    }
    return nullptr;
  }
};

struct Case
{
  Way left, first, second, right;  // the blocks 0 to 3; face 2 lies between `first` and `second`
  State expected;
};

std::string Named(const Case& c)
{
  return std::string(Name(c.left)) + " | " + Name(c.first) + " | " + Name(c.second) + " | " + Name(c.right);
}
}  // namespace

// The face between the second and third blocks. A sweep that starts on it waits for the other side
// (the start record's dependence is 0, the end record's 1); two sweeps that start there, or that run
// past it together, are independent; two that end there conflict. A sweep that ends on the face
// where the other side runs past it, or is a block, agrees only when the corners it brings from
// behind its own source are those the other side has on the face: a mapped block behind it, or a
// sweep that runs past that face, gives them; a sweep that starts or ends there does not.
TEST(InterfaceStates, TheStateOfAFaceFollowsWhereItLiesForEachTechnique)
{
  const Case cases[] = {
      {Way::Mapped, Way::Up, Way::Up, Way::Mapped, State::EndDependent},
      {Way::Mapped, Way::Down, Way::Down, Way::Mapped, State::StartDependent},
      {Way::Mapped, Way::Down, Way::Up, Way::Mapped, State::Independent},
      {Way::Mapped, Way::Up, Way::Down, Way::Mapped, State::Conflict},
      {Way::Mapped, Way::Down, Way::Across, Way::Mapped, State::StartDependent},
      {Way::Mapped, Way::Across, Way::Up, Way::Mapped, State::EndDependent},
      {Way::Mapped, Way::Across, Way::Across, Way::Mapped, State::Independent},
      // A sweep ends on the face that the other sweeps past.
      {Way::Mapped, Way::Up, Way::Across, Way::Mapped, State::Independent},
      {Way::Across, Way::Up, Way::Across, Way::Mapped, State::Independent},
      {Way::Up, Way::Up, Way::Across, Way::Mapped, State::Conflict},
      {Way::Down, Way::Up, Way::Across, Way::Mapped, State::Conflict},
      {Way::Mapped, Way::Across, Way::Down, Way::Mapped, State::Independent},
      {Way::Mapped, Way::Across, Way::Down, Way::Across, State::Independent},
      {Way::Mapped, Way::Across, Way::Down, Way::Down, State::Conflict},
      {Way::Mapped, Way::Across, Way::Down, Way::Up, State::Conflict},
      // A sweep meets a mapped block.
      {Way::Mapped, Way::Down, Way::Mapped, Way::Mapped, State::StartDependent},
      {Way::Mapped, Way::Mapped, Way::Up, Way::Mapped, State::EndDependent},
      {Way::Mapped, Way::Across, Way::Mapped, Way::Mapped, State::Independent},
      {Way::Mapped, Way::Mapped, Way::Across, Way::Mapped, State::Independent},
      {Way::Mapped, Way::Up, Way::Mapped, Way::Mapped, State::Independent},
      {Way::Mapped, Way::Mapped, Way::Down, Way::Mapped, State::Independent},
      {Way::Up, Way::Up, Way::Mapped, Way::Mapped, State::Conflict},
      {Way::Mapped, Way::Mapped, Way::Down, Way::Down, State::Conflict},
      {Way::Mapped, Way::Mapped, Way::Mapped, Way::Mapped, State::Independent},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(Named(c));
    Row row;
    ASSERT_TRUE(row.Ready());
    ASSERT_TRUE(row.Set(0, c.left) && row.Set(1, c.first) && row.Set(2, c.second) && row.Set(3, c.right));
    EXPECT_EQ(row.StateOn(2), c.expected);
  }
}

// At the end of a computation a conflict is accepted when the sweeps that end on the face bring the
// same corners onto it from behind their sources (here the corners of the blocks at both ends of the
// row), and kept when a chain cannot be followed back: past a sweep that starts or ends on the face
// behind, or to a face that two sweeps start from but that no other sweep reaches.
TEST(InterfaceStates, AConflictIsAcceptedWhereTheSweepsBringTheSameCornersOntoTheFace)
{
  struct Relaxed
  {
    Case row;
    bool accepted;
  };
  const Relaxed cases[] = {
      {{Way::Mapped, Way::Up, Way::Down, Way::Mapped, State::Conflict}, true},
      {{Way::Down, Way::Up, Way::Down, Way::Up, State::Conflict}, false},
      {{Way::Up, Way::Up, Way::Down, Way::Mapped, State::Conflict}, false},
      {{Way::Mapped, Way::Across, Way::Down, Way::Mapped, State::Independent}, true},
      {{Way::Mapped, Way::Across, Way::Down, Way::Up, State::Conflict}, false},
  };
  for (const Relaxed& c : cases)
  {
    SCOPED_TRACE(Named(c.row));
    Row row;
    ASSERT_TRUE(row.Ready());
    ASSERT_TRUE(row.Set(0, c.row.left) && row.Set(1, c.row.first) && row.Set(2, c.row.second) &&
                row.Set(3, c.row.right));
    for (int k = 1; k <= 3; ++k)
      row.Interface(k)->_State = row.StateOn(k);
    EXPECT_EQ(row.Interface(2)->_State, c.row.expected);
    // Whatever the rule says, the face is taken for a conflict and left to the relaxations.
    row.Interface(2)->_State = State::Conflict;
    ASSERT_EQ(row.engine.FinalizeInterfaces(), S_OK);
    EXPECT_EQ(row.Interface(2)->_State, c.accepted ? State::Independent : State::Conflict);
    EXPECT_EQ(row.Interface(2)->_Fixed, c.accepted ? 1 : 0);
  }
}
