// Fillets found on the made sheet parts, whose bends are known from the way they were modelled: the
// l-bracket's one bend of radius 6 through a right angle, the hat-rail's four bends of radius 6
// through atan(55 / 8), the pressed panel's collar bend of radius 5 closing on itself.
#include "MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrFace.h"
#include "VyrMathBox.h"
#include "VyrIQelTopology.h"
#include "VyrObject.h"
#include "VyrIQelRule.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletGrouping.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopFilletPropagation.h"
#include "VyrQelTopFilletPropagationManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrStepReader.h"
#include "VyrSurface.h"
#include "VyrTestDevLog.h"
#include "VyrTestFilletManagerAccess.h"
#include "VyrTestMeshPart.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr double kPi = std::numbers::pi;

double Degrees(double radians) { return radians * 180.0 / kPi; }

struct Measures
{
  double radius[2], angle[2], surfacic[2], width[2];
};

Measures MeasuresOf(const VyrQelTopFillet& fillet)
{
  Measures m{};
  fillet.GetFilletRadii(m.radius[0], m.radius[1]);
  fillet.GetFilletAngle(m.angle[0], m.angle[1]);
  fillet.GetFilletSurfacicWidth(m.surfacic[0], m.surfacic[1]);
  fillet.GetFilletWidth(m.width[0], m.width[1]);
  return m;
}

// The lengths of the two main sides, 0 for a missing one.
std::vector<double> MainSideLengths(const VyrQelTopFillet& fillet)
{
  VyrQelTopWire* sides[2] = {nullptr, nullptr};
  int orientations[2] = {0, 0};
  EXPECT_EQ(fillet.GetMainSides(sides, orientations), S_OK);
  std::vector<double> lengths;
  for (VyrQelTopWire* side : sides)
  {
    lengths.push_back(side ? side->GetLength() : 0.0);
    delete side;
  }
  return lengths;
}

bool IsPlanar(const VyrQelTopFace* face)
{
  VyrFace* cad = face ? face->GetVyrFace() : nullptr;
  VyrSurface* surface = cad ? cad->GetSurface() : nullptr;
  return surface && surface->IsPlane();
}

// No planar face of the part is a fillet face.
void ExpectNoPlanarFilletFace(const BuiltPart& part)
{
  for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face; face = face->GetNext())
  {
    if (IsPlanar(face))
    {
      EXPECT_EQ(part.Fillets()->GetFilletFromFace(face), nullptr) << "planar face " << face->GetTag();
    }
  }
}
// The shapes of every fillet of the part, fillet by fillet, each fillet's in its chain's order.
std::vector<VyrQelTopShape*> ShapesOfAllFillets(const BuiltPart& part)
{
  std::vector<VyrQelTopShape*> shapes;
  for (const VyrQelTopFillet* fillet : part.AllFillets())
  {
    VyrQelTopShape** chain = nullptr;
    int count = 0;
    fillet->GetShapes(chain, count);
    for (int k = 0; k < count; ++k)
      shapes.push_back(chain[k]);
    std::free(chain);
  }
  return shapes;
}
}  // namespace

