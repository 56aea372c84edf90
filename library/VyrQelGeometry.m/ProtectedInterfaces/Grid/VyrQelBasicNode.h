// A light copy of a mesh node for the proximity tests: its borrowed coordinates (which identify it),
// a normal the checker accumulates, and the local mesh size.
//
// Angles are in degrees; "not found" is the largest double.
#pragma once

class VyrQelBasicEdge;
class VyrQelBasicTria;

class VyrQelBasicNode
{
public:
  VyrQelBasicNode(const double* coordinates, double size);
  virtual ~VyrQelBasicNode() = default;

  double DistanceToEdge(VyrQelBasicEdge* edge, double angle, const double* direction);
  void GetClosestEdge(int count, VyrQelBasicEdge** edges, double angle, VyrQelBasicEdge*& closest,
                      double& distance, const double* direction);
  void GetClosestTria(int count, VyrQelBasicTria** trias, double angle, VyrQelBasicTria*& closest,
                      double& distance);

  const double* GetCoordinates() const { return _coordinates; }
  double* GetNormal() { return _normal; }
  float GetSize() const { return _size; }
  void SetSize(double size) { _size = static_cast<float>(size); }

private:
  const double* _coordinates;
  double _normal[3] = {0, 0, 0};
  float _size;
};
