// What every cell of a polyhedral body answers: its tag, the number it was given when made (1, 2, ...
// in the order of making, per kind of cell).
#pragma once

class VyrPolyCell
{
public:
  // The tag of a cell; 0 for no cell.
  static int GetCellTag(const VyrPolyCell* cell) { return cell ? cell->_tag : 0; }
  int GetCellTag() const { return _tag; }

protected:
  explicit VyrPolyCell(int tag) : _tag(tag) {}
  ~VyrPolyCell() = default;

private:
  int _tag;
};
