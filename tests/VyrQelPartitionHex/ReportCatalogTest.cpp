// The partition hex mesher's report lines and captured-mesh checks have their texts, and a line
// that carries a count or a size puts it in where the text says.
#include "VyrMsgCatalog.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Builds the text of each key in a table from the same two marker values, then searches it for the
// markers and for unfilled placeholders. The table says how many values a text takes, so a row
// passes only when its text shows just those.
constexpr const char* kCatalog = "VyrQelPartitionHexMesherError";

struct ReportLine
{
  const char* key;
  // From 0 to 2, as the test supplies two values; a 3 would be checked like a 2.
  int parameters;  // how many values the report puts in
};

// Rows starting with Nb take the count as their value, while those starting with One take none.
const ReportLine kLines[] = {
    {"PHMInvalidSupportLocalMeshFaceCapt", 0},
    {"PHMInvalidSupportLocalUnMeshFaceCapt", 0},
    {"Size", 2},
    {"NbCreatedNodes", 1},
    {"NbCreatedElements", 1},
    {"NbPHMCreatedTies", 1},
    {"OnePHMCreatedTie", 0},
    {"NbPHMSeedViolationsAllHex", 1},
    {"NbPHMSeedViolations", 1},
    {"OnePHMSeedViolationAllHex", 0},
    {"OnePHMSeedViolation", 0},
    {"PHMSingleSurfMeshRemoved", 0},
    {"PHMMultiSurfMeshRemoved", 1},
    {"PHMUnwantedWedges", 0},
    {"PHMInconsistent2DMeshTri", 0},
    {"PHMInconsistent2DMeshDistribution", 0},
    {"NbVolumesFailed", 1},
    {"NbPHMSurfFailed", 1},
    {"OnePHMSurfFailed", 0},
    {"NbPHMSweepFailed", 1},
    {"OnePHMSweepFailed", 0},
    {"NbPHMStructuredFailed", 1},
    {"OnePHMStructuredFailed", 0},
    {"NbPHMFreeFailed", 1},
    {"OnePHMFreeFailed", 0},
    {"NbPHMTieFailed", 1},
    {"OnePHMTieFailed", 0},
    {"MeshOK", 0},
    {"PHMInvalid2DMesh", 0},
    {"PHMStructuredDomainWithTri", 0},
    {"PHMStructuredDomainPattern", 0},
    {"PHMInconsistentFaceCaptureOnLateral_Diagnostic", 0},
    {"PHMInconsistentFaceCaptureOnLateral_Advice", 0},
    {"PHMInconsistentFaceCaptureOnTarget_Diagnostic", 0},
    {"PHMInconsistentFaceCaptureOnTarget_Advice", 0},
    {"PHMInconsistentFaceCaptureOnStructured_Diagnostic", 0},
    {"PHMInconsistentFaceCaptureOnStructured_Advice", 0},
};
}  // namespace

TEST(PartitionHexReport, EveryLineHasATextThatTakesItsValues)
{
  // The markers must not occur in the wording itself: a text taking fewer than two values fails if
  // it holds a word such as "command", because of its "mm".
  const std::vector<VyrUnicodeString> values = {VyrUnicodeString("7391"), VyrUnicodeString("mm")};
  for (const ReportLine& line : kLines)
  {
    SCOPED_TRACE(line.key);
    ASSERT_TRUE(VyrMsgCatalog::HasMessage(kCatalog, line.key));
    const std::string text = VyrMsgCatalog::BuildMessage(kCatalog, line.key, values).Str();
    EXPECT_EQ(text.find("/p"), std::string::npos) << "a value left out: " << text;
    EXPECT_EQ(text.find('%'), std::string::npos) << "a printf format in a catalog text: " << text;
    // Comparing two booleans catches both errors, a value that is missing and one that is not
    // expected. With one parameter the text must hold 7391 and must not hold mm.
    EXPECT_EQ(text.find("7391") != std::string::npos, line.parameters >= 1) << text;
    EXPECT_EQ(text.find("mm") != std::string::npos, line.parameters >= 2) << text;
  }
}
