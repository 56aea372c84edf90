// A body written to STEP and read back is the same body: the same cells and the same measures.
#include "VyrStepReader.h"
#include "VyrStepWriter.h"
#include "VyrTestBodies.h"

#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrQelWdnServices.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace
{
// Prefixes the name so that files of this test stand apart from others in the shared temporary
// folder.
std::string TemporaryPath(const std::string& name)
{
  return (std::filesystem::temp_directory_path() / ("VyrStepWriterTest-" + name)).string();
}

// Adds up the face areas. A body without faces is measured by its edge lengths instead, which
// matches the choice between area and length made for the expected value below.
double Measure(const VyrBody& body)
{
  double measure = 0.0;
  for (int i = 1; i <= body.GetNumberOfCells(2); ++i)
    measure += VyrQelWdnServices::GetWetArea(static_cast<VyrFace*>(body.GetCell(2, i)), nullptr);
  if (body.GetNumberOfCells(2) == 0)
    for (int i = 1; i <= body.GetNumberOfCells(1); ++i)
      measure += VyrQelWdnServices::GetLength(static_cast<VyrEdge*>(body.GetCell(1, i)), nullptr);
  return measure;
}

std::string Read(const std::string& path)
{
  // Binary mode keeps line ends untranslated, so two files compare byte for byte.
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(StepWriter, ABodyReadBackIsTheSameBody)
{
  for (const VyrTestBodies::Named& named : VyrTestBodies::SmallBodies())
  {
    SCOPED_TRACE(named.name);
    const VyrBody_var body = named.build();
    const std::string path = TemporaryPath(named.name + ".step");
    // Starts non-empty, so the check after the write shows that a successful write clears the
    // message.
    std::string message = "unchanged";
    ASSERT_EQ(VyrStepWriter::Write(path.c_str(), body.Get(), &message), S_OK) << message;
    EXPECT_EQ(message, "");

    VyrBody_var read;
    ASSERT_EQ(VyrStepReader::Read(path.c_str(), read, &message), S_OK) << message;
    for (int dimension = 0; dimension <= 2; ++dimension)
      EXPECT_EQ(read->GetNumberOfCells(dimension), body->GetNumberOfCells(dimension)) << "dimension " << dimension;
    const double expected = named.area > 0.0 ? named.area : named.length;
    // The tolerance is relative: for a measure of 400 the result may be off by 0.0004.
    EXPECT_NEAR(Measure(*read), expected, 1e-6 * expected);

    // The same body gives the same bytes.
    const std::string first = Read(path);
    // Writes over the same path, which is why the first bytes were read into a string beforehand.
    ASSERT_EQ(VyrStepWriter::Write(path.c_str(), body.Get(), &message), S_OK);
    EXPECT_EQ(Read(path), first);
    std::filesystem::remove(path);
  }
}

TEST(StepWriter, RefusesWhatItCannotWrite)
{
  const VyrBody_var body = VyrTestBodies::Plate();
  EXPECT_EQ(VyrStepWriter::Write(nullptr, body.Get()), E_INVALIDARG);
  EXPECT_EQ(VyrStepWriter::Write(TemporaryPath("none.step").c_str(), nullptr), E_INVALIDARG);
  std::string message;
  // The parent folder does not exist, so the file cannot be opened. The message must then contain
  // the full path that was asked for.
  const std::string folder = TemporaryPath("no-such-folder") + "/plate.step";
  EXPECT_EQ(VyrStepWriter::Write(folder.c_str(), body.Get(), &message), E_FAIL);
  EXPECT_NE(message.find(folder), std::string::npos) << message;
}
