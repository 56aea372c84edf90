/*
 * Checks the continuity verdict between two faces across their shared edge: 1 for a sharp edge, 2
 * for a smooth one, 0 when the question makes no sense. A helper gathers the verdicts of a whole
 * body, and the tests compare them with bodies whose edges are known in advance.
 */
#include "VyrBody.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrListPtrVyrCell.h"
#include "VyrPvqTopTools.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

namespace
{
// Half a degree in radians, 0.5 × π / 180, passed as the angular tolerance.
constexpr double kHalfDegree = 0.0087266463;

// Continuity answers across every edge of a body that bounds exactly two faces.
std::vector<int> Answers(const VyrBody& body)
{
  std::vector<int> answers;
  // Cells and list entries are numbered from 1, hence the inclusive bound.
  for (int e = 1; e <= body.GetNumberOfCells(1); ++e)
  {
    auto* edge = static_cast<VyrEdge*>(body.GetCell(1, e));
    VyrListPtrVyrCell faces;
    edge->GetIncidentCells(2, faces);
    if (faces.Size() == 2)
      answers.push_back(VyrPvqTopTools::GetContinuity(nullptr, edge, static_cast<VyrFace*>(faces[1]),
                                                      static_cast<VyrFace*>(faces[2]), kHalfDegree));
  }
  return answers;
}
}  // namespace

TEST(Continuity, BoxEdgesAreSharpAndTheSplitTubeSeamsSmooth)
{
  VyrBody_var box = VyrTestBodies::Box();
  const std::vector<int> sharp = Answers(*box);
  ASSERT_EQ(sharp.size(), 12u);
  for (const int answer : sharp)
    EXPECT_EQ(answer, 1);

  VyrBody_var tube = VyrTestBodies::Tube();
  const std::vector<int> seams = Answers(*tube);
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(seams.empty());
  for (const int answer : seams)
    EXPECT_EQ(answer, 2);
}

TEST(Continuity, NullArgumentsAndFacesTheEdgeDoesNotBoundGiveZero)
{
  VyrBody_var box = VyrTestBodies::Box();
  auto* edge = static_cast<VyrEdge*>(box->GetCell(1, 1));
  VyrListPtrVyrCell faces;
  edge->GetIncidentCells(2, faces);
  ASSERT_EQ(faces.Size(), 2);
  auto* face1 = static_cast<VyrFace*>(faces[1]);
  auto* face2 = static_cast<VyrFace*>(faces[2]);
  VyrFace* other = nullptr;
  // Two of the box's six faces meet at the edge, so the scan stops at the first of the other four.
  for (int f = 1; f <= box->GetNumberOfCells(2) && !other; ++f)
    if (box->GetCell(2, f) != face1 && box->GetCell(2, f) != face2)
      other = static_cast<VyrFace*>(box->GetCell(2, f));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(VyrPvqTopTools::GetContinuity(nullptr, nullptr, face1, face2, kHalfDegree), 0);
  EXPECT_EQ(VyrPvqTopTools::GetContinuity(nullptr, edge, nullptr, face2, kHalfDegree), 0);
  EXPECT_EQ(VyrPvqTopTools::GetContinuity(nullptr, edge, face1, other, kHalfDegree), 0);
}
