// What a surface mesh request tells its host at the end: the short report of the mesh and, with
// the statistics on, the developer tables of the surface mesh, checked against what geometry says
// of a meshed rectangle.
#include "VyrHostRules.h"
#include "VyrHostRun.h"

#include "VyrBodyBuilder.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrQelElement.h"
#include "VyrQelErrorServices.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelPath.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTraceServices.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A 40 by 20 rectangle whose request a host runs step by step, so that it can ask for the report
// before the working studio is released.
class ReportedPlate
{
public:
  explicit ReportedPlate(VyrHostShape shape)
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
    _body = VyrBodyBuilder::Rectangle(40.0, 20.0);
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

  struct Counts
  {
    int nodes = 0;
    int triangles = 0;
    int quadrangles = 0;
  };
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
