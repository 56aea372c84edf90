// A surface mesh request seen from its host: the short report of the mesh, with the statistics on
// the developer tables of the surface mesh, checked against what geometry says of a meshed
// rectangle, the elements meshed for a seam weld, and the faces that the host cleaned away.
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"

#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTraceServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The steps of a request one by one, as a host runs them to ask for the report before the working
// studio is released.
class StepByStep
{
public:
  explicit StepByStep(VyrTestHostPart& part) : _part(part)
  {
    void* found = nullptr;
    EXPECT_EQ(part.Feature()->QueryInterface(IID_VyrIQelAdvancedMesher, &found), S_OK);
    _mesher = static_cast<VyrIQelAdvancedMesher*>(found);
  }
  ~StepByStep()
  {
    if (!_mesher)
      return;
    _mesher->Remove();
    _mesher->Release();
  }
  StepByStep(const StepByStep&) = delete;
  StepByStep& operator=(const StepByStep&) = delete;

  // Every step of a request up to the global mesh.
  HRESULT MeshUpToTheReport()
  {
    if (!_mesher)
      return E_NOINTERFACE;
    VYR_TRY(_mesher->Init(_part.Part()));
    VYR_TRY(_mesher->BuildSupport(1, 1));
    return _mesher->GlobalMesh();
  }
  VyrIQelAdvancedMesher* Mesher() const { return _mesher; }

private:
  VyrTestHostPart& _part;
  VyrIQelAdvancedMesher* _mesher = nullptr;
};

struct Counts
{
  int nodes = 0;
  int triangles = 0;
  int quadrangles = 0;
};

Counts Count(VyrIQelMeshPart* part)
{
  Counts counts;
  counts.nodes = part->GetMesh()->GetNumberOfNodes();
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
  {
    const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
    if (!connectivity || connectivity->GetDimension() != 2)
      continue;
    (connectivity->GetNumberOfCornerNodes() == 3 ? counts.triangles : counts.quadrangles) += 1;
  }
  return counts;
}

// The area of an element lying in z = 0.
double Area(VyrQelElement* element)
{
  const int n = element->GetNumberOfNodes();
  double twice = 0.0;
  for (int k = 0; k < n; ++k)
  {
    const double* p = element->GetNode(k)->GetCoordinates();
    const double* q = element->GetNode((k + 1) % n)->GetCoordinates();
    twice += p[0] * q[1] - q[0] * p[1];
  }
  return 0.5 * std::fabs(twice);
}

double Area(VyrIQelMeshPart* part)
{
  double area = 0.0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    if (element)
      area += Area(element);
  return area;
}

// The edges of a body on the line x = `x`.
std::vector<VyrCell*> EdgesAt(VyrBody* body, double x)
{
  std::vector<VyrCell*> edges;
  for (int i = 1; i <= body->GetNumberOfCells(1); ++i)
  {
    VyrMathBox box;
    body->GetCell(1, i)->GetBoundingBox(box);
    if (std::fabs(box.GetLow()[0] - x) < 1e-6 && std::fabs(box.GetHigh()[0] - x) < 1e-6)
      edges.push_back(body->GetCell(1, i));
  }
  return edges;
}

double Column(const char* table, int column)
{
  double value = -1.0;
  EXPECT_EQ(VyrQelTraceServices::_Stats->GetColumnValue(table, column, value), S_OK) << table << " " << column;
  return value;
}
double Column(const char* table, const char* attribute)
{
  double value = -1.0;
  EXPECT_EQ(VyrQelTraceServices::_Stats->GetColumnValue(table, attribute, value), S_OK) << table << " " << attribute;
  return value;
}
}  // namespace

