// A surface mesh request seen from its host: the short report of the mesh, with the statistics on
// the developer tables of the surface mesh, checked against what geometry says of a meshed
// rectangle, the elements meshed for a seam weld, and the faces that the host cleaned away.
#include "VyrHostRules.h"
#include "VyrHostRun.h"
#include "VyrTestConnector.h"

#include "VyrBodyBuilder.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrCell.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelMesher.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfPath.h"
#include "VyrQelNode.h"
#include "VyrQelErrorServices.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelPath.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTraceServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A 40 by 20 rectangle whose request a host runs step by step, so that it can ask for the report
// before the working studio is released.
class ReportedPlate
{
public:
  explicit ReportedPlate(VyrHostShape shape, VyrBody_var body = VyrBodyBuilder::Rectangle(40.0, 20.0))
    : _body(body)
  {
    std::string message;
    EXPECT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
    VyrHostOptions options;
    options.Command = VyrHostCommand::Surface;
    options.Shape = shape;
    options.Size = 5.0;
    VyrQelRulesSet_var rules;
    EXPECT_EQ(VyrHostRules::Build(options, rules, message), S_OK) << message;
    VyrUnicodeString text;
    EXPECT_EQ(VyrQelRulesSetServicesPrivate::WriteToBuffer(rules.Get(), text), S_OK);

    VyrMetaClass::LateType("VyrQelTopologyMesher", "VyrQelMesher_Memory");
    VyrMetaClass::LateType("VyrQelSurfaceRulesMesher", "VyrQelTopologyMesher");
    VyrMetaClass::LateType("VyrQelSurfaceRulesMesher_Memory", "VyrQelSurfaceRulesMesher");
    VyrQelMeshManagerServices::CreateManager(_manager);
    _analysis = new VyrObject("VyrHostAnalysis");
    _manager->SetFeature(_analysis);
    _feature = new VyrObject(VyrHostRules::MesherLateType(VyrHostCommand::Surface));
    _manager->CreateMeshPart("plate", VyrHostRules::PartKind(VyrHostCommand::Surface), _feature, _part);
    _support = new VyrQelPath();
    _support->SetBody(_body.Get());
    _part->SetSupport(_support);
    _part->SetParameter("Mesh", VyrHostRules::RulesParameter(VyrHostCommand::Surface), text);
    void* found = nullptr;
    EXPECT_EQ(_feature->QueryInterface(IID_VyrIQelAdvancedMesher, &found), S_OK);
    _mesher = static_cast<VyrIQelAdvancedMesher*>(found);
  }
  ~ReportedPlate()
  {
    for (VyrIQelLocalSpecification* spec : _specs)
      spec->Release();
    if (_mesher)
    {
      _mesher->Remove();
      _mesher->Release();
    }
    VyrQelErrorServices::ClearReportedErrors();
    _support->Release();
    _part->Release();
    _manager->SetFeature(nullptr);
    _manager->Release();
    _analysis->Release();
    _feature->Release();
  }
  ReportedPlate(const ReportedPlate&) = delete;
  ReportedPlate& operator=(const ReportedPlate&) = delete;

  // Every step of a request up to the global mesh.
  HRESULT MeshUpToTheReport()
  {
    if (!_mesher)
      return E_NOINTERFACE;
    VYR_TRY(_mesher->Init(_part));
    VYR_TRY(_mesher->BuildSupport(1, 1));
    return _mesher->GlobalMesh();
  }
  VyrIQelAdvancedMesher* Mesher() const { return _mesher; }

  VyrIQelMeshPart* Part() const { return _part; }
  // A whole request, as the host's mesher interface runs it.
  HRESULT Mesh()
  {
    void* found = nullptr;
    if (FAILED(_feature->QueryInterface(IID_VyrIQelMesher, &found)) || !found)
      return E_NOINTERFACE;
    auto* mesher = static_cast<VyrIQelMesher*>(found);
    const HRESULT result = mesher->Mesh(_part);
    mesher->Release();
    return result;
  }

  // The edges of the body on the line x = `x`.
  std::vector<VyrCell*> EdgesAt(double x) const
  {
    std::vector<VyrCell*> edges;
    for (int i = 1; i <= _body->GetNumberOfCells(1); ++i)
    {
      VyrMathBox box;
      _body->GetCell(1, i)->GetBoundingBox(box);
      if (std::fabs(box.GetLow()[0] - x) < 1e-6 && std::fabs(box.GetHigh()[0] - x) < 1e-6)
        edges.push_back(_body->GetCell(1, i));
    }
    return edges;
  }

  // A specification of the late type on the part's topology, on the given cells.
  VyrIQelLocalSpecification* Add(const char* lateType, const std::vector<VyrCell*>& cells)
  {
    VyrBaseUnknown* owner = _part->GetComponent("Topology");
    void* found = nullptr;
    if (!owner || FAILED(owner->QueryInterface(IID_VyrIQelLocalSpecificationAccess, &found)) || !found)
      return nullptr;
    auto* access = static_cast<VyrIQelLocalSpecificationAccess*>(found);
    VyrIQelLocalSpecification* spec = nullptr;
    access->CreateSpecification(_part, lateType, nullptr, spec);
    access->Release();
    if (!spec)
      return nullptr;
    _specs.push_back(spec);
    VyrQelPath* path = VyrTestCellsPath(_support, cells);
    VyrQelListOfPath paths;
    paths.Append(path);
    path->Release();
    spec->AddSupports("ConnectorList", paths);
    return spec;
  }

