// A user error placed in space: an error number with a key prefix (the key is the prefix followed by
// the number on four digits, "InflateERR_0010"), a display size, and the positions it shows, with the
// integers, reals and texts that its message may name.
#pragma once

#include "VyrMathPoint.h"
#include "VyrQelError.h"

#include <vector>

class VyrQelGeomError : public VyrQelError
{
public:
  VyrQelGeomError(int number, const char* keyPrefix, const char* catalog, int errorType, double size,
                  const std::vector<VyrMathPoint>& positions = {});

  int GetNumber() const { return _number; }
  double GetSize() const { return _size; }
  const std::vector<VyrMathPoint>& GetPositions() const { return _positions; }
  void AddPosition(const VyrMathPoint& position) { _positions.push_back(position); }

  void SetIntegers(std::vector<int> values) { _integers = std::move(values); }
  void SetReals(std::vector<double> values) { _reals = std::move(values); }
  const std::vector<int>& GetIntegers() const { return _integers; }
  const std::vector<double>& GetReals() const { return _reals; }

  // "<prefix><number on four digits>".
  static std::string BuildKey(const char* keyPrefix, int number);

protected:
  ~VyrQelGeomError() override = default;

private:
  int _number;
  double _size;
  std::vector<VyrMathPoint> _positions;
  std::vector<int> _integers;
  std::vector<double> _reals;
};