TEST(SurfaceReportRequest, TheReportAndTheStatisticsDescribeTheMeshOfARectangle)
{
  struct Case
  {
    VyrHostShape shape;
    const char* words;
  };
  for (const Case& c : {Case{VyrHostShape::Triangles, "Frontal triangle"},
                        Case{VyrHostShape::Quadrangles, "Frontal quadrangle"}})
  {
    SCOPED_TRACE(c.words);
    VyrQelTraceServices::SetStatisticsActive(true);
    VyrTestHostPart plate(VyrBodyBuilder::Rectangle(40.0, 20.0), "plate", 5.0, c.shape);
    StepByStep request(plate);
    ASSERT_EQ(request.MeshUpToTheReport(), S_OK);
    const Counts counts = Count(plate.Part());
    const int elements = counts.triangles + counts.quadrangles;
    ASSERT_GT(elements, 0);

    VyrUnicodeString report("left as it was");
    int failed = -1;
    int hasFailures = -1;
    ASSERT_EQ(request.Mesher()->GetMeshReport(report, failed, hasFailures), S_OK);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(hasFailures, 0);
    const std::string expected = std::string(c.words) + ", size 5 mm\n" + std::to_string(counts.nodes) +
                                 " nodes created\n" + std::to_string(elements) +
                                 " elements created\nThe mesh is complete.";
    EXPECT_EQ(std::string(report.ConvertToChar()), expected);

    // One face, meshed, of area 40 x 20.
    EXPECT_EQ(Column("VOLUME_MESH", 1), 1.0);
    EXPECT_EQ(Column("VOLUME_MESH", 2), 0.0);
    double unused = 0.0;
    EXPECT_EQ(VyrQelTraceServices::_Stats->GetColumnValue("VOLUME_MESH", 4, unused), E_FAIL);
    EXPECT_NEAR(Column("RECOGNIZE_FILLET", 13), 800.0, 1e-6);
    EXPECT_NEAR(Column("AUTOMAP", 8), 800.0, 1e-6);
    EXPECT_EQ(Column("Meshers", 1), 1.0);

    // The mesh of a disc: nodes - edges + faces = 1.
    const double edges = Column("SURFACE_MESH", "NbStEdges");
    EXPECT_EQ(counts.nodes - edges + elements, 1.0);
    EXPECT_EQ(Column("GROUPING", "NbStEdges"), edges);
    EXPECT_EQ(Column("SURFACE_MESHFLOW", "NbNode"), counts.nodes);
    EXPECT_EQ(Column("SURFACE_MESHFLOW", "NbElem"), elements);
    EXPECT_EQ(Column("SURFACE_MESHFLOW", "NbTria"), counts.triangles);
    EXPECT_EQ(Column("SURFACE_MESHFLOW", "NbQuad"), counts.quadrangles);
    EXPECT_EQ(Column("SURFACE_QUALITY", "NbTria"), counts.triangles);
    // No edge of a uniform mesh of the rectangle is shorter than the minimum size.
    EXPECT_EQ(Column("SURFACE_MESH", "NbEd < Min"), 0.0);
    VyrQelTraceServices::SetStatisticsActive(false);
  }
}

TEST(SurfaceReportRequest, WithoutTheStatisticsTheRequestSucceedsWithNothingWritten)
{
  // No statistics table: the dump writes nothing and answers S_FALSE, which the request passes on.
  ASSERT_EQ(VyrQelTraceServices::_Stats, nullptr);
  VyrTestHostPart plate(VyrBodyBuilder::Rectangle(40.0, 20.0), "plate");
  StepByStep request(plate);
  EXPECT_EQ(request.MeshUpToTheReport(), S_FALSE);
  EXPECT_EQ(VyrQelTraceServices::_Stats, nullptr);
}

