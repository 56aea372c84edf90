// A reference-counted polyhedral curve given by the vertex numbers it runs through. Made with one
// reference; the last Release destroys it.
#pragma once

class VyrIPolyCurve
{
public:
  virtual ~VyrIPolyCurve() = default;
  VyrIPolyCurve() = default;
  VyrIPolyCurve(const VyrIPolyCurve&) = delete;
  VyrIPolyCurve& operator=(const VyrIPolyCurve&) = delete;

  void AddRef() { ++_references; }
  void Release()
  {
    if (--_references == 0)
      delete this;
  }

  virtual int GetNbVertices() const = 0;
  // The vertex number at position `i` (1-based); 0 outside the curve.
  virtual int GetVertex(int i) const = 0;

private:
  int _references = 1;
};