  struct Counts
  {
    int nodes = 0;
    int triangles = 0;
    int quadrangles = 0;
  };
  // The area of the part's surface elements (in z = 0).
  double Area() const
  {
    double area = 0.0;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(_part))
    {
      const int n = element ? element->GetNumberOfNodes() : 0;
      double twice = 0.0;
      for (int k = 0; k < n; ++k)
      {
        const double* p = element->GetNode(k)->GetCoordinates();
        const double* q = element->GetNode((k + 1) % n)->GetCoordinates();
        twice += p[0] * q[1] - q[0] * p[1];
      }
      area += 0.5 * std::fabs(twice);
    }
    return area;
  }
  Counts Count() const
  {
    Counts counts;
    counts.nodes = _part->GetMesh()->GetNumberOfNodes();
    for (VyrQelElement* element : VyrQelMeshPartElementIter(_part))
    {
      const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
      if (!connectivity || connectivity->GetDimension() != 2)
        continue;
      (connectivity->GetNumberOfCornerNodes() == 3 ? counts.triangles : counts.quadrangles) += 1;
    }
    return counts;
  }

private:
  VyrBody_var _body;
  VyrIQelMeshManager* _manager = nullptr;
  VyrObject* _analysis = nullptr;
  VyrObject* _feature = nullptr;
  VyrIQelMeshPart* _part = nullptr;
  VyrQelPath* _support = nullptr;
  VyrIQelAdvancedMesher* _mesher = nullptr;
  std::vector<VyrIQelLocalSpecification*> _specs;
};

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
    ReportedPlate plate(c.shape);
    ASSERT_EQ(plate.MeshUpToTheReport(), S_OK);
    const ReportedPlate::Counts counts = plate.Count();
    const int elements = counts.triangles + counts.quadrangles;
    ASSERT_GT(elements, 0);

    VyrUnicodeString report("left as it was");
    int failed = -1;
    int hasFailures = -1;
    ASSERT_EQ(plate.Mesher()->GetMeshReport(report, failed, hasFailures), S_OK);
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

TEST(SurfaceReportRequest, WithoutTheStatisticsTheRequestStillSucceeds)
{
  ASSERT_EQ(VyrQelTraceServices::_Stats, nullptr);
  ReportedPlate plate(VyrHostShape::QuadDominant);
  EXPECT_EQ(plate.MeshUpToTheReport(), S_OK);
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
  ReportedPlate plate(VyrHostShape::QuadDominant, VyrBodyBuilder::RectangleGrid(40.0, 20.0, 2, 2));
  const std::vector<VyrCell*> line = plate.EdgesAt(20.0);
  ASSERT_EQ(line.size(), 2u);
  ASSERT_NE(plate.Add("VyrQelConstrainEdgeLocalSpec", line), nullptr);
  VyrIQelLocalSpecification* weld = plate.Add("VyrQelExternalCurveWeldLocalSpec", line);
  ASSERT_NE(weld, nullptr);
  weld->SetAttribute("Type", 3);
  weld->SetAttribute("SizeValue", 2.5);
  weld->SetAttribute("NbRows", 2);
  weld->SetAttribute("Height1", 2.0);
  ASSERT_EQ(plate.Mesh(), S_OK);

  const VyrIQelLocalSpecificationPrivate_var local(static_cast<VyrBaseUnknown*>(weld));
  ASSERT_TRUE(local);
  VyrQelListOfFEEntities* result = nullptr;
  ASSERT_EQ(local->GetResult(result), S_OK);
  ASSERT_NE(result, nullptr);
  // The elements of the two rows: each touches the line and stays within the row's height, and
  // together they cover 20 x 2 on each side.
  int elements = 0;
  double area = 0.0;
  for (VyrQelFEEntities* set : *result)
    for (int i = 0; set->GetElements() && i < set->GetNumberOfEntities(); ++i)
    {
      VyrQelElement* element = set->GetElements()[i];
      const int n = element->GetNumberOfNodes();
      bool onLine = false;
      double twice = 0.0;
      for (int k = 0; k < n; ++k)
      {
        const double* p = element->GetNode(k)->GetCoordinates();
        const double* q = element->GetNode((k + 1) % n)->GetCoordinates();
        onLine = onLine || std::fabs(p[0] - 20.0) < 1e-6;
        EXPECT_LE(std::fabs(p[0] - 20.0), 2.0 + 1e-6);
        twice += p[0] * q[1] - q[0] * p[1];
      }
      EXPECT_TRUE(onLine) << i;
      area += 0.5 * std::fabs(twice);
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
    VyrBody_var body = VyrBodyBuilder::RectangleGrid(40.0, 20.0, 2, 2);
    ReportedPlate plate(VyrHostShape::QuadDominant, body);
    auto* cleaned = new VyrQelPath();
    cleaned->SetBody(body.Get());
    cleaned->SetCells({body->GetCell(2, 1)});
    void* found = nullptr;
    ASSERT_EQ(plate.Part()->QueryInterface(IID_VyrIQelMeshPartPrivate, &found), S_OK);
    auto* privatePart = static_cast<VyrIQelMeshPartPrivate*>(found);
    EXPECT_EQ(privatePart->AddLink("Topology", "CleanedGeometry", cleaned), S_OK);
    privatePart->Release();
    cleaned->Release();
    plate.Part()->SetParameter("Topology", "CleaningMode", c.mode);
    ASSERT_EQ(plate.Mesh(), S_OK);
    EXPECT_NEAR(plate.Area(), c.area, 1e-6);
  }
}
