#include "VyrStepReader.h"

#include "VyrBodyBuilder.h"
#include "VyrFace.h"
#include "VyrQelWdnServices.h"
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
      {"mistyped reference", Write("mistyped.step", mistyped), "garbled: entity #17 cannot be read"},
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

// Partitioned solids are written as touching solids, one a block. Read, they are one body whose
// volumes share the faces they have in common: each face bounds one volume, or two where blocks
// meet; the faces, each once, cover the outer skin and the inner walls; the volumes fill the part.
TEST(StepReader, TouchingSolidsShareTheirCommonFaces)
{
  const char* shared = std::getenv("VYR_SHARED_DIR");
  const char* source = std::getenv("VYR_SOURCE_DIR");
  const std::string folder = shared ? std::string(shared) : std::string(source ? source : ".") + "/../shared";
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
