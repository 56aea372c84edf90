// One piece of geometry that a topological object stands on: a CAD cell under its support path,
// bare coordinates, or a reference to two other records; with its topology tag, an abscissa on an
// edge (a fraction of the edge, in [0, 1] when on it; -1 when none) and flags.
//
// The record holds one reference on its path and none on its cell or referenced records.
#pragma once

#include "VyrQelList.h"

#include <cstdint>

class VyrCell;
class VyrQelPath;

// The flags of a geometry record.
enum class VyrQelTopGeometryDataFlag : std::uint32_t {
  External = 0x1,
  TopologyTag = 0x4,
  Reference = 0x8,
  Coordinates = 0x10,
  Referenced = 0x20,
  CoordinatesSecured = 0x40,
};

class VyrQelTopGeometryData
{
public:
  VyrQelTopGeometryData(VyrCell* cell, VyrQelPath* path, int dimension, unsigned topologyTag,
                        double abscissa);
  VyrQelTopGeometryData(VyrCell* cell, VyrQelPath* path, int dimension, const double coordinates[3],
                        unsigned topologyTag, double abscissa);
  VyrQelTopGeometryData(const double coordinates[3], int dimension, unsigned topologyTag);
  VyrQelTopGeometryData(VyrQelTopGeometryData* references[2], int dimension, double abscissa);
  VyrQelTopGeometryData(const VyrQelTopGeometryData&) = delete;
  VyrQelTopGeometryData& operator=(const VyrQelTopGeometryData&) = delete;
  virtual ~VyrQelTopGeometryData();

  // 1 when both records name the same geometry within the tolerance (a length for points, a
  // fraction for abscissas); a difference equal to the tolerance counts as equal.
  int IsEqual(const VyrQelTopGeometryData* other, double tolerance) const;

  // Counts the records with a cell by dimension and external flag. Returns 0.
  static int GeometriesInfos(const VyrQelList<VyrQelTopGeometryData>& list, int& vertices,
                             int& externalVertices, int& edges, int& externalEdges, int& faces,
                             int& externalFaces);
  // Orders by ascending cell dimension, external records first within a dimension. Returns 0.
  static int SortGeometries(VyrQelList<VyrQelTopGeometryData>& list);

  double GetAbscissa() const { return _Abscissa; }
  VyrCell* GetCell() const { return _Cell; }
  const double* GetCoordinates() const { return _Coordinates; }
  void SetCoordinates(const double coordinates[3]);
  int GetDimension() const { return _Dimension; }
  int GetProjId() const { return _ProjId; }
  void SetProjId(int id) { _ProjId = id; }
  void GetReferences(VyrQelTopGeometryData*& first, VyrQelTopGeometryData*& second) const
  {
    first = _References[0];
    second = _References[1];
  }
  void SetReferences(VyrQelTopGeometryData* first, VyrQelTopGeometryData* second);
  VyrQelPath* GetSupport() const { return _Support; }
  unsigned GetTopologyTag() const { return _TopologyTag; }
  void SetTopologyTag(unsigned tag);
  unsigned GetCellTag() const { return _CellTag; }
  bool IsAReference() const { return Has(VyrQelTopGeometryDataFlag::Reference); }
  bool IsCoordinates() const { return Has(VyrQelTopGeometryDataFlag::Coordinates); }
  bool IsCoordinatesSecured() const { return Has(VyrQelTopGeometryDataFlag::CoordinatesSecured); }
  bool IsGeometryExternal() const { return Has(VyrQelTopGeometryDataFlag::External); }
  void SetGeometryExternal(bool external);
  bool IsReferenced() const { return Has(VyrQelTopGeometryDataFlag::Referenced); }
  void SetReferenced(bool referenced);
  bool IsTopology() const { return Has(VyrQelTopGeometryDataFlag::TopologyTag); }
  bool IsOnAbscissa() const { return _Abscissa >= 0.0 && _Abscissa <= 1.0; }
  bool IsValid() const { return _Cell && _Support; }
  // True when cell and path are present; dimension receives the record's dimension.
  bool IsGeometry(int& dimension) const;

private:
  bool Has(VyrQelTopGeometryDataFlag flag) const { return (_Flags & static_cast<std::uint32_t>(flag)) != 0; }

  double _Coordinates[3] = {0.0, 0.0, 0.0};
  double _Abscissa = -1.0;
  VyrQelTopGeometryData* _References[2] = {nullptr, nullptr};
  VyrCell* _Cell = nullptr;
  VyrQelPath* _Support = nullptr;  // referenced
  unsigned _TopologyTag = 0;
  unsigned _CellTag = 0;
  int _ProjId = 0;
  int _Dimension = 0;
  std::uint32_t _Flags = 0;
};
