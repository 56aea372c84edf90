// One object of the table that a saved topology stream carries: its kind, its old tag, the old tags
// of the objects that bound it, sample points and, for an edge, its length.
//
// Owned by the stream result that it is added to; the arrays are the record's own.
#pragma once

#include <cstdint>

struct VyrQelTopObjectStreamtData
{
  enum Kind : std::int32_t {
    Vertex = 0,
    Edge = 1,
    Domain = 2,
    Region = 3,
  };

  VyrQelTopObjectStreamtData() = default;
  ~VyrQelTopObjectStreamtData();
  VyrQelTopObjectStreamtData(const VyrQelTopObjectStreamtData&) = delete;
  VyrQelTopObjectStreamtData& operator=(const VyrQelTopObjectStreamtData&) = delete;

  std::int32_t kind = Vertex;
  std::uint32_t oldTag = 0;
  // An edge's two end vertices (twice the same for a closed edge), a domain's edges and isolated
  // vertices, a region's domains.
  std::int32_t numberOfBoundingTags = 0;
  std::uint32_t* boundingTags = nullptr;
  std::int32_t numberOfPoints = 0;
  double* points = nullptr;  // 3 doubles a point
  double measure = 0.0;      // the length of an edge
};
