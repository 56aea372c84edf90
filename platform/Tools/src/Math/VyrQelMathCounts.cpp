// Node counts, parities, sizes of layers and rings, ideal degrees and weights of nodes.
#include "VyrQelMath.h"

#include "VyrMathConstants.h"

#include <algorithm>
#include <cmath>

// Stateless formulas turn lengths, sizes and angles into node counts and ratios, and several
// report bad input as -1. ComputeNumberOfNode counts interior nodes only: length 10 at size 3
// rounds to 3 segments and gives 2. NbNodesForWasher builds on that count for a closed circle.
int VyrQelMath::ComputeNumberOfNode(double length, double size)
{
  if (!(size > 0.0) || !(length >= 0.0))
    return -1;
  const double segments = std::max(1.0, std::round(length / size));
  return static_cast<int>(segments) - 1;
}

int VyrQelMath::Parity(int count, double length, double size, int parity)
{
  if (parity <= 0)
    return count;
  if (count < 2)
    return 2;
  if (count % 2 == 0)
    return count;
  // Of the two even neighbours, the one whose segments are closer to the size; the larger on a tie.
  const int below = count - 1;
  const int above = count + 1;
  if (below < 2 || !(size > 0.0) || !(length > 0.0))
    return above;
  // With count 5, length 10 and size 2.2, 4 gives 2.5 (gap 0.3) and 6 gives 1.67 (gap 0.53), so 4
  // is returned.
  const double gapBelow = std::abs(length / below - size);
  const double gapAbove = std::abs(length / above - size);
  return gapBelow < gapAbove ? below : above;
}

double VyrQelMath::HeightToLength(double angle)
{
  if (!(angle > 0.0))
    return -1.0;
  // The sine of half a full turn is zero, so 360 degrees is answered before the division.
  if (angle >= 360.0)
    return 1.0;
  return 1.0 / std::sin(angle * VyrDegreeToRadian / 2.0);
}

double VyrQelMath::HeightToLength(int nodeCount)
{
  if (nodeCount < 3)
    return -1.0;
  return std::cos(VyrPI / nodeCount);
}

double VyrQelMath::DiameterToHeight(double holeDiameter, double ringDiameter)
{
  return (ringDiameter - holeDiameter) / 2.0;
}

int VyrQelMath::NbNodesForWasher(double radius, int nbRows, const double* heights, double meshSize, double minSize)
{
  if (!(radius > 0.0) || !(meshSize > 0.0) || nbRows < 0 || (nbRows > 0 && !heights))
    return -1;
  double total = 0.0;
  for (int row = 0; row < nbRows; ++row)
    total += std::max(heights[row], minSize);
  // The count for the circle halfway through the washer, made even, at least 6.
  const double perimeter = 2.0 * VyrPI * (radius + total / 2.0);
  // A closed circle has as many nodes as segments, hence the 1 added back; 7 segments give 7 here
  // and 8 once made even.
  int count = ComputeNumberOfNode(perimeter, meshSize) + 1;
  if (count % 2)
    ++count;
  return std::max(count, 6);
}

int VyrQelMath::ComputeDegree(double angle, int simplexOnly)
{
  const double quarter = simplexOnly ? 60.0 : 90.0;
  // 180 degrees gives 2, or 3 with simplexOnly; 30 degrees rounds to 0 and is raised to 1.
  return std::max(1, static_cast<int>(std::lround(angle / quarter)));
}

double VyrQelMath::ComputeDeviation(int n, const int* ideal, const int* actual)
{
  if (n < 1 || !ideal || !actual)
    return 0.0;
  double sum = 0.0;
  for (int i = 0; i < n; ++i)
  {
    const double gap = actual[i] - ideal[i];
    sum += gap * gap;
  }
  return sum / n;
}

int VyrQelMath::NodeWeight(int nbTriangles, int nbQuadrangles)
{
  return nbTriangles <= 0 && nbQuadrangles > 0 ? 1 : 0;
}
