// A cell of the checker database: the platform cell with its manager, its tags, its box and a work
// slot of 64 bits that the checks use as a visit marker (read and written as an integer, a pointer or
// a double; 0 at creation, kept between checks).
#pragma once

#include "VyrQelGeomCell.h"

#include <cstdint>

class VyrMathBox;
class VyrQelGeomDBManager;

class VyrQelGeomObject : public VyrQelGeomCell
{
public:
  explicit VyrQelGeomObject(VyrQelGeomDBManager* manager) : _manager(manager) {}
  ~VyrQelGeomObject() override = default;

  // Prints the object to the print channel.
  virtual void Dump() = 0;

  VyrQelGeomDBManager* GetManager() const { return _manager; }

  // The modeller's tag of the topological object and of its geometry; 0 when missing.
  unsigned int GetTopTag() const;
  unsigned int GetGeomTag() const;
  // The topological object's box, in the body's frame; left as it is without one.
  void Get3DBoundingBox(VyrMathBox& box) const;

  std::int64_t GetWorkAsInt() const;
  void SetWorkAsInt(std::int64_t value);
  void* GetWorkAsPtr() const;
  void SetWorkAsPtr(void* pointer);
  double GetWorkAsDouble() const;
  void SetWorkAsDouble(double value);

private:
  VyrQelGeomDBManager* _manager;
  std::uint64_t _work = 0;
};
