// The washer base: the tables of a hole's contour and outer points; a washer without a shape has no
// pattern.
#include "VyrQelF2DHole.h"

#include "VyrQelF2DFrontNode.h"

#include <limits>

VyrQelF2DHole::VyrQelF2DHole() { Clear(); }

VyrQelF2DHole::~VyrQelF2DHole() = default;

void VyrQelF2DHole::Clear()
{
  for (int i = 0; i < kMaxContour; ++i)
  {
    ContourNodes[i] = nullptr;
    ContourCoordinates[i][0] = ContourCoordinates[i][1] = ContourCoordinates[i][2] = 0.0;
  }
  for (int i = 0; i < kMaxOuter; ++i)
  {
    OuterNodes[i] = nullptr;
    OuterRecords[i] = VyrQelF2DOuterRecord();
    OuterCoordinates[i][0] = OuterCoordinates[i][1] = OuterCoordinates[i][2] = 0.0;
  }
  for (int i = 0; i < 4; ++i)
  {
    CornerCoordinates[i][0] = CornerCoordinates[i][1] = CornerCoordinates[i][2] = 0.0;
    CornerIndices[i] = -1;
  }
  Size = -1.0;
  ContourCount = 0;
  OuterCount = 0;
  Box = VyrMathBox();
}

HRESULT VyrQelF2DHole::SetContour(int count, VyrQelF2DFrontNode** nodes, const double (*coordinates)[3],
                                  double size)
{
  if (count < 4 || count > kMaxContour)
    return E_INVALIDARG;
  for (int i = 0; i < count; ++i)
  {
    ContourNodes[i] = nodes ? nodes[i] : nullptr;
    for (int axis = 0; axis < 3; ++axis)
      ContourCoordinates[i][axis] = coordinates[i][axis];
  }
  ContourCount = count;
  Size = size;
  return S_OK;
}

int VyrQelF2DHole::GetContourOuterPairs(int, int& pairCount, int*& pairs)
{
  pairCount = 0;
  pairs = nullptr;
  return 1;
}

int VyrQelF2DHole::GetElementTable(int& count, VyrQelF2DFrontNode**& nodes)
{
  count = -1;
  nodes = nullptr;
  return 1;
}

int VyrQelF2DHole::GetSideOuterPoints(int, int& count, int*)
{
  count = -1;
  return 1;
}

int VyrQelF2DHole::GetSide(int, int& count, int*)
{
  count = -1;
  return 1;
}

void VyrQelF2DHole::GetBox(VyrMathBox& box) const { box = Box; }

void VyrQelF2DHole::FlagContourNodes()
{
  for (int i = 0; i < ContourCount; ++i)
    if (ContourNodes[i])
      ContourNodes[i]->Flags = 1;
}

void VyrQelF2DHole::UnflagContourNodes()
{
  for (int i = 0; i < ContourCount; ++i)
    if (ContourNodes[i] && ContourNodes[i]->Flags == 1)
      ContourNodes[i]->Flags = 0;
}
