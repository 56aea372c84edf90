// What a developer reads of a domain on the face z = 0 of the loaded box, its face and its contour:
// each dump stands between its banners on the trace channel, with the lines that name the objects;
// and the maps and supports those dumps show.
#include "LoadedBox.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeCut.h"
#include "VyrQelTopEdgeOnFace.h"
#include "VyrQelTopEdgeOnTess.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseCut.h"
#include "VyrQelTopEdgeUseOnFace.h"
#include "VyrQelTopEdgeUseOnTess.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceUse.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexCut.h"
#include "VyrQelTopVertexOnTess.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTraceServices.h"
#include "VyrTestPrinted.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace
{
::testing::AssertionResult Holds(const std::string& text, const std::string& line)
{
  if (text.find(line) != std::string::npos)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no \"" << line << "\" in:\n" << text;
}

// The banners come first and last, each once.
::testing::AssertionResult Framed(const std::string& text, const std::string& begin, const std::string& end)
{
  const std::size_t first = text.find(begin);
  const std::size_t last = text.rfind(end);
  if (first == std::string::npos || last == std::string::npos || last < first ||
      text.find(begin, first + 1) != std::string::npos)
    return ::testing::AssertionFailure() << "not between \"" << begin << "\" and \"" << end << "\":\n" << text;
  return ::testing::AssertionSuccess();
}
}  // namespace

TEST(Dumps, ADomainItsFaceAndItsContourAreDumpedBetweenTheirBanners)
{
  LoadedBox box;
  VyrQelTopFace* face = nullptr;
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = nullptr;
  ASSERT_NO_FATAL_FAILURE(DomainOnBottom(box, face, contour, domain));

  const std::string ofDomain = VyrTestPrinted([&] { domain->Dump(); });
  EXPECT_TRUE(Framed(ofDomain, " \n******* Begin Domain dump ***********\n", " ******* End   Domain dump ***********\n"));
  EXPECT_TRUE(Holds(ofDomain, "Number of contours: 1\n"));
  EXPECT_TRUE(Holds(ofDomain, "Number of faces: 1\n"));
  EXPECT_TRUE(Holds(ofDomain, "Domain on plane\n"));
  EXPECT_TRUE(Holds(VyrTestPrinted([&] { domain->DumpStatus(); }), "\nDomain status:\n"));

  const std::string ofFace = VyrTestPrinted([&] { face->Dump(); });
  EXPECT_TRUE(Framed(ofFace, " \n******* Begin TopFace dump ***********\n", "End"));
  EXPECT_TRUE(Holds(ofFace, "\nDomains seen by the face: 1\n"));
  const std::string faceStatus = VyrTestPrinted([&] { face->DumpStatus(); });
  EXPECT_TRUE(Holds(faceStatus, "\nFace status:\n"));
  EXPECT_TRUE(Holds(faceStatus, "With active tessFace\n"));
  EXPECT_TRUE(Holds(faceStatus, "Face on plane tessFace\n"));

  const std::string ofContour = VyrTestPrinted([&] { contour->Dump(); });
  EXPECT_TRUE(Framed(ofContour, " \n******* Begin DomainContour dump ***********\n", "End"));
  EXPECT_TRUE(Holds(ofContour, "Domain father of contour: " + std::to_string(domain->GetTag()) + "\n"));
  EXPECT_TRUE(Holds(ofContour, "EdgeUses of Contour: \n"));
}

