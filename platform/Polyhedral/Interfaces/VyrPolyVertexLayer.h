// Per-vertex values of a polyhedral mesh or curve: `width` doubles a vertex (3 for positions and
// normals, 2 for surface parameters), addressed by 1-based vertex number.
#pragma once

#include <cstddef>
#include <vector>

class VyrPolyVertexLayer
{
public:
  explicit VyrPolyVertexLayer(int width) : _width(width) {}

  int GetWidth() const { return _width; }
  int GetNbVertices() const { return static_cast<int>(_values.size()) / _width; }

  // Values of vertex `v` (1-based); false, leaving `out` as it was, outside the layer.
  bool Get(int v, double* out) const
  {
    if (v < 1 || v > GetNbVertices())
      return false;
    const std::size_t at = static_cast<std::size_t>(v - 1) * _width;
    for (int i = 0; i < _width; ++i)
      out[i] = _values[at + i];
    return true;
  }
  // Sets the values of vertex `v`, growing the layer when `v` lies past its end.
  void Set(int v, const double* in)
  {
    if (v < 1)
      return;
    const std::size_t at = static_cast<std::size_t>(v - 1) * _width;
    if (_values.size() < at + _width)
      _values.resize(at + _width, 0.0);
    for (int i = 0; i < _width; ++i)
      _values[at + i] = in[i];
  }
  void Append(const double* in) { Set(GetNbVertices() + 1, in); }

private:
  int _width;
  std::vector<double> _values;
};
