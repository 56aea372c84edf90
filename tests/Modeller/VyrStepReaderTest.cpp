#include "VyrStepReader.h"

#include "VyrFace.h"
#include "VyrQelWdnServices.h"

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