// The locks and the domain's visualized bit are named in the status dumps of edges and domains by
// the words the status word gives them.
TEST(Dumps, TheStatusDumpsOfEdgesAndDomainsNameTheLocksAndTheVisualizedBit)
{
  LoadedBox box;
  VyrQelTopFace* face = nullptr;
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = nullptr;
  ASSERT_NO_FATAL_FAILURE(DomainOnBottom(box, face, contour, domain));

  domain->SetFlag(VyrQelTopStatus::PermanentlyLocked);
  domain->SetFlag(VyrQelTopDomainStatus::Visualized);
  const std::string ofDomain = VyrTestPrinted([&] { domain->DumpStatus(); });
  EXPECT_TRUE(Holds(ofDomain, "visualized, "));
  EXPECT_TRUE(Holds(ofDomain, "Permanent Locked, "));

  VyrQelTopEdge* edge = contour->GetEdgeAt(0);
  ASSERT_NE(edge, nullptr);
  edge->SetFlag(VyrQelTopStatus::PermanentlyLocked);
  edge->SetFlag(VyrQelTopStatus::TemporarilyLocked);
  const std::string ofEdge = VyrTestPrinted([&] { edge->DumpStatus(); });
  EXPECT_TRUE(Holds(ofEdge, "Temporay Locked, "));
  EXPECT_TRUE(Holds(ofEdge, "Permanent Locked, "));
}
// A region over the bottom domain and a volume over its face: the region lists its domain with its
// orientation, and the domain and the face each name the use that binds them to the region or the
// volume; the kinds made on the tessellation, and the uses of the cut, on-face and on-tessellation
// edges, stand between banners of their own.
TEST(Dumps, RegionsVolumesAndTheKindsOnTheTessellationNameWhatTheyHold)
{
  LoadedBox box;
  VyrQelTopFace* face = nullptr;
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = nullptr;
  ASSERT_NO_FATAL_FAILURE(DomainOnBottom(box, face, contour, domain));
  VyrQelTopManager& manager = *box.manager;
  VyrQelTopVolume* volume = manager.CreateVolume(nullptr, 1);
  VyrQelTopFaceUse* use = VyrQelTopFaceUse::CreateFaceUse(face, volume, 1);
  ASSERT_NE(use, nullptr);
  ASSERT_EQ(face->AddFaceUse(use), 0);  // the builder hands the face its use
  VyrQelTopRegion* region = manager.CreateRegion(volume, 1);
  ASSERT_EQ(region->AddFather(domain, -1), S_OK);

  const std::string ofRegion = VyrTestPrinted([&] { region->Dump(); });
  EXPECT_TRUE(
      Framed(ofRegion, " \n******* Begin TopRegion dump ***********\n", " ******* End   TopRegion dump ***********\n"));
  EXPECT_TRUE(Holds(ofRegion, "Number of domains: 1\n"));
  EXPECT_TRUE(Holds(ofRegion, " domain = " + std::to_string(domain->GetTag()) + ", orient = -1 \n"));
  EXPECT_TRUE(Holds(VyrTestPrinted([&] { domain->Dump(); }), " DumpFaceUse : region = " +
                                                               std::to_string(region->GetTag()) + ", domain = " +
                                                               std::to_string(domain->GetTag()) + ", orient = -1 \n"));
  EXPECT_TRUE(Holds(VyrTestPrinted([&] { face->Dump(); }), " DumpFaceUse : volume = " +
                                                             std::to_string(volume->GetTag()) + ", face = " +
                                                             std::to_string(face->GetTag()) + ", orient = 1 \n"));

  const double at[3] = {2.0, 3.0, 0.0};
  const double to[3] = {7.0, 12.0, 0.0};
  VyrQel2DPointOnSupport start(box.support.get(), at);
  VyrQel2DPointOnSupport end(box.support.get(), to);
  ASSERT_EQ(start.LocateOnSupport(nullptr, 0), S_OK);
  ASSERT_EQ(end.LocateOnSupport(nullptr, 0), S_OK);
  VyrQelTopVertexOnTess* first = manager.CreateVertexOnTess(&start);
  VyrQelTopVertexOnTess* second = manager.CreateVertexOnTess(&end);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const double points[6] = {at[0], at[1], at[2], to[0], to[1], to[2]};
  VyrQelTopEdgeOnTess* edge = manager.CreateEdgeOnTess(face, 0, first, second, new VyrQelTessCurve(2, points, 1, nullptr));
  ASSERT_NE(edge, nullptr);
  EXPECT_TRUE(Framed(VyrTestPrinted([&] { first->Dump(); }), " \n******* Begin VertexOnTess dump ***********\n",
                     " ******* End   VertexOnTess dump ***********\n"));
  EXPECT_TRUE(Framed(VyrTestPrinted([&] { edge->Dump(); }), " \n******* Begin EdgeOnTess dump ***********\n",
                     " \n******* End   EdgeOnTess dump ***********\n"));

  // The uses of each kind of edge are framed by their kind's name around the use's own lines.
  VyrQelTopEdge* onFace = manager.CreateEdgeOnFace(face, 0, first, second, new VyrQelTessCurve(2, points, 1, nullptr));
  ASSERT_NE(onFace, nullptr);
  VyrQelTopEdgeUse* parent = contour->GetComponentAt(0);
  VyrQelTopVertex* from = nullptr;
  VyrQelTopVertex* towards = nullptr;
  parent->GetEdge()->GetVertices(from, towards);
  VyrQelTopVertex* middle = manager.CreateVertexCut(parent->GetEdge(), 0.5, 0);
  VyrQelTopEdge* piece = manager.CreateEdgeCut(parent->GetEdge(), 0, from, middle);
  ASSERT_NE(piece, nullptr);
  const std::pair<const char*, VyrQelTopEdgeUse*> uses[] = {
      {"EdgeUseOnTess", VyrQelTopEdgeUseOnTess::Create(edge, 1, face)},
      {"EdgeUseOnFace", VyrQelTopEdgeUseOnFace::Create(onFace, 1)},
      {"EdgeUseCut", VyrQelTopEdgeUseCut::Create(nullptr, piece, 1, parent)},
  };
  for (const auto& [kind, use] : uses)
  {
    SCOPED_TRACE(kind);
    ASSERT_NE(use, nullptr);
    const std::string printed = VyrTestPrinted([&] { use->Dump(); });
    EXPECT_TRUE(Framed(printed, std::string(" \n******* Begin ") + kind + " dump ***********\n",
                       std::string(" ******* End   ") + kind + " dump ***********\n"));
    EXPECT_TRUE(Holds(printed, "Edge associe = " + std::to_string(use->GetEdge()->GetTag())));
    // On the geometry the uses drawn on the bottom answer what the tessellation gives: the normal at
    // that fraction of their length, the material direction at the position as given (a cut use's
    // are its parent's, read elsewhere).
    if (use == uses[2].second)
    {
      use->Release();
      continue;
    }
    const double length = use->GetEdge()->GetLength(1);
    double onGeometry[3], onTessellation[3];
    ASSERT_EQ(use->GetNormalOnGeom(0.5, onGeometry, nullptr), S_OK);
    ASSERT_EQ(use->GetNormalOnTess(0.5 * length, onTessellation, nullptr), S_OK);
    EXPECT_NEAR(std::fabs(onGeometry[2]), 1.0, 1e-9);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(onGeometry[k], onTessellation[k], 1e-9);
    ASSERT_EQ(use->GetMatDirOnGeom(0.5, onGeometry, nullptr), S_OK);
    ASSERT_EQ(use->GetMatDirOnTess(0.5, use->GetEdge()->GetLengthOnTess() / 100.0, onTessellation, nullptr), S_OK);
    EXPECT_NEAR(onGeometry[2], 0.0, 1e-9);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(onGeometry[k], onTessellation[k], 1e-9);
    use->Release();
  }
}