TEST(SurfaceReportRequest, ASeamWeldIsGivenTheElementsMeshedForIt)
{
  // A plate of four faces in z = 0 with a weld along its inner line x = 20, kept through the
  // grouping: elements of 2.5 along it, and a row of height 2 on each side. The weld finds its
  // geometry through the host's weld link of this test program.
  VyrMetaClass::LateType("VyrQelExternalCurveWeldLocalSpec", "VyrQelLocalSpecification");
  VyrMetaClass::LateType("VyrQelExternalCurveWeldLocalSpec_Memory", "VyrQelExternalCurveWeldLocalSpec");
  VyrTestDeclareSpecificationType("VyrQelConstrainEdgeLocalSpec");
  VyrTestHostPart plate(VyrBodyBuilder::RectangleGrid(40.0, 20.0, 2, 2), "welded");
  const std::vector<VyrCell*> line = EdgesAt(plate.Body(), 20.0);
  ASSERT_EQ(line.size(), 2u);
  VyrIQelLocalSpecification* constraint = plate.Create("VyrQelConstrainEdgeLocalSpec", "Topology");
  ASSERT_NE(constraint, nullptr);
  plate.AddSupport(constraint, "ConnectorList", line, false);
  VyrIQelLocalSpecification* weld = plate.Create("VyrQelExternalCurveWeldLocalSpec", "Topology");
  ASSERT_NE(weld, nullptr);
  plate.AddSupport(weld, "ConnectorList", line, false);
  weld->SetAttribute("Type", 3);
  weld->SetAttribute("SizeValue", 2.5);
  weld->SetAttribute("NbRows", 2);
  weld->SetAttribute("Height1", 2.0);
  ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();

  const VyrIQelLocalSpecificationPrivate_var local(static_cast<VyrBaseUnknown*>(weld));
  ASSERT_TRUE(local);
  VyrQelListOfFEEntities* result = nullptr;
  ASSERT_EQ(local->GetResult(result), S_OK);
  ASSERT_NE(result, nullptr);
  // The elements of the two rows: each touches the line and stays within the row's height, and
  // together they cover 20 x 2 on each side, 8 elements a side.
  int elements = 0;
  double area = 0.0;
  for (VyrQelFEEntities* set : *result)
    for (int i = 0; set->GetElements() && i < set->GetNumberOfEntities(); ++i)
    {
      VyrQelElement* element = set->GetElements()[i];
      bool onLine = false;
      for (int k = 0; k < element->GetNumberOfNodes(); ++k)
      {
        const double x = element->GetNode(k)->GetCoordinates()[0];
        onLine = onLine || std::fabs(x - 20.0) < 1e-6;
        EXPECT_LE(std::fabs(x - 20.0), 2.0 + 1e-6);
      }
      EXPECT_TRUE(onLine) << i;
      area += Area(element);
      ++elements;
    }
  EXPECT_EQ(elements, 16);
  EXPECT_NEAR(area, 80.0, 1e-6);
}

TEST(SurfaceReportRequest, TheFacesTheHostCleanedAreLeftOutOrKeptAlone)
{
  // A 40 by 20 plate of four faces of 20 by 10; the host lists one of them as cleaned geometry.
  struct Case
  {
    int mode;
    double area;
  };
  for (const Case& c : {Case{1, 600.0}, Case{2, 200.0}})
  {
    SCOPED_TRACE(c.mode);
    VyrTestHostPart plate(VyrBodyBuilder::RectangleGrid(40.0, 20.0, 2, 2), "cleaned");
    auto* cleaned = new VyrQelPath();
    cleaned->SetBody(plate.Body());
    cleaned->SetCells({plate.Body()->GetCell(2, 1)});
    void* found = nullptr;
    ASSERT_EQ(plate.Part()->QueryInterface(IID_VyrIQelMeshPartPrivate, &found), S_OK);
    auto* privatePart = static_cast<VyrIQelMeshPartPrivate*>(found);
    EXPECT_EQ(privatePart->AddLink("Topology", "CleanedGeometry", cleaned), S_OK);
    privatePart->Release();
    cleaned->Release();
    plate.Part()->SetParameter("Topology", "CleaningMode", c.mode);
    ASSERT_TRUE(SUCCEEDED(plate.Mesh())) << plate.ReportedKeys();
    EXPECT_NEAR(Area(plate.Part()), c.area, 1e-6);
  }
}
