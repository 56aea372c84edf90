#include "VyrFreeVolumeTetrahedra.h"

#include "VyrScopeExit.h"

#include <cerrno>
#include <cstddef>
#include <exception>
#include <iostream>
#include <numeric>
#include <random>
#include <streambuf>
#include <string>
#include <unistd.h>
#include <utility>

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

// What the mesher prints, on a line of its own, when its advancing front has stopped with faces still
// open. It then repairs the region around them, and the mesh it hands back after that repair keeps
// cells it can neither mend nor remove, which stall its final optimisation.
constexpr char kFrontLeftOpenReport[] = "open faces found";
// The reports are short lines; only their start is kept to look for the one above (the progress
// lines of the front run on without an end of line).
constexpr std::size_t kReportLength = 128;

// Takes the place of the mesher's standard output, where it reports its progress: drops what it is
// told and, when asked, ends the process with the verdict `FrontLeftOpen` at the report above.
class ReportWatch : public std::streambuf
{
public:
  ReportWatch(int descriptor, bool stopWhenFrontLeftOpen)
      : _descriptor(descriptor),
        _stop(stopWhenFrontLeftOpen)
  {}

protected:
  int_type overflow(int_type c) override
  {
    if (traits_type::eq_int_type(c, traits_type::eof()))
      return traits_type::not_eof(c);
    const char character = traits_type::to_char_type(c);
    if (character == '\n' || character == '\r')
    {
      if (_stop && _line.find(kFrontLeftOpenReport) != std::string::npos)
      {
        WriteValue(_descriptor, VyrFreeVolumeVerdict::FrontLeftOpen);
        ::_exit(0);
      }
      _line.clear();
    }
    else if (_line.size() < kReportLength)
      _line.push_back(character);
    return c;
  }

private:
  int _descriptor;
  bool _stop;
  std::string _line;
};

// The order in which points or triangles go to the mesher: as given for order 0, else a shuffle
// drawn from a generator seeded with the order (its sequence is fixed by the standard, and the
// shuffle is our own, so the order is the same on every run and every machine).
std::vector<int> Order(std::size_t count, std::minstd_rand& draw, int order)
{
  std::vector<int> sequence(count);
  std::iota(sequence.begin(), sequence.end(), 0);
  if (order == 0)
    return sequence;
  for (std::size_t i = count; i > 1; --i)
    std::swap(sequence[i - 1], sequence[static_cast<std::size_t>(draw() % i)]);
  return sequence;
}
}  // namespace

// Runs in a process of its own: nglib keeps global state and can crash on a boundary it cannot
// fill, and a crash there must come back as a failure, not end the host.
extern "C" void VyrFreeVolumeRunTetrahedra(int descriptor, const std::vector<VyrMathPoint>& points,
                                           const std::vector<std::array<int, 3>>& boundary, double meshSize,
                                           int order, bool stopWhenFrontLeftOpen)
{
  ReportWatch watch(descriptor, stopWhenFrontLeftOpen);
  std::streambuf* const output = std::cout.rdbuf(&watch);
  const VyrScopeExit restore([output] { std::cout.rdbuf(output); });

  // The mesher's point k + 1 is the boundary point given[k]; at[i] is the mesher's place of point i.
  std::minstd_rand draw(static_cast<std::minstd_rand::result_type>(order));
  const std::vector<int> given = Order(points.size(), draw, order);
  const std::vector<int> triangles = Order(boundary.size(), draw, order);
  std::vector<int> at(points.size());
  for (std::size_t k = 0; k < given.size(); ++k)
    at[static_cast<std::size_t>(given[k])] = static_cast<int>(k);

  nglib::Ng_Init();
  nglib::Ng_Mesh* mesh = nglib::Ng_NewMesh();
  for (const int i : given)
  {
    const VyrMathPoint& point = points[static_cast<std::size_t>(i)];
    double coordinates[3] = {point[0], point[1], point[2]};
    nglib::Ng_AddPoint(mesh, coordinates);
  }
  for (const int t : triangles)
  {
    const std::array<int, 3>& triangle = boundary[static_cast<std::size_t>(t)];
    int corners[3];
    for (std::size_t c = 0; c < 3; ++c)
      corners[c] = at[static_cast<std::size_t>(triangle[c])] + 1;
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
  for (int k = 0; verdict == VyrFreeVolumeVerdict::Filled && k < boundaryPoints; ++k)
  {
    double coordinates[3];
    nglib::Ng_GetPoint(mesh, k + 1, coordinates);
    if (!(VyrMathPoint(coordinates[0], coordinates[1], coordinates[2]) ==
          points[static_cast<std::size_t>(given[static_cast<std::size_t>(k)])]))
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
  // The mesher's places of the boundary points back to their indices; the added points keep theirs.
  auto index = [&given, boundaryPoints](int place) {
    return place < boundaryPoints ? given[static_cast<std::size_t>(place)] : place;
  };
  const std::int64_t cells = nglib::Ng_GetNE(mesh);
  if (!WriteValue(descriptor, cells))
    return;
  for (int e = 1; e <= cells; ++e)
  {
    int corners[NG_VOLUME_ELEMENT_MAXPOINTS];
    nglib::Ng_GetVolumeElement(mesh, e, corners);
    const std::int32_t tetrahedron[4] = {index(corners[0] - 1), index(corners[1] - 1), index(corners[2] - 1),
                                         index(corners[3] - 1)};
    if (!WriteAll(descriptor, tetrahedron, sizeof tetrahedron))
      return;
  }
}
