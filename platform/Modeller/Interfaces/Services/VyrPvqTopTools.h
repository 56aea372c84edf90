// Questions on the kind of topology a cell or body belongs to.
#pragma once

class VyrBody;
class VyrCell;

class VyrPvqTopTools
{
public:
  // Whether the cell (or body) belongs to an exact boundary representation, whose geometry is
  // curves and surfaces, rather than to a polyhedral one. Every body of this modeller is exact;
  // false for null.
  static bool IsAWdnExactTopology(const VyrCell* cell);
  static bool IsAWdnExactTopology(const VyrBody* body);
};
