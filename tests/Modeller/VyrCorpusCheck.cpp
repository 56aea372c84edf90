// The check of a folder of STEP parts with an index (index.tsv: file, kind, faces, edges, area,
// size, ...): every part loads, is tidy and tessellates within sag and step, watertight, to within
// 1% of its area at a fine sag. Off by default; run it with
//   VYR_CORPUS=<folder> TestModeller --gtest_also_run_disabled_tests --gtest_filter='Corpus.*'
#include "VyrStepReader.h"
#include "VyrTessellationCheck.h"
#include "VyrTestCorpus.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
constexpr double kFineSag = 0.002;  // of the part's size
constexpr double kAreaTolerance = 0.01;
constexpr int kSagSampling = 7;  // the sag is measured on one triangle in seven
}  // namespace

TEST(Corpus, DISABLED_EveryPartLoadsAndTessellatesWatertightWithinSagStepAndArea)
{
  const char* folder = std::getenv("VYR_CORPUS");
  ASSERT_NE(folder, nullptr) << "set VYR_CORPUS to the folder that holds index.tsv";
  std::vector<VyrTestCorpusPart> index;
  ASSERT_TRUE(VyrTestReadCorpusIndex(folder, index)) << "no index.tsv in " << folder;
  int parts = 0;
  std::printf("%-36s %7s %6s %9s %8s %7s %9s %8s %s\n", "part", "read ms", "faces", "triangles", "area %",
              "sag/s", "side/step", "tess ms", "problem");
  for (const auto& [file, kind, faces, edges, area, size] : index)
  {
    SCOPED_TRACE(file);
    ++parts;
    const double expectedArea = std::stod(area);
    const double meshSize = std::stod(size);
    const auto start = std::chrono::steady_clock::now();
    VyrBody_var body;
    std::string message;
    ASSERT_EQ(VyrStepReader::Read((std::string(folder) + "/" + file).c_str(), body, &message), S_OK)
        << message;
    const auto read = std::chrono::steady_clock::now();

    // The sizes a support asks for (sag 1% of the size, step the size), then a fine sag for the area.
    const double sag = 0.01 * meshSize, step = meshSize;
    const VyrTessellationReport report = VyrCheckTessellation(*body, sag, step, 0.5 * M_PI, kSagSampling);
    const auto tessellated = std::chrono::steady_clock::now();
    EXPECT_TRUE(report.tessellated);
    EXPECT_EQ(report.firstProblem, "");
    EXPECT_LE(report.worstSag, sag * 1.0001);
    EXPECT_LE(report.longestSide, step * (1 + 1e-9));
    EXPECT_EQ(report.unsharedEdges, 0);
    EXPECT_EQ(report.emptyFaces, 0);
    EXPECT_EQ(report.closedFaces, 0);
    EXPECT_EQ(report.degenerateEdges, 0);
    if (kind == "wire")
    {
      EXPECT_EQ(report.coincidentVertices, 0) << "wire members share their vertices";
    }

    double areaError = 0.0;
    if (expectedArea > 0.0 && kind != "wire")
    {
      const VyrTessellationReport fine = VyrCheckTessellation(*body, kFineSag * meshSize, 0.0, 0.2, 1 << 30);
      areaError = (fine.area - expectedArea) / expectedArea;
      EXPECT_LE(std::abs(areaError), kAreaTolerance);
    }
    const auto ms = [](auto from, auto to) {
      return std::chrono::duration<double, std::milli>(to - from).count();
    };
    std::printf("%-36s %7.1f %6d %9d %8.3f %7.3f %9.3f %8.0f %s\n", file.c_str(), ms(start, read),
                report.faces, report.triangles, 100.0 * areaError, report.worstSag / sag,
                report.longestSide / step, ms(read, tessellated), report.firstProblem.c_str());
    std::fflush(stdout);
  }
  EXPECT_GT(parts, 0);
}