// A list and a map of the domain's edges name each edge by its number, with its value in the map.
TEST(Dumps, AListAndAMapOfEdgesNameEachEdge)
{
  LoadedBox box;
  VyrQelTopFace* face = nullptr;
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = nullptr;
  ASSERT_NO_FATAL_FAILURE(DomainOnBottom(box, face, contour, domain));
  VyrQelListOfTopologicalObject edges(1);
  VyrQelMapOfTopologicalObject lengths;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    edges.Append(contour->GetEdgeAt(i));
    lengths.Add(contour->GetEdgeAt(i), i + 1);
  }

  const std::string ofList = VyrTestPrinted([&] { edges.Dump(); });
  EXPECT_TRUE(Holds(ofList, " ********** Dump of Array Of Topological Object ********\n"));
  EXPECT_TRUE(Holds(ofList, "Number of elements of array :4\n"));
  const std::string ofMap = VyrTestPrinted([&] { lengths.Dump(); });
  EXPECT_TRUE(Holds(ofMap, "\n********** Begin dump of topological objects map ********\n"));
  EXPECT_TRUE(Holds(ofMap, "Number of elements of map   :4\n"));
  for (int i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    const unsigned tag = contour->GetEdgeAt(i)->GetTag();
    EXPECT_TRUE(Holds(ofList, "Element[" + std::to_string(i) + "] = " + std::to_string(tag) + " (TopEdge)"));
    char line[64];
    std::snprintf(line, sizeof line, "Element[%3d]= %9u, Value= %d\n", i, tag, i + 1);
    EXPECT_TRUE(Holds(ofMap, line));
  }
  // Nothing is written while the channel is off.
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(false);
  print->StartCapture();
  edges.Dump();
  EXPECT_TRUE(print->GetCapture().empty());
  print->ClearCapture();
  print->WriteToStandardOutput();
  print->SetActive(wasActive);
}

