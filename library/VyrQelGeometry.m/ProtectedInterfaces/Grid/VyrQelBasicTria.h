// A light geometric copy of a triangle, for interference and proximity tests: three borrowed corner
// arrays, its normal and box, and the mesh element it stands for.
//
// Basic triangles live in the blocks of their manager; Initialize gives one its geometry each time it
// is handed out.
#pragma once

class VyrQelElement;

class VyrQelBasicTria
{
public:
  VyrQelBasicTria() = default;
  virtual ~VyrQelBasicTria() = default;

  void Initialize(const double* c0, const double* c1, const double* c2, VyrQelElement* element,
                  int nbVisibleFaces);
  // 0 apart, 1 closer than the tolerance, 2 crossing or touching. shared is the number of nodes the
  // two triangles' elements have in common.
  int InterBasicTria(VyrQelBasicTria* other, double tolerance, int shared) const;

  double* GetNormal() { return _normal; }
  const double* const* GetNodes() const { return _corners; }
  float* GetBox() { return _box; }
  VyrQelElement* GetElement() const { return _element; }
  VyrQelBasicTria* GetNext() const { return _next; }
  void SetNext(VyrQelBasicTria* next) { _next = next; }
  int GetColor() const { return _color; }
  void SetColor(int color) { _color = color; }
  int GetNbVisibleFaces() const { return _nbVisibleFaces; }

private:
  double _normal[3] = {0, 0, 0};
  const double* _corners[3] = {nullptr, nullptr, nullptr};
  VyrQelElement* _element = nullptr;
  VyrQelBasicTria* _next = nullptr;
  float _box[6] = {0, 0, 0, 0, 0, 0};
  int _color = 0;
  int _nbVisibleFaces = 0;
};
