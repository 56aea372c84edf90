#include "VyrStepReader.h"

#include "VyrBodyBuilder.h"
#include "VyrFace.h"
#include "VyrGeoFactory.h"
#include "VyrQelWdnServices.h"
#include "VyrStepWriter.h"
#include "VyrTessellationCheck.h"
#include "VyrTestCorpus.h"
#include "VyrVolume.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace
{
std::string Data(const char* name)
{
  const char* source = std::getenv("VYR_SOURCE_DIR");
  return std::string(source ? source : ".") + "/tests/Modeller/data/" + name;
}

std::string Read(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string Write(const std::string& name, const std::string& text)
{
  const std::string path = (std::filesystem::temp_directory_path() / ("VyrStepReaderTest-" + name)).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}
}  // namespace

TEST(StepReader, ReadsAPartInMillimetres)
{
  VyrBody_var body;
  std::string message = "unchanged";
  ASSERT_EQ(VyrStepReader::Read(Data("flat-plate.step").c_str(), body, &message), S_OK);
  EXPECT_EQ(message, "");
  ASSERT_TRUE(body);
  ASSERT_EQ(body->GetNumberOfCells(2), 1);
  EXPECT_NEAR(VyrQelWdnServices::GetWetArea(static_cast<VyrFace*>(body->GetCell(2, 1)), nullptr), 20000.0,
              1e-6);

  // A part written in centimetres comes in millimetres: ten times the lengths, a hundred times the area.
  std::string centimetres = Read(Data("flat-plate.step"));
  const std::string millimetre = "SI_UNIT(.MILLI.,.METRE.)";
  ASSERT_NE(centimetres.find(millimetre), std::string::npos);
  centimetres.replace(centimetres.find(millimetre), millimetre.size(), "SI_UNIT(.CENTI.,.METRE.)");
  ASSERT_EQ(VyrStepReader::Read(Write("centimetres.step", centimetres).c_str(), body, &message), S_OK)
      << message;
  EXPECT_NEAR(VyrQelWdnServices::GetWetArea(static_cast<VyrFace*>(body->GetCell(2, 1)), nullptr), 2000000.0,
              1e-3);

  // The tube's closed face comes out split.
  ASSERT_EQ(VyrStepReader::Read(Data("tube.step").c_str(), body, &message), S_OK);
  EXPECT_EQ(body->GetNumberOfCells(2), 2);
}

TEST(StepReader, BadFilesGiveAnErrorThatNamesTheProblem)
{
  const std::string good = Read(Data("flat-plate.step"));
  ASSERT_GT(good.size(), 1000u);
  const std::string data = good.substr(good.find("DATA;"));
  struct Case
  {
    std::string name;
    std::string path;
    const char* expected;
  };
  // A vector whose direction refers to a point: the kernel reads the vector without its direction.
  std::string mistyped = good;
  const std::string vector = "#17 = VECTOR('',#16,1.);";
  ASSERT_NE(mistyped.find(vector), std::string::npos);
  mistyped.replace(mistyped.find(vector), vector.size(), "#17 = VECTOR('',#9,1.);");
  const std::vector<Case> cases = {
      {"missing", (std::filesystem::temp_directory_path() / "VyrStepReaderTest-none.step").string(),
       "does not exist"},
      {"empty", Write("empty.step", ""), "is empty"},
      {"truncated", Write("truncated.step", good.substr(0, good.size() / 2)), "is truncated"},
      {"not STEP", Write("text.step", "solid cube\nfacet normal 0 0 1\n"), "is not a STEP file"},
      {"garbled",
       Write("garbled.step",
             "ISO-10303-21;\nHEADER;\n#1 = ((((;\n" + data.substr(0, 200) + "\nEND-ISO-10303-21;\n"),
       "garbled"},
      {"mistyped reference", Write("mistyped.step", mistyped),
       "garbled: entity #17 cannot be read (Parameter n0.2 (orientation) : Entity has illegal type) and its shape "
       "needs it"},
      {"no shape",
       Write("noshape.step", good.substr(0, good.find("DATA;")) + "DATA;\nENDSEC;\nEND-ISO-10303-21;\n"),
       "holds no"},
      {"folder", std::filesystem::temp_directory_path().string(), "is a folder"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrBody_var body;
    std::string message;
    testing::internal::CaptureStdout();
    EXPECT_EQ(VyrStepReader::Read(c.path.c_str(), body, &message), E_FAIL);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing goes to the terminal";
    EXPECT_FALSE(body);
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  }
  VyrBody_var body;
  EXPECT_EQ(VyrStepReader::Read(nullptr, body), E_INVALIDARG);
}

namespace
{
// What a sketch leaves in a file beside the part: a product of its own whose shape is a line and a
// point. `vector` is the line's direction vector as written.
std::string Sketch(const std::string& vector)
{
  return "#9001 = APPLICATION_CONTEXT('core data for automotive mechanical design processes');\n"
         "#9002 = PRODUCT_CONTEXT('',#9001,'mechanical');\n"
         "#9003 = PRODUCT('sketch','sketch','',(#9002));\n"
         "#9004 = PRODUCT_DEFINITION_FORMATION('','',#9003);\n"
         "#9005 = PRODUCT_DEFINITION_CONTEXT('part definition',#9001,'design');\n"
         "#9006 = PRODUCT_DEFINITION('design','',#9004,#9005);\n"
         "#9007 = PRODUCT_DEFINITION_SHAPE('','',#9006);\n"
         "#9008 = SHAPE_DEFINITION_REPRESENTATION(#9007,#9009);\n"
         "#9009 = GEOMETRICALLY_BOUNDED_WIREFRAME_SHAPE_REPRESENTATION('',(#9010),#9020);\n"
         "#9010 = GEOMETRIC_CURVE_SET('',(#9011,#9017));\n"
         "#9011 = TRIMMED_CURVE('',#9012,(#9015,PARAMETER_VALUE(0.)),(#9016,PARAMETER_VALUE(40.)),.T.,"
         ".PARAMETER.);\n"
         "#9012 = LINE('',#9015,#9013);\n" +
         vector +
         "\n"
         "#9014 = DIRECTION('',(1.,0.,0.));\n"
         "#9015 = CARTESIAN_POINT('',(0.,-10.,0.));\n"
         "#9016 = CARTESIAN_POINT('',(40.,-10.,0.));\n"
         "#9017 = CARTESIAN_POINT('',(20.,15.,40.));\n"
         "#9020 = ( GEOMETRIC_REPRESENTATION_CONTEXT(3) GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#9022)) "
         "GLOBAL_UNIT_ASSIGNED_CONTEXT((#9021)) REPRESENTATION_CONTEXT('','') );\n"
         "#9021 = ( LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.) );\n"
         "#9022 = UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-07),#9021,'distance_accuracy_value','');\n";
}

// The text with `entities` added at the end of its data.
std::string With(std::string text, const std::string& entities)
{
  const std::size_t end = text.rfind("ENDSEC;");
  return text.insert(end, entities);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}
}  // namespace

// Files as CAD systems write them: a part with what a sketch left beside it gives the part; an
// entity that cannot be read is left out with a warning that names it, and so is a root whose shape
// needs such an entity, as long as some shape is left.
TEST(StepReader, LeavesOutWhatTheShapeDoesNotNeedAndNamesIt)
{
  const std::string boxPath = Write("box.step", "");
  ASSERT_EQ(VyrStepWriter::Write(boxPath.c_str(), VyrBodyBuilder::Box(40.0, 30.0, 20.0).Get()), S_OK);
  const std::string box = Read(boxPath);
  const std::string plate = Read(Data("flat-plate.step"));
  const std::string goodVector = "#9013 = VECTOR('',#9014,1.);";
  struct Case
  {
    const char* name;
    std::string text;
    int volumes, faces;
    double area;
    std::size_t warnings;
    std::vector<const char*> warned;  // parts of the warnings
  };
  const Case cases[] = {
      {"a solid beside a sketch", With(box, Sketch(goodVector)), 1, 6, 2 * (40 * 30 + 40 * 20 + 30 * 20), 0, {}},
      {"a sketch with a reference to no entity", With(box, Sketch("#9013 = VECTOR('',#9099,1.);")), 1, 6,
       2 * (40 * 30 + 40 * 20 + 30 * 20), 1,
       {"the shape of entity #9006 is left out: entity #9013 cannot be read (", ") and the shape needs it"}},
      {"a unit in a complex form the kernel does not know",
       Replaced(plate, "#48 = ( LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.) );",
                "#48 = ( LENGTH_UNIT() NAMED_UNIT(*) REPRESENTATION_ITEM('') SI_UNIT(.MILLI.,.METRE.) );"),
       0, 1, 20000.0, 2, {"entity #49 cannot be read (", "entity #52 cannot be read ("}},
      {"a style of an entity that is not there", With(plate, "#60 = STYLED_ITEM('',(#61),#45);\n"), 0, 1, 20000.0, 1,
       {"entity #60 cannot be read ("}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrBody_var body;
    std::string message;
    std::vector<std::string> warnings = {"old"};
    testing::internal::CaptureStdout();
    ASSERT_EQ(VyrStepReader::Read(Write("left-out.step", c.text).c_str(), body, &message, &warnings), S_OK)
        << message;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing goes to the terminal";
    EXPECT_EQ(body->GetNumberOfCells(3), c.volumes);
    ASSERT_EQ(body->GetNumberOfCells(2), c.faces);
    // No edge or vertex of the sketch is left: each one bounds a face.
    for (int dimension : {0, 1})
      for (int i = 1; i <= body->GetNumberOfCells(dimension); ++i)
      {
        VyrListPtrVyrCell faces;
        body->GetCell(dimension, i)->GetIncidentCells(2, faces);
        EXPECT_GT(faces.Size(), 0) << "cell " << i << " of dimension " << dimension;
      }
    double area = 0.0;
    for (int f = 1; f <= c.faces; ++f)
      area += VyrQelWdnServices::GetWetArea(static_cast<VyrFace*>(body->GetCell(2, f)), nullptr);
    EXPECT_NEAR(area, c.area, 1e-6 * c.area);
    std::string all;
    for (const std::string& warning : warnings)
      all += warning + "\n";
    EXPECT_EQ(warnings.size(), c.warnings) << all;
    for (const char* part : c.warned)
      EXPECT_NE(all.find(part), std::string::npos) << part << " in\n" << all;
  }

  // A file whose only shape needs an entity that cannot be read is refused, with the entity named.
  VyrBody_var body;
  std::string message;
  std::vector<std::string> warnings;
  const std::string sketchOnly = With(Replaced(box, box.substr(box.find("DATA;")), "DATA;\nENDSEC;\nEND-ISO-10303-21;\n"),
                                      Sketch("#9013 = VECTOR('',#9099,1.);"));
  EXPECT_EQ(VyrStepReader::Read(Write("sketch-only.step", sketchOnly).c_str(), body, &message, &warnings), E_FAIL);
  EXPECT_FALSE(body);
  EXPECT_TRUE(warnings.empty());
  EXPECT_NE(message.find("is garbled: entity #9013 cannot be read ("), std::string::npos) << message;
}

// A part written in a unit a hundred times smaller than the millimetre is read a hundred times
// smaller, and its resolution, the coincidence of its tidying, is a hundred times smaller too: two
// scale categories down. Parts of 10 mm across and more stay at the normal scale.
TEST(StepReader, ASmallPartGetsTheResolutionOfItsSize)
{
  const std::string boxPath = Write("box-normal.step", "");
  ASSERT_EQ(VyrStepWriter::Write(boxPath.c_str(), VyrBodyBuilder::Box(40.0, 30.0, 20.0).Get()), S_OK);
  const std::string box = Read(boxPath);
  const std::string millimetre = "( LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.) );";
  ASSERT_NE(box.find(millimetre), std::string::npos);
  const std::string hundredth =
      "( CONVERSION_BASED_UNIT('HUNDREDTH',#9101) LENGTH_UNIT() NAMED_UNIT(#9102) );\n"
      "#9101 = LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.01),#9103);\n"
      "#9102 = DIMENSIONAL_EXPONENTS(1.,0.,0.,0.,0.,0.,0.);\n"
      "#9103 = " + millimetre;
  std::string small = box;
  small.replace(small.find(millimetre), millimetre.size(), hundredth);

  VyrBody_var normal, scaled;
  std::string message;
  ASSERT_EQ(VyrStepReader::Read(boxPath.c_str(), normal, &message), S_OK) << message;
  ASSERT_EQ(VyrStepReader::Read(Write("box-small.step", small).c_str(), scaled, &message), S_OK) << message;
  EXPECT_EQ(normal->GetFactory()->GetScaleCategory(), VyrWdnNormalScale);
  EXPECT_EQ(scaled->GetFactory()->GetScaleCategory(), VyrWdnExtraSmallScale);
  EXPECT_NEAR(scaled->GetFactory()->GetResolution(), 0.01 * normal->GetFactory()->GetResolution(), 1e-15);
  for (int dimension = 0; dimension <= 3; ++dimension)
    EXPECT_EQ(scaled->GetNumberOfCells(dimension), normal->GetNumberOfCells(dimension)) << dimension;
  double area = 0.0;
  for (int f = 1; f <= scaled->GetNumberOfCells(2); ++f)
    area += VyrQelWdnServices::GetWetArea(static_cast<VyrFace*>(scaled->GetCell(2, f)), nullptr);
  EXPECT_NEAR(area, 1e-4 * 2 * (40 * 30 + 40 * 20 + 30 * 20), 1e-9);
}

// Partitioned solids are written as touching solids, one a block. Read, they are one body whose
// volumes share the faces they have in common: each face bounds one volume, or two where blocks
// meet; the faces, each once, cover the outer skin and the inner walls; the volumes fill the part.
TEST(StepReader, TouchingSolidsShareTheirCommonFaces)
{
  const std::string folder = VyrTestSharedFolder();
  constexpr double kPi = 3.14159265358979323846;
  struct Case
  {
    const char* file;
    int volumes, innerFaces;
    double area, volume;
  };
  const Case cases[] = {
      // 60 × 40 × 20 in 3 × 2 blocks: walls at x = 17 and 40 (two faces each) and at y = 15 (three).
      {"block-grid.step", 6, 7, 8800.0 + 2 * 40 * 20 + 60 * 20, 60.0 * 40 * 20},
      // A corner block with a leg on two of its sides.
      {"l-block.step", 3, 2, 2 * (20 * 20 + 60 * 20 + 20 * 40) + 30 * (2 * 80 + 2 * 60) + 2 * 20 * 30,
       30.0 * (20 * 20 + 60 * 20 + 20 * 40)},
      // 60 × 60 × 30 with a bore of radius 12, in quarters through the axis: four walls of 18 × 30.
      {"bored-block.step", 4, 4,
       2 * (3600 - kPi * 144) + 4 * 60 * 30 + 2 * kPi * 12 * 30 + 4 * 18 * 30, 30.0 * (3600 - kPi * 144)},
      // A hub of radius 20 on a flange of radius 40, bored by 8: they meet on the annulus 8 to 20.
      {"flanged-hub.step", 2, 1,
       kPi * (2 * (1600 - 64) + 2 * 40 * 8 + 2 * 8 * 8 + (400 - 64) + 2 * 20 * 30 + 2 * 8 * 30),
       kPi * ((1600 - 64) * 8 + (400 - 64) * 30)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.file);
    VyrBody_var body;
    std::string message;
    ASSERT_EQ(VyrStepReader::Read((folder + "/corpus/made/" + c.file).c_str(), body, &message), S_OK) << message;
    EXPECT_EQ(body->GetNumberOfCells(3), c.volumes);
    double volume = 0.0;
    for (int v = 1; v <= body->GetNumberOfCells(3); ++v)
      volume += VyrQelWdnServices::GetVolume(static_cast<VyrVolume*>(body->GetCell(3, v)));
    EXPECT_NEAR(volume, c.volume, 1e-6 * c.volume);
    double area = 0.0;
    int inner = 0;
    for (int f = 1; f <= body->GetNumberOfCells(2); ++f)
    {
      VyrCell* face = body->GetCell(2, f);
      area += VyrQelWdnServices::GetWetArea(static_cast<VyrFace*>(face), nullptr);
      VyrListPtrVyrCell volumes;
      face->GetIncidentCells(3, volumes);
      EXPECT_GE(volumes.Size(), 1) << "face " << f;
      EXPECT_LE(volumes.Size(), 2) << "face " << f;
      inner += volumes.Size() == 2 ? 1 : 0;
    }
    EXPECT_EQ(inner, c.innerFaces);
    EXPECT_NEAR(area, c.area, 1e-6 * c.area);
  }
  // One solid, or solids apart, stay as they are.
  EXPECT_EQ(VyrBodyBuilder::TwoBoxes(1, 2, 3, 1)->GetNumberOfCells(2), 12);
}

// A chain of references that comes back to where it started (a damaged number, a careless writer)
// would have the kernel follow it without end: such a file is refused with the entity named. The
// same numbers inside a name or a comment are no references, and the file reads.
TEST(StepReader, RefusesReferencesThatComeBackToWhereTheyStarted)
{
  const std::string plate = Read(Data("flat-plate.step"));
  const std::string edge = "#20 = ORIENTED_EDGE('',*,*,#19,.T.);";
  const std::string other = "#27 = ORIENTED_EDGE('',*,*,#26,.T.);";
  const std::string line = "#18 = LINE('',#9,#17);";
  const std::string plane = "#44 = PLANE('',#43);";
  struct Case
  {
    const char* name;
    std::string text;
    const char* expected;
  };
  const Case cases[] = {
      {"an oriented edge of itself", Replaced(plate, edge, "#20 = ORIENTED_EDGE('',*,*,#20,.T.);"),
       "is garbled: entity #20 refers back to itself."},
      {"two oriented edges of each other",
       Replaced(Replaced(plate, edge, "#20 = ORIENTED_EDGE('',*,*,#27,.T.);"), other,
                "#27 = ORIENTED_EDGE('',*,*,#20,.T.);"),
       "is garbled: entity #20 refers back to itself through entity #27."},
      {"a curve trimmed from itself",
       Replaced(plate, line, "#18 = TRIMMED_CURVE('',#18,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(200.)),.T.,.PARAMETER.);"),
       "is garbled: entity #18 refers back to itself."},
      {"a surface offset from itself", Replaced(plate, plane, "#44 = OFFSET_SURFACE('',#44,1.,.F.);"),
       "is garbled: entity #44 refers back to itself."},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrBody_var body;
    std::string message;
    EXPECT_EQ(VyrStepReader::Read(Write("cycle.step", c.text).c_str(), body, &message), E_FAIL);
    EXPECT_FALSE(body);
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  }

  // Nor do chains among stray entities that nothing the shape is read from leads to: the kernel
  // reads past them and the plate transfers.
  const std::string last = "#54 = SHAPE_DEFINITION_REPRESENTATION(#8,#53);";
  const std::string passing[] = {
      Replaced(plate, plane, "#44 = PLANE('#44 /* it''s #44',#43) /* #44 ' */;"),
      Replaced(plate, last, last + "\n#60 = ORIENTED_EDGE('',*,*,#60,.T.);"),
      Replaced(plate, last, last + "\n#60 = STYLED_ITEM('',(#61),#45);\n#61 = PRESENTATION_STYLE_ASSIGNMENT((#60));"),
  };
  for (const std::string& text : passing)
  {
    VyrBody_var body;
    std::string message;
    ASSERT_EQ(VyrStepReader::Read(Write("passing.step", text).c_str(), body, &message), S_OK) << message;
    EXPECT_EQ(body->GetNumberOfCells(2), 1);
  }
}

// A part drawn eight times smaller (its length unit an eighth of a millimetre) is read and
// tessellated as the part itself, in proportion: the kernel's healing used to close the smaller
// one's gaps with vertex tolerances of a twentieth of its size, and its tessellation grew ten times
// the triangles.
TEST(StepReader, APartDrawnSmallerIsTessellatedAsThePartInProportion)
{
  const std::string step = VyrTestSharedFolder() + "/corpus/real/gear-pump-body.step";
  if (!std::filesystem::exists(step))
    GTEST_SKIP() << "no corpus part " << step;
  const std::string millimetre = "( LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.) );";
  const std::string eighth =
      "( CONVERSION_BASED_UNIT('EIGHTH',#99901) LENGTH_UNIT() NAMED_UNIT(#99902) );\n"
      "#99901 = LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.125),#99903);\n"
      "#99902 = DIMENSIONAL_EXPONENTS(1.,0.,0.,0.,0.,0.,0.);\n"
      "#99903 = " + millimetre;
  const std::string small = Replaced(Read(step), millimetre, eighth);

  struct Tessellated
  {
    VyrBody_var body;
    VyrTessellationReport report;
  };
  constexpr double kSag = 0.02, kStep = 20.0, kAngle = 0.7853981633974483;  // as the surface mesher asks at size 2
  const auto tessellate = [&](const std::string& path, double scale) {
    Tessellated made;
    std::string message;
    EXPECT_EQ(VyrStepReader::Read(path.c_str(), made.body, &message), S_OK) << message;
    if (made.body)
      made.report = VyrCheckTessellation(*made.body, scale * kSag, scale * kStep, kAngle);
    return made;
  };
  const Tessellated large = tessellate(step, 1.0);
  const Tessellated smaller = tessellate(Write("eighth.step", small), 0.125);
  ASSERT_TRUE(large.body && smaller.body);
  for (int dimension = 0; dimension <= 3; ++dimension)
    EXPECT_EQ(smaller.body->GetNumberOfCells(dimension), large.body->GetNumberOfCells(dimension)) << dimension;
  EXPECT_TRUE(smaller.report.tessellated);
  EXPECT_EQ(smaller.report.emptyFaces, 0);
  EXPECT_NEAR(smaller.report.area, large.report.area / 64.0, 0.005 * large.report.area / 64.0);
  EXPECT_NEAR(smaller.report.triangles, large.report.triangles, 0.1 * large.report.triangles);
}

// A unit whose conversion factor is written as an integer is read by the kernel as converting by 0:
// every length vanishes. The file is refused with that unit named, not only as holding no geometry.
TEST(StepReader, AUnitThatConvertsByZeroIsNamedWhenNoGeometryIsLeft)
{
  const std::string millimetre = "#48 = ( LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.) );";
  const auto inches = [&](const char* factor) {
    return Replaced(Read(Data("flat-plate.step")), millimetre,
                    "#48 = ( CONVERSION_BASED_UNIT('INCH',#9101) LENGTH_UNIT() NAMED_UNIT(#9102) );\n"
                    "#9101 = LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(" + std::string(factor) + "),#9103);\n"
                    "#9102 = DIMENSIONAL_EXPONENTS(1.,0.,0.,0.,0.,0.,0.);\n"
                    "#9103 = ( LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.) );");
  };
  VyrBody_var body;
  std::string message;
  EXPECT_EQ(VyrStepReader::Read(Write("integer-inch.step", inches("25")).c_str(), body, &message), E_FAIL);
  EXPECT_FALSE(body);
  EXPECT_NE(message.find("holds no geometry: entity #48 gives its unit a conversion factor of 0."), std::string::npos)
      << message;

  // Written as a real, the same unit reads the plate 25.4 times as large.
  ASSERT_EQ(VyrStepReader::Read(Write("real-inch.step", inches("25.4")).c_str(), body, &message), S_OK) << message;
  EXPECT_NEAR(VyrQelWdnServices::GetWetArea(static_cast<VyrFace*>(body->GetCell(2, 1)), nullptr),
              20000.0 * 25.4 * 25.4, 1e-6 * 20000.0 * 25.4 * 25.4);
}
