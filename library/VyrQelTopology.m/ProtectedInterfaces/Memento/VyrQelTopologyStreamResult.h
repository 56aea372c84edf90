// The map from the tags that a mesh part knows to the objects of a topology rebuilt by replaying its
// stream.
//
// The stream reader hands over the table of the objects that existed when the stream was saved;
// UpdateMap finds for each one the matching object of the replayed topology (by kind, bounding
// objects, sample points and length, within the support's point tolerance), after which GetNewTag
// answers for the rest of the system. The topology manager keeps the stream result.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>

class VyrQelMapUIntToPtr;
class VyrQelTopManager;
struct VyrQelTopObjectStreamtData;

class VyrQelTopologyStreamResult
{
public:
  explicit VyrQelTopologyStreamResult(VyrQelTopManager* manager);
  virtual ~VyrQelTopologyStreamResult();
  VyrQelTopologyStreamResult(const VyrQelTopologyStreamResult&) = delete;
  VyrQelTopologyStreamResult& operator=(const VyrQelTopologyStreamResult&) = delete;

  // Takes ownership of record; E_INVALIDARG for null.
  HRESULT Add(VyrQelTopObjectStreamtData* record);
  void Reset();
  // Virtual so that the topology manager, in the module below, reaches it through the object.
  virtual HRESULT UpdateMap();
  bool IsUpdated() const { return _Mapped != 0; }
  // 0 when the old tag is unknown or maps to no object.
  std::uint32_t GetNewTag(std::uint32_t oldTag) const;

  // The record counts per kind, as the reader sets them.
  void SetNumberOfObjects(std::uint32_t vertices, std::uint32_t edges, std::uint32_t domains,
                          std::uint32_t regions);
  std::uint32_t GetNumberOfVertices() const { return _Counts[0]; }
  std::uint32_t GetNumberOfEdges() const { return _Counts[1]; }
  std::uint32_t GetNumberOfDomains() const { return _Counts[2]; }
  std::uint32_t GetNumberOfRegions() const { return _Counts[3]; }

private:
  std::uint32_t GetVertex(const VyrQelTopObjectStreamtData* record) const;
  std::uint32_t GetEdge(const VyrQelTopObjectStreamtData* record) const;
  std::uint32_t GetDomain(const VyrQelTopObjectStreamtData* record) const;
  std::uint32_t GetRegion(const VyrQelTopObjectStreamtData* record) const;

  double _Tolerance = 0.001;
  VyrQelTopManager* _Manager = nullptr;
  std::uint32_t _Counts[4] = {0, 0, 0, 0};
  VyrQelArrayOfPtr _Records;  // owned
  std::unique_ptr<VyrQelMapUIntToPtr> _TagMap;
  std::uint32_t _Mapped = 0;
};
