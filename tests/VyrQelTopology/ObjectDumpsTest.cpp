// Every object of an edited topology dumps itself on the trace channel, whatever its kind: the cut,
// merged and wire edges and vertices of a plate after a merge, with a vertex made on its face, and the
// volume of a box with its face uses. Each dump names the object by its number.
#include "BuiltTopology.h"
#include "SolidTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrTestPrinted.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
void ExpectEveryObjectDumped(VyrQelTopManager& manager)
{
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    const std::string text = VyrTestPrinted([&] {
      vertex->Dump();
      vertex->DumpStatus();
    });
    EXPECT_NE(text.find(std::to_string(vertex->GetTag())), std::string::npos) << text;
  }
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    const std::string text = VyrTestPrinted([&] {
      edge->Dump();
      edge->DumpStatus();
    });
    EXPECT_NE(text.find(std::to_string(edge->GetTag())), std::string::npos) << text;
  }
}
}  // namespace

TEST(ObjectDumps, EveryKindOfEdgeAndVertexOfAnEditedPlateDumpsItself)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  // The left square's corners go, and the wire along its three sides merges with the shared side.
  for (const double y : {0.0, 30.0})
  {
    VyrQelTopEdgeWire* wire = nullptr;
    ASSERT_EQ(plate.modifier->InactivateVertex(VertexAt(manager, 0.0, y), wire, 1, nullptr), S_OK);
  }
  VyrQelTopEdge* wire = nullptr;
  VyrQelTopEdge* shared = nullptr;
  WireAndSharedSide(manager, wire, shared);
  ASSERT_TRUE(wire && shared);
  std::int16_t status = 0;
  VyrQelTopEdge* merged = nullptr;
  ASSERT_EQ(plate.modifier->MergeEdgeOrBetter(wire, shared, 0, nullptr, status, merged), S_OK);
  // A vertex made inside the remaining square.
  const double inside[3] = {45.0, 15.0, 0.0};
  VyrQelTopVertex* inner = nullptr;
  VyrQelTopDomain* domain = nullptr;
  ASSERT_EQ(plate.modifier->CreateVertexOnFace(manager.GetFirstDomain(), inside, inner, domain), S_OK);
  ExpectEveryObjectDumped(manager);
}

TEST(ObjectDumps, TheVolumeOfABoxDumpsItselfAndItsFaceUses)
{
  VyrTestSolidTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.loaded, S_OK);
  VyrQelTopVolume* volume = box.Volume();
  ASSERT_NE(volume, nullptr);
  const std::string text = VyrTestPrinted([&] {
    volume->Dump();
    volume->DumpStatus();
  });
  EXPECT_NE(text.find(std::to_string(volume->GetTag())), std::string::npos) << text;
  ExpectEveryObjectDumped(box.Manager());
}

TEST(ObjectDumps, ADomainContourDumpsTheDiameterItHoldsWithoutComputingIt)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopDomain* domain = plate.Manager().GetFirstDomain();
  ASSERT_NE(domain, nullptr);
  VyrQelTopDomainContour* contour = domain->GetDomainContour(0);
  ASSERT_NE(contour, nullptr);
  contour->InvalidateComputedData();
  const std::string before = VyrTestPrinted([&] { contour->Dump(); });
  EXPECT_NE(before.find("Diameter: -1.000000 \n"), std::string::npos) << before;

  const double diameter = contour->GetDiameterOnTess();
  ASSERT_GT(diameter, 0.0);
  char line[64];
  std::snprintf(line, sizeof line, "Diameter: %f \n", diameter);
  const std::string after = VyrTestPrinted([&] { contour->Dump(); });
  EXPECT_NE(after.find(line), std::string::npos) << after;
}
