/*
 * Fits an oriented box to a point cloud, taking its axes from the eigenvectors of the covariance
 * and its size from the extents along them. Both constructors end in Build, which clears _empty
 * last; null or empty input never reaches it. Each entry of _axes is a half-axis, carrying
 * direction and half-length together.
 */
#include "VyrMathOBB.h"

#include <Eigen/Dense>

#include <algorithm>
#include <limits>
#include <vector>

VyrMathOBB::VyrMathOBB(const VyrMathPoint* points, int count)
{
  if (!points || count < 1)
    return;
  std::vector<double> coordinates(static_cast<std::size_t>(count) * 3);
  for (int i = 0; i < count; ++i)
    points[i].GetCoord(&coordinates[static_cast<std::size_t>(i) * 3]);
  Build(count, coordinates.data());
}

VyrMathOBB::VyrMathOBB(int count, const double* coordinates)
{
  if (coordinates && count >= 1)
    Build(count, coordinates);
}

void VyrMathOBB::Build(int count, const double* coordinates)
{
  // Principal directions of the points' covariance, then their extent along each direction.
  Eigen::Vector3d mean = Eigen::Vector3d::Zero();
  for (int i = 0; i < count; ++i)
    mean += Eigen::Vector3d(coordinates + 3 * i);
  mean /= count;
  Eigen::Matrix3d covariance = Eigen::Matrix3d::Zero();
  for (int i = 0; i < count; ++i)
  {
    const Eigen::Vector3d d = Eigen::Vector3d(coordinates + 3 * i) - mean;
    // The sum is not divided by the count, since scaling the matrix leaves its eigenvectors
    // unchanged.
    covariance += d * d.transpose();
  }
  const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(covariance);
  Eigen::Matrix3d directions = solver.eigenvectors();  // by increasing eigenvalue
  // Largest spread first; keep the frame direct.
  directions.col(0).swap(directions.col(2));
  // Swapping two columns reverses the handedness, so the third is recomputed from the other two.
  directions.col(2) = directions.col(0).cross(directions.col(1));

  Eigen::Vector3d low = Eigen::Vector3d::Constant(std::numeric_limits<double>::max());
  Eigen::Vector3d high = Eigen::Vector3d::Constant(-std::numeric_limits<double>::max());
  for (int i = 0; i < count; ++i)
  {
    const Eigen::Vector3d local = directions.transpose() * (Eigen::Vector3d(coordinates + 3 * i) - mean);
    low = low.cwiseMin(local);
    high = high.cwiseMax(local);
  }
  // The mean need not be the middle: local values -1, -1, 2 give a centre offset of 0.5 and a
  // half-length of 1.5.
  const Eigen::Vector3d center = mean + directions * ((low + high) / 2.0);
  const Eigen::Vector3d half = (high - low) / 2.0;
  _center = VyrMathPoint(center.x(), center.y(), center.z());
  for (int k = 0; k < 3; ++k)
  {
    const Eigen::Vector3d axis = directions.col(k) * half[k];
    _axes[k] = VyrMathVector(axis.x(), axis.y(), axis.z());
  }
  _empty = false;
}