// Maps of the domain's edges to reals and to pointers keep each value under its edge, and the map's
// dump writes the reals; each vertex and edge of the box is its own CAD cell's, and checks sound.
TEST(MapsAndSupports, RealsAndPointersStayUnderTheirEdgesAndTheBoxsObjectsStandOnTheirCells)
{
  LoadedBox box;
  VyrQelTopFace* face = nullptr;
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* domain = nullptr;
  ASSERT_NO_FATAL_FAILURE(DomainOnBottom(box, face, contour, domain));
  EXPECT_TRUE(contour->IsPlaneContour(0.01));

  VyrQelMapOfTopologicalObject reals;
  VyrQelMapOfTopologicalObject pointers;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    const VyrQelTopEdge* edge = contour->GetEdgeAt(i);
    reals.Add(edge, edge->GetLengthOnTess());
    pointers.Add(edge, static_cast<void*>(contour->GetComponentAt(i)));
  }
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    SCOPED_TRACE(i);
    const VyrQelTopEdge* edge = contour->GetEdgeAt(i);
    double length = -1.0;
    ASSERT_GE(reals.Lookup(edge, length), 0);
    EXPECT_EQ(length, edge->GetLengthOnTess());
    void* use = nullptr;
    ASSERT_GE(pointers.Lookup(edge, use), 0);
    EXPECT_EQ(use, contour->GetComponentAt(i));
  }
  ASSERT_TRUE(pointers.ModifyValue(contour->GetEdgeAt(0), static_cast<void*>(nullptr)));
  void* cleared = contour;
  ASSERT_GE(pointers.Lookup(contour->GetEdgeAt(0), cleared), 0);
  EXPECT_EQ(cleared, nullptr);
  // By position: the value of the second edge, in the map's own type and range only.
  EXPECT_TRUE(pointers.ModifyValueAt(1, static_cast<void*>(contour)));
  ASSERT_GE(pointers.Lookup(contour->GetEdgeAt(1), cleared), 0);
  EXPECT_EQ(cleared, contour);
  EXPECT_FALSE(pointers.ModifyValueAt(1, 2));
  EXPECT_FALSE(reals.ModifyValueAt(4, 1.0));
  EXPECT_TRUE(reals.ModifyValueAt(3, 1.0));
  // Removing a key moves the later entries down with their values; a key no longer there answers -1.
  {
    VyrQelMapOfTopologicalObject three;
    for (int i = 0; i < 3; ++i)
      three.Add(contour->GetEdgeAt(i), 10.0 + i);
    EXPECT_EQ(three.Remove(contour->GetEdgeAt(1)), 1);
    EXPECT_EQ(three.Remove(contour->GetEdgeAt(1)), -1);
    ASSERT_EQ(three.GetCount(), 2);
    double value = -1.0;
    EXPECT_EQ(three.Lookup(contour->GetEdgeAt(2), value), 1);
    EXPECT_EQ(value, 12.0);
    EXPECT_EQ(three.Lookup(contour->GetEdgeAt(0), value), 0);
    EXPECT_EQ(value, 10.0);
  }
  // Integers: changed by key, handed out in bulk in insertion order (only in their own type), removed
  // by position; a map sized first takes its entries as any other.
  {
    VyrQelMapOfTopologicalObject counts;
    counts.SetSize(8);
    for (int i = 0; i < 4; ++i)
      ASSERT_EQ(counts.Add(contour->GetEdgeAt(i), i), S_OK);
    EXPECT_TRUE(counts.ModifyValue(contour->GetEdgeAt(2), 20));
    EXPECT_FALSE(counts.ModifyValue(face, 1));  // not a key
    int count = -1;
    VyrQelTopologicalObject* const* keys = nullptr;
    const int* values = nullptr;
    counts.GetData(count, keys, values);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(keys[2], contour->GetEdgeAt(2));
    EXPECT_EQ(values[2], 20);
    const double* reals = nullptr;
    counts.GetData(count, keys, reals);
    EXPECT_EQ(count, 0);
    void* const* pointers = nullptr;
    counts.GetData(count, keys, pointers);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(counts.RemoveAt(0), 0);
    EXPECT_EQ(counts.RemoveAt(7), 7);  // outside: nothing removed
    counts.GetData(count, keys, values);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(keys[0], contour->GetEdgeAt(1));
    EXPECT_EQ(values[1], 20);

    VyrQelListOfTopologicalObject list(1);
    for (int i = 0; i < 4; ++i)
      list.Append(contour->GetEdgeAt(i));
    int listed = 0;
    VyrQelTopologicalObject* const* items = list.GetData(listed);
    ASSERT_EQ(listed, 4);
    EXPECT_EQ(items[3], contour->GetEdgeAt(3));
  }
  char line[64];
  std::snprintf(line, sizeof line, "Element[%3d]= %9u, Value= %f\n", 0, contour->GetEdgeAt(0)->GetTag(),
                contour->GetEdgeAt(0)->GetLengthOnTess());
  EXPECT_TRUE(Holds(VyrTestPrinted([&] { reals.Dump(); }), line));

  for (const auto& [cadVertex, vertex] : box.vertices)
  {
    VyrQelListOfPath paths;
    VyrListPtrVyrCell cells;
    ASSERT_EQ(vertex->GetSupports(paths, cells), S_OK);
    ASSERT_EQ(cells.Size(), 1);
    EXPECT_EQ(cells[1], cadVertex);
    EXPECT_EQ(vertex->Check(), 0);
  }
  for (const auto& [cadEdge, edge] : box.edges)
  {
    VyrQelListOfPath paths;
    VyrListPtrVyrCell cells;
    ASSERT_EQ(edge->GetSupports(paths, cells), S_OK);
    ASSERT_EQ(cells.Size(), 1);
    EXPECT_EQ(cells[1], cadEdge);
  }
  const std::string ofUse = VyrTestPrinted([&] { contour->GetComponentAt(0)->Dump(); });
  EXPECT_TRUE(Holds(ofUse, "Edge associe = " + std::to_string(contour->GetEdgeAt(0)->GetTag())));
}
