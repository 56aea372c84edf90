#include "VyrFreeVolumeTetrahedra.h"

#include <cerrno>
#include <cstddef>
#include <exception>
#include <unistd.h>

namespace nglib
{
#include <nglib.h>
}

namespace
{
// Writes all of a buffer to a descriptor; false when the reader has gone.
bool WriteAll(int descriptor, const void* data, std::size_t size)
{
  const char* bytes = static_cast<const char*>(data);
  while (size > 0)
  {
    const ssize_t written = ::write(descriptor, bytes, size);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

template <class Value>
bool WriteValue(int descriptor, const Value& value)
{
  return WriteAll(descriptor, &value, sizeof value);
}
}  // namespace

// Runs in a process of its own: nglib keeps global state and can crash on a boundary it cannot
// fill, and a crash there must come back as a failure, not end the host.
extern "C" void VyrFreeVolumeRunTetrahedra(int descriptor, const std::vector<VyrMathPoint>& points,
                                           const std::vector<std::array<int, 3>>& boundary, double meshSize)
{
  nglib::Ng_Init();
  nglib::Ng_Mesh* mesh = nglib::Ng_NewMesh();
  for (const VyrMathPoint& point : points)
  {
    double coordinates[3] = {point[0], point[1], point[2]};
    nglib::Ng_AddPoint(mesh, coordinates);
  }
  for (const std::array<int, 3>& triangle : boundary)
  {
    int corners[3] = {triangle[0] + 1, triangle[1] + 1, triangle[2] + 1};
    nglib::Ng_AddSurfaceElement(mesh, nglib::NG_TRIG, corners);
  }

  nglib::Ng_Meshing_Parameters parameters;
  parameters.maxh = meshSize;
  parameters.optsurfmeshenable = 0;
  parameters.second_order = 0;
  // The mesher throws where its boundary is open or crosses itself.
  nglib::Ng_Result generated = nglib::NG_ERROR;
  try
  {
    generated = nglib::Ng_GenerateVolumeMesh(mesh, &parameters);
  }
  catch (const std::exception&)
  {
    generated = nglib::NG_ERROR;
  }
  const int boundaryPoints = static_cast<int>(points.size());
  VyrFreeVolumeVerdict verdict = VyrFreeVolumeVerdict::Filled;
  if (generated != nglib::NG_OK)
    verdict = VyrFreeVolumeVerdict::Failed;
  else if (nglib::Ng_GetNSE(mesh) != static_cast<int>(boundary.size()) || nglib::Ng_GetNP(mesh) < boundaryPoints)
    verdict = VyrFreeVolumeVerdict::ChangedBoundary;
  for (int i = 0; verdict == VyrFreeVolumeVerdict::Filled && i < boundaryPoints; ++i)
  {
    double coordinates[3];
    nglib::Ng_GetPoint(mesh, i + 1, coordinates);
    if (!(VyrMathPoint(coordinates[0], coordinates[1], coordinates[2]) == points[static_cast<std::size_t>(i)]))
      verdict = VyrFreeVolumeVerdict::MovedBoundaryPoint;
  }
  for (int e = 1; verdict == VyrFreeVolumeVerdict::Filled && e <= nglib::Ng_GetNE(mesh); ++e)
  {
    int corners[NG_VOLUME_ELEMENT_MAXPOINTS];
    if (nglib::Ng_GetVolumeElement(mesh, e, corners) != nglib::NG_TET)
      verdict = VyrFreeVolumeVerdict::NotATetrahedron;
  }
  if (!WriteValue(descriptor, verdict) || verdict != VyrFreeVolumeVerdict::Filled)
    return;

  const std::int64_t added = nglib::Ng_GetNP(mesh) - boundaryPoints;
  if (!WriteValue(descriptor, added))
    return;
  for (int i = boundaryPoints; i < nglib::Ng_GetNP(mesh); ++i)
  {
    double coordinates[3];
    nglib::Ng_GetPoint(mesh, i + 1, coordinates);
    if (!WriteAll(descriptor, coordinates, sizeof coordinates))
      return;
  }
  const std::int64_t cells = nglib::Ng_GetNE(mesh);
  if (!WriteValue(descriptor, cells))
    return;
  for (int e = 1; e <= cells; ++e)
  {
    int corners[NG_VOLUME_ELEMENT_MAXPOINTS];
    nglib::Ng_GetVolumeElement(mesh, e, corners);
    const std::int32_t tetrahedron[4] = {corners[0] - 1, corners[1] - 1, corners[2] - 1, corners[3] - 1};
    if (!WriteAll(descriptor, tetrahedron, sizeof tetrahedron))
      return;
  }
}
