// Rotating-quad configurations of inner nodes: three or five quadrangles, or one triangle with two
// or four quadrangles, around a node.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStTools.h"

namespace
{
// The configuration's counter (0 to 3), or -1 for none.
int Configuration(int trias, int quads)
{
  // The returned number is also the index into the callers' counter arrays, so both must keep the
  // same order. One triangle with four quadrangles gives 2; four quadrangles alone give -1.
  if (trias == 0 && quads == 3)
    return 0;
  if (trias == 0 && quads == 5)
    return 1;
  if (trias == 1 && quads == 4)
    return 2;
  if (trias == 1 && quads == 2)
    return 3;
  return -1;
}

// Faces are told apart by their number of fathers, 3 or 4; a face with another number is not
// counted.
int ConfigurationOf(const VyrQelStListOfObjects& faces)
{
  int trias = 0;
  int quads = 0;
  for (VyrQelStObject* face : faces)
  {
    if (face->GetNbOfFathers() == 3)
      ++trias;
    else if (face->GetNbOfFathers() == 4)
      ++quads;
  }
  return Configuration(trias, quads);
}
}  // namespace

// At most one counter becomes 1. The list keeps the node's faces even when they form no
// configuration, but it is empty for a boundary node or one excluded by surfaceOnly.
HRESULT VyrQelStComputeRotatingQuad(VyrQelStNode* node, VyrQelStListOfObjects& faces, int& first, int& second,
                                    int& third, int& fourth, int surfaceOnly)
{
  first = second = third = fourth = 0;
  faces.Reset();
  if (!node)
    return E_INVALIDARG;
  if (VyrQelStObject::GetNbOfBoundary(node) != 0)
    return S_OK;
  if (surfaceOnly && node->GetSupportDimension() != 2)
    return S_OK;
  node->GetLinkedFaces(faces, nullptr);
  int* counters[4] = {&first, &second, &third, &fourth};
  const int configuration = ConfigurationOf(faces);
  if (configuration >= 0)
    *counters[configuration] = 1;
  return S_OK;
}

HRESULT VyrQelStComputeRotatingQuads(VyrIQelStudio* studio, int& first, int& second, int& third, int& fourth)
{
  first = second = third = fourth = 0;
  if (!studio)
    return E_INVALIDARG;
  int* counters[4] = {&first, &second, &third, &fourth};
  // One list serves the whole studio, so it is emptied before each node; faces left from the
  // previous node would falsify the counts.
  VyrQelStListOfObjects faces(10);
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
    for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    {
      // Only the boundary test filters nodes here; the support dimension is not looked at, as with
      // surfaceOnly at 0.
      if (VyrQelStObject::GetNbOfBoundary(node) != 0)
        continue;
      faces.Reset();
      static_cast<VyrQelStNode*>(node)->GetLinkedFaces(faces, nullptr);
      const int configuration = ConfigurationOf(faces);
      if (configuration >= 0)
        ++*counters[configuration];
    }
  return S_OK;
}