TEST(FilletRecognition, TheLBracketHasOneRightAngledBendWithItsArcsAsEnds)
{
  BuiltPart part("l-bracket.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built)) << std::hex << part.built;
  ASSERT_NE(part.Fillets(), nullptr);
  const std::vector<VyrQelTopFillet*> fillets = part.AllFillets();
  ASSERT_EQ(fillets.size(), 1u);
  const VyrQelTopFillet& bend = *fillets.front();
  const Measures m = MeasuresOf(bend);
  const double arc = 6.0 * kPi / 2.0;       // a quarter turn of radius 6
  const double chord = 6.0 * std::sqrt(2.0);
  EXPECT_NEAR(m.radius[0], 6.0, 0.06);
  EXPECT_NEAR(Degrees(m.angle[1]), 90.0, 0.9);
  EXPECT_NEAR(m.surfacic[0], arc, 0.01 * arc);
  EXPECT_NEAR(m.surfacic[1], arc, 0.01 * arc);
  EXPECT_NEAR(m.width[0], chord, 0.01 * chord);
  EXPECT_NEAR(m.width[1], chord, 0.01 * chord);

  // The ends are the two arcs, the main sides the two 70 mm straight edges.
  ASSERT_NE(bend.GetStartSide(), nullptr);
  ASSERT_NE(bend.GetEndSide(), nullptr);
  for (const VyrQelTopWire* end : {bend.GetStartSide(), bend.GetEndSide()})
  {
    EXPECT_NEAR(end->GetLength(), arc, 0.01 * arc);
    EXPECT_NEAR(end->GetDistanceBetweenExtremities(), chord, 0.01 * chord);
  }
  EXPECT_EQ(bend.IsLoop(1), 0);
  for (double length : MainSideLengths(bend))
    EXPECT_NEAR(length, 70.0, 0.7);
  ExpectNoPlanarFilletFace(part);
  ExpectTopologySound(*part.Manager());
}

// The L-bracket's right-angled bend of radius 6 may be sharpened once 0.707 times the minimum mesh
// size exceeds its radius, that is for a minimum size above 8.49, and not below.
TEST(FilletRecognition, TheBendCanBeSharpenedOnlyWhenItsRadiusIsWellBelowTheMinimumSize)
{
  BuiltPart part("l-bracket.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built)) << std::hex << part.built;
  const std::vector<VyrQelTopFillet*> fillets = part.AllFillets();
  ASSERT_EQ(fillets.size(), 1u);
  VyrQelTopGlobalSpecifications* specifications = part.Manager()->GetMeshSpecs();
  ASSERT_NE(specifications, nullptr);
  const struct
  {
    double minSize;
    bool sharpened;
  } cases[] = {{2.0, false}, {8.0, false}, {9.0, true}, {12.0, true}};
  for (const auto& c : cases)
  {
    specifications->SetMeshSizes(20.0, c.minSize, 40.0);
    EXPECT_EQ(fillets.front()->CanBeSharpened(), c.sharpened) << c.minSize;
  }
}

TEST(FilletRecognition, TheHatRailHasFourBendsOfItsProfileAngle)
{
  BuiltPart part("hat-rail.step", 4.0);
  ASSERT_TRUE(SUCCEEDED(part.built)) << std::hex << part.built;
  const std::vector<VyrQelTopFillet*> fillets = part.AllFillets();
  ASSERT_EQ(fillets.size(), 4u);
  const double opening = Degrees(std::atan2(55.0, 8.0));  // the web leans by 8 over 55
  for (const VyrQelTopFillet* fillet : fillets)
  {
    const Measures m = MeasuresOf(*fillet);
    EXPECT_NEAR(Degrees(m.angle[1]), opening, 1.0);
    EXPECT_NEAR(m.radius[0], 6.0, 0.06);
  }
  ExpectNoPlanarFilletFace(part);
}

// Two blends of radius 5 close on themselves: the collar's bend around the hole at (125, 120),
// from the flat sheet (25 from the axis) up into the collar (20 from it) through a right angle, and
// the bead's foot, which turns by 50 degrees all around the bead.
TEST(FilletRecognition, TheCollarBendOfThePressedPanelClosesOnItself)
{
  BuiltPart part("pressed-panel.step", 2.5);
  ASSERT_TRUE(SUCCEEDED(part.built)) << std::hex << part.built;
  const auto fromAxis = [](const VyrQelTopWire* side, double abscissa) {
    double xyz[3] = {0.0, 0.0, 0.0};
    side->GetCoor(abscissa, xyz);
    return std::hypot(xyz[0] - 125.0, xyz[1] - 120.0);
  };
  int collars = 0;
  int feet = 0;
  for (const VyrQelTopFillet* fillet : part.AllFillets())
  {
    const Measures m = MeasuresOf(*fillet);
    if (fillet->IsLoop(1) != 1 || std::abs(m.radius[0] - 5.0) > 0.05)
      continue;
    const VyrQelTopWire* cut = fillet->GetStartSide();
    const double first = fromAxis(cut, 0.0);
    const double second = fromAxis(cut, cut->GetLength());
    if (std::abs(std::min(first, second) - 20.0) < 0.2 && std::abs(std::max(first, second) - 25.0) < 0.2)
    {
      ++collars;
      EXPECT_NEAR(Degrees(m.angle[1]), 90.0, 0.9);
    }
    else
    {
      ++feet;
      EXPECT_NEAR(Degrees(m.angle[1]), 50.0, 0.5);
    }
  }
  EXPECT_EQ(collars, 1);
  EXPECT_EQ(feet, 1);
  ExpectNoPlanarFilletFace(part);
}

// A second recognition starts from an empty manager: the same fillets, and no face held twice.
TEST(FilletRecognition, RecognisingAgainGivesTheSameFilletsAndReferences)
{
  BuiltPart part("hat-rail.step", 4.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopFilletManager& manager = *part.Fillets();
  VyrQelListOfTopologicalObject faces;
  ASSERT_EQ(manager.GetAllFaces(&faces), S_OK);
  ASSERT_GT(faces.Size(), 0);
  const auto references = [&faces] {
    std::vector<std::uint32_t> counts;
    for (VyrQelTopologicalObject* face : faces)
    {
      counts.push_back(face->AddRef());
      face->Release();
    }
    return counts;
  };
  const std::vector<std::uint32_t> before = references();
  const int fillets = manager.GetNumberOfFillets();
  ASSERT_EQ(manager.Initialize(), S_OK);
  manager.Compute(1);
  EXPECT_EQ(manager.GetNumberOfFillets(), fillets);
  EXPECT_EQ(references(), before);

  // Deleting through one face takes its whole fillet; the entry stays counted.
  const int entries = manager.GetNbFillets();
  VyrQelListOfTopologicalObject one;
  one.Append(faces.GetAt(0));
  int deleted = 0;
  ASSERT_EQ(manager.RemoveFrom(one, deleted), S_OK);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(manager.GetNumberOfFillets(), fillets - 1);
  EXPECT_EQ(manager.GetNbFillets(), entries);
  EXPECT_EQ(manager.GetFilletFromFace(static_cast<VyrQelTopFace*>(faces.GetAt(0))), nullptr);
}

// Two chains with neither start nor end side have no side to be joined across.
TEST(FilletRecognition, ChainsWithoutEndsAreNotJoined)
{
  BuiltPart part("hat-rail.step", 4.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  const std::vector<VyrQelTopShape*> shapes = ShapesOfAllFillets(part);
  ASSERT_GE(shapes.size(), 4u);
  VyrQelTopFillet first(part.Algorithms(), 1000);
  VyrQelTopFillet second(part.Algorithms(), 1001);
  ASSERT_EQ(first.Initialize(), S_OK);
  ASSERT_EQ(second.Initialize(), S_OK);
  first.AddShape(shapes[0], 0);
  first.AddShape(shapes[1], 0);
  second.AddShape(shapes[2], 0);
  second.AddShape(shapes[3], 0);
  // A shape whose face is already in the fillet is refused.
  first.AddShape(shapes[0], 1);
  EXPECT_EQ(first.GetNbShapes(), 2);

  VyrQelTopFillet joined(part.Algorithms(), 1002);
  EXPECT_EQ(joined.BlendFillets(&first, &second), E_FAIL);
  EXPECT_EQ(joined.GetNbShapes(), 0);
}

// A chain of three bends of the hat rail: only an end shape leaves it, with its faces and the
// internal sides that run along it; a middle one stays; a shape is in the chain only with all its
// faces.
TEST(FilletRecognition, OnlyAnEndShapeLeavesAChainAndTakesItsInternalSidesWithIt)
{
  BuiltPart part("hat-rail.step", 4.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  const std::vector<VyrQelTopShape*> shapes = ShapesOfAllFillets(part);
  ASSERT_GE(shapes.size(), 4u);
  // An internal side along the first shape and one along the last, the first side of each.
  const auto firstSide = [](const VyrQelTopShape* shape) {
    VyrQelTopWire** sides = nullptr;
    int count = 0;
    shape->GetSides(sides, count, 0);
    VyrQelTopWire* side = count > 0 ? sides[0] : nullptr;
    delete[] sides;
    return side;
  };
  VyrQelArrayOfPtr internal;
  internal.Append(firstSide(shapes[0]));
  internal.Append(firstSide(shapes[2]));
  ASSERT_TRUE(internal[1] && internal[2]);

  VyrQelTopFillet chain(part.Algorithms(), 1000);
  ASSERT_EQ(chain.Initialize(), S_OK);
  VyrQelTopShape* three[3] = {shapes[0], shapes[1], shapes[2]};
  chain.AddShapes(three, 3, internal, 1);  // reversed: shapes 2, 1, 0
  ASSERT_EQ(chain.GetNbShapes(), 3);
  VyrQelArrayOfPtr kept;
  chain.GetInternalSides(kept);
  ASSERT_EQ(kept.Size(), 2);
  EXPECT_DOUBLE_EQ(static_cast<VyrQelTopWire*>(kept[1])->GetLength(),
                   static_cast<VyrQelTopWire*>(internal[2])->GetLength());
  EXPECT_EQ(chain.ShapeIsIn(shapes[1]), 1);
  EXPECT_EQ(chain.ShapeIsIn(shapes[3]), 0);
  EXPECT_EQ(chain.ShapeIsIn(nullptr), -1);

  const int faces = chain.GetNbFaces();
  chain.RemoveShape(shapes[1]);  // the middle one stays
  EXPECT_EQ(chain.GetNbShapes(), 3);
  EXPECT_EQ(chain.GetNbFaces(), faces);
  chain.RemoveShape(shapes[0]);  // the last of the reversed chain
  EXPECT_EQ(chain.GetNbShapes(), 2);
  EXPECT_EQ(chain.ShapeIsIn(shapes[0]), 0);
  EXPECT_EQ(chain.GetNbFaces(), faces - shapes[0]->GetNbFaces());
  for (int i = 0; i < shapes[0]->GetNbFaces(); ++i)
    EXPECT_LT(chain.IsIn(shapes[0]->GetFace(i)), 0);
  chain.GetInternalSides(kept);
  ASSERT_EQ(kept.Size(), 1);  // the side along the shape that left went with it
  EXPECT_DOUBLE_EQ(static_cast<VyrQelTopWire*>(kept[1])->GetLength(),
                   static_cast<VyrQelTopWire*>(internal[2])->GetLength());
  EXPECT_EQ(chain.GetStartSide(), nullptr);  // the ends are to be computed again
  EXPECT_EQ(chain.GetEndSide(), nullptr);

  // A shape of the chain one of whose faces has left the fillet is no longer in it.
  chain.RemoveFace(shapes[2]->GetFace(0));
  EXPECT_EQ(chain.ShapeIsIn(shapes[2]), -1);
  chain.RemoveInternalSide(5);  // out of range: nothing
  chain.RemoveInternalSide(0);
  chain.GetInternalSides(kept);
  EXPECT_EQ(kept.Size(), 0);

  // A pass marks the chain with the manager's key of the moment; the mark is taken back only while
  // that key is current, and a new pass sees no mark.
  VyrQelTopFilletManager& manager = *part.Fillets();
  manager.SetKeyReserved();
  EXPECT_FALSE(chain.HasCurrentKey());
  chain.SetCurrentKey();
  EXPECT_TRUE(chain.HasCurrentKey());
  chain.SetNotCurrentKey();
  EXPECT_FALSE(chain.HasCurrentKey());
  chain.SetCurrentKey();
  manager.SetKeyReleased();
  manager.SetKeyReserved();
  EXPECT_FALSE(chain.HasCurrentKey());
  chain.SetNotCurrentKey();  // not the current key: left as it is
  manager.SetKeyReleased();
}

// With simplification asked for, each bend of the hat-rail, which runs from one free end of the
// rail to the other, is a propagation whose main sides are the rail's 400 mm length.
TEST(FilletPropagation, EachBendOfTheHatRailRunsItsWholeLength)
{
  BuiltPart part("hat-rail.step", 4.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  part.Manager()->GetMeshSpecs()->SetDebugSimplificationSize(4.0);
  VyrQelTopFilletPropagationManager& propagations = *part.Algorithms()->GetFilletPropagationManager();
  ASSERT_EQ(propagations.Compute(part.Algorithms()), S_OK);
  EXPECT_EQ(propagations.GetNumberOfFilletPropagation(), 4);
  int walked = 0;
  for (VyrQelTopFilletPropagation* propagation = propagations.GetFirstFilletPropagation(); propagation;
       propagation = propagation->GetNext())
  {
    ++walked;
    VyrQelTopWire* side1 = nullptr;
    VyrQelTopWire* side2 = nullptr;
    ASSERT_EQ(propagation->GetMainSides(side1, side2), S_OK);
    EXPECT_NEAR(side1->GetLength(), 400.0, 4.0);
    EXPECT_NEAR(side2->GetLength(), 400.0, 4.0);
    VyrQelListOfTopologicalObject sideEdges(1);
    side1->GetCurrentEdges(3, &sideEdges);
    side2->GetCurrentEdges(3, &sideEdges);
    delete side1;
    delete side2;
    ASSERT_GT(sideEdges.Size(), 0);
    // Along each main side one face of the bend on the fillet side and one flat face outside it.
    for (const unsigned char outer : {0, 1})
    {
      VyrQelListOfTopologicalObject faces1;
      VyrQelListOfTopologicalObject faces2;
      ASSERT_EQ(propagation->GetMainSidesFace(faces1, faces2, outer), S_OK);
      ASSERT_EQ(faces1.Size(), 1);
      ASSERT_EQ(faces2.Size(), 1);
      for (VyrQelTopologicalObject* object : {faces1.GetAt(0), faces2.GetAt(0)})
      {
        auto* face = static_cast<VyrQelTopFace*>(object);
        EXPECT_EQ(part.Fillets()->GetFilletFromFace(face) != nullptr, outer == 0);
        EXPECT_EQ(face->IsPlane(0.001) != 0, outer != 0);
      }
      EXPECT_EQ(faces1.GetAt(0) == faces2.GetAt(0), outer == 0);  // one face across the bend
    }
    // Its one bend gives its ranges: radius 6, and as width the chord across the bend's turn.
    double least = 0.0;
    double most = 0.0;
    propagation->GetRadii(least, most);
    EXPECT_NEAR(least, 6.0, 0.06);
    EXPECT_NEAR(most, 6.0, 0.06);
    const double turn = 90.0 - std::atan(8.0 / 55.0) * 180.0 / kPi;
    propagation->GetWidth(least, most);
    EXPECT_NEAR(least, 12.0 * std::sin(turn * kPi / 360.0), 0.01);
    EXPECT_NEAR(most, 12.0 * std::sin(turn * kPi / 360.0), 0.01);
    // Locking sets the lock bit on every active edge of the main sides and unlocking clears it
    // again; a mode above 1 is logged and changes no edge.
    const auto lockedEdges = [&sideEdges] {
      int locked = 0;
      for (VyrQelTopologicalObject* edge : sideEdges)
        locked += edge->IsFlagged(VyrQelTopFilletPropagation::LockBit) ? 1 : 0;
      return locked;
    };
    EXPECT_EQ(propagation->LockUnlockSides(1), S_OK);
    EXPECT_EQ(lockedEdges(), sideEdges.Size());
    {
      const VyrTestDevLogCapture log;
      propagation->LockUnlockSides(2);
      EXPECT_TRUE(log.Holds("Bad Parameter value for VyrQelTopFilletPropagation::LockUnlockSides"))
          << log.Text();
    }
    EXPECT_EQ(lockedEdges(), sideEdges.Size());
    EXPECT_EQ(propagation->LockUnlockSides(0), S_OK);
    EXPECT_EQ(lockedEdges(), 0);
    {
      const VyrTestDevLogCapture log;
      propagation->LockUnlockSides(2);
    }
    EXPECT_EQ(lockedEdges(), 0);
    EXPECT_EQ(propagation->CheckFilletPropagationValidity(4.0), 1);
    VyrQelTopFillet* beyond = nullptr;
    propagation->GetFilletAt(propagation->GetNumberOfFillets(), beyond);
    EXPECT_EQ(beyond, nullptr);
  }
  EXPECT_EQ(walked, 4);
}

// The algorithm layer's propagation manager is made knowing its layer: asked without one, it
// finds the same four bends of the hat-rail.
TEST(FilletPropagation, TheLayersManagerComputesWithoutBeingGivenTheLayer)
{
  BuiltPart part("hat-rail.step", 4.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  part.Manager()->GetMeshSpecs()->SetDebugSimplificationSize(4.0);
  VyrQelTopFilletPropagationManager& propagations = *part.Algorithms()->GetFilletPropagationManager();
  ASSERT_EQ(propagations.Compute(), S_OK);
  EXPECT_EQ(propagations.GetNumberOfFilletPropagation(), 4);
}

// The propagations of the hat-rail list themselves by rising tag, whatever their order in the
// list, one fillet each, after their count and the mesh part's name; each prints its fillet, and a
// fillet prints what was measured of its bend: radius 6 through the profile's angle, one face of
// 400 times the arc, the chord as its straight width.
TEST(FilletPropagation, ThePropagationsOfTheHatRailPrintTheirBends)
{
  VyrTestMeshPart mesh("Rail");
  BuiltPart part("hat-rail.step", 4.0, mesh.part);
  ASSERT_TRUE(SUCCEEDED(part.built));
  part.Manager()->GetMeshSpecs()->SetDebugSimplificationSize(4.0);
  VyrQelTopFilletPropagationManager& propagations = *part.Algorithms()->GetFilletPropagationManager();
  ASSERT_EQ(propagations.Compute(part.Algorithms()), S_OK);
  ASSERT_EQ(propagations.GetNumberOfFilletPropagation(), 4);
  std::vector<std::uint32_t> tags;
  for (VyrQelTopFilletPropagation* propagation = propagations.GetFirstFilletPropagation(); propagation;
       propagation = propagation->GetNext())
    tags.push_back(propagation->GetTag());
  std::string expected =
      "\nListe des FilletPropagations :\n\nNombre de FilletPropagation = 4 pour la Mesh Part: Rail \n";
  std::sort(tags.begin(), tags.end());
  for (std::uint32_t tag : tags)
    expected += "Tag = " + std::to_string(tag) + ", NbFillet= 1\n";
  HRESULT listed = E_FAIL;
  EXPECT_EQ(VyrTestPrinted([&] { listed = propagations.DumpFilletPropagation(); }), expected + "\n\n");
  EXPECT_EQ(listed, S_OK);

  VyrQelTopFilletPropagation* first = propagations.GetFirstFilletPropagation();
  const std::string head = " \n******* Dump FilletPropagation  ***********\n Tag du filletpropagation = " +
                           std::to_string(first->GetTag()) + " \n Nbre de fillets = 1 \n";
  const std::string tail = " \n******* Fin du Dump FilletPropagation  ***********\n";
  EXPECT_EQ(VyrTestPrinted([&] { first->Dump(0); }), head + tail);
  const std::string dump = VyrTestPrinted([&] { first->Dump(1); });
  ASSERT_EQ(dump.rfind(head + " \n******* Begin Dump Fillet  ***********\nTag: ", 0), 0u) << dump;
  EXPECT_NE(dump.find(" \n******* End Dump Fillet  ***********\n" + tail), std::string::npos) << dump;
  const auto pair = [&](const std::string& label) {
    const std::size_t at = dump.find("\n" + label + ": ");
    std::array<double, 2> values{-1.0, -1.0};
    if (at != std::string::npos)
      std::sscanf(dump.c_str() + at + label.size() + 3, "%lf %lf", &values[0], &values[1]);
    return values;
  };
  const double angle = 90.0 - std::atan(8.0 / 55.0) * 180.0 / kPi;
  for (const double radius : pair("Radii"))
    EXPECT_NEAR(radius, 6.0, 0.06);
  for (const double turn : pair("Angles"))
    EXPECT_NEAR(turn, angle, 0.9);
  for (const double width : pair("Widths"))
    EXPECT_NEAR(width, 12.0 * std::sin(angle * kPi / 360.0), 0.01);
  EXPECT_NEAR(pair("Opening angle")[0], angle, 0.9);
  const double area = 400.0 * 6.0 * angle * kPi / 180.0;
  EXPECT_NEAR(pair("Estimated area")[0], area, 0.005 * area);
  EXPECT_NE(dump.find("\nIsLoop: 0\nNumber of shapes: 1\nFirst shape: 1 faces, first face "), std::string::npos);
  EXPECT_NE(dump.find("\nNumber of sides: 4\nNumber of internal sides: 0\n"), std::string::npos);

  // Without propagations there is nothing to list.
  VyrQelTopFilletPropagationManager none;
  EXPECT_EQ(VyrTestPrinted([&] { EXPECT_EQ(none.DumpFilletPropagation(), S_OK); }), "");
}

// A new recognition frees the fillets that the propagations chained, so they go with them, and the
// propagation run after it finds the same four bends again. Deleting a fillet through its faces
// takes its propagation too.
TEST(FilletPropagation, RecognisingAgainDropsThePropagationsOfTheFreedFillets)
{
  BuiltPart part("hat-rail.step", 4.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  part.Manager()->GetMeshSpecs()->SetDebugSimplificationSize(4.0);
  VyrQelTopFilletManager& manager = *part.Fillets();
  VyrQelTopFilletPropagationManager& propagations = *part.Algorithms()->GetFilletPropagationManager();
  ASSERT_EQ(propagations.Compute(part.Algorithms()), S_OK);
  ASSERT_EQ(propagations.GetNumberOfFilletPropagation(), 4);

  ASSERT_EQ(manager.Initialize(), S_OK);
  EXPECT_EQ(propagations.GetNumberOfFilletPropagation(), 0);
  EXPECT_EQ(propagations.GetFirstFilletPropagation(), nullptr);
  manager.Compute(1);
  ASSERT_EQ(propagations.Compute(part.Algorithms()), S_OK);
  ASSERT_EQ(propagations.GetNumberOfFilletPropagation(), 4);
  std::vector<std::uint32_t> tags;
  for (VyrQelTopFilletPropagation* propagation = propagations.GetFirstFilletPropagation(); propagation;
       propagation = propagation->GetNext())
  {
    tags.push_back(propagation->GetTag());
    VyrQelTopWire* side1 = nullptr;
    VyrQelTopWire* side2 = nullptr;
    ASSERT_EQ(propagation->GetMainSides(side1, side2), S_OK);
    EXPECT_NEAR(side1->GetLength(), 400.0, 4.0);
    EXPECT_NEAR(side2->GetLength(), 400.0, 4.0);
    delete side1;
    delete side2;
  }

  // One bend deleted through one of its faces: three propagations are left, with their tags.
  VyrQelTopFillet* first = nullptr;
  propagations.GetFirstFilletPropagation()->GetFilletAt(0, first);
  ASSERT_NE(first, nullptr);
  ASSERT_GT(first->GetNbFaces(), 0);
  VyrQelListOfTopologicalObject one;
  one.Append(first->GetFace(0));
  int deleted = 0;
  ASSERT_EQ(manager.RemoveFrom(one, deleted), S_OK);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(propagations.GetNumberOfFilletPropagation(), 3);
  std::vector<std::uint32_t> left;
  for (VyrQelTopFilletPropagation* propagation = propagations.GetFirstFilletPropagation(); propagation;
       propagation = propagation->GetNext())
    left.push_back(propagation->GetTag());
  EXPECT_EQ(left, std::vector<std::uint32_t>(tags.begin() + 1, tags.end()));
}

// A chain of fillets that do not meet has no two main sides: the second bend's whole boundary is a
// wire of its own beside the first bend's two long sides. Every operation that rests on the main
// sides then fails with its own trace, and no edge is locked.
TEST(FilletPropagation, FilletsThatDoNotMeetHaveNoTwoMainSides)
{
  // The dart cuts the bend into two fillets, one on each side of it.
  BuiltPart part =
      BuiltPart::FromBody(VyrBodyBuilder::BentSheetWithDarts(30.0, 20.0, 40.0, 2.0, 6.0, 3.0, {20.0}), 4.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  const std::vector<VyrQelTopFillet*> bends = part.AllFillets();
  ASSERT_EQ(bends.size(), 2u);
  VyrQelTopFilletPropagationManager& propagations = *part.Algorithms()->GetFilletPropagationManager();
  ASSERT_EQ(propagations.Compute(part.Algorithms()), S_OK);
  ASSERT_EQ(propagations.GetNumberOfFilletPropagation(), 2);
  VyrQelTopFilletPropagation* chain = propagations.GetFirstFilletPropagation();
  VyrQelTopFillet* first = nullptr;
  chain->GetFilletAt(0, first);
  chain->Append(first == bends[0] ? bends[1] : bends[0]);

  VyrQelTopWire* side1 = nullptr;
  VyrQelTopWire* side2 = nullptr;
  EXPECT_EQ(VyrTestPrinted([&] { EXPECT_EQ(chain->GetMainSides(side1, side2), E_FAIL); }),
            "Mauvais nombre de side: 3 \n");
  EXPECT_EQ(side1, nullptr);
  EXPECT_EQ(side2, nullptr);

  VyrQelArrayOfPtr uses1;
  VyrQelArrayOfPtr uses2;
  const struct
  {
    const char* trace;
    std::function<HRESULT()> run;
  } operations[] = {
      {"VyrQelTopFilletPropagation::GetMainSidesUse : pb in VyrQelTopFilletPropagation::GetMainSides "
       "service\n",
       [&] { return chain->GetMainSidesUse(uses1, uses2, 1); }},
      {"VyrQelTopFilletPropagation::ActivateSides : pb in GetMainSides service\n",
       [&] { return chain->ActivateSides(); }},
      {"VyrQelTopFilletPropagation::LockUnlockSides : pb in GetMainSides service\n",
       [&] { return chain->LockUnlockSides(1); }},
  };
  for (const auto& operation : operations)
  {
    SCOPED_TRACE(operation.trace);
    HRESULT result = S_OK;
    const std::string printed = VyrTestPrinted([&] { result = operation.run(); });
    EXPECT_EQ(result, E_FAIL);
    EXPECT_NE(printed.find(operation.trace), std::string::npos) << printed;
  }
  EXPECT_EQ(chain->CheckFilletPropagationValidity(0.0), 0);
  for (VyrQelTopEdge* edge = part.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    EXPECT_FALSE(edge->IsFlagged(VyrQelTopFilletPropagation::LockBit)) << edge->GetTag();
}

// A propagation deleted from the middle of the list joins its neighbours: the list reads the same
// forwards and backwards, without it, and the head keeps no previous one.
TEST(FilletPropagation, DeletingOneInTheMiddleJoinsItsNeighbours)
{
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::CorrugatedSheet(4, 20.0, 30.0, 1.0), 4.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopFilletPropagationManager& propagations = *part.Algorithms()->GetFilletPropagationManager();
  ASSERT_EQ(propagations.Compute(part.Algorithms()), S_OK);
  ASSERT_EQ(propagations.GetNumberOfFilletPropagation(), 4);
  const auto forwards = [&propagations] {
    std::vector<std::uint32_t> tags;
    for (VyrQelTopFilletPropagation* p = propagations.GetFirstFilletPropagation(); p; p = p->GetNext())
      tags.push_back(p->GetTag());
    return tags;
  };
  const auto backwards = [&propagations] {
    VyrQelTopFilletPropagation* last = propagations.GetFirstFilletPropagation();
    while (last && last->GetNext())
      last = last->GetNext();
    std::vector<std::uint32_t> tags;
    for (VyrQelTopFilletPropagation* p = last; p; p = p->GetPrev())
      tags.insert(tags.begin(), p->GetTag());
    return tags;
  };
  std::vector<std::uint32_t> expected = forwards();
  VyrQelTopFilletPropagation* middle = propagations.GetFirstFilletPropagation()->GetNext()->GetNext();
  expected.erase(expected.begin() + 2);
  ASSERT_EQ(propagations.DeleteFilletPropagation(middle), S_OK);
  EXPECT_EQ(middle, nullptr);
  EXPECT_EQ(propagations.GetNumberOfFilletPropagation(), 3);
  EXPECT_EQ(forwards(), expected);
  EXPECT_EQ(backwards(), expected);
  EXPECT_EQ(propagations.GetFirstFilletPropagation()->GetPrev(), nullptr);
}

// Along the bend's straight side, seen from the bend, the whole stretch runs along the fillet: the
// width across it is the quarter arc, its radius 6 and its normals turn by a right angle. Along the
// bend's other straight side the measures are the same.
TEST(FilletRecognition, TheMeasuresAlongTheLBracketBendAreThoseOfItsArc)
{
  BuiltPart part("l-bracket.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  const std::vector<VyrQelTopFillet*> fillets = part.AllFillets();
  ASSERT_EQ(fillets.size(), 1u);
  VyrQelTopWire* sides[2] = {nullptr, nullptr};
  int orientations[2] = {0, 0};
  ASSERT_EQ(fillets.front()->GetMainSides(sides, orientations), S_OK);
  const std::unique_ptr<VyrQelTopWire> first(sides[0]);
  const std::unique_ptr<VyrQelTopWire> second(sides[1]);
  auto* edge = static_cast<VyrQelTopEdge*>(first->GetEdges().GetAt(0));
  ASSERT_NE(edge, nullptr);
  VyrQelTopEdgeUse* onBend = nullptr;
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
    if (part.Fillets()->GetFilletFromFace(use->GetFace()) == fillets.front())
      onBend = use;
  ASSERT_NE(onBend, nullptr);

  double inRules = -1.0;
  double along = -1.0;
  double width[3];
  double radius[3];
  double angle[3];
  double convexity = 2.0;
  const double length = edge->GetLength(0);
  EXPECT_EQ(part.Fillets()->GetFilletProperties(onBend, 5.0, 5.0, inRules, along, width, radius, angle, convexity),
            E_INVALIDARG);
  EXPECT_EQ(along, 0.0);
  EXPECT_EQ(width[0], DBL_MAX);
  EXPECT_EQ(part.Fillets()->GetFilletProperties(onBend, 0.0, length + 1.0, inRules, along, width, radius, angle,
                                                convexity),
            E_INVALIDARG);

  ASSERT_EQ(part.Fillets()->GetFilletProperties(onBend, 0.25 * length, 0.75 * length, inRules, along, width, radius,
                                                angle, convexity),
            S_OK);
  const double arc = 6.0 * kPi / 2.0;
  EXPECT_NEAR(along, 1.0, 1e-9);
  EXPECT_EQ(inRules, 0.0);  // no fillet rule, so no fillet is in the rules' range
  EXPECT_NEAR(width[2], arc, 0.02 * arc);
  EXPECT_NEAR(radius[2], 6.0, 0.12);
  EXPECT_NEAR(angle[2], 90.0, 1.0);
  EXPECT_EQ(std::abs(convexity), 1.0);

  // Once the bend is in the range of the rules, the stretch runs along a fillet in the rules' range.
  fillets.front()->SetInRulesRange();
  ASSERT_EQ(part.Fillets()->GetFilletProperties(onBend, 0.25 * length, 0.75 * length, inRules, along, width,
                                                radius, angle, convexity),
            S_OK);
  EXPECT_NEAR(inRules, 1.0, 1e-9);
  EXPECT_NEAR(along, 1.0, 1e-9);

  auto* otherEdge = static_cast<VyrQelTopEdge*>(second->GetEdges().GetAt(0));
  ASSERT_NE(otherEdge, nullptr);
  VyrQelTopEdgeUse* onOtherSide = nullptr;
  VyrQelTopEdgeUseIterator otherUses(otherEdge, 0, nullptr);
  while (VyrQelTopEdgeUse* use = otherUses.Next())
    if (part.Fillets()->GetFilletFromFace(use->GetFace()) == fillets.front())
      onOtherSide = use;
  ASSERT_NE(onOtherSide, nullptr);
  const double otherLength = otherEdge->GetLength(0);
  ASSERT_EQ(part.Fillets()->GetFilletProperties(onOtherSide, 0.25 * otherLength, 0.75 * otherLength, inRules, along,
                                                width, radius, angle, convexity),
            S_OK);
  EXPECT_NEAR(along, 1.0, 1e-9);
  EXPECT_NEAR(width[2], arc, 0.02 * arc);
  EXPECT_NEAR(radius[2], 6.0, 0.12);
  EXPECT_NEAR(angle[2], 90.0, 1.0);
}

// The l-bracket's bend (chord 6 sqrt 2, radius 6) is in the range of a rule of widths [0, 20], not
// in that of [10, 20]; default rules mark nothing. Asked within domains, only a fillet whose faces
// all lie in them is marked.
TEST(FilletRecognition, TheBendIsMarkedOnlyInTheRangeOfAFilletRule)
{
  enum class Within
  {
    Everywhere,
    TheBend,
    TheOthers
  };
  const struct
  {
    const char* lateType;
    double minWidth;
    Within within;
    bool marked;
  } cases[] = {{"VyrQelStFilletRule", 0.0, Within::Everywhere, true},
               {"VyrQelStFilletRule", 10.0, Within::Everywhere, false},
               {"VyrQelStFilletRule_Default", 0.0, Within::Everywhere, false},
               {"VyrQelStFilletRule", 0.0, Within::TheBend, true},
               {"VyrQelStFilletRule", 0.0, Within::TheOthers, false}};
  for (const auto& [lateType, minWidth, within, marked] : cases)
  {
    SCOPED_TRACE(std::string(lateType) + " from " + std::to_string(minWidth) + " within " +
                 std::to_string(static_cast<int>(within)));
    BuiltPart part("l-bracket.step", 2.0);
    ASSERT_TRUE(SUCCEEDED(part.built));
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    AddFilletRule(*rules, lateType, minWidth, 20.0);
    ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
    const std::vector<VyrQelTopFillet*> fillets = part.AllFillets();
    ASSERT_EQ(fillets.size(), 1u);
    EXPECT_FALSE(fillets.front()->IsInRulesRange());
    VyrQelListOfTopologicalObject bend(1);
    for (int i = 0; i < fillets.front()->GetNbFaces(); ++i)
      if (VyrQelTopFace* face = fillets.front()->GetFace(i))
        for (int d = 0; d < face->GetNumberOfDomain(); ++d)
          bend.Append(face->GetIemeDomain(d));
    ASSERT_GT(bend.Size(), 0);
    VyrQelListOfTopologicalObject others;
    for (VyrQelTopDomain* domain = part.Manager()->GetFirstDomain(); domain; domain = domain->GetNext())
      if (domain->IsActive() && !bend.Contains(domain))
        others.Append(domain);
    ASSERT_GT(others.Size(), 0);
    VyrQelTopFilletGrouping search;
    EXPECT_EQ(search.SearchFilletsInRules(part.Algorithms(), within == Within::Everywhere ? nullptr
                                                             : within == Within::TheBend   ? &bend
                                                                                           : &others),
              S_OK);
    EXPECT_EQ(fillets.front()->IsInRulesRange(), marked);
    part.topology->SetRulesSet(nullptr);
  }
}

// The edges two fillets share, as wires. On the pressed panel's bead the crown meets its feet along
// two straight lines 140 long, on the boundaries of both (mode 0), and round each end along a half
// circle of radius 10 sin 50 that ends one fillet and bounds another (mode 1); no end side is the
// end of two fillets (mode 2). The hat rail's bends lie apart and share nothing.
TEST(FilletQueries, TheEdgesWhereTwoFilletsMeetAreGroupedIntoWires)
{
  const double halfCircle = std::numbers::pi * 10.0 * std::sin(50.0 * kPi / 180.0);
  const struct
  {
    const char* part;
    std::vector<double> lengths[3];  // of the wires, by mode
  } cases[] = {{"pressed-panel.step", {{140.0, 140.0}, {halfCircle, halfCircle}, {}}},
               {"hat-rail.step", {{}, {}, {}}}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.part);
    BuiltPart part(c.part, 5.0);
    ASSERT_TRUE(SUCCEEDED(part.built));
    for (int mode = 0; mode < 3; ++mode)
    {
      SCOPED_TRACE(mode);
      VyrQelArrayOfPtr wires;
      part.Fillets()->GetCommonSides(mode, wires);
      ASSERT_EQ(wires.Size(), static_cast<int>(c.lengths[mode].size()));
      for (int i = 1; i <= wires.Size(); ++i)
      {
        auto* wire = static_cast<VyrQelTopWire*>(wires[i]);
        const double expected = c.lengths[mode][static_cast<std::size_t>(i - 1)];
        EXPECT_NEAR(wire->GetLength(), expected, 0.005 * expected);
        delete wire;
      }
    }
    ExpectTopologySound(*part.Manager());
  }
}

// The neighbour by shared length counts an edge's length once for each shape around it, however
// many of its faces lie there. A bend cut across into two pieces is one shape; a side made of the
// arc between its pieces and of the cut across a leg shares only the arc with the bend, less than
// the side's length minus 0.08 mesh sizes, so the bend is no neighbour across it. Across the arc
// alone it is.
TEST(FilletRecognition, TheNeighbourBySharedLengthCountsAnEdgeOnceForEachShape)
{
  constexpr double kLeg = 10.0;
  constexpr double kRadius = 8.0;  // the arc, a quarter turn, is longer than a leg
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::BentSheetCutAcross(kLeg, kLeg, 200.0, kRadius, 2), 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built)) << std::hex << part.built;
  VyrQelTopFilletManager& fillets = *part.Fillets();
  const auto shapeOf = [&fillets](const VyrQelTopologicalObject* face) {
    VyrQelTopShape* shape = nullptr;
    fillets.GetShapeFromFace(static_cast<const VyrQelTopFace*>(face), shape);
    return shape;
  };
  const auto facesOf = [](const VyrQelTopologicalObject* edge) {
    VyrQelListOfTopologicalObject faces;
    edge->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0);
    faces.RemoveDuplicate();
    return faces;
  };

  // The arc where the two pieces of the bend meet, both in one shape.
  VyrQelTopEdge* arc = nullptr;
  VyrQelTopShape* bend = nullptr;
  for (VyrQelTopEdge* edge = part.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    if (const VyrQelListOfTopologicalObject faces = facesOf(edge);
        faces.Size() == 2 && shapeOf(faces.GetAt(0)) && shapeOf(faces.GetAt(0)) == shapeOf(faces.GetAt(1)))
    {
      arc = edge;
      bend = shapeOf(faces.GetAt(0));
    }
  ASSERT_NE(arc, nullptr);
  EXPECT_NEAR(arc->GetLengthOnTess(), 0.5 * kPi * kRadius, 0.01 * kRadius);

  // The cut across a leg, at one end of the arc, between two faces of no shape.
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  arc->GetCurrentVertices(ends[0], ends[1]);
  VyrQelTopEdge* cut = nullptr;
  VyrQelListOfTopologicalObject atEnd;
  ends[0]->GetConnected(VyrQelTopologicalDimension::Edge, atEnd, 0, 0);
  for (VyrQelTopologicalObject* object : atEnd)
    if (const VyrQelListOfTopologicalObject faces = facesOf(object);
        object != arc && faces.Size() == 2 && !shapeOf(faces.GetAt(0)) && !shapeOf(faces.GetAt(1)))
      cut = static_cast<VyrQelTopEdge*>(object);
  ASSERT_NE(cut, nullptr);
  EXPECT_NEAR(cut->GetLengthOnTess(), kLeg, 0.01 * kLeg);

  VyrQelTopShape seeker(part.Algorithms());
  VyrQelTopShape* neighbour = nullptr;
  VyrQelTopWire alone(arc, 5, 1);
  EXPECT_EQ(fillets.GetNeighborShape(&seeker, &alone, neighbour), S_OK);
  EXPECT_EQ(neighbour, bend);

  VyrQelTopWire side(arc, 5, 1);
  ASSERT_EQ(side.AddEdge(cut, 0), VyrQelTopWire::Added);
  neighbour = bend;
  EXPECT_EQ(fillets.GetNeighborShape(&seeker, &side, neighbour), S_OK);
  EXPECT_EQ(neighbour, nullptr);
}

// A lone fillet shape of five sides or more on a sheet ends on its first two sides that run
// straight through their inner vertices and meet its boundary at about right angles. A side that
// runs from one leg over the bend onto the other is straight where the bend's arc joins the legs:
// the CAD tangents of its edges agree there, however coarsely the arc is cut (at the part's size
// of 10 the bend's chords turn by 45 degrees, so that they meet the legs at 168.75 degrees).
TEST(FilletRecognition, ALoneShapeOfFiveSidesEndsOnSidesThatRunStraightOverTangentJoints)
{
  constexpr double kLeg = 20.0;
  constexpr double kBand = 10.0;
  constexpr double kBend = 1.0;
  BuiltPart part =
      BuiltPart::FromBody(VyrBodyBuilder::BentSheetCutAcross(kLeg, kLeg, 2.0 * kBand, kBend, 2), 10.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  // The first band's two legs and bend, and the second band's second leg: six sides, the first of
  // them (with the faces taken in this order) the one along y = 0 over the bend.
  std::vector<VyrQelTopFace*> faces;
  for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face;
       face = static_cast<VyrQelTopFace*>(face->GetNext()))
  {
    VyrMathBox box;
    face->Get3DBoundingBox(box, 0.0);
    double x0, x1, y0, y1, z0, z1;
    box.GetLimits(x0, x1, y0, y1, z0, z1);
    if (y1 < kBand + 0.1 || x0 > kLeg + kBend - 0.1)
      faces.insert(faces.begin(), face);
  }
  ASSERT_EQ(faces.size(), 4u);
  VyrQelTopShape shape(part.Algorithms());
  ASSERT_EQ(shape.Initialize(faces.data(), static_cast<int>(faces.size())), S_OK);
  double sharp[3] = {0.8 * kPi, 0.0, 0.0};
  ASSERT_EQ(shape.Compute(VyrQelTopShape::AngleCriterion, sharp), S_OK);
  ASSERT_EQ(shape.GetNbSides(), 6);
  const double overTheBend = 2.0 * kLeg + 0.5 * kPi * kBend;
  {
    VyrQelTopWire** sides = nullptr;
    int count = 0;
    shape.GetSides(sides, count, 1);
    ASSERT_GE(count, 2);
    const int firstEdges = sides[0]->GetNbEdge();
    const double firstLength = sides[0]->GetLength();
    delete[] sides;
    ASSERT_EQ(firstEdges, 3);
    ASSERT_NEAR(firstLength, overTheBend, 0.01 * overTheBend);
  }

  VyrQelTopFillet fillet(part.Algorithms(), 1000);
  ASSERT_EQ(fillet.Initialize(), S_OK);
  fillet.AddShape(&shape, 0);
  ASSERT_EQ(fillet.ComputeExtremities(), S_OK);
  ASSERT_NE(fillet.GetStartSide(), nullptr);
  EXPECT_EQ(fillet.GetStartSide()->GetNbEdge(), 3);
  EXPECT_NEAR(fillet.GetStartSide()->GetLength(), overTheBend, 0.01 * overTheBend);
  ASSERT_NE(fillet.GetEndSide(), nullptr);  // the second side, straight along leg 2's two bands
  EXPECT_NEAR(fillet.GetEndSide()->GetLength(), 2.0 * kBand, 1e-6);
  EXPECT_EQ(fillet.GetStartVertex(), nullptr);
  EXPECT_EQ(fillet.GetEndVertex(), nullptr);
}

// A chain of fillets grows across the extremity sides its fillets share. The bend of a sheet cut
// across into three bands is three pieces that meet along arcs; a fillet on each piece from the arc
// on one side to the arc on the other chains with its neighbours, whichever way the pieces are
// entered, and a fourth fillet from the last arc back to the first closes the chain, which then ends
// on the exit side of the fillet it came back to. A side that shares its arc and runs on across a leg
// shares less than 0.8 of its length with the arc: the chain does not go on across it.
TEST(FilletPropagation, AChainGoesOnAcrossSharedExtremitySidesAndStopsWhereItClosesOrSharesTooLittle)
{
  constexpr double kLeg = 20.0;
  constexpr double kRadius = 8.0;
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::BentSheetCutAcross(kLeg, kLeg, 30.0, kRadius, 3), 4.0);
  ASSERT_TRUE(SUCCEEDED(part.built)) << std::hex << part.built;
  // The edges across the sheet at one y, by kind: the arcs over the bend and the cuts across a leg.
  std::vector<std::pair<double, VyrQelTopEdge*>> arcs;
  std::vector<std::pair<double, VyrQelTopEdge*>> cuts;
  for (VyrQelTopEdge* edge = part.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrMathBox box;
    edge->Get3DBoundingBox(box, 0.0);
    double x0, x1, y0, y1, z0, z1;
    box.GetLimits(x0, x1, y0, y1, z0, z1);
    if (y1 - y0 > 1e-6)
      continue;
    if (std::abs(edge->GetLengthOnTess() - 0.5 * kPi * kRadius) < 0.05 * kRadius)
      arcs.emplace_back(y0, edge);
    else if (std::abs(edge->GetLengthOnTess() - kLeg) < 0.01 * kLeg && z1 < 1e-6)
      cuts.emplace_back(y0, edge);
  }
  std::sort(arcs.begin(), arcs.end());
  std::sort(cuts.begin(), cuts.end());
  ASSERT_EQ(arcs.size(), 4u);
  ASSERT_EQ(cuts.size(), 4u);  // the cuts across the first leg, at the same y as the arcs

  std::vector<std::unique_ptr<VyrQelTopWire>> wires;
  const auto wireOf = [&wires](std::vector<VyrQelTopEdge*> edges) {
    auto wire = std::make_unique<VyrQelTopWire>(edges[0], 5, 1);
    for (std::size_t i = 1; i < edges.size(); ++i)
      EXPECT_EQ(wire->AddEdge(edges[i], 0), VyrQelTopWire::Added);
    wires.push_back(std::move(wire));
    return wires.back().get();
  };
  std::vector<std::unique_ptr<VyrQelTopFillet>> fillets;
  const auto filletBetween = [&](VyrQelTopWire* start, VyrQelTopWire* end) {
    fillets.push_back(std::make_unique<VyrQelTopFillet>(part.Algorithms(),
                                                        static_cast<std::uint32_t>(100 + fillets.size())));
    fillets.back()->SetStartSide(start);
    fillets.back()->SetEndSide(end);
    return fillets.back().get();
  };
  VyrQelTopWire* arc[4];
  for (int i = 0; i < 4; ++i)
    arc[i] = wireOf({arcs[static_cast<std::size_t>(i)].second});
  VyrQelTopFillet* a = filletBetween(arc[0], arc[1]);
  VyrQelTopFillet* b = filletBetween(arc[2], arc[1]);  // entered through its end side
  VyrQelTopFillet* c = filletBetween(arc[2], arc[3]);
  VyrQelTopFillet* back = filletBetween(arc[3], arc[0]);
  VyrQelTopFillet* past = filletBetween(wireOf({arcs[1].second, cuts[1].second}), arc[2]);

  // The map of the extremity edges to the fillets on them, in the order the fillets are given.
  const auto chain = [&](std::vector<VyrQelTopFillet*> given, VyrQelTopFillet* first, VyrQelTopWire* exit,
                         std::vector<VyrQelTopFillet*> expected, const VyrQelTopWire* start,
                         const VyrQelTopWire* end) {
    VyrQelMapPtrToPtr map(152, 100);
    std::vector<std::unique_ptr<VyrQelArrayOfPtr>> held;
    for (VyrQelTopFillet* fillet : given)
    {
      VyrQelListOfTopologicalObject edges(1);
      fillet->GetStartSide()->GetCurrentEdges(
          VyrQelTopFilletPropagation::ActiveBit | VyrQelTopFilletPropagation::ExternalBit, &edges);
      fillet->GetEndSide()->GetCurrentEdges(
          VyrQelTopFilletPropagation::ActiveBit | VyrQelTopFilletPropagation::ExternalBit, &edges);
      for (VyrQelTopologicalObject* edge : edges)
      {
        void* entry = nullptr;
        if (map.Lookup(edge, entry) < 0)
        {
          held.push_back(std::make_unique<VyrQelArrayOfPtr>(0, 1));
          entry = held.back().get();
          map.Add(edge, entry);
        }
        static_cast<VyrQelArrayOfPtr*>(entry)->Append(fillet);
      }
    }
    VyrQelTopFilletPropagation propagation(nullptr, nullptr, 1);
    ASSERT_EQ(propagation.Build(first, exit, map), S_OK);
    ASSERT_EQ(propagation.GetNumberOfFillets(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
      VyrQelTopFillet* at = nullptr;
      propagation.GetFilletAt(static_cast<int>(i), at);
      EXPECT_EQ(at, expected[i]) << "fillet " << i;
    }
    EXPECT_EQ(propagation.GetStartSide(), start);
    EXPECT_EQ(propagation.GetEndSide(), end);
  };
  {
    SCOPED_TRACE("three pieces");
    chain({a, b, c}, a, a->GetEndSide(), {a, b, c}, a->GetStartSide(), c->GetEndSide());
  }
  {
    SCOPED_TRACE("leaving the first through its start side");
    chain({a, b, c}, a, a->GetStartSide(), {a}, a->GetEndSide(), a->GetStartSide());
  }
  {
    SCOPED_TRACE("closed");
    chain({a, b, c, back}, a, a->GetEndSide(), {a, b, c, back}, a->GetStartSide(), a->GetEndSide());
  }
  {
    SCOPED_TRACE("sharing too little");
    chain({a, past, c}, a, a->GetEndSide(), {a}, a->GetStartSide(), a->GetEndSide());
  }
}

namespace
{
// A sheet whose bend of radius 8 is cut across into three bands 20 wide: the bend's three pieces, a
// shape each cut at its four corners, and the four arcs across the bend, each as a wire, by their y.
struct BendInThreePieces
{
  static constexpr double kRadius = 8.0;

  void Make()
  {
    ASSERT_TRUE(SUCCEEDED(part.built)) << std::hex << part.built;
    std::vector<std::pair<double, VyrQelTopFace*>> pieces;
    for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face; face = face->GetNext())
      if (!IsPlanar(face))
      {
        VyrMathBox box;
        face->Get3DBoundingBox(box, 0.0);
        double x0, x1, y0, y1, z0, z1;
        box.GetLimits(x0, x1, y0, y1, z0, z1);
        pieces.emplace_back(y0, face);
      }
    std::vector<std::pair<double, VyrQelTopEdge*>> arcEdges;
    for (VyrQelTopEdge* edge = part.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    {
      VyrMathBox box;
      edge->Get3DBoundingBox(box, 0.0);
      double x0, x1, y0, y1, z0, z1;
      box.GetLimits(x0, x1, y0, y1, z0, z1);
      if (y1 - y0 < 1e-6 && std::abs(edge->GetLengthOnTess() - 0.5 * kPi * kRadius) < 0.05 * kRadius)
        arcEdges.emplace_back(y0, edge);
    }
    std::sort(pieces.begin(), pieces.end());
    std::sort(arcEdges.begin(), arcEdges.end());
    ASSERT_EQ(pieces.size(), 3u);
    ASSERT_EQ(arcEdges.size(), 4u);
    for (auto& [y, face] : pieces)
    {
      held.push_back(std::make_unique<VyrQelTopShape>(part.Algorithms()));
      ASSERT_EQ(held.back()->Initialize(&face, 1), S_OK);
      double sharp[3] = {0.8 * kPi, 0.0, 0.0};
      ASSERT_EQ(held.back()->Compute(VyrQelTopShape::AngleCriterion, sharp), S_OK);
      ASSERT_EQ(held.back()->GetNbSides(), 4);
      shapes.push_back(held.back().get());
    }
    for (auto& [y, edge] : arcEdges)
      arcs.push_back(std::make_unique<VyrQelTopWire>(edge, 5, 1));
  }

  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::BentSheetCutAcross(20.0, 20.0, 60.0, kRadius, 3), 4.0);
  std::vector<std::unique_ptr<VyrQelTopShape>> held;
  std::vector<VyrQelTopShape*> shapes;
  std::vector<std::unique_ptr<VyrQelTopWire>> arcs;
};

// The flat sheet beside the 50 x 20 rectangle below y = 0, built at size 5.
BuiltPart FlatBesideRectangle(const std::vector<std::array<double, 3>>& flat)
{
  const std::vector<std::array<double, 3>> rectangle = {
      {0.0, 0.0, 0.0}, {0.0, -20.0, 0.0}, {50.0, -20.0, 0.0}, {50.0, 0.0, 0.0}};
  return BuiltPart::FromBody(VyrBodyBuilder::PolygonSheets({flat, rectangle}), 5.0);
}

// The part's faces, the flat one (reaching above y = 0.5) first.
std::vector<VyrQelTopFace*> FlatFaceFirst(BuiltPart& part)
{
  std::vector<VyrQelTopFace*> faces;
  for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face; face = face->GetNext())
  {
    VyrMathBox box;
    face->Get3DBoundingBox(box, 0.0);
    double x0, x1, y0, y1, z0, z1;
    box.GetLimits(x0, x1, y0, y1, z0, z1);
    faces.insert(y1 > 0.5 ? faces.begin() : faces.end(), face);
  }
  return faces;
}
}  // namespace

// Two fillets over the pieces of the bend join across the arc they share, whichever of them turns
// round: the join runs through the three shapes in their order with the two inner arcs between
// them, and ends on the two outer arcs.
TEST(FilletRecognition, TwoPiecesOfABendJoinAcrossTheArcTheyShare)
{
  constexpr double kRadius = BendInThreePieces::kRadius;
  BendInThreePieces bend;
  ASSERT_NO_FATAL_FAILURE(bend.Make());
  BuiltPart& part = bend.part;
  const std::vector<VyrQelTopShape*>& s = bend.shapes;
  const std::vector<std::unique_ptr<VyrQelTopWire>>& arcWires = bend.arcs;
  VyrQelTopWire* arcs[2] = {arcWires[1].get(), arcWires[2].get()};

  // A fillet of the shapes in the order given, with the internal sides given between them.
  const auto make = [&](std::vector<VyrQelTopShape*> shapes, std::vector<VyrQelTopWire*> sides, bool ends) {
    auto fillet = std::make_unique<VyrQelTopFillet>(part.Algorithms(), 1000);
    EXPECT_EQ(fillet->Initialize(), S_OK);
    for (VyrQelTopShape* shape : shapes)
      fillet->AddShape(shape, 0);
    for (VyrQelTopWire* side : sides)
      fillet->AddInternalSide(side, 0);
    if (ends)
    {
      EXPECT_EQ(fillet->ComputeExtremities(), S_OK);
    }
    return fillet;
  };
  struct Case
  {
    const char* name;
    std::unique_ptr<VyrQelTopFillet> first, second;
  } cases[] = {
      // The second arc is the start side of the pair (shape 1, shape 0), which turns round.
      {"at the first one's start", make({s[1], s[0]}, {arcs[0]}, true), make({s[2]}, {}, false)},
      // The first arc is the end side of the pair (shape 2, shape 1), which turns round.
      {"at the second one's end", make({s[0]}, {}, false), make({s[2], s[1]}, {arcs[1]}, true)},
  };
  for (Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelTopFillet joined(part.Algorithms(), 1001);
    ASSERT_EQ(joined.BlendFillets(c.first.get(), c.second.get()), S_OK);
    VyrQelTopShape** chain = nullptr;
    int count = 0;
    joined.GetShapes(chain, count);
    ASSERT_EQ(count, 3);
    for (int k = 0; k < count; ++k)
      EXPECT_EQ(chain[k], s[static_cast<std::size_t>(k)]) << "shape " << k;
    std::free(chain);
    VyrQelArrayOfPtr sides;
    joined.GetInternalSides(sides);
    ASSERT_EQ(sides.Size(), 2);
    for (int k = 0; k < 2; ++k)
      EXPECT_TRUE(static_cast<VyrQelTopWire*>(sides[k + 1])->IsEqual(arcs[k], 0)) << "inner arc " << k;
    EXPECT_EQ(joined.GetNbFaces(), 3);
    ASSERT_EQ(joined.ComputeExtremities(), S_OK);
    ASSERT_TRUE(joined.GetStartSide() && joined.GetEndSide());
    EXPECT_TRUE(joined.GetStartSide()->IsEqual(arcWires[0].get(), 0));
    EXPECT_TRUE(joined.GetEndSide()->IsEqual(arcWires[3].get(), 0));
    // Measured without the manager's radii, from the faces themselves: a quarter turn of radius 8
    // (across each piece, between its two long sides), its widths those of the inner arcs.
    VyrQelMapPtrToDouble noRadii;
    VyrQelMapPtrToDouble noLargeRadii;
    noRadii.Initialize(0, 0);
    noLargeRadii.Initialize(0, 0);
    ASSERT_EQ(joined.ComputeGeometricalData(noRadii, noLargeRadii), S_OK);
    const Measures m = MeasuresOf(joined);
    const double arc = 0.5 * kPi * kRadius;
    const double chord = std::sqrt(2.0) * kRadius;
    EXPECT_NEAR(m.radius[0], kRadius, 0.01 * kRadius);
    EXPECT_NEAR(Degrees(m.angle[1]), 90.0, 0.9);
    EXPECT_NEAR(m.surfacic[0], arc, 0.01 * arc);
    EXPECT_NEAR(m.surfacic[1], arc, 0.01 * arc);
    EXPECT_NEAR(m.width[0], chord, 0.01 * chord);
    EXPECT_NEAR(m.width[1], chord, 0.01 * chord);
  }
}

// Where a fillet ends on a vertex, it closes when its other end is that vertex or a side through it;
// an end on a vertex facing nothing at the other end is no fillet.
TEST(FilletRecognition, AFilletEndingOnAVertexClosesWhereItsOtherEndHoldsIt)
{
  BuiltPart part("l-bracket.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built)) << std::hex << part.built;
  const std::vector<VyrQelTopFillet*> fillets = part.AllFillets();
  ASSERT_EQ(fillets.size(), 1u);
  VyrQelTopWire* arc = fillets.front()->GetStartSide();
  VyrQelTopWire* otherArc = fillets.front()->GetEndSide();
  ASSERT_TRUE(arc && otherArc);
  VyrQelTopVertex* on = nullptr;
  VyrQelTopVertex* alsoOn = nullptr;
  arc->GetCurrentVertices(on, alsoOn);
  VyrQelTopVertex* off = nullptr;
  VyrQelTopVertex* alsoOff = nullptr;
  otherArc->GetCurrentVertices(off, alsoOff);
  ASSERT_TRUE(on && alsoOn && off && on != off && alsoOn != off);
  const struct
  {
    VyrQelTopVertex *startVertex, *endVertex;
    VyrQelTopWire *startSide, *endSide;
    unsigned char withVertices;
    int loop;
    const char* printed;
  } cases[] = {
      {on, on, nullptr, nullptr, 1, 2, ""},
      {on, on, nullptr, nullptr, 0, 0, ""},
      {on, off, nullptr, nullptr, 1, 0, ""},
      {alsoOn, nullptr, nullptr, arc, 1, 3, ""},
      {off, nullptr, nullptr, arc, 1, 0, ""},
      {nullptr, on, arc, nullptr, 1, 4, ""},
      {nullptr, off, arc, nullptr, 1, 0, ""},
      {on, nullptr, nullptr, nullptr, 1, -1, "Invalid fillet topology\n"},
      {nullptr, on, nullptr, nullptr, 1, -1, "Invalid fillet topology\n"},
      {nullptr, nullptr, nullptr, nullptr, 1, 0, ""},
  };
  for (const auto& c : cases)
  {
    VyrQelTopFillet fillet(part.Algorithms(), 1000);
    fillet.SetStartVertex(c.startVertex);
    fillet.SetEndVertex(c.endVertex);
    fillet.SetStartSide(c.startSide);
    fillet.SetEndSide(c.endSide);
    int loop = 9;
    EXPECT_EQ(VyrTestPrinted([&] { loop = fillet.IsLoop(c.withVertices); }), c.printed);
    EXPECT_EQ(loop, c.loop) << "case " << (&c - cases);
  }
}

namespace
{
// The edge the flat piece and the rectangle share, along the x axis from the origin to 50.
VyrQelTopEdge* EdgeAlongTheXAxis(BuiltPart& part)
{
  VyrQelTopEdge* across = nullptr;
  for (VyrQelTopEdge* edge = part.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrMathBox box;
    edge->Get3DBoundingBox(box, 0.0);
    double x0, x1, y0, y1, z0, z1;
    box.GetLimits(x0, x1, y0, y1, z0, z1);
    if (std::abs(y0) < 1e-6 && std::abs(y1) < 1e-6 && x1 - x0 > 49.0)
      across = edge;
  }
  return across;
}
}  // namespace

// A chain of a flat three-sided shape, whose long side runs almost straight (at 172.9 degrees) into
// its short side, and a rectangle across its third side. The start side, the long side, goes on along
// the boundary over the short side's edges to the rectangle's corner (90 + 5.7 degrees), when at most
// two edges reach it; further, it stays as it was.
TEST(FilletRecognition, AStartSideThatRunsOnStraightIsLengthenedToTheNextCorner)
{
  const struct
  {
    int shortEdges;  // the short side cut into this many equal edges
    int startEdges;  // the edges of the start side found
    double startLength;
  } cases[] = {
      {1, 2, std::hypot(40.0, 1.0) + std::hypot(10.0, 1.0)},
      {2, 3, std::hypot(40.0, 1.0) + std::hypot(10.0, 1.0)},
      {3, 1, std::hypot(40.0, 1.0)},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.shortEdges);
    std::vector<std::array<double, 3>> flat = {{0.0, 0.0, 0.0}, {50.0, 0.0, 0.0}};
    for (int k = c.shortEdges - 1; k > 0; --k)  // from the corner (50, 0) back towards (40, 1)
      flat.push_back({40.0 + 10.0 * k / c.shortEdges, 1.0 - 1.0 * k / c.shortEdges, 0.0});
    flat.push_back({40.0, 1.0, 0.0});
    BuiltPart part = FlatBesideRectangle(flat);
    ASSERT_TRUE(SUCCEEDED(part.built)) << std::hex << part.built;
    std::vector<VyrQelTopFace*> faces = FlatFaceFirst(part);
    ASSERT_EQ(faces.size(), 2u);
    VyrQelTopEdge* across = EdgeAlongTheXAxis(part);
    ASSERT_NE(across, nullptr);
    VyrQelTopShape flatShape(part.Algorithms());
    VyrQelTopShape rectangleShape(part.Algorithms());
    double cornerBelow[3] = {0.99 * kPi, 0.0, 0.0};  // 172.9 degrees makes a corner
    ASSERT_EQ(flatShape.Initialize(&faces[0], 1), S_OK);
    ASSERT_EQ(flatShape.Compute(VyrQelTopShape::AngleCriterion, cornerBelow), S_OK);
    ASSERT_EQ(flatShape.GetNbSides(), 3);
    ASSERT_EQ(rectangleShape.Initialize(&faces[1], 1), S_OK);
    ASSERT_EQ(rectangleShape.Compute(VyrQelTopShape::AngleCriterion, cornerBelow), S_OK);
    ASSERT_EQ(rectangleShape.GetNbSides(), 4);

    VyrQelTopFillet fillet(part.Algorithms(), 1000);
    ASSERT_EQ(fillet.Initialize(), S_OK);
    fillet.AddShape(&flatShape, 0);
    fillet.AddShape(&rectangleShape, 0);
    VyrQelTopWire inner(across, 5, 1);
    fillet.AddInternalSide(&inner, 0);
    HRESULT computed = E_FAIL;
    const std::string printed = VyrTestPrinted([&] { computed = fillet.ComputeExtremities(); });
    ASSERT_EQ(computed, S_OK);
    ASSERT_NE(fillet.GetStartSide(), nullptr);
    EXPECT_EQ(fillet.GetStartSide()->GetNbEdge(), c.startEdges);
    EXPECT_NEAR(fillet.GetStartSide()->GetLength(), c.startLength, 1e-4);
    ASSERT_NE(fillet.GetEndSide(), nullptr);  // the rectangle's far side, not lengthened
    EXPECT_NEAR(fillet.GetEndSide()->GetLength(), 50.0, 1e-6);
    const std::string head =
        "VyrQelTopFillet::ComputeExtremities: Modification start side du fillet = 1000, angle = ";
    const std::size_t at = printed.find(head);
    if (c.startEdges == 1)
    {
      EXPECT_EQ(printed, "");
      continue;
    }
    ASSERT_NE(at, std::string::npos) << printed;
    EXPECT_NEAR(std::atof(printed.c_str() + at + head.size()), 90.0 + Degrees(std::atan(0.1)), 0.01);
    EXPECT_EQ(printed.find("Modification end side"), std::string::npos);
    std::size_t dumps = 0;
    for (std::size_t from = printed.find("Begin Dump Fillet"); from != std::string::npos;
         from = printed.find("Begin Dump Fillet", from + 1))
      ++dumps;
    EXPECT_EQ(dumps, 1u);
  }
}

// The same chain mirrored, its short side now by the origin, and taken from the rectangle to the
// three-sided shape: the end side, the long side, goes on past its second end over the short side to
// the rectangle's corner, its edges followed by the short side's; the start side stays.
TEST(FilletRecognition, AnEndSideThatRunsOnStraightIsLengthenedToTheNextCorner)
{
  BuiltPart part = FlatBesideRectangle({{0.0, 0.0, 0.0}, {50.0, 0.0, 0.0}, {10.0, 1.0, 0.0}});
  ASSERT_TRUE(SUCCEEDED(part.built)) << std::hex << part.built;
  std::vector<VyrQelTopFace*> faces = FlatFaceFirst(part);
  ASSERT_EQ(faces.size(), 2u);
  VyrQelTopEdge* across = EdgeAlongTheXAxis(part);
  ASSERT_NE(across, nullptr);
  VyrQelTopShape flatShape(part.Algorithms());
  VyrQelTopShape rectangleShape(part.Algorithms());
  double cornerBelow[3] = {0.99 * kPi, 0.0, 0.0};
  ASSERT_EQ(flatShape.Initialize(&faces[0], 1), S_OK);
  ASSERT_EQ(flatShape.Compute(VyrQelTopShape::AngleCriterion, cornerBelow), S_OK);
  ASSERT_EQ(flatShape.GetNbSides(), 3);
  ASSERT_EQ(rectangleShape.Initialize(&faces[1], 1), S_OK);
  ASSERT_EQ(rectangleShape.Compute(VyrQelTopShape::AngleCriterion, cornerBelow), S_OK);
  ASSERT_EQ(rectangleShape.GetNbSides(), 4);

  VyrQelTopFillet fillet(part.Algorithms(), 1000);
  ASSERT_EQ(fillet.Initialize(), S_OK);
  fillet.AddShape(&rectangleShape, 0);
  fillet.AddShape(&flatShape, 0);
  VyrQelTopWire inner(across, 5, 1);
  fillet.AddInternalSide(&inner, 0);
  HRESULT computed = E_FAIL;
  const std::string printed = VyrTestPrinted([&] { computed = fillet.ComputeExtremities(); });
  ASSERT_EQ(computed, S_OK);
  ASSERT_NE(fillet.GetEndSide(), nullptr);
  EXPECT_EQ(fillet.GetEndSide()->GetNbEdge(), 2);
  EXPECT_NEAR(fillet.GetEndSide()->GetLength(), std::hypot(40.0, 1.0) + std::hypot(10.0, 1.0), 1e-4);
  if (VyrQelTopEdge* last = fillet.GetEndSide()->GetEdge(1, nullptr))
  {
    VyrMathBox box;
    last->Get3DBoundingBox(box, 0.0);
    double x0, x1, y0, y1, z0, z1;
    box.GetLimits(x0, x1, y0, y1, z0, z1);
    EXPECT_LT(x1, 10.5);  // the short side's edge comes last
  }
  ASSERT_NE(fillet.GetStartSide(), nullptr);
  EXPECT_NEAR(fillet.GetStartSide()->GetLength(), 50.0, 1e-6);
  const std::string head = "VyrQelTopFillet::ComputeExtremities: Modification end side du fillet = 1000, angle = ";
  const std::size_t at = printed.find(head);
  ASSERT_NE(at, std::string::npos) << printed;
  EXPECT_NEAR(std::atof(printed.c_str() + at + head.size()), 90.0 + Degrees(std::atan(0.1)), 0.01);
  EXPECT_EQ(printed.find("Modification start side"), std::string::npos);
}

// The recognition counts its fillets in the statistics: all of them, those that do not close on
// themselves, and among these the ones that end on the free border of the sheet. The l-bracket's
// bend runs from border to border; the pressed panel's collar bend and bead foot close, and its bead
// crown ends inside the sheet.
TEST(FilletRecognition, TheStatisticsCountTheFilletsTheOpenOnesAndThoseEndingOnTheBorder)
{
  const struct
  {
    const char* name;
    double size;
    double counts[3];  // NbFillets, NbFilletsNotLoop, NbFreeFillets
  } cases[] = {{"l-bracket.step", 2.0, {1, 1, 1}}, {"pressed-panel.step", 2.5, {3, 1, 0}}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelTraceServices::SetStatisticsActive(true);
    VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
    ASSERT_TRUE(stats);
    stats->Reset();
    {
      BuiltPart part(c.name, c.size);
      ASSERT_TRUE(SUCCEEDED(part.built));
      const char* names[] = {"NbFillets", "NbFilletsNotLoop", "NbFreeFillets"};
      for (int column = 1; column <= 3; ++column)
      {
        double value = -1.0;
        EXPECT_EQ(stats->GetColumnValue("FILLET", column, value), S_OK);
        EXPECT_EQ(value, c.counts[column - 1]) << names[column - 1];
        EXPECT_EQ(stats->GetColumnValue("FILLET", names[column - 1], value), S_OK);
        EXPECT_EQ(value, c.counts[column - 1]) << names[column - 1];
      }
    }
    stats->Reset();
    VyrQelTraceServices::SetStatisticsActive(false);
  }
}

// A pass key is reserved once: a second reservation, or a release of a key not reserved, is logged
// and changes nothing.
TEST(FilletQueries, APassKeyIsReservedAndReleasedOnlyOnce)
{
  BuiltPart part("l-bracket.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopFilletManager& manager = *part.Fillets();
  const VyrTestDevLogCapture log;
  manager.SetKeyReserved();
  const std::uint32_t key = manager.GetCurrentKey();
  manager.SetKeyReserved();
  EXPECT_EQ(manager.GetCurrentKey(), key);
  EXPECT_EQ(log.Count("Key already reserved"), 1);
  manager.SetKeyReleased();
  EXPECT_EQ(manager.GetCurrentKey(), key);
  manager.SetKeyReleased();
  EXPECT_EQ(log.Count("Freeing not reserved key"), 1);
  manager.SetKeyReserved();  // the next key, which no fillet carries yet
  EXPECT_EQ(manager.GetCurrentKey(), key + 1);
  manager.SetKeyReleased();
  EXPECT_EQ(log.Count("Key already reserved") + log.Count("Freeing not reserved key"), 2);
}

// A lone three-sided fillet with no fillet across its sides may be deleted when the deletion size
// exceeds its longest chord, 50 between the ends of its long side; a chain of two shapes is no lone
// triangle.
TEST(FilletRecognition, ALoneTriangleGoesOnlyWhenTheSizeExceedsItsLongestChord)
{
  const std::vector<std::array<double, 3>> flat = {{0.0, 0.0, 0.0}, {50.0, 0.0, 0.0}, {40.0, 1.0, 0.0}};
  BuiltPart part = FlatBesideRectangle(flat);
  ASSERT_TRUE(SUCCEEDED(part.built)) << std::hex << part.built;
  std::vector<VyrQelTopFace*> faces = FlatFaceFirst(part);
  ASSERT_EQ(faces.size(), 2u);
  VyrQelTopShape triangle(part.Algorithms());
  VyrQelTopShape square(part.Algorithms());
  double corners[3] = {0.99 * kPi, 0.0, 0.0};
  ASSERT_EQ(triangle.Initialize(&faces[0], 1), S_OK);
  ASSERT_EQ(triangle.Compute(VyrQelTopShape::AngleCriterion, corners), S_OK);
  ASSERT_EQ(triangle.GetNbSides(), 3);
  ASSERT_EQ(square.Initialize(&faces[1], 1), S_OK);
  ASSERT_EQ(square.Compute(VyrQelTopShape::AngleCriterion, corners), S_OK);

  VyrQelTopFilletManager& manager = *part.Fillets();
  VyrQelTopFillet lone(part.Algorithms(), 1000);
  ASSERT_EQ(lone.Initialize(), S_OK);
  lone.AddShape(&triangle, 0);
  for (const auto& [size, deleted] : {std::pair{50.5, 1}, std::pair{49.5, 0}})
  {
    unsigned char can = 9;
    EXPECT_EQ(VyrTestFilletManagerAccess::CanBeDeleted(manager, &lone, size, can), S_OK);
    EXPECT_EQ(can, deleted) << size;
  }
  VyrQelTopFillet chain(part.Algorithms(), 1001);
  ASSERT_EQ(chain.Initialize(), S_OK);
  chain.AddShape(&triangle, 0);
  chain.AddShape(&square, 0);
  unsigned char can = 9;
  EXPECT_EQ(VyrTestFilletManagerAccess::CanBeDeleted(manager, &chain, 100.0, can), E_FAIL);
  EXPECT_EQ(can, 0);
  EXPECT_EQ(VyrTestFilletManagerAccess::CanBeDeleted(manager, nullptr, 100.0, can), E_INVALIDARG);
}

// Three fillets over the pieces of the bend, from arc to arc, make one chain; built from each end, it
// stands twice, and a lone fillet over the middle piece, whose main sides are 20 long, stands apart.
// The conflicts leave one of the two chains, under its own tag, since the second holds the fillets
// of the first; the lone fillet goes once the minimum size, 30, exceeds its sides.
TEST(FilletPropagation, OfTwoChainsOfTheSameFilletsOneStaysAndAChainShorterThanTheMinimumSizeGoes)
{
  BendInThreePieces bend;
  ASSERT_NO_FATAL_FAILURE(bend.Make());
  BuiltPart& part = bend.part;
  std::vector<std::unique_ptr<VyrQelTopFillet>> fillets;
  const auto filletOver = [&](VyrQelTopShape* shape, VyrQelTopWire* start, VyrQelTopWire* end) {
    fillets.push_back(std::make_unique<VyrQelTopFillet>(part.Algorithms(), 100u + fillets.size()));
    EXPECT_EQ(fillets.back()->Initialize(), S_OK);
    fillets.back()->AddShape(shape, 0);
    fillets.back()->SetStartSide(start);
    fillets.back()->SetEndSide(end);
    return fillets.back().get();
  };
  VyrQelTopFillet* a = filletOver(bend.shapes[0], bend.arcs[0].get(), bend.arcs[1].get());
  VyrQelTopFillet* b = filletOver(bend.shapes[1], bend.arcs[1].get(), bend.arcs[2].get());
  VyrQelTopFillet* c = filletOver(bend.shapes[2], bend.arcs[2].get(), bend.arcs[3].get());
  VyrQelTopFillet* alone = filletOver(bend.shapes[1], bend.arcs[1].get(), bend.arcs[2].get());

  // The extremity edges of the fillets, each with the fillets on it.
  std::vector<std::unique_ptr<VyrQelArrayOfPtr>> held;
  const auto mapOf = [&held](std::vector<VyrQelTopFillet*> given, VyrQelMapPtrToPtr& map) {
    for (VyrQelTopFillet* fillet : given)
    {
      VyrQelListOfTopologicalObject edges(1);
      for (VyrQelTopWire* side : {fillet->GetStartSide(), fillet->GetEndSide()})
        side->GetCurrentEdges(VyrQelTopFilletPropagation::ActiveBit | VyrQelTopFilletPropagation::ExternalBit,
                              &edges);
      for (VyrQelTopologicalObject* edge : edges)
      {
        void* entry = nullptr;
        if (map.Lookup(edge, entry) < 0)
        {
          held.push_back(std::make_unique<VyrQelArrayOfPtr>(0, 1));
          entry = held.back().get();
          map.Add(edge, entry);
        }
        static_cast<VyrQelArrayOfPtr*>(entry)->Append(fillet);
      }
    }
  };
  VyrQelMapPtrToPtr chained(152, 100);
  mapOf({a, b, c}, chained);
  VyrQelMapPtrToPtr apart(152, 100);
  mapOf({alone}, apart);

  VyrQelTopFilletPropagationManager& propagations = *part.Algorithms()->GetFilletPropagationManager();
  const int before = propagations.GetNumberOfFilletPropagation();
  VyrQelTopFilletPropagation* forwards = propagations.CreateFilletPropagation();
  ASSERT_EQ(forwards->Build(a, a->GetEndSide(), chained), S_OK);
  VyrQelTopFilletPropagation* backwards = propagations.CreateFilletPropagation();
  ASSERT_EQ(backwards->Build(c, c->GetStartSide(), chained), S_OK);
  VyrQelTopFilletPropagation* lone = propagations.CreateFilletPropagation();
  ASSERT_EQ(lone->Build(alone, alone->GetEndSide(), apart), S_OK);
  ASSERT_EQ(forwards->GetNumberOfFillets(), 3);
  ASSERT_EQ(backwards->GetNumberOfFillets(), 3);
  ASSERT_EQ(lone->GetNumberOfFillets(), 1);
  const std::uint32_t tags[2] = {forwards->GetTag(), backwards->GetTag()};
  ASSERT_EQ(propagations.GetNumberOfFilletPropagation(), before + 3);
  EXPECT_EQ(propagations.SolveConflicts(), S_OK);
  EXPECT_EQ(propagations.GetNumberOfFilletPropagation(), before + 2);
  EXPECT_EQ(propagations.GetFirstFilletPropagation(), lone);

  VyrQelTopGlobalSpecifications* specifications = part.Manager()->GetMeshSpecs();
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  specifications->GetMeshSizes(meshSize, minSize, maxSize);
  specifications->SetMeshSizes(meshSize, 30.0, std::max(maxSize, 30.0));
  EXPECT_EQ(propagations.SolveConflicts(), S_OK);
  EXPECT_EQ(propagations.GetNumberOfFilletPropagation(), before + 1);
  std::vector<VyrQelTopFilletPropagation*> left;
  for (VyrQelTopFilletPropagation* p = propagations.GetFirstFilletPropagation(); p; p = p->GetNext())
    left.push_back(p);
  ASSERT_EQ(left.size(), static_cast<std::size_t>(before + 1));
  VyrQelTopFilletPropagation* kept = left.front();
  EXPECT_TRUE(kept->GetTag() == tags[0] || kept->GetTag() == tags[1]) << kept->GetTag();
  EXPECT_EQ(kept->GetNumberOfFillets(), 3);
  EXPECT_EQ(kept->IsIn(alone), -1);
  // The fillets go before the manager: no propagation may outlive them.
  while (VyrQelTopFilletPropagation* p = propagations.GetFirstFilletPropagation())
    propagations.DeleteFilletPropagation(p);
}

// Two bends of the hat rail share no side: the manager's join of them fails and leaves both as they
// were, each in the table and on its faces.
TEST(FilletRecognition, AJoinOfFilletsThatShareNoSideLeavesThemAsTheyWere)
{
  BuiltPart part("hat-rail.step", 4.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopFilletManager& manager = *part.Fillets();
  const std::vector<VyrQelTopFillet*> fillets = part.AllFillets();
  ASSERT_EQ(fillets.size(), 4u);
  const int present = manager.GetNumberOfFillets();
  VyrQelTopFillet* first = fillets[0];
  VyrQelTopFillet* second = fillets[1];
  VyrQelTopFillet* joined = fillets[2];  // cleared by the call
  EXPECT_EQ(VyrTestFilletManagerAccess::Blend(manager, joined, first, second), E_FAIL);
  EXPECT_EQ(joined, nullptr);
  EXPECT_EQ(first, fillets[0]);
  EXPECT_EQ(second, fillets[1]);
  EXPECT_EQ(manager.GetNumberOfFillets(), present);
  for (VyrQelTopFillet* fillet : {fillets[0], fillets[1]})
  {
    ASSERT_GT(fillet->GetNbFaces(), 0);
    EXPECT_EQ(manager.GetFilletFromFace(fillet->GetFace(0)), fillet);
  }
  VyrQelTopFillet* missing = nullptr;
  EXPECT_EQ(VyrTestFilletManagerAccess::Blend(manager, joined, first, missing), E_FAIL);
  EXPECT_EQ(manager.GetNumberOfFillets(), present);
}
// On a sheet, a triangle beside the 50 x 20 rectangle: its side along the rectangle has no finite
// radius and is no candidate, its two free sides are. Three sides of about equal length leave it
// isolated, without propagation side. Two equal sides beside the longest, which is no free edge, and
// radii that differ take the two sides of closest radius, the free ones; sides of unlike lengths take
// the side left out of the pair of most similar lengths, whose longer side is no candidate.
TEST(FilletRecognition, ALoneTriangleOnASheetIsIsolatedOrCrossedByItsRadiiOrItsLengths)
{
  struct Case
  {
    const char* name;
    std::array<double, 3> apex;
    bool isolated;
    std::vector<double> chosen;  // the lengths of the propagation sides
  };
  const Case cases[] = {
      {"equilateral", {25.0, 43.3, 0.0}, true, {}},
      {"isosceles", {25.0, 20.0, 0.0}, false, {std::hypot(25.0, 20.0), std::hypot(25.0, 20.0)}},
      {"scalene", {40.0, 1.0, 0.0}, false, {std::hypot(10.0, 1.0)}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    BuiltPart part = FlatBesideRectangle({{0.0, 0.0, 0.0}, {50.0, 0.0, 0.0}, c.apex});
    ASSERT_TRUE(SUCCEEDED(part.built)) << std::hex << part.built;
    std::vector<VyrQelTopFace*> faces = FlatFaceFirst(part);
    VyrQelTopShape triangle(part.Algorithms());
    double corners[3] = {0.99 * kPi, 0.0, 0.0};
    ASSERT_EQ(triangle.Initialize(&faces[0], 1), S_OK);
    ASSERT_EQ(triangle.Compute(VyrQelTopShape::AngleCriterion, corners), S_OK);
    ASSERT_EQ(triangle.GetNbSides(), 3);
    EXPECT_EQ(part.Fillets()->ComputePropagationSides(&triangle), S_OK);
    EXPECT_EQ(triangle.IsFlagged(VyrQelTopFilletManager::IsolatedShape) != 0, c.isolated);
    VyrQelTopWire** sides = nullptr;
    int count = 0;
    triangle.GetSpecialSides(sides, count);
    std::vector<double> lengths;
    for (int i = 0; i < count; ++i)
      lengths.push_back(sides[i]->GetLength());
    delete[] sides;
    ASSERT_EQ(lengths.size(), c.chosen.size());
    for (std::size_t i = 0; i < lengths.size(); ++i)
      EXPECT_NEAR(lengths[i], c.chosen[i], 0.01) << "side " << i;
  }
}
