// The faults that the full check found in a polyhedral body, in the order it found them, and the
// access to the diagnosis a body keeps.
#pragma once

#include <string>
#include <vector>

class VyrPolyBody;

class VyrPolyDiagnosis
{
public:
  enum class Fault : int
  {
    EdgeWithoutVertex = 1,    // an edge misses a vertex or has one of another body
    DegenerateEdge = 2,       // an edge from a vertex to itself
    FaceWithoutSurface = 3,
    ForeignEdge = 4,          // a face bounded by an edge of another body
    BadVertexLine = 5,        // a vertex line of fewer than two vertices or outside its surface
    ClosedLineOnOpenEdge = 6, // a vertex line that starts and ends on the same surface vertex
    VertexPositionsDiffer = 7,// the faces at a vertex place it at different points
    ForeignFace = 8,          // a volume bounded by a face of another body
    BadOrientation = 9,       // a volume face oriented neither +1 nor -1
    FaceTwiceInVolume = 10,
  };

  struct Error
  {
    Fault fault;
    int cell;  // the number of the cell at fault (edge, face or volume)
    std::string text;
  };

  // Walks the errors in order: Next gives each one, then null.
  class ErrorIterator
  {
  public:
    explicit ErrorIterator(const VyrPolyDiagnosis& diagnosis) : _diagnosis(diagnosis) {}
    const Error* Next()
    {
      return _next < _diagnosis._errors.size() ? &_diagnosis._errors[_next++] : nullptr;
    }

  private:
    const VyrPolyDiagnosis& _diagnosis;
    std::size_t _next = 0;
  };

  void Add(Fault fault, int cell, std::string text) { _errors.push_back({fault, cell, std::move(text)}); }
  int GetNbErrors() const { return static_cast<int>(_errors.size()); }
  ErrorIterator CreateErrorIterator() const { return ErrorIterator(*this); }

private:
  std::vector<Error> _errors;
};

namespace Poly
{
// The diagnosis of the body's last full check; null when it was not checked or keeps none.
const VyrPolyDiagnosis* GetDiagnosis(const VyrPolyBody* body);
}  // namespace Poly
