// The contours of a face partition as lists of their edges, for the walks that look at ring faces
// (faces with exactly two contours) around a hole.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrQelStListOfPartitions.h"

#include <memory>
#include <vector>

struct VyrQelStFaceContours
{
  // The contours of the face in the order it gives them; none for a null face or one that is not a
  // face partition.
  explicit VyrQelStFaceContours(VyrIQelStPartition* face)
  {
    if (!face || face->GetDimension() != 2)
      return;
    VyrQelStListOfPartitions all(10);
    int* starts = nullptr;
    const int count = face->GetContours(all, starts, 0);
    const std::unique_ptr<int[]> release(starts);
    if (count <= 0 || !starts)
      return;
    for (int c = 0; c < count; ++c)
    {
      VyrQelStListOfPartitions& contour = contours.emplace_back(4);
      for (int k = starts[c]; k < starts[c + 1] && k < all.GetNumberOf(); ++k)
        contour.Add(all[k]);
    }
  }

  int Count() const { return static_cast<int>(contours.size()); }
  // The first edge of contour c (0-based), or null.
  VyrIQelStPartition* FirstEdge(int c) const
  {
    const VyrQelStListOfPartitions& contour = contours[static_cast<std::size_t>(c)];
    return contour.GetNumberOf() > 0 ? contour[0] : nullptr;
  }

  std::vector<VyrQelStListOfPartitions> contours;
};
