// A cell of a body's boundary representation: a vertex (dimension 0), an edge (1), a face (2) or a
// volume (3); a body is a cell as well (VyrBody).
//
// Cells are components: reference counted, created by their body when it is read or built, and
// alive as long as a reference is held. A cell belongs to one body (a body to itself); `GetBody` is
// null once that body is gone, and the queries that need the body (boundary, incident cells,
// curves, surfaces and p-curves, which belong to the body's factory) then answer nothing.
// Two cells are equal when they are the same cell. The persistent tag numbers the cells of a body
// from 1 in a fixed order (the order of the body's domains and of their boundaries), so the same
// file gives the same tags in every run.
//
// Attributes: any caller keeps data of its own on a cell under a key from
// VyrGiveUniqueAttributeKey; a datum is copied in, read back in place (null when absent) and
// removed by key.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrListPtrVyrCell.h"
#include "VyrOrientation.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class VyrBody;
class VyrBoundaryIterator;
class VyrGeoFactory;
class VyrMathBox;
struct VyrCellShape;

class VyrCell : public VyrBaseUnknown
{
  VYR_DECLARE_CLASS(VyrCell)

public:
  ~VyrCell() override;

  int GetDimension() const { return _dimension; }
  std::uint32_t GetPersistentTag() const { return _tag; }
  std::uint32_t GetTag() const { return _tag; }

  bool IsEqual(const VyrCell* other) const { return other == this; }

  // The body that holds the cell (borrowed), null once the body is gone.
  VyrBody* GetBody() const { return _body; }
  // The geometric factory of the cell's body, null once the body is gone.
  VyrGeoFactory* GetFactory() const;

  // The cells of the next lower dimension that bound this one, in boundary order, with their
  // orientation in it and, for a face, the start of each loop. The caller deletes the iterator.
  VyrBoundaryIterator* CreateBoundaryIterator() const;
  // Every cell of `dimension` (lower than the cell's) on its boundary, each once, in boundary order.
  void GetBorderCells(int dimension, VyrListPtrVyrCell& cells) const;
  // Every cell of `dimension` (higher than the cell's) of the body that this cell bounds, in tag order.
  void GetIncidentCells(int dimension, VyrListPtrVyrCell& cells) const;

  // The axis-aligned box of the cell's geometry, in the body's frame.
  void GetBoundingBox(VyrMathBox& box) const;

  // Attributes.
  void SetAttribute(int key, const void* data, std::size_t size);
  const void* GetAttribute(int key, std::size_t* size = nullptr) const;
  bool RemoveAttribute(int key);

  template <class T>
  void SetAttributeValue(int key, const T& value)
  {
    SetAttribute(key, &value, sizeof(T));
  }
  // False, leaving `value` as it was, when the cell has no datum of that size under the key.
  template <class T>
  bool GetAttributeValue(int key, T& value) const
  {
    std::size_t size = 0;
    const void* data = GetAttribute(key, &size);
    if (!data || size != sizeof(T))
      return false;
    std::memcpy(&value, data, sizeof(T));
    return true;
  }

  // The modeller's own description of the cell; only the modeller's sources know its type.
  const VyrCellShape& GetShape() const { return *_shape; }

protected:
  VyrCell(VyrBody* body, int dimension, std::uint32_t tag, std::unique_ptr<VyrCellShape> shape);

private:
  friend class VyrBody;

  struct Attribute
  {
    int key = 0;
    std::vector<std::byte> data;
  };

  VyrBody* _body = nullptr;
  int _dimension = 0;
  std::uint32_t _tag = 0;
  std::unique_ptr<VyrCellShape> _shape;
  std::vector<Attribute> _attributes;  // few per cell: a short list in key order
};
